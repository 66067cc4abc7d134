// The embedded hotel database made from the catalog: every table and column, keys, identities, the
// comparison rules on texts, the outside tables, seed files and the rules for an existing file.
#include "common/HotelDatabase.h"
#include "foundation/SystemTL.h"
#include "platform/os/FileSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

using EmbeddedDatabase = HotelDatabaseTest;

// KeyPosition is 0 for a column outside the primary key, otherwise its place in the key counted
// from 1.
struct TColumnInfo {
    String Name, Type;
    bool NotNull;
    int KeyPosition;
};

// Reads a table's columns in declaration order, which lets the tests compare them by position. The
// brackets are needed because notnull is also an SQLite keyword. A table that does not exist gives
// an empty list, not an error.
std::vector<TColumnInfo> Columns(TDbBackend& S, const String& Table) {
    const auto r =
        S.Execute(u"SELECT name, type, [notnull], pk FROM pragma_table_info(?) ORDER BY cid", {Variant(Table)});
    std::vector<TColumnInfo> out;
    for (const auto& row : r.Sets.at(0).Rows)
        out.push_back({row[0].AsString(), row[1].AsString(), row[2].AsInteger() != 0, row[3].AsInteger()});
    return out;
}

TEST_F(EmbeddedDatabase, HoldsEveryCatalogTableAndTheTwoOutsideTables) {
    // The backend's own tables (tsql_...: the column ids it keeps) are none of the hotel database's.
    const auto r =
        Session->Execute(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                         u"AND substr(name, 1, 5) <> 'tsql_'");
    std::set<String> tables;
    // Both sides are put in upper case, so a difference in case alone does not count as a missing
    // table.
    for (const auto& row : r.Sets.at(0).Rows) tables.insert(UpperCase(row[0].AsString()));
    // The size catches surplus tables; the loop below then names the catalog tables that are
    // missing.
    EXPECT_EQ(tables.size(), 317u + 2u);
    for (int i = 0; i < VelmoraDef->Count(); ++i)
        EXPECT_EQ(tables.count(UpperCase(VelmoraDef->Items(i)->GetTableName())), 1u)
            << U8(VelmoraDef->Items(i)->GetTableName());
    EXPECT_EQ(tables.count(u"COUNTRY"), 1u);
    EXPECT_EQ(tables.count(u"COUNTRYCURRENCYXTAB"), 1u);
}

// Every column of every definition in its order, NOT NULL where required, the key as the catalog
// has it (or the identity as the row number with the key as a unique constraint).
TEST_F(EmbeddedDatabase, EveryTableHasItsColumnsAndKey) {
    // The totals are checked after the loop, so an empty or shortened catalog cannot pass just
    // because there was little to compare.
    int columns = 0, identities = 0;
    for (int i = 0; i < VelmoraDef->Count(); ++i) {
        const TTableDef* def = VelmoraDef->Items(i);
        SCOPED_TRACE(U8(def->GetTableName()));
        const std::vector<TColumnInfo> held = Columns(*Session, def->GetTableName());
        const String sql =
            One(u"SELECT sql FROM sqlite_master WHERE name = ?", {Variant(def->GetTableName())}).AsString();
        std::vector<const TAttribute*> expected;
        const TAttribute* identity = nullptr;
        for (int j = 0; j < def->Count(); ++j) {
            const TAttribute* a = def->Items(j);
            // Attributes that are no columns are left out, so that expected[k] and held[k] speak
            // of the same column.
            if (!EmbeddedSchema::IsColumn(*a)) continue;
            expected.push_back(a);
            // The first auto-increment attribute is the identity; a further one would be checked
            // as an ordinary column.
            if (a->DataType == ftAutoInc && !identity) identity = a;
        }
        // Must be an ASSERT: the loop below indexes expected by the size of held, and a mismatch
        // would read past its end.
        ASSERT_EQ(held.size(), expected.size());
        columns += static_cast<int>(held.size());
        int keyPosition = 0;
        for (size_t k = 0; k < held.size(); ++k) {
            const TAttribute* a = expected[k];
            EXPECT_EQ(held[k].Name, a->FieldName);
            // The identity is the sole primary key column, whatever key the catalog gives, so the
            // checks for ordinary columns are skipped.
            if (a == identity) {
                ++identities;
                EXPECT_EQ(held[k].Type, u"INTEGER");
                EXPECT_EQ(held[k].KeyPosition, 1);
                continue;
            }
            // A key column has to be NOT NULL even when the catalog does not mark it as required.
            EXPECT_EQ(held[k].NotNull, a->Required || a->KeyField) << U8(a->FieldName);
            if (a->DataType == ftString || a->DataType == ftMemo) {
                // For LASTNAME in Customer this looks for "[LASTNAME] varchar(50) COLLATE TSQL",
                // with both texts in upper case.
                const String declared = u"[" + a->FieldName + u"] " + held[k].Type + u" COLLATE TSQL";
                EXPECT_NE(Pos(UpperCase(declared), UpperCase(sql)), 0) << U8(a->FieldName);
            }
            // The counter moves on for key fields of tables without an identity, so a key of two
            // columns expects 1 and 2 and other columns expect 0.
            const int keyPositionExpected = a->KeyField && !identity ? ++keyPosition : 0;
            if (!identity) {
                EXPECT_EQ(held[k].KeyPosition, keyPositionExpected) << U8(a->FieldName);
            }
        }
    }
    EXPECT_EQ(columns, 2566 - 5);  // five column names are added twice
    EXPECT_EQ(identities, 106);
}

