// SQL Server (or any ODBC source) through ODBC: unixODBC on Linux, odbc32 on Windows.
//
// Parameters: "OdbcDriver" (the driver's name), "HostName" (Server), "Database", "User_Name" (UID),
// "Password" (PWD), "DSN"; every value is escaped, so no value can add keywords. Statement texts may
// carry ":name" markers (outside quotes, brackets and comments), sent as "?".
//
// Implemented in OdbcBackend.cpp (the session, statements and transactions) and OdbcProcedures.cpp
// (procedure calls), over the backend's shared parts in OdbcInternal.h: OdbcDiagnostics.cpp (the
// diagnostics of a handle) and OdbcValues.cpp (values bound and read).
#pragma once

#include "platform/db/DbBackend.h"

class TOdbcBackend : public TDbBackend {
public:
    TOdbcBackend();
    ~TOdbcBackend() override;
    TOdbcBackend(const TOdbcBackend&) = delete;
    TOdbcBackend& operator=(const TOdbcBackend&) = delete;

    String BackendName() const override { return u"ODBC"; }
    void Open(const TDbParams& Params) override;
    void Close() noexcept override;
    bool Connected() const override { return FDbc != nullptr; }
    bool IsAlive() override;
    TDbResult Execute(StringView Sql, const std::vector<Variant>& Params = {}) override;
    // SQLPrepare once, then for each run SQLBindParameter and SQLExecute on the same handle (one
    // round trip per row less on a server). The handle goes when the session closes; a run on the
    // reopened session prepares again.
    std::unique_ptr<TDbStatement> Prepare(StringView Sql) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() override { return FInTransaction; }
    int64_t SessionId() override;
    // The driver's description of the procedure's parameters ("@" dropped).
    std::vector<TDbProcParam> ProcedureParams(StringView Schema, StringView Name) override;
    // The call escape "{? = call [schema].[name](?, ...)}", every parameter bound in its direction
    // (the return status to the first marker); outputs are read once every result has been drained.
    TDbResult ExecuteProcedure(StringView Schema, StringView Name, std::vector<TDbProcParam>& Params) override;
    String LastStatement() const override { return FLastStatement; }

    // The ODBC connection string for a parameter list (Password shown as given; callers mask it).
    static String ConnectionString(const TDbParams& Params);
    // A text with ":name" markers turned into "?".
    static String PositionalSql(StringView Sql);

private:
    class TPrepared;
    // Runs a bound statement handle (the text directly; without one, the handle as prepared) and
    // drains every result into the answer.
    TDbResult Run(void* Statement, String* Text);
    void EndTransaction(bool Commit);
    void RequireOpen() const;

    void* FEnv = nullptr;
    void* FDbc = nullptr;
    bool FInTransaction = false;
    bool FLost = false;
    int64_t FSpid = 0;
    String FLastStatement;
    std::vector<TPrepared*> FPrepared;  // prepared statements, not owned
};
