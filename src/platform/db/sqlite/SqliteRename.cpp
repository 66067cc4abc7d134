// sp_rename on the embedded database (see SqliteRename.h).
#include "platform/db/sqlite/SqliteRename.h"

#include "platform/db/DbBackend.h"
#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteColumnIds.h"
#include "platform/db/sqlite/SqliteSchemaCatalog.h"
#include "platform/db/sqlite/TsqlRewrites.h"

#include <sqlite3.h>

#include <string>
#include <vector>

using namespace TsqlRewrite;

namespace {

using TRows = std::vector<std::vector<String>>;

[[noreturn]] void FailSqlite(sqlite3* Db) {
    throw EDbError(Utf8ToString(sqlite3_errmsg(Db)), sqlite3_extended_errcode(Db), u"42000", false);
}

// The rows of Sql (every value as its text) with the texts Args bound to ?1, ?2 ...
TRows Query(sqlite3* Db, const char* Sql, const std::vector<String>& Args) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr) != SQLITE_OK) FailSqlite(Db);
    // SQLite counts parameters from 1 and takes the length in bytes, two for each UTF-16 unit:
    // "dbo" is bound as ?1 with 6 bytes. SQLITE_TRANSIENT makes SQLite copy the text.
    for (size_t i = 0; i < Args.size(); ++i)
        sqlite3_bind_text16(st, static_cast<int>(i + 1), Args[i].data(), static_cast<int>(Args[i].size() * 2),
                            SQLITE_TRANSIENT);
    TRows rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::vector<String> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // The text is fetched before its byte count, because the fetch may convert the value
            // to UTF-16 and so change its size. A NULL comes out as an empty string, so callers
            // cannot tell the two apart.
            const void* p = sqlite3_column_text16(st, c);
            row.push_back(
                p ? String(static_cast<const char16_t*>(p), static_cast<size_t>(sqlite3_column_bytes16(st, c)) / 2)
                  : String());
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    // The statement is released before the check so that a failed step does not leak it;
    // sqlite3_finalize keeps that step's error on the connection, where FailSqlite reads it.
    if (rc != SQLITE_DONE) FailSqlite(Db);
    return rows;
}

