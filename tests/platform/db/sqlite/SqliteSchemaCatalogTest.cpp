// The server's catalogue of the embedded database's own schema: type names and lengths, the
// constraints of a definition and their names, the catalogue's functions, views and system
// procedures on a small schema, and constraints added and dropped by making the table again.
#include "common/TempFolder.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/db/sqlite/SqliteColumnIds.h"
#include "platform/db/sqlite/SqliteSchemaCatalog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// ServerTypeOf reads a type as written in a column definition and fills in the server's name, type
// code and sizes. It returns false for a text it cannot place, and ignores letter case, brackets
// and blanks before the length.
TEST(SqliteSchemaCatalogTypes, DeclaredTypesGetTheServersNameCodeAndLength) {
    struct Case {
        const char16_t* Declared;
        const char16_t* Name;
        // Length is in bytes and CharMax in characters: nvarchar(20) gives 40 and 20. A max type
        // has -1 for both, and -2 in CharMax marks the numbers, dates and bit, which have no
        // character length. A decimal's bytes follow its precision: numeric(5,2) takes 5,
        // decimal(19,4) takes 9.
        int XType, Length, CharMax;
    } cases[] = {
        {u"varchar(40)", u"varchar", 167, 40, 40},
        {u"[varchar] (50)", u"varchar", 167, 50, 50},
        {u"varchar", u"varchar", 167, 1, 1},
        {u"varchar(max)", u"varchar", 167, -1, -1},
        {u"nvarchar(20)", u"nvarchar", 231, 40, 20},
        {u"NCHAR(3)", u"nchar", 239, 6, 3},
        {u"char(2)", u"char", 175, 2, 2},
        {u"int", u"int", 56, 4, -2},
        {u"INTEGER", u"int", 56, 4, -2},
        {u"decimal(19,4)", u"decimal", 106, 9, -2},
        {u"numeric(5,2)", u"numeric", 108, 5, -2},
        {u"decimal", u"decimal", 106, 9, -2},
        {u"datetime", u"datetime", 61, 8, -2},
        {u"bit", u"bit", 104, 1, -2},
        {u"text", u"text", 35, 16, 2147483647},
        {u"image", u"image", 34, 16, 2147483647},
        {u"money", u"money", 60, 8, -2},
        {u"sysname", u"nvarchar", 231, 256, 128},
    };
    for (const Case& c : cases) {
        // A new object for each case, so no value can be left over from the case before.
        TServerType t;
        // Fatal, because the fields compared next have no meaning when the type was not
        // recognised.
        ASSERT_TRUE(ServerTypeOf(c.Declared, t)) << U8(c.Declared);
        EXPECT_EQ(U8(t.Name), U8(c.Name)) << U8(c.Declared);
        EXPECT_EQ(t.XType, c.XType) << U8(c.Declared);
        EXPECT_EQ(t.Length, c.Length) << U8(c.Declared);
        EXPECT_EQ(t.CharMax, c.CharMax) << U8(c.Declared);
    }
    TServerType t;
    // Texts that must be turned down: nothing at all, a type that is not known here, a length on a
    // type that takes none, a precision above the server's limit of 38, and a length that is not a
    // number.
    for (const char16_t* unknown : {u"", u"xml", u"int(4)", u"decimal(40,2)", u"varchar(a)"})
        EXPECT_FALSE(ServerTypeOf(unknown, t)) << U8(unknown);
}

TEST(SqliteSchemaCatalogTypes, DefaultsReadAsTheServerKeepsTheirText) {
    // The kept form has one pair of parentheses around the whole, another around each number,
    // brackets around column names, and no blanks beside operators. So "- 1" joins its sign to
    // (-1) and becomes ((-1)), while "(1) + (2)" gains just the outer pair. In the translated
    // calls the quoted 'day' turns back into the bare word day.
    const struct {
        const char16_t* Written;
        const char16_t* Kept;
    } cases[] = {
        {u"0", u"((0))"},
        {u"(0)", u"((0))"},
        {u"((-1))", u"((-1))"},
        {u"- 1", u"((-1))"},
        {u"+2", u"((2))"},
        {u"'x'", u"('x')"},
        {u"('x')", u"('x')"},
        {u"(1) + (2)", u"((1)+(2))"},
        {u"''", u"('')"},
        // what the translator wrote for T-SQL, read back as the T-SQL
        {u"(strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))", u"(getdate())"},
        {u"tsql_dateadd('day', 1, strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'))", u"(dateadd(day,(1),getdate()))"},
        {u"IFNULL(Rate, 0.5)", u"(isnull([Rate],(0.5)))"},
        {u"tsql_plus(tsql_plus([First], ' '), Last)", u"([First]+' '+[Last])"},
        {u"[K] * 2", u"([K]*(2))"},
        {u"(K - -1) * (2)", u"(([K]-(-1))*(2))"},
        {u"CASE WHEN Rate > 0 THEN 'y' ELSE NULL END", u"(case when [Rate]>(0) then 'y' else NULL end)"},
        {u"tsql_bit(0)", u"(CONVERT([bit],(0)))"},
        {u"length(rtrim(Code, ' '))", u"(len([Code]))"}};
    for (const auto& c : cases) EXPECT_EQ(U8(ServerDefaultText(c.Written)), U8(c.Kept)) << U8(c.Written);
}

