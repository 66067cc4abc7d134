// Number, date and time conventions: the settings every formatting routine takes, and the one system-wide
// set read from the user's locale (Windows) or the run-time library's plain defaults (Linux).
#pragma once

#include "platform/rtl/String.h"

#include <array>

struct TFormatSettings {
    Char DecimalSeparator = u'.';
    Char ThousandSeparator = u',';
    Char DateSeparator = u'-';
    Char TimeSeparator = u':';
    Char ListSeparator = u',';
    String CurrencyString = u"$";
    uint8_t CurrencyFormat = 1;
    uint8_t NegCurrFormat = 5;
    uint8_t CurrencyDecimals = 2;
    // Date and time patterns in FormatDateTime's tokens ("/" and ":" stand for the separators).
    String ShortDateFormat = u"d/m/y";
    String LongDateFormat = u"dd\" \"mmmm\" \"yyyy";
    String ShortTimeFormat = u"hh:nn";
    String LongTimeFormat = u"hh:nn:ss";
    String TimeAMString = u"AM";
    String TimePMString = u"PM";
    int TwoDigitYearCenturyWindow = 50;
    std::array<String, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    std::array<String, 12> LongMonthNames{u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                          u"July",    u"August",   u"September", u"October", u"November", u"December"};
    // Index 0 is Sunday.
    std::array<String, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    std::array<String, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                       u"Thursday", u"Friday", u"Saturday"};

    // The run-time library's settings for a plain locale: the values above.
    static TFormatSettings Invariant() { return TFormatSettings(); }
    // Fixed settings of the Danish locale (locale id 1030): decimal comma, thousands point,
    // day-month-year with "-".
    static TFormatSettings Danish();
    // The settings of the user's locale (Windows); the plain settings elsewhere.
    static TFormatSettings System();
};

// The system-wide settings that every routine without an explicit TFormatSettings reads. Tests may change
// them and put them back.
extern TFormatSettings FormatSettings;
