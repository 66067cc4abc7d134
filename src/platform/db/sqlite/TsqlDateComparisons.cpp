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

// ---- the tables a statement names --------------------------------------------------------------

// The tables of a statement (after FROM, JOIN, UPDATE and INTO, and in the list after FROM) with
// their aliases, and the columns the database holds for each, asked for once and only when a
// comparison needs them. The statement's subqueries share the list: a column is placed only when
// every table of the statement that holds a column of that name agrees on its kind.
class TScope {
public:
    TScope(const Toks& t, const TTsqlTableColumns& Columns) : tokens(t), columns(Columns) {}

    // The kind of the column Name of the table or alias Qualifier (empty: of any table).
    TOperand ColumnKind(const String& Qualifier, const String& Name) {
        for (const TPlaced& p : placed)
            if (SameText(p.Name, Name) && SameText(p.Qualifier, Qualifier)) return p.Kind;
        placed.push_back({Qualifier, Name, Place(Qualifier, Name)});
        return placed.back().Kind;
    }

private:
    struct TRef {
        String Table;  // empty for a derived table "(SELECT ...) X"
        String Alias;
        const std::vector<TTsqlColumn>* Columns = nullptr;  // once asked for
    };
    struct TPlaced {
        String Qualifier, Name;
        TOperand Kind;
    };

