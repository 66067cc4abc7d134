// The registry of server-object stand-ins (see SqliteServerObjects.h).
#include "platform/db/sqlite/SqliteServerObjects.h"

namespace {

struct TObjects {
    std::vector<TSqliteProcedureEntry> Procedures;
    std::vector<TSqliteFunctionEntry> Functions;
};

TObjects* TheObjects = nullptr;  // kept until ReleaseSqliteServerObjects

TObjects& Objects() {
    if (!TheObjects) TheObjects = new TObjects();
    return *TheObjects;
}

}  // namespace

void RegisterSqliteProcedure(const String& Name, TSqliteProcedure Procedure, std::vector<TSqliteProcParam> Params) {
    for (auto& p : Objects().Procedures)
        if (SameText(p.Name, Name)) {
            p.Procedure = std::move(Procedure);
            p.Params = std::move(Params);
            return;
        }
    Objects().Procedures.push_back({Name, std::move(Procedure), std::move(Params)});
}

void RegisterSqliteFunction(const String& Name, int ArgCount, TSqliteScalarFunction Function) {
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
