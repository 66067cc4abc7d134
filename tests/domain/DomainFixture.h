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

#include <memory>
#include <vector>

class DomainTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        RegisterDbBackend(u"TestSQLite", [] { return std::make_unique<sessions::TWrapBackend>(); });
        File = Root() + u"/hotel.db";
        EmbeddedSchema::CreateDatabaseFile(File, *VelmoraDef, false);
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
