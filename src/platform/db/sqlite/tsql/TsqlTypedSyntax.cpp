// The parser of the typed reading (see TsqlTypedTree.h): a SELECT, INSERT, UPDATE or DELETE, with its
// common table expressions, read by recursive descent over the statement's tokens into queries,
// sources and expression nodes, each node the range of tokens it covers. The operators bind as the
// server binds them: * / % before + - & | ^, before the comparisons, before NOT, AND, OR. What it does
// not read is refused by name before the batch runs; a chain of unary operators or NOT, the one
// recursion that no parenthesis bounds (the lexer bounds those), is counted as it is read.
#include "platform/db/sqlite/tsql/TsqlTypedTree.h"

#include "platform/db/DbBackend.h"
#include "platform/db/ServerErrors.h"

#include <algorithm>

namespace TsqlRewrite::Typed {

namespace {

// Matches the whole text of a symbol token, so a literal or bracketed name holding the same
// characters is not taken for an operator. The server's own spellings !=, !< and !> stand beside
// the standard ones.
bool IsComparison(const TSqlToken& t) {
    static const char16_t* const ops[] = {u"=", u"<>", u"!=", u"<", u">", u"<=", u">=", u"!<", u"!>"};
    if (!t.Is(K::Symbol)) return false;
    for (auto* o : ops)
        if (t.Text == o) return true;
    return false;
}

// Words that end an expression or a name where an alias could stand.
bool IsReserved(const TSqlToken& t) {
    static const char16_t* const words[] = {
        u"SELECT",    u"FROM",  u"WHERE",     u"GROUP",  u"HAVING",  u"ORDER",  u"UNION",   u"EXCEPT",
        u"INTERSECT", u"ON",    u"JOIN",      u"INNER",  u"LEFT",    u"RIGHT",  u"FULL",    u"CROSS",
        u"OUTER",     u"AS",    u"AND",       u"OR",     u"NOT",     u"IN",     u"IS",      u"LIKE",
        u"BETWEEN",   u"CASE",  u"WHEN",      u"THEN",   u"ELSE",    u"END",    u"SET",     u"VALUES",
        u"INTO",      u"BY",    u"ASC",       u"DESC",   u"NULL",    u"EXISTS", u"TOP",     u"DISTINCT",
        u"ALL",       u"WITH",  u"OPTION",    u"APPLY",  u"INSERT",  u"UPDATE", u"DELETE",  u"ESCAPE",
        u"COLLATE",   u"OVER",  u"PARTITION", u"FOR",    u"DEFAULT", u"LIMIT",  u"OFFSET",  u"FETCH",
        u"IF",        u"BEGIN", u"DECLARE",   u"EXEC",   u"EXECUTE", u"RETURN", u"WHILE",   u"COMMIT",
        u"ROLLBACK",  u"SAVE",  u"PRINT",     u"OUTPUT", u"MERGE",   u"PIVOT",  u"UNPIVOT", u"TABLESAMPLE"};
    // Only a bare word can be reserved: [Order] and "Order" stay usable as names. LEFT and RIGHT
    // are in the list although they are functions too, so Primary has to look for LEFT( and RIGHT(
    // before it asks IsName.
    if (!t.Is(K::Word)) return false;
    for (auto* w : words)
        if (t.IsWord(w)) return true;
    return false;
}

// A bracketed or quoted token is a name whatever it holds. A bare word starting with @ or # is
// not, so variables and temporary tables cannot slip through as column or table names.
bool IsName(const TSqlToken& t) {
    if (t.Is(K::BracketName) || t.Is(K::QuotedName)) return true;
    return t.Is(K::Word) && !t.Text.empty() && t.Text[0] != u'@' && t.Text[0] != u'#' && !IsReserved(t);
}

// One pass over the tokens with a single cursor, p. Each reading method expects p on the first
// token of its construct and leaves it just past the last one. The tokens themselves are not
// changed: nodes record half-open ranges [Begin, End) into them, and what is to be written
// differently is noted on the node. Details the tree does not hold, such as ASC or the kind of a
// join, stay in the tokens alone.
class TParser {
public:
    explicit TParser(TTree& Tree) : tree(Tree), t(Tree.t) {}

    void Statement() {
        TStatement& s = tree.Statement;
        if (At(u"WITH")) {
            ++p;
            for (;;) {
                TCte cte;
                // NameAt, As and Close are token positions, not text: of the name, of the word AS
                // and of the closing parenthesis, each taken before the cursor moves past it.
                cte.NameAt = p;
                cte.Name = NameText();
                if (IsOpenAt()) cte.Columns = NameList();
                cte.As = p;
                Expect(u"AS");
                ExpectSymbol(u"(");
                cte.Query = Query();
                cte.Close = p;
                ExpectSymbol(u")");
                s.Ctes.push_back(std::move(cte));
                if (!AtSymbol(u",")) break;
                ++p;
            }
        }
        // An opening parenthesis here can only start a query, as in (SELECT 1) UNION SELECT 2.
        if (At(u"SELECT") || IsOpenAt()) {
            s.Kind = TStatementKind::Select;
            s.Query = Query();
        } else if (At(u"INSERT")) {
            Insert();
        } else if (At(u"UPDATE")) {
            Update();
        } else if (At(u"DELETE")) {
            Delete();
        } else {
            Unsupported(u"the statement " + UpperCase(t[p].Text));
        }
        // One closing semicolon is allowed. Any token left after it is refused, since it would
        // stand in the statement without belonging to a node.
        if (AtSymbol(u";")) ++p;
        if (p != t.size()) NotReadHere();
    }

private:
    TTree& tree;
    const Toks& t;
    // The next token to read; equal to t.size() at the end of the statement.
    size_t p = 0;
    size_t unaryDepth = 0;  // unary operators and NOTs open around the one read now

