// The extended query's life cycle, opening with its recovery, and the execution of the statements
// it builds (see DataComponentsQuery.h).
#include "database/DataComponents.h"

#include "database/PoolableState.h"
#include "foundation/SystemTL.h"
#include "platform/db/Provider.h"
#include "platform/db/ServerErrors.h"
#include "platform/os/Com.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Guid.h"
#include "platform/rtl/StartupCode.h"

#include <optional>

namespace {

// What an open's failure was, from the server's wording of it.
enum TFailure : int {
    // The numbers are visible outside: Recover prints the failure as "code=" in the exception it
    // raises after a failed retry.
    fLockTimeOut = ServerError::LockTimeOut,
    fDeadlock = ServerError::Deadlock,
    fNetwork = 1200,
    fLogin = 1201,
    fSessionDead = -1,
    fOther = 0,
};

// Goes by the server's English wording, letter case included. A known text wins over the state of
// the session, so a lock time-out is reported as one even if the session has since died.
TFailure FailureOf(const String& Message, TXState* State) {
    const auto holds = [&Message](const char16_t* Text) { return Message.find(Text) != String::npos; };
    if (holds(u"Lock request time out")) return fLockTimeOut;
    if (holds(u"deadlock was detected")) return fDeadlock;
    if (holds(u"General network error") || holds(u"SQL Server does not exist or access denied") ||
        holds(u"Connection failure"))
        return fNetwork;
    if (holds(u"Login failed for user")) return fLogin;
    // Reached when no known text matched: an unfamiliar message from a dead session still counts
    // as a lost connection. Without a state the failure is fOther, which is not recovered.
    if (State && !State->IsAlive()) return fSessionDead;
    return fOther;
}

bool ComStarted = false;

}  // namespace

// TBaseQuery is constructed before TExtQuerySQL, so the reference handed to the SQL part already
// names a constructed query.
TExtQuery::TExtQuery(TComponent* AOwner, TXState* AState, TClass AClass)
    : TBaseQuery(AOwner, AState), TExtQuerySQL(static_cast<TSQLQuery&>(*this)),
      FClientObserver(std::make_unique<TzqObserver>()) {
    NameAfter(AClass);
    FClientObserver->SetOnUpdate(
        [this](TzqObserver* Sender, int32_t Msg, TObject* Data) { ClientUpdate(Sender, Msg, Data); });
}

TExtQuery::~TExtQuery() {
    // The client goes first, while the query it calls back is whole.
    if (FClient) {
        // Deleting an open client closes it, and these callbacks would then run against a query
        // that is being destroyed; they are dropped first and the observer is detached.
        FClient->OnClientActive = nullptr;
        FClient->OnNewRecord = nullptr;
        FClientObserver->SetSubject(nullptr);
        delete FClient;
        FClient = nullptr;
    }
}

void TExtQuery::ClientUpdate(TzqObserver*, int32_t, TObject*) {}

void TExtQuery::DoAfterClientCreated(TDataSet*) {
    if (AfterClientCreated) AfterClientCreated(this);
}

void TExtQuery::MakeProvider() {
    auto* provider = new TDataSetProvider(this);
    TGUID guid;
    // The name comes from the first part of a fresh GUID, so providers of several queries do not
    // clash; if no GUID can be made, the query's own name serves.
    provider->SetName(CreateGUID(guid) ? u"Provider" + IntToStr(static_cast<int64_t>(guid.D1))
                                       : GetName() + u"Provider");
    provider->SetDataSet(this);
    TProviderOptions options = provider->GetOptions() + TProviderOptions{poFetchDetailsOnDemand, poAutoRefresh,
                                                                         poPropogateChanges, poRetainServerOrder};
    if (GetProviderReadOnly()) options = options + TProviderOptions{poReadOnly};
    provider->SetOptions(options);
    // Updates find their row by key columns alone, so a change that someone else made to another
    // column in the meantime does not stop the write.
    provider->SetUpdateMode(upWhereKeyOnly);
    provider->OnGetTableName = [this](TObject*, TDataSet* DataSet, String& TableName) {
        // The data set passed in may be another query than this one, so its own table is preferred
        // and this query's table is the fallback. With neither, TableName keeps what the caller
        // put in.
        auto* query = dynamic_cast<TExtQuery*>(DataSet);
        if (query && query->GetTableDef()) TableName = query->GetTableDef()->GetTableName();
        else if (GetTableDef()) TableName = GetTableDef()->GetTableName();
    };
    // Constructed with this query as owner, which frees it; the destructor therefore does not
    // delete it.
    FProvider = provider;
}

