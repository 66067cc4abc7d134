// The voucher file: rounding, the 14 fields, the running total, the footer and the failure guard.
#include "export/ExportFixture.h"
#include "foundation/FileLog.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace KVOCompact;

namespace {

// The library's functions, not the module's C exports of the same names.
using KVOCompact::CloseBookKeepingFile;
using KVOCompact::GetDecSep;
using KVOCompact::OpenBookKeepingFile;
using KVOCompact::SetBookKeepingVars;
using KVOCompact::WriteBookKeepingFooter;
using KVOCompact::WriteBookKeepingHeader;
using KVOCompact::WriteBookKeepingLine;

// Fixture for the voucher tests: one voucher record, reset through SetBookKeepingVars before each
// test. The tests then change single fields, run open, line and close on the record's bytes, and
// compare the file, the running total and the log. Amounts are integers in ten-thousandths, so
// 12300 is written as 1.23.
class VoucherTest : public ExportTest {
protected:
    // SetBookKeepingVars and the footer take the address of a record pointer, the other calls the
    // pointer itself, so the record's address is kept here as an lvalue.
    void* PRec = nullptr;
    void SetUp() override {
        ExportTest::SetUp();
        PRec = VoucherBytes();
        // This also sets the running total back to 0, so a total left by an earlier test does not
        // carry over. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(SetBookKeepingVars(&PRec));
    }
    // The voucher line of the amount, written to a fresh file; returns field 8.
    std::string Field8(int64_t amount) {
        // The checks below are EXPECT because gtest's ASSERT macros need a function returning
        // void. No header is written, so the line starts at byte 0 and skipping seven "; " lands
        // on field 8; this holds only while the terminator is "; " and the account text in field 7
        // does not contain it.
        Voucher.SetAmount(amount);
        EXPECT_TRUE(OpenBookKeepingFile(VoucherBytes()));
        EXPECT_TRUE(WriteBookKeepingLine(VoucherBytes()));
        EXPECT_TRUE(CloseBookKeepingFile(VoucherBytes()));
        const std::string line = ReadBytes(OutFile(VoucherSuffix));
        size_t at = 0;
        for (int i = 0; i < 7; ++i) at = line.find("; ", at) + 2;
        return line.substr(at, line.find("; ", at) - at);
    }
};

// Ties go to the even hundredth: 12350 and 12450 both give 12400, 50 gives 0 and 150 gives 200.
// The exception is 198350, where ties-to-even on exact decimals would give 198400 but 198300 is
// expected. That case pins the result of the binary arithmetic, so a plain decimal rounding would
// fail here.
TEST(VoucherRoundingTest, HundredthsInExtendedArithmetic) {
    struct Case {
        int64_t amount, rounded;
    } cases[] = {
        {12345, 12300}, {12355, 12400}, {50, 0},      {150, 200},       {250, 200},
        {12350, 12400}, {12450, 12400}, {-150, -200}, {198350, 198300}, {12250, 12200},
        {0, 0},         {49, 0},        {51, 100},    {-51, -100},      {9999999999999950, 10000000000000000},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundVoucherAmount(c.amount), c.rounded) << c.amount;
}

// The integer steps must give what the extended steps give, for every amount they take: all small
// amounts, the neighbourhoods of powers of two and ten where the binary values are tightest, and a
// spread of large ones up to the bound past which the extended steps take over.
TEST(VoucherRoundingTest, IntegerStepsAgreeWithTheExtendedSteps) {
    std::vector<int64_t> amounts;
    for (int64_t a = -300000; a <= 300000; ++a) amounts.push_back(a);
    // Each centre gets a window of 260 on both sides and its mirror image below zero, so every
    // window spans several whole hundredths and the ties between them.
    auto around = [&](int64_t centre) {
        for (int64_t d = -260; d <= 260; ++d) {
            amounts.push_back(centre + d);
            amounts.push_back(-centre - d);
        }
    };
    for (int bit = 20; bit <= 62; ++bit) around(int64_t{1} << bit);
    // The argument is p * 10, so the centres run from 10,000,000 to 10^18. Stopping p at 10^17
    // keeps both the product and the last p *= 10 within 64 bits.
    for (int64_t p = 1000000; p <= 1000000000000000000 / 10; p *= 10) around(p * 10);
    uint64_t x = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200000; ++i) {  // xorshift: amounts of every size
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // The shift of 0 to 49 bits varies the magnitude; unshifted values would nearly all be
        // huge. The fixed seed gives the same amounts on each run.
        amounts.push_back(static_cast<int64_t>(x >> (x % 50)));
        amounts.push_back(-static_cast<int64_t>(x >> (x % 50)));
    }
    amounts.push_back(std::numeric_limits<int64_t>::max());
    // min() + 1 is the mirror of max(), the lowest value whose negation still fits in 64 bits.
    amounts.push_back(std::numeric_limits<int64_t>::min() + 1);
    size_t differ = 0;
    // The && counts a mismatch only after the comparison has found one. All mismatches are counted
    // but only the first five are printed, so a broken rounding does not flood the output.
    for (int64_t a : amounts)
        if (RoundVoucherAmount(a) != RoundVoucherAmountExtended(a) && ++differ <= 5)
            ADD_FAILURE() << a << ": " << RoundVoucherAmount(a) << " against " << RoundVoucherAmountExtended(a);
    EXPECT_EQ(differ, 0u);
}