TEST(SqliteSchemaCatalogTypes, ConstraintsOfADefinitionWithTheirNames) {
    // The definition mixes constraints written on a column with those written after the columns,
    // and named with unnamed ones, since the name and the column list are found differently for
    // each.
    const auto c = TableConstraints(
        u"Booking",
        u"CREATE TABLE [Booking] ([Id] INTEGER PRIMARY KEY AUTOINCREMENT, [Room] int NOT NULL REFERENCES Room (Nr) ON DELETE CASCADE, "
        u"Code varchar(5) COLLATE TSQL CONSTRAINT DF_Code DEFAULT ('x'), Rate int DEFAULT 0 CHECK (Rate >= 0), "
        u"CONSTRAINT UQ_Code UNIQUE (Code, Room), FOREIGN KEY (Code) REFERENCES Codes, CHECK (Rate < 100))");
    struct Want {
        const char16_t* Name;
        const char16_t* XType;
        const char16_t* Columns;
        // The expected order is that of the text. Unnamed keys and defaults are named after the
        // table, and the default also after its column; foreign keys and checks get a number
        // counted per kind across both levels. That is why the table's own foreign key is
        // FK_Booking_2, after the one on Room.
        bool TableLevel;
    } want[] = {{u"PK_Booking", u"PK", u"Id", false},    {u"FK_Booking_1", u"F", u"Room", false},
                {u"DF_Code", u"D", u"Code", false},      {u"DF_Booking_Rate", u"D", u"Rate", false},
                {u"CK_Booking_1", u"C", u"Rate", false}, {u"UQ_Code", u"UQ", u"Code,Room", true},
                {u"FK_Booking_2", u"F", u"Code", true},  {u"CK_Booking_2", u"C", u"", true}};
    // Fatal, since the loop uses the index of c for want as well and would run past its end if
    // more constraints came back.
    ASSERT_EQ(c.size(), std::size(want));
    for (size_t i = 0; i < c.size(); ++i) {
        String columns;
        // Joins the columns with commas to compare them as one text. A check written on a column
        // carries that column, a check of the table carries none and joins to an empty text.
        for (const auto& n : c[i].Columns) columns += (columns.empty() ? u"" : u",") + n;
        EXPECT_EQ(U8(c[i].Name), U8(want[i].Name));
        EXPECT_EQ(U8(c[i].XType), U8(want[i].XType)) << U8(c[i].Name);
        EXPECT_EQ(U8(columns), U8(want[i].Columns)) << U8(c[i].Name);
        EXPECT_EQ(c[i].TableLevel, want[i].TableLevel) << U8(c[i].Name);
    }
    // Entry 1 is the foreign key written on the column Room. Its clause has ON DELETE CASCADE and
    // no ON UPDATE, so just one of the two flags is set.
    EXPECT_EQ(U8(c[1].RefTable), "Room");
    EXPECT_TRUE(c[1].DeleteCascade);
    EXPECT_FALSE(c[1].UpdateCascade);
    EXPECT_EQ(U8(c[2].Text), "('x')");
    // Here the text is still as written in the definition; the form with brackets and
    // parenthesised numbers appears when the catalogue reports it, as in the syscomments queries
    // below.
    EXPECT_EQ(U8(c[4].Text), "(Rate >= 0)");
}

// Fixture with two related tables, Room and Booking, whose constraints are partly named and partly
// left for the catalogue to name. The helpers run a statement through S and turn its first result
// into a value, a text or joined lines, so that whole catalogue answers can be compared as
// literals.
class SqliteSchemaCatalog : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        S.Open({{u"Database", Root() + u"/hotel.db"}, {u"Create", u"1"}});
        // Code has a named default and Rate an unnamed one, which the tests expect as
        // DF_Room_Rate. The key is NONCLUSTERED, so its index must not be listed as number 1, the
        // clustered one.
        S.Execute(
            u"CREATE TABLE Room (RoomNumber int NOT NULL, Code varchar(10) NOT NULL CONSTRAINT DF_Room_Code DEFAULT 'x', "
            u"Rate decimal(19,4) NULL DEFAULT 0, CONSTRAINT PK_Room PRIMARY KEY NONCLUSTERED (RoomNumber))");
        // The embedded schema's identity column, as the database tool makes it.
        S.Execute(
            u"CREATE TABLE Booking (Id INTEGER PRIMARY KEY AUTOINCREMENT, FK_Room int REFERENCES Room (RoomNumber) "
            u"ON DELETE CASCADE, Note nvarchar(20) NULL)");
        // Unique and descending, so that both index properties have an answer other than the usual
        // one to report.
        S.Execute(u"CREATE UNIQUE INDEX IX_Booking_Note ON Booking (Note DESC)");
        S.Execute(u"INSERT INTO Room (RoomNumber, Code) VALUES (101, 'A'), (102, 'B')");
        // No Id is given: the identity hands out 1 and 2, and later tests name these rows by those
        // numbers.
        S.Execute(u"INSERT INTO Booking (FK_Room, Note) VALUES (101, 'one'), (102, 'two')");
    }
    void TearDown() override {
        S.Close();
        TempFolderTest::TearDown();
    }
    Variant Value(StringView Sql, const std::vector<Variant>& P = {}) {
        return S.Execute(Sql, P).Sets.at(0).Rows.at(0).at(0);
    }
    // The rows of the first result, each as its values joined by "|".
    static std::vector<String> Lines(const TDbResult& R) {
        // A bar is put in front of a value when the line already has text, so the queries compared
        // this way begin with a value that is not empty. NULL is written out as a word to keep its
        // place in the line.
        std::vector<String> lines;
        for (const auto& row : R.Sets.at(0).Rows) {
            String line;
            for (const auto& v : row)
                line += (line.empty() ? u"" : u"|") + (v.IsNull() ? String(u"NULL") : VarToStr(v));
            lines.push_back(line);
        }
        return lines;
    }
    // Error needs to be just a part of the message, so the cases can leave out wording that does
    // not matter. Pos gives 0 when the part is not found. A statement that succeeds is recorded as
    // a failure without ending the test.
    void ExpectRefused(StringView Sql, const std::vector<Variant>& P, const char16_t* Error) {
        try {
            S.Execute(Sql, P);
            ADD_FAILURE() << "served: " << U8(Sql);
        } catch (const EDbError& e) {
            EXPECT_NE(Pos(Error, e.Message()), 0) << U8(e.Message());
        }
    }
    // Like Value, but as text with NULL spelled out, so that a missing answer can be compared with
    // a plain literal.
    String Text(StringView Sql, const std::vector<Variant>& P = {}) {
        const Variant v = Value(Sql, P);
        return v.IsNull() ? String(u"NULL") : VarToStr(v);
    }
    TSqliteBackend S;
};

TEST_F(SqliteSchemaCatalog, ObjectIdAndObjectPropertiesAnswerAsTheServer) {
    // The plain name gives the reference number; the spellings with brackets, owner, other letter
    // case or a trailing blank must lead to the same one.
    const String table = Text(u"SELECT object_id('Room')");
    for (const char16_t* name : {u"[Room]", u"dbo.Room", u"[dbo].[room]", u"ROOM "})
        EXPECT_EQ(U8(Text(u"SELECT object_id(:N)", {Variant(name)})), U8(table)) << U8(name);
    // Names that must give NULL: a table that does not exist, another owner, a temporary name, and
    // an index, which is not an object with an id of its own.
    for (const char16_t* name : {u"[ScriptsOnce]", u"other.Room", u"#Room", u"IX_Booking_Note"})
        EXPECT_EQ(U8(Text(u"SELECT object_id(:N)", {Variant(name)})), "NULL") << U8(name);
    // The answers have three values: 1 and 0 where the question fits the object, NULL where the
    // object is missing or the property does not apply to it, as with CnstIsDisabled of a table.
    const struct {
        const char16_t* Object;
        const char16_t* Property;
        const char16_t* Answer;
    } cases[] = {
        {u"Room", u"IsUserTable", u"1"},
        {u"Room", u"IsConstraint", u"0"},
        {u"PK_Room", u"IsPrimaryKey", u"1"},
        {u"PK_Room", u"IsConstraint", u"1"},
        {u"PK_Room", u"IsUserTable", u"0"},
        {u"DF_Room_Code", u"IsDefaultCnst", u"1"},
        {u"DF_Room_Rate", u"IsDefaultCnst", u"1"},
        {u"FK_Booking_1", u"IsForeignKey", u"1"},
        {u"PK_Booking", u"IsPrimaryKey", u"1"},
        // foreign keys are not enforced by the embedded database: disabled, as the server says of such a key
        {u"FK_Booking_1", u"CnstIsDisabled", u"1"},
        {u"Room", u"CnstIsDisabled", u"NULL"},
        {u"Missing", u"IsUserTable", u"NULL"},
    };
    // The object's name is bound while the property is written into the text as a literal, so both
    // ways of passing an argument are used.
    for (const auto& c : cases)
        EXPECT_EQ(U8(Text(u"SELECT OBJECTPROPERTY(object_id(:N), '" + String(c.Property) + u"')", {Variant(c.Object)})),
                  U8(c.Answer))
            << U8(c.Object) << " " << U8(c.Property);
    EXPECT_EQ(U8(Text(u"SELECT COLUMNPROPERTY(object_id('Booking'), 'Id', 'IsIdentity')")), "1");
    EXPECT_EQ(U8(Text(u"SELECT COLUMNPROPERTY(object_id('Room'), 'RoomNumber', 'IsIdentity')")), "0");
    EXPECT_EQ(U8(Text(u"SELECT user_name(uid) FROM sysobjects WHERE name = 'Room'")), "dbo");
    // The mixed letter case of the view names is part of the test. The count is 2 because
    // constraints are objects too and the condition on xtype leaves them out.
    EXPECT_EQ(
        Value(
            u"SELECT COUNT(*) FROM SysObjects SO JOIN SysUsers SU ON SO.uid = SU.uid AND SU.name = 'dbo' WHERE SO.xtype = 'U'")
            .AsInteger(),
        2);
    // A constraint's parent is its table.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM sysobjects WHERE parent_obj = object_id('Room')").AsInteger(), 3);
}

