// The SQL functions of T-SQL that the embedded database serves in C++ on every session, beside the
// server variables and + of the backend itself: UPPER and LOWER on every letter (ICU, as the TSQL
// collation), the reading of date texts for CONVERT and CAST to a date (tsql_datetime), the
// conversion to bit (tsql_bit) and the text of a value without a style (tsql_varchar). Their names are the translator's (TsqlFunctions).
#pragma once

#include "platform/rtl/String.h"

struct sqlite3;

// Registers the functions on a session; an SQLite result code.
int RegisterSqliteTsqlFunctions(sqlite3* Db);

// A date text in the forms SQL Server reads ("yyyymmdd", "yyyymmdd hh:mi:ss:mmm", "yyyy-mm-dd
// hh:mi:ss.mmm", and for the styles 101 to 105 "mm/dd/yyyy", "yyyy.mm.dd", "dd/mm/yyyy" ...),
// as the database's date-time text "yyyy-mm-dd hh:nn:ss.zzz". Style -1 is the default forms.
// False when the text is no date of that style.
bool TryTsqlDateText(StringView Text, int Style, String& DbText);