    // Where the reading meets what it does not read: the construct at p, by its first token.
    [[noreturn]] void NotReadHere() const {
        if (p >= t.size()) {
            ptrdiff_t open = 0;
            // At the end of the tokens the balance of parentheses over the whole statement picks
            // the message: SELECT (1 leaves 1 open and is called unclosed, while SELECT 1 + leaves
            // 0 and is said to end after '+'.
            for (const TSqlToken& tok : t) open += IsOpen(tok) ? 1 : IsClose(tok) ? -1 : 0;
            if (open > 0) Unsupported(u"an unclosed parenthesis");
            Unsupported(u"a statement that ends after " + Quoted(t.empty() ? String() : t.back().Text));
        }
        Unsupported(u"the syntax near " + Quoted(t[p].Text));
    }
    static String Quoted(const String& Text) { return u"'" + Text + u"'"; }

    // Counts one level of a unary operator or NOT for as long as it lives.
    struct TUnaryLevel {
        // Unary and NotExpr hold one of these while they call themselves for their operand, so - -
        // -1 has three levels alive at once. Operators read in a loop, as in a + b + c, add none.
        explicit TUnaryLevel(size_t& Depth) : depth(Depth) {
            if (++depth > MaxTypedDepth)
                Unsupported(u"expressions nested deeper than " + IntToStr(static_cast<int64_t>(MaxTypedDepth)) +
                            u" levels");
        }
        ~TUnaryLevel() { --depth; }
        // A copy would lower the depth a second time when it is destroyed.
        TUnaryLevel(const TUnaryLevel&) = delete;
        TUnaryLevel& operator=(const TUnaryLevel&) = delete;
        size_t& depth;
    };

    // Looks at the token Ahead places after p without moving. Past the end the answer is false, so
    // callers may look ahead without checking the bounds first.
    bool At(StringView Word, size_t Ahead = 0) const { return p + Ahead < t.size() && t[p + Ahead].IsWord(Word); }
    bool AtSymbol(StringView S, size_t Ahead = 0) const { return p + Ahead < t.size() && t[p + Ahead].IsSymbol(S); }
    bool IsOpenAt(size_t Ahead = 0) const { return AtSymbol(u"(", Ahead); }
    // For a word the syntax requires: anything else ends the reading with an error. Take is the
    // counterpart for optional words.
    void Expect(StringView Word) {
        if (!At(Word)) NotReadHere();
        ++p;
    }
    void ExpectSymbol(StringView S) {
        if (!AtSymbol(S)) NotReadHere();
        ++p;
    }
    // Moves on only when the word is there. Many callers ignore the result because the word
    // changes nothing in the tree.
    bool Take(StringView Word) {
        if (!At(Word)) return false;
        ++p;
        return true;
    }

    // Refuses a reserved word standing bare where a name is needed; the returned text is without
    // its brackets or quotes.
    String NameText() {
        if (p >= t.size() || !IsName(t[p])) NotReadHere();
        return Unbracket(t[p++]);
    }

    // The name of a table a statement reads or writes: a temporary table is none the embedded
    // database keeps.
    String TableName() {
        if (p < t.size() && t[p].Is(K::Word) && t[p].Text[0] == u'#')
            Unsupported(u"temporary tables (" + t[p].Text + u")");
        return DottedName();
    }

    // A name of several parts (a.b.c) as its last part; Qualifier the one before it.
    String DottedName(String* Qualifier = nullptr) {
        // For a.b.c the loop ends with the name c and the qualifier b; a is dropped. With a single
        // name, Qualifier is left untouched, so the caller must pass it in empty. A dot not
        // followed by a name is left unread for the caller to judge.
        String name = NameText();
        while (AtSymbol(u".") && p + 1 < t.size() && IsName(t[p + 1])) {
            if (Qualifier) *Qualifier = name;
            ++p;
            name = NameText();
        }
        return name;
    }

    // Needs at least one name: () is refused at the closing parenthesis.
    std::vector<String> NameList() {
        ExpectSymbol(u"(");
        std::vector<String> names;
        for (;;) {
            names.push_back(NameText());
            if (!AtSymbol(u",")) break;
            ++p;
        }
        ExpectSymbol(u")");
        return names;
    }

    // [AS] alias after an expression or a source; a text is an alias too ('Total' = ... is handled
    // by the item).
    String Alias() {
        // After AS a name or text must follow. Without AS an alias is a guess from the next token,
        // and the list in IsReserved keeps FROM or WHERE from being swallowed as one. An empty
        // result means no alias.
        if (Take(u"AS")) {
            if (p < t.size() && t[p].Is(K::Text)) return Unquote(t[p++].Text);
            return NameText();
        }
        if (p < t.size() && IsName(t[p])) return Unbracket(t[p++]);
        if (p < t.size() && t[p].Is(K::Text)) return Unquote(t[p++].Text);
        return String();
    }

    static String Unquote(const String& Text) {
        // Skips the opening quote, and the N before it if there is one; the loop stops short of
        // the closing quote. N'it''s' starts at index 2, takes i and t, steps over the first of
        // the doubled quotes, and gives it's.
        const size_t from = !Text.empty() && (Text[0] == u'N' || Text[0] == u'n') ? 2 : 1;
        String out;
        for (size_t i = from; i + 1 < Text.size(); ++i) {
            if (Text[i] == u'\'' && i + 2 < Text.size() && Text[i + 1] == u'\'') ++i;
            out += Text[i];
        }
        return out;
    }

    // ---- queries -------------------------------------------------------------------------------