TEST_F(SqliteSchemaCatalog, ColumnsWithTheServersTypesLengthsAndDefaults) {
    // Columns are matched to syscolumns by table id and name, then to systypes by type code.
    // sysname has to be excluded because it shares the code of nvarchar, and Note would otherwise
    // come back twice. A cdefault of 0 means no default; another value is the id of the default's
    // own object, whose name is looked up.
    const TDbResult cols = S.Execute(
        u"SELECT INFORMATION_SCHEMA.COLUMNS.column_name, ST.name, SC.length, SC.isnullable, "
        u"CASE WHEN SC.cdefault = 0 THEN '-' ELSE (SELECT name FROM sysobjects WHERE id = SC.cdefault) END, "
        u"INFORMATION_SCHEMA.COLUMNS.column_default, INFORMATION_SCHEMA.COLUMNS.CHARACTER_MAXIMUM_LENGTH "
        u"FROM information_schema.columns INNER JOIN syscolumns SC ON object_id(INFORMATION_SCHEMA.COLUMNS.table_name) = SC.id "
        u"AND INFORMATION_SCHEMA.COLUMNS.column_name = SC.name INNER JOIN systypes ST ON SC.xtype = ST.xtype AND ST.Name <> 'sysname' "
        u"WHERE INFORMATION_SCHEMA.COLUMNS.Table_name IN ('Room', 'Booking') ORDER BY INFORMATION_SCHEMA.COLUMNS.Table_name, SC.colid");
    // Booking sorts before Room, and within a table the column id decides. Note shows the two
    // measures side by side, 40 bytes and 20 characters.
    EXPECT_EQ(Lines(cols), (std::vector<String>{u"Id|int|4|0|-|NULL|NULL", u"FK_Room|int|4|1|-|NULL|NULL",
                                                u"Note|nvarchar|40|1|-|NULL|20", u"RoomNumber|int|4|0|-|NULL|NULL",
                                                u"Code|varchar|10|0|DF_Room_Code|('x')|10",
                                                u"Rate|decimal|9|1|DF_Room_Rate|((0))|NULL"}));
}

TEST_F(SqliteSchemaCatalog, IndexesKeysAndTheSystemProcedures) {
    // Reads an index column by column: the key number links sysindexkeys to the column, indid
    // links it to its index. The condition on IsStatistics needs a real 0, since a NULL answer
    // would drop the row.
    const TDbResult idx = S.Execute(
        u"SELECT sysobjects.name, syscolumns.name, sysindexes.name, indexkey_property(sysindexes.id, sysindexes.indid, "
        u"sysindexkeys.keyno, 'IsDescending'), CASE WHEN sysindexes.indid = 1 THEN 1 ELSE 0 END, "
        u"ISNULL(INDEXPROPERTY(sysindexes.id, sysindexes.name, 'IsUnique'), 0), OBJECTPROPERTY(object_id(sysindexes.name), 'IsConstraint') "
        u"FROM sysindexkeys INNER JOIN sysindexes ON sysindexkeys.id = sysindexes.id AND sysindexkeys.indid = sysindexes.indid "
        u"INNER JOIN sysobjects ON sysobjects.id = sysindexkeys.id "
        u"INNER JOIN syscolumns ON sysobjects.id = syscolumns.id AND syscolumns.colid = sysindexkeys.colid "
        u"WHERE OBJECTPROPERTY(sysobjects.id, 'IsUserTable') = 1 AND INDEXPROPERTY(sysobjects.id, sysindexes.Name, 'IsStatistics') = 0 "
        u"ORDER BY sysobjects.name, sysindexes.indid, sysindexkeys.keyno");
    // After the names come descending, clustered, unique and constraint. IX_Booking_Note ends in
    // NULL because object_id finds no object for a plain index, while the indexes of the keys
    // share their name with a constraint. PK_Room has 0 for clustered, as it was declared.
    EXPECT_EQ(Lines(idx),
              (std::vector<String>{u"Booking|Id|PK_Booking|0|1|1|1", u"Booking|Note|IX_Booking_Note|1|0|1|NULL",
                                   u"Room|RoomNumber|PK_Room|0|0|1|1"}));

    // The table is asked for in another letter case than it was created in, and must still be
    // found.
    const TDbResult pk = S.Execute(u"exec sp_pkeys :TableName", {Variant(u"room")});
    // Fatal, because the lines below read the first row without a range check.
    ASSERT_EQ(pk.Sets.at(0).Rows.size(), 1u);
    EXPECT_EQ(pk.Sets[0].Columns[3].Name, u"COLUMN_NAME");
    EXPECT_EQ(U8(VarToStr(pk.Sets[0].Rows[0][0])), "hotel");
    EXPECT_EQ(U8(VarToStr(pk.Sets[0].Rows[0][3])), "RoomNumber");
    // The position within the key, counted from 1.
    EXPECT_EQ(pk.Sets[0].Rows[0][4].AsInteger(), 1);
    EXPECT_EQ(U8(VarToStr(pk.Sets[0].Rows[0][5])), "PK_Room");

    const TDbResult fk = S.Execute(u"exec sp_fkeys @fktable_name = 'Booking'");
    ASSERT_EQ(fk.Sets.at(0).Rows.size(), 1u);
    const TDbRow& f = fk.Sets[0].Rows[0];
    // Columns 2 and 3 name the referenced table and column, 6 and 7 the referring ones, so the
    // arrow reads from the booking to its room.
    EXPECT_EQ(U8(VarToStr(f[2]) + u"." + VarToStr(f[3]) + u" <- " + VarToStr(f[6]) + u"." + VarToStr(f[7])),
              "Room.RoomNumber <- Booking.FK_Room");
    EXPECT_EQ(f[9].AsInteger(), 1);   // UPDATE_RULE: no action
    EXPECT_EQ(f[10].AsInteger(), 0);  // DELETE_RULE: cascade
    EXPECT_EQ(U8(VarToStr(f[11]) + u" " + VarToStr(f[12])), "FK_Booking_1 PK_Room");
    // Room refers to no other table: the procedure still gives a result set, with no rows in it.
    EXPECT_TRUE(S.Execute(u"exec sp_fkeys @fktable_name = 'Room'").Sets.at(0).Rows.empty());
    // The same key looked up from the referenced side, which needs a search through the
    // definitions of other tables.
    EXPECT_EQ(S.Execute(u"exec sp_fkeys @pktable_name = 'Room'").Sets.at(0).Rows.size(), 1u);

    EXPECT_EQ(
        U8(VarToStr(S.Execute(u"EXEC sp_helptext :Name", {Variant(u"DF_Room_Code")}).Sets.at(0).Rows.at(0).at(0))),
        "('x')");
    // The two errors differ: Room exists but has no text to show, while Missing is not an object
    // at all.
    const struct {
        const char16_t* Object;
        const char16_t* Error;
    } refused[] = {{u"Room", u"There is no text for object 'Room'."},
                   {u"Missing", u"The object 'Missing' does not exist"}};
    for (const auto& c : refused) ExpectRefused(u"EXEC sp_helptext :Name", {Variant(c.Object)}, c.Error);
}

