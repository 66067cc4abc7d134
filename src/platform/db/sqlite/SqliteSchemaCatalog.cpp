// SQL Server's catalogue of the embedded database's own schema (see SqliteSchemaCatalog.h). The
// constraints are read from the tables' definitions with the translator's tokens; the indexes and
// their keys from the database's pragmas.
#include "platform/db/sqlite/SqliteSchemaCatalog.h"

#include "platform/db/DbBackend.h"
#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/TsqlRewrites.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>

using namespace TsqlRewrite;

// ---- types -------------------------------------------------------------------------------------

bool ServerTypeOf(StringView Declared, TServerType& Out) {
    const Toks t = Significant(Declared);
    if (t.empty() || !IsNameToken(t[0])) return false;
    const String name = LowerCase(Unbracket(t[0]));
    std::vector<String> args;
    if (t.size() >= 3 && IsOpen(t[1])) {
        for (const auto& a : SplitArgs(t, 1, Matching(t, 1))) args.push_back(a.size() == 1 ? a[0].Text : String());
    } else if (t.size() != 1) {
        return false;
    }
    int n = -1;
    const bool isMax = !args.empty() && SameText(args[0], u"max");
    if (!args.empty() && !isMax && !TryStrToInt(args[0], n)) return false;
    struct Fixed {
        const char16_t* Name;
        int XType;
        int Length;
    };
    static const Fixed fixed[] = {
        {u"image", 34, 16},     {u"text", 35, 16},          {u"uniqueidentifier", 36, 16}, {u"date", 40, 3},
        {u"time", 41, 5},       {u"datetime2", 42, 8},      {u"tinyint", 48, 1},           {u"smallint", 52, 2},
        {u"int", 56, 4},        {u"smalldatetime", 58, 4},  {u"real", 59, 4},              {u"money", 60, 8},
        {u"datetime", 61, 8},   {u"float", 62, 8},          {u"ntext", 99, 16},            {u"bit", 104, 1},
        {u"smallmoney", 122, 4}, {u"bigint", 127, 8},       {u"timestamp", 189, 8},
    };
    // The embedded schema's identity column is SQLite's INTEGER PRIMARY KEY: an int on the server.
    const String key = name == u"integer" ? String(u"int") : name;
    for (const auto& f : fixed)
        if (key == f.Name) {
            Out = TServerType{f.Name, f.XType, f.Length, -2};
            if (key == u"text") Out.CharMax = 2147483647;
            if (key == u"ntext") Out.CharMax = 1073741823;
            if (key == u"image") Out.CharMax = 2147483647;
            return args.empty() || key == u"float" || key == u"datetime2" || key == u"time";
        }
    if (key == u"decimal" || key == u"numeric") {
        const int precision = args.empty() ? 18 : n;
        if (precision < 1 || precision > 38) return false;
        Out = TServerType{key, key == u"decimal" ? 106 : 108, precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17, -2};
        return true;
    }
    struct Sized {
        const char16_t* Name;
        int XType;
        int Bytes;  // per character
    };
    static const Sized sized[] = {{u"varbinary", 165, 1}, {u"varchar", 167, 1}, {u"binary", 173, 1},
                                  {u"char", 175, 1},      {u"nvarchar", 231, 2}, {u"nchar", 239, 2}};
    for (const auto& s : sized)
        if (key == s.Name) {
            if (args.size() > 1) return false;
            const int chars = isMax ? -1 : args.empty() ? 1 : n;  // without a length the server makes it one long
            Out = TServerType{s.Name, s.XType, chars < 0 ? -1 : chars * s.Bytes, chars};
            return true;
        }
    if (key == u"sysname" && args.empty()) {
        Out = TServerType{u"nvarchar", 231, 256, 128};
        return true;
    }
    return false;
}

// ---- constraints of a table's definition ----------------------------------------------------------

