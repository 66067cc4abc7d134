// velmora-db: the embedded hotel database tool. "create" makes a database file with the whole schema
// of the catalog (the code the test fixtures use) and loads an optional seed file of T-SQL batches;
// "hash-password" makes the stored form of the installation's master password.
#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "domain/personnel/PersonelKL.h"
#include "export/Startup.h"
#include "platform/os/Clock.h"
#include "platform/os/FileOps.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"
#include "platform/os/System.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kHelp =
    "Usage:\n"
    "  velmora-db create FILE [--seed SEEDFILE] [--replace]\n"
    "  velmora-db hash-password\n"
    "  velmora-db --help\n"
    "\n"
    "create   makes the embedded hotel database FILE: every table of the schema catalog with its\n"
    "         columns, primary key and identity column, texts compared without regard to letter case\n"
    "         or trailing blanks, and the tables Country and CountryCurrencyXTab.\n"
    "--seed   then runs SEEDFILE, a UTF-8 text of T-SQL statements (INSERT ... VALUES ...), as the\n"
    "         library sends them; a line that holds only GO ends a batch. All batches run in one\n"
    "         transaction: when one fails, no database is made. A seed with no statement (empty, or\n"
    "         only blank lines, GO and \"--\" comments) is refused, as is a folder given as FILE or SEEDFILE.\n"
    "--replace  an existing FILE is replaced. Without it an existing FILE is refused and left as it is.\n"
    "         The database is made and seeded beside FILE, in FILE.new-XXXXXX, and takes FILE's place\n"
    "         only once it is complete: when making or seeding it fails, that file is removed and an\n"
    "         existing FILE is left as it was.\n"
    "\n"
    "hash-password  reads a password from the first line of standard input (UTF-8) and prints its\n"
    "         salted PBKDF2-HMAC-SHA-256 hash, the value of VELMORA_MASTER_PASSWORD_HASH. The password\n"
    "         is compared without regard to letter case, so the hash is of its capitals. An empty\n"
    "         password is refused.\n"
    "\n"
    "Exit status: 0 done; 1 the database could not be made or seeded (an existing FILE is left as it\n"
    "was); 2 wrong arguments.\n";

int Usage(const std::string& Problem) {
    std::fprintf(stderr, "velmora-db: %s\n\n%s", Problem.c_str(), kHelp);
    return 2;
}

// The text of a seed file: UTF-8, a leading byte-order mark dropped.
String ReadSeed(const String& AFileName) {
    std::string bytes = ReadFileBytes(AFileName);
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    return Utf8ToString(bytes);
}

// Whether a seed has anything to run: a line that is neither blank, nor GO, nor a "--" comment.
bool HoldsStatement(const String& Seed) {
    size_t at = 0;
    while (at <= Seed.size()) {
        size_t end = Seed.find(u'\n', at);
        if (end == String::npos) end = Seed.size();
        const String line = Trim(Seed.substr(at, end - at));
        if (!line.empty() && !SameText(line, u"GO") && line.rfind(u"--", 0) != 0) return true;
        at = end + 1;
    }
    return false;
}

struct TCreateArgs {
    String File, Seed;
    bool Replace = false;
};

// Stops a create with its reason; FILE is as it was.
int Refuse(const String& Reason) {
    std::fprintf(stderr, "velmora-db: %s\n", U8(Reason).c_str());
    return 1;
}

// The journals that the embedded database keeps beside a database file while it is open.
void DeleteJournals(const String& AFileName) {
    for (const char16_t* journal : {u"-wal", u"-shm", u"-journal"})
        if (FileExists(AFileName + journal)) DeleteFile(AFileName + journal);
}

void DeleteDatabase(const String& AFileName) {
    if (FileExists(AFileName)) DeleteFile(AFileName);
    DeleteJournals(AFileName);
}

String ExistsAlready(const String& AFileName) {
    return AFileName + u" exists already; it is left as it is (--replace makes it anew)";
}