    const Toks& tokens;
    const TTsqlTableColumns& columns;
    bool read = false;
    std::vector<TRef> refs;
    std::map<String, const std::vector<TTsqlColumn>*> known;  // by upper-case table name
    std::vector<TPlaced> placed;                              // the columns placed so far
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
    size_t AddRef(size_t At) {
        const Toks& t = tokens;
        if (At >= t.size()) return At;
        TRef ref;
        size_t end;
        if (IsOpen(t[At])) {
            end = Matching(t, At) + 1;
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
        const Toks& t = tokens;
        for (size_t i = 0; i < t.size(); ++i) {
            if (!IsWordOf(t[i], {u"FROM", u"JOIN", u"UPDATE", u"INTO"})) continue;
            size_t j = AddRef(i + 1);
            if (!t[i].IsWord(u"FROM")) continue;
            // FROM a, b, c: the list runs to the clause after it (a JOIN is read by its own word).
            while (j < t.size() && !IsClose(t[j]) && !t[j].IsSymbol(u";") && !IsKeyword(t[j]) &&
                   !IsWordOf(t[j], {u"LEFT", u"RIGHT"})) {
                if (IsOpen(t[j])) j = Matching(t, j) + 1;
                else if (t[j].IsSymbol(u",")) j = std::max(AddRef(j + 1), j + 1);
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
size_t TermEnd(const Toks& t, size_t From) {
    if (From >= t.size()) return From;
    const TSqlToken& x = t[From];
    if ((x.IsSymbol(u"-") || x.IsSymbol(u"+")) && From + 1 < t.size() && t[From + 1].Is(K::Number)) return From + 2;
    if (x.Is(K::Number) || x.Is(K::Text) || x.Is(K::Param) || IsVariable(x) || x.IsWord(u"NULL")) return From + 1;
    if (IsOpen(x)) return Matching(t, From) + 1;
    if (x.IsWord(u"CASE")) {
        int depth = 0;
        for (size_t j = From; j < t.size(); ++j) {
            if (t[j].IsWord(u"CASE")) ++depth;
            if (t[j].IsWord(u"END") && --depth == 0) return j + 1;
        }
        return From;
    }
    if (IsFunctionCall(t, From)) return Matching(t, From + 1) + 1;
    if (!IsNameToken(x) || IsKeyword(x)) return From;
    if (From + 2 < t.size() && t[From + 1].IsSymbol(u".") && IsNameToken(t[From + 2])) return From + 3;
    return From + 1;
}

// The start of the one term that ends just before t[End], standing alone before End (End when
// there is none).
size_t TermBegin(const Toks& t, size_t End) {
    if (End == 0) return End;
    size_t j = End - 1;
    if (IsClose(t[j])) {
        for (int depth = 0;; --j) {
            if (IsClose(t[j])) ++depth;
            if (IsOpen(t[j]) && --depth == 0) break;
            if (j == 0) return End;
        }
        if (j > 0 && IsFunctionCall(t, j - 1)) --j;
    } else if (t[j].IsWord(u"END")) {
        for (int depth = 0;; --j) {
            if (t[j].IsWord(u"END")) ++depth;
            if (t[j].IsWord(u"CASE") && --depth == 0) break;
            if (j == 0) return End;
        }
    } else if (t[j].Is(K::Number)) {
        if (j > 0 && (t[j - 1].IsSymbol(u"-") || t[j - 1].IsSymbol(u"+")) && (j == 1 || OpensOperand(t[j - 2]))) --j;
    } else if (IsNameToken(t[j]) && j >= 2 && t[j - 1].IsSymbol(u".") && IsNameToken(t[j - 2])) {
        j -= 2;
    }
    if (TermEnd(t, j) != End || (j > 0 && !OpensOperand(t[j - 1]))) return End;
    return j;
}

struct TSpan {
    size_t Begin = 0, End = 0;
    TOperand Kind = TOperand::Unknown;
};

TOperand KindOf(const Toks& t, size_t Begin, size_t End, TScope& Scope);

// The kinds of the arguments of the call at t[At].
std::vector<TSpan> Arguments(const Toks& t, size_t At, TScope& Scope) {
    std::vector<TSpan> args;
    const size_t close = Matching(t, At + 1);
    size_t from = At + 2;
    int depth = 0;
    for (size_t i = from; i <= close; ++i) {
        if (i < close && IsOpen(t[i])) ++depth;
        if (i < close && IsClose(t[i])) --depth;
        if (i == close || (depth == 0 && t[i].IsSymbol(u","))) {
            if (i > from) {
                TSpan a{from, i};
                a.Kind = TermEnd(t, from) == i ? KindOf(t, from, i, Scope) : TOperand::Unknown;
                args.push_back(a);
            }
            from = i + 1;
        }
    }
    return args;
}

// The kind of a call's value: the date-time functions of the translator, and the functions whose
// value is of the type of their arguments.
TOperand CallKind(const Toks& t, size_t At, TScope& Scope) {
    const TSqlToken& name = t[At];
    if (name.IsWord(TsqlFunctions::DateTime) || name.IsWord(TsqlFunctions::DateTimeColumn) ||
        name.IsWord(TsqlFunctions::DateAdd))
        return TOperand::DateTime;
    if (name.IsWord(u"date")) return TOperand::Date;
    // GETDATE() as the translator writes it.
    if (name.IsWord(u"strftime")) {
        const bool now = At + 2 < t.size() && t[At + 2].Is(K::Text) && t[At + 2].Text == u"'%Y-%m-%d %H:%M:%f'";
        return now ? TOperand::DateTime : TOperand::Value;
    }
    // ISNULL (IFNULL here), MIN and MAX are of their first argument's type, COALESCE of the highest.
    const bool first = name.IsWord(u"IFNULL") || name.IsWord(u"MIN") || name.IsWord(u"MAX");
    if (!first && !name.IsWord(u"COALESCE")) return TOperand::Value;
    const std::vector<TSpan> args = Arguments(t, At, Scope);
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
TOperand KindOf(const Toks& t, size_t Begin, size_t End, TScope& Scope) {
    const TSqlToken& x = t[Begin];
    if (x.IsWord(u"NULL")) return TOperand::Null;
    if (x.Is(K::Number) || x.Is(K::Text) || x.Is(K::Param) || IsVariable(x) || x.Is(K::Symbol) || x.IsWord(u"CASE"))
        return IsOpen(x) ? TOperand::Unknown : TOperand::Value;
    if (IsFunctionCall(t, Begin)) return CallKind(t, Begin, Scope);
    if (End == Begin + 3) return Scope.ColumnKind(Unbracket(t[Begin]), Unbracket(t[Begin + 2]));
    return Scope.ColumnKind(String(), Unbracket(x));
}

// A parenthesised term is of the kind of the one term inside it, a subquery of the kind of the one
// term it selects; an expression of several terms is not placed.
TOperand SpanKind(const Toks& t, size_t Begin, size_t End, TScope& Scope) {
    if (!IsOpen(t[Begin])) return KindOf(t, Begin, End, Scope);
    if (End - Begin < 3) return TOperand::Unknown;
    if (t[Begin + 1].IsWord(u"SELECT")) {
        const auto items = SelectItems(t, Begin + 1);
        if (items.size() != 1 || TermEnd(t, items[0].first) != items[0].second) return TOperand::Unknown;
        return SpanKind(t, items[0].first, items[0].second, Scope);
    }
    return TermEnd(t, Begin + 1) == End - 1 ? SpanKind(t, Begin + 1, End - 1, Scope) : TOperand::Unknown;
}

// The term that ends before t[End] / begins at t[From] and stands alone there; false for none.
bool TermBefore(const Toks& t, size_t End, TScope& Scope, TSpan& Out) {
    const size_t begin = TermBegin(t, End);
    if (begin == End) return false;
    Out = {begin, End, SpanKind(t, begin, End, Scope)};
    return true;
}

bool TermAfter(const Toks& t, size_t From, TScope& Scope, TSpan& Out, bool Closed = true) {
    const size_t end = TermEnd(t, From);
    if (end == From || (Closed && !ClosesOperand(t, end))) return false;
    Out = {From, end, SpanKind(t, From, end, Scope)};
    return true;
}

// ---- the places where values meet --------------------------------------------------------------

// Brings the operands that are values, or dates among date-times, to the kind of the date-time
// operand among them (the highest: a date-time before a date). True when it changed t.
bool Convert(Toks& t, std::vector<TSpan> Operands, TOperand Target) {
    const TDateKind kind = Target == TOperand::DateTime ? TDateKind::DateTime : TDateKind::Date;
    bool changed = false;
    // From the last, so that the positions of those before stay valid.
    for (size_t k = Operands.size(); k-- > 0;) {
        const TSpan& o = Operands[k];
        if (o.Kind != TOperand::Value && !(o.Kind == TOperand::Date && Target == TOperand::DateTime)) continue;
        const Toks value = AsDateKind(Toks(t.begin() + o.Begin, t.begin() + o.End), kind);
        t.erase(t.begin() + o.Begin, t.begin() + o.End);
        t.insert(t.begin() + o.Begin, value.begin(), value.end());
        changed = true;
    }
    return changed;
}

bool ConvertToHighest(Toks& t, const std::vector<TSpan>& Operands) {
    TOperand target = TOperand::Unknown;
    for (const TSpan& o : Operands)
        if (o.Kind == TOperand::DateTime || (o.Kind == TOperand::Date && target != TOperand::DateTime)) target = o.Kind;
    return IsDate(target) && Convert(t, Operands, target);
}

// The positions of the "=" that assign in the SET list of an UPDATE.
std::vector<size_t> Assignments(const Toks& t) {
    std::vector<size_t> out;
    size_t at = 0;
    if (t[0].IsWord(u"WITH"))
        while (at < t.size() && !t[at].IsWord(u"UPDATE")) ++at;
    if (at >= t.size() || !t[at].IsWord(u"UPDATE")) return out;
    while (at < t.size() && !t[at].IsWord(u"SET")) ++at;
    bool item = true;
    int depth = 0;
    for (size_t i = at + 1; i < t.size(); ++i) {
        if (IsOpen(t[i])) ++depth;
        if (IsClose(t[i])) --depth;
        if (depth > 0) continue;
        if (IsWordOf(t[i], {u"FROM", u"WHERE", u"ORDER", u"LIMIT", u"RETURNING"})) break;
        if (t[i].IsSymbol(u",")) item = true;
        if (item && t[i].IsSymbol(u"=")) {
            out.push_back(i);
            item = false;
        }
    }
    return out;
}

// The operand before t[At], or before NOT ahead of it (x NOT BETWEEN, x NOT IN).
bool LeftOf(const Toks& t, size_t At, TScope& Scope, TSpan& Out) {
    const size_t end = At > 0 && t[At - 1].IsWord(u"NOT") ? At - 1 : At;
    return TermBefore(t, end, Scope, Out);
}

// Makes the first conversion the statement needs from t[From] on, if any: true when it changed t,
// with From at the first operand converted (the places before it need nothing more).
bool ConvertFirst(Toks& t, TScope& Scope, size_t& From) {
    const std::vector<size_t> assignments = Assignments(t);
    for (size_t i = From; i < t.size(); ++i) {
        std::vector<TSpan> operands;
        if (IsComparison(t[i])) {
            if (std::find(assignments.begin(), assignments.end(), i) != assignments.end()) continue;
            TSpan left, right;
            if (!TermBefore(t, i, Scope, left) || !TermAfter(t, i + 1, Scope, right)) continue;
            operands = {left, right};
        } else if (t[i].IsWord(u"BETWEEN")) {
            TSpan x, low, high;
            if (!LeftOf(t, i, Scope, x) || !TermAfter(t, i + 1, Scope, low, false) || low.End >= t.size() ||
                !t[low.End].IsWord(u"AND") || !TermAfter(t, low.End + 1, Scope, high))
                continue;
            operands = {x, low, high};
        } else if (t[i].IsWord(u"IN") && i + 2 < t.size() && IsOpen(t[i + 1]) && !t[i + 2].IsWord(u"SELECT")) {
            TSpan x;
            if (!LeftOf(t, i, Scope, x)) continue;
            // The list as the arguments of a call at t[i].
            operands = Arguments(t, i, Scope);
            operands.insert(operands.begin(), x);
        } else if ((t[i].IsWord(u"IFNULL") || t[i].IsWord(u"COALESCE")) && IsFunctionCall(t, i)) {
            // ISNULL's replacement takes the type of the value it stands in for.
            operands = Arguments(t, i, Scope);
            if (t[i].IsWord(u"IFNULL") && (operands.empty() || !IsDate(operands[0].Kind))) continue;
        } else {
            continue;
        }
        if (ConvertToHighest(t, operands)) {
            From = std::min(i, operands.front().Begin);
            return true;
        }
    }
    return false;
}

}  // namespace

void RewriteDateTimeComparisons(Toks& t, const TTsqlTableColumns& Columns) {
    if (t.empty() || !IsWordOf(t[0], {u"SELECT", u"INSERT", u"UPDATE", u"DELETE", u"WITH"})) return;
    TScope scope(t, Columns);
    // One place at a time, each conversion turning values into date-times, so the rounds end.
    size_t from = 0;
    for (size_t round = 0; round <= t.size() && ConvertFirst(t, scope, from); ++round) {
    }
}

}  // namespace TsqlRewrite
