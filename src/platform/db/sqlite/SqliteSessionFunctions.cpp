// What each session of the embedded database installs on its connection (TSqliteBackend::
// RegisterFunctions), and the SQL functions that read the session itself: the server variables,
// T-SQL's + and the registered stand-in functions; and the identity values the session's inserts
// leave, kept as the server keeps them (by the statement, never given twice, a rollback aside).
#include "platform/db/sqlite/SqliteBackend.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteBackendInternal.h"
#include "platform/db/sqlite/SqliteCallbacks.h"
#include "platform/db/sqlite/SqliteCatalogViews.h"
#include "platform/db/sqlite/SqliteSchemaCatalog.h"
#include "platform/db/sqlite/SqliteServerObjects.h"
#include "platform/db/sqlite/SqliteTsqlFunctions.h"
#include "platform/db/sqlite/SqliteTypedValues.h"
#include "platform/db/sqlite/TsqlTranslator.h"

#include <string>

using namespace SqliteBackendInternal;

namespace {

// ---- server variables and T-SQL + ------------------------------------------------------------

TSqliteBackend& Session(sqlite3_context* Ctx) { return *static_cast<TSqliteBackend*>(SqliteFunctionData(Ctx)); }

void SpidFunction(sqlite3_context* Ctx, int, sqlite3_value**) { sqlite3_result_int64(Ctx, Session(Ctx).SessionId()); }
void TranCountFunction(sqlite3_context* Ctx, int, sqlite3_value**) {
    sqlite3_result_int(Ctx, Session(Ctx).TranCount());
}
void XactStateFunction(sqlite3_context* Ctx, int, sqlite3_value**) {
    sqlite3_result_int(Ctx, Session(Ctx).XactState());
}
void RowCountFunction(sqlite3_context* Ctx, int, sqlite3_value**) {
    sqlite3_result_int64(Ctx, Session(Ctx).LastRowCount());
}
void ErrorFunction(sqlite3_context* Ctx, int, sqlite3_value**) { sqlite3_result_int(Ctx, Session(Ctx).LastError()); }
void ResultIdentity(sqlite3_context* Ctx, const std::optional<int64_t>& Id) {
    if (!Id) return sqlite3_result_null(Ctx);
    sqlite3_result_int64(Ctx, *Id);
}
void IdentityFunction(sqlite3_context* Ctx, int, sqlite3_value**) { ResultIdentity(Ctx, Session(Ctx).LastIdentity()); }
void ScopeIdentityFunction(sqlite3_context* Ctx, int, sqlite3_value**) {
    ResultIdentity(Ctx, Session(Ctx).ScopeIdentity());
}
void VersionFunction(sqlite3_context* Ctx, int, sqlite3_value**) {
    const std::string v = std::string("Velmora embedded database on SQLite ") + sqlite3_libversion();
    sqlite3_result_text(Ctx, v.c_str(), -1, SQLITE_TRANSIENT);
}

bool TryNumber(sqlite3_value* V, double& D, bool& IsInt, int64_t& I) {
    const int type = sqlite3_value_numeric_type(V);
    if (type == SQLITE_INTEGER) {
        IsInt = true;
        I = sqlite3_value_int64(V);
        D = static_cast<double>(I);
        return true;
    }
    if (type == SQLITE_FLOAT) {
        IsInt = false;
        D = sqlite3_value_double(V);
        return true;
    }
    return false;
}

// SQL Server's +: Null gives Null, two texts are joined, anything else is added as numbers (a text
// that is no number fails as on the server).
void PlusFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    const int ta = sqlite3_value_type(Argv[0]), tb = sqlite3_value_type(Argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(Ctx);
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        String s = ValueText16(Argv[0]) + ValueText16(Argv[1]);
        return sqlite3_result_text16(Ctx, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
    }
    double da, db;
    bool ia, ib;
    int64_t xa = 0, xb = 0;
    for (int k = 0; k < 2; ++k) {
        const bool ok = k == 0 ? TryNumber(Argv[0], da, ia, xa) : TryNumber(Argv[1], db, ib, xb);
        if (!ok) {
            return ResultServerError(Ctx,
                                     u"Conversion failed when converting the varchar value '" + ValueText16(Argv[k]) +
                                         u"' to data type int.",
                                     ServerError::TextConversion);
        }
    }
    // Beyond 64 bits the sum is a double, as SQLite's own +, which tsql_check refuses for an integer type.
    int64_t sum = 0;
    if (ia && ib && !__builtin_add_overflow(xa, xb, &sum)) return sqlite3_result_int64(Ctx, sum);
    sqlite3_result_double(Ctx, da + db);
}

// ---- the values a statement sets ----------------------------------------------------------------

// Each row a statement inserts, SQLite's own tables' aside: the last of a run into one table is kept.
void InsertHook(void* Rows, int Op, const char*, const char* Table, sqlite3_int64 RowId) {
    if (Op != SQLITE_INSERT) return;
    auto& rows = *static_cast<std::vector<std::pair<std::string, int64_t>>*>(Rows);
    if (!rows.empty() && rows.back().first == Table) rows.back().second = RowId;
    else rows.emplace_back(Table, RowId);
}

// Whether the SQLite statement is an INSERT (its first word; a WITH before it is read by the rows).
bool IsInsert(const char* Sql) {
    while (*Sql == ' ' || *Sql == '\t' || *Sql == '\r' || *Sql == '\n') ++Sql;
    return sqlite3_strnicmp(Sql, "INSERT", 6) == 0 || sqlite3_strnicmp(Sql, "REPLACE", 7) == 0;
}

// The tables with an identity column (SQLite's AUTOINCREMENT) among Tables: those sqlite_sequence
// counts for, as an insert into one always leaves it a row.
bool HasIdentity(sqlite3* Db, const std::string& Table) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Db, "SELECT 1 FROM sqlite_sequence WHERE name = ?1", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;  // no table of the database has one
    }
    sqlite3_bind_text(st, 1, Table.c_str(), -1, SQLITE_STATIC);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

