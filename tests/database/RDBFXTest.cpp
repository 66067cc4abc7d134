// The SQL Server schema class: catalogue statement texts, the shared queries and the server version
// (answers the embedded database lacks come from the recording backend), the schema statement
// builders, the guarded execution and its answers, scripts split at GO lines, the scripts applied
// once, and the disconnection of other sessions.
#include "database/RDBFX.h"

#include "database/RecordingLogger.h"
#include "database/SessionFixture.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/sqlite/SqliteServerObjects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>

namespace sessions {
namespace {

// The fixture bears the same name as the code under test, so the leading :: in its methods is
// needed: inside this class a plain RDBFX would mean the fixture itself. The shared queries live
// outside any test, so they are made afresh before and after each one; otherwise a query could
// still be bound to a session that an earlier test has dropped.
class RDBFX : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before the shared queries are touched.
        if (IsSkipped()) return;
        ::RDBFX::Finalization();  // no shared query of an earlier test
        ::RDBFX::Initialization();
        // Sent() hands over the statements recorded since its last call and starts a new record.
        // Calling it for nothing here leaves a test with its own statements alone.
        Sent();
    }
    // GoogleTest calls TearDown for a skipped test too, hence the same check as in SetUp. The
    // shared queries are replaced before the base class takes down what they may refer to.
    void TearDown() override {
        if (IsSkipped()) return SessionTest::TearDown();
        ::RDBFX::Finalization();
        ::RDBFX::Initialization();
        SessionTest::TearDown();
    }
    // The statement a Select built, without the last line break.
    static String Built(TMSSQLRDBFX& Q) {
        // The Select methods set the query up and CreateSQL writes the statement, so it has to run
        // before the text is read.
        Q.CreateSQL();
        String text = Q.GetSQL().GetText();
        // The text ends with a line break of two characters: the 24 characters of "exec sp_pkeys
        // :TableName" come back as 26 and are cut to 24 again. The size check keeps an empty text
        // from wrapping the unsigned length round.
        if (text.size() >= 2) text.resize(text.size() - 2);
        return text;
    }
    // A prepared answer of one row and one column. The column is declared as text even where a
    // test puts a number or Null in it.
    static TDbResultSet OneValue(const Variant& V) { return TDbResultSet{{{u"Value", ftString, 200}}, {{V}}}; }
};

// ---- catalogue statements ------------------------------------------------------------------------

TEST_F(RDBFX, CatalogueStatementsAreWrittenAsTheServerExpectsThem) {
    // One query object serves every case, so each Select must replace what the one before left
    // behind, both text and parameters.
    TMSSQLRDBFX q(nullptr);
    struct Case {
        // A plain function pointer is enough, since the lambdas in the table capture nothing. Text
        // is compared with the result of Built, that is without the final line break.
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
        {[](TMSSQLRDBFX& Q) {
             // One kind may stand for several server types: otFunction asks for 'FN' and 'TF',
             // otTrigger for 'TR'. The CASE number puts functions (1) before views (2), procedures
             // (3) and all the rest (4), so here functions are listed ahead of triggers.
             Q.SelectObjects({otFunction, otTrigger});
         },
         u"SELECT (CASE WHEN SO.XTYPE = 'V' THEN 2  WHEN SO.XTYPE = 'FN' OR SO.XTYPE = 'TF' THEN 1  WHEN SO.XType = 'P' "
         u"THEN 3  ELSE 4 END) AS MyXType, SO.XType, SO.Name FROM dbo.SysObjects SO WITH (NOLOCK) INNER JOIN "
         u"dbo.SysUsers SU WITH (NOLOCK) on SO.uid = SU.uid and SU.name = 'dbo' WHERE SO.status>=0 and (SO.XType = "
         u"'FN' OR SO.XType = 'TF' OR SO.XType = 'TR')  ORDER BY MyXType, SO.Name"},
        {[](TMSSQLRDBFX& Q) { Q.SelectFkey(); }, u"exec sp_fkeys @fktable_name = :TableName"},
        {[](TMSSQLRDBFX& Q) { Q.SelectConstraintIsDisabled(); },
         u"/*TMSSQLRDBFX.SelectConstraintIsDisabled*/ SELECT OBJECTPROPERTY(object_id(:Name), 'CnstIsDisabled')"},
        {[](TMSSQLRDBFX& Q) { Q.SelectDefaultConstraint(); },
         u"/*TMSSQLRDBFX.SelectDefaultConstraint*/ SELECT INFORMATION_SCHEMA.COLUMNS.column_default,\r\n"
         u"INFORMATION_SCHEMA.COLUMNS.column_name,INFORMATION_SCHEMA.COLUMNS.Table_name,sysobjects.name as "
         u"DefaultConstraintName\r\nFROM information_schema.columns inner join syscolumns  WITH (NOLOCK) on\r\n"
         u"object_id(INFORMATION_SCHEMA.COLUMNS.table_name) =syscolumns.id\r\nINNER JOIN sysobjects  WITH (NOLOCK) on "
         u"sysobjects.id=syscolumns.cdefault\r\nAND column_default is not null and "
         u"INFORMATION_SCHEMA.COLUMNS.column_name = syscolumns.name\r\nAND INFORMATION_SCHEMA.COLUMNS.Table_name "
         u"=:TableName"},
        {[](TMSSQLRDBFX& Q) { Q.SelectIndexColumnList(); },
         u"/*TRDBFX.SelectIndexColumnList*/ SELECT sysobjects.name AS nameTable, syscolumns.name AS nameColumn,\r\n"
         u"sysindexes.name, indexkey_property(Sysindexes.id,SysIndexes.Indid,SysIndexKeys.Keyno,'IsDescending') as "
         u"Descending,\r\nsysindexes.OrigFillFactor AS fillFactorIndex,\r\n(CASE WHEN sysindexes.indid = 1 THEN 1 ELSE 0 "
         u"END) AS clusteredIndex,\r\nISNULL(IndexPROPERTY(sysindexes.id,sysindexes.name,'IsUnique'), 0) AS IsUnique,\r\n"
         u"(OBJECTPROPERTY(object_id(sysindexes.name), 'IsConstraint')) AS IsConstraint,\r\nsysindexkeys.*\r\nFROM "
         u"sysindexkeys  WITH (NOLOCK)\r\nINNER JOIN sysindexes  WITH (NOLOCK) ON sysindexkeys.id = sysindexes.id and "
         u"sysindexkeys.indid = sysindexes.indid\r\nINNER JOIN sysobjects  WITH (NOLOCK) ON sysobjects.id = "
         u"sysindexkeys.id\r\nINNER JOIN syscolumns  WITH (NOLOCK) ON sysobjects.id = syscolumns.id AND syscolumns.colid "
         u"= sysindexkeys.colid\r\nWHERE (sysobjects.parent_obj = 0)\r\nAND OBJECTPROPERTY(sysobjects.id,'IsUserTable') = "
         u"1\r\nAND NOT sysindexes.name LIKE '_WA%'\r\nAND NOT sysobjects.name LIKE 'dtproperties'\r\nAND NOT "
         u"sysobjects.name LIKE 'sysdiagrams'\r\nAND INDEXPROPERTY(sysobjects.id, sysindexes.Name,'IsStatistics') = "
         u"0\r\nORDER BY sysobjects.name, sysindexkeys.keyno"},
        {[](TMSSQLRDBFX& Q) { Q.SelectIndexColumnStatisticList(); },
         u"/*TRDBFX.SelectStatisticIndexColumnList*/ SELECT sysobjects.name AS nameTable\r\n, syscolumns.name AS "
         u"nameColumn, sysindexes.name\r\nFROM sysindexkeys  WITH (NOLOCK)\r\nINNER JOIN  sysindexes  WITH (NOLOCK) ON "
         u"sysindexkeys.id = sysindexes.id and sysindexkeys.indid = sysindexes.indid\r\nINNER JOIN sysobjects  WITH "
         u"(NOLOCK) ON sysobjects.id = sysindexkeys.id\r\nINNER JOIN syscolumns  WITH (NOLOCK) ON sysobjects.id = "
         u"syscolumns.id AND syscolumns.colid = sysindexkeys.colid\r\nWHERE (sysobjects.parent_obj = 0)\r\nAND "
         u"OBJECTPROPERTY(sysobjects.id,'IsUserTable') = 1\r\nAND NOT sysindexes.name LIKE '_WA%'\r\nAND "
         u"INDEXPROPERTY(sysobjects.id, sysindexes.Name,'IsStatistics') > 0\r\nORDER BY sysobjects.name, "
         u"sysindexkeys.keyno"},
        {[](TMSSQLRDBFX& Q) { Q.SelectTriggers(); },
         u"SELECT DISTINCT sysobjects.name FROM sysobjects WHERE sysobjects.type in ('TR')"},
        {[](TMSSQLRDBFX& Q) { Q.SelectObjectText(); }, u"EXEC sp_helptext :Name"},
    };
    // The order of the table matters a little: forms with a name and forms with a parameter
    // alternate, so a literal or a parameter left over from the preceding case would show up in
    // the comparison.
    for (const Case& c : cases) {
        c.Select(q);
        EXPECT_EQ(Built(q), c.Text);
    }
    // The parameter forms have their parameters at once.
    q.SelectDefaultConstraint();
    // The lookup follows the Select with no CreateSQL between them, so a caller may set the
    // parameter straight away.
    EXPECT_NE(q.GetParams().FindParam(u"TableName"), nullptr);
    q.DeleteConstraintSQL();
    // Here the statement is written first and the parameter looked up afterwards. :ConstraintType
    // occurs three times in the text, and one lookup by name answers for it.
    q.CreateSQL();
    EXPECT_NE(q.GetParams().FindParam(u"ConstraintType"), nullptr);
    // An empty set leaves the condition empty.
    q.SelectObjects({});
    // Pos counts from 1 and gives 0 for text that is not found, so "not 0" means contained and "1"
    // means at the very start. The tests below use both forms.
    EXPECT_NE(Pos(u"SO.status>=0 and ()  ORDER BY", Built(q)), 0);
}

// The version text passed in decides which catalogue table the column descriptions are joined
// from: sysProperties for 2000, sys.extended_properties for 2008 R2. The argument may be the
// server's long text or the short mark that GetMSSQLVersion returns.
TEST_F(RDBFX, TheColumnListJoinsTheDescriptionsOfTheServerVersion) {
    TMSSQLRDBFX q(nullptr);
    q.SelectTableColumnList(u"Microsoft SQL Server 2000 - 8.00.2039");
    const String old = Built(q);
    // Copy counts from 1 as well. The compared start is exactly 64 characters long: 37 for the
    // leading comment and 27 for the beginning of the column list.
    EXPECT_EQ(Copy(old, 1, 64), u"/*TMSSQLRDBFX.SelectTableColumnList*/SELECT SO.name AS nameTable");
    EXPECT_NE(Pos(u"\r\n  LEFT JOIN sysProperties XP  WITH (NOLOCK) on XP.id = SC.id and XP.smallId = SC.colorder AND "
                  u"XP.Name = 'MS_Description'\r\nWHERE (SO.parent_obj = 0)\r\n",
                  old),
              0);
    EXPECT_NE(Pos(u"AND NOT SO.name LIKE 'sysdiagrams'\r\nORDER BY nameTable", old), 0);
    // The same query object is used again, so the check for sysProperties below also proves that
    // nothing of the older join remained in the text.
    q.SelectTableColumnList(u"2008 R2");
    EXPECT_NE(Pos(u"  LEFT JOIN sys.extended_properties XP  WITH (NOLOCK) ON XP.major_id = SO.id", Built(q)), 0);
    EXPECT_EQ(Pos(u"sysProperties", Built(q)), 0);
}

