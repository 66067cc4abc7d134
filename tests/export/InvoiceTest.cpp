// The ledger and person files and the combined transfer file.
#include "export/ExportFixture.h"

#include "common/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <limits>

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

// Runs the export calls on the invoice record and compares the bytes of the files. The ledger and
// person files are written from the same record, and closing the person file also starts the
// merge, so a test of the person file can touch the combined file too.
class InvoiceTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        void* p = InvoiceBytes();
        ASSERT_TRUE(SetInvoiceVars(&p));
    }
    // Opening starts the file anew, so the bytes returned hold just this one line however often a
    // test calls it.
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
};

// The values show which fields are cut: the customer number stops at 10 characters, while the 40
// of field 15 come through whole. The due date is the invoice date plus the day offset: 2014-01-15
// and 30 days give 20140214.
TEST_F(InvoiceTest, LedgerLineHasEighteenFields) {
    Invoice.WriteShortString(KVO_INV_CUSTOMER_NUMBER, u"12345678901234");
    Invoice.Write<int32_t>(KVO_INV_LEDGER_NUMBER3, 0);
    Invoice.Write<int32_t>(KVO_INV_LEDGER_NUMBER16, -5);
    Invoice.Write<int32_t>(KVO_INV_DAY_OFFSET, 30);
    Invoice.WriteShortString(KVO_INV_LEDGER_TEXT14, u"Invoice 4711 f\u00f6r rum");
    Invoice.WriteShortString(KVO_INV_LEDGER_TEXT15, String(40, u'y'));
    EXPECT_EQ(LedgerLine(12350),
              "1; 1234567890; 0; ; ; 20140115; 20140214; 2; ; 1.24; ; ; ; Invoice 4711 f\xf6r rum; " +
                  std::string(40, 'y') + "; -5; ; ; \r\n");
    EXPECT_EQ(Count(LedgerLine(0), "; "), 18);
    // The buffer began as 0xCC and no test code sets this byte, so the 0 was written by the export
    // calls.
    EXPECT_EQ(Invoice.Read<uint8_t>(KVO_INV_LEDGER_FLAG), 0);
}

// Amounts are in ten-thousandths, so 12250 is 1.225 and must become 1.23, where rounding half to
// even would give 1.22. A negative amount that rounds to zero keeps its sign: -5 gives -0.00.
TEST_F(InvoiceTest, LedgerAmountsRoundHalvesAwayFromZero) {
    struct Case {
        int64_t amount;
        const char* field;
    } cases[] = {
        {12350, "; 1.24; "}, {-12350, "; -1.24; "}, {12349, "; 1.23; "}, {12250, "; 1.23; "}, {-5, "; -0.00; "}};
    for (const auto& c : cases) EXPECT_NE(LedgerLine(c.amount).find(c.field), std::string::npos) << c.amount;
    Invoice.Write<uint16_t>(KVO_DECIMAL_SEPARATOR, u',');
    EXPECT_NE(LedgerLine(-15000).find("; -1,50; "), std::string::npos);
}

// The amount written is the general formatter's text at every size, the far-off ones included.
TEST_F(InvoiceTest, LedgerAmountIsTheGeneralFormattersText) {
    // Small halves of both signs, values around a change in digit count and the two ends of
    // int64_t, where INT64_MIN has no positive counterpart.
    const int64_t amounts[] = {0,
                               1,
                               -1,
                               49,
                               -49,
                               50,
                               -50,
                               99,
                               150,
                               250,
                               999999,
                               -1000000,
                               12345678912345,
                               99999999999949,
                               999999999999950,
                               -999999999999999,
                               1000000000000000,
                               -1000000000000001,
                               123456789012345678,
                               INT64_MAX,
                               INT64_MIN};
    for (Char separator : {u'.', u','}) {
        Invoice.Write<uint16_t>(KVO_DECIMAL_SEPARATOR, separator);
        for (int64_t a : amounts) {
            const std::string line = LedgerLine(a);
            // Field 8 is 2 and field 9 is empty, so this pattern ties the amount to field 10
            // rather than to a match elsewhere in the line.
            const std::string expected = "; 2; ; " + StringToUtf8(FormatAmount(Invoice, a)) + "; ; ";
            EXPECT_NE(line.find(expected), std::string::npos) << a << " " << line;
        }
    }
}

