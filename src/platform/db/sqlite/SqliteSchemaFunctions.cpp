// The SQL functions through which the catalogue views and the translated statements of the
// embedded database ask the catalogue (see SqliteSchemaCatalog.h).
#include "platform/db/sqlite/SqliteCallbacks.h"
#include "platform/db/sqlite/SqliteSchemaCatalog.h"

#include "platform/db/sqlite/TsqlRewrites.h"

#include <sqlite3.h>

#include <initializer_list>
#include <iterator>
#include <string>

using namespace TsqlRewrite;

namespace {

String ValueText(sqlite3_value* V) {
    const void* text = sqlite3_value_text16(V);
    return text ? String(static_cast<const char16_t*>(text), static_cast<size_t>(sqlite3_value_bytes16(V)) / 2)
                : String();
}

void ResultError(sqlite3_context* Ctx, const String& Message) {
    const std::string m = U8(Message);
    sqlite3_result_error(Ctx, m.c_str(), static_cast<int>(m.size()));
}

// The first value of a query with the values Args bound in turn; NULL without a row. The query is
// prepared once per statement that calls the function: it stays with the constant argument Key
// (the property's name) for the rows that follow.
void ResultOfQuery(sqlite3_context* Ctx, int Key, const char* Sql, std::initializer_list<sqlite3_value*> Args) {
    sqlite3* db = sqlite3_context_db_handle(Ctx);
    auto* st = static_cast<sqlite3_stmt*>(sqlite3_get_auxdata(Ctx, Key));
    int rc = SQLITE_OK;
    if (!st) {
        rc = sqlite3_prepare_v2(db, Sql, -1, &st, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_result_error(Ctx, sqlite3_errmsg(db), -1);
            return;
        }
        sqlite3_set_auxdata(Ctx, Key, st, [](void* p) { sqlite3_finalize(static_cast<sqlite3_stmt*>(p)); });
        st = static_cast<sqlite3_stmt*>(sqlite3_get_auxdata(Ctx, Key));
        if (!st) return sqlite3_result_error_nomem(Ctx);
    }
    sqlite3_reset(st);
    int i = 1;
    for (sqlite3_value* a : Args)
        if (rc == SQLITE_OK) rc = sqlite3_bind_value(st, i++, a);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        sqlite3_result_value(Ctx, sqlite3_column_value(st, 0));
    } else if (rc == SQLITE_DONE) {
        sqlite3_result_null(Ctx);
    } else {
        // The query's error with its number, as the statement's.
        sqlite3_result_error(Ctx, sqlite3_errmsg(db), -1);
        sqlite3_result_error_code(Ctx, sqlite3_extended_errcode(db));
    }
    sqlite3_reset(st);
}

// tsql_server_type(declared type, 'name' | 'xtype' | 'length' | 'charmax'): NULL for a type the server
// has no name for.
void ServerTypeFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    TServerType type;
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL || !ServerTypeOf(ValueText(Argv[0]), type))
        return sqlite3_result_null(Ctx);
    const String what = ValueText(Argv[1]);
    if (what == u"name") {
        sqlite3_result_text16(Ctx, type.Name.data(), static_cast<int>(type.Name.size() * 2), SQLITE_TRANSIENT);
    } else if (what == u"xtype") {
        sqlite3_result_int(Ctx, type.XType);
    } else if (what == u"length") {
        sqlite3_result_int(Ctx, type.Length);
    } else if (type.CharMax == -2) {
        sqlite3_result_null(Ctx);
    } else {
        sqlite3_result_int(Ctx, type.CharMax);
    }
}

// tsql_server_default(dflt_value): the default's text as the server keeps it.
void ServerDefaultFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const String s = ServerDefaultText(ValueText(Argv[0]));
    sqlite3_result_text16(Ctx, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
}

// The object a name names in the database: "T", "[T]", "dbo.T", "[dbo].[T]"; none for a name in
// another schema or database, or a temporary table.
bool ObjectName(const String& Text, String& Name) {
    const Toks t = Significant(Text);
    if (t.size() == 1 && IsNameToken(t[0])) {
        Name = Unbracket(t[0]);
    } else if (t.size() == 3 && IsNameToken(t[0]) && t[1].IsSymbol(u".") && IsNameToken(t[2]) &&
               SameText(Unbracket(t[0]), u"dbo")) {
        Name = Unbracket(t[2]);
    } else {
        return false;
    }
    return !Name.empty() && Name[0] != u'#';
}

void ObjectIdFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    String name;
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL || !ObjectName(ValueText(Argv[0]), name))
        return sqlite3_result_null(Ctx);
    const std::string n = U8(name);
    sqlite3* db = sqlite3_context_db_handle(Ctx);
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT id FROM sysobjects WHERE name = ?1", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 1, n.c_str(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) sqlite3_result_int64(Ctx, sqlite3_column_int64(st, 0));
    else if (rc == SQLITE_DONE) sqlite3_result_null(Ctx);
    else sqlite3_result_error(Ctx, sqlite3_errmsg(db), -1);
    sqlite3_finalize(st);
}

struct TProperty {
    const char16_t* Name;
    const char* Sql;  // ?1 the object (or table), ?2 the column or index, ?3 the key's place
};

