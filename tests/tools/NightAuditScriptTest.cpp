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

namespace {

class NightAuditScript : public TempFolderTest {
protected:
    // Runs the script on the batch Json; its exit status, with what it printed in Output.
    int RunScript(const std::string& Json) {
        std::ofstream(Folder / "batch.json") << Json;
        const std::filesystem::path script = std::filesystem::path(std::getenv("VELMORA_SOURCE_DIR")) / "scripts";
        const std::string cmd = "'" + (script / "night-audit").string() + "' --build '" +
                                std::filesystem::path(KVO_HOST_PATH).parent_path().string() + "' --work '" +
                                (Folder / "work").string() + "' '" + (Folder / "batch.json").string() +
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

}  // namespace
