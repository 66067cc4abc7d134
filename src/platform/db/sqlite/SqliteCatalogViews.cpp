// The catalogue views of the embedded database (see SqliteCatalogViews.h). The registry of stand-ins
// lives in C++, so it reaches SQL through two eponymous virtual tables that copy it when a query
// starts scanning them; the rest is plain SQL over the schema table and pragma_table_info.
#include "platform/db/sqlite/SqliteCatalogViews.h"

#include "platform/db/sqlite/SqliteServerObjects.h"

#include <sqlite3.h>

#include <cstdint>
#include <new>
#include <variant>
#include <vector>

namespace {

constexpr int64_t FirstProcedureId = 1000000001;
constexpr int64_t FirstFunctionId = 1500000001;

using TCell = std::variant<int64_t, String>;
using TRow = std::vector<TCell>;
using TRowSource = std::vector<TRow> (*)();

// tsql_server_objects: one row per procedure and per function name.
std::vector<TRow> ServerObjectRows() {
    std::vector<TRow> rows;
    const auto& procs = SqliteProcedures();
    for (size_t i = 0; i < procs.size(); ++i)
        rows.push_back({FirstProcedureId + static_cast<int64_t>(i), procs[i].Name, String(u"P")});
    const auto& fns = SqliteFunctions();
    for (size_t i = 0; i < fns.size(); ++i) {
        bool seen = false;  // a function registered for several argument counts is one object
        for (size_t j = 0; j < i; ++j) seen = seen || SameText(fns[j].Name, fns[i].Name);
        if (!seen) rows.push_back({FirstFunctionId + static_cast<int64_t>(i), fns[i].Name, String(u"FN")});
    }
    return rows;
}

// tsql_server_object_params: one row per parameter of a procedure, numbered from 1.
std::vector<TRow> ServerObjectParamRows() {
    std::vector<TRow> rows;
    const auto& procs = SqliteProcedures();
    for (size_t i = 0; i < procs.size(); ++i)
        for (size_t k = 0; k < procs[i].Params.size(); ++k)
            rows.push_back({FirstProcedureId + static_cast<int64_t>(i), procs[i].Params[k].Name, static_cast<int64_t>(k + 1)});
    return rows;
}

// ---- a read-only virtual table over a row source ----------------------------------------------

struct TTable : sqlite3_vtab {
    TRowSource Source = nullptr;
};

struct TCursor : sqlite3_vtab_cursor {
    std::vector<TRow> Rows;
    size_t At = 0;
};

struct TTableKind {
    const char* Name;
    const char* Declaration;
    TRowSource Source;
};

const TTableKind kTables[] = {
    {"tsql_server_objects", "CREATE TABLE x(id INTEGER, name TEXT, xtype TEXT)", ServerObjectRows},
    {"tsql_server_object_params", "CREATE TABLE x(id INTEGER, name TEXT, colid INTEGER)", ServerObjectParamRows},
};

int Connect(sqlite3* Db, void* Aux, int, const char* const*, sqlite3_vtab** Out, char**) {
    const auto* kind = static_cast<const TTableKind*>(Aux);
    const int rc = sqlite3_declare_vtab(Db, kind->Declaration);
    if (rc != SQLITE_OK) return rc;
    auto* table = new (std::nothrow) TTable();
    if (!table) return SQLITE_NOMEM;
    table->Source = kind->Source;
    *Out = table;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* Table) {
    delete static_cast<TTable*>(Table);
    return SQLITE_OK;
}

// Always a full scan: the registry holds a handful of objects.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* Info) {
    Info->estimatedCost = 100;
    Info->estimatedRows = 100;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** Out) {
    auto* cursor = new (std::nothrow) TCursor();
    if (!cursor) return SQLITE_NOMEM;
    *Out = cursor;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* Cursor) {
    delete static_cast<TCursor*>(Cursor);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* Cursor, int, const char*, int, sqlite3_value**) {
    auto* c = static_cast<TCursor*>(Cursor);
    try {
        c->Rows = static_cast<TTable*>(c->pVtab)->Source();
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    c->At = 0;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* Cursor) {
    ++static_cast<TCursor*>(Cursor)->At;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* Cursor) {
    const auto* c = static_cast<TCursor*>(Cursor);
    return c->At >= c->Rows.size();
}

int Column(sqlite3_vtab_cursor* Cursor, sqlite3_context* Ctx, int Index) {
    const auto* c = static_cast<TCursor*>(Cursor);
    const TCell& cell = c->Rows[c->At].at(static_cast<size_t>(Index));
    if (const auto* i = std::get_if<int64_t>(&cell)) {
        sqlite3_result_int64(Ctx, *i);
    } else {
        const String& s = std::get<String>(cell);
        sqlite3_result_text16(Ctx, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
    }
    return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* Cursor, sqlite3_int64* Out) {
    *Out = static_cast<sqlite3_int64>(static_cast<TCursor*>(Cursor)->At + 1);
    return SQLITE_OK;
}

// Eponymous-only (no xCreate): reachable by its name on every session, never made with CREATE
// VIRTUAL TABLE.
constexpr sqlite3_module MakeModule() {
    sqlite3_module m{};
    m.xConnect = Connect;
    m.xBestIndex = BestIndex;
    m.xDisconnect = Disconnect;
    m.xOpen = Open;
    m.xClose = Close;
    m.xFilter = Filter;
    m.xNext = Next;
    m.xEof = Eof;
    m.xColumn = Column;
    m.xRowid = RowId;
    return m;
}
constexpr sqlite3_module kModule = MakeModule();

}  // namespace

int RegisterSqliteCatalogTables(sqlite3* Db) {
    for (const auto& kind : kTables) {
        const int rc = sqlite3_create_module_v2(Db, kind.Name, &kModule, const_cast<TTableKind*>(&kind), nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

const char* SqliteCatalogViewsSql() {
    return "CREATE TEMP VIEW sysobjects AS"
           " SELECT id, name COLLATE TSQL AS name, xtype COLLATE TSQL AS xtype, xtype COLLATE TSQL AS type,"
           " 1 AS uid, parent_obj, 0 AS status FROM ("
           "  SELECT s.rowid AS id, s.name AS name,"
           "   CASE s.type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'TR' END AS xtype,"
           "   CASE s.type WHEN 'trigger' THEN IFNULL((SELECT t.rowid FROM main.sqlite_schema t"
           "    WHERE t.type = 'table' AND t.name = s.tbl_name COLLATE NOCASE), 0) ELSE 0 END AS parent_obj"
           "  FROM main.sqlite_schema s"
           "  WHERE s.type IN ('table', 'view', 'trigger') AND substr(s.name, 1, 7) <> 'sqlite_'"
           "   AND substr(s.name, 1, 5) <> 'tsql_'"
           "  UNION ALL SELECT id, name, xtype, 0 FROM tsql_server_objects);"
           "CREATE TEMP VIEW syscolumns AS"
           " SELECT s.rowid AS id, p.name COLLATE TSQL AS name, p.cid + 1 AS colid, 1 - p.\"notnull\" AS isnullable"
           " FROM main.sqlite_schema s, pragma_table_info(s.name, 'main') p"
           " WHERE s.type IN ('table', 'view') AND substr(s.name, 1, 7) <> 'sqlite_' AND substr(s.name, 1, 5) <> 'tsql_'"
           " UNION ALL SELECT id, '@' || name, colid, 1 FROM tsql_server_object_params;";
}