// ---- version and shared queries ------------------------------------------------------------------

TEST_F(RDBFX, TheVersionIsTheYearAndReleaseMarkAfterTheProductName) {
    // The embedded database's text names no SQL Server: it comes whole.
    EXPECT_EQ(Pos(u"Velmora embedded database on SQLite", TMSSQLRDBFX::GetMSSQLVersion(nullptr)), 1);
    // The expected version is what follows "Microsoft SQL Server ", seven characters at most.
    // "2008 R2" fills the seven exactly, "2012 - 11.0" is cut to "2012 - " with its dash and
    // blanks kept, and "2019" is shorter because the text ends there.
    struct Case {
        Variant Text;
        const char16_t* Version;
    } cases[] = {
        {Variant(u"Microsoft SQL Server 2008 R2 (RTM) - 10.50.1600.1 (Intel X86)"), u"2008 R2"},
        {Variant(u"Microsoft SQL Server 2012 - 11.0.2100.60"), u"2012 - "},
        {Variant(u"Microsoft SQL Server 2019"), u"2019"},
    };
    for (const Case& c : cases) {
        // An answer is chosen by a piece of the statement's text, here @@version. The list is set
        // again for each case, so every call meets the text of its own case.
        Probe().Answers = {{u"@@version", OneValue(c.Text)}};
        EXPECT_EQ(TMSSQLRDBFX::GetMSSQLVersion(nullptr), c.Version);
    }
    // A result with the column but without a row must give an empty version, not an exception.
    Probe().Answers = {{u"@@version", TDbResultSet{{{u"Value", ftString, 200}}, {}}}};
    EXPECT_EQ(TMSSQLRDBFX::GetMSSQLVersion(nullptr), u"");
}

// GetPrimaryKey hands out one query object for all callers. The first call ties it to a session; a
// later call changes the table name and reads again, but the session passed with it has no effect.
// Whoever keeps the pointer sees its rows replaced by the next call.
TEST_F(RDBFX, ASharedQueryKeepsTheSessionOfItsFirstCall) {
    TXState* first = Named(u"First", true);
    TXState* second = Named(u"Second", true);
    const TDbResultSet keys{{{u"COLUMN_NAME", ftString, 40}}, {{Variant(u"Id")}}};
    // Two answers for the same text, one for each of the two readings below.
    Probe().Answers = {{u"sp_pkeys", keys}, {u"sp_pkeys", keys}};
    TMSSQLRDBFX* q = TMSSQLRDBFX::GetPrimaryKey(u"Guest", first);
    // The field can be read at once, so the query comes back open and standing on its first row.
    EXPECT_EQ(q->FieldByName(u"COLUMN_NAME").GetAsString(), u"Id");
    EXPECT_EQ(TMSSQLRDBFX::GetPrimaryKey(u"Customer", second), q);
    EXPECT_EQ(q->GetState(), first);
    // The second table name did reach the parameter, which shows that the call was carried out on
    // the first session and not ignored.
    EXPECT_EQ(q->ParamByName(u"TableName").GetAsString(), u"Customer");
    TXState::Drop(first, false);
    TXState::Drop(second, false);
}

// The two properties point opposite ways. CnstIsDisabled is taken as it is, so 1 means disabled.
// CnstIsNotRepl is a negative, so 0 means the constraint does apply to replication. Null, the
// server's answer for an unknown object, counts as 0 in both: not disabled, and for replication.
TEST_F(RDBFX, ConstraintPropertiesReadTheFirstColumn) {
    struct Case {
        Variant Value;
        bool Disabled;
        bool ForReplication;
    } cases[] = {{Variant(1), true, false}, {Variant(0), false, true}, {Null(), false, true}};
    for (const Case& c : cases) {
        // The same value answers both questions, so one row of the table covers both readings of
        // it.
        Probe().Answers = {{u"CnstIsDisabled", OneValue(c.Value)}, {u"CnstIsNotRepl", OneValue(c.Value)}};
        EXPECT_EQ(TMSSQLRDBFX::GetConstraintIsDisabled(u"FK_A", nullptr), c.Disabled);
        EXPECT_EQ(TMSSQLRDBFX::GetConstraintIsForReplication(u"FK_A", nullptr), c.ForReplication);
    }
}

// The list of statistics is kept after the first reading. Code that changes statistics within the
// life of the shared queries therefore still sees the old rows, a fact that
// SchemaChangesSendTheirStatements below depends on.
TEST_F(RDBFX, TheStatisticsListIsReadOnce) {
    const TDbResultSet rows{{{u"nameTable", ftString, 40}, {u"nameColumn", ftString, 40}, {u"name", ftString, 40}},
                            {{Variant(u"Guest"), Variant(u"Name"), Variant(u"ST_Name")}}};
    Probe().Answers = {{u"SelectStatisticIndexColumnList", rows}};
    TDataSet* list = TMSSQLRDBFX::IndexStatistic(nullptr);
    list->Last();
    EXPECT_EQ(list->FieldByName(u"name").GetAsString(), u"ST_Name");
    // Throws away the record of the first reading, so the empty record asserted after the second
    // call speaks for that call alone.
    Sent();
    // The same pointer comes back, not a copy: callers share one data set and with it one cursor
    // position.
    EXPECT_EQ(TMSSQLRDBFX::IndexStatistic(nullptr), list);
    EXPECT_TRUE(Sent().empty());
}

// ---- the server agent's jobs ---------------------------------------------------------------------

TEST_F(RDBFX, AJobIsFoundByItsBracedIdAndRunsUnlessIdle) {
    // The jobs table takes the place of the server agent's own list, so the lookups run against
    // real rows instead of a prepared answer.
    TXState* s = Named(u"Jobs", true);
    // Creates the tsql_jobs table, which the INSERT after it needs.
    s->Execute(SqliteJobsTableSql);
    // The ids are stored with braces while callers pass them without; the lookup adds the braces
    // before it compares. The status is what tells a running job from a resting one: 1 counts as
    // running, 4 as idle.
    s->Execute(u"INSERT INTO tsql_jobs (job_id, name, current_execution_status) VALUES "
               u"('{6F9619FF-8B86-D011-B42D-00C04FC964FF}', 'Night audit', 1), "
               u"('{0A1B2C3D-0000-0000-0000-000000000001}', 'Backup', 4)");
    TRecordingLogger logger;
    SetFileLogger(&logger);
    // Existing and Running are separate because a job may be listed without running, as the idle
    // one is. For an id that is not listed both must be False.
    struct Case {
        const char16_t* Id;
        bool Existing, Running;
    } cases[] = {
        {u"6F9619FF-8B86-D011-B42D-00C04FC964FF", true, true},
        {u"0A1B2C3D-0000-0000-0000-000000000001", true, false},   // idle
        {u"6f9619ff-8b86-d011-b42d-00c04fc964ff", false, false},  // letter case counts
        {u"00000000-0000-0000-0000-000000000000", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TMSSQLRDBFX::IsSQLJobExisting(c.Id, s), c.Existing) << U8(c.Id);
        EXPECT_EQ(TMSSQLRDBFX::IsSQLJobRunning(c.Id, s), c.Running) << U8(c.Id);
    }
    // The four cases above have logged their own lines, which are dropped so that just the next
    // two lookups are compared.
    logger.Entries.clear();
    // One lookup that finds its job and one that finds none. The first stops at the match and logs
    // a single comparison; the second has to go through both jobs before it reports that there is
    // no match.
    TMSSQLRDBFX::IsSQLJobExisting(u"0A1B2C3D-0000-0000-0000-000000000001", s);
    TMSSQLRDBFX::IsSQLJobExisting(u"X", s);
    // The logger is a local object handed over by address, so it is taken out again while it still
    // exists.
    SetFileLogger(nullptr);
    std::vector<String> texts;
    for (const auto& e : logger.Entries) texts.push_back(e.Method + u"|" + e.Text);
    // The order of the lines is part of the test: the job inserted second is compared first, so
    // the list does not come in the order of insertion. The searched id appears in braces even for
    // "X".
    EXPECT_EQ(texts,
              (std::vector<String>{
                  u"TMSSQLRDBFX.IsSQLJobExisting|Searching for SQL jobid: {0A1B2C3D-0000-0000-0000-000000000001}",
                  u"TExtStoredProc.IsSQLJobExisting|Compare with SQL jobid: {0A1B2C3D-0000-0000-0000-000000000001}",
                  u"TExtStoredProc.IsSQLJobExisting|Match Found SQL jobid: {0A1B2C3D-0000-0000-0000-000000000001} "
                  u"matches {0A1B2C3D-0000-0000-0000-000000000001}",
                  u"TMSSQLRDBFX.IsSQLJobExisting|Searching for SQL jobid: {X}",
                  u"TExtStoredProc.IsSQLJobExisting|Compare with SQL jobid: {0A1B2C3D-0000-0000-0000-000000000001}",
                  u"TExtStoredProc.IsSQLJobExisting|Compare with SQL jobid: {6F9619FF-8B86-D011-B42D-00C04FC964FF}",
                  u"TExtStoredProc.IsSQLJobExisting|NO MATCH found for SQL jobid: {X}",
              }));
    TXState::Drop(s, false);
}

TEST_F(RDBFX, AJobListThatCannotBeReadIsLoggedAndNoJobRuns) {
    // The session is a plain one; the failure must come from reading the list, not from opening
    // the session.
    TXState* s = Named(u"Jobs", true);
    // A jobs table the agent's list cannot be read from.
    s->Execute(u"CREATE TABLE tsql_jobs (job_id varchar(38))");
    TRecordingLogger logger;
    SetFileLogger(&logger);
    // The table has no column but the id, so reading the list fails. The running check turns that
    // into a log entry and answers False, which a caller cannot tell from an idle job without
    // looking at the log.
    EXPECT_FALSE(TMSSQLRDBFX::IsSQLJobRunning(u"6F9619FF-8B86-D011-B42D-00C04FC964FF", s));
    SetFileLogger(nullptr);
    // Exactly one entry: the failure is logged once, and no comparison of ids was reached. ASSERT
    // is used because the lines below index into the list.
    ASSERT_EQ(logger.Entries.size(), 1u);
    EXPECT_EQ(logger.Entries[0].Type, letError);
    EXPECT_EQ(logger.Entries[0].Method, u"TExtStoredProc.IsSQLJobRunning");
    EXPECT_FALSE(logger.Entries[0].Text.empty());
    // The existence check passes the failure on.
    EXPECT_THROW(TMSSQLRDBFX::IsSQLJobExisting(u"6F9619FF-8B86-D011-B42D-00C04FC964FF", s), Exception);
    TXState::Drop(s, false);
}

// ---- schema statement builders -------------------------------------------------------------------

