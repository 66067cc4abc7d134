// Fixed-point money: a 64-bit integer counting ten-thousandths, so sums of amounts are exact.
#pragma once

#include "platform/rtl/String.h"

#include <compare>
#include <cstdint>

struct Currency {
    static constexpr int64_t Scale = 10000;

    int64_t Value = 0;  // the amount times 10,000

    constexpr Currency() = default;
    // Whole units; Currency(5) is 5.0000.
    constexpr Currency(int Units) : Value(int64_t(Units) * Scale) {}
    static constexpr Currency FromRaw(int64_t Scaled) {
        Currency c;
        c.Value = Scaled;
        return c;
    }
    // Rounds to the nearest ten-thousandth, ties to even, as the floating-point unit stores it;
    // a value outside the range raises EConvertError.
    static Currency FromDouble(double D);
    double ToDouble() const { return static_cast<double>(Value) / Scale; }

    friend constexpr Currency operator+(Currency A, Currency B) { return FromRaw(A.Value + B.Value); }
    friend constexpr Currency operator-(Currency A, Currency B) { return FromRaw(A.Value - B.Value); }
    friend constexpr Currency operator-(Currency A) { return FromRaw(-A.Value); }
    Currency& operator+=(Currency B) {
        Value += B.Value;
        return *this;
    }
    Currency& operator-=(Currency B) {
        Value -= B.Value;
        return *this;
    }
    friend constexpr bool operator==(Currency A, Currency B) = default;
    friend constexpr auto operator<=>(Currency A, Currency B) = default;
};

struct TFormatSettings;

// Reads a currency value strictly: blanks around, an optional sign, digits with at most one decimal
// separator of Settings (no thousands separators), an optional exponent "E[sign]digits"; more than
// four decimals round half to even. Anything else, or a value outside the range, fails.
bool TryStrToCurr(StringView S, Currency& Value, const TFormatSettings& Settings);
Currency StrToCurr(StringView S, const TFormatSettings& Settings);  // raises EConvertError

// Shortest fixed form with up to four decimals ("12.5", "-3", "0.0001"), with the given separator.
String CurrToStr(Currency Value, Char DecimalSeparator = u'.');
