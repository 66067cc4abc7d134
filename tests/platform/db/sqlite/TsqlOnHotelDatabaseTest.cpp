// The translator's rewrites checked by their answers on an embedded hotel database made from the
// catalog: each statement is one the library sends, and the test reads what comes back.
#include "common/HotelDatabase.h"

#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// Sends SQL Server statements through Session to an embedded hotel database and compares what
// comes back with the answer the server would give. Each test writes its own rows first, and the
// counts it expects hold because the tables it counts contain nothing else. The small insert
// helpers fill the columns a test does not care about, Set hands back a whole result set, and One
// is used where a single value is enough. Refusals are tested by running the statement in a try
// block that reports a failure if it answers, and by checking the text of the EDbError. The loops
// reuse one table, so they empty or reseed it before each case.
class TsqlOnHotelDatabase : public HotelDatabaseTest {
protected:
    // The code, type and names are bound as parameters in the order of the question marks, while
    // the password columns get fixed values no test here reads. The default name matters:
    // PlusAfterAParenthesisedOperandAdds expects "Ann Lee" from people inserted without a name.
    void Personel(int Number, const char16_t* Code, int Type, const char16_t* First = u"Ann",
                  const char16_t* Last = u"Lee") {
        Session->Execute(
            u"INSERT INTO Personel (UserIDNumber, UserIDCode, UserTypeNumber, FirstName, LastName, PASSWD, "
            u"PasswordExpireAfter, DateOfPassword) VALUES (?, ?, ?, ?, ?, 'x', 0, '2026-01-01 00:00:00.000')",
            {Variant(Number), Variant(Code), Variant(Type), Variant(First), Variant(Last)});
    }
    // Fixes the customer type at 1 and the four flag columns at 0, so a test gives just the number
    // and the two names. Those three values are bound to the question marks in order.
    void Customer(int Number, const char16_t* First, const char16_t* Last) {
        Session->Execute(
            u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, OnlineBookingAllowed, PaymentAtCheckin, "
            u"PDFConversion, ProvisionPostOnGuest, FIRSTNAME, LASTNAME) VALUES (?, 1, 0, 0, 0, 0, ?, ?)",
            {Variant(Number), Variant(First), Variant(Last)});
    }
    // Takes the first result set and returns it by value, so it outlives the temporary result of
    // Execute. For a statement that yields no set, at(0) throws, which fails the test instead of
    // reading past the end.
    TDbResultSet Set(StringView Sql, const std::vector<Variant>& Params = {}) {
        return Session->Execute(Sql, Params).Sets.at(0);
    }

    // The rows that each condition selects, against the server's count.
    struct TCount {
        // Text appended to the SELECT as it stands, without a separator. The SELECT passed to
        // ExpectCounts must therefore end where a condition can begin, such as "WHERE " or "AND ".
        const char16_t* Where;
        int Server;
    };
    // Runs one COUNT per condition. The check does not stop at a mismatch, so one run shows each
    // condition that differs, with its text as the message.
    void ExpectCounts(const String& Select, std::initializer_list<TCount> Cases) {
        for (const TCount& c : Cases) EXPECT_EQ(One(Select + c.Where).AsInteger(), c.Server) << U8(c.Where);
    }
};

// In T-SQL a quoted name before = in a select list is a column alias, whereas read as plain SQL it
// would be a comparison giving true or false. The statement also carries a leading comment, line
// breaks, doubled quotes inside texts, and a * after the aliased columns.
TEST_F(TsqlOnHotelDatabase, AliasByAssignmentNamesTheColumn) {
    Personel(1, u"ann", 1);
    Personel(2, u"auto", 3);
    const auto set = Set(
        u"/*TPersonnelFX.SelectForReportAutomationSetup*/SELECT\r\n"
        u"'UserIdCode' = CASE\r\n    WHEN UserTypeNumber = 3 THEN 'Night''s audit'\r\n    WHEN UserTypeNumber = 4 THEN 'Day'\r\n"
        u"    ELSE UserIdCode\r\n  END,\r\n"
        u"'FirstName' = CASE\r\n    WHEN UserTypeNumber = 3 THEN 'Night''s audit'\r\n    WHEN UserTypeNumber = 4 THEN 'Day'\r\n"
        u"    ELSE UserIdCode\r\n  END, *\r\n"
        u"FROM Personel WITH (NOLOCK) \r\nWHERE UserTypeNumber IN (1,3)\r\nORDER BY UserIDNumber");
    ASSERT_EQ(set.Rows.size(), 2u);
    // The aliases must come back without their quotes and in first place, although the * brings
    // columns of the same names again further right.
    EXPECT_EQ(set.Columns[0].Name, u"UserIdCode");
    EXPECT_EQ(set.Columns[1].Name, u"FirstName");
    // The first person has type 1 and falls through to ELSE, which yields the code "ann". The
    // second has type 3 and takes the first WHEN, where the doubled quote in the literal must come
    // back as a single one.
    EXPECT_EQ(set.Rows[0][0].AsString(), u"ann");
    EXPECT_EQ(set.Rows[1][0].AsString(), u"Night's audit");
    EXPECT_EQ(set.Rows[1][1].AsString(), u"Night's audit");
}

TEST_F(TsqlOnHotelDatabase, PlusAfterAParenthesisedOperandAdds) {
    Personel(1, u"ann", 1);
    Personel(2, u"bob", 1);
    Customer(10, u"Ann", u"Lee");
    // T-SQL uses + for both sums and joined texts, so the translator has to tell them apart by the
    // operands. Two people and one customer must give 3; joined as texts the counts would read 21.
    const auto set = Set(u"SELECT (SELECT COUNT(*) FROM Personel) + (SELECT COUNT(*) FROM Customer) NUMBER");
    EXPECT_EQ(set.Columns[0].Name, u"NUMBER");
    EXPECT_EQ(set.Rows.at(0)[0].AsInteger(), 3);
    // Here the same sign after a closing parenthesis has to join texts. The parentheses belong to
    // FirstName alone, not to DISTINCT as if it were a call, so the whole joined name is the
    // selected value. Both people are named Ann Lee.
    EXPECT_EQ(One(u"SELECT DISTINCT (FirstName) + ' ' + LastName FROM Personel").AsString(), u"Ann Lee");
}