namespace {

std::vector<String> ColumnList(const Toks& t, size_t& i) {
    std::vector<String> names;
    if (i >= t.size() || !IsOpen(t[i])) return names;
    const size_t close = Matching(t, i);
    for (const auto& part : SplitArgs(t, i, close))
        if (!part.empty()) names.push_back(Unbracket(part[0]));
    i = close + 1;
    return names;
}

// REFERENCES t [(c, ...)] [ON DELETE CASCADE] [ON UPDATE CASCADE] from t[i]; i after it.
void References(const Toks& t, size_t& i, TTableConstraint& c) {
    ++i;
    if (i < t.size()) c.RefTable = Unbracket(t[i++]);
    c.RefColumns = ColumnList(t, i);
    while (i + 2 < t.size() && t[i].IsWord(u"ON")) {
        const bool cascade = t[i + 2].IsWord(u"CASCADE");
        if (t[i + 1].IsWord(u"DELETE")) c.DeleteCascade = cascade;
        if (t[i + 1].IsWord(u"UPDATE")) c.UpdateCascade = cascade;
        i += 3;
    }
}

// The expression of DEFAULT or CHECK at t[i]: a parenthesised one, a signed number, or one token.
String Expression(const Toks& t, size_t& i) {
    if (i >= t.size()) return String();
    size_t end = i + 1;
    if (IsOpen(t[i])) end = Matching(t, i) + 1;
    else if ((t[i].IsSymbol(u"-") || t[i].IsSymbol(u"+")) && end < t.size()) ++end;
    const String text = Join(Toks(t.begin() + i, t.begin() + end));
    i = end;
    return text;
}

String WithoutParentheses(StringView Text) {
    String s(Text);
    while (s.size() >= 2 && s.front() == u'(' && s.back() == u')') {
        const Toks t = Significant(s);
        if (t.empty() || !IsOpen(t[0]) || Matching(t, 0) != t.size() - 1) break;
        s = Join(Toks(t.begin() + 1, t.end() - 1));
    }
    return s;
}

}  // namespace

String ServerDefaultText(StringView Expression) {
    const String inner = WithoutParentheses(Expression);
    const Toks t = Significant(inner);
    const bool number = (t.size() == 1 && t[0].Is(K::Number)) ||
                        (t.size() == 2 && (t[0].IsSymbol(u"-") || t[0].IsSymbol(u"+")) && t[1].Is(K::Number));
    if (!number) return u"(" + inner + u")";
    return u"((" + (t.size() == 2 && t[0].IsSymbol(u"-") ? u"-" + t[1].Text : t.back().Text) + u"))";
}

