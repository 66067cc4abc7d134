// TString: name formatting.
#include "foundation/StringCL.h"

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
    if (taken == 0) {
        String r;
        if (!AFirstName.empty() && !AMiddleName.empty() && !ALastName.empty())
            r = AFirstName + u" " + AMiddleName + u" " + ALastName;
        else if (!AFirstName.empty())
            r = AFirstName + u" " + ALastName;
        else
            r = ALastName;
        return Trim(r);
    }
    String work = layout, prefix, suffix;
    const int first = Pos(String(1, letters[0]), work);
    if (first > 1) {
        prefix = Copy(work, 1, first - 1);
        work = Copy(work, first, Length(work));
    }
    const int last = Pos(String(1, letters[taken - 1]), work);
    if (last < Length(work)) {
        suffix = Copy(work, last + 1, Length(work));
        work = Copy(work, 1, last);
    }
    String r = prefix;
    for (int k = 0; k < taken; ++k) {
        if (parts[k]->empty()) continue;
        if (k > 0) {
            const int from = Pos(String(1, letters[k - 1]), work);
            const int to = Pos(String(1, letters[k]), work);
            if (to - from - 1 > 0) r += Copy(work, from + 1, to - from - 1);
        }
        r += *parts[k];
    }
    return Trim(r + suffix);
}
