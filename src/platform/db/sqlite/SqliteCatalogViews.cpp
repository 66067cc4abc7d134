// The catalogue views of the embedded database (see SqliteCatalogViews.h). The registry of stand-ins
// lives in C++, so it reaches SQL through two eponymous virtual tables that copy it when a query
// starts scanning them; the rest is plain SQL over the schema table and pragma_table_info.
#include "platform/db/sqlite/SqliteCatalogViews.h"

#include "platform/db/sqlite/SqliteCallbacks.h"
#include "platform/db/sqlite/SqliteSchemaCatalog.h"
#include "platform/db/sqlite/SqliteServerObjects.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

constexpr int64_t FirstProcedureId = 1000000001;
constexpr int64_t FirstFunctionId = 1500000001;

using TCell = std::variant<std::monostate, int64_t, String>;  // monostate: NULL
using TRow = std::vector<TCell>;
using TRows = std::shared_ptr<const std::vector<TRow>>;

// The catalogue of a session's schema, shared by its tables and read again only when the schema
// changed (the database's schema version moved); each table keeps its rows of the catalogue it
// last read, so that a join that scans a table once per outer row stays cheap.
struct TSessionCatalog {
    struct TPart {
        int Version = -1;
        std::shared_ptr<const TSchemaCatalog> Catalog;
    };
    TPart Parts[3];  // objects, columns, indexes
};

struct TSchemaCache {
    TSessionCatalog* Session = nullptr;
    std::shared_ptr<const TSchemaCatalog> Catalog;  // the one Rows were made of
    TRows Rows;
};

using TRowSource = TRows (*)(sqlite3* Db, TSchemaCache& Cache);

// An object's type code as the server's char(2) holds it: 'U ', 'PK'.
String XType(const String& Code) { return Code.size() < 2 ? Code + String(2 - Code.size(), u' ') : Code; }

template <typename F> TRows SchemaRows(sqlite3* Db, TSchemaCache& Cache, unsigned Part, F Make) {
    TSessionCatalog::TPart& session = Cache.Session->Parts[Part == SchemaObjects ? 0 : Part == SchemaColumns ? 1 : 2];
    int version = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Db, "PRAGMA main.schema_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (!session.Catalog || version != session.Version || version < 0) {
        session.Catalog = std::make_shared<const TSchemaCatalog>(ReadSqliteSchemaCatalog(Db, Part));
        session.Version = version;
    }
    if (Cache.Catalog != session.Catalog || !Cache.Rows) {
        Cache.Rows = std::make_shared<const std::vector<TRow>>(Make(*session.Catalog));
        Cache.Catalog = session.Catalog;
    }
    return Cache.Rows;
}

// tsql_server_objects: one row per procedure of the hotel database and per function name.
TRows ServerObjectRows(sqlite3*, TSchemaCache&) {
    std::vector<TRow> rows;
    const auto& procs = SqliteProcedures();
    for (size_t i = 0; i < procs.size(); ++i)
        if (procs[i].Scope == TSqliteObjectScope::Database)
            rows.push_back({FirstProcedureId + static_cast<int64_t>(i), procs[i].Name, XType(u"P")});
    const auto& fns = SqliteFunctions();
    for (size_t i = 0; i < fns.size(); ++i) {
        bool seen = false;  // a function registered for several argument counts is one object
        for (size_t j = 0; j < i; ++j) seen = seen || SameText(fns[j].Name, fns[i].Name);
        if (!seen) rows.push_back({FirstFunctionId + static_cast<int64_t>(i), fns[i].Name, XType(u"FN")});
    }
    return std::make_shared<const std::vector<TRow>>(std::move(rows));
}

// tsql_server_object_params: one row per parameter of a procedure, numbered from 1.
TRows ServerObjectParamRows(sqlite3*, TSchemaCache&) {
    std::vector<TRow> rows;
    const auto& procs = SqliteProcedures();
    for (size_t i = 0; i < procs.size(); ++i)
        for (size_t k = 0; procs[i].Scope == TSqliteObjectScope::Database && k < procs[i].Params.size(); ++k)
            rows.push_back(
                {FirstProcedureId + static_cast<int64_t>(i), procs[i].Params[k].Name, static_cast<int64_t>(k + 1)});
    return std::make_shared<const std::vector<TRow>>(std::move(rows));
}