    TQuery* Query() {
        // q is held while nested queries append to the same container, so tree.Queries must keep
        // its elements where they are when it grows. The same goes for tree.Cores in Core, Update
        // and Delete.
        tree.Queries.emplace_back();
        TQuery* q = &tree.Queries.back();
        q->Begin = p;
        for (;;) {
            if (IsOpenAt()) {
                // ( query ) as a term of a UNION: its cores count as the union's.
                ++p;
                // The inner query stays in tree.Queries, and its cores are shared with the outer
                // one by pointer, not read twice.
                TQuery* inner = Query();
                ExpectSymbol(u")");
                q->Cores.insert(q->Cores.end(), inner->Cores.begin(), inner->Cores.end());
                q->Deduplicates = q->Deduplicates || inner->Deduplicates;
                q->OrderBy.insert(q->OrderBy.end(), inner->OrderBy.begin(), inner->OrderBy.end());
            } else {
                q->Cores.push_back(Core());
            }
            // The terms go into one flat list in the order written. Which operator joins them is
            // not recorded, only whether duplicates are dropped anywhere: a UNION ALL b UNION c
            // sets Deduplicates through its second operator.
            if (At(u"UNION")) {
                ++p;
                if (!Take(u"ALL")) q->Deduplicates = true;
                continue;
            }
            if (At(u"EXCEPT") || At(u"INTERSECT")) {
                ++p;
                q->Deduplicates = true;
                continue;
            }
            break;
        }
        // Read after the last term, so the ordering belongs to the whole union and not to its last
        // SELECT.
        if (At(u"ORDER") && At(u"BY", 1)) {
            p += 2;
            for (;;) {
                q->OrderBy.push_back(Expr());
                if (!Take(u"ASC")) Take(u"DESC");
                if (!AtSymbol(u",")) break;
                ++p;
            }
        }
        if (At(u"OFFSET")) Offset(*q);
        if (At(u"FOR")) Unsupported(u"FOR " + (p + 1 < t.size() ? UpperCase(t[p + 1].Text) : String()));
        // One past the query's last token: a parenthesis that closes the query is outside the
        // range, and the caller reads it.
        q->End = p;
        return q;
    }

    // OFFSET n ROWS [FETCH NEXT m ROWS ONLY] after ORDER BY: SQLite's LIMIT m OFFSET n (LIMIT -1
    // without FETCH), written in the clause's place.
    void Offset(TQuery& Q) {
        // The server allows OFFSET only as part of ORDER BY.
        if (Q.OrderBy.empty()) NotReadHere();
        const size_t from = p++;
        TNode* offset = Expr();
        if (!Take(u"ROWS")) Expect(u"ROW");
        TNode* fetch = nullptr;
        if (At(u"FETCH")) {
            ++p;
            if (!Take(u"NEXT")) Expect(u"FIRST");
            fetch = Expr();
            if (!Take(u"ROWS")) Expect(u"ROW");
            Expect(u"ONLY");
        }
        // The node runs from the word OFFSET to the end of the clause, so that writing its shape
        // replaces all of it, FETCH included.
        TNode* n = tree.Make(TNodeKind::Other, from, p);
        n->Replaced = true;
        // The holes number the arguments, not their order in the output. OFFSET 20 ROWS FETCH NEXT
        // 10 ROWS ONLY gives Args {20, 10} and the shape LIMIT hole 1 OFFSET hole 0, which is
        // LIMIT 10 OFFSET 20.
        n->Args = {offset};
        n->Shape = {TSqlToken{K::Word, u"LIMIT"}};
        if (fetch) {
            n->Args.push_back(fetch);
            Append(n->Shape, TCall::Hole(1));
        } else {
            // SQLite takes OFFSET only after a LIMIT, and a negative limit means no bound.
            n->Shape.push_back(TSqlToken{K::Number, u"-1"});
        }
        n->Shape.push_back(TSqlToken{K::Word, u"OFFSET"});
        Append(n->Shape, TCall::Hole(0));
        // Typed with the last SELECT's other expressions (a count is a constant, a parameter or a
        // variable).
        Q.Cores.back()->Others.push_back(offset);
        if (fetch) Q.Cores.back()->Others.push_back(fetch);
    }

    TCore* Core() {
        Expect(u"SELECT");
        tree.Cores.emplace_back();
        TCore* c = &tree.Cores.back();
        if (Take(u"DISTINCT")) c->Distinct = true;
        else Take(u"ALL");
        if (Take(u"TOP")) {
            // Read as a Primary and not as a whole expression: in SELECT TOP 10 * FROM t, Expr
            // would take the star for a multiplication. A longer count has to stand in
            // parentheses, which Primary reads as one operand.
            c->Top = Primary();
            c->Others.push_back(c->Top);
            // PERCENT and WITH TIES are stepped over and leave no mark in the tree.
            Take(u"PERCENT");
            if (At(u"WITH") && At(u"TIES", 1)) p += 2;
        }
        for (;;) {
            c->Items.push_back(Item(*c));
            // Set here and not in Item, which returns from several places, so that the end covers
            // the alias or the star in each case.
            c->Items.back().End = p;
            if (!AtSymbol(u",")) break;
            ++p;
        }
        if (At(u"INTO")) Unsupported(u"SELECT ... INTO");
        if (Take(u"FROM")) Sources(*c);
        // WHERE joins the ON conditions in one list. Sources has run by then, so the ON conditions
        // come first.
        if (Take(u"WHERE")) c->Conditions.push_back(Expr());
        if (At(u"GROUP") && At(u"BY", 1)) {
            p += 2;
            if (At(u"ALL")) Unsupported(u"GROUP BY ALL");
            for (;;) {
                // ROLLUP and CUBE count as grouping operators only before a parenthesis, and
                // GROUPING only before SETS; otherwise they may be the names of columns.
                if ((At(u"ROLLUP") || At(u"CUBE")) && IsOpenAt(1)) Unsupported(u"GROUP BY " + UpperCase(t[p].Text));
                if (At(u"GROUPING") && At(u"SETS", 1)) Unsupported(u"GROUP BY GROUPING SETS");
                c->GroupBy.push_back(Expr());
                if (!AtSymbol(u",")) break;
                ++p;
            }
            if (At(u"WITH"))
                Unsupported(u"GROUP BY ... WITH " + (p + 1 < t.size() ? UpperCase(t[p + 1].Text) : String()));
        }
        // Accepted without a GROUP BY too, where the whole result is one group.
        if (Take(u"HAVING")) c->Having = Expr();
        return c;
    }

