// sp_rename on the embedded database: tables, columns and indexes renamed as the server renames
// them, through every form of the call the library writes; the server's errors for a name that finds
// nothing or is taken, and what the embedded database refuses by name; the rename of a table
// rebuilt through a temporary one.
#include "common/TempFolder.h"
#include "platform/db/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Fixture with a fresh database per test: one table with a named key, a default and a unique
// descending index, and two rows. Tests send SQL through the backend S and read back a single
// value, a count or the text of the error.
class SqliteRename : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // The file name matters beyond the path: the server's messages expected below call the
        // current database 'hotel'.
        S.Open({{u"Database", Root() + u"/hotel.db"}, {u"Create", u"1"}});
        // Later tests lean on these details: PK_Guest serves as a name already taken, 'anon' as
        // the value of a row that gives no Name, and Room as a second column name to collide with.
        S.Execute(
            u"CREATE TABLE Guest (Id int NOT NULL CONSTRAINT PK_Guest PRIMARY KEY, Name varchar(40) NULL DEFAULT ('anon'), "
            u"Room int NULL)");
        S.Execute(u"CREATE UNIQUE INDEX IX_Guest_Name ON Guest (Name DESC)");
        S.Execute(u"INSERT INTO Guest (Id, Name, Room) VALUES (1, 'Lee', 101), (2, 'Ray', NULL)");
    }
    void TearDown() override {
        // The database is closed before the base class tears down, so the file is no longer held
        // open by S at that point.
        S.Close();
        TempFolderTest::TearDown();
    }
    // The checked at() calls throw when a statement yields no result set or no row, so a missing
    // answer ends the test instead of reading past the end.
    Variant One(StringView Sql) { return S.Execute(Sql).Sets.at(0).Rows.at(0).at(0); }
    int Count(StringView Sql) { return One(Sql).AsInteger(); }
    // Returns the message of an EDbError, or "(served)" when the statement went through, so that a
    // refusal which did not happen shows up as a readable mismatch. Other exception types pass
    // through.
    String Failure(StringView Sql) {
        try {
            S.Execute(Sql);
        } catch (const EDbError& e) {
            return e.Message();
        }
        return u"(served)";
    }

    TSqliteBackend S;
};

TEST_F(SqliteRename, EveryFormOfTheCallRenames) {
    // The cases form a chain and depend on their order: Guest becomes Visitor, Guest, Visitor and
    // Guest again, then Room becomes Chamber and goes back. A case taken out or moved leaves the
    // next one naming an object that is not there.
    const struct Case {
        const char16_t* Call;
        const char16_t* Check;  // counts 1 after the call
    } cases[] = {
        {u"EXEC sp_rename 'Guest', 'Visitor'", u"SELECT COUNT(*) FROM Visitor WHERE Id = 1"},
        {u"EXECUTE sp_rename N'Visitor', N'Guest', 'OBJECT'", u"SELECT COUNT(*) FROM Guest WHERE Id = 1"},
        {u"EXEC sp_rename Guest, Visitor", u"SELECT COUNT(*) FROM Visitor WHERE Id = 2"},
        {u"EXEC dbo.sp_rename @objname = N'dbo.Visitor', @newname = N'Guest', @objtype = N'object'",
         u"SELECT COUNT(*) FROM Guest WHERE Id = 2"},
        {u"EXEC Sp_rename 'Guest.Room','Chamber','COLUMN'", u"SELECT COUNT(*) FROM Guest WHERE Chamber = 101"},
        {u"EXEC sp_rename @newname = 'Room', @objtype = 'column', @objname = '[dbo].[Guest].[Chamber]'",
         u"SELECT COUNT(*) FROM Guest WHERE Room = 101"},
        {u"EXEC sp_rename 'Guest.IX_Guest_Name', 'IX_Guest_Named', 'INDEX'",
         u"SELECT COUNT(*) FROM sqlite_schema WHERE name = 'IX_Guest_Named'"},
        // Only the letter case changes.
        {u"EXEC sp_rename 'Guest', 'GUEST'", u"SELECT COUNT(*) FROM sqlite_schema WHERE name = 'GUEST' COLLATE BINARY"},
        {u"EXEC sp_rename 'GUEST.room', 'ROOM', 'COLUMN'",
         u"SELECT COUNT(*) FROM pragma_table_info('GUEST') WHERE name = 'ROOM' COLLATE BINARY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.Call));
        // Fatal on purpose: after a failed call the following cases would look for names that were
        // never given.
        ASSERT_NO_THROW(S.Execute(c.Call));
        // The checks that read table rows use a condition one row meets: Id is unique, and 101 is
        // the room of Lee alone, as Ray's is NULL.
        EXPECT_EQ(Count(c.Check), 1);
    }
    // The return status of a rename that succeeded.
    const auto r = S.Execute(u"DECLARE @r int EXEC @r = sp_rename 'GUEST', 'Guest' SELECT @r");
    // The SELECT is expected to give the batch's first result set; 0 is the status of success. The
    // call itself changes letter case again, from GUEST back to Guest.
    EXPECT_EQ(r.Sets.at(0).Rows.at(0).at(0).AsInteger(), 0);
}

TEST_F(SqliteRename, ARenameKeepsTheObjectItsNumberRowsKeysAndIndexes) {
    // Read before the rename, since afterwards the old name no longer leads to the number.
    const Variant id = One(u"SELECT object_id('Guest')");
    S.Execute(u"EXEC sp_rename 'Guest', 'Visitor'");
    EXPECT_EQ(One(u"SELECT object_id('Visitor')").AsInt64(), id.AsInt64());
    // The old name must find nothing, which shows that the number moved with the table and was not
    // given to a second object.
    EXPECT_TRUE(One(u"SELECT object_id('Guest')").IsNull());
    S.Execute(u"EXEC sp_rename 'Visitor.Name', 'FullName', 'COLUMN'");
    S.Execute(u"EXEC sp_rename 'Visitor.IX_Guest_Name', 'IX_Visitor_FullName', 'INDEX'");
    // The column keeps its place and default, the index its uniqueness and order, the key its name.
    EXPECT_EQ(Count(u"SELECT colid FROM syscolumns WHERE id = object_id('Visitor') AND name = 'FullName'"), 2);
    // The row gives the key alone, so FullName has to come from the default that was declared for
    // Name.
    S.Execute(u"INSERT INTO Visitor (Id) VALUES (3)");
    EXPECT_EQ(One(u"SELECT FullName FROM Visitor WHERE Id = 3").AsString(), u"anon");
    // Row 1 already holds 'Lee', so the index must still refuse the duplicate under its new name.
    EXPECT_THROW(S.Execute(u"INSERT INTO Visitor (Id, FullName) VALUES (4, 'Lee')"), EDbError);
    EXPECT_EQ(Count(u"SELECT \"desc\" FROM pragma_index_xinfo('IX_Visitor_FullName') WHERE name = 'FullName'"), 1);
    // The key is not renamed along with its table: it stays PK_Guest, while its parent is now
    // found as Visitor.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sysobjects WHERE name = 'PK_Guest' AND parent_obj = object_id('Visitor')"),
              1);
    // Two rows from the setup and row 3; the refused row 4 left nothing behind.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Visitor"), 3);
}

