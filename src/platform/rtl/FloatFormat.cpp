// Decimal digits of a double, and the two layouts over them.
#include "platform/rtl/FloatFormat.h"

#include "platform/rtl/FloatText.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A value as decimal digits: 0.d1d2d3... x 10^Exponent, digits without trailing zeros.
struct TDecimal {
    // Also true for -0.0, whose Digits are empty, so the code that writes a minus looks at Digits
    // too.
    bool Negative = false;
    std::string Digits;  // empty for zero
    // Counts the digits before the point when positive: 123.4 is "1234" with 3, while 0.05 is "5"
    // with -1.
    int Exponent = 0;
};

// Lets snprintf round to the wanted significant digits in scientific form and reads digits and
// exponent back from the text. At precision 15, 1234.5 prints as 1.23450000000000e+03 and becomes
// "12345" with Exponent 4. The value must be finite: the text of a NaN or infinity has no exponent
// to parse.
TDecimal ToDecimal(double value, int precision) {
    TDecimal r;
    r.Negative = std::signbit(value);
    if (value == 0) return r;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
    // buf: d.ddddde[+-]xx
    std::string s(buf);
    const size_t e = s.find('e');
    std::string mant = s.substr(0, e);
    const int exp10 = std::stoi(s.substr(e + 1));
    for (char c : mant)
        if (c != '.') r.Digits.push_back(c);
    while (!r.Digits.empty() && r.Digits.back() == '0') r.Digits.pop_back();
    r.Exponent = exp10 + 1;
    return r;
}

// Rounds the digits at Decimals places after the point, halves away from zero.
void RoundAt(TDecimal& d, int decimals) {
    const int keep = d.Exponent + decimals;  // digits that stay
    // 0.004 at one decimal gives keep = -2 + 1 = -1. Such a value is below a tenth of the last
    // place kept, so it cannot round up.
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    if (static_cast<int>(d.Digits.size()) <= keep) return;
    // With keep 0 the first digit alone decides: 0.06 at one decimal drops its '6' and the carry
    // below makes it 0.1.
    const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') {
            d.Digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        // The carry ran through every kept digit: 9.99 at one decimal goes from "99" to "00" to
        // "100" with Exponent 2, which is 10.
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        } else {
            ++d.Digits[static_cast<size_t>(i)];
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

// Positions outside the string read as '0', which supplies the zeros Digits leaves out: the last
// two of 1200 ("12", Exponent 4) or the one after the point in 0.05.
char DigitAt(const TDecimal& d, int pos) {  // pos 0 is the first digit after "0."
    return pos >= 0 && pos < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(pos)] : '0';
}

String Ascii(const std::string& s) { return String(s.begin(), s.end()); }

// Quotes are tracked so that a ';' inside quoted text does not split. They stay in the section
// because ParsePattern reads them again. There is at least one section even for an empty pattern,
// so sections[0] can be read unchecked.
std::vector<String> SplitSections(StringView f) {
    std::vector<String> sections(1);
    Char quote = 0;
    for (Char c : f) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.emplace_back();
            continue;
        }
        sections.back().push_back(c);
    }
    return sections;
}

struct TPattern {
    String Prefix, Suffix;
    int IntZeros = 0;     // "0"s before the point
    int MinDecimals = 0;  // "0"s after the point
    int MaxDecimals = 0;  // all placeholders after the point
    bool Thousands = false;
    bool HasDigits = false;
};

// Literal text goes to Prefix until the first placeholder or point and to Suffix from then on. A
// second '.' or a ',' after the point counts as literal text.
TPattern ParsePattern(StringView f) {
    TPattern p;
    bool seenPoint = false, seenDigit = false, afterDigits = false, firstZeroSeen = false;
    int placeholdersBefore = 0;
    Char quote = 0;
    for (Char c : f) {
        if (quote) {
            if (c == quote) quote = 0;
            else (seenDigit ? p.Suffix : p.Prefix).push_back(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (afterDigits) {
                // Placeholders after literal text: the literal moves behind the number.
                afterDigits = false;
            }
            seenDigit = true;
            if (seenPoint) {
                ++p.MaxDecimals;
                // The last '0' sets the minimum and takes any '#' before it along: "0.0#" asks for
                // 1 decimal, "0.#0" for 2.
                if (c == u'0') p.MinDecimals = p.MaxDecimals;
            } else {
                ++placeholdersBefore;
                if (c == u'0') firstZeroSeen = true;
                // Once a '0' has been seen, a '#' counts too: "#,##0" needs one digit, "0##"
                // three.
                if (firstZeroSeen) ++p.IntZeros;
            }
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            seenDigit = true;
        } else if (c == u',' && !seenPoint) {
            p.Thousands = true;
        } else {
            if (seenDigit) {
                afterDigits = true;
                p.Suffix.push_back(c);
            } else {
                p.Prefix.push_back(c);
            }
        }
    }
    p.HasDigits = placeholdersBefore > 0 || p.MaxDecimals > 0;
    return p;
}

// Takes d by value because rounding changes it. The minus goes ahead of the prefix, so "$0" writes
// -5 as "-$5".
String FormatWith(const TPattern& p, TDecimal d, bool writeMinus, const TFormatSettings& fs) {
    RoundAt(d, p.MaxDecimals);
    String out;
    if (writeMinus) out.push_back(u'-');
    out += p.Prefix;
    if (p.HasDigits) {
        // Integer part.
        std::string intDigits;
        for (int i = 0; i < d.Exponent; ++i) intDigits.push_back(DigitAt(d, i));
        while (static_cast<int>(intDigits.size()) < p.IntZeros) intDigits.insert(intDigits.begin(), '0');
        for (size_t i = 0; i < intDigits.size(); ++i) {
            out.push_back(static_cast<Char>(intDigits[i]));
            // Padding zeros are already in place here and are grouped like other digits: "0,000"
            // writes 5 as "0,005".
            const size_t left = intDigits.size() - i - 1;
            if (p.Thousands && left > 0 && left % 3 == 0) out.push_back(fs.ThousandSeparator);
        }
        // Decimals: the significant ones, at least MinDecimals.
        int decimals = static_cast<int>(d.Digits.size()) - d.Exponent;
        if (decimals < p.MinDecimals) decimals = p.MinDecimals;
        if (decimals > p.MaxDecimals) decimals = p.MaxDecimals;
        if (decimals > 0) {
            out.push_back(fs.DecimalSeparator);
            // The first position may be negative: 0.05 has Exponent -1, so positions -1 and 0 give
            // "05".
            for (int i = 0; i < decimals; ++i) out.push_back(static_cast<Char>(DigitAt(d, d.Exponent + i)));
        }
    }
    out += p.Suffix;
    return out;
}

}  // namespace

