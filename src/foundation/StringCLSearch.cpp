// TString: searching, comparing, tokens, lists and tags.
#include "foundation/StringCL.h"

#include "platform/text/AnsiText.h"

#include <algorithm>
#include <vector>

namespace {

// The values PosToken tries: an array's first Count elements, else the one value's text.
std::vector<String> TokenValues(const Variant& Values, int Count) {
    // A single value ignores Count and yields one text, so PosToken can treat both kinds of
    // argument as a list.
    std::vector<String> r;
    if (!VarIsArray(Values)) {
        r.push_back(VarToStr(Values));
        return r;
    }
    // Elements are read from index 0, so the high bound plus one is the number available. With
    // high bound 4 and Count 3, elements 0 to 2 are taken; a Count beyond the array is cut to it,
    // and a Count of zero or less gives an empty list, which makes PosToken return 0.
    const int n = std::min(Count, VarArrayHighBound(Values) + 1);
    for (int i = 0; i < n; ++i) r.push_back(VarToStr(Values[i]));
    return r;
}

}  // namespace

int TString::CharacterCount(Char ACharValue, const String& AString) {
    return static_cast<int>(std::count(AString.begin(), AString.end(), ACharValue));
}

// Looks for each character again in the text after it, so "abca" fails on its first character. The
// comparison is case-sensitive, and an empty text counts as unique.
bool TString::Unique(const String& AString) {
    for (size_t i = 0; i < AString.size(); ++i)
        if (AString.find(AString[i], i + 1) != String::npos) return false;
    return true;
}

// Counts matches that do not overlap, because the search resumes after the whole match: "aa"
// occurs twice in "aaaa" and once in "aaa".
int TString::CountPos(const String& SubStr, const String& S) {
    // An empty SubStr must leave here: it would match without moving the search position on, and
    // the loop would not end.
    if (SubStr.empty() || S.empty()) return 0;
    int n = 0;
    for (size_t at = S.find(SubStr); at != String::npos; at = S.find(SubStr, at + SubStr.size())) ++n;
    return n;
}

// Turns the 0-based index into a 1-based position, with 0 for not found, as Pos does. The guard is
// needed because rfind reports an empty SubStr at the end of the text.
int TString::LastPos(const String& SubStr, const String& S) {
    if (SubStr.empty()) return 0;
    const size_t at = S.rfind(SubStr);
    return at == String::npos ? 0 : static_cast<int>(at) + 1;
}

// Searches for the item with a separator on both sides, ignoring case, so that 1 does not match
// inside 12. The result is the position of the leading separator: B in ",A,B," gives 3. EmptyValue
// answers for an empty Str, while an absent item gives 0.
int TString::PosCSV(const String& SubStr, const String& Str, int EmptyValue, const String& Sep) {
    if (Str.empty()) return EmptyValue;
    return Pos(AnsiUpperCase(Sep + SubStr + Sep), AnsiUpperCase(Str));
}

// Tries SubStr between each pair of start and end texts, and returns the position where the start
// text begins. With starts ( and [, ends ) and ], SubStr x and Str "[x](x)", the pair ( ) is found
// first at 4 and the pair [ ] later at 1. BreakAfterFirstMatch therefore returns 4, following the
// order of the lists, and without it the lowest position, 1, wins.
int TString::PosToken(const String& SubStr, const String& Str, int StartCount, int EndCount, const Variant& StartValues,
                      const Variant& EndValues, bool BreakAfterFirstMatch) {
    const std::vector<String> starts = TokenValues(StartValues, StartCount);
    const std::vector<String> ends = TokenValues(EndValues, EndCount);
    int best = 0;
    for (const String& s : starts) {
        for (const String& e : ends) {
            const int at = Pos(s + SubStr + e, Str);
            if (at == 0) continue;
            if (BreakAfterFirstMatch) return at;
            if (best == 0 || at < best) best = at;
        }
    }
    return best;
}

// True when all the texts occur somewhere in AString, ignoring case. An empty list is true as
// well.
bool TString::TextInString(const TStringArray& Texts, const String& AString) {
    const String upper = UpperCase(AString);
    return std::all_of(Texts.begin(), Texts.end(), [&](const String& t) { return Pos(UpperCase(t), upper) > 0; });
}

// Answers whether an element equals Value as a whole, ignoring case; it gives no position.
bool TString::IndexOf(const String& Value, const TStringArray& Array) {
    const String upper = UpperCase(Value);
    return std::any_of(Array.begin(), Array.end(), [&](const String& e) { return UpperCase(e) == upper; });
}

