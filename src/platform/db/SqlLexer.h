// Splits a statement text into tokens the way SQL Server reads it: comments, quoted texts, bracketed
// and double-quoted names stay whole, so code that rewrites or scans statements never looks inside
// them. Used by the embedded backend's translator, the ODBC backend and the query's parameter scan.
#pragma once

#include "platform/rtl/String.h"

#include <vector>

enum class TSqlTokenKind {
    Space,        // blanks, tabs, line ends
    Comment,      // -- to the line end, or /* ... */ (nested as SQL Server nests them)
    Text,         // '...' or N'...' with '' inside
    QuotedName,   // "..."
    BracketName,  // [...] with ]] inside
    Word,         // names and keywords, also @var, @@name, #temp
    Number,       // 12, 1.5, .5, 1e3, 0x1F
    Param,        // :name or ?
    Symbol,       // operators and punctuation: ( ) , ; . = <> <= >= != !< !> || + - * / % < > ...
};

struct TSqlToken {
    TSqlTokenKind Kind;
    String Text;  // the token's characters as written

    bool Is(TSqlTokenKind K) const { return Kind == K; }
    // True for a Word equal to Keyword, letter case ignored.
    bool IsWord(StringView Keyword) const;
    bool IsSymbol(StringView S) const { return Kind == TSqlTokenKind::Symbol && Text == S; }
    bool IsBlank() const { return Kind == TSqlTokenKind::Space || Kind == TSqlTokenKind::Comment; }
    // The name of a Param token without its colon (empty for "?").
    String ParamName() const;
};

using TSqlTokens = std::vector<TSqlToken>;

// Never fails: an unterminated quote or comment runs to the end of the text as one token, so the
// text that follows it is never read as statement.
TSqlTokens TokenizeSql(StringView Sql);

// The text of the tokens joined again.
String JoinSql(const TSqlTokens& Tokens);

// The :name parameters of a text in order of occurrence (a name repeats as often as it is written).
std::vector<String> SqlParamNames(StringView Sql);
