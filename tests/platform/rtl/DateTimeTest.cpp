// TDateTime encoding and FormatDateTime's tokens.
#include "platform/os/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

TEST(DateTimeTest, EncodesDaysSince18991230) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(2014, 12, 31), 42004.0);
    EXPECT_EQ(EncodeDate(1800, 1, 1), -36522.0);
    EXPECT_THROW(EncodeDate(2015, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    int y, m, d;
    DecodeDate(EncodeDate(2000, 2, 29), y, m, d);
    EXPECT_EQ((y * 10000 + m * 100 + d), 20000229);
    int h, n, s, ms;
    DecodeTime(EncodeDate(2014, 1, 2) + EncodeTime(17, 5, 3, 9), h, n, s, ms);
    EXPECT_EQ((((h * 100 + n) * 100 + s) * 1000 + ms), 170503009);
    EXPECT_EQ(DayOfWeek(EncodeDate(2014, 12, 31)), 4);  // a Wednesday
}

// The millisecond of the day rounds as llround does, halves up, and never reaches the next day.
TEST(DateTimeTest, MillisecondOfDayRoundsTheFractionToTheNearest) {
    // The value and the product each rounded to a double, as the library is given and computes them: a
    // wider intermediate (x87 registers on 32-bit x86) would round some halves the other way.
    auto reference = [](double t) {
        const volatile double given = t;
        const volatile double product = std::fabs(given - std::trunc(given)) * 86400000.0;
        const long long ms = std::llround(product);
        return ms >= 86400000 ? 86399999LL : ms;
    };
    const double values[] = {0.0,
                             0.5,
                             -0.5,
                             0.25 + 0.5 / 86400000,
                             0.25 + 0.4999999 / 86400000,
                             0.25 + 0.5000001 / 86400000,
                             42004.9999999999,
                             -42004.9999999999,
                             0.999999994,
                             1.0 / 86400000,
                             2958465.99999999,
                             -693593.00000001,
                             1e15 + 0.5,
                             123456.789};
    for (double v : values) EXPECT_EQ(MillisecondOfDay(v), reference(v)) << v;
    // Just under a half millisecond, and halves and near-halves where the rounded value reaches a power
    // of two (the unit of a double doubles there).
    for (double ms : {0.49999999999999994, 0.4999999999, 0.5, 1.4999999999, 1.5, 2047.4999999, 2047.5,
                      33554431.49999999, 33554431.5, 67108863.4999999, 67108863.5, 67108864.5}) {
        const double v = ms / 86400000.0;
        EXPECT_EQ(MillisecondOfDay(v), reference(v)) << ms;
        EXPECT_EQ(MillisecondOfDay(-v), reference(-v)) << ms;
    }
    // Every millisecond of one day, each as a whole, a half and just under a half.
    for (int ms = 0; ms < 86400000; ms += 997)
        for (double part : {0.0, 0.5, 0.4999}) {
            const double v = 42004.0 + (ms + part) / 86400000.0;
            EXPECT_EQ(MillisecondOfDay(v), reference(v)) << ms << " " << part;
        }
}

// A value that is not finite has no time of day and answers midnight; a finite value far outside the
// calendar still answers its own fraction, which past 2^52 days is none.
TEST(DateTimeTest, MillisecondOfDayOfValuesOutsideTheCalendar) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double Value;
        int64_t Ms;
    } cases[] = {
        {nan, 0},
        {-nan, 0},
        {std::numeric_limits<double>::signaling_NaN(), 0},
        {inf, 0},
        {-inf, 0},
        {std::numeric_limits<double>::max(), 0},
        {std::numeric_limits<double>::lowest(), 0},
        {1e300, 0},
        {-9.3e18, 0},
        {4503599627370495.5, 43200000},
        {-1e9 - 0.75, 64800000},
        {std::numeric_limits<double>::denorm_min(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MillisecondOfDay(c.Value), c.Ms) << c.Value;
    // The clock's time of day comes through it: a manual clock set to a value that is not finite.
    for (double now : {nan, inf, -inf}) {
        TManualClock clock(now);
        EXPECT_EQ(clock.TimeOfDayMs(), 0u) << now;
    }
}

// Before 1899-12-30 the day is the whole part and the time the fraction's size, counting away from zero;
// a time that rounds up to midnight moves the day away from zero as well.
TEST(DateTimeTest, DateAndTimeTogetherAlsoBeforeTheEpoch) {
    const struct {
        TDateTime Value;
        int Y, M, D, H, N, S, Z;
    } cases[] = {
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-2.75, 1899, 12, 28, 18, 0, 0, 0},
        {-1.0, 1899, 12, 29, 0, 0, 0, 0},
        {-0.9999999999, 1899, 12, 29, 0, 0, 0, 0},
        {0.9999999999, 1899, 12, 31, 0, 0, 0, 0},
        {1.5, 1899, 12, 31, 12, 0, 0, 0},
        {45658.0 + 0.5 / 86400.0, 2025, 1, 1, 0, 0, 0, 500},
    };
    for (const auto& c : cases) {
        int y, m, d, h, n, s, z;
        DecodeDateTime(c.Value, y, m, d, h, n, s, z);
        EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, z}), std::vector<int>({c.Y, c.M, c.D, c.H, c.N, c.S, c.Z}))
            << c.Value;
        const TDateTime back = ComposeDateTime(EncodeDate(c.Y, c.M, c.D), EncodeTime(c.H, c.N, c.S, c.Z));
        EXPECT_NEAR(back, c.Value, 1e-8) << c.Value;
    }
    int y, m, d, h, n, s, z;
    EXPECT_THROW(DecodeDateTime(1e9, y, m, d, h, n, s, z), EConvertError);
}

