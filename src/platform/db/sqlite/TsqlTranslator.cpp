// T-SQL to SQLite (see TsqlTranslator.h). The batch is split into statements by its keywords; each
// statement's tokens go through the rewrites below in a fixed order.
#include "platform/db/sqlite/TsqlTranslator.h"

#include <algorithm>

namespace {

using Toks = std::vector<TSqlToken>;
using K = TSqlTokenKind;

[[noreturn]] void Unsupported(const String& Construct) {
    throw ETsqlUnsupported(u"The embedded database does not support " + Construct + u".");
}

Toks Significant(StringView Sql) {
    Toks out;
    for (auto& t : TokenizeSql(Sql))
        if (!t.IsBlank()) out.push_back(std::move(t));
    return out;
}

// Tokens of a replacement text written in this file.
Toks Lex(StringView Sql) { return Significant(Sql); }

bool IsOpen(const TSqlToken& t) { return t.IsSymbol(u"("); }
bool IsClose(const TSqlToken& t) { return t.IsSymbol(u")"); }

// Index of the parenthesis that closes the one at Open.
size_t Matching(const Toks& t, size_t Open) {
    int depth = 0;
    for (size_t i = Open; i < t.size(); ++i) {
        if (IsOpen(t[i])) ++depth;
        else if (IsClose(t[i]) && --depth == 0) return i;
    }
    Unsupported(u"an unclosed parenthesis");
}

// The comma-separated parts between t[Open] = "(" and its match.
std::vector<Toks> SplitArgs(const Toks& t, size_t Open, size_t Close) {
    std::vector<Toks> args(1);
    int depth = 0;
    for (size_t i = Open + 1; i < Close; ++i) {
        if (IsOpen(t[i])) ++depth;
        if (IsClose(t[i])) --depth;
        if (depth == 0 && t[i].IsSymbol(u",")) {
            args.emplace_back();
            continue;
        }
        args.back().push_back(t[i]);
    }
    if (args.size() == 1 && args[0].empty()) args.clear();
    return args;
}

void Append(Toks& Out, const Toks& More) { Out.insert(Out.end(), More.begin(), More.end()); }

// Out = Before + Call "(" args joined by "," ")".
Toks Call(StringView Name, const std::vector<Toks>& Args) {
    Toks out = Lex(Name);
    out.push_back({K::Symbol, u"("});
    for (size_t i = 0; i < Args.size(); ++i) {
        if (i) out.push_back({K::Symbol, u","});
        Append(out, Args[i]);
    }
    out.push_back({K::Symbol, u")"});
    return out;
}

bool IsFunctionCall(const Toks& t, size_t i) { return t[i].Is(K::Word) && i + 1 < t.size() && IsOpen(t[i + 1]); }

// A word before "(" that names a function (not a keyword, not the table of INSERT INTO T (...)).
bool IsCallName(const Toks& t, size_t i) {
    static const char16_t* const keywords[] = {u"AND", u"OR",  u"NOT", u"IN",     u"EXISTS", u"WHEN", u"THEN", u"ELSE",
                                               u"VALUES", u"AS", u"ON", u"WHERE", u"SELECT", u"IF",   u"FROM", u"JOIN",
                                               u"BY", u"LIMIT", u"SET", u"OPTION", u"WITH", u"INTO", u"TABLE", u"UNION"};
    if (!t[i].Is(K::Word)) return false;
    for (auto* k : keywords)
        if (t[i].IsWord(k)) return false;
    return !(i > 0 && (t[i - 1].IsWord(u"INTO") || t[i - 1].IsWord(u"TABLE") || t[i - 1].IsWord(u"UPDATE")));
}

String Join(const Toks& t) {
    String out;
    for (size_t i = 0; i < t.size(); ++i) {
        const auto& tok = t[i];
        if (i > 0) {
            const auto& prev = t[i - 1];
            const bool tight = tok.IsSymbol(u",") || tok.IsSymbol(u")") || tok.IsSymbol(u".") || tok.IsSymbol(u";") ||
                               prev.IsSymbol(u"(") || prev.IsSymbol(u".") ||
                               (IsOpen(tok) && IsCallName(t, i - 1));
            if (!tight) out += u' ';
        }
        out += tok.Text;
    }
    return out;
}

// ---- rewrites, each on the tokens of one statement -------------------------------------------

// :name and ? become ?N, numbered across the batch, so a rewrite may move or repeat an expression.
// A statement that also reads variables names them ":pN" instead: SQLite gives a named marker the
// number after the highest one so far, so "@v, ?3" would make @v and ?3 one and the same marker.
void RewriteParams(Toks& t, int& Next) {
    bool variables = false;
    for (const auto& tok : t)
        variables = variables || (tok.Is(K::Word) && tok.Text.size() > 1 && tok.Text[0] == u'@' && tok.Text[1] != u'@');
    for (auto& tok : t)
        if (tok.Is(K::Param)) tok.Text = (variables ? u":p" : u"?") + IntToStr(Next++);
}

// N'text' is the same text to SQLite.
void RewriteNationalTexts(Toks& t) {
    for (auto& tok : t)
        if (tok.Is(K::Text) && !tok.Text.empty() && tok.Text[0] != u'\'') tok.Text.erase(0, 1);
}

bool IsNameToken(const TSqlToken& t) { return t.Is(K::Word) || t.Is(K::BracketName) || t.Is(K::QuotedName); }
// The name inside brackets or double quotes, its doubled closing character read as one.
String Unbracket(const TSqlToken& t) {
    if (!t.Is(K::BracketName) && !t.Is(K::QuotedName)) return t.Text;
    const Char close = t.Text.back();
    String out;
    for (size_t i = 1; i + 1 < t.Text.size(); ++i) {
        out += t.Text[i];
        if (t.Text[i] == close && i + 2 < t.Text.size() && t.Text[i + 1] == close) ++i;
    }
    return out;
}

// The embedded database has one schema: "dbo." before a name goes. A name in another database
// ("master..sysprocesses", "msdb.dbo.x") cannot be served.
void RewriteSchemaPrefix(Toks& t) {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!IsNameToken(t[i]) || !t[i + 1].IsSymbol(u".")) continue;
        if (i > 0 && t[i - 1].IsSymbol(u".")) continue;
        if (i + 2 < t.size() && t[i + 2].IsSymbol(u".")) {
            String name = Unbracket(t[i]) + u"..";
            size_t j = i + 3;
            if (j < t.size() && IsNameToken(t[j]) && !SameText(Unbracket(t[j]), u"dbo")) name += Unbracket(t[j]);
            else if (j + 2 < t.size() && t[j + 1].IsSymbol(u".")) name += Unbracket(t[j + 2]);
            throw ETsqlUnsupported(u"The embedded database has no object " + name +
                                   u" (objects of other databases are not available).");
        }
        if (!SameText(Unbracket(t[i]), u"dbo") && i + 4 < t.size() && IsNameToken(t[i + 2]) &&
            SameText(Unbracket(t[i + 2]), u"dbo") && t[i + 3].IsSymbol(u".") && IsNameToken(t[i + 4]))
            throw ETsqlUnsupported(u"The embedded database has no object " + Unbracket(t[i]) + u".." + Unbracket(t[i + 4]) +
                                   u" (objects of other databases are not available).");
        if (SameText(Unbracket(t[i]), u"dbo") && i + 2 < t.size() && IsNameToken(t[i + 2])) {
            t.erase(t.begin() + i, t.begin() + i + 2);
            --i;
        }
    }
}