TEST_F(SqliteSchemaCatalog, ConstraintsAreAddedAndDroppedKeepingRowsIndexesAndIdentity) {
    // Leaves 1 as the highest Id present although 2 was given out. Making the table again from its
    // rows alone would lose that, and this is what the next insert checks.
    S.Execute(u"DELETE FROM Booking WHERE Id = 2");
    // Possible because one booking is left, so FK_Room holds no duplicate when the constraint is
    // added.
    S.Execute(u"ALTER TABLE Booking WITH NOCHECK ADD CONSTRAINT UQ_Booking_Room UNIQUE NONCLUSTERED (FK_Room)");
    S.Execute(u"ALTER TABLE Booking WITH NOCHECK ADD CONSTRAINT DF_Booking_Note DEFAULT 'none' FOR Note");
    // A second foreign key on a column that already has the unnamed FK_Booking_1; both must exist
    // afterwards, as both are dropped by name below.
    S.Execute(
        u"ALTER TABLE Booking WITH NOCHECK ADD CONSTRAINT FK_Booking_Other FOREIGN KEY (FK_Room) REFERENCES Room (RoomNumber) "
        u"NOT FOR REPLICATION");
    EXPECT_EQ(U8(Text(u"SELECT OBJECTPROPERTY(object_id('UQ_Booking_Room'), 'IsConstraint')")), "1");
    EXPECT_EQ(U8(Text(u"SELECT OBJECTPROPERTY(object_id('FK_Booking_Other'), 'IsForeignKey')")), "1");
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM Booking").AsInteger(), 1);
    // the identity goes on after the highest number it gave, the index stays, the default fills
    S.Execute(u"INSERT INTO Booking (FK_Room) VALUES (102)");
    // 3 follows the 2 that was given out and deleted; counting on from the rows present would give
    // 2.
    EXPECT_EQ(U8(Text(u"SELECT MAX(Id) FROM Booking")), "3");
    EXPECT_EQ(U8(Text(u"SELECT Note FROM Booking WHERE Id = 3")), "none");
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM sysindexes WHERE name = 'IX_Booking_Note'").AsInteger(), 1);
    // Room 102 got its booking just above, so UQ_Booking_Room has to refuse the second one. This
    // shows the constraint is enforced and not merely listed.
    ExpectRefused(u"INSERT INTO Booking (FK_Room) VALUES (102)", {}, u"UNIQUE");
    // Each statement fails for a reason of its own: a constraint name in use, a column that
    // already has a default, a column, constraint or table that does not exist, and an option that
    // is refused by name.
    const struct {
        const char16_t* Sql;
        const char16_t* Error;
    } refused[] = {
        {u"ALTER TABLE Booking ADD CONSTRAINT DF_Booking_Note DEFAULT 'x' FOR FK_Room",
         u"There is already an object named 'DF_Booking_Note'"},
        {u"ALTER TABLE Booking ADD CONSTRAINT DF_Again DEFAULT 'x' FOR Note",
         u"Column already has a DEFAULT bound to it."},
        {u"ALTER TABLE Booking ADD CONSTRAINT DF_Nowhere DEFAULT 'x' FOR Missing", u"Invalid column name 'Missing'."},
        {u"ALTER TABLE Booking DROP CONSTRAINT Missing", u"'Missing' is not a constraint."},
        {u"ALTER TABLE Nowhere DROP CONSTRAINT PK_Room", u"Cannot find the object \"Nowhere\""},
        {u"ALTER TABLE Room WITH NOCHECK ADD CONSTRAINT UQ_Room_Code UNIQUE (Code) WITH FILLFACTOR = 80",
         u"FILLFACTOR"},
    };
    for (const auto& c : refused) ExpectRefused(c.Sql, {}, c.Error);
    // Drops the three constraints added here and FK_Booking_1, which has no name in the definition
    // and must be found by the one the catalogue gives it.
    for (const char16_t* name : {u"UQ_Booking_Room", u"DF_Booking_Note", u"FK_Booking_Other", u"FK_Booking_1"})
        S.Execute(u"ALTER TABLE [Booking] DROP CONSTRAINT [" + String(name) + u"]");
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM sysobjects WHERE parent_obj = object_id('Booking')").AsInteger(),
              1);  // its key
    // The bookings with Id 1 and 3 have come through the changes.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM Booking").AsInteger(), 2);
    // A failed change leaves the table as it was.
    S.Execute(u"INSERT INTO Room (RoomNumber, Code) VALUES (103, 'A')");
    // Rooms 101 and 103 now both have the code 'A', so the rows themselves break the new
    // constraint and the change fails on the data, not on its wording.
    EXPECT_THROW(S.Execute(u"ALTER TABLE Room ADD CONSTRAINT UQ_Room_Code UNIQUE (Code)"), EDbError);
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM Room").AsInteger(), 3);
    // The name of the constraint must not remain in the catalogue after the failure.
    EXPECT_EQ(U8(Text(u"SELECT object_id('UQ_Room_Code')")), "NULL");
}

