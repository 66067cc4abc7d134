// The named-session facade and the base query (see BaseX.h).
#include "database/BaseX.h"

#include "database/PoolableState.h"
#include "foundation/FileLogEntries.h"
#include "foundation/Poolable.h"
#include "foundation/SystemTL.h"
#include "platform/db/SqlConnection.h"

#include <exception>
#include <utility>

namespace {

// Null passes through as null, while a session of any other class raises here instead of
// travelling on under a type it does not have.
TXState* AsXState(TDbState* State) {
    if (!State) return nullptr;
    auto* x = dynamic_cast<TXState*>(State);
    if (!x) throw EVelmoraException(u"TXState", u"Get", u"The session " + State->ClassName() + u" is no TXState.");
    return x;
}

}  // namespace

// ---- TXState -------------------------------------------------------------------------------------

TXState* TXState::Get(const String& AStateName, TXState* AState, bool AStartTransaction, bool Reserved) {
    // With a session given, the pool is not asked, and AStateName and Reserved have no effect.
    TXState* state = AState;
    if (!state) {
        TStateCollection* pool = GetStateCollection();
        if (!pool) throw EVelmoraException(u"TXState", u"Get", u"The session pool has been shut down.");
        state = AsXState(pool->Get(AStateName, Reserved, daptDbx));
    }
    // Without AStartTransaction, a transaction already open on the session is neither looked for
    // nor ended.
    if (!AStartTransaction) return state;
    try {
        if (state->InTransaction()) {
            // A new unit of work never inherits an earlier one's changes.
            if (TLogger* logger = GetFileLogger()) {
                const TPoolMeta* meta = state->GetPoolStateItem() ? state->GetPoolStateItem()->GetPoolMeta() : nullptr;
                LogParams(logger, letError, u"TXState.Get State.InTransaction discovered, should not be possible!",
                          u"StateNameOld, StateNameNew",
                          {TVarRec(meta ? meta->GetInstanceNameOld() : String()),
                           TVarRec(meta ? meta->GetInstanceName() : String())});
            }
            state->RollBack();
        }
        state->BeginTrans();
    } catch (...) {
        // The caller never gets the session it would hand back, so a session taken from the pool here
        // goes back at once; a reserved one would otherwise stay taken for the rest of the process.
        if (!AState)
            if (TStateCollection* pool = GetStateCollection()) {
                // A refusal of the hand-back is swallowed, so the rethrow below still carries the
                // failure of the rollback or begin.
                try {
                    pool->Return(state);
                } catch (...) {
                }
            }
        throw;
    }
    return state;
}