TEST_F(TsqlOnHotelDatabase, UpperAndLowerChangeEveryLetter) {
    Personel(1, u"åse", 1);
    // SQLite's built-in UPPER and LOWER change just the ASCII letters by default, which would
    // leave the å as it is. One reads the first column, so this line checks UPPER, and LOWER has
    // its own check on the next.
    EXPECT_EQ(One(u"SELECT UPPER('åse'), LOWER('ÅSE')").AsString(), u"ÅSE");
    EXPECT_EQ(Set(u"SELECT LOWER('ÅSE ÆØ')").Rows[0][0].AsString(), u"åse æø");
    // The login compares the upper-cased code with the name the user typed, upper-cased.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Personel WITH (NOLOCK) WHERE UPPER(Personel.UserIDCode) = 'ÅSE'").AsInteger(),
              1);
    EXPECT_EQ(One(u"SELECT UPPER('straße')").AsString(), u"STRAßE");  // one letter for one, as on the server
    // A NULL argument must stay NULL and not become an empty text.
    EXPECT_TRUE(One(u"SELECT UPPER(NULL)").IsNull());
}

// In CAST and CONVERT a varchar without a length means varchar(30) in T-SQL. SQLite does not
// enforce lengths itself, so the cut has to come from the translation.
TEST_F(TsqlOnHotelDatabase, TextWithoutALengthIsThirtyCharactersLong) {
    Customer(10, u"Maximilian-Alexander Friedrich von", u"Lee");
    const auto set =
        Set(u"SELECT Customer.CustomerNumber, (CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + "
            u"CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName FROM dbo.Customer WITH (NOLOCK) ");
    // "Maximilian-Alexander Friedrich" is exactly 30 characters long, so " von" is cut off before
    // the space and the last name are added. The cut applies to each CONVERT, not to the joined
    // name, which is longer than 30.
    EXPECT_EQ(set.Rows.at(0)[1].AsString(), u"Maximilian-Alexander Friedrich Lee");
    EXPECT_EQ(One(u"SELECT CAST(12345 AS varchar)").AsString(), u"12345");
    // A length that is written out replaces the 30: three characters of "abcdef" remain.
    EXPECT_EQ(One(u"SELECT CONVERT(varchar(3), 'abcdef')").AsString(), u"abc");
    // A date-time without a style is written in SQL Server's default style.
    const struct {
        // The cases cover the corners of the default style. A one-digit day is padded with a
        // space, so "Feb  3" has two; seconds are dropped and not rounded, so 23:59:59:997 stays
        // 11:59PM; midnight is written 12:00AM and half past noon 12:30PM.
        const char16_t* Stamp;
        const char16_t* Text;
    } dates[] = {{u"20260203 10:05", u"Feb  3 2026 10:05AM"},
                 {u"20251231 23:59:59:997", u"Dec 31 2025 11:59PM"},
                 {u"20250101", u"Jan  1 2025 12:00AM"},
                 {u"20250615 12:30", u"Jun 15 2025 12:30PM"}};
    for (const auto& d : dates)
        EXPECT_EQ(One(u"SELECT CONVERT(VARCHAR, CONVERT(DATETIME, :d))", {Variant(d.Stamp)}).AsString(), d.Text)
            << U8(d.Stamp);
    Session->Execute(
        u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('2026-02-03 10:05:00.000', 1, '2026-02-03')");
    // Whether the default style applies is decided by the column's type and not by how the value
    // looks. DateStamp is a date-time and is rewritten, while the Text column holds "2026-02-03"
    // and must come back unchanged.
    EXPECT_EQ(One(u"SELECT CAST(DateStamp AS VARCHAR) + ' / ' + CONVERT(VARCHAR, Text) FROM LogVelmora").AsString(),
              u"Feb  3 2026 10:05AM / 2026-02-03");
}

TEST_F(TsqlOnHotelDatabase, DateTextsAreReadAsTheServerReadsThem) {
    const struct {
        // A date expression and the parts it must read as. The cases mix a colon and a point
        // before the milliseconds, a T between date and time, and day-first texts that need style
        // 104 or 103. In ".5" the digit is a fraction, so it means 500 ms and not 5. The number
        // 1.5 is one day and a half after 1900-01-01, which is 1900-01-02 12:00.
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
    for (const auto& c : cases) {
        const Variant v = One(u"SELECT " + String(c.Expression));
        // The type is checked before the value, because a date that comes back as text would look
        // right when printed and still break callers that read a date-time.
        ASSERT_EQ(v.VarType(), varDate) << U8(c.Expression) << " " << U8(VarToStr(v));
        TDateTime expected;
        ASSERT_TRUE(TryEncodeDate(c.Y, c.M, c.D, expected));
        TDateTime time;
        ASSERT_TRUE(TryEncodeTime(c.H, c.N, c.S, c.Ms, time));
        // TDateTime counts in days, so the tolerance of 1e-9 is under a tenth of a millisecond. It
        // absorbs floating-point noise from adding date and time but would still show a result
        // that is one millisecond off.
        EXPECT_NEAR(v.AsDateTime(), expected + time, 1e-9) << U8(c.Expression);
    }
    // Style 112 writes yyyymmdd, exactly the eight characters of the CHAR(8), and the time of day
    // is dropped without rounding up to the next day.
    EXPECT_EQ(One(u"SELECT CONVERT(CHAR(8), CONVERT(DATETIME, '20250131 23:59:59:997'), 112)").AsString(), u"20250131");
    // A style formats date-times only: the server ignores it for a text or an integer.
    Session->Execute(u"INSERT INTO System (Number, SYSTEMDATE) VALUES (1, '20260203')");
    const struct {
        // SYSTEMDATE comes back as the yyyymmdd text it was given even under style 104, because
        // the style is ignored for a text, and Number stays "1". The remaining cases convert to a
        // date or datetime first, and there the style does take effect: the same day becomes
        // 31.01.2025 under 104.
        const char16_t* Expression;
        const char16_t* Text;
    } styled[] = {
        {u"CONVERT(CHAR(8), SYSTEMDATE, 112)", u"20260203"},
        {u"CONVERT(VARCHAR(10), SYSTEMDATE, 104)", u"20260203"},
        {u"CONVERT(VARCHAR(10), Number, 112)", u"1"},
        {u"CONVERT(VARCHAR(10), 20250104, 104)", u"20250104"},
        {u"CONVERT(VARCHAR(10), CONVERT(DATE, '20250131'), 104)", u"31.01.2025"},
        {u"CONVERT(VARCHAR(30), CONVERT(DATETIME, '20250131 08:05:03.5'), 126)", u"2025-01-31T08:05:03.500"},
        {u"CONVERT(VARCHAR(8), CONVERT(DATETIME, '20250131 08:05:03'), 108)", u"08:05:03"},
        {u"CONVERT(VARCHAR(10), CONVERT(DATETIME, '20250131'), 101) + ' ' + CONVERT(VARCHAR(10), CONVERT(DATETIME, '20250131'), 102)",
         u"01/31/2025 2025.01.31"},
    };
    // FROM System is added to each expression so that the ones naming a column can be resolved.
    // The table holds a single row, so the expressions without a column still give one value.
    for (const auto& c : styled)
        EXPECT_EQ(One(u"SELECT " + String(c.Expression) + u" FROM System").AsString(), c.Text) << U8(c.Expression);
    EXPECT_TRUE(One(u"SELECT CONVERT(DATETIME, NULL)").IsNull());

    // The journal's period bounds match the rows of the days: a datetime stamped in the last
    // millisecond of a day is the next day's midnight, as on the server.
    for (const char16_t* stamp : {u"2024-12-31 23:59:59.999", u"2025-01-01 00:00:00.000", u"2025-01-31 23:59:59.997",
                                  u"2025-02-01 00:00:00.000"})
        Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES (?, 1, 'x')",
                         {Variant(stamp)});
    // Three of the four stamps fall in January. 2024-12-31 23:59:59.999 is rounded to 2025-01-01
    // 00:00 and counts, as do the first midnight and 23:59:59.997 on the 31st; midnight of 1
    // February lies past the upper bound.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM LogVelmora WITH (NOLOCK) WHERE DateStamp BETWEEN "
                  u"CONVERT(DATETIME, '20250101 00:00:00:000') AND CONVERT(DATETIME, '20250131 23:59:59:997')")
                  .AsInteger(),
              3);

    // A text that is no date fails naming it; nothing reads as NULL in its place.
    for (const char16_t* bad : {u"CONVERT(DATETIME, '2025013')", u"CONVERT(DATETIME, '20251301')",
                                u"CONVERT(DATETIME, '31.01.2025')", u"CONVERT(DATETIME, 'x', 112)"}) {
        try {
            One(u"SELECT " + String(bad));
            ADD_FAILURE() << "accepted: " << U8(bad);
        } catch (const EDbError& e) {
            // Pos gives the position counted from 1 and 0 when the text is absent, so anything
            // other than 0 means the message contains the sentence.
            EXPECT_NE(Pos(u"Conversion failed when converting date and/or time from character string", e.Message()), 0)
                << U8(e.Message());
        }
    }
    try {
        // Style 104 expects day.month.year, so a text that begins with the year cannot be read.
        // The message must quote both the text and the style.
        One(u"SELECT CONVERT(DATETIME, '2025/31/01', 104)");
        ADD_FAILURE() << "accepted";
    } catch (const EDbError& e) {
        EXPECT_NE(Pos(u"'2025/31/01' with style 104", e.Message()), 0) << U8(e.Message());
    }
}