TEST_F(VoucherTest, WritesHeaderAndFourteenFieldsPerLine) {
    ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));
    ASSERT_TRUE(WriteBookKeepingHeader(VoucherBytes()));
    // The texts are longer than their fields: the account text comes out cut to 30 characters, the
    // account number to 6 and the department to 10. The accented letter must arrive as the single
    // byte 0xE4.
    Voucher.SetAccountText(u"R\u00e4kning 1234567890123456789012345678901234567890");
    Voucher.SetExportAccountNumber(u"30110099");
    Voucher.SetExportDepartment(u"Department12");
    Voucher.SetCode(u"");
    Voucher.Write<int32_t>(KVO_BK_RATE_INDEX, 2);
    // Rates are 8-byte doubles, so offset 16 is the entry with index 2, the index set just above.
    // The second line uses index 6 and expects a rate of 0.
    Voucher.Write<double>(KVO_RATES + 16, 0.25);
    Voucher.SetAmount(12345);
    ASSERT_TRUE(WriteBookKeepingLine(VoucherBytes()));
    Voucher.Write<int32_t>(KVO_BK_RATE_INDEX, 6);
    // With this flag set the second amount joins the first: 12345 - 30000 = -17655, which comes
    // out as -1.77 and adds -17700 to the running total.
    Voucher.Write<uint8_t>(KVO_ADD_SECOND_AMOUNT, 1);
    Voucher.SetSecondAmount(-30000);
    ASSERT_TRUE(WriteBookKeepingLine(VoucherBytes()));
    ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
    // The clock starts at 07:05:03.009 and each line waits 750 ms before it is written.
    EXPECT_EQ(ReadBytes(OutFile(VoucherSuffix)),
              "@VOUCHER\r\n"
              "20141231070503759; 1; 20141230; 20141231; #000; #000; R\xe4kning 1234567890123456789012; 1.23; "
              "0.00; 301100; Department; ; 0.25; VelmoraAut; \r\n"
              "20141231070504509; 1; 20141230; 20141231; #000; #000; R\xe4kning 1234567890123456789012; -1.77; "
              "0.00; 301100; Department; ; 0; VelmoraAut; \r\n");
    EXPECT_EQ(GetRunningTotal(), 12300 - 17700);
    EXPECT_EQ(LogText(), "");
}

// The global separator is a comma at first, yet the point is expected, so the one in the record
// decides. The last check runs after the global settings are restored and still gives a comma,
// because the record kept it.
TEST_F(VoucherTest, AmountUsesTheRecordsDecimalSeparator) {
    TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    EXPECT_EQ(Field8(-15000), "-1.50");
    Voucher.Write<uint16_t>(KVO_DECIMAL_SEPARATOR, u',');
    EXPECT_EQ(Field8(-15000), "-1,50");
    FormatSettings = saved;
    EXPECT_EQ(Field8(198350), "19,83");
}

TEST_F(VoucherTest, RunningTotalSumsTheRoundedLines) {
    ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));
    for (int64_t a : {10000, 20000, -5000}) {
        Voucher.SetAmount(a);
        ASSERT_TRUE(WriteBookKeepingLine(VoucherBytes()));
    }
    EXPECT_EQ(GetRunningTotal(), 25000);
    // The reset is made while the file is open. It clears the total but must leave the file's
    // state in the record alone, or the close at the end would fail.
    ASSERT_TRUE(SetBookKeepingVars(&PRec));
    EXPECT_EQ(GetRunningTotal(), 0);
    EXPECT_EQ(Voucher.GetFieldTerminator(), u"; ");
    EXPECT_EQ(*static_cast<uint8_t*>(PRec) == 0xCC, true);  // bytes 0..11 untouched
    ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
}

