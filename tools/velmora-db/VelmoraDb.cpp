// velmora-db: the embedded hotel database tool. "create" makes a database file with the whole schema
// of the catalog (the code the test fixtures use) and loads an optional seed file of T-SQL batches;
// "hash-password" makes the stored form of the installation's master password.
#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "domain/personnel/PersonelKL.h"
#include "export/Startup.h"
#include "platform/os/Clock.h"
#include "platform/os/FileSystem.h"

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
    "         transaction: when one fails, nothing of the seed is kept and FILE is removed again.\n"
    "--replace  an existing FILE is deleted and made anew. Without it an existing FILE is refused and\n"
    "         left as it is.\n"
    "\n"
    "hash-password  reads a password from the first line of standard input (UTF-8) and prints its\n"
    "         salted PBKDF2-HMAC-SHA-256 hash, the value of VELMORA_MASTER_PASSWORD_HASH. The password\n"
    "         is compared without regard to letter case, so the hash is of its capitals. An empty\n"
    "         password is refused.\n"
    "\n"
    "Exit status: 0 done, 1 the database could not be made or seeded, 2 wrong arguments.\n";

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

struct TCreateArgs {
    String File, Seed;
    bool Replace = false;
};

int Create(const TCreateArgs& Args) {
    String seed;
    bool hasSeed = !Args.Seed.empty();
    if (hasSeed) seed = ReadSeed(Args.Seed);  // before anything is touched
    EmbeddedSchema::CreateDatabaseFile(Args.File, *VelmoraDef, Args.Replace);
    if (hasSeed) {
        try {
            auto session = EmbeddedSchema::OpenDatabase(Args.File, false);
            EmbeddedSchema::LoadSeed(*session, seed, Args.Seed);
            session->Close();
        } catch (...) {
            for (const char16_t* suffix : {u"", u"-wal", u"-shm"}) DeleteFile(Args.File + suffix);
            throw;
        }
    }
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
    if (!create.Seed.empty() && !FileExists(create.Seed)) {
        std::fprintf(stderr, "velmora-db: the seed file %s does not exist\n", U8(create.Seed).c_str());
        return 1;
    }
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
