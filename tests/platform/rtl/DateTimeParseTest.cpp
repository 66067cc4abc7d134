// Reading dates and times: the run-time library's rules for numbers, separators, order and years.
#include "platform/os/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Sets the separators and the order explicitly, so the expected results do not hang on the
// defaults for these fields.
TFormatSettings DayMonthYear() {
    TFormatSettings fs;
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = u"dd-mm-yyyy";
    return fs;
}

// Writes the value down to the millisecond, so that a stray time in a date, or a stray day in a
// time, shows up in the comparison.
String Show(TDateTime v) { return FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v, TFormatSettings()); }

struct DateCase {
    const char16_t* text;
    const char16_t* value;  // nullptr: not readable
};

using TReader = bool (*)(StringView, TDateTime&, const TFormatSettings&);

// Runs one case through any of the three readers, which share a signature. The value starts at -7,
// which no case expects, to tell an untouched result from a stored one.
void Check(TReader Read, const DateCase& c, const TFormatSettings& fs) {
    TDateTime v = -7;
    const bool ok = Read(c.text, v, fs);
    EXPECT_EQ(ok, c.value != nullptr) << U8(c.text);
    // EXPECT_EQ does not stop the test, so a text that is read unexpectedly still gets here with a
    // null value, which must not be used as a string.
    if (ok && c.value) {
        EXPECT_EQ(U8(Show(v)), U8(c.value)) << U8(c.text);
    }
    if (!ok) {
        EXPECT_EQ(v, -7) << U8(c.text);  // a failed read leaves the value alone
    }
}

TEST(DateTimeParseTest, ReadsDatesInThePatternsOrder) {
    // Fixes the current year at 2026, which "24-12" takes over. The two-digit window hangs on it
    // too: it starts 50 years back, at 1976, so 51 becomes 2051. The clock is declared before the
    // scope that refers to it and therefore outlives it.
    TManualClock clock(EncodeDate(2026, 12, 15));
    TClockScope scope(clock);
    const TFormatSettings fs = DayMonthYear();
    const DateCase cases[] = {
        {u"24-12-2014", u"2014-12-24 00:00:00.000"},
        {u" 24-12-2014 ", u"2014-12-24 00:00:00.000"},
        {u"24-12", u"2026-12-24 00:00:00.000"},     // the current year
        {u"24-12-14", u"2014-12-24 00:00:00.000"},  // two-digit years: 1976 .. 2075
        {u"24-12-49", u"2049-12-24 00:00:00.000"},
        {u"24-12-51", u"2051-12-24 00:00:00.000"},
        {u"1-2-3", u"2003-02-01 00:00:00.000"},
        {u"24-12-0", u"2000-12-24 00:00:00.000"},
        {u"24-12-014", u"0014-12-24 00:00:00.000"},  // three digits are taken as written
        {u"24", nullptr},
        {u"2412", nullptr},
        {u"20141224", nullptr},
        {u"24/12/2014", nullptr},  // not the date separator
        {u"31-06-2014", nullptr},
        {u"24-12-2014x", nullptr},
        {u"24--12-2014", nullptr},
        {u"-24-12-2014", nullptr},
        {u"24-12-2014 09:30", nullptr},
        {u"", nullptr},
    };
    for (const DateCase& c : cases) Check(TryStrToDate, c, fs);
    EXPECT_THROW(StrToDate(u"2412", fs), EConvertError);

    // Only the order in the pattern changes. The separator stays a hyphen, and the same day must
    // come out.
    TFormatSettings ymd = fs;
    ymd.ShortDateFormat = u"yyyy-mm-dd";
    EXPECT_EQ(StrToDate(u"2014-12-24", ymd), EncodeDate(2014, 12, 24));
    TFormatSettings mdy = fs;
    mdy.ShortDateFormat = u"mm-dd-yyyy";
    EXPECT_EQ(StrToDate(u"12-24-2014", mdy), EncodeDate(2014, 12, 24));
}

// A time alone is a fraction of a day, so it shows on day zero, 1899-12-30. A single number is an
// hour: "9" is read, but "930" is not split into 9:30. With a suffix, 12 am becomes hour 0 and 9
// PM hour 21.
TEST(DateTimeParseTest, ReadsTimes) {
    const TFormatSettings fs = DayMonthYear();
    const DateCase cases[] = {
        {u"9", u"1899-12-30 09:00:00.000"},
        {u"9:30", u"1899-12-30 09:30:00.000"},
        {u" 9:30 ", u"1899-12-30 09:30:00.000"},
        {u"9:3", u"1899-12-30 09:03:00.000"},
        {u"09:30:15", u"1899-12-30 09:30:15.000"},
        {u"23:59:59", u"1899-12-30 23:59:59.000"},
        {u"9:30:15.123", u"1899-12-30 09:30:15.123"},
        {u"9:30 PM", u"1899-12-30 21:30:00.000"},
        {u"9:30PM", u"1899-12-30 21:30:00.000"},
        {u"12:15 am", u"1899-12-30 00:15:00.000"},
        {u"930", nullptr},
        {u"0930", nullptr},
        {u"093015", nullptr},
        {u"24:00", nullptr},
        {u"25", nullptr},
        {u"12:60", nullptr},
        {u"9:30:", nullptr},
        {u"9.30", nullptr},
        {u"09:30x", nullptr},
        {u"", nullptr},
    };
    for (const DateCase& c : cases) Check(TryStrToTime, c, fs);
    EXPECT_THROW(StrToTime(u"930", fs), EConvertError);
}

TEST(DateTimeParseTest, ReadsDateAndTimeTogetherOrAlone) {
    // Needed for "24-12 09:30", which takes its year from the clock.
    TManualClock clock(EncodeDate(2026, 12, 15));
    TClockScope scope(clock);
    const TFormatSettings fs = DayMonthYear();
    const DateCase cases[] = {
        {u"24-12-2014 09:30", u"2014-12-24 09:30:00.000"},
        {u"24-12-2014  09:30:15", u"2014-12-24 09:30:15.000"},
        {u"24-12-2014", u"2014-12-24 00:00:00.000"},
        {u"09:30", u"1899-12-30 09:30:00.000"},
        {u"24-12 09:30", u"2026-12-24 09:30:00.000"},
        {u"2412 930", nullptr},
        {u"24-12-2014 x", nullptr},
    };
    // A bad second part fails the whole text: for "24-12-2014 x" the readable date is not stored
    // either.
    for (const DateCase& c : cases) Check(TryStrToDateTime, c, fs);
    EXPECT_THROW(StrToDateTime(u"2412 930", fs), EConvertError);
}

}  // namespace