// A date text written into a date-time column is converted by the column's type, on every road a
// value takes into a column, in the forms the server reads; a text it cannot read fails the statement
// and nothing of it is written.
TEST_F(TsqlOnHotelDatabase, DateTextsWrittenIntoDateTimeColumnsAreConvertedByTheColumnsType) {
    using TRoad = std::function<void(const String& Text)>;
    // Each road is a way of writing one date text into LogVelmora.DateStamp, and it leaves the row
    // marked 'x' for the loops below to read. The INSERT roads start from an empty table; the two
    // SET roads need a row marked 'x' to exist already.
    const std::vector<std::pair<const char*, TRoad>> roads = {
        {"VALUES",
         [&](const String& d) {
             // The text under test stands in the second row, behind one with a valid date. When it
             // cannot be read, the first row must be gone too, which the count of 0 further down
             // checks.
             Session->Execute(
                 u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('19000102', 1, 'other'), ('" + d +
                 u"', 1, 'x')");
         }},
        {"parameter",
         [&](const String& d) {
             Session->Execute(
                 u"INSERT INTO LogVelmora WITH (ROWLOCK) (DateStamp, UserIdNumber, Text) VALUES (:d, 1, 'x')",
                 {Variant(d)});
         }},
        {"SELECT",
         [&](const String& d) {
             // Selects from Personel, so it writes a row just because a person with number 1 is
             // inserted before the loops run.
             Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) SELECT '" + d +
                              u"', UserIdNumber, 'x' "
                              u"FROM Personel WHERE UserIdNumber = 1");
         }},
        {"WITH ... SELECT",
         [&](const String& d) {
             // The text reaches the column through a named subquery, so at the INSERT it is a
             // column of src and no longer a literal. It has to be converted all the same.
             Session->Execute(u"WITH src (d) AS (SELECT '" + d +
                              u"') INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) "
                              u"SELECT d, 1, 'x' FROM src");
         }},
        {"SET",
         [&](const String& d) {
             Session->Execute(u"UPDATE dbo.LogVelmora SET DateStamp = '" + d + u"' WHERE Text = 'x'");
         }},
        {"SET parameter",
         [&](const String& d) {
             // UserIdNumber is set to 2 in the same statement as the date. After a bad text it
             // must still be 1, which shows that no part of the UPDATE was kept.
             Session->Execute(u"UPDATE LogVelmora SET UserIdNumber = 2, DateStamp = :d WHERE Text = :t",
                              {Variant(d), Variant(u"x")});
         }},
    };
    const struct {
        // The text as written and the parts that must be read back. A datetime holds ticks of
        // 1/300 s: .125 s is 37.5 ticks, rounded to 38, which is 126.67 ms and reads as 127. By
        // the same rule .250 is exactly 75 ticks and stays 250, and .997 is tick 299 and stays
        // 997.
        const char16_t* Text;
        int Y, M, D, H, N, S, Ms;
    } forms[] = {
        {u"20250104", 2025, 1, 4, 0, 0, 0, 0},
        {u"20250105 09:15:00", 2025, 1, 5, 9, 15, 0, 0},
        {u"20250105 09:15", 2025, 1, 5, 9, 15, 0, 0},
        {u"20250105 09:15:00.250", 2025, 1, 5, 9, 15, 0, 250},
        {u"20251231 23:59:59:997", 2025, 12, 31, 23, 59, 59, 997},
        {u"2025-01-05T09:15:30", 2025, 1, 5, 9, 15, 30, 0},
        {u"2025-01-05 09:15:30.125", 2025, 1, 5, 9, 15, 30, 127},  // a datetime counts 1/300 s
    };
    // The person the SELECT road reads from. It is inserted once, as the loops empty LogVelmora
    // and leave Personel alone.
    Session->Execute(u"INSERT INTO Personel (UserIDNumber, UserIDCode, UserTypeNumber, FirstName, LastName, PASSWD, "
                     u"PasswordExpireAfter, DateOfPassword) VALUES (1, 'a', 1, 'A', 'B', 'x', 0, '20260101')");
    for (const auto& [road, write] : roads) {
        // True for "SET" and "SET parameter", the roads that update. rfind with position 0 tests
        // the start of the name alone, and "SELECT" does not match because its third letter
        // differs.
        const bool update = std::string(road).rfind("SET", 0) == 0;
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(road) + " " + U8(f.Text));
            // Empties the table for each form, so that exactly one row marked 'x' exists after the
            // write and no earlier case can supply the answer.
            Session->Execute(u"DELETE FROM LogVelmora");
            // The seeded row holds the current time, so an UPDATE that changed nothing would not
            // pass as the expected date.
            if (update)
                Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES (getdate(), 1, 'x')");
            write(f.Text);
            const auto set =
                Set(u"SELECT DateStamp, CONVERT(CHAR(8), DateStamp, 112) FROM LogVelmora WHERE Text = 'x'");
            ASSERT_EQ(set.Rows.size(), 1u);
            ASSERT_EQ(set.Rows[0][0].VarType(), varDate) << U8(VarToStr(set.Rows[0][0]));
            // Compares exactly, without a tolerance: the stored value must read back as whole
            // milliseconds equal to the encoded parts.
            EXPECT_EQ(set.Rows[0][0].AsDateTime(), EncodeDate(f.Y, f.M, f.D) + EncodeTime(f.H, f.N, f.S, f.Ms));
            // Builds the expected yyyymmdd from two sources. The first four characters are the
            // year in each form, with or without dashes, and month and day come from the encoded
            // date: "2025-01-05T09:15:30" gives 2025 and 0105.
            EXPECT_EQ(set.Rows[0][1].AsString(),
                      String(f.Text).substr(0, 4) + Copy(FormatDateTime(u"mmdd", EncodeDate(f.Y, f.M, f.D)), 1, 4));
        }
        for (const char16_t* bad : {u"2025013", u"20251301", u"31.01.2025", u"x"}) {
            SCOPED_TRACE(std::string(road) + " " + U8(bad));
            Session->Execute(u"DELETE FROM LogVelmora");
            // A known date and user number, so that the checks after the failed UPDATE can tell an
            // untouched row from a changed one.
            if (update)
                Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('20240101', 1, 'x')");
            try {
                write(bad);
                ADD_FAILURE() << "written";
            } catch (const EDbError& e) {
                EXPECT_EQ(e.Message(), u"Conversion failed when converting date and/or time from character string.");
            }
            const auto set =
                Set(u"SELECT COUNT(*), MAX(CONVERT(CHAR(8), DateStamp, 112)), MAX(UserIdNumber) FROM LogVelmora");
            // An INSERT that fails leaves no row, not even the valid first row of the VALUES road.
            // A failed UPDATE leaves the seeded row with its date and its user number.
            EXPECT_EQ(set.Rows.at(0)[0].AsInteger(), update ? 1 : 0);
            if (update) {
                EXPECT_EQ(set.Rows[0][1].AsString(), u"20240101");
                EXPECT_EQ(set.Rows[0][2].AsInteger(), 1);
            }
        }
    }

    // A number is days since 1900-01-01, as the server converts it; one past the year 9999 overflows.
    Session->Execute(u"DELETE FROM LogVelmora");
    Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES (45000, 1, 'n')");
    // 45000 days after 1900-01-01 is 2023-03-17. The expected value is computed from the same
    // start day and not written out.
    EXPECT_EQ(One(u"SELECT DateStamp FROM LogVelmora").AsDateTime(), EncodeDate(1900, 1, 1) + 45000);
    try {
        // Without quotes, 20250104 is a count of days and not a date in yyyymmdd form. Some twenty
        // million days lie far beyond the year 9999, so the statement must overflow instead of
        // guessing that a date was meant.
        Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES (20250104, 1, 'n')");
        ADD_FAILURE() << "written";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"Arithmetic overflow error converting expression to data type datetime.");
    }
    // The row with 45000 is still the single one, so the refused INSERT left nothing behind.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM LogVelmora").AsInteger(), 1);
    EXPECT_THROW(One(u"SELECT CONVERT(DATETIME, 20250104)"), EDbError);
}

