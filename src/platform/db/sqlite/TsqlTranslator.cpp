// T-SQL to SQLite (see TsqlTranslator.h): the batch structure. The batch is split into statements
// by its keywords. A query or a change of rows is read and typed (tsql/TsqlTypedReading.h) and
// written from its tree; a statement of the schema (CREATE, ALTER and DROP of tables and indexes)
// goes through the token rewrites of TsqlRewrites.h; any other statement is refused by name.
#include "platform/db/sqlite/TsqlTranslator.h"

#include "platform/db/sqlite/TsqlRewrites.h"
#include "platform/db/sqlite/tsql/TsqlTypedReading.h"

#include <map>

namespace {

using namespace TsqlRewrite;

// ---- batch structure ---------------------------------------------------------------------------

bool IsStatementStart(const TSqlToken& t) {
    static const char16_t* const words[] = {
        u"SELECT", u"INSERT",   u"UPDATE",    u"DELETE",  u"SET",   u"IF",     u"BEGIN", u"COMMIT", u"ROLLBACK",
        u"SAVE",   u"DECLARE",  u"EXEC",      u"EXECUTE", u"PRINT", u"RETURN", u"DBCC",  u"WHILE",  u"ELSE",
        u"END",    u"TRUNCATE", u"RAISERROR", u"GOTO",    u"WITH",  u"CREATE", u"DROP",  u"ALTER"};
    for (auto* w : words)
        if (t.IsWord(w)) return true;
    return false;
}

// An argument of EXEC written as a name (EXEC sp_rename Tmp_T, T): the server takes it as the
// text of the name.
bool IsBareName(const TSqlToken& t) {
    if (t.Is(K::BracketName) || t.Is(K::QuotedName)) return true;
    return t.Is(K::Word) && t.Text[0] != u'@' && t.Text[0] != u'#' && !IsKeyword(t) && !t.IsWord(u"NULL") &&
           !t.IsWord(u"DEFAULT");
}

String QuotedText(const String& S) {
    String out = u"'";
    for (Char c : S) out += c == u'\'' ? String(u"''") : String(1, c);
    return out + u"'";
}

// A statement that reads or changes rows, which the typed reading reads whole.
bool IsQueryStatement(const Toks& t) {
    return !t.empty() && (t[0].IsWord(u"SELECT") || t[0].IsWord(u"INSERT") || t[0].IsWord(u"UPDATE") ||
                          t[0].IsWord(u"DELETE") || t[0].IsWord(u"WITH") || IsOpen(t[0]));
}

// For a CREATE, ALTER or DROP: the statement as the refusal names it ("CREATE VIEW", "ALTER TABLE ...
// ALTER COLUMN"), or "" for one of the schema that the token rewrites serve: CREATE, ALTER and DROP
// of tables, CREATE and DROP of indexes.
String UnservedSchemaStatement(const Toks& t) {
    const auto word = [&](size_t i) { return i < t.size() && t[i].Is(K::Word) ? UpperCase(t[i].Text) : String(); };
    const String verb = word(0);
    size_t k = 1;
    if (verb == u"CREATE") {
        if (word(k) == u"OR" && word(k + 1) == u"ALTER") return u"CREATE OR ALTER " + word(k + 2);
        if (word(k) == u"UNIQUE") ++k;
        if (word(k) == u"CLUSTERED" || word(k) == u"NONCLUSTERED") ++k;
    }
    const String object = word(k);
    if (object == u"TABLE" && k + 1 < t.size() && t[k + 1].Is(K::Word) && t[k + 1].Text[0] == u'#')
        return u"temporary tables (" + t[k + 1].Text + u")";
    if (object == u"TABLE" && verb == u"ALTER") {
        int depth = 0;
        for (size_t i = k + 1; i + 1 < t.size(); ++i) {
            if (IsOpen(t[i])) ++depth;
            if (IsClose(t[i])) --depth;
            if (depth == 0 && t[i].IsWord(u"ALTER") && t[i + 1].IsWord(u"COLUMN"))
                return u"ALTER TABLE ... ALTER COLUMN";
        }
        return String();
    }
    if (object == u"TABLE" || (object == u"INDEX" && verb != u"ALTER")) return String();
    return verb + (object.empty() ? String() : u" " + object);
}

class TBatchParser {
public:
    TBatchParser(StringView Batch, const TTsqlTableColumns& Database) : t(Significant(Batch)), database(Database) {
        if (database)
            columns = [this](const String& Table) -> const std::vector<TTsqlColumn>& { return TableColumns(Table); };
    }

