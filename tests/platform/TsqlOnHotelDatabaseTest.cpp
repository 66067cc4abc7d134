// The translator's rewrites checked by their answers on an embedded hotel database made from the
// catalog: each statement is one the library sends, and the test reads what comes back.
#include "common/HotelDatabase.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// The helpers insert rows with the columns a test cares about and fixed values for the rest,
// through the Session that the base fixture provides.
class TsqlOnHotelDatabase : public HotelDatabaseTest {
protected:
    void Personel(int Number, const char16_t* Code, int Type, const char16_t* First = u"Ann", const char16_t* Last = u"Lee") {
        Session->Execute(u"INSERT INTO Personel (UserIDNumber, UserIDCode, UserTypeNumber, FirstName, LastName, PASSWD, "
                         u"PasswordExpireAfter, DateOfPassword) VALUES (?, ?, ?, ?, ?, 'x', 0, '2026-01-01 00:00:00.000')",
                         {Variant(Number), Variant(Code), Variant(Type), Variant(First), Variant(Last)});
    }
    void Customer(int Number, const char16_t* First, const char16_t* Last) {
        Session->Execute(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, OnlineBookingAllowed, PaymentAtCheckin, "
                         u"PDFConversion, ProvisionPostOnGuest, FIRSTNAME, LASTNAME) VALUES (?, 1, 0, 0, 0, 0, ?, ?)",
                         {Variant(Number), Variant(First), Variant(Last)});
    }
    // Gives the first result set; at() throws when the statement returned none, so a test fails
    // there rather than reading past the end.
    TDbResultSet Set(StringView Sql, const std::vector<Variant>& Params = {}) { return Session->Execute(Sql, Params).Sets.at(0); }
};

TEST_F(TsqlOnHotelDatabase, AliasByAssignmentNamesTheColumn) {
    Personel(1, u"ann", 1);
    Personel(2, u"auto", 3);
    // In T-SQL a quoted name before = in the select list names the column; read as a plain
    // comparison it would give a truth value instead. The trailing * adds the table's own columns,
    // so the test looks at the first two by index.
    const auto set = Set(
        u"/*TPersonnelFX.SelectForReportAutomationSetup*/SELECT\r\n"
        u"'UserIdCode' = CASE\r\n    WHEN UserTypeNumber = 3 THEN 'Night''s audit'\r\n    WHEN UserTypeNumber = 4 THEN 'Day'\r\n"
        u"    ELSE UserIdCode\r\n  END,\r\n"
        u"'FirstName' = CASE\r\n    WHEN UserTypeNumber = 3 THEN 'Night''s audit'\r\n    WHEN UserTypeNumber = 4 THEN 'Day'\r\n"
        u"    ELSE UserIdCode\r\n  END, *\r\n"
        u"FROM Personel WITH (NOLOCK) \r\nWHERE UserTypeNumber IN (1,3)\r\nORDER BY UserIDNumber");
    ASSERT_EQ(set.Rows.size(), 2u);
    EXPECT_EQ(set.Columns[0].Name, u"UserIdCode");
    EXPECT_EQ(set.Columns[1].Name, u"FirstName");
    // Type 1 falls to ELSE and shows its code; type 3 takes the first branch, where the doubled
    // quote becomes one.
    EXPECT_EQ(set.Rows[0][0].AsString(), u"ann");
    EXPECT_EQ(set.Rows[1][0].AsString(), u"Night's audit");
    EXPECT_EQ(set.Rows[1][1].AsString(), u"Night's audit");
}

TEST_F(TsqlOnHotelDatabase, PlusAfterAParenthesisedOperandAdds) {
    Personel(1, u"ann", 1);
    Personel(2, u"bob", 1);
    Customer(10, u"Ann", u"Lee");
    // Two counts in parentheses are added, 2 + 1 = 3, while the same sign after (FirstName) must
    // join texts: what stands inside the parentheses decides.
    const auto set = Set(u"SELECT (SELECT COUNT(*) FROM Personel) + (SELECT COUNT(*) FROM Customer) NUMBER");
    EXPECT_EQ(set.Columns[0].Name, u"NUMBER");
    EXPECT_EQ(set.Rows.at(0)[0].AsInteger(), 3);
    EXPECT_EQ(One(u"SELECT DISTINCT (FirstName) + ' ' + LastName FROM Personel").AsString(), u"Ann Lee");
}