TEST_F(RDBFX, TypesGetTheirLengthAsTheServerCountsIt) {
    // The length comes in bytes, and nvarchar holds two bytes a character, so it is halved. Halves
    // are rounded to the even neighbour: 101 gives 50.5 and becomes 50, while 103 gives 51.5 and
    // becomes 52. int, datetime and tinyint take no length at all; other names, even xml, get
    // theirs in brackets. The type is recognised in any letter case but written as it was passed.
    struct Case {
        const char16_t* Type;
        int Length;
        const char16_t* Text;
    } cases[] = {
        {u"nvarchar", 100, u"nvarchar (50)"}, {u"NVARCHAR", 101, u"NVARCHAR (50)"},
        {u"NVarchar", 103, u"NVarchar (52)"}, {u"Int", 4, u"Int"},
        {u"datetime", 8, u"datetime"},        {u"TinyInt", 1, u"TinyInt"},
        {u"varchar", 40, u"varchar (40)"},    {u"xml", 10, u"xml (10)"},
        {u"Decimal", 9, u"Decimal (9)"},
    };
    for (const Case& c : cases) EXPECT_EQ(TMSSQLRDBFX::TypeWithLength(c.Type, c.Length), c.Text) << U8(c.Type);
}

TEST_F(RDBFX, ColumnAndObjectStatements) {
    // The four flags of AddColumnSQL follow the two lengths: a temporary name, nulls allowed,
    // identity, computed. The first case sets the first two, giving Tmp_Note with NULL and its
    // default; the second sets identity alone; in the third, computed makes the type, length and
    // default passed with it drop out, leaving just "AS A+B".
    struct Case {
        // The actual text, built while the table is filled in, so a builder that throws ends the
        // test before any case is compared.
        String Built;
        const char16_t* Text;
    } cases[] = {
        {TMSSQLRDBFX::AddColumnSQL(u"Guest", u"Note", u"varchar", u"'x'", 20, 0, true, true, false, false, u""),
         u"ALTER TABLE Guest ADD [Tmp_Note] varchar (20) NULL DEFAULT ('x') WITH VALUES "},
        {TMSSQLRDBFX::AddColumnSQL(u"Guest", u"No", u"int", u"", 4, 4, false, false, true, false, u""),
         u"ALTER TABLE Guest ADD [No] int IDENTITY (1, 1) NOT NULL"},
        {TMSSQLRDBFX::AddColumnSQL(u"Guest", u"Total", u"money", u"0", 8, 8, false, false, false, true, u"A+B"),
         u"ALTER TABLE Guest ADD [Total]  AS A+B"},
        {TMSSQLRDBFX::DeleteColumnSQL(u"Guest", u"Note"), u"ALTER TABLE Guest DROP COLUMN [Note]"},
        {TMSSQLRDBFX::RenameObjectSQL(u"A", u"B", u"T", u"COLUMN"), u"EXEC Sp_rename 'T.A','B','COLUMN'"},
        {TMSSQLRDBFX::RenameObjectSQL(u"A", u"B", u"", u""), u"EXEC Sp_rename 'A','B'"},
        {TMSSQLRDBFX::DeleteSPObjectSQL(u"P1"),
         u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = object_id(N'P1') and OBJECTPROPERTY(id, N'IsProcedure') = "
         u"1) DROP PROCEDURE [dbo].[P1]"},
        {TMSSQLRDBFX::DeleteUDFObjectSQL(u"F1"),
         u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = object_id(N'F1') and xtype in (N'FN', N'IF', N'TF')) DROP "
         u"FUNCTION [dbo].[F1]"},
        {TMSSQLRDBFX::DeleteViewObjectSQL(u"V1"),
         u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = object_id(N'V1') and OBJECTPROPERTY(id, N'IsView') = 1) "
         u"DROP VIEW [dbo].[V1]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.Built, c.Text);
    // A string list splits the long batch into lines, so the line that differs can be checked
    // without repeating the whole text.
    TStringList triggers;
    triggers.SetText(TMSSQLRDBFX::EnableAllTriggersSQL(false));
    ASSERT_EQ(triggers.Count(), 16);
    // Index 10 is the eleventh line, since the list counts from 0. The flag changes the word
    // Enable or Disable in it.
    EXPECT_EQ(triggers[10], u"  SET @string ='Alter table '+ @tableName + ' Disable trigger all'");
    triggers.SetText(TMSSQLRDBFX::EnableAllTriggersSQL(true));
    EXPECT_EQ(triggers[10], u"  SET @string ='Alter table '+ @tableName + ' Enable trigger all'");
}

// Client data sets of a schema definition.
class RDBFXDefinition : public RDBFX {
protected:
    // Columns and Old get the same fields, because UpdateColumn compares a wanted layout with a
    // present one. Defaults starts without rows, so a column has no default until a test calls
    // AddDefault.
    void SetUp() override {
        RDBFX::SetUp();
        // The base SetUp may have skipped the test; then no data sets are needed, and TearDown
        // does not depend on them.
        if (IsSkipped()) return;
        Define(Columns);
        Define(Old);
        Defaults.GetFieldDefs().Add(u"NameColumn", ftString, 40);
        Defaults.GetFieldDefs().Add(u"Value", ftString, 40);
        Defaults.CreateDataSet();
    }
    // One row describes one column of a table. Length is text while LengthDefault is a number, so
    // the two are set differently in AddColumn. CreateDataSet comes last, as it makes the fields
    // from the definitions added before it.
    static void Define(TClientDataSet& DS) {
        auto& c = DS.GetFieldDefs();
        c.Add(u"Id", ftInteger);
        c.Add(u"Name", ftString, 40);
        c.Add(u"Type", ftString, 40);
        c.Add(u"Length", ftString, 10);
        c.Add(u"LengthDefault", ftInteger);
        c.Add(u"AllowNull", ftBoolean);
        c.Add(u"IsIdentity", ftBoolean);
        c.Add(u"IsComputed", ftBoolean);
        c.Add(u"Text", ftString, 80);
        DS.CreateDataSet();
    }
    // Adds one column description. The Computed pointer fills two fields: any text marks the
    // column as computed and becomes its expression, while nullptr means an ordinary column with
    // an empty Text.
    static void AddColumn(TClientDataSet& DS, int Id, const char16_t* Name, const char16_t* Type,
                          const char16_t* Length, bool AllowNull, bool IsIdentity = false,
                          const char16_t* Computed = nullptr) {
        DS.Append();
        DS.FieldByName(u"Id").SetAsInteger(Id);
        DS.FieldByName(u"Name").SetAsString(Name);
        DS.FieldByName(u"Type").SetAsString(Type);
        DS.FieldByName(u"Length").SetAsString(Length);
        DS.FieldByName(u"LengthDefault").SetAsInteger(0);
        DS.FieldByName(u"AllowNull").SetAsBoolean(AllowNull);
        DS.FieldByName(u"IsIdentity").SetAsBoolean(IsIdentity);
        DS.FieldByName(u"IsComputed").SetAsBoolean(Computed != nullptr);
        // The null pointer is replaced by an empty text here, because a null pointer is no valid
        // string to build from.
        DS.FieldByName(u"Text").SetAsString(Computed ? Computed : u"");
        DS.Post();
    }
    // The value is stored as the server's catalogue writes it, with its own brackets and quotes,
    // for example ('A') or (0), and goes into the statement unchanged.
    void AddDefault(const char16_t* Column, const char16_t* Value) {
        Defaults.Append();
        Defaults.FieldByName(u"NameColumn").SetAsString(Column);
        Defaults.FieldByName(u"Value").SetAsString(Value);
        Defaults.Post();
    }
    // Columns is the layout wanted, Old the one the table has, and Defaults the values for new
    // columns. AddTableSQL removes the defaults it has used, so Defaults may be shorter after a
    // call.
    TClientDataSet Columns{nullptr}, Old{nullptr}, Defaults{nullptr};
};

// Each of the four columns takes another path through the builder: an identity, a halved nvarchar
// length, a default and a computed expression.
TEST_F(RDBFXDefinition, ATableIsWrittenFromItsColumnsAndUsesUpItsDefaults) {
    AddColumn(Columns, 1, u"Id", u"int", u"4", false, true);
    // 80 bytes of nvarchar are written as 40 characters, by the same rule as TypeWithLength.
    AddColumn(Columns, 2, u"Name", u"nvarchar", u"80", true);
    AddColumn(Columns, 3, u"Kind", u"char", u"1", false);
    // Being computed, the column is written as its expression; its varchar, its 20 and its
    // permission for nulls must not appear in the statement.
    AddColumn(Columns, 4, u"Label", u"varchar", u"20", true, false, u"Name + Kind");
    // Written in lower case on purpose: the default has to find the column Kind whatever the case
    // of the letters.
    AddDefault(u"kind", u"('A')");
    AddDefault(u"Other", u"(0)");
    TStringList sql;
    TMSSQLRDBFX::AddTableSQL(&sql, u"Guest", &Columns, &Defaults);
    EXPECT_EQ(sql.GetText(),
              u"CREATE TABLE dbo.[Guest] (\r\n[Id] int IDENTITY (1, 1) NOT NULL,\r\n[Name] nvarchar (40) "
              u"NULL,\r\n[Kind] char (1) NOT NULL DEFAULT ('A'),\r\n[Label]  AS Name + Kind) ON [Primary]\r\n");
    // The default for kind was written into the statement and its row deleted. Other belongs to no
    // column here and stays, so a caller can tell which defaults are still to be dealt with.
    ASSERT_EQ(Defaults.GetRecordCount(), 1);
    Defaults.First();
    EXPECT_EQ(Defaults.FieldByName(u"NameColumn").GetAsString(), u"Other");
}

