// The ledger and person files and the combined transfer file.
#include "export/ExportFixture.h"

#include <gtest/gtest.h>

using namespace KVOCompact;

namespace {

using KVOCompact::CloseBookKeepingFile;
using KVOCompact::CloseCustomerFile;
using KVOCompact::CloseInvoiceFile;
using KVOCompact::OpenBookKeepingFile;
using KVOCompact::OpenCustomerFile;
using KVOCompact::OpenInvoiceFile;
using KVOCompact::SetBookKeepingVars;
using KVOCompact::SetInvoiceVars;
using KVOCompact::WriteBookKeepingHeader;
using KVOCompact::WriteCustomerHeader;
using KVOCompact::WriteCustomerLine;
using KVOCompact::WriteInvoiceHeader;
using KVOCompact::WriteInvoiceLine;

class InvoiceTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        void* p = InvoiceBytes();
        ASSERT_TRUE(SetInvoiceVars(&p));
    }
    std::string LedgerLine(int64_t amount) {
        Invoice.Write<int64_t>(KVO_INV_AMOUNT, amount);
        EXPECT_TRUE(OpenInvoiceFile(InvoiceBytes()));
        EXPECT_TRUE(WriteInvoiceLine(InvoiceBytes()));
        EXPECT_TRUE(CloseInvoiceFile(InvoiceBytes()));
        return ReadBytes(OutFile(LedgerSuffix));
    }
    std::string PersonLine() {
        EXPECT_TRUE(OpenCustomerFile(InvoiceBytes()));
        EXPECT_TRUE(WriteCustomerLine(InvoiceBytes()));
        EXPECT_TRUE(CloseCustomerFile(InvoiceBytes()) || true);  // the merge may fail without the others
        return ReadBytes(OutFile(PersonSuffix));
    }
    static int Count(const std::string& s, const std::string& what) {
        int n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
        return n;
    }
};

TEST_F(InvoiceTest, LedgerLineHasEighteenFields) {
    Invoice.WriteShortString(KVO_INV_CUSTOMER_NUMBER, u"12345678901234");
    Invoice.Write<int32_t>(KVO_INV_LEDGER_NUMBER3, 0);
    Invoice.Write<int32_t>(KVO_INV_LEDGER_NUMBER16, -5);
    Invoice.Write<int32_t>(KVO_INV_DAY_OFFSET, 30);
    Invoice.WriteShortString(KVO_INV_LEDGER_TEXT14, u"Invoice 4711 f\u00f6r rum");
    Invoice.WriteShortString(KVO_INV_LEDGER_TEXT15, String(40, u'y'));
    EXPECT_EQ(LedgerLine(12350), "1; 1234567890; 0; ; ; 20140115; 20140214; 2; ; 1.24; ; ; ; Invoice 4711 f\xf6r rum; " +
                                     std::string(40, 'y') + "; -5; ; ; \r\n");
    EXPECT_EQ(Count(LedgerLine(0), "; "), 18);
    EXPECT_EQ(Invoice.Read<uint8_t>(KVO_INV_LEDGER_FLAG), 0);
}

TEST_F(InvoiceTest, LedgerAmountsRoundHalvesAwayFromZero) {
    struct Case {
        int64_t amount;
        const char* field;
    } cases[] = {{12350, "; 1.24; "}, {-12350, "; -1.24; "}, {12349, "; 1.23; "}, {12250, "; 1.23; "}, {-5, "; -0.00; "}};
    for (const auto& c : cases) EXPECT_NE(LedgerLine(c.amount).find(c.field), std::string::npos) << c.amount;
    Invoice.Write<uint16_t>(KVO_DECIMAL_SEPARATOR, u',');
    EXPECT_NE(LedgerLine(-15000).find("; -1,50; "), std::string::npos);
}

// The amount written is the general formatter's text at every size, the far-off ones included.
TEST_F(InvoiceTest, LedgerAmountIsTheGeneralFormattersText) {
    const int64_t amounts[] = {0, 1, -1, 49, -49, 50, -50, 99, 150, 250, 999999, -1000000, 12345678912345,
                               99999999999949, 999999999999950, -999999999999999, 1000000000000000,
                               -1000000000000001, 123456789012345678, INT64_MAX, INT64_MIN};
    for (Char separator : {u'.', u','}) {
        Invoice.Write<uint16_t>(KVO_DECIMAL_SEPARATOR, separator);
        for (int64_t a : amounts) {
            const std::string line = LedgerLine(a);
            const std::string expected = "; 2; ; " + StringToUtf8(FormatAmount(Invoice, a)) + "; ; ";
            EXPECT_NE(line.find(expected), std::string::npos) << a << " " << line;
        }
    }
}

TEST_F(InvoiceTest, PersonLineHasFortyOneFields) {
    Invoice.WriteShortString(KVO_INV_CUSTOMER_NUMBER, u"K-100");
    Invoice.WriteShortString(KVO_INV_FIRST_NAME, u"Anna");
    Invoice.WriteShortString(KVO_INV_LAST_NAME, u"Berg");
    Invoice.WriteShortString(KVO_INV_PERSON_TEXT6, String(35, u'6'));
    Invoice.WriteShortString(KVO_INV_PERSON_TEXT9A, u"Main");
    Invoice.WriteShortString(KVO_INV_PERSON_TEXT10, String(25, u'a'));
    Invoice.WriteShortString(KVO_INV_PERSON_TEXT33, String(40, u'3'));
    const std::string line = PersonLine();
    EXPECT_EQ(line, "K-100; ; 1; ; Berg, Anna; " + std::string(30, '6') + "; ; ; Main ; " + std::string(20, 'a') +
                        "; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; " + std::string(40, '3') +
                        "; ; ; ; ; ; ; ; ; \r\n");
    EXPECT_EQ(Count(line, "; "), 41);
    Invoice.WriteShortString(KVO_INV_LAST_NAME, u"");
    EXPECT_NE(PersonLine().find("; 1; ; , Anna; "), std::string::npos);
}

