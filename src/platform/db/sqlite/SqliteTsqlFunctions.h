// The SQL functions of T-SQL that the embedded database serves in C++ on every session, beside the
// server variables and + of the backend itself: UPPER and LOWER on every letter (ICU, as the TSQL
// collation), the reading of date texts for CONVERT and CAST to a date (tsql_datetime) and for the
// values written into date-time columns (tsql_datetime_column), the conversion to bit (tsql_bit), the
// text of a value with or without a style (tsql_varchar), and the date parts (SqliteDateParts.h).
// Their names are the translator's (TsqlFunctions).
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>

struct sqlite3;
struct sqlite3_value;
struct sqlite3_context;

// Registers the functions on a session; an SQLite result code.
int RegisterSqliteTsqlFunctions(sqlite3* Db);

// A function's error worded as the server words it, with the server's error number (ServerErrors.h),
// which the backend gives the library as the error's native code (ServerErrorOfResult).
void ResultServerError(sqlite3_context* Ctx, const String& Message, int Number);
// The server's error number of an SQLite result code (with extended codes on) that a function raised
// through ResultServerError; 0 for any other code.
int ServerErrorOfResult(int Rc);

// A date text in the forms SQL Server reads ("yyyymmdd", "yyyymmdd hh:mi:ss:mmm", "yyyy-mm-dd
// hh:mi:ss.mmm", and for the styles 101 to 105 "mm/dd/yyyy", "yyyy.mm.dd", "dd/mm/yyyy" ...),
// as the database's date-time text "yyyy-mm-dd hh:nn:ss.zzz"; an empty text (or blanks) is
// 1900-01-01 00:00. Style -1 is the default forms. False when the text is no date of that style.
bool TryTsqlDateText(StringView Text, int Style, String& DbText);

inline constexpr int64_t TsqlMsPerDay = 86400000;

// A / B rounded down (B > 0): the day, hour ... of a time before 1899-12-30 too.
inline int64_t FloorDiv(int64_t A, int64_t B) {
    const int64_t q = A / B;
    return A % B != 0 && (A < 0) != (B < 0) ? q - 1 : q;
}

// A value as SQL Server converts it to datetime, in milliseconds since 1899-12-30 00:00: a text in
// the default forms of TryTsqlDateText, or a number of days since 1900-01-01 in datetime's years
// (1753 to 9999). False with the server's error text for any other value; NULL is the caller's.
bool TryTsqlDateValue(sqlite3_value* Value, int64_t& Ms, String& Error);
// Milliseconds since 1899-12-30 00:00 as the database's date-time text "yyyy-mm-dd hh:nn:ss.zzz".
String TsqlDateText(int64_t Ms);