    TTsqlPlan Parse() {
        TTsqlPlan plan;
        while (p < t.size()) {
            if (t[p].IsSymbol(u";")) {
                ++p;
                continue;
            }
            plan.Steps.push_back(Statement());
        }
        plan.ParamCount = nextParam - 1;
        return plan;
    }

private:
    Toks t;
    size_t p = 0;
    int nextParam = 1;
    int nesting = 0;   // statements open around the one read now (IF, BEGIN ... END)
    int branches = 0;  // of them, the IFs and ELSEs: a statement there runs as the data decide
    const TTsqlTableColumns& database;
    TTsqlTableColumns columns;  // the batch's own tables first, then the database's
    std::map<String, std::vector<TTsqlColumn>>
        defined;                            // tables the batch has made, changed or dropped, by upper-case name
    std::map<String, TTsqlType> variables;  // the batch's variables with their declared types, by upper-case name

    const std::vector<TTsqlColumn>& TableColumns(const String& Table) {
        const auto it = defined.find(UpperCase(Table));
        return it != defined.end() ? it->second : database(Table);
    }

    // A statement that defines a table's columns: the statements after it in the batch write into
    // the table as it will be, before the batch runs.
    void Learn(const Toks& Statement) {
        String table;
        std::vector<TTsqlColumn> cols;
        bool adds = false;
        if (!columns || !DefinedColumns(Statement, table, cols, adds)) return;
        std::vector<TTsqlColumn> now = adds ? TableColumns(table) : std::vector<TTsqlColumn>();
        now.insert(now.end(), cols.begin(), cols.end());
        defined[UpperCase(table)] = std::move(now);
    }

    bool At(StringView Word, size_t Offset = 0) const { return p + Offset < t.size() && t[p + Offset].IsWord(Word); }

    // The statement's SQLite text; a plain statement's step also learns its locks and Boolean columns.
    // AssignTo: the types of the variables that the select items of an assignment go into.
    String Rewritten(Toks part, TTsqlStep* Plain = nullptr, std::vector<TTsqlType> AssignTo = {}) {
        if (Plain) Plain->LockTables = UpdateLockTables(part);
        TTypedStatement typed;
        typed.Variables = &variables;
        typed.AssignTo = std::move(AssignTo);
        RewriteStatement(part, nextParam, columns, IsQueryStatement(part) ? &typed : nullptr);
        Learn(part);
        if (Plain) {
            Plain->BooleanColumns = BooleanColumns(part);
            Plain->ColumnTypes = std::move(typed.ResultTypes);
        }
        return Join(part);
    }

    // The types the values of an assignment are read as: a text variable's value stays a text,
    // whatever it looks like; the others keep the form the database gives them.
    std::vector<String> VariableTypeNames(const std::vector<String>& Names) const {
        std::vector<String> out;
        for (const String& n : Names) out.push_back(VariableTypeName(VariableType(n)));
        return out;
    }

    static String VariableTypeName(const TTsqlType& Type) { return Type.IsText() ? TsqlTextValueType : String(); }

    TTsqlType VariableType(const String& Name) const {
        const auto it = variables.find(UpperCase(Name));
        return it == variables.end() ? TTsqlType{} : it->second;
    }