void TExtQuery::ProviderReadOnlyChanged() {
    // Nothing to do before the provider exists: MakeProvider reads the setting itself.
    if (!FProvider) return;
    TProviderOptions options = FProvider->GetOptions();
    options = GetProviderReadOnly() ? options + TProviderOptions{poReadOnly} : options - TProviderOptions{poReadOnly};
    FProvider->SetOptions(options);
}

TBasicClient* TExtQuery::GetClient() {
    if (FClient) return FClient;
    if (!FProvider) MakeProvider();
    FClient = new TBasicClient(this);
    FClient->SetProviderName(FProvider->GetName());
    FClient->SetProvider(FProvider);
    SetAutoSync(true);
    if (const TTableDef* def = GetTableDef()) {
        for (int i = 0; i < def->Count(); ++i) {
            // The first auto-increment column is used and the search ends there. A table without
            // one gets no new-record hook on the client.
            if (def->Items(i)->DataType != ftAutoInc) continue;
            FAutoIncField = def->Items(i)->FieldName;
            FClient->OnNewRecord = [this](TDataSet*) { ClientNewRecord(); };
            break;
        }
    }
    // FClient is already set, so a handler that calls GetClient gets this same client. The
    // observer and the activity hook are attached afterwards.
    DoAfterClientCreated(FClient);
    FClient->GetEventSubject()->Attach(FClientObserver.get());
    // From here on the client drives the active flag: opening or closing it is passed to
    // SetActiveExt, which SetActive then no longer calls itself.
    FClient->OnClientActive = [this](TObject*) { SetActiveExt(FClient->GetActive()); };
    return FClient;
}

void TExtQuery::ClientNewRecord() {
    // The caller's handler runs first, so the number given below replaces one that the handler may
    // have put into the auto-increment column.
    if (OnNewRecord) OnNewRecord(this);
    // Rows not yet sent count down from -1, so they never meet an identity the server gave.
    if (TField* id = FClient->FindField(FAutoIncField)) id->SetAsInteger(FNextId--);
}

TDataSet* TExtQuery::GetDataSet() {
    if (FClient && FClient->GetActive()) return FClient;
    return this;
}

// Counts the client's unsent changes; without a client the answer is false, even while the query
// itself is being edited.
bool TExtQuery::GetModified() { return FClient && FClient->UpdatesPending(); }

void TExtQuery::NameAfter(TClass AClass) {
    String base = AClass->ClassName();
    // TUserQuery becomes UserQuery; if that is taken, UserQuery1 and UserQuery2 are tried in turn.
    // A class called just "T" ends up as Dummy.
    if (!base.empty() && base[0] == u'T') base.erase(0, 1);
    if (base.empty()) base = u"Dummy";
    const auto taken = [this](const String& Name) {
        // The walk starts at the query itself and climbs through its owners, so the name is free
        // at each level and not just beside its siblings.
        for (const TComponent* c = this; c != nullptr; c = c->GetOwner())
            if (c->FindComponent(Name)) return true;
        return false;
    };
    String name = base;
    for (int i = 1; taken(name); ++i) name = Format(u"%s%d", {base, i});
    SetName(name);
}