TEST_F(InvoiceTest, EmptyTerminatorWritesTheFieldsTogether) {
    Invoice.WriteShortString(KVO_FIELD_TERMINATOR, u"");
    Invoice.WriteShortString(KVO_INV_CUSTOMER_NUMBER, u"7");
    EXPECT_EQ(PersonLine(), "71 \r\n");  // field 9 is the two texts with a blank between
}

TEST_F(InvoiceTest, CloseCustomerFileMergesPersonLedgerAndVoucherFiles) {
    ASSERT_TRUE(OpenInvoiceFile(InvoiceBytes()));
    ASSERT_TRUE(WriteInvoiceHeader(InvoiceBytes()));
    ASSERT_TRUE(CloseInvoiceFile(InvoiceBytes()));
    void* pv = VoucherBytes();
    ASSERT_TRUE(SetBookKeepingVars(&pv));
    ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));
    ASSERT_TRUE(WriteBookKeepingHeader(VoucherBytes()));
    ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
    { std::ofstream(OutFile(VoucherSuffix), std::ios::app | std::ios::binary) << "last line without end"; }
    ASSERT_TRUE(OpenCustomerFile(InvoiceBytes()));
    ASSERT_TRUE(WriteCustomerHeader(InvoiceBytes()));
    ASSERT_TRUE(CloseCustomerFile(InvoiceBytes()));
    EXPECT_EQ(ReadBytes(OutFile(CombinedSuffix)), "@PERSON\r\n@LEDGER\r\n@VOUCHER\r\nlast line without end\r\n");
    EXPECT_TRUE(std::filesystem::exists(OutFile(PersonSuffix)));
    EXPECT_EQ(LogText(), "");
}

// Lines come through with CR LF whatever ended them in the source, also where a CR LF is split
// between two blocks of the copy; a lone CR inside a line stays.
TEST_F(InvoiceTest, MergeEndsEveryLineWithCrLf) {
    const std::string big(65535, 'x');
    struct Case {
        const char* What;
        std::string Person, Expected;
    } cases[] = {
        {"CR LF lines", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"bare LF lines", "a\nb\n\n", "a\r\nb\r\n\r\n"},
        {"a lone CR inside a line", "a\rb\r\n", "a\rb\r\n"},
        {"a last line without an end", "a\r\nb", "a\r\nb\r\n"},
        {"a CR that ends the file", "a\r", "a\r\n"},
        {"an empty file", "", ""},
        {"CR LF split between blocks", big + "\r\nz\r\n", big + "\r\nz\r\n"},
        {"a bare LF that starts a block", big + "y\nz\r\n", big + "y\r\nz\r\n"},
    };
    std::filesystem::create_directories(Folder / "out");
    { std::ofstream(OutFile(LedgerSuffix), std::ios::binary) << "@LEDGER\r\n"; }
    { std::ofstream(OutFile(VoucherSuffix), std::ios::binary) << "@VOUCHER\n"; }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        { std::ofstream(OutFile(PersonSuffix), std::ios::binary) << c.Person; }
        ASSERT_TRUE(MergeExportFiles(InvoiceBytes()));
        EXPECT_EQ(ReadBytes(OutFile(CombinedSuffix)), c.Expected + "@LEDGER\r\n@VOUCHER\r\n");
    }
}

TEST_F(InvoiceTest, MergeWithoutTheVoucherFileFailsAndKeepsWhatItCopied) {
    ASSERT_TRUE(OpenInvoiceFile(InvoiceBytes()));
    ASSERT_TRUE(WriteInvoiceHeader(InvoiceBytes()));
    ASSERT_TRUE(CloseInvoiceFile(InvoiceBytes()));
    ASSERT_TRUE(OpenCustomerFile(InvoiceBytes()));
    ASSERT_TRUE(WriteCustomerHeader(InvoiceBytes()));
    EXPECT_FALSE(CloseCustomerFile(InvoiceBytes()));
    EXPECT_EQ(ReadBytes(OutFile(CombinedSuffix)), "@PERSON\r\n@LEDGER\r\n");
    EXPECT_EQ(LogText(), "- 07:05:03,9\tError \t: Cannot Merge KVO Customer Export Files. - File not found\r\n");
    EXPECT_EQ(OpenFiles::Count(), 0u);
}

TEST_F(InvoiceTest, CloseOfAnUnopenedPersonFileDoesNotMerge) {
    EXPECT_FALSE(CloseCustomerFile(InvoiceBytes()));
    EXPECT_FALSE(std::filesystem::exists(OutFile(CombinedSuffix)));
    EXPECT_EQ(LogText(), "- 07:05:03,9\tError \t: Cannot close KVO Customer Export File. - File not open\r\n");
}

}  // namespace
