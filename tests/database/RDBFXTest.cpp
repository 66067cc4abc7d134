// The SQL Server schema class: catalogue statement texts, the shared queries and the server version
// (answers the embedded database lacks come from the recording backend), the schema statement
// builders, the guarded execution and its answers, scripts split at GO lines, the scripts applied
// once, and the disconnection of other sessions.
#include "database/RDBFX.h"

#include "database/SessionFixture.h"
#include "platform/db/ClientDataSet.h"

#include <gtest/gtest.h>

namespace sessions {
namespace {

class RDBFX : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ::RDBFX::Finalization();  // no shared query of an earlier test
        ::RDBFX::Initialization();
        Sent();
    }
    void TearDown() override {
        ::RDBFX::Finalization();
        ::RDBFX::Initialization();
        SessionTest::TearDown();
    }
    // The statement a Select built, without the last line break.
    static String Built(TMSSQLRDBFX& Q) {
        Q.CreateSQL();
        String text = Q.GetSQL().GetText();
        if (text.size() >= 2) text.resize(text.size() - 2);
        return text;
    }
    static TDbResultSet OneValue(const Variant& V) { return TDbResultSet{{{u"Value", ftString, 200}}, {{V}}}; }
};

// ---- catalogue statements ------------------------------------------------------------------------

