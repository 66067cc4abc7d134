// The typing of the typed reading (see TsqlTypedReading.h): every node of the tree gets the server's
// type, from the innermost out, in the scope of the query it stands in (its sources, then the
// queries around it), and where two types meet the conversion the server makes is recorded on the
// node that is converted. The conversions call the session's functions (TsqlFunctions): a date-time
// as tsql_datetime_column reads it, numbers by tsql_cast, checked arithmetic by tsql_check, division
// by tsql_div and tsql_mod, date-time arithmetic by tsql_dateadd.
#include "platform/db/sqlite/tsql/TsqlTypedReading.h"

#include "platform/db/DbBackend.h"
#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/tsql/TsqlFunctionTable.h"
#include "platform/db/sqlite/tsql/TsqlTypedTree.h"

namespace TsqlRewrite {

namespace Typed {

namespace {

using B = TTsqlBase;

// Whether SQLite keeps a decimal literal as it is written: as a 64-bit integer without a point, else
// as a double, which holds 15 digits before the point exactly.
bool ExactInSqlite(const String& Literal, const TTsqlType& T) {
    if (Literal.find_first_of(u".eE") != String::npos) return T.Precision - T.Scale <= 15;
    const size_t first = Literal.find_first_not_of(u'0');
    const String digits = first == String::npos ? String() : Literal.substr(first);
    const String largest = u"9223372036854775807";
    return digits.size() < largest.size() || (digits.size() == largest.size() && digits <= largest);
}

TSqlToken Sym(StringView S) { return TSqlToken{K::Symbol, String(S)}; }
TSqlToken Word(StringView S) { return TSqlToken{K::Word, String(S)}; }
TSqlToken TypeText(const TTsqlType& T) { return TSqlToken{K::Text, u"'" + TsqlTypeName(T) + u"'"}; }
TSqlToken Hole(size_t K) { return TSqlToken{TSqlTokenKind::Space, IntToStr(static_cast<int64_t>(K))}; }

// Name( ... around the node, ", arguments)" after it.
// A type's name without its length, precision or scale, as the server's messages give it.
String BaseName(const TTsqlType& T) {
    const String name = TsqlTypeName(T);
    const size_t open = name.find(u'(');
    return open == String::npos ? name : name.substr(0, open);
}

void WrapCall(TNode& N, StringView Name, const Toks& After = {}) {
    N.Pre.insert(N.Pre.begin(), {Word(Name), Sym(u"(")});
    N.Post.insert(N.Post.end(), After.begin(), After.end());
    N.Post.push_back(Sym(u")"));
}

void WrapParens(TNode& N, const Toks& After) {
    N.Pre.insert(N.Pre.begin(), Sym(u"("));
    N.Post.push_back(Sym(u")"));
    N.Post.insert(N.Post.end(), After.begin(), After.end());
}

const TNode& Inner(const TNode& N) {
    const TNode* n = &N;
    while (n->Kind == TNodeKind::Paren) n = n->Args[0];
    return *n;
}

// A value whose type the statement does not tell and that takes the type of what it meets: a
// parameter, an untyped variable. Any other value of unknown type (a column the translator cannot
// place, a function it does not know) may be of any type, and is left as it is.
bool TakesType(const TNode& N) {
    const TNode& n = Inner(N);
    return n.Type.Base == TTsqlBase::Unknown &&
           (n.Kind == TNodeKind::Param || n.Kind == TNodeKind::Variable || n.Kind == TNodeKind::Global);
}

bool IsAggregate(const TNode& N) {
    if (N.Kind != TNodeKind::Call || N.Op.find(u" OVER") != String::npos) return false;
    static const char16_t* const names[] = {u"COUNT",    u"COUNT_BIG",  u"SUM",         u"AVG", u"MIN",
                                            u"MAX",      u"STDEV",      u"STDEVP",      u"VAR", u"VARP",
                                            u"GROUPING", u"STRING_AGG", u"CHECKSUM_AGG"};
    for (auto* n : names)
        if (N.Op == n) return true;
    return false;
}

// The type of a niladic function written without parentheses, where no column of that name is found.
TTsqlType NiladicType(const String& Name) {
    const String n = UpperCase(Name);
    if (n == u"CURRENT_TIMESTAMP") return TsqlType(B::DateTime);
    if (n == u"CURRENT_USER" || n == u"SESSION_USER" || n == u"SYSTEM_USER" || n == u"USER")
        return TsqlType(B::NVarchar, 128);
    return TTsqlType{};
}

struct TColumnInfo {
    String Name;
    TTsqlType Type;
    bool Base = false;
};

struct TScopeSource {
    String Alias, Name;
    std::vector<TColumnInfo> Columns;
    bool Known = true;  // its columns are known
};

struct TScope {
    std::vector<TScopeSource> Sources;
    const TScope* Outer = nullptr;
};

struct TCteInfo {
    std::vector<String> Names;
    std::vector<TTsqlType> Types;
};

class TTyper {
public:
    TTyper(TTree& Tree, const TTsqlTableColumns& Columns, const TTypedStatement& Info)
        : tree(Tree), t(Tree.t), columns(Columns), variables(Info.Variables),
          assignTo(Info.AssignTo.empty() ? nullptr : &Info.AssignTo) {}

    std::vector<String> Statement() {
        TStatement& s = tree.Statement;
        for (TCte& cte : s.Ctes) {
            TypeQuery(*cte.Query, nullptr);
            CollatedItems(*cte.Query, true);
            TCteInfo info{cte.Query->Names, cte.Query->Types};
            for (size_t i = 0; i < cte.Columns.size() && i < info.Names.size(); ++i) info.Names[i] = cte.Columns[i];
            ctes[UpperCase(cte.Name)] = std::move(info);
        }
        switch (s.Kind) {
        case TStatementKind::Select:
            TypeQuery(*s.Query, nullptr);
            CollatedItems(*s.Query, false);
            if (assignTo) Assign(*s.Query);
            return ResultTypes(*s.Query);
        case TStatementKind::Insert: {
            TScope none;
            for (auto& row : s.Values)
                for (TNode* n : row) Type(*n, none);
            if (s.Query) TypeQuery(*s.Query, nullptr);
            StoreInsert(s);
            return {};
        }
        case TStatementKind::Update:
        case TStatementKind::Delete: {
            TScope scope;
            bool targetInFrom = false;
            for (const TSource& src : s.Body->Sources)
                targetInFrom = targetInFrom || SameText(src.Alias, s.Target.Name) || SameText(src.Name, s.Target.Name);
            if (!targetInFrom) scope.Sources.push_back(SourceOf(s.Target, nullptr));
            for (const TSource& src : s.Body->Sources) scope.Sources.push_back(SourceOf(src, nullptr));
            for (TNode* n : s.Body->Others) Type(*n, scope);
            for (TNode* n : s.Body->Conditions) Type(*n, scope);
            for (auto& set : s.Sets) Type(*set.second, scope);
            if (s.Kind == TStatementKind::Update) StoreUpdate(s);
            return {};
        }
        }
        return {};
    }

private:
    TTree& tree;
    const Toks& t;
    const TTsqlTableColumns& columns;
    const std::map<String, TTsqlType>* variables;
    const std::vector<TTsqlType>* assignTo;
    std::map<String, TCteInfo> ctes;
    std::vector<const TCore*> typing;  // the cores being typed, the innermost last

    // The values a SELECT gives its variables, stored as the variables' types hold them.
    void Assign(TQuery& Q) {
        if (Q.Cores.size() != 1) return;
        auto& items = Q.Cores[0]->Items;
        for (size_t i = 0; i < items.size() && i < assignTo->size(); ++i) {
            const TTsqlType& to = (*assignTo)[i];
            TNode* e = items[i].Expr;
            if (!e || !to.Known() || e->Type == to) continue;
            // A variable takes a value as an explicit conversion does: a text too long is cut.
            WrapCall(*e, TsqlFunctions::Cast, {Sym(u","), TypeText(to), Sym(u","), SourceText(e->Type)});
        }
    }

    // ---- stores --------------------------------------------------------------------------------