TEST(DateTimeTest, FormatsTheTokensTheExportsUse) {
    const TFormatSettings fs;
    const TDateTime t = EncodeDate(2014, 12, 31) + EncodeTime(7, 5, 3, 9);
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
    } cases[] = {
        {u"yyyymmddhhnnsszzz", u"20141231070503009"},
        {u"yyyymmdd", u"20141231"},
        {u"yy dd mm", u"14 31 12"},
        {u"hh:nn:ss", u"07:05:03"},
        {u"h:mm", u"7:05"},  // minutes after the hour
        {u"d/m/y", u"31-12-14"},
        {u"ddd dddd mmm mmmm", u"Wed Wednesday Dec December"},
        {u"hh:nn am/pm", u"07:05 am"},
        {u"h ampm", u"7 AM"},
        {u"\"at\" hh 'h'", u"at 07 h"},
        {u"z zzz", u"9 009"},
        {u"tt", u"07:05:03"},
        {u"c", u"31-12-14 07:05:03"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, t, fs), c.text) << U8(c.pattern);
    EXPECT_EQ(FormatDateTime(u"h:nn ampm", EncodeTime(13, 0, 0, 0), fs), u"1:00 PM");
    EXPECT_EQ(FormatDateTime(u"c", EncodeDate(2014, 12, 31), fs), u"31-12-14");
}

TEST(DateTimeTest, NumbersOutsideTheCalendarNameNoDate) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* date;  // "yyyymmdd hh:nn:ss.zzz", or the error text
    } cases[] = {
        {-693593.0, "00010101 00:00:00.000"},
        {-693593.75, "00010101 18:00:00.000"},
        {-693593.9999999, "00010101 23:59:59.991"},
        {2958465.0, "99991231 00:00:00.000"},
        {2958465.99999999, "99991231 23:59:59.999"},
        {2958466.0, "2958466.00 is not a valid date/time value."},
        {-693594.0, "-693594.00 is not a valid date/time value."},
        {1e10, "10000000000.00 is not a valid date/time value."},
        {-1e300, "-1E300 is not a valid date/time value."},
        {inf, "+Inf is not a valid date/time value."},
        {-inf, "-Inf is not a valid date/time value."},
        {nan, "Invalid floating point operation"},
    };
    for (const auto& c : cases) {
        TDateTime r = 0;
        const bool valid = TryFloatToDateTime(c.value, r);
        EXPECT_EQ(valid, c.date[0] == '0' || c.date[0] == '9') << c.date;
        if (valid) {
            EXPECT_EQ(r, c.value);
            EXPECT_EQ(U8(FormatDateTime(u"yyyymmdd hh:nn:ss.zzz", c.value)), c.date);
            continue;
        }
        // Every reading of the value refuses it alike.
        int a, b, d, e;
        const std::function<void()> reads[] = {
            [&] { FloatToDateTime(c.value); },          [&] { DecodeDate(c.value, a, b, d); },
            [&] { DecodeTime(c.value, a, b, d, e); },   [&] { DayOfWeek(c.value); },
            [&] { FormatDateTime(u"hh:nn", c.value); }, [&] { DateToStr(c.value); },
        };
        for (const auto& read : reads) {
            try {
                read();
                ADD_FAILURE() << c.date << ": read as a date";
            } catch (const EInvalidOp& x) {
                EXPECT_TRUE(std::isnan(c.value));
                EXPECT_EQ(U8(x.Message()), c.date);
            } catch (const EConvertError& x) {
                EXPECT_EQ(U8(x.Message()), c.date);
            }
        }
    }
}

TEST(DateTimeTest, NowReadsTheClockInPlace) {
    TManualClock clock(EncodeDate(2020, 5, 6) + EncodeTime(23, 59, 59, 500));
    TClockScope scope(clock);
    EXPECT_EQ(FormatDateTime(u"yyyymmddhhnnsszzz", Now()), u"20200506235959500");
    EXPECT_EQ(Clock().TimeOfDayMs(), 86399500u);
    clock.Sleep(600);
    EXPECT_EQ(Date(), EncodeDate(2020, 5, 7));
    EXPECT_EQ(clock.SleptMs(), 600u);
}

}  // namespace
