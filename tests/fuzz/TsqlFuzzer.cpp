// Fuzzing of the T-SQL translator and what it makes: any text translated as a batch and as one
// statement, then run on an embedded database (a few small tables made once per process) inside a
// transaction that is rolled back.
#include "FuzzInput.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/db/sqlite/TsqlTranslator.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

TSqliteBackend* Db = nullptr;
std::string File;
int RunsSinceMade = 0;

void MakeDatabase() {
    if (Db) {
        Db->Close();
        delete Db;
        std::remove(File.c_str());
    }
    if (File.empty()) {
        const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        File = folder + "/kvo-tsql-" + std::to_string(getpid()) + ".db";
        std::atexit([] {
            if (Db) Db->Close();
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((File + suffix).c_str());
        });
    }
    std::remove(File.c_str());
    Db = new TSqliteBackend();
    Db->Open({{u"Database", Utf8ToString(File)}, {u"Create", u"1"}});
    Db->Execute(u"CREATE TABLE dbo.Customer (CustomerNumber int NOT NULL PRIMARY KEY, Name1 varchar(40) NULL, "
                u"Amount money NULL, Birthday datetime NULL, Active bit NOT NULL DEFAULT 1)");
    Db->Execute(u"INSERT INTO Customer (CustomerNumber, Name1, Amount, Birthday) VALUES (1, 'Müller', 10.5, "
                u"'2014-12-31 07:00:00.000'), (2, 'meier  ', NULL, NULL), (3, NULL, -3, '1900-01-01')");
    Db->Execute(u"CREATE TABLE T (A int NULL, B varchar(10) NULL, C float NULL, D datetime NULL)");
    Db->Execute(u"INSERT INTO T (A, B, C, D) VALUES (1, 'x', 1.5, GETDATE()), (NULL, NULL, NULL, NULL)");
    RunsSinceMade = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // The database is made again now and then: a batch may commit what it changed.
    if (!Db || ++RunsSinceMade >= 2000) MakeDatabase();
    TFuzzInput In(Data, Size);
    const uint8_t How = In.Byte();
    const String Sql = How & 1 ? In.RestUtf16() : In.Rest();
    try {
        (void)TranslateTsqlStatement(Sql);
    } catch (const Exception&) {
    }
    try {
        (void)TranslateTsql(Sql);
    } catch (const Exception&) {
        return 0;  // refused by name: nothing is run
    }
    try {
        Db->StartTransaction();
        Db->Execute(Sql);
    } catch (const Exception&) {
        // The database's own error, passed on as the backend's.
    }
    try {
        for (int I = 0; I < 64 && Db->InTransaction(); ++I) Db->Rollback();
        if (Db->InTransaction()) MakeDatabase();
    } catch (const Exception&) {
        MakeDatabase();
    }
    return 0;
}
