// The server's texts of a definition's expressions and the types of computed columns (see
// SqliteExpressionTexts.h).
#include "platform/db/sqlite/SqliteExpressionTexts.h"

#include "platform/db/sqlite/TsqlRewrites.h"
#include "platform/db/sqlite/tsql/TsqlTypedReading.h"

#include <algorithm>
#include <map>

using namespace TsqlRewrite;

namespace {

// ---- undoing the translator's rewrites --------------------------------------------------------

bool SameTokens(const Toks& t, size_t At, const Toks& Pattern) {
    // An empty pattern matches nowhere, and a pattern that would run past the end of t is refused
    // before any token is read.
    if (Pattern.empty() || At + Pattern.size() > t.size()) return false;
    for (size_t k = 0; k < Pattern.size(); ++k) {
        const TSqlToken& a = t[At + k];
        const TSqlToken& b = Pattern[k];
        if (a.Kind != b.Kind) return false;
        // Words are compared through SameText; texts, numbers and symbols must agree character for
        // character.
        if (a.Is(K::Word) ? !SameText(a.Text, b.Text) : a.Text != b.Text) return false;
    }
    return true;
}

// The date part of the translator's date functions ('day') as the word T-SQL writes (day).
Toks DatePartWord(const Toks& Arg) {
    // More than two characters means there is something between the quotes: 'day' has five, and
    // substr(1, 3) leaves day. Any other argument passes through unchanged.
    if (Arg.size() == 1 && Arg[0].Is(K::Text) && Arg[0].Text.size() > 2)
        return {{K::Word, Arg[0].Text.substr(1, Arg[0].Text.size() - 2)}};
    return Arg;
}

// Edits t in place in two passes: first the token sequences that stand for GETDATE(), then single
// calls recognised by name and number of arguments. A call that fits no case stays as it is.
void UndoRewrites(Toks& t) {
    if (std::none_of(t.begin(), t.end(), [](const TSqlToken& Tok) { return IsOpen(Tok); })) return;  // no call
    // GETDATE() as the translator writes it now, and as it wrote it into older definitions.
    const Toks now[] = {Significant(TranslateTsqlStatement(u"GETDATE()")),
                        Lex(u"strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')")};
    // GETDATE() is itself three tokens, so patterns of three or fewer are passed over; otherwise a
    // translation that left the call alone would only be replaced by itself.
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
        // This refers into t, so it must not be read after the erase at the end of the loop body.
        const String& name = t[i].Text;
        Toks with;
        if (SameText(name, TsqlFunctions::Plus) && a.size() == 2) {
            // Nested calls flatten because the inner one, further right, is undone first:
            // plus(plus(a, b), c) becomes plus(a+b, c) and then a+b+c.
            with = a[0];
            with.push_back({K::Symbol, u"+"});
            Append(with, a[1]);
        } else if (SameText(name, u"IFNULL") && a.size() == 2) {
            with = Call(u"isnull", a);
        } else if (SameText(name, u"instr") && a.size() == 2) {
            // instr takes the searched text first and CHARINDEX the sought text first, so the
            // arguments change places.
            with = Call(u"charindex", {a[1], a[0]});
        } else if (SameText(name, u"length") && a.size() == 1 && a[0].size() > 2 && a[0][0].IsWord(u"rtrim")) {
            const auto inner = SplitArgs(a[0], 1, Matching(a[0], 1));
            // Only an rtrim with the blank as second argument is taken for LEN; with any other,
            // the length call stays as it stands.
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
            // The writer later turns this into CONVERT([bit],x).
            with = Call(u"CONVERT", {Lex(u"bit"), a[0]});
        } else if (SameText(name, u"printf") && a.size() == 3 && SameTokens(a[0], 0, Lex(u"'%*s'")) &&
                   SameTokens(a[2], 0, Lex(u"''"))) {
            // Padding an empty text to width n gives n blanks, which is what SPACE(n) returns.
            with = Call(u"space", {a[1]});
        } else {
            continue;
        }
        // The replacement may be longer or shorter than the call, but only positions from i onward
        // move, so the smaller indexes still to be visited stay valid.
        t.erase(t.begin() + i, t.begin() + close + 1);
        t.insert(t.begin() + i, with.begin(), with.end());
    }
}

// ---- writing T-SQL as the server does -----------------------------------------------------------

// Operators and keywords the server writes in capitals, and those it writes in lower case.
bool IsUpperKeyword(const TSqlToken& w) {
    // A word missing from both keyword lists ends up in brackets as a name when Range writes it,
    // so a new keyword has to be added to one of them.
    for (const char16_t* k : {u"AND", u"OR", u"NOT", u"IS", u"NULL", u"IN", u"BETWEEN", u"EXISTS", u"ESCAPE"})
        if (w.IsWord(k)) return true;
    return false;
}
bool IsLowerKeyword(const TSqlToken& w) {
    for (const char16_t* k : {u"CASE", u"WHEN", u"THEN", u"ELSE", u"END", u"LIKE", u"AS"})
        if (w.IsWord(k)) return true;
    return false;
}
// Their first argument is a date part and not a column, so Function writes it in lower case
// without brackets.
bool IsDatePartFunction(const TSqlToken& w) {
    return w.IsWord(u"dateadd") || w.IsWord(u"datediff") || w.IsWord(u"datepart");
}

// A closing bracket inside the name is doubled, so a]b gives [a]]b].
String Bracketed(const String& Name) {
    String out = u"[";
    for (Char c : Name) out += c == u']' ? String(u"]]") : String(1, c);
    return out + u"]";
}