TEST_F(RDBFXDefinition, ConstraintsAndIndexesOfTheirKind) {
    // constraint holds one row with the settings, nested the columns it covers, and helper the
    // settings of the index beneath a key. They disagree on purpose: the constraint row is not
    // clustered with fill factor 90, the helper is clustered with 0, so each statement shows which
    // of them it was built from.
    TClientDataSet constraint{nullptr}, nested{nullptr}, helper{nullptr}, helperColumns{nullptr};
    // The first element names std::pair and thereby gives the list its type; the braces after it
    // are converted to that. Text fields get a size of 40, the other types take none.
    for (auto [name, type] : {std::pair{u"Name", ftString},
                              {u"IsUnique", ftBoolean},
                              {u"Clustered", ftBoolean},
                              {u"FillFactor", ftInteger},
                              {u"NameTableRef", ftString},
                              {u"CascadeDelete", ftBoolean},
                              {u"CascadeUpdate", ftBoolean},
                              {u"Replication", ftBoolean},
                              {u"Disabled", ftBoolean},
                              {u"Value", ftString},
                              {u"NameColumn", ftString}})
        constraint.GetFieldDefs().Add(name, type, type == ftString ? 40 : 0);
    constraint.CreateDataSet();
    for (auto [name, type] : {std::pair{u"Name", ftString},
                              {u"Descending", ftBoolean},
                              {u"NameColumn", ftString},
                              {u"NameColumnRef", ftString}})
        nested.GetFieldDefs().Add(name, type, type == ftString ? 40 : 0);
    nested.CreateDataSet();
    helper.GetFieldDefs().Add(u"Clustered", ftBoolean);
    helper.GetFieldDefs().Add(u"FillFactor", ftInteger);
    helper.GetFieldDefs().Add(u"ColumnIndex", ftDataSet);
    helper.CreateDataSet();
    // The field exists once CreateDataSet has run, so the cast to a nested data set field has to
    // wait until here.
    auto& columnIndex = dynamic_cast<TDataSetField&>(helper.FieldByName(u"ColumnIndex"));
    helperColumns.GetFieldDefs().Add(u"Name", ftString, 40);
    helperColumns.GetFieldDefs().Add(u"Descending", ftBoolean);
    helperColumns.SetDataSetField(&columnIndex);  // the helper's column index
    // The link to the helper's field is set before this call, so helperColumns is created as the
    // nested rows of helper and not as a data set of its own.
    helperColumns.CreateDataSet();

    // A single row serves every kind of constraint; each builder picks the fields it needs and
    // leaves the rest alone.
    constraint.Append();
    constraint.FieldByName(u"Name").SetAsString(u"IX_Guest");
    constraint.FieldByName(u"IsUnique").SetAsBoolean(true);
    constraint.FieldByName(u"Clustered").SetAsBoolean(false);
    constraint.FieldByName(u"FillFactor").SetAsInteger(90);
    constraint.FieldByName(u"NameTableRef").SetAsString(u"Country");
    constraint.FieldByName(u"CascadeDelete").SetAsBoolean(true);
    constraint.FieldByName(u"CascadeUpdate").SetAsBoolean(false);
    constraint.FieldByName(u"Replication").SetAsBoolean(false);
    constraint.FieldByName(u"Disabled").SetAsBoolean(true);
    constraint.FieldByName(u"Value").SetAsString(u"(0)");
    constraint.FieldByName(u"NameColumn").SetAsString(u"Kind");
    constraint.Post();
    // Each row carries two sets of names. Indexes and keys use Name and Descending; a foreign key
    // uses NameColumn with NameColumnRef, here CountryId to Id and Region to Area.
    for (auto [name, desc, col, ref] :
         {std::tuple{u"Name", true, u"CountryId", u"Id"}, {u"Kind", false, u"Region", u"Area"}}) {
        nested.Append();
        nested.FieldByName(u"Name").SetAsString(name);
        nested.FieldByName(u"Descending").SetAsBoolean(desc);
        nested.FieldByName(u"NameColumn").SetAsString(col);
        nested.FieldByName(u"NameColumnRef").SetAsString(ref);
        nested.Post();
    }
    // The helper's row is posted before its columns are appended, because nested rows belong to
    // the current row of their parent.
    helper.Append();
    helper.FieldByName(u"Clustered").SetAsBoolean(true);
    helper.FieldByName(u"FillFactor").SetAsInteger(0);
    helper.Post();
    helperColumns.Append();
    // Again in lower case, so the match with the nested column Kind must not depend on letter
    // case.
    helperColumns.FieldByName(u"Name").SetAsString(u"kind");
    helperColumns.FieldByName(u"Descending").SetAsBoolean(true);
    helperColumns.Post();

    // The last Post left the cursor on the second row. Without First the index would be built over
    // Kind alone, which is just what the next case shows.
    nested.First();
    EXPECT_EQ(TMSSQLRDBFX::AddConstraintSQL(ctIndex, u"Guest", &constraint, &nested, &helper),
              u"CREATE UNIQUE NONCLUSTERED INDEX IX_Guest ON Guest (Name DESC,Kind) WITH FILLFACTOR = 90 ON [Primary]");
    // An index and a foreign key take the nested rows from the current one.
    nested.First();
    nested.Next();
    EXPECT_EQ(TMSSQLRDBFX::AddConstraintSQL(ctIndex, u"Guest", &constraint, &nested, &helper),
              u"CREATE UNIQUE NONCLUSTERED INDEX IX_Guest ON Guest (Kind) WITH FILLFACTOR = 90 ON [Primary]");
    // A key's descending columns come from the helper's column index.
    nested.First();
    // Name is marked descending in the nested rows, yet the key lists it plain, and Kind gets DESC
    // from the helper. CLUSTERED also comes from the helper, and its fill factor of 0 leaves the
    // WITH FILLFACTOR part out.
    EXPECT_EQ(TMSSQLRDBFX::AddConstraintSQL(ctPKey, u"Guest", &constraint, &nested, &helper),
              u"ALTER TABLE Guest WITH NOCHECK ADD CONSTRAINT IX_Guest PRIMARY KEY  CLUSTERED (Name,Kind DESC)");
    // No First before this call: the primary key above has already gone through the nested rows,
    // and the text is complete all the same, so a key starts from the first row by itself.
    EXPECT_EQ(TMSSQLRDBFX::AddConstraintSQL(ctUnique, u"Guest", &constraint, &nested, &helper),
              u"ALTER TABLE Guest WITH NOCHECK ADD CONSTRAINT IX_Guest UNIQUE  CLUSTERED (Name,Kind DESC)");
    // A default needs the constraint row alone: its Value and its NameColumn.
    EXPECT_EQ(TMSSQLRDBFX::AddConstraintSQL(ctDefault, u"Guest", &constraint, &nested, &helper),
              u"ALTER TABLE Guest WITH NOCHECK ADD CONSTRAINT IX_Guest DEFAULT (0) FOR Kind");
    // Needed again, since a foreign key goes on from the row the cursor stands on.
    nested.First();
    // Each flag leaves its mark: CascadeDelete adds ON DELETE CASCADE, CascadeUpdate is False and
    // adds nothing, Replication False adds NOT FOR REPLICATION, and Disabled appends a second
    // statement that switches the new constraint off.
    EXPECT_EQ(
        TMSSQLRDBFX::AddConstraintSQL(ctFKey, u"Guest", &constraint, &nested, &helper),
        u"ALTER TABLE Guest WITH NOCHECK ADD CONSTRAINT IX_Guest FOREIGN KEY (CountryId,Region) REFERENCES Country "
        u"(Id,Area) ON DELETE CASCADE NOT FOR REPLICATION ALTER TABLE [Guest] NOCHECK CONSTRAINT [IX_Guest]");
}

// ---- guarded execution ---------------------------------------------------------------------------

// The questions put to the callback, answered in turn (0 once the answers are used up).
struct TQuestions {
    // Filled in by the test before the event is used; the lists below are written by the callback,
    // one entry for each question.
    std::vector<int> Answers;
    std::vector<String> Asked, Descriptions;
    std::vector<int> Codes;
    // The callback keeps the address of this object, so the object must stay where it is for as
    // long as the event may be called.
    TDialogEvent Event() {
        return [this](int& ModalResult, const String& QuestMsg, const String& Description, int AStatusCode) {
            Asked.push_back(QuestMsg);
            Descriptions.push_back(Description);
            Codes.push_back(AStatusCode);
            // The question has already been added to Asked, so its own answer stands at size minus
            // 1. With answers 4 and 5 the first question gets 4, the second 5 and a third one 0.
            ModalResult = Answers.size() >= Asked.size() ? Answers[Asked.size() - 1] : 0;
        };
    }
};

// The number the callback sets decides what happens to a failed change: 5 ignores it and returns
// False, 4 runs the statement again, 3 aborts, and 1 or 0 raises the failure itself again.
TEST_F(RDBFX, AFailureIsPutToTheQuestionAndTheAnswerDecides) {
    TXState* s = TXState::Get(u"Schema", nullptr, true, true);
    // Questions is the number of times the callback is expected to be asked: twice for the retry,
    // since the second run fails as well, and once in the other cases.
    struct Case {
        std::vector<int> Answers;
        bool Result;
        size_t Questions;
        const char* Raises;  // "abort", "failure" or nullptr
    } cases[] = {
        {{5}, false, 1, nullptr}, {{4, 5}, false, 2, nullptr},  // retried once, then ignored
        {{3}, false, 1, "abort"}, {{1}, false, 1, "failure"},  {{0}, false, 1, "failure"},
    };
    for (const Case& c : cases) {
        TQuestions q;
        q.Answers = c.Answers;
        TDialogEvent event = q.Event();
        // Starts as True so that a call that raises, and so returns nothing, can be told from one
        // that returned False; the comparison below relies on it.
        bool result = true;
        const char* raised = nullptr;
        try {
            result = TMSSQLRDBFX::DeleteTable(event, s, u"NoSuchTable");
        } catch (const EAbort& E) {
            // EAbort is also an Exception, so its handler has to stand first, or an abort would be
            // taken for an ordinary failure.
            raised = "abort";
            // The abort carries the description that was shown with the question, so nothing about
            // the cause is lost for whoever catches it.
            EXPECT_EQ(E.Message(), q.Descriptions.front());
        } catch (const Exception&) {
            raised = "failure";
        }
        EXPECT_EQ(result, raised ? true : c.Result);
        // No exception is written as an empty text on both sides, which lets one string comparison
        // cover all three outcomes.
        EXPECT_STREQ(raised ? raised : "", c.Raises ? c.Raises : "");
        ASSERT_EQ(q.Asked.size(), c.Questions);
        EXPECT_EQ(q.Asked[0], u"Exception by Deleting Table 'NoSuchTable'");
        EXPECT_NE(Pos(u"NoSuchTable", q.Descriptions[0]), 0);
        EXPECT_EQ(q.Codes[0], 1);  // the transaction is open
    }
    // Without a callback: False and no exception.
    TDialogEvent none;
    EXPECT_FALSE(TMSSQLRDBFX::DeleteTable(none, s, u"NoSuchTable"));
    // A change that works returns True without a callback too, so the False above comes from the
    // failure and not from the empty event.
    EXPECT_TRUE(TMSSQLRDBFX::HandleTriggers(none, s, true));
    TXState::Drop(s, false);
}

// The answer 8 works like ignoring, but is remembered beyond the call that asked, and for other
// kinds of change as well.
TEST_F(RDBFX, IgnoreAllSilencesEveryLaterFailure) {
    TXState* s = TXState::Get(u"Schema", nullptr, true, true);
    TQuestions q;
    q.Answers = {8};
    TDialogEvent event = q.Event();
    // The one failure that is put to the callback. It returns False like an ignored one and sets
    // the flag checked next.
    EXPECT_FALSE(TMSSQLRDBFX::DeleteColumn(event, s, u"NoSuchTable", u"Name"));
    EXPECT_TRUE(GetIgnoreAllErrors());
    // The statement breaks off in the middle and is bound to fail. It still returns False, so a
    // caller can see the failure although nobody was asked.
    EXPECT_FALSE(TMSSQLRDBFX::AddConstraint(event, s, u"Guest", u"PK", u"ALTER TABLE Guest ADD CONSTRAINT"));
    // Ignoring failures must not turn into skipping work: a change that succeeds still returns
    // True.
    EXPECT_TRUE(TMSSQLRDBFX::HandleTriggers(event, s, false));
    EXPECT_EQ(q.Asked, std::vector<String>{u"Exception by Deleting Column 'Name' on Table 'NoSuchTable'"});
    TXState::Drop(s, false);
}