    // The declared types of a table's columns, by name (all of them in order for an empty Names);
    // "" for a column the table lacks. None for a table the database does not hold.
    std::vector<String> DeclaredTypes(const String& Table, const std::vector<String>& Names) const {
        std::vector<String> out;
        if (!columns) return out;
        const std::vector<TTsqlColumn>& table = columns(Table);
        if (table.empty()) return out;
        if (Names.empty()) {
            for (const TTsqlColumn& c : table) out.push_back(c.Type);
            return out;
        }
        for (const String& name : Names) {
            String type;
            for (const TTsqlColumn& c : table)
                if (SameText(c.Name, name)) type = c.Type;
            out.push_back(type);
        }
        return out;
    }

    // The type a value written into a column of Declared type is converted to, or Unknown where
    // SQLite keeps what the server keeps: a text without a length or of max (the database's unlimited
    // texts), SQLite's own INTEGER (a row id), a time, and the types taken as they come.
    static TTsqlType StoredType(const String& Declared) {
        String name;
        for (const Char c : Declared) {
            if (c == u'(' || c == u' ') break;
            if (c != u'[' && c != u']' && c != u'"') name += c;
        }
        if (SameText(name, u"integer")) return TTsqlType{};
        const TTsqlType to = TsqlTypeOf(Declared);
        if (to.IsText())
            return to.Base == B::Text || to.Base == B::NText || to.Length == TTsqlType::MaxLength ||
                           Declared.find(u'(') == String::npos
                       ? TTsqlType{}
                       : to;
        if (to.IsNumeric() || to.Base == B::Bit || (to.IsDateKind())) return to;
        return TTsqlType{};
    }

    // Whether a value of From (of the literal N) is what a column of To holds without a conversion.
    bool KeptAsWritten(const TNode& N, const TTsqlType& From, const TTsqlType& To) const {
        const TNode& n = Inner(N);
        // A date-time is stored rounded as its type keeps it, which a column's value is already.
        if (From == To) return !To.IsDateKind() || n.BaseColumn;
        if (n.Kind == TNodeKind::Literal && t[n.Begin].Is(K::Number) && To.IsInteger()) {
            int64_t v = 0;
            if (!TryStrToInt64(t[n.Begin].Text, v)) return false;
            return (To.Base == B::Int && v <= INT32_MAX) || (To.Base == B::SmallInt && v <= INT16_MAX) ||
                   (To.Base == B::TinyInt && v <= 255) || To.Base == B::BigInt;
        }
        if (From.IsInteger() && To.IsInteger()) return TsqlPrecedence(From.Base) <= TsqlPrecedence(To.Base);
        // a text that fits a varchar as it is (no padding, no cut)
        return From.IsText() && To.IsText() && To.Base != B::Char && To.Base != B::NChar &&
               !(IsNational(From) && !IsNational(To)) && From.Length != TTsqlType::MaxLength &&
               From.Length <= To.Length;
    }

    // N written into a column of Declared type, from a value of From: converted as the server
    // converts what it stores (money to an integer rounded, a decimal or float cut, a text too long
    // for its column the error 8152).
    void Store(TNode& N, const String& Declared, const TTsqlType& From) {
        const TTsqlType to = StoredType(Declared);
        if (!to.Known() || N.Kind == TNodeKind::Null || N.Kind == TNodeKind::Other || KeptAsWritten(N, From, to))
            return;
        WrapCall(N, TsqlFunctions::Store, {Sym(u","), TypeText(to), Sym(u","), SourceText(From)});
    }

    static TSqlToken SourceText(const TTsqlType& From) {
        return TSqlToken{K::Text, From.Known() ? u"'" + TsqlTypeName(From) + u"'" : String(u"''")};
    }

    // INSERT ... VALUES and INSERT ... SELECT: each value stored by the type of its column.
    void StoreInsert(TStatement& S) {
        const std::vector<String> targets = DeclaredTypes(S.Target.Name, S.InsertColumns);
        if (targets.empty()) return;
        if (!S.Values.empty()) {
            // Rows of VALUES are one table: each column has the type its rows meet in.
            std::vector<TTsqlType> types(targets.size(), TsqlType(B::Null));
            for (const auto& row : S.Values)
                for (size_t k = 0; k < row.size() && k < types.size(); ++k)
                    if (row[k]->Kind != TNodeKind::Other) types[k] = TsqlDominant(types[k], row[k]->Type);
            for (auto& row : S.Values) {
                if (row.size() != targets.size()) continue;  // the database's error
                for (size_t k = 0; k < row.size(); ++k) {
                    const bool table = S.Values.size() > 1 && types[k].Known();
                    if (table) Meet(*row[k], types[k]);
                    Store(*row[k], targets[k], table ? types[k] : row[k]->Type);
                }
            }
            return;
        }
        if (!S.Query || S.Query->End <= S.Query->Begin) return;
        StoreSelected(*S.Query, targets);
    }

    // The rows selected become a common table expression whose columns are stored by position,
    // whatever the SELECT is made of (*, UNION ...): WITH tsql_source (c1, ...) AS (query) SELECT
    // tsql_store(c1, ...), ... FROM tsql_source.
    void StoreSelected(TQuery& Q, const std::vector<String>& Targets) {
        std::vector<TNode> cells(Targets.size());
        bool any = false;
        Toks names, select{Word(u"SELECT")};
        for (size_t k = 0; k < Targets.size(); ++k) {
            const String name = u"c" + IntToStr(static_cast<int64_t>(k + 1));
            if (k) {
                names.push_back(Sym(u","));
                select.push_back(Sym(u","));
            }
            names.push_back(Word(name));
            TNode& c = cells[k];
            c.Kind = TNodeKind::Column;
            const TTsqlType from = k < Q.Types.size() ? Q.Types[k] : TTsqlType{};
            Store(c, Targets[k], from);
            any = any || !c.Pre.empty();
            Append(select, c.Pre);
            select.push_back(Word(name));
            Append(select, c.Post);
        }
        if (!any) return;
        TNode* whole = tree.Make(TNodeKind::Other, Q.Begin, Q.End);
        whole->Pre = {Word(u"WITH"), Word(u"tsql_source"), Sym(u"(")};
        Append(whole->Pre, names);
        Append(whole->Pre, {Sym(u")"), Word(u"AS"), Sym(u"(")});
        whole->Post = {Sym(u")")};
        Append(whole->Post, select);
        Append(whole->Post, {Word(u"FROM"), Word(u"tsql_source")});
    }

    // UPDATE T SET c = x [FROM ...]: each value stored by the type of its column, the target found
    // by its alias among the sources too (UPDATE X SET ... FROM T X).
    void StoreUpdate(TStatement& S) {
        String table = S.Target.Name;
        for (const TSource& src : S.Body->Sources)
            if (!src.Derived && !src.Function && SameText(src.Alias, S.Target.Name)) table = src.Name;
        for (auto& [column, value] : S.Sets) {
            if (column.empty()) continue;  // a variable
            const std::vector<String> declared = DeclaredTypes(table, {column});
            if (!declared.empty() && !declared[0].empty()) Store(*value, declared[0], value->Type);
        }
    }

    // ---- scopes ----------------------------------------------------------------------------------

    TScopeSource SourceOf(const TSource& Src, const TScope* Outer) {
        TScopeSource s;
        s.Alias = Src.Alias;
        s.Name = Src.Name;
        if (Src.Derived) {
            TypeQuery(*Src.Derived, Outer);
            CollatedItems(*Src.Derived, true);
            for (size_t i = 0; i < Src.Derived->Types.size(); ++i) {
                String name = i < Src.ColumnAliases.size() ? Src.ColumnAliases[i] : Src.Derived->Names[i];
                s.Columns.push_back({std::move(name), Src.Derived->Types[i], false});
            }
            s.Known = !s.Columns.empty();  // a star over a source of unknown columns
            return s;
        }
        if (Src.Function) {
            s.Known = false;
            return s;
        }
        if (const auto it = ctes.find(UpperCase(Src.Name)); it != ctes.end()) {
            for (size_t i = 0; i < it->second.Types.size(); ++i)
                s.Columns.push_back({it->second.Names[i], it->second.Types[i], false});
            s.Known = !s.Columns.empty();
            return s;
        }
        if (columns) {
            for (const TTsqlColumn& c : columns(Src.Name)) s.Columns.push_back({c.Name, TsqlTypeOf(c.Type), true});
        }
        s.Known = !s.Columns.empty();
        return s;
    }

