// Static helpers on string lists.
#include "foundation/StringsCL.h"

#include "foundation/StringCL.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The view borrows S's buffer, so S must outlive it; StrInStr uses both views within a single
// expression.
StringView UpToNul(const String& S) {
    const size_t nul = S.find(u'\0');
    return StringView(S).substr(0, nul == String::npos ? S.size() : nul);
}

// Every item is written back through Put, even when Fn leaves its text unchanged.
template <class F> void TrimEach(TStrings& S, F Fn) {
    for (int i = 0; i < S.Count(); ++i) S.Put(i, Fn(S.Get(i)));
}

// Adds the numbers from First to Second; a range longer than what is left of the cap is an error.
void AddRange(TStringList& List, int First, int Second) {
    // The check runs before the first Add, so a range that is too long adds nothing. The sum is
    // widened to 64 bits because Second - First + 1 can exceed an int. With 99998 items in the
    // list, 1 to 2 still fits, while 1 to 3 needs 3 places where 2 are left and throws.
    if (static_cast<int64_t>(Second) - First + 1 > TTStrings::MaxNumbers - List.Count())
        throw ERangeError(u"TTStrings.GetNumbersStringList: more than " + IntToStr(TTStrings::MaxNumbers) +
                          u" numbers");
    // A 64-bit counter lets the loop end when Second is the largest int; an int counter would
    // overflow on its last step.
    for (int64_t n = First; n <= Second; ++n) List.Add(IntToStr(n));
}

}  // namespace

String TTStrings::ToCSV(const TStrings& AStrings, const String& ASeparator, const String& APrefix,
                        const String& ASuffix) {
    if (AStrings.Count() == 0) return String();
    String r = APrefix;
    for (int i = 0; i < AStrings.Count(); ++i) {
        if (i > 0) r += ASeparator;
        r += AStrings.Get(i);
    }
    return r + ASuffix;
}

void TTStrings::Trim(TStrings& S) {
    // The leading :: is needed: inside the class, a plain Trim would find this member, which takes
    // a list, and not the function for one text.
    TrimEach(S, [](const String& s) { return ::Trim(s); });
}
void TTStrings::TrimLeft(TStrings& S) {
    TrimEach(S, [](const String& s) { return ::TrimLeft(s); });
}
void TTStrings::TrimRight(TStrings& S) {
    TrimEach(S, [](const String& s) { return ::TrimRight(s); });
}

bool TTStrings::StrInStr(const String& AStr, const String& AStrComp) {
    // An empty AStr, or one that starts with a NUL, is found in every text, so the result is then
    // true.
    return UpToNul(AStrComp).find(UpToNul(AStr)) != StringView::npos;
}

bool TTStrings::StrInStringList(const String& AStr, const TStrings& AStringList) {
    for (int i = 0; i < AStringList.Count(); ++i)
        if (StrInStr(AStr, AStringList.Get(i))) return true;
    return false;
}

std::unique_ptr<TStringList> TTStrings::GetNumbersStringList(const String& AStr, Char ADelimiter, Char AContDelimiter) {
    auto list = std::make_unique<TStringList>();
    if (!TString::ValidateString(AStr, TSysCharSet::Range(u'0', u'9') + TSysCharSet{ADelimiter, AContDelimiter}))
        return list;
    try {
        size_t start = 0;
        while (start < AStr.size()) {
            size_t end = AStr.find(ADelimiter, start);
            if (end == String::npos) end = AStr.size();
            const String piece = AStr.substr(start, end - start);
            // An empty piece ends the whole expansion: "1,,3" gives only 1, and a leading
            // delimiter gives an empty list.
            if (piece.empty()) break;
            // This has to come before the continue below, or a lone number would be read again and
            // again. After the last piece it passes the end of the text and stops the loop.
            start = end + 1;
            const size_t c1 = piece.find(AContDelimiter);
            if (c1 == String::npos) {
                if (list->Count() >= MaxNumbers) AddRange(*list, 1, 1);  // raises: the cap is reached
                // A lone number is kept as text, so its leading zeros stay; the numbers of a range
                // are made anew by IntToStr.
                list->Add(piece);
                continue;
            }
            const size_t c2 = piece.find(AContDelimiter, c1 + 1);
            int first, second;
            // A range whose bounds do not parse or run downwards, such as "5-3", is skipped
            // without an error.
            if (TryStrToInt(piece.substr(0, c1), first) &&
                TryStrToInt(piece.substr(c1 + 1, c2 == String::npos ? String::npos : c2 - c1 - 1), second) &&
                second >= first)
                AddRange(*list, first, second);
            // What follows a second range delimiter is added as it stands: "1-3-7" has c1 = 1 and
            // c2 = 3 and gives 1, 2, 3 and then 7.
            if (c2 != String::npos && c2 + 1 < piece.size()) list->Add(piece.substr(c2 + 1));
        }
    } catch (const Exception&) {
        // The partly filled list is freed here, so a caller never sees half an expansion.
        return nullptr;
    }
    return list;
}

String TTStrings::GetNumbers(const String& AStr, Char ADelimiter, Char AContDelimiter) {
    const auto list = GetNumbersStringList(AStr, ADelimiter, AContDelimiter);
    // A null list and an empty one look the same to the caller: ToCSV also returns the empty text
    // when there are no items.
    return list ? ToCSV(*list, u",", u"", u"") : String();
}
