// The rewrites of the T-SQL translator for the server's catalogue and the schema statements (see
// TsqlRewrites.h): the catalogue's functions and view names, collation names, and the parts of
// CREATE TABLE, ALTER TABLE, CREATE INDEX and DROP INDEX that SQLite writes differently or not at all.
#include "platform/db/sqlite/TsqlRewrites.h"

#include "platform/db/sqlite/SqliteExpressionTexts.h"
#include "platform/db/sqlite/SqliteSchemaCatalog.h"

namespace TsqlRewrite {

namespace {

// The text of a quoted literal ('IsUserTable' gives IsUserTable); empty for any other token.
String LiteralText(const Toks& Arg) {
    if (Arg.size() != 1 || !Arg[0].Is(K::Text) || Arg[0].Text.size() < 2) return String();
    String out;
    const String& s = Arg[0].Text;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        out += s[i];
        if (s[i] == u'\'' && s[i + 1] == u'\'') ++i;
    }
    return out;
}

bool IsWordIn(const TSqlToken& t, std::initializer_list<const char16_t*> Words) {
    for (auto* w : Words)
        if (t.IsWord(w)) return true;
    return false;
}

}  // namespace

// INFORMATION_SCHEMA.COLUMNS and sys.extended_properties are views of the backend's own names; any
// other view of the two schemas is refused by its name.
void RewriteCatalogNames(Toks& t) {
    Toks out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (i + 2 < t.size() && IsNameToken(t[i]) && t[i + 1].IsSymbol(u".") && IsNameToken(t[i + 2]) &&
            !(i > 0 && t[i - 1].IsSymbol(u"."))) {
            const String schema = Unbracket(t[i]), view = Unbracket(t[i + 2]);
            if (SameText(schema, u"INFORMATION_SCHEMA")) {
                if (!SameText(view, u"COLUMNS")) Unsupported(u"the view INFORMATION_SCHEMA." + UpperCase(view));
                out.push_back({K::Word, u"tsql_information_schema_columns"});
                i += 2;
                continue;
            }
            if (SameText(schema, u"sys")) {
                if (!SameText(view, u"extended_properties")) Unsupported(u"the view sys." + view);
                out.push_back({K::Word, u"tsql_extended_properties"});
                i += 2;
                continue;
            }
        }
        out.push_back(t[i]);
    }
    t = std::move(out);
}

// object_id, user_name and the property functions of the catalogue.
void RewriteCatalogFunctions(Toks& t) {
    struct Row {
        const char16_t* Name;
        const char16_t* Function;
        size_t Args;
        int PropertyKind;  // the kind of IsServedObjectProperty; -1: none
    };
    static const Row rows[] = {{u"OBJECT_ID", u"tsql_object_id", 1, -1},
                               {u"OBJECTPROPERTY", u"tsql_objectproperty", 2, 0},
                               {u"COLUMNPROPERTY", u"tsql_columnproperty", 3, 1},
                               {u"INDEXPROPERTY", u"tsql_indexproperty", 3, 2},
                               {u"INDEXKEY_PROPERTY", u"tsql_indexkey_property", 4, 3}};
    RewriteCalls(t, [](TCall& c, Toks& out) {
        if (c.Name > 0 && c.t[c.Name - 1].IsSymbol(u".")) return false;
        // Every call is paired, the ones left as they are too: an unclosed one fails the statement.
        const auto& a = c.Args();
        const TSqlToken& name = c.t[c.Name];
        if (name.IsWord(u"USER_NAME")) {
            if (a.empty()) {
                Append(out, Lex(u"'dbo'"));
                return true;
            }
            c.Expect(1, u"USER_NAME");
            Toks with = Lex(u"(CASE");
            Append(with, c.Hole(0));
            Append(with,
                   Lex(u"WHEN 0 THEN 'public' WHEN 1 THEN 'dbo' WHEN 2 THEN 'guest' WHEN 3 THEN 'INFORMATION_SCHEMA' "
                       u"WHEN 4 THEN 'sys' END)"));
            c.Put(with, out);
            return true;
        }
        for (const Row& r : rows) {
            if (!name.IsWord(r.Name)) continue;
            c.Expect(r.Args, r.Name);
            if (r.PropertyKind >= 0) {
                const auto [first, end] = a.back();
                const String property = end == first + 1 ? LiteralText({c.t[first]}) : String();
                if (property.empty()) Unsupported(String(r.Name) + u" with a property that is not written out");
                if (!IsServedObjectProperty(property, r.PropertyKind))
                    Unsupported(String(r.Name) + u" '" + property + u"'");
            }
            std::vector<Toks> args;
            for (size_t k = 0; k < a.size(); ++k) args.push_back(c.Hole(k));
            c.Put(Call(r.Function, args), out);
            return true;
        }
        return false;
    });
}

