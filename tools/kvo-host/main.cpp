// kvo-host: runs a night-audit batch through the KVOCompact module, loaded at run time as the suite
// loads it, and says which export files are whole and which are not. Exit status 0 when every export
// was done and the module wrote nothing to its daily log, 1 when an export returned false, 2 when the
// batch, the options or the module cannot be used, 3 when every export returned true but the module
// wrote to its daily log during the run.
#include "EarlierFiles.h"
#include "HostFiles.h"
#include "HostSystem.h"
#include "NightAudit.h"
#include "NightAuditRun.h"
#include "Progress.h"

#include "platform/os/Paths.h"
#include "platform/os/System.h"
#include "platform/text/AnsiCodePage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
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

The daily log must be writable: when no file can be made in Logs/ under the current folder (or Logs/
itself), kvo-host exports nothing and ends with status 2, since no failure of the run could be logged.
Export files of an earlier run of the same ExportDate are kept aside while the run goes on (renamed to
"<name>.kvo-host-kept" in the export folder): a run that ends with status 0 removes them, any other run
puts them back as they were in place of what it wrote. A kept file left by a run that did not end (the
process was killed) stops the next run until it is put back or removed.

Exit status:
  0  every export done, and the module wrote nothing to its daily log
  1  an export failed (returned false)
  2  unusable options, batch, module or daily log; nothing was exported
  3  every export returned true, but the module wrote to its daily log during the run (its lines
     are shown), or the daily log could not be written by the end of the run

)";

// The exit statuses, as --help gives them.
enum TExitStatus { esDone = 0, esExportFailed = 1, esUnusable = 2, esDailyLogWritten = 3 };

int Fail(const std::string& Message) {
    std::fprintf(stderr, "kvo-host: %s\n", Message.c_str());
    return esUnusable;
}

// The names of the exports that failed, the first few of them when there are many.
std::string FailedNames(const std::vector<std::string>& Failed) {
    constexpr size_t Shown = 5;
    std::string names;
    for (size_t i = 0; i < Failed.size() && i < Shown; ++i) names += (i ? ", " : "") + Failed[i];
    if (Failed.size() > Shown) names += " and " + std::to_string(Failed.size() - Shown) + " more";
    return names;
}

// Where the module looks for UserId.Sys, in its order, for the report of a run in which it found none:
// the module's own line names no folder.
std::string UserSysFolders(const std::string& ModulePath) {
    const std::filesystem::path host = NativePath(Utf8ToString(ProgramPath())).parent_path();
    std::error_code ec;
    const std::filesystem::path module = std::filesystem::absolute(NativePath(Utf8ToString(ModulePath)), ec);
    const std::optional<String> home = OsSystem::GetEnv(u"VELMORA_HOME");
    const std::string homeText = home ? DisplayPath(home->empty() ? String(1, PathDelim) : *home) + " (VELMORA_HOME)"
                                      : DisplayPath(String(1, PathDelim)) + " (VELMORA_HOME is not set)";
    return DisplayPath(LibraryPath(host)) + " (beside kvo-host), " + DisplayPath(LibraryPath(module.parent_path())) +
           " (beside the module), " + DisplayPath(LibraryPath(host.parent_path())) + " (the parent folder), " +
           homeText;
}

bool AnyLineHolds(const std::vector<std::string>& Lines, const char* Text) {
    for (const std::string& l : Lines)
        if (l.find(Text) != std::string::npos) return true;
    return false;
}

// What kvo-host knows beside the run's result, for the report.
struct TRunContext {
    String ExportFolder;
    std::string ModulePath;
    std::string LogProblem;          // why the daily log could not be written at the end of the run, if it could not
    std::vector<std::string> Notes;  // what became of the earlier files of the date
};

// The exit status of a run: the worst of what happened.
int StatusOf(const TRunResult& Result, const TRunContext& Context) {
    if (!Result.FailedExports.empty()) return esExportFailed;
    if (Result.LogLines || !Context.LogProblem.empty()) return esDailyLogWritten;
    return esDone;
}

// Says which export files are whole and which are not, and why the run did not go well when it did not.
void Report(const TRunResult& Result, const TDailyLogWatch& Log, const TRunContext& Context, int Status) {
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
    const bool logLost = !Context.LogProblem.empty();
    if (!list(TFileState::Whole, logLost ? "Export files made while the module's daily log could not be written "
                                           "(a line it wrote there is lost):"
                                         : "Export files:"))
        std::printf("Export files: none is whole\n");
    list(TFileState::Logged, "Export files made while the module wrote to its daily log (see its lines above):");
    list(TFileState::Incomplete, "Export files that are incomplete (an export that writes them failed):");
    list(TFileState::NotWritten, "Export files not written by this run:");
    list(TFileState::PutBack, "Export files of an earlier run of this date, put back as they were before this run:");
    for (const std::string& note : Context.Notes) std::printf("%s\n", note.c_str());
    std::string logs;
    for (const String& f : Log.WrittenFiles()) logs += (logs.empty() ? "" : ", ") + DisplayPath(f);
    if (AnyLineHolds(Result.LogText, "UserID.sys file not found"))
        std::printf("The module found no UserId.Sys; it looked in %s.\n", UserSysFolders(Context.ModulePath).c_str());
    if (logLost)
        std::printf("The module's daily log %s could not be written at the end of the run: %s.\n",
                    DisplayPath(Log.Folder()).c_str(), Context.LogProblem.c_str());
    if (Status == esExportFailed) {
        const std::string why = FolderWriteProblem(Context.ExportFolder);
        if (!why.empty())
            std::printf("The export folder %s cannot be written: %s.\n", DisplayPath(Context.ExportFolder).c_str(),
                        why.c_str());
        const size_t failed = Result.FailedExports.size();
        std::printf("%zu export%s failed: %s; see above and the daily log%s.\n", failed, failed == 1 ? "" : "s",
                    FailedNames(Result.FailedExports).c_str(),
                    logs.empty() ? " (no line written)" : (" " + logs).c_str());
    } else if (Status == esDailyLogWritten && Result.LogLines) {
        std::printf("Every export returned true, but the module wrote %zu line%s to its daily log %s during the run; "
                    "see above.\n",
                    Result.LogLines, Result.LogLines == 1 ? "" : "s", logs.c_str());
    } else if (Status == esDone) {
        std::printf("All exports done.\n");
    }
}