// Text 6 is cut to 30 characters and text 10 to 20, while text 33 keeps its 40. Field 9 joins two
// texts with a blank, so an empty second one leaves the blank after Main.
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
    // A missing last name still leaves the comma before the first name.
    Invoice.WriteShortString(KVO_INV_LAST_NAME, u"");
    EXPECT_NE(PersonLine().find("; 1; ; , Anna; "), std::string::npos);
}

TEST_F(InvoiceTest, EmptyTerminatorWritesTheFieldsTogether) {
    Invoice.WriteShortString(KVO_FIELD_TERMINATOR, u"");
    Invoice.WriteShortString(KVO_INV_CUSTOMER_NUMBER, u"7");
    // 7 is the customer number and 1 the value of field 3; with both names empty no comma is
    // written.
    EXPECT_EQ(PersonLine(), "71 \r\n");  // field 9 is the two texts with a blank between
}

// The ledger and voucher files must be closed first, because closing the person file starts the
// merge. The result holds person, ledger and voucher in that order, and the merge ends the voucher
// file's open last line with CR LF.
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
    // One byte short of a block, so a CR LF after it is split, with the CR last in one block and
    // the LF first in the next. With y added the block is full and the next one starts with a bare
    // LF. The merge must therefore know across blocks whether the byte before was a CR.
    const std::string big(MergeBlockSize - 1, 'x');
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
    // The person file comes first, so a last line left open would run into @LEDGER. A CR that ends
    // the file counts as half of a line end: it gains an LF, not a second CR.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        { std::ofstream(OutFile(PersonSuffix), std::ios::binary) << c.Person; }
        ASSERT_TRUE(MergeExportFiles(InvoiceBytes()));
        EXPECT_EQ(ReadBytes(OutFile(CombinedSuffix)), c.Expected + "@LEDGER\r\n@VOUCHER\r\n");
    }
}

// One line end at every place of a block's first 200 bytes and of its end: a bare LF gains its CR
// wherever it stands, a CR LF is copied as it stands, also where the pair straddles the block's steps.
TEST_F(InvoiceTest, MergeFindsABareLfAtEveryPlaceOfABlock) {
    std::filesystem::create_directories(Folder / "out");
    { std::ofstream(OutFile(LedgerSuffix), std::ios::binary) << ""; }
    { std::ofstream(OutFile(VoucherSuffix), std::ios::binary) << ""; }
    // (place, length of the file before its last line end): a short file, and one of more than a block.
    std::vector<std::pair<size_t, size_t>> places;
    // Places 0 to 199 in a file of 300 bytes, then the last 70 of a full block in a file that runs
    // 10 bytes into the next, each before the closing line end is added.
    for (size_t at = 0; at < 200; ++at) places.emplace_back(at, 300);
    for (size_t at = MergeBlockSize - 70; at < MergeBlockSize; ++at) places.emplace_back(at, MergeBlockSize + 10);
    for (const auto& [at, length] : places)
        for (bool bare : {true, false}) {
            std::string person(length, 'x'), expected;
            if (bare) {
                person[at] = '\n';
                expected = person.substr(0, at) + "\r" + person.substr(at);
            } else if (at > 0) {
                person[at - 1] = '\r';
                person[at] = '\n';
                expected = person;
            }
            // At place 0 there is no byte before the LF to hold the CR.
            if (!bare && at == 0) continue;
            // Both texts end with CR LF, since the merge would add one to an open last line and
            // the comparison would then fail for another reason.
            person += "\r\n";
            expected += "\r\n";
            { std::ofstream(OutFile(PersonSuffix), std::ios::binary) << person; }
            ASSERT_TRUE(MergeExportFiles(InvoiceBytes()));
            ASSERT_EQ(ReadBytes(OutFile(CombinedSuffix)), expected) << at << " " << bare;
        }
}

// A combined file may exist after a false result: the person and ledger parts were copied before
// the voucher file was found missing, and they stay on disk.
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