bool IsTableHint(const TSqlToken& t) {
    static const char16_t* const hints[] = {u"NOLOCK",        u"ROWLOCK",         u"UPDLOCK", u"READPAST",
                                            u"READCOMMITTED", u"READUNCOMMITTED", u"HOLDLOCK"};
    for (const char16_t* h : hints)
        if (t.IsWord(h)) return true;
    return false;
}

// Table hints steer SQL Server's locks. Readers never wait in the embedded database's log mode and
// writers lock the whole file, so every hint the library writes is served by the file lock.
void RewriteTableHints(Toks& t) {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        const bool withForm = t[i].IsWord(u"WITH") && IsOpen(t[i + 1]);
        const bool bareForm = IsOpen(t[i]) && i > 0 && IsNameToken(t[i - 1]) &&
                              i + 2 < t.size() && IsTableHint(t[i + 1]) && IsClose(t[i + 2]);
        if (!withForm && !bareForm) continue;
        const size_t open = withForm ? i + 1 : i;
        const size_t close = Matching(t, open);
        for (size_t j = open + 1; j < close; ++j) {
            if (t[j].IsSymbol(u",")) continue;
            if (!IsTableHint(t[j])) Unsupported(u"the table hint " + t[j].Text);
        }
        t.erase(t.begin() + i, t.begin() + close + 1);
        --i;
    }
}

// OPTION (FAST n) only tunes the plan of SQL Server.
void RewriteOptionClause(Toks& t) {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].IsWord(u"OPTION") || !IsOpen(t[i + 1])) continue;
        const size_t close = Matching(t, i + 1);
        for (auto& part : SplitArgs(t, i + 1, close))
            if (part.size() != 2 || !part[0].IsWord(u"FAST") || !part[1].Is(K::Number))
                Unsupported(u"the query option " + Join(part));
        t.erase(t.begin() + i, t.begin() + close + 1);
        --i;
    }
}

// @@name: the session's values, kept by the backend.
void RewriteServerVariables(Toks& t) {
    struct Row {
        const char16_t* Variable;
        const char16_t* Function;
    };
    static const Row rows[] = {{u"@@spid", TsqlFunctions::Spid},         {u"@@trancount", TsqlFunctions::TranCount},
                               {u"@@identity", TsqlFunctions::Identity}, {u"@@rowcount", TsqlFunctions::RowCount},
                               {u"@@error", TsqlFunctions::Error},       {u"@@version", TsqlFunctions::Version}};
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].Is(K::Word) || t[i].Text.rfind(u"@@", 0) != 0) continue;
        const Row* hit = nullptr;
        for (const auto& r : rows)
            if (SameText(t[i].Text, r.Variable)) hit = &r;
        if (!hit) Unsupported(t[i].Text);
        const Toks call = Call(hit->Function, {});
        t.erase(t.begin() + i);
        t.insert(t.begin() + i, call.begin(), call.end());
        i += call.size() - 1;
    }
}

void ReplaceCall(Toks& t, size_t i, const Toks& With) {
    const size_t close = Matching(t, i + 1);
    t.erase(t.begin() + i, t.begin() + close + 1);
    t.insert(t.begin() + i, With.begin(), With.end());
}

void ExpectArgs(const std::vector<Toks>& a, size_t Count, const String& Name) {
    if (a.size() != Count) Unsupported(Name + u" with " + IntToStr(a.size()) + u" arguments");
}

Toks DateTimeText(const Toks& Expr) { return Call(u"strftime", {Lex(u"'%Y-%m-%d %H:%M:%f'"), Expr}); }

