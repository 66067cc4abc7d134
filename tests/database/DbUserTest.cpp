/*
 * Feeds small UserId.Sys texts to TDbUserSys and checks what becomes of them: the connection
 * parameters, the refusals with their exact wording, and the file chosen when no path is given. A
 * TDbUserSys enters itself in the TDbUserCollection passed to its constructor, so a test reads the
 * outcome from the collection's current user, count and index as well as from the new object. The
 * fixture gives every test an empty folder, in which Write replaces one and the same file. Tests
 * that pass an empty path must first point VELMORA_HOME at a folder, since the search depends on
 * the process environment.
 */
#include "database/DbUser.h"
#include "database/RecordingLogger.h"
#include "foundation/SystemTL.h"
#include "platform/os/System.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class DbUser : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Within one process the name repeats, which works because TearDown removes the folder
        // after each test.
        Dir = fs::temp_directory_path() / ("velmora-dbuser-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
    String Write(const std::string& Text) {
        const fs::path p = Dir / "UserId.Sys";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the returned path can be opened by a reader. Opening it truncates the file, so a
        // second call replaces the text.
        std::ofstream(p) << Text;
        return Utf8ToString(p.string());
    }
    fs::path Dir;
};

TEST_F(DbUser, ReadsServerAndDatabaseByPoolTypeWithDefaults) {
    const String path = Write("[Database]\nServerName=[SRV01]\nDatabaseName=Hotel\nIntDatabaseName=HotelInt\n");
    OsSystem::SetEnv(u"VELMORA_DB_PASSWORD", u"from-setting");
    TDbUserCollection users;
    // The constructor itself registers the user and makes it current; no separate call to the
    // collection is needed.
    auto* u = new TDbUserSys(&users, path, ptNormal);
    EXPECT_EQ(users.GetCurrentDbUser(), u);
    // The brackets are dropped by GetServerName alone: the HostName parameter below still holds
    // [SRV01] as written in the file.
    EXPECT_EQ(u->GetServerName(), u"SRV01");
    EXPECT_EQ(u->GetDatabaseName(), u"Hotel");
    EXPECT_EQ(u->GetParams().GetValues(u"HostName"), u"[SRV01]");
    // The file has no user or password: the name falls back to a default and the password comes
    // from the environment variable set above.
    EXPECT_EQ(u->GetParams().GetValues(u"User_Name"), u"SYSDBA");
    EXPECT_EQ(u->GetParams().GetValues(u"Password"), u"from-setting");
    // The sections keep what the file said, including the key that ptNormal did not use.
    EXPECT_EQ(u->GetSections()->ReadString(u"Database", u"IntDatabaseName", u""), u"HotelInt");
    // The same file read with ptInterface takes IntDatabaseName in place of DatabaseName. The
    // newest user becomes current, hence index 1, counted from 0.
    auto* i = new TDbUserSys(&users, path, ptInterface);
    EXPECT_EQ(i->GetDatabaseName(), u"HotelInt");
    EXPECT_EQ(users.GetIndex(), 1);
}

TEST_F(DbUser, TheFileGivenOrFoundIsLoggedWhenALoggerIsSet) {
    const String path = Write("[Database]\nServerName=SRV01\nDatabaseName=Hotel\nIntDatabaseName=HotelInt\n");
    TDbUserCollection users;
    new TDbUserSys(&users, path, ptNormal);  // no logger: nothing to write to
    TRecordingLogger logger;
    SetFileLogger(&logger);
    new TDbUserSys(&users, path, ptInterface);
    // Taken out before the assertions, because a failing ASSERT leaves the function at once and
    // the global pointer would then outlive the local logger.
    SetFileLogger(nullptr);
    ASSERT_EQ(logger.Entries.size(), 1u);
    const auto& e = logger.Entries[0];
    EXPECT_EQ(e.Type, letInfo);
    EXPECT_EQ(e.Text, u"TDbUserSys.Create.GetDbUserFilePath");
    EXPECT_EQ(e.Names, (std::vector<String>{u"DbUserFileName", u"PoolType"}));
    // The pool type is logged as its number, 1 for ptInterface. The single entry belongs to the
    // second user, the one created while the logger was set.
    EXPECT_EQ(e.Values, (std::vector<String>{path, u"1"}));
}

