// The ANSI code page on Linux through one cached ICU converter.
#include "platform/text/AnsiCodePage.h"

#include <unicode/ucnv.h>

#include <mutex>

namespace {

// Converts text between UTF-16 and the ANSI code page through a single ICU converter, opened on
// first use and kept until SetAnsiCodePage replaces it or ReleaseAnsiCodePage closes it. The
// converter carries state between calls, so the functions here hold this one lock for as long as
// they use the shared converter or its name.
std::mutex& ConverterLock() {
    static std::mutex m;
    return m;
}
UConverter* Converter = nullptr;  // guarded by ConverterLock
// Outlives the converter, so a reopening after ReleaseAnsiCodePage uses the same code page.
char ConverterName[64] = "windows-1252";

// With the lock held.
UConverter* TheConverter() {
    if (!Converter) {
        UErrorCode err = U_ZERO_ERROR;
        Converter = ucnv_open(ConverterName, &err);
        if (U_FAILURE(err)) {
            // Left null, so the next call tries to open it again.
            Converter = nullptr;
            return nullptr;
        }
        err = U_ZERO_ERROR;
        ucnv_setSubstChars(Converter, "?", 1, &err);
    }
    return Converter;
}

}  // namespace

std::string StringToAnsiSlow(StringView Text) {
    std::lock_guard<std::mutex> lock(ConverterLock());
    UConverter* cnv = TheConverter();
    std::string out;
    if (!cnv) {
        // Without a converter, units below 0x100 are written as the byte of the same value, the
        // rest as "?".
        for (Char c : Text) out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        return out;
    }
    ucnv_resetFromUnicode(cnv);
    // Room for the worst case, cut to the real length afterwards: 10 units at one byte each
    // reserve 18.
    out.resize(Text.size() * static_cast<size_t>(ucnv_getMaxCharSize(cnv)) + 8);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n =
        ucnv_fromUChars(cnv, out.data(), static_cast<int32_t>(out.size()), reinterpret_cast<const UChar*>(Text.data()),
                        static_cast<int32_t>(Text.size()), &err);
    if (U_FAILURE(err)) return std::string();
    out.resize(static_cast<size_t>(n));
    return out;
}

String AnsiToStringSlow(std::string_view Bytes) {
    std::lock_guard<std::mutex> lock(ConverterLock());
    UConverter* cnv = TheConverter();
    String out;
    if (!cnv) {
        for (char b : Bytes) out.push_back(static_cast<unsigned char>(b));
        return out;
    }
    ucnv_resetToUnicode(cnv);
    out.resize(Bytes.size() * 2 + 8);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(cnv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    Bytes.data(), static_cast<int32_t>(Bytes.size()), &err);
    if (U_FAILURE(err)) return String();
    out.resize(static_cast<size_t>(n));
    return out;
}

String GetAnsiCodePage() {
    std::lock_guard<std::mutex> lock(ConverterLock());
    return Utf8ToString(ConverterName);
}

bool SetAnsiCodePage(const String& Name) {
    const std::string n = StringToUtf8(Name);
    // Leaves a byte for the terminator: at most 63 characters fit.
    if (n.empty() || n.size() >= sizeof ConverterName) return false;
    UErrorCode err = U_ZERO_ERROR;
    // Opened before anything is replaced, so an unknown name leaves the current converter and name
    // in use.
    UConverter* probe = ucnv_open(n.c_str(), &err);
    if (U_FAILURE(err)) return false;
    ucnv_setSubstChars(probe, "?", 1, &err);
    std::lock_guard<std::mutex> lock(ConverterLock());
    if (Converter) ucnv_close(Converter);
    Converter = probe;
    n.copy(ConverterName, n.size());
    // std::string::copy writes no terminator.
    ConverterName[n.size()] = '\0';
    return true;
}

void ReleaseAnsiCodePage() {
    std::lock_guard<std::mutex> lock(ConverterLock());
    if (Converter) ucnv_close(Converter);
    Converter = nullptr;
}