TEST_F(RDBFX, CatalogueStatementsAreWrittenAsTheServerExpectsThem) {
    TMSSQLRDBFX q(nullptr);
    struct Case {
        void (*Select)(TMSSQLRDBFX&);
        const char16_t* Text;
    } cases[] = {
        {[](TMSSQLRDBFX& Q) { Q.SelectTableList(); },
         u"/*TMSSQLRDBFX.SelectTableList*/ SELECT Sysobjects.name as Name,user_name(sysobjects.uid) as Tableowner FROM "
         u"SysObjects WITH (NOLOCK)\r\nWHERE OBJECTPROPERTY(sysobjects.id,'IsUserTable') = 1 and not Sysobjects.name "
         u"LIKE 'dtproperties'\r\n  AND NOT Sysobjects.name LIKE 'zzz%' AND NOT Sysobjects.name = "
         u"'sysdiagrams'\r\nORDER BY Name"},
        // A quote in a name cannot end the quoted text.
        {[](TMSSQLRDBFX& Q) { Q.SelectPkey(u"Guest's"); }, u"exec sp_pkeys 'Guest''s'"},
        {[](TMSSQLRDBFX& Q) { Q.SelectPkey(); }, u"exec sp_pkeys :TableName"},
        {[](TMSSQLRDBFX& Q) { Q.SelectFkey(u"Guest"); }, u"exec sp_fkeys @fktable_name = 'Guest'"},
        {[](TMSSQLRDBFX& Q) { Q.SelectConstraintIsDisabled(u"FK_A"); },
         u"/*TMSSQLRDBFX.SelectConstraintIsDisabled*/ SELECT OBJECTPROPERTY(object_id('FK_A'), 'CnstIsDisabled')"},
        {[](TMSSQLRDBFX& Q) { Q.SelectConstraintIsForReplication(); },
         u"/*TMSSQLRDBFX.ConstraintIsForReplication*/ SELECT OBJECTPROPERTY(object_id(:Name), 'CnstIsNotRepl')"},
        {[](TMSSQLRDBFX& Q) { Q.DeleteConstraintSQL(); },
         u"SELECT COUNT(*) from sysobjects  WITH (NOLOCK) where id = object_id( :Name ) AND (\r\n:ConstraintType =1 and "
         u"OBJECTPROPERTY(id, N'IsPrimaryKey') = 1\r\nOR :ConstraintType =0 and OBJECTPROPERTY(id, N'IsForeignKey') = "
         u"1\r\nOR :ConstraintType =2 and OBJECTPROPERTY(id, N'IsDefaultCnst') = 1\r\n)"},
        {[](TMSSQLRDBFX& Q) { Q.SelectDefaultConstraint(u"Guest"); },
         u"/*TMSSQLRDBFX.SelectDefaultConstraint*/ SELECT INFORMATION_SCHEMA.COLUMNS.column_default,\r\n"
         u"INFORMATION_SCHEMA.COLUMNS.column_name,INFORMATION_SCHEMA.COLUMNS.Table_name,sysobjects.name as "
         u"DefaultConstraintName\r\nFROM information_schema.columns inner join syscolumns  WITH (NOLOCK) on\r\n"
         u"object_id(INFORMATION_SCHEMA.COLUMNS.table_name) =syscolumns.id\r\nINNER JOIN sysobjects  WITH (NOLOCK) on "
         u"sysobjects.id=syscolumns.cdefault\r\nWHERE column_default is not null and "
         u"INFORMATION_SCHEMA.COLUMNS.column_name = syscolumns.name\r\nAND INFORMATION_SCHEMA.COLUMNS.Table_name = "
         u"'Guest'"},
        {[](TMSSQLRDBFX& Q) { Q.SelectObjects({otFunction, otTrigger}); },
         u"SELECT (CASE WHEN SO.XTYPE = 'V' THEN 2  WHEN SO.XTYPE = 'FN' OR SO.XTYPE = 'TF' THEN 1  WHEN SO.XType = 'P' "
         u"THEN 3  ELSE 4 END) AS MyXType, SO.XType, SO.Name FROM dbo.SysObjects SO WITH (NOLOCK) INNER JOIN "
         u"dbo.SysUsers SU WITH (NOLOCK) on SO.uid = SU.uid and SU.name = 'dbo' WHERE SO.status>=0 and (SO.XType = "
         u"'FN' OR SO.XType = 'TF' OR SO.XType = 'TR')  ORDER BY MyXType, SO.Name"},
        {[](TMSSQLRDBFX& Q) { Q.SelectTriggers(); },
         u"SELECT DISTINCT sysobjects.name FROM sysobjects WHERE sysobjects.type in ('TR')"},
        {[](TMSSQLRDBFX& Q) { Q.SelectObjectText(); }, u"EXEC sp_helptext :Name"},
    };
    for (const Case& c : cases) {
        c.Select(q);
        EXPECT_EQ(Built(q), c.Text);
    }
    // The parameter forms have their parameters at once.
    q.SelectDefaultConstraint();
    EXPECT_NE(q.GetParams().FindParam(u"TableName"), nullptr);
    q.DeleteConstraintSQL();
    q.CreateSQL();
    EXPECT_NE(q.GetParams().FindParam(u"ConstraintType"), nullptr);
    // An empty set leaves the condition empty.
    q.SelectObjects({});
    EXPECT_NE(Pos(u"SO.status>=0 and ()  ORDER BY", Built(q)), 0);
}

TEST_F(RDBFX, TheColumnListJoinsTheDescriptionsOfTheServerVersion) {
    TMSSQLRDBFX q(nullptr);
    q.SelectTableColumnList(u"Microsoft SQL Server 2000 - 8.00.2039");
    const String old = Built(q);
    EXPECT_EQ(Copy(old, 1, 64), u"/*TMSSQLRDBFX.SelectTableColumnList*/SELECT SO.name AS nameTable");
    EXPECT_NE(Pos(u"\r\n  LEFT JOIN sysProperties XP  WITH (NOLOCK) on XP.id = SC.id and XP.smallId = SC.colorder AND "
                  u"XP.Name = 'MS_Description'\r\nWHERE (SO.parent_obj = 0)\r\n",
                  old),
              0);
    EXPECT_NE(Pos(u"AND NOT SO.name LIKE 'sysdiagrams'\r\nORDER BY nameTable", old), 0);
    q.SelectTableColumnList(u"2008 R2");
    EXPECT_NE(Pos(u"  LEFT JOIN sys.extended_properties XP  WITH (NOLOCK) ON XP.major_id = SO.id", Built(q)), 0);
    EXPECT_EQ(Pos(u"sysProperties", Built(q)), 0);
}

