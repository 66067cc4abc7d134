// The functions of the translator's table on a real embedded database, against the server's answers:
// a table of statements per kind of function, each answered with the first row's values (joined by
// "|") or the server's error number and the start of its message. CAST(... AS varchar) shows a
// result's type as the server writes its values (a decimal's places, an integer without any).
#include "common/TempFolder.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/db/sqlite/SqliteColumns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace function_table {

struct TCase {
    const char16_t* Sql;
    const char16_t* Answer;  // "a|b" for the first row, "error N: message start" for an error
};

class TsqlFunctionTable : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        static int n = 0;
        Db.Open({{u"Database", Root() + u"/functions-" + IntToStr(++n) + u".db"}, {u"Create", u"1"}});
        Db.Execute(u"CREATE TABLE Numbers (Id int NOT NULL PRIMARY KEY, N int NULL, Amount decimal(8,2) NULL, "
                   u"Price money NULL, F float NULL, Label varchar(20) NULL)");
        Db.Execute(u"INSERT INTO Numbers (Id, N, Amount, Price, F, Label) VALUES "
                   u"(1, -2147483648, 12.55, 3.5, 2.5, 'x'), (2, 7, -1.25, -2.125, -0.5, NULL)");
    }
    void TearDown() override {
        Db.Close();
        TempFolderTest::TearDown();
    }

    void Check(const std::vector<TCase>& Cases) {
        for (const TCase& c : Cases) EXPECT_EQ(Answer(c.Sql), String(c.Answer)) << U8(c.Sql);
    }

private:
    String Answer(const String& Sql) {
        try {
            const TDbResult r = Db.Execute(Sql);
            if (r.Sets.empty() || r.Sets.back().Rows.empty()) return u"no rows";
            String out;
            const TDbRow& row = r.Sets.back().Rows[0];
            for (size_t i = 0; i < row.size(); ++i) {
                out += i ? u"|" : u"";
                if (row[i].IsNull()) {
                    out += u"NULL";
                } else if (row[i].VarType() == varDouble) {
                    char buffer[40];
                    std::snprintf(buffer, sizeof buffer, "%.15g", row[i].AsDouble());
                    out += Utf8ToString(buffer);
                } else if (row[i].VarType() == varDate) {
                    // as the database keeps it, a date without its midnight
                    String text = DateTimeToDbText(row[i].AsDateTime());
                    if (text.size() > 10 && text.substr(10) == u" 00:00:00.000") text.resize(10);
                    out += text;
                } else {
                    out += row[i].AsString();
                }
            }
            return out;
        } catch (const EDbError& e) {
            String message = e.Message();
            return u"error " + IntToStr(e.NativeCode) + u": " + message;
        }
    }

    TSqliteBackend Db;
};

// CEILING, FLOOR, ROUND, SIGN and ABS keep the type of their argument (ROUND widens the small
// integers to int), ROUND rounds left of the point for a negative length and cuts with a third
// argument other than 0, and a result beyond the type's precision or range is the server's overflow.
TEST_F(TsqlFunctionTable, NumericFunctionsKeepTheirArgumentsType) {
    Check({
        {u"SELECT CAST(CEILING(2.25) AS varchar(10))", u"3"},
        {u"SELECT CAST(FLOOR(-2.25) AS varchar(10))", u"-3"},
        {u"SELECT CAST(CEILING(Amount) AS varchar(10)), CAST(FLOOR(Amount) AS varchar(10)) FROM Numbers WHERE Id = 2",
         u"-1|-2"},
        {u"SELECT CAST(CEILING(Price) AS varchar(10)) FROM Numbers WHERE Id = 1", u"4.00"},
        {u"SELECT CEILING(7), FLOOR(N) FROM Numbers WHERE Id = 2", u"7|7"},
        {u"SELECT CAST(ROUND(1234.5, -2) AS varchar(10))", u"1200.0"},
        {u"SELECT CAST(ROUND(748.58, -1) AS varchar(10)), CAST(ROUND(748.58, -2) AS varchar(10))", u"750.00|700.00"},
        {u"SELECT CAST(ROUND(748.58, -4) AS varchar(10))", u"0.00"},
        {u"SELECT ROUND(748.58, -3)",
         u"error 8115: Arithmetic overflow error converting expression to data type numeric."},
        {u"SELECT CAST(ROUND(CAST(748.58 AS decimal(6,2)), -3) AS varchar(10))", u"1000.00"},
        {u"SELECT CAST(ROUND(123.4545, 2) AS varchar(10)), CAST(ROUND(123.9995, 3) AS varchar(10))",
         u"123.4500|124.0000"},
        {u"SELECT CAST(ROUND(150.75, 0) AS varchar(10)), CAST(ROUND(150.75, 0, 1) AS varchar(10))", u"151.00|150.00"},
        {u"SELECT CAST(ROUND(-150.75, 0, 1) AS varchar(10)), CAST(ROUND(-150.75, 1) AS varchar(10))",
         u"-150.00|-150.80"},
        {u"SELECT CAST(ROUND(Amount, 1) AS varchar(10)), CAST(ROUND(Price, 1) AS varchar(10)) FROM Numbers WHERE Id = 1",
         u"12.60|3.50"},
        {u"SELECT ROUND(N, -1), ROUND(17, -1), ROUND(15, -1, 1) FROM Numbers WHERE Id = 2", u"10|20|10"},
        {u"SELECT ROUND(2147483647, -1)",
         u"error 8115: Arithmetic overflow error converting expression to data type int."},
        {u"SELECT ROUND(F, 0), ROUND(CAST(-2.5 AS float), 0), ROUND(CAST(2.77 AS float), 1, 1) FROM Numbers "
         u"WHERE Id = 1",
         u"3|-3|2.7"},
        {u"SELECT ROUND(NULL, 1), ROUND(Amount, NULL) FROM Numbers WHERE Id = 1", u"NULL|NULL"},
        {u"SELECT CAST(SIGN(-2.50) AS varchar(10)), SIGN(-7), SIGN(0), SIGN(F) FROM Numbers WHERE Id = 2",
         u"-1.00|-1|0|-1"},
        {u"SELECT CAST(SIGN(Price) AS varchar(10)) FROM Numbers WHERE Id = 2", u"-1.00"},
        {u"SELECT ABS(-5), CAST(ABS(Amount) AS varchar(10)), ABS(F) FROM Numbers WHERE Id = 2", u"5|1.25|0.5"},
        {u"SELECT ABS(N) FROM Numbers WHERE Id = 1",
         u"error 8115: Arithmetic overflow error converting expression to data type int."},
        {u"SELECT ABS(CAST(N AS bigint)) FROM Numbers WHERE Id = 1", u"2147483648"},
    });
}

