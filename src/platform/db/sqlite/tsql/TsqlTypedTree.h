// The tree of a T-SQL statement as the typed reading holds it (see TsqlTypedReading.h): expressions
// over the statement's tokens, each the range [Begin, End) it covers, the queries with their sources
// and select lists. The parser (TsqlTypedSyntax.cpp) makes it, the typing (TsqlTypedReading.cpp) types
// it and records the conversions on its nodes, the writer (TsqlTypedWriting.cpp) writes the tokens
// with them. Internal to the translator.
#pragma once

#include "platform/db/sqlite/TsqlRewrites.h"
#include "platform/db/sqlite/tsql/TsqlTypes.h"

#include <deque>
#include <map>
#include <memory>

namespace TsqlRewrite::Typed {

struct TQuery;

enum class TNodeKind {
    Literal,     // a number or a text
    Null,        // NULL
    Column,      // [Qualifier.]Name
    Variable,    // @v
    Param,       // a bound parameter
    Global,      // @@name
    Unary,       // Op Args[0]: - + ~
    Arith,       // Args[0] Op Args[1]: + - * / % & | ^
    Compare,     // Args[0] Op Args[1]: = <> != < > <= >= !< !>
    Logic,       // Args[0] AND / OR Args[1] ... (one operator)
    Not,         // NOT Args[0]
    IsNull,      // Args[0] IS [NOT] NULL
    Between,     // Args[0] [NOT] BETWEEN Args[1] AND Args[2]
    InList,      // Args[0] [NOT] IN (Args[1] ...)
    InQuery,     // Args[0] [NOT] IN Args[1] (a Subquery node)
    Like,        // Args[0] [NOT] LIKE Args[1] [ESCAPE Args[2]]
    Exists,      // EXISTS Args[0] (a Subquery node)
    Quantified,  // Args[0] Op ANY/ALL/SOME Args[1] (a Subquery node)
    Case,        // CASE [Args[0] when Operand] WHEN ... THEN ... [ELSE ...] END
    Call,        // Op(Args...): a function or aggregate; Star for COUNT(*), Distinct for (DISTINCT x)
    Cast,        // CAST(Args[0] AS Target) or CONVERT(Target, Args[0] [, Args[1] the style])
    Subquery,    // ( Query )
    Paren,       // ( Args[0] )
    Collate,     // Args[0] COLLATE name
    Other,       // a token the expression carries without a type (a date part, DEFAULT)
};

struct TNode {
    TNodeKind Kind = TNodeKind::Other;
    size_t Begin = 0, End = 0;
    String Op;  // the operator, upper case, or the function's name as written
    std::vector<TNode*> Args;
    TQuery* Query = nullptr;  // of a Subquery
    String Qualifier, Name;   // of a Column
    TTsqlType Type;
    TTsqlType Target;  // of a Cast
    bool TargetLengthGiven = false;
    bool Negated = false;      // NOT BETWEEN, NOT IN, NOT LIKE, IS NOT NULL
    bool Star = false;         // COUNT(*)
    bool Distinct = false;     // an aggregate of DISTINCT values
    bool CaseOperand = false;  // CASE x WHEN ...: Args[0] is x, then WHEN, THEN pairs
    bool CaseElse = false;     // the last of Args is the ELSE
    bool BaseColumn = false;   // a column of a table (not of a derived table or an expression)
    bool Scalar = true;        // a Subquery that is one value (not the rows of IN, EXISTS, ANY)
    size_t Created = 0;        // the order of making: a node is made after those inside it