// The clock's 9 milliseconds appear unpadded as ",9", and no case moves the clock, so one prefix
// fits them all. The message texts are compared to the letter, spelling included.
TEST_F(VoucherTest, FailingExportsGiveFalseAndOneLogLine) {
    const std::string prefix = "- 07:05:03,9\tError \t: ";
    struct Case {
        const char* name;
        bool (*call)(void*);
        const char* line;
    } cases[] = {
        {"header", &WriteBookKeepingHeader, "Cannot write KVO bookeeping header. - File not open"},
        {"close", &CloseBookKeepingFile, "Cannot close KVO Bookkeeping Export File. - File not open"},
        {"open on nil", [](void*) { return OpenBookKeepingFile(nullptr); },
         "Cannot create Bookkeeping Export File for KVO. - Access violation: the record address is nil"},
    };
    for (const auto& c : cases) {
        // Clearing the folder each round lets the whole log be compared with a single line.
        std::filesystem::remove_all(Folder / "Logs");
        EXPECT_FALSE(c.call(VoucherBytes())) << c.name;
        EXPECT_EQ(LogText(), prefix + c.line + "\r\n") << c.name;
    }
}

TEST_F(VoucherTest, DatesOutsideTheCalendarFailTheExport) {
    const std::string prefix = "- 07:05:03,9\tError \t: ";
    Voucher.Write<double>(KVO_EXPORT_DATE, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(OpenBookKeepingFile(VoucherBytes()));
    EXPECT_EQ(LogText(),
              prefix + "Cannot create Bookkeeping Export File for KVO. - Invalid floating point operation\r\n");
    Voucher.Write<double>(KVO_EXPORT_DATE, 1e10);
    EXPECT_FALSE(OpenBookKeepingFile(VoucherBytes()));
    // Both bad dates must be refused before any folder is made, so a failed open leaves nothing on
    // disk.
    EXPECT_FALSE(std::filesystem::exists(Folder / "out"));

    Voucher.Write<double>(KVO_EXPORT_DATE, EncodeDate(2014, 12, 31));
    ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));
    Voucher.SetAmount(10000);
    // The two finite values are the first whole days past either end of the calendar: 2958465 is
    // the last valid day and -693593 the first.
    for (double date : {-std::numeric_limits<double>::infinity(), 2958466.0, -693594.0}) {
        std::filesystem::remove_all(Folder / "Logs");
        Voucher.Write<double>(KVO_BK_VOUCHER_DATE, date);
        EXPECT_FALSE(WriteBookKeepingLine(VoucherBytes())) << date;
        EXPECT_EQ(Count(LogText(), "Error \t: Cannot write KVO bookkeeping line. - "), 1) << LogText();
        EXPECT_NE(LogText().find(" is not a valid date/time value.\r\n"), std::string::npos) << LogText();
    }
    EXPECT_EQ(GetRunningTotal(), 0);  // no amount of a refused line is counted
    ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
}

TEST_F(VoucherTest, AFileStateThatNamesNoOpenFileIsRefused) {
    ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));
    // The copy must be taken while the file is open, so that it holds a key that was once valid.
    // It keeps that key after the record itself has been closed and reopened.
    std::vector<uint8_t> copy(static_cast<uint8_t*>(VoucherBytes()),
                              static_cast<uint8_t*>(VoucherBytes()) + KVO_BOOKKEEPING_RECORD_SIZE);
    ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
    EXPECT_FALSE(CloseBookKeepingFile(VoucherBytes()));  // closed twice
    EXPECT_FALSE(WriteBookKeepingHeader(copy.data()));   // a stale copy of the key
    ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));    // the slot is reused by a new file
    EXPECT_FALSE(WriteBookKeepingHeader(copy.data()));   // and the old key does not reach it
    ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
    EXPECT_EQ(OpenFiles::Count(), 0u);
}

TEST_F(VoucherTest, LineOnAClosedFileFails) {
    // Write to a file whose folder disappears: the buffer hides nothing at Close.
    ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));
    Voucher.SetAmount(10000);
    ASSERT_TRUE(WriteBookKeepingLine(VoucherBytes()));
    EXPECT_EQ(GetRunningTotal(), 10000);
    ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
    // The record and amount are the ones just written successfully, so the closed file alone
    // causes the refusal.
    EXPECT_FALSE(WriteBookKeepingLine(VoucherBytes()));
    EXPECT_NE(LogText().find("Error \t: Cannot write KVO bookkeeping line. - File not open\r\n"), std::string::npos);
}