void Run(sqlite3* Db, const String& Sql) {
    if (sqlite3_exec(Db, U8(Sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) FailSqlite(Db);
}

// Runs Change inside a savepoint of its own: all of it or, on a failure, nothing.
template <typename F> void AllOrNothing(sqlite3* Db, F Change) {
    // A savepoint, unlike BEGIN, also works inside a transaction that is already open, and its
    // release then leaves the outer transaction undecided.
    Run(Db, u"SAVEPOINT tsql_rename");
    try {
        Change();
        Run(Db, u"RELEASE tsql_rename");
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE after
        // it. The result is ignored, and Run is not used, so that the caller gets the first error
        // and not one from the clean-up.
        sqlite3_exec(Db, "ROLLBACK TO tsql_rename; RELEASE tsql_rename", nullptr, nullptr, nullptr);
        throw;
    }
}

// The parts of a dotted name ("dbo.T.C", "[T].[C]"), each unbracketed; none when it is no such name.
std::vector<String> NameParts(StringView Name) {
    const Toks t = Significant(Name);
    std::vector<String> parts;
    // Names stand at the even places and dots at the odd ones: "[dbo].[T].[C]" is five tokens,
    // with names at 0, 2 and 4.
    for (size_t i = 0; i < t.size(); i += 2) {
        if (!IsNameToken(t[i]) || t[i].Text[0] == u'@' || (i + 1 < t.size() && !t[i + 1].IsSymbol(u"."))) return {};
        parts.push_back(Unbracket(t[i]));
    }
    // A trailing dot passes the loop: for "dbo." it checks the name at 0 and the dot at 1, then
    // stops at 2.
    if (!t.empty() && t.back().IsSymbol(u".")) return {};
    return parts;
}

// The object's own name and the name within it (a column or index) from the parts of @objname:
// [dbo.]Table, or [dbo.]Table.Item; false for another schema or shape.
bool SplitName(const std::vector<String>& Parts, bool WithItem, String& Table, String& Item) {
    // For a column, "T.C" has the 2 parts needed and "dbo.T.C" one more, which must be dbo; the
    // table is then Parts[0] or Parts[1]. The empty list NameParts gives for an unreadable name
    // fails the count, so callers report it as not found.
    const size_t own = WithItem ? 2 : 1;
    if (Parts.size() != own && Parts.size() != own + 1) return false;
    if (Parts.size() == own + 1 && !SameText(Parts[0], u"dbo")) return false;
    Table = Parts[Parts.size() - own];
    if (WithItem) Item = Parts.back();
    return !Table.empty();
}

// The table of that name (letter case and trailing blanks do not count) as the schema spells it;
// empty when there is none. The backend's own tables are none of the database's.
String FindTable(sqlite3* Db, const String& Name) {
    // The collation TSQL is none of SQLite's own and must be registered on the connection before
    // this runs. Later queries and statements use the spelling returned here, not the caller's.
    const TRows rows = Query(Db,
                             "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE TSQL"
                             " AND substr(name, 1, 7) <> 'sqlite_' AND substr(name, 1, 5) <> 'tsql_'",
                             {Name});
    return rows.empty() ? String() : rows[0][0];
}

// Tables have a message of their own; columns and indexes share the second one, even when it is
// their table that is missing.
EDbError NotFound(const TRenameRequest& R) {
    if (R.Kind == TRenameKind::Object)
        return EDbError(u"No item by the name of '" + R.ObjName + u"' could be found in the current database '" +
                            R.Database + u"', given that @itemtype was input as '" + R.TypeText + u"'.",
                        ServerError::NoSuchItem, u"42000", false);
    return EDbError(u"Either the parameter @objname is ambiguous or the claimed @objtype (" + R.TypeText +
                        u") is wrong.",
                    ServerError::AmbiguousItem, u"42000", false);
}

EDbError NameTaken(const TRenameRequest& R, const char16_t* What) {
    return EDbError(u"Error: The new name '" + R.NewName + u"' is already in use as a " + What +
                        u" name and would cause a duplicate that is not permitted.",
                    ServerError::NewNameInUse, u"42000", false);
}

EDbError NotServed(const String& What) {
    return EDbError(u"The embedded database does not support sp_rename of " + What + u".", 0, u"42000", false);
}

// Whatever XType is not listed counts as a constraint, so keys, checks and defaults all end in the
// last line.
String KindOfObject(const String& XType) {
    if (XType == u"V") return u"the view";
    if (XType == u"TR") return u"the trigger";
    if (XType == u"P") return u"the procedure";
    if (XType == u"FN") return u"the function";
    return u"the constraint";
}

void RenameTable(sqlite3* Db, const TRenameRequest& R, const std::function<void()>& BeginWrite) {
    String tableName, item;
    if (!SplitName(NameParts(R.ObjName), false, tableName, item)) throw NotFound(R);
    const String table = FindTable(Db, tableName);
    if (table.empty()) {
        // A name that is no table may still belong to a view, a constraint or the like: that is
        // refused by its kind, and only a name unknown here too is reported as not found.
        const TRows other = Query(Db, "SELECT name, xtype FROM sysobjects WHERE name = ?1", {tableName});
        if (other.empty()) throw NotFound(R);
        throw NotServed(KindOfObject(Trim(other[0][1])) + u" " + other[0][0]);
    }
    // A change of letter case only would find the table itself in both look-ups, so they are
    // skipped for it. The second look-up does not limit the type, so the name of an index counts
    // as taken too.
    if (!SameText(table, R.NewName)) {
        const bool taken =
            !Query(Db, "SELECT 1 FROM sysobjects WHERE name = ?1", {R.NewName}).empty() ||
            !Query(Db, "SELECT 1 FROM main.sqlite_schema WHERE name = ?1 COLLATE TSQL", {R.NewName}).empty();
        if (taken) throw NameTaken(R, u"OBJECT");
    }
    // The name is already spelled this way: return before BeginWrite, so that no write lock is
    // taken for nothing.
    if (table == R.NewName) return;
    BeginWrite();
    AllOrNothing(Db, [&] {
        // Views and triggers that read the table stay as they are written, as on the server (and a
        // view of a table dropped meanwhile is not checked).
        Run(Db, u"PRAGMA legacy_alter_table = ON");
        try {
            // SQLite takes a name that differs only in letter case for one already there: such a
            // rename goes through a name of the backend's own.
            String from = table;
            if (SameText(table, R.NewName)) {
                // From orders to Orders the steps are orders to tsql_rename, then tsql_rename to
                // Orders. RenameSqliteObject refuses new names beginning with tsql_, so a rename
                // cannot give a user's table this name.
                Run(Db, u"ALTER TABLE " + SqliteQuotedName(from) + u" RENAME TO [tsql_rename]");
                from = u"tsql_rename";
            }
            Run(Db, u"ALTER TABLE " + SqliteQuotedName(from) + u" RENAME TO " + SqliteQuotedName(R.NewName));
            // The kept column ids are found by table name, so they move inside the same savepoint;
            // otherwise the renamed table would lose them. The original name is passed, not the
            // one in between.
            RenameSqliteTableColumnIds(Db, table, R.NewName);
        } catch (...) {
            Run(Db, u"PRAGMA legacy_alter_table = OFF");
            throw;
        }
        Run(Db, u"PRAGMA legacy_alter_table = OFF");
    });
}

void RenameColumn(sqlite3* Db, const TRenameRequest& R, const std::function<void()>& BeginWrite) {
    String tableName, columnName;
    if (!SplitName(NameParts(R.ObjName), true, tableName, columnName)) throw NotFound(R);
    const String table = FindTable(Db, tableName);
    if (table.empty()) throw NotFound(R);
    String column;
    for (const auto& row : Query(Db, "SELECT name FROM pragma_table_info(?1, 'main')", {table})) {
        // The old name is tested first, so that a change of letter case only does not count the
        // column as a clash with itself.
        if (SameText(row[0], columnName)) column = row[0];
        else if (SameText(row[0], R.NewName)) throw NameTaken(R, u"COLUMN");
    }
    if (column.empty()) throw NotFound(R);
    if (column == R.NewName) return;
    BeginWrite();
    AllOrNothing(Db, [&] {
        Run(Db, u"ALTER TABLE " + SqliteQuotedName(table) + u" RENAME COLUMN " + SqliteQuotedName(column) + u" TO " +
                    SqliteQuotedName(R.NewName));
        // The column's kept id follows it to the new name within the savepoint, so that the schema
        // and the ids change together or not at all.
        RenameSqliteColumnId(Db, table, column, R.NewName);
    });
}

// The definition of an index under another name: CREATE [UNIQUE] INDEX [IF NOT EXISTS] name ON ...
String RenamedIndexDefinition(StringView Sql, StringView NewName) {
    Toks t = Significant(Sql);
    size_t at = 0;
    while (at < t.size() && !t[at].IsWord(u"INDEX")) ++at;
    // Steps past INDEX. Without that word, at now lies beyond the last token, the two tests below
    // fail and the check after them throws.
    ++at;
    if (at + 2 < t.size() && t[at].IsWord(u"IF") && t[at + 1].IsWord(u"NOT") && t[at + 2].IsWord(u"EXISTS")) at += 3;
    // A name with its schema, as in main.IX, takes two more tokens before the index's own name.
    if (at + 2 < t.size() && t[at + 1].IsSymbol(u".")) at += 2;
    if (at >= t.size() || !IsNameToken(t[at]))
        throw EDbError(u"The definition of the index cannot be read: " + String(Sql), 0, u"42000", false);
    // In CREATE UNIQUE INDEX IX_A ON T (C), at is 3 here and only IX_A is replaced; the columns,
    // their order and a WHERE part go through as they are.
    t[at] = SqliteNameToken(NewName);
    return Join(t);
}

void RenameIndex(sqlite3* Db, const TRenameRequest& R, const std::function<void()>& BeginWrite) {
    String tableName, indexName;
    if (!SplitName(NameParts(R.ObjName), true, tableName, indexName)) throw NotFound(R);
    const String table = FindTable(Db, tableName);
    if (table.empty()) throw NotFound(R);
    const TRows tableSql = Query(Db, "SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1", {table});
    const auto constraints = TableConstraints(table, tableSql.empty() ? String() : tableSql[0][0]);
    String index, sql;
    // The indexes SQLite makes for PRIMARY KEY and UNIQUE have no SQL text and are left out: they
    // cannot be dropped and made again. The constraints below answer for them.
    for (const auto& row : Query(
             Db, "SELECT name, sql FROM main.sqlite_schema WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL",
             {table})) {
        if (SameText(row[0], indexName)) {
            index = row[0];
            sql = row[1];
        } else if (SameText(row[0], R.NewName)) {
            throw NameTaken(R, u"INDEX");
        }
    }
    for (const auto& c : constraints) {
        if (c.XType != u"PK" && c.XType != u"UQ") continue;
        // Only when no index with a definition has the name is it looked for among the keys, so a
        // real index wins over a constraint of the same name.
        if (index.empty() && SameText(c.Name, indexName)) throw NotServed(u"the index of the key constraint " + c.Name);
        if (SameText(c.Name, R.NewName)) throw NameTaken(R, u"INDEX");
    }
    if (index.empty()) throw NotFound(R);
    if (index == R.NewName) return;
    // SQLite's index names are the database's, not the table's.
    const TRows other = Query(Db, "SELECT tbl_name FROM main.sqlite_schema WHERE name = ?1 COLLATE TSQL AND name <> ?2",
                              {R.NewName, index});
    // The index itself is left out by name <> ?2, so a change of letter case only passes this
    // check.
    if (!other.empty())
        throw EDbError(u"The embedded database does not support sp_rename to the name " + R.NewName + u", which " +
                           other[0][0] +
                           u" already gives one of its objects: its indexes share one set of names with its tables.",
                       0, u"42000", false);
    // Built before BeginWrite and the DROP, so that a definition that cannot be read fails while
    // nothing has changed.
    const String definition = RenamedIndexDefinition(sql, R.NewName);
    BeginWrite();
    AllOrNothing(Db, [&] {
        // The old index goes first because SQLite ignores letter case in index names and would
        // refuse IX_a beside IX_A. If the CREATE then fails, the savepoint brings the dropped
        // index back.
        Run(Db, u"DROP INDEX " + SqliteQuotedName(index));
        Run(Db, definition);
    });
}

}  // namespace

// Checks the new name, then hands over by kind. Each of the three renames follows the same order:
// split the name, find the table as the schema spells it, check that the old name exists and the
// new one is free, call BeginWrite, then change the schema inside AllOrNothing. The checks only
// read, so a refused request throws before the write lock is asked for.
void RenameSqliteObject(sqlite3* Db, const TRenameRequest& Request, const std::function<void()>& BeginWrite) {
    const String bare = UpperCase(Request.NewName);
    if (Trim(Request.NewName).empty())
        throw EDbError(u"The embedded database does not support sp_rename to an empty name.", 0, u"42000", false);
    // Compared in upper case and at the start only: Tsql_x is refused, my_tsql_x is not. FindTable
    // hides names with these prefixes, so a table renamed to one could not be found again.
    if (bare.rfind(u"SQLITE_", 0) == 0 || bare.rfind(u"TSQL_", 0) == 0)
        throw EDbError(u"The embedded database keeps the names beginning with sqlite_ or tsql_ for itself: " +
                           Request.NewName + u".",
                       0, u"42000", false);
    switch (Request.Kind) {
    case TRenameKind::Object: return RenameTable(Db, Request, BeginWrite);
    case TRenameKind::Column: return RenameColumn(Db, Request, BeginWrite);
    case TRenameKind::Index: return RenameIndex(Db, Request, BeginWrite);
    }
}
