// The parts of SQL Server's catalogue of the embedded database (SqliteSchemaCatalog.h) that its
// units share: the definitions of a CREATE TABLE text and their constraints
// (SqliteTableConstraints.cpp), and the reading of the schema's rows (SqliteSchemaCatalog.cpp).
// Internal to the catalogue.
#pragma once

#include "platform/db/sqlite/SqliteSchemaCatalog.h"
#include "platform/db/sqlite/TsqlRewrites.h"

#include <sqlite3.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace SqliteSchemaInternal {

using TsqlRewrite::Toks;

// ---- constraints of a table's definition (SqliteTableConstraints.cpp) ------------------------

// The definitions between the parentheses of a CREATE TABLE text's tokens, as [begin, end) ranges.
std::vector<std::pair<size_t, size_t>> DefinitionItems(const Toks& t, size_t& Open, size_t& Close);
// Whether a definition that starts with w is a constraint of the table, not a column.
bool IsTableConstraintStart(const TSqlToken& w);
// The constraints of the tokens of a definition, each with its place in them.
std::vector<TTableConstraint> ConstraintsOf(StringView Table, const Toks& t);

// ---- the schema's rows (SqliteSchemaCatalog.cpp) ---------------------------------------------

// The text of a result column.
String ColumnText(sqlite3_stmt* St, int Col);

// Raises the last error of Db as an EDbError with SQLite's text and extended code.
[[noreturn]] void FailSqlite(sqlite3* Db);

// Runs Sql with the text parameters Args and calls Row for each result row. A read that fails raises
// (FailSqlite): a catalogue read part way is never taken for the whole one.
template <typename F> void ForEachRow(sqlite3* Db, const char* Sql, const std::vector<String>& Args, F Row) {
    struct TStatement {
        sqlite3_stmt* St = nullptr;
        ~TStatement() { sqlite3_finalize(St); }
    } st;
    if (sqlite3_prepare_v2(Db, Sql, -1, &st.St, nullptr) != SQLITE_OK) FailSqlite(Db);
    for (size_t i = 0; i < Args.size(); ++i)
        if (sqlite3_bind_text16(st.St, static_cast<int>(i + 1), Args[i].data(), static_cast<int>(Args[i].size() * 2),
                                SQLITE_TRANSIENT) != SQLITE_OK)
            FailSqlite(Db);
    int rc;
    while ((rc = sqlite3_step(st.St)) == SQLITE_ROW) Row(st.St);
    if (rc != SQLITE_DONE) FailSqlite(Db);
}

}  // namespace SqliteSchemaInternal