    // End of a plain statement starting at p: the next statement keyword that cannot continue it.
    size_t StatementEnd(size_t From) const {
        bool isUpdate = t[From].IsWord(u"UPDATE");
        bool isInsert = t[From].IsWord(u"INSERT");
        const bool isWith = t[From].IsWord(u"WITH");
        bool seenSet = false, seenBody = false;
        int depth = 0, cases = 0;
        for (size_t i = From + 1; i < t.size(); ++i) {
            const auto& tok = t[i];
            if (IsOpen(tok)) ++depth;
            else if (IsClose(tok)) --depth;
            if (depth > 0) continue;
            if (depth < 0) Unsupported(u"an unmatched closing parenthesis");
            if (tok.IsSymbol(u";")) return i;
            if (tok.IsWord(u"CASE")) ++cases;
            if (tok.IsWord(u"END") && cases > 0) {
                --cases;
                continue;
            }
            if (cases > 0 || !IsStatementStart(tok)) {
                if (tok.IsWord(u"VALUES")) seenBody = true;
                continue;
            }
            if (tok.IsWord(u"SET") && isUpdate && !seenSet) {
                seenSet = true;
                continue;
            }
            if (tok.IsWord(u"SELECT")) {
                const auto& prev = t[i - 1];
                if (prev.IsWord(u"UNION") || prev.IsWord(u"ALL") || prev.IsWord(u"EXCEPT") || prev.IsWord(u"INTERSECT"))
                    continue;
                if ((isInsert || isWith) && !seenBody) {
                    seenBody = true;
                    continue;
                }
            }
            if (isWith && !seenBody && !isInsert && !isUpdate &&
                (tok.IsWord(u"INSERT") || tok.IsWord(u"UPDATE") || tok.IsWord(u"DELETE"))) {
                // The statement the common table expressions are for, with its own SELECT or SET to come.
                isInsert = tok.IsWord(u"INSERT");
                isUpdate = tok.IsWord(u"UPDATE");
                seenBody = tok.IsWord(u"DELETE");
                continue;
            }
            if (tok.IsWord(u"WITH") && i + 1 < t.size() && IsOpen(t[i + 1])) continue;  // a table hint
            // ALTER TABLE T DROP COLUMN c, ALTER TABLE T DROP CONSTRAINT n, ALTER TABLE T ALTER COLUMN c ...
            if ((tok.IsWord(u"DROP") || tok.IsWord(u"ALTER")) && t[From].IsWord(u"ALTER") && i + 1 < t.size() &&
                (t[i + 1].IsWord(u"COLUMN") || t[i + 1].IsWord(u"CONSTRAINT")))
                continue;
            // ALTER TABLE ... ADD ... WITH VALUES, ALTER TABLE T WITH NOCHECK ADD ..., CREATE INDEX ... WITH
            // FILLFACTOR, GROUP BY ... WITH ROLLUP, TOP n WITH TIES
            if (tok.IsWord(u"WITH") && i + 1 < t.size() &&
                (t[i + 1].IsWord(u"VALUES") || t[i + 1].IsWord(u"NOCHECK") || t[i + 1].IsWord(u"CHECK") ||
                 t[i + 1].IsWord(u"FILLFACTOR") || t[i + 1].IsWord(u"ROLLUP") || t[i + 1].IsWord(u"CUBE") ||
                 t[i + 1].IsWord(u"TIES")))
                continue;
            if (tok.IsWord(u"IF") &&
                (t[i - 1].IsWord(u"TABLE") || t[i - 1].IsWord(u"INDEX") || t[i - 1].IsWord(u"VIEW")))
                continue;  // DROP TABLE IF EXISTS
            return i;
        }
        return t.size();
    }

    Toks Take(size_t End) {
        Toks part(t.begin() + p, t.begin() + End);
        p = End;
        return part;
    }

    void SkipSemicolon() {
        while (p < t.size() && t[p].IsSymbol(u";")) ++p;
    }

