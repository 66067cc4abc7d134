// The stored-procedure component in place of the platform's: a procedure by name (and schema) on
// the connection, its parameters as the server describes them (read when the name or the connection
// is set; values kept by name), each with its direction. ExecProc runs it and brings the return
// status and the output values back into the parameters; opened, it is a data set over the
// procedure's first result.
#pragma once

#include "platform/db/SqlQuery.h"

class TSQLStoredProc : public TSQLQuery {
    VELMORA_CLASS(TSQLStoredProc, TSQLQuery)
public:
    explicit TSQLStoredProc(TComponent* AOwner) : TSQLQuery(AOwner) {}

    const String& GetStoredProcName() const { return FStoredProcName; }
    // Closes and unprepares; the parameters are read again from the connection when there is one.
    void SetStoredProcName(const String& Value);
    const String& GetSchemaName() const { return FSchemaName; }
    void SetSchemaName(const String& Value);
    void SetSQLConnection(TSQLConnection* Value) override;

    // Runs the procedure; returns the rows affected.
    virtual int ExecProc();

protected:
    TDbResult RunCommand() override;
    // The procedure's first result, read whole.
    std::unique_ptr<TDbCursor> OpenCommand() override;
    bool HasCommand() const override { return !FStoredProcName.empty(); }

private:
    // The server's description of the parameters, keeping the values of the names that stay; a
    // procedure the server does not describe keeps the parameters it has.
    void ReadParams();

    String FStoredProcName;
    String FSchemaName;
    bool FParamsRead = false;
};
