// The registry of server-object stand-ins (see SqliteServerObjects.h).
#include "platform/db/sqlite/SqliteServerObjects.h"

namespace {

struct TObjects {
    std::vector<TSqliteProcedureEntry> Procedures;
    std::vector<TSqliteFunctionEntry> Functions;
};

TObjects* TheObjects = nullptr;  // made on first use; freed when emptied or by ReleaseSqliteServerObjects

TObjects& Objects() {
    if (!TheObjects) TheObjects = new TObjects();
    return *TheObjects;
}

void FreeIfEmpty() {
    if (TheObjects && TheObjects->Procedures.empty() && TheObjects->Functions.empty()) {
        delete TheObjects;
        TheObjects = nullptr;
    }
}

}  // namespace

void RegisterSqliteProcedure(const String& Name, TSqliteProcedure Procedure, std::vector<TSqliteProcParam> Params,
                             TSqliteObjectScope Scope) {
    for (auto& p : Objects().Procedures)
        if (SameText(p.Name, Name)) {
            p.Procedure = std::move(Procedure);
            p.Params = std::move(Params);
            p.Scope = Scope;
            return;
        }
    Objects().Procedures.push_back({Name, std::move(Procedure), std::move(Params), Scope});
}

void RegisterSqliteFunction(const String& Name, int ArgCount, TSqliteScalarFunction Function) {
    RegisterSqliteFunction(
        Name, ArgCount,
        TSqliteSessionFunction([Function = std::move(Function)](TDbBackend&, const std::vector<Variant>& Args) {
            return Function(Args);
        }));
}

void RegisterSqliteFunction(const String& Name, int ArgCount, TSqliteSessionFunction Function) {
    for (auto& f : Objects().Functions)
        if (SameText(f.Name, Name) && f.ArgCount == ArgCount) {
            f.Function = std::move(Function);
            return;
        }
    Objects().Functions.push_back({Name, ArgCount, std::move(Function)});
}

const TSqliteProcedureEntry* FindSqliteProcedureEntry(StringView Name) {
    for (const auto& p : Objects().Procedures)
        if (SameText(p.Name, Name)) return &p;
    return nullptr;
}

const TSqliteProcedure* FindSqliteProcedure(StringView Name) {
    const TSqliteProcedureEntry* entry = FindSqliteProcedureEntry(Name);
    return entry ? &entry->Procedure : nullptr;
}

const std::vector<TSqliteProcedureEntry>& SqliteProcedures() { return Objects().Procedures; }

const std::vector<TSqliteFunctionEntry>& SqliteFunctions() { return Objects().Functions; }

void ReleaseSqliteServerObjects() {
    delete TheObjects;
    TheObjects = nullptr;
}

void UnregisterSqliteProcedure(StringView Name) {
    auto& procs = Objects().Procedures;
    std::erase_if(procs, [&](const TSqliteProcedureEntry& p) { return SameText(p.Name, Name); });
    FreeIfEmpty();
}

void UnregisterSqliteFunction(StringView Name) {
    auto& fns = Objects().Functions;
    std::erase_if(fns, [&](const TSqliteFunctionEntry& f) { return SameText(f.Name, Name); });
    FreeIfEmpty();
}