    // The type of a column reference, false when no source of the scopes has it.
    bool Resolve(TNode& N, const TScope& Scope) {
        for (const TScope* scope = &Scope; scope; scope = scope->Outer) {
            bool unknownSource = false, found = false;
            for (const TScopeSource& src : scope->Sources) {
                if (!N.Qualifier.empty() && !SameText(N.Qualifier, src.Alias) && !SameText(N.Qualifier, src.Name))
                    continue;
                if (!src.Known) {
                    unknownSource = true;
                    if (!N.Qualifier.empty()) return true;
                    continue;
                }
                for (const TColumnInfo& c : src.Columns)
                    if (SameText(c.Name, N.Name)) {
                        if (found) {
                            // A name that two sources give: the database names it ambiguous.
                            N.Type = TTsqlType{};
                            N.BaseColumn = false;
                            return true;
                        }
                        found = true;
                        N.Type = c.Type;
                        N.BaseColumn = c.Base;
                        N.Op = N.Qualifier.empty() ? src.Alias : N.Qualifier;
                        break;
                    }
                if (!N.Qualifier.empty()) return true;  // a column the source lacks: the database names it
            }
            if (found || unknownSource) return true;
        }
        return false;
    }

    // ---- queries -----------------------------------------------------------------------------

    void TypeQuery(TQuery& Q, const TScope* Outer) {
        if (Q.Typed) return;
        Q.Typed = true;
        TScope firstScope;
        bool first = true;
        std::vector<std::vector<size_t>> columnOf;  // of each core, the result column of each item
        for (TCore* core : Q.Cores) {
            TScope scope;
            TypeCore(*core, Outer, scope);
            std::vector<TTsqlType> types;
            std::vector<String> names;
            std::vector<bool> base;
            columnOf.emplace_back();
            if (!ItemTypes(*core, scope, types, names, base, &columnOf.back())) {
                Q.Types.clear();
                Q.Names.clear();
                Q.Base.clear();
                first = false;
                continue;
            }
            if (first) {
                Q.Types = types;
                Q.Names = names;
                Q.Base = base;
                firstScope = scope;
                first = false;
            } else if (types.size() == Q.Types.size()) {
                for (size_t i = 0; i < types.size(); ++i) {
                    Q.Types[i] = TsqlDominant(Q.Types[i], types[i]);
                    Q.Base[i] = false;
                }
            }
        }
        // The branches of a UNION, EXCEPT or INTERSECT meet in each column's type: a text meeting a
        // number is converted to it (and fails as the server's conversion does).
        if (Q.Cores.size() > 1)
            for (size_t c = 0; c < Q.Cores.size(); ++c) {
                auto& items = Q.Cores[c]->Items;
                for (size_t i = 0; i < items.size() && i < columnOf[c].size(); ++i)
                    if (items[i].Expr && columnOf[c][i] < Q.Types.size()) Meet(*items[i].Expr, Q.Types[columnOf[c][i]]);
            }
        firstScope.Outer = Outer;
        for (TNode* n : Q.OrderBy) Type(*n, firstScope);
        // Values told apart (DISTINCT, UNION) or grouped: texts by the collation, as columns are.
        for (TCore* core : Q.Cores) {
            bool stars = false;
            for (const TItem& item : core->Items) stars = stars || item.Star;
            if (core->Distinct || Q.Deduplicates)
                for (size_t i = 0; i < core->Items.size(); ++i) {
                    // of a UNION, where the result column is a text
                    if (!core->Items[i].Expr) continue;
                    if (Q.Cores.size() > 1 && (stars || i >= Q.Types.size() || !Q.Types[i].IsText())) continue;
                    CollatedText(*core->Items[i].Expr);
                }
            for (TNode* g : core->GroupBy) CollatedText(*g);
        }
    }

    // A text that no column of a table gives under the database's collation (SQLite would tell
    // values apart by their bytes: 'b', 'B' and 'b  ' are one value to the server).
    void CollatedText(TNode& N) {
        if (!N.Type.IsText() || Inner(N).BaseColumn) return;
        WrapParens(N, {Word(u"COLLATE"), CollationOf(N.Type)});
    }

    // A name no source has: TRUE and FALSE are no values, and a select list's alias is a name in
    // ORDER BY only (SQLite would read all three).
    void NoColumn(const TNode& N) const {
        if (!N.Qualifier.empty()) return;
        bool alias = SameText(N.Name, u"TRUE") || SameText(N.Name, u"FALSE");
        for (const TCore* core : typing)
            for (const TItem& item : core->Items)
                alias = alias || (!item.Alias.empty() && SameText(item.Alias, N.Name));
        if (alias)
            throw EDbError(u"Invalid column name '" + N.Name + u"'.", ServerError::InvalidColumnName, u"42S22", false);
    }

    void TypeCore(TCore& C, const TScope* Outer, TScope& Scope) {
        typing.push_back(&C);
        struct TPop {
            std::vector<const TCore*>& Cores;
            ~TPop() { Cores.pop_back(); }
        } pop{typing};
        Scope.Outer = Outer;
        for (const TSource& src : C.Sources) Scope.Sources.push_back(SourceOf(src, Outer));
        for (TNode* n : C.Others) Type(*n, Scope);
        for (TNode* n : C.Conditions) Type(*n, Scope);
        for (TNode* n : C.GroupBy) Type(*n, Scope);
        if (C.Having) Type(*C.Having, Scope);
        for (TItem& item : C.Items)
            if (item.Expr) Type(*item.Expr, Scope);
        CheckGrouping(C);
    }

    // The types and names of the result columns of a core; false where a star's columns are not known.
    // ColumnOf: the result column of each item (none for a star).
    bool ItemTypes(const TCore& C, const TScope& Scope, std::vector<TTsqlType>& Types, std::vector<String>& Names,
                   std::vector<bool>& Base, std::vector<size_t>* ColumnOf = nullptr) {
        for (const TItem& item : C.Items) {
            if (ColumnOf) ColumnOf->push_back(item.Star ? String::npos : Types.size());
            if (item.Star) {
                bool found = false;
                for (const TScopeSource& src : Scope.Sources) {
                    if (!item.StarQualifier.empty() && !SameText(item.StarQualifier, src.Alias) &&
                        !SameText(item.StarQualifier, src.Name))
                        continue;
                    if (!src.Known) return false;
                    found = true;
                    for (const TColumnInfo& c : src.Columns) {
                        Types.push_back(c.Type);
                        Names.push_back(c.Name);
                        Base.push_back(c.Base);
                    }
                }
                if (!found) return false;
                continue;
            }
            const TNode& e = Inner(*item.Expr);
            Types.push_back(item.Expr->Type);
            Base.push_back(e.BaseColumn);
            Names.push_back(!item.Alias.empty() ? item.Alias : e.Kind == TNodeKind::Column ? e.Name : String());
        }
        return true;
    }

    // A column of a table has the table's declared type: "" lets the database say it.
    std::vector<String> ResultTypes(const TQuery& Q) const {
        std::vector<String> out;
        if (Q.Cores.empty() || Q.Cores[0]->Assigns) return out;
        for (size_t i = 0; i < Q.Types.size(); ++i)
            out.push_back(Q.Types[i].Known() && !Q.Base[i] ? TsqlTypeName(Q.Types[i]) : String());
        // A parameter shown as it is has the type of the value bound to it: "?N" for parameter N.
        if (Q.Cores.size() == 1) {
            const auto& items = Q.Cores[0]->Items;
            for (size_t i = 0; i < items.size() && i < out.size() && !items[i].Star; ++i) {
                const TNode& e = Inner(*items[i].Expr);
                if (e.Kind != TNodeKind::Param) continue;
                String digits;
                for (const Char c : t[e.Begin].Text)
                    if (c >= u'0' && c <= u'9') digits += c;
                if (!digits.empty()) out[i] = u"?" + digits;
            }
        }
        return out;
    }

    // ---- grouping ------------------------------------------------------------------------------

    bool SameTokens(const TNode& A, const TNode& B) const {
        if (A.End - A.Begin != B.End - B.Begin) return false;
        for (size_t i = 0; i < A.End - A.Begin; ++i)
            if (!SameText(t[A.Begin + i].Text, t[B.Begin + i].Text)) return false;
        return true;
    }

