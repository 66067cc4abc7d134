// The SQL functions of T-SQL that the embedded database serves in C++ on every session, beside the
// server variables and + of the backend itself: UPPER and LOWER on every letter (ICU, as the TSQL
// collation), the reading of date texts for CONVERT and CAST to a date (tsql_datetime) and for the
// values written into date-time columns (tsql_datetime_column), the conversion to bit (tsql_bit), the
// text of a value with or without a style (tsql_varchar), and the date parts (SqliteDateParts.h).
// Their names are the translator's (TsqlFunctions). The functions are SqliteTsqlFunctions.cpp; the
// reading, rounding and writing of date-time texts below are SqliteDateTexts.cpp.
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;
struct sqlite3_context;

// Registers the functions on a session; an SQLite result code.
int RegisterSqliteTsqlFunctions(sqlite3* Db);
// The numeric functions that SQLite's own do not compute as the server does (SqliteNumericFunctions.cpp,
// registered by RegisterSqliteTsqlFunctions): tsql_round(x, length [, function], type), tsql_abs(x,
// type), tsql_sqrt, tsql_log(x [, base]), tsql_log10, tsql_asin, tsql_acos.
int RegisterSqliteNumericFunctions(sqlite3* Db);

// A date text in the forms SQL Server reads under us_english (DATEFORMAT mdy): "yyyymmdd", "yymmdd",
// "yyyy" alone, "yyyy-mm-dd", "mm/dd/yyyy", "mm-dd-yy", "mm.dd.yyyy" (a two-digit year is 1950 to
// 2049), a month by its name ("Jul  1 2023", "July 1, 2023", "1 Jul 2023", "01-Jul-2023"), each with
// a time "hh:mi[:ss[.fff | :mmm]]" and AM or PM after it (T before it for "yyyy-mm-dd"), or a time
// alone (of 1900-01-01); an empty text (or blanks) is 1900-01-01 00:00. The style decides the order
// of three numbers: dd/mm/yyyy for 3, 4, 5, 13 and 103 ... , yy.mm.dd for 2, 11 and 102, 111,
// mm/dd/yyyy for the others; -1 is the default forms. The value as the database's date-time text
// "yyyy-mm-dd hh:nn:ss.zzz", as read (neither rounded nor checked against a type's range); false
// when the text is no date.
bool TryTsqlDateText(StringView Text, int Style, String& DbText);

inline constexpr int64_t TsqlMsPerDay = 86400000;

// A / B rounded down (B > 0): the day, hour ... of a time before 1899-12-30 too.
inline int64_t FloorDiv(int64_t A, int64_t B) {
    const int64_t q = A / B;
    return A % B != 0 && (A < 0) != (B < 0) ? q - 1 : q;
}

// A value as SQL Server converts it to datetime, in milliseconds since 1899-12-30 00:00 rounded to
// 1/300 s: a text in the default forms of TryTsqlDateText, or a number of days since 1900-01-01, in
// datetime's years (1753 to 9999). False with the server's error text for any other value; NULL is
// the caller's.
bool TryTsqlDateValue(sqlite3_value* Value, int64_t& Ms, String& Error);
// Milliseconds since 1899-12-30 00:00 as the database's date-time text "yyyy-mm-dd hh:nn:ss.zzz".
String TsqlDateText(int64_t Ms);
// A date-time in the database's text "yyyy-mm-dd hh:nn:ss.zzz" as CONVERT to a text without a style
// writes it ("Jul  1 2023 10:00AM"), as tsql_varchar does; false for a text in another form.
bool TryTsqlDefaultStyleText(StringView DbText, String& Text);

// The date-time types of the server.
enum class TTsqlDateType { DateTime, SmallDateTime, Date, Time, DateTime2 };
// A type by its name as the server writes it ('datetime', 'smalldatetime', 'date', 'time',
// 'datetime2', a precision in parentheses allowed); false for any other name.
bool TsqlDateTypeOf(StringView Name, TTsqlDateType& Type);

// An error worded and numbered as the server's (ServerErrors.h).
struct TTsqlDateError {
    int Number = 0;
    String Message;
};

// Milliseconds since 1899-12-30 as the server stores them in Type: datetime to 1/300 s (.000, .003,
// .007; .999 is the next second), smalldatetime to the minute (29.998 s down, 29.999 up), date to
// the day, time to the time of 1900-01-01, datetime2 as they are (to the millisecond the database
// keeps). False with the server's out-of-range error when the value lies outside Type's range
// (datetime 1753-01-01 to 9999-12-31, smalldatetime 1900-01-01 to 2079-06-06).
bool TryTsqlRoundDate(int64_t& Ms, TTsqlDateType Type, TTsqlDateError& Error);
// A text read (TryTsqlDateText) and stored as Type (TryTsqlRoundDate): a text that is no date, or
// of more than three fraction digits for datetime and smalldatetime, is the server's error.
bool TryTsqlDateFromText(StringView Text, int Style, TTsqlDateType Type, int64_t& Ms, TTsqlDateError& Error);
// A number of days since 1900-01-01 (a fraction is the time) stored as Type; out of its range the
// server's arithmetic overflow.
bool TryTsqlDayNumber(double Days, TTsqlDateType Type, int64_t& Ms, TTsqlDateError& Error);
// The database's text of a value of Type: "yyyy-mm-dd" for a date, "hh:nn:ss.zzz" for a time,
// "yyyy-mm-dd hh:nn:ss.zzz" for the others.
String TsqlDateText(int64_t Ms, TTsqlDateType Type);
// The text CONVERT to a text type writes with a date style (0/100 "Jul  1 2023 10:00AM", 1/101
// "07/01/23" / "07/01/2023", ... 112 "20230701", 120 "2023-07-01 10:00:00", 126 without a
// millisecond part of zero ...); DateOnly for a value of type date, which has no time to write.
// False for a number that is no date style.
bool TryTsqlStyledDateText(int64_t Ms, int Style, bool DateOnly, String& Out);
// A text in a form the database writes a date-time value in ("yyyy-mm-dd hh:nn:ss.zzz", also with
// fewer time fields or T for the blank, "yyyy-mm-dd" alone: DateOnly, or a time alone) as
// milliseconds; false for any other text.
bool TsqlStoredDate(StringView Text, int64_t& Ms, bool& DateOnly);

// TryTsqlDateValue converting to Type, with the server's numbered error.
bool TryTsqlDateValue(sqlite3_value* Value, TTsqlDateType Type, int64_t& Ms, TTsqlDateError& Error);