// The functions of T-SQL that SQLite names or orders differently.
void RewriteFunctions(Toks& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!IsFunctionCall(t, i)) continue;
        if (i > 0 && t[i - 1].IsSymbol(u".")) continue;
        const size_t close = Matching(t, i + 1);
        const auto a = SplitArgs(t, i + 1, close);
        const String& name = t[i].Text;
        if (SameText(name, u"ISNULL")) {
            ExpectArgs(a, 2, u"ISNULL");
            t[i].Text = u"IFNULL";
        } else if (SameText(name, u"GETDATE")) {
            ExpectArgs(a, 0, u"GETDATE");
            ReplaceCall(t, i, Call(u"strftime", {Lex(u"'%Y-%m-%d %H:%M:%f'"), Lex(u"'now'"), Lex(u"'localtime'")}));
        } else if (SameText(name, u"SPACE")) {
            ExpectArgs(a, 1, u"SPACE");
            ReplaceCall(t, i, Call(u"printf", {Lex(u"'%*s'"), a[0], Lex(u"''")}));
        } else if (SameText(name, u"XACT_STATE")) {
            ExpectArgs(a, 0, u"XACT_STATE");
            ReplaceCall(t, i, Call(TsqlFunctions::XactState, {}));
        } else if (SameText(name, u"CHARINDEX")) {
            ExpectArgs(a, 2, u"CHARINDEX");
            ReplaceCall(t, i, Call(u"instr", {a[1], a[0]}));
        } else if (SameText(name, u"LEN")) {
            ExpectArgs(a, 1, u"LEN");
            ReplaceCall(t, i, Call(u"length", {Call(u"rtrim", {a[0], Lex(u"' '")})}));
        }
    }
}

// ---- CONVERT and CAST ----------------------------------------------------------------------

enum class TTypeClass { Text, Integer, Real, Numeric, DateTime, Date, Time };

struct TTsqlType {
    TTypeClass Class;
    int Length = -1;  // text length when given
};

TTsqlType ParseType(const Toks& t) {
    if (t.empty() || !t[0].Is(K::Word)) Unsupported(u"a conversion to " + Join(t));
    const String& n = t[0].Text;
    TTsqlType type{TTypeClass::Text};
    auto is = [&](std::initializer_list<const char16_t*> names) {
        for (auto* x : names)
            if (SameText(n, x)) return true;
        return false;
    };
    if (is({u"varchar", u"nvarchar", u"char", u"nchar", u"text", u"ntext", u"sysname"})) {
        type.Class = TTypeClass::Text;
        if (t.size() >= 4 && IsOpen(t[1]) && t[2].Is(K::Number)) type.Length = StrToIntDef(t[2].Text, -1);
        return type;
    }
    if (t.size() != 1 && !is({u"decimal", u"numeric"})) Unsupported(u"a conversion to " + Join(t));
    if (is({u"int", u"integer", u"bigint", u"smallint", u"tinyint", u"bit"})) type.Class = TTypeClass::Integer;
    else if (is({u"float", u"real"})) type.Class = TTypeClass::Real;
    else if (is({u"decimal", u"numeric", u"money", u"smallmoney"})) type.Class = TTypeClass::Numeric;
    else if (is({u"datetime", u"smalldatetime", u"datetime2"})) type.Class = TTypeClass::DateTime;
    else if (is({u"date"})) type.Class = TTypeClass::Date;
    else if (is({u"time"})) type.Class = TTypeClass::Time;
    else Unsupported(u"a conversion to " + Join(t));
    return type;
}

// strftime formats of the date styles of CONVERT to text.
const char16_t* StyleFormat(int Style) {
    switch (Style) {
        case 23: return u"'%Y-%m-%d'";
        case 101: return u"'%m/%d/%Y'";
        case 102: return u"'%Y.%m.%d'";
        case 103: return u"'%d/%m/%Y'";
        case 104: return u"'%d.%m.%Y'";
        case 105: return u"'%d-%m-%Y'";
        case 108: return u"'%H:%M:%S'";
        case 112: return u"'%Y%m%d'";
        case 120: return u"'%Y-%m-%d %H:%M:%S'";
        case 121: return u"'%Y-%m-%d %H:%M:%f'";
        case 126: return u"'%Y-%m-%dT%H:%M:%f'";
        default: return nullptr;
    }
}

Toks Substr(const Toks& Expr, int From, int Count) {
    return Call(u"substr", {Expr, Lex(IntToStr(From)), Lex(IntToStr(Count))});
}

// A date text of a style read back into the database's form (yyyy-mm-dd ...).
Toks ParseStyledDate(const Toks& Expr, int Style) {
    auto concat = [](std::vector<Toks> parts) {
        Toks out{{K::Symbol, u"("}};
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i) out.push_back({K::Symbol, u"||"});
            Append(out, parts[i]);
        }
        out.push_back({K::Symbol, u")"});
        return out;
    };
    switch (Style) {
        case 112: return concat({Substr(Expr, 1, 4), Lex(u"'-'"), Substr(Expr, 5, 2), Lex(u"'-'"), Substr(Expr, 7, 2)});
        case 103:
        case 104:
        case 105: return concat({Substr(Expr, 7, 4), Lex(u"'-'"), Substr(Expr, 4, 2), Lex(u"'-'"), Substr(Expr, 1, 2)});
        case 23:
        case 120:
        case 121:
        case 126: return Expr;
        default: Unsupported(u"CONVERT to a date with style " + IntToStr(Style));
    }
}