// After a change the transaction count is read. A count of 0 is taken to mean that the server
// rolled the transaction back on its own, and is treated as a failure even though the statement
// raised nothing.
TEST_F(RDBFX, AStatementThatLeavesNoTransactionIsAFailure) {
    // Such a session reaches the same count of 0 without any rollback, which makes the check fail
    // on a statement that is sound in itself.
    TXState* s = Named(u"Schema", true);  // no transaction
    TQuestions q;
    q.Answers = {5};
    TDialogEvent event = q.Event();
    EXPECT_FALSE(TMSSQLRDBFX::AddConstraint(event, s, u"Guest", u"IX_Name", u"CREATE INDEX IX_Name ON Guest (Name)"));
    ASSERT_EQ(q.Descriptions.size(), 1u);
    // The description repeats the statement between carriage returns, so the person asked can see
    // which one was affected.
    EXPECT_EQ(q.Descriptions[0],
              u"AddConstraint: Transaction unexpecatbly rolled back by sql server performing following sql:\rCREATE "
              u"INDEX IX_Name ON Guest (Name)\r Please validate data: Ex. By creating foreign keys with check the data "
              u"can be inconsistent.");
    // The status code passed to the callback follows the transaction: 0 here, where none is open,
    // against 1 in the tests that hold one open.
    EXPECT_EQ(q.Codes[0], 0);
    // Without the check the same kind of statement is a success.
    SetTransactionCheckEnabled(false);
    // Another index name is used, because the first statement did run and there was no transaction
    // to take its index back.
    EXPECT_TRUE(TMSSQLRDBFX::AddConstraint(event, s, u"Guest", u"IX_Name2", u"CREATE INDEX IX_Name2 ON Guest (Name)"));
    TXState::Drop(s, false);
}

// The rule depends on the data: an added column without nulls and without a default has no value
// for rows that exist, so the row count is read before anything is changed.
TEST_F(RDBFXDefinition, ANotNullColumnWithoutDefaultCannotBeAddedToATableWithRows) {
    TXState* s = TXState::Get(u"Schema", nullptr, true, true);
    // This single row is the "(1)" in the message expected below.
    s->Execute(u"INSERT INTO Guest (Name) VALUES ('Jensen')");
    // An empty list of statistics, so there is none to drop before the column change.
    Probe().Answers = {
        {u"SelectStatisticIndexColumnList",
         TDbResultSet{{{u"nameTable", ftString, 40}, {u"nameColumn", ftString, 40}, {u"name", ftString, 40}}, {}}}};
    AddColumn(Old, 1, u"Id", u"int", u"4", false);
    AddColumn(Old, 2, u"Name", u"varchar", u"40", true);
    // Room is listed in Columns and missing from Old, which makes it a new column; Defaults has no
    // row for it.
    AddColumn(Columns, 3, u"Room", u"int", u"4", false);
    TQuestions q;
    q.Answers = {5};
    TDialogEvent event = q.Event();
    bool allInTmpTable = false;
    // The True before the last argument is passed where the columns are new; the later tests pass
    // False to change columns that exist. allInTmpTable is an output and tells whether the table
    // was rebuilt.
    EXPECT_FALSE(TMSSQLRDBFX::UpdateColumn(event, s, u"Guest", &Columns, &Old, &Defaults, true, allInTmpTable));
    ASSERT_EQ(q.Descriptions.size(), 1u);
    EXPECT_EQ(q.Descriptions[0],
              u"Can not add column 'Room', table 'Guest'; the new column does not allow nulls and do "
              u"not have a specified default value. (1) records exists.");
    EXPECT_FALSE(allInTmpTable);

    // A nullable column is added in place.
    Columns.EmptyDataSet();
    // The same call with a column that allows nulls: now the row in the table is no obstacle, and
    // no second question may be asked.
    AddColumn(Columns, 3, u"Note", u"varchar", u"20", true);
    Sent();
    EXPECT_TRUE(TMSSQLRDBFX::UpdateColumn(event, s, u"Guest", &Columns, &Old, &Defaults, true, allInTmpTable));
    EXPECT_EQ(q.Descriptions.size(), 1u);
    const std::vector<String> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // The new column gets its final name at once, with no Tmp_ in front, because there is no old
    // column to copy from.
    EXPECT_EQ(sent.front(), u"ALTER TABLE Guest ADD [Note] varchar (20) NULL");
    TXState::Drop(s, false);
}

// The statements each schema change sends, in order (answers stand in for what the embedded database
// cannot run).
TEST_F(RDBFXDefinition, SchemaChangesSendTheirStatements) {
    TXState* s = TXState::Get(u"Schema", nullptr, true, true);
    // The statements without the transaction checks between them.
    const auto changes = [this] {
        // Takes the record and drops each statement that reads the transaction count, which leaves
        // the changes themselves in the order they were sent.
        std::vector<String> sent = Sent();
        std::erase_if(sent, [](const String& S) { return Pos(u"@@trancount", S) != 0; });
        return sent;
    };
    // A result with a column and no rows, enough to let a statement count as carried out.
    const TDbResultSet none{{{u"Value", ftString, 10}}, {}};
    TDialogEvent noQuestion;
    // One answer for each statement that is to be kept from the embedded database, matched by a
    // part of its text.
    Probe().Answers = {{u"DROP CONSTRAINT", none}, {u"DROP CONSTRAINT", none}, {u"DROP TABLE [dbo]", none}};
    Sent();
    // The statement looks at the object on the server and drops it as a constraint or as an index
    // accordingly. For the foreign key it is wrapped in a check that the object exists; for the
    // index in the next call it is not.
    EXPECT_TRUE(TMSSQLRDBFX::DeleteConstraint(noQuestion, s, u"Guest", u"FK_Guest", ctFKey));
    EXPECT_TRUE(TMSSQLRDBFX::DeleteConstraint(noQuestion, s, u"Guest", u"IX_Guest", ctIndex));
    // Answered by the prepared result, so the table is not really dropped and the steps further
    // down can still read Guest.
    EXPECT_TRUE(TMSSQLRDBFX::DeleteTable(noQuestion, s, u"Guest"));
    EXPECT_EQ(changes(),
              (std::vector<String>{
                  u"IF EXISTS (select TOP 1 id from sysobjects  WITH (NOLOCK) where id = object_id('FK_Guest'))BEGIN "
                  u"IF OBJECTPROPERTY(object_id('FK_Guest'), N'IsConstraint') = 1  ALTER TABLE [Guest] DROP "
                  u"CONSTRAINT [FK_Guest] END ELSE DROP INDEX [Guest].[FK_Guest] ",
                  u"IF OBJECTPROPERTY(object_id('IX_Guest'), N'IsConstraint') = 1  ALTER TABLE [Guest] DROP "
                  u"CONSTRAINT [IX_Guest]  ELSE DROP INDEX [Guest].[IX_Guest] ",
                  u"DROP TABLE [dbo].[Guest]",
              }));

    // A nullable column changes through a temporary column, after its statistics are dropped.
    const TDbResultSet statistics{
        {{u"nameTable", ftString, 40}, {u"nameColumn", ftString, 40}, {u"name", ftString, 40}},
        {{Variant(u"Guest"), Variant(u"name"), Variant(u"ST_Name")}}};
    // Old describes the table before the change; the second list names just the column to be
    // changed, from 40 characters to 60.
    AddColumn(Old, 1, u"Id", u"int", u"4", false, true);
    AddColumn(Old, 2, u"Name", u"varchar", u"40", true);
    AddColumn(Columns, 2, u"Name", u"varchar", u"60", true);
    // Two answers for Tmp_Name: one for adding the temporary column, one for the batch that
    // copies, drops and renames.
    Probe().Answers = {{u"SelectStatisticIndexColumnList", statistics},
                       {u"DROP STATISTICS", none},
                       {u"Tmp_Name", none},
                       {u"Tmp_Name", none}};
    Sent();
    bool allInTmpTable = false;
    EXPECT_TRUE(TMSSQLRDBFX::UpdateColumn(noQuestion, s, u"Guest", &Columns, &Old, &Defaults, false, allInTmpTable));
    std::vector<String> sent = changes();
    ASSERT_GE(sent.size(), 3u);
    // Removed because its long text is checked elsewhere; the assertion before it makes sure there
    // is an element to erase.
    sent.erase(sent.begin());  // the statistics list
    // The order matters. SQL Server does not drop a column that statistics depend on, so they go
    // first. The copy leaves out rows where the old value is null, as the new column is null there
    // already. The rename comes after the old column has freed its name.
    EXPECT_EQ(sent, (std::vector<String>{
                        u"DROP STATISTICS Guest.ST_Name",
                        u"ALTER TABLE Guest ADD [Tmp_Name] varchar (60) NULL",
                        u"UPDATE [Guest] SET Tmp_Name = [Name] WHERE [Name] IS NOT NULL \r\nALTER TABLE Guest DROP "
                        u"COLUMN [Name]\r\nEXEC Sp_rename 'Guest.Tmp_Name','Name','COLUMN'",
                    }));
    EXPECT_FALSE(allInTmpTable);

    // A column that allows no nulls and has no default rebuilds the table.
    Columns.EmptyDataSet();
    // A rebuild needs every column of the table, so Id is listed again although it does not
    // change.
    AddColumn(Columns, 1, u"Id", u"int", u"4", false, true);
    AddColumn(Columns, 2, u"Name", u"varchar", u"40", false);
    // The statistics list is the one read before.
    Probe().Answers = {{u"DROP STATISTICS", none}, {u"Tmp_Guest", none}, {u"Tmp_Guest", none},
                       {u"Tmp_Guest", none},       {u"Tmp_Guest", none}, {u"DROP TABLE Guest", none},
                       {u"Tmp_Guest", none}};
    // Clears the record before the call. The list of statistics is not expected in it, since the
    // shared list is still held from the earlier change.
    Sent();
    EXPECT_TRUE(TMSSQLRDBFX::UpdateColumn(noQuestion, s, u"Guest", &Columns, &Old, &Defaults, false, allInTmpTable));
    // The count of nulls has no prepared answer and really runs. The new table is filled before
    // the old one is dropped, so the rows exist somewhere at every step. IDENTITY_INSERT is
    // switched on around the copy because the server otherwise refuses given values for an
    // identity column. The rename must wait until the drop has freed the name.
    EXPECT_EQ(changes(),
              (std::vector<String>{
                  u"DROP STATISTICS Guest.ST_Name",
                  u"SELECT COUNT(*) FROM Guest  WITH (NOLOCK) \r\nWHERE Name IS NULL",
                  u"CREATE TABLE dbo.[Tmp_Guest] (\r\n[Id] int IDENTITY (1, 1) NOT NULL,\r\n[Name] varchar (40) "
                  u"NOT NULL) ON [Primary]",
                  u"SET IDENTITY_INSERT dbo.Tmp_Guest ON",
                  u"IF EXISTS(SELECT * FROM Guest)\r\nINSERT INTO dbo.Tmp_Guest ([Id],[Name]) SELECT [Id],[Name] "
                  u"FROM Guest TABLOCKX",
                  u"SET IDENTITY_INSERT dbo.Tmp_Guest OFF",
                  u"DROP TABLE Guest",
                  u"EXEC sp_rename Tmp_Guest, Guest",
              }));
    // The flag tells the caller that the whole table was written again, so what hung on the old
    // one went with it.
    EXPECT_TRUE(allInTmpTable);
    TXState::Drop(s, false);
}