namespace {

// The definitions between the parentheses of a CREATE TABLE text's tokens, as [begin, end) ranges.
std::vector<std::pair<size_t, size_t>> DefinitionItems(const Toks& t, size_t& Open, size_t& Close) {
    std::vector<std::pair<size_t, size_t>> items;
    Open = 0;
    while (Open < t.size() && !IsOpen(t[Open])) ++Open;
    if (Open >= t.size()) return items;
    Close = Matching(t, Open);
    size_t begin = Open + 1;
    int depth = 0;
    for (size_t i = Open + 1; i <= Close; ++i) {
        if (i < Close && IsOpen(t[i])) ++depth;
        if (i < Close && IsClose(t[i])) --depth;
        if (i == Close || (depth == 0 && t[i].IsSymbol(u","))) {
            if (begin < i) items.emplace_back(begin, i);
            begin = i + 1;
        }
    }
    return items;
}

bool IsTableConstraintStart(const TSqlToken& w) {
    return w.IsWord(u"CONSTRAINT") || w.IsWord(u"PRIMARY") || w.IsWord(u"UNIQUE") || w.IsWord(u"FOREIGN") || w.IsWord(u"CHECK");
}

// The constraints of the tokens of a definition, each with its place in them.
std::vector<TTableConstraint> ConstraintsOf(StringView Table, const Toks& t) {
    std::vector<TTableConstraint> out;
    size_t open = 0, close = 0;
    for (const auto& [begin, end] : DefinitionItems(t, open, close)) {
        const Toks item(t.begin() + begin, t.begin() + end);
        const bool tableLevel = IsTableConstraintStart(item[0]);
        const String column = tableLevel ? String() : Unbracket(item[0]);
        String name;
        size_t start = 0;
        for (size_t i = tableLevel ? 0 : 1; i < item.size();) {
            const TSqlToken& w = item[i];
            TTableConstraint c;
            if (w.IsWord(u"CONSTRAINT") && i + 1 < item.size()) {
                name = Unbracket(item[i + 1]);
                start = i;
                i += 2;
                continue;
            }
            if (name.empty()) start = i;
            if (w.IsWord(u"PRIMARY") || w.IsWord(u"UNIQUE")) {
                c.XType = w.IsWord(u"PRIMARY") ? u"PK" : u"UQ";
                i += w.IsWord(u"PRIMARY") ? 2 : 1;
                c.Columns = tableLevel ? ColumnList(item, i) : std::vector<String>{column};
            } else if (w.IsWord(u"FOREIGN") || w.IsWord(u"REFERENCES")) {
                c.XType = u"F";
                if (w.IsWord(u"FOREIGN")) {
                    i += 2;
                    c.Columns = ColumnList(item, i);
                } else {
                    c.Columns = {column};
                }
                if (i < item.size() && item[i].IsWord(u"REFERENCES")) References(item, i, c);
            } else if (w.IsWord(u"DEFAULT") && !tableLevel) {
                c.XType = u"D";
                c.Columns = {column};
                ++i;
                c.Text = Expression(item, i);
            } else if (w.IsWord(u"CHECK")) {
                c.XType = u"C";
                if (!tableLevel) c.Columns = {column};
                ++i;
                c.Text = Expression(item, i);
            } else {
                ++i;
                continue;
            }
            c.TableLevel = tableLevel;
            c.Begin = tableLevel ? begin : begin + start;
            c.End = tableLevel ? end : begin + i;
            c.Name = std::move(name);
            name.clear();
            out.push_back(std::move(c));
        }
    }
    // Names for the constraints written without one, as the library's own naming goes.
    std::map<String, int> counts;
    for (auto& c : out) {
        if (!c.Name.empty()) continue;
        if (c.XType == u"PK") c.Name = u"PK_" + String(Table);
        else if (c.XType == u"D") c.Name = u"DF_" + String(Table) + u"_" + c.Columns[0];
        else c.Name = (c.XType == u"F" ? u"FK_" : c.XType == u"UQ" ? u"UQ_" : u"CK_") + String(Table) + u"_" + IntToStr(++counts[c.XType]);
    }
    return out;
}

}  // namespace

std::vector<TTableConstraint> TableConstraints(StringView Table, StringView CreateSql) {
    return ConstraintsOf(Table, Significant(CreateSql));
}

String ChangedTableDefinition(StringView Table, StringView CreateSql, StringView NewName, const TTableChange& Change) {
    Toks t = Significant(CreateSql);
    const auto constraints = ConstraintsOf(Table, t);
    size_t open = 0, close = 0;
    const auto items = DefinitionItems(t, open, close);
    if (items.empty()) throw EDbError(u"The definition of the table " + String(Table) + u" cannot be read.", 0, u"42000", false);
    if (Change.Add) {
        const Toks clause = Significant(Change.Clause);
        if (Change.Column.empty()) {
            Toks with{{K::Symbol, u","}};
            Append(with, clause);
            t.insert(t.begin() + close, with.begin(), with.end());
        } else {
            const std::pair<size_t, size_t>* column = nullptr;
            for (const auto& item : items)
                if (!IsTableConstraintStart(t[item.first]) && SameText(Unbracket(t[item.first]), Change.Column)) column = &item;
            if (!column) throw EDbError(u"Invalid column name '" + Change.Column + u"'.", ServerError::InvalidColumnName, u"42S22", false);
            for (const auto& c : constraints)
                if (c.XType == u"D" && SameText(c.Columns[0], Change.Column))
                    throw EDbError(u"Column already has a DEFAULT bound to it.", ServerError::DefaultAlreadyBound, u"42000", false);
            t.insert(t.begin() + column->second, clause.begin(), clause.end());
        }
    } else {
        const TTableConstraint* found = nullptr;
        for (const auto& c : constraints)
            if (SameText(c.Name, Change.Name)) found = &c;
        if (!found) throw EDbError(u"'" + Change.Name + u"' is not a constraint.", ServerError::NotAConstraint, u"42000", false);
        if (found->XType == u"PK" && Pos(u"AUTOINCREMENT", UpperCase(String(CreateSql))) != 0 && !found->TableLevel)
            throw EDbError(u"The embedded database does not support dropping the key of an identity column.", 0, u"42000", false);
        // A constraint of the table goes with the comma before it (it is never the first definition).
        const size_t from = found->TableLevel ? found->Begin - 1 : found->Begin;
        t.erase(t.begin() + from, t.begin() + found->End);
    }
    t[open - 1] = {K::BracketName, DbBracketedName(NewName)};
    return Join(t);
}