Toks Convert(const TTsqlType& Type, const Toks& Expr, int Style) {
    switch (Type.Class) {
        case TTypeClass::Text: {
            Toks text;
            if (Style >= 0) {
                const char16_t* format = StyleFormat(Style);
                if (!format) Unsupported(u"CONVERT with style " + IntToStr(Style));
                text = Call(u"strftime", {Lex(format), Expr});
            } else {
                text = Call(u"CAST", {});
                text.pop_back();
                Append(text, Expr);
                Append(text, Lex(u"AS TEXT)"));
            }
            return Type.Length > 0 ? Substr(text, 1, Type.Length) : text;
        }
        case TTypeClass::DateTime: return DateTimeText(Style >= 0 ? ParseStyledDate(Expr, Style) : Expr);
        case TTypeClass::Date: return Call(u"date", {Style >= 0 ? ParseStyledDate(Expr, Style) : Expr});
        case TTypeClass::Time: return Call(u"strftime", {Lex(u"'%H:%M:%f'"), Expr});
        default: break;
    }
    if (Style >= 0) Unsupported(u"CONVERT of a number with a style");
    const char16_t* target = Type.Class == TTypeClass::Integer ? u"INTEGER"
                             : Type.Class == TTypeClass::Real  ? u"REAL"
                                                               : u"NUMERIC";
    Toks out = Lex(u"CAST (");
    Append(out, Expr);
    out.push_back({K::Word, u"AS"});
    out.push_back({K::Word, target});
    out.push_back({K::Symbol, u")"});
    return out;
}

void RewriteConvertCast(Toks& t) {
    // From the right, so an inner conversion is rewritten before the outer one takes its tokens.
    for (size_t k = t.size(); k-- > 0;) {
        if (!IsFunctionCall(t, k)) continue;
        const bool isConvert = SameText(t[k].Text, u"CONVERT");
        const bool isCast = SameText(t[k].Text, u"CAST");
        if (!isConvert && !isCast) continue;
        const size_t close = Matching(t, k + 1);
        Toks with;
        if (isConvert) {
            auto a = SplitArgs(t, k + 1, close);
            if (a.size() < 2 || a.size() > 3) Unsupported(u"CONVERT with " + IntToStr(a.size()) + u" arguments");
            int style = -1;
            if (a.size() == 3 && (a[2].size() != 1 || !a[2][0].Is(K::Number) || !TryStrToInt(a[2][0].Text, style)))
                Unsupported(u"CONVERT with the style " + Join(a[2]));
            with = Convert(ParseType(a[0]), a[1], style);
        } else {
            Toks inner(t.begin() + k + 2, t.begin() + close);
            size_t as = inner.size();
            int depth = 0;
            for (size_t j = 0; j < inner.size(); ++j) {
                if (IsOpen(inner[j])) ++depth;
                if (IsClose(inner[j])) --depth;
                if (depth == 0 && inner[j].IsWord(u"AS")) as = j;
            }
            if (as == inner.size()) Unsupported(u"CAST without AS");
            with = Convert(ParseType(Toks(inner.begin() + as + 1, inner.end())), Toks(inner.begin(), inner.begin() + as), -1);
        }
        t.erase(t.begin() + k, t.begin() + close + 1);
        t.insert(t.begin() + k, with.begin(), with.end());
    }
}

// ---- TOP -------------------------------------------------------------------------------------

// SELECT TOP n becomes LIMIT n at the end of that SELECT (its closing parenthesis or the end).
void RewriteTop(Toks& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].IsWord(u"TOP")) continue;
        size_t sel = i;
        if (sel > 0 && (t[sel - 1].IsWord(u"DISTINCT") || t[sel - 1].IsWord(u"ALL"))) --sel;
        if (sel == 0 || !t[sel - 1].IsWord(u"SELECT")) Unsupported(u"TOP outside a SELECT");
        size_t countEnd;
        Toks count;
        if (i + 1 < t.size() && IsOpen(t[i + 1])) {
            countEnd = Matching(t, i + 1) + 1;
            count.assign(t.begin() + i + 1, t.begin() + countEnd);
        } else if (i + 1 < t.size() && (t[i + 1].Is(K::Number) || t[i + 1].Is(K::Param) || t[i + 1].Is(K::Word))) {
            countEnd = i + 2;
            count.push_back(t[i + 1]);
        } else {
            Unsupported(u"TOP without a count");
        }
        if (countEnd < t.size() && (t[countEnd].IsWord(u"PERCENT") || t[countEnd].IsWord(u"WITH")))
            Unsupported(u"TOP ... " + UpperCase(t[countEnd].Text));
        int depth = 0;
        size_t end = countEnd;
        for (; end < t.size(); ++end) {
            if (IsOpen(t[end])) ++depth;
            if (IsClose(t[end]) && --depth < 0) break;
            if (depth == 0 && (t[end].IsWord(u"UNION") || t[end].IsWord(u"EXCEPT") || t[end].IsWord(u"INTERSECT")))
                Unsupported(u"TOP in a SELECT joined by " + UpperCase(t[end].Text));
        }
        Toks limit{{K::Word, u"LIMIT"}};
        Append(limit, count);
        t.insert(t.begin() + end, limit.begin(), limit.end());
        t.erase(t.begin() + i, t.begin() + countEnd);
        --i;
    }
}

// ---- + on texts --------------------------------------------------------------------------------

// Tokens that end an operand of + and -: clause keywords, comparisons, commas.
bool IsOperandBoundary(const Toks& t, size_t i) {
    const auto& tok = t[i];
    if (tok.Kind == K::Symbol) {
        static const char16_t* const stops[] = {u",", u";", u"=", u"<>", u"!=", u"<", u">", u"<=", u">=", u"!<", u"!>"};
        for (auto* s : stops)
            if (tok.Text == s) return true;
        return false;
    }
    if (tok.Kind != K::Word || IsFunctionCall(t, i)) {
        static const char16_t* const calls[] = {u"IN", u"EXISTS", u"VALUES", u"AND", u"OR", u"NOT", u"ON", u"WHERE", u"AS", u"BY"};
        if (tok.Kind == K::Word)
            for (auto* c : calls)
                if (tok.IsWord(c)) return true;
        return false;
    }
    static const char16_t* const words[] = {
        u"SELECT", u"FROM",  u"WHERE", u"AND",    u"OR",    u"NOT",   u"ON",     u"AS",    u"WHEN",    u"THEN",
        u"ELSE",   u"END",   u"CASE",  u"BETWEEN", u"IN",   u"LIKE",  u"IS",     u"SET",   u"VALUES",  u"ORDER",
        u"GROUP",  u"BY",    u"HAVING", u"ASC",   u"DESC",  u"UNION", u"ALL",    u"JOIN",  u"INNER",   u"OUTER",
        u"CROSS",  u"FULL",  u"LEFT",  u"RIGHT",  u"LIMIT", u"DISTINCT", u"INTO", u"ESCAPE", u"EXISTS", u"COLLATE",
        u"UPDATE", u"DELETE", u"INSERT", u"EXCEPT", u"INTERSECT", u"OFFSET"};
    for (auto* w : words)
        if (tok.IsWord(w)) return true;
    return false;
}