// Computed columns, made with the table or added to it: listed with the columns (IsComputed, the
// type of their expression), their text kept as the server keeps it under the table and the
// column's id, worked out on every row, and kept when the table is made again for a constraint.
TEST_F(SqliteSchemaCatalog, ComputedColumnsAreListedWithTheirTextAndType) {
    // Added to a table that already has rows, so the value must also appear for them: room 101
    // reads 202.
    S.Execute(u"ALTER TABLE Room ADD [Twice] AS ([RoomNumber]*2)");
    // One expression adds texts and the other calls a function of the dialect, so both the
    // translation and the way back to the server's text are needed.
    S.Execute(u"CREATE TABLE Guest (Id int NOT NULL, First varchar(20) NULL, Last varchar(30) NULL, "
              u"Name AS (First + ' ' + Last), Since datetime NULL, Until AS (dateadd(day, 1, Since)))");
    S.Execute(u"INSERT INTO Guest (Id, First, Last, Since) VALUES (1, 'Ann', 'Lee', '20250103')");
    EXPECT_EQ(U8(Text(u"SELECT Twice FROM Room WHERE RoomNumber = 101")), "202");
    EXPECT_EQ(U8(Text(u"SELECT Name FROM Guest")), "Ann Lee");
    // As the schema classes list a table's columns.
    const auto columns = [this](const char16_t* Table) {
        // The text is joined by table id and column id, and the left join keeps the plain columns,
        // shown as "-". A default's text stands under the id of its own constraint, so Code shows
        // "-" although it has one. IsComputed is read twice, as a column of syscolumns and through
        // COLUMNPROPERTY, and the two must agree.
        return Lines(S.Execute(
            u"SELECT SC.name, SC.colid, ST.name, SC.length, SC.IsComputed, COLUMNPROPERTY(SC.ID, SC.name, 'IsComputed'), "
            u"ISNULL(SCM.text, '-') FROM syscolumns SC INNER JOIN systypes ST ON SC.xtype = ST.xtype AND ST.Name <> 'sysname' "
            u"INNER JOIN sysobjects SO ON SC.id = SO.id LEFT JOIN SysComments SCM ON SO.id = SCM.id AND SC.colid = SCM.number "
            u"WHERE SO.name = :T AND SO.parent_obj = 0 ORDER BY SC.colid",
            {Variant(Table)}));
    };
    EXPECT_EQ(columns(u"Room"),
              (std::vector<String>{u"RoomNumber|1|int|4|0|0|-", u"Code|2|varchar|10|0|0|-", u"Rate|3|decimal|9|0|0|-",
                                   u"Twice|4|int|4|1|1|([RoomNumber]*(2))"}));
    // Name is 51 long: 20 for First, 1 for the blank and 30 for Last. DATEADD on a datetime stays
    // a datetime of 8 bytes.
    EXPECT_EQ(columns(u"Guest"),
              (std::vector<String>{u"Id|1|int|4|0|0|-", u"First|2|varchar|20|0|0|-", u"Last|3|varchar|30|0|0|-",
                                   u"Name|4|varchar|51|1|1|([First]+' '+[Last])", u"Since|5|datetime|8|0|0|-",
                                   u"Until|6|datetime|8|1|1|(dateadd(day,(1),[Since]))"}));
    EXPECT_EQ(
        U8(Text(
            u"SELECT DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Guest' AND COLUMN_NAME = 'Until'")),
        "datetime");
    // A change of the table's constraints makes it again: the computed column stays, and computes.
    S.Execute(u"ALTER TABLE Guest ADD CONSTRAINT PK_Guest PRIMARY KEY (Id)");
    EXPECT_EQ(U8(Text(u"SELECT Name FROM Guest")), "Ann Lee");
    // Entry 3 is Name, the fourth column; its id, length and text must be the same as before the
    // table was made again.
    EXPECT_EQ(columns(u"Guest")[3], u"Name|4|varchar|51|1|1|([First]+' '+[Last])");
    // Changes a column the expression reads, which shows that the value is still computed and was
    // not copied as plain data.
    S.Execute(u"UPDATE Guest SET First = 'Bo'");
    EXPECT_EQ(U8(Text(u"SELECT Name FROM Guest")), "Bo Lee");
    // What the embedded database cannot compute is refused before the table changes, so that no
    // later write into it fails.
    const struct {
        const char16_t* Sql;
        const char16_t* Error;
    } refused[] = {
        {u"ALTER TABLE Guest ADD Seen AS (getdate())", u"a computed column of GETDATE()"},
        {u"ALTER TABLE Guest ADD Until2 AS (dateadd(day, 1, GETDATE()))", u"a computed column of GETDATE()"},
        {u"CREATE TABLE Later (A int NULL, B AS (A * 2) PERSISTED)", u"a PERSISTED computed column"},
    };
    for (const auto& c : refused) ExpectRefused(c.Sql, {}, c.Error);
    // An insert after the refusals proves that the table can still be written to.
    S.Execute(u"INSERT INTO Guest (Id, First) VALUES (2, 'Cy')");
    // The six columns it was created with; neither Seen nor Until2 has been added.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM syscolumns WHERE id = object_id('Guest')").AsInteger(), 6);
}