// The schema maintenance and inspection on the embedded database itself: a table made with a
// default, a column, an index, a default and a key added, read back through the catalogue, and all
// of it dropped again.
TEST_F(RDBFXDefinition, TheSchemaRoundTripRunsOnTheEmbeddedDatabase) {
    TXState* s = TXState::Get(u"Schema", nullptr, true, true);
    TQuestions raise;  // a failure is put to the question, whose answer 0 raises it again
    // The name speaks of the expected course: the callback exists, but no failure should reach it.
    // If one does, the answer 0 raises it and the test shows the cause.
    TDialogEvent noQuestion = raise.Event();
    TClientDataSet table{nullptr}, added{nullptr}, constraint{nullptr}, nested{nullptr}, helper{nullptr},
        helperColumns{nullptr};
    // CreateTable takes the table's name from the current row of a data set, for which the one
    // field Name is enough here.
    table.GetFieldDefs().Add(u"Name", ftString, 40);
    table.CreateDataSet();
    table.Append();
    table.FieldByName(u"Name").SetAsString(u"Visitor");
    table.Post();
    AddColumn(Columns, 1, u"Id", u"int", u"4", false);
    AddColumn(Columns, 2, u"Name", u"varchar", u"40", true);
    AddDefault(u"Name", u"('anon')");
    ASSERT_TRUE(TMSSQLRDBFX::CreateTable(noQuestion, s, &table, &Columns, &Defaults));
    // Leaves Name out, so the row takes the default the table was created with. It is read back
    // after the other changes.
    s->Execute(u"INSERT INTO Visitor (Id) VALUES (1)");

    // A list of its own for the new column. In the call below Columns acts as the old layout,
    // since it describes the table as it was just made.
    Define(added);
    AddColumn(added, 3, u"Code", u"varchar", u"10", true);
    bool allInTmpTable = false;
    ASSERT_TRUE(TMSSQLRDBFX::UpdateColumn(noQuestion, s, u"Visitor", &added, &Columns, &Defaults, true, allInTmpTable));

    // Fewer fields than in the builder test: no foreign key is made here, so the reference,
    // cascade and replication fields are not needed.
    for (auto [name, type] : {std::pair{u"Name", ftString},
                              {u"IsUnique", ftBoolean},
                              {u"Clustered", ftBoolean},
                              {u"FillFactor", ftInteger},
                              {u"Value", ftString},
                              {u"NameColumn", ftString}})
        constraint.GetFieldDefs().Add(name, type, type == ftString ? 40 : 0);
    constraint.CreateDataSet();
    nested.GetFieldDefs().Add(u"Name", ftString, 40);
    nested.GetFieldDefs().Add(u"Descending", ftBoolean);
    nested.CreateDataSet();
    helper.GetFieldDefs().Add(u"Clustered", ftBoolean);
    helper.GetFieldDefs().Add(u"FillFactor", ftInteger);
    helper.GetFieldDefs().Add(u"ColumnIndex", ftDataSet);
    helper.CreateDataSet();
    helperColumns.GetFieldDefs().Add(u"Name", ftString, 40);
    helperColumns.GetFieldDefs().Add(u"Descending", ftBoolean);
    // Bound before it is created, as in the builder test. It stays without rows, so the primary
    // key gets no descending column.
    helperColumns.SetDataSetField(&dynamic_cast<TDataSetField&>(helper.FieldByName(u"ColumnIndex")));
    helperColumns.CreateDataSet();
    helper.Append();
    helper.FieldByName(u"Clustered").SetAsBoolean(false);
    helper.FieldByName(u"FillFactor").SetAsInteger(0);
    helper.Post();
    // One constraint row, renamed for each kind; one nested column, named for each.
    const auto add = [&](TConstraintType Type, const char16_t* Name, const char16_t* Column) {
        // Emptied each time, so the builder finds the row of this call and nothing from the kind
        // before it.
        constraint.EmptyDataSet();
        constraint.Append();
        constraint.FieldByName(u"Name").SetAsString(Name);
        constraint.FieldByName(u"IsUnique").SetAsBoolean(false);
        constraint.FieldByName(u"Clustered").SetAsBoolean(false);
        constraint.FieldByName(u"FillFactor").SetAsInteger(0);
        // Set for every kind, but it ends up in the statement of the default alone.
        constraint.FieldByName(u"Value").SetAsString(u"('none')");
        constraint.FieldByName(u"NameColumn").SetAsString(Column);
        constraint.Post();
        nested.EmptyDataSet();
        nested.Append();
        nested.FieldByName(u"Name").SetAsString(Column);
        // Only the index asks for a descending column, which the catalogue has to report back
        // below.
        nested.FieldByName(u"Descending").SetAsBoolean(Type == ctIndex);
        nested.Post();
        // An index is built from the current nested row on, so the cursor is set explicitly.
        nested.First();
        return TMSSQLRDBFX::AddConstraint(
            noQuestion, s, u"Visitor", Name,
            TMSSQLRDBFX::AddConstraintSQL(Type, u"Visitor", &constraint, &nested, &helper));
    };
    // The index and the default come before the key; none of the three depends on another, as each
    // covers a column that already exists.
    EXPECT_TRUE(add(ctIndex, u"IX_Visitor_Name", u"Name"));
    EXPECT_TRUE(add(ctDefault, u"DF_Visitor_Code", u"Code"));
    EXPECT_TRUE(add(ctPKey, u"PK_Visitor", u"Id"));

    // Inspected: the key, the defaults, the index; the row kept its values (a default added later
    // fills no row that is there, as on the server), a new row takes both defaults.
    TMSSQLRDBFX* keys = TMSSQLRDBFX::GetPrimaryKey(u"Visitor", s);
    // An assertion that stops the test, since the fields below cannot be read without a row.
    ASSERT_FALSE(keys->Eof());
    EXPECT_EQ(keys->FieldByName(u"COLUMN_NAME").GetAsString() + u" " + keys->FieldByName(u"PK_NAME").GetAsString(),
              u"Id PK_Visitor");
    TMSSQLRDBFX* defaults = TMSSQLRDBFX::GetDefaultConstraint(u"Visitor", s);
    std::vector<String> found;
    // The query is a shared one, so the loop goes to the first row itself and does not trust the
    // position it was handed.
    for (defaults->First(); !defaults->Eof(); defaults->Next())
        found.push_back(defaults->FieldByName(u"column_name").GetAsString() + u" " +
                        defaults->FieldByName(u"column_default").GetAsString() + u" " +
                        defaults->FieldByName(u"DefaultConstraintName").GetAsString());
    std::sort(found.begin(), found.end());
    // Sorted before the comparison, because the order of the catalogue is not what is tested.
    // DF_Visitor_Name was not named by the test: it is the name the default in the CREATE TABLE
    // statement received.
    EXPECT_EQ(found, (std::vector<String>{u"Code ('none') DF_Visitor_Code", u"Name ('anon') DF_Visitor_Name"}));
    {
        // The block ends the life of this query before the schema is changed again.
        TMSSQLRDBFX q(nullptr, s);
        q.SelectIndexColumnList();
        q.Open();
        found.clear();
        for (; !q.Eof(); q.Next())
            if (q.FieldByName(u"nameTable").GetAsString() == u"Visitor")
                found.push_back(
                    q.FieldByName(u"name").GetAsString() + u" " + q.FieldByName(u"nameColumn").GetAsString() + u" " +
                    q.FieldByName(u"Descending").GetAsString() + u" " + q.FieldByName(u"IsUnique").GetAsString());
        std::sort(found.begin(), found.end());
        // After the names come Descending and IsUnique: the index is descending and not unique (1
        // 0), the key ascending and unique (0 1).
        EXPECT_EQ(found, (std::vector<String>{u"IX_Visitor_Name Name 1 0", u"PK_Visitor Id 0 1"}));
    }
    s->Execute(u"INSERT INTO Visitor (Id) VALUES (2)");
    TBaseQuery row(nullptr, s);
    // ISNULL makes a missing value readable as the word NULL, which differs from the default text
    // none.
    row.GetSQL().SetText(u"SELECT Name, ISNULL(Code, 'NULL') FROM Visitor ORDER BY Id");
    row.Open();
    EXPECT_EQ(row.Fields(0).GetAsString() + u" " + row.Fields(1).GetAsString(), u"anon NULL");
    row.Next();
    EXPECT_EQ(row.Fields(0).GetAsString() + u" " + row.Fields(1).GetAsString(), u"anon none");
    row.Close();

    // Dropped again, each by the statement of its kind.
    EXPECT_TRUE(TMSSQLRDBFX::DeleteConstraint(noQuestion, s, u"Visitor", u"IX_Visitor_Name", ctIndex));
    EXPECT_TRUE(TMSSQLRDBFX::DeleteConstraint(noQuestion, s, u"Visitor", u"DF_Visitor_Code", ctDefault));
    EXPECT_TRUE(TMSSQLRDBFX::DeleteConstraint(noQuestion, s, u"Visitor", u"PK_Visitor", ctPKey));
    // The column goes after its default, because SQL Server refuses to drop a column that a
    // constraint still refers to.
    EXPECT_TRUE(TMSSQLRDBFX::DeleteColumn(noQuestion, s, u"Visitor", u"Code"));
    TBaseQuery left(nullptr, s);
    left.GetSQL().SetText(u"SELECT COUNT(*) FROM sysobjects WHERE parent_obj = object_id('Visitor')");
    left.Open();
    // Index, key and the default of Code are gone from the count. Had one of them survived its
    // drop, the number would be higher than 1.
    EXPECT_EQ(left.Fields(0).GetAsInteger(), 1);  // the default the table was made with
    left.Close();
    left.GetSQL().SetText(u"SELECT COUNT(*) FROM Visitor");
    left.Open();
    // Dropping the column and the constraints must not cost a row: both inserted rows are still
    // there.
    EXPECT_EQ(left.Fields(0).GetAsInteger(), 2);
    left.Close();
    EXPECT_TRUE(TMSSQLRDBFX::DeleteTable(noQuestion, s, u"Visitor"));
    TDialogEvent unasked;
    // An empty event, unlike noQuestion, makes the failure come back as False instead of an
    // exception.
    EXPECT_FALSE(TMSSQLRDBFX::DeleteTable(unasked, s, u"Visitor"));  // not there any more
    TXState::Drop(s, false);
}