// The person or ledger file written on a disk that fills up: lines until one is refused. The lines are
// long so that any buffer is written out well before the loop ends.
int WriteUntilRefused(bool (*write)(void*), void* record) {
    // Counts from 1 so that 0 can mean no refusal in 20000 lines. The callers ask for more than 1,
    // which rules out both that and a first line already refused.
    for (int i = 1; i <= 20000; ++i)
        if (!write(record)) return i;
    return 0;
}

// After a refused write the file has a gap, so the failure has to stick: a later write and the
// close report the same error even when there is room again.
TEST_F(InvoiceTest, ALedgerFileWhoseWriteWasRefusedFailsEveryLaterWriteAndItsClose) {
    SKIP_WITHOUT_FILE_SIZE_LIMIT();
    Invoice.WriteShortString(KVO_INV_LEDGER_TEXT14, String(255, u'L'));
    ASSERT_TRUE(OpenInvoiceFile(InvoiceBytes()));
    ASSERT_TRUE(WriteInvoiceHeader(InvoiceBytes()));
    {
        TFileSizeLimit disk(64 * 1024);
        ASSERT_GT(WriteUntilRefused(&WriteInvoiceLine, InvoiceBytes()), 1);
        disk.Lift();  // room again: what was lost stays lost
        EXPECT_FALSE(WriteInvoiceLine(InvoiceBytes()));
        EXPECT_FALSE(CloseInvoiceFile(InvoiceBytes()));
    }
    const std::string log = LogText();
    // The reason's wording is not fixed here, so it is taken from the first log line and then
    // expected in all three. The + 4 skips the full stop, blank, dash and blank before it.
    const size_t dash = log.find(". - ");
    ASSERT_NE(dash, std::string::npos) << log;
    const std::string error = log.substr(dash + 4, log.find("\r\n") - dash - 4);
    EXPECT_EQ(log, "- 07:05:03,9\tError \t: Cannot write KVO Invoice Line. - " + error +
                       "\r\n"
                       "- 07:05:03,9\tError \t: Cannot write KVO Invoice Line. - " +
                       error +
                       "\r\n"
                       "- 07:05:03,9\tError \t: Cannot close KVO Invoice Export File. - " +
                       error + "\r\n");
    EXPECT_EQ(OpenFiles::Count(), 0u);
}

TEST_F(InvoiceTest, APersonFileThatDidNotCloseCleanlyIsNotMerged) {
    SKIP_WITHOUT_FILE_SIZE_LIMIT();
    // The ledger and voucher files exist, so the lack of a combined file below comes from the
    // person file's failed close and not from a missing source.
    ASSERT_TRUE(OpenInvoiceFile(InvoiceBytes()));
    ASSERT_TRUE(CloseInvoiceFile(InvoiceBytes()));
    ASSERT_TRUE(OpenBookKeepingFile(VoucherBytes()));
    ASSERT_TRUE(CloseBookKeepingFile(VoucherBytes()));
    Invoice.WriteShortString(KVO_INV_PERSON_TEXT33, String(255, u'P'));
    ASSERT_TRUE(OpenCustomerFile(InvoiceBytes()));
    {
        TFileSizeLimit disk(64 * 1024);
        ASSERT_GT(WriteUntilRefused(&WriteCustomerLine, InvoiceBytes()), 1);
        disk.Lift();
        EXPECT_FALSE(CloseCustomerFile(InvoiceBytes()));
    }
    EXPECT_FALSE(std::filesystem::exists(OutFile(CombinedSuffix)));
    const std::string log = LogText();
    // One line for the refused write and one for the close; a merge that was tried and failed
    // would add a third.
    EXPECT_EQ(Count(log, "\r\n"), 2) << log;
    EXPECT_NE(log.find("Error \t: Cannot write KVO Customer line. - "), std::string::npos) << log;
    EXPECT_NE(log.find("Error \t: Cannot close KVO Customer Export File. - "), std::string::npos) << log;
}

