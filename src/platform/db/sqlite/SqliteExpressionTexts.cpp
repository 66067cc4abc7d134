// The server's texts of a definition's expressions and the types of computed columns (see
// SqliteExpressionTexts.h).
#include "platform/db/sqlite/SqliteExpressionTexts.h"

#include "platform/db/sqlite/TsqlRewrites.h"

#include <algorithm>

using namespace TsqlRewrite;

namespace {

// ---- undoing the translator's rewrites --------------------------------------------------------

bool SameTokens(const Toks& t, size_t At, const Toks& Pattern) {
    if (Pattern.empty() || At + Pattern.size() > t.size()) return false;
    for (size_t k = 0; k < Pattern.size(); ++k) {
        const TSqlToken& a = t[At + k];
        const TSqlToken& b = Pattern[k];
        if (a.Kind != b.Kind) return false;
        if (a.Is(K::Word) ? !SameText(a.Text, b.Text) : a.Text != b.Text) return false;
    }
    return true;
}

// The date part of the translator's date functions ('day') as the word T-SQL writes (day).
Toks DatePartWord(const Toks& Arg) {
    if (Arg.size() == 1 && Arg[0].Is(K::Text) && Arg[0].Text.size() > 2)
        return {{K::Word, Arg[0].Text.substr(1, Arg[0].Text.size() - 2)}};
    return Arg;
}

void UndoRewrites(Toks& t) {
    if (std::none_of(t.begin(), t.end(), [](const TSqlToken& Tok) { return IsOpen(Tok); })) return;  // no call
    // GETDATE() as the translator writes it now, and as it wrote it into older definitions.
    const Toks now[] = {Significant(TranslateTsqlStatement(u"GETDATE()")),
                        Lex(u"strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')")};
    for (size_t i = 0; i < t.size(); ++i)
        for (const Toks& pattern : now)
            if (pattern.size() > 3 && SameTokens(t, i, pattern)) {
                t.erase(t.begin() + i, t.begin() + i + pattern.size());
                const Toks call = Lex(u"getdate()");
                t.insert(t.begin() + i, call.begin(), call.end());
                break;
            }
    // From the last call back, so that a call's arguments are T-SQL again before the call itself.
    for (size_t i = t.size(); i-- > 0;) {
        if (!IsFunctionCall(t, i)) continue;
        const size_t close = Matching(t, i + 1);
        const auto a = SplitArgs(t, i + 1, close);
        const String& name = t[i].Text;
        Toks with;
        if (SameText(name, TsqlFunctions::Plus) && a.size() == 2) {
            with = a[0];
            with.push_back({K::Symbol, u"+"});
            Append(with, a[1]);
        } else if (SameText(name, u"IFNULL") && a.size() == 2) {
            with = Call(u"isnull", a);
        } else if (SameText(name, u"instr") && a.size() == 2) {
            with = Call(u"charindex", {a[1], a[0]});
        } else if (SameText(name, u"length") && a.size() == 1 && a[0].size() > 2 && a[0][0].IsWord(u"rtrim")) {
            const auto inner = SplitArgs(a[0], 1, Matching(a[0], 1));
            if (inner.size() != 2 || !SameTokens(inner[1], 0, Lex(u"' '"))) continue;
            with = Call(u"len", {inner[0]});
        } else if ((SameText(name, TsqlFunctions::DateAdd) && a.size() == 3) ||
                   (SameText(name, TsqlFunctions::DateDiff) && a.size() == 3) ||
                   (SameText(name, TsqlFunctions::DatePart) && a.size() == 2)) {
            auto args = a;
            args[0] = DatePartWord(a[0]);
            with = Call(String(name).substr(5), args);  // without "tsql_"
        } else if (SameText(name, TsqlFunctions::XactState) && a.empty()) {
            with = Lex(u"xact_state()");
        } else if (SameText(name, TsqlFunctions::Bit) && a.size() == 1) {
            with = Call(u"CONVERT", {Lex(u"bit"), a[0]});
        } else if (SameText(name, u"printf") && a.size() == 3 && SameTokens(a[0], 0, Lex(u"'%*s'")) &&
                   SameTokens(a[2], 0, Lex(u"''"))) {
            with = Call(u"space", {a[1]});
        } else {
            continue;
        }
        t.erase(t.begin() + i, t.begin() + close + 1);
        t.insert(t.begin() + i, with.begin(), with.end());
    }
}

// ---- writing T-SQL as the server does -----------------------------------------------------------

// Operators and keywords the server writes in capitals, and those it writes in lower case.
bool IsUpperKeyword(const TSqlToken& w) {
    for (const char16_t* k : {u"AND", u"OR", u"NOT", u"IS", u"NULL", u"IN", u"BETWEEN", u"EXISTS", u"ESCAPE"})
        if (w.IsWord(k)) return true;
    return false;
}
bool IsLowerKeyword(const TSqlToken& w) {
    for (const char16_t* k : {u"CASE", u"WHEN", u"THEN", u"ELSE", u"END", u"LIKE", u"AS"})
        if (w.IsWord(k)) return true;
    return false;
}
bool IsDatePartFunction(const TSqlToken& w) {
    return w.IsWord(u"dateadd") || w.IsWord(u"datediff") || w.IsWord(u"datepart");
}

String Bracketed(const String& Name) {
    String out = u"[";
    for (Char c : Name) out += c == u']' ? String(u"]]") : String(1, c);
    return out + u"]";
}

class TWriter {
public:
    explicit TWriter(const Toks& T) : t(T) {}