// Makes the database whole under a name of its own beside FILE (the same folder, so that the rename
// that puts it in place is one step of the file system), then puts it in FILE's place. Until that
// rename an existing FILE is not touched; a failure before it removes the new file.
int Create(const TCreateArgs& Args) {
    String seed;
    bool hasSeed = !Args.Seed.empty();
    if (hasSeed) seed = ReadSeed(Args.Seed);  // before anything is touched
    if (hasSeed && !HoldsStatement(seed))
        return Refuse(u"the seed file " + Args.Seed +
                      u" holds no statement (it is empty, or only blank lines, GO and "
                      u"comments); no database was made");
    if (FileExists(Args.File) && !Args.Replace) return Refuse(ExistsAlready(Args.File));
    uint32_t error = 0;
    const String made =
        OsFiles::CreateUniqueFile(ExtractFileDir(Args.File), ExtractFileName(Args.File) + u".new-", error);
    if (made.empty())
        return Refuse(u"cannot make the new database beside " + Args.File + u": " +
                      OsSystem::SystemErrorMessage(error));
    try {
        EmbeddedSchema::CreateDatabaseFile(made, *VelmoraDef, true);  // in place of the empty file that holds the name
        if (hasSeed) {
            auto session = EmbeddedSchema::OpenDatabase(made, false);
            EmbeddedSchema::LoadSeed(*session, seed, Args.Seed);
            session->Close();
        }
    } catch (...) {
        DeleteDatabase(made);
        throw;
    }
    // Without --replace a FILE that appeared meanwhile is not replaced either.
    if (!(Args.Replace ? RenameFileOver(made, Args.File) : RenameFile(made, Args.File))) {
        const String why = OsSystem::SystemErrorMessage(OsSystem::LastError());
        DeleteDatabase(made);
        if (!Args.Replace && FileExists(Args.File)) return Refuse(ExistsAlready(Args.File));
        return Refuse(u"cannot put the new database in place of " + Args.File + u": " + why);
    }
    // Journals left beside FILE belong to the database it replaced (or to an earlier one of that name);
    // the new database, closed, has none, and would be read with them.
    DeleteJournals(Args.File);
    std::printf("velmora-db: %s created with %d tables%s\n", U8(Args.File).c_str(), VelmoraDef->Count() + 2,
                hasSeed ? " and seeded" : "");
    return 0;
}

int HashPassword() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const String password = Utf8ToString(line);
    std::fill(line.begin(), line.end(), '\0');
    if (password.empty()) {
        std::fprintf(stderr, "velmora-db: no password on standard input\n");
        return 1;
    }
    std::printf("%s\n", U8(MakeMasterPasswordHash(password)).c_str());
    return 0;
}

int Run(const std::vector<std::string>& Args) {
    if (Args.empty()) return Usage("no command given");
    if (Args[0] == "--help" || Args[0] == "-h" || Args[0] == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (Args[0] == "hash-password") {
        if (Args.size() > 1) return Usage("hash-password takes no arguments (the password comes on standard input)");
        return HashPassword();
    }
    if (Args[0] != "create") return Usage("unknown command '" + Args[0] + "'");
    TCreateArgs create;
    for (size_t i = 1; i < Args.size(); ++i) {
        const std::string& a = Args[i];
        if (a == "--seed") {
            if (i + 1 >= Args.size()) return Usage("--seed needs a file name");
            if (!create.Seed.empty()) return Usage("--seed given twice");
            create.Seed = Utf8ToString(Args[++i]);
        } else if (a == "--replace") {
            create.Replace = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option '" + a + "'");
        } else if (create.File.empty()) {
            create.File = Utf8ToString(a);
        } else {
            return Usage("more than one database file given");
        }
    }
    if (create.File.empty()) return Usage("create needs the database file");
    if (DirectoryExists(create.File))
        return Refuse(create.File + u" is a folder; give the name of the database file to make (" + create.File +
                      PathDelim + u"hotel.db, say)");
    if (!create.Seed.empty() && DirectoryExists(create.Seed))
        return Refuse(u"the seed file " + create.Seed + u" is a folder; give the seed file itself");
    if (!create.Seed.empty() && !FileExists(create.Seed))
        return Refuse(u"the seed file " + create.Seed + u" does not exist");
    return Create(create);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Startup::Initialize();
    int result = 1;
    try {
        result = Run(args);
    } catch (const Exception& e) {
        std::fprintf(stderr, "velmora-db: %s\n", U8(e.Message()).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-db: %s\n", e.what());
    }
    // The shut-down's waits are for the host programs of the export module; the tool does not wait.
    TManualClock shutdownClock(Now());
    TClockScope scope(shutdownClock);
    Startup::Finalize();
    return result;
}
