// Completing typed dates and times, with the settings and the clock put in place by the test.
#include "foundation/StringCL.h"
#include "platform/os/Clock.h"

#include <gtest/gtest.h>

namespace {

// Day-month-year with "-" and ":", the system date 2014-06-15; the process's settings come back after.
class StringDatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSaved = FormatSettings;
        FormatSettings.DateSeparator = u'-';
        FormatSettings.TimeSeparator = u':';
        FormatSettings.ShortDateFormat = u"dd-mm-yyyy";
        FormatSettings.ShortTimeFormat = u"hh:nn";
        FormatSettings.LongTimeFormat = u"hh:nn:ss";
        // Copied after the changes above, so it holds the test's own settings as the reference for
        // ExpectSettingsUnchanged, while FSaved holds the ones to restore.
        FSet = FormatSettings;
    }
    void TearDown() override { FormatSettings = FSaved; }

    // Called after the conversions to show that they left no altered pattern or separator behind
    // in the process-wide settings.
    void ExpectSettingsUnchanged() {
        EXPECT_EQ(U8(FormatSettings.ShortTimeFormat), U8(FSet.ShortTimeFormat));
        EXPECT_EQ(U8(FormatSettings.LongTimeFormat), U8(FSet.LongTimeFormat));
        EXPECT_EQ(U8(FormatSettings.ShortDateFormat), U8(FSet.ShortDateFormat));
        EXPECT_EQ(FormatSettings.DateSeparator, FSet.DateSeparator);
        EXPECT_EQ(FormatSettings.TimeSeparator, FSet.TimeSeparator);
    }

    // Handed to QualifyDate directly, while QualifyDateTime takes no date and relies on the clock
    // below. Both stand on the same day, so both complete 24 to 24-06-2014.
    const TDateTime FSystemDate = EncodeDate(2014, 6, 15);
    TManualClock FClock{EncodeDate(2014, 6, 15) + EncodeTime(11, 12, 13, 0)};
    // Must be declared after FClock, which it refers to: members are destroyed in reverse order,
    // so the scope ends while the clock still exists.
    TClockScope FScope{FClock};

private:
    TFormatSettings FSaved, FSet;
};

// An empty result stands for input that could not be completed.
struct Case {
    const char16_t* input;
    const char16_t* result;
};

TEST_F(StringDatesTest, QualifyDateCompletesByLength) {
    // The trimmed length decides the reading: one or two digits are a day, four a day and month,
    // six add a two-digit year. Eight digits can begin with the year or the day: 20141224 read day
    // first would have month 14, and 24122014 read year first would have month 20, so one reading
    // remains for each.
    const Case cases[] = {
        {u"24", u"24-06-2014"},
        {u"7", u"07-06-2014"},
        {u"31", u""},  // June has 30 days
        {u"2412", u"24-12-2014"},
        {u"241214", u"24-12-2014"},
        {u"20141224", u"24-12-2014"},
        {u"24122014", u"24-12-2014"},
        {u"24-12-14", u"24-12-2014"},
        {u"24-12-2014", u"24-12-2014"},
        {u" 2412 ", u"24-12-2014"},
        {u"24.12.2014", u"24-12-2014"},  // ten characters, day first
        {u"2014.12.24", u"24-12-2014"},  // ten characters, year first
        {u"2412201", u""},               // seven characters
        {u"3112", u"31-12-2014"},
        {u"3102", u""},
        {u"ab", u""},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(TString::QualifyDate(FSystemDate, c.input, u"")), U8(c.result)) << U8(c.input);
    // A given pattern replaces the short date format that an empty one selects.
    EXPECT_EQ(U8(TString::QualifyDate(FSystemDate, u"2412", u"yyyymmdd")), "20141224");
    // The date value 0 counts as no date.
    EXPECT_EQ(U8(TString::QualifyDate(FSystemDate, u"30-12-1899", u"")), "");
    ExpectSettingsUnchanged();
}