bool IsArithmetic(const TSqlToken& t) {
    return t.IsSymbol(u"+") || t.IsSymbol(u"-") || t.IsSymbol(u"*") || t.IsSymbol(u"/") || t.IsSymbol(u"%") ||
           t.IsSymbol(u"||") || t.IsSymbol(u"~") || t.IsSymbol(u"&") || t.IsSymbol(u"|") || t.IsSymbol(u"^");
}

// End (exclusive) of the unit starting at i: a parenthesised group, a CASE ... END, a call, or a token.
size_t UnitEnd(const Toks& t, size_t i) {
    if (IsOpen(t[i])) return Matching(t, i) + 1;
    if (t[i].IsWord(u"CASE")) {
        int depth = 0;
        for (size_t j = i; j < t.size(); ++j) {
            if (t[j].IsWord(u"CASE")) ++depth;
            if (t[j].IsWord(u"END") && --depth == 0) return j + 1;
        }
        Unsupported(u"CASE without END");
    }
    if (IsFunctionCall(t, i)) return Matching(t, i + 1) + 1;
    return i + 1;
}

void RewritePlusRange(Toks& t, size_t Begin, size_t& End);

// Rewrites the + chains inside the unit [i, UnitEnd) and returns its new end.
size_t RewriteInsideUnit(Toks& t, size_t i) {
    size_t end = UnitEnd(t, i);
    if (IsOpen(t[i])) {
        size_t innerEnd = end - 1;
        RewritePlusRange(t, i + 1, innerEnd);
        return innerEnd + 1;
    }
    if (IsFunctionCall(t, i)) {
        size_t innerEnd = end - 1;
        RewritePlusRange(t, i + 2, innerEnd);
        return innerEnd + 1;
    }
    if (t[i].IsWord(u"CASE")) {
        size_t innerEnd = end - 1;
        RewritePlusRange(t, i + 1, innerEnd);
        return innerEnd + 1;
    }
    return end;
}

// One operand chain a + b - c ... between boundaries, as units; folds every + into tsql_plus(),
// which joins texts and adds numbers as SQL Server does.
Toks FoldChain(const std::vector<Toks>& Operands, const std::vector<String>& Ops) {
    Toks acc = Operands[0];
    for (size_t k = 0; k < Ops.size(); ++k) {
        if (Ops[k] == u"+") {
            acc = Call(TsqlFunctions::Plus, {acc, Operands[k + 1]});
        } else {
            acc.push_back({K::Symbol, Ops[k]});
            Append(acc, Operands[k + 1]);
        }
    }
    return acc;
}

void RewritePlusRange(Toks& t, size_t Begin, size_t& End) {
    size_t i = Begin;
    while (i < End) {
        // One segment: from i to the next boundary.
        std::vector<Toks> operands(1);
        std::vector<String> ops;
        size_t j = i;
        bool lastWasAtom = false;
        while (j < End && !IsOperandBoundary(t, j)) {
            const bool binary = (t[j].IsSymbol(u"+") || t[j].IsSymbol(u"-")) && lastWasAtom;
            if (binary) {
                ops.push_back(t[j].Text);
                operands.emplace_back();
                lastWasAtom = false;
                ++j;
                continue;
            }
            if (lastWasAtom && !IsArithmetic(t[j]) && !t[j].IsSymbol(u".") && !(j > 0 && t[j - 1].IsSymbol(u".")))
                break;  // an alias without AS ends the chain
            const size_t sizeBefore = t.size();
            const size_t unitEnd = RewriteInsideUnit(t, j);
            End = End + t.size() - sizeBefore;  // the unit was rewritten in place
            operands.back().insert(operands.back().end(), t.begin() + j, t.begin() + unitEnd);
            lastWasAtom = !IsArithmetic(t[j]);
            j = unitEnd;
        }
        bool hasPlus = std::find(ops.begin(), ops.end(), String(u"+")) != ops.end();
        if (hasPlus && !operands.back().empty()) {
            const Toks folded = FoldChain(operands, ops);
            const size_t len = j - i;
            t.erase(t.begin() + i, t.begin() + j);
            t.insert(t.begin() + i, folded.begin(), folded.end());
            End = End - len + folded.size();
            j = i + folded.size();
        }
        i = (j == i) ? j + 1 : j;
        if (i < End && IsOperandBoundary(t, i)) ++i;
    }
}

void RewritePlus(Toks& t) {
    size_t end = t.size();
    RewritePlusRange(t, 0, end);
}

// DELETE T means DELETE FROM T.
void RewriteDeleteWithoutFrom(Toks& t) {
    if (t.size() >= 2 && t[0].IsWord(u"DELETE") && !t[1].IsWord(u"FROM")) {
        if (t[1].IsWord(u"TOP")) Unsupported(u"DELETE TOP");
        t.insert(t.begin() + 1, {K::Word, u"FROM"});
    }
    if (t.size() >= 2 && t[0].IsWord(u"UPDATE") && t[1].IsWord(u"TOP")) Unsupported(u"UPDATE TOP");
}