const TProperty kObjectProperties[] = {
    {u"IsUserTable", "SELECT xtype = 'U' FROM sysobjects WHERE id = ?1"},
    {u"IsView", "SELECT xtype = 'V' FROM sysobjects WHERE id = ?1"},
    {u"IsProcedure", "SELECT xtype = 'P' FROM sysobjects WHERE id = ?1"},
    {u"IsTrigger", "SELECT xtype = 'TR' FROM sysobjects WHERE id = ?1"},
    {u"IsScalarFunction", "SELECT xtype = 'FN' FROM sysobjects WHERE id = ?1"},
    {u"IsTable", "SELECT xtype IN ('U', 'S') FROM sysobjects WHERE id = ?1"},
    {u"IsConstraint", "SELECT xtype IN ('C', 'D', 'F', 'PK', 'UQ') FROM sysobjects WHERE id = ?1"},
    {u"IsPrimaryKey", "SELECT xtype = 'PK' FROM sysobjects WHERE id = ?1"},
    {u"IsForeignKey", "SELECT xtype = 'F' FROM sysobjects WHERE id = ?1"},
    {u"IsDefaultCnst", "SELECT xtype = 'D' FROM sysobjects WHERE id = ?1"},
    {u"IsCheckCnst", "SELECT xtype = 'C' FROM sysobjects WHERE id = ?1"},
    {u"IsUniqueCnst", "SELECT xtype = 'UQ' FROM sysobjects WHERE id = ?1"},
    // The embedded database does not enforce foreign keys: each one is as a disabled one on the
    // server. Keys, unique and check constraints are enforced, defaults always apply. Other objects
    // have no such property.
    {u"CnstIsDisabled",
     "SELECT CASE WHEN xtype = 'F' THEN 1 WHEN xtype IN ('C', 'D', 'PK', 'UQ') THEN 0 END FROM sysobjects WHERE id = ?1"},
};

const TProperty kColumnProperties[] = {
    {u"IsIdentity", "SELECT isidentity FROM tsql_columns WHERE id = ?1 AND name = ?2"},
    {u"AllowsNull", "SELECT isnullable FROM tsql_columns WHERE id = ?1 AND name = ?2"},
    {u"IsComputed", "SELECT iscomputed FROM tsql_columns WHERE id = ?1 AND name = ?2"},
};

const TProperty kIndexProperties[] = {
    {u"IsUnique", "SELECT is_unique FROM tsql_schema_indexes WHERE id = ?1 AND name = ?2 COLLATE TSQL AND indid > 0"},
    {u"IsClustered",
     "SELECT is_clustered FROM tsql_schema_indexes WHERE id = ?1 AND name = ?2 COLLATE TSQL AND indid > 0"},
    // The embedded database keeps no statistics of the server's kind: every index is an index.
    {u"IsStatistics", "SELECT 0 FROM tsql_schema_indexes WHERE id = ?1 AND name = ?2 COLLATE TSQL AND indid > 0"},
    {u"IsAutoStatistics", "SELECT 0 FROM tsql_schema_indexes WHERE id = ?1 AND name = ?2 COLLATE TSQL AND indid > 0"},
};

const TProperty kIndexKeyProperties[] = {
    {u"IsDescending", "SELECT is_descending FROM tsql_schema_indexkeys WHERE id = ?1 AND indid = ?2 AND keyno = ?3"},
    {u"ColumnId", "SELECT colid FROM tsql_schema_indexkeys WHERE id = ?1 AND indid = ?2 AND keyno = ?3"},
};

template <size_t N, int Args>
void PropertyFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv, const TProperty (&Table)[N],
                      const char16_t* Function) {
    const String property = ValueText(Argv[Args]);
    for (const auto& p : Table)
        if (SameText(property, p.Name)) {
            if constexpr (Args == 1) ResultOfQuery(Ctx, Args, p.Sql, {Argv[0]});
            else if constexpr (Args == 2) ResultOfQuery(Ctx, Args, p.Sql, {Argv[0], Argv[1]});
            else ResultOfQuery(Ctx, Args, p.Sql, {Argv[0], Argv[1], Argv[2]});
            return;
        }
    ResultError(Ctx, u"The embedded database does not support " + String(Function) + u" '" + property + u"'.");
}

}  // namespace

bool IsServedObjectProperty(StringView Name, int Kind) {
    auto in = [&](const auto& Table) {
        for (const auto& p : Table)
            if (SameText(Name, p.Name)) return true;
        return false;
    };
    switch (Kind) {
    case 0: return in(kObjectProperties);
    case 1: return in(kColumnProperties);
    case 2: return in(kIndexProperties);
    default: return in(kIndexKeyProperties);
    }
}

int RegisterSqliteSchemaFunctions(sqlite3* Db) {
    struct Fn {
        const char* Name;
        int Args;
        void (*Call)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {"tsql_server_type", 2, ServerTypeFunction},
        {"tsql_server_default", 1, ServerDefaultFunction},
        {"tsql_object_id", 1, ObjectIdFunction},
        {"tsql_objectproperty", 2,
         [](sqlite3_context* c, int n, sqlite3_value** v) {
             PropertyFunction<std::size(kObjectProperties), 1>(c, n, v, kObjectProperties, u"OBJECTPROPERTY");
         }},
        {"tsql_columnproperty", 3,
         [](sqlite3_context* c, int n, sqlite3_value** v) {
             PropertyFunction<std::size(kColumnProperties), 2>(c, n, v, kColumnProperties, u"COLUMNPROPERTY");
         }},
        {"tsql_indexproperty", 3,
         [](sqlite3_context* c, int n, sqlite3_value** v) {
             PropertyFunction<std::size(kIndexProperties), 2>(c, n, v, kIndexProperties, u"INDEXPROPERTY");
         }},
        {"tsql_indexkey_property", 4,
         [](sqlite3_context* c, int n, sqlite3_value** v) {
             PropertyFunction<std::size(kIndexKeyProperties), 3>(c, n, v, kIndexKeyProperties, u"INDEXKEY_PROPERTY");
         }},
    };
    for (const auto& f : fns) {
        const int rc = CreateSqliteFunction(Db, f.Name, f.Args, SQLITE_UTF16, nullptr, f.Call);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}
