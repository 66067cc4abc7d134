// SQL Server's catalogue of the embedded database's own schema (see SqliteSchemaCatalog.h): the
// server's types of declared columns, and the rows of the schema's objects (the constraints from
// the tables' definitions), columns, indexes and their keys (from the database's pragmas).
#include "platform/db/sqlite/SqliteSchemaCatalog.h"

#include "platform/db/DbBackend.h"
#include "platform/db/sqlite/SqliteColumnIds.h"
#include "platform/db/sqlite/SqliteExpressionTexts.h"
#include "platform/db/sqlite/SqliteSchemaInternal.h"
#include "platform/db/sqlite/TsqlRewrites.h"
#include "platform/db/sqlite/tsql/TsqlTypes.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

using namespace TsqlRewrite;
using namespace SqliteSchemaInternal;

// ---- types -------------------------------------------------------------------------------------

namespace {

using B = TTsqlBase;

// The server's types as systypes lists them; the sized ones keep Bytes for each character.
struct TServerTypeRow {
    const char* Name;
    // Not unique: nvarchar and sysname are both 231, so a row cannot be found by this number
    // alone.
    int XType;
    int Length;      // systypes.length: of a column of the type, or the most a sized one takes
    TTsqlBase Base;  // Unknown for the names only systypes lists (sysname, timestamp, sql_variant)
    int Bytes;       // per character of a sized type; 0 for the others
    int CharMax;     // information_schema's CHARACTER_MAXIMUM_LENGTH of the large types; -2 for none
};

// ServerTypeOf takes the first row whose Base matches, so the order counts where rows share one.
// Decimal and numeric do, and are therefore told apart by name before that search.
constexpr TServerTypeRow kServerTypes[] = {
    {"image", 34, 16, B::Image, 0, 2147483647},
    {"text", 35, 16, B::Text, 0, 2147483647},
    {"uniqueidentifier", 36, 16, B::UniqueIdentifier, 0, -2},
    {"date", 40, 3, B::Date, 0, -2},
    {"time", 41, 5, B::Time, 0, -2},
    {"datetime2", 42, 8, B::DateTime2, 0, -2},
    {"tinyint", 48, 1, B::TinyInt, 0, -2},
    {"smallint", 52, 2, B::SmallInt, 0, -2},
    {"int", 56, 4, B::Int, 0, -2},
    {"smalldatetime", 58, 4, B::SmallDateTime, 0, -2},
    {"real", 59, 4, B::Real, 0, -2},
    {"money", 60, 8, B::Money, 0, -2},
    {"datetime", 61, 8, B::DateTime, 0, -2},
    {"float", 62, 8, B::Float, 0, -2},
    {"ntext", 99, 16, B::NText, 0, 1073741823},
    {"bit", 104, 1, B::Bit, 0, -2},
    {"decimal", 106, 17, B::Decimal, 0, -2},
    {"numeric", 108, 17, B::Decimal, 0, -2},
    {"smallmoney", 122, 4, B::SmallMoney, 0, -2},
    {"bigint", 127, 8, B::BigInt, 0, -2},
    {"varbinary", 165, 8000, B::VarBinary, 1, -2},
    {"varchar", 167, 8000, B::Varchar, 1, -2},
    {"binary", 173, 8000, B::Binary, 1, -2},
    {"char", 175, 8000, B::Char, 1, -2},
    {"timestamp", 189, 8, B::Unknown, 0, -2},
    {"nvarchar", 231, 8000, B::NVarchar, 2, -2},
    {"sysname", 231, 256, B::Unknown, 0, -2},
    {"nchar", 239, 8000, B::NChar, 2, -2},
    {"sql_variant", 98, 8016, B::Unknown, 0, -2},
};

// Falls back to the first row for a name not in the table, so callers must pass a name exactly as
// it is listed.
const TServerTypeRow& ServerTypeRow(const char* Name) {
    for (const auto& r : kServerTypes)
        if (std::string(r.Name) == Name) return r;
    return kServerTypes[0];
}

// Copies the row's Length as it stands; for decimal and numeric, where it depends on the
// precision, ServerTypeOf overwrites it.
TServerType FixedType(const TServerTypeRow& R) {
    return TServerType{Utf8ToString(R.Name), R.XType, R.Length, R.CharMax};
}

}  // namespace

