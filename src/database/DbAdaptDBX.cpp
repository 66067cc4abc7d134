// The SQL Server session (see DbAdaptDBX.h).
#include "database/DbAdaptDBX.h"

#include "database/DataClasses.h"
#include "database/DbUser.h"
#include "foundation/FileLog.h"
#include "foundation/SystemTL.h"
#include "platform/db/SqlConnection.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

#include <atomic>

namespace {

// Runs one SQL Server session over a TSQLConnection: it finds the client driver in the registry,
// merges the connection parameters, and keeps the transaction flag, the process id and the
// savepoint names in step with the server. SetupConnection comes before connecting,
// SetExplicitDefaults after it. When starting or ending a transaction fails, IsAlive decides: on a
// live connection the error goes to the caller, on a dead one BeginTrans reconnects and tries
// again, while Commit and RollBack raise EBrokenConnectionException because the work is lost.
// TVDbxNestedTransaction adds inner levels as savepoints within the session's transaction.
const char16_t* const kClientKey = u"SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client ";

int FindClientVersion() {
    // The search goes upwards and stops at the first key, so with 10.0 and 11.0 both installed the
    // answer is 10.
    for (int n = 10; n <= 20; ++n)
        if (Registry().KeyExists(TRegRoot::LocalMachine, kClientKey + IntToStr(n) + u".0")) return n;
    return 0;
}

// Version 11 gives "sqlncli11.dll"; 0, meaning none found, gives an empty text.
String LibraryOf(int Version) { return Version ? u"sqlncli" + IntToStr(Version) + u".dll" : String(); }

[[noreturn]] void RaiseBroken(const String& ClassName, const String& Proc, const String& Text) {
    throw EBrokenConnectionException(ClassName, Proc, Text);
}

// The client library that the sessions use. The registry is read when a session first asks, not
// while the module loads: reading it is most of what the unit's start-up would cost.
struct TClient {
    int Version = 0;  // N of the client library found; 0 when none
    String Library;
};

std::atomic<bool> GStarted{false};  // between the unit's start-up and its shut-down
TLazyUnitState<TClient> GClient;

std::unique_ptr<TClient> FindClient() {
    auto c = std::make_unique<TClient>();
    c->Version = FindClientVersion();
    c->Library = LibraryOf(c->Version);
    return c;
}

// The client found, or none outside the unit's start-up and shut-down.
const TClient* Client() { return GStarted.load(std::memory_order_acquire) ? &GClient.Get(&FindClient) : nullptr; }

}  // namespace

// By value: a text kept for the empty case would be left behind when the module is unloaded.
String ClientLibrary() {
    const TClient* c = Client();
    return c ? c->Library : String();
}

// Reads the registry again on each call and does not touch GClient, so it also answers before
// start-up and after shut-down.
String FindClientLibrary() { return LibraryOf(FindClientVersion()); }

String ClientDriverName() {
    const TClient* c = Client();
    // The number is the one the registry key was found with: 11 gives "SQL Server Native Client
    // 11.0".
    return c && c->Version ? u"SQL Server Native Client " + IntToStr(c->Version) + u".0" : String();
}

namespace DbAdaptDBX {
VELMORA_STARTUP_CODE void TUnitController::Initialization() {
    // An earlier result is dropped before the flag goes up, so the first session to ask searches
    // afresh.
    GClient.Reset();
    GStarted.store(true, std::memory_order_release);
}

void TUnitController::Finalization() {
    // The flag goes down before the client is released; a later call of Client() then gets none
    // and does not start a new search.
    GStarted.store(false, std::memory_order_release);
    GClient.Reset();
}
}  // namespace DbAdaptDBX

// ---- TVSQLConnection -----------------------------------------------------------------------------

