// Comparisons of date-time values for the embedded database (see TsqlRewrites.h). SQL Server
// converts a text or a number to date-time wherever it meets one (date-time has the higher type
// precedence), so '20250104', '2025-01-04' and 45659 all compare with a datetime column as
// 2025-01-04 00:00. The database keeps every date-time as the text "yyyy-mm-dd hh:nn:ss.zzz" and
// every date as "yyyy-mm-dd", which order as the times do; the translator brings the other side of
// each comparison to that form with tsql_datetime_column, the conversion that the values written
// into date-time columns take, and a text it cannot read fails with the server's error. The side
// that is a column stays as it is, so that an index on it still serves the comparison.
#include "platform/db/sqlite/TsqlRewrites.h"

#include <algorithm>
#include <array>
#include <map>

namespace TsqlRewrite {

namespace {

// What one operand of a comparison is.
enum class TOperand {
    Unknown,   // not one plain term, or a column the translator cannot place: left as it is
    Null,      // NULL
    Value,     // a text, number, parameter or variable, or a term of no date type: converted
    DateTime,  // a date-time column, DATEADD, CONVERT to datetime, GETDATE() ...
    Date,      // a date column, CONVERT to date
};

TOperand OperandOf(TDateKind Kind) {
    switch (Kind) {
    case TDateKind::DateTime: return TOperand::DateTime;
    case TDateKind::Date: return TOperand::Date;
    default: return TOperand::Value;
    }
}

bool IsDate(TOperand Kind) { return Kind == TOperand::DateTime || Kind == TOperand::Date; }

bool IsVariable(const TSqlToken& t) {
    return t.Is(K::Word) && t.Text.size() > 1 && t.Text[0] == u'@' && t.Text[1] != u'@';
}

bool IsWordOf(const TSqlToken& t, std::initializer_list<const char16_t*> Words) {
    for (const char16_t* w : Words)
        if (t.IsWord(w)) return true;
    return false;
}

// ---- the statement as the comparisons read it ------------------------------------------------

// The tokens of a statement with the conversions made so far. Each conversion wraps one term in a
// call, which keeps it one term with the same tokens around it, and a term whose parentheses pair
// inside it keeps every other parenthesis paired as it was. So the conversions are kept beside the
// tokens and written once at the end, the ends of parentheses and of CASE ... END are read from
// tables made in one pass, and the kind of a term is kept until a term inside it is converted: the
// work grows with the statement's length. A parenthesis pairs with the nearest one that balances
// it, CASE with END the same, each kind on its own; where the two nest within each other (Nested)
// a term is also known by the innermost one around it of either kind, else by its parenthesis. A
// conversion that pairs them otherwise, or changes the SET list of an UPDATE, is written at once
// and the statement paired again (Settle).
class TStatement {
public:
    explicit TStatement(Toks& T) : live(T), t(T) { Pair(); }

    Toks& live;
    const Toks& t;  // the tokens as they came

    // The ")" of the "(" at Open.
    size_t Close(size_t Open) const { return Closing(partner, Open); }

    // The "(" of the ")" at Close, NoPartner for none.
    size_t OpenOf(size_t Close) const { return partner[Close]; }

    // The token after the END of the CASE at Case, Case itself for none.
    size_t CaseEnd(size_t Case) const { return casePartner[Case] == NoPartner ? Case : casePartner[Case] + 1; }

    // The CASE of the END at End, NoPartner for none.
    size_t CaseOf(size_t End) const { return casePartner[End]; }

    // The columns of the SELECT at Select.
    std::vector<std::pair<size_t, size_t>> SelectItems(size_t Select) const {
        return TsqlRewrite::SelectItems(t, partner, Select);
    }

    // The term at Begin has been converted (its kind now the last conversion's).
    bool Converted(size_t Begin) const { return !wraps[Begin].empty(); }

    // The kind of the term at Begin when it is known: converted, or worked out since the last
    // conversion inside it. Span: as SpanKind reads it, else as KindOf does.
    bool Known(size_t Begin, bool Span, TOperand& Kind) const {
        if (!wraps[Begin].empty()) {
            Kind = wraps[Begin].back();
            return true;
        }
        const signed char k = kinds[Span][Begin];
        if (k < 0) return false;
        Kind = static_cast<TOperand>(k);
        return true;
    }
    void Keep(size_t Begin, bool Span, TOperand Kind) { kinds[Span][Begin] = static_cast<signed char>(Kind); }