// Makes the rows for a VALUES list, beginning ('image', 34, 16), ('text', 35, 16). The names go in
// unescaped, so none in the table may hold a quote.
std::string ServerTypeRowsSql() {
    std::string out;
    for (const auto& r : kServerTypes)
        out += (out.empty() ? "" : ", ") + std::string("('") + r.Name + "', " + std::to_string(r.XType) + ", " +
               std::to_string(r.Length) + ")";
    return out;
}

// Works from the special names to the general ones: those only systypes lists, then decimal and
// numeric, then the row with the translator's base type. Out is written only when the result is
// true.
bool ServerTypeOf(StringView Declared, TServerType& Out) {
    // One name, with its arguments in parentheses or without; the translator's types read it.
    const Toks t = Significant(Declared);
    if (t.empty() || !IsNameToken(t[0])) return false;
    // The parenthesis after the name must close at the very last token: "decimal(10, 2)" passes,
    // while "int NOT NULL" or words after the arguments make it no type.
    const bool arguments = t.size() >= 3 && IsOpen(t[1]) && Matching(t, 1) == t.size() - 1;
    if (t.size() != 1 && !arguments) return false;
    const String name = LowerCase(Unbracket(t[0]));
    // Answered by name here, since their rows have the base Unknown, which the search below skips.
    // A rowversion is reported under the name timestamp.
    if ((name == u"sql_variant" || name == u"timestamp" || name == u"rowversion") && !arguments) {
        Out = FixedType(ServerTypeRow(name == u"sql_variant" ? "sql_variant" : "timestamp"));
        return true;
    }
    if (name == u"sysname" && arguments) return false;
    const TTsqlType type = TsqlTypeOf(Declared);
    if (type.Base == B::Decimal) {
        const int p = type.Precision;
        Out = FixedType(ServerTypeRow(name == u"numeric" ? "numeric" : "decimal"));
        // The storage size follows the precision: 9 digits take 5 bytes, 10 take 9, 20 take 13 and
        // 38 take 17.
        Out.Length = p <= 9 ? 5 : p <= 19 ? 9 : p <= 28 ? 13 : 17;
        return true;
    }
    for (const auto& r : kServerTypes) {
        if (r.Base != type.Base || type.Base == B::Unknown) continue;
        // For nvarchar(50) the length is 50 * 2 = 100 bytes with 50 characters; for varchar(max)
        // both are -1, which must not be multiplied.
        if (r.Bytes > 0) {
            const int chars = type.Length;  // MaxLength (-1) for max
            Out = TServerType{Utf8ToString(r.Name), r.XType, chars < 0 ? -1 : chars * r.Bytes, chars};
            return true;
        }
        // Only float, datetime2 and time take a number after their name.
        if (arguments && type.Base != B::Float && type.Base != B::Real && type.Base != B::DateTime2 &&
            type.Base != B::Time)
            return false;
        Out = FixedType(r);
        return true;
    }
    // No row has the base type, as for a name the translator does not know; the caller decides
    // what a column without a server type becomes.
    return false;
}

// ---- the catalogue of a session --------------------------------------------------------------------

namespace SqliteSchemaInternal {

void FailSqlite(sqlite3* Db) {
    throw EDbError(Utf8ToString(sqlite3_errmsg(Db)), sqlite3_extended_errcode(Db), u"42000", false);
}

// The text must be fetched before its byte count, as the fetch may convert it to UTF-16. NULL
// becomes an empty string, so a caller that must tell them apart asks for IS NULL in its query.
String ColumnText(sqlite3_stmt* St, int Col) {
    const void* p = sqlite3_column_text16(St, Col);
    return p ? String(static_cast<const char16_t*>(p), static_cast<size_t>(sqlite3_column_bytes16(St, Col)) / 2)
             : String();
}

}  // namespace SqliteSchemaInternal