    TItem Item(TCore& Core) {
        TItem item;
        // The two star forms are tried before any expression, because Primary has no reading for a
        // star and DottedName would stop at the dot of q.*.
        if (AtSymbol(u"*")) {
            ++p;
            item.Star = true;
            return item;
        }
        // q.*
        if (p + 2 < t.size() && IsName(t[p]) && t[p + 1].IsSymbol(u".") && t[p + 2].IsSymbol(u"*")) {
            item.Star = true;
            item.StarQualifier = Unbracket(t[p]);
            p += 3;
            return item;
        }
        // @v = expression, alias = expression
        if (p + 1 < t.size() && t[p + 1].IsSymbol(u"=") &&
            ((t[p].Is(K::Word) && t[p].Text.size() > 1 && t[p].Text[0] == u'@' && t[p].Text[1] != u'@'))) {
            // The variable's name is not kept on the item: types are matched to items by position
            // through AssignTo. A name starting with @@ is excluded by the test, since a server
            // global cannot be assigned to.
            Core.Assigns = true;
            p += 2;
            item.Expr = Expr();
            return item;
        }
        if (p + 1 < t.size() && t[p + 1].IsSymbol(u"=") && (IsName(t[p]) || t[p].Is(K::Text))) {
            // A leading name = is an alias and not a comparison: SELECT a = b returns b under the
            // name a. This test must therefore come before Expr, which would read a Compare node.
            item.Alias = t[p].Is(K::Text) ? Unquote(t[p].Text) : Unbracket(t[p]);
            p += 2;
            item.Expr = Expr();
            return item;
        }
        item.Expr = Expr();
        item.Alias = Alias();
        return item;
    }

    // ---- sources -------------------------------------------------------------------------------

    void Sources(TCore& Core) {
        // The outer loop goes over the comma-separated sources, the inner one over the joins that
        // follow each. All sources land in one flat list of the core, in the order written.
        for (;;) {
            Source(Core);
            for (;;) {
                if (AtSymbol(u",")) break;
                // CROSS JOIN and both forms of APPLY have no ON, so they are handled apart from
                // the joins below, which require one.
                if (At(u"CROSS") && (At(u"JOIN", 1) || At(u"APPLY", 1))) {
                    p += 2;
                    Source(Core);
                    continue;
                }
                if (At(u"OUTER") && At(u"APPLY", 1)) {
                    p += 2;
                    Source(Core);
                    continue;
                }
                // Remembers the place before INNER, LEFT, RIGHT or FULL. If no JOIN follows, the
                // cursor goes back, and the word is left for the caller to refuse.
                const size_t from = p;
                if (At(u"INNER")) ++p;
                else if (At(u"LEFT") || At(u"RIGHT") || At(u"FULL")) {
                    ++p;
                    Take(u"OUTER");
                }
                // A hint can stand only after the kind of join, hence p > from: a bare LOOP or
                // HASH was already taken as the alias of the source before it.
                if (p > from && (At(u"LOOP") || At(u"HASH") || At(u"MERGE") || At(u"REMOTE")))
                    Unsupported(u"the join hint " + UpperCase(t[p].Text));
                if (!At(u"JOIN")) {
                    p = from;
                    break;
                }
                ++p;
                Source(Core);
                // The ON has to follow its source directly. a JOIN b JOIN c ON ... ON ... is
                // refused at the second JOIN; the same join is read when the inner one stands in
                // parentheses.
                Expect(u"ON");
                Core.Conditions.push_back(Expr());
            }
            if (!AtSymbol(u",")) break;
            ++p;
        }
    }

    void Source(TCore& Core) {
        TSource s;
        if (IsOpenAt()) {
            // Tells a derived table from a parenthesized join by the tokens after the parenthesis.
            // A WITH is sent to Query as well, where Core expects SELECT and refuses it.
            if (At(u"SELECT", 1) || (IsOpenAt(1) && At(u"SELECT", 2)) || At(u"WITH", 1)) {
                ++p;
                s.Derived = Query();
                ExpectSymbol(u")");
                s.Alias = Alias();
                if (s.Alias.empty()) UnnamedDerivedTable();
                // The column names of a derived table, as in (SELECT 1, 2) AS d(a, b).
                if (IsOpenAt()) s.ColumnAliases = NameList();
                Core.Sources.push_back(std::move(s));
                return;
            }
            // ( a JOIN b ON ... )
            ++p;
            // The sources and conditions inside the parentheses go into the same core, as if the
            // parentheses were not there.
            Sources(Core);
            ExpectSymbol(u")");
            return;
        }
        if (p < t.size() && t[p].Is(K::Word) && t[p].Text[0] == u'@') Unsupported(u"table variables");
        s.Name = TableName();
        // TableName stops just past the last part, so this is the position of t in s.t, not of the
        // schema.
        s.NameAt = p - 1;
        if (IsOpenAt()) {
            // A table function: only the embedded database's own (pragma_table_info ...), which its
            // catalogue procedures read; the server's (OPENJSON ...) it has not.
            if (UpperCase(s.Name).rfind(u"PRAGMA_", 0) != 0) Unsupported(u"the table function " + s.Name);
            s.Function = true;
            ++p;
            if (!AtSymbol(u")"))
                for (;;) {
                    // The arguments belong to no clause of the query; among Others they are still
                    // reached when the core's expressions are typed.
                    Core.Others.push_back(Expr());
                    if (!AtSymbol(u",")) break;
                    ++p;
                }
            ExpectSymbol(u")");
        }
        if (At(u"FOR") && At(u"SYSTEM_TIME", 1)) Unsupported(u"FOR SYSTEM_TIME");
        if (At(u"USING") && IsOpenAt(1)) Unsupported(u"JOIN ... USING");
        s.Alias = Alias();
        // Has to be noted before the table's own name is filled in as the alias below; after that
        // the two cases look alike.
        s.AliasGiven = !s.Alias.empty();
        // USING is not in the reserved list, so it can turn up on either side of the alias. The
        // test above catches b USING (id); this one catches b x USING (id), where an alias stands
        // between.
        if ((SameText(s.Alias, u"USING") && IsOpenAt()) || (At(u"USING") && IsOpenAt(1)))
            Unsupported(u"JOIN ... USING");
        if (s.Alias.empty()) s.Alias = s.Name;
        if (At(u"TABLESAMPLE")) Unsupported(u"TABLESAMPLE");
        if (At(u"FOR") && At(u"SYSTEM_TIME", 1)) Unsupported(u"FOR SYSTEM_TIME");
        if (At(u"WITH") && IsOpenAt(1)) Unsupported(u"table hints here");
        Core.Sources.push_back(std::move(s));
    }

