// The column ids of the embedded database's tables as SQL Server gives them (syscolumns.colid): the
// columns of a table are numbered from 1 in the order they were made, and an id is never given again
// in its table, also after its column was dropped (drop B of (A, B, C), add D: A 1, C 3, D 4). SQLite
// numbers a table's columns by their place, so the database keeps the ids in a table of its own,
// tsql_column_ids, made by the first statement that makes or changes a table. A table it holds no ids
// for (one made before the database kept them, or by SQLite's own statements) has its columns
// numbered by their place.
//
// Making a table again under a new name and renaming it (CREATE TABLE Tmp_T, DROP TABLE T, rename
// Tmp_T to T) gives T the ids of Tmp_T's columns, numbered anew, as on the server.
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>
#include <map>
#include <vector>

struct sqlite3;

inline constexpr const char16_t* SqliteColumnIdsTable = u"tsql_column_ids";

// The ids a database keeps, by table (upper-case name) and column (upper-case name); the dropped
// columns of a table only count in Last.
struct TSqliteTableColumnIds {
    std::map<String, int> Ids;
    int Last = 0;  // the highest id given in the table
};
using TSqliteColumnIdMap = std::map<String, TSqliteTableColumnIds>;
TSqliteColumnIdMap ReadSqliteColumnIds(sqlite3* Db);

// The ids of the columns Names (in their order in the table) of a table, from what Kept holds of it
// (nullptr: nothing): a column without a kept id takes the next one after the highest kept.
std::vector<int> SqliteColumnIds(const TSqliteTableColumnIds* Kept, const std::vector<String>& Names);

// What a SQLite statement does to the columns of a table of the main database: read from the
// statement, looked at on the database before it runs (Before) and applied once it has run (Apply),
// in the same transaction. Statements that make, change, rename or drop no table are nothing to it
// (Active false).
class TSqliteColumnIdChange {
public:
    // True for a statement that may change a table's columns: the first test, which reads nothing.
    static bool Concerns(const char* Sql);

    explicit TSqliteColumnIdChange(StringView Sql);
    bool Active() const { return FKind != TKind::None; }
    void Before(sqlite3* Db);
    // Brings the kept ids up to date with the table as the statement left it; raises EDbError.
    void Apply();

private:
    enum class TKind { None, Change, RenameTable, RenameColumn };
    sqlite3* FDb = nullptr;
    TKind FKind = TKind::None;
    String FTable, FNewName, FColumn;
    bool FNew = false;                   // the statement makes the table
    bool FExisted = false;               // the table was there before the statement
    std::vector<String> FColumnsBefore;  // its columns then, in their order
};

// For a rename that does not run through the backend's statements (where the statements
// ALTER TABLE ... RENAME TO and RENAME COLUMN carry the ids themselves): the ids of table Old go to
// table New (which has none of its own any more), or the id of column Old of Table goes to New.
// Both raise EDbError.
void RenameSqliteTableColumnIds(sqlite3* Db, StringView Old, StringView New);
void RenameSqliteColumnId(sqlite3* Db, StringView Table, StringView Old, StringView New);
