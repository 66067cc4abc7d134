// Numbers to texts and back.
#include "foundation/StringCL.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Runs a test body with the given separators and puts the process's settings back.
class TSeparators {
public:
    // FSaved copies the settings in the initialiser list, before the body overwrites two of them.
    TSeparators(Char Decimal, Char Thousand) : FSaved(FormatSettings) {
        FormatSettings.DecimalSeparator = Decimal;
        FormatSettings.ThousandSeparator = Thousand;
    }
    // Restores the whole record, so the process-wide settings are back even when a failing ASSERT
    // leaves the test early.
    ~TSeparators() { FormatSettings = FSaved; }

private:
    TFormatSettings FSaved;
};

TEST(StringNumbersTest, ToCurrDefUnderCommaSettings) {
    TSeparators comma(u',', u'.');
    struct Case {
        const char16_t* text;
        int64_t raw;
    } cases[] = {
        {u"1.234,50 kr", 12345000},  // the point is dropped, the comma is the decimal separator
        {u"  ", 70000},
        {u"abc", 70000},
        {u"-12,5", -125000},
        {u"1-2", 70000},  // left over "1-2" reads in neither settings
        {u"1,2,3", 70000},
    };
    // Value counts ten-thousandths: 1234.50 is 12345000. The default of 7 is 70000, so a case
    // expecting that number says the text could not be read.
    for (const Case& c : cases) EXPECT_EQ(TString::ToCurrDef(c.text, Currency(7)).Value, c.raw) << U8(c.text);
    EXPECT_EQ(TString::ToCurr(u"abc").Value, 0);
}

TEST(StringNumbersTest, ToCurrDefUnderPointSettings) {
    TSeparators point(u'.', u',');
    EXPECT_EQ(TString::ToCurrDef(u"1,234.50 $", Currency(7)).Value, 12345000);
    EXPECT_EQ(TString::ToCurrDef(u"12.5", Currency(7)).Value, 125000);
    // The comma is no decimal separator here, so it is dropped before reading.
    EXPECT_EQ(TString::ToCurrDef(u"12,5", Currency(7)).Value, 1250000);
    // A second decimal separator makes the text unreadable, so the default comes back.
    EXPECT_EQ(TString::ToCurrDef(u"1.2.3", Currency(7)).Value, 70000);
}

TEST(StringNumbersTest, ExtractsAmountAndCurrencyCode) {
    TSeparators comma(u',', u'.');
    Currency value = Currency(5);
    String code = u"EUR";
    // value and code are changed in place and carried from call to call, so each step also starts
    // from the result of the one before.
    TString::ExtractCurrencyNumberAndCurrencyCode(u"   ", value, code);
    EXPECT_EQ(value.Value, 50000);  // a blank text changes nothing
    EXPECT_EQ(U8(code), "EUR");
    TString::ExtractCurrencyNumberAndCurrencyCode(u"100,00 DKK", value, code);
    EXPECT_EQ(value.Value, 1000000);
    EXPECT_EQ(U8(code), "DKK");
    // The no-break space inside the number and the spaces between the letters both go: 1250.5 is
    // 12505000, "S E K " is "SEK".
    TString::ExtractCurrencyNumberAndCurrencyCode(u"1\u00A0250,5 S E K ", value, code);
    EXPECT_EQ(value.Value, 12505000);
    EXPECT_EQ(U8(code), "SEK");
    // A text with letters only sets the amount to 0; it does not keep the 1250.5 of the previous
    // call.
    TString::ExtractCurrencyNumberAndCurrencyCode(u"DKK", value, code);
    EXPECT_EQ(value.Value, 0);
    EXPECT_EQ(U8(code), "DKK");
}

TEST(StringNumbersTest, PadsReferenceAndGuestNumbers) {
    EXPECT_EQ(U8(TString::FormatNumber(42, 6)), "000042");
    EXPECT_EQ(U8(TString::FormatNumber(1234567, 6)), "1234567");
    EXPECT_EQ(U8(TString::FormatNumber(-42, 6)), "000-42");  // the zeros go in front of the sign
    EXPECT_EQ(U8(TString::FormatReferenceNumber(42)), "000042");
    EXPECT_EQ(U8(TString::FormatGuestNumber(7)), "007");
    // With true, a second number of 0 is replaced by four blanks, the length of "-003", so both
    // forms are ten characters long.
    EXPECT_EQ(U8(TString::FormatCompleteNumber(42, 0, true, u'x')), "000042    ");
    EXPECT_EQ(U8(TString::FormatCompleteNumber(42, 0, false, u'x')), "000042");
    EXPECT_EQ(U8(TString::FormatCompleteNumber(42, 3, true, u'-')), "000042-003");
    // Here the width counts digits only, giving seven characters with the sign, where FormatNumber
    // counts the sign within its six.
    EXPECT_EQ(U8(TString::LeadingZeros(6, -42)), "-000042");
    EXPECT_EQ(U8(TString::LeadingZeros(2, 12345)), "12345");
    EXPECT_EQ(U8(TString::LeadingZeros(3, 0)), "000");
    EXPECT_EQ(U8(TString::ZQIntToStrNoZero(0)), "");
    EXPECT_EQ(U8(TString::ZQIntToStrNoZero(-3)), "-3");
}

TEST(StringNumbersTest, NumericTextsAndKeys) {
    EXPECT_TRUE(TString::IsNumeric(u""));
    EXPECT_TRUE(TString::IsNumeric(u"0123"));
    EXPECT_FALSE(TString::IsNumeric(u"-1"));
    EXPECT_FALSE(TString::IsNumeric(u"1.5"));
    // The key goes in by reference; an accepted one, backspace (8) included, comes out unchanged,
    // a refused one becomes 0.
    for (Char key : {Char(8), u',', u'0', u'9'}) {
        Char k = key;
        TString::NumKeyCommaOnly(k);
        EXPECT_EQ(k, key);
    }
    for (Char key : {u'.', u'a', u' ', u'-'}) {
        Char k = key;
        TString::NumKeyCommaOnly(k);
        EXPECT_EQ(k, 0);
    }
}

TEST(StringNumbersTest, RandomTextsDifferBetweenQuickCalls) {
    const String digits = TString::RandomNumbers(20);
    ASSERT_EQ(digits.size(), 20u);
    for (Char c : digits) EXPECT_TRUE(c >= u'0' && c <= u'8');
    EXPECT_EQ(U8(TString::RandomString(0)), "");
    EXPECT_EQ(U8(TString::RandomString(-3)), "");
    EXPECT_EQ(U8(TString::RandomNumbers(0)), "");
    // Calls in one clock tick must not repeat each other.
    std::set<String> seen;
    // A set keeps equal texts once, so a size of 50 means that no two of the calls gave the same
    // text.
    for (int i = 0; i < 50; ++i) seen.insert(TString::RandomString(12));
    EXPECT_EQ(seen.size(), 50u);
    for (Char c : *seen.begin())
        EXPECT_TRUE((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'));
}

TEST(StringNumbersTest, GlobalUniqueIdentifierIs16HexDigits) {
    const String id = TString::GetGlobalUniqueIdentifier();
    ASSERT_EQ(id.size(), 16u);
    for (Char c : id) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << U8(id);
    EXPECT_NE(U8(id), U8(TString::GetGlobalUniqueIdentifier()));
}

}  // namespace