// The earlier files of the date: removed when the run ended whole, else put back in place of this run's
// files; the report's states follow, and a line says which was done.
std::vector<std::string> SettleEarlierFiles(TEarlierFiles& Earlier, int Status, TRunResult& Result) {
    std::vector<std::string> notes;
    if (Earlier.Kept().empty()) return notes;
    if (Status == esDone) {
        Earlier.Discard();
        notes.push_back("This run's export files replaced those of an earlier run of this date.");
        return notes;
    }
    std::vector<String> stuck;
    const std::vector<String> back = Earlier.PutBack(stuck);
    for (TExportFile& f : Result.Files)
        if (std::find(back.begin(), back.end(), f.Name) != back.end()) f.State = TFileState::PutBack;
    if (!back.empty())
        notes.push_back("The run did not end whole: the export files of an earlier run of this date, kept aside "
                        "while it ran, were put back in place of this run's.");
    for (const String& name : stuck)
        notes.push_back("The earlier file kept aside as " + DisplayPath(name) +
                        " could not be put back; it is there under that name.");
    return notes;
}

// The export folder as given, or why it cannot be used: blank, or either of the record's two limits
// (the characters the ANSI code page can write, and 255 bytes in that code page).
std::string ExportFolderError(const String& Folder) {
    try {
        CheckExportFolder(Folder);
        return std::string();
    } catch (const EBatchError& e) {
        return e.what();
    }
}

std::string ReadBatch(const std::string& BatchPath) {
    const std::filesystem::path path = NativePath(Utf8ToString(BatchPath));
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw EBatchError("a folder, not a batch file (a JSON object; see --help)");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EBatchError(std::filesystem::exists(path, ec) ? "cannot be read" : "no such file");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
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
    if (haveOut) {
        const std::string why = ExportFolderError(Utf8ToString(outFolder));
        if (!why.empty()) return Fail("--out: " + why);
    }

    TNightAudit audit;
    try {
        audit = ReadNightAudit(ReadBatch(batchPath));
        if (haveOut) audit.ExportFolder = Utf8ToString(outFolder);
        else if (const std::string why = ExportFolderError(audit.ExportFolder); !why.empty())
            throw EBatchError("ExportFolder: " + why);
    } catch (const EBatchError& e) {
        return Fail(batchPath + ": " + e.what());
    }

    if (modulePath.empty()) {
        const std::u8string dir = NativePath(Utf8ToString(ProgramPath())).parent_path().u8string();
        modulePath = std::string(dir.begin(), dir.end()) + "/" + DefaultModuleName();
    }
    // Begun before the load: whatever the module logs from then on is a line of this run.
    TDailyLogWatch log;
    // A run whose failures the module cannot log is not begun: nothing would say what went wrong.
    if (const std::string why = log.WriteProblem(); !why.empty())
        return Fail("the module's daily log " + DisplayPath(log.Folder()) + " cannot be written: " + why +
                    "; nothing was exported (run kvo-host from a folder where it can write Logs)");
    TEarlierFiles earlier;
    if (const std::string why = earlier.KeepAside(ExportFileNames(audit)); !why.empty())
        return Fail(why + "; nothing was exported");
    TModule module;
    std::string error;
    const auto unusable = [&](const std::string& Message) {
        std::vector<String> stuck;
        earlier.PutBack(stuck);
        return Fail(Message);
    };
    if (!module.Load(modulePath, error)) return unusable("cannot load the module: " + error);
    TKVOExports exports;
    if (!exports.Bind(module, error)) return unusable(modulePath + " lacks the exports " + error);

    const std::unique_ptr<TProgress> progress = MakeProgress(stdout, IsTerminal(stdout));
    TRunResult result = RunNightAudit(module, exports, audit, log, *progress);
    TRunContext context{audit.ExportFolder, modulePath, log.WriteProblem(), {}};
    const int status = StatusOf(result, context);
    context.Notes = SettleEarlierFiles(earlier, status, result);
    Report(result, log, context, status);
    std::fflush(stdout);
    ReleaseAnsiCodePage();
    return status;
}
