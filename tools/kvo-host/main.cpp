// kvo-host: runs a night-audit batch through the KVOCompact module, loaded at run time as the suite
// loads it, and says where the export files are. Exit status 0 when every export was done, 1 when any
// returned false, 2 when the batch, the options or the module cannot be used.
#include "HostSystem.h"
#include "NightAudit.h"
#include "NightAuditRun.h"
#include "Progress.h"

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

Every export that returns false is reported with the module's daily-log line (Logs/ under the current
folder). Progress is a bar on a terminal and plain lines otherwise. Exit status: 0 all exports done,
1 an export failed, 2 unusable options, batch or module.

)";

int Fail(const std::string& Message) {
    std::fprintf(stderr, "kvo-host: %s\n", Message.c_str());
    return 2;
}

std::string DisplayPath(const String& Name) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(NativePath(Name), ec);
    if (ec) p = NativePath(Name);
    const std::u8string u = p.lexically_normal().u8string();
    return std::string(u.begin(), u.end());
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
    TModule module;
    std::string error;
    if (!module.Load(modulePath, error)) return Fail("cannot load the module: " + error);
    TKVOExports exports;
    if (!exports.Bind(module, error)) return Fail(modulePath + " lacks the exports " + error);

    const std::unique_ptr<TProgress> progress = MakeProgress(stdout, IsTerminal(stdout));
    const TRunResult result = RunNightAudit(exports, audit, *progress);
    module.Unload();

    std::printf("Export files:\n");
    for (const String& f : result.Files) std::printf("  %s\n", DisplayPath(f).c_str());
    if (result.Failed)
        std::printf("%d export%s failed; see above and the daily log.\n", result.Failed, result.Failed == 1 ? "" : "s");
    else std::printf("All exports done.\n");
    std::fflush(stdout);
    ReleaseAnsiCodePage();
    return result.Failed ? 1 : 0;
}