// A text or a number that meets a date-time is converted to it, as the server converts by type
// precedence: on either side of every comparison, in BETWEEN and IN, against datetime,
// smalldatetime and date columns and against what DATEADD, CONVERT and GETDATE() give. The counts
// are the server's.
TEST_F(TsqlOnHotelDatabase, TextsAndNumbersComparedWithDateTimesCompareByTime) {
    // The same three instants are kept in each of the three types. The date column drops the time
    // of day, which is why some conditions on Only give other counts than the same ones on Date.
    Session->Execute(u"CREATE TABLE E (Id int, [Date] datetime, [Day] smalldatetime, [Only] date)");
    for (const char16_t* written : {u"20250103 11:30", u"20250104", u"2025-01-05T09:15:00"})
        Session->Execute(u"INSERT INTO E (Id, Date, Day, Only) SELECT COUNT(*) + 1, :d, :d, :d FROM E",
                         {Variant(written), Variant(written), Variant(written)});
    // Rows 1 to 3 hold 3 January 11:30, 4 January 00:00 and 5 January 09:15. Comparing texts would
    // go wrong, since "2025-01-04" sorts before "20250104". The number 45659 is 4 January 2025, so
    // 45659.5 is its noon and just row 3 lies after it. Only < Date holds for rows 1 and 3, whose
    // times are past midnight, and Only = '20250104 10:00' finds row 2 because the text becomes a
    // date first.
    ExpectCounts(u"SELECT COUNT(*) FROM E WHERE ",
                 {
                     {u"Date = '20250104'", 1},
                     {u"Date < '20250104'", 1},
                     {u"Date > '20250104'", 1},
                     {u"Date <= '20250104'", 2},
                     {u"Date >= '20250104'", 2},
                     {u"Date <> '20250104'", 2},
                     {u"Date != '20250104'", 2},
                     {u"'20250104' > Date", 1},
                     {u"'20250104' <= Date", 2},
                     {u"'20250103 11:30' = Date", 1},
                     {u"'20250104' <> Date", 2},
                     {u"'20250105' < Date", 1},
                     {u"'20250103' >= Date", 0},
                     {u"Date BETWEEN '20250103' AND '20250104'", 2},
                     {u"Date NOT BETWEEN '20250103' AND '20250104'", 1},
                     {u"'20250104' BETWEEN Date AND '20250106'", 2},
                     {u"Date IN ('20250104', '20250105 09:15')", 2},
                     {u"Date NOT IN ('20250104', '20250105 09:15')", 1},
                     {u"NOT Date = '20250104'", 2},
                     {u"NOT (Date < '20250104')", 2},
                     // the forms of the text
                     {u"Date = '2025-01-04'", 1},
                     {u"Date = '2025-01-04 00:00:00.000'", 1},
                     {u"Date = '20250103 11:30:00'", 1},
                     {u"Date = '20250103 11:30:00:000'", 1},
                     {u"Date = '2025-01-05T09:15:00'", 1},
                     {u"Date = '2025-01-05 09:15'", 1},
                     {u"Date < '20250103 11:30:00.500'", 1},
                     {u"Date > '2025-01-03T11:29:59.997'", 3},
                     {u"Date > '  20250104  '", 1},
                     {u"Date > ''", 3},
                     // smalldatetime and date
                     {u"Day = '20250104'", 1},
                     {u"Day < '20250104 00:01'", 2},
                     {u"Day IN ('20250103 11:30', '2025-01-05T09:15')", 2},
                     {u"'20250105' < Day", 1},
                     {u"Day BETWEEN '20250104' AND '20250105 09:15'", 2},
                     {u"Only = '20250104'", 1},
                     {u"Only = '2025-01-05'", 1},
                     {u"Only < '20250105'", 2},
                     {u"Only BETWEEN '20250103' AND '20250104'", 2},
                     {u"Only = '20250104 10:00'", 1},
                     {u"Only > '20250104 10:00'", 1},
                     {u"Only IN ('20250103', '2025-01-05T09:15:00')", 2},
                     {u"Only = Date", 1},
                     {u"Only < Date", 2},
                     // a number is days since 1900-01-01, a fraction the time of day
                     {u"Date = 45659", 1},
                     {u"Date > 45659.5", 1},
                     {u"Date < 45659.5", 2},
                     {u"45659 <= Date", 2},
                     {u"Day = 45659", 1},
                     {u"Date > 0", 3},
                     // the values of DATEADD, CONVERT, GETDATE() and of subqueries
                     {u"DATEADD(hour, 1, Date) > '20250103 12:00'", 3},
                     {u"DATEADD(day, 1, Date) = '20250105'", 1},
                     {u"DATEADD(day, 1, Only) = '20250105'", 1},
                     {u"CONVERT(date, Date) = '20250103'", 1},
                     {u"CONVERT(datetime, Only) < '20250104'", 1},
                     {u"CONVERT(DATETIME, '20250104') = Date", 1},
                     {u"CAST(Date AS date) BETWEEN '20250104' AND '20250105'", 2},
                     {u"GETDATE() > '20000101'", 3},
                     {u"'99991231' > GETDATE()", 3},
                     {u"GETDATE() < 0", 0},
                     {u"(SELECT MIN(Date) FROM E) < '20250104'", 3},
                     {u"Date = (SELECT MAX(Date) FROM E WHERE Date < '20250105')", 1},
                     {u"Id IN (SELECT Id FROM E GROUP BY Id HAVING MAX(Date) >= '20250104')", 2},
                     {u"ISNULL(Date, 0) > '20250104'", 1},
                     {u"CASE WHEN Date < '20250104' THEN 1 ELSE 0 END = 1", 1},
                 });

    // Moves row 1 from 11:30 to 12:30. The value DATEADD writes back must compare like one written
    // from a text, so nothing lies before noon of that day any more and the new time is found by
    // equality.
    Session->Execute(u"UPDATE E SET Date = DATEADD(hour, 1, Date) WHERE Id = 1");
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM E WHERE Date < '20250103 12:00'").AsInteger(), 0);
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM E WHERE Date = '20250103 12:30'").AsInteger(), 1);

    // A text that is no date fails as a text written into a date-time column does (into a
    // smalldatetime with that type's message).
    const String notADate = u"Conversion failed when converting date and/or time from character string.";
    const String notASmallDate = u"Conversion failed when converting character string to smalldatetime data type.";
    // Each condition is paired with a pointer to the message it must give. The bad text stands on
    // the left, on the right, in a list after a good one, and as the upper bound of a BETWEEN. The
    // smalldatetime column answers with its own wording.
    for (const auto& [bad, message] : std::initializer_list<std::pair<const char16_t*, const String*>>{
             {u"Date = '2025013'", &notADate},
             {u"'x' < Date", &notADate},
             {u"Date IN ('20250104', '20251301')", &notADate},
             {u"Only = 'abc'", &notADate},
             {u"Day BETWEEN '20250101' AND '31.01.2025'", &notASmallDate}}) {
        try {
            One(u"SELECT COUNT(*) FROM E WHERE " + String(bad));
            ADD_FAILURE() << "answered: " << U8(bad);
        } catch (const EDbError& e) {
            EXPECT_EQ(e.Message(), *message) << U8(bad);
        }
    }
}

