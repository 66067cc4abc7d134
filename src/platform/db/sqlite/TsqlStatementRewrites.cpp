// The rewrites of whole T-SQL statements for the embedded database (see TsqlRewrites.h):
// parameters, the dbo schema, table hints, query options, TOP, DELETE without FROM, the collation of
// new tables; and the table that runs every rewrite of a statement in order.
#include "platform/db/sqlite/TsqlRewrites.h"
#include "platform/db/sqlite/tsql/TsqlTypedReading.h"

#include <algorithm>
#include <map>

namespace TsqlRewrite {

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

// The embedded database has one schema: "dbo." before a name goes. A name in another database
// ("master..sysprocesses", "msdb.dbo.x") cannot be served.
void RewriteSchemaPrefix(Toks& t) {
    // Written from the left: the token before t[i] is the last one written.
    Toks out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (i + 1 < t.size() && IsNameToken(t[i]) && t[i + 1].IsSymbol(u".") &&
            !(!out.empty() && out.back().IsSymbol(u"."))) {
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
                throw ETsqlUnsupported(u"The embedded database has no object " + Unbracket(t[i]) + u".." +
                                       Unbracket(t[i + 4]) + u" (objects of other databases are not available).");
            if (SameText(Unbracket(t[i]), u"dbo") && i + 2 < t.size() && IsNameToken(t[i + 2])) {
                ++i;  // "dbo" and "." go
                continue;
            }
        }
        out.push_back(std::move(t[i]));
    }
    t = std::move(out);
}

namespace {
bool IsTableHint(const TSqlToken& t) {
    static const char16_t* const hints[] = {u"NOLOCK",        u"ROWLOCK",         u"UPDLOCK", u"READPAST",
                                            u"READCOMMITTED", u"READUNCOMMITTED", u"HOLDLOCK"};
    for (const char16_t* h : hints)
        if (t.IsWord(h)) return true;
    return false;
}

}  // namespace

// Table hints steer SQL Server's locks. Readers never wait in the embedded database's log mode and
// writers lock the whole file, so every hint the library writes is served by the file lock.
void RewriteTableHints(Toks& t) {
    const std::vector<size_t> partner = Partners(t);
    // Written from the left: the token before t[i] is the last one written.
    Toks out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const bool withForm = i + 1 < t.size() && t[i].IsWord(u"WITH") && IsOpen(t[i + 1]);
        const bool bareForm = IsOpen(t[i]) && !out.empty() && IsNameToken(out.back()) && i + 2 < t.size() &&
                              IsTableHint(t[i + 1]) && IsClose(t[i + 2]);
        if (withForm || bareForm) {
            const size_t open = withForm ? i + 1 : i;
            const size_t close = Closing(partner, open);
            for (size_t j = open + 1; j < close; ++j) {
                if (t[j].IsSymbol(u",")) continue;
                if (!IsTableHint(t[j])) Unsupported(u"the table hint " + t[j].Text);
            }
            i = close;
            continue;
        }
        out.push_back(std::move(t[i]));
    }
    t = std::move(out);
}

std::vector<String> UpdateLockTables(const Toks& t) {
    std::vector<String> tables;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        const bool withForm = t[i].IsWord(u"WITH") && IsOpen(t[i + 1]);
        const bool bareForm =
            IsOpen(t[i]) && IsNameToken(t[i - 1]) && i + 2 < t.size() && IsTableHint(t[i + 1]) && IsClose(t[i + 2]);
        if (!withForm && !bareForm) continue;
        const size_t open = withForm ? i + 1 : i;
        const size_t close = Matching(t, open);
        bool updLock = false;
        for (size_t j = open + 1; j < close; ++j) updLock = updLock || t[j].IsWord(u"UPDLOCK");
        size_t name = i - 1;
        if (!updLock || !IsNameToken(t[name]) || IsKeyword(t[name])) continue;
        // "T AS a WITH (...)" and "T a WITH (...)": the hint follows the alias.
        if (name >= 2 && t[name - 1].IsWord(u"AS")) name -= 2;
        else if (name >= 1 && IsNameToken(t[name - 1]) && !IsKeyword(t[name - 1])) name -= 1;
        tables.push_back(Unbracket(t[name]));
    }
    return tables;
}

