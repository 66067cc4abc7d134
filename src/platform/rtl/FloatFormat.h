// Float to text as the run-time library does it: FloatToStr's general format and FormatFloat's patterns.
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/String.h"

// Shortest text of Value in up to 15 significant digits: fixed notation while the integer part has at
// most 15 digits and the value is at least 0.00001, otherwise "1.5E-7" / "1E20" (no "+", no leading zeros
// in the exponent). No thousands separator, no trailing zeros.
String FloatToStr(double Value, const TFormatSettings& Settings);
String FloatToStr(double Value);

// Formats with a pattern of up to three sections "positive;negative;zero". In a section: "0" a digit
// always written, "#" a digit written when significant, "." the decimal separator's place, "," anywhere
// before it turns on thousands separators; text in quotes and other characters before the first and
// after the last digit placeholder are written as they are. The value is taken to 15 significant digits
// and then rounded at the last decimal place with halves away from zero. Values of 1E18 and more are
// written in the general format.
String FormatFloat(StringView Format, double Value, const TFormatSettings& Settings);
String FormatFloat(StringView Format, double Value);

// FormatFloat's patterns over a currency value's exact digits (no 15-digit cut), rounded at the last
// decimal place with halves away from zero. An empty pattern gives CurrToStr.
String FormatCurr(StringView Format, Currency Value, const TFormatSettings& Settings);