// LOG is the natural logarithm, with the base second; SQRT, LOG, LOG10, ASIN and ACOS of a value
// outside their domain are the server's error, not NULL.
TEST_F(TsqlFunctionTable, LogarithmsAndRootsByTheServersRules) {
    Check({
        {u"SELECT LOG(100)", u"4.60517018598809"},
        {u"SELECT LOG(81, 3), LOG(8, 2), LOG10(1000)", u"4|3|3"},
        {u"SELECT SQRT(16), SQRT(F) FROM Numbers WHERE Id = 1", u"4|1.58113883008419"},
        {u"SELECT SQRT(-1)", u"error 3623: An invalid floating point operation occurred."},
        {u"SELECT SQRT(F) FROM Numbers WHERE Id = 2", u"error 3623: An invalid floating point operation occurred."},
        {u"SELECT LOG(0)", u"error 3623: An invalid floating point operation occurred."},
        {u"SELECT LOG(8, 1)", u"error 3623: An invalid floating point operation occurred."},
        {u"SELECT LOG(8, -2)", u"error 3623: An invalid floating point operation occurred."},
        {u"SELECT LOG10(-1)", u"error 3623: An invalid floating point operation occurred."},
        {u"SELECT ASIN(2)", u"error 3623: An invalid floating point operation occurred."},
        {u"SELECT ACOS(1), LOG(NULL), SQRT(NULL)", u"0|NULL|NULL"},
    });
}

// EOMONTH: the last day of the month of a date-time, a text read as one, as a date.
TEST_F(TsqlFunctionTable, EndOfMonthIsTheMonthsLastDay) {
    Check({
        {u"SELECT EOMONTH('20240215'), EOMONTH('2023-12-31 23:59'), EOMONTH(CAST('20230131' AS datetime))",
         u"2024-02-29|2023-12-31|2023-01-31"},
        {u"SELECT EOMONTH(NULL)", u"NULL"},
        {u"SELECT DATEDIFF(day, '20230401', EOMONTH('20230410'))", u"29"},
    });
}

// FORMAT's .NET format strings are refused by name, never answered with the value as it is.
TEST_F(TsqlFunctionTable, FormatIsRefusedByName) {
    Check({
        {u"SELECT FORMAT(1234.5, 'N2')", u"error 0: The embedded database does not support FORMAT."},
        {u"SELECT FORMAT(Amount, 'C', 'en-US') FROM Numbers",
         u"error 0: The embedded database does not support FORMAT."},
    });
}

// A table whose name is a function's keeps its name where its columns follow it.
TEST_F(TsqlFunctionTable, ATableNamedAsAFunctionIsNoCall) {
    Check({
        {u"CREATE TABLE Log (Id int NOT NULL PRIMARY KEY, Day int NULL)", u"no rows"},
        {u"INSERT INTO Log (Id, Day) VALUES (1, 2)", u"no rows"},
        {u"CREATE TABLE Sign (Id int NOT NULL PRIMARY KEY, LogId int NULL REFERENCES Log (Id))", u"no rows"},
        {u"CREATE INDEX IX_Log ON Log (Day)", u"no rows"},
        {u"SELECT Log.Day, LOG(Log.Day, 2) FROM Log", u"2|1"},
    });
}

}  // namespace function_table