    // The tokens [B, E) as the server writes them, without parentheses around the whole.
    String Range(size_t B, size_t E) {
        while (E - B >= 2 && IsOpen(t[B]) && Matching(t, B) == E - 1) {
            ++B;
            --E;
        }
        struct TPiece {
            String Text;
            bool Keyword;
        };
        std::vector<TPiece> pieces;
        bool operand = false;  // the piece before is an operand: a + or - after it is binary
        for (size_t i = B; i < E;) {
            const TSqlToken& tok = t[i];
            if (IsOpen(tok)) {
                const size_t close = Matching(t, i);
                pieces.push_back({Group(i + 1, close), false});
                i = close + 1;
                operand = true;
            } else if (IsFunctionCall(t, i)) {
                const size_t close = Matching(t, i + 1);
                pieces.push_back({Function(i, close), false});
                i = close + 1;
                operand = true;
            } else if ((tok.IsSymbol(u"-") || tok.IsSymbol(u"+")) && !operand && i + 1 < E && t[i + 1].Is(K::Number)) {
                pieces.push_back({u"(" + (tok.IsSymbol(u"-") ? u"-" + t[i + 1].Text : t[i + 1].Text) + u")", false});
                i += 2;
                operand = true;
            } else {
                if (tok.Is(K::Number)) pieces.push_back({u"(" + tok.Text + u")", false});
                else if (tok.Is(K::Text) || tok.Is(K::Symbol) || tok.Is(K::Param)) pieces.push_back({tok.Text, false});
                else if (IsUpperKeyword(tok)) pieces.push_back({UpperCase(tok.Text), true});
                else if (IsLowerKeyword(tok)) pieces.push_back({LowerCase(tok.Text), true});
                else if (tok.Is(K::Word) && tok.Text[0] == u'@') pieces.push_back({tok.Text, false});
                else pieces.push_back({Bracketed(Unbracket(tok)), false});
                const bool keyword = tok.Is(K::Word) && (IsUpperKeyword(tok) || IsLowerKeyword(tok));
                operand = tok.Is(K::Symbol) ? false : keyword ? tok.IsWord(u"NULL") || tok.IsWord(u"END") : true;
                ++i;
            }
        }
        String out;
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (k > 0 && (pieces[k].Keyword || pieces[k - 1].Keyword)) out += u' ';
            out += pieces[k].Text;
        }
        return out;
    }

private:
    // A parenthesised part (its tokens [B, E)): its parentheses stay where they hold more than one operand.
    String Group(size_t B, size_t E) {
        while (E - B >= 2 && IsOpen(t[B]) && Matching(t, B) == E - 1) {
            ++B;
            --E;
        }
        const bool single = E - B == 1 ||
                            (E - B == 2 && (t[B].IsSymbol(u"-") || t[B].IsSymbol(u"+")) && t[B + 1].Is(K::Number)) ||
                            (IsFunctionCall(t, B) && Matching(t, B + 1) == E - 1);
        const String inner = Range(B, E);
        return single ? inner : u"(" + inner + u")";
    }