TEST_F(TsqlOnHotelDatabase, UpperAndLowerChangeEveryLetter) {
    Personel(1, u"åse", 1);
    // Letters outside ASCII must change too, or a login with a code such as åse would find no row.
    EXPECT_EQ(One(u"SELECT UPPER('åse'), LOWER('ÅSE')").AsString(), u"ÅSE");
    EXPECT_EQ(Set(u"SELECT LOWER('ÅSE ÆØ')").Rows[0][0].AsString(), u"åse æø");
    // The login compares the upper-cased code with the name the user typed, upper-cased.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Personel WITH (NOLOCK) WHERE UPPER(Personel.UserIDCode) = 'ÅSE'").AsInteger(), 1);
    EXPECT_EQ(One(u"SELECT UPPER('straße')").AsString(), u"STRAßE");  // one letter for one, as on the server
    EXPECT_TRUE(One(u"SELECT UPPER(NULL)").IsNull());
}

TEST_F(TsqlOnHotelDatabase, TextWithoutALengthIsThirtyCharactersLong) {
    // The first name has 34 characters; CONVERT to VARCHAR without a length cuts it after 30,
    // which drops the last space and von. The space before Lee comes from the statement.
    Customer(10, u"Maximilian-Alexander Friedrich von", u"Lee");
    const auto set = Set(u"SELECT Customer.CustomerNumber, (CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + "
                         u"CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName FROM dbo.Customer WITH (NOLOCK) ");
    EXPECT_EQ(set.Rows.at(0)[1].AsString(), u"Maximilian-Alexander Friedrich Lee");
    EXPECT_EQ(One(u"SELECT CAST(12345 AS varchar)").AsString(), u"12345");
    EXPECT_EQ(One(u"SELECT CONVERT(varchar(3), 'abcdef')").AsString(), u"abc");
    // A date-time without a style is written in SQL Server's default style.
    const struct {
        const char16_t* Stamp;
        const char16_t* Text;
    } dates[] = {{u"20260203 10:05", u"Feb  3 2026 10:05AM"}, {u"20251231 23:59:59:997", u"Dec 31 2025 11:59PM"},
                 {u"20250101", u"Jan  1 2025 12:00AM"}, {u"20250615 12:30", u"Jun 15 2025 12:30PM"}};
    // The day is padded to two places with a space, midnight is 12:00AM, half past noon stays
    // 12:30PM, and seconds are cut, not rounded: 23:59:59:997 gives 11:59PM of the same day.
    for (const auto& d : dates)
        EXPECT_EQ(One(u"SELECT CONVERT(VARCHAR, CONVERT(DATETIME, :d))", {Variant(d.Stamp)}).AsString(), d.Text) << U8(d.Stamp);
    Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('2026-02-03 10:05:00.000', 1, '2026-02-03')");
    // The column's type decides: DateStamp is written in the default style, while Text holds
    // characters that only look like a date and must come out unchanged.
    EXPECT_EQ(One(u"SELECT CAST(DateStamp AS VARCHAR) + ' / ' + CONVERT(VARCHAR, Text) FROM LogVelmora").AsString(),
              u"Feb  3 2026 10:05AM / 2026-02-03");
}

