// The boundary of the backend's callbacks (see SqliteCallbacks.h).
#include "platform/db/sqlite/SqliteCallbacks.h"

#include "platform/db/DbBackend.h"

#include <sqlite3.h>

#include <cstring>
#include <exception>
#include <new>

namespace {

// What CreateSqliteFunction registers: the call and its own data.
struct TGuardedFunction {
    TSqliteFunctionCall Call;
    void* Data;
    void (*Destroy)(void*);
    ~TGuardedFunction() {
        if (Destroy) Destroy(Data);
    }
};

void CallGuarded(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) noexcept {
    try {
        static_cast<const TGuardedFunction*>(sqlite3_user_data(Ctx))->Call(Ctx, Argc, Argv);
    } catch (...) {
        ResultCurrentException(Ctx);
    }
}

// An SQLite code: a primary code (below 256) or one of its extended codes, whose extension is small.
// A server number travels above them (SqliteTypedValues.h: ServerErrorOfResult).
bool IsSqliteCode(int Code) {
    const int primary = Code & 0xFF;
    return Code > 0 &&
           ((primary >= SQLITE_ERROR && primary <= SQLITE_WARNING) || Code == SQLITE_ROW || Code == SQLITE_DONE) &&
           (Code >> 8) < 100;
}

}  // namespace

int SqliteCodeOfNative(int Native) {
    if (IsSqliteCode(Native)) return Native;
    // Below 100 the backend could not tell the number from SQLite's extended codes of SQLITE_ERROR.
    if (Native < 100 || Native >= (1 << 22)) return SQLITE_ERROR;
    return SQLITE_ERROR | (Native << 8);
}

TSqliteCallbackError CurrentCallbackError() noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            return {SQLITE_NOMEM, "out of memory"};
        } catch (const EDbError& e) {
            return {SqliteCodeOfNative(e.NativeCode), U8(e.Message())};
        } catch (const Exception& e) {
            return {SQLITE_ERROR, U8(e.Message())};
        } catch (const std::exception& e) {
            return {SQLITE_ERROR, e.what()};
        } catch (...) {
            return {SQLITE_ERROR, "Unknown exception"};
        }
    } catch (...) {  // the message itself could not be made
        return {SQLITE_NOMEM, std::string()};
    }
}

void ResultCurrentException(sqlite3_context* Ctx) noexcept {
    const TSqliteCallbackError e = CurrentCallbackError();
    if ((e.Code & 0xFF) == SQLITE_NOMEM) return sqlite3_result_error_nomem(Ctx);
    sqlite3_result_error(Ctx, e.Message.c_str(), static_cast<int>(e.Message.size()));
    sqlite3_result_error_code(Ctx, e.Code);
}

int VtabCurrentException(sqlite3_vtab* Table) noexcept {
    const TSqliteCallbackError e = CurrentCallbackError();
    if ((e.Code & 0xFF) == SQLITE_NOMEM) return SQLITE_NOMEM;
    sqlite3_free(Table->zErrMsg);
    Table->zErrMsg = sqlite3_mprintf("%s", e.Message.c_str());
    return e.Code;
}

int CreateSqliteFunction(sqlite3* Db, const char* Name, int Args, int Flags, void* Data, TSqliteFunctionCall Call,
                         void (*Destroy)(void*)) {
    auto* guarded = new (std::nothrow) TGuardedFunction{Call, Data, Destroy};
    if (!guarded) {
        if (Destroy) Destroy(Data);
        return SQLITE_NOMEM;
    }
    // SQLite frees the data with the function, also when registering fails.
    return sqlite3_create_function_v2(Db, Name, Args, Flags, guarded, CallGuarded, nullptr, nullptr,
                                      [](void* p) { delete static_cast<TGuardedFunction*>(p); });
}

int CompareBytes(int Bytes1, const void* S1, int Bytes2, const void* S2) noexcept {
    const int common = Bytes1 < Bytes2 ? Bytes1 : Bytes2;
    const int r = common > 0 ? std::memcmp(S1, S2, static_cast<size_t>(common)) : 0;
    return r != 0 ? (r < 0 ? -1 : 1) : Bytes1 < Bytes2 ? -1 : Bytes1 > Bytes2 ? 1 : 0;
}

void* SqliteFunctionData(sqlite3_context* Ctx) {
    return static_cast<const TGuardedFunction*>(sqlite3_user_data(Ctx))->Data;
}