    // The call at t[I] whose parenthesis closes at Close.
    String Function(size_t I, size_t Close) {
        const auto args = SplitArgs(t, I + 1, Close);
        const bool convert = t[I].IsWord(u"CONVERT"), cast = t[I].IsWord(u"CAST");
        std::vector<String> parts;
        if (cast && !args.empty()) {
            // CAST(x AS type) is kept as CONVERT(type, x).
            const Toks& a = args[0];
            size_t as = 0;
            while (as < a.size() && !a[as].IsWord(u"AS")) ++as;
            if (as < a.size()) {
                parts.push_back(TypeText(Toks(a.begin() + as + 1, a.end())));
                parts.push_back(Whole(Toks(a.begin(), a.begin() + as)));
                return u"CONVERT(" + parts[0] + u"," + parts[1] + u")";
            }
        }
        for (size_t k = 0; k < args.size(); ++k) {
            if (k == 0 && convert) parts.push_back(TypeText(args[k]));
            else if (k == 0 && IsDatePartFunction(t[I]) && args[k].size() == 1)
                parts.push_back(LowerCase(Unbracket(args[k][0])));
            else parts.push_back(Whole(args[k]));
        }
        String out = (convert || cast) ? String(u"CONVERT") : LowerCase(t[I].Text);
        out += u"(";
        for (size_t k = 0; k < parts.size(); ++k) out += (k ? u"," : u"") + parts[k];
        return out + u")";
    }

    static String Whole(const Toks& Part) { return Part.empty() ? String() : TWriter(Part).Range(0, Part.size()); }

    // A type as CONVERT names it: [varchar](10), [decimal](19,4).
    static String TypeText(const Toks& Type) {
        if (Type.empty()) return String();
        String out = Bracketed(LowerCase(Unbracket(Type[0])));
        for (size_t k = 1; k < Type.size(); ++k) out += Type[k].Text;
        return out;
    }

    const Toks& t;
};

// ---- the types of computed columns ----------------------------------------------------------------

// SQL Server's order of type precedence, the highest first.
int Precedence(const String& Name) {
    static const char16_t* const order[] = {u"datetime2", u"datetime", u"smalldatetime", u"date",
                                            u"time",      u"float",    u"real",          u"decimal",
                                            u"numeric",   u"money",    u"smallmoney",    u"bigint",
                                            u"int",       u"smallint", u"tinyint",       u"bit",
                                            u"ntext",     u"text",     u"image",         u"uniqueidentifier",
                                            u"nvarchar",  u"nchar",    u"varchar",       u"char",
                                            u"varbinary", u"binary"};
    for (size_t i = 0; i < std::size(order); ++i)
        if (Name == order[i]) return static_cast<int>(i);
    return 1000;
}

bool IsTextType(const TServerType& T) {
    return T.CharMax != -2 && T.Name != u"image" && T.Name != u"varbinary" && T.Name != u"binary";
}

class TTyper {
public:
    TTyper(const Toks& T, const std::vector<std::pair<String, String>>& Columns) : t(T), FColumns(Columns) {}

