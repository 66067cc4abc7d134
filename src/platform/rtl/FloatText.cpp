// Decimal digits of doubles and currency values and the fixed, general and scientific forms.
#include "platform/rtl/FloatText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Brings zero to a single form. Clearing the sign here is what makes -0.001 at two decimals come
// out as "0.00" without a minus.
void StripTrailingZeros(TDecimalDigits& D) {
    while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
    if (D.Digits.empty()) {
        D.Exponent = 0;
        D.Negative = false;
    }
}

// Keeps the first Count digits, rounding the rest away with halves away from zero.
void RoundDigits(TDecimalDigits& D, int Count) {
    // Nothing to drop. Digits must already be stripped, since this path does not strip them.
    if (Count >= static_cast<int>(D.Digits.size())) return;
    if (Count < 0) {
        D.Digits.clear();
        StripTrailingZeros(D);
        return;
    }
    // Count 0 is valid: 0.6 at no decimals drops its only digit and the carry below gives "1" with
    // Exponent 1, which is 1.
    const bool up = D.Digits[static_cast<size_t>(Count)] >= '5';
    D.Digits.resize(static_cast<size_t>(Count));
    if (up) {
        int i = Count - 1;
        while (i >= 0 && D.Digits[static_cast<size_t>(i)] == '9') D.Digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++D.Digits[static_cast<size_t>(i)];
        } else {
            // All kept digits were nines: "999" cut to two becomes "100" with the exponent one
            // higher, then strips to "1".
            D.Digits.insert(D.Digits.begin(), '1');
            ++D.Exponent;
        }
    }
    StripTrailingZeros(D);
}

String Special(const TDecimalDigits& D) {
    if (D.NaN) return u"NAN";
    return D.Negative ? u"-INF" : u"INF";
}

String Ascii(const std::string& s) { return String(s.begin(), s.end()); }

String ExponentText(int E, bool ForceSign, int MinDigits) {
    String r = E < 0 ? u"-" : (ForceSign ? u"+" : u"");
    // Widened before negating, so even the lowest int has a positive counterpart. The sign stays
    // outside the padding: -7 with three digits gives "-007".
    String digits = IntToStr(E < 0 ? -static_cast<int64_t>(E) : E);
    while (Length(digits) < MinDigits) digits.insert(digits.begin(), u'0');
    return r + digits;
}

}  // namespace

TDecimalDigits DoubleToDecimal(double Value, int Significant) {
    TDecimalDigits D;
    if (std::isnan(Value)) {
        D.NaN = true;
        return D;
    }
    D.Negative = std::signbit(Value);
    if (std::isinf(Value)) {
        D.Infinite = true;
        return D;
    }
    // Fifteen digits, correctly rounded from the binary value; then the caller's rounding.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(Value));
    const std::string s(buf);  // d.ddddddddddddddde[+-]xx
    // Skips index 1, the point, and joins the digit before it with the fourteen after it.
    D.Digits = s.substr(0, 1) + s.substr(2, 14);
    D.Exponent = std::atoi(s.c_str() + s.find('e') + 1) + 1;
    StripTrailingZeros(D);
    // A request outside 1 to 15 is brought into that range, so at least one digit is kept.
    RoundDigits(D, std::clamp(Significant, 1, 15));
    return D;
}

TDecimalDigits CurrencyToDecimal(Currency Value) {
    TDecimalDigits D;
    D.Negative = Value.Value < 0;
    // Negating in unsigned arithmetic also covers the lowest 64-bit value, whose magnitude does
    // not fit the signed type.
    const uint64_t mag = D.Negative ? 0 - static_cast<uint64_t>(Value.Value) : static_cast<uint64_t>(Value.Value);
    D.Digits = std::to_string(mag);
    // The integer carries four decimals: 1.25 is 12500, five digits, so Exponent is 1; 0.0005 is
    // 5, which gives -3.
    D.Exponent = static_cast<int>(D.Digits.size()) - 4;
    StripTrailingZeros(D);
    return D;
}

String DecimalToFixed(const TDecimalDigits& Source, int Decimals, Char DecimalSeparator, Char Thousand) {
    if (Source.NaN || Source.Infinite) return Special(Source);
    TDecimalDigits D = Source;
    // Turns a place after the point into a digit count: 12.345 at two decimals keeps 2 + 2 = 4
    // digits and becomes 12.35.
    RoundDigits(D, D.Exponent + Decimals);
    auto digitAt = [&](int i) {
        return i >= 0 && i < static_cast<int>(D.Digits.size()) ? Char(D.Digits[size_t(i)]) : u'0';
    };
    String intPart;
    for (int i = 0; i < D.Exponent; ++i) intPart += digitAt(i);
    if (intPart.empty()) intPart = u"0";
    if (Thousand != 0) {
        // Works from the right so that positions still to come do not shift: 1234567 takes
        // separators at 4, then 1. Stopping above 0 keeps one from leading the number.
        for (int at = Length(intPart) - 3; at > 0; at -= 3) intPart.insert(static_cast<size_t>(at), 1, Thousand);
    }
    String r = D.Negative ? u"-" + intPart : intPart;
    if (Decimals > 0) {
        r += DecimalSeparator;
        for (int i = 0; i < Decimals; ++i) r += digitAt(D.Exponent + i);
    }
    return r;
}

String DecimalToGeneral(const TDecimalDigits& Source, int Precision, Char DecimalSeparator, int ExponentDigits) {
    if (Source.NaN || Source.Infinite) return Special(Source);
    Precision = std::clamp(Precision, 1, 15);
    TDecimalDigits D = Source;
    RoundDigits(D, Precision);
    if (D.Digits.empty()) return u"0";
    const String digits = Ascii(D.Digits);
    String r = D.Negative ? u"-" : u"";
    // Tested after rounding, which can raise the exponent: 999.9 at precision 3 becomes 1000 with
    // Exponent 4 and is written "1E3".
    if (D.Exponent > Precision || D.Exponent < -4) {
        r += digits[0];
        if (digits.size() > 1) r += DecimalSeparator + digits.substr(1);
        return r + u"E" + ExponentText(D.Exponent - 1, false, ExponentDigits);
    }
    if (D.Exponent <= 0) return r + u"0" + DecimalSeparator + String(size_t(-D.Exponent), u'0') + digits;
    // Restores the integer zeros that stripping removed: "12" with Exponent 4 is 1200.
    if (Length(digits) <= D.Exponent) return r + digits + String(size_t(D.Exponent - Length(digits)), u'0');
    return r + digits.substr(0, size_t(D.Exponent)) + DecimalSeparator + digits.substr(size_t(D.Exponent));
}

String DecimalToExponent(const TDecimalDigits& Source, int Precision, Char DecimalSeparator, int ExponentDigits) {
    if (Source.NaN || Source.Infinite) return Special(Source);
    Precision = std::clamp(Precision, 1, 15);
    TDecimalDigits D = Source;
    RoundDigits(D, Precision);
    String digits = Ascii(D.Digits);
    // Zero has no leading digit to count from, so its exponent is set to 0 instead of -1.
    const int exponent = digits.empty() ? 0 : D.Exponent - 1;
    // Pads to the full precision, so 1.5 at precision 3 gives "1.50E+000". It also gives zero a
    // first digit to read below.
    digits.resize(size_t(Precision), u'0');
    String r = D.Negative ? u"-" : u"";
    r += digits[0];
    if (Precision > 1) r += DecimalSeparator + digits.substr(1);
    return r + u"E" + ExponentText(exponent, true, ExponentDigits);
}
