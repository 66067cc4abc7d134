// Numbers and Booleans from text.
#include "platform/rtl/ValueText.h"

#include <charconv>
#include <string>
#include <system_error>

// Turns text into floating-point numbers and Booleans, and Booleans back into text. Number text is
// checked by hand and rewritten into a locale-free form before the standard library converts it.
// Boolean reading tries the text as a number first and falls back to the two words below, which
// the writing side shares.
const char16_t* const TrueBoolStr = u"True";
const char16_t* const FalseBoolStr = u"False";

namespace {

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool TryStrToFloat(StringView S, double& Value, const TFormatSettings& Settings) {
    size_t i = 0, n = S.size();
    while (i < n && S[i] <= u' ') ++i;
    while (n > i && S[n - 1] <= u' ') --n;
    // The number rewritten in the plain form that from_chars reads: digits, ".", "e".
    std::string plain;
    bool negative = false;
    // The sign is taken off here because from_chars accepts no leading plus.
    if (i < n && (S[i] == u'+' || S[i] == u'-')) negative = S[i++] == u'-';
    bool anyDigit = false, point = false;
    for (; i < n; ++i) {
        const Char c = S[i];
        if (IsDigit(c)) {
            anyDigit = true;
            plain += static_cast<char>(c);
        } else if (c == Settings.DecimalSeparator && !point) {
            // A second separator ends the scan, and the leftover text then fails the end test
            // below.
            point = true;
            plain += '.';
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    if (i < n && (S[i] == u'E' || S[i] == u'e')) {
        plain += 'e';
        ++i;
        if (i < n && (S[i] == u'+' || S[i] == u'-')) plain += static_cast<char>(S[i++]);
        if (i >= n || !IsDigit(S[i])) return false;
        for (; i < n && IsDigit(S[i]); ++i) plain += static_cast<char>(S[i]);
    }
    if (i != n) return false;
    double parsed = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    // A value out of range, such as 1e999, is reported as an error here, before Value is written.
    if (error != std::errc() || end != plain.data() + plain.size()) return false;
    Value = negative ? -parsed : parsed;
    return true;
}

bool TryStrToBool(StringView S, bool& Value) {
    double Number = 0;
    // The second attempt lets "0.5" count as a number where the system separator is a comma.
    if (TryStrToFloat(S, Number, FormatSettings) || TryStrToFloat(S, Number, TFormatSettings::Invariant())) {
        Value = Number != 0;
        return true;
    }
    if (SameText(S, TrueBoolStr)) {
        Value = true;
        return true;
    }
    if (SameText(S, FalseBoolStr)) {
        Value = false;
        return true;
    }
    return false;
}

String BoolToStr(bool B, bool UseBoolStrs) {
    if (UseBoolStrs) return B ? TrueBoolStr : FalseBoolStr;
    return B ? u"-1" : u"0";
}