// SQL Server's collation names: those that ignore letter case compare as the database's TSQL
// collation, the case-sensitive and binary ones as TSQL_BIN; the embedded names stay.
void RewriteCollations(Toks& t) {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].IsWord(u"COLLATE")) continue;
        TSqlToken& name = t[i + 1];
        const String n = UpperCase(Unbracket(name));
        if (n == u"TSQL" || n == u"TSQL_N" || n == u"TSQL_BIN" || n == u"BINARY" || n == u"NOCASE" || n == u"RTRIM")
            continue;
        const bool binary = Pos(u"_BIN", n) != 0;
        const bool caseSensitive = Pos(u"_CS_", n) != 0 || (n.size() > 3 && n.substr(n.size() - 3) == u"_CS");
        const bool caseInsensitive = Pos(u"_CI_", n) != 0 || (n.size() > 3 && n.substr(n.size() - 3) == u"_CI");
        // Letters with and without accents are different in both embedded collations.
        const bool accentInsensitive = Pos(u"_AI", n) != 0;
        if (accentInsensitive && !binary) Unsupported(u"the accent-insensitive collation " + Unbracket(name));
        if (binary || caseSensitive) name = {K::Word, TsqlBinaryCollation};
        else if (caseInsensitive) name = {K::Word, TsqlCollation};
        else Unsupported(u"the collation " + Unbracket(name));
    }
}