// ---- the catalogue of a session --------------------------------------------------------------------

namespace {

String ColumnText(sqlite3_stmt* St, int Col) {
    const void* p = sqlite3_column_text16(St, Col);
    return p ? String(static_cast<const char16_t*>(p), static_cast<size_t>(sqlite3_column_bytes16(St, Col)) / 2) : String();
}

// Runs Sql with the text parameters Args and calls Row for each result row.
template <typename F>
int ForEachRow(sqlite3* Db, const char* Sql, const std::vector<String>& Args, F Row) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < Args.size(); ++i)
        rc = sqlite3_bind_text16(st, static_cast<int>(i + 1), Args[i].data(), static_cast<int>(Args[i].size() * 2), SQLITE_TRANSIENT);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row(st);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

struct TColumnInfo {
    String Name;
    String Type;
    int Pk;
    bool NotNull;
    bool HasDefault;
    String Default;
};

}  // namespace

TSchemaCatalog ReadSqliteSchemaCatalog(sqlite3* Db, unsigned Parts) {
    TSchemaCatalog cat;
    struct TTable {
        int64_t Id;
        String Name, Type, Parent, Sql;
    };
    std::vector<TTable> objects;
    ForEachRow(Db,
               "SELECT rowid, name, type, tbl_name, sql FROM main.sqlite_schema WHERE type IN ('table', 'view', 'trigger')"
               " AND substr(name, 1, 7) <> 'sqlite_' AND substr(name, 1, 5) <> 'tsql_' ORDER BY rowid",
               {}, [&](sqlite3_stmt* st) {
                   objects.push_back({sqlite3_column_int64(st, 0), ColumnText(st, 1), ColumnText(st, 2), ColumnText(st, 3), ColumnText(st, 4)});
               });
    if (Parts & SchemaObjects)
        for (const TTable& o : objects) {
            int64_t parent = 0;
            if (o.Type == u"trigger")
                for (const TTable& t : objects)
                    if (t.Type == u"table" && SameText(t.Name, o.Parent)) parent = t.Id;
            cat.Objects.push_back({o.Id, o.Name, o.Type == u"table" ? u"U" : o.Type == u"view" ? u"V" : u"TR", parent, String()});
        }
    for (const TTable& table : objects) {
        if (table.Type == u"trigger") continue;
        if (Parts & SchemaColumns) {
            std::vector<TColumnInfo> columns;
            ForEachRow(Db, "SELECT name, type, pk, \"notnull\", dflt_value IS NOT NULL, dflt_value FROM pragma_table_info(?1, 'main') ORDER BY cid",
                       {table.Name}, [&](sqlite3_stmt* st) {
                           columns.push_back({ColumnText(st, 0), ColumnText(st, 1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3) != 0,
                                              sqlite3_column_int(st, 4) != 0, ColumnText(st, 5)});
                       });
            const bool autoIncrement = Pos(u"AUTOINCREMENT", UpperCase(table.Sql)) != 0;
            for (size_t i = 0; i < columns.size(); ++i) {
                const TColumnInfo& c = columns[i];
                TSchemaColumnRow row{table.Id, table.Name, c.Name, static_cast<int>(i + 1), !c.NotNull && c.Pk == 0, false, {}, 0, String(),
                                     autoIncrement && c.Pk == 1 && SameText(c.Type, u"INTEGER")};
                row.HasType = ServerTypeOf(c.Type, row.Type);
                if (c.HasDefault && table.Type == u"table") {
                    row.Default = FirstDefaultId + table.Id * 1024 + static_cast<int64_t>(i);
                    row.DefaultText = ServerDefaultText(c.Default);
                }
                cat.Columns.push_back(std::move(row));
            }
        }
        if (table.Type != u"table" || !(Parts & (SchemaObjects | SchemaIndexes))) continue;
        // The columns in their order and the first word of their types, from the definition.
        const Toks t = Significant(table.Sql);
        std::vector<std::pair<String, String>> columns;
        size_t open = 0, close = 0;
        for (const auto& [begin, end] : DefinitionItems(t, open, close))
            if (!IsTableConstraintStart(t[begin])) columns.emplace_back(Unbracket(t[begin]), begin + 1 < end ? t[begin + 1].Text : String());
        auto colId = [&](const String& Name) {
            for (size_t i = 0; i < columns.size(); ++i)
                if (SameText(columns[i].first, Name)) return static_cast<int>(i + 1);
            return 0;
        };
        const auto constraints = ConstraintsOf(table.Name, t);
        int k = 0;
        const TTableConstraint* rowidKey = nullptr;
        for (const auto& c : constraints) {
            const int64_t id = c.XType == u"D" ? FirstDefaultId + table.Id * 1024 + colId(c.Columns[0]) - 1
                                               : FirstConstraintId + table.Id * 256 + k++;
            if (Parts & SchemaObjects)
                cat.Objects.push_back({id, c.Name, c.XType, table.Id,
                                       c.XType == u"D" ? ServerDefaultText(c.Text) : c.XType == u"C" ? c.Text : String()});
            if (c.XType == u"PK" && c.Columns.size() == 1 && colId(c.Columns[0]) > 0 &&
                SameText(columns[colId(c.Columns[0]) - 1].second, u"INTEGER"))
                rowidKey = &c;
        }
        if (!(Parts & SchemaIndexes)) continue;
        // The key that is SQLite's row number orders the table's rows: the server's clustered index.
        if (rowidKey) {
            cat.Indexes.push_back({table.Id, 1, rowidKey->Name, true, true});
            cat.Keys.push_back({table.Id, 1, colId(rowidKey->Columns[0]), 1, false});
        } else {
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
                   {table.Name}, [&](sqlite3_stmt* st) { indexes.push_back({ColumnText(st, 0), ColumnText(st, 1), sqlite3_column_int(st, 2) != 0}); });
        int indid = 2;
        for (const TIndex& index : indexes) {
            std::vector<TSchemaIndexKeyRow> keys;
            std::vector<String> keyNames;
            ForEachRow(Db, "SELECT seqno, name, \"desc\" FROM pragma_index_xinfo(?1, 'main') WHERE key = 1 ORDER BY seqno", {index.Name},
                       [&](sqlite3_stmt* st) {
                           const String col = ColumnText(st, 1);
                           keyNames.push_back(col);
                           keys.push_back({table.Id, indid, colId(col), sqlite3_column_int(st, 0) + 1, sqlite3_column_int(st, 2) != 0});
                       });
            String name = index.Name;
            // An index SQLite made for a key constraint carries the constraint's name, as on the server.
            if (index.Origin != u"c") {
                const String kind = index.Origin == u"pk" ? u"PK" : u"UQ";
                for (const auto& c : constraints) {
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
    std::stable_sort(cat.Objects.begin(), cat.Objects.end(), byId);
    std::stable_sort(cat.Columns.begin(), cat.Columns.end(), byId);
    std::stable_sort(cat.Indexes.begin(), cat.Indexes.end(), byId);
    std::stable_sort(cat.Keys.begin(), cat.Keys.end(), byId);
    return cat;
}

// ---- changing a table's constraints ----------------------------------------------------------------

namespace {

[[noreturn]] void FailSqlite(sqlite3* Db) {
    throw EDbError(Utf8ToString(sqlite3_errmsg(Db)), sqlite3_extended_errcode(Db), u"42000", false);
}

void Run(sqlite3* Db, const String& Sql) {
    const std::string sql = U8(Sql);
    if (sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) FailSqlite(Db);
}

}  // namespace

void ChangeSqliteTableConstraints(sqlite3* Db, StringView Table, const TTableChange& Change) {
    String name, sql;
    std::vector<String> dependents;  // the indexes and triggers, made again on the new table
    ForEachRow(Db, "SELECT name, sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE", {String(Table)},
               [&](sqlite3_stmt* st) {
                   name = ColumnText(st, 0);
                   sql = ColumnText(st, 1);
               });
    if (name.empty())
        throw EDbError(u"Cannot find the object \"" + String(Table) + u"\" because it does not exist or you do not have permissions.",
                       ServerError::ObjectNotFound, u"42S02", false);
    if (Change.Add) {
        bool taken = false;
        ForEachRow(Db, "SELECT 1 FROM sysobjects WHERE name = ?1", {Change.Name}, [&](sqlite3_stmt*) { taken = true; });
        if (taken) throw EDbError(u"There is already an object named '" + Change.Name + u"' in the database.", ServerError::ObjectExists, u"42S01", false);
    }
    const String rebuilt = u"tsql_rebuild_" + name;
    const String definition = ChangedTableDefinition(name, sql, rebuilt, Change);
    ForEachRow(Db, "SELECT sql FROM main.sqlite_schema WHERE type IN ('index', 'trigger') AND tbl_name = ?1 AND sql IS NOT NULL ORDER BY rowid",
               {name}, [&](sqlite3_stmt* st) { dependents.push_back(ColumnText(st, 0)); });
    int64_t sequence = -1;
    ForEachRow(Db, "SELECT seq FROM main.sqlite_sequence WHERE name = ?1", {name},
               [&](sqlite3_stmt* st) { sequence = sqlite3_column_int64(st, 0); });
    const String table = DbBracketedName(name), temporary = DbBracketedName(rebuilt);
    Run(Db, u"SAVEPOINT tsql_rebuild");
    try {
        Run(Db, definition);
        Run(Db, u"INSERT INTO " + temporary + u" SELECT * FROM " + table);
        Run(Db, u"DROP TABLE " + table);
        // Views that read the table stay as they are written: the renaming must not check them
        // while the table is away.
        Run(Db, u"PRAGMA legacy_alter_table = ON");
        try {
            Run(Db, u"ALTER TABLE " + temporary + u" RENAME TO " + table);
        } catch (...) {
            Run(Db, u"PRAGMA legacy_alter_table = OFF");
            throw;
        }
        Run(Db, u"PRAGMA legacy_alter_table = OFF");
        for (const String& d : dependents) Run(Db, d);
        if (sequence >= 0)
            Run(Db, u"UPDATE main.sqlite_sequence SET seq = max(seq, " + IntToStr(sequence) + u") WHERE name = '" + name + u"'");
        Run(Db, u"RELEASE tsql_rebuild");
    } catch (...) {
        sqlite3_exec(Db, "ROLLBACK TO tsql_rebuild; RELEASE tsql_rebuild", nullptr, nullptr, nullptr);
        throw;
    }
}

// ---- the SQL functions ---------------------------------------------------------------------------

namespace {

String ValueText(sqlite3_value* V) {
    const void* text = sqlite3_value_text16(V);
    return text ? String(static_cast<const char16_t*>(text), static_cast<size_t>(sqlite3_value_bytes16(V)) / 2) : String();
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
    if (rc == SQLITE_ROW) sqlite3_result_value(Ctx, sqlite3_column_value(st, 0));
    else if (rc == SQLITE_DONE) sqlite3_result_null(Ctx);
    else sqlite3_result_error(Ctx, sqlite3_errmsg(db), -1);
    sqlite3_reset(st);
}

// tsql_server_type(declared type, 'name' | 'xtype' | 'length' | 'charmax'): NULL for a type the server
// has no name for.
void ServerTypeFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    TServerType type;
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL || !ServerTypeOf(ValueText(Argv[0]), type)) return sqlite3_result_null(Ctx);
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
    } else if (t.size() == 3 && IsNameToken(t[0]) && t[1].IsSymbol(u".") && IsNameToken(t[2]) && SameText(Unbracket(t[0]), u"dbo")) {
        Name = Unbracket(t[2]);
    } else {
        return false;
    }
    return !Name.empty() && Name[0] != u'#';
}

void ObjectIdFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    String name;
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL || !ObjectName(ValueText(Argv[0]), name)) return sqlite3_result_null(Ctx);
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
    // server. Check constraints are enforced. Other objects have no such property.
    {u"CnstIsDisabled", "SELECT CASE xtype WHEN 'F' THEN 1 WHEN 'C' THEN 0 END FROM sysobjects WHERE id = ?1"},
};