TEST_F(EmbeddedDatabase, ColumnsReadBackWithTheCatalogsTypes) {
    // Bank is declared as money and DateStamp as datetime; the result set has to derive its data
    // types from such declarations.
    Session->Execute(
        u"INSERT INTO CurrencyRate (FK_Currency, FK_Log, Bank, DateStamp) VALUES (1, 2, 7.25, '2026-02-15 10:00:00.000')");
    const auto set = Session->Execute(u"SELECT Bank, DateStamp, FK_Currency FROM CurrencyRate").Sets.at(0);
    EXPECT_EQ(set.Columns.at(0).DataType, ftCurrency);
    EXPECT_EQ(set.Columns.at(1).DataType, ftDateTime);
    EXPECT_EQ(set.Columns.at(2).DataType, ftInteger);
    EXPECT_EQ(set.Rows.at(0).at(0).AsCurrency(), Currency::FromDouble(7.25));

    // The texts are the declared types exactly as SQLite keeps them, with length or precision
    // where there is one.
    const struct {
        const char16_t* Table;
        const char16_t* Column;
        const char16_t* Type;
    } cases[] = {
        {u"Customer", u"LASTNAME", u"varchar(50)"},
        {u"OTALog", u"Text", u"varchar"},
        {u"Accounts", u"DFRB", u"bit"},
        {u"Accounts", u"VAT", u"smallint"},
        {u"System", u"Number", u"tinyint"},
        {u"AccountDaily", u"TurnOverCredit", u"decimal(19, 4)"},
        {u"Transactions", u"PriceOverwrite", u"float"},
        {u"Attachment", u"Blob", u"image"},
        {u"CurrencyRate", u"Bank", u"money"},
        {u"Transactions", u"DateStamp", u"datetime"},
        {u"Customer", u"YieldNumber", u"varchar(4)"},
        {u"MisTable", u"BookedAdult", u"tinyint"},
        {u"MisTable", u"DepartmentNumber", u"smallint"},
    };
    for (const auto& c : cases) {
        // Stays empty when the column is not found, so a missing or differently spelled name fails
        // the comparison below.
        String type;
        for (const TColumnInfo& i : Columns(*Session, c.Table))
            if (i.Name == c.Column) type = i.Type;
        EXPECT_EQ(type, c.Type) << U8(c.Table) << "." << U8(c.Column);
    }
}

