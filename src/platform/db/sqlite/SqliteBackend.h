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
// write waits for SQL Server's row locks. A transaction begins reading (its reads see the state of
// its first read); its first write takes the write lock. When another session holds the lock or has
// committed since that first read, the transaction, which has written nothing yet, begins again
// holding the write lock (waiting up to the lock time-out) and the write runs on the latest state:
// what SQL Server's READ COMMITTED gives. Only a wait past the time-out answers 1222.
//
// Parameters: "Database" the file; "Create" "1" makes a missing file (otherwise opening a missing
// file fails). Other parameters (HostName, User_Name, Password) are accepted and not used.
#pragma once

#include "platform/db/DbBackend.h"
#include "platform/db/sqlite/SqliteColumns.h"

#include <map>
#include <string>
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
    // resets it. A batch of several steps runs through Execute each time.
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
    int LastError() const { return FLastError; }
    sqlite3* Handle() const { return FDb; }

private:
    struct TBatch;
    class TCursor;
    class TPrepared;
    // The translation of a text, told the columns of the database's tables (see TTsqlTableColumns).
    TTsqlPlan Translate(StringView Sql);
    // The translation of a text with that many parameter values; the session's cursors settled.
    TTsqlPlan Plan(StringView Sql, size_t ParamCount);
    void RunSteps(const std::vector<TTsqlStep>& Steps, TBatch& Batch);
    void RunStep(const TTsqlStep& Step, TBatch& Batch);
    // Runs one SQLite statement; the rows go to Into when given.
    void RunSql(const String& Sql, TBatch& Batch, TDbResultSet* Into, bool CountChanges);
    // Prepares one SQLite statement into St (which the caller frees) and binds its parameters.
    void PrepareSql(const String& Sql, TBatch& Batch, sqlite3_stmt*& St);
    void CompileSql(const String& Sql, sqlite3_stmt*& St);
    void BindParams(sqlite3_stmt* St, TBatch& Batch);
    void RunPrepared(sqlite3_stmt* St, TBatch& Batch, TDbResultSet* Into, bool CountChanges);
    // Reads the rows left of every open cursor into memory and closes their statements.
    void SettleCursors();
    Variant FirstValue(const String& Sql, TBatch& Batch, std::vector<Variant>* Row = nullptr);
    void Exec(const char* Sql);
    // Inside a transaction: takes the database's write lock for a statement WITH (UPDLOCK).
    void LockForUpdate(const std::vector<String>& Tables);
    // The first step of St. A write of a transaction that has only read and found the write lock
    // taken, or the database changed since its reads, begins the transaction again holding the lock
    // and steps once more; where that cannot be done the conflict raises 1205.
    int FirstStep(sqlite3_stmt* St);
    // Whether a transaction that found the write lock taken can begin again: it has written nothing
    // and no other statement of the session is open.
    bool CanBeginAgain(sqlite3_stmt* St) const;
    // Ends the transaction that has written nothing and begins it again holding the write lock, its
    // savepoints made anew; a time-out leaves it begun again without the lock and raises 1222.
    void BeginAgainForWrite();
    void SetLockTimeout(int Ms);
    void RegisterFunctions();
    void RequireOpen() const;
    [[noreturn]] void Fail(int Rc) const;

    sqlite3* FDb = nullptr;
    int64_t FSpid = 0;
    int FTranCount = 0;
    int FLockTimeout = -1;
    int64_t FLastRowCount = 0;
    int FLastError = 0;
    bool FNoCount = false;
    bool FWal = false;  // the database keeps a write-ahead log
    String FLastStatement;
    std::vector<TCursor*> FCursors;  // open statements of cursors, not owned
    TSqliteTableColumns FTableColumns;  // the columns of the tables the translator asks for
    std::vector<std::string> FSavepoints;  // of the transaction, oldest first, quoted for SQLite
    std::vector<TPrepared*> FPrepared;  // prepared statements, not owned
};

// Frees the table of open sessions when none is open (the module's unload).
void ReleaseSqliteSessionTable();