TVSQLConnection::TVSQLConnection(TComponent* AOwner) : TXState(AOwner), FSQLConnection(new TSQLConnection(this)) {
    // SQL Server through ODBC unless the parameters name another backend (SetupConnection).
    FSQLConnection->SetKeepConnection(true);
    FSQLConnection->SetDriverName(u"ODBC");
    FSQLConnection->GetParams().SetValues(u"VendorLib", ClientLibrary());
    FSQLConnection->SetLoginPrompt(false);
}

TVSQLConnection::~TVSQLConnection() {
    if (FSQLConnection->GetConnected())
        FreeingStep(u"TVSQLConnection.Destroy", [this] { FSQLConnection->CloseDataSets(); });
    // The connection (a component of this session) goes with it.
}

void TVSQLConnection::SetupConnection(const String& AConnectionName, const TStrings& Params, bool ReadOnly,
                                      uint16_t ALockTimeOut) {
    SetWriteable(!ReadOnly);
    FLockTimeOut = ALockTimeOut;
    TStringList& params = FSQLConnection->GetParams();
    // Set before the caller's parameters are merged, so an entry of the same name in Params
    // replaces it.
    params.SetValues(u"DevartSQLServer TransIsolation", u"dirtyread");
    for (int i = 0; i < Params.Count(); ++i) {
        const String name = Params.GetNames(i);
        if (name.empty()) continue;
        params.SetValues(name, StripBrackets(Params.GetValueFromIndex(i)));
    }
    // Read from the merged list, so a Backend that was already among the connection's parameters
    // counts too. A named backend replaces the ODBC driver name of the constructor; without one,
    // an OdbcDriver already given is kept, and the found client only fills the gap.
    const String backend = params.GetValues(u"Backend");
    if (!backend.empty()) FSQLConnection->SetDriverName(backend);
    else if (params.GetValues(u"OdbcDriver").empty() && !ClientDriverName().empty())
        params.SetValues(u"OdbcDriver", ClientDriverName());
    FSQLConnection->SetConnectionName(AConnectionName);
}