namespace {

// ON [PRIMARY] (and TEXTIMAGE_ON [PRIMARY]) after a table's or index's definition: the embedded
// database keeps everything in its one file.
void DropFileGroup(Toks& t, size_t From) {
    for (size_t i = From; i + 1 < t.size(); ++i) {
        if (!t[i].IsWord(u"ON") && !t[i].IsWord(u"TEXTIMAGE_ON")) continue;
        if (!SameText(Unbracket(t[i + 1]), u"PRIMARY")) Unsupported(u"the file group " + Unbracket(t[i + 1]));
        t.erase(t.begin() + i, t.begin() + i + 2);
        --i;
    }
}

// CLUSTERED or NONCLUSTERED at t[i]: a nonclustered key or index is what SQLite makes; a clustered
// one it makes only of its row number, so it is refused.
bool DropClustering(Toks& t, size_t i) {
    if (i >= t.size()) return false;
    if (t[i].IsWord(u"CLUSTERED")) Unsupported(u"a CLUSTERED index or key");
    if (!t[i].IsWord(u"NONCLUSTERED")) return false;
    t.erase(t.begin() + i);
    return true;
}

// One column definition from t[i] (its name) to End: the bracketed type name unbracketed; IDENTITY,
// which SQLite would take as part of the type's name, refused; the clustering of its key; a default
// that is a call (DEFAULT GETDATE()) in the parentheses SQLite needs around it; a date-time column's
// constant default converted (ConvertDateDefault).
void RewriteColumnDefinition(Toks& t, size_t i, size_t& End) {
    if (i + 1 < End && t[i + 1].IsWord(u"AS") && i + 2 < End && IsOpen(t[i + 2])) {
        // A computed column: SQLite works it out from the row alone, so the time of the moment (GETDATE())
        // cannot be in it, and it keeps no PERSISTED copy that ALTER TABLE could add.
        const size_t close = Matching(t, i + 2);
        for (size_t j = i + 3; j < close; ++j)
            if (t[j].Is(K::Text) && SameText(t[j].Text, u"'now'")) Unsupported(u"a computed column of GETDATE()");
        if (close + 1 < End && t[close + 1].IsWord(u"PERSISTED")) Unsupported(u"a PERSISTED computed column");
        return;
    }
    if (i + 1 < End && t[i + 1].Is(K::BracketName)) t[i + 1] = {K::Word, Unbracket(t[i + 1])};
    for (size_t j = i + 1; j < End; ++j) {
        if (t[j].IsWord(u"IDENTITY")) Unsupported(u"an IDENTITY column in CREATE or ALTER TABLE");
        if ((t[j].IsWord(u"KEY") || t[j].IsWord(u"UNIQUE")) && DropClustering(t, j + 1)) --End;
        // A date-time column's default of a text or a number is the date-time the server stores.
        if (t[j].IsWord(u"DEFAULT") && i + 1 < End) ConvertDateDefault(t, j + 1, End, t[i + 1].Text);
        if (t[j].IsWord(u"DEFAULT") && j + 2 < End && IsFunctionCall(t, j + 1)) {
            const size_t close = Matching(t, j + 2);
            t.insert(t.begin() + close + 1, {K::Symbol, u")"});
            t.insert(t.begin() + j + 1, {K::Symbol, u"("});
            End += 2;
        }
    }
}

// CREATE TABLE name (definitions) [ON [PRIMARY]]
void RewriteCreateTable(Toks& t) {
    size_t open = 2;
    while (open < t.size() && !IsOpen(t[open])) ++open;
    if (open >= t.size()) return;
    size_t close = Matching(t, open);
    size_t begin = open + 1;
    int depth = 0;
    for (size_t i = open + 1; i <= close; ++i) {
        if (IsOpen(t[i])) ++depth;
        if (IsClose(t[i]) && i != close) --depth;
        if (depth > 0 || (!t[i].IsSymbol(u",") && i != close)) continue;
        if (begin < i) {
            const bool constraint = IsWordIn(t[begin], {u"CONSTRAINT", u"PRIMARY", u"UNIQUE", u"FOREIGN", u"CHECK"});
            size_t end = i;
            if (constraint) {
                for (size_t j = begin; j < end; ++j)
                    if ((t[j].IsWord(u"KEY") || t[j].IsWord(u"UNIQUE")) && DropClustering(t, j + 1)) --end;
            } else {
                RewriteColumnDefinition(t, begin, end);
            }
            close -= i - end;
            i = end;
        }
        begin = i + 1;
    }
    DropFileGroup(t, close + 1);
}

// ALTER TABLE name ADD column definition: SQLite fills the rows that are there with the default, as
// the server does WITH VALUES (without it the server leaves a nullable column's rows NULL), and
// takes a parenthesised default only as a plain value.
void RewriteAlterTableAdd(Toks& t, size_t Add) {
    if (Add + 1 >= t.size() || IsWordIn(t[Add + 1], {u"CONSTRAINT", u"PRIMARY", u"UNIQUE", u"FOREIGN", u"CHECK"}))
        return;
    int depth = 0;
    for (size_t j = Add + 1; j < t.size(); ++j) {
        depth += IsOpen(t[j]) ? 1 : IsClose(t[j]) ? -1 : 0;
        if (depth == 0 && t[j].IsSymbol(u",")) Unsupported(u"ALTER TABLE ADD of several columns");
    }
    size_t end = t.size();
    RewriteColumnDefinition(t, Add + 1, end);
    bool withValues = false, notNull = false;
    for (size_t j = Add + 1; j + 1 < t.size(); ++j) {
        if (t[j].IsWord(u"NOT") && t[j + 1].IsWord(u"NULL")) notNull = true;
        if (t[j].IsWord(u"WITH") && t[j + 1].IsWord(u"VALUES")) {
            withValues = true;
            t.erase(t.begin() + j, t.begin() + j + 2);
            --j;
        }
    }
    for (size_t j = Add + 1; j + 1 < t.size(); ++j) {
        if (!t[j].IsWord(u"DEFAULT")) continue;
        if (!withValues && !notNull)
            Unsupported(u"ALTER TABLE ADD of a nullable column with a DEFAULT but without WITH VALUES");
        // DEFAULT ((0)) and DEFAULT ('x') become DEFAULT 0 and DEFAULT 'x'.
        while (IsOpen(t[j + 1])) {
            const size_t close = Matching(t, j + 1);
            const bool value =
                close == j + 3 || (close == j + 4 && (t[j + 2].IsSymbol(u"-") || t[j + 2].IsSymbol(u"+")));
            const bool nested = IsOpen(t[j + 2]) && Matching(t, j + 2) + 1 == close;
            if (!value && !nested) break;
            t.erase(t.begin() + close);
            t.erase(t.begin() + j + 1);
        }
    }
}

}  // namespace