TEST_F(TsqlOnHotelDatabase, DateTextsAreReadAsTheServerReadsThem) {
    const struct {
        const char16_t* Expression;
        int Y, M, D, H, N, S, Ms;
    } cases[] = {
        {u"CONVERT(DATETIME, '20250101 00:00:00:000')", 2025, 1, 1, 0, 0, 0, 0},
        {u"CONVERT(DATETIME, '20250131 23:59:59:997')", 2025, 1, 31, 23, 59, 59, 997},
        {u"CONVERT(DATETIME, '20250131')", 2025, 1, 31, 0, 0, 0, 0},
        {u"CONVERT(DATETIME, '20250131', 112)", 2025, 1, 31, 0, 0, 0, 0},
        {u"CONVERT(DATETIME, '2025-01-31 08:15:30.250', 121)", 2025, 1, 31, 8, 15, 30, 250},
        {u"CONVERT(DATETIME, '2025-01-31T08:15:30')", 2025, 1, 31, 8, 15, 30, 0},
        {u"CONVERT(DATETIME, '31.01.2025', 104)", 2025, 1, 31, 0, 0, 0, 0},
        {u"CONVERT(DATETIME, '31/01/2025 10:05', 103)", 2025, 1, 31, 10, 5, 0, 0},
        {u"CAST('20250131 10:05:00.5' AS DATETIME)", 2025, 1, 31, 10, 5, 0, 500},
        {u"CONVERT(DATETIME, 0)", 1900, 1, 1, 0, 0, 0, 0},
        {u"CONVERT(DATETIME, 1.5)", 1900, 1, 2, 12, 0, 0, 0},
    };
    // Numbers count days from 1900-01-01, so 1.5 is noon on 2 January. After a colon the last
    // group is milliseconds, after a point a fraction, so .5 means 500. Styles 103 and 104 read
    // the day first.
    for (const auto& c : cases) {
        const Variant v = One(u"SELECT " + String(c.Expression));
        // The type is checked first, since a text handed through unconverted might otherwise look
        // right.
        ASSERT_EQ(v.VarType(), varDate) << U8(c.Expression) << " " << U8(VarToStr(v));
        TDateTime expected;
        ASSERT_TRUE(TryEncodeDate(c.Y, c.M, c.D, expected));
        TDateTime time;
        ASSERT_TRUE(TryEncodeTime(c.H, c.N, c.S, c.Ms, time));
        // The date and the time of day add up to one value in days; 1e-9 of a day is about 0.09
        // milliseconds, so an error of one millisecond is caught.
        EXPECT_NEAR(v.AsDateTime(), expected + time, 1e-9) << U8(c.Expression);
    }
    EXPECT_EQ(One(u"SELECT CONVERT(CHAR(8), CONVERT(DATETIME, '20250131 23:59:59:997'), 112)").AsString(), u"20250131");
    EXPECT_TRUE(One(u"SELECT CONVERT(DATETIME, NULL)").IsNull());

    // The journal's period bounds match the rows of the days, the last millisecond included.
    for (const char16_t* stamp : {u"2024-12-31 23:59:59.999", u"2025-01-01 00:00:00.000", u"2025-01-31 23:59:59.997",
                                  u"2025-02-01 00:00:00.000"})
        Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES (?, 1, 'x')", {Variant(stamp)});
    // The first stamp lies 1 millisecond before the period and the last 3 milliseconds after its
    // end; BETWEEN includes both bounds, so the two in the middle count.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM LogVelmora WITH (NOLOCK) WHERE DateStamp BETWEEN "
                  u"CONVERT(DATETIME, '20250101 00:00:00:000') AND CONVERT(DATETIME, '20250131 23:59:59:997')")
                  .AsInteger(),
              2);

    // A text that is no date fails naming it; nothing reads as NULL in its place.
    for (const char16_t* bad : {u"CONVERT(DATETIME, '2025013')", u"CONVERT(DATETIME, '20251301')",
                                u"CONVERT(DATETIME, '31.01.2025')", u"CONVERT(DATETIME, 'x', 112)"}) {
        try {
            // In turn: seven digits, month 13, a dotted date without its style 104, and a letter
            // under style 112.
            One(u"SELECT " + String(bad));
            ADD_FAILURE() << "accepted: " << U8(bad);
        } catch (const EDbError& e) {
            // Pos counts from 1, so 0 means the text is absent.
            EXPECT_NE(Pos(u"Conversion failed when converting date and/or time from character string", e.Message()), 0)
                << U8(e.Message());
        }
    }
    try {
        One(u"SELECT CONVERT(DATETIME, '2025/31/01', 104)");
        ADD_FAILURE() << "accepted";
    } catch (const EDbError& e) {
        EXPECT_NE(Pos(u"'2025/31/01' with style 104", e.Message()), 0) << U8(e.Message());
    }
}