// The cash boxes' soft-delete filter on a time stamp: a number meets the date-time as days since
// 1900-01-01, in ISNULL's replacement too.
TEST_F(TsqlOnHotelDatabase, NumbersComparedWithATimeStampAreDaysSince1900) {
    // Two statements: the rows of one VALUES meet in one type, where a number makes the text a number.
    Session->Execute(u"INSERT INTO CashBox (Name, MarkAsDeleted) VALUES ('zero', 0), ('none', NULL)");
    // A real deletion date beside the two rows above: 'zero' holds the number 0, which is
    // 1900-01-01, and 'none' holds NULL.
    Session->Execute(u"INSERT INTO CashBox (Name, MarkAsDeleted) VALUES ('gone', '20251201')");
    // ISNULL(...) = 0 finds 'zero' and 'none', the boxes not deleted, while without ISNULL the
    // NULL row drops out of each comparison, <> included. 45990 days after 1900-01-01 is
    // 2025-12-01, the date of 'gone'.
    ExpectCounts(u"SELECT COUNT(*) FROM dbo.CashBox WITH (NOLOCK) WHERE 1=1 AND ",
                 {
                     {u"ISNULL(MarkAsDeleted, 0) = 0", 2},
                     {u"ISNULL(CashBox.MarkAsDeleted, 0) > 0", 1},
                     {u"MarkAsDeleted > 0", 1},
                     {u"MarkAsDeleted = 0", 1},
                     {u"MarkAsDeleted <> 0", 1},
                     {u"0 < MarkAsDeleted", 1},
                     {u"MarkAsDeleted IS NULL", 1},
                     {u"MarkAsDeleted = 45990", 1},
                     {u"MarkAsDeleted > '19000101'", 1},
                 });
    const auto set = Set(u"SELECT Name, ISNULL(MarkAsDeleted, 0) FROM CashBox ORDER BY Name");
    ASSERT_EQ(set.Rows.size(), 3u);
    EXPECT_EQ(set.Rows[1][0].AsString(), u"none");
    // Sorted by name, the middle row is 'none', whose value comes from the replacement 0. ISNULL
    // takes the type of its first argument, so the 0 must come back as the date 1900-01-01 and not
    // as a number.
    ASSERT_EQ(set.Rows[1][1].VarType(), varDate);
    EXPECT_EQ(set.Rows[1][1].AsDateTime(), EncodeDate(1900, 1, 1));
}

