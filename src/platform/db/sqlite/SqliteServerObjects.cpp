// The registry of server-object stand-ins (see SqliteServerObjects.h).
#include "platform/db/sqlite/SqliteServerObjects.h"

namespace {

struct TObjects {
    std::vector<std::pair<String, TSqliteProcedure>> Procedures;
    std::vector<TSqliteFunctionEntry> Functions;
};

TObjects& Objects() {
    static TObjects* objects = new TObjects();  // lives to the end of the process
    return *objects;
}

}  // namespace

void RegisterSqliteProcedure(const String& Name, TSqliteProcedure Procedure) {
    for (auto& p : Objects().Procedures)
        if (SameText(p.first, Name)) {
            p.second = std::move(Procedure);
            return;
        }
    Objects().Procedures.emplace_back(Name, std::move(Procedure));
}

void RegisterSqliteFunction(const String& Name, int ArgCount, TSqliteScalarFunction Function) {
    for (auto& f : Objects().Functions)
        if (SameText(f.Name, Name) && f.ArgCount == ArgCount) {
            f.Function = std::move(Function);
            return;
        }
    Objects().Functions.push_back({Name, ArgCount, std::move(Function)});
}

const TSqliteProcedure* FindSqliteProcedure(StringView Name) {
    for (const auto& p : Objects().Procedures)
        if (SameText(p.first, Name)) return &p.second;
    return nullptr;
}

const std::vector<TSqliteFunctionEntry>& SqliteFunctions() { return Objects().Functions; }