    // A derived table without an alias: the server's syntax error at the token after its ")".
    [[noreturn]] void UnnamedDerivedTable() const {
        // The parenthesis is named when nothing, or only the closing semicolon, follows. Otherwise
        // the next token is: FROM (SELECT 1 AS a) WHERE ... gives Incorrect syntax near the
        // keyword 'WHERE'.
        String near = u"')'";
        if (p < t.size() && t[p].IsSymbol(u";") && p + 1 == t.size()) near = u"')'";
        else if (p < t.size() && t[p].Is(K::Word)) near = u"the keyword '" + t[p].Text + u"'";
        else if (p < t.size()) near = u"'" + t[p].Text + u"'";
        // Raised with the server's own error number and SQLSTATE, not through Unsupported: the
        // server refuses this statement too.
        throw EDbError(u"Incorrect syntax near " + near + u".", ServerError::IncorrectSyntax, u"42000", false);
    }

    // ---- INSERT, UPDATE, DELETE ----------------------------------------------------------------

    void Insert() {
        TStatement& s = tree.Statement;
        s.Kind = TStatementKind::Insert;
        ++p;
        Take(u"INTO");
        s.Target.Name = TableName();
        s.Target.Alias = s.Target.Name;
        // A parenthesis after the table opens the column list unless SELECT follows it, as in
        // INSERT INTO t (SELECT ...), where it belongs to the query. Without a list InsertColumns
        // stays empty.
        if (IsOpenAt() && !At(u"SELECT", 1)) s.InsertColumns = NameList();
        if (At(u"OUTPUT")) Unsupported(u"the OUTPUT clause");
        if (At(u"DEFAULT") && At(u"VALUES", 1)) {
            // Values stays empty and Query unset: the row comes from the table's defaults alone.
            p += 2;
            return;
        }
        if (Take(u"VALUES")) {
            for (;;) {
                ExpectSymbol(u"(");
                std::vector<TNode*> row;
                for (;;) {
                    // SQLite has no DEFAULT in a VALUES row.
                    if (At(u"DEFAULT")) Unsupported(u"DEFAULT in a VALUES list");
                    row.push_back(Expr());
                    if (!AtSymbol(u",")) break;
                    ++p;
                }
                ExpectSymbol(u")");
                // Each row is kept as read; whether its length matches the column list or the
                // other rows is not checked here.
                s.Values.push_back(std::move(row));
                if (!AtSymbol(u",")) break;
                ++p;
            }
            return;
        }
        if (At(u"SELECT") || IsOpenAt() || At(u"WITH")) {
            s.Query = Query();
            return;
        }
        if (At(u"EXEC") || At(u"EXECUTE")) Unsupported(u"INSERT ... EXEC");
        NotReadHere();
    }

    void Update() {
        TStatement& s = tree.Statement;
        s.Kind = TStatementKind::Update;
        ++p;
        tree.Cores.emplace_back();
        // UPDATE and DELETE have no SELECT of their own, so a core without items holds what they
        // share with one: the sources of FROM, the conditions and the TOP count. The target is
        // kept apart, in the statement.
        s.Body = &tree.Cores.back();
        if (Take(u"TOP")) s.Body->Others.push_back(Primary());
        // The name as written. With a FROM clause it may be the alias of one of the sources; that
        // is not resolved here.
        s.Target.Name = TableName();
        s.Target.Alias = s.Target.Name;
        Expect(u"SET");
        for (;;) {
            String column;
            if (p < t.size() && t[p].Is(K::Word) && t[p].Text[0] == u'@') {
                ++p;  // @v = [column =] expression
                ExpectSymbol(u"=");
                // In SET @v = Price = 5 the second name is the column being set. In SET @v = 5
                // there is none, and the entry in Sets keeps an empty column name.
                if (p + 1 < t.size() && IsName(t[p]) && t[p + 1].IsSymbol(u"=")) {
                    column = Unbracket(t[p]);
                    p += 2;
                }
            } else {
                // For t.Price only Price is kept, since the columns set are those of the target.
                column = DottedName();
                // The operator and the equals sign are looked for as two tokens. A plain = is
                // excluded, so that it reaches the check below.
                if (p + 1 < t.size() && t[p + 1].IsSymbol(u"=") && t[p].Is(K::Symbol) && !t[p].IsSymbol(u"="))
                    Unsupported(u"compound assignments (" + t[p].Text + u"=)");
                ExpectSymbol(u"=");
            }
            if (At(u"DEFAULT")) Unsupported(u"SET ... = DEFAULT");  // SQLite has none
            s.Sets.emplace_back(column, Expr());
            if (!AtSymbol(u",")) break;
            ++p;
        }
        if (At(u"OUTPUT")) Unsupported(u"the OUTPUT clause");
        if (Take(u"FROM")) Sources(*s.Body);
        Where(*s.Body);
    }

    void Where(TCore& Body) {
        if (!Take(u"WHERE")) return;
        if (At(u"CURRENT") && At(u"OF", 1)) Unsupported(u"cursors (WHERE CURRENT OF)");
        Body.Conditions.push_back(Expr());
    }

    void Delete() {
        TStatement& s = tree.Statement;
        s.Kind = TStatementKind::Delete;
        ++p;
        tree.Cores.emplace_back();
        s.Body = &tree.Cores.back();
        if (Take(u"TOP")) s.Body->Others.push_back(Primary());
        // The first FROM is optional and only introduces the target; a second one opens the
        // sources, as in DELETE FROM t FROM t JOIN u ON ...
        Take(u"FROM");
        s.Target.Name = TableName();
        s.Target.Alias = s.Target.Name;
        if (At(u"OUTPUT")) Unsupported(u"the OUTPUT clause");
        if (Take(u"FROM")) Sources(*s.Body);
        Where(*s.Body);
    }

    // ---- expressions ---------------------------------------------------------------------------

    TNode* Token(TNodeKind Kind) {
        TNode* n = tree.Make(Kind, p, p + 1);
        ++p;
        return n;
    }

    TNode* Binary(TNodeKind Kind, String Op, TNode* A, TNode* B) {
        // The range spans both operands and the operator between them, so both must have been read
        // before the node is made.
        TNode* n = tree.Make(Kind, A->Begin, B->End);
        n->Op = std::move(Op);
        n->Args = {A, B};
        return n;
    }

