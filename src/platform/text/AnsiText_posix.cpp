// Locale-aware case and collation through ICU, in the process's default locale.
#include "platform/text/AnsiText.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace {

using TCaseMap = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

String MapCase(StringView S, TCaseMap Map) {
    if (S.empty()) return String();
    const auto* src = reinterpret_cast<const UChar*>(S.data());
    const auto len = static_cast<int32_t>(S.size());
    String out(S.size(), u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = Map(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), src, len, "", &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {   // a letter that grows ("ß" to "SS")
        out.assign(static_cast<size_t>(n), u'\0');
        err = U_ZERO_ERROR;
        n = Map(reinterpret_cast<UChar*>(out.data()), n, src, len, "", &err);
    }
    if (U_FAILURE(err)) return String(S);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Opened on first use and kept until ReleaseCollators.
UCollator* ExactCollator = nullptr;
UCollator* FoldedCollator = nullptr;

UCollator* Collator(bool IgnoreCase) {
    UCollator*& exact = ExactCollator;
    UCollator*& folded = FoldedCollator;
    UCollator*& c = IgnoreCase ? folded : exact;
    if (c == nullptr) {
        UErrorCode err = U_ZERO_ERROR;
        c = ucol_open("", &err);
        if (U_FAILURE(err)) return nullptr;
        if (IgnoreCase) ucol_setStrength(c, UCOL_SECONDARY);
    }
    return c;
}

int Compare(StringView A, StringView B, bool IgnoreCase) {
    UCollator* c = Collator(IgnoreCase);
    if (c == nullptr) return IgnoreCase ? CompareText(A, B) : CompareStr(A, B);
    const UCollationResult r =
        ucol_strcoll(c, reinterpret_cast<const UChar*>(A.data()), static_cast<int32_t>(A.size()),
                     reinterpret_cast<const UChar*>(B.data()), static_cast<int32_t>(B.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

}  // namespace

String AnsiUpperCase(StringView S) { return MapCase(S, &u_strToUpper); }
String AnsiLowerCase(StringView S) { return MapCase(S, &u_strToLower); }
int AnsiCompareStr(StringView A, StringView B) { return Compare(A, B, false); }
int AnsiCompareText(StringView A, StringView B) { return Compare(A, B, true); }

void ReleaseCollators() {
    for (UCollator** c : {&ExactCollator, &FoldedCollator}) {
        if (*c) ucol_close(*c);
        *c = nullptr;
    }
}
