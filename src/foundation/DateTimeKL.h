// Date and time constants. The format strings are taken at start-up from the format settings
// current at that moment (later changes of the settings do not reach them).
#pragma once

#include "platform/rtl/String.h"

#include <array>

inline constexpr const char16_t* SortableDateFormat = u"yyyymmdd";
inline constexpr const char16_t* DayFirstDateFormat = u"ddmmyyyy";
inline constexpr std::array<const char16_t*, 7> DayNames{u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                                         u"Friday", u"Saturday", u"Sunday"};
inline constexpr std::array<const char16_t*, 7> ShortDayNames{u"Mon.", u"Tue.", u"Wed.", u"Thu.",
                                                              u"Fri.", u"Sat.", u"Sun."};

int DateTimeLocaleId();                      // 1030 once started
const String& DefaultDateFormat();           // the short date pattern
const String& DefaultTimeFormat();           // the short time pattern
const String& DayMonthFormat();              // "dd" + date separator + "mm"
const String& DayMonthYearFormat();          // DayMonthFormat + date separator + "yy"
const String& DateLongTimeFormat();          // short date pattern + " " + long time pattern
const String& DateShortTimeFormat();         // short date pattern + " " + DefaultTimeFormat
const std::array<String, 12>& MonthNames();  // resource texts "January" to "December"

namespace DateTimeKL {
// Loads the month names and derives the formats from the current FormatSettings.
void Initialization();
void Finalization();
}  // namespace DateTimeKL