// OPTION (FAST n) only tunes the plan of SQL Server; OPTION (MAXRECURSION n) is left for the typed
// reading, which limits the recursion by it.
void RewriteOptionClause(Toks& t) {
    const std::vector<size_t> partner = Partners(t);
    Toks out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (i + 1 < t.size() && t[i].IsWord(u"OPTION") && IsOpen(t[i + 1])) {
            Toks kept;
            for (const auto& [first, end] : ArgRanges(t, partner, i + 1)) {
                const bool number = end - first == 2 && t[first + 1].Is(K::Number);
                if (number && t[first].IsWord(u"MAXRECURSION")) kept = Toks(t.begin() + first, t.begin() + end);
                else if (!number || !t[first].IsWord(u"FAST"))
                    Unsupported(u"the query option " + Join(Toks(t.begin() + first, t.begin() + end)));
            }
            if (!kept.empty()) {
                out.insert(out.end(), {t[i], t[i + 1]});
                Append(out, kept);
                out.push_back(t[Closing(partner, i + 1)]);
            }
            i = Closing(partner, i + 1);
            continue;
        }
        out.push_back(std::move(t[i]));
    }
    t = std::move(out);
}

// ---- TOP -------------------------------------------------------------------------------------

namespace {

bool IsSetOperator(const TSqlToken& t) { return t.IsWord(u"UNION") || t.IsWord(u"EXCEPT") || t.IsWord(u"INTERSECT"); }

[[noreturn]] void JoinedTop(const TSqlToken& Operator) {
    Unsupported(u"TOP in a SELECT joined by " + UpperCase(Operator.Text));
}

// The tokens of a statement as a list, so that a LIMIT is moved to the end of its SELECT at the cost
// of its own length, not of the statement's.
class TTokenList {
public:
    static constexpr size_t None = NoPartner;

    explicit TTokenList(Toks& T)
        : tokens(std::move(T)), next(tokens.size()), prev(tokens.size()), gone(tokens.size(), false) {
        for (size_t i = 0; i < tokens.size(); ++i) {
            next[i] = i + 1 < tokens.size() ? i + 1 : None;
            prev[i] = i > 0 ? i - 1 : None;
        }
        head = tokens.empty() ? None : 0;
        tail = tokens.empty() ? None : tokens.size() - 1;
    }

    size_t head, tail;
    Toks tokens;
    std::vector<size_t> next, prev;
    std::vector<bool> gone;  // taken out of the list

    const TSqlToken* At(size_t i) const { return i == None ? nullptr : &tokens[i]; }
    size_t After(size_t i) const { return i == None ? None : next[i]; }
    size_t Before(size_t i) const { return i == None ? None : prev[i]; }

    // The ")" that closes the "(" at Open.
    size_t Matching(size_t Open) const {
        int depth = 0;
        for (size_t i = Open; i != None; i = next[i]) {
            if (IsOpen(tokens[i])) ++depth;
            else if (IsClose(tokens[i]) && --depth == 0) return i;
        }
        Unsupported(u"an unclosed parenthesis");
    }

    // Token put before At (at the end for None).
    void Insert(size_t At, TSqlToken Token) {
        const size_t i = tokens.size();
        tokens.push_back(std::move(Token));
        const size_t before = At == None ? tail : prev[At];
        next.push_back(At);
        prev.push_back(before);
        gone.push_back(false);
        (before == None ? head : next[before]) = i;
        (At == None ? tail : prev[At]) = i;
    }

    bool Gone(size_t i) const { return i != None && gone[i]; }

    // Takes the tokens First ... Last out of the list.
    void Unlink(size_t First, size_t Last) {
        const size_t before = prev[First], after = next[Last];
        for (size_t i = First; i != after; i = next[i]) gone[i] = true;
        (before == None ? head : next[before]) = after;
        (after == None ? tail : prev[after]) = before;
    }

    Toks Written() {
        Toks out;
        for (size_t i = head; i != None; i = next[i]) out.push_back(std::move(tokens[i]));
        return out;
    }
};

}  // namespace

