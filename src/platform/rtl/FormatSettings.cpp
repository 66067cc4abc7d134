// The system-wide format settings. They are built before any other global of the library (init_priority),
// so that start-up code running from the module's load hook already sees them.
#include "platform/rtl/FormatSettings.h"

TFormatSettings FormatSettings __attribute__((init_priority(101))) = TFormatSettings::System();

TFormatSettings TFormatSettings::Danish() {
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    fs.ListSeparator = u';';
    fs.CurrencyString = u"kr.";
    fs.CurrencyFormat = 2;
    fs.NegCurrFormat = 12;
    fs.ShortDateFormat = u"dd-mm-yyyy";
    fs.LongDateFormat = u"d\". \"mmmm yyyy";
    fs.ShortTimeFormat = u"hh:nn";
    fs.LongTimeFormat = u"hh:nn:ss";
    fs.ShortMonthNames = {u"jan", u"feb", u"mar", u"apr", u"maj", u"jun",
                          u"jul", u"aug", u"sep", u"okt", u"nov", u"dec"};
    fs.LongMonthNames = {u"januar", u"februar", u"marts",     u"april",   u"maj",      u"juni",
                         u"juli",   u"august",  u"september", u"oktober", u"november", u"december"};
    fs.ShortDayNames = {u"s\u00F8n", u"man", u"tir", u"ons", u"tor", u"fre", u"l\u00F8r"};
    fs.LongDayNames = {u"s\u00F8ndag", u"mandag", u"tirsdag", u"onsdag", u"torsdag", u"fredag", u"l\u00F8rdag"};
    return fs;
}