// A computed column has the type the same expression has in a query: the result types of
// arithmetic, literals, CASE, ISNULL and the functions, as the server works them out (a decimal's
// length in bytes follows its precision: 5 up to 9 digits, 9 up to 19, 13, then 17).
TEST_F(SqliteSchemaCatalog, AComputedColumnHasItsExpressionsTypeAsInAQuery) {
    // The column types are chosen for the arithmetic: an int counts as decimal(10,0) when it meets
    // a decimal, and P brings a precision of 8 and a scale of 2.
    S.Execute(
        u"CREATE TABLE Calc (A int NULL, P decimal(8,2) NULL, M money NULL, T varchar(10) NULL, D datetime NULL)");
    // A product has the sum of both precisions plus 1. A * 1.5 is 10 + 2 + 1 = 13 digits, so 9
    // bytes; P * 1.5 is 11 digits, times A 22, so 13 bytes, and times A again 33, so 17 bytes.
    // Texts that are joined add their lengths, 10 + 3 = 13, CASE takes the longest branch, and
    // ISNULL keeps the type of its first argument.
    const struct {
        const char16_t* Expression;
        const char16_t* Type;  // systypes name and syscolumns length
    } cases[] = {
        {u"A * 1.5", u"9"},       // decimal(13,1), not 38 digits
        {u"A / 2.0", u"9"},       // decimal(17,6)
        {u"P * P", u"9"},         // decimal(17,4)
        {u"P * 1.5 * A", u"13"},  // decimal(22,3)
        {u"P * 1.5 * A * A", u"17"},
        {u"A + 1", u"int|4"},
        {u"CAST(A AS bigint) * 2", u"bigint|8"},
        {u"A + 1.5E0", u"float|8"},
        {u"M * 2", u"money|8"},
        {u"T + 'abc'", u"varchar|13"},
        {u"CASE WHEN A > 0 THEN 'yes' ELSE 'no' END", u"varchar|3"},
        {u"ISNULL(T, 'none')", u"varchar|10"},
        {u"LEN(T)", u"int|4"},
        {u"CEILING(P)", u"5"},  // decimal(8,0)
        {u"UPPER(T)", u"varchar|10"},
        {u"DATEADD(day, 1, D)", u"datetime|8"},
        {u"CONVERT(varchar(8), D, 112)", u"varchar|8"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each expression gets its own column, C1, C2 and so on, in the same table, so a case
        // needs no table of its own.
        const String column = u"C" + IntToStr(++n);
        S.Execute(u"ALTER TABLE Calc ADD " + column + u" AS (" + c.Expression + u")");
        const String type = Lines(S.Execute(u"SELECT ST.name, SC.length FROM syscolumns SC INNER JOIN systypes ST ON "
                                            u"SC.xtype = ST.xtype AND ST.name <> 'sysname' WHERE SC.id = "
                                            u"object_id('Calc') AND SC.name = :C",
                                            {Variant(column)}))
                                .at(0);
        const String want = c.Type;
        // An expected text without a bar is a length alone, used for the decimals: of "decimal|9"
        // the part after the bar is compared. The other cases compare the type name and the length
        // together.
        if (Pos(u"|", want) == 0) EXPECT_EQ(U8(type.substr(type.find(u'|') + 1)), U8(want)) << U8(c.Expression);
        else EXPECT_EQ(U8(type), U8(want)) << U8(c.Expression);
    }
    // The texts of computed columns and checks are the T-SQL they were written in, as the server
    // writes it, whatever the translation made of them.
    S.Execute(u"CREATE TABLE Kept (A int NULL, D datetime NULL, B AS (CAST(A AS bigint) + 1), "
              u"C AS (CONVERT(varchar(8), D, 112)), CONSTRAINT CK_Kept CHECK (CAST(A AS bigint) >= 0 AND D < '2100'))");
    // The inner join leaves out A and D, which have no text. CAST comes back as CONVERT with the
    // type in brackets, the form the server keeps.
    EXPECT_EQ(Lines(S.Execute(u"SELECT SC.name, SCM.text FROM syscolumns SC INNER JOIN SysComments SCM ON SC.id = "
                              u"SCM.id AND SC.colid = SCM.number WHERE SC.id = object_id('Kept') ORDER BY SC.colid")),
              (std::vector<String>{u"B|(CONVERT([bigint],[A])+(1))", u"C|(CONVERT([varchar](8),[D],(112)))"}));
    // The text of a check is found under the id of the constraint, unlike that of a computed
    // column, which is found under the table.
    EXPECT_EQ(U8(Text(u"SELECT text FROM syscomments WHERE id = object_id('CK_Kept')")),
              "(CONVERT([bigint],[A])>=(0) AND [D]<'2100')");
    S.Execute(u"INSERT INTO Kept (A, D) VALUES (4, '20250103')");
    // B is 4 + 1, and style 112 writes the date as year, month and day without separators.
    EXPECT_EQ(Lines(S.Execute(u"SELECT B, C FROM Kept")), std::vector<String>{u"5|20250103"});
    // D is NULL here, so its comparison is unknown; the check still fails because A >= 0 is false,
    // and false AND unknown is false. An unknown result alone would have let the row in.
    EXPECT_THROW(S.Execute(u"INSERT INTO Kept (A) VALUES (-1)"), EDbError);
}

TEST_F(SqliteSchemaCatalog, DefaultsAreReportedInTheTsqlTheyWereWrittenIn) {
    S.Execute(u"DELETE FROM Booking");  // SQLite adds a column with a default of the time only to a table without rows
    S.Execute(u"ALTER TABLE Booking ADD Made datetime NOT NULL DEFAULT (getdate())");
    // The default already has both pairs of parentheses and must not gain a third.
    S.Execute(u"ALTER TABLE Booking ADD Nights int NOT NULL DEFAULT ((0))");
    // WITH VALUES, a clause of the server's ALTER TABLE, must be accepted and must not end up in
    // the default's text.
    S.Execute(u"ALTER TABLE Booking ADD Kind varchar(2) NULL DEFAULT ('x') WITH VALUES");
    // Arrival's default is written without parentheses and in capitals, to be reported as
    // (getdate()). Of the four columns it is the one whose default has a name of its own in the
    // statement.
    S.Execute(
        u"CREATE TABLE Stay (Id int NOT NULL, Arrival datetime NOT NULL CONSTRAINT DF_Stay_Arrival DEFAULT GETDATE(), "
        u"Departure datetime NULL DEFAULT (dateadd(day, 1, getdate())), Guests int NULL DEFAULT -1)");
    // Fetches the text in two ways, from COLUMN_DEFAULT and from syscomments through the id in
    // cdefault, so that the two views are held to the same form. The inner joins drop columns
    // without a default.
    const auto defaults = Lines(S.Execute(
        u"SELECT C.TABLE_NAME, C.COLUMN_NAME, C.COLUMN_DEFAULT, SO.name, SCM.text FROM INFORMATION_SCHEMA.COLUMNS C "
        u"INNER JOIN syscolumns SC ON object_id(C.TABLE_NAME) = SC.id AND C.COLUMN_NAME = SC.name "
        u"INNER JOIN sysobjects SO ON SO.id = SC.cdefault INNER JOIN syscomments SCM ON SCM.id = SO.id "
        u"WHERE C.TABLE_NAME IN ('Booking', 'Stay') ORDER BY C.TABLE_NAME, SC.colid"));
    EXPECT_EQ(defaults,
              (std::vector<String>{
                  u"Booking|Made|(getdate())|DF_Booking_Made|(getdate())",
                  u"Booking|Nights|((0))|DF_Booking_Nights|((0))",
                  u"Booking|Kind|('x')|DF_Booking_Kind|('x')",
                  u"Stay|Arrival|(getdate())|DF_Stay_Arrival|(getdate())",
                  u"Stay|Departure|(dateadd(day,(1),getdate()))|DF_Stay_Departure|(dateadd(day,(1),getdate()))",
                  u"Stay|Guests|((-1))|DF_Stay_Guests|((-1))",
              }));
    // The third way to the same text, by the name of the constraint.
    EXPECT_EQ(U8(VarToStr(S.Execute(u"EXEC sp_helptext 'DF_Stay_Arrival'").Sets.at(0).Rows.at(0).at(0))),
              "(getdate())");
}

// Column ids as the server gives them: never renumbered, never given again in their table; a table
// made anew (also under another name, then renamed) numbers its columns from 1.
TEST_F(SqliteSchemaCatalog, ColumnIdsAreNeverRenumberedNorGivenAgain) {
    // Writes a table's columns as one line such as "A=1 C=3", turning the bar from Lines into an
    // equals sign. The order is by id, so a number given twice or moved is seen at once.
    const auto ids = [this](const char16_t* Table) {
        String line;
        for (const String& column : Lines(S.Execute(
                 u"SELECT name, colid FROM syscolumns WHERE id = object_id(:T) ORDER BY colid", {Variant(Table)})))
            line += (line.empty() ? u"" : u" ") + column.substr(0, column.find(u'|')) + u"=" +
                    column.substr(column.find(u'|') + 1);
        return U8(line);
    };
    // T starts with A=1, B=2 and C=3. A new column gets one more than the highest id ever given,
    // even when that column is gone: with C dropped, D gets 4 and not 3, and with D as 4 dropped,
    // E gets 5. A name that returns, like B, counts as a new column.
    const struct {
        std::vector<const char16_t*> Statements;
        const char* Ids;
    } cases[] = {
        {{u"ALTER TABLE T DROP COLUMN B", u"ALTER TABLE T ADD D int NULL"}, "A=1 C=3 D=4"},
        {{u"ALTER TABLE T DROP COLUMN C", u"ALTER TABLE T ADD D int NULL"}, "A=1 B=2 D=4"},
        {{u"ALTER TABLE T DROP COLUMN B", u"ALTER TABLE T ADD B int NULL"}, "A=1 C=3 B=4"},
        {{u"ALTER TABLE T ADD D AS (A + 1)", u"ALTER TABLE T DROP COLUMN D", u"ALTER TABLE T ADD E int NULL"},
         "A=1 B=2 C=3 E=5"},
        // a constraint added or dropped makes the table again in the embedded database: the ids stay
        {{u"ALTER TABLE T DROP COLUMN A", u"ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (C)",
          u"ALTER TABLE T DROP CONSTRAINT PK_T"},
         "B=2 C=3"},
        // dropped and made again: numbered anew
        {{u"ALTER TABLE T DROP COLUMN A", u"DROP TABLE T", u"CREATE TABLE T (C int, A int)"}, "C=1 A=2"},
    };
    for (const auto& c : cases) {
        S.Execute(u"CREATE TABLE T (A int NULL, B int NULL, C int NULL)");
        for (const char16_t* sql : c.Statements) S.Execute(sql);
        EXPECT_EQ(ids(u"T"), c.Ids) << U8(c.Statements.back());
        // Dropping T also ends its numbering, so the next case can expect to start at 1 again.
        S.Execute(u"DROP TABLE T");
    }
    // The key and the index keys name the columns by their ids.
    S.Execute(u"CREATE TABLE T (A int NULL, B int NULL, C int NOT NULL)");
    // From here B has id 2 and C has id 3 while their places are 1 and 2, so a key that recorded
    // places would name the wrong column or none.
    S.Execute(u"ALTER TABLE T DROP COLUMN A");
    S.Execute(u"ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (C)");
    S.Execute(u"CREATE INDEX IX_T_B ON T (B)");
    EXPECT_EQ(
        Lines(S.Execute(
            u"SELECT i.name, k.colid, c.name FROM sysindexes i JOIN sysindexkeys k ON k.id = i.id AND k.indid = i.indid "
            u"JOIN syscolumns c ON c.id = k.id AND c.colid = k.colid WHERE i.id = object_id('T') ORDER BY i.name")),
        (std::vector<String>{u"IX_T_B|2|B", u"PK_T|3|C"}));
    // sp_pkeys has to arrive at the same column by name; position 3 of its row is COLUMN_NAME.
    EXPECT_EQ(U8(VarToStr(S.Execute(u"exec sp_pkeys 'T'").Sets.at(0).Rows.at(0).at(3))), "C");

    // The rebuild of a table for a changed column: the new table's ids go to the old name.
    S.Execute(u"CREATE TABLE Tmp_T (B int NULL, C int NOT NULL, D int NULL)");
    S.Execute(u"INSERT INTO Tmp_T (B, C) SELECT B, C FROM T");
    // The ids 2 and 3 of the old T must go with it. If they stayed, they would mix with those of
    // Tmp_T when it takes over the name.
    S.Execute(u"DROP TABLE T");
    S.Execute(u"ALTER TABLE Tmp_T RENAME TO T");
    // The ids are those of Tmp_T by its own order, so B is now 1 where it was 2 in the old table.
    EXPECT_EQ(ids(u"T"), "B=1 C=2 D=3");
    S.Execute(u"ALTER TABLE T RENAME COLUMN D TO E");
    EXPECT_EQ(ids(u"T"), "B=1 C=2 E=3");
    // The same for a rename that runs outside the backend's statements.
    ASSERT_EQ(sqlite3_exec(S.Handle(), "ALTER TABLE T RENAME TO U; ALTER TABLE U RENAME COLUMN B TO A", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // The SQL above went straight to SQLite, so the kept ids are carried over by these two calls.
    // Their order follows that of the statements: the column is renamed under the table name U,
    // which the first call has to bring in.
    RenameSqliteTableColumnIds(S.Handle(), u"T", u"U");
    RenameSqliteColumnId(S.Handle(), u"U", u"B", u"A");
    S.Execute(u"ALTER TABLE U DROP COLUMN C");
    S.Execute(u"ALTER TABLE U ADD F int NULL");
    // A has taken over the 1 of B, C left with its 2, and F gets 4 as the next number after E.
    EXPECT_EQ(ids(u"U"), "A=1 E=3 F=4");
}

// A table made before the database kept ids (or by SQLite's own statements) is numbered by place,
// and from then on keeps its ids; a change rolled back leaves them as they were.
TEST_F(SqliteSchemaCatalog, ColumnIdsOfATableMadeWithoutThemAndOfAChangeRolledBack) {
    ASSERT_EQ(sqlite3_exec(S.Handle(), "CREATE TABLE Old (A int, B int, C int)", nullptr, nullptr, nullptr), SQLITE_OK);
    // There is nothing on record for this table yet, so the ids come from the places of the
    // columns.
    EXPECT_EQ(Lines(S.Execute(u"SELECT name, colid FROM syscolumns WHERE id = object_id('Old') ORDER BY colid")),
              (std::vector<String>{u"A|1", u"B|2", u"C|3"}));
    // The first change made through the backend. C must keep 3 from here on, although it moves to
    // second place.
    S.Execute(u"ALTER TABLE Old DROP COLUMN B");
    S.Execute(u"BEGIN TRANSACTION");
    // Inside the transaction A goes and D takes the number 4; both have to be undone together with
    // what is recorded about the ids.
    S.Execute(u"ALTER TABLE Old DROP COLUMN A");
    S.Execute(u"ALTER TABLE Old ADD D int NULL");
    S.Execute(u"ROLLBACK TRANSACTION");
    S.Execute(u"ALTER TABLE Old ADD E int NULL");
    // A is back with 1, and E gets 4 because the number D had taken was given back by the
    // rollback.
    EXPECT_EQ(Lines(S.Execute(u"SELECT name, colid FROM syscolumns WHERE id = object_id('Old') ORDER BY colid")),
              (std::vector<String>{u"A|1", u"C|3", u"E|4"}));
    // Another session reads the same ids.
    TSqliteBackend other;
    // Opened on the same file while the first session is still open, and without Create, as the
    // file exists. The ids must therefore come from the database and not from the memory of the
    // first session.
    other.Open({{u"Database", Root() + u"/hotel.db"}});
    EXPECT_EQ(Lines(other.Execute(u"SELECT name, colid FROM syscolumns WHERE id = object_id('Old') ORDER BY colid")),
              (std::vector<String>{u"A|1", u"C|3", u"E|4"}));
    // Closed here, ahead of the fixture, which closes its own session in TearDown.
    other.Close();
}

// Every constraint the catalogue lists is found by its name, belongs to its table and answers the
// constraint properties: keys (also the one named after the table), unique, foreign key, default, check.
TEST_F(SqliteSchemaCatalog, EveryConstraintIsFoundByNameAndAnswersItsProperties) {
    // Holds five kinds of constraint, none of them named, so the names to be found are those the
    // catalogue makes up from the table, the column or a number.
    S.Execute(
        u"CREATE TABLE Guest (Id int NOT NULL PRIMARY KEY, Code varchar(5) NULL UNIQUE, Room int NULL REFERENCES Room (RoomNumber), "
        u"Age int NULL DEFAULT 0 CHECK (Age >= 0))");
    // Three constraints of Room, two of Booking and five of Guest. The list must stay complete,
    // because its size is compared with the catalogue's own count at the end.
    const struct {
        const char16_t* Name;
        const char16_t* XType;
        const char16_t* Table;
        int Disabled;
    } want[] = {
        // xtype is a char(2): a one-letter type reads with its blank.
        {u"PK_Room", u"PK", u"Room", 0},         {u"DF_Room_Code", u"D ", u"Room", 0},
        {u"DF_Room_Rate", u"D ", u"Room", 0},    {u"PK_Booking", u"PK", u"Booking", 0},
        {u"FK_Booking_1", u"F ", u"Booking", 1}, {u"PK_Guest", u"PK", u"Guest", 0},
        {u"UQ_Guest_1", u"UQ", u"Guest", 0},     {u"FK_Guest_1", u"F ", u"Guest", 1},
        {u"DF_Guest_Age", u"D ", u"Guest", 0},   {u"CK_Guest_1", u"C ", u"Guest", 0},
    };
    for (const auto& w : want) {
        // The name is bound three times because the statement has three places for it. The
        // parent's number is turned back into a table name, so the line does not depend on the
        // ids.
        const auto row = Lines(
            S.Execute(u"SELECT xtype, (SELECT name FROM sysobjects t WHERE t.id = o.parent_obj), "
                      u"OBJECTPROPERTY(object_id(:N), 'IsConstraint'), OBJECTPROPERTY(object_id(:N), 'CnstIsDisabled') "
                      u"FROM sysobjects o WHERE o.id = object_id(:N)",
                      {Variant(w.Name), Variant(w.Name), Variant(w.Name)}));
        EXPECT_EQ(row, std::vector<String>{String(w.XType) + u"|" + w.Table + u"|1|" + IntToStr(w.Disabled)})
            << U8(w.Name);
    }
    // Together with the loop this proves that nothing else is listed. Triggers are left out, as
    // they also have a table as their parent.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM sysobjects WHERE parent_obj <> 0 AND xtype <> 'TR'").AsInteger(),
              static_cast<int64_t>(std::size(want)));
    // The check was written as (Age >= 0) and is reported in the server's form.
    EXPECT_EQ(U8(Text(u"SELECT text FROM syscomments WHERE id = object_id('CK_Guest_1')")), "([Age]>=(0))");
    EXPECT_EQ(U8(VarToStr(S.Execute(u"exec sp_pkeys 'Guest'").Sets.at(0).Rows.at(0).at(5))), "PK_Guest");
}

// A table whose name holds a quote or a closing bracket has its constraints changed like any other:
// the backend puts the name into SQL quoted as SQLite reads it, or bound, and the identity goes on.
// (The statements write the name between double quotes, which hold a closing bracket as it is.)
TEST_F(SqliteSchemaCatalog, ConstraintsOfATableWhoseNameHoldsAQuoteOrABracket) {
    // Each name would break a different way of quoting: a quote ends a text literal, a closing
    // bracket ends a bracketed name, and the last name would turn into a second statement if it
    // were put into a literal as it is.
    for (const char16_t* name : {u"O'Brien", u"Odd]Name", u"[Both' ]", u"Rest'; DROP TABLE Room; --"}) {
        // Wrapping is enough here because none of the names holds a double quote itself.
        const String quoted = u"\"" + String(name) + u"\"";
        SCOPED_TRACE(U8(quoted));
        S.Execute(u"CREATE TABLE " + quoted +
                  u" (Id INTEGER PRIMARY KEY AUTOINCREMENT, Note varchar(10) NULL, Extra int NULL)");
        S.Execute(u"INSERT INTO " + quoted + u" (Note) VALUES ('one'), ('two')");
        // Takes away the highest Id, so that the table made again for the default has to remember
        // the 2 for the next row to get 3.
        S.Execute(u"DELETE FROM " + quoted + u" WHERE Id = 2");
        S.Execute(u"ALTER TABLE " + quoted + u" ADD CONSTRAINT DF_Odd DEFAULT 'none' FOR Note");
        // Gives Extra alone, so both the identity and the new default have to supply their values.
        S.Execute(u"INSERT INTO " + quoted + u" (Extra) VALUES (1)");
        EXPECT_EQ(U8(Text(u"SELECT MAX(Id) FROM " + quoted)), "3");
        EXPECT_EQ(U8(Text(u"SELECT Note FROM " + quoted + u" WHERE Id = 3")), "none");
        // The catalogue must return the name exactly as it was given, without doubled quotes or
        // added brackets.
        EXPECT_EQ(Value(u"SELECT COUNT(*) FROM sysobjects WHERE name = :N AND xtype = 'U'", {Variant(String(name))})
                      .AsInteger(),
                  1);
        // Making the table again in the other direction; DF_Odd must be gone afterwards, as the
        // next name uses it again.
        S.Execute(u"ALTER TABLE " + quoted + u" DROP CONSTRAINT DF_Odd");
        EXPECT_EQ(U8(Text(u"SELECT object_id('DF_Odd')")), "NULL");
        S.Execute(u"DROP TABLE " + quoted);
    }
    // Room still exists with its two rows, so the text inside the last name was not run as a
    // statement.
    EXPECT_EQ(Value(u"SELECT COUNT(*) FROM Room").AsInteger(), 2);
}

}  // namespace
