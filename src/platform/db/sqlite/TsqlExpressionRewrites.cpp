// The rewrites of T-SQL expressions for the embedded database (see TsqlRewrites.h): national texts,
// server variables, functions that SQLite names or orders differently, CONVERT and CAST, and + on
// texts.
#include "platform/db/sqlite/TsqlRewrites.h"
#include "platform/db/sqlite/tsql/TsqlFunctionTable.h"

#include <algorithm>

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
    Toks out;
    out.reserve(t.size());
    for (TSqlToken& tok : t) {
        if (!tok.Is(K::Word) || tok.Text.rfind(u"@@", 0) != 0) {
            out.push_back(std::move(tok));
            continue;
        }
        const Row* hit = nullptr;
        for (const auto& r : rows)
            if (SameText(tok.Text, r.Variable)) hit = &r;
        if (!hit) Unsupported(tok.Text);
        Append(out, Call(hit->Function, {}));
    }
    t = std::move(out);
}

// The functions of T-SQL that SQLite names or orders differently, as their entries of the function
// table say (TsqlFunctionTable.h); a function the table refuses is refused by its name.
void RewriteFunctions(Toks& t) {
    RewriteCalls(t, [](TCall& c, Toks& out) {
        // A table's name before its columns is none (INSERT INTO Log (...), REFERENCES Day (Id)).
        const size_t at = c.Name;
        if (at > 0 && (c.t[at - 1].IsSymbol(u".") || c.t[at - 1].IsWord(u"REFERENCES") || c.t[at - 1].IsWord(u"ON")))
            return false;
        if (!IsCallName(c.t, at)) return false;
        const TTsqlFunction* f = FindTsqlFunction(c.t[c.Name].Text);
        if (!f) return false;
        if (f->Compute == TTsqlCompute::Refused) Unsupported(f->Name);
        if (f->Compute != TTsqlCompute::Shape && f->Compute != TTsqlCompute::Typed) return false;
        const size_t count = c.Args().size();
        if (count < static_cast<size_t>(f->MinArgs) || count > static_cast<size_t>(f->MaxArgs))
            c.Expect(static_cast<size_t>(f->MinArgs), f->Name);
        c.Put(TsqlFunctionShape(*f, count, TTsqlType{}), out);
        return true;
    });
}

// ---- CONVERT and CAST ----------------------------------------------------------------------