void RewriteSchemaStatements(Toks& t) {
    if (t.size() < 3) return;
    if (t[0].IsWord(u"CREATE") && t[1].IsWord(u"TABLE")) return RewriteCreateTable(t);
    if (t[0].IsWord(u"ALTER") && t[1].IsWord(u"TABLE")) {
        for (size_t i = 2; i < t.size(); ++i) {
            if (t[i].IsWord(u"ADD")) return RewriteAlterTableAdd(t, i);
            if (t[i].IsWord(u"DROP") || t[i].IsWord(u"ALTER")) return;
        }
        return;
    }
    if (t[0].IsWord(u"CREATE") && (t[1].IsWord(u"INDEX") || t[1].IsWord(u"UNIQUE") || t[1].IsWord(u"CLUSTERED") ||
                                   t[1].IsWord(u"NONCLUSTERED"))) {
        DropClustering(t, 1);
        if (t[1].IsWord(u"UNIQUE")) DropClustering(t, 2);
        size_t on = 1;
        while (on < t.size() && !t[on].IsWord(u"ON")) ++on;
        size_t open = on;
        while (open < t.size() && !IsOpen(t[open])) ++open;
        if (open >= t.size()) return;
        const size_t close = Matching(t, open);
        if (close + 1 < t.size() && t[close + 1].IsWord(u"WITH"))
            Unsupported(u"CREATE INDEX ... WITH " + (close + 2 < t.size() ? UpperCase(t[close + 2].Text) : String()));
        DropFileGroup(t, close + 1);
        return;
    }
    // DROP INDEX [T].[I] and DROP INDEX I ON T: SQLite names the index alone.
    if (t[0].IsWord(u"DROP") && t[1].IsWord(u"INDEX")) {
        if (t.size() == 5 && IsNameToken(t[2]) && t[3].IsSymbol(u".") && IsNameToken(t[4]))
            t.erase(t.begin() + 2, t.begin() + 4);
        else if (t.size() == 5 && t[3].IsWord(u"ON")) t.erase(t.begin() + 3, t.end());
    }
}

namespace {

// The parentheses around the expressions of a CREATE TABLE or ALTER TABLE ... ADD whose T-SQL text
// the catalogue shows: each computed column's (Name AS (...)) and each CHECK's, in their order.
std::vector<std::pair<size_t, size_t>> ShownExpressions(const Toks& t) {
    std::vector<std::pair<size_t, size_t>> out;
    if (t.size() < 3 || !(t[0].IsWord(u"CREATE") || t[0].IsWord(u"ALTER")) || !t[1].IsWord(u"TABLE")) return out;
    for (size_t i = 2; i + 1 < t.size(); ++i) {
        if (!IsOpen(t[i + 1])) continue;
        const bool check = t[i].IsWord(u"CHECK");
        // a column's name at the start of a definition, then AS
        const bool computed = t[i].IsWord(u"AS") && i >= 2 && IsNameToken(t[i - 1]) &&
                              (IsOpen(t[i - 2]) || t[i - 2].IsSymbol(u",") || t[i - 2].IsWord(u"ADD"));
        if (!check && !computed) continue;
        const size_t close = Matching(t, i + 1);
        if (close >= t.size()) break;
        out.emplace_back(i + 1, close);
        i = close;
    }
    return out;
}

String Quoted(const String& Text) {
    String out = u"'";
    for (const Char c : Text) out += c == u'\'' ? String(u"''") : String(1, c);
    return out + u"'";
}

}  // namespace

std::vector<String> ShownExpressionTexts(const Toks& t) {
    std::vector<String> out;
    for (const auto& [open, close] : ShownExpressions(t))
        out.push_back(ServerExpressionText(Join(Toks(t.begin() + open, t.begin() + close + 1))));
    return out;
}