// Text columns of a new table compare as on SQL Server (letter case and trailing blanks ignored).
void RewriteTextCollation(Toks& t) {
    if (t.size() < 2 || !t[0].IsWord(u"CREATE") || !t[1].IsWord(u"TABLE")) return;
    static const char16_t* const textTypes[] = {u"varchar", u"nvarchar", u"char", u"nchar", u"text", u"ntext", u"sysname"};
    int depth = 0;
    for (size_t i = 2; i < t.size(); ++i) {
        if (IsOpen(t[i])) ++depth;
        if (IsClose(t[i])) --depth;
        if (depth != 1 || !t[i].Is(K::Word) || i == 0 || !IsNameToken(t[i - 1])) continue;
        bool isText = false;
        for (auto* n : textTypes)
            if (t[i].IsWord(n)) isText = true;
        if (!isText) continue;
        size_t after = i + 1;
        if (after < t.size() && IsOpen(t[after])) after = Matching(t, after) + 1;
        if (after < t.size() && t[after].IsWord(u"COLLATE")) continue;
        t.insert(t.begin() + after, {{K::Word, u"COLLATE"}, {K::Word, TsqlCollation}});
    }
}

// The table of rewrites, in the order they run.
void RewriteStatement(Toks& t, int& NextParam) {
    RewriteParams(t, NextParam);
    RewriteNationalTexts(t);
    RewriteSchemaPrefix(t);
    RewriteTableHints(t);
    RewriteOptionClause(t);
    RewriteServerVariables(t);
    RewriteFunctions(t);
    RewriteConvertCast(t);
    RewriteTop(t);
    RewritePlus(t);
    RewriteDeleteWithoutFrom(t);
    RewriteTextCollation(t);
}

// ---- batch structure ---------------------------------------------------------------------------

bool IsStatementStart(const TSqlToken& t) {
    static const char16_t* const words[] = {u"SELECT", u"INSERT", u"UPDATE",  u"DELETE", u"SET",      u"IF",
                                            u"BEGIN",  u"COMMIT", u"ROLLBACK", u"SAVE",  u"DECLARE",  u"EXEC",
                                            u"EXECUTE", u"PRINT", u"RETURN",  u"DBCC",   u"WHILE",    u"ELSE",
                                            u"END",    u"TRUNCATE", u"RAISERROR", u"GOTO", u"WITH", u"CREATE", u"DROP", u"ALTER"};
    for (auto* w : words)
        if (t.IsWord(w)) return true;
    return false;
}

class TBatchParser {
public:
    explicit TBatchParser(StringView Batch) : t(Significant(Batch)) {}

    TTsqlPlan Parse() {
        TTsqlPlan plan;
        while (p < t.size()) {
            if (t[p].IsSymbol(u";")) {
                ++p;
                continue;
            }
            plan.Steps.push_back(Statement());
        }
        plan.ParamCount = nextParam - 1;
        return plan;
    }

private:
    Toks t;
    size_t p = 0;
    int nextParam = 1;

    bool At(StringView Word, size_t Offset = 0) const { return p + Offset < t.size() && t[p + Offset].IsWord(Word); }

    String Rewritten(Toks part) {
        RewriteStatement(part, nextParam);
        return Join(part);
    }

    // End of a plain statement starting at p: the next statement keyword that cannot continue it.
    size_t StatementEnd(size_t From) const {
        const bool isUpdate = t[From].IsWord(u"UPDATE");
        const bool isInsert = t[From].IsWord(u"INSERT");
        const bool isWith = t[From].IsWord(u"WITH");
        bool seenSet = false, seenBody = false;
        int depth = 0, cases = 0;
        for (size_t i = From + 1; i < t.size(); ++i) {
            const auto& tok = t[i];
            if (IsOpen(tok)) ++depth;
            else if (IsClose(tok)) --depth;
            if (depth > 0) continue;
            if (depth < 0) Unsupported(u"an unmatched closing parenthesis");
            if (tok.IsSymbol(u";")) return i;
            if (tok.IsWord(u"CASE")) ++cases;
            if (tok.IsWord(u"END") && cases > 0) {
                --cases;
                continue;
            }
            if (cases > 0 || !IsStatementStart(tok)) {
                if (tok.IsWord(u"VALUES")) seenBody = true;
                continue;
            }
            if (tok.IsWord(u"SET") && isUpdate && !seenSet) {
                seenSet = true;
                continue;
            }
            if (tok.IsWord(u"SELECT")) {
                const auto& prev = t[i - 1];
                if (prev.IsWord(u"UNION") || prev.IsWord(u"ALL") || prev.IsWord(u"EXCEPT") || prev.IsWord(u"INTERSECT"))
                    continue;
                if ((isInsert || isWith) && !seenBody) {
                    seenBody = true;
                    continue;
                }
            }
            if (isWith && !seenBody && (tok.IsWord(u"INSERT") || tok.IsWord(u"UPDATE") || tok.IsWord(u"DELETE"))) {
                seenBody = true;
                continue;
            }
            if (tok.IsWord(u"WITH") && i + 1 < t.size() && IsOpen(t[i + 1])) continue;  // a table hint
            if (tok.IsWord(u"IF") && (t[i - 1].IsWord(u"TABLE") || t[i - 1].IsWord(u"INDEX") || t[i - 1].IsWord(u"VIEW")))
                continue;  // DROP TABLE IF EXISTS
            return i;
        }
        return t.size();
    }

    Toks Take(size_t End) {
        Toks part(t.begin() + p, t.begin() + End);
        p = End;
        return part;
    }

    void SkipSemicolon() {
        while (p < t.size() && t[p].IsSymbol(u";")) ++p;
    }

