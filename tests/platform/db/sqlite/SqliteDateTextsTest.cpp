// Date-times on the embedded database as the server reads, stores and writes them: every text form
// of us_english with the server's errors, the rounding of datetime and smalldatetime on every write,
// and the text of each CONVERT style; each table row is a statement and the server's answer.
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sqlite_date_texts {

namespace fs = std::filesystem;

// Runs statements against a real database file made fresh for each test, so no test sees another's
// tables or rows. A test states its cases as a table of statement or text and answer, then a loop
// sends each case through the fixture's helpers, which reduce a run to one value, one error number
// or one bracketed text. Expected date-times are given as calendar parts and turned into the same
// day-count value the database returns. Where a case writes to a table, the value is read back by
// a second statement, so storing is checked apart from converting.
class SqliteDateTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter is shared by all tests of the process and the process id tells parallel runs
        // apart, so two open databases never have the same file name.
        static int n = 0;
        File = fs::temp_directory_path() /
               ("velmora-dates-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".db");
        Db.Open({{u"Database", Utf8ToString(File.string())}, {u"Create", u"1"}});
    }
    void TearDown() override {
        // The session must let go of the file before it is removed, and closing may itself still
        // write to or delete the side files.
        Db.Close();
        // The empty suffix is the database file itself, the others SQLite's write-ahead log and
        // its shared memory. Removing a file that does not exist is no error, so it does not
        // matter which side files are left.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
    Variant One(StringView Sql, const std::vector<Variant>& P = {}) {
        // Takes the first column of the first row of the first set. The checked at() calls turn an
        // answer without a set or a row into an exception that fails the test, and a database
        // error passes through to the caller.
        return Db.Execute(Sql, P).Sets.at(0).Rows.at(0).at(0);
    }
    // The server's native number of the error Sql raises, 0 when it answers.
    int ErrorOf(StringView Sql, const std::vector<Variant>& P = {}) {
        // Only database errors become a number; an exception of another type escapes and fails the
        // test rather than passing for an answer. The rows of a statement that succeeds are not
        // looked at.
        try {
            Db.Execute(Sql, P);
        } catch (const EDbError& e) {
            return e.NativeCode;
        }
        return 0;
    }
    // The text of a statement's value, bracketed so that it reads back as a text whatever it holds.
    String Text(StringView Expression) { return One(u"SELECT '[' + " + String(Expression) + u" + ']'").AsString(); }

    fs::path File;
    TSqliteBackend Db;
};

struct TStamp {
    // The time parts default to zero, so {2023, 7, 1} is midnight and {2023, 7, 1, 10, 5} is
    // 10:05:00.000.
    int Y, M, D, H = 0, N = 0, S = 0, Ms = 0;
    // A date-time is a count of days with the time as its fraction, so the two encoded parts
    // simply add up.
    TDateTime Value() const { return EncodeDate(Y, M, D) + EncodeTime(H, N, S, Ms); }
};

// Each text takes two ways to a value, through CAST of a bound parameter and through an insert
// into a datetime column, and both must give exactly the same date-time. Texts with only a time
// fall on 1900-01-01, and so does the empty text.
TEST_F(SqliteDateTexts, EveryFormOfUsEnglishReadsAsTheServerReadsIt) {
    const struct {
        const char16_t* Text;
        TStamp Read;
    } cases[] = {
        {u"07/01/2023", {2023, 7, 1}},
        {u"7/1/2023", {2023, 7, 1}},
        {u"07-01-2023", {2023, 7, 1}},
        {u"07.01.2023", {2023, 7, 1}},
        {u"07/01/23", {2023, 7, 1}},
        {u"07/01/49", {2049, 7, 1}},  // the two digit year cut-off is 2049
        {u"07/01/50", {1950, 7, 1}},
        {u"12/31/2023 10:00 PM", {2023, 12, 31, 22}},
        {u"2023", {2023, 1, 1}},
        {u"230701", {2023, 7, 1}},
        {u"20230701", {2023, 7, 1}},
        {u"20230701 10:05", {2023, 7, 1, 10, 5}},
        {u"2023-07-01T10:05:03.123", {2023, 7, 1, 10, 5, 3, 123}},
        {u"2023-07-01 10:05:03", {2023, 7, 1, 10, 5, 3}},
        {u"2023-07-01 10:05:03.250", {2023, 7, 1, 10, 5, 3, 250}},
        {u"2023/07/01", {2023, 7, 1}},
        {u"10:00AM", {1900, 1, 1, 10}},
        {u"10:00 PM", {1900, 1, 1, 22}},
        {u"12:00AM", {1900, 1, 1, 0}},
        {u"12:30PM", {1900, 1, 1, 12, 30}},
        {u"10PM", {1900, 1, 1, 22}},
        {u"Jul  1 2023 10:00AM", {2023, 7, 1, 10}},
        {u"July 1, 2023", {2023, 7, 1}},
        {u"1 Jul 2023", {2023, 7, 1}},
        {u"01-Jul-2023", {2023, 7, 1}},
        {u"jul 2023", {2023, 7, 1}},
        {u"Dec 31 2023 11:59:59:997PM", {2023, 12, 31, 23, 59, 59, 997}},
        {u"10:00:00.5", {1900, 1, 1, 10, 0, 0, 500}},  // tenths
        {u"10:00:00:10", {1900, 1, 1, 10, 0, 0, 10}},  // milliseconds
        {u"10:00:00.1", {1900, 1, 1, 10, 0, 0, 100}},
        {u"  20230701  ", {2023, 7, 1}},
        {u"", {1900, 1, 1}},
    };
    Db.Execute(u"CREATE TABLE D (At datetime)");
    for (const auto& c : cases) {
        // Names the text in every failure below, since the checks themselves print only day
        // numbers.
        SCOPED_TRACE(U8(c.Text));
        const Variant v = One(u"SELECT CAST(:t AS datetime)", {Variant(c.Text)});
        // A text that came back unconverted would make the next comparison meaningless, so the
        // kind is checked first. The ASSERT ends the whole test, not just this case.
        ASSERT_EQ(v.VarType(), varDate) << U8(VarToStr(v));
        EXPECT_EQ(v.AsDateTime(), c.Read.Value());
        // Written into a datetime column, the same text is the same value.
        Db.Execute(u"DELETE FROM D");
        Db.Execute(u"INSERT INTO D (At) VALUES (:t)", {Variant(c.Text)});
        EXPECT_EQ(One(u"SELECT At FROM D").AsDateTime(), c.Read.Value());
    }
}

// Accepted neighbours, marked 0, stand beside refused texts to pin each limit from both sides. The
// number depends on the target type as well as the fault: an unreadable text is 241 for datetime
// but 295 for smalldatetime, an out-of-range one 242 against 296. 2079-06-06 23:59 is the last
// smalldatetime, and thirty seconds more round up past it.
TEST_F(SqliteDateTexts, WhatTheServerRefusesFailsWithItsError) {
    Db.Execute(u"CREATE TABLE D (At datetime)");
    const struct {
        const char16_t* Sql;
        int Error;
    } cases[] = {
        {u"SELECT CAST('1752-12-31' AS datetime)", 242},
        {u"SELECT CAST('17530101' AS datetime)", 0},
        {u"SELECT CAST('9999-12-31 23:59:59.997' AS datetime)", 0},
        {u"SELECT CAST('9999-12-31 23:59:59.999' AS datetime)", 242},  // rounds past the last day
        {u"SELECT CAST('2023-07-01 10:00:00.1234' AS datetime)", 241},
        {u"SELECT CAST('2023-07-01 10:00:00.1234' AS date)", 0},
        {u"SELECT CAST('x' AS datetime)", 241},
        {u"SELECT CAST('13/01/2023' AS datetime)", 241},
        {u"SELECT CAST('02/29/2023' AS datetime)", 242},  // a day the month does not have
        {u"SELECT CAST('13:00PM' AS datetime)", 241},
        {u"SELECT CAST('1899-12-31' AS smalldatetime)", 296},
        {u"SELECT CAST('2079-06-06 23:59' AS smalldatetime)", 0},
        {u"SELECT CAST('2079-06-06 23:59:30' AS smalldatetime)", 296},
        {u"SELECT CAST('x' AS smalldatetime)", 295},
        {u"SELECT CAST('1752-12-31' AS date)", 0},
        {u"SELECT CAST(3000000 AS datetime)", 8115},
        {u"SELECT DATEADD(year, 8000, '20230701')", 517},
        {u"INSERT INTO D VALUES ('1752-12-31')", 242},
        {u"INSERT INTO D VALUES ('2023-07-01 10:00:00.1234')", 241},
        {u"INSERT INTO D VALUES ('no date')", 241},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.Sql), c.Error) << U8(c.Sql);
    // The refused inserts of the table above must leave no row behind.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM D").AsInteger(), 0);
    // ErrorOf gives only the number, so the wording is checked in a try of its own. ADD_FAILURE is
    // reached only when the statement raises nothing, which would otherwise pass unnoticed.
    try {
        Db.Execute(u"INSERT INTO D VALUES ('1752-12-31')");
        ADD_FAILURE() << "written";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(),
                  u"The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.");
    }
    // The same check for smalldatetime, whose message names its own type; this is the first day
    // beyond its range.
    try {
        One(u"SELECT CAST('2079-06-07' AS smalldatetime)");
        ADD_FAILURE() << "read";
    } catch (const EDbError& e) {
        EXPECT_EQ(
            e.Message(),
            u"The conversion of a varchar data type to a smalldatetime data type resulted in an out-of-range value.");
    }
}

