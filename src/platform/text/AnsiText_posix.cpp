// Locale-aware case and collation through ICU, in the process's default locale.
#include "platform/text/AnsiText.h"

#include <unicode/ucol.h>
#include <unicode/uchar.h>

namespace {

// Letter by letter, each UTF-16 code unit to its simple mapping, as the Windows build maps case: a text
// keeps its length ("ß" stays "ß", never "SS"), so a password in capitals is the same text on both
// systems. Surrogates are kept as they are.
String MapCase(StringView S, UChar32 (*Map)(UChar32)) {
    String out(S);
    for (Char& c : out)
        if (c < 0xD800 || c > 0xDFFF) {
            const UChar32 m = Map(c);
            if (m <= 0xFFFF) c = static_cast<Char>(m);
        }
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

}  // namespace

int AnsiCollate(StringView A, StringView B, bool IgnoreCase) {
    UCollator* c = Collator(IgnoreCase);
    if (c == nullptr) return IgnoreCase ? CompareText(A, B) : CompareStr(A, B);
    const UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(A.data()), static_cast<int32_t>(A.size()),
                                            reinterpret_cast<const UChar*>(B.data()), static_cast<int32_t>(B.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

String AnsiUpperCase(StringView S) { return MapCase(S, &u_toupper); }
String AnsiLowerCase(StringView S) { return MapCase(S, &u_tolower); }

void ReleaseCollators() {
    for (UCollator** c : {&ExactCollator, &FoldedCollator}) {
        if (*c) ucol_close(*c);
        *c = nullptr;
    }
}
