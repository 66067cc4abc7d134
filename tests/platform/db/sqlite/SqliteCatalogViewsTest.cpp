// The embedded database's sysobjects and syscolumns: the schema and the stand-in registry as the
// library's existence checks read them, names compared without letter case.
#include "common/TempFolder.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/db/sqlite/SqliteServerObjects.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <stdexcept>

namespace {

// Checks how T-SQL style catalogue queries are answered over a SQLite file, from both the live
// schema and the process's registered procedures and functions. SetUp builds one small schema
// through session A, and the tests then query it through Count, ObjectCount and ColumnCount.
// Session B stays closed until a test needs a second view of the same file, or a session opened
// after functions were registered. Registrations do not belong to a session, so they outlive the
// fixture's databases unless a test removes them.
class SqliteCatalogViews : public TempFolderTest {
protected:
    // Creates two tables, a view and a trigger, the four objects that later counts rely on. Log
    // must exist for the trigger's INSERT, and its AUTOINCREMENT makes SQLite add the internal
    // table sqlite_sequence, which the views must hide. If the ASSERT fails, googletest skips the
    // test body.
    void SetUp() override {
        TempFolderTest::SetUp();
        Params = {{u"Database", Root() + u"/catalog.db"}, {u"Create", u"1"}};
        A.Open(Params);
        A.Execute(u"CREATE TABLE Customer (CustomerNumber int NOT NULL PRIMARY KEY, Name1 varchar(40) NULL)");
        A.Execute(u"CREATE TABLE Log (Id INTEGER PRIMARY KEY AUTOINCREMENT, Text varchar(10))");
        // The translator serves neither view nor trigger bodies: these are made on the engine directly.
        ASSERT_EQ(
            sqlite3_exec(
                A.Handle(),
                "CREATE VIEW ActiveCustomers AS SELECT CustomerNumber FROM Customer;"
                "CREATE TRIGGER CustomerDeleted AFTER DELETE ON Customer BEGIN INSERT INTO Log (Text) VALUES ('x'); END",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
    }
    // Both sessions are closed before the base class tears down the folder that holds their
    // database file. B is closed here even when the test never opened it or has already closed it.
    void TearDown() override {
        A.Close();
        B.Close();
        TempFolderTest::TearDown();
    }
    // Reads the first cell of the first row of the first result set. The at() calls throw on an
    // empty result, so a query without an answer fails the test instead of reading out of bounds.
    int Count(StringView Sql, const std::vector<Variant>& P = {}) {
        return A.Execute(Sql, P).Sets.at(0).Rows.at(0).at(0).AsInteger();
    }
    // Puts both values into the SQL as literals, so a name containing a quote would break the
    // statement. ColumnCount covers the other route, bound parameters.
    int ObjectCount(const String& Name, const String& Type) {
        return Count(u"SELECT COUNT(*) FROM SysObjects WITH (NOLOCK) WHERE Name = '" + Name + u"' AND xtype = '" +
                     Type + u"'");
    }
    int ColumnCount(const String& Table, const String& Column) {
        return Count(
            u"SELECT COUNT(*) FROM SysColumns WITH(NOLOCK) INNER JOIN SysObjects WITH(NOLOCK) ON SysColumns.ID = "
            u"SysObjects.ID WHERE SysObjects.Name = :T AND SysColumns.Name = :C",
            {Variant(Table), Variant(Column)});
    }

    TDbParams Params;
    TSqliteBackend A, B;
};

TEST_F(SqliteCatalogViews, SchemaObjectsByNameAndTypeCodeWithoutLetterCase) {
    struct Case {
        const char16_t* Name;
        const char16_t* Type;
        int Expected;
    };
    // Besides letter case, trailing blanks must not matter: "customer  " with "U " still finds the
    // table. A right name with the wrong type code gives 0, and SQLite's own tables are found
    // neither as U nor as S.
    const Case cases[] = {
        {u"Customer", u"U", 1}, {u"CUSTOMER", u"u", 1},        {u"customer  ", u"U ", 1},
        {u"Customer", u"V", 0}, {u"ActiveCustomers", u"V", 1}, {u"CustomerDeleted", u"TR", 1},
        {u"Missing", u"U", 0},  {u"sqlite_sequence", u"U", 0}, {u"sqlite_schema", u"S", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ObjectCount(c.Name, c.Type), c.Expected) << U8(c.Name) << " " << U8(c.Type);
    // Only the four objects of the schema: no index, no internal table.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM dbo.sysobjects WHERE xtype IN ('U', 'V', 'TR')"), 4);
}

TEST_F(SqliteCatalogViews, ATriggerNamesItsTableAsParent) {
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sysobjects T INNER JOIN sysobjects P ON T.parent_obj = P.id "
                    u"WHERE T.xtype = 'tr' AND P.name = 'customer'"),
              1);
    // The reverse rule: a nonzero parent_obj may appear only on triggers and the listed constraint
    // types, so tables and views must carry 0.
    EXPECT_EQ(
        Count(
            u"SELECT COUNT(*) FROM sysobjects WHERE parent_obj <> 0 AND xtype NOT IN ('TR', 'PK', 'UQ', 'F', 'D', 'C')"),
        0);
}

TEST_F(SqliteCatalogViews, ColumnsOfTablesAndViewsWithoutLetterCase) {
    struct Case {
        const char16_t* Table;
        const char16_t* Column;
        int Expected;
    };
    // Log with Name1 gives 0 although Customer has such a column, which shows that the join on the
    // object id keeps the tables apart. A view's columns are listed like a table's.
    const Case cases[] = {
        {u"Customer", u"Name1", 1},
        {u"CUSTOMER", u"name1", 1},
        {u"Customer", u"Name2", 0},
        {u"Log", u"Name1", 0},
        {u"ActiveCustomers", u"CustomerNumber", 1},
        {u"Missing", u"Name1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnCount(c.Table, c.Column), c.Expected) << U8(c.Table) << "." << U8(c.Column);
    // colid counts from 1 in declaration order: row 0 is CustomerNumber with isnullable 0, row 1
    // is Name1 with isnullable 1. The row count is asserted first because the reads below use
    // unchecked indexes.
    const auto r = A.Execute(u"SELECT colid, isnullable FROM syscolumns WHERE id = (SELECT id FROM sysobjects WHERE "
                             u"name = 'Customer') ORDER BY colid");
    ASSERT_EQ(r.Sets.at(0).Rows.size(), 2u);
    EXPECT_EQ(r.Sets[0].Rows[0][0].AsInteger(), 1);
    EXPECT_EQ(r.Sets[0].Rows[0][1].AsInteger(), 0);  // NOT NULL
    EXPECT_EQ(r.Sets[0].Rows[1][1].AsInteger(), 1);
}

TEST_F(SqliteCatalogViews, TheViewsFollowTheSchemaAndTheOtherSessions) {
    // B opens before A changes the schema, so a catalogue captured when a session opens would miss
    // the new column.
    B.Open(Params);
    A.Execute(u"ALTER TABLE Customer ADD GlobalGiftTokenHotelId int NULL");
    A.Execute(u"CREATE TABLE Later (A int)");
    EXPECT_EQ(B.Execute(u"SELECT COUNT(*) FROM syscolumns c JOIN sysobjects o ON c.id = o.id "
                        u"WHERE o.name = 'customer' AND c.name = 'globalgifttokenhotelid'")
                  .Sets[0]
                  .Rows[0][0]
                  .AsInteger(),
              1);
    EXPECT_EQ(ObjectCount(u"Later", u"U"), 1);
    // The same query text ran just before with the answer 1, so a remembered result would show up
    // here.
    A.Execute(u"DROP TABLE Later");
    EXPECT_EQ(ObjectCount(u"Later", u"U"), 0);
}

TEST_F(SqliteCatalogViews, StandInProceduresWithTheirParametersAndFunctions) {
    // The handler is never run in this test; only the registered name and parameter list matter. A
    // was opened before these registrations and must still list them.
    auto none = [](TDbBackend&, const std::vector<TSqliteProcArg>&) { return TDbResult{}; };
    RegisterSqliteProcedure(u"spCatalogViewsTest", none,
                            {{u"CustomerNumber", ftInteger, false}, {u"Deleted", ftInteger, true}});
    RegisterSqliteFunction(u"fnCatalogViewsTest", 1, [](const std::vector<Variant>& a) { return a[0]; });
    RegisterSqliteFunction(u"fnCatalogViewsTest", 2, [](const std::vector<Variant>& a) { return a[1]; });
    EXPECT_EQ(ObjectCount(u"SPCATALOGVIEWSTEST", u"p"), 1);
    EXPECT_EQ(ObjectCount(u"spCatalogViewsTest", u"U"), 0);
    EXPECT_EQ(ObjectCount(u"fnCatalogViewsTest", u"FN"), 1);  // one object for both argument counts
    // The line breaks inside the join condition are part of the test: the statement must be
    // translated correctly across them.
    const String paramCheck =
        u"SELECT COUNT(*) FROM syscolumns WITH(NOLOCK)\r\nINNER JOIN sysobjects WITH(NOLOCK) ON syscolumns.Id = "
        u"sysobjects.Id\r\n  AND sysobjects.Name = :P\r\n  AND syscolumns.Name = :C";
    struct Case {
        const char16_t* Param;
        int Expected;
    };
    // Parameters are registered without "@" but listed with it, so "@deleted" matches while the
    // bare "CustomerNumber" gives 0.
    for (const Case& c :
         {Case{u"@CustomerNumber", 1}, Case{u"@deleted", 1}, Case{u"CustomerNumber", 0}, Case{u"@Other", 0}})
        EXPECT_EQ(Count(paramCheck, {Variant(u"spCatalogViewsTest"), Variant(c.Param)}), c.Expected) << U8(c.Param);
    // Two parameters give a highest colid of 2, so the return value takes no number above them.
    EXPECT_EQ(
        Count(
            u"SELECT MAX(colid) FROM syscolumns c JOIN sysobjects o ON c.id = o.id WHERE o.name = 'spCatalogViewsTest'"),
        2);

    // Registering again replaces the parameters.
    RegisterSqliteProcedure(u"SPCatalogViewsTest", none, {{u"HotelNumber", ftInteger, false}});
    // The second registration differs from the first in letter case, yet it replaces the same
    // entry. Had it been added to the old one, @Deleted would still be found and the entry below
    // would hold three parameters instead of one.
    EXPECT_EQ(Count(paramCheck, {Variant(u"spCatalogViewsTest"), Variant(u"@Deleted")}), 0);
    EXPECT_EQ(Count(paramCheck, {Variant(u"spCatalogViewsTest"), Variant(u"@HotelNumber")}), 1);
    TSqliteProcedureEntry entry;
    ASSERT_TRUE(FindSqliteProcedureEntry(u"spcatalogviewstest", entry));
    EXPECT_EQ(entry.Params.size(), 1u);
}

// A view whose table is gone: SQLite cannot tell its columns, and every read of the catalogue's
// columns fails with SQLite's reason instead of answering from a part of the catalogue.
TEST_F(SqliteCatalogViews, ACatalogueThatCannotBeReadIsAnErrorWithTheReason) {
    // SQLite allows a table to be dropped while a view still selects from it, so Stale stays in
    // the schema but its columns can no longer be resolved.
    ASSERT_EQ(sqlite3_exec(A.Handle(),
                           "CREATE TABLE Gone (A int); CREATE VIEW Stale AS SELECT A FROM Gone; DROP TABLE Gone",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The third and fourth statements ask only about Customer, whose own columns are intact, and
    // must fail as well: one unreadable view spoils every column lookup.
    for (const char16_t* sql :
         {u"SELECT COUNT(*) FROM syscolumns", u"SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS",
          u"SELECT COUNT(*) FROM syscolumns c JOIN sysobjects o ON c.id = o.id WHERE o.name = 'Customer'",
          u"SELECT COLUMNPROPERTY(object_id('Customer'), 'Name1', 'AllowsNull')"}) {
        try {
            A.Execute(sql);
            ADD_FAILURE() << "answered: " << U8(sql);
        } catch (const EDbError& e) {
            // Pos gives 0 when the text is not found, so this requires SQLite's own message
            // somewhere within the error's text.
            EXPECT_NE(Pos(u"no such table: main.Gone", e.Message()), 0) << U8(sql) << ": " << U8(e.Message());
            // The low byte holds SQLite's primary result code, so an extended variant of
            // SQLITE_ERROR passes too.
            EXPECT_EQ(e.NativeCode & 0xFF, SQLITE_ERROR) << U8(sql);
        }
    }
    // What needs no columns still answers, and the session goes on.
    EXPECT_EQ(ObjectCount(u"Stale", u"V"), 1);
    // Once the broken view is gone, the same session reads columns again without being reopened.
    ASSERT_EQ(sqlite3_exec(A.Handle(), "DROP VIEW Stale", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(ColumnCount(u"Customer", u"Name1"), 1);
}

// Whatever a function raises ends the statement as the backend's error, with the text and the number
// it was raised with; the session goes on.
TEST_F(SqliteCatalogViews, AnErrorInsideAFunctionIsTheStatementsErrorWithItsTextAndNumber) {
    struct Case {
        const char16_t* Name;
        std::function<void()> Raise;
        const char* Message;
        int Native;
    };
    // An EDbError keeps its own number, such as 50000. The other exceptions carry none and become
    // SQLITE_ERROR, and a thrown value that is no exception object also gets a fixed text.
    const Case cases[] = {
        {u"fnRaisesServerError", [] { throw EDbError(u"Custom failure.", 50000, u"42000", false); }, "Custom failure.",
         50000},
        {u"fnRaisesSqliteCode",
         [] { throw EDbError(u"CHECK constraint failed: x", SQLITE_CONSTRAINT_CHECK, u"23000", false); },
         "CHECK constraint failed: x", SQLITE_CONSTRAINT_CHECK},
        {u"fnRaisesConvertError", [] { throw EConvertError(u"'x' is not a valid integer value"); },
         "'x' is not a valid integer value", SQLITE_ERROR},
        {u"fnRaisesStdException", [] { throw std::runtime_error("plain failure"); }, "plain failure", SQLITE_ERROR},
        {u"fnRaisesAnything", [] { throw 42; }, "Unknown exception", SQLITE_ERROR},
    };
    for (const Case& c : cases)
        RegisterSqliteFunction(c.Name, 1, [&c](const std::vector<Variant>&) -> Variant {
            c.Raise();
            return Variant();
        });
    B.Open(Params);  // a session takes the functions registered before it opens
    for (const Case& c : cases) {
        try {
            B.Execute(u"SELECT " + String(c.Name) + u"(1)");
            ADD_FAILURE() << "answered: " << U8(c.Name);
        } catch (const EDbError& e) {
            EXPECT_EQ(U8(e.Message()), c.Message) << U8(c.Name);
            // The whole number is compared here, without a mask: SQLITE_CONSTRAINT_CHECK is an
            // extended code and must not be cut down to plain SQLITE_CONSTRAINT.
            EXPECT_EQ(e.NativeCode, c.Native) << U8(c.Name);
        }
        // Runs after each failure on the same session. The answer is 0 because no test row is ever
        // inserted into Customer.
        EXPECT_EQ(B.Execute(u"SELECT COUNT(*) FROM Customer").Sets.at(0).Rows.at(0).at(0).AsInteger(), 0);
    }
    // B is closed before the functions are unregistered and before the cases they refer to go out
    // of scope.
    B.Close();
    for (const Case& c : cases) UnregisterSqliteFunction(c.Name);
}

// A stand-in for a procedure of the server's own databases (its agent's): callable by name, but no
// object of the hotel database, in neither its list of objects nor its existence checks.
TEST_F(SqliteCatalogViews, AServerProcedureIsCalledButNotListedAmongTheDatabasesObjects) {
    auto one = [](TDbBackend&, const std::vector<TSqliteProcArg>&) {
        return TDbResult{{TDbResultSet{{{u"x", ftInteger}}, {{Variant(1)}}}}, 0};
    };
    // The two registrations differ only in name and scope. Leaving the scope out gives a procedure
    // that is listed among the database's objects.
    RegisterSqliteProcedure(u"spAgentViewsTest", one, {{u"job_id", ftGuid}}, TSqliteObjectScope::Server);
    RegisterSqliteProcedure(u"spHotelViewsTest", one, {{u"job_id", ftGuid}});
    EXPECT_EQ(A.Execute(u"EXEC spAgentViewsTest").Sets.at(0).Rows.at(0).at(0).AsInteger(), 1);
    EXPECT_EQ(A.ProcedureParams(u"dbo", u"spAgentViewsTest").size(), 2u);  // the return value and job_id
    // Each query is run for both names. The 1 for the second procedure proves that the query can
    // match, so the 0 for the first comes from its scope. In the syscolumns check that 1 is job_id
    // alone; the return value is not counted.
    const struct {
        const char16_t* Check;
        int Agent, Hotel;
    } checks[] = {
        {u"SELECT COUNT(*) FROM sysobjects WHERE name = :N", 0, 1},
        {u"SELECT COUNT(*) FROM dbo.SysObjects SO INNER JOIN dbo.SysUsers SU ON SO.uid = SU.uid AND SU.name = 'dbo' "
         u"WHERE SO.status >= 0 AND SO.XType = 'P' AND SO.Name = :N",
         0, 1},
        {u"SELECT COUNT(*) FROM sysobjects WHERE id = object_id(:N) AND OBJECTPROPERTY(id, N'IsProcedure') = 1", 0, 1},
        {u"SELECT COUNT(*) FROM syscolumns c JOIN sysobjects o ON c.id = o.id WHERE o.name = :N", 0, 1},
    };
    for (const auto& c : checks) {
        EXPECT_EQ(Count(c.Check, {Variant(u"spAgentViewsTest")}), c.Agent) << U8(c.Check);
        EXPECT_EQ(Count(c.Check, {Variant(u"spHotelViewsTest")}), c.Hotel) << U8(c.Check);
    }
    // The registry outlasts this test's sessions, so both names are removed for the tests that
    // follow.
    UnregisterSqliteProcedure(u"spAgentViewsTest");
    UnregisterSqliteProcedure(u"spHotelViewsTest");
}

}  // namespace