    bool HasAggregate(const TNode& N) const {
        if (IsAggregate(N)) return true;
        if (N.Kind == TNodeKind::Subquery) return false;
        for (const TNode* a : N.Args)
            if (HasAggregate(*a)) return true;
        return false;
    }

    // A SELECT that groups, or aggregates, may show only what is grouped or aggregated.
    void CheckGrouping(const TCore& C) const {
        bool grouped = !C.GroupBy.empty() || C.Having;
        for (const TItem& item : C.Items) grouped = grouped || (item.Expr && HasAggregate(*item.Expr));
        if (!grouped) return;
        for (const TItem& item : C.Items) {
            if (item.Star) Ungrouped(C.Sources.empty() ? String(u"*") : C.Sources[0].Alias + u".*");
            else CheckGrouped(*item.Expr, C);
        }
    }

    void CheckGrouped(const TNode& N, const TCore& C) const {
        for (const TNode* g : C.GroupBy)
            if (SameTokens(N, *g)) return;
        if (IsAggregate(N) || N.Kind == TNodeKind::Subquery || N.Kind == TNodeKind::Exists) return;
        if (N.Kind == TNodeKind::Column && N.Type.Base != B::Unknown) {
            if (!N.Op.empty() || !N.Qualifier.empty())
                Ungrouped((N.Qualifier.empty() ? N.Op : N.Qualifier) + u"." + N.Name);
        }
        for (const TNode* a : N.Args) CheckGrouped(*a, C);
    }

    [[noreturn]] static void Ungrouped(const String& Column) {
        throw EDbError(u"Column '" + Column +
                           u"' is invalid in the select list because it is not contained in either an aggregate "
                           u"function or the GROUP BY clause.",
                       ServerError::UngroupedColumn, u"42000", false);
    }

    // ---- conversions ---------------------------------------------------------------------------

    // N, of its type, brought to To where it meets a value of To.
    void Meet(TNode& N, const TTsqlType& To) {
        if (N.Type.Base == B::VarBinary && (To.IsNumeric() || To.Base == B::Bit)) BinaryAsNumber(N);
        const TTsqlType& from = N.Type;
        if (from.Base == B::Null || !To.Known() || from == To) return;
        if (!from.Known() && !TakesType(N)) return;
        if (To.IsDateKind()) {
            if (To.Base == B::Date && from.IsDateTimeKind()) {
                WrapCall(N, u"date");
                return;
            }
            if (from.IsDateKind() && !(from.Base == B::Date && To.IsDateTimeKind())) return;
            if (!from.IsDateKind() && !from.IsText() && !from.IsNumeric() && from.Known()) return;
            // Only datetime and smalldatetime take a number (as days since 1900-01-01).
            if (from.IsNumeric() && (To.Base == B::Date || To.Base == B::Time || To.Base == B::DateTime2))
                throw EDbError(u"Operand type clash: " + BaseName(from) + u" is incompatible with " + BaseName(To),
                               ServerError::OperandTypeClash, u"22005", false);
            // a smalldatetime's value is rounded to the minute, as the column keeps it
            if (To.Base == B::SmallDateTime) WrapCall(N, TsqlFunctions::DateTimeColumn, {Sym(u","), TypeText(To)});
            else WrapCall(N, TsqlFunctions::DateTimeColumn);
            if (To.Base == B::Date) WrapCall(N, u"date");
            return;
        }
        if ((To.IsNumeric() || To.Base == B::Bit) && from.IsText()) {
            WrapCall(N, TsqlFunctions::Cast, {Sym(u","), TypeText(To), Sym(u","), TypeText(from)});
            return;
        }
    }

    // Two values compared: the lower brought to the higher; two texts compared under the collation.
    // Ordering: by < > <= >= or BETWEEN, where a text meeting a parameter of a number is that number.
    void Compare(TNode& A, TNode& Bn, bool Ordering = false) {
        const TTsqlType to = TsqlDominant(A.Type, Bn.Type);
        if (A.Type.IsDateKind() || Bn.Type.IsDateKind()) {
            const TTsqlType date = !A.Type.IsDateKind() ? Bn.Type : !Bn.Type.IsDateKind() ? A.Type : to;
            Meet(A, date);
            Meet(Bn, date);
            return;
        }
        if (to.Known()) {
            Meet(A, to);
            Meet(Bn, to);
        }
        if (Ordering && A.Type.IsText() && TakesType(Bn)) return AsOperand(A, Bn);
        if (Ordering && Bn.Type.IsText() && TakesType(A)) return AsOperand(Bn, A);
        Collated({&A, &Bn});
    }

    // A text compared in order with a parameter, whose type only its value tells.
    void AsOperand(TNode& Text, const TNode& Param) {
        Toks after{Sym(u",")};
        after.insert(after.end(), t.begin() + static_cast<std::ptrdiff_t>(Param.Begin),
                     t.begin() + static_cast<std::ptrdiff_t>(Param.End));
        WrapCall(Text, TsqlFunctions::AsOperand, after);
        WrapParens(Text, {Word(u"COLLATE"), CollationOf(Text.Type)});
    }

    // Texts that meet with no column of a table among them compare under the database's collation
    // (SQLite would compare an expression's bytes).
    void Collated(std::initializer_list<TNode*> Values) {
        bool text = false;
        TTsqlType met;
        for (const TNode* v : Values) {
            if (Inner(*v).BaseColumn) return NationalMeetsColumn(Values);
            if (v->Type.Known() && !v->Type.IsText()) return;
            if (!v->Type.Known() && v->Type.Base != B::Null && !TakesType(*v)) return;
            text = text || v->Type.IsText();
            if (v->Type.IsText() && (!met.IsText() || TsqlPrecedence(v->Type.Base) > TsqlPrecedence(met.Base)))
                met = v->Type;
        }
        if (!text) return;
        TNode& first = **Values.begin();
        WrapParens(first, {Word(u"COLLATE"), CollationOf(met)});
    }

    // ---- expressions ---------------------------------------------------------------------------

