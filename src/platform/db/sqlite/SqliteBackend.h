// The embedded database backend: the hotel database in one SQLite file, several sessions on it in
// write-ahead-log mode (readers never wait for writers). Every text goes through the T-SQL
// translator; the comparison rules of the hotel database on SQL Server (letter case and trailing
// blanks do not count, T-SQL LIKE) and the catalogue views sysobjects and syscolumns
// (SqliteCatalogViews.h) are installed on each session.
//
// A single SELECT is read row by row from its statement kept open (OpenCursor); anything else the
// session runs first reads the rows left into memory, so that the statement is never found open.
//
// Locks: a statement that writes waits for the database's write lock up to the lock time-out, as a
// write waits for SQL Server's row locks. A transaction that has not written yet reads as a session
// outside one does: each statement sees what other sessions committed before it (SQL Server's READ
// COMMITTED), and its savepoints are only noted. Its first write (or UPDLOCK read, or a change the
// backend makes itself) begins SQLite's transaction holding the write lock, waiting up to the lock
// time-out, and makes the savepoints noted; from then on no other session commits until it ends.
// Only a wait past the time-out answers 1222.
//
// A batch of several statements is checked whole before its first statement runs: a procedure the
// database has no stand-in for, a variable not declared, or a statement SQLite cannot compile for
// want of a construct (syntax, a function, a collation) refuses the batch and nothing of it runs.
// That holds for the statements that run whatever the data; one under IF or ELSE meets what it
// lacks when it runs. A failure that depends on the data or on what the batch's own statements
// make (a missing table, a constraint) comes from the statement that meets it, after the
// statements before it, as on the server.
//
// Kept translations: a session keeps the plans of the texts it runs (SqlitePlanCache.h), with their
// SQLite statements prepared, keyed by the text and the kinds of the values bound, for the version of
// the schema they were made at. Before each text the session reads the schema's version: a change of
// the schema, by this session or another connection, is seen there and the plans kept go. Inside a
// transaction that has changed the schema itself, nothing is kept or taken from them: what it made
// may yet be rolled back, and the version number with it.
//
// Parameters: "Database" the file; "Create" "1" makes a missing file (otherwise opening a missing
// file fails). Other parameters (HostName, User_Name, Password) are accepted and not used.
//
// TSqliteBackend is implemented in SqliteBackend.cpp (the session, its transactions and the running
// of statements), SqliteBatchPlan.cpp (the translation and the checks of a batch) and
// SqliteSessionFunctions.cpp (what each session installs on its connection, and the identity values
// its statements leave); the values, the
// comparison rules and the helpers they share are SqliteBackendInternal.h.
#pragma once

#include "platform/db/DbBackend.h"
#include "platform/db/sqlite/SqliteColumns.h"
#include "platform/db/sqlite/SqlitePlanCache.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct TTsqlStep;
struct TTsqlPlan;

class TSqliteBackend : public TDbBackend {
public:
    TSqliteBackend() = default;
    ~TSqliteBackend() override;
    TSqliteBackend(const TSqliteBackend&) = delete;
    TSqliteBackend& operator=(const TSqliteBackend&) = delete;

    String BackendName() const override { return u"SQLite"; }
    void Open(const TDbParams& Params) override;
    void Close() noexcept override;
    bool Connected() const override { return FDb != nullptr; }
    bool IsAlive() override { return FDb != nullptr; }
    TDbResult Execute(StringView Sql, const std::vector<Variant>& Params = {}) override;
    std::unique_ptr<TDbCursor> OpenCursor(StringView Sql, const std::vector<Variant>& Params = {}) override;
    // One statement is translated once and kept prepared; each run binds its values, steps it and
    // resets it, translated again first when the schema has changed since. A batch of several steps
    // runs through Execute each time.
    std::unique_ptr<TDbStatement> Prepare(StringView Sql) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() override { return FTranCount > 0; }
    int64_t SessionId() override { return FSpid; }
    // The registered stand-in's parameters: the return status RETURN_VALUE first, then each in its
    // order (an OUTPUT one as input-output, as the server reports it). Schema empty or "dbo".
    std::vector<TDbProcParam> ProcedureParams(StringView Schema, StringView Name) override;
    String LastStatement() const override { return FLastStatement; }

    // The lock time-out in force (-1: wait for ever), as SET LOCK_TIMEOUT left it.
    int LockTimeout() const { return FLockTimeout; }

    // The session's values that the T-SQL server variables read.
    int TranCount() const { return FTranCount; }
    int XactState() const;
    int64_t LastRowCount() const { return FLastRowCount; }
    // The last identity value the session's inserts gave (@@IDENTITY), and the last of the statements
    // the batch runs itself, not those of a procedure it calls (SCOPE_IDENTITY()); none after an
    // insert into a table without an identity column.
    std::optional<int64_t> LastIdentity() const { return FIdentity; }
    std::optional<int64_t> ScopeIdentity() const { return FScopeIdentity; }
    int LastError() const { return FLastError; }
    sqlite3* Handle() const { return FDb; }

    // Before a change the backend makes on Handle() itself: inside a transaction that has not written
    // yet, begins SQLite's transaction holding the write lock (see the head of this file); raises
    // 1222 after the lock time-out, leaving the transaction as it was.
    void BeginWrite();