    TTsqlStep Statement() {
        TTsqlStep s;
        if (At(u"IF")) return IfStatement();
        if (At(u"BEGIN")) {
            if (At(u"TRAN", 1) || At(u"TRANSACTION", 1)) {
                p += 2;
                SkipTransactionName();
                s.Kind = TTsqlStepKind::BeginTran;
                return s;
            }
            ++p;
            s.Kind = TTsqlStepKind::Block;
            while (p < t.size() && !At(u"END")) {
                if (t[p].IsSymbol(u";")) {
                    ++p;
                    continue;
                }
                s.Then.push_back(Statement());
            }
            if (p >= t.size()) Unsupported(u"BEGIN without END");
            ++p;
            return s;
        }
        if (At(u"COMMIT") || At(u"ROLLBACK")) {
            s.Kind = At(u"COMMIT") ? TTsqlStepKind::CommitTran : TTsqlStepKind::RollbackTran;
            ++p;
            if (At(u"TRAN") || At(u"TRANSACTION") || At(u"WORK")) ++p;
            if (p < t.size() && IsNameToken(t[p]) && !IsStatementStart(t[p])) {
                if (s.Kind == TTsqlStepKind::RollbackTran) s.Names.push_back(Unbracket(t[p]));
                ++p;
            }
            return s;
        }
        if (At(u"SAVE")) {
            ++p;
            if (!At(u"TRAN") && !At(u"TRANSACTION")) Unsupported(u"SAVE without TRANSACTION");
            ++p;
            if (p >= t.size() || !IsNameToken(t[p])) Unsupported(u"SAVE TRANSACTION without a name");
            s.Kind = TTsqlStepKind::SaveTran;
            s.Names.push_back(Unbracket(t[p++]));
            return s;
        }
        if (At(u"DECLARE")) return Declare();
        if (At(u"SET")) return SetStatement();
        if (At(u"SELECT") && p + 2 < t.size() && t[p + 1].Is(K::Word) && t[p + 1].Text[0] == u'@' &&
            t[p + 1].Text.rfind(u"@@", 0) != 0 && t[p + 2].IsSymbol(u"="))
            return SelectAssign();
        if (At(u"DBCC")) return Dbcc();
        if (At(u"EXEC") || At(u"EXECUTE")) return Exec();
        if (At(u"TRUNCATE") && At(u"TABLE", 1)) {
            p += 2;
            Toks part = Take(StatementEnd(p - 1));
            Toks del = Lex(u"DELETE FROM");
            Append(del, part);
            s.Sql = Rewritten(del);
            return s;
        }
        if (At(u"SELECT") || At(u"INSERT") || At(u"UPDATE") || At(u"DELETE") || At(u"WITH") || At(u"CREATE") ||
            At(u"DROP") || At(u"ALTER")) {
            s.Sql = Rewritten(Take(StatementEnd(p)));
            return s;
        }
        Unsupported(u"the statement " + UpperCase(t[p].Text));
    }

    void SkipTransactionName() {
        if (p < t.size() && IsNameToken(t[p]) && !IsStatementStart(t[p])) ++p;
    }

    TTsqlStep IfStatement() {
        ++p;
        size_t end = p;
        int depth = 0;
        for (; end < t.size(); ++end) {
            if (IsOpen(t[end])) ++depth;
            if (IsClose(t[end])) --depth;
            if (depth == 0 && IsStatementStart(t[end]) && !t[end].IsWord(u"END")) break;
        }
        if (end == p || end >= t.size()) Unsupported(u"IF without a statement");
        TTsqlStep s;
        s.Kind = TTsqlStepKind::If;
        Toks cond = Lex(u"SELECT CASE WHEN");
        Append(cond, Take(end));
        Append(cond, Lex(u"THEN 1 ELSE 0 END"));
        s.Sql = Rewritten(cond);
        s.Then.push_back(Statement());
        SkipSemicolon();
        if (At(u"ELSE")) {
            ++p;
            s.Else.push_back(Statement());
        }
        return s;
    }

    TTsqlStep Declare() {
        TTsqlStep s;
        s.Kind = TTsqlStepKind::Declare;
        const size_t end = StatementEnd(p);
        int depth = 0;
        bool expectName = true;
        for (size_t i = p + 1; i < end; ++i) {
            if (IsOpen(t[i])) ++depth;
            if (IsClose(t[i])) --depth;
            if (depth > 0) continue;
            if (t[i].IsSymbol(u",")) {
                expectName = true;
                continue;
            }
            if (t[i].IsSymbol(u"=")) Unsupported(u"DECLARE with a starting value");
            if (expectName) {
                if (!t[i].Is(K::Word) || t[i].Text[0] != u'@') Unsupported(u"DECLARE of " + t[i].Text);
                s.Names.push_back(t[i].Text);
                expectName = false;
            }
        }
        p = end;
        return s;
    }

