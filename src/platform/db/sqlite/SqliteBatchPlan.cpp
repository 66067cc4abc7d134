// The planning of a batch on the embedded database: its translation, and the checks of the whole
// batch before its first statement runs (see SqliteBackend.h).
#include "platform/db/sqlite/SqliteBackend.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteBackendInternal.h"
#include "platform/db/sqlite/TsqlTranslator.h"

#include <algorithm>

using namespace SqliteBackendInternal;

namespace {

// The statements of a plan, those inside IF and BEGIN ... END counted.
size_t StepCount(const std::vector<TTsqlStep>& Steps) {
    size_t n = 0;
    for (const TTsqlStep& s : Steps)
        n += (s.Kind == TTsqlStepKind::Block ? 0 : 1) + StepCount(s.Then) + StepCount(s.Else);
    return n;
}

// Whether SQLite's message on a statement it cannot compile names a construct it lacks, whatever
// the schema holds; a missing table or column, a name already taken and the like depend on what
// runs before the statement.
bool IsMissingConstruct(const char* Message) {
    static const char* const constructs[] = {"near ",
                                             "unrecognized token",
                                             "incomplete input",
                                             "no such function",
                                             "wrong number of arguments",
                                             "no such collation",
                                             "misuse of aggregate",
                                             "row value misused"};
    const std::string m = Message ? Message : "";
    for (const char* c : constructs)
        if (m.rfind(c, 0) == 0) return true;
    return false;
}

[[noreturn]] void Undeclared(const String& Variable) {
    throw EDbError(u"Must declare the scalar variable \"" + Variable + u"\".", ServerError::UndeclaredVariable,
                   u"42000", false);
}

// A variable is declared before a value is set into it, whether the statement runs or not.
void RequireDeclared(const std::vector<String>& Names, const std::vector<String>& Declared) {
    for (const String& n : Names)
        if (std::find(Declared.begin(), Declared.end(), UpperCase(n)) == Declared.end()) Undeclared(n);
}

}  // namespace

// What the translation reads of the session is the text and the columns of the tables it names, which
// the schema's version stands for; a kept plan's key (TSqlitePlanKey) holds the rest. Whatever else
// the translator is given here must go into the key too.
TTsqlPlan TSqliteBackend::Translate(StringView Sql) {
    return TranslateTsql(Sql, [this](const String& Table) -> const std::vector<TTsqlColumn>& {
        return FTableColumns.Columns(FDb, Table);
    });
}

int64_t TSqliteBackend::KeepingSchema() {
    const int64_t schema = CommittedSchema();
    return FPlans.Capacity() == 0 ? -1 : schema;
}

int64_t TSqliteBackend::CommittedSchema() {
    const int64_t schema = FSchema.Read(FDb);
    // A transaction that has changed the schema reads versions that, after a rollback, a later change
    // reaches with another schema: neither the plans made meanwhile nor the tables' columns read for
    // them are kept past it.
    const bool uncommitted = FWriting && schema != FWriteSchema;
    if (uncommitted) {
        FColumnsUncommitted = true;
    } else if (FColumnsUncommitted) {
        FTableColumns.Forget();
        FColumnsUncommitted = false;
    }
    return uncommitted ? -1 : schema;
}

TTsqlPlan TSqliteBackend::TranslateOrRefuse(StringView Sql) {
    try {
        ++FTranslations;
        return Translate(Sql);
    } catch (const ETsqlUnsupported& e) {
        FLastError = 0;
        throw EDbError(e.Message(), 0, u"42000", false);
    }
}

std::shared_ptr<TSqliteKeptPlan> TSqliteBackend::Plan(StringView Sql, const std::vector<Variant>& Params) {
    RequireOpen();
    SettleCursors();
    FLastStatement.assign(Sql);
    const int64_t schema = KeepingSchema();
    TSqlitePlanKey key;
    if (schema >= 0) {
        key = TSqlitePlanKey(Sql, Params);
        if (std::shared_ptr<TSqliteKeptPlan> kept = FPlans.Find(key, schema)) {
            // The procedures a batch calls are looked up again: the stand-ins may have changed since.
            std::vector<String> declared;
            CheckSteps(kept->Plan().Steps, false, declared, true);
            return kept;
        }
    }
    TTsqlPlan plan = TranslateOrRefuse(Sql);
    if (plan.ParamCount > static_cast<int>(Params.size())) throw TooFewValues(plan.ParamCount, Params.size());
    std::vector<String> declared;
    CheckSteps(plan.Steps, StepCount(plan.Steps) > 1, declared, true);
    if (schema < 0) return std::make_shared<TSqliteKeptPlan>(std::move(plan));
    return FPlans.Keep(std::move(key), std::move(plan), schema);
}

void TSqliteBackend::CheckSteps(const std::vector<TTsqlStep>& Steps, bool Compile, std::vector<String>& Declared,
                                bool Runs) {
    for (const TTsqlStep& step : Steps) {
        if (!Runs) {
            // A statement of IF or ELSE runs only as the data decide, and then meets what it
            // lacks itself (a procedure missing, as on the server): only its variables count.
            if (step.Kind == TTsqlStepKind::Declare)
                for (const String& n : step.Names) Declared.push_back(UpperCase(n));
            if (step.Kind == TTsqlStepKind::Assign) RequireDeclared(step.Names, Declared);
            CheckSteps(step.Then, Compile, Declared, false);
            CheckSteps(step.Else, Compile, Declared, false);
            continue;
        }
        switch (step.Kind) {
        case TTsqlStepKind::Declare:
            for (const String& n : step.Names) Declared.push_back(UpperCase(n));
            break;
        case TTsqlStepKind::Exec: {
            TSqliteProcedureEntry system;
            FindProcedure(step.Names[0], system);
            if (Compile && !step.Sql.empty()) CheckCompiles(step.Sql, Declared);
            for (const String& n : step.Outputs)
                if (!n.empty()) Declared.push_back(UpperCase(n));
            if (!step.ReturnInto.empty()) Declared.push_back(UpperCase(step.ReturnInto));
            break;
        }
        case TTsqlStepKind::Assign:
            RequireDeclared(step.Names, Declared);
            if (Compile) CheckCompiles(step.Sql, Declared);
            break;
        case TTsqlStepKind::Sql:
        case TTsqlStepKind::If:
        case TTsqlStepKind::InputBuffer:
            if (Compile) CheckCompiles(step.Sql, Declared);
            break;
        default: break;
        }
        // The statements of BEGIN ... END run with the block; those of IF and ELSE as the data decide.
        const bool block = step.Kind == TTsqlStepKind::Block;
        CheckSteps(step.Then, Compile, Declared, block);
        CheckSteps(step.Else, Compile, Declared, false);
    }
}

void TSqliteBackend::CheckCompiles(const String& Sql, const std::vector<String>& Declared) {
    TStatement st;
    const int rc = sqlite3_prepare16_v2(FDb, Sql.data(), static_cast<int>(Sql.size() * 2), &st.St, nullptr);
    if (rc != SQLITE_OK) {
        // What the batch's own statements make or change before this one is not there yet: such a
        // failure is left to the statement itself.
        if (!IsMissingConstruct(sqlite3_errmsg(FDb))) return;
        FLastError = rc;
        Fail(rc);
    }
    const int count = sqlite3_bind_parameter_count(st.St);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(st.St, i);
        if (!name || name[0] != '@') continue;
        const String variable = Utf8ToString(name);
        if (std::find(Declared.begin(), Declared.end(), UpperCase(variable)) == Declared.end()) Undeclared(variable);
    }
}
