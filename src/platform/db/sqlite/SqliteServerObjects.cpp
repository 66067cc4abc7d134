// The registry of server-object stand-ins (see SqliteServerObjects.h).
#include "platform/db/sqlite/SqliteServerObjects.h"

#include <mutex>

namespace {

// Keeps procedures and functions in two lists inside one heap object, with a single mutex around
// each public operation. Registering creates that object when needed, then replaces a matching
// entry or appends a new one. Lookups and listings copy entries out under the lock and treat a
// missing object as an empty registry. Removal erases the matches and then frees the object if
// both lists are empty.
struct TObjects {
    std::vector<TSqliteProcedureEntry> Procedures;
    std::vector<TSqliteFunctionEntry> Functions;
};

// The lock is constant-initialised and has nothing to free; it guards TheObjects and what it holds.
std::mutex TheObjectsLock;
TObjects* TheObjects = nullptr;  // made on first use; freed when emptied or by ReleaseSqliteServerObjects

// With the lock held.
TObjects& Objects() {
    // The caller must already hold the lock, because std::mutex is not recursive and cannot be
    // taken again here.
    if (!TheObjects) TheObjects = new TObjects();
    return *TheObjects;
}

// With the lock held.
void FreeIfEmpty() {
    if (TheObjects && TheObjects->Procedures.empty() && TheObjects->Functions.empty()) {
        delete TheObjects;
        TheObjects = nullptr;
    }
}

}  // namespace

void RegisterSqliteProcedure(const String& Name, TSqliteProcedure Procedure, std::vector<TSqliteProcParam> Params,
                             TSqliteObjectScope Scope) {
    const std::lock_guard<std::mutex> lock(TheObjectsLock);
    for (auto& p : Objects().Procedures)
        if (SameText(p.Name, Name)) {
            // Overwriting in place keeps the entry's position, so the listing order survives a
            // replacement.
            p.Procedure = std::move(Procedure);
            p.Params = std::move(Params);
            p.Scope = Scope;
            return;
        }
    Objects().Procedures.push_back({Name, std::move(Procedure), std::move(Params), Scope});
}

void RegisterSqliteFunction(const String& Name, int ArgCount, TSqliteScalarFunction Function) {
    // The wrapper ignores the session, so the registry stores one callable type. Naming
    // TSqliteSessionFunction selects the other overload, which takes the lock.
    RegisterSqliteFunction(
        Name, ArgCount,
        TSqliteSessionFunction([Function = std::move(Function)](TDbBackend&, const std::vector<Variant>& Args) {
            return Function(Args);
        }));
}

void RegisterSqliteFunction(const String& Name, int ArgCount, TSqliteSessionFunction Function) {
    const std::lock_guard<std::mutex> lock(TheObjectsLock);
    // The key is the name plus ArgCount: registering F with 1 and then 2 arguments leaves two
    // entries, and -1 would add a third.
    for (auto& f : Objects().Functions)
        if (SameText(f.Name, Name) && f.ArgCount == ArgCount) {
            f.Function = std::move(Function);
            return;
        }
    Objects().Functions.push_back({Name, ArgCount, std::move(Function)});
}

bool FindSqliteProcedureEntry(StringView Name, TSqliteProcedureEntry& Entry) {
    const std::lock_guard<std::mutex> lock(TheObjectsLock);
    if (TheObjects)
        for (const auto& p : TheObjects->Procedures)
            if (SameText(p.Name, Name)) {
                // Copying under the lock lets the caller run the procedure after it is released.
                // Entry stays untouched when nothing matches.
                Entry = p;
                return true;
            }
    return false;
}

std::vector<TSqliteProcedureEntry> SqliteProcedures() {
    const std::lock_guard<std::mutex> lock(TheObjectsLock);
    return TheObjects ? TheObjects->Procedures : std::vector<TSqliteProcedureEntry>();
}

std::vector<TSqliteFunctionEntry> SqliteFunctions() {
    const std::lock_guard<std::mutex> lock(TheObjectsLock);
    return TheObjects ? TheObjects->Functions : std::vector<TSqliteFunctionEntry>();
}

void ReleaseSqliteServerObjects() {
    const std::lock_guard<std::mutex> lock(TheObjectsLock);
    // Deleting null is harmless, so repeated calls work, and a later registration starts a new
    // registry.
    delete TheObjects;
    TheObjects = nullptr;
}

void UnregisterSqliteProcedure(StringView Name) {
    const std::lock_guard<std::mutex> lock(TheObjectsLock);
    if (!TheObjects) return;
    std::erase_if(TheObjects->Procedures, [&](const TSqliteProcedureEntry& p) { return SameText(p.Name, Name); });
    FreeIfEmpty();
}

void UnregisterSqliteFunction(StringView Name) {
    const std::lock_guard<std::mutex> lock(TheObjectsLock);
    if (!TheObjects) return;
    std::erase_if(TheObjects->Functions, [&](const TSqliteFunctionEntry& f) { return SameText(f.Name, Name); });
    FreeIfEmpty();
}
