// TString: name formatting.
#include "foundation/StringCL.h"

// Builds a display name in two passes over the layout. The first records up to three letters F, L
// or M and the name each stands for; the second cuts the layout into prefix, middle and suffix and
// writes the names with the text between their letters. With "L, F", Anna and Berg, the letters
// are at 1 and 4, the two characters between them are ", ", and the result is "Berg, Anna".
String TString::FormatFullName(const String& AFormat, const String& AFirstName, const String& ALastName,
                               const String& AMiddleName) {
    const String layout = UpperCase(AFormat);
    Char letters[3] = {0, 0, 0};
    const String* parts[3] = {nullptr, nullptr, nullptr};
    int taken = 0;
    for (Char c : layout) {
        if (taken == 3) break;
        if (c != u'F' && c != u'L' && c != u'M') continue;
        letters[taken] = c;
        parts[taken] = c == u'F' ? &AFirstName : (c == u'L' ? &ALastName : &AMiddleName);
        ++taken;
    }
    // Leaving here also guarantees taken >= 1 below, where letters[taken - 1] is read.
    if (taken == 0) {
        String r;
        if (!AFirstName.empty() && !AMiddleName.empty() && !ALastName.empty())
            r = AFirstName + u" " + AMiddleName + u" " + ALastName;
        else if (!AFirstName.empty()) r = AFirstName + u" " + ALastName;
        else r = ALastName;
        return Trim(r);
    }
    // Positions are 1-based and 0 when missing, as Pos answers; the pieces are views of the layout.
    auto pos = [](StringView S, Char C) {
        const size_t at = S.find(C);
        return at == StringView::npos ? 0 : static_cast<int>(at) + 1;
    };
    StringView work(layout), prefix, suffix;
    const int first = pos(work, letters[0]);
    if (first > 1) {
        prefix = work.substr(0, static_cast<size_t>(first - 1));
        work = work.substr(static_cast<size_t>(first - 1));
    }
    // Searched after the prefix is cut, so the position counts from the first letter: "(F L)"
    // leaves "F L)", last is 3 and the suffix is ")".
    const int last = pos(work, letters[taken - 1]);
    if (last < static_cast<int>(work.size())) {
        suffix = work.substr(static_cast<size_t>(last));
        work = work.substr(0, static_cast<size_t>(last));
    }
    String r(prefix);
    for (int k = 0; k < taken; ++k) {
        if (parts[k]->empty()) continue;
        if (k > 0) {
            const int from = pos(work, letters[k - 1]);
            const int to = pos(work, letters[k]);
            // Adjacent letters give 0 and a repeated letter gives a negative length, which would
            // become huge when cast to size_t.
            if (to - from - 1 > 0) r += work.substr(static_cast<size_t>(from), static_cast<size_t>(to - from - 1));
        }
        r += *parts[k];
    }
    r += suffix;
    return Trim(r);
}