// SELECT TOP n becomes LIMIT n at the end of that SELECT (its closing parenthesis or the end), TOP by
// TOP: each LIMIT is put into the tokens that the TOPs before it left, which a later TOP reads (a count
// may hold a TOP, or a word that a TOP after it reads as a clause).
void RewriteTop(Toks& t) {
    if (std::none_of(t.begin(), t.end(), [](const TSqlToken& x) { return x.IsWord(u"TOP"); })) return;
    TTokenList list(t);
    constexpr size_t none = TTokenList::None, unknown = none - 1;
    // The end of the SELECT of a token that a scan met outside its parentheses, by token, and how
    // deep in parentheses that a statement leaves open the end lies from there.
    std::vector<size_t> levelEnd, scanned;
    std::vector<int> levelDepth;
    std::map<size_t, TSqlToken> joinedAt;  // the first UNION ... put before an end, by that end
    for (size_t i = list.head; i != none;) {
        if (!list.tokens[i].IsWord(u"TOP")) {
            i = list.next[i];
            continue;
        }
        const TSqlToken* before = list.At(list.Before(i));
        if (before && (before->IsWord(u"DISTINCT") || before->IsWord(u"ALL")))
            before = list.At(list.Before(list.Before(i)));
        if (!before || !before->IsWord(u"SELECT")) Unsupported(u"TOP outside a SELECT");
        const size_t first = list.next[i];
        const TSqlToken* count = list.At(first);
        size_t last;
        if (count && IsOpen(*count)) last = list.Matching(first);
        else if (count && (count->Is(K::Number) || count->Is(K::Param) || count->Is(K::Word))) last = first;
        else Unsupported(u"TOP without a count");
        const size_t countEnd = list.next[last];
        if (const TSqlToken* after = list.At(countEnd); after && (after->IsWord(u"PERCENT") || after->IsWord(u"WITH")))
            Unsupported(u"TOP ... " + UpperCase(after->Text));
        // The end of this TOP's SELECT: its ")" or the end. A token that an earlier scan met outside
        // any parenthesis of its own has the same end; what was put before that end since then is
        // balanced, so only a UNION, EXCEPT or INTERSECT outside its parentheses there still counts,
        // and only where the end lies outside any parenthesis from the token on.
        int depth = 0;
        size_t end = countEnd;
        scanned.clear();
        for (; end != none; end = list.next[end]) {
            if (depth == 0 && end < levelEnd.size() && levelEnd[end] != unknown && !list.Gone(levelEnd[end])) {
                const bool outside = levelDepth[end] == 0;
                end = levelEnd[end];
                if (const auto joined = joinedAt.find(end); outside && joined != joinedAt.end())
                    JoinedTop(joined->second);
                break;
            }
            const TSqlToken& e = list.tokens[end];
            if (IsOpen(e)) ++depth;
            if (IsClose(e) && --depth < 0) break;
            if (depth == 0 && IsSetOperator(e)) JoinedTop(e);
            if (depth == 0 && !IsOpen(e) && !IsClose(e)) scanned.push_back(end);
        }
        levelEnd.resize(list.tokens.size(), unknown);
        levelDepth.resize(list.tokens.size(), 0);
        for (size_t k : scanned) {
            levelEnd[k] = end;
            levelDepth[k] = end == none ? depth : 0;
        }
        Toks limit{{K::Word, u"LIMIT"}};
        for (size_t c = first; c != countEnd; c = list.next[c]) limit.push_back(list.tokens[c]);
        int inside = 0;
        for (const auto& tok : limit) {
            if (IsOpen(tok)) ++inside;
            if (IsClose(tok)) --inside;
            if (inside == 0 && IsSetOperator(tok)) joinedAt.emplace(end, tok);
        }
        for (auto& tok : limit) list.Insert(end, std::move(tok));
        const size_t resume = list.prev[i];
        list.Unlink(i, last);
        i = resume == none ? list.head : list.next[resume];
    }
    t = list.Written();
}

// DELETE T means DELETE FROM T.
void RewriteDeleteWithoutFrom(Toks& t) {
    if (t.size() >= 2 && t[0].IsWord(u"DELETE") && !t[1].IsWord(u"FROM")) {
        if (t[1].IsWord(u"TOP")) Unsupported(u"DELETE TOP");
        t.insert(t.begin() + 1, {K::Word, u"FROM"});
    }
    if (t.size() >= 2 && t[0].IsWord(u"UPDATE") && t[1].IsWord(u"TOP")) Unsupported(u"UPDATE TOP");
}