void TXState::Drop(TXState* AState, bool ACommit, bool AKeepConnection) {
    // The default session is recognised by its title and is shared, so no caller may end a
    // transaction on it or hand it back.
    if (!AState || AState->GetTitle() == DefaultStateName) return;
    std::exception_ptr failure;
    // A failure in here is held in `failure` and thrown again only after the hand-back; otherwise
    // a failed commit would leave the session taken.
    try {
        if (AState->InTransaction()) {
            if (ACommit) {
                // A commit on a dead connection must raise, or the caller would take the work as
                // stored. A rollback on one is just skipped.
                if (!AState->IsAlive())
                    throw EBrokenConnectionException(u"TXState", u"Drop", u"Broken connection (Commit failed)");
                AState->Commit();
            } else if (AState->IsAlive()) {
                AState->RollBack();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The session goes back whatever happened; a refusal of the hand-back is what the caller sees.
    if (!AKeepConnection)
        if (TStateCollection* pool = GetStateCollection()) pool->Return(AState);
    if (failure) std::rethrow_exception(failure);
}

TXState* TXState::GetDefaultState() {
    TStateCollection* pool = GetStateCollection();
    if (!pool) throw EVelmoraException(u"TXState", u"GetDefaultState", u"The session pool has been shut down.");
    return AsXState(pool->Get(daptDbx));
}

// Unlike Get, this does not look for a transaction that is already open.
void TXState::StartTransaction(const String&) {
    if (!IsAlive()) Reconnect();
    BeginTrans();
}

// ---- TStateScope ---------------------------------------------------------------------------------

TStateScope::TStateScope(const String& AStateName, TStateScopeOptions AOptions)
    : TStateScope(nullptr, AStateName, AOptions) {}

// FTaken is settled from the parameter before any session is taken. For a lent session AOptions
// and AStateName are ignored. If Get raises, the destructor does not run, and Get has by then
// given back a session whose begin failed.
TStateScope::TStateScope(TXState* AState, const String& AStateName, TStateScopeOptions AOptions)
    : FState(AState), FTaken(!AState) {
    if (FTaken)
        FState =
            TXState::Get(AStateName, nullptr, AOptions.Contains(ssoStartTransaction), AOptions.Contains(ssoReserved));
}

TStateScope::~TStateScope() {
    try {
        HandBack();
    } catch (...) {
        // The work's own failure, if any, is what the caller sees; a session the pool refused to
        // take back stays taken, as after Drop.
    }
}

void TStateScope::Commit() { Drop(true); }

void TStateScope::HandBack() { Drop(false); }

void TStateScope::Drop(bool ACommit) {
    // FState is cleared before the session is dropped, so the destructor finds nothing left to do
    // after Commit or HandBack, even when these raised. A lent session is forgotten in the same
    // way, but its transaction stays as it was.
    TXState* state = std::exchange(FState, nullptr);
    if (state && FTaken) TXState::Drop(state, ACommit, false);
}

// ---- TBaseQuery ----------------------------------------------------------------------------------

TBaseQuery::TBaseQuery(TComponent* AOwner, TXState* AState) : TSQLQuery(AOwner) {
    // The qualified call names this class's writer; a subclass part does not exist yet while this
    // constructor runs.
    if (AState) TBaseQuery::SetState(AState);
    if (!FState) TBaseQuery::SetState(TXState::GetDefaultState());
    FActive = false;
}

TBaseQuery::~TBaseQuery() {
    FActive = false;
    // The session can outlive the query, so it must not keep a notification entry for a destroyed
    // object.
    if (FState) FState->RemoveFreeNotification(this);
}

void TBaseQuery::SetProviderReadOnly(bool Value) {
    // The hook runs only on a change. During this class's constructor it reaches the empty version
    // here and not a subclass's, so a provider made later has to take its first value from
    // GetProviderReadOnly.
    if (FProviderReadOnly == Value) return;
    FProviderReadOnly = Value;
    ProviderReadOnlyChanged();
}

void TBaseQuery::FollowWriteable(bool Writeable) {
    // A writeable session reads field information and lets the provider write.
    SetNoMetadata(!Writeable);
    SetProviderReadOnly(!Writeable);
}

void TBaseQuery::SetState(TXState* Value) {
    // Clearing the session leaves the platform connection, the metadata flag and the provider
    // option as they are.
    if (!Value) {
        if (FState) FState->RemoveFreeNotification(this);
        FState = nullptr;
        return;
    }
    TSQLConnection* connection = Value->GetSQLConnection();
    bool unprepared = false;
    // A prepared statement belongs to its connection, so it is released before the switch and
    // prepared again on the new one below.
    if (GetPrepared() && connection != GetSQLConnection()) {
        Unprepare();
        unprepared = true;
    }
    if (connection != GetSQLConnection()) {
        try {
            // The qualified call bypasses the override below, which would follow the old session's
            // Writeable or, with no session yet, ask the pool for the default one.
            TSQLQuery::SetSQLConnection(connection);
        } catch (const Exception&) {
            // Only a session that no longer answers gets a reconnect and one more try. The
            // connection is then read from Value again, in case Reconnect replaced it.
            if (Value->IsAlive()) throw;
            Value->Reconnect();
            TSQLQuery::SetSQLConnection(Value->GetSQLConnection());
        }
    }
    // FState changes only after the connection was accepted, so a failed switch keeps the old
    // session. Setting the same session again does not register a second notification.
    if (FState != Value) {
        if (FState) FState->RemoveFreeNotification(this);
        FState = Value;
        FState->FreeNotification(this);
    }
    if (unprepared) Prepare();
    // This also runs for an unchanged session, so setting it again picks up a changed Writeable.
    FollowWriteable(FState->GetWriteable());
}

void TBaseQuery::SetSQLConnection(TSQLConnection* Value) {
    TSQLQuery::SetSQLConnection(Value);
    if (FState) {
        FollowWriteable(FState->GetWriteable());
        return;
    }
    // A null connection skips the pool lookup, and both options then end up false.
    const bool isDefault = Value && Value == TXState::GetDefaultState()->GetSQLConnection();
    SetNoMetadata(isDefault);
    SetProviderReadOnly(isDefault);
}

void TBaseQuery::Notification(TComponent* AComponent, TOperation Operation) {
    TSQLQuery::Notification(AComponent, Operation);
    // A session freed by the pool (the idle sweep, the pool's end) leaves the query without one.
    if (Operation == opRemove && AComponent == FState) FState = nullptr;
}

int TBaseQuery::ScalarOfSession(const String& SQL) {
    // Never the default session in place of a freed one.
    if (!FState) throw EDatabaseError(ClassName() + u": the query has no session.");
    // A second query keeps this one's text and open result untouched. It must share the session,
    // because the server keeps @@Identity and @@rowcount per session.
    TBaseQuery query(nullptr, FState);
    query.GetSQL().SetText(SQL);
    query.Open();
    return query.Fields(0).GetAsInteger();
}

bool TBaseQuery::GetIdentity(int& IdentityValue) {
    // IdentityValue is overwritten even when the answer is False.
    IdentityValue =
        ScalarOfSession(u"/*" + TBaseQuery::StaticClass()->ClassName() + u".GetIdentity*/ SELECT @@Identity");
    return IdentityValue > 0;
}

bool TBaseQuery::GetRowCount(int& RowCount) {
    // Each statement the session runs replaces @@rowcount, so ask directly after the statement in
    // question.
    RowCount = ScalarOfSession(u"/*" + TBaseQuery::StaticClass()->ClassName() + u".GetRowCount*/ SELECT @@rowcount");
    return true;
}

// ---- TValidateDataSet ----------------------------------------------------------------------------

namespace {
const char16_t* const kDataSetName = u"DataSetName";
const char16_t* const kRecNo = u"RecNo";
const char16_t* const kErrorCode = u"ErrorCode";
const char16_t* const kFields = u"Fields";

// A text constant of a filter expression.
String FilterText(const String& S) {
    // Quotes inside the text are doubled so that they do not end the constant: D'Or becomes
    // 'D''Or'.
    String out = u"'";
    for (Char c : S) {
        out += c;
        if (c == u'\'') out += c;
    }
    return out + u"'";
}
}  // namespace

TValidateDataSet::TValidateDataSet(TComponent* AOwner) : TClientDataSet(AOwner) {
    TFieldDefs& defs = GetFieldDefs();
    defs.Add(kDataSetName, ftString, 64, true);
    defs.Add(kRecNo, ftInteger, 0, true);
    defs.Add(kErrorCode, ftInteger, 0, true);
    defs.Add(kFields, ftString, 255, true);
    // The columns are built from the definitions above, so these must be complete before this
    // call.
    CreateDataSet();
}

void TValidateDataSet::ErrorAdd(const String& ADataSetName, int ARecordNo, int AErrorCode, const String& AFields) {
    // AFields is not part of the key: after ("Guest", 3, 7, "Name"), adding ("Guest", 3, 7,
    // "City") changes nothing and the row keeps "Name".
    if (ErrorExist(ADataSetName, ARecordNo, AErrorCode)) return;
    Append();
    FieldByName(kDataSetName).SetAsString(ADataSetName);
    FieldByName(kRecNo).SetAsInteger(ARecordNo);
    FieldByName(kErrorCode).SetAsInteger(AErrorCode);
    FieldByName(kFields).SetAsString(AFields);
    Post();
}

bool TValidateDataSet::ErrorExist(const String& ADataSetName, int ARecordNo, int AErrorCode) {
    // A hit becomes the current row, so the getters at the end of the class then read that error.
    // The empty options ask for an exact match.
    return Locate(u"DataSetName;RecNo;ErrorCode",
                  VarArrayOf({Variant(ADataSetName), Variant(ARecordNo), Variant(AErrorCode)}), TLocateOptions());
}

bool TValidateDataSet::ErrorsExist(const String& ADataSetName, int ARecordNo) {
    // Matches whatever the error code is.
    return Locate(u"DataSetName;RecNo", VarArrayOf({Variant(ADataSetName), Variant(ARecordNo)}), TLocateOptions());
}

int TValidateDataSet::ErrorDeleteAll(const String& ADataSetName, int ARecordNo) {
    // The name goes in as a text constant of the filter, its quotes doubled.
    SetFilter(u"(DataSetName=" + FilterText(ADataSetName) + u") AND (" + kRecNo + u"=" + IntToStr(ARecordNo) + u")");
    SetFiltered(true);
    struct TUnfilter {
        TValidateDataSet* D;
        ~TUnfilter() {
            try {
                // This destructor may run while another exception is unwinding, where a second one
                // would end the program.
                D->SetFiltered(false);
            } catch (...) {
            }
        }
    } unfilter{this};
    // Counted under the filter and before the loop, which empties the filtered view by deleting
    // its current row until none is left.
    const int count = GetRecordCount();
    First();
    while (!IsEmpty()) Delete();
    return count;
}

String TValidateDataSet::GetDataSetName() const { return FieldByName(kDataSetName).GetAsString(); }
int TValidateDataSet::GetRecordNo() const { return FieldByName(kRecNo).GetAsInteger(); }
int TValidateDataSet::GetErrorCode() const { return FieldByName(kErrorCode).GetAsInteger(); }
String TValidateDataSet::GetFields() const { return FieldByName(kFields).GetAsString(); }