    void Type(TNode& N, const TScope& Scope) {
        if (N.Kind == TNodeKind::Exists) N.Args[0]->Scalar = false;
        if (N.Kind == TNodeKind::InQuery || N.Kind == TNodeKind::Quantified) N.Args[1]->Scalar = false;
        for (TNode* a : N.Args) Type(*a, Scope);
        switch (N.Kind) {
        case TNodeKind::Literal:
            if (t[N.Begin].IsSymbol(u"$")) {
                MoneyLiteral(N);
                break;
            }
            N.Type = TsqlLiteralType(t[N.Begin].Text, t[N.Begin].Is(K::Text));
            if (N.Type.Base == B::Decimal && !ExactInSqlite(t[N.Begin].Text, N.Type))
                Unsupported(u"the number " + t[N.Begin].Text + u" (decimals are kept below 10^15)");
            if (N.Type.Base == B::VarBinary) BinaryLiteral(N);
            break;
        case TNodeKind::Null: N.Type = TsqlType(B::Null); break;
        case TNodeKind::Param: break;
        case TNodeKind::Global: N.Type = GlobalType(UpperCase(t[N.Begin].Text)); break;
        case TNodeKind::Variable:
            if (variables)
                if (const auto it = variables->find(N.Name); it != variables->end()) N.Type = it->second;
            break;
        case TNodeKind::Column:
            if (!Resolve(N, Scope)) {
                NoColumn(N);
                N.Type = NiladicType(N.Name);
            }
            break;
        case TNodeKind::Paren:
        case TNodeKind::Collate: N.Type = N.Args[0]->Type; break;
        case TNodeKind::Unary:
            N.Type = N.Args[0]->Type.Base == B::Bit ? TsqlType(B::Int) : N.Args[0]->Type;
            // the negative of the type's least value is out of its range
            if (N.Op == u"-" && N.Args[0]->Kind != TNodeKind::Literal &&
                (N.Type.Base == B::SmallInt || N.Type.Base == B::Int || N.Type.Base == B::BigInt))
                WrapCall(N, TsqlFunctions::Check, {Sym(u","), TypeText(N.Type)});
            break;
        case TNodeKind::Arith: Arithmetic(N); break;
        case TNodeKind::Compare: Compare(*N.Args[0], *N.Args[1], N.Op != u"=" && N.Op != u"<>" && N.Op != u"!="); break;
        case TNodeKind::Between:
        case TNodeKind::InList: {
            TTsqlType to = N.Args[0]->Type;
            for (size_t i = 1; i < N.Args.size(); ++i) to = TsqlDominant(to, N.Args[i]->Type);
            bool date = false;
            for (const TNode* a : N.Args) date = date || a->Type.IsDateKind();
            if (date && !to.IsDateKind())
                for (const TNode* a : N.Args)
                    if (a->Type.IsDateKind()) to = a->Type;
            for (TNode* a : N.Args) Meet(*a, to);
            if (N.Kind == TNodeKind::Between && N.Args[0]->Type.IsText() &&
                (TakesType(*N.Args[1]) || TakesType(*N.Args[2]))) {
                AsOperand(*N.Args[0], TakesType(*N.Args[1]) ? *N.Args[1] : *N.Args[2]);
                break;
            }
            if (!date) {
                if (N.Args.size() == 3 && N.Kind == TNodeKind::Between) Collated({N.Args[0], N.Args[1], N.Args[2]});
                else if (N.Args.size() == 2) Collated({N.Args[0], N.Args[1]});
                else CollatedList(N);
            }
            break;
        }
        case TNodeKind::InQuery:
        case TNodeKind::Quantified: {
            TNode& q = *N.Args[1];
            if (!q.Query->Types.empty()) {
                TNode probe;
                probe.Type = q.Query->Types[0];
                Meet(*N.Args[0], TsqlDominant(N.Args[0]->Type, probe.Type));
            }
            break;
        }
        case TNodeKind::Like: {
            TNode& value = *N.Args[0];
            // A date-time is matched in its default text form ("Jul  1 2023 10:00AM").
            if (value.Type.IsDateTimeKind()) WrapCall(value, TsqlFunctions::Varchar);
            if (IsNational(value.Type) || IsNational(N.Args[1]->Type)) NationalLike(N);
            break;
        }
        case TNodeKind::Subquery: {
            TypeQuery(*N.Query, &Scope);
            if (N.Query->Types.size() == 1) N.Type = N.Query->Types[0];
            if (N.Scalar) OneRow(N);
            break;
        }
        case TNodeKind::Case: CaseOf(N); break;
        case TNodeKind::Call: CallOf(N); break;
        case TNodeKind::Cast: CastOf(N); break;
        default: break;
        }
    }

    // A subquery used as a value has one row at most: a second one is the server's error, where the
    // query does not give one row by its form (an aggregate without GROUP BY, TOP 1).
    void OneRow(TNode& N) {
        const TQuery& q = *N.Query;
        if (q.Cores.empty() || q.Types.size() != 1) return;
        const TCore& first = *q.Cores[0];
        if (first.Items.size() != 1 || first.Items[0].Star || !first.Items[0].Expr) return;
        if (q.Cores.size() == 1 && first.Sources.empty()) return;  // a SELECT of values alone
        if (q.Cores.size() == 1) {
            if (first.GroupBy.empty() && HasAggregate(*first.Items[0].Expr)) return;
            if (first.Top && Inner(*first.Top).Kind == TNodeKind::Literal && t[Inner(*first.Top).Begin].Text == u"1")
                return;
        }
        String name = first.Items[0].Alias;
        if (name.empty()) {
            name = u"tsql_value";
            first.Items[0].Expr->Post.insert(first.Items[0].Expr->Post.end(), {Word(u"AS"), Word(name)});
        }
        const String message =
            u"'Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, <= , "
            u">, >= or when the subquery is used as an expression.'";
        Toks pre = Lex(u"(SELECT CASE WHEN COUNT(*) > 1 THEN " + String(TsqlFunctions::Raise) + u"(" +
                       IntToStr(ServerError::SubqueryRows) + u", " + message + u") ELSE MAX(");
        pre.push_back(SqliteNameToken(name));
        Append(pre, Lex(u") END FROM"));
        N.Pre.insert(N.Pre.begin(), pre.begin(), pre.end());
        N.Post.push_back(Sym(u")"));
    }

    // The text columns of a query are compared under the database's collation where they are
    // compared again: in a derived table, a common table expression, an ORDER BY of an alias.
    static void CollatedItems(TQuery& Q, bool Named) {
        for (TCore* core : Q.Cores)
            for (TItem& item : core->Items) {
                if (!item.Expr || !item.Expr->Type.IsText() || Inner(*item.Expr).BaseColumn) continue;
                if (!Named && item.Alias.empty() && core == Q.Cores[0]) continue;
                WrapParens(*item.Expr, {Word(u"COLLATE"), CollationOf(item.Expr->Type)});
            }
    }

    // A varchar column meeting a national text: the server converts the column, so that they compare
    // in the national order (and no index of the column serves, there neither).
    // The first of the values decides the collation of an IN list; an explicit one wins on either side.
    template <class TValues> static void NationalMeetsColumn(const TValues& Values) {
        bool national = false, column = false;
        for (const TNode* v : Values) {
            if (IsNational(v->Type)) national = true;
            else if (Inner(*v).BaseColumn && v->Type.IsText()) column = true;
        }
        if (national && column) WrapParens(**Values.begin(), {Word(u"COLLATE"), Word(TsqlNationalCollation)});
    }

    void CollatedList(TNode& N) {
        bool text = false;
        TTsqlType met;
        for (const TNode* v : N.Args) {
            if (Inner(*v).BaseColumn && v == N.Args[0]) return NationalMeetsColumn(N.Args);
            if (v->Type.Known() && !v->Type.IsText()) return;
            if (!v->Type.Known() && v->Type.Base != B::Null && !TakesType(*v)) return;
            text = text || v->Type.IsText();
            if (v->Type.IsText() && (!met.IsText() || TsqlPrecedence(v->Type.Base) > TsqlPrecedence(met.Base)))
                met = v->Type;
        }
        if (text) WrapParens(*N.Args[0], {Word(u"COLLATE"), CollationOf(met)});
    }

    static TTsqlType GlobalType(const String& Name) {
        if (Name == u"@@ROWCOUNT" || Name == u"@@ERROR" || Name == u"@@TRANCOUNT" || Name == u"@@FETCH_STATUS")
            return TsqlType(B::Int);
        if (Name == u"@@SPID") return TsqlType(B::SmallInt);
        if (Name == u"@@IDENTITY") return TsqlType(B::Decimal, 0, 38, 0);
        if (Name == u"@@VERSION" || Name == u"@@SERVERNAME") return TsqlType(B::NVarchar, 128);
        return TTsqlType{};
    }

    // The type several values of a CASE, COALESCE, IIF ... take, and each brought to it.
    TTsqlType Results(const std::vector<TNode*>& Values) {
        TTsqlType to = TsqlType(B::Null);
        for (const TNode* v : Values) {
            if (!v->Type.Known() && v->Type.Base != B::Null) {
                // A value of unknown type: the result is the known values' type where one is a date-time.
                continue;
            }
            to = TsqlDominant(to, v->Type);
        }
        if (to.Base == B::Null) return TTsqlType{};
        for (TNode* v : Values) Meet(*v, to);
        return to;
    }

    void CaseOf(TNode& N) {
        std::vector<TNode*> results;
        size_t i = 0;
        TNode* operand = N.CaseOperand ? N.Args[i++] : nullptr;
        const size_t pairsEnd = N.Args.size() - (N.CaseElse ? 1 : 0);
        for (; i + 2 <= pairsEnd; i += 2) {
            if (operand) Compare(*operand, *N.Args[i]);
            results.push_back(N.Args[i + 1]);
        }
        if (N.CaseElse) results.push_back(N.Args.back());
        N.Type = Results(results);
    }

