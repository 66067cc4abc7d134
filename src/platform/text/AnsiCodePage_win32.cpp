// The ANSI code page on Windows: the system's (CP_ACP).
#include "platform/text/AnsiCodePage.h"

#include <windows.h>

// A character the code page lacks becomes one "?", never a look-alike (the API's best fit would write
// "L" for "Ł"), and a character beyond the Basic Multilingual Plane is one character: the same bytes for
// one text as the Linux build writes. Code pages that hold every character (UTF-8, GB18030) take the text
// as it is.
std::string StringToAnsiSlow(StringView Text) {
    if (Text.empty()) return std::string();
    const UINT cp = GetACP();
    const bool whole = cp == CP_UTF8 || cp == 54936;
    std::wstring w;
    w.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        const Char c = Text[i];
        if (!whole && c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
            Text[i + 1] <= 0xDFFF) {
            w.push_back(L'?');
            ++i;
        } else {
            w.push_back(static_cast<wchar_t>(c));
        }
    }
    const int len = static_cast<int>(w.size());
    const DWORD flags = whole ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = whole ? nullptr : "?";
    const int n = WideCharToMultiByte(cp, flags, w.data(), len, nullptr, 0, fallback, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, flags, w.data(), len, out.data(), n, fallback, nullptr);
    return out;
}

String AnsiToStringSlow(std::string_view Bytes) {
    if (Bytes.empty()) return String();
    const int len = static_cast<int>(Bytes.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, Bytes.data(), len, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, Bytes.data(), len, out.data(), n);
    return String(out.begin(), out.end());
}

String GetAnsiCodePage() { return u"windows-" + IntToStr(GetACP()); }

bool SetAnsiCodePage(const String&) { return false; }

void ReleaseAnsiCodePage() {}