// The server's column ids go with the table and the column they name: after a column was dropped,
// neither a table's nor a column's rename numbers the columns again.
TEST_F(SqliteRename, ColumnIdsFollowTheRenamedTableAndColumn) {
    S.Execute(u"ALTER TABLE Guest DROP COLUMN Room");
    S.Execute(u"ALTER TABLE Guest ADD Floor int NULL");
    const auto colid = [&](const char16_t* Table, const char16_t* Column) {
        return Count(u"SELECT colid FROM syscolumns WHERE id = object_id('" + String(Table) + u"') AND name = '" +
                     Column + u"'");
    };
    // Id, Name and Room had 1, 2 and 3. With Room dropped, Floor stands in third place but has id
    // 4, so a later renumbering by place would show as 3.
    ASSERT_EQ(colid(u"Guest", u"Floor"), 4);
    S.Execute(u"EXEC sp_rename 'Guest', 'Visitor'");
    EXPECT_EQ(colid(u"Visitor", u"Floor"), 4);
    S.Execute(u"EXEC sp_rename 'Visitor.Floor', 'Level', 'COLUMN'");
    EXPECT_EQ(colid(u"Visitor", u"Level"), 4);
    // A column that was not renamed itself keeps its id through both renames.
    EXPECT_EQ(colid(u"Visitor", u"Name"), 2);
}