String FloatToStr(double Value, const TFormatSettings& Settings) {
    if (std::isnan(Value)) return u"NAN";
    if (std::isinf(Value)) return Value > 0 ? u"INF" : u"-INF";
    TDecimal d = ToDecimal(Value, 15);
    if (d.Digits.empty()) return u"0";
    String out;
    if (d.Negative) out.push_back(u'-');
    const int n = static_cast<int>(d.Digits.size());
    // 0.00001 has Exponent -4 and stays fixed, 0.000001 has -5 and becomes "1E-6"; 1E15 has 16 and
    // is scientific too.
    if (d.Exponent > 15 || d.Exponent < -4) {
        out.push_back(static_cast<Char>(d.Digits[0]));
        if (n > 1) {
            out.push_back(Settings.DecimalSeparator);
            out += Ascii(d.Digits.substr(1));
        }
        out.push_back(u'E');
        out += IntToStr(d.Exponent - 1);
        return out;
    }
    if (d.Exponent <= 0) {
        out.push_back(u'0');
        out.push_back(Settings.DecimalSeparator);
        out += String(static_cast<size_t>(-d.Exponent), u'0');
        out += Ascii(d.Digits);
        return out;
    }
    for (int i = 0; i < d.Exponent; ++i) out.push_back(static_cast<Char>(DigitAt(d, i)));
    if (n > d.Exponent) {
        out.push_back(Settings.DecimalSeparator);
        out += Ascii(d.Digits.substr(static_cast<size_t>(d.Exponent)));
    }
    return out;
}

String FloatToStr(double Value) { return FloatToStr(Value, FormatSettings); }

namespace {

// The section of the pattern that the value's sign picks, applied to its digits.
String FormatSections(StringView Format, const TDecimal& d, const TFormatSettings& Settings) {
    const std::vector<String> sections = SplitSections(Format);
    const bool negative = d.Negative && !d.Digits.empty();
    if (d.Digits.empty() && sections.size() >= 3 && !sections[2].empty())
        return FormatWith(ParsePattern(sections[2]), d, false, Settings);
    // The negative section shows the sign by its own text, so no minus is added: "0;(0)" writes -5
    // as "(5)". If it is empty, the first section is used with a minus.
    if (negative && sections.size() >= 2 && !sections[1].empty())
        return FormatWith(ParsePattern(sections[1]), d, false, Settings);
    return FormatWith(ParsePattern(sections[0]), d, negative, Settings);
}

}  // namespace

String FormatFloat(StringView Format, double Value, const TFormatSettings& Settings) {
    // NaN and infinities have to leave before ToDecimal, which cannot parse them.
    if (std::isnan(Value) || std::isinf(Value) || std::fabs(Value) >= 1e18 || Format.empty())
        return FloatToStr(Value, Settings);
    return FormatSections(Format, ToDecimal(Value, 15), Settings);
}

String FormatFloat(StringView Format, double Value) { return FormatFloat(Format, Value, FormatSettings); }

String FormatCurr(StringView Format, Currency Value, const TFormatSettings& Settings) {
    if (Format.empty()) return CurrToStr(Value, Settings.DecimalSeparator);
    // The exact digits of the scaled integer: all nineteen count, not fifteen as for a double.
    const TDecimalDigits exact = CurrencyToDecimal(Value);
    // Both structs use the same 0.Digits scale, so the fields carry over unchanged; the
    // initializer depends on TDecimal's member order.
    return FormatSections(Format, TDecimal{exact.Negative, exact.Digits, exact.Exponent}, Settings);
}
