// The recursion limit of common table expressions (see LimitRecursion in TsqlTypedTree.h). The
// server stops a recursive common table expression past 100 levels (OPTION (MAXRECURSION n) sets
// another limit, 0 none) with error 530; SQLite recurses until the rows end, and for ever when they
// do not. So a recursive one is written under a name of its own with one more column, its level: 0
// in the rows of its anchor, one more than the row it is made from in those of its recursive
// members, checked against the limit by tsql_recursion_level as each row is made. The name the
// statement reads is a common table expression over it without that column:
//
//   WITH C (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM C WHERE n < 5) SELECT n FROM C
//   WITH [tsql_levels_C] (n, tsql_level) AS (SELECT 1, 0 UNION ALL SELECT n + 1,
//        tsql_recursion_level([C].tsql_level + 1, 100) FROM [tsql_levels_C] AS [C] WHERE n < 5),
//        [C] ([n]) AS (SELECT [n] FROM [tsql_levels_C]) SELECT n FROM C
#include "platform/db/DbBackend.h"
#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/tsql/TsqlTypedTree.h"

namespace TsqlRewrite::Typed {

namespace {

TSqlToken Bracketed(const String& Name) { return TSqlToken{K::BracketName, u"[" + Name + u"]"}; }
TSqlToken Sym(StringView S) { return TSqlToken{K::Symbol, String(S)}; }
TSqlToken Word(StringView S) { return TSqlToken{K::Word, String(S)}; }

constexpr const char16_t* kLevel = u"tsql_level";

// [a], [b], ...
Toks NameList(const std::vector<String>& Names) {
    Toks out;
    for (size_t i = 0; i < Names.size(); ++i) {
        if (i) out.push_back(Sym(u","));
        out.push_back(Bracketed(Names[i]));
    }
    return out;
}

void Limit(TTree& Tree, Toks& T, TCte& Cte, int Max) {
    TQuery& q = *Cte.Query;
    std::vector<const TSource*> self(q.Cores.size(), nullptr);
    bool recursive = false;
    for (size_t i = 0; i < q.Cores.size(); ++i)
        for (const TSource& s : q.Cores[i]->Sources)
            if (!s.Derived && !s.Function && SameText(s.Name, Cte.Name)) {
                self[i] = &s;
                recursive = true;
            }
    if (!recursive) return;
    if (q.Deduplicates)
        throw EDbError(u"Recursive common table expression '" + Cte.Name +
                           u"' does not contain a top-level UNION ALL operator.",
                       ServerError::RecursionWithoutUnionAll, u"42000", false);
    std::vector<String> names = Cte.Columns.empty() ? q.Names : Cte.Columns;
    if (names.empty()) Unsupported(u"a recursive common table expression whose columns are not known");
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k].empty())
            throw EDbError(u"No column name was specified for column " + IntToStr(static_cast<int64_t>(k + 1)) +
                               u" of '" + Cte.Name + u"'.",
                           ServerError::NoColumnName, u"42000", false);

    const TSqlToken levels = Bracketed(u"tsql_levels_" + Cte.Name);
    T[Cte.NameAt] = levels;
    // Its columns, the level last.
    if (Cte.Columns.empty()) {
        Toks list{Sym(u"(")};
        Append(list, NameList(names));
        Append(list, {Sym(u","), Word(kLevel), Sym(u")")});
        Append(Tree.Before[Cte.As], list);
    } else {
        Append(Tree.Before[Cte.As - 1], {Sym(u","), Word(kLevel)});  // before the list's ")"
    }
    for (size_t i = 0; i < q.Cores.size(); ++i) {
        TCore& core = *q.Cores[i];
        Toks& level = Tree.Before[core.Items.back().End];
        if (!self[i]) {
            Append(level, {Sym(u","), TSqlToken{K::Number, u"0"}});
            continue;
        }
        const TSource& s = *self[i];
        T[s.NameAt] = levels;
        if (!s.AliasGiven) Append(Tree.Before[s.NameAt + 1], {Word(u"AS"), Bracketed(s.Alias)});
        Append(level, {Sym(u","), Word(TsqlFunctions::RecursionLevel), Sym(u"("), Bracketed(s.Alias), Sym(u"."),
                       Word(kLevel), Sym(u"+"), TSqlToken{K::Number, u"1"}, Sym(u","),
                       TSqlToken{K::Number, IntToStr(static_cast<int64_t>(Max))}, Sym(u")")});
    }
    // The name the statement reads, without the level.
    Toks view{Sym(u","), Bracketed(Cte.Name), Sym(u"(")};
    Append(view, NameList(names));
    Append(view, {Sym(u")"), Word(u"AS"), Sym(u"("), Word(u"SELECT")});
    Append(view, NameList(names));
    Append(view, {Word(u"FROM"), levels, Sym(u")")});
    Append(Tree.Before[Cte.Close + 1], view);
}

}  // namespace

void LimitRecursion(TTree& Tree, Toks& T, int Max) {
    if (Max == 0) return;  // no limit: as the server, a recursion without an end runs until it is stopped
    for (TCte& cte : Tree.Statement.Ctes) Limit(Tree, T, cte, Max);
}

}  // namespace TsqlRewrite::Typed
