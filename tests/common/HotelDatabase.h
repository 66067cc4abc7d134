// A fresh embedded hotel database for one test: the catalog's whole schema (made by the same code as
// the velmora-db tool) in a file of the test's temporary folder, with one open session on it.
#pragma once

#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "common/TargetSkips.h"
#include "common/TempFolder.h"

#include <memory>

class HotelDatabaseTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        SKIP_WITHOUT_EMBEDDED_DATABASE();
        DatabaseFile = Root() + u"/hotel.db";
        EmbeddedSchema::CreateDatabaseFile(DatabaseFile, *VelmoraDef, false);
        Session = EmbeddedSchema::OpenDatabase(DatabaseFile, false);
    }
    void TearDown() override {
        if (Session) Session->Close();
        Session.reset();
        TempFolderTest::TearDown();
    }
    // The first value of the first row of a statement's first result set.
    Variant One(StringView Sql, const std::vector<Variant>& Params = {}) {
        return Session->Execute(Sql, Params).Sets.at(0).Rows.at(0).at(0);
    }

    String DatabaseFile;
    std::unique_ptr<TDbBackend> Session;
};