    // The conversions written around it, or in place of it (Shape, whose holes are Args).
    Toks Pre, Post;
    bool Replaced = false;
    Toks Shape;
    std::vector<TNode*> Kids;  // the nodes directly inside it, in order
};

// A table, derived table, common table expression or table function in FROM, or the target of an
// UPDATE, INSERT or DELETE.
struct TSource {
    String Name;   // the table's name (empty for a derived table)
    String Alias;  // the name it is known by in the query (the table's own name without an alias)
    TQuery* Derived = nullptr;
    std::vector<String> ColumnAliases;  // X (a, b) after a derived table
    bool Function = false;              // a table function: its columns are not known
    size_t NameAt = 0;                  // the token of its name (of a table)
    bool AliasGiven = false;
};

struct TItem {
    TNode* Expr = nullptr;  // null for a star
    String Alias;
    bool Star = false;
    String StarQualifier;
    size_t End = 0;  // the token after it and its alias
};

struct TCore {
    std::vector<TItem> Items;
    std::vector<TSource> Sources;
    std::vector<TNode*> Conditions;  // ON conditions and WHERE
    std::vector<TNode*> GroupBy;
    TNode* Having = nullptr;
    std::vector<TNode*> Others;  // TOP, the expressions of table functions: typed, nothing else
    TNode* Top = nullptr;        // the count of TOP
    bool Assigns = false;        // SELECT @v = ...
    bool Distinct = false;       // SELECT DISTINCT
};

struct TQuery {
    std::vector<TCore*> Cores;  // joined by UNION, EXCEPT, INTERSECT
    std::vector<TNode*> OrderBy;
    std::vector<TTsqlType> Types;  // of the result columns, once typed
    std::vector<String> Names;     // of the result columns
    std::vector<bool> Base;        // a result column is a column of a table
    bool Deduplicates = false;     // a UNION without ALL, EXCEPT or INTERSECT among the cores
    bool Typed = false;
    size_t Begin = 0, End = 0;  // the tokens it covers, its ORDER BY included
};

struct TCte {
    String Name;
    std::vector<String> Columns;
    TQuery* Query = nullptr;
    size_t NameAt = 0, As = 0, Close = 0;  // the tokens of its name, of AS and of the ")" after its query
};

enum class TStatementKind { Select, Insert, Update, Delete };

struct TStatement {
    TStatementKind Kind = TStatementKind::Select;
    std::vector<TCte> Ctes;
    TQuery* Query = nullptr;  // the SELECT, or the query an INSERT writes
    TSource Target;           // of INSERT, UPDATE, DELETE
    std::vector<String> InsertColumns;
    std::vector<std::vector<TNode*>> Values;      // INSERT ... VALUES rows
    std::vector<std::pair<String, TNode*>> Sets;  // UPDATE ... SET column = expression ("" for a variable)
    TCore* Body = nullptr;                        // of UPDATE and DELETE: FROM sources, WHERE
};

// The nodes and queries of one statement; they live as long as the tree.
struct TTree {
    const Toks& t;
    explicit TTree(const Toks& Tokens) : t(Tokens) {}
    std::deque<TNode> Nodes;
    std::deque<TCore> Cores;
    std::deque<TQuery> Queries;
    TStatement Statement;
    // Tokens the writer puts before the token of that index (or at the end, after the last), where
    // no node holds the place: a column that only the SQLite text has.
    std::map<size_t, Toks> Before;

    TNode* Make(TNodeKind Kind, size_t Begin, size_t End) {
        Nodes.emplace_back();
        TNode* n = &Nodes.back();
        n->Kind = Kind;
        n->Begin = Begin;
        n->End = End;
        n->Created = Nodes.size();
        return n;
    }
};

// Reads the statement t (a SELECT, INSERT, UPDATE, DELETE or WITH ...) into Tree. What it does not
// read is refused by name (ETsqlUnsupported): nothing it has not read reaches SQLite.
void ParseStatement(TTree& Tree);
// Expressions nest at most this deep, parentheses not counted (SQLite keeps no level for them): the
// typing and the writing go down the tree by recursion, and the SQLite text written from it, whose
// conversions add a level or two to each of the statement's, stays inside SQLite's own bound of 1000.
inline constexpr size_t MaxTypedDepth = 300;
// Refuses a tree nested deeper than MaxTypedDepth by name, before it is typed.
void CheckDepth(TTree& Tree);
// Raises the server's error for a statement whose form the server refuses (TsqlStatementRules.cpp):
// a value where a condition is expected or a condition where a value is, an ORDER BY in a nested
// query without TOP.
void CheckStatementRules(const TTree& Tree);
// The recursive common table expressions of a typed tree end with the server's error past Limit
// levels (TsqlRecursion.cpp): each keeps a level in a column of its own that the statement does not
// see. Renames tokens of t, the tree's tokens.
void LimitRecursion(TTree& Tree, Toks& t, int Limit);
// The tokens of the statement with the conversions recorded on the tree's nodes.
Toks WriteStatement(TTree& Tree);

}  // namespace TsqlRewrite::Typed