// Rounding goes to the nearest 1/300 s, shown in whole milliseconds. Written 5 is 1.5 ticks, which
// goes up to 2 ticks or 6.67 ms, stored as 7; written 998 is 299.4 ticks, goes down to 299 and is
// stored as 997; written 999 is 299.7 ticks and becomes a full second.
TEST_F(SqliteDateTexts, DateTimesAreStoredRoundedAsTheirTypes) {
    Db.Execute(u"CREATE TABLE D (N int, At datetime)");
    // datetime counts 1/300 s: .000, .003, .007.
    const struct {
        int Written, Stored;
    } ms[] = {{0, 0}, {1, 0},  {2, 3},     {3, 3},     {4, 3},     {5, 7},     {6, 7},     {7, 7},
              {8, 7}, {9, 10}, {123, 123}, {125, 127}, {994, 993}, {995, 997}, {998, 997}, {999, 1000}};
    // Numbers the rows across all passes. Each pass adds two, one written from a text and one from
    // a bound value, and the counts after the loop rely on that.
    int n = 0;
    for (const auto& m : ms) {
        SCOPED_TRACE(m.Written);
        // The last second of the day is the base, so a millisecond part that rounds up to 1000
        // must carry into 2 July.
        const TDateTime at = EncodeDate(2023, 7, 1) + EncodeTime(23, 59, 59, 0);
        // There are 86400000 milliseconds in a day. Adding the part as a fraction of a day lets a
        // stored 1000 run over midnight by itself.
        const TDateTime written = at + m.Written / 86400000.0, stored = at + m.Stored / 86400000.0;
        // The milliseconds are padded to three digits because the digits after a point are a
        // decimal fraction: 5 must be written .005, as .5 would be read as 500 ms.
        const String text = u"2023-07-01 23:59:59." +
                            String(m.Written < 10    ? u"00"
                                   : m.Written < 100 ? u"0"
                                                     : u"") +
                            IntToStr(m.Written);
        // A text, a bound date-time value, and the same through CONVERT and UPDATE.
        Db.Execute(u"INSERT INTO D VALUES (:n, :t)", {Variant(++n), Variant(text)});
        // The tolerance is in days, about 0.09 ms. It absorbs the floating point error of the sums
        // and still tells neighbouring milliseconds apart.
        EXPECT_NEAR(One(u"SELECT At FROM D WHERE N = :n", {Variant(n)}).AsDateTime(), stored, 1e-9);
        Db.Execute(u"INSERT INTO D VALUES (:n, :t)", {Variant(++n), Variant::FromDateTime(written)});
        EXPECT_NEAR(One(u"SELECT At FROM D WHERE N = :n", {Variant(n)}).AsDateTime(), stored, 1e-9);
        EXPECT_NEAR(One(u"SELECT CONVERT(datetime, :t)", {Variant(text)}).AsDateTime(), stored, 1e-9);
        // Here n is still the row written from the bound value, so the update replaces it with the
        // text's value and both rows of the pass end up equal.
        Db.Execute(u"UPDATE D SET At = :t WHERE N = :n", {Variant(text), Variant(n)});
        EXPECT_NEAR(One(u"SELECT At FROM D WHERE N = :n", {Variant(n)}).AsDateTime(), stored, 1e-9);
    }
    // A text compared with a stored value is rounded as it is: .005 to .008 are all .007.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM D WHERE At = '2023-07-01 23:59:59.005'").AsInteger(), 8);
    // Only the written 999 rounded into the next day, and its pass left two rows.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM D WHERE At = '2023-07-02'").AsInteger(), 2);

    // Negative steps round to the nearest tick too: one millisecond before midnight is 0.3 ticks
    // and stays midnight, two are 0.6 ticks and give 23:59:59.997 of the day before. A number
    // counts days from 1900-01-01, so 1.5 is noon on 2 January.
    const struct {
        const char16_t* Expression;
        TStamp Value;
    } values[] = {
        // DATEADD's sum is a datetime: a millisecond added to .000 stays .000, two make .003.
        {u"DATEADD(ms, 1, CAST('20230701 10:00' AS datetime))", {2023, 7, 1, 10}},
        {u"DATEADD(ms, 2, CAST('20230701 10:00' AS datetime))", {2023, 7, 1, 10, 0, 0, 3}},
        {u"DATEADD(ms, -1, CAST('20230701' AS datetime))", {2023, 7, 1}},
        {u"DATEADD(ms, -2, CAST('20230701' AS datetime))", {2023, 6, 30, 23, 59, 59, 997}},
        {u"DATEADD(day, 1, '20230701 10:00:00.005')", {2023, 7, 2, 10, 0, 0, 7}},
        // smalldatetime counts minutes: 29.998 s round down, 29.999 (30.000 as a datetime) up.
        {u"CAST('20230701 10:00:29.998' AS smalldatetime)", {2023, 7, 1, 10, 0}},
        {u"CAST('20230701 10:00:29.999' AS smalldatetime)", {2023, 7, 1, 10, 1}},
        {u"CAST('20230701 10:00:30' AS smalldatetime)", {2023, 7, 1, 10, 1}},
        {u"CAST('20230701 23:59:30' AS smalldatetime)", {2023, 7, 2}},
        {u"CONVERT(smalldatetime, '07/01/2023 10:00:59', 101)", {2023, 7, 1, 10, 1}},
        {u"CAST(1.5 AS datetime)", {1900, 1, 2, 12}},
        {u"CAST(CAST('2023-07-01 23:59:59.999' AS date) AS datetime)", {2023, 7, 1}},
    };
    for (const auto& v : values)
        EXPECT_NEAR(One(u"SELECT " + String(v.Expression)).AsDateTime(), v.Value.Value(), 1e-9) << U8(v.Expression);
    // The conversion of a date-time column's value stays the value: rounded once.
    EXPECT_EQ(One(u"SELECT tsql_datetime_column('2023-07-01 10:00:00.005', 'smalldatetime')").AsDateTime(),
              (TStamp{2023, 7, 1, 10}).Value());
    // Going to date drops the time without rounding it. Rounded as a datetime first, 23:59:59.999
    // would become midnight and the answer 2 July.
    EXPECT_EQ(Text(u"tsql_datetime_column('2023-07-01 23:59:59.999', 'date')"), u"[2023-07-01]");
}

