// Prices, the smoker flag and sets as lists of ordinals.
#include "foundation/StringCL.h"
#include "platform/rtl/FloatFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(StringCodesTest, FormatPriceWithTheCurrentSeparators) {
    // The separators are process-wide settings, so they are saved here and put back before the
    // test ends.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    FormatSettings.ThousandSeparator = u'.';
    // The raw value counts ten-thousandths: 12345000 is 1234.5.
    EXPECT_EQ(U8(TString::FormatPrice(2, Currency::FromRaw(12345000))), "1.234,50");
    EXPECT_EQ(U8(TString::FormatPrice(0, Currency(1234))), "1.234");
    EXPECT_EQ(U8(TString::FormatPrice(4, Currency::FromRaw(-5))), "-0,0005");
    EXPECT_EQ(U8(TString::FormatPrice(1, Currency::FromRaw(-12345000))), "-1.234,5");
    FormatSettings = saved;
    FormatSettings.DecimalSeparator = u'.';
    FormatSettings.ThousandSeparator = u',';
    EXPECT_EQ(U8(TString::FormatPrice(2, Currency(1234567))), "1,234,567.00");
    FormatSettings = saved;
}

TEST(StringCodesTest, FormatPriceWritesTheCurrencysExactDigits) {
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    FormatSettings.ThousandSeparator = u'.';
    // These amounts have more digits than a double can hold exactly, so they must be formatted
    // from the integer. Cutting .4567 to two decimals rounds to .46, and 99999999999999.9950 with
    // one decimal carries through every digit. Six decimals pad the four stored ones with zeros.
    // INT64_MIN has no positive counterpart in 64 bits, so its sign cannot simply be flipped in
    // that type.
    struct Case {
        int decimals;
        int64_t raw;
        const char* text;
    } cases[] = {
        {2, 999999999999999900, "99.999.999.999.999,99"},
        {4, 12345678901234567, "1.234.567.890.123,4567"},
        {2, 12345678901234567, "1.234.567.890.123,46"},
        {0, 12345678901234567, "1.234.567.890.123"},
        {2, INT64_MAX, "922.337.203.685.477,58"},
        {4, INT64_MIN, "-922.337.203.685.477,5808"},
        {6, -99999999999999999, "-9.999.999.999.999,999900"},
        {1, 999999999999999950, "100.000.000.000.000,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(TString::FormatPrice(c.decimals, Currency::FromRaw(c.raw))), c.text) << c.raw;
    // Up to fifteen significant digits the text is the one formatting the amount as a double gives.
    uint64_t seed = 88172645463325252u;
    // The generator starts from a fixed seed, so every run checks the same 20000 amounts.
    for (int i = 0; i < 20000; ++i) {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        // The remainder limits the amount to fifteen digits, within which the double can serve as
        // the reference.
        int64_t raw = static_cast<int64_t>(seed % 1000000000000000u);
        // The top four bits give 0 to 15 divisions by ten, which spreads the amounts over all
        // sizes down to zero.
        for (int cut = static_cast<int>(seed >> 60); cut > 0; --cut) raw /= 10;
        if (seed >> 59 & 1) raw = -raw;
        // Three bits give 0 to 7 decimals, so more than the four stored ones are tried as well.
        const int decimals = static_cast<int>(seed >> 56 & 7);
        const String pattern = decimals ? u"#,##0." + String(static_cast<size_t>(decimals), u'0') : String(u"#,##0");
        ASSERT_EQ(U8(TString::FormatPrice(decimals, Currency::FromRaw(raw))),
                  U8(FormatFloat(pattern, Currency::FromRaw(raw).ToDouble())))
            << raw << " with " << decimals;
    }
    FormatSettings = saved;
}

TEST(StringCodesTest, SmokerFlagTexts) {
    EXPECT_EQ(U8(TString::SmokerToStr(ssNotSmoker)), "No");
    EXPECT_EQ(U8(TString::SmokerToStr(ssSmoker)), "Yes");
    EXPECT_EQ(U8(TString::SmokerToStr(ssUnknown)), "Unknown");
    EXPECT_EQ(TString::StrToSmoker(u"no"), ssNotSmoker);
    EXPECT_EQ(TString::StrToSmoker(u"YES"), ssSmoker);
    // Case is ignored but blanks are not trimmed, so the trailing one makes the text unknown.
    EXPECT_EQ(TString::StrToSmoker(u"Yes "), ssUnknown);
    EXPECT_EQ(TString::StrToSmoker(u""), ssUnknown);
}

TEST(StringCodesTest, SetsAsOrdinalLists) {
    EXPECT_EQ(U8(TString::ReservationStatusToCSV({rsConfirmed, rsInhouse})), "0,5");
    // The ordinals come out in ascending order, not in the order in which the set was written.
    EXPECT_EQ(U8(TString::ReservationStatusToCSV({rsNoShow, rsProvisional})), "1,8");
    EXPECT_EQ(U8(TString::ReservationStatusToCSV({})), "");
    EXPECT_EQ(U8(TString::ReservationTypeToCSV({rtNone, rtSingle, rtDayRoom})), "0,5,8");
    const TReservationStatusSet status{rsGuaranteed, rsNoShow};
    // Kept in a variable because SetToCSV reads the set through its address and size in bytes.
    const auto bits = status.Bits();
    EXPECT_EQ(U8(TString::SetToCSV(sizeof(bits), &bits)), "2,8");
    // Bits 0 and 7 are set, the first and last of a single byte.
    const uint8_t one = 0x81;
    EXPECT_EQ(U8(TString::SetToCSV(1, &one)), "0,7");
    const uint32_t four = 0x80000001u;
    EXPECT_EQ(U8(TString::SetToCSV(4, &four)), "0,31");
    // Three bytes is not an accepted set size, and the call must throw instead of reading them.
    EXPECT_THROW(TString::SetToCSV(3, &four), EArgumentException);
}

}  // namespace
