// The parts of the T-SQL translator (TsqlTranslator.h) shared by its units: the tokens of one
// statement and the helpers that take them apart and put them together again
// (TsqlTokens.cpp), the rewrites of expressions (TsqlExpressionRewrites.cpp) and of whole
// statements (TsqlStatementRewrites.cpp), and the table that runs them in order. The batch
// structure (statements, IF, BEGIN ... END, EXEC) is TsqlTranslator.cpp; the dates are
// TsqlDateRewrites.cpp and TsqlDateComparisons.cpp. Internal to the translator.
#pragma once

#include "platform/db/sqlite/TsqlTranslator.h"

#include <functional>
#include <utility>

namespace TsqlRewrite {

using Toks = std::vector<TSqlToken>;
using K = TSqlTokenKind;

// ---- tokens (TsqlTokens.cpp) ---------------------------------------------------------------

[[noreturn]] void Unsupported(const String& Construct);
// Parentheses and CASE ... END nest at most this deep in a statement: far beyond any statement of the
// library and about as deep as SQLite's own parser takes plain parentheses (94 levels; a text nested
// deeper that it cannot take is refused by the backend by name), and it keeps the recursion of the
// translator inside a 1 MB stack.
inline constexpr int MaxNesting = 100;
// IF and BEGIN ... END nest at most this deep in a batch: the reading of a batch and the running of
// its plan go down the nesting by recursion, and a level of a statement costs far more stack than
// one of an expression.
inline constexpr int MaxStatementNesting = 64;
// The tokens of a text without blanks and comments.
Toks Significant(StringView Sql);
// Tokens of a replacement text written in the translator.
inline Toks Lex(StringView Sql) { return Significant(Sql); }
inline bool IsOpen(const TSqlToken& t) { return t.IsSymbol(u"("); }
inline bool IsClose(const TSqlToken& t) { return t.IsSymbol(u")"); }
// Index of the parenthesis that closes the one at Open.
size_t Matching(const Toks& t, size_t Open);
// The comma-separated parts between t[Open] = "(" and its match Close.
std::vector<Toks> SplitArgs(const Toks& t, size_t Open, size_t Close);
// The parentheses of a statement paired in one pass: for a "(" the index of its ")", for a ")" the
// index of its "(", NoPartner for every other token and for a parenthesis that has no partner. A
// pass that asks for the ends of many calls pairs the tokens once and reads them here, so that its
// work grows with the statement's length, not with its length times its nesting.
inline constexpr size_t NoPartner = static_cast<size_t>(-1);
std::vector<size_t> Partners(const Toks& t);
// The ")" that closes the "(" at Open, as Matching finds it.
size_t Closing(const std::vector<size_t>& Partner, size_t Open);
// The comma-separated arguments between the "(" at Open and its ")", each as its first token and the
// token after its last; none for "()". Nested parentheses are skipped by their partners.
std::vector<std::pair<size_t, size_t>> ArgRanges(const Toks& t, const std::vector<size_t>& Partner, size_t Open);
void Append(Toks& Out, const Toks& More);
// Name "(" Args joined by "," ")".
Toks Call(StringView Name, const std::vector<Toks>& Args);
// A keyword of the statement grammar (SELECT, FROM, DISTINCT, AND ...), which is never a function
// name even when "(" follows it: "SELECT (a) + b" is an operator after a parenthesised operand.
// LEFT and RIGHT are not among them: "LEFT(" is the function.
bool IsKeyword(const TSqlToken& t);
// A function call: a word that is no keyword, followed by "(".
bool IsFunctionCall(const Toks& t, size_t i);
// A word before "(" that names a function (not a keyword, not the table of INSERT INTO T (...)).
bool IsCallName(const Toks& t, size_t i);
// The statement text of the tokens (blanks between them as the translator writes them).
String Join(const Toks& t);
bool IsNameToken(const TSqlToken& t);
// The name inside brackets or double quotes, its doubled closing character read as one.
String Unbracket(const TSqlToken& t);
// Name as SQLite reads it, whatever it holds: between brackets, or, for a name with a closing bracket
// (which SQLite's brackets cannot hold), between double quotes with a double quote in it doubled.
String SqliteQuotedName(StringView Name);
TSqlToken SqliteNameToken(StringView Name);

// ---- calls rewritten in one pass from the left (TsqlTokens.cpp) ----------------------------

// A function call that RewriteCalls meets: its name at t[Name], its "(" at Name + 1.
class TCall;
// For a call whether the rule replaces it: true when it has written the replacement to Out.
using TCallRule = std::function<bool(TCall& Call, Toks& Out)>;
class TCall {
public:
    TCall(const Toks& Tokens, const std::vector<size_t>& Partner, const TCallRule& Rule, size_t Name)
        : t(Tokens), Name(Name), Partner(Partner), Rule(Rule) {}
    const Toks& t;
    const size_t Name;
    // The arguments as ranges of t (see ArgRanges), read on first use; an unclosed call fails here.
    const std::vector<std::pair<size_t, size_t>>& Args();
    // Fails naming What and the number of arguments unless the call has Count of them.
    void Expect(size_t Count, const String& What);
    // t[Begin, End) with the calls in it rewritten by the same rule, appended to Out.
    void Write(size_t Begin, size_t End, Toks& Out) const;
    // Where argument k goes in a replacement that Put writes (a token the lexer never gives: blanks
    // are dropped).
    static Toks Hole(size_t k) { return {TSqlToken{K::Space, IntToStr(static_cast<int64_t>(k))}}; }
    // Shape appended to Out, each Hole(k) in it as argument k with the calls in it rewritten by the
    // same rule, so that no argument is copied once per level of a nesting.
    void Put(const Toks& Shape, Toks& Out);

private:
    const std::vector<size_t>& Partner;
    const TCallRule& Rule;
    std::vector<std::pair<size_t, size_t>> ArgList;
    bool Paired = false;
};
// t written anew from the left: a function call (IsFunctionCall) that Rule replaces is skipped to
// the token after its ")", any other token is copied, so that the calls inside one that Rule leaves
// are met in their turn. A rule that replaces a call writes its arguments by recursion (Put, Write)
// in the order the replacement holds them, so that the calls in them are rewritten in that order and
// the first fault of a statement is the one a scan of the replacement from the left would meet.
void RewriteCalls(Toks& t, const TCallRule& Rule);

// ---- rewrites of expressions (TsqlExpressionRewrites.cpp) -----------------------------------

void RewriteNationalTexts(Toks& t);
void RewriteServerVariables(Toks& t);
void RewriteFunctions(Toks& t);
void RewriteConvertCast(Toks& t);
void RewritePlus(Toks& t);

// ---- dates (TsqlDateRewrites.cpp) ------------------------------------------------------------

// What a declared column type holds, as far as dates go: a date-time (datetime, smalldatetime,
// datetime2; stored as "yyyy-mm-dd hh:nn:ss.zzz"), a date ("yyyy-mm-dd"), or anything else.
enum class TDateKind { Other, DateTime, Date };
TDateKind DateKindOf(const String& DeclaredType);
// Expr converted to a value of Kind (DateTime or Date) as SQL Server converts a text or a number
// that meets that type; NULL and what is a date-time already stay as they are.
Toks AsDateKind(const Toks& Expr, TDateKind Kind);
// The DEFAULT of a column of the declared Type at t[At] (its expression; End the end of the
// column's definition, moved): for a date-time type a text or a number, parenthesised or not, becomes
// the database's text of the date-time the server stores, '20230701' '2023-07-01 00:00:00.000'; a
// constant that is no date becomes a conversion that fails with the server's error on a write.
void ConvertDateDefault(Toks& t, size_t At, size_t& End, const String& Type);

// DATEADD, DATEDIFF and DATEPART with a date part SQL Server names (any of its abbreviations).
void RewriteDateParts(Toks& t);
// What an INSERT or UPDATE writes into the columns of a table that Columns knows is converted by the
// column's type (tsql_store), as the server converts it: a text cut to a varchar's length fails, a
// decimal is rounded to its scale, an integer checked against its range, a date-time rounded as its
// type keeps it; on the tokens after the other rewrites.
void RewriteColumnTargets(Toks& t, const TTsqlTableColumns& Columns);
// Where a date-time value (a column of a table that Columns knows, DATEADD, CONVERT, GETDATE(), and
// ISNULL, COALESCE, MIN and MAX of them) meets a text, a number, a parameter or a variable in a
// comparison, BETWEEN, IN or ISNULL, the other side is converted to the date-time, as SQL Server
// converts by type precedence; on the tokens of a SELECT, INSERT, UPDATE or DELETE after the other
// rewrites (TsqlDateComparisons.cpp).
void RewriteDateTimeComparisons(Toks& t, const TTsqlTableColumns& Columns);
// A CREATE TABLE, or an ALTER TABLE ... ADD (Adds): the table and the columns it defines.
bool DefinedColumns(const Toks& t, String& Table, std::vector<TTsqlColumn>& Columns, bool& Adds);
// ---- the catalogue and the schema statements (TsqlCatalogRewrites.cpp) ---------------------

void RewriteCatalogNames(Toks& t);
void RewriteCatalogFunctions(Toks& t);
void RewriteCollations(Toks& t);
void RewriteSchemaStatements(Toks& t);
// The server's texts of the computed columns and CHECK constraints of a CREATE TABLE or ALTER TABLE
// ... ADD, in their order, from the statement as written; none for any other statement.
std::vector<String> ShownExpressionTexts(const Toks& t);
// The same statement translated: each of those expressions kept with its text, as
// tsql_shown_text(expression, 'text'), so that the catalogue shows the T-SQL it was written in.
void KeepShownExpressionTexts(Toks& t, const std::vector<String>& Texts);
// ALTER TABLE ... ADD CONSTRAINT / DROP CONSTRAINT as a step of the backend (TTsqlStepKind::AlterConstraint);
// false for any other statement.
bool ConstraintStep(const Toks& t, TTsqlStep& Step, int& NextParam);

// ---- rewrites of statements (TsqlStatementRewrites.cpp) -------------------------------------

// The columns of the select list of the SELECT at t[Select] (after DISTINCT or ALL), each as its
// first token and the token after its last, up to FROM, INTO, WHERE ... or the parenthesis that
// closes the SELECT.
std::vector<std::pair<size_t, size_t>> SelectItems(const Toks& t, size_t Select);
// The same with the parentheses of t paired (Partners): the subqueries among the columns are
// skipped, not read.
std::vector<std::pair<size_t, size_t>> SelectItems(const Toks& t, const std::vector<size_t>& Partner, size_t Select);

void RewriteParams(Toks& t, int& Next);
void RewriteSchemaPrefix(Toks& t);
void RewriteTableHints(Toks& t);
void RewriteOptionClause(Toks& t);
void RewriteTop(Toks& t);
void RewriteAliasAssignment(Toks& t);
void RewriteDeleteWithoutFrom(Toks& t);
void RewriteUpdateFrom(Toks& t);
void RewriteDeleteFrom(Toks& t);
void RewriteTextCollation(Toks& t);

// The tables that a statement reads WITH (UPDLOCK) (see TTsqlStep::LockTables); on the tokens before
// the rewrites.
std::vector<String> UpdateLockTables(const Toks& t);
// The result columns that are conversions to bit (see TTsqlStep::BooleanColumns); on the tokens
// after the rewrites.
std::vector<int> BooleanColumns(const Toks& t);

struct TTypedStatement;
// The table of rewrites, in the order they run, on the tokens of one statement. With Typed the
// statement is a query or a change of rows, read and typed whole (what the reading does not read is
// refused by name), Typed taking the batch's variables to the reading and its answers back; without
// it the tokens are a statement of the schema or a part of one (a constraint, an expression).
void RewriteStatement(Toks& t, int& NextParam, const TTsqlTableColumns& Columns = nullptr,
                      TTypedStatement* Typed = nullptr);

}  // namespace TsqlRewrite