TEST_F(SqliteDateTexts, DefaultsWrittenAsTextsOrNumbersAreStoredAsDateTimes) {
    Db.Execute(
        u"CREATE TABLE T (N int, A datetime DEFAULT '20230701', B datetime DEFAULT 0, "
        u"C smalldatetime DEFAULT ('2023-07-01 10:00:40'), E date DEFAULT '07/01/2023', F [datetime] DEFAULT (-1), "
        u"G datetime DEFAULT ((1.5)), H datetime NULL)");
    // Naming only N makes every other column take its default; H has none yet and stays NULL.
    Db.Execute(u"INSERT INTO T (N) VALUES (1)");
    // A column added with its default fills the rows there; a default constraint added later holds
    // for the rows written after it.
    Db.Execute(u"ALTER TABLE T ADD I datetime DEFAULT (0) WITH VALUES");
    Db.Execute(u"ALTER TABLE T ADD CONSTRAINT DF_T_H DEFAULT '20230702 10:00:00.005' FOR H");
    Db.Execute(u"INSERT INTO T (N) VALUES (2)");
    const struct {
        const char16_t* Column;
        int N;
        TStamp Value;
    } cases[] = {
        {u"A", 1, {2023, 7, 1}}, {u"B", 1, {1900, 1, 1}},   {u"C", 1, {2023, 7, 1, 10, 1}},
        {u"E", 1, {2023, 7, 1}}, {u"F", 1, {1899, 12, 31}}, {u"G", 1, {1900, 1, 2, 12}},
        {u"I", 1, {1900, 1, 1}}, {u"I", 2, {1900, 1, 1}},   {u"H", 2, {2023, 7, 2, 10, 0, 0, 7}},
        {u"A", 2, {2023, 7, 1}},
    };
    for (const auto& c : cases) {
        const Variant v = One(u"SELECT " + String(c.Column) + u" FROM T WHERE N = :n", {Variant(c.N)});
        // A default stored as its raw text or number would come back as another kind, which this
        // catches before the value is compared.
        ASSERT_EQ(v.VarType(), varDate) << U8(c.Column) << " " << U8(VarToStr(v));
        EXPECT_EQ(v.AsDateTime(), c.Value.Value()) << U8(c.Column) << c.N;
    }
    // A default constraint added later does not fill rows that are already there.
    EXPECT_TRUE(One(u"SELECT H FROM T WHERE N = 1").IsNull());
    // The stored defaults must also compare as dates, with a text in another form than the one
    // declared and with the number 0 for 1900-01-01; both rows match.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM T WHERE A = '2023-07-01' AND B = 0").AsInteger(), 2);
    // A default that is no date fails as the server fails the row that takes it.
    Db.Execute(u"CREATE TABLE V (N int, A datetime DEFAULT 'x')");
    EXPECT_EQ(ErrorOf(u"INSERT INTO V (N) VALUES (1)"), 241);
    // A row that brings its own value never uses the unreadable default, so it is accepted.
    Db.Execute(u"INSERT INTO V (N, A) VALUES (1, '20230701')");
    // The count is 1 because the refused insert before left nothing.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM V").AsInteger(), 1);
}

