// kvo-host: runs a night-audit batch through the KVOCompact module, loaded at run time as the suite
// loads it, and says which export files are whole and which are not. Exit status 0 when every export
// was done and the module wrote nothing to its daily log, 1 when an export returned false, 2 when the
// batch, the options or the module cannot be used, 3 when every export returned true but the module
// wrote to its daily log during the run.
#include "HostSystem.h"
#include "NightAudit.h"
#include "NightAuditRun.h"
#include "Progress.h"

#include "platform/os/FileOps.h"
#include "platform/os/FileSystem.h"
#include "platform/os/System.h"
#include "platform/text/AnsiCodePage.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace KvoHost;

const char* const Usage = R"(Usage: kvo-host [--module FILE] [--out FOLDER] BATCH.json
       kvo-host --help

Writes the KVO export files of one night audit: loads the KVOCompact module (by default the one beside
this program), then drives its exports in order: the voucher file (a header, one line per voucher, the
rounding-difference footer), the ledger file (one line per ledger entry) and the person file (one line
per person), whose close builds the combined transfer file. Each voucher line takes about 750 ms.

  --module FILE   the module to load
  --out FOLDER    the export folder, in place of the batch's ExportFolder
  --help          this text

Every export that returns false is reported with the module's daily-log lines (Logs/ under the current
folder), and so is every other line the module writes to its daily log during the run: an export can
return true and still log that it left something out (the voucher footer's "Cannot post decimal
differences ..." when the hotel database has no "atDiff" account, so no rounding-difference line is
written and the voucher file does not balance). "Export files:" lists the files that are whole; the
others are named as incomplete, as not written by this run, or as made while the module wrote to its
daily log. Progress is a bar on a terminal and plain lines otherwise.

Exit status:
  0  every export done, and the module wrote nothing to its daily log
  1  an export failed (returned false)
  2  unusable options, batch or module; nothing was exported
  3  every export returned true, but the module wrote to its daily log during the run (its lines
     are shown)

)";

// The exit statuses, as --help gives them.
enum TExitStatus { esDone = 0, esExportFailed = 1, esUnusable = 2, esDailyLogWritten = 3 };

int Fail(const std::string& Message) {
    std::fprintf(stderr, "kvo-host: %s\n", Message.c_str());
    return esUnusable;
}

String LibraryPath(const std::filesystem::path& Path) {
    const std::u8string u = Path.u8string();
    return Utf8ToString(std::string(u.begin(), u.end()));
}

std::string DisplayPath(const String& Name) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(NativePath(Name), ec);
    if (ec) p = NativePath(Name);
    return StringToUtf8(LibraryPath(p.lexically_normal()));
}

// Why no file can be made in the export folder, empty when one can. The module's own message names
// neither the folder nor the reason ("Invalid filename"). The first part of the path that exists
// tells: a file where a folder should be, or a folder the system lets nobody write to.
std::string ExportFolderProblem(const String& Folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(NativePath(Folder), ec).lexically_normal();
    while (!std::filesystem::exists(std::filesystem::status(p, ec))) {
        if (p == p.parent_path()) return std::string();
        p = p.parent_path();
    }
    const String part = LibraryPath(p);
    if (!std::filesystem::is_directory(std::filesystem::status(p, ec))) return DisplayPath(part) + " is not a folder";
    uint32_t error = 0;
    const String probe = OsFiles::CreateUniqueFile(part, u".kvo-host-", error);
    if (probe.empty())
        return "no file can be made in " + DisplayPath(part) + ": " + StringToUtf8(OsSystem::SystemErrorMessage(error));
    DeleteFile(probe);
    return std::string();
}

// The names of the exports that failed, the first few of them when there are many.
std::string FailedNames(const std::vector<std::string>& Failed) {
    constexpr size_t Shown = 5;
    std::string names;
    for (size_t i = 0; i < Failed.size() && i < Shown; ++i) names += (i ? ", " : "") + Failed[i];
    if (Failed.size() > Shown) names += " and " + std::to_string(Failed.size() - Shown) + " more";
    return names;
}