TEST_F(SqliteRename, NamesThatFindNothingOrAreTakenFailAsOnTheServer) {
    // Gives the collisions their targets: the table name Room and, on another table than Guest,
    // the index name IX_Room.
    S.Execute(u"CREATE TABLE Room (Number int NOT NULL)");
    S.Execute(u"CREATE INDEX IX_Room ON Room (Number)");
    // Made directly on the SQLite handle, so the view does not pass through the backend's handling
    // of statements.
    ASSERT_EQ(sqlite3_exec(S.Handle(), "CREATE VIEW GuestView AS SELECT Id FROM Guest", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const String database = u"hotel";
    // Every call here is refused, so unlike the chain of successful renames the cases do not build
    // on each other. 'pk_guest' and 'room' are written in another letter case than the names they
    // hit, which shows that the search for a taken name ignores case. A call without a type is
    // reported with '(null)'.
    const struct Case {
        const char16_t* Call;
        String Message;
    } cases[] = {
        {u"EXEC sp_rename 'Missing', 'Other'",
         u"No item by the name of 'Missing' could be found in the current database 'hotel', given that @itemtype was input as '(null)'."},
        {u"EXEC sp_rename 'other.Guest', 'Other', 'OBJECT'",
         u"No item by the name of 'other.Guest' could be found in the current database 'hotel', given that @itemtype was input as 'OBJECT'."},
        {u"EXEC sp_rename 'Guest.Missing', 'Other', 'COLUMN'",
         u"Either the parameter @objname is ambiguous or the claimed @objtype (COLUMN) is wrong."},
        {u"EXEC sp_rename 'Guest', 'Other', 'COLUMN'",
         u"Either the parameter @objname is ambiguous or the claimed @objtype (COLUMN) is wrong."},
        {u"EXEC sp_rename 'Room.IX_Guest_Name', 'Other', 'INDEX'",
         u"Either the parameter @objname is ambiguous or the claimed @objtype (INDEX) is wrong."},
        {u"EXEC sp_rename 'Guest', 'Room'",
         u"Error: The new name 'Room' is already in use as a OBJECT name and would cause a duplicate that is not permitted."},
        {u"EXEC sp_rename 'Guest', 'pk_guest'",
         u"Error: The new name 'pk_guest' is already in use as a OBJECT name and would cause a duplicate that is not permitted."},
        {u"EXEC sp_rename 'Guest.Name', 'room', 'COLUMN'",
         u"Error: The new name 'room' is already in use as a COLUMN name and would cause a duplicate that is not permitted."},
        {u"EXEC sp_rename 'Guest.IX_Guest_Name', 'PK_Guest', 'INDEX'",
         u"Error: The new name 'PK_Guest' is already in use as a INDEX name and would cause a duplicate that is not permitted."},
        {u"EXEC sp_rename 'Guest', 'Other', 'TRIGGER'", u"Error: Explicit @objtype 'TRIGGER' is unrecognized."},
        {u"EXEC sp_rename 'Guest'",
         u"Procedure or function 'sp_rename' expects parameter '@newname', which was not supplied."},
        {u"EXEC sp_rename NULL, 'Other'", u"Error: The input parameter 'objname' is not allowed to be null."},
        // Refused by name: what the embedded database keeps in other forms.
        {u"EXEC sp_rename 'GuestView', 'Other'",
         u"The embedded database does not support sp_rename of the view GuestView."},
        {u"EXEC sp_rename 'PK_Guest', 'PK_Other'",
         u"The embedded database does not support sp_rename of the constraint PK_Guest."},
        {u"EXEC sp_rename 'Guest.PK_Guest', 'PK_Other', 'INDEX'",
         u"The embedded database does not support sp_rename of the index of the key constraint PK_Guest."},
        {u"EXEC sp_rename 'hotel', 'Other', 'DATABASE'",
         u"The embedded database does not support sp_rename of the type DATABASE."},
        {u"EXEC sp_rename 'Guest.IX_Guest_Name', 'IX_Room', 'INDEX'",
         u"The embedded database does not support sp_rename to the name IX_Room, which Room already gives one of its objects: its "
         u"indexes share one set of names with its tables."},
        {u"EXEC sp_rename 'Guest', 'tsql_guest'",
         u"The embedded database keeps the names beginning with sqlite_ or tsql_ for itself: tsql_guest."},
    };
    for (const Case& c : cases) EXPECT_EQ(U8(Failure(c.Call)), U8(c.Message)) << U8(c.Call);
    // Nothing changed.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Guest WHERE Name = 'Lee' AND Room = 101"), 1);
    // Four names: two indexes, one table and one view. A rename that took effect despite its error
    // would lower the count.
    EXPECT_EQ(
        Count(u"SELECT COUNT(*) FROM sqlite_schema WHERE name IN ('IX_Guest_Name', 'IX_Room', 'Room', 'GuestView')"),
        4);
}

// A table changed through a temporary one, as the schema maintenance sends it: the table is there
// again under its name with its rows, inside a transaction and outside one.
TEST_F(SqliteRename, ATableRebuiltThroughATemporaryOneGetsItsNameBack) {
    // Name is declared with 60 characters instead of 40, so its length tells the new table from
    // the old one. Guest has to be dropped before the rename, or its name would still be taken.
    const String batch = u"CREATE TABLE Tmp_Guest (Id int NOT NULL, Name varchar(60) NULL, Room int NULL); "
                         u"INSERT INTO Tmp_Guest (Id, Name, Room) SELECT Id, Name, Room FROM Guest; "
                         u"DROP TABLE Guest; "
                         u"EXECUTE sp_rename N'Tmp_Guest', N'Guest', 'OBJECT'";
    // The second pass starts from the table the first one left, already 60 wide; there the rows
    // and the absence of Tmp_Guest carry the proof.
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction);
        if (inTransaction) S.StartTransaction();
        S.Execute(batch);
        if (inTransaction) S.Commit();
        EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Guest WHERE Name IN ('Lee', 'Ray')"), 2);
        EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sqlite_schema WHERE name = 'Tmp_Guest'"), 0);
        EXPECT_EQ(Count(u"SELECT length FROM syscolumns WHERE id = object_id('Guest') AND name = 'Name'"), 60);
    }
    // Rolled back, the rename goes with the rest.
    S.StartTransaction();
    S.Execute(u"EXEC sp_rename 'Guest', 'Visitor'");
    S.Rollback();
    // The count also proves the name: had the rename stayed, selecting from Guest would fail.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Guest"), 2);
}

}  // namespace