// Styles 1 to 7 and 10 to 12 write a two digit year, and the same style plus 100 writes four
// digits. The varchar length cuts the text: style 120 in varchar(10) keeps just the date.
TEST_F(SqliteDateTexts, EachConvertStyleWritesTheServersText) {
    // The one digit day shows the padding of each style, a blank in style 0 and a zero in style 1,
    // and .007 is a value datetime holds without rounding.
    const String dt = u"CONVERT(datetime, '2023-07-01 10:05:03.007')";
    // An evening time for the PM forms, with zero milliseconds, which style 109 writes out and
    // style 126 leaves off.
    const String pm = u"CONVERT(datetime, '2023-12-09 22:05:00')";
    // Being a date and not a datetime, this value has no time to write in style 0 and without a
    // style gives 2023-07-01, where a datetime gives the month name form.
    const String day = u"CAST('2023-07-01' AS date)";
    const struct {
        // An owning string, because the expressions are joined at run time from the three values
        // above.
        String Expression;
        const char16_t* Text;
    } cases[] = {
        {u"CONVERT(varchar(30), " + dt + u", 0)", u"Jul  1 2023 10:05AM"},
        {u"CONVERT(varchar(30), " + dt + u", 100)", u"Jul  1 2023 10:05AM"},
        {u"CONVERT(varchar(30), " + pm + u", 100)", u"Dec  9 2023 10:05PM"},
        {u"CONVERT(varchar(30), " + dt + u", 1)", u"07/01/23"},
        {u"CONVERT(varchar(30), " + dt + u", 101)", u"07/01/2023"},
        {u"CONVERT(varchar(30), " + dt + u", 2)", u"23.07.01"},
        {u"CONVERT(varchar(30), " + dt + u", 102)", u"2023.07.01"},
        {u"CONVERT(varchar(30), " + dt + u", 3)", u"01/07/23"},
        {u"CONVERT(varchar(30), " + dt + u", 103)", u"01/07/2023"},
        {u"CONVERT(varchar(30), " + dt + u", 4)", u"01.07.23"},
        {u"CONVERT(varchar(30), " + dt + u", 104)", u"01.07.2023"},
        {u"CONVERT(varchar(30), " + dt + u", 5)", u"01-07-23"},
        {u"CONVERT(varchar(30), " + dt + u", 105)", u"01-07-2023"},
        {u"CONVERT(varchar(30), " + dt + u", 6)", u"01 Jul 23"},
        {u"CONVERT(varchar(30), " + dt + u", 106)", u"01 Jul 2023"},
        {u"CONVERT(varchar(30), " + dt + u", 7)", u"Jul 01, 23"},
        {u"CONVERT(varchar(30), " + dt + u", 107)", u"Jul 01, 2023"},
        {u"CONVERT(varchar(30), " + dt + u", 8)", u"10:05:03"},
        {u"CONVERT(varchar(30), " + dt + u", 108)", u"10:05:03"},
        {u"CONVERT(varchar(30), " + dt + u", 9)", u"Jul  1 2023 10:05:03:007AM"},
        {u"CONVERT(varchar(30), " + pm + u", 109)", u"Dec  9 2023 10:05:00:000PM"},
        {u"CONVERT(varchar(30), " + dt + u", 10)", u"07-01-23"},
        {u"CONVERT(varchar(30), " + dt + u", 110)", u"07-01-2023"},
        {u"CONVERT(varchar(30), " + dt + u", 11)", u"23/07/01"},
        {u"CONVERT(varchar(30), " + dt + u", 111)", u"2023/07/01"},
        {u"CONVERT(varchar(30), " + dt + u", 12)", u"230701"},
        {u"CONVERT(varchar(30), " + dt + u", 112)", u"20230701"},
        {u"CONVERT(varchar(30), " + dt + u", 13)", u"01 Jul 2023 10:05:03:007"},
        {u"CONVERT(varchar(30), " + dt + u", 113)", u"01 Jul 2023 10:05:03:007"},
        {u"CONVERT(varchar(30), " + dt + u", 14)", u"10:05:03:007"},
        {u"CONVERT(varchar(30), " + dt + u", 114)", u"10:05:03:007"},
        {u"CONVERT(varchar(30), " + dt + u", 20)", u"2023-07-01 10:05:03"},
        {u"CONVERT(varchar(30), " + dt + u", 120)", u"2023-07-01 10:05:03"},
        {u"CONVERT(varchar(30), " + dt + u", 21)", u"2023-07-01 10:05:03.007"},
        {u"CONVERT(varchar(30), " + dt + u", 121)", u"2023-07-01 10:05:03.007"},
        {u"CONVERT(varchar(30), " + dt + u", 23)", u"2023-07-01"},
        {u"CONVERT(varchar(30), " + dt + u", 126)", u"2023-07-01T10:05:03.007"},
        {u"CONVERT(varchar(30), " + pm + u", 126)", u"2023-12-09T22:05:00"},  // no millisecond part of zero
        {u"CONVERT(varchar(30), " + dt + u", 127)", u"2023-07-01T10:05:03.007"},
        {u"CONVERT(varchar(10), " + dt + u", 120)", u"2023-07-01"},
        {u"CAST(" + dt + u" AS varchar)", u"Jul  1 2023 10:05AM"},
        {u"CONVERT(varchar, " + dt + u")", u"Jul  1 2023 10:05AM"},
        {u"CAST(" + day + u" AS varchar)", u"2023-07-01"},
        {u"CONVERT(varchar, " + day + u", 101)", u"07/01/2023"},
        {u"CONVERT(varchar, " + day + u", 104)", u"01.07.2023"},
        {u"CONVERT(varchar, " + day + u", 0)", u"Jul  1 2023"},
        {u"CONVERT(varchar, " + day + u", 120)", u"2023-07-01"},
        {u"CONVERT(varchar, " + day + u", 126)", u"2023-07-01"},
    };
    // The expected text gets the same brackets as Text adds, so a stray blank at either end fails
    // the comparison.
    for (const auto& c : cases) EXPECT_EQ(Text(c.Expression), u"[" + String(c.Text) + u"]") << U8(c.Expression);
}

}  // namespace sqlite_date_texts