    // The "=" that assign in the SET list of an UPDATE, marked by position.
    const std::vector<bool>& Assignments() const { return assignments; }

    // Converts the term t[Begin, End) of kind From to Target.
    void Convert(size_t Begin, size_t End, TOperand From, TDateKind Target) {
        // The parentheses of a CASE ... END that do not pair inside it pair with the call's, and a
        // part of the SET list inside the call no longer decides the list.
        if (!unsettled) unsettled = deciding[End] != deciding[Begin];
        if (!unsettled && t[Begin].IsWord(u"CASE"))
            for (size_t i = Begin; i < End && !unsettled; ++i)
                unsettled = (IsOpen(t[i]) || IsClose(t[i])) && (partner[i] < Begin || partner[i] >= End);
        // AsDateKind: a value becomes a date-time first, a date only then; a date becomes a date-time.
        wraps[Begin].push_back(TOperand::DateTime);
        if (From == TOperand::Value && Target == TDateKind::Date) wraps[Begin].push_back(TOperand::Date);
        closes[End] += From == TOperand::Value && Target == TDateKind::Date ? 2 : 1;
        added += From == TOperand::Value && Target == TDateKind::Date ? 2 * WrapLength : WrapLength;
        written = false;
        // The kinds of the terms around it are worked out again when asked for.
        for (size_t node = enclosing[Begin]; node != NoPartner; node = enclosing[node]) {
            kinds[0][node] = kinds[1][node] = -1;
            if (node > 0) kinds[0][node - 1] = kinds[1][node - 1] = -1;
        }
    }

    // The number of tokens with the conversions written.
    size_t Length() const { return t.size() + added; }

    // The tokens with the conversions made so far.
    const Toks& Current() {
        if (added == 0) return t;
        if (!written) {
            view = Write();
            written = true;
        }
        return view;
    }

    // Writes the conversions into the statement.
    void Finish() {
        if (added > 0) live = Current();
    }

    // After a conversion that changed the pairs or the SET list around it, writes the conversions
    // into the statement and pairs it again, From moved to the same token. Each time costs the
    // statement's length, so a statement may do it a few times only.
    void Settle(size_t& From) {
        if (!unsettled) return;
        if (++settled > MaxSettles)
            Unsupported(u"a statement with more than " + IntToStr(MaxSettles) +
                        u" compared CASE ... END that cross parentheses or hold a part of an UPDATE's SET list");
        size_t at = From;
        for (size_t i = 0; i < From; ++i) at += closes[i] + (WrapLength - 1) * wraps[i].size();  // ")", "name ("
        Finish();
        From = at;
        added = 0;
        written = false;
        unsettled = false;
        view.clear();
        wraps.clear();
        Pair();
    }

private:
    // "name (" before a term and ")" after it.
    static constexpr size_t WrapLength = 3;
    static constexpr int MaxSettles = 16;

    std::vector<size_t> partner, casePartner;
    std::vector<size_t> enclosing;                  // the innermost "(" (or CASE, where Nested) around each token
    std::vector<std::vector<TOperand>> wraps;       // the conversions of the term at each token
    std::vector<size_t> closes;                     // the ")" of conversions before each token
    std::array<std::vector<signed char>, 2> kinds;  // the kinds worked out, -1 for none
    std::vector<bool> assignments;
    std::vector<size_t> deciding;  // the tokens that decide the SET list of an UPDATE before each token
    size_t added = 0;
    bool written = false;
    bool unsettled = false;  // the pairs or the SET list no longer as the tables hold them
    int settled = 0;
    Toks view;

    void Pair() {
        const size_t n = t.size();
        partner.assign(n, NoPartner);
        casePartner.assign(n, NoPartner);
        enclosing.assign(n, NoPartner);
        wraps.resize(n);
        closes.assign(n + 1, 0);
        kinds[0].assign(n, -1);
        kinds[1].assign(n, -1);
        assignments = Assigning(t, deciding);
        if (!Nested()) Apart();
    }

