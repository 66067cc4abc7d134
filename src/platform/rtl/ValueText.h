// Reading numbers and Booleans from text, and Booleans as text, with the run-time library's rules.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/String.h"

// A decimal number: blanks and control characters around it, an optional sign, digits with at most one
// Settings.DecimalSeparator (digits on at least one side of it), an optional exponent "E" or "e" with
// an optional sign and at least one digit. No thousands separators, no hexadecimal, no "INF" or "NAN".
// False (Value untouched) for anything else and for a value beyond the range of a double.
bool TryStrToFloat(StringView S, double& Value, const TFormatSettings& Settings);

// The Boolean words: "True" and "False".
extern const char16_t* const TrueBoolStr;
extern const char16_t* const FalseBoolStr;

// A number (read with the system-wide settings, or with a point as the decimal separator) is True unless
// it is 0; otherwise one of the Boolean words, letter case ignored, with nothing around it. False
// (Value untouched) for anything else.
bool TryStrToBool(StringView S, bool& Value);
// "-1" and "0"; with UseBoolStrs the Boolean words.
String BoolToStr(bool B, bool UseBoolStrs = false);