// A stand-in function as one session holds it: its own copy, so the registry may change meanwhile.
struct TStandInBinding {
    TSqliteBackend* Session;
    TSqliteSessionFunction Function;
};

// What the stand-in raises becomes the statement's error with its text and number (SqliteCallbacks.h).
void StandInFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
    const auto* binding = static_cast<const TStandInBinding*>(SqliteFunctionData(Ctx));
    std::vector<Variant> args;
    for (int i = 0; i < Argc; ++i) args.push_back(ValueToVariant(Argv[i]));
    ResultVariant(Ctx, binding->Function(*binding->Session, args));
}

}  // namespace

void TSqliteBackend::RegisterFunctions() {
    struct Fn {
        const char16_t* Name;
        int Args;
        void (*Call)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {TsqlFunctions::Spid, 0, SpidFunction},           {TsqlFunctions::TranCount, 0, TranCountFunction},
        {TsqlFunctions::Identity, 0, IdentityFunction},   {TsqlFunctions::RowCount, 0, RowCountFunction},
        {TsqlFunctions::Error, 0, ErrorFunction},         {TsqlFunctions::Version, 0, VersionFunction},
        {TsqlFunctions::XactState, 0, XactStateFunction}, {TsqlFunctions::Plus, 2, PlusFunction},
        {u"scope_identity", 0, ScopeIdentityFunction}};
    for (const auto& f : fns) {
        // + depends on its values alone, so that a computed column may use it.
        const int flags = SQLITE_UTF8 | (f.Call == PlusFunction ? SQLITE_DETERMINISTIC : 0);
        const int rc = CreateSqliteFunction(FDb, U8(f.Name).c_str(), f.Args, flags, this, f.Call);
        if (rc != SQLITE_OK) Fail(rc);
    }
    // like: varchar's rule; tsql_nlike (any user data marks it): national texts'.
    static int national = 1;
    for (int args : {2, 3}) {
        int rc = CreateSqliteFunction(FDb, "like", args, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, LikeFunction);
        if (rc != SQLITE_OK) Fail(rc);
        rc = CreateSqliteFunction(FDb, U8(TsqlFunctions::NationalLike).c_str(), args,
                                  SQLITE_UTF16 | SQLITE_DETERMINISTIC, &national, LikeFunction);
        if (rc != SQLITE_OK) Fail(rc);
    }
    // The database keeps its texts in UTF-8: the orders take them as they are, unconverted.
    int rc = sqlite3_create_collation(FDb, U8(TsqlCollation).c_str(), SQLITE_UTF8, nullptr,
                                      GuardedCollation<CompareVarcharText>);
    if (rc != SQLITE_OK) Fail(rc);
    rc = sqlite3_create_collation(FDb, U8(TsqlNationalCollation).c_str(), SQLITE_UTF8, nullptr,
                                  GuardedCollation<CompareNationalText>);
    if (rc != SQLITE_OK) Fail(rc);
    rc = sqlite3_create_collation(FDb, U8(TsqlBinaryCollation).c_str(), SQLITE_UTF16, nullptr,
                                  GuardedCollation<CompareTsqlBinary>);
    if (rc != SQLITE_OK) Fail(rc);
    rc = RegisterSqliteTsqlFunctions(FDb);
    if (rc != SQLITE_OK) Fail(rc);
    rc = RegisterSqliteTypedValues(FDb);
    if (rc != SQLITE_OK) Fail(rc);
    rc = RegisterSqliteSchemaFunctions(FDb);
    if (rc != SQLITE_OK) Fail(rc);
    for (const auto& f : SqliteFunctions()) {
        auto* binding = new TStandInBinding{this, f.Function};
        rc = CreateSqliteFunction(FDb, U8(f.Name).c_str(), f.ArgCount, SQLITE_UTF8, binding, StandInFunction,
                                  [](void* p) { delete static_cast<TStandInBinding*>(p); });
        if (rc != SQLITE_OK) Fail(rc);
    }
    sqlite3_update_hook(FDb, InsertHook, &FInserted);
    rc = RegisterSqliteCatalogTables(FDb);
    if (rc != SQLITE_OK) Fail(rc);
    Exec(SqliteCatalogViewsSql());
}

