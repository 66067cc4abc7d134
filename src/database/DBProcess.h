// A query on SQL Server's process list for lock diagnostics: the error status of a session, the
// process that blocks a given one, and the program's connections to a database. The process list
// lives in the server's master database; the embedded database has none, and these queries fail there
// with an error that names the missing object.
#pragma once

#include "database/BaseX.h"

class TDbProcess : public TBaseQuery {
    VELMORA_CLASS(TDbProcess, TBaseQuery)
public:
    explicit TDbProcess(TComponent* AOwner, TXState* AState = nullptr) : TBaseQuery(AOwner, AState) {}

    // SELECT @@ERROR, @@SPID.
    void SelectErrorStatus();
    // The error status of AState's last statement (and its process id in SPId); 0 without a row; -1
    // (SPId -1 too) when the query cannot be opened. The query is closed afterwards.
    int GetErrorStatus(TXState* AState);
    // The process that blocks SPId.
    void SelectProcessInfo(int SPId);
    // Opens the process selection up to 10 times, 200 ms apart, until it gives a row: 10 minus the
    // opens made (9 at the first), 0 when none gave a row. The query stays open on its last result.
    int TraceProcessInfo(int SPId);
    // The processes of the suite's programs on the database ADatabaseName.
    void SelectVelmoraConnections(const String& ADatabaseName);
    // Every process on the database ADatabaseName but this query's own session.
    void SelectAllConnections(const String& ADatabaseName);

    int GetSPId() const { return FSPId; }
    TObject* GetThread() const { return FThread; }
    void SetThread(TObject* Value) { FThread = Value; }

private:
    void SetLines(std::initializer_list<String> Lines);
    void SelectConnections(const String& Operation, const String& ADatabaseName, const String& Filter);

    int FError = 0;
    int FSPId = 0;
    TObject* FThread = nullptr;  // the thread of a stored-procedure trace; not owned
};