TEST_F(EmbeddedDatabase, IdentityColumnsNumberNewRowsAndIdentityReadsThem) {
    Session->Execute(u"INSERT INTO dbo.AccountGroups (GroupName) VALUES ('Rooms')");
    EXPECT_EQ(One(u"SELECT @@Identity").AsInteger(), 1);
    Session->Execute(u"INSERT INTO dbo.AccountGroups (GroupName) VALUES ('Food')");
    EXPECT_EQ(One(u"SELECT @@Identity").AsInteger(), 2);
    // The lower-case 'food' finds the row stored as 'Food', because text columns compare without
    // case.
    EXPECT_EQ(One(u"SELECT AccountGroupNumber FROM AccountGroups WHERE GroupName = 'food'").AsInteger(), 2);
    // A number once given is not given again, also after its row is gone.
    Session->Execute(u"DELETE FROM AccountGroups WHERE AccountGroupNumber = 2");
    // Row 2 was the highest, so a plain INTEGER PRIMARY KEY would hand out 2 again; AUTOINCREMENT
    // remembers it and gives 3.
    Session->Execute(u"INSERT INTO dbo.AccountGroups (GroupName) VALUES ('Drinks')");
    EXPECT_EQ(One(u"SELECT @@Identity").AsInteger(), 3);

    // A table whose catalog key holds the identity and another column keeps that pair unique.
    const String sql = One(u"SELECT sql FROM sqlite_master WHERE name = 'GTB_Table'").AsString();
    // SQLite allows AUTOINCREMENT on a single-column primary key only, so the catalog's pair has
    // to become a UNIQUE constraint.
    EXPECT_NE(Pos(u"[PK_GTB_Table] INTEGER PRIMARY KEY AUTOINCREMENT", sql), 0) << U8(sql);
    EXPECT_NE(Pos(u"UNIQUE([PK_FK_GTB_Plan], [PK_GTB_Table])", sql), 0) << U8(sql);
    // An identity in a table without a catalog key numbers its rows all the same.
    Session->Execute(u"INSERT INTO CategoryGroupType (IsPermanent, Name, TypeNumber) VALUES (0, 'Group', 1)");
    // The value falls from 3 to 1: it belongs to the latest insert, and this table counts for
    // itself.
    EXPECT_EQ(One(u"SELECT @@Identity").AsInteger(), 1);
}

TEST_F(EmbeddedDatabase, TextsCompareWithoutCaseOrTrailingBlanksAlsoInKeys) {
    Session->Execute(u"INSERT INTO IdentityInvoice (DbTableName, FkDepartment, HotelCustomerNumber, IdentityField) "
                     u"VALUES ('BILLIDENTITY', -1, 7, 100)");
    // The stored text differs from this one in case and in two trailing blanks, and still matches.
    EXPECT_EQ(One(u"SELECT IdentityField FROM IdentityInvoice WHERE DbTableName = 'billIdentity  '").AsInteger(), 100);
    // Department and customer number repeat the first row, so the insert fails because the two
    // texts count as equal in the key.
    EXPECT_THROW(Session->Execute(u"INSERT INTO IdentityInvoice (DbTableName, FkDepartment, HotelCustomerNumber, "
                                  u"IdentityField) VALUES ('billidentity ', -1, 7, 1)"),
                 EDbError);
    // 'X' is a new key, which leaves the missing IdentityField as the reason for the error.
    EXPECT_THROW(Session->Execute(u"INSERT INTO IdentityInvoice (DbTableName, FkDepartment, HotelCustomerNumber) "
                                  u"VALUES ('X', -1, 7)"),
                 EDbError);  // IdentityField is required
}

