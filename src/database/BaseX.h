// The face of the database layer for every caller. TXState is the type under which code handles a
// pooled session; its class operations take a session from the pool, begin its transaction and hand
// it back (every Get is paired with a Drop). TStateScope holds such a session for one unit of work
// and makes that pairing its own: it takes the session and hands it back, committing only when told.
// TBaseQuery is the SQL query bound to such a session,
// base of the extended query and the process query. TValidateDataSet is the in-memory list of
// validation errors of master-data editing.
#pragma once

#include "database/DBState.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/EnumSet.h"

class TDataSetProvider;

// The pooled session as callers see it. Every session the pool makes is a TXState (the SQL Server
// session class derives from it); the class adds no state.
class TXState : public TDbState {
    VELMORA_CLASS(TXState, TDbState)
public:
    using TDbState::TDbState;

    // Without AState, the pool's session AStateName (reserved or not); with it, that session. With
    // AStartTransaction, a transaction found open is logged (when a logger is set) and rolled back, and
    // a new one begun. Pool refusals reach the caller unchanged.
    static TXState* Get(const String& AStateName, TXState* AState = nullptr, bool AStartTransaction = false,
                        bool Reserved = false);
    // Ends the session's transaction (commit with ACommit, else roll back) and, unless
    // AKeepConnection, hands the session back to the pool, also when the commit failed. Nothing for
    // no session or the shared default session.
    static void Drop(TXState* AState, bool ACommit, bool AKeepConnection = false);
    // The pool's shared read-only session. Raises once the pool has been shut down.
    static TXState* GetDefaultState();

    // Reconnects a session that no longer answers, then begins its transaction. The name is not used.
    void StartTransaction(const String& AStateName);

    int SPID() { return GetSPID(); }
    TSQLConnection* SQLConnection() { return GetSQLConnection(); }
};

// How a unit of work takes its session from the pool: ssoStartTransaction begins a transaction (one
// found open is rolled back first, as TXState::Get does), ssoReserved takes the session reserved for
// the name instead of one of the shared range.
enum TStateScopeOption { ssoStartTransaction, ssoReserved };
using TStateScopeOptions = TEnumSet<TStateScopeOption, ssoReserved>;

// A session held for one unit of work. The constructor takes the pool's session of the name
// (TXState::Get); the destructor hands it back, rolling back what was not committed (TXState::Drop).
// Commit() commits and hands back; HandBack() hands back without commit. Both pass a failure of the
// commit, rollback or hand-back on, after the session has gone back as Drop hands it back. The
// destructor never throws: a rollback or hand-back that fails there is dropped, so a failure that
// ends the work is what the caller sees; where such a failure must reach the caller, end with HandBack().
// Given a session of the caller's, the scope only lends it to the work: it begins, commits and hands
// back nothing.
class TStateScope {
public:
    TStateScope(const String& AStateName, TStateScopeOptions AOptions);
    // AState when given, else the pool's session AStateName as above.
    TStateScope(TXState* AState, const String& AStateName, TStateScopeOptions AOptions);
    ~TStateScope();
    TStateScope(const TStateScope&) = delete;
    TStateScope& operator=(const TStateScope&) = delete;

    // The session; none once it has been handed back.
    TXState* State() const { return FState; }
    void Commit();
    void HandBack();

private:
    void Drop(bool ACommit);

    TXState* FState = nullptr;  // not owned: the pool's
    bool FTaken = false;        // taken from the pool by this scope, not lent by the caller
};

// {793FA6D4-552A-4CD5-ADE2-B32DFD8BB7EB}
inline constexpr const char16_t* IID_IState = u"{793FA6D4-552A-4CD5-ADE2-B32DFD8BB7EB}";

class IState {
public:
    virtual TXState* GetState() const = 0;
    virtual void SetState(TXState* Value) = 0;

protected:
    ~IState() = default;
};

class TBaseQuery : public TSQLQuery, public IState {
    VELMORA_CLASS(TBaseQuery, TSQLQuery)
public:
    // Binds AState when given, else (when no session is set yet) the pool's default session.
    explicit TBaseQuery(TComponent* AOwner, TXState* AState = nullptr);
    ~TBaseQuery() override;

    // The session; none once the session has been freed (the query follows its free notification).
    TXState* GetState() const override { return FState; }
    void SetState(TXState* Value) override;
    // A direct assignment of the platform connection; the metadata flag and the provider's read-only
    // option follow the session's Writeable (without a session: off for the default session's connection).
    void SetSQLConnection(TSQLConnection* Value) override;

    bool GetActiveExt() const { return FActive; }
    void SetActiveExt(bool Value) { FActive = Value; }

    // The data-set provider made by subclasses (a component owned by this query); none here.
    TDataSetProvider* GetProvider() const { return FProvider; }
    // Whether the provider may write (it follows the session's Writeable).
    bool GetProviderReadOnly() const { return FProviderReadOnly; }

    // SELECT @@Identity on a second query of the same session; true when above 0.
    bool GetIdentity(int& IdentityValue);
    // SELECT @@rowcount on a second query of the same session; always true.
    bool GetRowCount(int& RowCount);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Called when the provider's read-only option changes; the subclass that made the provider applies it.
    virtual void ProviderReadOnlyChanged() {}
    void SetProviderReadOnly(bool Value);

    TDataSetProvider* FProvider = nullptr;  // owned as a component of this query
    TXState* FState = nullptr;              // not owned
    bool FActive = false;

private:
    void FollowWriteable(bool Writeable);
    int ScalarOfSession(const String& SQL);
    bool FProviderReadOnly = false;
};

// The validation errors of master-data editing: rows of (DataSetName, RecNo, ErrorCode, Fields) in
// a client data set of its own, made and opened by the constructor.
class TValidateDataSet : public TClientDataSet {
    VELMORA_CLASS(TValidateDataSet, TClientDataSet)
public:
    explicit TValidateDataSet(TComponent* AOwner);

    // Appends a row unless one with the same name, record and code exists.
    void ErrorAdd(const String& ADataSetName, int ARecordNo, int AErrorCode, const String& AFields);
    bool ErrorExist(const String& ADataSetName, int ARecordNo, int AErrorCode);
    bool ErrorsExist(const String& ADataSetName, int ARecordNo);
    // Deletes the rows of that name and record; answers how many there were. The table is left
    // unfiltered, also on failure.
    int ErrorDeleteAll(const String& ADataSetName, int ARecordNo);

    // The current row's values.
    String GetDataSetName() const;
    int GetRecordNo() const;
    int GetErrorCode() const;
    String GetFields() const;
};
