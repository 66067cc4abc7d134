// The constraints of a table's definition on the embedded database (see SqliteSchemaCatalog.h): read
// from its CREATE TABLE text with the translator's tokens, changed in the text, and the table made
// again with the changed definition.
#include "platform/db/sqlite/SqliteSchemaCatalog.h"

#include "platform/db/DbBackend.h"
#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteExpressionTexts.h"
#include "platform/db/sqlite/SqliteSchemaInternal.h"
#include "platform/db/sqlite/TsqlRewrites.h"

#include <sqlite3.h>

#include <map>
#include <string>

using namespace TsqlRewrite;
using namespace SqliteSchemaInternal;

namespace {

// Reads and edits table definitions as token lists, since SQLite's ALTER TABLE is not used to
// change a constraint in place. DefinitionItems cuts the list between the parentheses into
// definitions, and ConstraintsOf walks each one with the small readers here, which move a shared
// index past what they took. ChangedTableDefinition uses those token places to insert or erase a
// clause and returns the new text under another name. ChangeSqliteTableConstraints then makes that
// table, copies the rows, drops the old one and renames, all inside one savepoint.
std::vector<String> ColumnList(const Toks& t, size_t& i) {
    std::vector<String> names;
    // Without an opening parenthesis the index stays where it is and the list is empty, which for
    // REFERENCES means that no columns were named.
    if (i >= t.size() || !IsOpen(t[i])) return names;
    const size_t close = Matching(t, i);
    // Just the first token of each part is the name; a sort order after it, as in (a, b DESC), is
    // left out.
    for (const auto& part : SplitArgs(t, i, close))
        if (!part.empty()) names.push_back(Unbracket(part[0]));
    i = close + 1;
    return names;
}

// REFERENCES t [(c, ...)] [ON DELETE CASCADE] [ON UPDATE CASCADE] from t[i]; i after it.
void References(const Toks& t, size_t& i, TTableConstraint& c) {
    // Steps over the word REFERENCES itself, on which the caller stands.
    ++i;
    if (i < t.size()) c.RefTable = Unbracket(t[i++]);
    c.RefColumns = ColumnList(t, i);
    // Needs all three tokens of a clause to be there, so a text cut short is not read past its
    // end.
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
    // A parenthesised expression runs to its matching parenthesis, nested ones included. A sign
    // takes the next token with it, so -5 is two tokens and one value.
    if (IsOpen(t[i])) end = Matching(t, i) + 1;
    else if ((t[i].IsSymbol(u"-") || t[i].IsSymbol(u"+")) && end < t.size()) ++end;
    const String text = Join(Toks(t.begin() + i, t.begin() + end));
    i = end;
    return text;
}

}  // namespace

String ServerDefaultText(StringView Expression) { return ServerExpressionText(Expression); }