TEST_F(EmbeddedDatabase, OutsideTablesServeTheCurrencyHistoryJoin) {
    Session->Execute(u"INSERT INTO Country (FK_OldCountry, CountryName) VALUES (45, 'Danmark')");
    const int country = One(u"SELECT @@Identity").AsInteger();
    // The list holds a value for both uses of :c. Country and currency get the same number because
    // the query below joins PK_Country to FK_Currency.
    Session->Execute(u"INSERT INTO CountryCurrencyXTab (FK_Country, FK_Currency) VALUES (:c, :c)",
                     {Variant(country), Variant(country)});
    Session->Execute(
        u"INSERT INTO CurrencyRate (FK_Currency, FK_Log, Product, DateStamp) VALUES (?, 1, 100, '2026-01-01'), "
        u"(?, 2, 101.5, '2026-02-01')",
        {Variant(country), Variant(country)});
    // Of the two rates, the one with FK_Log 2 sorts first, so TOP 1 gives 101.5 and not 100. The
    // joined literals read "45ORDER BY" without a blank, so the backend has to split the number
    // from the keyword.
    const Variant rate =
        One(u"/*TCountryFX.GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK) "
            u"INNER JOIN CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency\n"
            u"INNER JOIN Country WITH (NOLOCK) ON PK_Country=CountryCurrencyXTab.FK_Currency AND FK_OldCountry=45"
            u"ORDER BY FK_Log DESC");
    EXPECT_EQ(rate.AsCurrency(), Currency::FromDouble(101.5));
}

TEST_F(EmbeddedDatabase, SeedBatchesRunInOneTransaction) {
    // The GO line parts the text into two batches, here with mixed line endings. The second one
    // also shows that a variable set in a batch can be used by its insert.
    EmbeddedSchema::LoadSeed(
        *Session,
        u"INSERT INTO Departments (DepartmentNumber, Name) VALUES ('1', 'Reception')\r\nGO\r\n"
        u"DECLARE @n INT\nSET @n = 2\nINSERT INTO AccountGroups (GroupName, GroupNumber) VALUES ('A', @n)\n",
        u"seed.sql");
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Departments").AsInteger(), 1);
    EXPECT_EQ(One(u"SELECT GroupNumber FROM AccountGroups").AsInteger(), 2);

    try {
        EmbeddedSchema::LoadSeed(
            *Session,
            u"INSERT INTO Departments (DepartmentNumber, Name) VALUES ('2', 'Bar')\ngo\n\n\nINSERT INTO NoSuchTable VALUES (1)\n",
            u"bad.sql");
        // Reached when LoadSeed raises nothing, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const EVelmoraException& e) {
        // Position 1 means that the message begins with this text; the database's own error has to
        // follow it.
        EXPECT_EQ(Pos(u"EmbeddedSchema.LoadSeed: bad.sql, the batch from line 5: ", e.Message()), 1) << U8(e.Message());
        EXPECT_NE(Pos(u"NoSuchTable", e.Message()), 0);
    }
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Departments").AsInteger(), 1);  // the first batch was rolled back
    // A failed load must also end its transaction, or later statements of the session would still
    // run inside it.
    EXPECT_FALSE(Session->InTransaction());
}

TEST_F(EmbeddedDatabase, AnExistingFileIsKeptUnlessReplacing) {
    Session->Execute(u"INSERT INTO Departments (DepartmentNumber, Name) VALUES ('1', 'Reception')");
    // The session is closed before the file is created anew and opened again afterwards, so no
    // open connection holds it meanwhile.
    Session->Close();
    try {
        EmbeddedSchema::CreateDatabaseFile(DatabaseFile, *VelmoraDef, false);
        FAIL();
    } catch (const EVelmoraException& e) {
        EXPECT_NE(Pos(u"exists already", e.Message()), 0);
    }
    Session = EmbeddedSchema::OpenDatabase(DatabaseFile, false);
    // The refused call must leave the data as it was, so the row is still there.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Departments").AsInteger(), 1);
    Session->Close();

    EmbeddedSchema::CreateDatabaseFile(DatabaseFile, *VelmoraDef, true);
    Session = EmbeddedSchema::OpenDatabase(DatabaseFile, false);
    // Replacing starts from an empty database, so the department inserted above is gone.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Departments").AsInteger(), 0);

    // A missing folder is an error, not something to be created on the way.
    EXPECT_THROW(EmbeddedSchema::CreateDatabaseFile(Root() + u"/no/such/folder/hotel.db", *VelmoraDef, false),
                 Exception);
    EXPECT_FALSE(FileExists(Root() + u"/no/such/folder/hotel.db"));
}

}  // namespace
