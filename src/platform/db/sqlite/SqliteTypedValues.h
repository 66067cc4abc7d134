// Values by their SQL Server types on the embedded database: the SQL functions that convert a value to a
// type as CAST and CONVERT do (tsql_cast), bring the result of arithmetic to its type (tsql_check,
// tsql_div, tsql_mod), and convert what is written into a column or variable by its type (tsql_store),
// and the text functions under the database's collation (tsql_replace, tsql_charindex). Their names are
// the translator's (TsqlFunctions); the types are the server's names in lower case ("int",
// "decimal(8,2)", "varchar(40)" ...), '' for a value whose type is not known (a bound parameter: the
// SQLite value's own type decides).
#pragma once

#include "platform/rtl/String.h"

struct sqlite3;
struct sqlite3_context;

// Registers the functions on a session; an SQLite result code.
int RegisterSqliteTypedValues(sqlite3* Db);

// A function's error worded as the server words it, with the server's error number (ServerErrors.h),
// which the backend gives the library as the error's native code (ServerErrorOfResult).
void ResultServerError(sqlite3_context* Ctx, const String& Message, int Number);
// The server's error number of an SQLite result code (with extended codes on) that a function raised
// through ResultServerError; 0 for any other code.
int ServerErrorOfResult(int Rc);