    TTsqlStep Statement() {
        // IF and BEGIN ... END nest as deep as parentheses may.
        if (++nesting > MaxStatementNesting)
            Unsupported(u"statements nested deeper than " + IntToStr(MaxStatementNesting) + u" levels");
        struct TLeave {
            int& Nesting;
            ~TLeave() { --Nesting; }
        } leave{nesting};
        TTsqlStep s;
        if (At(u"IF")) return IfStatement();
        if (At(u"BEGIN")) {
            if (At(u"TRAN", 1) || At(u"TRANSACTION", 1)) {
                p += 2;
                s.Kind = TTsqlStepKind::BeginTran;
                if (p < t.size() && IsNameToken(t[p]) && !IsStatementStart(t[p])) s.Names.push_back(Unbracket(t[p++]));
                return s;
            }
            ++p;
            s.Kind = TTsqlStepKind::Block;
            while (p < t.size() && !At(u"END")) {
                if (t[p].IsSymbol(u";")) {
                    ++p;
                    continue;
                }
                s.Then.push_back(Statement());
            }
            if (p >= t.size()) Unsupported(u"BEGIN without END");
            ++p;
            return s;
        }
        if (At(u"COMMIT") || At(u"ROLLBACK")) {
            s.Kind = At(u"COMMIT") ? TTsqlStepKind::CommitTran : TTsqlStepKind::RollbackTran;
            ++p;
            if (At(u"TRAN") || At(u"TRANSACTION") || At(u"WORK")) ++p;
            if (p < t.size() && IsNameToken(t[p]) && !IsStatementStart(t[p])) {
                if (s.Kind == TTsqlStepKind::RollbackTran) s.Names.push_back(Unbracket(t[p]));
                ++p;
            }
            return s;
        }
        if (At(u"SAVE")) {
            ++p;
            if (!At(u"TRAN") && !At(u"TRANSACTION")) Unsupported(u"SAVE without TRANSACTION");
            ++p;
            if (p >= t.size() || !IsNameToken(t[p])) Unsupported(u"SAVE TRANSACTION without a name");
            s.Kind = TTsqlStepKind::SaveTran;
            s.Names.push_back(Unbracket(t[p++]));
            return s;
        }
        if (At(u"DECLARE")) return Declare();
        if (At(u"SET")) return SetStatement();
        if (At(u"SELECT") && p + 2 < t.size() && t[p + 1].Is(K::Word) && t[p + 1].Text[0] == u'@' &&
            t[p + 1].Text.rfind(u"@@", 0) != 0 && t[p + 2].IsSymbol(u"="))
            return SelectAssign();
        if (At(u"DBCC")) return Dbcc();
        if (At(u"EXEC") || At(u"EXECUTE")) return Exec();
        if (At(u"TRUNCATE") && At(u"TABLE", 1)) {
            p += 2;
            Toks part = Take(StatementEnd(p - 1));
            Toks del = Lex(u"DELETE FROM");
            Append(del, part);
            s.Sql = Rewritten(del);
            return s;
        }
        if (At(u"ALTER") && At(u"TABLE", 1)) {
            const size_t end = StatementEnd(p);
            if (ConstraintStep(Toks(t.begin() + p, t.begin() + end), s, nextParam)) {
                p = end;
                return s;
            }
        }
        if (At(u"CREATE") || At(u"DROP") || At(u"ALTER")) {
            Toks part = Take(StatementEnd(p));
            const String unserved = UnservedSchemaStatement(part);
            if (unserved.empty()) {
                s.Sql = Rewritten(std::move(part), &s);
                return s;
            }
            // Under IF or ELSE the statement is refused when it runs (the library's IF EXISTS ... DROP
            // VIEW runs while the object is missing); elsewhere the batch is.
            const String refusal = u"The embedded database does not support " + unserved + u".";
            if (branches == 0) throw ETsqlUnsupported(refusal);
            s.Sql = String(u"SELECT ") + TsqlFunctions::Raise + u"(0, " + QuotedText(refusal) + u")";
            return s;
        }
        if (At(u"SELECT") || At(u"INSERT") || At(u"UPDATE") || At(u"DELETE") || At(u"WITH") || IsOpen(t[p])) {
            s.Sql = Rewritten(Take(StatementEnd(p)), &s);
            return s;
        }
        Unsupported(u"the statement " + UpperCase(t[p].Text));
    }