    // The arguments converted as the function's entry says: a text argument of a decimal, money,
    // float or datetime is the text the server converts it to ('12.50', '1.23457e+008', 'Jul  1 2023
    // 10:00AM'), not SQLite's; a date-time argument reads a text or a number as a datetime.
    void Arguments(TNode& N, const TTsqlFunction& F) {
        for (size_t k = 0; k < N.Args.size(); ++k) {
            TNode& a = *N.Args[k];
            const TTsqlType at = a.Type;
            switch (TsqlArgumentOf(F, k)) {
            case TTsqlArgument::Text:
                if (at.Base == B::DateTime || at.Base == B::SmallDateTime) WrapCall(a, TsqlFunctions::Varchar);
                else if (at.Base == B::Decimal || at.IsMoney() || at.Base == B::Float || at.Base == B::Real)
                    WrapCall(a, TsqlFunctions::Cast,
                             {Sym(u","), TypeText(TsqlType(B::Varchar, 40)), Sym(u","), TypeText(at)});
                break;
            case TTsqlArgument::DateTime:
                if (!at.IsDateKind()) Meet(a, TsqlType(B::DateTime));
                break;
            case TTsqlArgument::AsIs: break;
            }
        }
    }

    void CallOf(TNode& N) {
        const String& f = N.Op;
        auto type = [&](size_t k) { return k < N.Args.size() ? N.Args[k]->Type : TTsqlType{}; };
        const bool window = f.find(u" OVER") != String::npos;
        if (IsAggregate(N) || window) {
            const String name = window ? f.substr(0, f.find(u' ')) : f;
            if (name == u"ROW_NUMBER" || name == u"RANK" || name == u"DENSE_RANK" || name == u"NTILE") {
                N.Type = TsqlType(B::BigInt);
                return;
            }
            if ((name == u"SUM" || name == u"AVG") && !N.Star && !N.Args.empty()) {
                const TTsqlType a = type(0);
                if (a.Known() && !a.IsNumeric() && !a.IsMoney())
                    throw EDbError(u"Operand data type " + BaseName(a) + u" is invalid for " + LowerCase(name) +
                                       u" operator.",
                                   ServerError::InvalidAggregateOperand, u"42000", false);
            }
            N.Type = N.Star ? TsqlAggregate(name, TsqlType(B::Int)) : TsqlAggregate(name, type(0));
            if (N.Args.empty()) return;
            if (N.Distinct || name == u"MIN" || name == u"MAX") CollatedText(*N.Args[0]);
            if (window) return WindowAggregate(N, name);
            Aggregate(N, name);
            return;
        }
        const TTsqlFunction* entry = FindTsqlFunction(f);
        // A function the table does not know keeps its call, of a type not known; one called with
        // arguments it does not take is refused by the rewrites.
        if (!entry || N.Args.size() < static_cast<size_t>(entry->MinArgs) ||
            N.Args.size() > static_cast<size_t>(entry->MaxArgs))
            return;
        if (entry->Compute == TTsqlCompute::Refused) Unsupported(UpperCase(f));
        Arguments(N, *entry);
        Special(N, *entry);
        if (entry->Result != TTsqlResultRule::Typing) {
            std::vector<TTsqlType> types;
            for (const TNode* a : N.Args) types.push_back(a->Type);
            N.Type = TsqlResultOf(*entry, types);
        }
        if (!N.Replaced && (entry->Compute == TTsqlCompute::Shape || entry->Compute == TTsqlCompute::Typed)) {
            N.Replaced = true;
            N.Shape = TsqlFunctionShape(*entry, N.Args.size(), N.Type);
        }
    }

    // The functions whose types or forms follow rules of their own.
    void Special(TNode& N, const TTsqlFunction& F) {
        const String f = F.Name;
        auto arg = [&](size_t k) -> TNode& { return *N.Args[k]; };
        auto type = [&](size_t k) { return k < N.Args.size() ? N.Args[k]->Type : TTsqlType{}; };
        if (f == u"ISNULL") {
            // The type of the value checked (of the replacement where that is NULL).
            N.Type = type(0).Base == B::Null ? type(1) : type(0);
            if (type(0).Known()) {
                TNode& r = arg(1);
                if (r.Type.Known() && r.Type != type(0)) {
                    if (type(0).IsDateKind()) Meet(r, type(0));
                    else if (type(0).IsNumeric() && (r.Type.IsText() || (type(0).IsInteger() && !r.Type.IsInteger())))
                        WrapCall(r, TsqlFunctions::Cast, {Sym(u","), TypeText(type(0)), Sym(u","), TypeText(r.Type)});
                    else if (type(0).IsText() && r.Type.IsText() && type(0).Length != TTsqlType::MaxLength &&
                             (r.Type.Length == TTsqlType::MaxLength || r.Type.Length > type(0).Length))
                        WrapCall(r, TsqlFunctions::Cast, {Sym(u","), TypeText(type(0)), Sym(u","), TypeText(r.Type)});
                }
            }
            return;
        }
        if (f == u"COALESCE") {
            N.Type = Results(N.Args);
            return;
        }
        if (f == u"IIF") {
            N.Type = Results({N.Args[1], N.Args[2]});
            return;
        }
        if (f == u"NULLIF") {
            N.Type = type(0);
            Compare(arg(0), arg(1));
            N.Replaced = true;
            N.Shape = {Word(u"CASE"), Word(u"WHEN"), Hole(0),       Sym(u"="), Hole(1),
                       Word(u"THEN"), Word(u"NULL"), Word(u"ELSE"), Hole(0),   Word(u"END")};
            return;
        }
        if (f == u"DATEADD") {
            const TTsqlType d = type(2);
            N.Type = d.IsDateKind() ? d : TsqlType(B::DateTime);
            if (d.Base == B::Date) WrapCall(N, u"date");
            return;
        }
        if (f == u"DATALENGTH") DataLength(N);
    }

    // The bytes a value of its type takes on the server: a char(n) its length, a varchar its text's,
    // two for each character of the Unicode types, a number its type's size.
    void DataLength(TNode& N) {
        N.Type = TsqlType(B::Int);
        const TTsqlType a = N.Args[0]->Type;
        int size = 0;
        switch (a.Base) {
        case B::Char:
        case B::Binary: size = a.Length; break;
        case B::NChar: size = 2 * a.Length; break;
        case B::Bit:
        case B::TinyInt: size = 1; break;
        case B::SmallInt: size = 2; break;
        case B::Int:
        case B::Real:
        case B::SmallMoney:
        case B::SmallDateTime: size = 4; break;
        case B::BigInt:
        case B::Float:
        case B::Money:
        case B::DateTime: size = 8; break;
        case B::Date: size = 3; break;
        case B::Decimal: size = a.Precision <= 9 ? 5 : a.Precision <= 19 ? 9 : a.Precision <= 28 ? 13 : 17; break;
        case B::UniqueIdentifier: size = 16; break;
        default: break;
        }
        N.Replaced = true;
        if (size > 0)
            N.Shape = {Word(u"CASE"), Word(u"WHEN"), Hole(0),
                       Word(u"IS"),   Word(u"NULL"), Word(u"THEN"),
                       Word(u"NULL"), Word(u"ELSE"), TSqlToken{K::Number, IntToStr(size)},
                       Word(u"END")};
        else if (a.Base == B::NVarchar || a.Base == B::NText)
            N.Shape = {Sym(u"("), TSqlToken{K::Number, u"2"}, Sym(u"*"), Word(u"length"), Sym(u"("), Hole(0), Sym(u")"),
                       Sym(u")")};
        else  // varchar is one byte a character in the server's code page; a blob's length is its bytes
            N.Shape = {Word(u"length"), Sym(u"("), Hole(0), Sym(u")")};
    }

    static bool IsNational(const TTsqlType& T) {
        return T.Base == B::NChar || T.Base == B::NVarchar || T.Base == B::NText;
    }
    // The collation a text of type T compares under: the national texts' order differs from varchar's.
    static TSqlToken CollationOf(const TTsqlType& T) {
        return Word(IsNational(T) ? TsqlNationalCollation : TsqlCollation);
    }

    // LIKE of national texts: the text's trailing blanks need a match.
    void NationalLike(TNode& N) {
        N.Replaced = true;
        N.Shape = {Sym(u"(")};
        if (N.Negated) N.Shape.push_back(Word(u"NOT"));
        N.Shape.insert(N.Shape.end(), {Word(TsqlFunctions::NationalLike), Sym(u"("), Hole(1), Sym(u","), Hole(0)});
        if (N.Args.size() > 2) N.Shape.insert(N.Shape.end(), {Sym(u","), Hole(2)});
        N.Shape.insert(N.Shape.end(), {Sym(u")"), Sym(u")")});
    }