const TProperty kColumnProperties[] = {
    {u"IsIdentity", "SELECT isidentity FROM tsql_columns WHERE id = ?1 AND name = ?2"},
    {u"AllowsNull", "SELECT isnullable FROM tsql_columns WHERE id = ?1 AND name = ?2"},
    {u"IsComputed", "SELECT 0 FROM tsql_columns WHERE id = ?1 AND name = ?2"},
};

const TProperty kIndexProperties[] = {
    {u"IsUnique", "SELECT is_unique FROM tsql_schema_indexes WHERE id = ?1 AND name = ?2 COLLATE TSQL AND indid > 0"},
    {u"IsClustered", "SELECT is_clustered FROM tsql_schema_indexes WHERE id = ?1 AND name = ?2 COLLATE TSQL AND indid > 0"},
    // The embedded database keeps no statistics of the server's kind: every index is an index.
    {u"IsStatistics", "SELECT 0 FROM tsql_schema_indexes WHERE id = ?1 AND name = ?2 COLLATE TSQL AND indid > 0"},
    {u"IsAutoStatistics", "SELECT 0 FROM tsql_schema_indexes WHERE id = ?1 AND name = ?2 COLLATE TSQL AND indid > 0"},
};

const TProperty kIndexKeyProperties[] = {
    {u"IsDescending", "SELECT is_descending FROM tsql_schema_indexkeys WHERE id = ?1 AND indid = ?2 AND keyno = ?3"},
    {u"ColumnId", "SELECT colid FROM tsql_schema_indexkeys WHERE id = ?1 AND indid = ?2 AND keyno = ?3"},
};

