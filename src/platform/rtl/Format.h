// Format(pattern, {arguments}) with the run-time library's directives:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// index, width and precision may be "*" (taken from the next argument); "%%" is a percent sign.
// Types: d (decimal, precision = minimum digits), u (unsigned), x/X (hexadecimal, upper case),
// e (scientific, default precision 15), f (fixed, default 2 decimals), g (shortest, default 15
// digits), n (fixed with thousand separators), m (money in the currency format), p (pointer),
// s (text or character, precision = maximum characters).
// A directive that does not fit its argument, a missing argument or an unknown directive raises
// EConvertError naming the pattern; nothing is ever read past the arguments.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/String.h"
#include "platform/rtl/VarRec.h"

#include <cstddef>
#include <initializer_list>

// With the system-wide FormatSettings.
String Format(StringView Pattern, std::initializer_list<TVarRec> Args);
String Format(StringView Pattern, const TVarRecArray& Args);
String Format(StringView Pattern, std::initializer_list<TVarRec> Args, const TFormatSettings& Settings);
String Format(StringView Pattern, const TVarRecArray& Args, const TFormatSettings& Settings);
String Format(StringView Pattern, const TVarRec* Args, size_t Count, const TFormatSettings& Settings);
