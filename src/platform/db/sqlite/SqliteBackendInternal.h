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
#include <cstdint>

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

// The collation TSQL_BIN, on UTF-16 texts: every character counts, trailing blanks do not.
int CompareTsqlBinary(void*, int Bytes1, const void* S1, int Bytes2, const void* S2);
// like(pattern, text[, escape]): T-SQL LIKE, in place of SQLite's.
void LikeFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv);

// ---- the order of texts (SqliteTextOrder.cpp) ------------------------------------------------

// The collations TSQL (varchar's order) and TSQL_N (nvarchar's), on UTF-8 texts: the hotel
// database's dictionary order, letter case and trailing blanks not counted.
int CompareVarcharText(void*, int Bytes1, const void* S1, int Bytes2, const void* S2);
int CompareNationalText(void*, int Bytes1, const void* S1, int Bytes2, const void* S2);
// Two characters in the order of varchar or of nvarchar (National): <0, 0 (equal under the
// collation) or >0. LIKE's classes and ranges match by it.
int CompareTextCharacters(char32_t A, char32_t B, bool National);
// The version of the two orders, as a database records the order its indexes were built in.
int TextOrderVersion();
// Builds the indexes of the database's texts again when they were built in another order, and
// records this build's; an SQLite result code, with the database's message in Message on failure.
int SettleTextOrder(sqlite3* Db, String& Message);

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