TEST_F(StringDatesTest, QualifyTimeCompletesByLengthAndDropsSeconds) {
    // One or two digits are an hour, three or four add minutes, and six add seconds, which are
    // checked for nothing further here and dropped from the result. Point and comma also serve as
    // separators. Hour 24 and minute 60 are out of range.
    const Case cases[] = {
        {u"9", u"09:00"},        {u"0", u"00:00"},     {u"24", u""},
        {u"930", u"09:30"},      {u"0930", u"09:30"},  {u"9:30", u"09:30"},
        {u"09.30", u"09:30"},    {u"09,30", u"09:30"}, {u"093015", u"09:30"},
        {u"09:30:15", u"09:30"}, {u"960", u""},        {u"2400", u""},
        {u"1234567", u""},       {u"", u""},           {u"x", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(U8(TString::QualifyTime(c.input)), U8(c.result)) << U8(c.input);
    ExpectSettingsUnchanged();
}

TEST_F(StringDatesTest, QualifyTimeUsesTheCurrentTimeSeparator) {
    // The result is written with the current separator, though the colon is still understood on
    // input. TearDown restores the setting.
    FormatSettings.TimeSeparator = u'.';
    EXPECT_EQ(U8(TString::QualifyTime(u"9:30")), "09.30");
    EXPECT_EQ(U8(TString::QualifyTime(u"093015")), "09.30");
}

TEST_F(StringDatesTest, QualifyDateTimeCompletesBothParts) {
    // The blank divides the text, and each part is completed by its own rules. Without a second
    // part no time is added, not even the clock's.
    EXPECT_EQ(U8(TString::QualifyDateTime(u"2412 930")), "24-12-2014 09:30");
    EXPECT_EQ(U8(TString::QualifyDateTime(u"24")), "24-06-2014");
    EXPECT_EQ(U8(TString::QualifyDateTime(u"24  0930 ")), "24-06-2014 09:30");
    ExpectSettingsUnchanged();
}

TEST_F(StringDatesTest, QualifyYearWindowsTwoDigits) {
    // 1 to 50 become 2001 to 2050, and 51 to 99 become 1951 to 1999. Four digits are kept as they
    // are, while 0, negative numbers, three digits and five digits are refused.
    const Case cases[] = {
        {u"14", u"2014"},   {u"50", u"2050"}, {u"51", u"1951"}, {u"99", u"1999"}, {u"1", u"2001"},
        {u"0", u""},        {u"-5", u""},     {u"100", u""},    {u"999", u""},    {u"1000", u"1000"},
        {u"9999", u"9999"}, {u"10000", u""},  {u"abc", u""},    {u"", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(U8(TString::QualifyYear(c.input)), U8(c.result)) << U8(c.input);
}

TEST_F(StringDatesTest, ToDateTimeAndToTime) {
    EXPECT_EQ(TString::ToDateTime(u"2412 930"), EncodeDate(2014, 12, 24) + EncodeTime(9, 30, 0, 0));
    EXPECT_EQ(TString::ToDateTime(u"24"), EncodeDate(2014, 6, 24));
    EXPECT_EQ(TString::ToDateTime(u""), 0);
    // Text that cannot be read gives 0, the same as empty text, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(TString::ToDateTime(u"nonsense"), 0);
    EXPECT_EQ(TString::ToDateTime(u"24-12-2014 09:30:15"), EncodeDate(2014, 12, 24) + EncodeTime(9, 30, 0, 0));
    // ToTime reports failure as -1 because 0 is a real time, midnight, as the input 0 shows.
    EXPECT_EQ(TString::ToTime(u""), -1);
    EXPECT_EQ(TString::ToTime(u"24"), -1);
    EXPECT_EQ(TString::ToTime(u"930"), EncodeTime(9, 30, 0, 0));
    EXPECT_EQ(TString::ToTime(u"0"), 0);
    ExpectSettingsUnchanged();
}

// The daily log formats its time stamps with the long time pattern; completing a time must not cut
// them down to hours and minutes.
TEST_F(StringDatesTest, CompletingTimesKeepsTheLongTimePatternsSeconds) {
    // The returned texts are ignored; what counts is whether the calls disturb the long time
    // pattern that TimeToStr uses next.
    TString::QualifyTime(u"09:30:15");
    TString::QualifyTime(u"0930");
    EXPECT_EQ(U8(TimeToStr(EncodeTime(9, 30, 15, 0))), "09:30:15");
}

}  // namespace
