// The plain query, the stored procedure bound to a pooled session and the thread that runs a
// procedure while its lock is traced (DataComponentsProc.cpp).
#pragma once

#include "database/BaseX.h"
#include "platform/db/SqlStoredProc.h"

#include <thread>

class TDbProcess;

// A plain query for hand-written SQL on a pooled session. A failed open or close that is no lock
// time-out reconnects the session (the shared read-only session excepted) and the error passes on;
// nothing is retried. When the session had a transaction open, the reconnect ended it on the server,
// so the caller gets EBrokenConnectionException carrying the original message instead, and never
// carries on in autocommit unaware.
class TExtSQLQuery : public TBaseQuery {
    VELMORA_CLASS(TExtSQLQuery, TBaseQuery)
public:
    explicit TExtSQLQuery(TComponent* AOwner, TXState* AState = nullptr) : TBaseQuery(AOwner, AState) {}

    void SetActive(bool Value) override;
};

class TESPThread;

// A stored procedure bound to a pooled session (not owned; a freed session leaves it without one).
// ExecProc closes an open trace, logs the input values when tracing (password parameters masked),
// runs the procedure and recovers once from a dead session: outside a transaction it reconnects and
// runs again, inside one it reconnects and raises the broken-connection error. Every failure, also
// without a session, reaches the caller as the general exception "<class>.ExecProc Exception: ..."
// with the session's last statement appended.
class TExtStoredProc : public TSQLStoredProc, public IState {
    VELMORA_CLASS(TExtStoredProc, TSQLStoredProc)
public:
    // On the default session, schema "dbo", no trace, reconnect enabled.
    explicit TExtStoredProc(TComponent* AOwner);
    // As above, then on AState when given, with the procedure's name and prepared when asked.
    TExtStoredProc(TComponent* AOwner, const String& AProcedureName, TXState* AState, bool Prepare);
    ~TExtStoredProc() override;

    TXState* GetState() const override { return FState; }
    // None clears the session and the connection. Otherwise the procedure takes the session's
    // connection (a dead session is reconnected first when reconnecting is enabled; any other
    // failure to take it is dropped), the metadata flag follows the session's Writeable, and a
    // prepared procedure is prepared again.
    void SetState(TXState* Value) override;

    int ExecProc() override;
    // With tracing on: the error status of the procedure's session (LockRequestTimeOut forces 1222);
    // for 1222 the procedure runs on a TESPThread while the trace, on the default session, looks for
    // the process that blocks it. 0 without tracing or while the trace is open. AExtStoredProc is not used.
    int TraceProcessInfo(TExtStoredProc* AExtStoredProc, bool LockRequestTimeOut);

    TDbProcess* GetTrace() const { return FTrace; }
    bool GetTraceEnabled() const { return FTraceEnabled; }
    void SetTraceEnabled(bool Value) { FTraceEnabled = Value; }
    bool GetReconnectEnabled() const { return FReconnectEnabled; }
    void SetReconnectEnabled(bool Value) { FReconnectEnabled = Value; }
    // When the last call started and ended.
    TDateTime GetExecuteStart() const { return FExecuteStart; }
    TDateTime GetExecuteEnd() const { return FExecuteEnd; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // What a failed call leaves for its message: the session's last statement, read at once (any
    // later statement on the session, a test that it is alive among them, would take its place).
    // A session that could not tell its process id then (its connection gone) names no statement.
    struct TFailedCall {
        String LastSQL;
        bool SPIDUnread = false;
    };

    // The procedure's own run with the recovery from a dead session.
    int ExecuteWithRecovery(TFailedCall& AFailed);
    // One run; a failure notes the session's last statement before it passes on.
    int ExecuteNoting(TFailedCall& AFailed);
    // One debug entry per traced parameter (inputs or outputs).
    void TraceParams(bool Outputs);
    // The last statement of the session, for the failure message.
    void NoteLastSQL(TFailedCall& AFailed);

    TDateTime FExecuteStart = 0;
    TDateTime FExecuteEnd = 0;
    TDbProcess* FTrace = nullptr;  // owned as a component of this procedure
    bool FTraceEnabled = false;
    TXState* FState = nullptr;  // not owned
    bool FReconnectEnabled = true;
    // Set while TraceProcessInfo runs this procedure on a TESPThread: the trace is in use by the
    // diagnostics then, so that run leaves it alone.
    bool FTracing = false;
};

// Runs one stored procedure's ExecProc on a thread of its own, dropping any exception; started by
// its constructor, waited for by WaitFor and by its destructor.
class TESPThread : public TObject {
    VELMORA_CLASS(TESPThread, TObject)
public:
    TESPThread(TExtStoredProc* AExtStoredProc, bool ADirect);
    ~TESPThread() override;
    TESPThread(const TESPThread&) = delete;
    TESPThread& operator=(const TESPThread&) = delete;

    void WaitFor();
    TExtStoredProc* GetExtStoredProc() const { return FExtStoredProc; }
    bool GetDirect() const { return FDirect; }

protected:
    void Execute();

private:
    TExtStoredProc* FExtStoredProc;  // not owned
    bool FDirect;                    // stored only
    std::thread FThread;
};