// Every road a date-time takes into a column leaves it in the one form that orders by time, so
// ORDER BY, MIN, MAX and GROUP BY answer by time whatever wrote the row.
TEST_F(TsqlOnHotelDatabase, DateTimesOrderByTimeWhateverWroteThem) {
    // The names :d and :t are filled in order from the two values of each call. The same text is
    // later prepared once and run twice, so both ways of running it are compared.
    const String insert = u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES (:d, 1, :t)";
    Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('20250104 10:00', 1, 'literal')");
    // 45659.25 is 4 January 2025 at 06:00, a quarter of a day after midnight, so this row must
    // sort between the date-time of 3 January 23:00 and the two rows of 4 January 10:00.
    Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES (45659.25, 1, 'number')");
    Session->Execute(insert,
                     {Variant::FromDateTime(EncodeDate(2025, 1, 3) + EncodeTime(23, 0, 0, 0)), Variant(u"date-time")});
    Session->Execute(insert, {Variant(u"2025-01-05T08:00:00"), Variant(u"text")});
    Session->Execute(insert,
                     {Variant::FromDateTime(EncodeDate(2025, 1, 4) + EncodeTime(10, 0, 0, 0)), Variant(u"same")});
    Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('20250101', 1, 'dateadd')");
    // Moves the row from 1 to 5 January at midnight. It must then sort after the rows of the 4th
    // and before the text row of the 5th at 08:00.
    Session->Execute(u"UPDATE LogVelmora SET DateStamp = DATEADD(day, 4, DateStamp) WHERE Text = 'dateadd'");
    // a statement prepared once and run again, as a query that keeps its statement does
    const auto prepared = Session->Prepare(insert);
    // One prepared statement gets a text first and a number next, so the conversion has to follow
    // the value of each run and cannot be settled when the statement is prepared. 45658 is 3
    // January 2025.
    prepared->Execute({Variant(u"20250102 12:00"), Variant(u"prepared text")});
    prepared->Execute({Variant(45658), Variant(u"prepared number")});

    // 'literal' and 'same' hold the same instant, so Text is added as a second key to make their
    // order definite.
    const auto set = Set(u"SELECT Text, DateStamp FROM LogVelmora ORDER BY DateStamp, Text");
    const char16_t* const order[] = {u"prepared text", u"prepared number", u"date-time", u"number", u"literal",
                                     u"same",          u"dateadd",         u"text"};
    // Stops the test on a wrong count, because the loop below indexes the rows by the length of
    // the expected list.
    ASSERT_EQ(set.Rows.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(set.Rows[i][0].AsString(), order[i]) << i;
        EXPECT_EQ(set.Rows[i][1].VarType(), varDate) << U8(order[i]);
    }
    EXPECT_EQ(set.Rows[0][1].AsDateTime(), EncodeDate(2025, 1, 2) + EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(set.Rows[1][1].AsDateTime(), EncodeDate(2025, 1, 3));

    const auto range = Set(u"SELECT MIN(DateStamp), MAX(DateStamp) FROM LogVelmora");
    EXPECT_EQ(range.Rows.at(0)[0].AsDateTime(), EncodeDate(2025, 1, 2) + EncodeTime(12, 0, 0, 0));
    EXPECT_EQ(range.Rows[0][1].AsDateTime(), EncodeDate(2025, 1, 5) + EncodeTime(8, 0, 0, 0));
    // the literal and the bound date-time are one instant, and one group
    const auto groups = Set(u"SELECT DateStamp, COUNT(*) FROM LogVelmora GROUP BY DateStamp HAVING COUNT(*) > 1");
    ASSERT_EQ(groups.Rows.size(), 1u);
    EXPECT_EQ(groups.Rows[0][0].AsDateTime(), EncodeDate(2025, 1, 4) + EncodeTime(10, 0, 0, 0));
    EXPECT_EQ(groups.Rows[0][1].AsInteger(), 2);
    // The eight rows fall on 2, 3, 4 and 5 January, which makes four different days.
    EXPECT_EQ(One(u"SELECT COUNT(DISTINCT CONVERT(CHAR(8), DateStamp, 112)) FROM LogVelmora").AsInteger(), 4);
}

// The list of update scripts applied: its table is made by a batch of the library, and each row's
// day is written as the text yyyymmdd.
TEST_F(TsqlOnHotelDatabase, TheAppliedScriptsListWritesItsDayAsText) {
    // One batch creates the table and fills it, with no semicolon between the two statements. The
    // INSERT must already know that Done is a datetime, although the table did not exist when the
    // batch was sent.
    Session->Execute(
        u"CREATE TABLE [ScriptsOnce] (\r\n\t\t[FileName] [varchar] (50) NOT NULL ,\r\n\t\t[Done] [datetime] NOT NULL\r\n\t)\r\n"
        u"insert into  ScriptsOnce(FileName, Done) Values('first.sql', '20260203')");
    // Sent separately, this INSERT has to find the column's type again from the table made by the
    // earlier batch.
    Session->Execute(u"insert into  ScriptsOnce(FileName, Done) Values('second.sql', '20260204')");
    const auto set = Set(u"  Select *  from ScriptsOnce  WITH (NOLOCK)");
    ASSERT_EQ(set.Rows.size(), 2u);
    EXPECT_EQ(set.Rows[0][0].AsString(), u"first.sql");
    EXPECT_EQ(set.Rows[0][1].AsDateTime(), EncodeDate(2026, 2, 3));
    EXPECT_EQ(set.Rows[1][1].AsDateTime(), EncodeDate(2026, 2, 4));
}

// DATEADD, DATEDIFF and DATEPART as the server answers them with DATEFIRST 7: months keep their day
// or end on their last, DATEDIFF counts the boundaries crossed, weeks begin on Sunday.
TEST_F(TsqlOnHotelDatabase, DatePartsGiveTheServersAnswers) {
    const struct {
        // The expressions use the abbreviations as well as the full names; m and mm mean month
        // while mi means minute. 31 January plus a month ends on 28 February. The fraction of 1.9
        // is cut, so one day is added. The last case is the usual way to drop a time: DATEDIFF
        // gives 45659 whole days since day 0, and adding them to day 0 gives midnight.
        const char16_t* Expression;
        const char16_t* Stamp;
    } added[] = {
        {u"DATEADD(month, 1, '20250131')", u"2025-02-28 00:00:00.000"},
        {u"DATEADD(m, -1, '20250331 10:00')", u"2025-02-28 10:00:00.000"},
        {u"DATEADD(mm, 13, '20250115')", u"2026-02-15 00:00:00.000"},
        {u"DATEADD(yy, 1, '20240229')", u"2025-02-28 00:00:00.000"},
        {u"DATEADD(yyyy, -4, '20240229')", u"2020-02-29 00:00:00.000"},
        {u"DATEADD(q, 1, '20251130')", u"2026-02-28 00:00:00.000"},
        {u"DATEADD(wk, 1, '20250104')", u"2025-01-11 00:00:00.000"},
        {u"DATEADD(dd, -4, '20250103')", u"2024-12-30 00:00:00.000"},
        {u"DATEADD(dw, 1, '20250103')", u"2025-01-04 00:00:00.000"},
        {u"DATEADD(y, 1, '20250103')", u"2025-01-04 00:00:00.000"},
        {u"DATEADD(hh, 25, '20250104 00:30')", u"2025-01-05 01:30:00.000"},
        {u"DATEADD(mi, -31, '20250104 00:30')", u"2025-01-03 23:59:00.000"},
        {u"DATEADD(s, 90, '20250104 23:59')", u"2025-01-05 00:00:30.000"},
        {u"DATEADD(ms, 500, '20250104 23:59:59.600')", u"2025-01-05 00:00:00.100"},
        {u"DATEADD(day, 1.9, '20250104')", u"2025-01-05 00:00:00.000"},
        {u"DATEADD(dd, DATEDIFF(dd, 0, '20250104 13:45'), 0)", u"2025-01-04 00:00:00.000"},
    };
    for (const auto& c : added) {
        const Variant v = One(u"SELECT " + String(c.Expression));
        ASSERT_EQ(v.VarType(), varDate) << U8(c.Expression);
        // Compares the formatted text, in which nn stands for minutes and zzz for milliseconds.
        // This avoids comparing floating-point sums and still shows an error of one millisecond.
        EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", v.AsDateTime()), c.Stamp) << U8(c.Expression);
    }

    const struct {
        // The cases stand close to a boundary on purpose: two minutes across midnight count as one
        // day, while a year from first to last day counts as 0. From .999 to the next second is 1
        // ms, so these texts are not rounded to ticks of 1/300 s, which would give 0. The 1899
        // cases lie around 30 December 1899, the zero of TDateTime, where values turn negative. 1
        // January 2025 is a Wednesday, so week 2 starts on the 5th.
        const char16_t* Expression;
        int Value;
    } numbers[] = {
        {u"DATEDIFF(year, '20241231 23:59:59', '20250101')", 1},
        {u"DATEDIFF(yy, '20250101', '20251231')", 0},
        {u"DATEDIFF(quarter, '20250331', '20250401')", 1},
        {u"DATEDIFF(qq, '20250401', '20250101')", -1},
        {u"DATEDIFF(month, '20250131', '20250201')", 1},
        {u"DATEDIFF(mm, '20250201', '20250131')", -1},
        {u"DATEDIFF(day, '20250104 23:59', '20250105 00:01')", 1},
        {u"DATEDIFF(dd, '20250105', '20250104 23:59')", -1},
        {u"DATEDIFF(dy, '20241231', '20250101')", 1},
        {u"DATEDIFF(dw, '20250101', '20250108')", 7},
        {u"DATEDIFF(dd, 0, '19000102')", 1},
        {u"DATEDIFF(week, '20250104', '20250105')", 1},      // Saturday to Sunday
        {u"DATEDIFF(wk, '20250105', '20250111 23:59')", 0},  // Sunday to Saturday
        {u"DATEDIFF(ww, '20250101', '20250201')", 4},
        {u"DATEDIFF(hour, '20250104 10:59:59', '20250104 11:00')", 1},
        {u"DATEDIFF(hh, '18991229 23:30', '18991230 00:10')", 1},
        {u"DATEDIFF(minute, '20250104 10:59:59', '20250104 11:00')", 1},
        {u"DATEDIFF(n, '20250104 11:00', '20250104 10:00')", -60},
        {u"DATEDIFF(second, '20250104 10:00:00.999', '20250104 10:00:01')", 1},
        {u"DATEDIFF(ms, '20250104 10:00:00.999', '20250104 10:00:01')", 1},
        {u"DATEPART(weekday, '20250105')", 1},
        {u"DATEPART(dw, '20250104')", 7},
        {u"DATEPART(w, '20250101')", 4},
        {u"DATEPART(dw, '18991229')", 6},
        {u"DATEPART(week, '20250104')", 1},
        {u"DATEPART(wk, '20250105')", 2},
        {u"DATEPART(ww, '20251231')", 53},
        {u"DATEPART(wk, '20230101')", 1},
        {u"DATEPART(dayofyear, '20250101')", 1},
        {u"DATEPART(dy, '20251231')", 365},
        {u"DATEPART(y, '20240301')", 61},
        {u"DATEPART(quarter, '20251231')", 4},
        {u"DATEPART(qq, '20250101')", 1},
        {u"DATEPART(q, '20250815')", 3},
        {u"DATEPART(year, '20250815')", 2025},
        {u"DATEPART(yyyy, '20250815')", 2025},
        {u"DATEPART(m, '20250815')", 8},
        {u"DATEPART(day, '20250815')", 15},
        {u"DATEPART(d, '20250815')", 15},
        {u"DATEPART(hh, '20250104 13:45:30.250')", 13},
        {u"DATEPART(mi, '20250104 13:45:30.250')", 45},
        {u"DATEPART(n, '20250104 13:45:30.250')", 45},
        {u"DATEPART(ss, '20250104 13:45:30.250')", 30},
        {u"DATEPART(s, '20250104 13:45:30.250')", 30},
        {u"DATEPART(millisecond, '20250104 13:45:30.250')", 250},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(One(u"SELECT " + String(c.Expression)).AsInteger(), c.Value) << U8(c.Expression);

    // Of a column, and of NULL.
    Session->Execute(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('20260203 10:05', 1, 'x')");
    // From 3 February to 3 March 2026 is 28 days, so the month added follows the calendar and is
    // not a fixed 30 days.
    EXPECT_EQ(One(u"SELECT DATEDIFF(dd, DateStamp, DATEADD(mm, 1, DateStamp)) FROM LogVelmora").AsInteger(), 28);
    EXPECT_EQ(One(u"SELECT DATEPART(hh, DateStamp) * 100 + DATEPART(mi, DateStamp) FROM LogVelmora").AsInteger(), 1005);
    // A NULL in either the number or the date makes the result NULL, without an error.
    for (const char16_t* e : {u"DATEADD(day, NULL, '20250101')", u"DATEADD(day, 1, NULL)",
                              u"DATEDIFF(dd, NULL, '20250101')", u"DATEPART(dd, NULL)"})
        EXPECT_TRUE(One(u"SELECT " + String(e)).IsNull()) << U8(e);

    const struct {
        // Each case breaks a different limit. 3000000000 is more than an int holds, 2147483647;
        // the year 2025 plus 8000 is past 9999; and the day before 1753-01-01 is below the first
        // date of a datetime. The milliseconds of 125 years run to nearly four million million,
        // also far beyond an int.
        const char16_t* Expression;
        const char16_t* Error;
    } errors[] = {
        {u"DATEADD(day, 1, 'x')", u"Conversion failed when converting date and/or time from character string."},
        {u"DATEDIFF(day, '20250101', '2025-13-01')",
         u"Conversion failed when converting date and/or time from character string."},
        {u"DATEADD(day, 'x', '20250101')",
         u"Conversion failed when converting the varchar value 'x' to data type int."},
        {u"DATEADD(day, 3000000000, '20250101')", u"Arithmetic overflow error converting expression to data type int."},
        {u"DATEADD(year, 8000, '20250101')", u"Adding a value to a 'datetime' column caused an overflow."},
        {u"DATEADD(day, -1, '17530101')", u"Adding a value to a 'datetime' column caused an overflow."},
        {u"DATEDIFF(ms, '19000101', '20250101')",
         u"The datediff function resulted in an overflow. The number of dateparts separating two date/time instances is too "
         u"large. Try to use datediff with a less precise datepart."},
    };
    for (const auto& c : errors) {
        try {
            One(u"SELECT " + String(c.Expression));
            ADD_FAILURE() << "answered: " << U8(c.Expression);
        } catch (const EDbError& e) {
            EXPECT_EQ(e.Message(), c.Error) << U8(c.Expression);
        }
    }
}

TEST_F(TsqlOnHotelDatabase, ConversionsToBitAreBooleanFields) {
    Session->Execute(u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue) VALUES ('A', '1')");
    // The bit column comes after the *, so it is the last one however many columns the table has,
    // and back() finds it.
    auto set = Set(
        u"/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH (NOLOCK)");
    ASSERT_EQ(set.Columns.back().Name, u"PerHotel");
    // SQLite has no type of its own for booleans and would answer with the integer 0. Both the
    // column's declared type and the value's type are checked, as callers may rely on either.
    EXPECT_EQ(set.Columns.back().DataType, ftBoolean);
    EXPECT_EQ(set.Rows.at(0).back().VarType(), varBoolean);
    EXPECT_FALSE(set.Rows[0].back().AsBoolean());

    // Any number other than 0 becomes true, -1 and 7 alike, and the text 'false' is read as a
    // word. The NULL column must still be declared boolean, so its type cannot be taken from the
    // value.
    set = Set(
        u"SELECT CAST(7 AS Bit) AS Selected, CAST(-1 AS BIT) B, CONVERT(BIT, 'false') AS C, CONVERT(BIT, NULL) AS D, "
        u"SEARCHKEY FROM HotelSetup");
    for (int c = 0; c < 4; ++c) EXPECT_EQ(set.Columns[c].DataType, ftBoolean) << c;
    EXPECT_EQ(set.Columns[4].DataType, ftString);
    EXPECT_TRUE(set.Rows.at(0)[0].AsBoolean());
    EXPECT_TRUE(set.Rows[0][1].AsBoolean());
    EXPECT_FALSE(set.Rows[0][2].AsBoolean());
    EXPECT_TRUE(set.Rows[0][3].IsNull());
    // A text that is neither a number nor a word for a truth value is refused and does not quietly
    // become false.
    EXPECT_THROW(Set(u"SELECT CONVERT(BIT, 'maybe')"), EDbError);
}

// The settings store locks a setting's row WITH (UPDLOCK, ROWLOCK) in a transaction; a second
// session asking for the same lock waits for its lock time-out and gets the server's text, and its
// read without the hint (the fallback) still answers.
TEST_F(TsqlOnHotelDatabase, UpdateLocksExcludeASecondSessionUntilTheLockTimeOut) {
    Session->Execute(u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue) VALUES ('hsLock', '1')");
    // The two statements differ in their hint alone, so a difference in how they behave comes from
    // UPDLOCK and not from the query.
    const String locked =
        u"/*THotelSetupFX.CreateSQL*/ SELECT * FROM dbo.HotelSetup WITH (UPDLOCK,ROWLOCK) \r\nWHERE SEARCHKEY = :SEARCHKEY";
    const String plain =
        u"/*THotelSetupFX.CreateSQL*/ SELECT * FROM dbo.HotelSetup WITH (NOLOCK) \r\nWHERE SEARCHKEY = :SEARCHKEY";
    // A second connection to the same database file. Without it there would be no other session to
    // be kept out.
    auto second = EmbeddedSchema::OpenDatabase(DatabaseFile, false);

    // Outside a transaction the hint holds nothing.
    EXPECT_EQ(Session->Execute(locked, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    // The time-out is given in milliseconds and belongs to this session. It is set before any lock
    // is contested, so the wait further down is short and can be measured.
    second->Execute(u"SET LOCK_TIMEOUT 300");
    second->StartTransaction();
    // The first session has just run the same locking read without a transaction. That this one
    // succeeds shows that no lock was left behind, and the rollback clears the way for the real
    // contest.
    EXPECT_EQ(second->Execute(locked, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    second->Rollback();

    // The transaction is opened by a statement here and by StartTransaction in the other session.
    // The locking read must hold its lock in either case until the transaction ends.
    Session->Execute(u"BEGIN TRANSACTION");
    EXPECT_EQ(Session->Execute(locked, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    // Opening the transaction is expected to succeed while the other session holds the lock. The
    // wait and the failure belong to the locking read below, inside the try block.
    second->StartTransaction();
    const auto started = std::chrono::steady_clock::now();
    try {
        second->Execute(locked, {Variant(u"hsLock")});
        ADD_FAILURE() << "the second session got the lock";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"Lock request time out period exceeded.");
        EXPECT_EQ(e.NativeCode, 1222);
    }
    // Shows that the session waited and was not refused at once. The limit is a little under the
    // 300 ms that were set, to allow for inexact timing, and there is no upper limit, so a slow
    // machine does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    // The timed-out request must not have ended or spoilt the second session's transaction: the
    // read without the lock still finds the row in it, while the first session keeps its lock.
    EXPECT_EQ(second->Execute(plain, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    second->Rollback();

    // The commit releases the lock, after which the same request that timed out gets its row.
    Session->Execute(u"COMMIT TRANSACTION");
    second->StartTransaction();
    EXPECT_EQ(second->Execute(locked, {Variant(u"hsLock")}).Sets.at(0).Rows.size(), 1u);
    second->Commit();
    second->Close();
}

}  // namespace
