// The embedded database speaks SQLite; the library speaks SQL Server's T-SQL. This unit turns a T-SQL
// batch into a plan the SQLite backend runs: plain SQLite statements, and steps the backend carries
// out itself (transactions, SET options, variables, IF, procedure calls). It works on tokens, so
// comments, quoted texts and bracketed names are never rewritten, and each rewrite is one small
// function. A construct it cannot serve raises ETsqlUnsupported naming that construct; nothing is
// dropped without an equivalent.
#pragma once

#include "platform/db/SqlLexer.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <functional>
#include <vector>

VELMORA_EXCEPTION(ETsqlUnsupported, EDatabaseError)

enum class TTsqlStepKind {
    Sql,              // Sql: one SQLite statement; its ?N markers are the batch's parameters N
    Assign,           // Sql: "SELECT e1, e2 ..." whose first row goes into the variables Names
    Declare,          // Names: the variables declared (all start as NULL)
    If,               // Sql: a SELECT giving 1 or 0; Then / Else
    Block,            // Then: the statements of BEGIN ... END
    BeginTran,        // BEGIN TRAN[SACTION] [Name]: @@trancount rises by one; Names[0] the transaction's name
    CommitTran,       // COMMIT [TRAN] [Name]: @@trancount falls by one, the work is committed at zero (the
                      // name does not count)
    RollbackTran,     // ROLLBACK [TRAN] [Name]: all, or back to the savepoint Names[0], or all when Names[0] is
                      // the outermost transaction's name
    SaveTran,         // SAVE TRAN[SACTION] Names[0]
    SetLockTimeout,   // SET LOCK_TIMEOUT Number (-1: wait for ever)
    SetIsolation,     // SET TRANSACTION ISOLATION LEVEL Names[0] (READ UNCOMMITTED / READ COMMITTED)
    SetNoCount,       // SET NOCOUNT Number (1 on, 0 off)
    InputBuffer,      // DBCC INPUTBUFFER: Sql is "SELECT <session number>"
    AlterConstraint,  // ALTER TABLE Names[0] ADD (Number 1) or DROP (Number 0) CONSTRAINT Names[1]: SQLite keeps a
                      // table's constraints in its definition, so the backend makes the table again with
                      // the definition changed. Adding: Sql is the constraint's SQLite text, Names[2] the
                      // column of a DEFAULT ... FOR column (empty for a constraint of the table).
    Exec,             // EXEC Names[0]: Sql is "SELECT <arguments>" (empty without arguments); Names[1..] the
                      // argument names ("" for a positional one); Outputs[i] the variable that an
                      // "@v OUTPUT" argument i returns into ("" for the others); ReturnInto the
                      // variable of "EXEC @r = name" that receives the return status
};

// In TTsqlStep::ColumnTypes: a column of a text whose type its value alone tells (a text variable or
// parameter): a text field, never read as a date; "?N": the type of the value bound to parameter N.
inline constexpr const char16_t* TsqlTextValueType = u"=text";

struct TTsqlStep {
    TTsqlStepKind Kind = TTsqlStepKind::Sql;
    String Sql;
    // Sql: the result columns that are a conversion to bit and so read as Boolean fields, by
    // position from the first column (0, 1, ...) or, behind a "*", from the last (-1, -2, ...).
    std::vector<int> BooleanColumns;
    // Sql: the server's type of each result column by position ("varchar(30)", "decimal(19,13)"...),
    // "" where the database's declared type of a table column answers or the type is not known.
    std::vector<String> ColumnTypes;
    // Sql: the tables read WITH (UPDLOCK): inside a transaction the statement first takes the
    // database's write lock, so that a second session's UPDLOCK waits as on SQL Server.
    std::vector<String> LockTables;
    std::vector<String> Names;
    std::vector<String> Outputs;
    String ReturnInto;
    int64_t Number = 0;
    std::vector<TTsqlStep> Then;
    std::vector<TTsqlStep> Else;
};

struct TTsqlPlan {
    std::vector<TTsqlStep> Steps;
    int ParamCount = 0;  // parameter markers in the batch, numbered 1.. in order of occurrence
};