TEST_F(TsqlOnHotelDatabase, ConversionsToBitAreBooleanFields) {
    Session->Execute(u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue) VALUES ('A', '1')");
    auto set = Set(u"/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH (NOLOCK)");
    ASSERT_EQ(set.Columns.back().Name, u"PerHotel");
    // The column must be Boolean by its description as well as by its values, so that a caller
    // choosing by DataType sees no integer.
    EXPECT_EQ(set.Columns.back().DataType, ftBoolean);
    EXPECT_EQ(set.Rows.at(0).back().VarType(), varBoolean);
    EXPECT_FALSE(set.Rows[0].back().AsBoolean());

    // Nonzero numbers, negative ones too, become true and the word false becomes false. NULL stays
    // NULL in a column that is still Boolean, and the text column beside them keeps its type.
    set = Set(u"SELECT CAST(7 AS Bit) AS Selected, CAST(-1 AS BIT) B, CONVERT(BIT, 'false') AS C, CONVERT(BIT, NULL) AS D, "
              u"SEARCHKEY FROM HotelSetup");
    for (int c = 0; c < 4; ++c) EXPECT_EQ(set.Columns[c].DataType, ftBoolean) << c;
    EXPECT_EQ(set.Columns[4].DataType, ftString);
    EXPECT_TRUE(set.Rows.at(0)[0].AsBoolean());
    EXPECT_TRUE(set.Rows[0][1].AsBoolean());
    EXPECT_FALSE(set.Rows[0][2].AsBoolean());
    EXPECT_TRUE(set.Rows[0][3].IsNull());
    EXPECT_THROW(Set(u"SELECT CONVERT(BIT, 'maybe')"), EDbError);
}

// The settings store locks a setting's row WITH (UPDLOCK, ROWLOCK) in a transaction; a second
// session asking for the same lock waits for its lock time-out and gets the server's text, and its
// read without the hint (the fallback) still answers.
TEST_F(TsqlOnHotelDatabase, UpdateLocksExcludeASecondSessionUntilTheLockTimeOut) {
    Session->Execute(u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue) VALUES ('hsLock', '1')");
    const String locked = u"/*THotelSetupFX.CreateSQL*/ SELECT * FROM dbo.HotelSetup WITH (UPDLOCK,ROWLOCK) \r\nWHERE SEARCHKEY = :SEARCHKEY";
    const String plain = u"/*THotelSetupFX.CreateSQL*/ SELECT * FROM dbo.HotelSetup WITH (NOLOCK) \r\nWHERE SEARCHKEY = :SEARCHKEY";
    auto second = EmbeddedSchema::OpenDatabase(DatabaseFile, false);

    // Outside a transaction the hint holds nothing.
    EXPECT_EQ(Session->Execute(locked, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    // The time-out is in milliseconds and keeps the wait below short.
    second->Execute(u"SET LOCK_TIMEOUT 300");
    second->StartTransaction();
    // This session gets the lock because the first session's locked read ran outside a transaction
    // and kept nothing; the rollback then frees the row for the next part.
    EXPECT_EQ(second->Execute(locked, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    second->Rollback();

    // Now the first session holds the row until its COMMIT.
    Session->Execute(u"BEGIN TRANSACTION");
    EXPECT_EQ(Session->Execute(locked, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    second->StartTransaction();
    const auto started = std::chrono::steady_clock::now();
    try {
        second->Execute(locked, {Variant(u"hsLock")});
        ADD_FAILURE() << "the second session got the lock";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"Lock request time out period exceeded.");
        EXPECT_EQ(e.NativeCode, 1222);
    }
    // The error must come after waiting, not at once; 250 leaves some slack under the 300 set
    // above.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    // The read without the lock hint works while the row is locked, and in the same transaction,
    // so the time-out did not end that one.
    EXPECT_EQ(second->Execute(plain, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    second->Rollback();

    Session->Execute(u"COMMIT TRANSACTION");
    second->StartTransaction();
    // The commit released the row, so the same statement now succeeds.
    EXPECT_EQ(second->Execute(locked, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    second->Commit();
    second->Close();
}

}  // namespace