void TVSQLConnection::SetExplicitDefaults() {
    if (!GetConnected()) return;
    // Isolation level and lock time-out belong to the server session and end with it, which is why
    // Reconnect has to call this method again.
    Execute(u"/*" + ClassName() + u".SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
    Execute(u"/*" + ClassName() + u".SetConnectionDefaults*/SET LOCK_TIMEOUT " + u"2000");
}

bool TVSQLConnection::GetConnected() { return FSQLConnection->GetConnected(); }

void TVSQLConnection::SetConnected(bool Value) {
    if (!Value) {
        // The id and the transaction belong to the server session that is about to end. With 0
        // here, GetSPID asks the server again after the next connect.
        FSPID = 0;
        ForgetTransaction();
    }
    FSQLConnection->SetConnected(Value);
}

String TVSQLConnection::GetConnectString() {
    // The text is for showing and logging: passwords are masked. The connection itself connects with
    // its parameters (GetParams), which keep the real values.
    TStringList params;
    params.Assign(&FSQLConnection->GetParams());
    for (int i = 0; i < params.Count(); ++i) {
        const String name = params.GetNames(i);
        if (IsPasswordParameter(name)) params.SetValueFromIndex(i, PasswordMask);
    }
    params.SetDelimiter(u';');
    return params.GetDelimitedText();
}

void TVSQLConnection::SetConnectString(const String& Value) {
    // A text obtained from GetConnectString has the mask in place of passwords; given back here,
    // the mask would be stored as the password.
    TStringList& params = FSQLConnection->GetParams();
    params.SetDelimiter(u';');
    params.SetDelimitedText(Value);
}

TStringList& TVSQLConnection::GetParams() { return FSQLConnection->GetParams(); }

void TVSQLConnection::SetParams(const TStringList& Value) { FSQLConnection->GetParams().Assign(&Value); }

int TVSQLConnection::GetSPID() {
    // 0 stands for "not yet asked". If the query returns no row the field stays 0 and the next
    // call asks again.
    if (FSPID == 0) {
        TSQLQuery query(nullptr);
        query.SetSQLConnection(FSQLConnection);
        query.GetSQL().SetText(u"/*" + TSQLQuery::StaticClass()->ClassName() + u".SetSPID*/SELECT @@spid");
        query.Open();
        if (!query.Eof()) FSPID = query.Fields(0).GetAsInteger();
    }
    return FSPID;
}

TNestedTransaction* TVSQLConnection::GetNestedTran() {
    // Made on first use and then kept: ForgetTransaction empties the list and does not free it, so
    // a pointer handed out earlier stays valid while the session lives.
    if (!FNestedTransaction) FNestedTransaction = std::make_unique<TVDbxNestedTransaction>(this);
    return FNestedTransaction.get();
}

int TVSQLConnection::Execute(const String& SQL) { return static_cast<int>(FSQLConnection->ExecuteDirect(SQL)); }

TDateTime TVSQLConnection::GetServerDateTime() {
    TSQLQuery query(nullptr);
    query.SetSQLConnection(FSQLConnection);
    query.GetSQL().SetText(u"/*" + TSQLQuery::StaticClass()->ClassName() + u".GetServerDateTime*/ SELECT getdate()");
    query.Open();
    return query.Fields(0).GetAsDateTime();
}

// Both must agree: a transaction started directly on the connection, without BeginTrans, does not
// count.
bool TVSQLConnection::InTransaction() { return FTransaction && FSQLConnection->InTransaction(); }

int TVSQLConnection::TransactionCount() {
    // -1 means that the count could not be read, on a closed connection or after an error; 0 is a
    // real answer, no open transaction.
    if (!GetConnected()) return -1;
    try {
        TBaseQuery query(nullptr, this);
        query.GetSQL().SetText(u"/*" + TBaseQuery::StaticClass()->ClassName() +
                               u".TransactionCount*/SELECT @@trancount");
        query.Open();
        return query.Fields(0).GetAsInteger();
    } catch (...) {
        return -1;
    }
}

void TVSQLConnection::ForgetTransaction() {
    // Clears the session's own bookkeeping only; nothing is sent to the server.
    FTransaction = false;
    if (FNestedTransaction) FNestedTransaction->Clear();
}

void TVSQLConnection::BeginTrans() {
    // A second call inside a transaction does nothing and is not counted, so the first Commit ends
    // it. Inner levels go through GetNestedTran.
    if (FTransaction) return;
    try {
        FSQLConnection->StartTransaction();
    } catch (const Exception&) {
        // On a dead connection no work of this transaction exists yet, so reconnecting and
        // starting once more loses nothing. If the second start fails too, its exception leaves
        // with FTransaction still false.
        if (IsAlive()) throw;
        Reconnect();
        FSQLConnection->StartTransaction();
    }
    FTransaction = true;
}

void TVSQLConnection::Commit() {
    // On a read-only session nothing is sent and FTransaction keeps its value, so an open
    // transaction remains for RollBack to end.
    if (!GetWriteable()) {
        if (OsSystem::IsDebuggerPresent())
            throw EVelmoraException(ClassName(), u"Commit", u"You are not allowed to write to a ReadOnly connection!");
        return;
    }
    if (!FTransaction) return;
    try {
        FSQLConnection->Commit();
    } catch (const Exception& e) {
        if (IsAlive()) {
            // Nothing of the failed unit of work stays open: what can be rolled back is, and the
            // session can be handed back.
            try {
                if (FSQLConnection->InTransaction()) FSQLConnection->Rollback();
            } catch (...) {
            }
            ForgetTransaction();
            throw;
        }
        const String message = e.Message();
        // The session is reopened first, so that the caller can go on with it, but the exception
        // must still follow: the uncommitted work did not survive. If reconnecting fails, that
        // exception reaches the caller instead.
        Reconnect();
        RaiseBroken(ClassName(), u"StateTransactionEnd", u"Broken connection (Commit failed)" + message);
    }
    FTransaction = false;
}

void TVSQLConnection::RollBack() {
    if (!FTransaction) return;
    try {
        FSQLConnection->Rollback();
    } catch (const Exception&) {
        // On a live connection FTransaction stays set, so the caller can call RollBack again.
        if (IsAlive()) throw;
        FTransaction = false;
        RaiseBroken(ClassName(), u"StateTransactionEnd", u"Broken connection (Commit failed)");
    }
    FTransaction = false;
}

void TVSQLConnection::Reconnect() {
    try {
        // Errors on closing are dropped, as the connection is usually broken already and only the
        // reopening matters.
        FSQLConnection->Close();
    } catch (...) {
    }
    // The reopened connection has no transaction and none of the old savepoints, and gets the
    // session defaults again (the lock time-out among them).
    FSPID = 0;
    ForgetTransaction();
    FSQLConnection->Open();
    // Has to follow Open, because it returns without doing anything on a closed connection.
    SetExplicitDefaults();
    TXState::Reconnect();
    if (!FReconnectAllowed) {
        // The fresh connection is closed again before the exception, so the session is left
        // disconnected.
        FSQLConnection->Close();
        RaiseBroken(ClassName(), u"Reconnect", u"Reconnect not allowed while NightAudit or Webupdate is running.");
    }
}

void TVSQLConnection::Cancel() {
    throw EVelmoraException(ClassName(), u"Cancel",
                            u"Unsupported method. DBX does not support asynchronuos communication.");
}

// ---- TVDbxNestedTransaction ----------------------------------------------------------------------

void TVDbxNestedTransaction::BeginTran() {
    if (!FState->InTransaction())
        throw EVelmoraException(ClassName(), u"BeginTran",
                                u"Begin Nested Transaction require State.InTransaction = true.");
    // The name comes from the depth: Level0 first, Level1 inside it. After an inner Commit the
    // same name is used again, which SQL Server permits; a rollback goes to the latest savepoint
    // of that name.
    const String name = u"Level" + IntToStr(Count());
    FState->Execute(u"/*" + ClassName() + u".BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction " + name);
    // Added only after the statement ran, so a failing Execute leaves the list as it was.
    Add(name);
}

void TVDbxNestedTransaction::Commit() {
    // SQL Server has no statement to release a savepoint, so only the name is dropped. The work
    // stays part of the outer transaction and becomes permanent, or is undone, with it.
    if (Count() > 0) Delete(Count() - 1);
}

void TVDbxNestedTransaction::Rollback() {
    if (Count() == 0) return;
    const String name = Get(Count() - 1);
    // Rolling back to a named savepoint leaves the outer transaction open. An XACT_STATE() of -1
    // marks a transaction that can only be rolled back as a whole, so the savepoint is then left
    // alone; the other branch does without this function.
    const String batch = u"/* " + ClassName() +
                         u".Rollback*/\r"
                         u"DECLARE @Version varchar(255), @Pos int\r"
                         u"SELECT @Version = @@version\r"
                         u"SELECT @Pos = CHARINDEX('2000', @Version)\r"
                         u"IF @Pos = 0\r"
                         u"BEGIN\r"
                         u"  IF (@@trancount >= 1) AND (XACT_STATE() <> -1)\r"
                         u"    ROLLBACK TRANSACTION " +
                         name +
                         u"\r"
                         u"END\r"
                         u"ELSE\r"
                         u"BEGIN\r"
                         u"  IF @@trancount >= 1\r"
                         u"    ROLLBACK TRANSACTION " +
                         name +
                         u"\r"
                         u"END";
    // Takes the innermost name off the list on leaving the method, also when Execute raises, so
    // the next Rollback addresses the level outside it. The test for an empty list above
    // guarantees an entry to delete.
    struct TPop {
        TVDbxNestedTransaction* List;
        ~TPop() { List->Delete(List->Count() - 1); }
    } pop{this};
    FState->Execute(batch);
}