    // The most translations the session keeps (0: none, every text is translated each time it runs);
    // TSqlitePlanCache::DefaultCapacity unless set.
    void SetKeptPlans(size_t Count) { FPlans.SetCapacity(Count); }
    size_t KeptPlans() const { return FPlans.Size(); }
    // The texts the session has translated since it was made (each run of a text not kept counts).
    int64_t Translations() const { return FTranslations; }

private:
    struct TBatch;
    class TCursor;
    class TPrepared;
    // The translation of a text, told the columns of the database's tables (see TTsqlTableColumns).
    TTsqlPlan Translate(StringView Sql);
    // The checked plan of a text run with Params, kept or translated now; the session's cursors
    // settled, the text recorded as the last statement.
    std::shared_ptr<TSqliteKeptPlan> Plan(StringView Sql, const std::vector<Variant>& Params);
    // The translation of a text, refused as the server refuses a statement where the translator
    // cannot serve it.
    TTsqlPlan TranslateOrRefuse(StringView Sql);
    // The version of the schema the session's plans are kept for now; -1 when none may be kept or
    // taken (see the head of this file). Read before each text.
    int64_t KeepingSchema();
    // The schema's version, -1 inside a transaction that has changed the schema (or when it cannot be
    // read): what is translated then holds only as long as the transaction.
    int64_t CommittedSchema();
    void RunSteps(const std::vector<TTsqlStep>& Steps, TBatch& Batch);
    void RunStep(const TTsqlStep& Step, TBatch& Batch);
    // Runs the SQLite statement of a step; the rows go to Into when given.
    void RunSql(const TTsqlStep& Step, TBatch& Batch, TDbResultSet* Into, bool CountChanges);
    // Compiles one SQLite statement into St (which the caller frees); Persistent: to be kept.
    void CompileSql(const String& Sql, sqlite3_stmt*& St, bool Persistent = false);
    void BindParams(sqlite3_stmt* St, TBatch& Batch);
    // Runs a prepared statement; one that makes, changes or drops a table keeps the column ids with it.
    void RunPrepared(sqlite3_stmt* St, TBatch& Batch, TDbResultSet* Into, bool CountChanges);
    void RunStatement(sqlite3_stmt* St, TBatch& Batch, TDbResultSet* Into, bool CountChanges);
    // Reads the rows left of every open cursor into memory and closes their statements.
    void SettleCursors();
    Variant FirstValue(const TTsqlStep& Step, TBatch& Batch, std::vector<Variant>* Row = nullptr);
    void Exec(const char* Sql);
    // Inside a transaction: takes the database's write lock for a statement WITH (UPDLOCK).
    void LockForUpdate(const std::vector<String>& Tables);
    // The first step of St; a write inside a transaction takes the write lock first (BeginWrite).
    int FirstStep(sqlite3_stmt* St);
    // Whether another statement of the session than St is stepping (a function of its own calls the
    // session): its snapshot cannot be left for the latest state.
    bool OtherStatementOpen(sqlite3_stmt* St) const;
    // The checks of a batch before it runs (see the head of this file); Compile says whether the
    // statements are compiled for them (a batch of one statement is compiled as it runs), Runs
    // whether Steps run whatever the data (not those of IF and ELSE). Declared: the variables
    // declared so far, in upper case.
    void CheckSteps(const std::vector<TTsqlStep>& Steps, bool Compile, std::vector<String>& Declared, bool Runs);
    void CheckCompiles(const String& Sql, const std::vector<String>& Declared);
    void SetLockTimeout(int Ms);
    void RegisterFunctions();
    // The session's values a statement sets (SqliteSessionFunctions.cpp): BeginValues before it
    // runs, EndValues after it ran (or failed) with the rows it changed or read.
    void BeginValues();
    void EndValues(sqlite3_stmt* St);
    // The identity values the transaction gave, which a rollback does not give back: read before
    // SQLite's ROLLBACK (or ROLLBACK TO) and written again after it.
    std::vector<std::pair<String, int64_t>> IdentitySeeds();
    void KeepIdentitySeeds(const std::vector<std::pair<String, int64_t>>& Seeds);
    void RequireOpen() const;
    [[noreturn]] void Fail(int Rc) const;

    sqlite3* FDb = nullptr;
    int64_t FSpid = 0;
    int FTranCount = 0;
    int FLockTimeout = -1;
    int64_t FLastRowCount = 0;
    int FLastError = 0;
    std::optional<int64_t> FIdentity, FScopeIdentity;
    // The rows the statement running now inserted: the table and the row id of the last of each run
    // of rows into one table, in order (SQLite's update hook).
    std::vector<std::pair<std::string, int64_t>> FInserted;
    bool FNoCount = false;
    bool FWriting = false;  // the transaction has begun SQLite's, holding the write lock
    bool FWal = false;      // the database keeps a write-ahead log
    String FLastStatement;
    std::vector<TCursor*> FCursors;     // open statements of cursors, not owned
    TSqliteTableColumns FTableColumns;  // the columns of the tables the translator asks for
    String FTranName;                   // the outermost BEGIN TRAN's name (TranName), or none
    std::vector<String> FSavepoints;    // the transaction's savepoints' names (TranName), oldest first
    std::vector<TPrepared*> FPrepared;  // prepared statements, not owned
    TSqlitePlanCache FPlans;            // the translations kept
    TSqliteSchemaVersion FSchema;       // read before each text
    int64_t FWriteSchema = -1;          // the schema's version when SQLite's transaction began
    bool FColumnsUncommitted = false;   // FTableColumns has read a schema the transaction changed
    int64_t FTranslations = 0;
};

// Frees the table of open sessions when none is open (the module's unload).
void ReleaseSqliteSessionTable();