// ---- version and shared queries ------------------------------------------------------------------

TEST_F(RDBFX, TheVersionIsTheYearAndReleaseMarkAfterTheProductName) {
    // The embedded database's text names no SQL Server: it comes whole.
    EXPECT_EQ(Pos(u"Velmora embedded database on SQLite", TMSSQLRDBFX::GetMSSQLVersion(nullptr)), 1);
    struct Case {
        Variant Text;
        const char16_t* Version;
    } cases[] = {
        {Variant(u"Microsoft SQL Server 2008 R2 (RTM) - 10.50.1600.1 (Intel X86)"), u"2008 R2"},
        {Variant(u"Microsoft SQL Server 2012 - 11.0.2100.60"), u"2012 - "},
        {Variant(u"Microsoft SQL Server 2019"), u"2019"},
    };
    for (const Case& c : cases) {
        Probe().Answers = {{u"@@version", OneValue(c.Text)}};
        EXPECT_EQ(TMSSQLRDBFX::GetMSSQLVersion(nullptr), c.Version);
    }
    Probe().Answers = {{u"@@version", TDbResultSet{{{u"Value", ftString, 200}}, {}}}};
    EXPECT_EQ(TMSSQLRDBFX::GetMSSQLVersion(nullptr), u"");
}

TEST_F(RDBFX, ASharedQueryKeepsTheSessionOfItsFirstCall) {
    TXState* first = Named(u"First", true);
    TXState* second = Named(u"Second", true);
    const TDbResultSet keys{{{u"COLUMN_NAME", ftString, 40}}, {{Variant(u"Id")}}};
    Probe().Answers = {{u"sp_pkeys", keys}, {u"sp_pkeys", keys}};
    TMSSQLRDBFX* q = TMSSQLRDBFX::GetPrimaryKey(u"Guest", first);
    EXPECT_EQ(q->FieldByName(u"COLUMN_NAME").GetAsString(), u"Id");
    EXPECT_EQ(TMSSQLRDBFX::GetPrimaryKey(u"Customer", second), q);
    EXPECT_EQ(q->GetState(), first);
    EXPECT_EQ(q->ParamByName(u"TableName").GetAsString(), u"Customer");
    TXState::Drop(first, false);
    TXState::Drop(second, false);
}

TEST_F(RDBFX, ConstraintPropertiesReadTheFirstColumn) {
    struct Case {
        Variant Value;
        bool Disabled;
        bool ForReplication;
    } cases[] = {{Variant(1), true, false}, {Variant(0), false, true}, {Null(), false, true}};
    for (const Case& c : cases) {
        Probe().Answers = {{u"CnstIsDisabled", OneValue(c.Value)}, {u"CnstIsNotRepl", OneValue(c.Value)}};
        EXPECT_EQ(TMSSQLRDBFX::GetConstraintIsDisabled(u"FK_A", nullptr), c.Disabled);
        EXPECT_EQ(TMSSQLRDBFX::GetConstraintIsForReplication(u"FK_A", nullptr), c.ForReplication);
    }
}

TEST_F(RDBFX, TheStatisticsListIsReadOnce) {
    const TDbResultSet rows{{{u"nameTable", ftString, 40}, {u"nameColumn", ftString, 40}, {u"name", ftString, 40}},
                            {{Variant(u"Guest"), Variant(u"Name"), Variant(u"ST_Name")}}};
    Probe().Answers = {{u"SelectStatisticIndexColumnList", rows}};
    TDataSet* list = TMSSQLRDBFX::IndexStatistic(nullptr);
    list->Last();
    EXPECT_EQ(list->FieldByName(u"name").GetAsString(), u"ST_Name");
    Sent();
    EXPECT_EQ(TMSSQLRDBFX::IndexStatistic(nullptr), list);
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace sessions