    // Pairs "(" with ")" and CASE with END on one stack; false when they cross or one stays open.
    bool Nested() {
        std::vector<size_t> open;
        size_t cases = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            enclosing[i] = open.empty() ? NoPartner : open.back();
            const bool isCase = t[i].IsWord(u"CASE");
            if (IsOpen(t[i]) || isCase) {
                open.push_back(i);
                cases += isCase;
            } else if (IsClose(t[i]) || t[i].IsWord(u"END")) {
                const bool end = !IsClose(t[i]);
                if (open.empty() || t[open.back()].IsWord(u"CASE") != end) {
                    if (end && cases == 0) continue;  // an END of no CASE ends no term
                    return false;
                }
                (end ? casePartner : partner)[i] = open.back();
                (end ? casePartner : partner)[open.back()] = i;
                cases -= end;
                open.pop_back();
            }
        }
        return open.empty();
    }

    // Pairs the parentheses and CASE with END each on a stack of its own; a term is known by the
    // innermost "(" around it.
    void Apart() {
        partner = Partners(t);
        casePartner.assign(t.size(), NoPartner);
        std::vector<size_t> parens, cases;
        for (size_t i = 0; i < t.size(); ++i) {
            enclosing[i] = parens.empty() ? NoPartner : parens.back();
            if (IsOpen(t[i])) {
                parens.push_back(i);
            } else if (IsClose(t[i]) && !parens.empty()) {
                parens.pop_back();
            } else if (t[i].IsWord(u"CASE")) {
                cases.push_back(i);
            } else if (t[i].IsWord(u"END") && !cases.empty()) {
                casePartner[i] = cases.back();
                casePartner[cases.back()] = i;
                cases.pop_back();
            }
        }
    }

    Toks Write() const {
        static const Toks dateTime = Lex(TsqlFunctions::DateTimeColumn), date = Lex(u"date");
        const TSqlToken open{K::Symbol, u"("}, close{K::Symbol, u")"};
        Toks out;
        out.reserve(Length());
        for (size_t i = 0; i <= t.size(); ++i) {
            out.insert(out.end(), closes[i], close);
            if (i == t.size()) break;
            for (size_t k = wraps[i].size(); k-- > 0;) {
                Append(out, wraps[i][k] == TOperand::Date ? date : dateTime);
                out.push_back(open);
            }
            out.push_back(t[i]);
        }
        return out;
    }

    // The "=" that assign in the SET list of an UPDATE. Deciding: for each position the number of
    // tokens before it that decide the list (its "," and assigning "=", the clause word that ends
    // it), which a conversion of a term holding one would put inside parentheses.
    static std::vector<bool> Assigning(const Toks& t, std::vector<size_t>& Deciding) {
        std::vector<bool> out(t.size(), false);
        Deciding.assign(t.size() + 1, 0);
        size_t at = 0;
        if (t[0].IsWord(u"WITH"))
            while (at < t.size() && !t[at].IsWord(u"UPDATE")) ++at;
        if (at >= t.size() || !t[at].IsWord(u"UPDATE")) return out;
        while (at < t.size() && !t[at].IsWord(u"SET")) ++at;
        bool item = true;
        int depth = 0;
        size_t i = at + 1;
        for (; i < t.size(); ++i) {
            Deciding[i + 1] = Deciding[i];
            if (IsOpen(t[i])) ++depth;
            if (IsClose(t[i])) --depth;
            if (depth > 0) continue;
            const bool ends = IsWordOf(t[i], {u"FROM", u"WHERE", u"ORDER", u"LIMIT", u"RETURNING"});
            Deciding[i + 1] += ends || t[i].IsSymbol(u",") || (item && t[i].IsSymbol(u"="));
            if (ends) break;
            if (t[i].IsSymbol(u",")) item = true;
            if (item && t[i].IsSymbol(u"=")) {
                out[i] = true;
                item = false;
            }
        }
        for (size_t j = i + 1; j < t.size(); ++j) Deciding[j + 1] = Deciding[j];
        return out;
    }
};

// ---- the tables a statement names --------------------------------------------------------------

// The tables of a statement (after FROM, JOIN, UPDATE and INTO, and in the list after FROM) with
// their aliases, and the columns the database holds for each, asked for once and only when a
// comparison needs them. The statement's subqueries share the list: a column is placed only when
// every table of the statement that holds a column of that name agrees on its kind. The tables are
// read from the tokens as they stand when the first column is placed.
class TScope {
public:
    TScope(TStatement& S, const TTsqlTableColumns& Columns) : statement(S), columns(Columns) {}