TEST_F(DbUser, AFailedReadLeavesTheFormerUserCurrent) {
    const String path = Write("[Database]\nServerName=SRV01\nDatabaseName=Hotel\n");
    TDbUserCollection users;
    try {
        // The file has DatabaseName but no IntDatabaseName, and ptInterface does not fall back
        // from one to the other, so the message ends in an empty Database.
        new TDbUserSys(&users, path, ptInterface);
        FAIL();
    } catch (const EVelmoraException& e) {
        EXPECT_EQ(e.Message(),
                  u"TDbUserSys.Create: Required UserId.Sys information is missing!\r(HostName=SRV01; Database=)");
    }
    // The failed constructor leaves no half-made entry behind: the count is 0 and the index is
    // back at -1, the value for no current user.
    EXPECT_EQ(users.Count(), 0);
    EXPECT_EQ(users.GetIndex(), -1);
    EXPECT_EQ(users.GetCurrentDbUser(), nullptr);
    // The next attempt reads again.
    auto* u = new TDbUserSys(&users, path, ptNormal);
    EXPECT_EQ(users.GetCurrentDbUser(), u);
    EXPECT_THROW(new TDbUserSys(&users, Utf8ToString((Dir / "missing.sys").string()), ptNormal), EVelmoraException);
    EXPECT_EQ(users.GetCurrentDbUser(), u);
}

TEST_F(DbUser, TheEmbeddedDatabaseFileIsRelativeToUserIdSys) {
    // No ServerName is given: the embedded database needs only a file, whose relative name is
    // resolved against the folder of UserId.Sys and not against the working directory.
    const String path = Write("[Database]\nBackend=SQLite\nDatabaseName=hotel.db\n");
    TDbUserCollection users;
    auto* u = new TDbUserSys(&users, path, ptNormal);
    EXPECT_EQ(u->GetParams().GetValues(u"Backend"), u"SQLite");
    EXPECT_EQ(u->GetDatabaseName(), Utf8ToString((Dir / "hotel.db").string()));
}

// Backend is the embedded database's name in any letter case, or none for SQL Server through ODBC. Any
// other value, a comment written after the value included, is refused with the value and the file.
TEST_F(DbUser, AnUnknownBackendIsRefusedNamingTheValueAndTheFile) {
    struct Case {
        const char* Line;
        const char16_t* Backend;  // the parameter the user gets; nullptr: the file is refused
        const char16_t* Value;    // the value the refusal names
    };
    const Case cases[] = {
        {"", u"", nullptr},
        {"Backend=\n", u"", nullptr},
        {"Backend=SQLite\n", u"SQLite", nullptr},
        {"Backend=sqlite\n", u"SQLite", nullptr},
        {"Backend=SQLite            ; optional: the embedded database\n", nullptr,
         u"SQLite            ; optional: the embedded database"},
        {"Backend=MSSQL\n", nullptr, u"MSSQL"},
        {"Backend=ODBC\n", nullptr, u"ODBC"},
    };
    for (const auto& c : cases) {
        const String path = Write(std::string("[Database]\nServerName=SRV01\nDatabaseName=hotel.db\n") + c.Line);
        // A fresh collection for each case, so the check for no current user at the end of the
        // loop cannot be met or spoilt by an earlier case.
        TDbUserCollection users;
        if (c.Backend) {
            auto* u = new TDbUserSys(&users, path, ptNormal);
            EXPECT_EQ(u->GetParams().GetValues(u"Backend"), c.Backend) << c.Line;
            continue;
        }
        try {
            new TDbUserSys(&users, path, ptNormal);
            ADD_FAILURE() << "no error for " << c.Line;
        } catch (const EVelmoraException& e) {
            EXPECT_EQ(e.Message(), u"TDbUserSys.Create: Unknown Backend '" + String(c.Value) + u"' in " + path +
                                       u" (SQLite for the embedded database, none for SQL Server through ODBC; a "
                                       u"comment goes on a line of its own)");
        }
        EXPECT_EQ(users.GetCurrentDbUser(), nullptr) << c.Line;
    }
}