    // A window's SUM and AVG over its frame, in the aggregate's type as the plain aggregates.
    void WindowAggregate(TNode& N, const String& Name) {
        const TTsqlType& r = N.Type;
        if (Name == u"AVG" && r.IsInteger()) {
            N.Pre.insert(N.Pre.begin(), {Word(u"CAST"), Sym(u"(")});
            N.Post.insert(N.Post.end(), {Word(u"AS"), Word(u"INTEGER"), Sym(u")")});
        } else if (Name == u"SUM" && (r.IsInteger() || r.Base == B::Decimal || r.IsMoney())) {
            WrapCall(N, TsqlFunctions::Check, {Sym(u","), TypeText(r)});
        }
    }

    // SUM and AVG in the aggregate's type: an integer SUM that leaves int's range fails, AVG of
    // integers is an integer, decimals keep their scale.
    void Aggregate(TNode& N, const String& Name) {
        const TTsqlType& r = N.Type;
        if (Name == u"AVG" && r.IsInteger() && !N.Distinct) {
            N.Replaced = true;
            N.Shape = {Word(TsqlFunctions::Div), Sym(u"("), Word(u"SUM"), Sym(u"("), Hole(0),   Sym(u")"),   Sym(u","),
                       Word(u"COUNT"),           Sym(u"("), Hole(0),      Sym(u")"), Sym(u","), TypeText(r), Sym(u")")};
            return;
        }
        if ((Name == u"SUM" || Name == u"AVG") && (r.IsInteger() || r.Base == B::Decimal || r.IsMoney()))
            WrapCall(N, TsqlFunctions::Check, {Sym(u","), TypeText(r)});
    }

    // $1.50 is money: the number, rounded to money's four places where it has more.
    void MoneyLiteral(TNode& N) {
        const TSqlToken& number = t[N.Begin + 1];
        N.Type = TsqlType(B::Money);
        N.Replaced = true;
        const TTsqlType written = TsqlLiteralType(number.Text, false);
        if (written.Scale <= 4 && ExactInSqlite(number.Text, written)) {
            N.Shape = {number};
            return;
        }
        N.Shape = {Word(TsqlFunctions::Cast),
                   Sym(u"("),
                   TSqlToken{K::Text, u"'" + number.Text + u"'"},
                   Sym(u","),
                   TypeText(N.Type),
                   Sym(u","),
                   TypeText(TsqlType(B::Varchar, 40)),
                   Sym(u")")};
    }

    // 0x0A0B is varbinary: the bytes as SQLite writes a blob (an odd count of digits has a 0 first).
    void BinaryLiteral(TNode& N) {
        String digits = t[N.Begin].Text.substr(2);
        if (digits.size() % 2) digits.insert(digits.begin(), u'0');
        N.Type.Length = std::max<int>(static_cast<int>(digits.size() / 2), 1);
        N.Replaced = true;
        N.Shape = {Word(u"X'" + digits + u"'")};
    }

    // A binary literal meeting a number is that number (0x0A is 10); SQLite's hexadecimal integer.
    static void BinaryAsNumber(TNode& N) {
        TNode& n = const_cast<TNode&>(Inner(N));
        if (n.Kind != TNodeKind::Literal || n.Type.Base != B::VarBinary) return;
        n.Replaced = false;
        n.Shape.clear();
        n.Type = TsqlType(B::BigInt);
        if (N.Kind == TNodeKind::Paren) N.Type = n.Type;
    }

    // An integer literal meeting a decimal is a decimal of its own digits (4 is decimal(1,0) there,
    // not int's ten digits), as the server types the constant.
    TTsqlType OperandType(const TNode& N, const TTsqlType& Other) const {
        const TNode* n = &Inner(N);
        if (n->Kind == TNodeKind::Unary && n->Op == u"-") n = &Inner(*n->Args[0]);
        if (Other.Base != B::Decimal || n->Kind != TNodeKind::Literal || n->Type.Base != B::Int) return N.Type;
        const String& text = t[n->Begin].Text;
        const size_t first = text.find_first_not_of(u'0');
        const int digits = first == String::npos ? 1 : static_cast<int>(text.size() - first);
        return TsqlType(B::Decimal, 0, digits, 0);
    }

    void Arithmetic(TNode& N) {
        TNode& a = *N.Args[0];
        TNode& b = *N.Args[1];
        const Char op = N.Op.size() == 1 ? N.Op[0] : u'?';
        if (a.Type.Base == B::VarBinary && (b.Type.IsNumeric() || b.Type.Base == B::Bit)) BinaryAsNumber(a);
        if (b.Type.Base == B::VarBinary && (a.Type.IsNumeric() || a.Type.Base == B::Bit)) BinaryAsNumber(b);
        const TTsqlType ta = OperandType(a, b.Type), tb = OperandType(b, a.Type);
        if (op == u'&' || op == u'|' || op == u'^') {
            N.Type = TsqlDominant(ta, tb);
            return;
        }
        // Date-time arithmetic: a number of days later or earlier; a date-time minus a date-time is
        // the time between them after 1900-01-01.
        if (ta.IsDateKind() || tb.IsDateKind()) {
            DateArithmetic(N, op, a, b);
            return;
        }
        if (ta.Base == B::Null || tb.Base == B::Null) {
            N.Type = TsqlArithmetic(op, ta, tb);
            return;
        }
        if (!ta.Known() || !tb.Known()) {
            // A parameter or an untyped value: the operation is left to the database, its type unknown.
            return;
        }
        N.Type = TsqlArithmetic(op, ta, tb);
        if (!N.Type.Known())
            Unsupported(u"the operator " + N.Op + u" between " + TsqlTypeName(ta) + u" and " + TsqlTypeName(tb));
        if (N.Type.IsText()) return;  // + of texts: joined
        // A text meeting a number is converted to the number.
        if (ta.IsText()) Meet(a, N.Type.IsInteger() || N.Type.IsNumeric() ? tb : N.Type);
        if (tb.IsText()) Meet(b, N.Type.IsInteger() || N.Type.IsNumeric() ? ta : N.Type);
        const TTsqlType& r = N.Type;
        if (op == u'/' || op == u'%') {
            N.Replaced = true;
            N.Shape = {Word(op == u'/' ? TsqlFunctions::Div : TsqlFunctions::Mod),
                       Sym(u"("),
                       Hole(0),
                       Sym(u","),
                       Hole(1),
                       Sym(u","),
                       TypeText(r),
                       Sym(u")")};
            return;
        }
        if (r.IsInteger() || r.Base == B::Decimal || r.IsMoney())
            WrapCall(N, TsqlFunctions::Check, {Sym(u","), TypeText(r)});
    }

    void DateArithmetic(TNode& N, Char Op, TNode& A, TNode& Bn) {
        const TTsqlType ta = A.Type, tb = Bn.Type;
        if (ta.Base == B::Date || tb.Base == B::Date) {
            const TTsqlType other = ta.Base == B::Date ? tb : ta;
            throw EDbError(u"Operand type clash: date is incompatible with " +
                               (other.Known() ? TsqlTypeName(other) : String(u"int")),
                           ServerError::OperandTypeClash, u"22005", false);
        }
        if (ta.IsDateKind() && tb.IsDateKind()) {
            if (Op != u'-') Unsupported(u"the operator " + N.Op + u" between two date-time values");
            N.Type = ta;
            N.Replaced = true;
            N.Shape = {Word(TsqlFunctions::DateAdd),
                       Sym(u"("),
                       TSqlToken{K::Text, u"'millisecond'"},
                       Sym(u","),
                       Word(TsqlFunctions::DateDiff),
                       Sym(u"("),
                       TSqlToken{K::Text, u"'millisecond'"},
                       Sym(u","),
                       Hole(1),
                       Sym(u","),
                       Hole(0),
                       Sym(u")"),
                       Sym(u","),
                       TSqlToken{K::Number, u"0"},
                       Sym(u")")};
            return;
        }
        if (Op != u'+' && Op != u'-') Unsupported(u"the operator " + N.Op + u" on a date-time value");
        if (Op == u'-' && !ta.IsDateKind()) Unsupported(u"a number minus a date-time value");
        const bool dateFirst = ta.IsDateKind();
        const size_t days = dateFirst ? 1 : 0, date = dateFirst ? 0 : 1;
        const TTsqlType n = dateFirst ? tb : ta;
        if (n.IsText()) Unsupported(u"the operator " + N.Op + u" between a date-time value and a text");
        N.Type = dateFirst ? ta : tb;
        N.Replaced = true;
        Toks count;
        if (Op == u'-') count = {Sym(u"-"), Sym(u"("), Hole(days), Sym(u")")};
        else count = {Hole(days)};
        if (n.IsInteger() || n.Base == B::Bit) {
            N.Shape = {Word(TsqlFunctions::DateAdd), Sym(u"("), TSqlToken{K::Text, u"'day'"}, Sym(u",")};
            Append(N.Shape, count);
        } else {
            // A fraction of a day: in milliseconds.
            N.Shape = {Word(TsqlFunctions::DateAdd),
                       Sym(u"("),
                       TSqlToken{K::Text, u"'millisecond'"},
                       Sym(u","),
                       Word(u"round"),
                       Sym(u"("),
                       Sym(u"(")};
            Append(N.Shape, count);
            Append(N.Shape, {Sym(u")"), Sym(u"*"), TSqlToken{K::Number, u"86400000"}, Sym(u")")});
        }
        Append(N.Shape, {Sym(u","), Hole(date), Sym(u")")});
    }