// tsql_schema_objects: the constraints of the tables; tsql_schema_indexes and tsql_schema_indexkeys:
// their indexes and the indexes' keys.
TRows SchemaObjectRows(sqlite3* Db, TSchemaCache& Cache) {
    return SchemaRows(Db, Cache, SchemaObjects, [](const TSchemaCatalog& Catalog) {
        std::vector<TRow> rows;
        for (const auto& o : Catalog.Objects) rows.push_back({o.Id, o.Name, XType(o.XType), o.Parent, o.Text});
        return rows;
    });
}

TRows SchemaColumnRows(sqlite3* Db, TSchemaCache& Cache) {
    return SchemaRows(Db, Cache, SchemaColumns, [](const TSchemaCatalog& Catalog) {
        std::vector<TRow> rows;
        for (const auto& c : Catalog.Columns) {
            TRow row{c.Id, c.Table,   c.Name, int64_t{c.ColId},    int64_t{c.Nullable}, {}, {}, {},
                     {},   c.Default, {},     int64_t{c.Identity}, int64_t{c.Computed}, {}};
            if (c.Computed) row[13] = c.ComputedText;
            if (c.HasType) {
                row[5] = c.Type.Name;
                row[6] = int64_t{c.Type.XType};
                row[7] = int64_t{c.Type.Length};
                if (c.Type.CharMax != -2) row[8] = int64_t{c.Type.CharMax};
            }
            if (c.Default) row[10] = c.DefaultText;
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

TRows SchemaIndexRows(sqlite3* Db, TSchemaCache& Cache) {
    return SchemaRows(Db, Cache, SchemaIndexes, [](const TSchemaCatalog& Catalog) {
        std::vector<TRow> rows;
        for (const auto& i : Catalog.Indexes)
            rows.push_back({i.Id, int64_t{i.IndId}, i.Name, int64_t{i.Unique}, int64_t{i.Clustered}});
        return rows;
    });
}

TRows SchemaIndexKeyRows(sqlite3* Db, TSchemaCache& Cache) {
    return SchemaRows(Db, Cache, SchemaIndexes, [](const TSchemaCatalog& Catalog) {
        std::vector<TRow> rows;
        for (const auto& k : Catalog.Keys)
            rows.push_back({k.Id, int64_t{k.IndId}, int64_t{k.ColId}, int64_t{k.KeyNo}, int64_t{k.Descending}});
        return rows;
    });
}

// ---- a read-only virtual table over a row source ----------------------------------------------

struct TTable : sqlite3_vtab {
    TRowSource Source = nullptr;
    sqlite3* Db = nullptr;
    TSchemaCache Cache;
};

struct TCursor : sqlite3_vtab_cursor {
    TRows Rows;
    size_t At = 0;
    size_t End = 0;
};

struct TTableKind {
    const char* Name;
    const char* Declaration;
    TRowSource Source;
};

const TTableKind kTables[] = {
    {"tsql_server_objects", "CREATE TABLE x(id INTEGER, name TEXT, xtype char(2) COLLATE TSQL)", ServerObjectRows},
    {"tsql_server_object_params", "CREATE TABLE x(id INTEGER, name TEXT, colid INTEGER)", ServerObjectParamRows},
    {"tsql_schema_objects",
     "CREATE TABLE x(id INTEGER, name TEXT, xtype char(2) COLLATE TSQL, parent_obj INTEGER, text TEXT)",
     SchemaObjectRows},
    {"tsql_schema_columns",
     "CREATE TABLE x(id INTEGER, table_name TEXT, name TEXT, colid INTEGER, isnullable INTEGER, type_name TEXT, xtype INTEGER,"
     " length INTEGER, charmax INTEGER, cdefault INTEGER, column_default TEXT, isidentity INTEGER, iscomputed INTEGER,"
     " computed_text TEXT)",
     SchemaColumnRows},
    {"tsql_schema_indexes",
     "CREATE TABLE x(id INTEGER, indid INTEGER, name TEXT, is_unique INTEGER, is_clustered INTEGER)", SchemaIndexRows},
    {"tsql_schema_indexkeys",
     "CREATE TABLE x(id INTEGER, indid INTEGER, colid INTEGER, keyno INTEGER, is_descending INTEGER)",
     SchemaIndexKeyRows},
};

// A module's data on one session: its kind and the session's catalogue.
struct TModuleAux {
    const TTableKind* Kind;
    std::shared_ptr<TSessionCatalog> Catalog;
};

int Connect(sqlite3* Db, void* Aux, int, const char* const*, sqlite3_vtab** Out, char**) noexcept {
    const auto* aux = static_cast<const TModuleAux*>(Aux);
    const TTableKind* kind = aux->Kind;
    const int rc = sqlite3_declare_vtab(Db, kind->Declaration);
    if (rc != SQLITE_OK) return rc;
    auto* table = new (std::nothrow) TTable();
    if (!table) return SQLITE_NOMEM;
    table->Source = kind->Source;
    table->Db = Db;
    table->Cache.Session = aux->Catalog.get();
    *Out = table;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* Table) noexcept {
    delete static_cast<TTable*>(Table);
    return SQLITE_OK;
}

// The rows are in the order of their first column, the object's number: a look-up by number reads
// only its own rows (plan 1), anything else the whole table.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* Info) noexcept {
    Info->idxNum = 0;
    Info->estimatedCost = 1000;
    Info->estimatedRows = 1000;
    for (int i = 0; i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        if (!c.usable || c.iColumn != 0 || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        Info->aConstraintUsage[i].argvIndex = 1;
        Info->aConstraintUsage[i].omit = 1;
        Info->idxNum = 1;
        Info->estimatedCost = 5;
        Info->estimatedRows = 5;
        break;
    }
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** Out) noexcept {
    auto* cursor = new (std::nothrow) TCursor();
    if (!cursor) return SQLITE_NOMEM;
    *Out = cursor;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* Cursor) noexcept {
    delete static_cast<TCursor*>(Cursor);
    return SQLITE_OK;
}

// A catalogue that cannot be read fails the statement with the reason (SqliteCallbacks.h).
int Filter(sqlite3_vtab_cursor* Cursor, int Plan, const char*, int Argc, sqlite3_value** Argv) noexcept {
    auto* c = static_cast<TCursor*>(Cursor);
    c->Rows.reset();
    c->At = c->End = 0;
    try {
        auto* table = static_cast<TTable*>(c->pVtab);
        c->Rows = table->Source(table->Db, table->Cache);
    } catch (...) {
        return VtabCurrentException(c->pVtab);
    }
    const auto& rows = *c->Rows;
    c->At = 0;
    c->End = rows.size();
    if (Plan == 1 && Argc == 1) {
        const int type = sqlite3_value_numeric_type(Argv[0]);
        if (type != SQLITE_INTEGER) {
            c->End = 0;  // no number: no row (a real number never equals an object's)
            if (type == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(Argv[0]);
                if (d != static_cast<double>(static_cast<int64_t>(d))) return SQLITE_OK;
            } else {
                return SQLITE_OK;
            }
        }
        const int64_t id = sqlite3_value_int64(Argv[0]);
        auto key = [](const TRow& r) { return std::get<int64_t>(r[0]); };
        const auto lo =
            std::lower_bound(rows.begin(), rows.end(), id, [&](const TRow& r, int64_t v) { return key(r) < v; });
        const auto hi = std::upper_bound(lo, rows.end(), id, [&](int64_t v, const TRow& r) { return v < key(r); });
        c->At = static_cast<size_t>(lo - rows.begin());
        c->End = static_cast<size_t>(hi - rows.begin());
    }
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* Cursor) noexcept {
    ++static_cast<TCursor*>(Cursor)->At;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* Cursor) noexcept {
    const auto* c = static_cast<TCursor*>(Cursor);
    return c->At >= c->End;
}

int Column(sqlite3_vtab_cursor* Cursor, sqlite3_context* Ctx, int Index) noexcept {
    const auto* c = static_cast<TCursor*>(Cursor);
    const TRow& row = (*c->Rows)[c->At];
    if (Index < 0 || static_cast<size_t>(Index) >= row.size()) {
        sqlite3_result_null(Ctx);
        return SQLITE_OK;
    }
    const TCell& cell = row[static_cast<size_t>(Index)];
    if (const auto* i = std::get_if<int64_t>(&cell)) {
        sqlite3_result_int64(Ctx, *i);
    } else if (std::holds_alternative<std::monostate>(cell)) {
        sqlite3_result_null(Ctx);
    } else {
        const String& s = std::get<String>(cell);
        sqlite3_result_text16(Ctx, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
    }
    return SQLITE_OK;
}

int RowId(sqlite3_vtab_cursor* Cursor, sqlite3_int64* Out) noexcept {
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
    std::shared_ptr<TSessionCatalog> catalog(new (std::nothrow) TSessionCatalog());
    if (!catalog) return SQLITE_NOMEM;
    for (const auto& kind : kTables) {
        auto* aux = new (std::nothrow) TModuleAux{&kind, catalog};
        if (!aux) return SQLITE_NOMEM;
        // SQLite frees the data with the module, also when registering fails.
        const int rc =
            sqlite3_create_module_v2(Db, kind.Name, &kModule, aux, [](void* p) { delete static_cast<TModuleAux*>(p); });
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

const char* SqliteCatalogViewsSql() {
    static const std::string sql =
        std::string(
            "CREATE TEMP VIEW sysobjects AS"
            // xtype and type are the server's char(2), padded ('U ') wherever they are read.
            " SELECT id, name COLLATE TSQL AS name, xtype,"
            " (CASE WHEN xtype IN ('PK', 'UQ') THEN 'K ' ELSE xtype END) COLLATE TSQL AS type,"
            " 1 AS uid, parent_obj, 0 AS status FROM ("
            "  SELECT id, name, xtype, parent_obj FROM tsql_schema_objects"
            "  UNION ALL SELECT id, name, xtype, 0 FROM tsql_server_objects);"
            // Every column of the tables and views with what the server's views say of it.
            "CREATE TEMP VIEW tsql_columns AS"
            " SELECT id, table_name COLLATE TSQL AS table_name, name COLLATE TSQL AS name, colid, isnullable, type_name, xtype,"
            " length, charmax, cdefault, column_default, isidentity, iscomputed, computed_text FROM tsql_schema_columns;"
            "CREATE TEMP VIEW syscolumns AS"
            " SELECT id, name, colid, colid AS colorder, isnullable, xtype, length, iscomputed, cdefault FROM tsql_columns"
            " UNION ALL SELECT id, '@' || name, colid, colid, 1, NULL, NULL, 0, 0 FROM tsql_server_object_params;"
            "CREATE TEMP VIEW tsql_information_schema_columns AS"
            " SELECT 'dbo' COLLATE TSQL AS TABLE_SCHEMA, table_name AS TABLE_NAME, name AS COLUMN_NAME, colid AS ORDINAL_POSITION,"
            " column_default AS COLUMN_DEFAULT, CASE isnullable WHEN 1 THEN 'YES' ELSE 'NO' END AS IS_NULLABLE,"
            " type_name COLLATE TSQL AS DATA_TYPE, charmax AS CHARACTER_MAXIMUM_LENGTH FROM tsql_columns;"
            "CREATE TEMP VIEW systypes AS"
            " SELECT column1 COLLATE TSQL AS name, column2 AS xtype, column3 AS length, column2 AS xusertype FROM (VALUES ") +
        ServerTypeRowsSql() +
        ");"
        "CREATE TEMP VIEW sysusers AS"
        " SELECT column1 AS uid, column2 COLLATE TSQL AS name FROM (VALUES (0, 'public'), (1, 'dbo'), (2, 'guest'),"
        "  (3, 'INFORMATION_SCHEMA'), (4, 'sys'));"
        "CREATE TEMP VIEW sysindexes AS"
        " SELECT id, indid, name COLLATE TSQL AS name, 0 AS OrigFillFactor,"
        " (CASE WHEN is_unique THEN 2 ELSE 0 END) + (CASE WHEN is_clustered THEN 16 ELSE 0 END) AS status,"
        " (SELECT COUNT(*) FROM tsql_schema_indexkeys k WHERE k.id = i.id AND k.indid = i.indid) AS keycnt"
        " FROM tsql_schema_indexes i;"
        "CREATE TEMP VIEW sysindexkeys AS SELECT id, indid, colid, keyno FROM tsql_schema_indexkeys;"
        // The server keeps the text of defaults and checks here, and of computed columns under
        // their table with the column's id as number; the embedded database keeps no other text
        // of the server's kind.
        "CREATE TEMP VIEW syscomments AS"
        " SELECT id, 0 AS number, 1 AS colid, text FROM tsql_schema_objects WHERE xtype IN ('D', 'C')"
        " UNION ALL SELECT id, colid, 1, computed_text FROM tsql_schema_columns WHERE iscomputed;"
        // Descriptions of columns: the embedded database has no way to write one.
        "CREATE TEMP VIEW tsql_extended_properties AS"
        " SELECT 0 AS class, 0 AS major_id, 0 AS minor_id, '' COLLATE TSQL AS name, NULL AS value WHERE 0;";
    return sql.c_str();
}