namespace {

enum class TTypeClass { Text, Integer, Bit, Real, Numeric, DateTime, Date, Time };

struct TConversionType {
    TTypeClass Class;
    int Length = -1;      // text length when given, or the length SQL Server gives the type without one
    String DateTimeName;  // smalldatetime or datetime2, whose values are stored otherwise than datetime's
};

TConversionType ParseType(const Toks& t) {
    if (t.empty() || !t[0].Is(K::Word)) Unsupported(u"a conversion to " + Join(t));
    const String& n = t[0].Text;
    TConversionType type{TTypeClass::Text, -1, {}};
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
    else if (is({u"datetime", u"smalldatetime", u"datetime2"})) {
        type.Class = TTypeClass::DateTime;
        if (!SameText(n, u"datetime")) type.DateTimeName = LowerCase(n);
    } else if (is({u"date"})) type.Class = TTypeClass::Date;
    else if (is({u"time"})) type.Class = TTypeClass::Time;
    else Unsupported(u"a conversion to " + Join(t));
    return type;
}

// The date styles of CONVERT to a text (tsql_varchar writes them).
bool IsDateOutputStyle(int Style) {
    return (Style >= 0 && Style <= 14) || (Style >= 20 && Style <= 25) || (Style >= 100 && Style <= 114) ||
           Style == 120 || Style == 121 || Style == 126 || Style == 127;
}

// The styles in which the embedded database reads a text as a date (tsql_datetime): each form of
// the output styles, which decide the order of a date of three numbers.
bool IsDateInputStyle(int Style) {
    return (Style >= 0 && Style <= 14) || (Style >= 20 && Style <= 23) || (Style >= 100 && Style <= 114) ||
           Style == 120 || Style == 121 || Style == 126 || Style == 127;
}

// The text or number read as SQL Server reads it into a date-time, in the database's form
// ("yyyy-mm-dd hh:nn:ss.zzz"), rounded as the type stores it (TypeName, NULL for datetime); a text it
// cannot read fails naming the text.
Toks DateTimeValue(const Toks& Expr, int Style, const String& TypeName) {
    if (Style >= 0 && !IsDateInputStyle(Style)) Unsupported(u"CONVERT to a date with style " + IntToStr(Style));
    std::vector<Toks> args{Expr, Lex(Style >= 0 ? IntToStr(Style) : String(u"NULL"))};
    if (!TypeName.empty()) args.push_back(Lex(u"'" + TypeName + u"'"));
    return Call(TsqlFunctions::DateTime, args);
}

Toks Substr(const Toks& Expr, int From, int Count) {
    return Call(u"substr", {Expr, Lex(IntToStr(From)), Lex(IntToStr(Count))});
}

Toks Convert(const TConversionType& Type, const Toks& Expr, int Style) {
    switch (Type.Class) {
    case TTypeClass::Text: {
        Toks text;
        if (Style >= 0) {
            if (!IsDateOutputStyle(Style)) Unsupported(u"CONVERT with style " + IntToStr(Style));
            text = Call(TsqlFunctions::Varchar, {Expr, Lex(IntToStr(Style))});
        } else {
            // A date-time becomes SQL Server's default text of it ("Feb  3 2026 10:05AM").
            text = Call(TsqlFunctions::Varchar, {Expr});
        }
        // A date style writes fewer than 30 characters: only a length written out cuts it.
        const bool cut = Type.Length > 0 && (Style < 0 || Type.Length < 30);
        return cut ? Substr(text, 1, Type.Length) : text;
    }
    case TTypeClass::DateTime: return DateTimeValue(Expr, Style, Type.DateTimeName);
    case TTypeClass::Date: return Call(u"date", {DateTimeValue(Expr, Style, u"date")});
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

namespace {

// The conversions of a statement: the replacement of each CONVERT and CAST with a hole for its
// expression, decided from the right (an inner conversion before the outer one reads its type), then
// written from the left in one pass.
class TConversions {
public:
    explicit TConversions(const Toks& Tokens) : t(Tokens), Partner(Partners(Tokens)), At(Tokens.size(), None) {
        for (size_t k = t.size(); k-- > 0;)
            if (IsFunctionCall(t, k) && (SameText(t[k].Text, u"CONVERT") || SameText(t[k].Text, u"CAST"))) Decide(k);
    }

    // t[Begin, End) with its conversions replaced.
    void Write(size_t Begin, size_t End, Toks& Out) const {
        for (size_t i = Begin; i < End; ++i) {
            if (At[i] == None) {
                Out.push_back(t[i]);
                continue;
            }
            const TConversion& c = List[At[i]];
            for (const TSqlToken& tok : c.With) {
                if (tok.Is(K::Space)) Write(c.Expr.first, c.Expr.second, Out);
                else Out.push_back(tok);
            }
            i = c.Close;
        }
    }

private:
    struct TConversion {
        Toks With;                       // the replacement, TCall::Hole(0) where the expression goes
        std::pair<size_t, size_t> Expr;  // the expression converted, as a range of t
        size_t Close;                    // the call's ")"
    };
    static constexpr size_t None = static_cast<size_t>(-1);

    Toks Written(std::pair<size_t, size_t> Range) const {
        Toks out;
        Write(Range.first, Range.second, out);
        return out;
    }

    void Decide(size_t k) {
        const size_t close = Closing(Partner, k + 1);
        TConversion c{{}, {}, close};
        if (SameText(t[k].Text, u"CONVERT")) {
            const auto a = ArgRanges(t, Partner, k + 1);
            if (a.size() < 2 || a.size() > 3) Unsupported(u"CONVERT with " + IntToStr(a.size()) + u" arguments");
            int style = -1;
            if (a.size() == 3) {
                const Toks given = Written(a[2]);
                if (given.size() != 1 || !given[0].Is(K::Number) || !TryStrToInt(given[0].Text, style))
                    Unsupported(u"CONVERT with the style " + Join(given));
            }
            c.With = Convert(ParseType(Written(a[0])), TCall::Hole(0), style);
            c.Expr = a[1];
        } else {
            // The last AS outside parentheses ends the expression.
            size_t as = close;
            for (size_t j = k + 2; j < close; ++j) {
                if (IsOpen(t[j])) j = Partner[j];
                else if (t[j].IsWord(u"AS")) as = j;
            }
            if (as == close) Unsupported(u"CAST without AS");
            c.With = Convert(ParseType(Written({as + 1, close})), TCall::Hole(0), -1);
            c.Expr = {k + 2, as};
        }
        At[k] = List.size();
        List.push_back(std::move(c));
    }

    const Toks& t;
    const std::vector<size_t> Partner;
    std::vector<size_t> At;  // for the name of a conversion its index in List
    std::vector<TConversion> List;
};

}  // namespace

void RewriteConvertCast(Toks& t) {
    const TConversions conversions(t);
    Toks out;
    out.reserve(t.size());
    conversions.Write(0, t.size(), out);
    t = std::move(out);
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

// The + chains of a statement, written anew from the left. A chain a + b - c ... runs between
// boundaries (see IsOperandBoundary) and is made of units: a parenthesised group, a call, or a token;
// every + in it becomes tsql_plus(), which joins texts and adds numbers as SQL Server does, from the
// left: a + b - c + d is tsql_plus(tsql_plus(a, b) - c, d). A chain's extent and operators are read
// first at its own level (the units skipped by their paired parentheses), so that every tsql_plus(
// of it is written before its first operand and each unit is written once, the chains inside it
// folded. CASE, WHEN ... END end operands, so that a CASE is never one unit: the chains between its
// keywords are folded as any others.
class TPlusChains {
public:
    explicit TPlusChains(const Toks& Tokens) : t(Tokens), Partner(Partners(Tokens)) {
        // Every "(" is the start of a unit or the "(" of a call, so one without its ")" fails the
        // statement, whatever comes before it.
        for (size_t i = 0; i < t.size(); ++i)
            if (IsOpen(t[i])) Closing(Partner, i);
    }

    // t[Begin, End) with its chains folded, appended to Out.
    void Write(size_t Begin, size_t End, Toks& Out) const {
        const Toks plus = Lex(TsqlFunctions::Plus);
        std::vector<size_t> ops;  // the binary + and - of the chain from i
        size_t i = Begin;
        while (i < End) {
            const size_t j = ChainEnd(i, End, ops);
            const bool hasPlus = std::any_of(ops.begin(), ops.end(), [&](size_t k) { return t[k].IsSymbol(u"+"); });
            const bool fold = hasPlus && ops.back() + 1 < j;
            if (fold)
                for (size_t k : ops)
                    if (t[k].IsSymbol(u"+")) {
                        Append(Out, plus);
                        Out.push_back({K::Symbol, u"("});
                    }
            size_t from = i;
            for (size_t k = 0; k <= ops.size(); ++k) {
                const size_t to = k < ops.size() ? ops[k] : j;
                for (size_t u = from; u < to;) u = WriteUnit(u, Out);
                if (fold && k > 0 && t[ops[k - 1]].IsSymbol(u"+")) Out.push_back({K::Symbol, u")"});
                if (k < ops.size())
                    Out.push_back(fold && t[ops[k]].IsSymbol(u"+") ? TSqlToken{K::Symbol, u","} : t[ops[k]]);
                from = to + 1;
            }
            if (j == i) Out.push_back(t[i++]);
            else i = j;
            if (i < End && IsOperandBoundary(t, i)) Out.push_back(t[i++]);
        }
    }

private:
    // The end of the chain from t[i] (at the latest End), its binary operators in Ops.
    size_t ChainEnd(size_t i, size_t End, std::vector<size_t>& Ops) const {
        Ops.clear();
        size_t j = i;
        bool lastWasAtom = false;
        while (j < End && !IsOperandBoundary(t, j)) {
            if ((t[j].IsSymbol(u"+") || t[j].IsSymbol(u"-")) && lastWasAtom) {
                Ops.push_back(j++);
                lastWasAtom = false;
                continue;
            }
            if (lastWasAtom && !IsArithmetic(t[j]) && !t[j].IsSymbol(u".") && !(j > 0 && t[j - 1].IsSymbol(u".")))
                break;  // an alias without AS ends the chain
            lastWasAtom = !IsArithmetic(t[j]);
            j = UnitEnd(j);
        }
        return j;
    }

    // The end (exclusive) of the unit at t[i].
    size_t UnitEnd(size_t i) const {
        if (IsOpen(t[i])) return Partner[i] + 1;
        if (IsFunctionCall(t, i)) return Partner[i + 1] + 1;
        return i + 1;
    }

    // The unit at t[i] with the chains inside it folded, appended to Out; its end (exclusive).
    size_t WriteUnit(size_t i, Toks& Out) const {
        const size_t end = UnitEnd(i);
        if (end == i + 1 && !IsOpen(t[i])) {
            Out.push_back(t[i]);
            return end;
        }
        const size_t open = IsOpen(t[i]) ? i : i + 1;
        Out.insert(Out.end(), t.begin() + i, t.begin() + open + 1);
        Write(open + 1, end - 1, Out);
        Out.push_back(t[end - 1]);
        return end;
    }

    const Toks& t;
    const std::vector<size_t> Partner;
};

}  // namespace

void RewritePlus(Toks& t) {
    const TPlusChains chains(t);
    Toks out;
    out.reserve(t.size());
    chains.Write(0, t.size(), out);
    t = std::move(out);
}

}  // namespace TsqlRewrite