// ---- UPDATE ... FROM and DELETE ... FROM ------------------------------------------------------

namespace {

bool IsWordIn(const TSqlToken& t, std::initializer_list<const char16_t*> Words) {
    for (const char16_t* w : Words)
        if (t.IsWord(w)) return true;
    return false;
}

// A word that joins two items of a FROM list or begins a join ("," too).
bool StartsJoin(const TSqlToken& t) {
    return t.IsSymbol(u",") || IsWordIn(t, {u"JOIN", u"INNER", u"LEFT", u"RIGHT", u"FULL", u"CROSS"});
}

// One item of a FROM list: its join words t[Join, Begin) (none for the first), the table or
// parenthesised source t[Begin, End) with its alias, and its ON condition t[On, OnEnd) (On is
// OnEnd without one).
struct TFromItem {
    size_t Join, Begin, End, On, OnEnd;
    String Table;    // the table's name; empty for a parenthesised source
    String Exposed;  // the alias, else the table's name
};

// The items of the FROM list t[From + 1, End) read at its own level (Partner: Partners(t)).
std::vector<TFromItem> FromItems(const Toks& t, const std::vector<size_t>& Partner, size_t From, size_t End) {
    std::vector<TFromItem> items;
    size_t i = From + 1;
    while (i < End) {
        TFromItem item{i, i, i, i, i, {}, {}};
        while (i < End && (StartsJoin(t[i]) || t[i].IsWord(u"OUTER"))) ++i;
        item.Begin = i;
        if (i < End && IsOpen(t[i])) {
            i = Closing(Partner, i) + 1;
        } else if (i < End && IsNameToken(t[i])) {
            item.Table = item.Exposed = Unbracket(t[i++]);
        }
        if (i < End && t[i].IsWord(u"AS")) ++i;
        if (i < End && IsNameToken(t[i]) && !IsKeyword(t[i]) && !StartsJoin(t[i]) && !t[i].IsWord(u"OUTER"))
            item.Exposed = Unbracket(t[i++]);
        item.End = i;
        if (i < End && t[i].IsWord(u"ON")) {
            ++i;
            while (i < End && !StartsJoin(t[i])) i = IsOpen(t[i]) ? Closing(Partner, i) + 1 : i + 1;
            item.On = item.End + 1;
        } else {
            item.On = i;
        }
        item.OnEnd = i;
        if (item.Begin == item.End) Unsupported(u"a FROM list of this form in UPDATE or DELETE");
        items.push_back(item);
    }
    return items;
}

// The first word Word at the statement's own level from t[From], else End.
size_t TopLevelWord(const Toks& t, const std::vector<size_t>& Partner, size_t From, size_t End, StringView Word) {
    for (size_t i = From; i < End; i = IsOpen(t[i]) ? Closing(Partner, i) + 1 : i + 1)
        if (t[i].IsWord(Word)) return i;
    return End;
}

// The item of a FROM list that an UPDATE or DELETE names as its target: by its alias, or a table
// named so without one; none (items.size()) when the target is not in the list.
size_t TargetItem(const std::vector<TFromItem>& Items, const String& Target) {
    for (size_t k = 0; k < Items.size(); ++k)
        if (SameText(Items[k].Exposed, Target) && !Items[k].Table.empty()) return k;
    return Items.size();
}

void AppendRange(Toks& Out, const Toks& t, size_t Begin, size_t End) {
    Out.insert(Out.end(), t.begin() + Begin, t.begin() + End);
}

}  // namespace