    // The levels call each other from the loosest binding to the tightest: Or, And, NotExpr,
    // Predicate, Additive, Multiplicative, Unary, Primary. Conditions and values share this path,
    // since only a following token tells them apart.
    TNode* Expr() { return Or(); }

    // A chain of ORs (of ANDs) is one node of all its operands, however long the chain: nothing
    // converts a condition's truth, and the statement stays as shallow as it is written.
    TNode* Or() { return Chain(u"OR", &TParser::And); }
    TNode* And() { return Chain(u"AND", &TParser::NotExpr); }

    TNode* Chain(const char16_t* Op, TNode* (TParser::*Operand)()) {
        // A single operand is returned as it is, without a Logic node. Because the operands of OR
        // are read by And, a OR b AND c becomes OR {a, AND {b, c}}.
        TNode* a = (this->*Operand)();
        if (!At(Op)) return a;
        std::vector<TNode*> args{a};
        while (At(Op)) {
            ++p;
            args.push_back((this->*Operand)());
        }
        TNode* n = tree.Make(TNodeKind::Logic, a->Begin, args.back()->End);
        n->Op = Op;
        n->Args = std::move(args);
        return n;
    }

    TNode* NotExpr() {
        if (At(u"NOT")) {
            const TUnaryLevel level(unaryDepth);
            const size_t from = p++;
            // Calls itself so that NOT NOT x is read, and ends in Predicate, so NOT a = b negates
            // the comparison and not a.
            TNode* a = NotExpr();
            TNode* n = tree.Make(TNodeKind::Not, from, a->End);
            n->Args = {a};
            return n;
        }
        return Predicate();
    }

    TNode* Predicate() {
        if (At(u"EXISTS")) {
            const size_t from = p++;
            if (!IsOpenAt()) NotReadHere();
            TNode* q = SubqueryAt();
            TNode* n = tree.Make(TNodeKind::Exists, from, q->End);
            n->Args = {q};
            return n;
        }
        TNode* a = Additive();
        if (p >= t.size()) return a;
        // Comparisons do not chain: after a = b a further = is left unread, and the caller refuses
        // it.
        if (IsComparison(t[p])) {
            String op = t[p++].Text;
            if (At(u"ANY") || At(u"ALL") || At(u"SOME")) {
                ++p;
                if (!IsOpenAt()) NotReadHere();
                // Op holds the comparison only. Whether ANY, SOME or ALL was written has to be
                // taken from the tokens.
                TNode* n = Binary(TNodeKind::Quantified, op, a, SubqueryAt());
                return n;
            }
            return Binary(TNodeKind::Compare, op, a, Additive());
        }
        bool negated = false;
        // NOT is taken only when one of these three words follows, so the cursor does not have to
        // go back.
        if (At(u"NOT") && (At(u"BETWEEN", 1) || At(u"IN", 1) || At(u"LIKE", 1))) {
            negated = true;
            ++p;
        }
        if (Take(u"BETWEEN")) {
            // The bounds are read as Additive, below the level of AND. In x BETWEEN 1 AND 5 AND y
            // = 2 the first AND separates the bounds, and the second is left for Chain; Expr would
            // swallow both.
            TNode* lo = Additive();
            Expect(u"AND");
            TNode* hi = Additive();
            TNode* n = tree.Make(TNodeKind::Between, a->Begin, hi->End);
            n->Args = {a, lo, hi};
            n->Negated = negated;
            return n;
        }
        if (Take(u"IN")) {
            if (!IsOpenAt()) NotReadHere();
            if (At(u"SELECT", 1) || (IsOpenAt(1) && At(u"SELECT", 2))) {
                TNode* n = Binary(TNodeKind::InQuery, u"IN", a, SubqueryAt());
                n->Negated = negated;
                return n;
            }
            ++p;
            // The tested value comes first, then the list: x IN (1, 2) gives {x, 1, 2}. At least
            // one list entry is required.
            std::vector<TNode*> args{a};
            for (;;) {
                args.push_back(Expr());
                if (!AtSymbol(u",")) break;
                ++p;
            }
            const size_t close = p;
            ExpectSymbol(u")");
            TNode* n = tree.Make(TNodeKind::InList, a->Begin, close + 1);
            n->Args = std::move(args);
            n->Negated = negated;
            return n;
        }
        if (Take(u"LIKE")) {
            TNode* pattern = Additive();
            TNode* n = tree.Make(TNodeKind::Like, a->Begin, pattern->End);
            // Two arguments, or three when ESCAPE is given, and then the node's end has to move
            // past the escape character.
            n->Args = {a, pattern};
            if (Take(u"ESCAPE")) {
                TNode* e = Additive();
                n->Args.push_back(e);
                n->End = e->End;
            }
            n->Negated = negated;
            return n;
        }
        if (negated) NotReadHere();
        if (At(u"IS")) {
            ++p;
            const bool isNot = Take(u"NOT");
            // Only IS NULL and IS NOT NULL are read; IS DISTINCT FROM is refused at the word
            // DISTINCT.
            if (!At(u"NULL")) NotReadHere();
            TNode* n = tree.Make(TNodeKind::IsNull, a->Begin, p + 1);
            ++p;
            n->Args = {a};
            n->Negated = isNot;
            return n;
        }
        return a;
    }

    TNode* Additive() {
        TNode* a = Multiplicative();
        // The operators of this level bind from left to right and equally: 4 & 1 + 2 is read as (4
        // & 1) + 2, which is 2, and not as 4 & 3, which is 0.
        while (AtSymbol(u"+") || AtSymbol(u"-") || AtSymbol(u"&") || AtSymbol(u"|") || AtSymbol(u"^") ||
               AtSymbol(u"||")) {
            String op = t[p++].Text;
            // || is no T-SQL but SQLite's joining of texts, which programs written for the embedded
            // database send: read, and left to SQLite untyped.
            a = Binary(op == u"||" ? TNodeKind::Other : TNodeKind::Arith, op, a, Multiplicative());
        }
        return a;
    }