// A UserId.Sys copied from a Windows installation has its name in any letter case; it is found in the
// four places as Windows finds it, the name as spelt here first.
TEST_F(DbUser, UserIdSysIsFoundInAnyLetterCase) {
    OsSystem::SetEnv(u"VELMORA_HOME", Utf8ToString(Dir.string()));
    // Each file names itself as its database, so the database name that comes back tells which
    // file was read.
    auto put = [&](const std::string& Name) {
        std::ofstream(Dir / Name) << "[Database]\nServerName=SRV01\nDatabaseName=" << Name << "\n";
    };
    auto found = [&] {
        TDbUserCollection users;
        return (new TDbUserSys(&users, String(), ptNormal))->GetDatabaseName();
    };
    for (const char* name : {"UserID.sys", "userid.sys", "USERID.SYS"}) {
        put(name);
        EXPECT_EQ(found(), Utf8ToString(name));
        // Removed so that the next spelling is the only candidate in the folder.
        fs::remove(Dir / name);
    }
    // Where names differ by letter case alone (not on Windows): of two files the one spelt as here comes
    // first, and a folder of that name is no file.
    put("USERID.SYS");
    put("UserId.Sys");
    // Two entries mean that the file system tells the spellings apart. Where it does not, the
    // second put rewrote the first file, the count is 1 and this part does not apply.
    if (std::distance(fs::directory_iterator(Dir), fs::directory_iterator()) == 2) {
        EXPECT_EQ(found(), u"UserId.Sys");
        fs::remove(Dir / "UserId.Sys");
        fs::remove(Dir / "USERID.SYS");
        fs::create_directory(Dir / "USERID.SYS");  // before the file in the order of names
        put("userid.sys");
        EXPECT_EQ(found(), u"userid.sys");
    }
}

TEST_F(DbUser, SyncFindsOrAddsTheUserWithTheseParameters) {
    TDbUserCollection users;
    TStringList a, c;
    a.SetText(u"HostName=A\r\nDatabase=B");
    c.SetText(u"HostName=C\r\nDatabase=D");
    // Sync returns the index of the user: A/B is added as 0, C/D as 1, and A/B is then found again
    // at 0 with the count still 2.
    EXPECT_EQ(users.Sync(a), 0);
    EXPECT_EQ(users.Sync(c), 1);
    EXPECT_EQ(users.Sync(a), 0);
    EXPECT_EQ(users.Count(), 2);
    TStringList none;
    // An empty list gives index 0 and adds nothing, which the index 2 of the next new user
    // confirms.
    EXPECT_EQ(users.Sync(none), 0);
    TStringList lower;
    lower.SetText(u"HostName=a");
    EXPECT_EQ(users.Sync(lower), 2);  // values compare exactly
}

TEST_F(DbUser, NoFileInAnyPlaceFails) {
    // This folder is never created, so VELMORA_HOME contributes a candidate path but no file.
    OsSystem::SetEnv(u"VELMORA_HOME", Utf8ToString((Dir / "none").string()));
    TDbUserCollection users;
    try {
        new TDbUserSys(&users, String(), ptNormal);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(
            e.Message(),
            u"TDbUserSys.Create.GetDbUserFilePath: UserID.sys file not found in folder, parent folder or 'VELMORA_HOME' Env var!");
    }
    // The VELMORA_HOME place comes last in the search, and it is listed even though its folder
    // does not exist.
    EXPECT_EQ(TDbUserSys::CandidatePaths().back(), Utf8ToString((Dir / "none" / "UserId.Sys").string()));
}

}  // namespace
