// The terminals: one row of Terminals per workstation of the suite, with the flags that announce a
// running night audit and a request to terminate every program. The unit also guards the night
// audit: its session observer forbids a session that has reopened a lost connection to go on while a
// night audit is marked as running on any terminal, so a half-done audit never continues on a
// connection that lost its transaction.
#pragma once

#include "domain/tables/BaseTerminalsFX.h"
#include "foundation/VelmoraBroadcaster.h"

class TSQLConnection;

class TTerminalFX : public TBaseTerminalsFX {
    VELMORA_CLASS(TTerminalFX, TBaseTerminalsFX)
public:
    explicit TTerminalFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBaseTerminalsFX(AOwner, AState, StaticClass()) {}

    // Prepares the terminal's registration on the closed query: an unknown terminal leaves the query
    // in insert mode (Name, NightAuditRunning False), a known one with TerminateOnce set in update
    // mode (TerminateOnce False, where the name matches); otherwise the query stays open on the
    // terminal's row. The caller runs the prepared statement (ExecSQL).
    void Connect(const String& ATerminalName);
    // Moves the open client data set to the terminal of that name (letter case ignored); False when
    // the client is not open or no terminal has the name.
    bool FindName(const String& ATerminalName);
    // Moves the client data set to the first terminal with TerminateAll set.
    bool GotoTerminateAll();

    // Whether a night audit is marked as running on any terminal, counted on AState (none: the
    // default session). Never raises: a count that fails is written to the daily log and counts as
    // no night audit.
    static bool IsNightAuditRunning(TXState* AState);
    // Whether any terminal has TerminateAll set, counted on the default session or, when given, on
    // ASQLConnection. Errors pass on.
    static bool GetTerminateAll(TSQLConnection* ASQLConnection);
    // Running: marks the night audit on terminal ATerminal (its row is made when missing) through
    // the client's apply; False when the apply fails. Not running: clears NightAuditRunning and
    // TerminateOnce on every terminal (ATerminal is not used); True when a row changed. XState is the
    // session both run on.
    static bool SetNightAuditRunning(TXState* XState, const String& ATerminal, bool Running);
    // For a session state: allows its reconnect unless a night audit is running (then a debug entry
    // goes to the structured log when a logger is set). Any other Sender is ignored.
    static void DoStateReconnectAllowedCheck(TObject* Sender);
    // Every terminal, on the default session, opened on first use; freed by the unit's shut-down.
    static TTerminalFX* Shared();
};

// The session observer of the night-audit guard: decides the reconnect of every session that
// announces one (message 40).
class TStateObserver : public TVelmoraObserver {
    VELMORA_CLASS(TStateObserver, TVelmoraObserver)
public:
    void Update(int32_t Msg, TObject* Data) override;
};

namespace TerminalFX {
// Creates the session observer, and with it the broadcaster.
void Initialization();
// Frees the shared terminal list, then the observer.
void Finalization();
// The observer made by the start-up, or none.
TStateObserver* StateObserver();
}  // namespace TerminalFX
