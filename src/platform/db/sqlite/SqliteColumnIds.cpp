// The column ids the embedded database keeps as the server gives them (see SqliteColumnIds.h).
#include "platform/db/sqlite/SqliteColumnIds.h"

#include "platform/db/DbBackend.h"
#include "platform/db/sqlite/TsqlRewrites.h"

#include <sqlite3.h>

#include <algorithm>

using namespace TsqlRewrite;

namespace {

// A prepared statement with text parameters, finalized when it goes.
class TQuery {
public:
    TQuery(sqlite3* Db, const char* Sql, std::initializer_list<StringView> Args) : FDb(Db) {
        FRc = sqlite3_prepare_v2(Db, Sql, -1, &FSt, nullptr);
        Bind(Args);
    }
    ~TQuery() { sqlite3_finalize(FSt); }
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    bool Prepared() const { return FSt != nullptr && FRc == SQLITE_OK; }
    // The next row; false at the end. Raises EDbError for a failure.
    bool Next() {
        if (FRc != SQLITE_OK && FRc != SQLITE_ROW) Fail();
        FRc = sqlite3_step(FSt);
        if (FRc == SQLITE_ROW) return true;
        if (FRc != SQLITE_DONE) Fail();
        return false;
    }
    void Run() {
        while (Next()) {
        }
    }
    // Runs the statement again with other values.
    void RunWith(std::initializer_list<StringView> Args) {
        sqlite3_reset(FSt);
        FRc = SQLITE_OK;
        Bind(Args);
        Run();
    }
    String Text(int Col) const {
        const void* p = sqlite3_column_text16(FSt, Col);
        return p ? String(static_cast<const char16_t*>(p), static_cast<size_t>(sqlite3_column_bytes16(FSt, Col)) / 2)
                 : String();
    }
    bool IsNull(int Col) const { return sqlite3_column_type(FSt, Col) == SQLITE_NULL; }
    int Int(int Col) const { return sqlite3_column_int(FSt, Col); }

private:
    void Bind(std::initializer_list<StringView> Args) {
        int i = 1;
        for (StringView a : Args)
            if (FRc == SQLITE_OK)
                FRc = sqlite3_bind_text16(FSt, i++, a.data(), static_cast<int>(a.size() * 2), SQLITE_TRANSIENT);
    }
    [[noreturn]] void Fail() const {
        throw EDbError(u"The embedded database cannot keep the column ids: " + Utf8ToString(sqlite3_errmsg(FDb)),
                       sqlite3_extended_errcode(FDb), u"HY000", false);
    }
    sqlite3* FDb;
    sqlite3_stmt* FSt = nullptr;
    int FRc = SQLITE_OK;
};

void Exec(sqlite3* Db, const char* Sql, std::initializer_list<StringView> Args) {
    TQuery q(Db, Sql, Args);
    q.Run();
}

void MakeIdsTable(sqlite3* Db) {
    Exec(
        Db,
        "CREATE TABLE IF NOT EXISTS main.tsql_column_ids (table_name TEXT NOT NULL COLLATE NOCASE,"
        " column_name TEXT COLLATE NOCASE, colid INTEGER NOT NULL, UNIQUE (table_name, colid), UNIQUE (table_name, column_name))",
        {});
}

bool HasIdsTable(sqlite3* Db) {
    TQuery q(Db, "SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND name = 'tsql_column_ids'", {});
    return q.Next();
}

// The columns of a table of the main database in their order (computed ones too); none when it is not there.
std::vector<String> ColumnsOf(sqlite3* Db, StringView Table) {
    std::vector<String> names;
    TQuery q(Db, "SELECT name FROM pragma_table_xinfo(?1, 'main') ORDER BY cid", {Table});
    while (q.Next()) names.push_back(q.Text(0));
    return names;
}

// The kept ids of one table: its columns' (the dropped ones not among them) and the highest given.
TSqliteTableColumnIds KeptIds(sqlite3* Db, StringView Table, bool& Any) {
    TSqliteTableColumnIds kept;
    Any = false;
    if (!HasIdsTable(Db)) return kept;
    TQuery q(Db, "SELECT column_name, colid FROM main.tsql_column_ids WHERE table_name = ?1", {Table});
    while (q.Next()) {
        Any = true;
        kept.Last = std::max(kept.Last, q.Int(1));
        if (!q.IsNull(0)) kept.Ids[UpperCase(q.Text(0))] = q.Int(1);
    }
    return kept;
}

bool IsOwnTable(const String& Name) {
    return SameText(Name.substr(0, 5), u"tsql_") || SameText(Name.substr(0, 7), u"sqlite_");
}

// The table named at t[i] (with its schema, "main." or none); i after it. False for another schema's.
bool TableName(const Toks& t, size_t& i, String& Name) {
    if (i >= t.size() || !IsNameToken(t[i])) return false;
    Name = Unbracket(t[i++]);
    if (i + 1 < t.size() && t[i].IsSymbol(u".") && IsNameToken(t[i + 1])) {
        if (!SameText(Name, u"main")) return false;
        Name = Unbracket(t[i + 1]);
        i += 2;
    }
    return !Name.empty() && !IsOwnTable(Name);
}

}  // namespace

