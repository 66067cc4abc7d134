// Fuzzing of the connection parameters: any bytes as the UserId.Sys file, read for each kind of
// session pool, and any text as a connection string's Name=Value list.
#include "FuzzInput.h"
#include "database/DbUser.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string Folder;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Folder.empty()) {
        std::string name = access("/dev/shm", W_OK) == 0 ? "/dev/shm/kvo-params-XXXXXX" : "/tmp/kvo-params-XXXXXX";
        if (!mkdtemp(name.data())) std::abort();
        Folder = name;
        std::atexit([] {
            std::remove((Folder + "/UserId.Sys").c_str());
            rmdir(Folder.c_str());
        });
    }
    TFuzzInput In(Data, Size);
    const uint8_t How = In.Byte();
    TDbUserCollection Users;
    if (How & 1) {
        // A connection string, as the hosts pass one.
        TStringList Params;
        Params.SetDelimiter(u';');
        Params.SetStrictDelimiter(How & 2);
        try {
            Params.SetDelimitedText(In.Rest());
            Users.Sync(Params);
            if (TDbUser* User = Users.GetCurrentDbUser()) {
                (void)User->GetServerName();
                (void)User->GetDatabaseName();
            }
        } catch (const Exception&) {
        }
        return 0;
    }
    const std::string File = Folder + "/UserId.Sys";
    const std::string_view Bytes = In.RestBytes();
    if (FILE* F = std::fopen(File.c_str(), "wb")) {
        std::fwrite(Bytes.data(), 1, Bytes.size(), F);
        std::fclose(F);
    }
    try {
        auto* User =
            new TDbUserSys(&Users, Utf8ToString(File), static_cast<TPoolType>((How >> 1) % 5));  // owned by Users
        (void)User->GetServerName();
        (void)User->GetDatabaseName();
        (void)User->GetParams().GetCommaText();
    } catch (const Exception&) {
        // A file without what a session needs, named as such.
    }
    return 0;
}
