// Date and time constants built at start-up.
#include "foundation/DateTimeKL.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

#include <memory>

namespace {

// A snapshot: the formats are taken from FormatSettings at start-up, and a later change there
// shows only after Initialization runs again.
struct TTables {
    int LocaleId = 0;
    String DefaultDateFormat, DefaultTimeFormat, DayMonthFormat, DayMonthYearFormat, DateLongTimeFormat,
        DateShortTimeFormat;
    std::array<String, 12> MonthNames;
};

TUnitState<TTables> GTables;

// The accessors below all come through here, and the references they return point into the one
// shared table.
const TTables& Tables() { return GTables.Get(&DateTimeKL::Initialization); }

}  // namespace

VELMORA_STARTUP_CODE void DateTimeKL::Initialization() {
    auto t = std::make_unique<TTables>();
    t->MonthNames = LoadResStrings<12>(u"DateTimeKL.MonthNames",
                                       {u"January", u"February", u"March", u"April", u"May", u"June", u"July",
                                        u"August", u"September", u"October", u"November", u"December"});
    t->LocaleId = 1030;
    const TFormatSettings& fs = FormatSettings;
    t->DefaultDateFormat = fs.ShortDateFormat;
    t->DefaultTimeFormat = fs.ShortTimeFormat;
    // String(1, ...) makes the separator a string first; adding a bare character to the literal
    // would be pointer arithmetic. With '-' the result is "dd-mm".
    t->DayMonthFormat = u"dd" + String(1, fs.DateSeparator) + u"mm";
    // Extends the format just built, so it must follow it: "dd-mm" becomes "dd-mm-yy".
    t->DayMonthYearFormat = t->DayMonthFormat + fs.DateSeparator + u"yy";
    t->DateLongTimeFormat = fs.ShortDateFormat + u" " + fs.LongTimeFormat;
    // Relies on DefaultTimeFormat being set above.
    t->DateShortTimeFormat = fs.ShortDateFormat + u" " + t->DefaultTimeFormat;
    // Handed over last, so readers do not meet a half-filled table.
    GTables.Set(std::move(t));
}

void DateTimeKL::Finalization() { GTables.Reset(); }

int DateTimeLocaleId() { return Tables().LocaleId; }
const String& DefaultDateFormat() { return Tables().DefaultDateFormat; }
const String& DefaultTimeFormat() { return Tables().DefaultTimeFormat; }
const String& DayMonthFormat() { return Tables().DayMonthFormat; }
const String& DayMonthYearFormat() { return Tables().DayMonthYearFormat; }
const String& DateLongTimeFormat() { return Tables().DateLongTimeFormat; }
const String& DateShortTimeFormat() { return Tables().DateShortTimeFormat; }
// Counts from 0: January is at index 0, so month m is at m - 1.
const std::array<String, 12>& MonthNames() { return Tables().MonthNames; }
