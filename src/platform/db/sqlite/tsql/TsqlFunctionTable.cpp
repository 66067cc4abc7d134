// The table of T-SQL's scalar functions (see TsqlFunctionTable.h). The C++ functions it names are the
// session's (TsqlFunctions, SqliteTsqlFunctions.h, SqliteTypedValues.h); the aggregates and window
// functions are the typing's own (TsqlTypes.h).
#include "platform/db/sqlite/tsql/TsqlFunctionTable.h"

#include "platform/db/sqlite/TsqlRewrites.h"

#include <iterator>
#include <map>

namespace {

using B = TTsqlBase;
using R = TTsqlResultRule;
using C = TTsqlCompute;

// Fills the Type column of entries whose rule is not Fixed. TsqlResultOf reads Type only under
// R::Fixed, so under the other rules this value never becomes a result.
constexpr TTsqlType kNone{};
constexpr TTsqlType kInt{B::Int};
constexpr TTsqlType kBigInt{B::BigInt};
constexpr TTsqlType kSmallInt{B::SmallInt};
constexpr TTsqlType kFloat{B::Float};
constexpr TTsqlType kDateTime{B::DateTime};
constexpr TTsqlType kName{B::NVarchar, 128};
// The members run base, length, precision, scale, so this is decimal(38,0).
constexpr TTsqlType kIdentity{B::Decimal, 0, 38, 0};

// Names must be in upper case, because FindTsqlFunction raises only the name it is asked for. Code
// below hands out and looks up entries by their address in this array, so an entry is passed on by
// reference or pointer, not as a copy. The last column may be shorter than the argument count:
// what it does not reach is AsIs, and a dot holds the place of an AsIs argument before a converted
// one, as in "t..t".
const TTsqlFunction kFunctions[] = {
    // texts
    {u"LEN", 1, 1, R::Fixed, kInt, C::Shape, u"length(rtrim(?1, ' '))", "t"},
    {u"UPPER", 1, 1, R::Text, kNone, C::Same, nullptr, "t"},
    {u"LOWER", 1, 1, R::Text, kNone, C::Same, nullptr, "t"},
    {u"LTRIM", 1, 1, R::Text, kNone, C::Same, nullptr, "t"},
    {u"RTRIM", 1, 1, R::Text, kNone, C::Same, nullptr, "t"},
    {u"TRIM", 1, 1, R::Text, kNone, C::Same, nullptr, "t"},
    {u"REVERSE", 1, 1, R::Text, kNone, C::Same, nullptr, "t"},
    {u"SUBSTRING", 3, 3, R::Text, kNone, C::Same, nullptr, "t"},
    {u"LEFT", 2, 2, R::Text, kNone, C::Shape, u"tsql_left(?1, ?2)", "t"},
    {u"RIGHT", 2, 2, R::Text, kNone, C::Shape, u"tsql_right(?1, ?2)", "t"},
    {u"REPLACE", 3, 3, R::LongText, kNone, C::Shape, u"tsql_replace(?1, ?2, ?3)", "ttt"},
    {u"STUFF", 4, 4, R::LongText, kNone, C::Same, nullptr, "t..t"},
    {u"REPLICATE", 2, 2, R::LongText, kNone, C::Same, nullptr, ""},
    {u"SPACE", 1, 1, R::Fixed, TTsqlType{B::Varchar, 8000}, C::Shape, u"printf('%*s', ?1, '')", ""},
    {u"CHARINDEX", 2, 3, R::Fixed, kInt, C::Shape, u"tsql_charindex(?1, ?2, ?3)", "tt"},
    {u"PATINDEX", 2, 2, R::Fixed, kInt, C::Same, nullptr, ""},
    {u"ASCII", 1, 1, R::Fixed, kInt, C::Same, nullptr, ""},
    {u"UNICODE", 1, 1, R::Fixed, kInt, C::Same, nullptr, ""},
    {u"STR", 1, 3, R::Fixed, TTsqlType{B::Char, 10}, C::Same, nullptr, ""},
    {u"CHAR", 1, 1, R::Fixed, TTsqlType{B::Char, 1}, C::Same, nullptr, ""},
    {u"NCHAR", 1, 1, R::Fixed, TTsqlType{B::NChar, 1}, C::Same, nullptr, ""},
    // .NET's format strings are not the embedded database's
    {u"FORMAT", 2, 3, R::Fixed, TTsqlType{B::NVarchar, 4000}, C::Refused, nullptr, ""},
    // values and NULL
    {u"ISNULL", 2, 2, R::Typing, kNone, C::Shape, u"IFNULL(?1, ?2)", ""},
    {u"COALESCE", 1, 255, R::Typing, kNone, C::Same, nullptr, ""},
    {u"IIF", 3, 3, R::Typing, kNone, C::Same, nullptr, ""},
    {u"NULLIF", 2, 2, R::Typing, kNone, C::Typing, nullptr, ""},
    {u"DATALENGTH", 1, 1, R::Typing, kNone, C::Typing, nullptr, ""},
    {u"ISNUMERIC", 1, 1, R::Fixed, kInt, C::Same, nullptr, ""},
    {u"ISDATE", 1, 1, R::Fixed, kInt, C::Same, nullptr, ""},
    {u"NEWID", 0, 0, R::Fixed, TTsqlType{B::UniqueIdentifier}, C::Same, nullptr, ""},
    // dates
    {u"GETDATE", 0, 0, R::Fixed, kDateTime, C::Shape, u"strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')", ""},
    {u"GETUTCDATE", 0, 0, R::Fixed, kDateTime, C::Same, nullptr, ""},
    {u"SYSDATETIME", 0, 0, R::Fixed, kDateTime, C::Same, nullptr, ""},
    {u"SYSUTCDATETIME", 0, 0, R::Fixed, kDateTime, C::Same, nullptr, ""},
    {u"DATEADD", 3, 3, R::Typing, kNone, C::Same, nullptr, ""},
    {u"DATEDIFF", 3, 3, R::Fixed, kInt, C::Same, nullptr, ""},
    {u"DATEDIFF_BIG", 3, 3, R::Fixed, kBigInt, C::Same, nullptr, ""},
    {u"DATEPART", 2, 2, R::Fixed, kInt, C::Same, nullptr, ""},
    {u"DATENAME", 2, 2, R::Fixed, TTsqlType{B::NVarchar, 30}, C::Same, nullptr, ""},
    {u"EOMONTH", 1, 1, R::Fixed, TTsqlType{B::Date}, C::Shape, u"date(?1, 'start of month', '+1 month', '-1 day')",
     "d"},
    {u"YEAR", 1, 1, R::Fixed, kInt, C::Shape, u"tsql_datepart('year', ?1)", "d"},
    {u"MONTH", 1, 1, R::Fixed, kInt, C::Shape, u"tsql_datepart('month', ?1)", "d"},
    {u"DAY", 1, 1, R::Fixed, kInt, C::Shape, u"tsql_datepart('day', ?1)", "d"},
    // numbers
    {u"ABS", 1, 1, R::Same, kNone, C::Typed, u"tsql_abs(?1)", ""},
    {u"CEILING", 1, 1, R::WholeNumber, kNone, C::Same, nullptr, ""},
    {u"FLOOR", 1, 1, R::WholeNumber, kNone, C::Same, nullptr, ""},
    {u"ROUND", 2, 3, R::Rounded, kNone, C::Typed, u"tsql_round(?1, ?2, ?3)", ""},
    {u"SIGN", 1, 1, R::Sign, kNone, C::Same, nullptr, ""},
    {u"POWER", 2, 2, R::Same, kNone, C::Same, nullptr, ""},
    {u"SQRT", 1, 1, R::Fixed, kFloat, C::Shape, u"tsql_sqrt(?1)", ""},
    {u"LOG", 1, 2, R::Fixed, kFloat, C::Shape, u"tsql_log(?1, ?2)", ""},
    {u"LOG10", 1, 1, R::Fixed, kFloat, C::Shape, u"tsql_log10(?1)", ""},
    {u"EXP", 1, 1, R::Fixed, kFloat, C::Same, nullptr, ""},
    {u"ASIN", 1, 1, R::Fixed, kFloat, C::Shape, u"tsql_asin(?1)", ""},
    {u"ACOS", 1, 1, R::Fixed, kFloat, C::Shape, u"tsql_acos(?1)", ""},
    {u"ATAN", 1, 1, R::Fixed, kFloat, C::Same, nullptr, ""},
    {u"SIN", 1, 1, R::Fixed, kFloat, C::Same, nullptr, ""},
    {u"COS", 1, 1, R::Fixed, kFloat, C::Same, nullptr, ""},
    {u"TAN", 1, 1, R::Fixed, kFloat, C::Same, nullptr, ""},
    {u"PI", 0, 0, R::Fixed, kFloat, C::Same, nullptr, ""},
    {u"RAND", 0, 1, R::Fixed, kFloat, C::Same, nullptr, ""},
    {u"SQUARE", 1, 1, R::Fixed, kFloat, C::Same, nullptr, ""},
    // the session and the catalogue
    {u"XACT_STATE", 0, 0, R::Fixed, kSmallInt, C::Shape, u"tsql_xact_state()", ""},
    {u"SCOPE_IDENTITY", 0, 0, R::Fixed, kIdentity, C::Same, nullptr, ""},
    {u"IDENT_CURRENT", 1, 1, R::Fixed, kIdentity, C::Same, nullptr, ""},
    {u"OBJECT_ID", 1, 2, R::Fixed, kInt, C::Same, nullptr, ""},
    {u"COL_LENGTH", 2, 2, R::Fixed, kSmallInt, C::Same, nullptr, ""},
    {u"OBJECT_NAME", 1, 2, R::Fixed, kName, C::Same, nullptr, ""},
    {u"DB_NAME", 0, 1, R::Fixed, kName, C::Same, nullptr, ""},
    {u"USER_NAME", 0, 1, R::Fixed, kName, C::Same, nullptr, ""},
    {u"SUSER_SNAME", 0, 1, R::Fixed, kName, C::Same, nullptr, ""},
    {u"SUSER_NAME", 0, 1, R::Fixed, kName, C::Same, nullptr, ""},
    {u"HOST_NAME", 0, 0, R::Fixed, kName, C::Same, nullptr, ""},
    {u"APP_NAME", 0, 0, R::Fixed, kName, C::Same, nullptr, ""},
};

// False for the Null base too, which is why a LongText call on NULL comes out as varchar(8000).
bool IsUnicode(TTsqlBase Base) { return Base == B::NChar || Base == B::NVarchar || Base == B::NText; }

// An entry's text as tokens, each ?k as a hole for argument k - 1.
std::vector<TSqlToken> Pieces(const TTsqlFunction& F) {
    // For LEN, "length(rtrim(?1, ' '))" becomes the tokens of "length(rtrim(", a hole "0", then
    // the tokens of ", ' '))".
    std::vector<TSqlToken> out;
    // Sqlite may be null, and a view must not be built from a null pointer by measuring it.
    const StringView s = F.Sqlite ? StringView(F.Sqlite) : StringView();
    size_t from = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // A hole is "?" and one digit from 1 to 9; any other "?" stays in the text. An entry's
        // text can therefore name nine arguments at most: "?10" would be read as ?1 followed by a
        // 0.
        if (s[i] != u'?' || i + 1 >= s.size() || s[i + 1] < u'1' || s[i + 1] > u'9') continue;
        TsqlRewrite::Append(out, TsqlRewrite::Lex(s.substr(from, i - from)));
        // The number is stored from zero, so ?1 is written as "0" and can be compared directly
        // with an argument count.
        out.push_back(TSqlToken{TSqlTokenKind::Space, IntToStr(s[i + 1] - u'1')});
        from = i + 2;
    }
    // What follows the last hole, or the whole text where there is none, as in
    // "tsql_xact_state()".
    TsqlRewrite::Append(out, TsqlRewrite::Lex(s.substr(from)));
    return out;
}

}  // namespace

