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

// Runs Sql with the text parameters Args and calls Row for each result row.
template <typename F> int ForEachRow(sqlite3* Db, const char* Sql, const std::vector<String>& Args, F Row) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < Args.size(); ++i)
        rc = sqlite3_bind_text16(st, static_cast<int>(i + 1), Args[i].data(), static_cast<int>(Args[i].size() * 2),
                                 SQLITE_TRANSIENT);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row(st);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace SqliteSchemaInternal