// Str is both input and output: a case-insensitive comparison leaves it in upper case for the
// caller, even when the texts turn out equal.
int TString::CompareStr(String& Str, const String& AStr, TCompareOptionSet CompareOptionSet) {
    String other = AStr;
    if (CompareOptionSet.Contains(coCaseInsensitive)) {
        Str = AnsiUpperCase(Str);
        other = AnsiUpperCase(AStr);
    }
    const int cmp = AnsiCompareStr(Str, other);
    // Equal or empty texts keep the ordinary comparison result, and Str is then not pruned. Past
    // this line the result is no longer an ordering but a count.
    if (cmp == 0 || !CompareOptionSet.Contains(coByChar) || Str.empty() || other.empty()) return cmp;
    int missing = 0;
    String kept;
    // Counts the characters of Str that do not occur anywhere in the other text, whatever their
    // position. "AXB" against "ABC" gives 1, and coRemoveInvalidChars then leaves "AB" in Str.
    for (Char c : Str) {
        if (other.find(c) == String::npos) ++missing;
        else kept += c;
    }
    if (CompareOptionSet.Contains(coRemoveInvalidChars)) Str = kept;
    return missing;
}

// Takes the text before the first Token off the front of S, so repeated calls walk through a list:
// "a;b" gives "a" and leaves "b". A caller that stops when S is empty does not see an empty token
// after a final separator.
String TString::ResolveNextToken(String& S, Char Token) {
    const size_t at = S.find(Token);
    String r;
    if (at == String::npos) {
        // Without a separator the rest is the last token, and the swap leaves S empty to end the
        // caller's loop.
        r.swap(S);
        return r;
    }
    r = S.substr(0, at);
    S.erase(0, at + 1);
    return r;
}

// Keeps empty pieces: "a,,b" gives three elements, and a separator at the end adds an empty last
// one. An empty text gives an empty list, not a list with one empty element.
ShortStringArray TString::Explode(const String& AStr, const String& ASeparator) {
    ShortStringArray r;
    if (AStr.empty()) return r;
    // An empty separator would be found at the same place again and again, so the text is returned
    // whole.
    if (ASeparator.empty()) return {AStr};
    size_t from = 0;
    for (size_t at = AStr.find(ASeparator); at != String::npos; at = AStr.find(ASeparator, from)) {
        r.push_back(AStr.substr(from, at - from));
        from = at + ASeparator.size();
    }
    r.push_back(AStr.substr(from));
    return r;
}

// Undoes Explode for a one-character separator, except that a list holding one empty text becomes
// an empty text, which Explode turns into an empty list.
String TString::Implode(const ShortStringArray& AList, Char ASeparator) {
    String r;
    for (size_t i = 0; i < AList.size(); ++i) {
        if (i > 0) r += ASeparator;
        r += AList[i];
    }
    return r;
}

String TString::ArrayToCSV(const String& ASeparatorStr, const String& ABeginStr, const String& AEndStr,
                           const TStringArray& AArray) {
    String r;
    for (size_t i = 0; i < AArray.size(); ++i) {
        if (i > 0) r += ASeparatorStr;
        r += ABeginStr + AArray[i] + AEndStr;
    }
    return r;
}

int TString::StringArrayElementMaxLength(const TStringArray& AStringArray) {
    int n = 0;
    for (const String& s : AStringArray) n = std::max(n, Length(s));
    return n;
}

String TString::TagAdd(const String& ATag, const String& AString) {
    const String tag = Trim(ATag);
    return u"<" + tag + u">" + Trim(AString) + u"</" + tag + u">";
}

// The result tells whether the opening tag was found, not whether there was a value: a missing
// closing tag, or one standing before the opening tag, gives true with an empty AString.
bool TString::TaggedToString(const String& ATag, const String& ATaggedValue, String& AString) {
    const String tag = Trim(ATag);
    const String open = u"<" + tag + u">";
    const int at = Pos(open, ATaggedValue);
    AString.clear();
    if (at == 0) return false;
    // Positions count from 1. In "<b>hi</b>" the tag is at 1, the value starts at 4 and the
    // closing tag at 6, so two characters are copied.
    const int start = at + Length(open);
    const int close = Pos(u"</" + tag + u">", ATaggedValue);
    if (close >= start) AString = Copy(ATaggedValue, start, close - start);
    return true;
}

String TString::VarToStrDef(const Variant& AVariant, const String& ADefaultValue) {
    // The leading :: selects the global function; without it this method would call itself.
    return ::VarToStrDef(AVariant, ADefaultValue);
}
