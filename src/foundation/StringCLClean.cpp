// TString: cleaning texts.
#include "foundation/StringCL.h"

#include "platform/rtl/ResourceStrings.h"
#include "platform/text/AnsiText.h"

namespace {

// Each character found in Bad replaced by the text Replacement.
String ReplaceChars(const String& Value, StringView Bad, const String& Replacement) {
    String r;
    r.reserve(Value.size());
    for (Char c : Value) {
        // Only the original characters are tested, so a replacement that itself contains a bad
        // character is not replaced again.
        if (Bad.find(c) != StringView::npos) r += Replacement;
        else r += c;
    }
    return r;
}

// Shared filter: copies the characters for which keep answers true, in their original order.
template <typename Keep> String KeepIf(const String& S, Keep keep) {
    String r;
    r.reserve(S.size());
    for (Char c : S)
        if (keep(c)) r += c;
    return r;
}

// Replaces in place and resumes the search behind the inserted text, so it ends even when To
// contains From. From must not be empty, since an empty text matches at every position and the
// loop would not end.
void ReplaceAll(String& S, StringView From, StringView To) {
    for (size_t at = S.find(From); at != String::npos; at = S.find(From, at + To.size()))
        S.replace(at, From.size(), To);
}

}  // namespace

String TString::StripBrackets(const String& AString) {
    return KeepIf(AString, [](Char c) { return c != u'[' && c != u']'; });
}

String TString::StripInvalidFileChars(const String& Value, const String& AReplaceChar) {
    return ReplaceChars(Value, u" \"*/:<>?\\|", AReplaceChar);
}

String TString::StripInvalidComponentNameChars(const String& Value, const String& AReplaceChar) {
    return ReplaceChars(Value, u" \"*-./:<>?\\|", AReplaceChar);
}

String TString::StripInvalidChars(const String& AString, const String& AValidChars, const String& AReplaceChar) {
    String r;
    r.reserve(AString.size());
    for (Char c : AString) {
        // Each invalid character yields at most one character: with "ab" valid and "__" as
        // replacement, "a-b" becomes "a_b".
        if (AValidChars.find(c) != String::npos) r += c;
        else if (!AReplaceChar.empty()) r += AReplaceChar[0];
    }
    return r;
}

String TString::StripInvalidChars(const String& AString, const String& AValidChars, bool AOnlyLeading,
                                  Char ALeadingChar, const String& AReplaceChar) {
    if (!AOnlyLeading) return StripInvalidChars(AString, AValidChars, AReplaceChar);
    size_t i = 0;
    while (i < AString.size() && AString[i] == ALeadingChar) ++i;
    // Nothing but leading characters, or an empty text; without this exit the next line would read
    // past the last character.
    if (i == AString.size()) return String();
    // The first character after the leading run is taken without looking at AValidChars. With '0'
    // leading, "A1" valid and an empty replacement, "00A-1" becomes "A1".
    String r(1, AString[i]);
    for (++i; i < AString.size(); ++i) {
        if (AValidChars.find(AString[i]) != String::npos) r += AString[i];
        else r += AReplaceChar;
    }
    return r;
}

String TString::StripInvalidSQLChars(const String& Value) {
    return KeepIf(Value, [](Char c) { return c != u'"' && c != u'\''; });
}

// Scans once with a flag that is set between '<' and '>', then decodes five entities in the
// remaining text.
String TString::StripHTMLTags(const String& AHTML) {
    String r;
    bool inTag = false;
    for (size_t i = 0; i < AHTML.size(); ++i) {
        const Char c = AHTML[i];
        // Line breaks vanish without leaving a blank, inside and outside tags.
        if (c == u'\r' || c == u'\n') continue;
        if (c == u'<') {
            inTag = true;
            continue;
        }
        if (c == u'>') {
            inTag = false;
            continue;
        }
        if (inTag) continue;
        // A blank or tab is dropped when more white space or a tag follows, so of a run only the
        // last one can survive: "a  b" becomes "a b". The size check keeps the look-ahead inside
        // the text.
        if ((c == u'\t' || c == u' ') && i + 1 < AHTML.size()) {
            const Char next = AHTML[i + 1];
            if (next == u'\t' || next == u'\n' || next == u'\r' || next == u' ' || next == u'<') continue;
        }
        r += c;
    }
    // Decoding waits until the tags are gone, so a '<' that comes from "&lt;" is not mistaken for
    // the start of a tag.
    ReplaceAll(r, u"&quot;", u"\"");
    ReplaceAll(r, u"&apos;", u"'");
    ReplaceAll(r, u"&gt;", u">");
    ReplaceAll(r, u"&lt;", u"<");
    // Must stay last: "&amp;lt;" becomes "&lt;" here, and decoding "&amp;" earlier would turn it
    // into "<".
    ReplaceAll(r, u"&amp;", u"&");
    return r;
}