TSqliteColumnIdMap ReadSqliteColumnIds(sqlite3* Db) {
    TSqliteColumnIdMap map;
    TQuery q(Db, "SELECT table_name, column_name, colid FROM main.tsql_column_ids", {});
    if (!q.Prepared()) return map;  // a database that keeps no ids yet
    while (q.Next()) {
        TSqliteTableColumnIds& table = map[UpperCase(q.Text(0))];
        table.Last = std::max(table.Last, q.Int(2));
        if (!q.IsNull(1)) table.Ids[UpperCase(q.Text(1))] = q.Int(2);
    }
    return map;
}

std::vector<int> SqliteColumnIds(const TSqliteTableColumnIds* Kept, const std::vector<String>& Names) {
    std::vector<int> ids;
    int last = Kept ? Kept->Last : 0;
    for (const String& name : Names) {
        int id = 0;
        if (Kept) {
            const auto it = Kept->Ids.find(UpperCase(name));
            if (it != Kept->Ids.end()) id = it->second;
        }
        ids.push_back(id ? id : ++last);
    }
    return ids;
}

bool TSqliteColumnIdChange::Concerns(const char* Sql) {
    if (!Sql) return false;
    while (*Sql == ' ' || *Sql == '\t' || *Sql == '\r' || *Sql == '\n') ++Sql;
    for (const char* word : {"CREATE", "ALTER", "DROP"})
        if (sqlite3_strnicmp(Sql, word, static_cast<int>(std::char_traits<char>::length(word))) == 0) return true;
    return false;
}

TSqliteColumnIdChange::TSqliteColumnIdChange(StringView Sql) {
    // What it looks for is in the statement's first words: a long definition is not read whole.
    const Toks t = Significant(Sql.substr(0, 2000));
    if (t.size() < 3 || !t[1].IsWord(u"TABLE")) return;
    size_t i = 2;
    if (t[0].IsWord(u"CREATE") || t[0].IsWord(u"DROP")) {
        const bool ifClause = t[i].IsWord(u"IF");
        if (ifClause) i += t[0].IsWord(u"CREATE") ? 3 : 2;  // IF NOT EXISTS, IF EXISTS
        if (!TableName(t, i, FTable)) return;
        FKind = TKind::Change;
        // A table that CREATE TABLE makes was not there, or the statement fails.
        FNew = t[0].IsWord(u"CREATE") && !ifClause;
    } else if (t[0].IsWord(u"ALTER")) {
        if (!TableName(t, i, FTable)) return;
        FKind = TKind::Change;
        if (i + 2 < t.size() && t[i].IsWord(u"RENAME")) {
            ++i;
            if (t[i].IsWord(u"TO")) {
                FKind = TKind::RenameTable;
                FNewName = Unbracket(t[i + 1]);
                return;
            }
            if (t[i].IsWord(u"COLUMN")) ++i;
            if (i + 2 < t.size() && t[i + 1].IsWord(u"TO")) {
                FKind = TKind::RenameColumn;
                FColumn = Unbracket(t[i]);
                FNewName = Unbracket(t[i + 2]);
                return;
            }
        }
    }
}

