// Checks of typed input (file names, character sets, e-mail addresses, EAN codes, lists of numbers) and
// the escaping of texts for SQL LIKE patterns and URL parameters.
#include "foundation/StringCL.h"

namespace {

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// The period is not included because ValidEmailAddress gives it a state of its own. Codes above
// 255 are refused.
bool IsAtomChar(Char c) {
    static constexpr StringView specials = u"!#$%&'*+-=?^_`{|}~";
    return IsDigit(c) || IsLetter(c) || (c >= 128 && c <= 255) || specials.find(c) != StringView::npos;
}

bool IsDomainChar(Char c) { return IsDigit(c) || IsLetter(c); }

}  // namespace

// Looks for forbidden characters and nothing else, so an empty name passes.
bool TString::ValidFileName(const String& AFileName) { return AFileName.find_first_of(u"\"*/:<>?\\|") == String::npos; }

bool TString::ValidateString(const String& AStr, const TSysCharSet& AValidChars) {
    for (Char c : AStr)
        if (!AValidChars.Contains(c)) return false;
    return true;
}

// Walks through the address once, with the state recording what may come next. The local part is
// made of atoms or quoted texts joined by periods; after the at sign come domain labels.
bool TString::ValidEmailAddress(const String& emailAddress) {
    enum TState {
        stBegin,
        stAtom,
        stQText,
        stQChar,
        stQuote,
        stLocalPeriod,
        stExpectingSubDomain,
        stSubDomain,
        stHyphen
    };
    TState state = stBegin;
    // Counts the domain's labels, starting with the one after the at sign; each period adds one.
    int subdomains = 1;
    for (const Char c : emailAddress) {
        switch (state) {
        case stBegin:
            if (IsAtomChar(c)) state = stAtom;
            else if (c == u'"') state = stQText;
            else return false;
            break;
        case stAtom:
            if (c == u'@') state = stExpectingSubDomain;
            else if (c == u'.') state = stLocalPeriod;
            else if (!IsAtomChar(c)) return false;
            break;
        case stQText:
            if (c == u'"') state = stQuote;
            else if (c == u'\\') state = stQChar;
            else if (c > 255 || c == u'\r') return false;
            break;
        // Whatever follows a backslash is accepted unseen, so an escaped quote does not end the
        // quoted text.
        case stQChar: state = stQText; break;
        // A closing quote must be followed by the at sign or a period, so text cannot be glued to
        // it.
        case stQuote:
            if (c == u'@') state = stExpectingSubDomain;
            else if (c == u'.') state = stLocalPeriod;
            else return false;
            break;
        // A period needs a new atom or quoted text after it, which refuses two periods in a row
        // and a period before the at sign.
        case stLocalPeriod:
            if (IsAtomChar(c)) state = stAtom;
            else if (c == u'"') state = stQText;
            else return false;
            break;
        case stExpectingSubDomain:
            if (IsDomainChar(c)) state = stSubDomain;
            else return false;
            break;
        case stSubDomain:
            if (c == u'.') {
                ++subdomains;
                state = stExpectingSubDomain;
            } else if (c == u'-') {
                state = stHyphen;
            } else if (!IsDomainChar(c)) {
                return false;
            }
            break;
        // Hyphens may repeat, but a letter or digit must follow before the label can end.
        case stHyphen:
            if (IsDomainChar(c)) state = stSubDomain;
            else if (c != u'-') return false;
            break;
        }
    }
    return state == stSubDomain && subdomains >= 2;
}

// Judges by length and digits alone; the digits are not added up.
bool TString::ValidEANNumber(const String& EAN, int Len) {
    if (Length(EAN) != Len) return false;
    for (Char c : EAN)
        if (!IsDigit(c)) return false;
    return true;
}

bool TString::ValidateEAN(String& AValue, int AValidLength, bool ForceStripPrefixChars) {
    if (Length(AValue) < AValidLength) return false;
    String digits;
    for (Char c : AValue)
        if (IsDigit(c)) digits += c;
    if (Length(digits) <= AValidLength) return true;
    // The surplus is counted from the front, and the max keeps a negative length from wrapping to
    // a huge unsigned value.
    const size_t prefix = digits.size() - static_cast<size_t>(std::max(AValidLength, 0));
    // Surplus digits may go if they are zeros, or whatever they are when ForceStripPrefixChars is
    // set. With length 8, 0012345678 becomes 12345678, while 9912345678 is refused unless forced,
    // and AValue then stays as it was.
    if (!ForceStripPrefixChars && digits.find_first_not_of(u'0') < prefix) return false;
    AValue = digits.substr(prefix);
    return true;
}

// Filters the list down to whole numbers from zero up and keeps their spelling: "1,,x,-2,03" gives
// "1,03". Numbers too large for an int are dropped too.
String TString::ValidNumberCSV(const String& Value, Char Separator) {
    String result;
    size_t start = 0;
    // Equality is allowed so that a last piece starting at the end is still visited; the step past
    // end then stops the loop.
    while (start <= Value.size()) {
        size_t end = Value.find(Separator, start);
        if (end == String::npos) end = Value.size();
        const String piece = Value.substr(start, end - start);
        int n;
        if (!piece.empty() && TryStrToInt(piece, n) && n >= 0) {
            if (!result.empty()) result += Separator;
            result += piece;
        }
        start = end + 1;
    }
    return result;
}

// Doubles quotes for an SQL text literal and puts pattern characters in brackets, so LIKE reads
// them literally: 50%_ becomes 50[%][_]. The result suits a LIKE pattern; in a plain comparison
// the brackets would count as text.
String TString::EscapeString(const String& AStr) {
    String r;
    r.reserve(AStr.size());
    for (Char c : AStr) {
        switch (c) {
        case u'\'': r += u"''"; break;
        case u'%':
        case u'-':
        case u'[':
        case u']':
        case u'_':
            r += u'[';
            r += c;
            r += u']';
            break;
        default: r += c; break;
        }
    }
    return r;
}

String TString::ConvertParam(const String& AParam) {
    String r;
    r.reserve(AParam.size());
    for (Char c : AParam) {
        // The plus and percent signs lie in the escaped ranges, so they stay distinct from an
        // encoded blank and from the escapes themselves: "a b+c" becomes "a+b%2Bc". The escaped
        // codes end at 255, so two hexadecimal digits suffice.
        const bool escaped = c <= 31 || (c >= 33 && c <= 47) || (c >= 58 && c <= 60) || c == 62 ||
                             (c >= 91 && c <= 94) || (c >= 123 && c <= 255);
        if (c == u' ') r += u'+';
        else if (escaped) r += u"%" + IntToHex(c, 2);
        else r += c;
    }
    return r;
}
