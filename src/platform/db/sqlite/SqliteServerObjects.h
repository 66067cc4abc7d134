// Stand-ins for the server objects of the hotel database (stored procedures and scalar functions)
// on the embedded database: C++ code registered by name. A procedure is reached through EXEC, a
// function through its name in any statement (registered on every session opened afterwards).
// The catalogue views of each session (sysobjects, syscolumns) list the procedures of the hotel
// database with their parameters and the functions, so existence checks find them as on the server.
//
// Sessions on several threads read the registry while others register and remove stand-ins: it is
// held under a lock, and what a reader gets is its own copy, which a later change leaves as it was.
#pragma once

#include "platform/db/DbBackend.h"

#include <functional>
#include <utility>
#include <vector>

// Arguments of an EXEC in their order. Name is the parameter name without "@": as the call names
// it, or for a positional argument the registered parameter at that place (empty when the procedure
// was registered without parameters). Output marks an argument passed as "@variable OUTPUT": the
// value the procedure leaves in it goes back into that variable of the batch.
struct TSqliteProcArg {
    String Name;
    Variant Value;
    bool Output = false;
};

using TSqliteProcedure = std::function<TDbResult(TDbBackend& Session, std::vector<TSqliteProcArg>& Args)>;
using TSqliteScalarFunction = std::function<Variant(const std::vector<Variant>& Args)>;
// A function that reads the database: it gets the session whose statement calls it (reading only).
using TSqliteSessionFunction = std::function<Variant(TDbBackend& Session, const std::vector<Variant>& Args)>;

// A parameter of a procedure as the server's catalogue describes it.
struct TSqliteProcParam {
    String Name;  // without "@"
    TFieldType DataType = ftUnknown;
    bool Output = false;  // an OUTPUT parameter (the caller's value goes in and comes back)
};

// Where the server keeps a procedure: in the hotel database, or in one of the server's own
// databases (its agent's, master), whose procedures the hotel database's sessions call by name but
// whose catalogue (sysobjects, syscolumns) does not list them.
enum class TSqliteObjectScope { Database, Server };

struct TSqliteProcedureEntry {
    String Name;
    TSqliteProcedure Procedure;
    std::vector<TSqliteProcParam> Params;  // in their order
    TSqliteObjectScope Scope = TSqliteObjectScope::Database;
};

// Registering a name again (letter case does not count) replaces the stand-in, its parameters and scope.
void RegisterSqliteProcedure(const String& Name, TSqliteProcedure Procedure, std::vector<TSqliteProcParam> Params = {},
                             TSqliteObjectScope Scope = TSqliteObjectScope::Database);
// ArgCount -1 takes any number of arguments.
void RegisterSqliteFunction(const String& Name, int ArgCount, TSqliteScalarFunction Function);
void RegisterSqliteFunction(const String& Name, int ArgCount, TSqliteSessionFunction Function);
// Forgets every stand-in (the module's unload).
void ReleaseSqliteServerObjects();

// Lookup by name (letter case does not count): a copy of the procedure into Entry; false when none.
bool FindSqliteProcedureEntry(StringView Name, TSqliteProcedureEntry& Entry);
// Every procedure in the order of its first registration.
std::vector<TSqliteProcedureEntry> SqliteProcedures();

struct TSqliteFunctionEntry {
    String Name;
    int ArgCount;
    TSqliteSessionFunction Function;
};
std::vector<TSqliteFunctionEntry> SqliteFunctions();

// Removes a stand-in (every argument count of a function). A session holds its own copy of the
// functions it was opened with; the registry frees itself when it holds nothing, so a module that
// registered stand-ins leaves nothing behind once it has removed them again.
void UnregisterSqliteProcedure(StringView Name);
void UnregisterSqliteFunction(StringView Name);

// The server agent's jobs on the embedded database, which sp_help_job lists: a table the database
// keeps when it has jobs (made with SqliteJobsTableSql); a database without it has none. The backend's
// own tables (tsql_...) are not listed among the database's objects.
inline constexpr const char16_t* SqliteJobsTable = u"tsql_jobs";
inline constexpr const char16_t* SqliteJobsTableSql =
    u"CREATE TABLE tsql_jobs (job_id varchar(38) COLLATE TSQL NOT NULL PRIMARY KEY, name varchar(128) COLLATE TSQL NOT NULL, "
    u"enabled tinyint NOT NULL DEFAULT 1, current_execution_status int NOT NULL DEFAULT 4)";
