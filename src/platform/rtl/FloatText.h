// Decimal text of binary floating-point numbers with the run-time library's rules: a value is first
// taken to 15 significant digits, then rounded at the requested place with halves away from zero, so
// 2.675 shows as "2.68" with two decimals. Format's number directives rest on it.
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/String.h"

#include <string>

// A number as decimal digits: value = 0.Digits x 10^Exponent. Digits has no trailing zeros and is
// empty for zero.
struct TDecimalDigits {
    bool Negative = false;
    bool NaN = false;
    bool Infinite = false;
    std::string Digits;
    int Exponent = 0;
};

TDecimalDigits DoubleToDecimal(double Value, int Significant = 15);
TDecimalDigits CurrencyToDecimal(Currency Value);

// Fixed notation with Decimals places; Thousand (0 for none) groups the integer part by three.
String DecimalToFixed(const TDecimalDigits& D, int Decimals, Char DecimalSeparator, Char Thousand = 0);
// Shortest form within Precision significant digits, switching to scientific notation ("1.5E20",
// "1E-7") when the integer part needs more digits than Precision or the value is below 0.00001.
String DecimalToGeneral(const TDecimalDigits& D, int Precision, Char DecimalSeparator, int ExponentDigits = 0);
// Scientific notation "d.dddE+ddd" with Precision significant digits and at least ExponentDigits
// exponent digits.
String DecimalToExponent(const TDecimalDigits& D, int Precision, Char DecimalSeparator, int ExponentDigits = 3);
