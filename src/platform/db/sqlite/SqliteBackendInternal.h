// The parts of the embedded database backend (SqliteBackend.h) shared by its units: the values
// between the library and SQLite (SqliteValues.cpp), the comparison rules (SqliteCollations.cpp),
// and what the running of statements (SqliteBackend.cpp) shares with the planning of a batch
// (SqliteBatchPlan.cpp) and the session's functions (SqliteSessionFunctions.cpp). Internal to the
// backend.
#pragma once

#include "platform/db/DbBackend.h"
#include "platform/db/sqlite/SqliteServerObjects.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"

#include <sqlite3.h>

#include <cstddef>

namespace SqliteBackendInternal {

// ---- values (SqliteValues.cpp) ---------------------------------------------------------------

// Binds V to the parameter Index of St; an SQLite result code. Raises for a value of a type the
// database cannot take.
int BindValue(sqlite3_stmt* St, int Index, const Variant& V);
// The text of a function's argument.
String ValueText16(sqlite3_value* V);
// A function's argument as a value of the library, and a value of the library as a function's result.
Variant ValueToVariant(sqlite3_value* V);
void ResultVariant(sqlite3_context* Ctx, const Variant& V);

// ---- comparison rules (SqliteCollations.cpp) -------------------------------------------------

// The collations TSQL (letter case does not count) and TSQL_BIN, on UTF-16 texts; trailing blanks
// do not count in either. A collation has no way to report an error to SQLite: these cannot fail.
int CompareTsql(void*, int Bytes1, const void* S1, int Bytes2, const void* S2) noexcept;
int CompareTsqlBinary(void*, int Bytes1, const void* S1, int Bytes2, const void* S2) noexcept;
// like(pattern, text[, escape]): T-SQL LIKE, in place of SQLite's.
void LikeFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv);

// ---- statements (SqliteBackend.cpp) ----------------------------------------------------------

// The error of a statement run with fewer values than it has parameters.
EDbError TooFewValues(int Markers, size_t Values);

// An SQLite statement finalised when it goes.
struct TStatement {
    sqlite3_stmt* St = nullptr;
    ~TStatement() { sqlite3_finalize(St); }
};

// The stand-in EXEC Name calls (a registered one first, then a system procedure), copied into Entry;
// raises for a procedure the database has no stand-in for.
const TSqliteProcedureEntry* FindProcedure(const String& Name, TSqliteProcedureEntry& Entry);

}  // namespace SqliteBackendInternal