void TExtQuery::SetActive(bool Value) {
    if (!FClient) SetActiveExt(Value);
    // The statement is built on the way from closed to open; setting an open query active again
    // leaves its text and fields alone.
    if (Value && !GetActive()) {
        if (!FFieldsAdded) AddFields();
        CreateSQL();
        CreateCustomFields(false);
    }
    try {
        TBaseQuery::SetActive(Value);
    } catch (const Exception& E) {
        bool handled = false;
        try {
            handled = Recover(Value, E);
        } catch (...) {
            // Recover can throw with the query open, and an open query needs its provider flags
            // whichever way this method is left.
            if (GetActive()) SetProviderFlags();
            throw;
        }
        if (!handled) {
            if (GetActive()) SetProviderFlags();
            // Rethrows the original failure, because Recover declined to handle it.
            throw;
        }
    }
    if (GetActive()) SetProviderFlags();
}

// Answers true when a retry brought the query to Value and false when nothing was tried, in which
// case SetActive rethrows the first error. A failed retry or a lost transaction raises an
// exception of its own. Deadlocks and refused logins are not retried.
bool TExtQuery::Recover(bool Value, const Exception& E) {
    TXState* state = GetState();
    const TFailure failure = FailureOf(E.Message(), state);
    if (!state || (failure != fNetwork && failure != fSessionDead && failure != fLockTimeOut)) return false;
    bool transactionLost = false;
    try {
        if (failure == fLockTimeOut) {
            if (!GetTableHintSet().Contains(sthRowLock)) return false;
            // The hint stays off after a successful retry, which is how Open(AHintSet) can tell
            // its caller that the row lock was given up. The statement is rebuilt because the
            // hints are part of its text.
            SetTableHintSet(GetTableHintSet() - TSQLTableHintSet{sthRowLock});
            CreateSQL();
            TBaseQuery::SetActive(Value);
            return true;
        }
        if (!FReconnectEnabled) return false;
        // A session that dies inside a transaction loses the transaction's work: reconnecting must
        // not let the caller carry on in autocommit as if it were still there.
        try {
            // Has to be asked before Reconnect, since the new session knows nothing of the old
            // one's transaction.
            transactionLost = state->InTransaction();
        } catch (const Exception&) {
            transactionLost = false;
        }
        // Done even when a transaction was lost, so the caller gets the exception below together
        // with a session that works again.
        state->Reconnect();
        if (!transactionLost) {
            TBaseQuery::SetActive(Value);
            return true;
        }
    } catch (const Exception& R) {
        throw EVelmoraException(ClassName(), u"SetActive",
                                u"(After recovery attempt)\rParams: %s\rOriginal SQL Error (code=%d): %s",
                                {GetTableDef() ? GetTableDef()->GetAssignedFieldValues() : String(),
                                 static_cast<int>(failure), R.Message()});
    }
    // Stands outside the try block, so the handler above does not wrap it and callers can catch
    // EBrokenConnectionException by its type.
    throw EBrokenConnectionException(ClassName(), u"SetActive",
                                     u"Broken connection (Transaction lost, the session was reconnected)");
}

bool TExtQuery::Open(TSQLTableHintSet AHintSet) {
    SetTableHintSet(AHintSet);
    Open();
    // False means that recovery dropped the row-lock hint: the query is open, but not with the
    // locking asked for.
    return GetTableHintSet() == AHintSet;
}

int TExtQuery::ExecSQL(bool ExecDirect, bool ADoReset) {
    // The query's own writes come row after row in one shape: their statement is prepared once and
    // run again while the built text stays the same. A caller's text goes as it is.
    const TExecSQLMode mode = GetExecMode();
    SetReuseStatement(GetTableDef() && (mode == esqlInsert || mode == esqlUpdate || mode == esqlDelete));
    ExecSQLBuild();
    TXState* state = GetState();
    if (state && state->GetTitle() == DefaultStateName)
        throw Exception(ClassName() + u".ExecSQL: Do not use ReadOnly connection!");
    int64_t rows = 0;
    try {
        rows = TBaseQuery::ExecSQL(ExecDirect);
    } catch (...) {
        // A failed statement is reset too, so its values do not slip into the next one built from
        // this query.
        if (ADoReset) Reset();
        throw;
    }
    if (ADoReset) Reset();
    return static_cast<int>(rows);
}

