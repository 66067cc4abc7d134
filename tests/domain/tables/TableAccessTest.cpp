// The generated per-table classes: each property reads and writes the column the catalog names, with
// the typed access of its type, on the closed query's values and on the open query's current row.
#include "domain/DomainFixture.h"
#include "domain/tables/BasePersonelFX.h"
#include "domain/tables/BaseTerminalsFX.h"

#include <gtest/gtest.h>

namespace {

class TableAccessTest : public DomainTest {};

TEST_F(TableAccessTest, TheBaseQueryIsBoundToItsTableAndNamedAfterItsClass) {
    TBaseTerminalsFX q(nullptr);
    ASSERT_NE(q.GetTableDef(), nullptr);
    EXPECT_EQ(q.GetTableDef()->GetTableName(), u"Terminals");
    EXPECT_EQ(q.GetName(), u"BaseTerminalsFX");
    ASSERT_NE(q.Properties, nullptr);
}

TEST_F(TableAccessTest, AClosedQueryKeepsWhatThePropertiesWriteUnderTheCatalogsColumnNames) {
    TBasePersonelFX q(nullptr);
    q.Properties->SetUserIDCode(u"ANNA");
    q.Properties->SetUserGroup(3);
    q.Properties->SetInPlannerSystem(true);
    EXPECT_EQ(q.GetAsString(VelmoraDef->Personel()->UserIDCode()), u"ANNA");
    EXPECT_EQ(q.GetAsInteger(VelmoraDef->Personel()->UserGroup()), 3);
    EXPECT_TRUE(q.Properties->GetInPlannerSystem());
    EXPECT_EQ(q.Properties->GetUserIDCode(), u"ANNA");
}

TEST_F(TableAccessTest, AnOpenQueryReadsTheCurrentRowThroughTheProperties) {
    Exec(u"INSERT INTO Terminals (Name, NightAuditRunning, TerminateOnce, FK_CashBox) VALUES ('KASSA1', 1, 0, 4)");
    TBaseTerminalsFX q(nullptr);
    q.Open();
    ASSERT_FALSE(q.GetDataSet()->Eof());
    EXPECT_EQ(q.Properties->GetName(), u"KASSA1");
    EXPECT_TRUE(q.Properties->GetNightAuditRunning());
    EXPECT_FALSE(q.Properties->GetTerminateOnce());
    EXPECT_EQ(q.Properties->GetFK_CashBox(), 4);
    EXPECT_GT(q.Properties->GetTerminalNumber(), 0);
}

}  // namespace