    TNode* Multiplicative() {
        TNode* a = Unary();
        while (AtSymbol(u"*") || AtSymbol(u"/") || AtSymbol(u"%")) {
            String op = t[p++].Text;
            // Wrapping the node read so far keeps the order from left to right, which matters for
            // integers: 10 / 4 * 2 is (10 / 4) * 2, which is 4.
            a = Binary(TNodeKind::Arith, op, a, Unary());
        }
        return a;
    }

    TNode* Unary() {
        if (AtSymbol(u"-") || AtSymbol(u"+") || AtSymbol(u"~")) {
            const TUnaryLevel level(unaryDepth);
            const size_t from = p;
            String op = t[p++].Text;
            // The operand is another Unary and not a product, so -a * b is read as (-a) * b.
            TNode* a = Unary();
            TNode* n = tree.Make(TNodeKind::Unary, from, a->End);
            n->Op = op;
            n->Args = {a};
            return n;
        }
        TNode* a = Primary();
        while (At(u"COLLATE")) {
            // Steps over COLLATE and its name at once. If COLLATE was the last token, p is now one
            // past the end and is set back, so that the error speaks of a statement that ends too
            // early.
            p += 2;
            if (p > t.size()) {
                p = t.size();
                NotReadHere();
            }
            TNode* n = tree.Make(TNodeKind::Collate, a->Begin, p);
            n->Args = {a};
            n->Op = Unbracket(t[p - 1]);
            a = n;
        }
        return a;
    }

    TNode* SubqueryAt() {
        // The caller has made sure that p is on the opening parenthesis. The node covers both
        // parentheses, while the TQuery inside it does not.
        const size_t from = p;
        ++p;
        TQuery* q = Query();
        ExpectSymbol(u")");
        TNode* n = tree.Make(TNodeKind::Subquery, from, p);
        n->Query = q;
        return n;
    }

    TNode* Primary() {
        if (p >= t.size()) NotReadHere();
        // A reference into the token list, which stays as it is during the parse; tok is still
        // used below after p has moved on.
        const TSqlToken& tok = t[p];
        if (tok.IsSymbol(u"(")) {
            if (At(u"SELECT", 1) || At(u"WITH", 1) || (IsOpenAt(1) && At(u"SELECT", 2))) return SubqueryAt();
            const size_t from = p++;
            TNode* inner = Expr();
            ExpectSymbol(u")");
            // The parentheses get a node of their own, so that their tokens fall within the range
            // of the expression.
            TNode* n = tree.Make(TNodeKind::Paren, from, p);
            n->Args = {inner};
            return n;
        }
        switch (tok.Kind) {
        case K::Number: return Token(TNodeKind::Literal);
        case K::Text: return Token(TNodeKind::Literal);
        case K::Param: return Token(TNodeKind::Param);
        default: break;
        }
        // NULL and CASE are reserved words and have to be recognised before the IsName test
        // further down refuses them.
        if (tok.IsWord(u"NULL")) return Token(TNodeKind::Null);
        if (tok.IsWord(u"CASE")) return Case();
        if (tok.Is(K::Word) && tok.Text.size() > 1 && tok.Text[0] == u'@') {
            if (tok.Text[1] == u'@') return Token(TNodeKind::Global);
            TNode* n = Token(TNodeKind::Variable);
            // Upper-cased because the batch's variables are kept by upper-case name.
            n->Name = UpperCase(tok.Text);
            return n;
        }
        if (tok.Is(K::Word) && tok.Text[0] == u'$') Unsupported(u"money literals (" + tok.Text + u")");
        if (tok.IsSymbol(u"$")) {
            // $1.50: a money literal, the number right after the sign
            if (p + 1 >= t.size() || !t[p + 1].Is(K::Number) || t[p + 1].Text.find_first_of(u"eExX") != String::npos)
                Unsupported(u"money literals ($" + (p + 1 < t.size() ? t[p + 1].Text : String()) + u")");
            // The sign and the number are two tokens but one literal. Numbers written with an
            // exponent or in hexadecimal are refused above.
            TNode* n = tree.Make(TNodeKind::Literal, p, p + 2);
            p += 2;
            return n;
        }
        // The parenthesis is part of the test: without it CAST or CONVERT is an ordinary name and
        // may be a column.
        if ((tok.IsWord(u"CAST") || tok.IsWord(u"TRY_CAST")) && IsOpenAt(1)) return Cast();
        if ((tok.IsWord(u"CONVERT") || tok.IsWord(u"TRY_CONVERT")) && IsOpenAt(1)) return Convert();
        if ((tok.IsWord(u"LEFT") || tok.IsWord(u"RIGHT")) && IsOpenAt(1)) return Call();
        if (!IsName(tok)) NotReadHere();
        // Only a bare word can name a function here. A bracketed name before a parenthesis goes on
        // to DottedName and is refused below as a function not read.
        if (tok.Is(K::Word) && IsOpenAt(1)) return Call();
        // a column, or a function of a schema: dbo.f(...) is gone with the prefix, s.f( is not read
        const size_t from = p;
        String qualifier;
        String name = DottedName(&qualifier);
        if (IsOpenAt()) Unsupported(u"the function " + qualifier + u"." + name);
        TNode* n = tree.Make(TNodeKind::Column, from, p);
        n->Qualifier = qualifier;
        n->Name = name;
        return n;
    }

    TNode* Case() {
        const size_t from = p++;
        std::vector<TNode*> args;
        bool operand = false;
        if (!At(u"WHEN")) {
            args.push_back(Expr());
            operand = true;
        }
        while (Take(u"WHEN")) {
            args.push_back(Expr());
            Expect(u"THEN");
            args.push_back(Expr());
        }
        bool hasElse = false;
        if (Take(u"ELSE")) {
            args.push_back(Expr());
            hasElse = true;
        }
        Expect(u"END");
        TNode* n = tree.Make(TNodeKind::Case, from, p);
        // One flat list: the operand if there is one, then pairs of WHEN and THEN, then ELSE. CASE
        // x WHEN 1 THEN 'a' END and CASE WHEN c THEN 'a' ELSE 'b' END both have three arguments;
        // only the flags CaseOperand and CaseElse tell them apart.
        n->Args = std::move(args);
        n->CaseOperand = operand;
        n->CaseElse = hasElse;
        return n;
    }