namespace {

struct TColumnInfo {
    String Name;
    String Type;
    // The column's place in the primary key, counted from 1; 0 when it is not part of it.
    int Pk;
    bool NotNull;
    bool HasDefault;
    String Default;
    bool Computed;  // a generated column of SQLite
};

// The expression of the computed column Column in a definition's tokens: the parenthesised part
// after its AS; empty when the definition does not hold it.
String ComputedExpression(const Toks& t, const String& Column) {
    // DefinitionItems fills open and close as well, but only the items it returns are used here.
    size_t open = 0, close = 0;
    for (const auto& [begin, end] : DefinitionItems(t, open, close)) {
        if (IsTableConstraintStart(t[begin]) || !SameText(Unbracket(t[begin]), Column)) continue;
        // Starts after the column's name and stops one token short of the end, because the test
        // for AS looks at the token after it.
        for (size_t i = begin + 1; i + 1 < end; ++i) {
            // Jumps over whole parentheses, so that the AS inside a CAST in a check or default is
            // not taken for the column's own. For Total AS (Qty * Price) the result is (Qty *
            // Price), with its outer parentheses.
            if (IsOpen(t[i])) i = Matching(t, i);
            else if (t[i].IsWord(u"AS") && IsOpen(t[i + 1]))
                return Join(Toks(t.begin() + i + 1, t.begin() + Matching(t, i + 1) + 1));
        }
    }
    return String();
}

}  // namespace