// UPDATE T SET ... FROM T JOIN U ON c (or UPDATE A ... FROM T A JOIN U ...) names its target again in
// FROM, which SQLite's UPDATE ... FROM refuses: the target's item leaves the FROM list and its join
// condition goes to WHERE, the target taking the item's alias, so that each row of T is the one the
// server updates with the same values. A target whose rows an outer join keeps unmatched cannot be
// written so and is refused. The columns of SET lose their qualifier (SET A.Amount = ...).
void RewriteUpdateFrom(Toks& t) {
    if (t.size() < 4 || !t[0].IsWord(u"UPDATE")) return;
    const std::vector<size_t> partner = Partners(t);
    const size_t end = t.back().IsSymbol(u";") ? t.size() - 1 : t.size();
    const size_t set = TopLevelWord(t, partner, 1, end, u"SET");
    const size_t from = TopLevelWord(t, partner, set, end, u"FROM");
    // SET X.Column = ...: the column alone.
    for (size_t i = set + 1; i + 3 < from; i = IsOpen(t[i]) ? Closing(partner, i) + 1 : i + 1)
        if ((i == set + 1 || t[i - 1].IsSymbol(u",")) && IsNameToken(t[i]) && t[i + 1].IsSymbol(u".") &&
            IsNameToken(t[i + 2]) && t[i + 3].IsSymbol(u"=")) {
            t.erase(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i + 2));
            return RewriteUpdateFrom(t);  // the places moved: read again (a SET list is short)
        }
    if (from == end || set != 2) return;
    const size_t where = TopLevelWord(t, partner, from, end, u"WHERE");
    const std::vector<TFromItem> items = FromItems(t, partner, from, where);
    const size_t k = TargetItem(items, Unbracket(t[1]));
    if (k == items.size()) return;  // joined with the target as SQLite does
    for (size_t j = 0; j < items.size(); ++j) {
        const bool right = IsWordIn(t[items[j].Join], {u"RIGHT", u"FULL"});
        // The first item is all that a LEFT JOIN after it keeps unmatched.
        if (right || (k == 0 && j == 1 && t[items[j].Join].IsWord(u"LEFT")))
            Unsupported(u"UPDATE ... FROM with its target outer-joined");
    }
    // The item leaves with its join words, or (the first) with the next one's; their ON goes to WHERE.
    const TFromItem& target = items[k];
    const bool first = k == 0;
    const size_t cutBegin = first ? target.Begin : target.Join;
    const size_t cutEnd = first ? (items.size() > 1 ? items[1].Begin : target.OnEnd) : target.OnEnd;
    std::vector<std::pair<size_t, size_t>> moved;
    if (target.On < target.OnEnd) moved.push_back({target.On, target.OnEnd});
    if (first && items.size() > 1 && items[1].On < items[1].OnEnd) moved.push_back({items[1].On, items[1].OnEnd});
    Toks out = Lex(u"UPDATE");
    out.push_back({K::Word, target.Table});
    if (!SameText(target.Exposed, target.Table)) {
        out.push_back({K::Word, u"AS"});
        out.push_back(t[target.End - 1]);
    }
    AppendRange(out, t, set, items.size() == 1 ? from : cutBegin);
    if (first && items.size() > 1) {
        AppendRange(out, t, items[1].Begin, items[1].End);  // the next item without its join words and ON
        AppendRange(out, t, items[1].OnEnd, where);
    } else {
        AppendRange(out, t, cutEnd, where);
    }
    if (!moved.empty() || where < end) out.push_back({K::Word, u"WHERE"});
    for (size_t m = 0; m < moved.size(); ++m) {
        if (m > 0) out.push_back({K::Word, u"AND"});
        out.push_back({K::Symbol, u"("});
        AppendRange(out, t, moved[m].first, moved[m].second);
        out.push_back({K::Symbol, u")"});
    }
    if (where < end) {
        if (!moved.empty()) out.push_back({K::Word, u"AND"});
        out.push_back({K::Symbol, u"("});
        AppendRange(out, t, where + 1, end);
        out.push_back({K::Symbol, u")"});
    }
    t = std::move(out);
}