String TString::StripRTFTags(const String& ARTF) {
    String r;
    const size_t n = ARTF.size();
    for (size_t i = 0; i < n; ++i) {
        const Char c = ARTF[i];
        if (c != u'\\') {
            r += c;
            continue;
        }
        // An escaped backslash or brace is text: the backslash is dropped and the character after
        // it is kept, with i moved past both.
        if (i + 1 < n && (ARTF[i + 1] == u'\\' || ARTF[i + 1] == u'{' || ARTF[i + 1] == u'}')) {
            r += ARTF[++i];
            continue;
        }
        // A control word, up to and including the next ';'.
        const size_t end = ARTF.find(u';', i);
        // Without a closing ';' the rest of the text is dropped and what was collected so far is
        // returned.
        if (end == String::npos) break;
        i = end;
    }
    return r;
}

String TString::TrimTrailingLineFeed(const String& AString) {
    const size_t n = AString.size();
    // Removes a single CR LF pair; a lone line feed, or further pairs before the last, stay.
    if (n >= 2 && AString[n - 2] == u'\r' && AString[n - 1] == u'\n') return AString.substr(0, n - 2);
    return AString;
}

// Chars is a set in which order does not matter; a text made up only of its characters becomes
// empty.
String TString::RightTrimChars(const String& S, const String& Chars) {
    size_t n = S.size();
    while (n > 0 && Chars.find(S[n - 1]) != String::npos) --n;
    return S.substr(0, n);
}

String TString::QualifyString(const String& AStr) {
    return KeepIf(AStr, [](Char c) {
        return c == u'*' || c == u'+' || c == u'-' || c == u'/' || (c >= u'0' && c <= u'9') ||
               (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == 197 || c == 198 || c == 214 || c == 216 ||
               c == 229 || c == 230 || c == 246 || c == 248;
    });
}

String TString::FastKeepChars(const String& AText, const TSysCharSet& AChars) {
    return KeepIf(AText, [&](Char c) { return AChars.Contains(c); });
}

String TString::ExtractNumbers(const String& AStr) {
    return KeepIf(AStr, [](Char c) { return c >= u'0' && c <= u'9'; });
}

String TString::UpcaseFirstChar(const String& AString) {
    String r = AnsiLowerCase(AString);
    for (size_t i = 0; i < r.size(); ++i) {
        // Subtracting 32 turns a to z into A to Z, hence the range check; other letters stay lower
        // case even at the start of a word.
        if ((i == 0 || r[i - 1] == u' ') && r[i] >= u'a' && r[i] <= u'z') r[i] = static_cast<Char>(r[i] - 32);
    }
    return r;
}

String TString::RemoveCountryCodeFromPhoneMask(const String& APhoneMask) {
    const size_t at = APhoneMask.find(u'_');
    // The first underscore goes along with what precedes it; a mask without one is returned
    // unchanged.
    return at == String::npos ? APhoneMask : APhoneMask.substr(at + 1);
}

// With '0' and length 3, "7" becomes "007" and "12345" becomes "123".
String TString::LeftPadStr(const String& AStr, Char AChar, int ALength) {
    if (Length(AStr) < ALength) return StringOfChar(AChar, ALength - Length(AStr)) + AStr;
    return Copy(AStr, 1, ALength);
}

String TString::ConcatWithWildcard(const String& Target, const String& Source, const String& Wildcard) {
    // An empty Target gets no Wildcard in front, so a list can be built up from an empty text; an
    // empty Source still adds the Wildcard.
    return Target.empty() ? Source : Target + Wildcard + Source;
}

String TString::Empty(const String& AStr) {
    // Trimmed before the test, so a text of blanks alone also counts as empty.
    String r = Trim(AStr);
    return r.empty() ? LoadResString(u"StringCL.Empty", u"(Empty)") : r;
}
