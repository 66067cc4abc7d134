// Values by their SQL Server types on a real embedded database: CAST and CONVERT as the server converts
// (tsql_cast), arithmetic brought to its result type (tsql_check, tsql_div, tsql_mod), what a column or
// variable keeps (tsql_store) and the text functions under the collation, each a table of calls and the
// server's answers; then the writes into a table's columns of each type.
#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Gives each test an embedded database of its own in a temporary file, together with the helpers
// that turn a value or a server error into text. With both in one form, a table of cases can hold
// values and failures side by side and compare them as strings.
class TypedValues : public ::testing::Test {
protected:
    // Runs before each test, so a table or row made in one test cannot be seen by the next.
    void SetUp() override {
        // Counts across all tests of the process because it is static. A plain local would give
        // every test the same file name.
        static int n = 0;
        // The process id keeps test programs running at the same time apart, and the counter keeps
        // the tests within one program apart.
        File = fs::temp_directory_path() /
               ("velmora-typed-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".db");
        Db.Open({{u"Database", Utf8ToString(File.string())}, {u"Create", u"1"}});
    }
    void TearDown() override {
        // Closed before the removal, so that the connection no longer holds the files the loop
        // takes away.
        Db.Close();
        // The empty suffix is the database itself. The other two are the files SQLite keeps beside
        // it in write-ahead mode. They may already be gone after the close, which does no harm:
        // fs::remove returns false for a missing file and does not throw.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
    // Takes the first column of the first row of the first result set, so the statement must
    // return at least one row. A server error passes through to the caller as EDbError.
    Variant One(StringView Sql, const std::vector<Variant>& P = {}) {
        return Db.Execute(Sql, P).Sets.at(0).Rows.at(0).at(0);
    }
    // The value's text as the library reads it ("NULL" for NULL), or "error <number>".
    String Answer(StringView Sql, const std::vector<Variant>& P = {}) {
        // Only EDbError becomes text. Any other exception leaves the method and fails the test, so
        // an unexpected kind of failure is not mistaken for an answer.
        try {
            const Variant v = One(Sql, P);
            // NULL becomes a word because the cases compare strings. A text value 'NULL' would
            // therefore look the same, and the cases must not depend on telling them apart.
            return v.IsNull() ? String(u"NULL") : v.AsString();
        } catch (const EDbError& e) {
            // The number alone is given here. Tests that also pin the wording use ErrorOf.
            return u"error " + IntToStr(e.NativeCode);
        }
    }
    // The error's text and number of a statement that must fail.
    String ErrorOf(StringView Sql) {
        // Gives "<number> <message>", such as "8134 Divide by zero error encountered.". The rows a
        // statement returns are dropped, since only its failure matters here.
        try {
            Db.Execute(Sql);
        } catch (const EDbError& e) {
            return IntToStr(e.NativeCode) + u" " + e.Message();
        }
        // Reached when the statement succeeds. The text matches no expected error, so a missing
        // failure shows up in the comparison.
        return u"no error";
    }

    // One call and its answer. Call is an expression without SELECT, which Check puts in front, so
    // a case can also wrap the function, as in "tsql_cast(5, 'decimal(8,2)', 'int') / 2".
    struct Case {
        const char16_t* Call;
        const char16_t* Answer;  // the value's text, or "error <number>"
    };
    void Check(std::initializer_list<Case> Cases) {
        // EXPECT, not ASSERT, lets the remaining cases run after a mismatch, and the call is
        // printed to show which one failed. Answers are compared as text, so 2.5 and 2.50 count as
        // different.
        for (const Case& c : Cases) EXPECT_EQ(Answer(u"SELECT " + String(c.Call)), c.Answer) << U8(c.Call);
    }

    fs::path File;
    // One connection serves the whole test, so what one statement writes is there for the later
    // ones.
    TSqliteBackend Db;
};

// The third argument names the source type, and it decides the rounding as well as the error. A
// decimal 7.9 is cut to 7, while money 1.5 rounds to 2 and -2.5 to -3, halves going away from
// zero. A text too large gives 248 for int and 244 for tinyint, whereas a number out of range
// gives 8115. With an empty source type the value itself decides: 12.7 gives 12 and the text '12'
// gives 12.
TEST_F(TypedValues, CastToIntegersAsTheServer) {
    Check({
        {u"tsql_cast('7.5', 'int', 'varchar(3)')", u"error 245"},
        {u"tsql_cast(' -12 ', 'int', 'varchar(5)')", u"-12"},
        {u"tsql_cast('+7', 'int', 'varchar(2)')", u"7"},
        {u"tsql_cast('', 'int', 'varchar(1)')", u"0"},
        {u"tsql_cast('abc', 'int', 'varchar(3)')", u"error 245"},
        {u"tsql_cast('3000000000', 'int', 'varchar(10)')", u"error 248"},
        {u"tsql_cast('300', 'tinyint', 'varchar(3)')", u"error 244"},
        {u"tsql_cast(7.9, 'int', 'decimal(2,1)')", u"7"},
        {u"tsql_cast(-7.9, 'int', 'decimal(2,1)')", u"-7"},
        {u"tsql_cast(2.5e0, 'int', 'float')", u"2"},
        // money is rounded to a whole number
        {u"tsql_cast(1.5, 'int', 'money')", u"2"},
        {u"tsql_cast(-2.5, 'int', 'smallmoney')", u"-3"},
        {u"tsql_cast(2.4999, 'int', 'money')", u"2"},
        {u"tsql_cast(3000000000, 'int', 'bigint')", u"error 8115"},
        {u"tsql_cast(256, 'tinyint', 'int')", u"error 8115"},
        {u"tsql_cast(-1, 'tinyint', 'int')", u"error 8115"},
        {u"tsql_cast(-32768, 'smallint', 'int')", u"-32768"},
        {u"tsql_cast(9.2e18, 'bigint', 'float')", u"9200000000000000000"},
        {u"tsql_cast(1e19, 'bigint', 'float')", u"error 8115"},
        {u"tsql_cast(12, 'int', '')", u"12"},
        {u"tsql_cast('12', 'int', '')", u"12"},
        {u"tsql_cast(12.7, 'int', '')", u"12"},
        // A date-time is its days since 1900-01-01, from noon on the next day.
        {u"tsql_cast('1900-01-02 11:59:59.997', 'int', 'datetime')", u"1"},
        {u"tsql_cast('1900-01-02 12:00:00.000', 'int', 'datetime')", u"2"},
        {u"tsql_cast('2023-07-01', 'int', 'date')", u"error 529"},
        {u"tsql_cast(NULL, 'int', 'varchar(3)')", u"NULL"},
    });
}

// A number other than zero becomes 1 without first being made whole: 0.5 gives 1, where cutting it
// to an integer would give 0. Texts may be true or false in any letter case with blanks around
// them, or digits, so '2' gives 1 as well.
TEST_F(TypedValues, CastToBit) {
    Check({
        {u"tsql_cast(5, 'bit', 'int')", u"1"},
        {u"tsql_cast(0, 'bit', 'int')", u"0"},
        {u"tsql_cast(0.5, 'bit', 'decimal(2,1)')", u"1"},
        {u"tsql_cast('TRUE', 'bit', 'varchar(4)')", u"1"},
        {u"tsql_cast(' false ', 'bit', 'varchar(7)')", u"0"},
        {u"tsql_cast('2', 'bit', 'varchar(1)')", u"1"},
        {u"tsql_cast('yes', 'bit', 'varchar(3)')", u"error 245"},
    });
    EXPECT_EQ(ErrorOf(u"SELECT tsql_cast('yes', 'bit', 'varchar(3)')"),
              u"245 Conversion failed when converting the varchar value 'yes' to data type bit.");
}

// Rounding must follow the decimal digits, not the double behind them. 2.675 is stored slightly
// below its written value, so rounding the double would give 2.67 where 2.68 is expected; 1.005 is
// alike. The range is tested after rounding: decimal(8,2) has six digits before the point, so
// 999999.994 becomes 999999.99 and fits, while 999999.995 becomes 1000000.00 and fails with 8115.
// Unlike int and float, a decimal takes no empty text.
TEST_F(TypedValues, CastToDecimalsAndMoney) {
    Check({
        {u"tsql_cast(2.345, 'decimal(8,2)', 'decimal(4,3)')", u"2.35"},
        {u"tsql_cast(-2.345, 'decimal(8,2)', 'decimal(4,3)')", u"-2.35"},
        {u"tsql_cast(2.675, 'decimal(8,2)', 'float')", u"2.68"},
        {u"tsql_cast('1.005', 'decimal(8,2)', 'varchar(5)')", u"1.01"},
        {u"tsql_cast(' 12 ', 'decimal(8,2)', 'varchar(4)')", u"12"},
        {u"tsql_cast('1e5', 'decimal(8,2)', 'varchar(3)')", u"error 8114"},
        {u"tsql_cast('', 'decimal(8,2)', 'varchar(1)')", u"error 8114"},
        {u"tsql_cast('x', 'numeric(8,2)', 'varchar(1)')", u"error 8114"},
        {u"tsql_cast(1000000, 'decimal(8,2)', 'int')", u"error 8115"},
        {u"tsql_cast(999999.994, 'decimal(8,2)', 'decimal(9,3)')", u"999999.99"},
        {u"tsql_cast(999999.995, 'decimal(8,2)', 'decimal(9,3)')", u"error 8115"},
        {u"tsql_cast(5, 'decimal(8,2)', 'int') / 2", u"2.5"},
        {u"tsql_cast(1234.56789, 'money', 'float')", u"1234.5679"},
        {u"tsql_cast(214748.3648, 'smallmoney', 'decimal(10,4)')", u"error 8115"},
        {u"tsql_cast(214748.3647, 'smallmoney', 'decimal(10,4)')", u"214748.3647"},
        {u"tsql_cast('2023-07-01', 'decimal(8,2)', 'varchar(10)')", u"error 8114"},
        // a double keeps 15 digits before the point: beyond, the value fails rather than change
        {u"tsql_cast('1234567890123456.5', 'decimal(38,1)', 'varchar(18)')", u"error 8115"},
        {u"tsql_check(999999999999999.0 * 10, 'decimal(38,1)')", u"error 8115"},
        {u"tsql_cast('12345678901234567', 'decimal(38,0)', 'varchar(17)')", u"12345678901234567"},
    });
    // This refusal comes from the embedded database, not the server, so its number is 0. The
    // literal has 17 digits before the point and a fraction, and it is refused rather than
    // silently rounded.
    EXPECT_EQ(ErrorOf(u"SELECT 12345678901234567.89"),
              u"0 The embedded database does not support the number 12345678901234567.89 (decimals are kept below "
              u"10^15).");
    // The message says numeric even though the call says decimal, so the type's name in the error
    // is not simply copied from the argument.
    EXPECT_EQ(ErrorOf(u"SELECT tsql_cast(1000000, 'decimal(8,2)', 'int')"),
              u"8115 Arithmetic overflow error converting int to data type numeric.");
    EXPECT_EQ(ErrorOf(u"SELECT tsql_cast('x', 'decimal(8,2)', 'varchar(1)')"),
              u"8114 Error converting data type varchar to numeric.");
}

// Texts with an exponent are accepted here, ' -2e3 ' giving -2000, though a decimal refuses '1e5'.
// The empty text gives 0. The division by 2 shows that the result is a real number: 3 gives 1.5,
// where SQLite would divide two integers to 1. Noon on 1900-01-02 is one and a half days after
// 1900-01-01, hence 1.5.
TEST_F(TypedValues, CastToFloats) {
    Check({
        {u"tsql_cast('1.5', 'float', 'varchar(3)')", u"1.5"},
        {u"tsql_cast(' -2e3 ', 'float', 'varchar(6)')", u"-2000"},
        {u"tsql_cast('', 'float', 'varchar(1)')", u"0"},
        {u"tsql_cast('abc', 'float', 'varchar(3)')", u"error 8114"},
        {u"tsql_cast(3, 'float', 'int') / 2", u"1.5"},
        {u"tsql_cast('1900-01-02 12:00:00.000', 'float', 'datetime')", u"1.5"},
    });
    EXPECT_EQ(ErrorOf(u"SELECT tsql_cast('abc', 'float', 'varchar(3)')"),
              u"8114 Error converting data type varchar to float.");
}

// The source type sets the form: decimal(8,2) writes 12 as 12.00, money shows two decimals of its
// four, and a float has six significant digits, so 1234567 becomes 1.23457e+006 with a three-digit
// exponent. What is too long depends on the type too: a text is cut, an int becomes "*", and a
// decimal fails. The "|" put after a char value makes its padding visible.
TEST_F(TypedValues, CastToTextsWritesEachTypeAsTheServer) {
    Check({
        {u"tsql_cast(12, 'varchar(30)', 'int')", u"12"},
        {u"tsql_cast(12345, 'varchar(3)', 'int')", u"*"},
        {u"tsql_cast(12.5, 'varchar(30)', 'decimal(8,2)')", u"12.50"},
        {u"tsql_cast(12, 'varchar(30)', 'decimal(8,2)')", u"12.00"},
        {u"tsql_cast(-0.5, 'varchar(30)', 'decimal(8,3)')", u"-0.500"},
        {u"tsql_cast(1234.5678, 'varchar(30)', 'money')", u"1234.57"},
        {u"tsql_cast(1234.5, 'varchar(30)', 'smallmoney')", u"1234.50"},
        {u"tsql_cast(12345.5, 'varchar(4)', 'decimal(8,2)')", u"error 8115"},
        {u"tsql_cast(1234567e0, 'varchar(30)', 'float')", u"1.23457e+006"},
        {u"tsql_cast(123456e0, 'varchar(30)', 'float')", u"123456"},
        {u"tsql_cast(0.1e0, 'varchar(30)', 'float')", u"0.1"},
        {u"tsql_cast(0.00001e0, 'varchar(30)', 'float')", u"1e-005"},
        {u"tsql_cast(2.5e0, 'varchar(30)', '')", u"2.5"},
        {u"tsql_cast(1, 'varchar(30)', 'bit')", u"1"},
        {u"tsql_cast('2023-07-01 10:00:00.000', 'varchar(30)', 'datetime')", u"Jul  1 2023 10:00AM"},
        {u"tsql_cast('2023-07-01 22:05:00.000', 'varchar(30)', 'smalldatetime')", u"Jul  1 2023 10:05PM"},
        {u"tsql_cast('2023-07-01', 'varchar(30)', 'date')", u"2023-07-01"},
        {u"tsql_cast('abcdef', 'varchar(3)', 'varchar(6)')", u"abc"},
        {u"tsql_cast('ab', 'char(5)', 'varchar(2)') || '|'", u"ab   |"},
        {u"tsql_cast('abcdef', 'varchar(max)', 'varchar(6)')", u"abcdef"},
        {u"tsql_cast(NULL, 'varchar(3)', 'int')", u"NULL"},
    });
    // Written with its scale the value is 12345.50, eight characters for a length of four.
    EXPECT_EQ(ErrorOf(u"SELECT tsql_cast(12345.5, 'varchar(4)', 'decimal(8,2)')"),
              u"8115 Arithmetic overflow error converting numeric to data type varchar.");
}

// A datetime keeps steps of 1/300 second, so its milliseconds end in 0, 3 or 7: .002 becomes .003,
// while .005 and .008 both become .007. Rounding can carry into the date, as 23:59:59.999 becomes
// midnight of the next day. A smalldatetime goes to the nearest minute, so 29.998 seconds drop and
// 30 seconds add one. A number counts days from 1900-01-01, so 1 is January 2. Unreadable text
// gives 241 for datetime but 295 for smalldatetime.
TEST_F(TypedValues, CastToDateTimesRoundsByTheType) {
    // Read behind "=" as texts (a text of a date-time reads back as a date-time value).
    Check({
        {u"'=' || tsql_cast('20230701', 'datetime', 'varchar(8)')", u"=2023-07-01 00:00:00.000"},
        {u"'=' || tsql_cast('2023-07-01 10:00:00.001', 'datetime', 'varchar(23)')", u"=2023-07-01 10:00:00.000"},
        {u"'=' || tsql_cast('2023-07-01 10:00:00.002', 'datetime', 'varchar(23)')", u"=2023-07-01 10:00:00.003"},
        {u"'=' || tsql_cast('2023-07-01 10:00:00.005', 'datetime', 'varchar(23)')", u"=2023-07-01 10:00:00.007"},
        {u"'=' || tsql_cast('2023-07-01 10:00:00.008', 'datetime', 'varchar(23)')", u"=2023-07-01 10:00:00.007"},
        {u"'=' || tsql_cast('2023-07-01 23:59:59.999', 'datetime', 'varchar(23)')", u"=2023-07-02 00:00:00.000"},
        {u"'=' || tsql_cast('2023-07-01 10:00:29.998', 'smalldatetime', 'varchar(23)')", u"=2023-07-01 10:00:00.000"},
        {u"'=' || tsql_cast('2023-07-01 10:00:30.000', 'smalldatetime', 'varchar(23)')", u"=2023-07-01 10:01:00.000"},
        {u"tsql_cast('2080-01-01', 'smalldatetime', 'varchar(10)')", u"error 242"},
        {u"'=' || tsql_cast('2023-07-01 10:00:00.000', 'date', 'datetime')", u"=2023-07-01"},
        {u"'=' || tsql_cast(1, 'datetime', 'int')", u"=1900-01-02 00:00:00.000"},
        {u"tsql_cast('no date', 'datetime', 'varchar(7)')", u"error 241"},
        {u"tsql_cast('no date', 'smalldatetime', 'varchar(7)')", u"error 295"},
    });
}

// tsql_check receives a result that SQLite has already worked out in its own wider types.
// 2147483647 + 1 arrives as 2147483648 and only then fails the int range; past the bigint limit
// SQLite's sum turns into a real number, which must fail as well. Integer division cuts toward
// zero, -7 / 2 giving -3, and the remainder keeps the dividend's sign, -7 mod 3 giving -1.
// Dividing -2147483648 by -1 overflows int. A NULL dividend gives NULL even over zero.
TEST_F(TypedValues, ArithmeticBroughtToItsType) {
    Check({
        {u"tsql_check(2147483647 + 1, 'int')", u"error 8115"},
        {u"tsql_check(2147483646 + 1, 'int')", u"2147483647"},
        {u"tsql_check(9223372036854775807 + 1, 'bigint')", u"error 8115"},
        {u"tsql_check(200 + 100, 'tinyint')", u"error 8115"},
        {u"tsql_check(1.005 * 1, 'decimal(8,2)')", u"1.01"},
        {u"tsql_check(123456.0 * 100, 'decimal(8,2)')", u"error 8115"},
        {u"tsql_check(1.23456 * 1, 'money')", u"1.2346"},
        {u"tsql_check(1.5e0 * 3, 'float')", u"4.5"},
        {u"tsql_check(NULL, 'int')", u"NULL"},
        {u"tsql_div(7, 2, 'int')", u"3"},
        {u"tsql_div(-7, 2, 'int')", u"-3"},
        {u"tsql_div(7, 0, 'int')", u"error 8134"},
        {u"tsql_div(7.0, 0.0, 'decimal(10,4)')", u"error 8134"},
        {u"tsql_div(-2147483648, -1, 'int')", u"error 8115"},
        {u"tsql_div(5, 2, 'decimal(10,6)')", u"2.5"},
        {u"tsql_div(1, 3, 'decimal(10,6)')", u"0.333333"},
        {u"tsql_div(2, 3, 'decimal(10,6)')", u"0.666667"},
        {u"tsql_div(1, 4, 'float')", u"0.25"},
        {u"tsql_div(NULL, 0, 'int')", u"NULL"},
        {u"tsql_mod(7, 3, 'int')", u"1"},
        {u"tsql_mod(-7, 3, 'int')", u"-1"},
        {u"tsql_mod(7, 0, 'int')", u"error 8134"},
        {u"tsql_mod(7.5, 2, 'decimal(3,1)')", u"1.5"},
    });
    EXPECT_EQ(ErrorOf(u"SELECT tsql_div(1, 0, 'int')"), u"8134 Divide by zero error encountered.");
    EXPECT_EQ(ErrorOf(u"SELECT tsql_check(2147483647 + 1, 'int')"),
              u"8115 Arithmetic overflow error converting expression to data type int.");
}

// Storing is stricter than casting. 'abcd' into varchar(3) fails with 8152 where tsql_cast would
// cut it, and the int 12345 fails with 8115 where the cast writes "*". Only blanks may be cut from
// the end: 'abc  ' is kept as 'abc'. An int out of range for tinyint or smallint gives 220 instead
// of the cast's 8115. Rounding of decimals, money and date-times is the same as in a cast.
TEST_F(TypedValues, WhatAColumnKeeps) {
    Check({
        {u"tsql_store('abcd', 'varchar(3)', '')", u"error 8152"},
        {u"tsql_store('abc  ', 'varchar(3)', '') || '|'", u"abc|"},
        {u"tsql_store('ab', 'char(5)', '') || '|'", u"ab   |"},
        {u"tsql_store('abcdef', 'nvarchar(6)', '')", u"abcdef"},
        {u"tsql_store(300, 'tinyint', 'int')", u"error 220"},
        {u"tsql_store(-40000, 'smallint', 'int')", u"error 220"},
        {u"tsql_store(3000000000, 'int', '')", u"error 8115"},
        {u"tsql_store('7.5', 'int', '')", u"error 245"},
        {u"tsql_store(7.5, 'int', '')", u"7"},
        {u"tsql_store(2, 'bit', '')", u"1"},
        {u"tsql_store(2.345, 'decimal(8,2)', '')", u"2.35"},
        {u"tsql_store(1.23456, 'money', '')", u"1.2346"},
        {u"'=' || tsql_store('2023-07-01 10:00:00.005', 'datetime', '')", u"=2023-07-01 10:00:00.007"},
        {u"'=' || tsql_store('2023-07-01 10:00:40', 'smalldatetime', '')", u"=2023-07-01 10:01:00.000"},
        {u"tsql_store('1899-12-31', 'smalldatetime', '')", u"error 242"},
        {u"tsql_store(12345, 'varchar(3)', 'int')", u"error 8115"},
        {u"tsql_store(NULL, 'varchar(3)', '')", u"NULL"},
    });
    EXPECT_EQ(ErrorOf(u"SELECT tsql_store(300, 'tinyint', 'int')"),
              u"220 Arithmetic overflow error for data type tinyint, value = 300.");
    EXPECT_EQ(ErrorOf(u"SELECT tsql_store('abcd', 'varchar(3)', '')"),
              u"8152 String or binary data would be truncated.");
}

// What INSERT and UPDATE write into a table's columns is what a column of its type keeps, from a
// literal or a bound parameter; what does not fit fails with the server's error and writes nothing.
TEST_F(TypedValues, ColumnsKeepWhatTheirTypesHold) {
    Db.Execute(u"CREATE TABLE T (Id int NOT NULL PRIMARY KEY, Amount decimal(8,2) NULL, Small tinyint NULL, "
               u"Mid smallint NULL, Flag bit NULL, Code varchar(3) NULL, Fixed char(5) NULL)");
    // Reads one row as a single line of text, so a whole row is checked with one comparison. "no
    // row" tells a missing row from one whose columns are NULL.
    const auto row = [&](int Id) {
        // Amount is converted to text so that its two decimals show, and the brackets around Fixed
        // make the padding of char(5) visible.
        const auto set = Db.Execute(u"SELECT CONVERT(VARCHAR(20), Amount), Small, Mid, Flag, Code, '[' + Fixed + ']' "
                                    u"FROM T WHERE Id = ?",
                                    {Variant(Id)})
                             .Sets.at(0);
        if (set.Rows.empty()) return String(u"no row");
        String out;
        // A blank goes before each value but the first, and blanks inside a value stay: a Code of
        // 'xy ' is followed by two blanks in the line.
        for (const Variant& v : set.Rows.at(0))
            out += (out.empty() ? u"" : u" ") + (v.IsNull() ? u"NULL" : v.AsString());
        return out;
    };
    // Literals at the edges: 255 and -32768 are the last values tinyint and smallint hold. 2.345
    // rounds to 2.35, the bit keeps 2 as 1, which reads back as True, and 'ab' is filled up to
    // five characters.
    Db.Execute(u"INSERT INTO T VALUES (1, 2.345, 255, -32768, 2, 'abc', 'ab')");
    EXPECT_EQ(row(1), u"2.35 255 -32768 True abc [ab   ]");
    // The same rules through bound parameters, whose kinds differ from the columns: the text "7"
    // becomes a tinyint, and the double 1.005 must round to 1.01. Mid is left out and so stays
    // NULL.
    Db.Execute(u"INSERT INTO T (Id, Amount, Small, Flag, Code, Fixed) VALUES (?, ?, ?, ?, ?, ?)",
               {Variant(2), Variant(1.005), Variant(u"7"), Variant(0), Variant(u"xy  "), Variant(u"abcde")});
    EXPECT_EQ(row(2), u"1.01 7 NULL False xy  [abcde]");  // "xy " kept to the length, the blank beyond it cut
    // The expressions start from the stored values and their results are brought to the column
    // types: 1.01 / 3 is 0.3366..., kept as 0.34, and 7 + 1 gives 8.
    Db.Execute(u"UPDATE T SET Amount = Amount / 3, Small = Small + 1, Code = 'a' WHERE Id = 2");
    EXPECT_EQ(row(2), u"0.34 8 NULL False a [abcde]");

    // Statements that must fail, with the expected number and message. They cover literals,
    // parameters, an UPDATE whose sum is 255 + 250 = 505, and an INSERT from a SELECT whose 'abc'
    // + 'x' has four characters for varchar(3). Most inserts reuse Id 3, which works because none
    // of them may leave a row; one that did would make the next fail on the primary key instead.
    const struct {
        const char16_t* Sql;
        // Empty where the statement carries its values as literals.
        std::vector<Variant> Params;
        const char16_t* Error;
    } refused[] = {
        {u"INSERT INTO T (Id, Code) VALUES (3, 'abcd')", {}, u"8152 String or binary data would be truncated."},
        {u"INSERT INTO T (Id, Code) VALUES (3, ?)",
         {Variant(u"abcd")},
         u"8152 String or binary data would be truncated."},
        {u"INSERT INTO T (Id, Fixed) VALUES (3, 'abcdef')", {}, u"8152 String or binary data would be truncated."},
        {u"INSERT INTO T (Id, Small) VALUES (3, 300)",
         {},
         u"220 Arithmetic overflow error for data type tinyint, value = 300."},
        {u"INSERT INTO T (Id, Mid) VALUES (3, ?)",
         {Variant(40000)},
         u"220 Arithmetic overflow error for data type smallint, value = 40000."},
        {u"INSERT INTO T (Id, Amount) VALUES (3, 1000000)",
         {},
         u"8115 Arithmetic overflow error converting int to data type numeric."},
        {u"INSERT INTO T (Id, Small) VALUES (3, '7.5')",
         {},
         u"245 Conversion failed when converting the varchar value '7.5' to data type tinyint."},
        {u"INSERT INTO T (Id) VALUES (?)",
         {Variant(int64_t(3000000000))},
         u"8115 Arithmetic overflow error converting expression to data type int."},
        {u"UPDATE T SET Small = Small + 250 WHERE Id = 1",
         {},
         u"220 Arithmetic overflow error for data type tinyint, value = 505."},
        {u"INSERT INTO T (Id, Code) SELECT 3, Code + 'x' FROM T WHERE Id = 1",
         {},
         u"8152 String or binary data would be truncated."},
    };
    for (const auto& r : refused) {
        // Set again for each statement, so that one which succeeds is reported as "no error" and
        // not with the failure before it.
        String error = u"no error";
        // Caught here rather than through ErrorOf, which takes no parameters.
        try {
            Db.Execute(r.Sql, r.Params);
        } catch (const EDbError& e) {
            error = IntToStr(e.NativeCode) + u" " + e.Message();
        }
        EXPECT_EQ(error, r.Error) << U8(r.Sql);
    }
    // No refused insert with Id 3 left a row behind, and the next check shows that the refused
    // UPDATE left row 1 as it was.
    EXPECT_EQ(row(3), u"no row");
    EXPECT_EQ(row(1), u"2.35 255 -32768 True abc [ab   ]");
}

// Searching ignores letter case, accented letters included: 'ÜL' is found in 'Müller' and replaced
// by 'ul', giving 'Muller', and the rest keeps its case. An empty search text is never found, so
// replace returns its input and charindex gives 0. Positions count from 1 over the whole text,
// even with a start: 'b' in 'abcB' from 3 is at 4. A start of 0 searches from the beginning. The
// server's own spellings, CHARINDEX and REPLACE, must behave alike.
TEST_F(TypedValues, TextFunctionsFindInAnyLetterCase) {
    Check({
        {u"tsql_replace('aBcabc', 'b', 'x')", u"axcaxc"},
        {u"tsql_replace('Müller', 'ÜL', 'ul')", u"Muller"},
        {u"tsql_replace('abc', '', 'x')", u"abc"},
        {u"tsql_replace('a  b', ' ', '')", u"ab"},
        {u"tsql_replace(NULL, 'a', 'b')", u"NULL"},
        {u"tsql_charindex('B', 'abcb')", u"2"},
        {u"tsql_charindex('b', 'abcB', 3)", u"4"},
        {u"tsql_charindex('x', 'abc')", u"0"},
        {u"tsql_charindex('', 'abc')", u"0"},
        {u"tsql_charindex('a', 'abc', 0)", u"1"},
        {u"tsql_charindex(NULL, 'abc')", u"NULL"},
        {u"CHARINDEX('B', 'abcb', 3)", u"4"},
        {u"REPLACE('Abc', 'a', 'x')", u"xbc"},
    });
    // LIKE: the blanks that end the value need no match, those of the pattern do.
    Check({
        {u"CASE WHEN 'abc  ' LIKE 'abc' THEN 1 ELSE 0 END", u"1"},
        {u"CASE WHEN 'abc' LIKE 'abc  ' THEN 1 ELSE 0 END", u"0"},
        {u"CASE WHEN 'abc ' LIKE 'abc_' THEN 1 ELSE 0 END", u"1"},
        {u"CASE WHEN 'abc ' LIKE 'ab' THEN 1 ELSE 0 END", u"0"},
        {u"CASE WHEN 'ABC  ' LIKE '%b%c' THEN 1 ELSE 0 END", u"1"},
        {u"CASE WHEN ' ' LIKE '' THEN 1 ELSE 0 END", u"1"},
        {u"CASE WHEN 'a b' LIKE 'a' THEN 1 ELSE 0 END", u"0"},
    });
}

}  // namespace
