// A fresh embedded hotel database (the catalog's whole schema) for one domain test, with the session
// pool connected to it through the test backend that can drop a session's connection. The domain
// classes reach it through their default and named sessions as they would reach the hotel database;
// the test reads and seeds it through a session of its own.
#pragma once

#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "common/TempFolder.h"
#include "database/PoolableState.h"
#include "database/SessionFixture.h"

#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

// The catalog's schema is made once per test program into a template file that each test copies:
// making 317 tables for every test would cost seconds each.
inline const std::filesystem::path& DomainTemplateDatabase() {
    struct TTemplate {
        std::filesystem::path Folder, File;
        TTemplate() {
            Folder = std::filesystem::temp_directory_path() / ("velmora-domain-template-" + std::to_string(::getpid()));
            std::filesystem::remove_all(Folder);
            std::filesystem::create_directories(Folder);
            File = Folder / "hotel.db";
            EmbeddedSchema::CreateDatabaseFile(Utf8ToString(File.string()), *VelmoraDef, false);
        }
        ~TTemplate() {
            std::error_code ec;
            std::filesystem::remove_all(Folder, ec);
        }
    };
    static TTemplate made;
    return made.File;
}

class DomainTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        SKIP_WITHOUT_EMBEDDED_DATABASE();
        RegisterDbBackend(u"TestSQLite", [] { return std::make_unique<sessions::TWrapBackend>(); });
        File = Root() + u"/hotel.db";
        std::filesystem::copy_file(DomainTemplateDatabase(), std::filesystem::path(U8(File)));
        Db = EmbeddedSchema::OpenDatabase(File, false);
        sessions::Probe() = sessions::TProbe();
        GetStateCollection()->Clear();
        GetStateCollection()->Init(ptNormal, String(), ConnectionString());
    }
    void TearDown() override {
        GetStateCollection()->Clear();
        if (Db) Db->Close();
        Db.reset();
        TempFolderTest::TearDown();
    }
    String ConnectionString() const { return u"HostName=localhost;Database=" + File + u";Backend=TestSQLite"; }

    // Runs a statement on the test's own session (plain SQLite, positional ? parameters).
    TDbResult Exec(StringView Sql, const std::vector<Variant>& Params = {}) { return Db->Execute(Sql, Params); }
    // The first value of the first row of a statement's first result set.
    Variant One(StringView Sql, const std::vector<Variant>& Params = {}) {
        return Exec(Sql, Params).Sets.at(0).Rows.at(0).at(0);
    }
    int Count(StringView Table) { return One(u"SELECT COUNT(*) FROM " + String(Table)).AsInteger(); }
    // The wrapped backend under a session, to drop its connection or read what it was sent.
    static sessions::TWrapBackend& BackendOf(TXState* State) {
        return dynamic_cast<sessions::TWrapBackend&>(State->GetSQLConnection()->Backend());
    }

    String File;
    std::unique_ptr<TDbBackend> Db;
};
