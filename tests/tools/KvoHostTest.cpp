// kvo-host as the night audit runs it: the example batch through the real module in a child process,
// on the example's embedded hotel database (its UserId.Sys found through VELMORA_HOME), its four export
// files against the expected ones, and its exit status and reports when exports fail or the batch
// cannot be used.
#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

const std::filesystem::path SourceDir() { return std::getenv("VELMORA_SOURCE_DIR"); }

// The voucher lines' time stamp (field 1) and export day (field 4) are the clock's; everything else
// must match byte for byte.
std::string WithoutClockFields(const std::string& File) {
    std::string out;
    bool vouchers = false;
    size_t start = 0;
    while (start < File.size()) {
        size_t end = File.find("\r\n", start);
        end = end == std::string::npos ? File.size() : end + 2;
        std::string line = File.substr(start, end - start);
        start = end;
        if (line.rfind("@", 0) == 0) {
            vouchers = line == "@VOUCHER\r\n";
        } else if (vouchers) {
            size_t at = 0;
            for (int field = 1; field <= 4; ++field) {
                const size_t next = line.find("; ", at);
                if (next == std::string::npos) break;
                if (field == 1 || field == 4) {
                    line.replace(at, next - at, "*");
                    at += 1 + 2;
                } else {
                    at = next + 2;
                }
            }
        }
        out += line;
    }
    return out;
}