// Reads the schema's objects once, then goes through the tables and views, adding the rows that
// Parts asks for. Names, column ids and constraints are worked out for each table first, because
// the rows refer to each other by number: a default's row among the objects must carry the number
// its column gives, and a key row the column's id. The rows are sorted by number at the end.
TSchemaCatalog ReadSqliteSchemaCatalog(sqlite3* Db, unsigned Parts) {
    TSchemaCatalog cat;
    struct TTable {
        int64_t Id;
        String Name, Type, Parent, Sql;
    };
    std::vector<TTable> objects;
    // The objects are collected whichever Parts are asked for, since columns and indexes are found
    // through them. The rowid in the schema table serves as the object's number.
    ForEachRow(
        Db,
        "SELECT rowid, name, type, tbl_name, sql FROM main.sqlite_schema WHERE type IN ('table', 'view', 'trigger')"
        " AND substr(name, 1, 7) <> 'sqlite_' AND substr(name, 1, 5) <> 'tsql_' ORDER BY rowid",
        {}, [&](sqlite3_stmt* st) {
            objects.push_back({sqlite3_column_int64(st, 0), ColumnText(st, 1), ColumnText(st, 2), ColumnText(st, 3),
                               ColumnText(st, 4)});
        });
    if (Parts & SchemaObjects)
        for (const TTable& o : objects) {
            int64_t parent = 0;
            // Only tables are looked through, so a trigger on a view keeps the parent 0.
            if (o.Type == u"trigger")
                for (const TTable& t : objects)
                    if (t.Type == u"table" && SameText(t.Name, o.Parent)) parent = t.Id;
            cat.Objects.push_back({o.Id, o.Name,
                                   o.Type == u"table"  ? u"U"
                                   : o.Type == u"view" ? u"V"
                                                       : u"TR",
                                   parent, String()});
        }
    const TSqliteColumnIdMap keptIds = ReadSqliteColumnIds(Db);
    for (const TTable& table : objects) {
        // Triggers have no columns. Views go on, but only as far as their columns.
        if (table.Type == u"trigger") continue;
        // The columns in their order, computed ones too, with the ids the server gives them: from the
        // database's pragma where their details are asked for, else from the definition, which
        // holds them in the same order.
        const Toks t = Significant(table.Sql);
        std::vector<TColumnInfo> columns;
        std::vector<String> names;
        if (Parts & SchemaColumns) {
            // Of the values of hidden, 2 and 3 mark generated columns, which the plain table_info
            // leaves out, and 1 marks the hidden columns of virtual tables, which are skipped.
            ForEachRow(Db,
                       "SELECT name, type, pk, \"notnull\", dflt_value IS NOT NULL, dflt_value, hidden IN (2, 3)"
                       " FROM pragma_table_xinfo(?1, 'main') WHERE hidden <> 1 ORDER BY cid",
                       {table.Name}, [&](sqlite3_stmt* st) {
                           columns.push_back({ColumnText(st, 0), ColumnText(st, 1), sqlite3_column_int(st, 2),
                                              sqlite3_column_int(st, 3) != 0, sqlite3_column_int(st, 4) != 0,
                                              ColumnText(st, 5), sqlite3_column_int(st, 6) != 0});
                       });
            for (const TColumnInfo& c : columns) names.push_back(c.Name);
        } else if (table.Type == u"table") {
            // Without SchemaColumns the index and constraint rows still need names and places. The
            // token after the name is enough of a type here, as it is only compared with INTEGER
            // later.
            size_t open = 0, close = 0;
            for (const auto& [begin, end] : DefinitionItems(t, open, close))
                if (!IsTableConstraintStart(t[begin])) {
                    names.push_back(Unbracket(t[begin]));
                    columns.push_back({names.back(), begin + 1 < end ? t[begin + 1].Text : String(), 0, false, false,
                                       String(), false});
                }
        }
        // The map's keys are table names in upper case, so the look-up must use the same form.
        // Views have no kept ids and pass null below.
        const auto kept = table.Type == u"table" ? keptIds.find(UpperCase(table.Name)) : keptIds.end();
        // The ids run parallel to names: ids[i] belongs to names[i], and so to columns[i].
        const std::vector<int> ids = SqliteColumnIds(kept == keptIds.end() ? nullptr : &kept->second, names);
        // The place counts from 0 in the order of the definition, and -1 means no such column. It
        // is not the column's id: default numbers are built from the place, key rows from the id.
        auto place = [&](const String& Name) {
            for (size_t i = 0; i < names.size(); ++i)
                if (SameText(names[i], Name)) return static_cast<int>(i);
            return -1;
        };
        // Gives 0 for a name that is no column of the table.
        auto colId = [&](const String& Name) {
            const int at = place(Name);
            return at < 0 ? 0 : ids[static_cast<size_t>(at)];
        };
        if (Parts & SchemaColumns) {
            const bool autoIncrement = Pos(u"AUTOINCREMENT", UpperCase(table.Sql)) != 0;
            // Computed columns are left out: their types are what is being worked out, so an
            // expression is judged by the plainly declared columns only.
            std::vector<std::pair<String, String>> declared;
            for (const TColumnInfo& c : columns)
                if (!c.Computed) declared.emplace_back(c.Name, c.Type);
            for (size_t i = 0; i < columns.size(); ++i) {
                const TColumnInfo& c = columns[i];
                TSchemaColumnRow row;
                row.Id = table.Id;
                row.Table = table.Name;
                row.Name = c.Name;
                row.ColId = ids[i];
                // SQLite does not mark a key column as NOT NULL unless the definition says so,
                // hence the separate test of Pk.
                row.Nullable = !c.NotNull && c.Pk == 0;
                // SQLite allows AUTOINCREMENT only on a single INTEGER PRIMARY KEY column, so the
                // word in the definition together with these two tests singles that column out.
                row.Identity = autoIncrement && c.Pk == 1 && SameText(c.Type, u"INTEGER");
                if (c.Computed) {
                    // The server gives a computed column the type of its expression, and lets it be NULL.
                    row.Computed = true;
                    row.ComputedText = ServerExpressionText(ComputedExpression(t, c.Name));
                    // An expression whose type cannot be told here holds any value.
                    if (!ComputedColumnType(row.ComputedText, declared, row.Type))
                        ServerTypeOf(u"sql_variant", row.Type);
                    row.HasType = true;
                    row.Nullable = true;
                } else {
                    row.HasType = ServerTypeOf(c.Type, row.Type);
                }
                if (c.HasDefault && table.Type == u"table") {
                    // Must stay the same sum as the id of the D constraint below, or a column
                    // would point to a default that is not among the objects. For table 3 and its
                    // third column it is FirstDefaultId + 3 * 1024 + 2.
                    row.Default = FirstDefaultId + table.Id * 1024 + static_cast<int64_t>(i);
                    row.DefaultText = ServerDefaultText(c.Default);
                }
                cat.Columns.push_back(std::move(row));
            }
        }
        // The column rows are done; a view has no constraints or indexes to add, and a call for
        // columns alone needs no more either.
        if (table.Type != u"table" || !(Parts & (SchemaObjects | SchemaIndexes))) continue;
        const auto constraints = ConstraintsOf(table.Name, t);
        // Counts the constraints other than defaults. It moves on whether or not objects are asked
        // for, so a constraint has the same number in each call.
        int k = 0;
        const TTableConstraint* rowidKey = nullptr;
        for (const auto& c : constraints) {
            // A default is numbered by its column's place, the others by their order: the second
            // constraint of table 3 that is no default gets FirstConstraintId + 3 * 256 + 1.
            // Adding or removing a default does not shift the others.
            const int64_t id = c.XType == u"D" ? FirstDefaultId + table.Id * 1024 + place(c.Columns[0])
                                               : FirstConstraintId + table.Id * 256 + k++;
            if (Parts & SchemaObjects)
                cat.Objects.push_back({id, c.Name, c.XType, table.Id,
                                       c.XType == u"D" || c.XType == u"C" ? ServerExpressionText(c.Text) : String()});
            // A key of one INTEGER column is SQLite's row number and has no index of its own, so
            // it would not turn up in the index list below. The test of place comes first to keep
            // -1 from being used as an index into columns.
            if (c.XType == u"PK" && c.Columns.size() == 1 && place(c.Columns[0]) >= 0 &&
                SameText(columns[static_cast<size_t>(place(c.Columns[0]))].Type, u"INTEGER"))
                rowidKey = &c;
        }
        if (!(Parts & SchemaIndexes)) continue;
        // The key that is SQLite's row number orders the table's rows: the server's clustered index.
        if (rowidKey) {
            // Number 1 is the server's number for the clustered index; its single key row names
            // the key's column at position 1.
            cat.Indexes.push_back({table.Id, 1, rowidKey->Name, true, true});
            cat.Keys.push_back({table.Id, 1, colId(rowidKey->Columns[0]), 1, false});
        } else {
            // Without such a key the table is a heap to the server, which lists it as index 0
            // under the table's own name.
            cat.Indexes.push_back({table.Id, 0, table.Name, false, false});
        }
        struct TIndex {
            String Name, Origin;
            bool Unique;
        };
        std::vector<TIndex> indexes;
        ForEachRow(Db,
                   "SELECT il.name, il.origin, il.\"unique\" FROM pragma_index_list(?1, 'main') il"
                   " JOIN main.sqlite_schema s ON s.type = 'index' AND s.name = il.name ORDER BY s.rowid",
                   {table.Name}, [&](sqlite3_stmt* st) {
                       indexes.push_back({ColumnText(st, 0), ColumnText(st, 1), sqlite3_column_int(st, 2) != 0});
                   });
        // Numbers 0 and 1 belong to the heap and the clustered index, so the others start at 2
        // even when the table has no clustered one.
        int indid = 2;
        for (const TIndex& index : indexes) {
            std::vector<TSchemaIndexKeyRow> keys;
            std::vector<String> keyNames;
            ForEachRow(Db,
                       "SELECT seqno, name, \"desc\" FROM pragma_index_xinfo(?1, 'main') WHERE key = 1 ORDER BY seqno",
                       {index.Name}, [&](sqlite3_stmt* st) {
                           const String col = ColumnText(st, 1);
                           keyNames.push_back(col);
                           keys.push_back({table.Id, indid, colId(col), sqlite3_column_int(st, 0) + 1,
                                           sqlite3_column_int(st, 2) != 0});
                       });
            String name = index.Name;
            // An index SQLite made for a key constraint carries the constraint's name, as on the server.
            if (index.Origin != u"c") {
                const String kind = index.Origin == u"pk" ? u"PK" : u"UQ";
                for (const auto& c : constraints) {
                    // The constraint is recognised by its kind and by the same columns in the same
                    // order, as SQLite's name for the index does not hold the constraint's. If
                    // none matches, SQLite's name stays.
                    if (c.XType != kind || c.Columns.size() != keyNames.size()) continue;
                    bool same = true;
                    for (size_t i = 0; i < keyNames.size(); ++i) same = same && SameText(c.Columns[i], keyNames[i]);
                    if (same) {
                        name = c.Name;
                        break;
                    }
                }
            }
            cat.Indexes.push_back({table.Id, indid, name, index.Unique, false});
            for (auto& key : keys) cat.Keys.push_back(key);
            ++indid;
        }
    }
    // In the order of their numbers, so that a look-up by number reads only its own rows.
    auto byId = [](const auto& a, const auto& b) { return a.Id < b.Id; };
    // The sort must be stable: rows with the same number keep the order they were added in, so a
    // table's columns stay in their places and its index keys in their positions.
    std::stable_sort(cat.Objects.begin(), cat.Objects.end(), byId);
    std::stable_sort(cat.Columns.begin(), cat.Columns.end(), byId);
    std::stable_sort(cat.Indexes.begin(), cat.Indexes.end(), byId);
    std::stable_sort(cat.Keys.begin(), cat.Keys.end(), byId);
    return cat;
}