void KeepShownExpressionTexts(Toks& t, const std::vector<String>& Texts) {
    const auto ranges = ShownExpressions(t);
    // The translation keeps every computed column and CHECK in its place; where it does not, the
    // catalogue reads the translated text back.
    if (Texts.empty() || ranges.size() != Texts.size()) return;
    for (size_t k = ranges.size(); k-- > 0;) {
        const auto [open, close] = ranges[k];
        t.insert(t.begin() + close, {{K::Symbol, u","}, {K::Text, Quoted(Texts[k])}, {K::Symbol, u")"}});
        t.insert(t.begin() + open + 1, {{K::Word, TsqlFunctions::ShownText}, {K::Symbol, u"("}});
    }
}

bool ConstraintStep(const Toks& t, TTsqlStep& Step, int& NextParam) {
    if (t.size() < 5 || !t[0].IsWord(u"ALTER") || !t[1].IsWord(u"TABLE")) return false;
    size_t i = 2;
    Toks name{t[i++]};
    while (i + 1 < t.size() && t[i].IsSymbol(u".")) {
        name.push_back(t[i++]);
        name.push_back(t[i++]);
    }
    RewriteSchemaPrefix(name);
    if (i + 1 < t.size() && t[i].IsWord(u"WITH") && (t[i + 1].IsWord(u"NOCHECK") || t[i + 1].IsWord(u"CHECK"))) i += 2;
    if (i + 1 < t.size() && (t[i].IsWord(u"NOCHECK") || t[i].IsWord(u"CHECK")) && t[i + 1].IsWord(u"CONSTRAINT"))
        Unsupported(u"ALTER TABLE ... " + UpperCase(t[i].Text) +
                    u" CONSTRAINT (the embedded database never checks foreign keys)");
    const bool add = i + 1 < t.size() && t[i].IsWord(u"ADD") && t[i + 1].IsWord(u"CONSTRAINT");
    const bool drop = i + 1 < t.size() && t[i].IsWord(u"DROP") && t[i + 1].IsWord(u"CONSTRAINT");
    if (!add && !drop) return false;
    if (name.size() != 1) Unsupported(u"ALTER TABLE of " + Join(name));
    i += 2;
    if (i >= t.size() || !IsNameToken(t[i])) Unsupported(u"ALTER TABLE ... CONSTRAINT without a name");
    Step.Kind = TTsqlStepKind::AlterConstraint;
    Step.Names = {Unbracket(name[0]), Unbracket(t[i]), String()};
    Step.Number = add ? 1 : 0;
    if (drop) {
        if (i + 1 != t.size()) Unsupported(u"ALTER TABLE ... DROP CONSTRAINT of several constraints");
        return true;
    }
    Toks clause(t.begin() + i - 1, t.end());  // CONSTRAINT name ...
    // NOT FOR REPLICATION only concerns the server's replication, which the embedded database has not.
    for (size_t j = 0; j + 2 < clause.size(); ++j)
        if (clause[j].IsWord(u"NOT") && clause[j + 1].IsWord(u"FOR") && clause[j + 2].IsWord(u"REPLICATION"))
            clause.erase(clause.begin() + j, clause.begin() + j + 3);
    if (clause.size() > 2 && clause[2].IsWord(u"DEFAULT")) {
        size_t f = clause.size();
        for (size_t j = 3; j < clause.size(); ++j)
            if (clause[j].IsWord(u"FOR")) f = j;
        if (f + 2 != clause.size() || f == 3) Unsupported(u"ADD CONSTRAINT ... DEFAULT without FOR column");
        Step.Names[2] = Unbracket(clause[f + 1]);
        clause.erase(clause.begin() + f, clause.end());
    } else if (clause.size() > 3 && (clause[2].IsWord(u"PRIMARY") || clause[2].IsWord(u"UNIQUE"))) {
        DropClustering(clause, clause[2].IsWord(u"PRIMARY") ? 4 : 3);
        for (size_t j = 3; j + 1 < clause.size(); ++j)
            if (clause[j].IsWord(u"WITH") && clause[j + 1].IsWord(u"FILLFACTOR")) Unsupported(u"a key WITH FILLFACTOR");
    } else if (clause.size() <= 2 || !(clause[2].IsWord(u"FOREIGN") || clause[2].IsWord(u"CHECK"))) {
        Unsupported(u"ADD CONSTRAINT " + Join(clause));
    }
    RewriteStatement(clause, NextParam);
    Step.Sql = Join(clause);
    return true;
}

}  // namespace TsqlRewrite