    TTsqlStep SetStatement() {
        TTsqlStep s;
        const size_t end = StatementEnd(p);
        Toks part(t.begin() + p + 1, t.begin() + end);
        p = end;
        if (part.empty()) Unsupported(u"SET without an option");
        if (part[0].Is(K::Word) && part[0].Text[0] == u'@') {
            if (part.size() < 3 || !part[1].IsSymbol(u"=")) Unsupported(u"SET " + Join(part));
            s.Kind = TTsqlStepKind::Assign;
            s.Names.push_back(part[0].Text);
            Toks expr = Lex(u"SELECT");
            expr.insert(expr.end(), part.begin() + 2, part.end());
            s.Sql = Rewritten(expr);
            return s;
        }
        if (part[0].IsWord(u"LOCK_TIMEOUT")) {
            String n;
            for (size_t i = 1; i < part.size(); ++i) n += part[i].Text;
            int value;
            if (!TryStrToInt(n, value)) Unsupported(u"SET LOCK_TIMEOUT " + n);
            s.Kind = TTsqlStepKind::SetLockTimeout;
            s.Number = value;
            return s;
        }
        if (part.size() >= 5 && part[0].IsWord(u"TRANSACTION") && part[1].IsWord(u"ISOLATION") && part[2].IsWord(u"LEVEL")) {
            String level;
            for (size_t i = 3; i < part.size(); ++i) level += (i > 3 ? u" " : u"") + UpperCase(part[i].Text);
            if (level != u"READ UNCOMMITTED" && level != u"READ COMMITTED")
                Unsupported(u"SET TRANSACTION ISOLATION LEVEL " + level);
            s.Kind = TTsqlStepKind::SetIsolation;
            s.Names.push_back(level);
            return s;
        }
        if (part.size() == 2 && part[0].IsWord(u"NOCOUNT") && (part[1].IsWord(u"ON") || part[1].IsWord(u"OFF"))) {
            s.Kind = TTsqlStepKind::SetNoCount;
            s.Number = part[1].IsWord(u"ON") ? 1 : 0;
            return s;
        }
        Unsupported(u"SET " + UpperCase(Join(part)));
    }

    // SELECT @a = x, @b = y [FROM ...]
    TTsqlStep SelectAssign() {
        TTsqlStep s;
        s.Kind = TTsqlStepKind::Assign;
        const size_t end = StatementEnd(p);
        Toks out = Lex(u"SELECT");
        size_t i = p + 1;
        int depth = 0;
        bool expectTarget = true;
        for (; i < end; ++i) {
            if (IsOpen(t[i])) ++depth;
            if (IsClose(t[i])) --depth;
            if (depth == 0 && (t[i].IsWord(u"FROM") || t[i].IsWord(u"WHERE"))) break;
            if (depth == 0 && t[i].IsSymbol(u",")) {
                expectTarget = true;
                out.push_back(t[i]);
                continue;
            }
            if (expectTarget) {
                if (!(t[i].Is(K::Word) && t[i].Text[0] == u'@') || i + 1 >= end || !t[i + 1].IsSymbol(u"="))
                    Unsupported(u"a SELECT that both assigns variables and returns rows");
                s.Names.push_back(t[i].Text);
                ++i;
                expectTarget = false;
                continue;
            }
            out.push_back(t[i]);
        }
        out.insert(out.end(), t.begin() + i, t.begin() + end);
        p = end;
        s.Sql = Rewritten(out);
        return s;
    }

    TTsqlStep Dbcc() {
        ++p;
        if (!At(u"INPUTBUFFER") || p + 1 >= t.size() || !IsOpen(t[p + 1]))
            Unsupported(u"DBCC " + (p < t.size() ? UpperCase(t[p].Text) : String()));
        const size_t close = Matching(t, p + 1);
        Toks expr = Lex(u"SELECT");
        expr.insert(expr.end(), t.begin() + p + 2, t.begin() + close);
        p = close + 1;
        TTsqlStep s;
        s.Kind = TTsqlStepKind::InputBuffer;
        s.Sql = Rewritten(expr);
        return s;
    }

    // EXEC [@status =] name arg, @p = arg, ...
    TTsqlStep Exec() {
        ++p;
        TTsqlStep s;
        s.Kind = TTsqlStepKind::Exec;
        const size_t end = StatementEnd(p - 1);
        if (p + 1 < end && t[p].Is(K::Word) && t[p].Text[0] == u'@' && t[p].Text.rfind(u"@@", 0) != 0 && t[p + 1].IsSymbol(u"=")) {
            s.ReturnInto = t[p].Text;
            p += 2;
        }
        Toks name;
        while (p < end && (name.empty() || name.back().IsSymbol(u".") || t[p].IsSymbol(u".")) &&
               ((IsNameToken(t[p]) && t[p].Text[0] != u'@') || t[p].IsSymbol(u".")))
            name.push_back(t[p++]);
        RewriteSchemaPrefix(name);
        if (name.size() != 1) Unsupported(u"EXEC of " + Join(name));
        s.Names.push_back(Unbracket(name[0]));
        Toks args(t.begin() + p, t.begin() + end);
        p = end;
        if (args.empty()) return s;
        Toks select = Lex(u"SELECT");
        args.insert(args.begin(), {K::Symbol, u"("});
        args.push_back({K::Symbol, u")"});
        for (auto& a : SplitArgs(args, 0, args.size() - 1)) {
            if (a.size() >= 3 && a[0].Is(K::Word) && a[0].Text[0] == u'@' && a[1].IsSymbol(u"=")) {
                s.Names.push_back(a[0].Text.substr(1));
                a.erase(a.begin(), a.begin() + 2);
            } else {
                s.Names.push_back(String());
            }
            // "@v OUTPUT": the variable's value goes in and the procedure's value comes back into it.
            String output;
            if (!a.empty() && (a.back().IsWord(u"OUTPUT") || a.back().IsWord(u"OUT"))) {
                a.pop_back();
                if (a.size() != 1 || !a[0].Is(K::Word) || a[0].Text[0] != u'@' || a[0].Text.rfind(u"@@", 0) == 0)
                    Unsupported(u"an OUTPUT argument that is not a variable");
                output = a[0].Text;
            }
            s.Outputs.push_back(output);
            if (select.size() > 1) select.push_back({K::Symbol, u","});
            Append(select, a);
        }
        s.Sql = Rewritten(select);
        return s;
    }
};

}  // namespace

TTsqlPlan TranslateTsql(StringView Batch) { return TBatchParser(Batch).Parse(); }

String TranslateTsqlStatement(StringView Statement, int FirstParam) {
    Toks t = Significant(Statement);
    RewriteStatement(t, FirstParam);
    return Join(t);
}