TEST_F(VoucherTest, BlankFolderCreatesNoFolder) {
    Voucher.WriteShortString(KVO_EXPORT_FOLDER, u"   ");
    // The results of open and close are left unchecked; the test pins only that a blank name is
    // not turned into a directory.
    OpenBookKeepingFile(VoucherBytes());
    CloseBookKeepingFile(VoucherBytes());
    EXPECT_FALSE(std::filesystem::exists(Folder / "   "));
}

TEST_F(VoucherTest, MissingFoldersAreCreatedAndAnExistingFileReplaced) {
    Voucher.WriteShortString(KVO_EXPORT_FOLDER, Root() + u"\\out\\deep\\er");
    // The second round meets the file of the first. One header in the result, not two, shows that
    // it was replaced and not appended to.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));
        ASSERT_TRUE(WriteBookKeepingHeader(VoucherBytes()));
        ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
    }
    EXPECT_EQ(ReadBytes(Folder / "out" / "deep" / "er" / Utf8Path(std::string("20141231") + VoucherSuffix)),
              "@VOUCHER\r\n");
}

TEST_F(VoucherTest, ShortStringsAreCutTo255Characters) {
    Voucher.SetAccountText(String(300, u'x'));
    EXPECT_EQ(Voucher.GetAccountText(), String(255, u'x'));
    // The first byte holds the length. It must be the clamped 255, not 300 wrapped to 44.
    EXPECT_EQ(*Voucher.At(KVO_BK_ACCOUNT_TEXT), 255);
}

// Stands in for the database posting, so the footer can be tested without a database. It fills in
// the caller's record, and the footer then writes that record as an ordinary voucher line.
struct TFakePosting : TDifferencePosting {
    int Calls = 0;
    bool PrepareDifferenceLine(void** PRecord, int64_t Total) override {
        ++Calls;
        TBookKeepingRecord rec(*PRecord);
        // The negated total brings the running total to 0 once the line is written. The second
        // amount is cleared so that a leftover value cannot be added to it.
        rec.SetAmount(-Total);
        rec.SetSecondAmount(0);
        rec.SetAccountText(u"Diff");
        return true;
    }
};

TEST_F(VoucherTest, FooterPostsTheDifferenceOnlyWhenThereIsOne) {
    ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));
    EXPECT_TRUE(WriteBookKeepingFooter(&PRec));  // total 0: nothing to post
    // The raw amounts add up to 0, but 50 rounds to 0 twice and -100 stays, so the rounded total
    // is -100. The footer has to balance what was written, not what was passed in; the correcting
    // line is therefore 0.01.
    for (int64_t a : {50, 50, -100}) {
        Voucher.SetAmount(a);
        ASSERT_TRUE(WriteBookKeepingLine(VoucherBytes()));
    }
    EXPECT_EQ(GetRunningTotal(), -100);
    // The failed footer must leave the total at -100, or the fake would have nothing to post
    // afterwards.
    EXPECT_FALSE(WriteBookKeepingFooter(&PRec));  // the database posting, and no database to reach
    EXPECT_NE(LogText().find("Error \t: Cannot write KVO Compact Footer. - "), std::string::npos);
    TFakePosting posting;
    TDifferencePosting* previous = SetDifferencePosting(&posting);
    EXPECT_TRUE(WriteBookKeepingFooter(&PRec));
    // The fake is a local object, so the earlier posting is put back before it goes out of scope.
    // The EXPECT above does not leave the test, so this line is reached even on failure.
    SetDifferencePosting(previous);
    EXPECT_EQ(posting.Calls, 1);
    EXPECT_EQ(GetRunningTotal(), 0);
    ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
    const std::string text = ReadBytes(OutFile(VoucherSuffix));
    EXPECT_NE(text.find("; Diff; 0.01; 0.00; "), std::string::npos) << text;
}

// This is not a pure swap: applied twice it returns a comma or point unchanged, but a blank or a
// digit ends as a point.
TEST(GetDecSepTest, CommaGivesPointEverythingElseComma) {
    EXPECT_EQ(GetDecSep(u','), u'.');
    EXPECT_EQ(GetDecSep(u'.'), u',');
    EXPECT_EQ(GetDecSep(u' '), u',');
    EXPECT_EQ(GetDecSep(u'9'), u',');
}

}  // namespace
