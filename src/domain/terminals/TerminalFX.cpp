// The terminals and the night-audit guard of reconnecting sessions.
#include "domain/terminals/TerminalFX.h"

#include "catalog/VelmoraFX.h"
#include "database/DataComponents.h"
#include "foundation/FileLog.h"
#include "foundation/FileLogEntries.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

#include <memory>

namespace {

// The unit's state: the shared terminal list and the session observer, both owned.
TTerminalFX* GShared = nullptr;
TStateObserver* GObserver = nullptr;

// What a failed count is written to the daily log as; the reconnect is then allowed.
constexpr const char16_t* CountFailedText =
    u"Error : TTerminalFX.IsNightAuditRunning cannot count the terminals with a running night audit; "
    u"no night audit is taken as running - ";

// Called from the catch handlers of IsNightAuditRunning, which must not raise. An exception
// leaving this noexcept function would end the program, so a failing log write is dropped.
void LogCountFailed(const String& Message) noexcept {
    try {
        WriteLog(CountFailedText + Message);
    } catch (...) {
    }
}

}  // namespace

void TTerminalFX::Connect(const String& ATerminalName) {
    Close();
    // Set before Open, the name is the search condition, so the query holds only rows of this
    // terminal.
    Properties->SetName(ATerminalName);
    Open();
    if (IsEmpty()) {
        Close();
        Insert();
        // The name is given again because in insert mode it is the value to be written, no longer
        // the condition.
        Properties->SetName(ATerminalName);
        Properties->SetNightAuditRunning(false);
    } else if (Properties->GetTerminateOnce()) {
        // The name set before the query was opened still limits the update to this terminal.
        Close();
        Edit();
        Properties->SetTerminateOnce(false);
    }
}

bool TTerminalFX::FindName(const String& ATerminalName) {
    if (!HasClient() || !GetClient()->GetActive()) return false;
    return GetClient()->Locate(VelmoraDef->Terminals()->Name(), Variant(ATerminalName),
                               TLocateOptions{loCaseInsensitive});
}

bool TTerminalFX::GotoTerminateAll() {
    return GetClient()->Locate(VelmoraDef->Terminals()->TerminateAll(), Variant(1), TLocateOptions{});
}

// The three handlers turn whatever is thrown into a log entry and fall through to False, so an
// unreachable database reads the same as no running audit. A caller that must tell the two apart
// cannot do so from the result.
bool TTerminalFX::IsNightAuditRunning(TXState* AState) {
    try {
        TBaseQuery query(nullptr, AState ? AState : TXState::GetDefaultState());
        query.GetSQL().SetText(
            u"/*" + StaticClass()->ClassName() +
            u".GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals  WITH (NOLOCK) WHERE NightAuditRunning>0");
        query.Open();
        return query.Fields(0).GetAsInteger() > 0;
    } catch (const Exception& e) {
        LogCountFailed(e.Message());
    } catch (const std::exception& e) {
        LogCountFailed(Utf8ToString(e.what()));
    } catch (...) {
        LogCountFailed(u"Unknown exception");
    }
    return false;
}

bool TTerminalFX::GetTerminateAll(TSQLConnection* ASQLConnection) {
    TExtSQLQuery query(nullptr);
    if (ASQLConnection) query.SetSQLConnection(ASQLConnection);
    query.GetSQL().SetText(u"/*" + query.ClassName() +
                           u".GetTerminateAll*/SELECT COUNT (*) FROM Terminals  WITH (NOLOCK) WHERE TerminateAll>0");
    query.Open();
    return query.Fields(0).GetAsInteger() > 0;
}

bool TTerminalFX::SetNightAuditRunning(TXState* XState, const String& ATerminal, bool Running) {
    TTerminalFX terminals(nullptr, XState);
    if (Running) {
        // As a condition, the name keeps the client to this terminal's row; an empty result
        // therefore means the terminal is not registered yet.
        terminals.Properties->SetName(ATerminal);
        TBasicClient* client = terminals.GetClient();
        client->Open();
        if (client->IsEmpty()) {
            client->Append();
            terminals.Properties->SetName(ATerminal);
        } else {
            client->Edit();
        }
        terminals.Properties->SetTerminateOnce(false);
        terminals.Properties->SetNightAuditRunning(true);
        try {
            // The changes made above exist only in the client until this call sends them. An
            // exception here becomes False, while one from opening the client still reaches the
            // caller.
            return client->ExtApplyUpdates();
        } catch (...) {
            return false;
        }
    }
    // No condition: the flags are cleared on every terminal.
    terminals.Edit();
    terminals.Properties->SetTerminateOnce(false);
    terminals.Properties->SetNightAuditRunning(false);
    // False means that no row was changed, as with an empty table; a database error is raised
    // instead, unlike in the branch above.
    return terminals.ExecSQL(false, true) > 0;
}

void TTerminalFX::DoStateReconnectAllowedCheck(TObject* Sender) {
    // A null Sender also ends here, since the cast of a null pointer gives null.
    auto* state = dynamic_cast<TDbState*>(Sender);
    if (!state) return;
    // Permission is granted first and withdrawn only when the count finds an audit. The count runs
    // on the default session, not on the session being checked.
    state->SetReconnectAllowed(true);
    if (!IsNightAuditRunning(nullptr)) return;
    state->SetReconnectAllowed(false);
    if (TLogger* logger = GetFileLogger())
        LogStrings(logger, letDebug, state->ClassName() + u".DoStateReconnectAllowedCheck",
                   u"SQLConnection not reconnected. NightAudit Is Running!");
}

TTerminalFX* TTerminalFX::Shared() {
    if (GShared && GShared->GetState() == nullptr) {
        // Its session is gone (the pool was cleared): a list that can no longer read is made anew.
        delete GShared;
        GShared = nullptr;
    }
    if (!GShared) {
        // The list is held locally until it has opened. If Open raises, it is freed and GShared
        // stays null, so the next call tries again.
        auto shared = std::make_unique<TTerminalFX>(nullptr);
        shared->GetClient()->Open();
        GShared = shared.release();
    }
    return GShared;
}

void TStateObserver::Update(int32_t Msg, TObject* Data) {
    TVelmoraObserver::Update(Msg, Data);
    if (Msg == msgStateReconnect) TTerminalFX::DoStateReconnectAllowedCheck(Data);
}

namespace TerminalFX {

// A repeated call keeps the existing observer but forgets the shared list without freeing it, so
// it belongs before the first use of Shared.
VELMORA_STARTUP_CODE void Initialization() {
    GShared = nullptr;
    if (!GObserver) GObserver = new TStateObserver();
}

void Finalization() {
    // Each global is cleared before its object is deleted, so code that runs during the
    // destruction finds null and not a pointer to a dying object.
    TTerminalFX* shared = GShared;
    GShared = nullptr;
    delete shared;
    TStateObserver* observer = GObserver;
    GObserver = nullptr;
    delete observer;
}

// Gives null before Initialization and again after Finalization; the unit keeps ownership, so
// callers must not delete the result.
TStateObserver* StateObserver() { return GObserver; }

}  // namespace TerminalFX
