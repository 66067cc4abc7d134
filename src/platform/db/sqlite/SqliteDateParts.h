// DATEADD, DATEDIFF, DATEPART and DATENAME of T-SQL, which the embedded database serves in C++ on
// every session as tsql_dateadd(part, number, date), tsql_datediff(part, start, end),
// tsql_datepart(part, date) and tsql_datename(part, date) (the names of months and weekdays in
// us_english), the part by the full name the translator writes ('day', 'week' ...).
// Dates are read as SQL Server reads them there, as datetime2 (a text to the millisecond the
// database keeps, unrounded); DATEADD's sum is a datetime, rounded to 1/300 s; weeks start on Sunday and a Sunday is
// weekday 1, as on a server with DATEFIRST 7.
#pragma once

struct sqlite3;

// Registers the functions on a session; an SQLite result code.
int RegisterSqliteDateParts(sqlite3* Db);