// The catalogue the schema comparison reads, on the embedded database: a computed column is listed
// with its text, the ids stay the server's after a column is dropped and another added, and the
// key reads as enabled, the foreign key (never enforced there) as disabled.
TEST_F(RDBFXDefinition, TheEmbeddedColumnListHoldsComputedColumnsAndTheServersIds) {
    TXState* s = TXState::Get(u"Schema", nullptr, true, true);
    // The column ids are given in the order of creation: Id 1, Name 2, Code 3.
    s->Execute(
        u"CREATE TABLE Visitor (Id int NOT NULL, Name varchar(40) NULL, Code int NULL, CONSTRAINT PK_Visitor PRIMARY KEY (Id))");
    // Neither key of this table is named here. The names used at the end, PK_Visit and FK_Visit_1,
    // are those the embedded database gives them.
    s->Execute(u"CREATE TABLE Visit (Id int NOT NULL PRIMARY KEY, FK_Visitor int NULL REFERENCES Visitor (Id))");
    s->Execute(u"ALTER TABLE Visitor ADD [Twice] AS ([Code]*2)");
    s->Execute(u"ALTER TABLE Visitor DROP COLUMN Name");
    // Twice has taken id 4 before this, and Name has freed 2. The new column must get 5, because
    // the server does not use the id of a dropped column again.
    s->Execute(u"ALTER TABLE Visitor ADD Note varchar(10) NULL");
    {
        TMSSQLRDBFX q(nullptr, s);
        q.SelectTableColumnList(u"Microsoft SQL Server 2008 R2");
        q.Open();
        std::vector<String> found;
        for (; !q.Eof(); q.Next())
            if (q.FieldByName(u"nameTable").GetAsString() == u"Visitor")
                found.push_back(q.FieldByName(u"Id").GetAsString() + u" " + q.FieldByName(u"Name").GetAsString() +
                                u" " + q.FieldByName(u"Type").GetAsString() + u" " +
                                q.FieldByName(u"IsComputed").GetAsString() + u" " +
                                q.FieldByName(u"Text").GetAsString());
        std::sort(found.begin(), found.end());
        // The gap at 2 is expected. The expression was entered as ([Code]*2) and comes back as
        // ([Code]*(2)), the form the server stores. The ordinary columns end in a blank because
        // their Text is empty.
        EXPECT_EQ(found, (std::vector<String>{u"1 Id int 0 ", u"3 Code int 0 ", u"4 Twice int 1 ([Code]*(2))",
                                              u"5 Note varchar 0 "}));
    }
    EXPECT_FALSE(TMSSQLRDBFX::GetConstraintIsDisabled(u"PK_Visitor", s));
    EXPECT_FALSE(TMSSQLRDBFX::GetConstraintIsDisabled(u"PK_Visit", s));
    EXPECT_TRUE(TMSSQLRDBFX::GetConstraintIsDisabled(u"FK_Visit_1", s));
    TXState::Drop(s, false);
}

// A column changed in place through a temporary column, then a table made again through a
// temporary table, each ending in its rename, on the embedded database itself: the rows keep their
// values under the table's and the column's names.
TEST_F(RDBFXDefinition, AColumnChangeAndATableRebuildRunOnTheEmbeddedDatabase) {
    TXState* s = TXState::Get(u"Schema", nullptr, true, true);
    TQuestions raise;  // a failure is put to the question, whose answer 0 raises it again
    TDialogEvent noQuestion = raise.Event();
    s->Execute(u"CREATE TABLE Visitor (Id int NOT NULL, Name varchar(40) NULL, Note varchar(10) NULL)");
    // The second row has no name, so both the column change and the rebuild have to carry a null
    // across.
    s->Execute(u"INSERT INTO Visitor (Id, Name, Note) VALUES (1, 'Lee', 'a'), (2, NULL, 'b')");
    // Reads one property of a column of Visitor from the catalogue, or -1 if there is no such
    // column. The query lives inside the lambda and is gone before the next schema change.
    const auto column = [&](const char16_t* Name, const char16_t* Property) {
        TBaseQuery q(nullptr, s);
        q.GetSQL().SetText(u"SELECT " + String(Property) +
                           u" FROM syscolumns WHERE id = object_id('Visitor') AND name = '" + Name + u"'");
        q.Open();
        return q.Eof() ? -1 : q.Fields(0).GetAsInteger();
    };
    // Puts all rows into one text, such as "1:Lee a;2:NULL b;", so one comparison covers the ids,
    // values and order. Name needs ISNULL, since adding a null to a text would make the whole
    // value null.
    const auto rows = [&] {
        TBaseQuery q(nullptr, s);
        q.GetSQL().SetText(u"SELECT Id, ISNULL(Name, 'NULL') + ' ' + Note FROM Visitor ORDER BY Id");
        q.Open();
        String all;
        for (; !q.Eof(); q.Next()) all += q.Fields(0).GetAsString() + u":" + q.Fields(1).GetAsString() + u";";
        return all;
    };
    AddColumn(Old, 1, u"Id", u"int", u"4", false);
    AddColumn(Old, 2, u"Name", u"varchar", u"40", true);
    AddColumn(Old, 3, u"Note", u"varchar", u"10", true);

    // A change in place needs just the column that changes, while the rebuild further down has to
    // list them all.
    AddColumn(Columns, 2, u"Name", u"varchar", u"60", true);
    bool allInTmpTable = false;
    ASSERT_TRUE(TMSSQLRDBFX::UpdateColumn(noQuestion, s, u"Visitor", &Columns, &Old, &Defaults, false, allInTmpTable));
    EXPECT_FALSE(allInTmpTable);
    EXPECT_EQ(column(u"Name", u"length"), 60);
    // -1 says that the temporary column no longer exists under that name: the rename has turned it
    // into Name.
    EXPECT_EQ(column(u"Tmp_Name", u"length"), -1);
    EXPECT_EQ(rows(), u"1:Lee a;2:NULL b;");

    // Note allows no nulls now and has no default: the table is made again.
    Columns.EmptyDataSet();
    AddColumn(Columns, 1, u"Id", u"int", u"4", false);
    AddColumn(Columns, 2, u"Name", u"varchar", u"60", true);
    // Both rows have a Note, so no null stands in the way of the copy into the stricter column.
    AddColumn(Columns, 3, u"Note", u"varchar", u"20", false);
    ASSERT_TRUE(TMSSQLRDBFX::UpdateColumn(noQuestion, s, u"Visitor", &Columns, &Old, &Defaults, false, allInTmpTable));
    EXPECT_TRUE(allInTmpTable);
    EXPECT_EQ(column(u"Note", u"length"), 20);
    EXPECT_EQ(column(u"Note", u"isnullable"), 0);
    EXPECT_EQ(rows(), u"1:Lee a;2:NULL b;");
    TBaseQuery left(nullptr, s);
    left.GetSQL().SetText(u"SELECT COUNT(*) FROM sysobjects WHERE name = 'Tmp_Visitor'");
    left.Open();
    // The temporary table must have taken the final name and not been left beside the rebuilt one.
    EXPECT_EQ(left.Fields(0).GetAsInteger(), 0);
    left.Close();
    // No failure was put to the callback on the way, not even one that was answered.
    EXPECT_TRUE(raise.Asked.empty());
    TXState::Drop(s, false);
}

// ---- scripts -------------------------------------------------------------------------------------

TEST_F(RDBFX, AScriptRunsInBatchesSplitAtGoLines) {
    TXState* s = TXState::Get(u"Script", nullptr, true, true);
    struct Case {
        // A line ends a batch if it holds nothing but GO, in any letter case and with blanks
        // around it. "GO 2" is therefore ordinary text. A GO on the first line sends an empty
        // batch ahead of the next, while a script of blank lines or none at all sends nothing and
        // returns False.
        std::vector<const char16_t*> Lines;
        std::vector<String> Batches;
        bool Result;
    } cases[] = {
        {{u"SELECT 1", u"go", u"SELECT 2", u"  GO  ", u"SELECT 3"}, {u"SELECT 1", u"SELECT 2", u"SELECT 3"}, true},
        // One batch, which the database refuses whole; nothing ran before it.
        {{u"SELECT 1", u"GO 2", u"SELECT 2"}, {u"SELECT 1\r\nGO 2\r\nSELECT 2"}, false},
        {{u"GO", u"SELECT 1"}, {u"", u"SELECT 1"}, true},
        {{u"  ", u""}, {}, false},
        {{}, {}, false},
    };
    for (const Case& c : cases) {
        TStringList script;
        for (const char16_t* line : c.Lines) script.Add(line);
        // With an empty event a refused batch gives a result instead of an exception, so Result
        // can stand in the table.
        TDialogEvent none;
        Sent();
        EXPECT_EQ(TMSSQLRDBFX::ExecFileScript(none, s, script, u"Update.sql"), c.Result) << U8(script.GetText());
        std::vector<String> batches;
        // The transaction check that follows a batch is recorded too and is left out here, as in
        // the schema tests.
        for (String& sql : Sent())
            if (Pos(u"@@trancount", sql) == 0) batches.push_back(sql);
        EXPECT_EQ(batches, c.Batches);
    }
    TXState::Drop(s, false);
}

TEST_F(RDBFX, AScriptFailureIsAskedAboutOnceAndARetryStartsFromTheTop) {
    TXState* s = TXState::Get(u"Script", nullptr, true, true);
    TStringList script;
    // Two batches: the first succeeds, the second names a table that does not exist.
    script.SetText(u"INSERT INTO Guest (Name) VALUES ('A')\r\nGO\r\nINSERT INTO NoSuchTable VALUES (1)\r\n");
    TQuestions q;
    // The first failure is answered with a retry, the second with ignore, which ends the script.
    q.Answers = {4, 5};
    TDialogEvent event = q.Event();
    EXPECT_FALSE(TMSSQLRDBFX::ExecFileScript(event, s, script, u"Update.sql"));
    EXPECT_EQ(q.Asked, (std::vector<String>{u"Exception by Executing File Script 'Update.sql'",
                                            u"Exception by Executing File Script 'Update.sql'"}));
    // The retry begins with the first batch again and the first run is not taken back, so the row
    // was inserted twice. A script that is to be retried has to bear running its earlier batches
    // again.
    EXPECT_EQ(Rows(s), 2);
    // Unasked, the result tells that a batch ran before the failure.
    TDialogEvent none;
    // The result does not mean that the whole script went through: the second batch fails here as
    // before, and True stands for the first one.
    EXPECT_TRUE(TMSSQLRDBFX::ExecFileScript(none, s, script, u"Update.sql"));
    // Outside a transaction the check fails the script.
    TXState* plain = Named(u"Plain", true);
    script.SetText(u"SELECT 1\r\n");
    // The lists start empty again, so the counts below hold for this script alone.
    q = TQuestions();
    q.Answers = {5};
    event = q.Event();
    // SELECT 1 itself succeeds; the failure comes from the transaction count read after it, which
    // is 0 on this session.
    EXPECT_FALSE(TMSSQLRDBFX::ExecFileScript(event, plain, script, u"Once.sql"));
    ASSERT_EQ(q.Descriptions.size(), 1u);
    EXPECT_EQ(q.Descriptions[0],
              u"TransactionCount check: transaction rolled back by sql server without raising exception!");
    TXState::Drop(plain, false);
    TXState::Drop(s, false);
}

TEST_F(RDBFX, ScriptsAppliedOnceAreRecordedAndListed) {
    TXState* s = TXState::Get(u"Script", nullptr, true, true);
    s->Execute(u"CREATE TABLE ScriptsOnce (FileName varchar(50) NOT NULL, Done datetime NOT NULL)");
    TStringList entries;
    // A leading colon marks a script to be recorded, and is cut off. An entry without one and an
    // empty entry are passed over, so one insert is expected from the three.
    for (const char16_t* e : {u":Rooms.sql", u"Guests.sql", u""}) entries.Add(e);
    Sent();
    TMSSQLRDBFX::SaveScriptList(s, &entries);
    std::vector<String> inserts;
    // Position 1 means the statement starts with insert, which sorts out the other statements.
    for (String& sql : Sent())
        if (Pos(u"insert", sql) == 1) inserts.push_back(sql);
    EXPECT_EQ(inserts,
              std::vector<String>{u"insert into  ScriptsOnce(FileName, Done) Values('Rooms.sql', '20141231')"});
    // The quote in the name has to be doubled on the way into the statement; it is read back below
    // as a single one.
    TMSSQLRDBFX::SaveScriptDoneOnce(s, u"Guest's.sql");
    TStringList list;
    // A leftover entry shows that MakeScriptList replaces the content of the list and does not add
    // to it.
    list.Add(u"stale");
    TMSSQLRDBFX::MakeScriptList(s, &list);
    EXPECT_EQ(list.GetText(), u"Rooms.sql\r\nGuest's.sql\r\n");
    TXState::Drop(s, false);
}

