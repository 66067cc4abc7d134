// The values of the embedded database's result columns: the field type of each column, its values as
// Variants of that type, and the texts the database keeps dates in ("yyyy-mm-dd hh:nn:ss.zzz").
#pragma once

#include "platform/db/DbBackend.h"
#include "platform/db/sqlite/TsqlTranslator.h"

struct sqlite3;
struct sqlite3_stmt;

// A UTF-16 text as SQLite hands it out (Bytes long; none for a null pointer).
String FromSqlite16(const void* Text, int Bytes);

// A date as the database stores it, rounded to the millisecond; raises for a value outside the calendar.
String DateTimeToDbText(TDateTime V);

// The columns of a statement's result. The type comes from the declared type of a table column;
// an expression's from its value in the row the statement stands on (HaveRow), else it is a text.
std::vector<TDbColumn> DescribeSqliteColumns(sqlite3_stmt* St, bool HaveRow);

// The value of a column of the row the statement stands on, as a field of Type holds it (Null for
// NULL), written over Into; a text takes the room of the text Into held.
void ReadSqliteValue(sqlite3_stmt* St, int Col, TFieldType Type, Variant& Into);

// The columns of a table of the database with their declared types, in their order; none for a
// table it does not hold (the translator's TTsqlTableColumns).
std::vector<TTsqlColumn> SqliteTableColumns(sqlite3* Db, const String& Table);