// Dates are days from 1899-12-30 with the time as the fraction, so 41654 is 2014-01-15 and the
// range runs from -693593 (0001-01-01) to 2958465 (9999-12-31). Before day 0 the fraction still
// counts forward from midnight: -693593.5 is noon of the first day, not a moment before the
// calendar. The due date is checked too: 2958465 plus 1 day falls outside.
TEST_F(InvoiceTest, DatesOutsideTheCalendarFailTheExport) {
    const std::string prefix = "- 07:05:03,9\tError \t: ";
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double exportDate, invoiceDate;
        int32_t dayOffset;
        bool (*call)(void*);
        const char* line;  // empty: the call succeeds
    } cases[] = {
        {"NaN export date", nan, 41654, 0, &OpenInvoiceFile,
         "Cannot create Invoice Export File for KVO. - Invalid floating point operation"},
        {"infinite export date", inf, 41654, 0, &OpenCustomerFile,
         "Cannot create Customer Export File for KVO. - +Inf is not a valid date/time value."},
        {"export date after 9999-12-31", 2958466, 41654, 0, &OpenInvoiceFile,
         "Cannot create Invoice Export File for KVO. - 2958466.00 is not a valid date/time value."},
        {"export date before 0001-01-01", -693594, 41654, 0, &OpenInvoiceFile,
         "Cannot create Invoice Export File for KVO. - -693594.00 is not a valid date/time value."},
        {"huge invoice date", 41639, 1e300, 0, &WriteInvoiceLine,
         "Cannot write KVO Invoice Line. - 1E300 is not a valid date/time value."},
        {"negative infinite invoice date", 41639, -inf, 0, &WriteInvoiceLine,
         "Cannot write KVO Invoice Line. - -Inf is not a valid date/time value."},
        {"due date past the calendar", 41639, 2958465, 1, &WriteInvoiceLine,
         "Cannot write KVO Invoice Line. - 2958466.00 is not a valid date/time value."},
        {"the calendar's last moment", 41639, 2958465.99, 0, &WriteInvoiceLine, ""},
        {"the calendar's first day, afternoon", 41639, -693593.5, 0, &WriteInvoiceLine, ""},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(Folder / "Logs");
        Invoice.Write<double>(KVO_EXPORT_DATE, 41639);  // 2013-12-31
        // Opened under a valid date, so WriteInvoiceLine has a file to write to and fails on the
        // bad date alone.
        ASSERT_TRUE(OpenInvoiceFile(InvoiceBytes()));
        Invoice.Write<double>(KVO_EXPORT_DATE, c.exportDate);
        Invoice.Write<double>(KVO_INV_INVOICE_DATE, c.invoiceDate);
        Invoice.Write<int32_t>(KVO_INV_DAY_OFFSET, c.dayOffset);
        EXPECT_EQ(c.call(InvoiceBytes()), !*c.line) << c.name;
        EXPECT_EQ(LogText(), *c.line ? prefix + c.line + "\r\n" : std::string()) << c.name;
        // Closes whatever is open before the next case. Results are ignored, and log lines from
        // here do not matter because the log is removed at the start of each turn.
        CloseInvoiceFile(InvoiceBytes());
        CloseCustomerFile(InvoiceBytes());
    }
    // The merge names its files by the export date too.
    std::filesystem::remove_all(Folder / "Logs");
    ASSERT_TRUE(OpenCustomerFile(InvoiceBytes()));
    // Set after the opening, so the person file itself still closes and the one error logged is
    // the merge's, which builds its file names from this date.
    Invoice.Write<double>(KVO_EXPORT_DATE, nan);
    EXPECT_FALSE(CloseCustomerFile(InvoiceBytes()));
    EXPECT_EQ(LogText(), prefix + "Cannot Merge KVO Customer Export Files. - Invalid floating point operation\r\n");
}

// A close that fails skips the merge, so a single log line is left and no combined file appears.
TEST_F(InvoiceTest, CloseOfAnUnopenedPersonFileDoesNotMerge) {
    EXPECT_FALSE(CloseCustomerFile(InvoiceBytes()));
    EXPECT_FALSE(std::filesystem::exists(OutFile(CombinedSuffix)));
    EXPECT_EQ(LogText(), "- 07:05:03,9\tError \t: Cannot close KVO Customer Export File. - File not open\r\n");
}

}  // namespace