    TTsqlStep IfStatement() {
        ++p;
        size_t end = p;
        int depth = 0;
        for (; end < t.size(); ++end) {
            if (IsOpen(t[end])) ++depth;
            if (IsClose(t[end])) --depth;
            if (depth == 0 && IsStatementStart(t[end]) && !t[end].IsWord(u"END")) break;
        }
        if (end == p || end >= t.size()) Unsupported(u"IF without a statement");
        TTsqlStep s;
        s.Kind = TTsqlStepKind::If;
        Toks cond = Lex(u"SELECT CASE WHEN");
        Append(cond, Take(end));
        Append(cond, Lex(u"THEN 1 ELSE 0 END"));
        s.Sql = Rewritten(cond);
        ++branches;
        struct TLeave {
            int& Branches;
            ~TLeave() { --Branches; }
        } leave{branches};
        s.Then.push_back(Statement());
        SkipSemicolon();
        if (At(u"ELSE")) {
            ++p;
            s.Else.push_back(Statement());
        }
        return s;
    }

    // DECLARE @a type [= value], ...: the variables with their types; a starting value is an
    // assignment after the declaration.
    TTsqlStep Declare() {
        TTsqlStep s;
        s.Kind = TTsqlStepKind::Declare;
        std::vector<TTsqlStep> assigns;
        const size_t end = StatementEnd(p);
        size_t i = p + 1;
        while (i < end) {
            if (!t[i].Is(K::Word) || t[i].Text[0] != u'@' || t[i].Text.rfind(u"@@", 0) == 0)
                Unsupported(u"DECLARE of " + t[i].Text);
            const String name = t[i++].Text;
            Take(u"AS", i, end);
            // The type: its words and parentheses up to "=", "," or the end.
            String type;
            int depth = 0;
            for (; i < end; ++i) {
                if (depth == 0 && (t[i].IsSymbol(u",") || t[i].IsSymbol(u"="))) break;
                if (IsOpen(t[i])) ++depth;
                if (IsClose(t[i])) --depth;
                type += (type.empty() || IsOpen(t[i]) || IsClose(t[i]) || t[i].IsSymbol(u",") || type.back() == u'('
                             ? u""
                             : u" ") +
                        t[i].Text;
            }
            if (SameText(type, u"TABLE") || type.rfind(u"TABLE", 0) == 0 || type.rfind(u"table", 0) == 0)
                Unsupported(u"table variables");
            const TTsqlType declared = TsqlTypeOf(type);
            if (!declared.Known()) Unsupported(u"DECLARE of " + name + u" " + type);
            s.Names.push_back(name);
            variables[UpperCase(name)] = declared;
            if (i < end && t[i].IsSymbol(u"=")) {
                const size_t from = ++i;
                for (depth = 0; i < end; ++i) {
                    if (IsOpen(t[i])) ++depth;
                    if (IsClose(t[i])) --depth;
                    if (depth == 0 && t[i].IsSymbol(u",")) break;
                }
                if (from == i) Unsupported(u"DECLARE " + name + u" = without a value");
                TTsqlStep assign;
                assign.Kind = TTsqlStepKind::Assign;
                assign.Names.push_back(name);
                Toks expr = Lex(u"SELECT");
                expr.insert(expr.end(), t.begin() + from, t.begin() + i);
                assign.Sql = Rewritten(expr, nullptr, {declared});
                assign.ColumnTypes = {VariableTypeName(declared)};
                assigns.push_back(std::move(assign));
            }
            if (i < end && t[i].IsSymbol(u",")) ++i;
        }
        p = end;
        if (assigns.empty()) return s;
        TTsqlStep block;
        block.Kind = TTsqlStepKind::Block;
        block.Then.push_back(std::move(s));
        for (auto& a : assigns) block.Then.push_back(std::move(a));
        return block;
    }