class KvoHostTest : public TempFolderTest {
protected:
    // The example's UserId.Sys and its embedded hotel database, made from the example's seed, in the
    // test's folder.
    void PrepareHotelDatabase() {
        std::filesystem::copy_file(SourceDir() / "examples" / "UserId.Sys", Folder / "UserId.Sys");
        const std::filesystem::path seed = SourceDir() / "examples" / "hotel-seed.sql";
        EmbeddedSchema::CreateDatabaseFile(Root() + u"/hotel.db", *VelmoraDef, false);
        auto session = EmbeddedSchema::OpenDatabase(Root() + u"/hotel.db", false);
        EmbeddedSchema::LoadSeed(*session, Utf8ToString(ReadBytes(seed)), Utf8ToString(seed.string()));
        session->Close();
    }
    // Runs kvo-host in the test's folder, which VELMORA_HOME names; the exit status, with its output
    // in Out and Err.
    int Run(const std::string& Args) {
        const std::string cmd =
            "VELMORA_HOME='" + Folder.string() + "' '" KVO_HOST_PATH "' " + Args + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        Out = ReadBytes(Folder / "out.txt");
        Err = ReadBytes(Folder / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Example() const { return "'" + (SourceDir() / "examples" / "night-audit.json").string() + "'"; }

    std::string Out, Err;
};

TEST_F(KvoHostTest, TheExampleBatchWritesTheExpectedFourFiles) {
    PrepareHotelDatabase();
    ASSERT_EQ(Run("--out '" + (Folder / "out").string() + "' " + Example()), 0) << Out << Err;
    EXPECT_EQ(Err, "");
    EXPECT_NE(Out.find("All exports done."), std::string::npos) << Out;
    const struct {
        const char* Name;
        const char* Expected;
    } files[] = {
        {"20141231 Redovisning fr\xc3\xa5n Velmora till KVO.Txt", "vouchers.txt"},
        {"20141231 Fakturor fr\xc3\xa5n Velmora till KVO.Txt", "ledger.txt"},
        {"20141231 Kunder fr\xc3\xa5n Velmora till KVO.Txt", "persons.txt"},
        {"20141231 Sammanst\xc3\xa4lld \xc3\x96verf\xc3\xb6ring fr\xc3\xa5n Velmora till KVO.Txt", "combined.txt"},
    };
    for (const auto& f : files) {
        const std::filesystem::path written = Folder / "out" / f.Name;
        EXPECT_NE(Out.find(written.string()), std::string::npos) << "the summary names " << f.Name;
        const std::string expected = ReadBytes(SourceDir() / "tests" / "fixtures" / "night-audit" / f.Expected);
        ASSERT_FALSE(expected.empty()) << f.Expected;
        EXPECT_EQ(WithoutClockFields(ReadBytes(written)), WithoutClockFields(expected)) << f.Name;
    }
    // The clock fields are really there: a 17-digit time stamp and the day.
    const std::string vouchers = ReadBytes(Folder / "out" / files[0].Name);
    EXPECT_EQ(vouchers.find("; 1; 20141231; "), std::string("@VOUCHER\r\n").size() + 17) << vouchers;
    // The last line balances the file on the database's atDiff account.
    EXPECT_NE(vouchers.find("; \xd6resavrundning; -0,01; 0.00; 3740; 110; DIFF; 0; VelmoraAut; \r\n"),
              std::string::npos)
        << vouchers;
}

TEST_F(KvoHostTest, FailedExportsAreReportedWithTheirDailyLogLinesAndFailTheRun) {
    { std::ofstream blocker(Folder / "blocker"); }  // a file where the export folder should be created
    EXPECT_EQ(Run("--out '" + (Folder / "blocker" / "out").string() + "' " + Example()), 1) << Out << Err;
    for (const char* text :
         {"FAILED OpenBookKeepingFile\n", "\tError \t: Cannot create Bookkeeping Export File for KVO. - ",
          "FAILED OpenInvoiceFile\n", "\tError \t: Cannot create Invoice Export File for KVO. - ",
          "FAILED OpenCustomerFile\n", "\tError \t: Cannot create Customer Export File for KVO. - "})
        EXPECT_NE(Err.find(text), std::string::npos) << text << "\n" << Err;
    EXPECT_EQ(Err.find("WriteBookKeepingLine"), std::string::npos) << "lines of a file that is not open are not tried";
    EXPECT_NE(Out.find("3 exports failed"), std::string::npos) << Out;
}

TEST_F(KvoHostTest, AnUnusableBatchOrCommandLineStopsBeforeAnyFileIsWritten) {
    const struct {
        const char* Batch;  // written to batch.json; nullptr: Args alone
        const char* Args;
        const char* Error;
    } cases[] = {
        {"{\"ExportDate\": \"2014-12-31\", \"ExportFolder\": \"out\", \"Vouchers\": [{\"Amount\": \"1\"}, {\"Amont\": \"1\"}]}",
         "", "batch.json: Vouchers[1]: unknown field \"Amont\""},
        {"{\"ExportDate\": \"2014-12-31\", \"ExportFolder\": \"out\", \"Persons\": [{\"CustomerNumber\": 7}]}", "",
         "batch.json: Persons[0]: CustomerNumber: not a text"},
        {"{\"ExportDate\": \"2014-12-31\", \"ExportFolder\": \"out\", \"LedgerEntries\": [{\"Amount\": \"1.23456\"}]}",
         "", "LedgerEntries[0]: Amount: not an amount with up to four decimals: \"1.23456\""},
        {"{\"ExportDate\": \"31.12.2014\", \"ExportFolder\": \"out\"}", "", "ExportDate: not a date \"YYYY-MM-DD\""},
        {"{\"ExportDate\": \"2014-12-31\", \"ExportFolder\": \"  \"}", "", "ExportFolder: missing or blank"},
        {"{\"ExportDate\": \"2014-12-31\", \"ExportFolder\": \"out\", \"Rates\": [1, 2, 3, 4, 5, 6, 7]}", "",
         "Rates: not a list of up to 6 numbers"},
        {"{\"ExportDate\": \"2014-12-31\",", "", "batch.json: not valid JSON"},
        {"{\"ExportDate\": \"2014-12-31\", \"ExportFolder\": \"out\"}", "--module ./none.so", "cannot load the module"},
        {nullptr, "", "no batch file given"},
        {nullptr, "--frobnicate x.json", "unknown option --frobnicate"},
    };
    for (const auto& c : cases) {
        std::string args = c.Args;
        if (c.Batch) {
            std::ofstream(Folder / "batch.json") << c.Batch;
            args += " batch.json";
        }
        EXPECT_EQ(Run(args), 2) << args;
        EXPECT_NE(Err.find(c.Error), std::string::npos) << c.Error << "\n" << Err;
        EXPECT_FALSE(std::filesystem::exists(Folder / "out")) << c.Error;
    }
}

TEST_F(KvoHostTest, HelpExplainsTheOptionsAndTheBatchLayout) {
    EXPECT_EQ(Run("--help"), 0);
    for (const char* text :
         {"Usage: kvo-host", "--out FOLDER", "\"Vouchers\"", "\"LedgerEntries\"", "\"Persons\"", "\"PersonText33\""})
        EXPECT_NE(Out.find(text), std::string::npos) << text;
}

}  // namespace
