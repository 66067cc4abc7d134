// The boundary between SQLite's C code and the backend's callbacks (SQL functions, collations,
// virtual tables). A C++ exception must never unwind through SQLite: it would leave the statement,
// its locks and its memory half done. Every callback the backend registers catches everything at its
// boundary and hands the error to SQLite as an SQLite error, with its text and its number kept, so
// that the backend raises it again when the statement fails (TSqliteBackend::Fail): an EDbError keeps
// its native code (a server number travels as SQLITE_ERROR with the number in the extended bits, as
// ResultServerError writes it; an SQLite code stays itself), any other exception is SQLITE_ERROR with
// its message, and a failed allocation is SQLITE_NOMEM.
#pragma once

#include "platform/rtl/String.h"

#include <string>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;
struct sqlite3_vtab;

using TSqliteFunctionCall = void (*)(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv);

// The exception being handled, as SQLite is to report it.
struct TSqliteCallbackError {
    int Code;             // an SQLite result code, extended
    std::string Message;  // UTF-8
};
TSqliteCallbackError CurrentCallbackError() noexcept;

// The result code that carries an error of native code Native (an SQLite code or the server's number).
int SqliteCodeOfNative(int Native);

// The exception being handled as the error of the function call Ctx.
void ResultCurrentException(sqlite3_context* Ctx) noexcept;
// The exception being handled as the error of a virtual table's method: its text in the table's
// message, its code returned.
int VtabCurrentException(sqlite3_vtab* Table) noexcept;

// Registers the SQL function Name (UTF-8) as sqlite3_create_function_v2 does, with Call run inside the
// boundary; an SQLite result code. Call reads Data through SqliteFunctionData, not sqlite3_user_data.
// Destroy, when given, frees Data with the function (also when registering fails).
int CreateSqliteFunction(sqlite3* Db, const char* Name, int Args, int Flags, void* Data, TSqliteFunctionCall Call,
                         void (*Destroy)(void*) = nullptr);
// The data a function was registered with through CreateSqliteFunction.
void* SqliteFunctionData(sqlite3_context* Ctx);

using TSqliteCollation = int (*)(void* Data, int Bytes1, const void* S1, int Bytes2, const void* S2);

// A collation has no way to report an error: where Compare fails (memory runs out while it folds or
// weighs the texts) the texts compare by their bytes, the shorter first where one begins the other.
int CompareBytes(int Bytes1, const void* S1, int Bytes2, const void* S2) noexcept;
template <TSqliteCollation Compare>
int GuardedCollation(void* Data, int Bytes1, const void* S1, int Bytes2, const void* S2) noexcept {
    try {
        return Compare(Data, Bytes1, S1, Bytes2, S2);
    } catch (...) {
        return CompareBytes(Bytes1, S1, Bytes2, S2);
    }
}
