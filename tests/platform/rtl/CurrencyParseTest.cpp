// Strict currency reading, the Danish settings and GUIDs.
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Guid.h"

#include <gtest/gtest.h>

namespace {

// The raw value counts ten-thousandths, so "1234,50" is 12345000. Further digits round half to
// even: "12,34565" is 123456.5 and gives 123456, while "12,34575" is 123457.5 and gives 123458.
// Range is checked after rounding: "922337203685477,58075" would round to one above INT64_MAX and
// is refused.
TEST(CurrencyParseTest, ReadsStrictlyWithTheDecimalSeparator) {
    const TFormatSettings comma = TFormatSettings::Danish();
    struct Case {
        const char16_t* text;
        bool ok;
        int64_t raw;
    } cases[] = {
        {u"1234,50", true, 12345000},
        {u" 12 ", true, 120000},
        {u"+5", true, 50000},
        {u"-12,5", true, -125000},
        {u"-0", true, 0},
        {u"1,", true, 10000},
        {u",5", true, 5000},
        {u"0,0001", true, 1},
        {u"1e3", true, 10000000},
        {u"1,5E-2", true, 150},
        {u"12,34567", true, 123457},
        {u"12,34565", true, 123456},  // half to even
        {u"12,34575", true, 123458},
        {u"0,00005", true, 0},
        {u"0,000051", true, 1},
        {u"922337203685477,5807", true, INT64_MAX},
        {u"-922337203685477,5808", true, INT64_MIN},
        {u"922337203685477,58075", false, 0},
        {u"922337203685478", false, 0},
        {u"1.234,50", false, 0},  // no thousands separators
        {u"12.5", false, 0},
        {u"-", false, 0},
        {u"", false, 0},
        {u"--1", false, 0},
        {u"1-", false, 0},
        {u"1,2,3", false, 0},
        {u"1e", false, 0},
        {u"1 2", false, 0},
    };
    for (const Case& c : cases) {
        // Starts from a value that no case expects, so a reader that reports success without
        // storing a result is caught.
        Currency v = Currency::FromRaw(-77);
        EXPECT_EQ(TryStrToCurr(c.text, v, comma), c.ok) << U8(c.text);
        if (c.ok) {
            EXPECT_EQ(v.Value, c.raw) << U8(c.text);
        }
    }
    // The default settings use a decimal point, so the comma that the Danish settings need is
    // refused here.
    EXPECT_EQ(StrToCurr(u"12.5", TFormatSettings()).Value, 125000);
    EXPECT_THROW(StrToCurr(u"12,5", TFormatSettings()), EConvertError);
}

TEST(CurrencyParseTest, DanishSettingsUseDecimalCommaAndThousandsPoint) {
    const TFormatSettings fs = TFormatSettings::Danish();
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, u'.');
    EXPECT_EQ(fs.DateSeparator, u'-');
}

TEST(CurrencyParseTest, GuidsAreNewVersion4InTheStandardForm) {
    TGUID a, b;
    ASSERT_TRUE(CreateGUID(a));
    ASSERT_TRUE(CreateGUID(b));
    const String s = GUIDToString(a);
    // 32 hex digits, four hyphens and two braces make 38 characters.
    ASSERT_EQ(s.size(), 38u);
    EXPECT_EQ(s[0], u'{');
    EXPECT_EQ(s[37], u'}');
    EXPECT_EQ(s[9], u'-');
    // The third group starts at index 15, after the brace, 8 digits, a hyphen, 4 digits and a
    // hyphen. Its first digit is the version.
    EXPECT_EQ(s[15], u'4');
    EXPECT_NE(U8(s), U8(GUIDToString(b)));
    TGUID fixed;
    fixed.D1 = 0x0123ABCD;
    fixed.D2 = 0x0A0B;
    fixed.D3 = 0x4C0D;
    fixed.D4 = {0x8E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    // The first two bytes of D4 form the fourth group and the other six the last.
    EXPECT_EQ(U8(GUIDToString(fixed)), "{0123ABCD-0A0B-4C0D-8E0F-101112131415}");
}

}  // namespace