// Range walks the tokens and hands parenthesised parts to Group and calls to Function. Group comes
// back to Range on the same tokens, while Function writes each argument with a writer of its own,
// whose indexes start at 0 again.
class TWriter {
public:
    // Only a reference is kept, so the tokens must outlive the writer and stay unchanged while it
    // works.
    explicit TWriter(const Toks& T) : t(T) {}

    // The tokens [B, E) as the server writes them, without parentheses around the whole.
    String Range(size_t B, size_t E) {
        // The match is checked because (a)+(b) also starts and ends with parentheses, yet they are
        // not one pair and must stay.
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
                // A closed parenthesis ends an operand, so the minus in (a)-1 is binary.
                operand = true;
            } else if (IsFunctionCall(t, i)) {
                const size_t close = Matching(t, i + 1);
                pieces.push_back({Function(i, close), false});
                i = close + 1;
                operand = true;
            } else if ((tok.IsSymbol(u"-") || tok.IsSymbol(u"+")) && !operand && i + 1 < E && t[i + 1].Is(K::Number)) {
                // The sign goes inside the number's parentheses and a plus is dropped: K*-2 gives
                // [K]*(-2), and +2 gives (2). In K-2 the minus follows an operand, so the result
                // is [K]-(2).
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
                // After a symbol or keyword a sign belongs to the number that follows, as in THEN
                // -1. NULL and END close a value, so a sign after them is an operator.
                operand = tok.Is(K::Symbol) ? false : keyword ? tok.IsWord(u"NULL") || tok.IsWord(u"END") : true;
                ++i;
            }
        }
        String out;
        for (size_t k = 0; k < pieces.size(); ++k) {
            // Blanks stand only beside keywords: [K]>(0) AND [K]<(9).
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
        // One token, a signed number or one whole call needs no parentheses from here.
        const bool single = E - B == 1 ||
                            (E - B == 2 && (t[B].IsSymbol(u"-") || t[B].IsSymbol(u"+")) && t[B + 1].Is(K::Number)) ||
                            (IsFunctionCall(t, B) && Matching(t, B + 1) == E - 1);
        const String inner = Range(B, E);
        // (a) gives [a] and (a+1) gives ([a]+(1)). (5) still gives (5), since Range puts numbers
        // in parentheses itself.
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
        // The rest is copied token by token, because Range would turn (19,4) into ((19),(4)).
        for (size_t k = 1; k < Type.size(); ++k) out += Type[k].Text;
        return out;
    }

    const Toks& t;
};

}  // namespace

String ServerExpressionText(StringView Expression) {
    Toks t = Significant(Expression);
    if (t.empty()) return u"()";
    // An expression kept with the T-SQL it was written in shows that text.
    size_t b = 0, e = t.size();
    while (e - b >= 2 && IsOpen(t[b]) && Matching(t, b) == e - 1) ++b, --e;
    // Six tokens are the least such a call can have: name, parenthesis, one token of the first
    // argument, comma, text, parenthesis. The count is tested first, so the reads back from e stay
    // within the expression.
    if (e - b >= 6 && t[b].IsWord(TsqlFunctions::ShownText) && Matching(t, b + 1) == e - 1 && t[e - 2].Is(K::Text) &&
        t[e - 3].IsSymbol(u",")) {
        const String& q = t[e - 2].Text;
        String text;
        // The loop leaves out the enclosing quotes and takes a doubled quote as one: 'a''b' gives
        // a'b.
        for (size_t i = 1; i + 1 < q.size(); ++i) {
            text += q[i];
            if (q[i] == u'\'' && q[i + 1] == u'\'') ++i;
        }
        return text;
    }
    UndoRewrites(t);
    // Range removes all outer pairs, so one pair results however many were stored: 0, (0) and
    // ((0)) all give ((0)).
    return u"(" + TWriter(t).Range(0, t.size()) + u")";
}

// Types the expression as the only column of a SELECT from a made-up table with the given columns.
// Out is to be used only when the result is true.
bool ComputedColumnType(StringView Text, const std::vector<std::pair<String, String>>& Columns, TServerType& Out) {
    // The type the translator's typing gives the expression as a query's column of the table.
    std::vector<TTsqlColumn> columns;
    for (const auto& [name, type] : Columns) columns.push_back({name, type});
    const String table = u"tsql_computed";
    const std::vector<TTsqlColumn> none;
    const TTsqlTableColumns lookup = [&](const String& Table) -> const std::vector<TTsqlColumn>& {
        return SameText(Table, table) ? columns : none;
    };
    Toks t = Significant(u"SELECT " + String(Text) + u" FROM " + table);
    // SELECT, one token of expression, FROM and the table make four, so an empty Text stops here.
    if (t.size() < 4) return false;
    const std::map<String, TTsqlType> variables;
    TTypedStatement info;
    // The statement keeps a pointer to this empty map, which therefore has to live until the
    // typing is done.
    info.Variables = &variables;
    try {
        ApplyTypedReading(t, lookup, info);
    } catch (const std::exception&) {
        return false;  // an expression whose types clash holds no value of a type
    }
    if (!info.Typed || info.ResultTypes.size() != 1) return false;
    // An empty type name is no failure yet: the expression may be a bare column, which is looked
    // up below.
    if (!info.ResultTypes[0].empty()) return ServerTypeOf(info.ResultTypes[0], Out);
    // A column alone has the column's type.
    const Toks e = Significant(Text);
    // The text usually arrives in its outer parentheses, so ([K]) is reduced to [K] before the
    // test for a single name.
    size_t b = 0, end = e.size();
    while (end - b >= 3 && IsOpen(e[b]) && Matching(e, b) == end - 1) ++b, --end;
    if (end - b != 1 || !IsNameToken(e[b])) return false;
    for (const auto& [name, type] : Columns)
        if (SameText(name, Unbracket(e[b]))) return ServerTypeOf(type, Out);
    return false;
}