namespace SqliteSchemaInternal {

// The definitions between the parentheses of a CREATE TABLE text's tokens, as [begin, end) ranges.
std::vector<std::pair<size_t, size_t>> DefinitionItems(const Toks& t, size_t& Open, size_t& Close) {
    // Open and Close are token places that callers use for their own edits. Close is set only when
    // a parenthesis was found; without one the result is empty.
    std::vector<std::pair<size_t, size_t>> items;
    Open = 0;
    while (Open < t.size() && !IsOpen(t[Open])) ++Open;
    if (Open >= t.size()) return items;
    Close = Matching(t, Open);
    size_t begin = Open + 1;
    int depth = 0;
    // Runs up to and including Close, so the last definition is ended without a comma after it. In
    // CREATE TABLE t (a int, b int) the parentheses are tokens 3 and 9, and the items are [4, 6)
    // and [7, 9).
    for (size_t i = Open + 1; i <= Close; ++i) {
        if (i < Close && IsOpen(t[i])) ++depth;
        if (i < Close && IsClose(t[i])) --depth;
        // Only a comma outside inner parentheses separates definitions; the one in numeric(10, 2)
        // is met at depth 1 and passed over.
        if (i == Close || (depth == 0 && t[i].IsSymbol(u","))) {
            if (begin < i) items.emplace_back(begin, i);
            begin = i + 1;
        }
    }
    return items;
}

// Tells a constraint of the table from a column: a definition that starts with none of these words
// is taken as a column's, its first token being the name.
bool IsTableConstraintStart(const TSqlToken& w) {
    return w.IsWord(u"CONSTRAINT") || w.IsWord(u"PRIMARY") || w.IsWord(u"UNIQUE") || w.IsWord(u"FOREIGN") ||
           w.IsWord(u"CHECK");
}

// The constraints of the tokens of a definition, each with its place in them.
std::vector<TTableConstraint> ConstraintsOf(StringView Table, const Toks& t) {
    // Results come in the order of the text, with Begin and End counted in t and not in the single
    // item. They are good only for this token list and stop being so once it is edited.
    std::vector<TTableConstraint> out;
    size_t open = 0, close = 0;
    for (const auto& [begin, end] : DefinitionItems(t, open, close)) {
        const Toks item(t.begin() + begin, t.begin() + end);
        const bool tableLevel = IsTableConstraintStart(item[0]);
        const String column = tableLevel ? String() : Unbracket(item[0]);
        String name;
        size_t start = 0;
        // A column's walk starts behind its name. Tokens that begin no constraint, such as the
        // type or NOT NULL, are stepped over one at a time.
        for (size_t i = tableLevel ? 0 : 1; i < item.size();) {
            const TSqlToken& w = item[i];
            TTableConstraint c;
            if (w.IsWord(u"CONSTRAINT") && i + 1 < item.size()) {
                // The name is held until the constraint it belongs to is read, and start marks the
                // word CONSTRAINT, so that the place covers the name as well.
                name = Unbracket(item[i + 1]);
                start = i;
                i += 2;
                continue;
            }
            if (name.empty()) start = i;
            if (w.IsWord(u"PRIMARY") || w.IsWord(u"UNIQUE")) {
                c.XType = w.IsWord(u"PRIMARY") ? u"PK" : u"UQ";
                // PRIMARY KEY is two words, UNIQUE one.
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
            // For a int CONSTRAINT d DEFAULT 0 at token 4, start is 2 and i ends at 6, giving [6,
            // 10): the clause without the column. A constraint of the table takes its whole
            // definition.
            c.Begin = tableLevel ? begin : begin + start;
            c.End = tableLevel ? end : begin + i;
            c.Name = std::move(name);
            // Emptied so that the next constraint of the same column does not inherit the name.
            name.clear();
            out.push_back(std::move(c));
        }
    }
    // Names for the constraints written without one, as the library's own naming goes.
    std::map<String, int> counts;
    // Unnamed foreign keys, uniques and checks are numbered by type in the order of the text: the
    // second unnamed check of Orders is CK_Orders_2. The names are worked out at each reading and
    // not stored, so removing the first one moves the later numbers down.
    for (auto& c : out) {
        if (!c.Name.empty()) continue;
        if (c.XType == u"PK") c.Name = u"PK_" + String(Table);
        else if (c.XType == u"D") c.Name = u"DF_" + String(Table) + u"_" + c.Columns[0];
        else
            c.Name = (c.XType == u"F"    ? u"FK_"
                      : c.XType == u"UQ" ? u"UQ_"
                                         : u"CK_") +
                     String(Table) + u"_" + IntToStr(++counts[c.XType]);
    }
    return out;
}

}  // namespace SqliteSchemaInternal

// Begin and End of the results are places in the tokens of CreateSql, not in its characters.
std::vector<TTableConstraint> TableConstraints(StringView Table, StringView CreateSql) {
    return ConstraintsOf(Table, Significant(CreateSql));
}

String ChangedTableDefinition(StringView Table, StringView CreateSql, StringView NewName, const TTableChange& Change) {
    Toks t = Significant(CreateSql);
    // Constraints and items are both read before the edit. One insertion or one erasure follows,
    // so their places are still true when used.
    const auto constraints = ConstraintsOf(Table, t);
    size_t open = 0, close = 0;
    const auto items = DefinitionItems(t, open, close);
    if (items.empty())
        throw EDbError(u"The definition of the table " + String(Table) + u" cannot be read.", 0, u"42000", false);
    if (Change.Add) {
        Toks clause = Significant(Change.Clause);
        if (Change.Column.empty()) {
            // A constraint of the table goes in just before the closing parenthesis, behind a
            // comma of its own.
            Toks with{{K::Symbol, u","}};
            Append(with, clause);
            t.insert(t.begin() + close, with.begin(), with.end());
        } else {
            const std::pair<size_t, size_t>* column = nullptr;
            for (const auto& item : items)
                if (!IsTableConstraintStart(t[item.first]) && SameText(Unbracket(t[item.first]), Change.Column))
                    column = &item;
            if (!column)
                throw EDbError(u"Invalid column name '" + Change.Column + u"'.", ServerError::InvalidColumnName,
                               u"42S22", false);
            // A column can hold one default, so a second is refused here before the text is
            // touched.
            for (const auto& c : constraints)
                if (c.XType == u"D" && SameText(c.Columns[0], Change.Column))
                    throw EDbError(u"Column already has a DEFAULT bound to it.", ServerError::DefaultAlreadyBound,
                                   u"42000", false);
            // CONSTRAINT name DEFAULT value: a date-time column's constant is the date-time it is.
            size_t end = clause.size();
            // The value is token 3 of the clause, and the column's type is the token behind its
            // name; a column written without a type is left out of the conversion.
            if (clause.size() > 3 && clause[2].IsWord(u"DEFAULT") && column->first + 1 < column->second)
                ConvertDateDefault(clause, 3, end, Unbracket(t[column->first + 1]));
            // Added at the end of the column's definition, before the comma or parenthesis that
            // closes it.
            t.insert(t.begin() + column->second, clause.begin(), clause.end());
        }
    } else {
        const TTableConstraint* found = nullptr;
        // The names given to unnamed constraints count too, so these can be dropped by the name
        // the catalogue shows.
        for (const auto& c : constraints)
            if (SameText(c.Name, Change.Name)) found = &c;
        if (!found)
            throw EDbError(u"'" + Change.Name + u"' is not a constraint.", ServerError::NotAConstraint, u"42000",
                           false);
        // SQLite takes AUTOINCREMENT only in a column's own PRIMARY KEY, so a key written for the
        // table cannot be an identity's and passes.
        if (found->XType == u"PK" && Pos(u"AUTOINCREMENT", UpperCase(String(CreateSql))) != 0 && !found->TableLevel)
            throw EDbError(u"The embedded database does not support dropping the key of an identity column.", 0,
                           u"42000", false);
        // A constraint of the table goes with the comma before it (it is never the first definition).
        const size_t from = found->TableLevel ? found->Begin - 1 : found->Begin;
        t.erase(t.begin() + from, t.begin() + found->End);
    }
    // The table's name stands right before the opening parenthesis. The edits lie behind that
    // parenthesis, so open still points to it.
    t[open - 1] = SqliteNameToken(NewName);
    return Join(t);
}

// ---- changing a table's constraints ----------------------------------------------------------------

namespace {

// A failure goes to FailSqlite, on whose throwing the rebuild relies to stop its steps and reach
// the rollback.
void Run(sqlite3* Db, const String& Sql) {
    const std::string sql = U8(Sql);
    if (sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) FailSqlite(Db);
}

}  // namespace

void ChangeSqliteTableConstraints(sqlite3* Db, StringView Table, const TTableChange& Change) {
    String name, sql;
    std::vector<String> dependents;  // the indexes and triggers, made again on the new table
    // The name is found without letter case but kept as the schema spells it, since the later
    // lookups by name compare exactly.
    ForEachRow(Db, "SELECT name, sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
               {String(Table)}, [&](sqlite3_stmt* st) {
                   name = ColumnText(st, 0);
                   sql = ColumnText(st, 1);
               });
    if (name.empty())
        throw EDbError(u"Cannot find the object \"" + String(Table) +
                           u"\" because it does not exist or you do not have permissions.",
                       ServerError::ObjectNotFound, u"42S02", false);
    // A new constraint shares its names with all other objects, so sysobjects is asked before
    // anything is written.
    if (Change.Add) {
        bool taken = false;
        ForEachRow(Db, "SELECT 1 FROM sysobjects WHERE name = ?1", {Change.Name}, [&](sqlite3_stmt*) { taken = true; });
        if (taken)
            throw EDbError(u"There is already an object named '" + Change.Name + u"' in the database.",
                           ServerError::ObjectExists, u"42S01", false);
    }
    const String rebuilt = u"tsql_rebuild_" + name;
    // Worked out before the savepoint: an unknown column or constraint throws here with the
    // database still untouched.
    const String definition = ChangedTableDefinition(name, sql, rebuilt, Change);
    // Read now because DROP TABLE removes them with the table. Indexes without a text are those
    // SQLite makes itself for keys and uniques; the new definition brings them back.
    ForEachRow(
        Db,
        "SELECT sql FROM main.sqlite_schema WHERE type IN ('index', 'trigger') AND tbl_name = ?1 AND sql IS NOT NULL ORDER BY rowid",
        {name}, [&](sqlite3_stmt* st) { dependents.push_back(ColumnText(st, 0)); });
    // SQLite makes its table of sequences with the first table that has one.
    bool sequences = false;
    ForEachRow(Db, "SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND name = 'sqlite_sequence'", {},
               [&](sqlite3_stmt*) { sequences = true; });
    // Stays -1 when the table has no counter, and the restoring step below is then left out.
    int64_t sequence = -1;
    if (sequences)
        ForEachRow(Db, "SELECT seq FROM main.sqlite_sequence WHERE name = ?1", {name},
                   [&](sqlite3_stmt* st) { sequence = sqlite3_column_int64(st, 0); });
    // The rows move column by column: a computed column takes no value, it is worked out again.
    String stored;
    ForEachRow(
        Db, "SELECT name FROM pragma_table_xinfo(?1, 'main') WHERE hidden NOT IN (2, 3) ORDER BY cid", {name},
        [&](sqlite3_stmt* st) { stored += (stored.empty() ? u"" : u", ") + SqliteQuotedName(ColumnText(st, 0)); });
    const String table = SqliteQuotedName(name), temporary = SqliteQuotedName(rebuilt);
    // A savepoint works inside a transaction that is already open as well as outside one.
    Run(Db, u"SAVEPOINT tsql_rebuild");
    try {
        Run(Db, definition);
        // The same list on both sides pairs the columns by name. Rows that break an added
        // constraint fail here, and the old table comes back with the rollback.
        Run(Db, u"INSERT INTO " + temporary + u" (" + stored + u") SELECT " + stored + u" FROM " + table);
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
        // Only after the renaming, as their texts name the table by its own name, and after the
        // copying, so that no trigger fires for the copied rows.
        for (const String& d : dependents) Run(Db, d);
        // Copying counts only up to the highest row still there. If the old counter stood at 9 and
        // the last row is 7, max brings back 9, so 8 and 9 are not given again. The value is
        // passed as a String, and SQLite ranks text above any number, hence the CAST.
        if (sequence >= 0)
            ForEachRow(Db, "UPDATE main.sqlite_sequence SET seq = max(seq, CAST(?2 AS INTEGER)) WHERE name = ?1",
                       {name, IntToStr(sequence)}, [](sqlite3_stmt*) {});
        Run(Db, u"RELEASE tsql_rebuild");
    } catch (...) {
        // ROLLBACK TO leaves the savepoint open, so RELEASE must follow. The result is not
        // checked, which lets the first error be the one thrown on.
        sqlite3_exec(Db, "ROLLBACK TO tsql_rebuild; RELEASE tsql_rebuild", nullptr, nullptr, nullptr);
        throw;
    }
}