TEST_F(RDBFX, AMissingScriptTableIsCreatedOnASessionOfItsOwn) {
    TXState* s = TXState::Get(u"Script", nullptr, true, true);
    TStringList list;
    try {
        // Whether the call succeeds is left open here. What counts is the statement it sent and
        // the state of the caller's transaction.
        TMSSQLRDBFX::MakeScriptList(s, &list);
    } catch (const Exception&) {
        // the embedded database may not serve the server's creation batch
    }
    bool created = false;
    // The whole creation batch is compared, from position 1 on. It asks for the table first and
    // creates it inside the condition, so it can be sent whether or not the table is there.
    for (const String& sql : Sent())
        created = created || Pos(u"if not exists (select * from sysobjects where id = object_id(N'[ScriptsOnce]')) \r\n"
                                 u"begin\r\n  CREATE TABLE [ScriptsOnce] (\r\n\t\t[FileName] [varchar] (50) COLLATE "
                                 u"SQL_Latin1_General_CP1_CI_AS NOT NULL ,\r\n\t\t[Done] [datetime] NOT NULL\r\n\t) ON "
                                 u"[PRIMARY]\r\nend",
                                 sql) == 1;
    EXPECT_TRUE(created);
    EXPECT_TRUE(s->InTransaction());  // the caller's transaction survived the question
    TXState::Drop(s, false);
}

// On the embedded database: the list's table is made when it is missing (the server's batch, with
// its collation and file group), and a script recorded in it is applied once.
TEST_F(RDBFX, AnUpdateScriptIsAppliedOnceThroughTheListOfScripts) {
    TXState* s = TXState::Get(u"Script", nullptr, true, true);
    TStringList list;
    list.Add(u"stale");
    TMSSQLRDBFX::MakeScriptList(s, &list);
    // The table was made by the call and has no entries, so the stale entry must be gone as well.
    EXPECT_EQ(list.Count(), 0);
    TStringList script;
    script.SetText(u"CREATE TABLE Rooms (Number int NOT NULL)\r\nGO\r\nINSERT INTO Rooms (Number) VALUES (101)\r\n");
    TDialogEvent none;
    // The order a caller keeps: read the list, leave if the script is in it, run it, record it.
    // The recording comes after the run, so the list does not name a script that was never
    // started.
    const auto apply = [&] {
        TMSSQLRDBFX::MakeScriptList(s, &list);
        if (list.IndexOf(u"Rooms.sql") >= 0) return false;
        EXPECT_TRUE(TMSSQLRDBFX::ExecFileScript(none, s, script, u"Rooms.sql"));
        TMSSQLRDBFX::SaveScriptDoneOnce(s, u"Rooms.sql");
        return true;
    };
    EXPECT_TRUE(apply());
    // The second round finds the name in the freshly read list and runs nothing, which the single
    // row in Rooms confirms.
    EXPECT_FALSE(apply());
    EXPECT_EQ(list.GetText(), u"Rooms.sql\r\n");
    TBaseQuery rooms(nullptr, s);
    rooms.GetSQL().SetText(u"SELECT COUNT(*) FROM Rooms");
    rooms.Open();
    EXPECT_EQ(rooms.Fields(0).GetAsInteger(), 1);
    rooms.Close();
    // The creation batch finds the table there and does nothing.
    Sent();
    TMSSQLRDBFX::MakeScriptList(s, &list);
    // The table exists now, so no statement with the CREATE in it may be sent at all.
    for (const String& sql : Sent()) EXPECT_EQ(Pos(u"CREATE TABLE [ScriptsOnce]", sql), 0) << U8(sql);
    TXState::Drop(s, false);
}

// The list's table made on a session of its own is found by the caller's transaction, which has
// read before: each of its statements sees what other sessions committed.
TEST_F(RDBFX, AScriptListMadeInsideATransactionThatHasReadFindsItsTable) {
    TXState* s = TXState::Get(u"Script", nullptr, true, true);
    TBaseQuery read(nullptr, s);
    read.GetSQL().SetText(u"SELECT COUNT(*) FROM Guest");
    // Reading first gives the transaction a view of the database from before the script table
    // exists; that is the situation to be tested.
    read.Open();
    read.Close();
    TStringList list;
    list.Add(u"stale");
    // Would throw if the caller's transaction went on seeing the state of its first reading, in
    // which there is no such table.
    ASSERT_NO_THROW(TMSSQLRDBFX::MakeScriptList(s, &list));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(s->InTransaction());
    // Writing and then reading on the same session shows that the table is usable within the
    // transaction, not just visible to it.
    TMSSQLRDBFX::SaveScriptDoneOnce(s, u"Rooms.sql");
    TMSSQLRDBFX::MakeScriptList(s, &list);
    EXPECT_EQ(list.GetText(), u"Rooms.sql\r\n");
    TXState::Drop(s, false);
}

TEST_F(RDBFX, OtherSessionsAreKilledUntilTheFirstFailure) {
    TXState* s = Named(u"Admin", true);
    const std::vector<TDbColumn> columns{{u"spid", ftInteger, 0}};
    // The list of processes is prepared with two other sessions, 61 and 62, as the embedded
    // database has no server processes to report.
    Probe().ProcessList = {TDbResultSet{columns, {{Variant(61)}, {Variant(62)}}}};
    Sent();
    // The refused Kill must not reach the caller as an exception.
    EXPECT_NO_THROW(TMSSQLRDBFX::DisconnectDbAllSessions(s, u"Hotel"));
    std::vector<String> kills;
    for (String& sql : Sent())
        if (Pos(u"Kill", sql) == 1) kills.push_back(sql);
    // A single Kill is expected although two sessions are listed: the first refusal ends the loop
    // and 62 is not tried.
    EXPECT_EQ(kills, std::vector<String>{u"Kill 61"});  // the embedded database refuses it
    TXState::Drop(s, false);
}

// A session whose database name, as the connection gives it, would be a statement of its own if it
// were pasted into one.
class RDBFXHostileName : public RDBFX {
protected:
    // A name that is harmless as a directory but would read as further SQL if it were joined into
    // an ALTER DATABASE statement.
    static constexpr const char16_t* Hostile = u"Hotel SET MULTI_USER DELETE FROM Guest --";
    void SetUp() override {
        RDBFX::SetUp();
        // The ready database is copied under the odd name, since the file must exist before a
        // session can be opened on it.
        std::filesystem::create_directories(std::filesystem::path(U8(Root() + u"/" + Hostile)));
        std::filesystem::copy_file(std::filesystem::path(U8(File)), std::filesystem::path(U8(HostileFile())));
    }
    // Both the directory and the file carry the name, so it is found in whichever part the
    // connection takes for the database name.
    String HostileFile() const { return Root() + u"/" + Hostile + u"/" + Hostile; }
    // Sends each session the test opens to the copy instead of the usual file.
    String ConnectionString() const override {
        return u"HostName=localhost;Database=" + HostileFile() + u";Backend=TestSQLite";
    }
};

TEST_F(RDBFXHostileName, DatabaseOptionStatementsNameTheDatabaseOnTheServer) {
    TXState* s = Named(u"Admin", true);
    // Checks the premise: the session does report the odd name. Without this the test could pass
    // on an ordinary one.
    ASSERT_NE(s->GetDatabaseName().find(Hostile), String::npos);
    {
        // One row in Guest, so that a DELETE carried out by accident would show in the row count
        // at the end.
        TBaseQuery q(nullptr, s);
        q.GetSQL().SetText(u"INSERT INTO Guest (Name) VALUES ('Ann')");
        q.ExecSQL();
    }
    Sent();
    // The plus sign turns each lambda into a plain function pointer. Lambdas have types of their
    // own, and a braced list needs one common type.
    for (auto run : {+[](TXState* S) { TMSSQLRDBFX::UpdateSetOptions(S); },
                     +[](TXState* S) { TMSSQLRDBFX::UpdateSingleMode(S, true); },
                     +[](TXState* S) { TMSSQLRDBFX::UpdateSingleMode(S, false); },
                     +[](TXState* S) { TMSSQLRDBFX::UpdateCompatibilityMode(S); }}) {
        // Each call is caught by itself, so a refusal does not keep the following ones from
        // sending their statements.
        try {
            run(s);
        } catch (const Exception&) {
            // the embedded database serves few of them
        }
    }
    const std::vector<String> sent = Sent();
    // The server finds the name itself with DB_NAME() and quotes it with QUOTENAME before the
    // statement is put together. The client's idea of the name does not enter the text, and the
    // mode is the one part that varies.
    const auto singleMode = [](const char16_t* Mode) {
        return u"DECLARE @s NVARCHAR(400), @DbName SYSNAME\rSET @DbName = DB_NAME()\rSET @s = N'ALTER DATABASE ' + "
               u"QUOTENAME(@DbName) + N' SET " +
               String(Mode) + u"'\rEXEC(@s)";
    };
    const std::vector<String> expected{
        u"SET ANSI_NULLS ON SET ANSI_PADDING ON SET ANSI_WARNINGS ON SET ARITHABORT ON SET CONCAT_NULL_YIELDS_NULL ON "
        u"SET QUOTED_IDENTIFIER ON SET NUMERIC_ROUNDABORT OFF",
        singleMode(u"SINGLE_USER"), singleMode(u"MULTI_USER")};
    // Three statements are compared whole and the fourth line by line, so at least four must have
    // been recorded before they are indexed.
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(std::vector<String>(sent.begin(), sent.begin() + 3), expected);
    TStringList lines;
    lines.SetDelimiter(u'\r');
    // Without the strict setting blanks would separate entries too, and the statement would fall
    // apart into words instead of lines.
    lines.SetStrictDelimiter(true);
    lines.SetDelimitedText(sent[3]);
    ASSERT_EQ(lines.Count(), 22);
    EXPECT_EQ(lines[0], u"DECLARE @s NVARCHAR(400), @DbName SYSNAME, @Major INT, @CbLevelCur INT, @CbLevelNew INT");
    EXPECT_EQ(lines[1], u"SET @DbName = DB_NAME()");
    EXPECT_EQ(lines[12], u"WHERE name = @DbName");
    // The level is set only if the current one is lower, so a database is not taken back to an
    // older level.
    EXPECT_EQ(lines[16], u"IF @CbLevelCur < @CbLevelNew");
    EXPECT_EQ(lines[18], u"SET @s = N'ALTER DATABASE ' + QUOTENAME(@DbName) + N' SET COMPATIBILITY_LEVEL = ' + "
                         u"CONVERT(NVARCHAR, @CbLevelNew)");
    // DELETE occurs in the database name and nowhere in the expected texts, so its absence from
    // every recorded statement shows that the name was not pasted in.
    for (const String& text : sent) EXPECT_EQ(text.find(u"DELETE"), String::npos) << U8(text);
    EXPECT_EQ(Rows(s), 1);
    TXState::Drop(s, false);
}

}  // namespace
}  // namespace sessions
