// Stand-ins for the server objects of the hotel database (stored procedures and scalar functions)
// on the embedded database: C++ code registered by name. A procedure is reached through EXEC, a
// function through its name in any statement (registered on every session opened afterwards).
#pragma once

#include "platform/db/DbBackend.h"

#include <functional>
#include <utility>
#include <vector>

// Arguments of an EXEC in their order; Name is the parameter name without "@" or empty.
struct TSqliteProcArg {
    String Name;
    Variant Value;
};

using TSqliteProcedure = std::function<TDbResult(TDbBackend& Session, const std::vector<TSqliteProcArg>& Args)>;
using TSqliteScalarFunction = std::function<Variant(const std::vector<Variant>& Args)>;

void RegisterSqliteProcedure(const String& Name, TSqliteProcedure Procedure);
// ArgCount -1 takes any number of arguments.
void RegisterSqliteFunction(const String& Name, int ArgCount, TSqliteScalarFunction Function);

// Lookup by name (letter case does not count); nullptr when none.
const TSqliteProcedure* FindSqliteProcedure(StringView Name);

struct TSqliteFunctionEntry {
    String Name;
    int ArgCount;
    TSqliteScalarFunction Function;
};
const std::vector<TSqliteFunctionEntry>& SqliteFunctions();
