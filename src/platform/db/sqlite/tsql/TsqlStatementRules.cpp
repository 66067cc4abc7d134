// The rules of a statement's form that the server enforces when it compiles a statement, checked on
// the tree of the typed reading (see TsqlTypedTree.h) before it is typed: T-SQL has no Boolean
// values, so a condition (a comparison, AND, NOT, LIKE, IN, EXISTS ...) stands only where one is
// expected (WHERE, ON, HAVING, WHEN of a searched CASE, the first argument of IIF), and nothing else
// stands there; a query nested in another (a derived table, a subquery, a common table expression)
// has no ORDER BY of its own unless TOP gives it a meaning. SQLite takes both as values and orders.
#include "platform/db/DbBackend.h"
#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/tsql/TsqlTypedTree.h"

namespace TsqlRewrite::Typed {

namespace {

bool IsCondition(TNodeKind Kind) {
    switch (Kind) {
    case TNodeKind::Compare:
    case TNodeKind::Logic:
    case TNodeKind::Not:
    case TNodeKind::IsNull:
    case TNodeKind::Between:
    case TNodeKind::InList:
    case TNodeKind::InQuery:
    case TNodeKind::Like:
    case TNodeKind::Exists:
    case TNodeKind::Quantified: return true;
    default: return false;
    }
}

const TNode& Unparenthesized(const TNode& N) {
    const TNode* n = &N;
    while (n->Kind == TNodeKind::Paren) n = n->Args[0];
    return *n;
}

class TRules {
public:
    explicit TRules(const TTree& Tree) : t(Tree.t) {}

    void Statement(const TStatement& S) {
        for (const TCte& cte : S.Ctes) Query(*cte.Query, true);
        if (S.Query) Query(*S.Query, false);
        for (const auto& row : S.Values)
            for (const TNode* n : row) Value(*n);
        for (const auto& set : S.Sets) Value(*set.second);
        if (S.Body) Core(*S.Body);
    }

private:
    const Toks& t;

    void Query(const TQuery& Q, bool Nested) {
        if (Nested && !Q.OrderBy.empty()) {
            bool top = false;
            for (const TCore* core : Q.Cores) top = top || core->Top;
            if (!top)
                throw EDbError(
                    u"The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, "
                    u"and common table expressions, unless TOP, OFFSET or FOR XML is also specified.",
                    ServerError::OrderByInNestedQuery, u"42000", false);
        }
        for (const TCore* core : Q.Cores) Core(*core);
        for (const TNode* n : Q.OrderBy) Value(*n);
    }

    void Core(const TCore& C) {
        for (const TSource& s : C.Sources)
            if (s.Derived) Query(*s.Derived, true);
        for (const TNode* n : C.Others) Value(*n);
        for (const TItem& item : C.Items)
            if (item.Expr) Value(*item.Expr);
        for (const TNode* n : C.Conditions) Condition(*n);
        for (const TNode* n : C.GroupBy) Value(*n);
        if (C.Having) Condition(*C.Having);
    }

    // Where a value stands: a condition there is the server's syntax error at its operator.
    void Value(const TNode& N) {
        const TNode& n = Unparenthesized(N);
        if (IsCondition(n.Kind)) {
            const size_t at = n.Kind == TNodeKind::Not || n.Kind == TNodeKind::Exists ? n.Begin : n.Args[0]->End;
            IncorrectSyntax(at < t.size() ? at : n.Begin);
        }
        Inside(n);
    }

    // Where a condition stands: a value there is the server's error 4145, near what follows it.
    void Condition(const TNode& N) {
        const TNode& n = Unparenthesized(N);
        if (!IsCondition(n.Kind)) {
            size_t near = N.End;
            if (near >= t.size() || t[near].IsSymbol(u";")) near = N.End - 1;
            throw EDbError(u"An expression of non-boolean type specified in a context where a condition is expected, "
                           u"near '" +
                               t[near].Text + u"'.",
                           ServerError::NonBooleanCondition, u"42000", false);
        }
        Inside(n);
    }

    // The nodes within N, each in the context N gives it.
    void Inside(const TNode& N) {
        if (N.Query) Query(*N.Query, true);
        switch (N.Kind) {
        case TNodeKind::Logic:
        case TNodeKind::Not:
            for (const TNode* a : N.Args) Condition(*a);
            return;
        case TNodeKind::Case: {
            // CASE WHEN condition THEN value ...; CASE x WHEN value THEN value ...
            const size_t pairsEnd = N.Args.size() - (N.CaseElse ? 1 : 0);
            size_t i = 0;
            if (N.CaseOperand) Value(*N.Args[i++]);
            for (; i + 2 <= pairsEnd; i += 2) {
                if (N.CaseOperand) Value(*N.Args[i]);
                else Condition(*N.Args[i]);
                Value(*N.Args[i + 1]);
            }
            if (N.CaseElse) Value(*N.Args.back());
            return;
        }
        case TNodeKind::Call:
            for (size_t i = 0; i < N.Args.size(); ++i) {
                if (i == 0 && N.Op == u"IIF") Condition(*N.Args[i]);
                else Value(*N.Args[i]);
            }
            return;
        default:
            for (const TNode* a : N.Args) Value(*a);
            return;
        }
    }

    [[noreturn]] void IncorrectSyntax(size_t At) const {
        const TSqlToken& tok = t[At];
        if (tok.Is(K::Word))
            throw EDbError(u"Incorrect syntax near the keyword '" + tok.Text + u"'.", ServerError::SyntaxNearKeyword,
                           u"42000", false);
        throw EDbError(u"Incorrect syntax near '" + tok.Text + u"'.", ServerError::IncorrectSyntax, u"42000", false);
    }
};

}  // namespace

void CheckStatementRules(const TTree& Tree) { TRules(Tree).Statement(Tree.Statement); }

}  // namespace TsqlRewrite::Typed
