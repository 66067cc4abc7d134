// scripts/night-audit on the programs of this build (--build) in a folder of the test's (--work): it ends
// with kvo-host's exit status, and its last words claim only what the run did, never the files of an
// earlier run.
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

class NightAuditScript : public TempFolderTest {
protected:
    // Runs the script on the batch Json (with the options Options before it); its exit status, with
    // what it printed in Output.
    int RunScript(const std::string& Json, const std::string& Options = "") {
        std::ofstream(Folder / "batch.json") << Json;
        const std::filesystem::path script = std::filesystem::path(std::getenv("VELMORA_SOURCE_DIR")) / "scripts";
        const std::string cmd = "'" + (script / "night-audit").string() + "' --build '" +
                                std::filesystem::path(KVO_HOST_PATH).parent_path().string() + "' --work '" +
                                (Folder / "work").string() + "' " + Options + " '" + (Folder / "batch.json").string() +
                                "' >output.txt 2>&1";
        const int status = std::system(cmd.c_str());
        Output = ReadBytes(Folder / "output.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output;
};

TEST_F(NightAuditScript, EndsWithTheStatusOfKvoHostAndClaimsOnlyWhatTheRunDid) {
    // An earlier run's export file, which a run that writes none must not point at.
    std::filesystem::create_directories(Folder / "work" / "KVO");
    std::ofstream(Folder / "work" / "KVO" / "20141231 Redovisning fr\xc3\xa5n Velmora till KVO.Txt") << "earlier";
    const struct {
        const char* What;
        const char* Batch;
        int Status;
        const char* Says;
    } cases[] = {
        {"a batch that kvo-host refuses",
         R"({"ExportDate": "2014-12-31", "ExportFolder": "KVO", "Vouchers": [{"Amont": "1"}]})", 2,
         "kvo-host did not run the night audit (exit status 2; see its message above): this run wrote no export "
         "file.\n"},
        {"an export folder below a file",
         R"({"ExportDate": "2014-12-31", "ExportFolder": "UserId.Sys/KVO", "LedgerEntries": [{"Amount": "1"}]})", 1,
         "An export failed (kvo-host exit status 1): the report above says which export files are whole"},
        {"a batch that goes well",
         R"({"ExportDate": "2014-12-31", "ExportFolder": "KVO", "LedgerEntries": [{"Amount": "1"}]})", 0,
         "No call failed: every export was done and the module wrote nothing to its daily log."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RunScript(c.Batch), c.Status) << c.What << "\n" << Output;
        EXPECT_NE(Output.find(c.Says), std::string::npos) << c.What << "\n" << Output;
        EXPECT_EQ(Output.find("The four export files are in"), std::string::npos) << c.What << "\n" << Output;
        if (c.Status != 0) {
            EXPECT_EQ(Output.find("No call failed"), std::string::npos) << c.What << "\n" << Output;
        }
    }
}

const char* const GoodBatch =
    R"({"ExportDate": "2014-12-31", "ExportFolder": "KVO", "LedgerEntries": [{"Amount": "1"}]})";

// A folder that holds a hotel database or a UserId.Sys of its own (one the script did not make) is
// refused with their names and left as it is; --replace replaces them, and from then on the script's
// own files are made anew without it.
TEST_F(NightAuditScript, NeverReplacesAHotelDatabaseOrUserIdSysItDidNotMake) {
    const std::filesystem::path work = Folder / "work";
    const struct {
        const char* What;
        std::vector<std::string> Files;  // made in the work folder before the run
        const char* Names;               // as the refusal names them
    } cases[] = {
        {"a UserId.Sys", {"UserId.Sys"}, "holds UserId.Sys, which"},
        {"a UserId.Sys in other letter case", {"userid.SYS"}, "holds userid.SYS, which"},
        {"a hotel database and its UserId.Sys", {"hotel.db", "UserId.Sys"}, "holds UserId.Sys hotel.db, which"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        for (const std::string& f : c.Files) std::ofstream(work / f) << "the user's own " << f;
        EXPECT_EQ(RunScript(GoodBatch), 2) << c.What << "\n" << Output;
        EXPECT_NE(Output.find(std::string("night-audit: ") + work.string() + " " + c.Names +
                              " this script did not make; they are left as they are. Run in another folder (--work "
                              "DIR), or give --replace to replace them with the example's"),
                  std::string::npos)
            << c.What << "\n"
            << Output;
        for (const std::string& f : c.Files) EXPECT_EQ(ReadBytes(work / f), "the user's own " + f) << c.What;
        EXPECT_FALSE(std::filesystem::exists(work / "KVO")) << c.What;

        EXPECT_EQ(RunScript(GoodBatch, "--replace"), 0) << c.What << "\n" << Output;
        for (const std::string& f : c.Files)
            EXPECT_FALSE(std::filesystem::exists(work / f) && ReadBytes(work / f).rfind("the user's", 0) == 0)
                << c.What << ": " << f;
        EXPECT_EQ(RunScript(GoodBatch), 0) << c.What << ": the script's own files\n" << Output;
    }
}

TEST_F(NightAuditScript, HelpListsTheOptionsAndBadOnesEndWithStatusTwo) {
    std::ofstream(Folder / "a-file") << "x";
    const std::string script =
        (std::filesystem::path(std::getenv("VELMORA_SOURCE_DIR")) / "scripts" / "night-audit").string();
    const std::string build = std::filesystem::path(KVO_HOST_PATH).parent_path().string();
    const struct {
        std::string Args;
        int Status;
        std::vector<std::string> Says;
    } cases[] = {
        {"--help",
         0,
         {"usage: scripts/night-audit [--build DIR] [--work DIR] [--replace] [BATCH.json]", "  --build DIR",
          "  --work DIR", "  --replace", "  BATCH.json", "Exit status: kvo-host's"}},
        {"--frobnicate", 2, {"night-audit: unknown option --frobnicate (see --help)"}},
        {"--work", 2, {"night-audit: --work needs a folder (see --help)"}},
        {"--build '" + build + "' --work '" + (Folder / "a-file").string() + "'",
         2,
         {"night-audit: the work folder " + (Folder / "a-file").string() +
          " is not a folder (give another with --work)"}},
        {"--build '" + (Folder / "nothing").string() + "'",
         2,
         {"night-audit: --build " + (Folder / "nothing").string() + ": there is no " + (Folder / "nothing").string() +
          "/kvo-host"}},
        {"a.json b.json", 2, {"night-audit: one batch file only, not also "}},
    };
    for (const auto& c : cases) {
        const std::string cmd = "'" + script + "' " + c.Args + " >output.txt 2>&1";
        const int status = std::system(cmd.c_str());
        Output = ReadBytes(Folder / "output.txt");
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.Status) << c.Args << "\n" << Output;
        for (const std::string& text : c.Says)
            EXPECT_NE(Output.find(text), std::string::npos) << c.Args << "\n" << Output;
        EXPECT_FALSE(std::filesystem::exists(Folder / "a-file" / "KVO"));
    }
    EXPECT_EQ(ReadBytes(Folder / "a-file"), "x");
}

}  // namespace
