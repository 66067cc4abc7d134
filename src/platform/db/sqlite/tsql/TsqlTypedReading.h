// The typed reading of one T-SQL statement for the embedded database: the statement is read into a
// tree once (queries, derived tables, common table expressions, sources, expressions), every
// expression is given the type the server gives it (TsqlTypes.h) from the tables' declared columns,
// the batch's variables, literals and the server's rules for operators, functions and aggregates,
// and the conversions that follow from those types are written into the statement: the lower side
// of a comparison brought to the higher type, date-time arithmetic, checked integer and decimal
// arithmetic, division, the result types of CASE, ISNULL and COALESCE, CAST and CONVERT by their
// source type, text comparisons under the database's collation. The rest of the translator's
// rewrites run on what it writes. Internal to the translator (TsqlTypedReading.cpp reads and types,
// TsqlTypedWriting.cpp writes).
#pragma once

#include "platform/db/sqlite/TsqlRewrites.h"
#include "platform/db/sqlite/tsql/TsqlTypes.h"

#include <map>

namespace TsqlRewrite {

// What the typed reading is given and gives back for one statement.
struct TTypedStatement {
    // In: the batch's variables declared so far, by upper-case name.
    const std::map<String, TTsqlType>* Variables = nullptr;
    // In: for SET @v = ... and SELECT @a = ..., @b = ...: the types of the variables the select
    // items go into, by position.
    std::vector<TTsqlType> AssignTo;
    // Out: the server's type of each result column of a SELECT by position ("" where it is not
    // known, and for a column of a table, whose declared type the database gives), or none.
    std::vector<String> ResultTypes;
    // Out: the statement was read and typed (false: it is no statement the reading knows, and the
    // rewrites that do not rely on types run alone).
    bool Typed = false;
};

// Reads and types the statement t, after the rewrites of parameters, the schema prefix, table
// hints and options, and writes its conversions into it. A statement whose types give the server's
// error (an ungrouped column in the select list, an operand clash) raises it.
void ApplyTypedReading(Toks& t, const TTsqlTableColumns& Columns, TTypedStatement& Info);

// The CHECK constraints of a CREATE TABLE or ALTER TABLE t, typed as the conditions of a query of
// the table: the columns' types (the new ones with the database's) decide what their values are
// compared as, where SQLite would compare them by its column affinity.
void ApplyTypedChecks(Toks& t, const TTsqlTableColumns& Columns);

}  // namespace TsqlRewrite