void TSqliteColumnIdChange::Before(sqlite3* Db) {
    FDb = Db;
    if (FKind != TKind::Change || FNew) return;
    FColumnsBefore = ColumnsOf(Db, FTable);
    FExisted = !FColumnsBefore.empty();
}

void TSqliteColumnIdChange::Apply() {
    if (FKind == TKind::RenameTable) return RenameSqliteTableColumnIds(FDb, FTable, FNewName);
    if (FKind == TKind::RenameColumn) return RenameSqliteColumnId(FDb, FTable, FColumn, FNewName);
    if (FKind != TKind::Change || !FDb) return;
    if (!FExisted) {
        // Made anew: numbered from 1 in their order; what was kept of a table of that name goes.
        if (HasIdsTable(FDb)) Exec(FDb, "DELETE FROM main.tsql_column_ids WHERE table_name = ?1", {FTable});
        else MakeIdsTable(FDb);
        Exec(FDb,
             "INSERT INTO main.tsql_column_ids (table_name, column_name, colid)"
             " SELECT ?1, name, cid + 1 FROM pragma_table_xinfo(?1, 'main')",
             {FTable});
        return;
    }
    const std::vector<String> after = ColumnsOf(FDb, FTable);
    bool any = false;
    TSqliteTableColumnIds kept = KeptIds(FDb, FTable, any);
    if (after.empty()) {
        // Dropped: what was kept of it goes.
        if (any) Exec(FDb, "DELETE FROM main.tsql_column_ids WHERE table_name = ?1", {FTable});
        return;
    }
    if (!any && after == FColumnsBefore) return;  // numbered by place as before
    MakeIdsTable(FDb);
    TQuery insert(FDb, "INSERT INTO main.tsql_column_ids (table_name, column_name, colid) VALUES (?1, ?2, ?3)", {});
    if (!any) {
        // A table that kept no ids yet: its columns as they were are numbered by their place.
        for (const String& name : FColumnsBefore) {
            kept.Ids[UpperCase(name)] = ++kept.Last;
            insert.RunWith({FTable, name, IntToStr(kept.Last)});
        }
    }
    for (const auto& entry : kept.Ids) {
        const String& name = entry.first;
        const int id = entry.second;
        const bool stays = std::any_of(after.begin(), after.end(), [&](const String& a) { return SameText(a, name); });
        if (!stays)
            Exec(FDb, "UPDATE main.tsql_column_ids SET column_name = NULL WHERE table_name = ?1 AND colid = ?2",
                 {FTable, IntToStr(id)});
    }
    for (const String& name : after)
        if (kept.Ids.find(UpperCase(name)) == kept.Ids.end()) insert.RunWith({FTable, name, IntToStr(++kept.Last)});
}

void RenameSqliteTableColumnIds(sqlite3* Db, StringView Old, StringView New) {
    if (!HasIdsTable(Db) || SameText(Old, New)) return;
    Exec(Db, "DELETE FROM main.tsql_column_ids WHERE table_name = ?1", {New});
    Exec(Db, "UPDATE main.tsql_column_ids SET table_name = ?2 WHERE table_name = ?1", {Old, New});
}

void RenameSqliteColumnId(sqlite3* Db, StringView Table, StringView Old, StringView New) {
    if (!HasIdsTable(Db)) return;
    Exec(Db, "UPDATE main.tsql_column_ids SET column_name = ?3 WHERE table_name = ?1 AND column_name = ?2",
         {Table, Old, New});
}