const TTsqlFunction* FindTsqlFunction(StringView Name) {
    // Built once, at the first call. The pointers stay valid because kFunctions lives as long as
    // the program. Should a name be entered twice, emplace keeps the first entry.
    static const std::map<String, const TTsqlFunction*> byName = [] {
        std::map<String, const TTsqlFunction*> m;
        for (const TTsqlFunction& f : kFunctions) m.emplace(f.Name, &f);
        return m;
    }();
    const auto it = byName.find(UpperCase(String(Name)));
    return it == byName.end() ? nullptr : it->second;
}

TTsqlArgument TsqlArgumentOf(const TTsqlFunction& F, size_t K) {
    // Walking to the terminating zero instead of indexing keeps a K beyond the letters from
    // reading past the string. For STUFF's "t..t", K 0 and 3 give Text, 1 and 2 give AsIs.
    for (size_t i = 0; F.Args[i]; ++i)
        if (i == K)
            return F.Args[i] == 't'   ? TTsqlArgument::Text
                   : F.Args[i] == 'd' ? TTsqlArgument::DateTime
                                      : TTsqlArgument::AsIs;
    return TTsqlArgument::AsIs;
}

// The first switch settles the rules that need no numeric argument. The numeric rules fall through
// it to two shared checks and then to a switch of their own. Only the first argument's type is
// ever looked at.
TTsqlType TsqlResultOf(const TTsqlFunction& F, const std::vector<TTsqlType>& Args) {
    // A call without arguments has no Args[0] to read.
    const TTsqlType a = Args.empty() ? TTsqlType{} : Args[0];
    switch (F.Result) {
    case R::Fixed: return F.Type;
    case R::Typing: return TTsqlType{};
    case R::Text: {
        if (a.IsText()) {
            // The length is kept: char(10) gives varchar(10).
            TTsqlType t = a;
            if (t.Base == B::Char) t.Base = B::Varchar;
            if (t.Base == B::NChar) t.Base = B::NVarchar;
            return t;
        }
        // A known type that is not text, or NULL, gives varchar(8000); an argument whose type is
        // not known leaves the result unknown.
        return a.Known() || a.Base == B::Null ? TsqlType(B::Varchar, 8000) : TTsqlType{};
    }
    case R::LongText:
        if (!a.Known() && a.Base != B::Null) return TTsqlType{};
        // The first argument's length is not carried over, since these functions can return more
        // than they were given: REPLACE on varchar(10) is varchar(8000).
        return IsUnicode(a.Base) ? TsqlType(B::NVarchar, 4000) : TsqlType(B::Varchar, 8000);
    default: break;
    }
    // Stands before the numeric rules so that none of them has to deal with a text or a bit: FLOOR
    // of a varchar is float.
    if (a.Base == B::Bit || a.IsText()) return TsqlType(B::Float);
    if (!a.Known()) return a;
    switch (F.Result) {
    case R::Rounded:
        if (a.Base == B::TinyInt || a.Base == B::SmallInt) return TsqlType(B::Int);
        if (a.Base == B::Real) return TsqlType(B::Float);
        if (a.Base == B::SmallMoney) return TsqlType(B::Money);
        return a;
    // decimal(8,2) becomes decimal(8,0): the precision stays and the places go.
    case R::WholeNumber: return a.Base == B::Decimal ? TsqlType(B::Decimal, 0, a.Precision, 0) : a;
    case R::Sign:
        if (a.IsInteger()) return a.Base == B::BigInt ? a : TsqlType(B::Int);
        if (a.IsMoney()) return TsqlType(B::Money);
        if (a.Base == B::Decimal) return a;
        return TsqlType(B::Float);
    // R::Same arrives here, its text and bit arguments already turned to float above.
    default: return a;
    }
}