// DELETE T FROM T JOIN U ON c (also DELETE A FROM T A JOIN ..., and DELETE FROM T FROM ...): the rows
// of the target that the FROM list and WHERE find go, by their rowid. A target not in the list is
// joined with it, as the server does.
void RewriteDeleteFrom(Toks& t) {
    if (t.size() < 5 || !t[0].IsWord(u"DELETE") || !t[1].IsWord(u"FROM") || !IsNameToken(t[2])) return;
    const std::vector<size_t> partner = Partners(t);
    const size_t end = t.back().IsSymbol(u";") ? t.size() - 1 : t.size();
    if (!t[3].IsWord(u"FROM")) return;
    const size_t where = TopLevelWord(t, partner, 3, end, u"WHERE");
    const std::vector<TFromItem> items = FromItems(t, partner, 3, where);
    const size_t k = TargetItem(items, Unbracket(t[2]));
    Toks out = Lex(u"DELETE FROM");
    const TSqlToken exposed = k < items.size() ? t[items[k].End - 1] : t[2];
    out.push_back(k < items.size() ? TSqlToken{K::Word, items[k].Table} : t[2]);
    Append(out, Lex(u"WHERE rowid IN (SELECT"));
    out.push_back(exposed);
    Append(out, Lex(u". rowid FROM"));
    if (k == items.size()) {
        out.push_back(t[2]);
        out.push_back({K::Symbol, u","});
    }
    AppendRange(out, t, 4, end);
    out.push_back({K::Symbol, u")"});
    t = std::move(out);
}

// Text columns of a new table, and a new text column of a table, compare as on SQL Server (letter
// case and trailing blanks ignored): varchar, char and text by TSQL, the national texts by TSQL_N,
// whose orders differ. Written once from the left: the token before t[i] is the last one written, the
// collation of a type waits for the token after the type.
void RewriteTextCollation(Toks& t) {
    const bool create = t.size() >= 2 && t[0].IsWord(u"CREATE") && t[1].IsWord(u"TABLE");
    size_t add = 0;
    if (t.size() >= 2 && t[0].IsWord(u"ALTER") && t[1].IsWord(u"TABLE"))
        while (add < t.size() && !t[add].IsWord(u"ADD")) ++add;
    if (!create && (add == 0 || add + 2 >= t.size())) return;
    static const char16_t* const textTypes[] = {u"varchar", u"nvarchar", u"char",   u"nchar",
                                                u"text",    u"ntext",    u"sysname"};
    const std::vector<size_t> partner = Partners(t);
    static const char16_t* const nationalTypes[] = {u"nvarchar", u"nchar", u"ntext", u"sysname"};
    std::vector<const char16_t*> collated(t.size() + 1, nullptr);
    Toks out;
    out.reserve(t.size());
    int depth = 0;
    bool done = false;
    const size_t from = create ? 2 : add + 2;
    for (size_t i = 0; i <= t.size(); ++i) {
        if (collated[i]) Append(out, {{K::Word, u"COLLATE"}, {K::Word, collated[i]}});
        if (i == t.size()) break;
        if (i < from || done) {
            out.push_back(std::move(t[i]));
            continue;
        }
        if (IsOpen(t[i])) ++depth;
        if (IsClose(t[i])) --depth;
        const bool typed = depth == (create ? 1 : 0) && t[i].Is(K::Word) && !out.empty() && IsNameToken(out.back());
        if (typed && !create && i != add + 2) done = true;  // only the type right after the new column's name
        if (typed && !done) {
            bool isText = false, national = false;
            for (auto* n : textTypes)
                if (t[i].IsWord(n)) isText = true;
            for (auto* n : nationalTypes)
                if (t[i].IsWord(n)) national = true;
            const char16_t* collation = national ? TsqlNationalCollation : TsqlCollation;
            size_t after = i + 1;
            if (isText && after < t.size() && IsOpen(t[after])) after = Closing(partner, after) + 1;
            const bool named = after < t.size() && t[after].IsWord(u"COLLATE");
            if (isText && !named) collated[after] = collation;
            // The server's case-insensitive collation named on a national column: its national order.
            if (national && named && after + 1 < t.size() && t[after + 1].IsWord(TsqlCollation))
                t[after + 1] = {K::Word, TsqlNationalCollation};
        }
        out.push_back(std::move(t[i]));
    }
    t = std::move(out);
}

