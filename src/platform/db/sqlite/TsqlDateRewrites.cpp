// The rewrites of dates for the embedded database (see TsqlRewrites.h): DATEADD, DATEDIFF and
// DATEPART, which the session serves in C++, and the values written into columns. SQLite stores what
// it is given, so '20250104' would land in a datetime column as the number 20250104, and 'abcd' whole
// in a varchar(3); SQL Server converts a value by the type of the column it goes into, and so does the
// translator (tsql_store), which asks the database for the columns of the table written to.
#include "platform/db/sqlite/TsqlRewrites.h"

#include "platform/db/sqlite/SqliteTsqlFunctions.h"

#include <algorithm>
#include <cstdlib>

namespace TsqlRewrite {

// ---- DATEADD, DATEDIFF, DATEPART ---------------------------------------------------------------

namespace {

// Every name and abbreviation of a date part that SQL Server accepts, with the full name the
// session's functions take.
const char16_t* DatePartName(const TSqlToken& Part) {
    static const struct {
        const char16_t* Name;
        const char16_t* Full;
    } parts[] = {
        {u"year", u"year"},       {u"yy", u"year"},
        {u"yyyy", u"year"},       {u"quarter", u"quarter"},
        {u"qq", u"quarter"},      {u"q", u"quarter"},
        {u"month", u"month"},     {u"mm", u"month"},
        {u"m", u"month"},         {u"dayofyear", u"dayofyear"},
        {u"dy", u"dayofyear"},    {u"y", u"dayofyear"},
        {u"day", u"day"},         {u"dd", u"day"},
        {u"d", u"day"},           {u"week", u"week"},
        {u"wk", u"week"},         {u"ww", u"week"},
        {u"weekday", u"weekday"}, {u"dw", u"weekday"},
        {u"w", u"weekday"},       {u"hour", u"hour"},
        {u"hh", u"hour"},         {u"minute", u"minute"},
        {u"mi", u"minute"},       {u"n", u"minute"},
        {u"second", u"second"},   {u"ss", u"second"},
        {u"s", u"second"},        {u"millisecond", u"millisecond"},
        {u"ms", u"millisecond"},
    };
    if (!Part.Is(K::Word)) return nullptr;
    for (const auto& p : parts)
        if (Part.IsWord(p.Name)) return p.Full;
    return nullptr;
}

}  // namespace

// DATEADD(part, n, d), DATEDIFF(part, a, b) and DATEPART(part, d): the part is a word, never a
// column; a part the session does not compute (microsecond, iso_week ...) is refused by its name.
void RewriteDateParts(Toks& t) {
    static const struct {
        const char16_t* Name;
        const char16_t* Function;
        size_t Args;
    } functions[] = {{u"DATEADD", TsqlFunctions::DateAdd, 3},
                     {u"DATEDIFF", TsqlFunctions::DateDiff, 3},
                     {u"DATEPART", TsqlFunctions::DatePart, 2},
                     {u"DATENAME", TsqlFunctions::DateName, 2}};
    RewriteCalls(t, [](TCall& c, Toks& out) {
        if (c.Name > 0 && c.t[c.Name - 1].IsSymbol(u".")) return false;
        for (const auto& f : functions) {
            if (!SameText(c.t[c.Name].Text, f.Name)) continue;
            c.Expect(f.Args, f.Name);
            const auto& a = c.Args();
            const Toks given(c.t.begin() + a[0].first, c.t.begin() + a[0].second);
            const char16_t* part = given.size() == 1 ? DatePartName(given[0]) : nullptr;
            if (!part) Unsupported(String(f.Name) + u" with the date part " + Join(given));
            std::vector<Toks> args{Lex(u"'" + String(part) + u"'")};
            for (size_t k = 1; k < a.size(); ++k) args.push_back(c.Hole(k));
            c.Put(Call(f.Function, args), out);
            return true;
        }
        return false;
    });
}

// ---- the kinds of date-time values --------------------------------------------------------------

TDateKind DateKindOf(const String& Type) {
    String name;
    for (Char c : Type) {
        if (c == u'(') break;
        if (c != u'[' && c != u']' && c != u'"') name += c;
    }
    name = Trim(name);
    if (SameText(name, u"datetime") || SameText(name, u"smalldatetime") || SameText(name, u"datetime2"))
        return TDateKind::DateTime;
    if (SameText(name, u"date")) return TDateKind::Date;
    return TDateKind::Other;
}

Toks AsDateKind(const Toks& Expr, TDateKind Kind) {
    if (Expr.size() == 1 && Expr[0].IsWord(u"NULL")) return Expr;
    auto isCallOf = [&](StringView Function) {
        return Expr.size() > 2 && Expr[0].IsWord(Function) && IsOpen(Expr[1]) && Matching(Expr, 1) == Expr.size() - 1;
    };
    // A value the translator has made a date-time already needs no second conversion.
    const bool dateTime = isCallOf(TsqlFunctions::DateTime) || isCallOf(TsqlFunctions::DateTimeColumn) ||
                          isCallOf(TsqlFunctions::DateAdd);
    const Toks value = dateTime ? Expr : Call(TsqlFunctions::DateTimeColumn, {Expr});
    return Kind == TDateKind::Date ? Call(u"date", {value}) : value;
}

// ---- defaults of date-time columns ---------------------------------------------------------------

void ConvertDateDefault(Toks& t, size_t At, size_t& End, const String& Type) {
    TTsqlDateType type;
    if (At >= End || !TsqlDateTypeOf(Type, type)) return;
    // The default: a parenthesised expression, a signed number or one token.
    const size_t last = IsOpen(t[At])                                                    ? Matching(t, At)
                        : At + 1 < End && (t[At].IsSymbol(u"-") || t[At].IsSymbol(u"+")) ? At + 1
                                                                                         : At;
    size_t from = At, to = last;
    while (IsOpen(t[from]) && Matching(t, from) == to) ++from, --to;
    const bool negative = to == from + 1 && t[from].IsSymbol(u"-");
    if (to == from + 1 && (negative || t[from].IsSymbol(u"+"))) ++from;
    if (from != to || !(t[from].Is(K::Text) || t[from].Is(K::Number))) return;  // a call: the database's
    int64_t ms = 0;
    TTsqlDateError error;
    bool ok = false;
    if (t[from].Is(K::Number)) {
        const double days = std::strtod(U8(t[from].Text).c_str(), nullptr);
        ok = TryTsqlDayNumber(negative ? -days : days, type, ms, error);
    } else {
        String text = t[from].Text;
        if (!text.empty() && (text[0] == u'N' || text[0] == u'n')) text.erase(0, 1);
        text = text.substr(1, text.size() - 2);
        for (size_t q = text.find(u"''"); q != String::npos; q = text.find(u"''", q + 1)) text.erase(q, 1);
        ok = TryTsqlDateFromText(text, -1, type, ms, error);
    }
    // The date-time it is, as the server stores the default; one the server cannot convert fails
    // with the server's error when a row takes it.
    Toks with = ok ? Toks{{K::Text, u"'" + TsqlDateText(ms, type) + u"'"}}
                   : Lex(u"(" + String(TsqlFunctions::DateTimeColumn) + u"(" +
                         Join(Toks(t.begin() + At, t.begin() + last + 1)) + u", '" + Type + u"'))");
    t.erase(t.begin() + At, t.begin() + last + 1);
    t.insert(t.begin() + At, with.begin(), with.end());
    End = End - (last + 1 - At) + with.size();
}

// ---- values written into columns ------------------------------------------------------------

namespace {

// The type tsql_store converts a value written into a column of the declared type to, as the server's
// lower-case name ("varchar(40)", "decimal(8,2)"); empty where SQLite keeps what the server keeps: a
// text type without a length or of max (the database's unlimited texts), SQLite's own INTEGER, a
// time, and the types the embedded database takes as they come.
String StoredType(const String& Declared) {
    String type;
    for (Char c : Declared)
        if (c != u' ' && c != u'[' && c != u']' && c != u'"') type += c >= u'A' && c <= u'Z' ? Char(c + 32) : c;
    const size_t open = type.find(u'(');
    const String name = type.substr(0, open);
    static const char16_t* const sized[] = {u"varchar", u"nvarchar", u"char", u"nchar"};
    for (const char16_t* n : sized)
        if (name == n) return open == String::npos || type.find(u"max") != String::npos ? String() : type;
    static const char16_t* const kept[] = {u"tinyint", u"smallint", u"int",           u"bigint",     u"bit",
                                           u"decimal", u"numeric",  u"money",         u"smallmoney", u"float",
                                           u"real",    u"datetime", u"smalldatetime", u"date",       u"datetime2"};
    for (const char16_t* n : kept)
        if (name == n) return type;
    return String();
}

// A literal that a column of Type keeps as it is written: an integer in the range of an integer type,
// a text no longer than a varchar's or nvarchar's length.
bool KeptAsWritten(const TSqlToken& Literal, const String& Type) {
    const size_t open = Type.find(u'(');
    const String name = Type.substr(0, open);
    if (Literal.Is(K::Number)) {
        int64_t n = 0;
        if (!TryStrToInt64(Literal.Text, n)) return false;
        return (name == u"int" && n <= INT32_MAX) || (name == u"smallint" && n <= INT16_MAX) ||
               (name == u"tinyint" && n <= 255) || name == u"bigint";
    }
    if (Literal.Is(K::Text) && (name == u"varchar" || name == u"nvarchar") && open != String::npos) {
        size_t chars = 0;  // the characters between the quotes, a doubled quote one
        for (size_t i = 1; i + 1 < Literal.Text.size(); ++i, ++chars)
            if (Literal.Text[i] == u'\'') ++i;
        const int length = StrToIntDef(Type.substr(open + 1, Type.size() - open - 2), 0);
        return chars <= static_cast<size_t>(length);
    }
    return false;
}

// Expr written into a column of Type (StoredType); NULL, DEFAULT and a literal the column keeps as
// written stay as they are.
Toks Stored(const Toks& Expr, const String& Type) {
    if (Expr.size() == 1 && (Expr[0].IsWord(u"NULL") || Expr[0].IsWord(u"DEFAULT") || KeptAsWritten(Expr[0], Type)))
        return Expr;
    return Call(TsqlFunctions::Store, {Expr, {TSqlToken{K::Text, u"'" + Type + u"'"}}, Lex(u"''")});
}

const String& TargetOf(const std::vector<TTsqlColumn>& Table, const TSqlToken& Column) {
    static const String none;
    const String name = Unbracket(Column);
    for (const auto& c : Table)
        if (SameText(c.Name, name)) return c.Type;
    return none;
}

// The comma-separated parts of t[Begin, End) outside parentheses, as [first, end) ranges.
std::vector<std::pair<size_t, size_t>> Parts(const Toks& t, size_t Begin, size_t End) {
    std::vector<std::pair<size_t, size_t>> parts;
    int depth = 0;
    size_t from = Begin;
    for (size_t i = Begin; i < End; ++i) {
        if (IsOpen(t[i])) ++depth;
        if (IsClose(t[i])) --depth;
        if (depth == 0 && t[i].IsSymbol(u",")) {
            parts.emplace_back(from, i);
            from = i + 1;
        }
    }
    if (End > from) parts.emplace_back(from, End);
    return parts;
}

// A part of a statement and the type (StoredType) of the column its value is written into.
struct TTarget {
    std::pair<size_t, size_t> Range;
    String Type;
};

// t with the value of each part converted for its column (a part of a column that needs nothing
// stays as it is); the parts in order and apart, so that the statement is written once from the left.
Toks WithConverted(const Toks& t, const std::vector<TTarget>& Parts) {
    Toks out;
    out.reserve(t.size() + 8 * Parts.size());
    size_t at = 0;
    for (const TTarget& p : Parts) {
        if (p.Type.empty() || p.Range.second <= p.Range.first) continue;
        out.insert(out.end(), t.begin() + at, t.begin() + p.Range.first);
        Append(out, Stored(Toks(t.begin() + p.Range.first, t.begin() + p.Range.second), p.Type));
        at = p.Range.second;
    }
    out.insert(out.end(), t.begin() + at, t.end());
    return out;
}

// VALUES (...), (...) from t[From]: each row's values by position. A row of another length is left
// for the database to refuse.
void ConvertValues(Toks& t, size_t From, const std::vector<String>& Targets) {
    const std::vector<size_t> partner = Partners(t);
    std::vector<size_t> rows;
    for (size_t i = From; i < t.size() && IsOpen(t[i]);) {
        rows.push_back(i);
        i = Closing(partner, i) + 1;
        if (i < t.size() && t[i].IsSymbol(u",")) ++i;
    }
    std::vector<TTarget> parts;
    for (const size_t row : rows) {
        const auto values = Parts(t, row + 1, partner[row]);
        if (values.size() != Targets.size()) continue;
        for (size_t k = 0; k < values.size(); ++k) parts.push_back({values[k], Targets[k]});
    }
    if (!parts.empty()) t = WithConverted(t, parts);
}

// INSERT ... SELECT: the rows selected become a common table expression whose columns are
// converted by position, whatever the SELECT is made of (*, UNION ...).
void ConvertSelected(Toks& t, size_t From, const std::vector<String>& Targets) {
    const Toks source(t.begin() + From, t.end());
    Toks names, select = Lex(u"SELECT");
    for (size_t k = 0; k < Targets.size(); ++k) {
        const String name = u"c" + IntToStr(static_cast<int>(k + 1));
        if (k) {
            names.push_back({K::Symbol, u","});
            select.push_back({K::Symbol, u","});
        }
        names.push_back({K::Word, name});
        Append(select, Targets[k].empty() ? Lex(name) : Stored(Lex(name), Targets[k]));
    }
    Toks with = Lex(u"WITH tsql_source (");
    Append(with, names);
    Append(with, Lex(u") AS ("));
    Append(with, source);
    with.push_back({K::Symbol, u")"});
    Append(with, select);
    Append(with, Lex(u"FROM tsql_source"));
    t.erase(t.begin() + From, t.end());
    Append(t, with);
}

// INSERT at t[At].
void ConvertInsert(Toks& t, size_t At, const TTsqlTableColumns& Columns) {
    size_t name = At + 1;
    if (name < t.size() && t[name].IsWord(u"INTO")) ++name;
    if (name + 1 >= t.size() || !IsNameToken(t[name]) || t[name + 1].IsSymbol(u".")) return;
    const std::vector<TTsqlColumn>& table = Columns(Unbracket(t[name]));
    if (table.empty()) return;
    std::vector<String> targets;
    size_t body = name + 1;
    if (IsOpen(t[body]) && body + 1 < t.size() && !t[body + 1].IsWord(u"SELECT")) {
        const size_t close = Matching(t, body);
        for (const auto& [first, end] : Parts(t, body + 1, close)) {
            if (end != first + 1 || !IsNameToken(t[first])) return;
            targets.push_back(StoredType(TargetOf(table, t[first])));
        }
        body = close + 1;
    } else {
        for (const auto& c : table) targets.push_back(StoredType(c.Type));
    }
    if (std::all_of(targets.begin(), targets.end(), [](const String& x) { return x.empty(); }) || body >= t.size())
        return;
    if (t[body].IsWord(u"VALUES")) ConvertValues(t, body + 1, targets);
    else if (t[body].IsWord(u"SELECT") || (IsOpen(t[body]) && body + 1 < t.size() && t[body + 1].IsWord(u"SELECT")))
        ConvertSelected(t, body, targets);
}

// UPDATE T SET a = x, T.b = y [FROM ...] [WHERE ...] at t[At].
void ConvertUpdate(Toks& t, size_t At, const TTsqlTableColumns& Columns) {
    if (At + 4 > t.size() || !IsNameToken(t[At + 1]) || !t[At + 2].IsWord(u"SET")) return;
    const std::vector<TTsqlColumn>& table = Columns(Unbracket(t[At + 1]));
    if (table.empty()) return;
    size_t end = At + 3;
    for (int depth = 0; end < t.size(); ++end) {
        if (IsOpen(t[end])) ++depth;
        if (IsClose(t[end])) --depth;
        if (depth == 0 && (t[end].IsWord(u"FROM") || t[end].IsWord(u"WHERE") || t[end].IsWord(u"ORDER") ||
                           t[end].IsWord(u"LIMIT") || t[end].IsWord(u"RETURNING")))
            break;
    }
    std::vector<TTarget> values;
    for (const auto& [first, last] : Parts(t, At + 3, end)) {
        size_t eq = first;
        while (eq < last && !t[eq].IsSymbol(u"=")) ++eq;
        if (eq == first || eq + 1 >= last) continue;
        values.push_back({{eq + 1, last}, StoredType(TargetOf(table, t[eq - 1]))});
    }
    if (!values.empty()) t = WithConverted(t, values);
}

bool IsConstraintStart(const TSqlToken& t) {
    return t.IsWord(u"CONSTRAINT") || t.IsWord(u"PRIMARY") || t.IsWord(u"UNIQUE") || t.IsWord(u"FOREIGN") ||
           t.IsWord(u"CHECK") || t.IsWord(u"INDEX") || t.IsWord(u"KEY");
}

// The column definitions "name type ..." among the parts t[Begin, End).
std::vector<TTsqlColumn> ColumnDefinitions(const Toks& t, size_t Begin, size_t End) {
    std::vector<TTsqlColumn> columns;
    for (const auto& [first, end] : Parts(t, Begin, End)) {
        size_t at = first;
        if (at < end && t[at].IsWord(u"COLUMN")) ++at;
        if (at + 1 >= end || !IsNameToken(t[at]) || IsConstraintStart(t[at]) || !IsNameToken(t[at + 1])) continue;
        // The type with its length, precision and scale: "varchar(40)", "decimal(8,2)".
        String type = Unbracket(t[at + 1]);
        if (at + 2 < end && IsOpen(t[at + 2]))
            for (size_t k = at + 2, close = Matching(t, at + 2); k <= close && k < end; ++k) type += t[k].Text;
        columns.push_back({Unbracket(t[at]), type});
    }
    return columns;
}

}  // namespace

void RewriteColumnTargets(Toks& t, const TTsqlTableColumns& Columns) {
    // WITH ... INSERT: the statement after its common table expressions.
    size_t at = 0;
    for (int depth = 0; at < t.size() && t[0].IsWord(u"WITH"); ++at) {
        if (IsOpen(t[at])) ++depth;
        if (IsClose(t[at])) --depth;
        if (depth == 0 &&
            (t[at].IsWord(u"INSERT") || t[at].IsWord(u"UPDATE") || t[at].IsWord(u"SELECT") || t[at].IsWord(u"DELETE")))
            break;
    }
    if (at >= t.size()) return;
    if (t[at].IsWord(u"INSERT")) ConvertInsert(t, at, Columns);
    else if (t[at].IsWord(u"UPDATE")) ConvertUpdate(t, at, Columns);
}

bool DefinedColumns(const Toks& t, String& Table, std::vector<TTsqlColumn>& Columns, bool& Adds) {
    if (t.size() < 3 || !t[1].IsWord(u"TABLE")) return false;
    size_t name = 2;
    if (name + 2 < t.size() && t[name].IsWord(u"IF")) name += t[name + 1].IsWord(u"NOT") ? 3 : 2;  // IF [NOT] EXISTS
    if (name >= t.size() || !IsNameToken(t[name])) return false;
    Table = Unbracket(t[name]);
    Columns.clear();
    Adds = false;
    if (t[0].IsWord(u"DROP")) return true;  // a table dropped has no columns the batch knows
    if (t[0].IsWord(u"CREATE")) {
        if (name + 1 >= t.size() || !IsOpen(t[name + 1])) return false;
        Columns = ColumnDefinitions(t, name + 2, Matching(t, name + 1));
        return true;
    }
    if (t[0].IsWord(u"ALTER") && name + 1 < t.size() && t[name + 1].IsWord(u"ADD")) {
        Columns = ColumnDefinitions(t, name + 2, t.size());
        Adds = true;
        return !Columns.empty();
    }
    return false;
}

}  // namespace TsqlRewrite