// ---- the values a statement sets (see TSqliteBackend::BeginValues) -----------------------------

void TSqliteBackend::BeginValues() { FInserted.clear(); }

// An INSERT sets the identity values to the last it gave to a table with an identity column, or to
// none; a statement of another kind that inserted rows nowhere leaves them.
void TSqliteBackend::EndValues(sqlite3_stmt* St) {
    const bool insert = IsInsert(sqlite3_sql(St));
    if (!insert && FInserted.empty()) return;
    std::optional<int64_t> id;
    for (auto it = FInserted.rbegin(); it != FInserted.rend() && !id; ++it)
        if (HasIdentity(FDb, it->first)) id = it->second;
    FInserted.clear();
    if (!insert && !id) return;
    FIdentity = id;
    FScopeIdentity = id;
}

std::vector<std::pair<String, int64_t>> TSqliteBackend::IdentitySeeds() {
    std::vector<std::pair<String, int64_t>> seeds;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(FDb, "SELECT name, seq FROM sqlite_sequence", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            seeds.emplace_back(Utf8ToString(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                               sqlite3_column_int64(st, 1));
    sqlite3_finalize(st);
    return seeds;
}

// As the server's identity values, which are never given twice: a table that still exists counts
// on from the highest value its inserts took, rolled back or not. A failure leaves the rollback done.
void TSqliteBackend::KeepIdentitySeeds(const std::vector<std::pair<String, int64_t>>& Seeds) {
    if (Seeds.empty()) return;
    const char* sql =
        "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE EXISTS (SELECT 1 FROM sqlite_master "
        "WHERE type = 'table' AND name = ?1) AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?1);"
        "UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2";
    for (const auto& seed : Seeds) {
        const std::string name = U8(seed.first);
        for (const char* next = sql; next && *next;) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(FDb, next, -1, &st, &next) != SQLITE_OK) {
                sqlite3_finalize(st);
                return;
            }
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(st, 2, seed.second);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
    }
}