    // The kind of the column Name of the table or alias Qualifier (empty: of any table).
    TOperand ColumnKind(const String& Qualifier, const String& Name) {
        const std::pair<String, String> key(UpperCase(Qualifier), UpperCase(Name));
        auto it = placed.find(key);
        if (it == placed.end()) it = placed.emplace(key, Place(Qualifier, Name)).first;
        return it->second;
    }

private:
    struct TRef {
        String Table;  // empty for a derived table "(SELECT ...) X"
        String Alias;
        const std::vector<TTsqlColumn>* Columns = nullptr;  // once asked for
    };

    TStatement& statement;
    const TTsqlTableColumns& columns;
    bool read = false;
    std::vector<TRef> refs;
    std::map<String, const std::vector<TTsqlColumn>*> known;  // by upper-case table name
    std::map<std::pair<String, String>, TOperand> placed;     // the columns placed so far
    const std::vector<TTsqlColumn> none;

    const std::vector<TTsqlColumn>& ColumnsOf(TRef& Ref) {
        if (!Ref.Columns) {
            const String key = UpperCase(Ref.Table);
            auto it = known.find(key);
            if (it == known.end()) it = known.emplace(key, columns ? &columns(Ref.Table) : &none).first;
            Ref.Columns = it->second;
        }
        return *Ref.Columns;
    }

    TOperand Place(const String& Qualifier, const String& Name) {
        if (!read) ReadTables();
        bool found = false;
        TDateKind kind = TDateKind::Other;
        for (TRef& ref : refs) {
            if (!Qualifier.empty() && !SameText(Qualifier, ref.Alias) && !SameText(Qualifier, ref.Table)) continue;
            // A derived table or one the database does not hold may have the column: it is not placed.
            if (ref.Table.empty() || ColumnsOf(ref).empty()) return TOperand::Unknown;
            for (const TTsqlColumn& c : *ref.Columns) {
                if (!SameText(c.Name, Name)) continue;
                const TDateKind k = DateKindOf(c.Type);
                if (found && k != kind) return TOperand::Unknown;
                found = true;
                kind = k;
            }
        }
        return found ? OperandOf(kind) : TOperand::Unknown;
    }

    // The table named at t[At] with its alias; the position after them (At when there is none).
    size_t AddRef(const Toks& t, const std::vector<size_t>& Partner, size_t At) {
        if (At >= t.size()) return At;
        TRef ref;
        size_t end;
        if (IsOpen(t[At])) {
            end = Closing(Partner, At) + 1;
        } else if (IsNameToken(t[At]) && !IsKeyword(t[At]) && !IsVariable(t[At])) {
            ref.Table = Unbracket(t[At]);
            end = At + 1;
        } else {
            return At;
        }
        if (end + 1 < t.size() && t[end].IsWord(u"AS") && IsNameToken(t[end + 1])) {
            ref.Alias = Unbracket(t[end + 1]);
            end += 2;
        } else if (end < t.size() && IsNameToken(t[end]) && !IsKeyword(t[end]) &&
                   !IsWordOf(t[end], {u"LEFT", u"RIGHT", u"NATURAL", u"USING", u"OFFSET", u"RETURNING"})) {
            ref.Alias = Unbracket(t[end]);
            ++end;
        }
        refs.push_back(std::move(ref));
        return end;
    }

