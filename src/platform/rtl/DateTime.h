// Dates and times as the run-time library keeps them: a double counting days since 1899-12-30, the
// fraction being the time of day. Encoding, decoding and FormatDateTime.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/String.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

using TDateTime = double;

// Whole day number of a date (proleptic Gregorian), without checks; the clocks use it.
double DateSerial(int Year, int Month, int Day);

bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);

// A number as a date and time of the calendar, 0001-01-01 to 9999-12-31 (any time of day). Outside it
// the value names no date: NaN raises EInvalidOp, anything else EConvertError "<value> is not a valid
// date/time value.". Decoding and formatting check their argument so.
bool TryFloatToDateTime(double Value, TDateTime& Result);
TDateTime FloatToDateTime(double Value);

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Result);
TDateTime EncodeDate(int Year, int Month, int Day);          // raises EConvertError
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);  // raises EConvertError
// The three raise as FloatToDateTime for a value outside the calendar.
void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec);
// Milliseconds into the day (the absolute fraction), rounded to the nearest: 0 to 86,399,999; 0 for a
// NaN or infinite Time. Inline: the export reads it for every line it stamps.
inline int64_t MillisecondOfDay(TDateTime Time) {
    // The product is below 2^27, so its fraction is exact and the rounding is llround's (halves up)
    // without the library call. Where doubles are computed wider (the x87 unit of the 32-bit build), the
    // product is first rounded to a double, as llround's argument would be.
    double x = std::fabs(Time - std::trunc(Time)) * 86400000.0;
    if constexpr (FLT_EVAL_METHOD != 0) {
        volatile double narrowed = x;
        x = narrowed;
    }
    // A NaN or infinite Time has no time of day: it counts as midnight, as no calendar value does.
    if (std::isnan(x)) return 0;
    // From 1 to 2^27 the half is a whole number of x's units, so x + 0.5 is exact unless it reaches the
    // next power of two (where the unit doubles), which only a fraction of one half or more does, and
    // that rounds up either way: the sum's whole part is x rounded half up. Below 1 the sum could round
    // up to 1 from just under a half.
    if (x < 0.5) return 0;
    const auto ms = static_cast<int64_t>(x + 0.5);
    return ms >= 86400000 ? 86399999 : ms;
}
// 1 for Sunday .. 7 for Saturday.
int DayOfWeek(TDateTime Date);
// A date and a time of day as one value. Before 1899-12-30 the value is negative and its time counts
// away from zero: -1.25 is 1899-12-29 06:00.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time);
// Date and time to the millisecond, rounded to the nearest; a time that rounds up to midnight moves to
// the next day (away from 1899-12-30 for a negative value). Raises as FloatToDateTime.
void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec);

// The clock's local date and time (platform/os/Clock.h), its date part and its time part.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Formats with the run-time library's tokens: y yy yyyy, m mm mmm mmmm, d dd ddd dddd ddddd dddddd, h hh,
// n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, "/" and ":" for the separators, quoted literals. An m or
// mm that follows an hour token is minutes.
String FormatDateTime(StringView Format, TDateTime DateTime, const TFormatSettings& Settings);
String FormatDateTime(StringView Format, TDateTime DateTime);
String DateToStr(TDateTime Date);
String TimeToStr(TDateTime Time);

// Reading dates and times as the run-time library does. A date is two or three numbers joined by the
// date separator, in the order of the short date pattern (day-month-year, month-day-year or
// year-month-day); with two numbers the year is the current one. A year of one or two digits is put in
// the hundred years that ends TwoDigitYearCenturyWindow years after the current year. A time is hours,
// optionally minutes and seconds joined by the time separator and milliseconds after a point, then
// optionally the AM or PM text. A date and time is a date, a blank and a time, or either alone. Blanks
// around the text are ignored; anything else that does not fit fails.
bool TryStrToDate(StringView S, TDateTime& Value, const TFormatSettings& Settings);
bool TryStrToTime(StringView S, TDateTime& Value, const TFormatSettings& Settings);
bool TryStrToDateTime(StringView S, TDateTime& Value, const TFormatSettings& Settings);
// The same raising EConvertError.
TDateTime StrToDate(StringView S, const TFormatSettings& Settings);
TDateTime StrToTime(StringView S, const TFormatSettings& Settings);
TDateTime StrToDateTime(StringView S, const TFormatSettings& Settings);
// The same with the system-wide settings.
TDateTime StrToDate(StringView S);
TDateTime StrToTime(StringView S);
TDateTime StrToDateTime(StringView S);