namespace {

// The select list of the SELECT at t[Select]; Close(i) is the ")" of the "(" at t[i], the last
// token when none closes it.
template <class TClose> std::vector<std::pair<size_t, size_t>> SelectList(const Toks& t, size_t Select, TClose Close) {
    static const char16_t* const ends[] = {u"FROM",  u"INTO",   u"WHERE",     u"GROUP", u"ORDER", u"HAVING",
                                           u"UNION", u"EXCEPT", u"INTERSECT", u"LIMIT", u"OPTION"};
    std::vector<std::pair<size_t, size_t>> items;
    size_t i = Select + 1;
    if (i < t.size() && (t[i].IsWord(u"DISTINCT") || t[i].IsWord(u"ALL"))) ++i;
    size_t begin = i;
    int cases = 0;
    for (; i < t.size(); ++i) {
        if (IsOpen(t[i])) {
            i = Close(i);
            continue;
        }
        if (IsClose(t[i])) break;
        if (t[i].IsWord(u"CASE")) ++cases;
        if (t[i].IsWord(u"END") && cases > 0) --cases;
        if (cases > 0) continue;
        if (t[i].IsSymbol(u";")) break;
        bool end = false;
        for (auto* w : ends) end = end || t[i].IsWord(w);
        if (end) break;
        if (t[i].IsSymbol(u",")) {
            items.emplace_back(begin, i);
            begin = i + 1;
        }
    }
    if (i > begin) items.emplace_back(begin, i);
    return items;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> SelectItems(const Toks& t, size_t Select) {
    return SelectList(t, Select, [&](size_t Open) {
        int depth = 0;
        for (size_t j = Open; j < t.size(); ++j) {
            if (IsOpen(t[j])) ++depth;
            if (IsClose(t[j]) && --depth == 0) return j;
        }
        return t.size() - 1;
    });
}

std::vector<std::pair<size_t, size_t>> SelectItems(const Toks& t, const std::vector<size_t>& Partner, size_t Select) {
    return SelectList(t, Select,
                      [&](size_t Open) { return Partner[Open] == NoPartner ? t.size() - 1 : Partner[Open]; });
}

namespace {

// The item t[Begin, End) as 'Alias' = expression (also [Alias] = or Alias =): the alias as a quoted
// name; false for any other item.
bool AssignedAlias(const Toks& t, size_t Begin, size_t End, String& Quoted) {
    if (End - Begin < 3 || !t[Begin + 1].IsSymbol(u"=")) return false;
    const TSqlToken& name = t[Begin];
    String alias;
    if (name.Is(K::Text)) {
        for (size_t c = 1; c + 1 < name.Text.size(); ++c) {
            alias += name.Text[c];
            if (name.Text[c] == u'\'' && name.Text[c + 1] == u'\'') ++c;
        }
    } else if ((name.Is(K::BracketName) || name.Is(K::QuotedName) || name.Is(K::Word)) && !IsKeyword(name) &&
               name.Text[0] != u'@') {
        alias = Unbracket(name);
    } else {
        return false;
    }
    Quoted = u"\"";
    for (Char c : alias) Quoted += c == u'"' ? String(u"\"\"") : String(1, c);
    Quoted += u'"';
    return true;
}

// SELECT by SELECT, each edit made in the tokens the ones before it left: for a statement with a
// SELECT among the columns of another one outside parentheses, whose columns it shares.
void RewriteAliasAssignmentInPlace(Toks& t) {
    for (size_t s = 0; s < t.size(); ++s) {
        if (!t[s].IsWord(u"SELECT")) continue;
        auto items = SelectItems(t, s);
        // From the last item, so that the positions of the ones before stay valid.
        for (size_t k = items.size(); k-- > 0;) {
            const auto [begin, end] = items[k];
            String quoted;
            if (!AssignedAlias(t, begin, end, quoted)) continue;
            t.insert(t.begin() + end, {{K::Word, u"AS"}, {K::QuotedName, quoted}});
            t.erase(t.begin() + begin, t.begin() + begin + 2);
        }
    }
}

}  // namespace

// SELECT 'Alias' = expression (also [Alias] = or Alias =) names a column in T-SQL; SQLite would
// compare the two. It becomes expression AS "Alias". The edits of every SELECT are collected and
// the statement written once.
void RewriteAliasAssignment(Toks& t) {
    const std::vector<size_t> partner = Partners(t);
    std::vector<bool> dropped(t.size(), false);
    std::vector<Toks> added(t.size() + 1);
    bool any = false;
    for (size_t s = 0; s < t.size(); ++s) {
        if (!t[s].IsWord(u"SELECT")) continue;
        const auto items = SelectItems(t, partner, s);
        if (items.empty()) continue;
        for (size_t i = items.front().first; i < items.back().second; ++i) {
            if (IsOpen(t[i]) && partner[i] != NoPartner) i = partner[i];
            else if (t[i].IsWord(u"SELECT")) return RewriteAliasAssignmentInPlace(t);
        }
        for (const auto& [begin, end] : items) {
            String quoted;
            if (!AssignedAlias(t, begin, end, quoted)) continue;
            dropped[begin] = dropped[begin + 1] = any = true;
            Append(added[end], {{K::Word, u"AS"}, {K::QuotedName, quoted}});
        }
    }
    if (!any) return;
    Toks out;
    out.reserve(t.size() + t.size() / 2);
    for (size_t i = 0; i <= t.size(); ++i) {
        Append(out, added[i]);
        if (i < t.size() && !dropped[i]) out.push_back(std::move(t[i]));
    }
    t = std::move(out);
}

std::vector<int> BooleanColumns(const Toks& t) {
    std::vector<int> columns;
    if (t.empty() || !t[0].IsWord(u"SELECT")) return columns;
    const auto items = SelectItems(t, 0);
    auto isStar = [&](std::pair<size_t, size_t> item) { return t[item.second - 1].IsSymbol(u"*"); };
    size_t firstStar = items.size(), lastStar = items.size();
    for (size_t k = 0; k < items.size(); ++k)
        if (isStar(items[k])) {
            if (firstStar == items.size()) firstStar = k;
            lastStar = k;
        }
    for (size_t k = 0; k < items.size(); ++k) {
        const auto [begin, end] = items[k];
        // The conversion, alone or followed by its alias (AS name, or a name).
        if (!t[begin].IsWord(TsqlFunctions::Bit) || begin + 1 >= end || !IsOpen(t[begin + 1])) continue;
        const size_t after = Matching(t, begin + 1) + 1;
        const bool alone = after == end || (after + 1 == end && IsNameToken(t[after])) ||
                           (after + 2 == end && t[after].IsWord(u"AS") && IsNameToken(t[after + 1]));
        if (!alone) continue;
        if (k < firstStar) columns.push_back(static_cast<int>(k));
        else if (lastStar != items.size() && k > lastStar) columns.push_back(-static_cast<int>(items.size() - k));
        // Between two "*" its place is not known before the statement runs: it stays a number.
    }
    return columns;
}

// The table of rewrites, in the order they run.
void RewriteStatement(Toks& t, int& NextParam, const TTsqlTableColumns& Columns, TTypedStatement* Typed) {
    const std::vector<String> shown = ShownExpressionTexts(t);
    RewriteParams(t, NextParam);
    RewriteCatalogNames(t);
    RewriteSchemaPrefix(t);
    RewriteTableHints(t);
    RewriteOptionClause(t);
    TTypedStatement untyped;
    TTypedStatement& typed = Typed ? *Typed : untyped;
    if (Typed) ApplyTypedReading(t, Columns, typed);  // reads N'text' as nvarchar
    else ApplyTypedChecks(t, Columns);
    RewriteNationalTexts(t);
    RewriteServerVariables(t);
    RewriteCatalogFunctions(t);
    RewriteFunctions(t);
    RewriteDateParts(t);
    RewriteConvertCast(t);
    RewriteTop(t);
    RewriteAliasAssignment(t);
    RewritePlus(t);
    RewriteDeleteWithoutFrom(t);
    RewriteSchemaStatements(t);
    KeepShownExpressionTexts(t, shown);
    RewriteCollations(t);
    RewriteTextCollation(t);
    // A typed statement has its comparisons converted by their types already.
    if (!typed.Typed) RewriteDateTimeComparisons(t, Columns);
    // A typed statement has its stored values converted by their columns' types already.
    if (Columns && !typed.Typed) RewriteColumnTargets(t, Columns);
    RewriteUpdateFrom(t);
    RewriteDeleteFrom(t);
}

}  // namespace TsqlRewrite