    void Take(StringView Word, size_t& I, size_t End) const {
        if (I < End && t[I].IsWord(Word)) ++I;
    }

    TTsqlStep SetStatement() {
        TTsqlStep s;
        const size_t end = StatementEnd(p);
        Toks part(t.begin() + p + 1, t.begin() + end);
        p = end;
        if (part.empty()) Unsupported(u"SET without an option");
        if (part[0].Is(K::Word) && part[0].Text[0] == u'@') {
            if (part.size() < 3 || !part[1].IsSymbol(u"=")) Unsupported(u"SET " + Join(part));
            s.Kind = TTsqlStepKind::Assign;
            s.Names.push_back(part[0].Text);
            Toks expr = Lex(u"SELECT");
            expr.insert(expr.end(), part.begin() + 2, part.end());
            s.Sql = Rewritten(expr, nullptr, {VariableType(part[0].Text)});
            s.ColumnTypes = VariableTypeNames(s.Names);
            return s;
        }
        if (part[0].IsWord(u"LOCK_TIMEOUT")) {
            String n;
            for (size_t i = 1; i < part.size(); ++i) n += part[i].Text;
            int value;
            if (!TryStrToInt(n, value)) Unsupported(u"SET LOCK_TIMEOUT " + n);
            s.Kind = TTsqlStepKind::SetLockTimeout;
            s.Number = value;
            return s;
        }
        if (part.size() >= 5 && part[0].IsWord(u"TRANSACTION") && part[1].IsWord(u"ISOLATION") &&
            part[2].IsWord(u"LEVEL")) {
            String level;
            for (size_t i = 3; i < part.size(); ++i) level += (i > 3 ? u" " : u"") + UpperCase(part[i].Text);
            if (level != u"READ UNCOMMITTED" && level != u"READ COMMITTED")
                Unsupported(u"SET TRANSACTION ISOLATION LEVEL " + level);
            s.Kind = TTsqlStepKind::SetIsolation;
            s.Names.push_back(level);
            return s;
        }
        if (part.size() == 2 && part[0].IsWord(u"NOCOUNT") && (part[1].IsWord(u"ON") || part[1].IsWord(u"OFF"))) {
            s.Kind = TTsqlStepKind::SetNoCount;
            s.Number = part[1].IsWord(u"ON") ? 1 : 0;
            return s;
        }
        Unsupported(u"SET " + UpperCase(Join(part)));
    }

    // SELECT @a = x, @b = y [FROM ...]
    TTsqlStep SelectAssign() {
        TTsqlStep s;
        s.Kind = TTsqlStepKind::Assign;
        const size_t end = StatementEnd(p);
        Toks out = Lex(u"SELECT");
        size_t i = p + 1;
        int depth = 0;
        bool expectTarget = true;
        for (; i < end; ++i) {
            if (IsOpen(t[i])) ++depth;
            if (IsClose(t[i])) --depth;
            if (depth == 0 && (t[i].IsWord(u"FROM") || t[i].IsWord(u"WHERE"))) break;
            if (depth == 0 && t[i].IsSymbol(u",")) {
                expectTarget = true;
                out.push_back(t[i]);
                continue;
            }
            if (expectTarget) {
                if (!(t[i].Is(K::Word) && t[i].Text[0] == u'@') || i + 1 >= end || !t[i + 1].IsSymbol(u"="))
                    Unsupported(u"a SELECT that both assigns variables and returns rows");
                s.Names.push_back(t[i].Text);
                ++i;
                expectTarget = false;
                continue;
            }
            out.push_back(t[i]);
        }
        out.insert(out.end(), t.begin() + i, t.begin() + end);
        p = end;
        std::vector<TTsqlType> types;
        for (const String& n : s.Names) types.push_back(VariableType(n));
        s.Sql = Rewritten(out, nullptr, std::move(types));
        s.ColumnTypes = VariableTypeNames(s.Names);
        return s;
    }