    void CastOf(TNode& N) {
        N.Type = N.Target;
        const TTsqlType from = N.Args[0]->Type;
        const TTsqlType& to = N.Target;
        const bool style = N.Args.size() > 1;
        // A parameter (an untyped variable) is converted from the type of the value it holds.
        if (from == to || (!from.Known() && !TakesType(*N.Args[0]))) return;
        // Only datetime and smalldatetime are made from a number (its days since 1900-01-01).
        if ((from.IsNumeric() || from.Base == B::Bit) &&
            (to.Base == B::Date || to.Base == B::Time || to.Base == B::DateTime2))
            throw EDbError(u"Explicit conversion from data type " + BaseName(from) + u" to " + BaseName(to) +
                               u" is not allowed.",
                           ServerError::ConversionNotAllowed, u"22005", false);
        // tsql_cast(value, to, from [, style])
        const auto castShape = [&](const TSqlToken* Style) {
            N.Replaced = true;
            N.Shape = {Word(TsqlFunctions::Cast), Sym(u"("), Hole(0), Sym(u","), TypeText(to), Sym(u","),
                       SourceText(from)};
            if (Style) Append(N.Shape, {Sym(u","), *Style});
            N.Shape.push_back(Sym(u")"));
        };
        const TNode* styleLiteral =
            style && Inner(*N.Args[1]).Kind == TNodeKind::Literal ? &Inner(*N.Args[1]) : nullptr;
        const String moneyStyle =
            styleLiteral && from.IsMoney() && to.IsText() ? t[styleLiteral->Begin].Text : String();
        if (moneyStyle == u"2") {
            // Style 2 of money: four places, no thousands separators.
            N.Replaced = true;
            N.Shape = {Word(u"printf"), Sym(u"("), TSqlToken{K::Text, u"'%.4f'"}, Sym(u","), Hole(0), Sym(u")")};
            return;
        }
        // Style 0 of money: two places; style 1: two places, commas between the thousands.
        if (moneyStyle == u"0" || moneyStyle == u"1") return castShape(&t[styleLiteral->Begin]);
        // Only datetime and smalldatetime are numbers (days since 1900-01-01, an int rounded at noon).
        const bool days = from.Base == B::DateTime || from.Base == B::SmallDateTime;
        if (to.IsNumeric() && from.IsDateKind() && !days)
            throw EDbError(u"Explicit conversion from data type " + BaseName(from) + u" to " + BaseName(to) +
                               u" is not allowed.",
                           ServerError::ConversionNotAllowed, u"22005", false);
        bool typed = false;
        if (to.IsNumeric()) typed = !from.IsDateKind() || days;
        else if (to.IsText()) typed = !style || from.IsText();
        if (typed) castShape(nullptr);
    }
};

}  // namespace

}  // namespace Typed

namespace {

// The statement's recursion limit: OPTION (MAXRECURSION n) at its end, taken off, or the server's 100.
int TakeMaxRecursion(Toks& t) {
    size_t end = t.size();
    if (end > 0 && t[end - 1].IsSymbol(u";")) --end;
    if (end < 5 || !t[end - 5].IsWord(u"OPTION") || !t[end - 4].IsSymbol(u"(") || !t[end - 3].IsWord(u"MAXRECURSION") ||
        !t[end - 2].Is(K::Number) || !t[end - 1].IsSymbol(u")"))
        return 100;
    int limit = -1;
    if (!TryStrToInt(t[end - 2].Text, limit) || limit < 0 || limit > 32767)
        throw EDbError(u"The value " + t[end - 2].Text +
                           u" specified for the MAXRECURSION option exceeds the allowed maximum of 32767.",
                       ServerError::MaxRecursionOption, u"42000", false);
    t.erase(t.begin() + static_cast<std::ptrdiff_t>(end - 5), t.begin() + static_cast<std::ptrdiff_t>(end));
    return limit;
}

}  // namespace

void ApplyTypedReading(Toks& t, const TTsqlTableColumns& Columns, TTypedStatement& Info) {
    Info.Typed = false;
    Info.ResultTypes.clear();
    if (t.empty()) return;
    const int maxRecursion = TakeMaxRecursion(t);
    Typed::TTree tree(t);
    Typed::ParseStatement(tree);
    Typed::CheckDepth(tree);
    Typed::CheckStatementRules(tree);
    Info.ResultTypes = Typed::TTyper(tree, Columns, Info).Statement();
    Typed::LimitRecursion(tree, t, maxRecursion);
    t = Typed::WriteStatement(tree);
    Info.Typed = true;
}

void ApplyTypedChecks(Toks& t, const TTsqlTableColumns& Columns) {
    if (t.size() < 4 || !(t[0].IsWord(u"CREATE") || t[0].IsWord(u"ALTER")) || !t[1].IsWord(u"TABLE")) return;
    size_t check = 3;
    while (check + 1 < t.size() && !(t[check].IsWord(u"CHECK") && IsOpen(t[check + 1]))) ++check;
    if (check + 1 >= t.size()) return;
    String table;
    std::vector<TTsqlColumn> defined;
    bool adds = false;
    if (!DefinedColumns(t, table, defined, adds)) {
        if (!t[0].IsWord(u"ALTER") || !IsNameToken(t[2])) return;
        table = Unbracket(t[2]);
        adds = true;
    }
    std::vector<TTsqlColumn> own;
    if (adds && Columns) own = Columns(table);
    own.insert(own.end(), defined.begin(), defined.end());
    const String upper = UpperCase(table);
    const TTsqlTableColumns columns = [&](const String& Name) -> const std::vector<TTsqlColumn>& {
        static const std::vector<TTsqlColumn> none;
        if (UpperCase(Name) == upper) return own;
        return Columns ? Columns(Name) : none;
    };
    for (; check + 1 < t.size(); ++check) {
        if (!t[check].IsWord(u"CHECK") || !IsOpen(t[check + 1])) continue;
        const size_t open = check + 1, close = Matching(t, open);
        if (close >= t.size()) return;
        // SELECT 1 FROM table WHERE condition, whose condition comes back typed.
        Toks query{Typed::Word(u"SELECT"), TSqlToken{K::Number, u"1"}, Typed::Word(u"FROM"), SqliteNameToken(table),
                   Typed::Word(u"WHERE")};
        const size_t head = query.size();
        query.insert(query.end(), t.begin() + static_cast<std::ptrdiff_t>(open + 1),
                     t.begin() + static_cast<std::ptrdiff_t>(close));
        TTypedStatement info;
        ApplyTypedReading(query, columns, info);
        if (!info.Typed || query.size() < head || !query[head - 1].IsWord(u"WHERE")) continue;
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(open + 1), t.begin() + static_cast<std::ptrdiff_t>(close));
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(open + 1), query.begin() + static_cast<std::ptrdiff_t>(head),
                 query.end());
        check = Matching(t, open);
    }
}

}  // namespace TsqlRewrite