void TExtQuery::Reset() {
    // The client closes before the query it reads from, and both must be closed before their
    // fields can be cleared.
    if (FClient) {
        FClient->Close();
        FClient->GetFields().Clear();
        FClient->GetFieldDefs().Clear();
    }
    Close();
    GetFields().Clear();
    GetFieldDefs().Clear();
    // Passing false keeps the sort numbers, so the order chosen for the query outlives the reset.
    if (GetTableDef()) GetTableDef()->ClearValues(false);
    ClearSQL(false);
}

// Replaces whatever the query had open and leaves it open on the count, so a caller that wants its
// rows back must build and open the query again.
int TExtQuery::Count() {
    Close();
    SelectCount();
    Open();
    return IsEmpty() ? 0 : Fields(0).GetAsInteger();
}

// An open client takes the new row, otherwise the open query does. On a closed query this merely
// chooses the statement kind, and nothing is written until ExecSQL.
void TExtQuery::Insert() {
    if (FClient && FClient->GetActive()) FClient->Insert();
    else if (GetActive()) TBaseQuery::Insert();
    else SetExecMode(esqlInsert);
}

void TExtQuery::Append() {
    if (FClient && FClient->GetActive()) FClient->Append();
    else if (GetActive()) TBaseQuery::Append();
    else SetExecMode(esqlInsert);
}

void TExtQuery::Edit() {
    if (FClient && FClient->GetActive()) {
        FClient->Edit();
        return;
    }
    if (GetActive()) {
        TBaseQuery::Edit();
        return;
    }
    SetExecMode(esqlUpdate);
    SQLChanged();  // a new statement: never the lines of an earlier open
    CreateSQL();
    // The values set so far served as conditions in the statement just built. They are cleared so
    // that those set next are the ones to write.
    if (GetTableDef()) GetTableDef()->ClearValues(false);
}

void TExtQuery::Delete() {
    if (FClient && FClient->GetActive()) {
        FClient->Delete();
        return;
    }
    if (GetActive()) {
        TBaseQuery::Delete();
        return;
    }
    SetExecMode(esqlDelete);
    SQLChanged();
    // The values are kept here, unlike in Edit, because a delete has conditions but nothing to
    // write.
    CreateSQL();
}

String GetLastSQL(int SPID) {
    String text;
    std::optional<TStateScope> session;
    try {
        // Uses a session of its own: DBCC INPUTBUFFER shows the last text a session sent, and
        // asking over the session in question would show this query instead.
        session.emplace(u"DataComponents.GetLastSQL", TStateScopeOptions());
        TBaseQuery q(nullptr, session->State());
        q.GetSQL().SetText(u"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (" + IntToStr(SPID) + u")");
        q.Open();
        text = q.FieldByName(u"EventInfo").GetAsString();
    } catch (const Exception&) {
        text.clear();
    }
    try {
        // Kept apart from the reading, so a failing commit does not discard the text already
        // fetched.
        if (session) session->Commit();
    } catch (const Exception&) {
    }
    return text;
}

// The number is discarded; the call is made for its effect on State. An exception leaving a
// noexcept function would end the program, hence the catch-all.
void PrepareLastSQL(TXState* State) noexcept {
    if (!State) return;
    try {
        State->SPID();
    } catch (...) {
    }
}

String LastSQLOfState(TXState* State) {
    if (!State) return String();
    int spid = 0;
    try {
        spid = State->SPID();
    } catch (const Exception&) {
        // A session that cannot tell its number yields an empty text, the same answer GetLastSQL
        // gives when its own query fails.
        return String();
    }
    return GetLastSQL(spid);
}

namespace DataComponents {

VELMORA_STARTUP_CODE void Initialization() { ComStarted = ComInitialize(); }

void Finalization() {
    // ComUninitialize must balance a successful ComInitialize and nothing else; clearing the flag
    // makes a second call harmless.
    if (ComStarted) ComUninitialize();
    ComStarted = false;
}

}  // namespace DataComponents