template <size_t N, int Args>
void PropertyFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv, const TProperty (&Table)[N], const char16_t* Function) {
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
         [](sqlite3_context* c, int n, sqlite3_value** v) { PropertyFunction<std::size(kObjectProperties), 1>(c, n, v, kObjectProperties, u"OBJECTPROPERTY"); }},
        {"tsql_columnproperty", 3,
         [](sqlite3_context* c, int n, sqlite3_value** v) { PropertyFunction<std::size(kColumnProperties), 2>(c, n, v, kColumnProperties, u"COLUMNPROPERTY"); }},
        {"tsql_indexproperty", 3,
         [](sqlite3_context* c, int n, sqlite3_value** v) { PropertyFunction<std::size(kIndexProperties), 2>(c, n, v, kIndexProperties, u"INDEXPROPERTY"); }},
        {"tsql_indexkey_property", 4,
         [](sqlite3_context* c, int n, sqlite3_value** v) {
             PropertyFunction<std::size(kIndexKeyProperties), 3>(c, n, v, kIndexKeyProperties, u"INDEXKEY_PROPERTY");
         }},
    };
    for (const auto& f : fns) {
        const int rc = sqlite3_create_function(Db, f.Name, f.Args, SQLITE_UTF16, nullptr, f.Call, nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}