    bool Range(size_t B, size_t E, TServerType& Out) {
        while (E - B >= 2 && IsOpen(t[B]) && Matching(t, B) == E - 1) {
            ++B;
            --E;
        }
        if (B < E && t[B].IsWord(u"case")) return Case(B + 1, E - 1, Out);
        bool any = false;
        for (size_t i = B; i < E;) {
            TServerType one;
            size_t next = i + 1;
            bool known = true;
            const TSqlToken& tok = t[i];
            if (IsOpen(tok)) {
                next = Matching(t, i) + 1;
                known = Range(i + 1, next - 1, one);
            } else if (IsFunctionCall(t, i)) {
                next = Matching(t, i + 1) + 1;
                known = Function(i, next - 1, one);
            } else if (tok.Is(K::Number)) {
                known = ServerTypeOf(Pos(u".", tok.Text) ? u"numeric(38)" : u"int", one);
            } else if (tok.Is(K::Text)) {
                const int chars = std::max<int>(1, static_cast<int>(tok.Text.size()) - 2);
                known = ServerTypeOf((tok.Text[0] == u'N' ? u"nvarchar(" : u"varchar(") + IntToStr(chars) + u")", one);
            } else if (tok.Is(K::BracketName)) {
                known = Column(Unbracket(tok), one);
            } else {
                i = next;  // an operator: the operands around it give the type
                continue;
            }
            if (!known) return false;
            if (!any) Out = one;
            else Combine(Out, one);
            any = true;
            i = next;
        }
        return any;
    }

private:
    static void Combine(TServerType& Acc, const TServerType& One) {
        if (IsTextType(Acc) && IsTextType(One)) {
            // Texts joined: the length of both, up to the longest the server keeps in a row.
            const TServerType wider = Precedence(One.Name) < Precedence(Acc.Name) ? One : Acc;
            const int chars = Acc.CharMax < 0 || One.CharMax < 0
                                  ? -1
                                  : std::min(Acc.CharMax + One.CharMax, wider.Name[0] == u'n' ? 4000 : 8000);
            ServerTypeOf(wider.Name + u"(" + (chars < 0 ? String(u"max") : IntToStr(chars)) + u")", Acc);
            return;
        }
        if (Precedence(One.Name) < Precedence(Acc.Name)) Acc = One;
    }

    bool Column(const String& Name, TServerType& Out) const {
        for (const auto& [name, type] : FColumns)
            if (SameText(name, Name)) return ServerTypeOf(type, Out);
        return false;
    }

    // CASE ... WHEN ... THEN r ... ELSE r END between B and E (before END): the results' type.
    bool Case(size_t B, size_t E, TServerType& Out) {
        bool any = false;
        int depth = 0;
        for (size_t i = B; i < E; ++i) {
            if (IsOpen(t[i])) ++depth;
            if (IsClose(t[i])) --depth;
            if (depth != 0 || !(t[i].IsWord(u"then") || t[i].IsWord(u"else"))) continue;
            size_t end = i + 1;
            for (int d = 0; end < E; ++end) {
                if (IsOpen(t[end])) ++d;
                if (IsClose(t[end])) --d;
                if (d == 0 && (t[end].IsWord(u"when") || t[end].IsWord(u"else"))) break;
            }
            TServerType one;
            if (!Range(i + 1, end, one)) return false;
            if (!any) Out = one;
            else Combine(Out, one);
            any = true;
        }
        return any;
    }

    bool Function(size_t I, size_t Close, TServerType& Out) {
        const auto args = SplitArgs(t, I + 1, Close);
        const String name = LowerCase(t[I].Text);
        auto first = [&](size_t k) {
            if (k >= args.size() || args[k].empty()) return false;
            TTyper inner(args[k], FColumns);
            return inner.Range(0, args[k].size(), Out);
        };
        for (const char16_t* f : {u"getdate", u"getutcdate", u"dateadd"})
            if (name == f) return ServerTypeOf(u"datetime", Out);
        for (const char16_t* f : {u"datediff", u"datepart", u"len", u"charindex", u"year", u"month", u"day"})
            if (name == f) return ServerTypeOf(u"int", Out);
        for (const char16_t* f : {u"isnull", u"coalesce", u"upper", u"lower", u"ltrim", u"rtrim", u"left", u"right",
                                  u"substring", u"replace", u"reverse", u"abs", u"round", u"floor", u"ceiling"})
            if (name == f) return first(0);
        if (name == u"convert" && !args.empty()) {
            String type;
            for (const auto& tok : args[0]) type += tok.Is(K::BracketName) ? Unbracket(tok) : tok.Text;
            return ServerTypeOf(type, Out);
        }
        return false;
    }

    const Toks& t;
    const std::vector<std::pair<String, String>>& FColumns;
};

}  // namespace

String ServerExpressionText(StringView Expression) {
    Toks t = Significant(Expression);
    if (t.empty()) return u"()";
    UndoRewrites(t);
    return u"(" + TWriter(t).Range(0, t.size()) + u")";
}

bool ComputedColumnType(StringView Text, const std::vector<std::pair<String, String>>& Columns, TServerType& Out) {
    const Toks t = Significant(Text);
    return !t.empty() && TTyper(t, Columns).Range(0, t.size(), Out);
}
