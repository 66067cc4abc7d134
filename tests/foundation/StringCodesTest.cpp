// Prices, the smoker flag and sets as lists of ordinals.
#include "foundation/StringCL.h"

#include <gtest/gtest.h>

namespace {

TEST(StringCodesTest, FormatPriceWithTheCurrentSeparators) {
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    FormatSettings.ThousandSeparator = u'.';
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

TEST(StringCodesTest, SmokerFlagTexts) {
    EXPECT_EQ(U8(TString::SmokerToStr(ssNotSmoker)), "No");
    EXPECT_EQ(U8(TString::SmokerToStr(ssSmoker)), "Yes");
    EXPECT_EQ(U8(TString::SmokerToStr(ssUnknown)), "Unknown");
    EXPECT_EQ(TString::StrToSmoker(u"no"), ssNotSmoker);
    EXPECT_EQ(TString::StrToSmoker(u"YES"), ssSmoker);
    EXPECT_EQ(TString::StrToSmoker(u"Yes "), ssUnknown);
    EXPECT_EQ(TString::StrToSmoker(u""), ssUnknown);
}

TEST(StringCodesTest, SetsAsOrdinalLists) {
    EXPECT_EQ(U8(TString::ReservationStatusToCSV({rsConfirmed, rsInhouse})), "0,5");
    EXPECT_EQ(U8(TString::ReservationStatusToCSV({rsNoShow, rsProvisional})), "1,8");
    EXPECT_EQ(U8(TString::ReservationStatusToCSV({})), "");
    EXPECT_EQ(U8(TString::ReservationTypeToCSV({rtNone, rtSingle, rtDayRoom})), "0,5,8");
    const TReservationStatusSet status{rsGuaranteed, rsNoShow};
    const auto bits = status.Bits();
    EXPECT_EQ(U8(TString::SetToCSV(sizeof(bits), &bits)), "2,8");
    const uint8_t one = 0x81;
    EXPECT_EQ(U8(TString::SetToCSV(1, &one)), "0,7");
    const uint32_t four = 0x80000001u;
    EXPECT_EQ(U8(TString::SetToCSV(4, &four)), "0,31");
    EXPECT_THROW(TString::SetToCSV(3, &four), EArgumentException);
}

}  // namespace
