// The SQL Server session: TVSQLConnection, the one session class of the pool, over the platform's
// connection component (ODBC to SQL Server, or the embedded database when the user's parameters name
// it), and TVDbxNestedTransaction, its savepoints. The unit also finds, when it starts, which SQL
// Server Native Client is installed.
#pragma once

#include "database/BaseX.h"

#include <memory>

class TVDbxNestedTransaction;

class TVSQLConnection : public TXState {
    VELMORA_CLASS(TVSQLConnection, TXState)
public:
    explicit TVSQLConnection(TComponent* AOwner);
    ~TVSQLConnection() override;

    bool GetConnected() override;
    // False also forgets the session number.
    void SetConnected(bool Value) override;
    // The connection's parameters as one text, ";" between them.
    String GetConnectString() override;
    void SetConnectString(const String& Value) override;
    TStringList& GetParams() override;
    void SetParams(const TStringList& Value) override;
    // Asked once per connection.
    int GetSPID() override;
    TSQLConnection* GetSQLConnection() override { return FSQLConnection; }
    TNestedTransaction* GetNestedTran() override;

    void BeginTrans() override;
    void Cancel() override;
    void Commit() override;
    void Reconnect() override;
    void RollBack() override;
    // Copies the parameters (values without "[" and "]") and names the connection. The lock time-out
    // is kept in LockTimeOut; the server gets it from SetExplicitDefaults.
    void SetupConnection(const String& AConnectionName, const TStrings& Params, bool ReadOnly,
                         uint16_t ALockTimeOut) override;
    void SetExplicitDefaults() override;
    int Execute(const String& SQL) override;
    TDateTime GetServerDateTime() override;
    bool InTransaction() override;
    int TransactionCount() override;

private:
    // Forgets the transaction and its savepoints (the connection has gone or was reopened).
    void ForgetTransaction();

    int FSPID = 0;                                               // 0: not known yet
    TSQLConnection* FSQLConnection;                              // owned as a component of this session
    bool FTransaction = false;                                   // a transaction begun by BeginTrans is open
    std::unique_ptr<TVDbxNestedTransaction> FNestedTransaction;  // made on first use
};

class TVDbxNestedTransaction : public TNestedTransaction {
    VELMORA_CLASS(TVDbxNestedTransaction, TNestedTransaction)
public:
    explicit TVDbxNestedTransaction(TDbState* AState) : FState(AState) {}

    // A savepoint "Level" + depth (Level0 first); requires State.InTransaction.
    void BeginTran() override;
    // Forgets the innermost savepoint (no statement).
    void Commit() override;
    // Rolls back to the innermost savepoint and forgets it (also when that fails).
    void Rollback() override;

    TDbState* GetState() const { return FState; }

private:
    TDbState* FState;  // the session that owns this list
};

// The SQL Server Native Client library ("sqlncli11.dll") that the registry names when a session first
// asks after the unit's start-up; empty when none, and before start-up or after shut-down.
String ClientLibrary();
// The client library in the registry: the first "Native Client N.0" key, N from 10 to 20; empty when none.
String FindClientLibrary();
// The ODBC driver name of the client library found ("SQL Server Native Client 11.0"), empty when none.
String ClientDriverName();

namespace DbAdaptDBX {
struct TUnitController {
    // Lets the sessions find the client library (on first use).
    static void Initialization();
    // Clears it.
    static void Finalization();
};
}  // namespace DbAdaptDBX
