// The session state: one database connection with its transaction, its user, its flags and its place
// in the session pool. TDbState is the abstract session the whole library programs against; the pool
// (PoolableState) makes the sessions and callers handle them as TXState (BaseX). TNestedTransaction
// is the stack of savepoint names of one session.
#pragma once

#include "database/DBIntVelmora.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <cstdint>

class TDbUser;
class TNestedTransaction;
class TPoolableItem;
class TSQLConnection;

class TDbState : public TComponent, public IDbConnection {
    VELMORA_CLASS(TDbState, TComponent)
public:
    // Sets no pool item.
    explicit TDbState(TComponent* AOwner);
    ~TDbState() override;

    // Connection.
    bool GetConnected() override = 0;
    void SetConnected(bool Value) override = 0;
    String GetConnectString() override = 0;
    void SetConnectString(const String& Value) override = 0;
    TStringList& GetParams() override = 0;
    void SetParams(const TStringList& Value) override = 0;
    // The server's number of this session.
    virtual int GetSPID() = 0;
    virtual TSQLConnection* GetSQLConnection() = 0;
    virtual void SetWriteable(bool Value);
    virtual TNestedTransaction* GetNestedTran() = 0;

    // Transactions.
    void BeginTrans() override = 0;
    void Cancel() override = 0;
    void Commit() override = 0;
    // Broadcasts msgStateReconnect with this session; subclasses reopen the connection first.
    void Reconnect() override;
    void RollBack() override = 0;

    virtual void SetupConnection(const String& AConnectionName, const TStrings& Params, bool ReadOnly,
                                 uint16_t ALockTimeOut) = 0;
    // The settings every new session gets (nothing here).
    virtual void SetExplicitDefaults();
    // Runs a text; the rows affected.
    int Execute(const String& SQL) override = 0;
    // The user's database and server (empty without a user).
    String GetDatabaseName() override;
    TDateTime GetServerDateTime() override = 0;
    String GetServerName() override;
    // The value under the section and key of the user's UserId.Sys: DefaultValue when the key is
    // missing, the empty text without a user or file.
    virtual String GetServiceParam(const String& SectionName, const String& KeyName, const String& DefaultValue);
    bool InTransaction() override = 0;
    // TransactionCount <> -1.
    virtual bool IsAlive();
    // @@trancount of the session; -1 when it cannot be asked.
    int TransactionCount() override = 0;

    uint16_t GetLockTimeOut() const { return FLockTimeOut; }
    // Stores the value and sets it on the server.
    void SetLockTimeOut(uint16_t Value);
    TPoolableItem* GetPoolStateItem() const { return FPoolStateItem; }
    void SetPoolStateItem(TPoolableItem* Value) { FPoolStateItem = Value; }
    bool GetReconnectAllowed() const { return FReconnectAllowed; }
    void SetReconnectAllowed(bool Value) { FReconnectAllowed = Value; }
    TDbUser* GetDbUser() const { return FDbUser; }
    void SetDbUser(TDbUser* Value) { FDbUser = Value; }
    bool GetWriteable() const { return FWriteable; }
    // The pool meta's instance name; empty without a pool item.
    String GetTitle() const override;
    TNestedTransaction* NestedTran() { return GetNestedTran(); }

protected:
    bool FReconnectAllowed = false;  // set only by the observers of msgStateReconnect
    bool FWriteable = false;
    TPoolableItem* FPoolStateItem = nullptr;  // the pool item that owns this session
    uint16_t FLockTimeOut = 0;                // milliseconds
    TDbUser* FDbUser = nullptr;               // not owned
};

// The savepoint names of one session, the innermost last.
class TNestedTransaction : public TStringList {
    VELMORA_CLASS(TNestedTransaction, TStringList)
public:
    virtual void BeginTran() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};