// Says which export files are whole and which are not, and why the run did not go well when it did
// not; gives the exit status.
int Report(const TRunResult& Result, const TDailyLogWatch& Log, const String& ExportFolder) {
    const auto list = [&](TFileState State, const char* Heading) {
        bool any = false;
        for (const TExportFile& f : Result.Files) {
            if (f.State != State) continue;
            if (!any) std::printf("%s\n", Heading);
            any = true;
            std::printf("  %s\n", DisplayPath(f.Name).c_str());
        }
        return any;
    };
    if (!list(TFileState::Whole, "Export files:")) std::printf("Export files: none is whole\n");
    list(TFileState::Logged, "Export files made while the module wrote to its daily log (see its lines above):");
    list(TFileState::Incomplete, "Export files that are incomplete (an export that writes them failed):");
    list(TFileState::NotWritten, "Export files not written by this run:");
    std::string logs;
    for (const String& f : Log.WrittenFiles()) logs += (logs.empty() ? "" : ", ") + DisplayPath(f);
    const size_t failed = Result.FailedExports.size();
    if (failed) {
        const std::string why = ExportFolderProblem(ExportFolder);
        if (!why.empty())
            std::printf("The export folder %s cannot be written: %s.\n", DisplayPath(ExportFolder).c_str(),
                        why.c_str());
        std::printf("%zu export%s failed: %s; see above and the daily log%s.\n", failed, failed == 1 ? "" : "s",
                    FailedNames(Result.FailedExports).c_str(),
                    logs.empty() ? " (no line written)" : (" " + logs).c_str());
        return esExportFailed;
    }
    if (Result.LogLines) {
        std::printf("Every export returned true, but the module wrote %zu line%s to its daily log %s during the run; "
                    "see above.\n",
                    Result.LogLines, Result.LogLines == 1 ? "" : "s", logs.c_str());
        return esDailyLogWritten;
    }
    std::printf("All exports done.\n");
    return esDone;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareConsole();
    const std::vector<std::string> args = CommandLine(argc, argv);
    std::string modulePath, outFolder, batchPath;
    bool haveOut = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            std::fputs(BatchLayoutHelp, stdout);
            return 0;
        }
        if (a == "--module" || a == "--out") {
            if (i + 1 >= args.size()) return Fail(a + " needs a value (see --help)");
            (a == "--module" ? modulePath : outFolder) = args[++i];
            haveOut = haveOut || a == "--out";
        } else if (!a.empty() && a[0] == '-') {
            return Fail("unknown option " + a + " (see --help)");
        } else if (batchPath.empty()) {
            batchPath = a;
        } else {
            return Fail("one batch file only (see --help)");
        }
    }
    if (batchPath.empty()) return Fail("no batch file given (see --help)");

    TNightAudit audit;
    try {
        std::ifstream in(NativePath(Utf8ToString(batchPath)), std::ios::binary);
        if (!in) return Fail("cannot read " + batchPath);
        std::ostringstream text;
        text << in.rdbuf();
        audit = ReadNightAudit(text.str());
        if (haveOut) audit.ExportFolder = Utf8ToString(outFolder);
        CheckExportFolder(audit.ExportFolder);
    } catch (const EBatchError& e) {
        return Fail(batchPath + ": " + e.what());
    }

    if (modulePath.empty()) {
        const std::u8string dir = NativePath(Utf8ToString(ProgramPath())).parent_path().u8string();
        modulePath = std::string(dir.begin(), dir.end()) + "/" + DefaultModuleName();
    }
    // Begun before the load: whatever the module logs from then on is a line of this run.
    TDailyLogWatch log;
    TModule module;
    std::string error;
    if (!module.Load(modulePath, error)) return Fail("cannot load the module: " + error);
    TKVOExports exports;
    if (!exports.Bind(module, error)) return Fail(modulePath + " lacks the exports " + error);

    const std::unique_ptr<TProgress> progress = MakeProgress(stdout, IsTerminal(stdout));
    const TRunResult result = RunNightAudit(module, exports, audit, log, *progress);
    const int status = Report(result, log, audit.ExportFolder);
    std::fflush(stdout);
    ReleaseAnsiCodePage();
    return status;
}
