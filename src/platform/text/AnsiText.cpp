// Comparison as words on both systems. Windows' own word sort, which the suite's lists were always sorted
// by, passes over a hyphen and an apostrophe; ICU's default collation does not, and the same list of
// names ("O'Neill", "co-op") would come out in another order. Here the marks are taken out, the rest is
// compared in the locale's order, and only texts equal without them are told apart: fewer marks first,
// then the whole texts.
#include "platform/text/AnsiText.h"

// The locale's collation with a hyphen and an apostrophe as ordinary symbols; per platform.
int AnsiCollate(StringView A, StringView B, bool IgnoreCase);

namespace {

bool IsWordMark(Char C) { return C == u'-' || C == u'\''; }

size_t CountWordMarks(StringView S) {
    size_t n = 0;
    for (Char c : S) n += IsWordMark(c) ? 1 : 0;
    return n;
}

String WithoutWordMarks(StringView S) {
    String out;
    out.reserve(S.size());
    for (Char c : S)
        if (!IsWordMark(c)) out.push_back(c);
    return out;
}

int CompareAsWords(StringView A, StringView B, bool IgnoreCase) {
    const size_t marksA = CountWordMarks(A), marksB = CountWordMarks(B);
    if (marksA == 0 && marksB == 0) return AnsiCollate(A, B, IgnoreCase);
    const int r = AnsiCollate(WithoutWordMarks(A), WithoutWordMarks(B), IgnoreCase);
    if (r != 0) return r;
    if (marksA != marksB) return marksA < marksB ? -1 : 1;
    return AnsiCollate(A, B, IgnoreCase);
}

}  // namespace

int AnsiCompareStr(StringView A, StringView B) { return CompareAsWords(A, B, false); }
int AnsiCompareText(StringView A, StringView B) { return CompareAsWords(A, B, true); }