// The SQL functions that the translated statements call; the backend registers them on every
// connection.
namespace TsqlFunctions {
inline constexpr const char16_t* Spid = u"tsql_spid";
inline constexpr const char16_t* TranCount = u"tsql_trancount";
inline constexpr const char16_t* Identity = u"tsql_identity";
inline constexpr const char16_t* RowCount = u"tsql_rowcount";
inline constexpr const char16_t* Error = u"tsql_error";
inline constexpr const char16_t* Version = u"tsql_version";
inline constexpr const char16_t* XactState = u"tsql_xact_state";
inline constexpr const char16_t* Plus = u"tsql_plus";
// tsql_datetime(value, style [, type]): a text (in one of the styles, NULL for the default forms) or a
// number of days since 1900-01-01 as the database's text of a datetime (or of the type: 'smalldatetime',
// 'datetime2', 'date', 'time'), rounded as the server stores one; fails naming a text it cannot read.
inline constexpr const char16_t* DateTime = u"tsql_datetime";
// tsql_bit(value): 0 or 1 as SQL Server converts to bit (any other number is 1, 'TRUE'/'FALSE').
inline constexpr const char16_t* Bit = u"tsql_bit";
// tsql_varchar(value): the text of a value as CONVERT to a text type without a style writes it; a
// date-time (the database's "yyyy-mm-dd hh:nn:ss.zzz") in SQL Server's default style "mon dd yyyy hh:miAM".
// tsql_varchar(value, style): with a date style of CONVERT (0 to 14, 20 to 25, 100 to 114, 120, 121,
// 126, 127); only a date-time (also "yyyy-mm-dd" or a time) takes the style, other values are their text.
inline constexpr const char16_t* Varchar = u"tsql_varchar";
// tsql_datetime_column(value [, type]): a value written into a date-time column, converted as SQL
// Server converts it by the column's type (a text in the default forms of tsql_datetime, a number of
// days since 1900-01-01) into the database's text of the type ('datetime' without one, 'smalldatetime',
// 'datetime2', 'date', 'time'), rounded as the type stores it; fails with the server's error otherwise.
inline constexpr const char16_t* DateTimeColumn = u"tsql_datetime_column";
// tsql_dateadd(part, number, date), tsql_datediff(part, start, end), tsql_datepart(part, date): DATEADD,
// DATEDIFF and DATEPART with the date part's full name as a text ('day', 'week' ...).
inline constexpr const char16_t* DateAdd = u"tsql_dateadd";
inline constexpr const char16_t* DateDiff = u"tsql_datediff";
inline constexpr const char16_t* DatePart = u"tsql_datepart";
// tsql_datename(part, date): DATENAME in us_english (SqliteDateParts.h).
inline constexpr const char16_t* DateName = u"tsql_datename";
// Values by their types (SqliteTypedValues.h); a type is the server's name in lower case ("int",
// "decimal(8,2)", "varchar(40)" ...), a source type '' where it is not known (the SQLite value's own
// type decides). NULL stays NULL; a value that does not convert fails with the server's error.
// tsql_cast(value, target, source): value converted to target as CAST and CONVERT without a style do;
// tsql_cast(value, target, source, style): as CONVERT with a style of money (1: commas between thousands).
inline constexpr const char16_t* Cast = u"tsql_cast";
// tsql_check(value, type): the result of arithmetic brought to its type (integers range-checked, a
// decimal rounded to its scale, money to four places).
inline constexpr const char16_t* Check = u"tsql_check";
// tsql_div(a, b, type), tsql_mod(a, b, type): a / b and a % b in the result type; b zero fails.
inline constexpr const char16_t* Div = u"tsql_div";
inline constexpr const char16_t* Mod = u"tsql_mod";
// tsql_store(value, target, source): a value written into a column or variable of type target (a text
// too long for it fails unless only blanks are cut, char(n) is padded, a date-time rounded as the type
// keeps it).
inline constexpr const char16_t* Store = u"tsql_store";
// tsql_replace(s, find, with) and tsql_charindex(find, s [, start]): REPLACE and CHARINDEX, finding
// texts whatever their letter case, as the database's collation compares.
inline constexpr const char16_t* Replace = u"tsql_replace";
// tsql_raise(number, message): fails with the server's error of that number and text.
inline constexpr const char16_t* Raise = u"tsql_raise";
// tsql_as_operand(text, parameter): the text as the number it holds where the parameter's value is
// a number (a text that is none fails as the server's conversion does), else the text: a text
// compared in order with a parameter meets it as the parameter's type wants.
inline constexpr const char16_t* AsOperand = u"tsql_as_operand";
inline constexpr const char16_t* CharIndex = u"tsql_charindex";
// tsql_nlike(pattern, text [, escape]): LIKE of national texts, where the blanks that end the text
// need a match in the pattern as every other character does.
inline constexpr const char16_t* NationalLike = u"tsql_nlike";
// tsql_left(text, n), tsql_right(text, n): LEFT and RIGHT, the first or last n characters of a text
// (of a number its text); a negative n is the server's error.
inline constexpr const char16_t* Left = u"tsql_left";
inline constexpr const char16_t* Right = u"tsql_right";
// tsql_recursion_level(level, limit): the level of a row of a recursive common table expression,
// past the limit the server's error 530.
inline constexpr const char16_t* RecursionLevel = u"tsql_recursion_level";
// tsql_shown_text(value, text): the value; text is the T-SQL the expression was written in, which
// the catalogue shows (computed columns, CHECK constraints).
inline constexpr const char16_t* ShownText = u"tsql_shown_text";
}  // namespace TsqlFunctions

// The collation of every varchar, char and text column of the embedded database: the hotel
// database's order for them (letter case and trailing blanks do not count, accents do).
inline constexpr const char16_t* TsqlCollation = u"TSQL";
// The collation of the nvarchar, nchar and ntext columns: the same collation's order for national
// texts (SqliteTextOrder.cpp tells the two apart).
inline constexpr const char16_t* TsqlNationalCollation = u"TSQL_N";
// The collation of the columns declared with a case-sensitive or binary collation of the server:
// every character counts, trailing blanks do not (the server pads the shorter text).
inline constexpr const char16_t* TsqlBinaryCollation = u"TSQL_BIN";

// A column of a table as the database declares it.
struct TTsqlColumn {
    String Name;
    String Type;  // the declared type: "datetime", "varchar(40)" ...
};
// The columns of a table in their order; none for a table the database does not hold. The
// translator asks it for the tables a statement writes into and reads, to convert what is written
// into date-time columns, and what is compared with them, by their type as SQL Server does. What it
// answers stays valid while the translation runs (a function given here declares its result
// "-> const std::vector<TTsqlColumn>&" and keeps the vector, so that no table's list is copied).
using TTsqlTableColumns = std::function<const std::vector<TTsqlColumn>&(const String& Table)>;

// Without Columns the values written stay as they are written. Tables that the batch creates or
// alters before writing into them are known from the batch itself.
TTsqlPlan TranslateTsql(StringView Batch, const TTsqlTableColumns& Columns = nullptr);

// The translation of one statement or expression alone (the rewrites without the batch structure);
// parameters are numbered from FirstParam.
String TranslateTsqlStatement(StringView Statement, int FirstParam = 1);