    TTsqlStep Dbcc() {
        ++p;
        if (!At(u"INPUTBUFFER") || p + 1 >= t.size() || !IsOpen(t[p + 1]))
            Unsupported(u"DBCC " + (p < t.size() ? UpperCase(t[p].Text) : String()));
        const size_t close = Matching(t, p + 1);
        Toks expr = Lex(u"SELECT");
        expr.insert(expr.end(), t.begin() + p + 2, t.begin() + close);
        p = close + 1;
        TTsqlStep s;
        s.Kind = TTsqlStepKind::InputBuffer;
        s.Sql = Rewritten(expr);
        return s;
    }

    // EXEC [@status =] name arg, @p = arg, ...
    TTsqlStep Exec() {
        ++p;
        TTsqlStep s;
        s.Kind = TTsqlStepKind::Exec;
        const size_t end = StatementEnd(p - 1);
        if (p + 1 < end && t[p].Is(K::Word) && t[p].Text[0] == u'@' && t[p].Text.rfind(u"@@", 0) != 0 &&
            t[p + 1].IsSymbol(u"=")) {
            s.ReturnInto = t[p].Text;
            p += 2;
        }
        Toks name;
        while (p < end && (name.empty() || name.back().IsSymbol(u".") || t[p].IsSymbol(u".")) &&
               ((IsNameToken(t[p]) && t[p].Text[0] != u'@') || t[p].IsSymbol(u".")))
            name.push_back(t[p++]);
        RewriteSchemaPrefix(name);
        if (name.size() != 1) Unsupported(u"EXEC of " + Join(name));
        s.Names.push_back(Unbracket(name[0]));
        Toks args(t.begin() + p, t.begin() + end);
        p = end;
        if (args.empty()) return s;
        Toks select = Lex(u"SELECT");
        args.insert(args.begin(), {K::Symbol, u"("});
        args.push_back({K::Symbol, u")"});
        for (auto& a : SplitArgs(args, 0, args.size() - 1)) {
            if (a.size() >= 3 && a[0].Is(K::Word) && a[0].Text[0] == u'@' && a[1].IsSymbol(u"=")) {
                s.Names.push_back(a[0].Text.substr(1));
                a.erase(a.begin(), a.begin() + 2);
            } else {
                s.Names.push_back(String());
            }
            // "@v OUTPUT": the variable's value goes in and the procedure's value comes back into it.
            String output;
            if (!a.empty() && (a.back().IsWord(u"OUTPUT") || a.back().IsWord(u"OUT"))) {
                a.pop_back();
                if (a.size() != 1 || !a[0].Is(K::Word) || a[0].Text[0] != u'@' || a[0].Text.rfind(u"@@", 0) == 0)
                    Unsupported(u"an OUTPUT argument that is not a variable");
                output = a[0].Text;
            }
            s.Outputs.push_back(output);
            if (a.size() == 1 && IsBareName(a[0])) a[0] = {K::Text, QuotedText(Unbracket(a[0]))};
            if (select.size() > 1) select.push_back({K::Symbol, u","});
            Append(select, a);
        }
        s.Sql = Rewritten(select);
        return s;
    }
};

}  // namespace

TTsqlPlan TranslateTsql(StringView Batch, const TTsqlTableColumns& Columns) {
    return TBatchParser(Batch, Columns).Parse();
}

String TranslateTsqlStatement(StringView Statement, int FirstParam) {
    Toks t = Significant(Statement);
    TTypedStatement typed;
    RewriteStatement(t, FirstParam, nullptr, IsQueryStatement(t) ? &typed : nullptr);
    return Join(t);
}