    // A type name as CAST and CONVERT write it: varchar without a length is 30 characters long.
    TTsqlType TypeName(bool& LengthGiven) {
        const size_t from = p;
        if (p >= t.size() || !(t[p].Is(K::Word) || t[p].Is(K::BracketName))) NotReadHere();
        String text = Unbracket(t[p++]);
        // Type names of two words, such as double precision and character varying, are joined with
        // one space before the lookup.
        if (At(u"PRECISION") || At(u"VARYING")) text += u" " + t[p++].Text;
        LengthGiven = false;
        if (IsOpenAt()) {
            // The tokens in the parentheses are put together without spaces: decimal(10, 2) is
            // looked up as decimal(10,2).
            LengthGiven = true;
            text += u"(";
            ++p;
            while (p < t.size() && !t[p].IsSymbol(u")")) text += t[p++].Text;
            ExpectSymbol(u")");
            text += u")";
        }
        TTsqlType type = TsqlTypeOf(text);
        if (type.Base == TTsqlBase::Unknown)
            Unsupported(u"a conversion to " + Join(Toks(t.begin() + static_cast<std::ptrdiff_t>(from),
                                                        t.begin() + static_cast<std::ptrdiff_t>(p))));
        // The 30 applies to binary types as well as to text. A type whose length is already the
        // maximum keeps it.
        if (!LengthGiven && (type.IsText() || type.Base == TTsqlBase::VarBinary || type.Base == TTsqlBase::Binary) &&
            type.Length != TTsqlType::MaxLength)
            type.Length = 30;
        return type;
    }

    TNode* Cast() {
        const size_t from = p;
        // Past the function name and its parenthesis, both of which Primary has checked.
        p += 2;
        TNode* value = Expr();
        Expect(u"AS");
        bool given = false;
        const TTsqlType target = TypeName(given);
        ExpectSymbol(u")");
        TNode* n = tree.Make(TNodeKind::Cast, from, p);
        // Keeps CAST apart from TRY_CAST, which gives NULL where the conversion fails.
        n->Op = UpperCase(t[from].Text);
        n->Args = {value};
        n->Target = target;
        n->TargetLengthGiven = given;
        return n;
    }

    TNode* Convert() {
        const size_t from = p;
        p += 2;
        bool given = false;
        const TTsqlType target = TypeName(given);
        ExpectSymbol(u",");
        TNode* value = Expr();
        std::vector<TNode*> args{value};
        if (AtSymbol(u",")) {
            ++p;
            args.push_back(Expr());
        }
        ExpectSymbol(u")");
        // Becomes the same kind of node as CAST, although the type is written first here. The
        // value is argument 0 in both; a style, if given, is argument 1, and Op tells the
        // functions apart.
        TNode* n = tree.Make(TNodeKind::Cast, from, p);
        n->Op = UpperCase(t[from].Text);
        n->Args = std::move(args);
        n->Target = target;
        n->TargetLengthGiven = given;
        return n;
    }

    TNode* Call() {
        const size_t from = p;
        String name = t[p].Text;
        p += 2;
        std::vector<TNode*> args;
        bool star = false, distinct = false;
        const String upper = UpperCase(name);
        // The first argument of these functions is a word such as day and not a value. Expr would
        // read it as a column named day, so it is made an Other node below.
        const bool datePart = upper == u"DATEADD" || upper == u"DATEDIFF" || upper == u"DATEPART" ||
                              upper == u"DATENAME" || upper == u"DATEDIFF_BIG" || upper == u"DATETRUNC";
        if (AtSymbol(u"*")) {
            star = true;
            ++p;
        } else if (!AtSymbol(u")")) {
            // DISTINCT is recorded because it changes the result; ALL is the default and is only
            // stepped over.
            if (Take(u"DISTINCT")) distinct = true;
            else Take(u"ALL");
            for (;;) {
                if (datePart && args.empty() && p < t.size() && (t[p].Is(K::Word) || t[p].Is(K::BracketName)))
                    args.push_back(Token(TNodeKind::Other));
                else args.push_back(Expr());
                if (!AtSymbol(u",")) break;
                ++p;
            }
        }
        ExpectSymbol(u")");
        TNode* n = tree.Make(TNodeKind::Call, from, p);
        n->Op = upper;
        n->Args = std::move(args);
        n->Star = star;
        n->Distinct = distinct;
        if (At(u"OVER")) {
            // A window: its PARTITION BY and ORDER BY expressions are kept as arguments after a marker.
            ++p;
            ExpectSymbol(u"(");
            // The marker is this suffix on Op, not an argument. ROW_NUMBER() OVER (PARTITION BY a
            // ORDER BY b) becomes ROW_NUMBER OVER with the arguments {a, b}; where the function's
            // own arguments end is not recorded.
            n->Op += u" OVER";
            if (At(u"PARTITION") && At(u"BY", 1)) {
                p += 2;
                for (;;) {
                    n->Args.push_back(Expr());
                    if (!AtSymbol(u",")) break;
                    ++p;
                }
            }
            if (At(u"ORDER") && At(u"BY", 1)) {
                p += 2;
                for (;;) {
                    n->Args.push_back(Expr());
                    if (!Take(u"ASC")) Take(u"DESC");
                    if (!AtSymbol(u",")) break;
                    ++p;
                }
            }
            if (At(u"ROWS") || At(u"RANGE")) {
                // The frame (UNBOUNDED PRECEDING, BETWEEN n PRECEDING AND CURRENT ROW ...) holds words
                // and numbers only, written as they stand.
                for (++p; p < t.size() && !AtSymbol(u")"); ++p)
                    if (!t[p].Is(K::Word) && !t[p].Is(K::Number)) NotReadHere();
            }
            ExpectSymbol(u")");
            // The node was made before OVER was read, so its end is moved past the window's
            // closing parenthesis.
            n->End = p;
        }
        if (At(u"WITHIN")) Unsupported(u"WITHIN GROUP");
        return n;
    }
};

}  // namespace

// Fills Tree in place from the tokens it already holds. When the parser throws, what was read so
// far remains in Tree, which is then incomplete and not to be typed or written.
void ParseStatement(TTree& Tree) { TParser(Tree).Statement(); }

}  // namespace TsqlRewrite::Typed
