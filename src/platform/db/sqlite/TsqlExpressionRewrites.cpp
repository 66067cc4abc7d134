// The rewrites of T-SQL expressions for the embedded database (see TsqlRewrites.h): national texts,
// server variables, functions that SQLite names or orders differently, CONVERT and CAST, and + on
// texts.
#include "platform/db/sqlite/TsqlRewrites.h"

#include <algorithm>
#include <iterator>

namespace TsqlRewrite {

// N'text' is the same text to SQLite.
void RewriteNationalTexts(Toks& t) {
    for (auto& tok : t)
        if (tok.Is(K::Text) && !tok.Text.empty() && tok.Text[0] != u'\'') tok.Text.erase(0, 1);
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

// The functions of T-SQL that SQLite names or orders differently.
void RewriteFunctions(Toks& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!IsFunctionCall(t, i)) continue;
        if (i > 0 && t[i - 1].IsSymbol(u".")) continue;
        const String& name = t[i].Text;
        // Only the calls rewritten here are taken apart: a call's arguments are as long as the call.
        static const char16_t* const rewritten[] = {u"ISNULL",     u"GETDATE",   u"SPACE",
                                                    u"XACT_STATE", u"CHARINDEX", u"LEN"};
        if (std::none_of(std::begin(rewritten), std::end(rewritten),
                         [&](const char16_t* f) { return SameText(name, f); }))
            continue;
        const size_t close = Matching(t, i + 1);
        const auto a = SplitArgs(t, i + 1, close);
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

namespace {

enum class TTypeClass { Text, Integer, Bit, Real, Numeric, DateTime, Date, Time };

struct TTsqlType {
    TTypeClass Class;
    int Length = -1;  // text length when given, or the length SQL Server gives the type without one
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
        // CONVERT(VARCHAR, x) and CAST(x AS VARCHAR) cut to 30 characters on SQL Server.
        else if (is({u"varchar", u"nvarchar", u"char", u"nchar"})) type.Length = 30;
        return type;
    }
    if (t.size() != 1 && !is({u"decimal", u"numeric"})) Unsupported(u"a conversion to " + Join(t));
    if (is({u"int", u"integer", u"bigint", u"smallint", u"tinyint"})) type.Class = TTypeClass::Integer;
    else if (is({u"bit"})) type.Class = TTypeClass::Bit;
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

// The styles in which the embedded database reads a text as a date (tsql_datetime).
bool IsDateInputStyle(int Style) {
    static const int styles[] = {0, 100, 101, 102, 103, 104, 105, 20, 21, 23, 112, 120, 121, 126};
    for (int s : styles)
        if (s == Style) return true;
    return false;
}

// The text or number read as SQL Server reads it into a date-time, in the database's form
// ("yyyy-mm-dd hh:nn:ss.zzz"); a text it cannot read fails naming the text.
Toks DateTimeValue(const Toks& Expr, int Style) {
    if (Style >= 0 && !IsDateInputStyle(Style)) Unsupported(u"CONVERT to a date with style " + IntToStr(Style));
    return Call(TsqlFunctions::DateTime, {Expr, Lex(Style >= 0 ? IntToStr(Style) : String(u"NULL"))});
}

Toks Substr(const Toks& Expr, int From, int Count) {
    return Call(u"substr", {Expr, Lex(IntToStr(From)), Lex(IntToStr(Count))});
}

Toks Convert(const TTsqlType& Type, const Toks& Expr, int Style) {
    switch (Type.Class) {
    case TTypeClass::Text: {
        Toks text;
        if (Style >= 0) {
            const char16_t* format = StyleFormat(Style);
            if (!format) Unsupported(u"CONVERT with style " + IntToStr(Style));
            text = Call(TsqlFunctions::Varchar, {Expr, Lex(format)});
        } else {
            // A date-time becomes SQL Server's default text of it ("Feb  3 2026 10:05AM").
            text = Call(TsqlFunctions::Varchar, {Expr});
        }
        // A date style writes fewer than 30 characters: only a length written out cuts it.
        const bool cut = Type.Length > 0 && (Style < 0 || Type.Length < 30);
        return cut ? Substr(text, 1, Type.Length) : text;
    }
    case TTypeClass::DateTime: return DateTimeValue(Expr, Style);
    case TTypeClass::Date: return Call(u"date", {DateTimeValue(Expr, Style)});
    case TTypeClass::Time: return Call(u"strftime", {Lex(u"'%H:%M:%f'"), Expr});
    default: break;
    }
    if (Style >= 0) Unsupported(u"CONVERT of a number with a style");
    // A bit is 0 or 1 (any other number 1) and reads as a Boolean column (see BooleanColumns).
    if (Type.Class == TTypeClass::Bit) return Call(TsqlFunctions::Bit, {Expr});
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

}  // namespace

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
            with = Convert(ParseType(Toks(inner.begin() + as + 1, inner.end())),
                           Toks(inner.begin(), inner.begin() + as), -1);
        }
        t.erase(t.begin() + k, t.begin() + close + 1);
        t.insert(t.begin() + k, with.begin(), with.end());
    }
}

// ---- + on texts --------------------------------------------------------------------------------

namespace {

// Tokens that end an operand of + and -: clause keywords, comparisons, commas.
bool IsOperandBoundary(const Toks& t, size_t i) {
    const auto& tok = t[i];
    if (tok.Kind == K::Symbol) {
        static const char16_t* const stops[] = {u",", u";", u"=", u"<>", u"!=", u"<", u">", u"<=", u">=", u"!<", u"!>"};
        for (auto* s : stops)
            if (tok.Text == s) return true;
        return false;
    }
    if (tok.Kind != K::Word || IsFunctionCall(t, i)) return false;
    static const char16_t* const words[] = {
        u"SELECT", u"FROM",   u"WHERE",  u"AND",      u"OR",        u"NOT",     u"ON",     u"AS",
        u"WHEN",   u"THEN",   u"ELSE",   u"END",      u"CASE",      u"BETWEEN", u"IN",     u"LIKE",
        u"IS",     u"SET",    u"VALUES", u"ORDER",    u"GROUP",     u"BY",      u"HAVING", u"ASC",
        u"DESC",   u"UNION",  u"ALL",    u"JOIN",     u"INNER",     u"OUTER",   u"CROSS",  u"FULL",
        u"LEFT",   u"RIGHT",  u"LIMIT",  u"DISTINCT", u"INTO",      u"ESCAPE",  u"EXISTS", u"COLLATE",
        u"UPDATE", u"DELETE", u"INSERT", u"EXCEPT",   u"INTERSECT", u"OFFSET"};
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
// From the left: a + b - c + d is tsql_plus(tsql_plus(a, b) - c, d), written in one pass (every
// tsql_plus( of the chain first), so that a long chain costs no more than its length.
Toks FoldChain(const std::vector<Toks>& Operands, const std::vector<String>& Ops) {
    const Toks plus = Lex(TsqlFunctions::Plus);
    Toks acc;
    for (const String& op : Ops)
        if (op == u"+") {
            Append(acc, plus);
            acc.push_back({K::Symbol, u"("});
        }
    Append(acc, Operands[0]);
    for (size_t k = 0; k < Ops.size(); ++k) {
        if (Ops[k] == u"+") {
            acc.push_back({K::Symbol, u","});
            Append(acc, Operands[k + 1]);
            acc.push_back({K::Symbol, u")"});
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

}  // namespace

void RewritePlus(Toks& t) {
    size_t end = t.size();
    RewritePlusRange(t, 0, end);
}

}  // namespace TsqlRewrite