    void ReadTables() {
        read = true;
        const Toks& t = statement.Current();
        const std::vector<size_t> partner = Partners(t);
        for (size_t i = 0; i < t.size(); ++i) {
            if (!IsWordOf(t[i], {u"FROM", u"JOIN", u"UPDATE", u"INTO"})) continue;
            size_t j = AddRef(t, partner, i + 1);
            if (!t[i].IsWord(u"FROM")) continue;
            // FROM a, b, c: the list runs to the clause after it (a JOIN is read by its own word).
            while (j < t.size() && !IsClose(t[j]) && !t[j].IsSymbol(u";") && !IsKeyword(t[j]) &&
                   !IsWordOf(t[j], {u"LEFT", u"RIGHT"})) {
                if (IsOpen(t[j])) j = Closing(partner, j) + 1;
                else if (t[j].IsSymbol(u",")) j = std::max(AddRef(t, partner, j + 1), j + 1);
                else ++j;
            }
        }
    }
};

// ---- the operands ------------------------------------------------------------------------------

bool IsComparison(const TSqlToken& t) {
    if (t.Kind != K::Symbol) return false;
    for (const char16_t* op : {u"=", u"<>", u"!=", u"<", u"<=", u">", u">=", u"!<", u"!>"})
        if (t.Text == op) return true;
    return false;
}

// t[i] may stand right before an operand of a comparison.
bool OpensOperand(const TSqlToken& t) {
    return t.IsSymbol(u"(") || t.IsSymbol(u",") || t.IsSymbol(u";") ||
           IsWordOf(t, {u"AND", u"OR", u"NOT", u"WHERE", u"ON", u"WHEN", u"THEN", u"ELSE", u"HAVING", u"SELECT",
                        u"DISTINCT", u"RETURN", u"IF"});
}

// t[i] (or the statement's end) may follow an operand of a comparison: an operand followed by an
// operator is part of a longer expression.
bool ClosesOperand(const Toks& t, size_t i) {
    if (i >= t.size()) return true;
    return IsClose(t[i]) || t[i].IsSymbol(u",") || t[i].IsSymbol(u";") ||
           IsWordOf(t[i], {u"AND",   u"OR",    u"THEN",   u"WHEN",  u"ELSE",   u"END",       u"WHERE", u"FROM",
                           u"GROUP", u"ORDER", u"HAVING", u"UNION", u"EXCEPT", u"INTERSECT", u"LIMIT", u"ON",
                           u"JOIN",  u"LEFT",  u"RIGHT",  u"INNER", u"CROSS",  u"FULL"});
}

// The end of the one term that begins at t[From] (From when none does): a text, a number, a
// parameter, a variable, NULL, a column, a call, a parenthesised expression or a CASE ... END.
size_t TermEnd(const TStatement& s, size_t From) {
    const Toks& t = s.t;
    if (From >= t.size()) return From;
    const TSqlToken& x = t[From];
    if ((x.IsSymbol(u"-") || x.IsSymbol(u"+")) && From + 1 < t.size() && t[From + 1].Is(K::Number)) return From + 2;
    if (x.Is(K::Number) || x.Is(K::Text) || x.Is(K::Param) || IsVariable(x) || x.IsWord(u"NULL")) return From + 1;
    if (IsOpen(x)) return s.Close(From) + 1;
    if (x.IsWord(u"CASE")) return s.CaseEnd(From);
    if (IsFunctionCall(t, From)) return s.Close(From + 1) + 1;
    if (!IsNameToken(x) || IsKeyword(x)) return From;
    if (From + 2 < t.size() && t[From + 1].IsSymbol(u".") && IsNameToken(t[From + 2])) return From + 3;
    return From + 1;
}

// The start of the one term that ends just before t[End], standing alone before End (End when
// there is none).
size_t TermBegin(const TStatement& s, size_t End) {
    const Toks& t = s.t;
    if (End == 0) return End;
    size_t j = End - 1;
    if (IsClose(t[j])) {
        j = s.OpenOf(j);
        if (j == NoPartner) return End;
        if (j > 0 && IsFunctionCall(t, j - 1)) --j;
    } else if (t[j].IsWord(u"END")) {
        j = s.CaseOf(j);
        if (j == NoPartner) return End;
    } else if (t[j].Is(K::Number)) {
        if (j > 0 && (t[j - 1].IsSymbol(u"-") || t[j - 1].IsSymbol(u"+")) && (j == 1 || OpensOperand(t[j - 2]))) --j;
    } else if (IsNameToken(t[j]) && j >= 2 && t[j - 1].IsSymbol(u".") && IsNameToken(t[j - 2])) {
        j -= 2;
    }
    if (TermEnd(s, j) != End || (j > 0 && !OpensOperand(t[j - 1]))) return End;
    return j;
}

struct TSpan {
    size_t Begin = 0, End = 0;
    TOperand Kind = TOperand::Unknown;
};

TOperand KindOf(TStatement& s, size_t Begin, size_t End, TScope& Scope);

// The kinds of the arguments of the call at t[At] (an empty argument is left out).
std::vector<TSpan> Arguments(TStatement& s, size_t At, TScope& Scope) {
    const Toks& t = s.t;
    std::vector<TSpan> args;
    const size_t close = s.Close(At + 1);
    size_t from = At + 2;
    for (size_t i = from; i <= close; ++i) {
        if (i < close && IsOpen(t[i])) {
            i = s.Close(i);
            continue;
        }
        if (i == close || t[i].IsSymbol(u",")) {
            if (i > from) {
                TSpan a{from, i};
                a.Kind = TermEnd(s, from) == i ? KindOf(s, from, i, Scope) : TOperand::Unknown;
                args.push_back(a);
            }
            from = i + 1;
        }
    }
    return args;
}

// The kind of a call's value: the date-time functions of the translator, and the functions whose
// value is of the type of their arguments.
TOperand CallKind(TStatement& s, size_t At, TScope& Scope) {
    const Toks& t = s.t;
    const TSqlToken& name = t[At];
    if (name.IsWord(TsqlFunctions::DateTime) || name.IsWord(TsqlFunctions::DateTimeColumn) ||
        name.IsWord(TsqlFunctions::DateAdd))
        return TOperand::DateTime;
    if (name.IsWord(u"date")) return TOperand::Date;
    // GETDATE() as the translator writes it.
    if (name.IsWord(u"strftime")) {
        const bool now = At + 2 < t.size() && !s.Converted(At + 2) && t[At + 2].Is(K::Text) &&
                         t[At + 2].Text == u"'%Y-%m-%d %H:%M:%f'";
        return now ? TOperand::DateTime : TOperand::Value;
    }
    // ISNULL (IFNULL here), MIN and MAX are of their first argument's type, COALESCE of the highest.
    const bool first = name.IsWord(u"IFNULL") || name.IsWord(u"MIN") || name.IsWord(u"MAX");
    if (!first && !name.IsWord(u"COALESCE")) return TOperand::Value;
    const std::vector<TSpan> args = Arguments(s, At, Scope);
    if (args.empty()) return TOperand::Unknown;
    if (first) return args[0].Kind == TOperand::Null ? TOperand::Unknown : args[0].Kind;
    TOperand kind = TOperand::Value;
    for (const TSpan& a : args) {
        if (a.Kind == TOperand::DateTime) return a.Kind;
        if (a.Kind == TOperand::Date || (a.Kind == TOperand::Unknown && kind != TOperand::Date)) kind = a.Kind;
    }
    return kind;
}

// The kind of the term t[Begin, End).
TOperand KindOf(TStatement& s, size_t Begin, size_t End, TScope& Scope) {
    TOperand kind;
    if (s.Known(Begin, false, kind)) return kind;
    const Toks& t = s.t;
    const TSqlToken& x = t[Begin];
    if (x.IsWord(u"NULL")) kind = TOperand::Null;
    else if (x.Is(K::Number) || x.Is(K::Text) || x.Is(K::Param) || IsVariable(x) || x.Is(K::Symbol) ||
             x.IsWord(u"CASE"))
        kind = IsOpen(x) ? TOperand::Unknown : TOperand::Value;
    else if (IsFunctionCall(t, Begin)) kind = CallKind(s, Begin, Scope);
    else if (End == Begin + 3) kind = Scope.ColumnKind(Unbracket(t[Begin]), Unbracket(t[Begin + 2]));
    else kind = Scope.ColumnKind(String(), Unbracket(x));
    s.Keep(Begin, false, kind);
    return kind;
}

// A parenthesised term is of the kind of the one term inside it, a subquery of the kind of the one
// term it selects; an expression of several terms is not placed.
TOperand SpanKind(TStatement& s, size_t Begin, size_t End, TScope& Scope) {
    const Toks& t = s.t;
    if (!IsOpen(t[Begin])) return KindOf(s, Begin, End, Scope);
    TOperand kind;
    if (s.Known(Begin, true, kind)) return kind;
    if (End - Begin < 3) {
        kind = TOperand::Unknown;
    } else if (t[Begin + 1].IsWord(u"SELECT")) {
        const auto items = s.SelectItems(Begin + 1);
        kind = items.size() != 1 || TermEnd(s, items[0].first) != items[0].second
                   ? TOperand::Unknown
                   : SpanKind(s, items[0].first, items[0].second, Scope);
    } else {
        kind = TermEnd(s, Begin + 1) == End - 1 ? SpanKind(s, Begin + 1, End - 1, Scope) : TOperand::Unknown;
    }
    s.Keep(Begin, true, kind);
    return kind;
}

// The term that ends before t[End] / begins at t[From] and stands alone there; false for none.
bool TermBefore(TStatement& s, size_t End, TScope& Scope, TSpan& Out) {
    const size_t begin = TermBegin(s, End);
    if (begin == End) return false;
    Out = {begin, End, SpanKind(s, begin, End, Scope)};
    return true;
}

bool TermAfter(TStatement& s, size_t From, TScope& Scope, TSpan& Out, bool Closed = true) {
    const size_t end = TermEnd(s, From);
    if (end == From || (Closed && !ClosesOperand(s.t, end))) return false;
    Out = {From, end, SpanKind(s, From, end, Scope)};
    return true;
}

// ---- the places where values meet --------------------------------------------------------------

// Brings the operands that are values, or dates among date-times, to the kind of the date-time
// operand among them (the highest: a date-time before a date). True when it changed t.
bool ConvertToHighest(TStatement& s, const std::vector<TSpan>& Operands) {
    TOperand target = TOperand::Unknown;
    for (const TSpan& o : Operands)
        if (o.Kind == TOperand::DateTime || (o.Kind == TOperand::Date && target != TOperand::DateTime)) target = o.Kind;
    if (!IsDate(target)) return false;
    const TDateKind kind = target == TOperand::DateTime ? TDateKind::DateTime : TDateKind::Date;
    bool changed = false;
    // From the last, so that the positions of those before stay valid.
    for (size_t k = Operands.size(); k-- > 0;) {
        const TSpan& o = Operands[k];
        if (o.Kind != TOperand::Value && !(o.Kind == TOperand::Date && target == TOperand::DateTime)) continue;
        s.Convert(o.Begin, o.End, o.Kind, kind);
        changed = true;
    }
    return changed;
}

// The operand before t[At], or before NOT ahead of it (x NOT BETWEEN, x NOT IN).
bool LeftOf(TStatement& s, size_t At, TScope& Scope, TSpan& Out) {
    const size_t end = At > 0 && s.t[At - 1].IsWord(u"NOT") ? At - 1 : At;
    return TermBefore(s, end, Scope, Out);
}

// Makes the first conversion the statement needs from t[From] on, if any: true when it changed t,
// with From at the first operand converted (the places from there on are read again, as the
// operands inside it may have changed since they were read).
bool ConvertFirst(TStatement& s, TScope& Scope, size_t& From) {
    const Toks& t = s.t;
    const std::vector<bool>& assignments = s.Assignments();
    for (size_t i = From; i < t.size(); ++i) {
        std::vector<TSpan> operands;
        if (IsComparison(t[i])) {
            if (assignments[i]) continue;
            TSpan left, right;
            if (!TermBefore(s, i, Scope, left) || !TermAfter(s, i + 1, Scope, right)) continue;
            operands = {left, right};
        } else if (t[i].IsWord(u"BETWEEN")) {
            TSpan x, low, high;
            if (!LeftOf(s, i, Scope, x) || !TermAfter(s, i + 1, Scope, low, false) || low.End >= t.size() ||
                !t[low.End].IsWord(u"AND") || !TermAfter(s, low.End + 1, Scope, high))
                continue;
            operands = {x, low, high};
        } else if (t[i].IsWord(u"IN") && i + 2 < t.size() && IsOpen(t[i + 1]) && !t[i + 2].IsWord(u"SELECT")) {
            TSpan x;
            if (!LeftOf(s, i, Scope, x)) continue;
            // The list as the arguments of a call at t[i].
            operands = Arguments(s, i, Scope);
            operands.insert(operands.begin(), x);
        } else if ((t[i].IsWord(u"IFNULL") || t[i].IsWord(u"COALESCE")) && IsFunctionCall(t, i)) {
            // ISNULL's replacement takes the type of the value it stands in for.
            operands = Arguments(s, i, Scope);
            if (t[i].IsWord(u"IFNULL") && (operands.empty() || !IsDate(operands[0].Kind))) continue;
        } else {
            continue;
        }
        if (ConvertToHighest(s, operands)) {
            From = std::min(i, operands.front().Begin);
            s.Settle(From);
            return true;
        }
    }
    return false;
}

}  // namespace

void RewriteDateTimeComparisons(Toks& t, const TTsqlTableColumns& Columns) {
    if (t.empty() || !IsWordOf(t[0], {u"SELECT", u"INSERT", u"UPDATE", u"DELETE", u"WITH"})) return;
    TStatement statement(t);
    TScope scope(statement, Columns);
    // One place at a time, each conversion turning values into date-times, so the rounds end.
    size_t from = 0;
    for (size_t round = 0; round <= statement.Length() && ConvertFirst(statement, scope, from); ++round) {
    }
    statement.Finish();
}

}  // namespace TsqlRewrite