std::vector<TSqlToken> TsqlFunctionShape(const TTsqlFunction& F, size_t Count, const TTsqlType& Result) {
    // An empty result means the call stays as written, which holds for Same as well. The kinds let
    // through here must match those lexed below, or the lookup would fail.
    if (F.Compute != C::Shape && F.Compute != C::Typed) return {};
    // Pieces of each entry, lexed once.
    static const std::map<const TTsqlFunction*, std::vector<TSqlToken>> lexed = [] {
        std::map<const TTsqlFunction*, std::vector<TSqlToken>> m;
        for (const TTsqlFunction& f : kFunctions)
            if (f.Compute == C::Shape || f.Compute == C::Typed) m.emplace(&f, Pieces(f));
        return m;
    }();
    // The key is the entry's address, so F must be an element of kFunctions, as FindTsqlFunction
    // returns it; at() throws for a copy.
    const std::vector<TSqlToken>& pieces = lexed.at(&F);
    std::vector<TSqlToken> out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // ", ?k" of an argument the call does not have is left out.
        if (pieces[i].IsSymbol(u",") && i + 1 < pieces.size() && pieces[i + 1].Is(TSqlTokenKind::Space) &&
            static_cast<size_t>(StrToInt(pieces[i + 1].Text)) >= Count) {
            // Steps over the hole, and continue steps over its comma. CHARINDEX with two arguments
            // has Count 2, so the comma before hole "2" matches and "tsql_charindex(?1, ?2)"
            // remains. A hole with no comma before it is never dropped.
            ++i;
            continue;
        }
        out.push_back(pieces[i]);
    }
    // Relies on the text of a Typed entry being a single call that ends in ")".
    if (F.Compute == C::Typed) out.pop_back();  // the ")" closing it, written after the type
    if (F.Compute == C::Typed) {
        out.push_back(TSqlToken{TSqlTokenKind::Symbol, u","});
        // The type always comes last, after the arguments actually given: ROUND with two arguments
        // and a decimal(8,2) result becomes tsql_round(?1, ?2, 'decimal(8,2)').
        out.push_back(TSqlToken{TSqlTokenKind::Text, u"'" + TsqlTypeName(Result) + u"'"});
        out.push_back(TSqlToken{TSqlTokenKind::Symbol, u")"});
    }
    return out;
}
