// The translator's knowledge of T-SQL's scalar functions, as data: one entry per function names it,
// the number of its arguments, the conversions its arguments take, its result type and how SQLite
// computes it (a built-in of SQLite, a C++ function of the session, or an expression). The typing
// (TsqlTypedReading.cpp) gives a call its type and writes it from the entry; the rewrites of an
// untyped statement (TsqlExpressionRewrites.cpp) write it from the same entry. Adding a function is
// adding its entry (TsqlFunctionTable.cpp), with its C++ function where it has one.
#pragma once

#include "platform/db/SqlLexer.h"
#include "platform/db/sqlite/tsql/TsqlTypes.h"

#include <vector>

// What a function's argument is converted to before SQLite sees it.
enum class TTsqlArgument : char {
    AsIs,      // as it is
    Text,      // a text: a decimal, money, float or datetime is the text the server converts it to
    DateTime,  // a date-time: a text or a number is read as a datetime
};

// How SQLite computes a function.
enum class TTsqlCompute {
    Same,     // SQLite's function of the same name (a built-in, or one of ours registered under it), the
              // arguments as they are
    Shape,    // the entry's Sqlite text, ?1, ?2 ... standing for the arguments ("length(rtrim(?1, ' '))");
              // where the function takes fewer arguments than the text names, the part from the first
              // ", ?k" missing to the ")" closing it is left out
    Typed,    // the C++ function named Sqlite, the arguments followed by the server's name of the
              // result type ('int', 'decimal(8,2)'), which the function's answer is checked against
    Typing,   // written by the typing itself (the rules of CASE, ISNULL, DATEADD ...): no rewrite
    Refused,  // refused by name: the embedded database does not compute it as the server does
};

// The rules of result types that more than one function shares.
enum class TTsqlResultRule {
    Fixed,        // the entry's Type
    Same,         // the first argument's type; a text or bit is float
    Rounded,      // ROUND's: the first argument's type, tinyint and smallint as int, real as float,
                  // smallmoney as money
    WholeNumber,  // CEILING's and FLOOR's: the first argument's type, a decimal without places
    Sign,         // SIGN's: integers int (bigint stays), decimals as they are, money, others float
    Text,         // a text of the first argument's type, char as varchar; varchar(8000) for any other
    LongText,     // REPLACE's, STUFF's, REPLICATE's: varchar(8000), or nvarchar(4000) for a national text
    Typing,       // the typing works it out (TsqlTypedReading.cpp)
};

struct TTsqlFunction {
    const char16_t* Name;  // upper case
    int MinArgs, MaxArgs;
    TTsqlResultRule Result;
    TTsqlType Type;  // of the Fixed rule
    TTsqlCompute Compute;
    const char16_t* Sqlite;  // the Shape's text or the Typed function's name; none for the others
    const char* Args;        // a letter per argument from the first: 't' Text, 'd' DateTime, else AsIs
};

// The entry of a function by its name in any letter case; none for a name the table does not hold.
const TTsqlFunction* FindTsqlFunction(StringView Name);

// The conversion of argument K of the function.
TTsqlArgument TsqlArgumentOf(const TTsqlFunction& F, size_t K);

// The result type of a call of F with arguments of Args' types by the entry's rule; Unknown for the
// Typing rule and where the arguments' types do not tell.
TTsqlType TsqlResultOf(const TTsqlFunction& F, const std::vector<TTsqlType>& Args);

// The replacement of a call of F with Count arguments for SQLite: a token per piece, the arguments
// as holes (a Space token holding the argument's number, as TCall::Hole and the typed tree write
// them), and for a Typed function the result type's text ('int') after them. None for a Typing or
// Refused entry, whose call stays as it is written.
std::vector<TSqlToken> TsqlFunctionShape(const TTsqlFunction& F, size_t Count, const TTsqlType& Result);
