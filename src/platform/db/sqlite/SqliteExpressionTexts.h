// The texts SQL Server keeps of the expressions of a table's definition (defaults, computed columns,
// checks), and the type the server gives a computed column. A computed column and a check made
// through the translator keep the T-SQL they were written in (tsql_shown_text), which is shown as it
// is. For the rest (defaults, and definitions made before) the text is worked out from the embedded
// definition, which holds what the translator made of the T-SQL: the translator's function rewrites
// are undone (the date-time of GETDATE(), + on texts and numbers, ISNULL, CHARINDEX, LEN, the date
// parts of DATEADD, DATEDIFF and DATEPART), and the T-SQL is written as the server writes it: column
// names bracketed, each number in parentheses, operators without blanks, the names of functions in
// lower case, and the whole in one pair of parentheses ("([K]*(2))", "(getdate())", "((0))", "('x')").
#pragma once

#include "platform/db/sqlite/SqliteSchemaCatalog.h"

#include <utility>
#include <vector>

// The server's text of an expression of the embedded definition (with or without its parentheses).
String ServerExpressionText(StringView Expression);

// The type the server gives a computed column whose text (ServerExpressionText's) is Text, in a
// table with the columns Columns (name and declared type), as the translator's typing gives it to the
// same expression in a query; False where it cannot be told.
bool ComputedColumnType(StringView Text, const std::vector<std::pair<String, String>>& Columns, TServerType& Out);
