// kvo-host as the night audit runs it: the example batch through the real module in a child process,
// on the example's embedded hotel database (its UserId.Sys found through VELMORA_HOME), its four export
// files against the expected ones, and its exit status and reports when exports fail, when the module
// writes to its daily log, or when the batch cannot be used.
#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

const std::filesystem::path SourceDir() { return std::getenv("VELMORA_SOURCE_DIR"); }

// The export files of the example's date.
const std::string VoucherFile = "20141231 Redovisning fr\xc3\xa5n Velmora till KVO.Txt";
const std::string LedgerFile = "20141231 Fakturor fr\xc3\xa5n Velmora till KVO.Txt";
const std::string PersonFile = "20141231 Kunder fr\xc3\xa5n Velmora till KVO.Txt";
const std::string CombinedFile =
    "20141231 Sammanst\xc3\xa4lld \xc3\x96verf\xc3\xb6ring fr\xc3\xa5n Velmora till KVO.Txt";
using TNames = std::vector<std::string>;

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
    enum class TSeed { Example, None };
    // The example's UserId.Sys and its embedded hotel database, made from the example's seed (None: no
    // account at all, so no "atDiff" one either), in the test's folder.
    void PrepareHotelDatabase(TSeed Seed = TSeed::Example) {
        std::filesystem::copy_file(SourceDir() / "examples" / "UserId.Sys", Folder / "UserId.Sys");
        const std::filesystem::path seed = SourceDir() / "examples" / "hotel-seed.sql";
        EmbeddedSchema::CreateDatabaseFile(Root() + u"/hotel.db", *VelmoraDef, false);
        if (Seed == TSeed::None) return;
        auto session = EmbeddedSchema::OpenDatabase(Root() + u"/hotel.db", false);
        EmbeddedSchema::LoadSeed(*session, Utf8ToString(ReadBytes(seed)), Utf8ToString(seed.string()));
        session->Close();
    }
    // The names of the files the summary lists under Heading, in its order.
    TNames Listed(const std::string& Heading) const {
        TNames names;
        size_t at = Out.find(Heading + "\n");
        if (at == std::string::npos) return names;
        for (at += Heading.size() + 1; Out.compare(at, 2, "  ") == 0;) {
            const size_t end = Out.find('\n', at);
            const std::string path = Out.substr(at + 2, end - at - 2);
            names.push_back(path.substr(path.rfind('/') + 1));
            at = end + 1;
        }
        return names;
    }
    // The module's day file for today, as the child names it.
    static std::string TodaysLogName() {
        const std::time_t now = std::time(nullptr);
        char day[16];
        std::strftime(day, sizeof day, "%Y%m%d", std::localtime(&now));
        return std::string(day) + ".kvo-host.Txt";
    }
    // Runs kvo-host in the test's folder (or in the folder In below it, as the command Runner, such as
    // setpriv, starts it), with VELMORA_HOME naming Home (the test's folder when empty); the exit status,
    // with its output in Out and Err.
    int Run(const std::string& Args, const std::string& In = ".", const std::string& Runner = "") {
        const std::string home = Home.empty() ? Folder.string() : Home;
        const std::string cmd = "cd '" + (Folder / In).string() + "' && VELMORA_HOME='" + home + "' " + Runner +
                                " '" KVO_HOST_PATH "' " + Args + " >'" + (Folder / "out.txt").string() + "' 2>'" +
                                (Folder / "err.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        Out = ReadBytes(Folder / "out.txt");
        Err = ReadBytes(Folder / "err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The bytes of the four export files in Dir, in the order of the names above.
    TNames ExportFiles(const std::filesystem::path& Dir) const {
        TNames bytes;
        for (const std::string& name : {VoucherFile, LedgerFile, PersonFile, CombinedFile})
            bytes.push_back(std::filesystem::exists(Dir / name) ? ReadBytes(Dir / name) : "(missing)");
        return bytes;
    }
    std::string Home;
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

// A hotel database without an "atDiff" account: the footer logs that it cannot post the rounding
// difference and returns true, so the voucher file, and the combined file that holds it, do not
// balance. The run shows the line, lists only the other files as whole and ends with a status of its
// own. Lines that were in the day file before the run are not the run's.
TEST_F(KvoHostTest, ARunDuringWhichTheModuleWritesToItsDailyLogSaysSoAndEndsWithStatusThree) {
    PrepareHotelDatabase(TSeed::None);
    std::filesystem::create_directories(Folder / "Logs");
    std::ofstream(Folder / "Logs" / TodaysLogName(), std::ios::binary) << "- 01:02:03,4\tError \t: an earlier line\r\n";
    ASSERT_EQ(Run(Example()), 3) << Out << Err;
    EXPECT_NE(Err.find("WARNING WriteBookKeepingFooter (rounding difference) returned true but wrote to the daily log\n"
                       "  daily log: - "),
              std::string::npos)
        << Err;
    EXPECT_NE(Err.find("\tError \t: Cannot post decimal differences due to lack of an account of type \"atDiff\".\n"),
              std::string::npos)
        << Err;
    EXPECT_EQ(Err.find("an earlier line"), std::string::npos) << Err;
    EXPECT_EQ(Out.find("All exports done."), std::string::npos) << Out;
    EXPECT_EQ(Listed("Export files:"), (TNames{LedgerFile, PersonFile})) << Out;
    EXPECT_EQ(Listed("Export files made while the module wrote to its daily log (see its lines above):"),
              (TNames{VoucherFile, CombinedFile}))
        << Out;
    EXPECT_NE(Out.find("Every export returned true, but the module wrote 1 line to its daily log " + Folder.string() +
                       "/Logs/"),
              std::string::npos)
        << Out;

    // With nothing to balance the footer needs no account: the run goes well, beside the lines of both
    // earlier runs.
    std::ofstream(Folder / "ledger.json")
        << R"({"ExportDate": "2014-12-31", "ExportFolder": "out", "LedgerEntries": [{"Amount": "1"}]})";
    ASSERT_EQ(Run("ledger.json"), 0) << Out << Err;
    EXPECT_EQ(Err, "");
    EXPECT_EQ(Listed("Export files:"), (TNames{VoucherFile, LedgerFile, PersonFile, CombinedFile})) << Out;
    EXPECT_NE(Out.find("All exports done."), std::string::npos) << Out;
}

// A failed export: the summary names it, lists as export files only those that are whole, and names
// the others as incomplete or as not written by this run; a folder that cannot be written is named
// with its path and the reason.
TEST_F(KvoHostTest, AFailedExportIsNamedAndOnlyWholeFilesAreListedAsExportFiles) {
    const std::string out = (Folder / "out").string();
    const struct {
        const char* What;
        std::function<void()> Prepare;
        std::string Args;
        TNames Whole, Incomplete, NotWritten, Says;
    } cases[] = {
        {"no hotel database beside UserId.Sys: the footer cannot look its account up",
         [&] { std::filesystem::copy_file(SourceDir() / "examples" / "UserId.Sys", Folder / "UserId.Sys"); },
         "--out '" + out + "' " + Example(),
         {LedgerFile, PersonFile},
         {VoucherFile, CombinedFile},
         {},
         {"1 export failed: WriteBookKeepingFooter (rounding difference); see above and the daily log " +
          Folder.string() + "/Logs/"}},
        {"no UserId.Sys",
         [] {},
         "--out '" + out + "' " + Example(),
         {LedgerFile, PersonFile},
         {VoucherFile, CombinedFile},
         {},
         {"1 export failed: WriteBookKeepingFooter (rounding difference);",
          "The module found no UserId.Sys; it looked in " +
              std::filesystem::path(KVO_HOST_PATH).parent_path().string() + " (beside kvo-host), ",
          " (the parent folder), " + Folder.string() + " (VELMORA_HOME).\n"}},
        {"a file where the export folder should be made",
         [&] { std::ofstream(Folder / "blocker") << "x"; },
         "--out '" + (Folder / "blocker" / "out").string() + "' " + Example(),
         {},
         {},
         {VoucherFile, LedgerFile, PersonFile, CombinedFile},
         {"Export files: none is whole\n",
          "The export folder " + (Folder / "blocker" / "out").string() +
              " cannot be written: " + (Folder / "blocker").string() + " is not a folder.\n",
          "3 exports failed: OpenBookKeepingFile, OpenInvoiceFile, OpenCustomerFile; see above and the daily log "}},
        {"a folder where the voucher file should be: the combined file cannot hold it",
         [&] {
             PrepareHotelDatabase();
             std::filesystem::create_directories(Folder / "out" / VoucherFile);
         },
         "--out '" + out + "' " + Example(),
         {LedgerFile, PersonFile},
         {CombinedFile},
         {VoucherFile},
         {"2 exports failed: OpenBookKeepingFile, CloseCustomerFile (and the combined file); see above"}},
    };
    for (const auto& c : cases) {
        for (const auto& e : std::filesystem::directory_iterator(Folder)) std::filesystem::remove_all(e.path());
        c.Prepare();
        EXPECT_EQ(Run(c.Args), 1) << c.What << "\n" << Out << Err;
        EXPECT_EQ(Listed("Export files:"), c.Whole) << c.What << "\n" << Out;
        EXPECT_EQ(Listed("Export files that are incomplete (an export that writes them failed):"), c.Incomplete)
            << c.What << "\n"
            << Out;
        EXPECT_EQ(Listed("Export files not written by this run:"), c.NotWritten) << c.What << "\n" << Out;
        for (const std::string& text : c.Says)
            EXPECT_NE(Out.find(text), std::string::npos) << c.What << ": " << text << "\n" << Out;
        EXPECT_EQ(Out.find("All exports done."), std::string::npos) << c.What;
    }
}

TEST_F(KvoHostTest, AnUnusableBatchOrCommandLineStopsBeforeAnyFileIsWritten) {
    std::filesystem::create_directory(Folder / "sub");
    const struct {
        const char* Batch;  // written to batch.json; nullptr: Args alone
        std::string Args;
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
        {"{\"ExportDate\": \"2014-12-31\",", "", "batch.json: not valid JSON at line 1, column 29: "},
        {" \r\n", "", "batch.json: empty, not a batch (a JSON object; see --help)"},
        {nullptr, "sub", "sub: a folder, not a batch file (a JSON object; see --help)"},
        {nullptr, "missing.json", "missing.json: no such file"},
        // The export folder of --out: the option is named, and which of its limits it passes.
        {"{\"ExportDate\": \"2014-12-31\", \"ExportFolder\": \"out\"}", "--out ''",
         "kvo-host: --out: missing or blank (the files would go to the root folder)"},
        {"{\"ExportDate\": \"2014-12-31\", \"ExportFolder\": \"out\"}", "--out 'out\xe2\x9c\x93\xe2\x9c\x93\xc3\xa5'",
         "kvo-host: --out: holds characters that the ANSI code page (windows-1252) cannot write, so the export files "
         "could not be named: \"\xe2\x9c\x93\" in out"},
        {"{\"ExportDate\": \"2014-12-31\", \"ExportFolder\": \"out\"}", "--out 'out/" + std::string(260, 'a') + "'",
         "kvo-host: --out: is 264 characters long in the ANSI code page; the export's records hold at most 255: "},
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
    for (const char* text : {"Usage: kvo-host", "--out FOLDER", "\"Vouchers\"", "\"LedgerEntries\"", "\"Persons\"",
                             "\"PersonText33\"", "  1  an export failed (returned false)\n",
                             "  3  every export returned true, but the module wrote to its daily log during the run"})
        EXPECT_NE(Out.find(text), std::string::npos) << text;
}

// A run whose daily log cannot be written would end without a word on what went wrong (the footer's
// "atDiff" line is lost, and the voucher file that does not balance looks whole): kvo-host exports
// nothing, names the folder and why, and ends with status 2. A read-only folder is tried as a user
// without rights (as root: the user nobody through setpriv, since root writes to any folder); a Logs
// that is a file, or a day file that is a folder, stops root as well.
TEST_F(KvoHostTest, ARunWhoseDailyLogCannotBeWrittenExportsNothingAndNamesTheFolder) {
    PrepareHotelDatabase(TSeed::None);
    const bool root = ::geteuid() == 0;
    const bool canDropRights = root && std::system("command -v setpriv >/dev/null 2>&1") == 0;
    const struct {
        const char* What;
        std::function<void()> Prepare;
        std::string In, Runner, Logs, Why;
    } cases[] = {
        {"a file where the Logs folder should be", [&] { std::ofstream(Folder / "Logs") << "x"; }, ".", "",
         Folder.string() + "/Logs", Folder.string() + "/Logs is not a folder"},
        {"a folder where today's day file should be",
         [&] { std::filesystem::create_directories(Folder / "Logs" / TodaysLogName()); }, ".", "",
         Folder.string() + "/Logs", (Folder / "Logs" / TodaysLogName()).string() + " is a folder"},
        {"a read-only current folder, as a user without rights there",
         [&] {
             std::filesystem::create_directory(Folder / "ro");
             std::filesystem::permissions(
                 Folder / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                    std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
         },
         "ro", canDropRights ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "", Folder.string() + "/ro/Logs",
         "no file can be made in " + Folder.string() + "/ro: "},
    };
    for (const auto& c : cases) {
        if (c.In != "." && root && !canDropRights) {
            std::printf("skipped: %s (running as root without setpriv)\n", c.What);
            continue;
        }
        std::filesystem::remove_all(Folder / "Logs");
        c.Prepare();
        EXPECT_EQ(Run("--out '" + (Folder / "out").string() + "' " + Example(), c.In, c.Runner), 2) << c.What << "\n"
                                                                                                    << Out << Err;
        EXPECT_NE(Err.find("kvo-host: the module's daily log " + c.Logs + " cannot be written: " + c.Why),
                  std::string::npos)
            << c.What << "\n"
            << Err;
        EXPECT_NE(Err.find("; nothing was exported"), std::string::npos) << c.What << "\n" << Err;
        EXPECT_EQ(Out.find("All exports done."), std::string::npos) << c.What << "\n" << Out;
        EXPECT_FALSE(std::filesystem::exists(Folder / "out")) << c.What;
    }
}

// The files of an earlier run of the same date stay as they were, byte for byte, whenever a later run
// does not end whole; a run that ends whole replaces them. Nothing is left beside them either way.
TEST_F(KvoHostTest, ARunThatDoesNotEndWholeLeavesTheEarlierFilesOfItsDateAsTheyWere) {
    const std::string out = (Folder / "out").string();
    const auto entries = [&] {
        TNames names;
        for (const auto& e : std::filesystem::directory_iterator(Folder / "out")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    PrepareHotelDatabase();
    ASSERT_EQ(Run("--out '" + out + "' " + Example()), 0) << Out << Err;
    const TNames earlier = ExportFiles(Folder / "out");
    const TNames names = entries();
    ASSERT_EQ(names.size(), 4u);
    std::ofstream(Folder / "other.json")
        << R"({"ExportDate": "2014-12-31", "LedgerEntries": [{"Amount": "1"}], "Vouchers": [{"Amount": "5"}]})";
    const struct {
        const char* What;
        std::function<void()> Prepare;
        int Status;
    } cases[] = {
        {"an export fails (no hotel database for the footer)", [&] { std::filesystem::remove(Folder / "hotel.db"); },
         1},
        {"the module writes to its daily log (no \"atDiff\" account)",
         [&] {
             std::filesystem::remove(Folder / "UserId.Sys");
             PrepareHotelDatabase(TSeed::None);
         },
         3},
        {"the module cannot be loaded", [&] { std::ofstream(Folder / "bad.so") << "not a module"; }, 2},
    };
    for (const auto& c : cases) {
        c.Prepare();
        const std::string module = c.Status == 2 ? "--module '" + (Folder / "bad.so").string() + "' " : "";
        EXPECT_EQ(Run(module + "--out '" + out + "' other.json"), c.Status) << c.What << "\n" << Out << Err;
        EXPECT_TRUE(ExportFiles(Folder / "out") == earlier) << c.What;
        EXPECT_EQ(entries(), names) << c.What;
        if (c.Status != 2) {
            EXPECT_NE(Out.find("The run did not end whole: the export files of an earlier run of this date, kept aside "
                               "while it ran, were put back in place of this run's.\n"),
                      std::string::npos)
                << c.What << "\n"
                << Out;
            EXPECT_EQ(Listed("Export files of an earlier run of this date, put back as they were before this run:"),
                      (TNames{VoucherFile, LedgerFile, PersonFile, CombinedFile}))
                << c.What << "\n"
                << Out;
        }
    }

    // A kept file that a run left behind (it was killed) is the only earlier copy: the next run stops.
    std::filesystem::remove(Folder / "UserId.Sys");
    std::filesystem::remove(Folder / "hotel.db");
    PrepareHotelDatabase();
    std::filesystem::copy_file(Folder / "out" / LedgerFile, Folder / "out" / (LedgerFile + ".kvo-host-kept"));
    EXPECT_EQ(Run("--out '" + out + "' other.json"), 2) << Out << Err;
    EXPECT_NE(Err.find((Folder / "out" / (LedgerFile + ".kvo-host-kept")).string() +
                       " is there already: a run that did not end kept the earlier "),
              std::string::npos)
        << Err;
    EXPECT_TRUE(ExportFiles(Folder / "out") == earlier);
    std::filesystem::remove(Folder / "out" / (LedgerFile + ".kvo-host-kept"));

    // A run that ends whole replaces the earlier files, and says so.
    ASSERT_EQ(Run("--out '" + out + "' other.json"), 0) << Out << Err;
    EXPECT_NE(Out.find("This run's export files replaced those of an earlier run of this date.\n"), std::string::npos)
        << Out;
    EXPECT_EQ(entries(), names);
    EXPECT_NE(ExportFiles(Folder / "out")[1], earlier[1]);
}

// The daily log writes a line break of a message as "[13][10]"; the report shows it as a break. The
// refusal of an unknown backend names the path of UserId.Sys, here a folder whose name holds one.
TEST_F(KvoHostTest, TheReportShowsTheLineBreaksOfADailyLogLine) {
    const std::filesystem::path home = Folder / "hotel\r\nfolder";
    std::filesystem::create_directory(home);
    std::ofstream(home / "UserId.Sys") << "[Database]\nDatabaseName=hotel.db\nBackend=Other\n";
    Home = home.string();
    EXPECT_EQ(Run("--out '" + (Folder / "out").string() + "' " + Example()), 1) << Out << Err;
    EXPECT_NE(Err.find("Unknown Backend 'Other' in " + Folder.string() + "/hotel\n               folder/UserId.Sys"),
              std::string::npos)
        << Err;
    EXPECT_EQ(Err.find("[13][10]"), std::string::npos) << Err;
}

}  // namespace
