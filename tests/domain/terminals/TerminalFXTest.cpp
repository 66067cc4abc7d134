// The terminals on the embedded hotel database: registering a terminal, marking a night audit, the
// counts, and the guard that refuses a session's reconnect while a night audit is running.
#include "domain/DomainFixture.h"
#include "domain/terminals/PersonnelLogInfoFX.h"
#include "domain/terminals/TerminalFX.h"
#include "foundation/FileLogEntries.h"
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

namespace {

// Keeps the text entries handed to it.
class TTextLogger : public TLogger {
    VELMORA_CLASS(TTextLogger, TLogger)
public:
    struct TEntry {
        TLogEntryType Type;
        String Method, Text;
    };
    std::vector<TEntry> Entries;
    // The entry is owned here and freed on return, so its text is copied out. A message that is
    // not a string list still counts as an entry, with an empty text.
    void AddEntry(TLogEntryType AType, int32_t, std::unique_ptr<TLogMessage> Entry) override {
        auto* list = dynamic_cast<TStringListLog*>(Entry.get());
        Entries.push_back({AType, CurrentMethodName(this), list ? list->StringList->GetText() : String()});
    }
};

// Each test sets up its own rows in Terminals and mostly works on a session of its own, which it
// gives back with TXState::Drop at the end.
class TerminalFXTest : public DomainTest {
protected:
    void AddTerminal(const char16_t* Name, bool NightAudit, bool TerminateOnce = false, bool TerminateAll = false) {
        Exec(u"INSERT INTO Terminals (Name, NightAuditRunning, TerminateOnce, TerminateAll) VALUES (?, ?, ?, ?)",
             {Variant(String(Name)), Variant(NightAudit ? 1 : 0), Variant(TerminateOnce ? 1 : 0),
              Variant(TerminateAll ? 1 : 0)});
    }
    // Name, NightAuditRunning and TerminateOnce of every terminal, in key order: "KASSA1 1 0;".
    String Terminals() {
        // One string for the whole table lets a test compare rows, flags and order at once. The
        // key order follows the order in which the rows were added.
        String all;
        const TDbResult rows =
            Exec(u"SELECT Name, NightAuditRunning, TerminateOnce FROM Terminals ORDER BY TerminalNumber");
        for (const TDbRow& r : rows.Sets.at(0).Rows)
            all += r.at(0).AsString() + u" " + Flag(r.at(1)) + u" " + Flag(r.at(2)) + u";";
        return all;
    }
    // NULL gives an empty text rather than "0", so a column that was never written can be told
    // from one set to false.
    static String Flag(const Variant& V) { return V.IsNull() ? String() : V.AsBoolean() ? String(u"1") : String(u"0"); }
    static TXState* Session() { return TXState::Get(u"TerminalFXTest"); }
    bool Logged(const char* Text) const { return LogText().find(Text) != std::string::npos; }
};

// ---- the reconnect guard ----------------------------------------------------------------------------------

TEST_F(TerminalFXTest, TheStartUpAttachesTheGuardToTheBroadcaster) {
    ASSERT_NE(TerminalFX::StateObserver(), nullptr);
    EXPECT_TRUE(GetBroadcaster()->HasObserver(TerminalFX::StateObserver()));
}

// Covers both ways back from a lost connection: through a new transaction, and through a query
// that is opened again. The only terminal has no night audit, so the guard has no reason to
// refuse.
TEST_F(TerminalFXTest, ADroppedSessionReconnectsAndGoesOnWhileNoNightAuditRuns) {
    AddTerminal(u"KASSA1", false);
    TXState* state = Session();
    TTerminalFX q(nullptr, state);
    q.Open();
    // The guard counts the terminals on the default session. Were that first connected during the
    // reconnect, its opening would be added to the count taken next, and the expected single extra
    // opening would not hold.
    TTerminalFX::IsNightAuditRunning(nullptr);  // the guard's default session is connected
    const int opens = sessions::Probe().Opens;
    BackendOf(state).Drop();
    // A transaction begun on the dead session reconnects first; the reopened connection serves.
    state->StartTransaction(String());
    EXPECT_EQ(sessions::Probe().Opens, opens + 1);
    EXPECT_TRUE(state->InTransaction());
    EXPECT_TRUE(state->GetReconnectAllowed());
    // Ends the transaction, so that the second drop meets a session with none open.
    state->RollBack();
    // An extended query whose session dropped reconnects and opens again.
    BackendOf(state).Drop();
    // The query has been open since before the first drop; it must be closed for Open to go to the
    // database again.
    q.Close();
    q.Open();
    EXPECT_EQ(q.Properties->GetName(), u"KASSA1");
    EXPECT_TRUE(state->IsAlive());
    TXState::Drop(state, false);
}

// Follows one session through a refusal at the start of a transaction, a refusal inside a query's
// recovery, and a normal reconnect once the flag is cleared.
TEST_F(TerminalFXTest, WhileANightAuditRunsTheReconnectIsRefusedAndTheConnectionClosed) {
    AddTerminal(u"KASSA1", false);
    AddTerminal(u"NIGHT", true);
    TTextLogger logger;
    // The logger is a local object, so it has to be taken out again before the test ends. That is
    // done ahead of the ASSERT below, which would leave the test early.
    SetFileLogger(&logger);
    TXState* state = Session();
    {
        // Running any statement connects the session; only then is there a connection to lose, and
        // the next use is a reconnect rather than a first connect.
        TBaseQuery q(nullptr, state);
        q.GetSQL().SetText(u"SELECT 1");
        q.Open();
    }
    BackendOf(state).Drop();
    try {
        state->StartTransaction(String());
        ADD_FAILURE() << "the reconnect went through";
    } catch (const EBrokenConnectionException& e) {
        // Pos counts from 1 and gives 0 when the text is absent, so this accepts the sentence
        // anywhere in the message.
        EXPECT_NE(Pos(u"Reconnect not allowed while NightAudit or Webupdate is running.", e.Message()), 0)
            << U8(e.Message());
    }
    SetFileLogger(nullptr);
    EXPECT_FALSE(state->GetReconnectAllowed());
    EXPECT_FALSE(state->GetSQLConnection()->GetConnected());
    EXPECT_FALSE(state->InTransaction());
    // Stops the test unless there is exactly one entry, since the lines below index it.
    ASSERT_EQ(logger.Entries.size(), 1u);
    EXPECT_EQ(logger.Entries[0].Type, letDebug);
    EXPECT_EQ(logger.Entries[0].Method, state->ClassName() + u".DoStateReconnectAllowedCheck");
    EXPECT_NE(Pos(u"SQLConnection not reconnected. NightAudit Is Running!", logger.Entries[0].Text), 0);
    // The extended query's own recovery meets the same refusal, and reports it as its failed recovery.
    TTerminalFX q(nullptr, state);
    // An explicit Open succeeds although NIGHT is still marked: the refusal concerns the reconnect
    // of a dropped session. It gives the next Drop a live connection to break.
    state->GetSQLConnection()->Open();
    BackendOf(state).Drop();
    try {
        q.Open();
        ADD_FAILURE() << "the query opened";
    } catch (const EVelmoraException& e) {
        // The query wraps the refusal in its own failure, so the wider exception class is caught
        // and only the sentence is looked for.
        EXPECT_NE(Pos(u"Reconnect not allowed while NightAudit or Webupdate is running.", e.Message()), 0)
            << U8(e.Message());
    }
    EXPECT_FALSE(state->GetSQLConnection()->GetConnected());
    // Once the audit is over, the session comes back.
    Exec(u"UPDATE Terminals SET NightAuditRunning = 0");
    // The refusal left the connection closed, so it is opened by hand before it is dropped once
    // more.
    state->GetSQLConnection()->Open();
    BackendOf(state).Drop();
    q.Open();
    EXPECT_EQ(q.Properties->GetName(), u"KASSA1");
    TXState::Drop(state, false);
}

// When the count itself fails, the answer is "no audit running" and the session may reconnect. The
// missing table makes the count fail, and the log line is the only trace of it.
TEST_F(TerminalFXTest, AFailedNightAuditCountAllowsTheReconnectAndIsWrittenToTheDailyLog) {
    TXState* state = Session();
    state->GetSQLConnection()->Open();
    Exec(u"DROP TABLE Terminals");
    BackendOf(state).Drop();
    state->StartTransaction(String());
    EXPECT_TRUE(state->InTransaction());
    EXPECT_TRUE(Logged("TTerminalFX.IsNightAuditRunning cannot count the terminals with a running night audit; "
                       "no night audit is taken as running - "))
        << LogText();
    TXState::Drop(state, false);
}

// The guard acts only on a sender that is a session. With NIGHT marked, a count would find an
// audit, so the empty statement list shows that it did not even ask.
TEST_F(TerminalFXTest, AReconnectMessageAboutNoSessionIsIgnored) {
    AddTerminal(u"NIGHT", true);
    TObject other;
    sessions::Probe().Statements.clear();
    BroadcastNotify(msgStateReconnect, &other);
    BroadcastNotify(msgStateReconnect, nullptr);
    EXPECT_TRUE(sessions::Probe().Statements.empty());
}

// ---- marking the night audit ------------------------------------------------------------------------------

TEST_F(TerminalFXTest, SetNightAuditRunningMarksOneTerminalAndClearsThemAll) {
    // Starting marks only the named terminal, adding its row if there is none; ending clears both
    // flags on every row and leaves the name unused. The result tells whether a row was changed:
    // ending on an empty table gives false, while ending with the unknown name OTHER gives true
    // because KASSA1 was cleared.
    const struct {
        const char* What;
        std::vector<std::tuple<const char16_t*, bool, bool>> Before;  // name, night audit, terminate once
        const char16_t* Terminal;
        bool Running;
        bool Result;
        const char16_t* After;
    } cases[] = {
        {"a new terminal gets its row", {}, u"NIGHT", true, true, u"NIGHT 1 0;"},
        {"a known terminal is marked, its TerminateOnce cleared",
         {{u"KASSA1", false, false}, {u"NIGHT", false, true}},
         u"NIGHT",
         true,
         true,
         u"KASSA1 0 0;NIGHT 1 0;"},
        {"the name matches without regard to case", {{u"NIGHT", false, false}}, u"night", true, true, u"NIGHT 1 0;"},
        {"the end clears both flags on every terminal",
         {{u"KASSA1", true, true}, {u"NIGHT", true, false}, {u"BAR", false, false}},
         u"NIGHT",
         false,
         true,
         u"KASSA1 0 0;NIGHT 0 0;BAR 0 0;"},
        {"the end ignores the name", {{u"KASSA1", true, false}}, u"OTHER", false, true, u"KASSA1 0 0;"},
        {"the end on an empty table changes nothing", {}, u"NIGHT", false, false, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Empties the table so that no case sees the rows of the one before.
        Exec(u"DELETE FROM Terminals");
        for (const auto& [name, audit, once] : c.Before) AddTerminal(name, audit, once);
        TXState* state = TXState::Get(u"NightAudit", nullptr, true);
        EXPECT_EQ(TTerminalFX::SetNightAuditRunning(state, c.Terminal, c.Running), c.Result);
        TXState::Drop(state, true);
        // Read after the session has been dropped, so the comparison covers what outlives it.
        EXPECT_EQ(Terminals(), c.After);
    }
}

// A refused write comes back as false, not as an exception, so callers have to look at the result.
TEST_F(TerminalFXTest, AMarkThatCannotBeAppliedAnswersFalse) {
    // The shared read-only session refuses every write.
    EXPECT_FALSE(TTerminalFX::SetNightAuditRunning(TXState::GetDefaultState(), u"NIGHT", true));
    EXPECT_EQ(Count(u"Terminals"), 0);
}

TEST_F(TerminalFXTest, TheCountsSeeAnyTerminalWithTheirFlag) {
    EXPECT_FALSE(TTerminalFX::IsNightAuditRunning(nullptr));
    EXPECT_FALSE(TTerminalFX::GetTerminateAll(nullptr));
    AddTerminal(u"KASSA1", false);
    EXPECT_FALSE(TTerminalFX::IsNightAuditRunning(nullptr));
    // NIGHT carries both flags, so this single row turns both answers to true.
    AddTerminal(u"NIGHT", true, false, true);
    sessions::Probe().Statements.clear();
    TXState* state = Session();
    EXPECT_TRUE(TTerminalFX::IsNightAuditRunning(state));
    EXPECT_TRUE(TTerminalFX::GetTerminateAll(state->GetSQLConnection()));
    EXPECT_TRUE(TTerminalFX::GetTerminateAll(nullptr));
    // Keeps only the statements that mention Terminals, in the order sent; index 0 then belongs to
    // the night audit count and index 1 to the first GetTerminateAll.
    std::vector<String> sent;
    for (const String& s : sessions::Probe().Statements)
        if (Pos(u"Terminals", s) != 0) sent.push_back(s);
    ASSERT_GE(sent.size(), 2u);
    // Position 1 means the statement starts with this text, spacing included, whatever may follow
    // it. The leading SQL comment names the method that sent it.
    EXPECT_EQ(
        Pos(u"/*TTerminalFX.GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals  WITH (NOLOCK) WHERE NightAuditRunning>0",
            sent[0]),
        1)
        << U8(sent[0]);
    EXPECT_EQ(
        Pos(u"/*TExtSQLQuery.GetTerminateAll*/SELECT COUNT (*) FROM Terminals  WITH (NOLOCK) WHERE TerminateAll>0",
            sent[1]),
        1)
        << U8(sent[1]);
    TXState::Drop(state, false);
    // Without the table the two counts part ways: the night audit answers false, while
    // GetTerminateAll lets the error through.
    Exec(u"DROP TABLE Terminals");
    EXPECT_FALSE(TTerminalFX::IsNightAuditRunning(nullptr));
    EXPECT_ANY_THROW(TTerminalFX::GetTerminateAll(nullptr));
}

// ---- registering a terminal and moving in the list --------------------------------------------------------

TEST_F(TerminalFXTest, ConnectPreparesTheRegistrationThatTheCallerRuns) {
    // Two terminals have TerminateOnce set, so the final list can show that connecting as one
    // leaves the other alone.
    AddTerminal(u"KASSA1", false, true);
    AddTerminal(u"BAR", false, true);
    AddTerminal(u"NIGHT", true, false);
    TXState* state = Session();
    {
        TTerminalFX t(nullptr, state);
        t.Connect(u"NEW");
        // For an unknown name the query is left closed in insert mode with the new values set; the
        // row exists only after ExecSQL, which returns 1 for the one row written.
        EXPECT_FALSE(t.GetActive());
        EXPECT_EQ(t.GetExecMode(), esqlInsert);
        EXPECT_EQ(t.Properties->GetName(), u"NEW");
        EXPECT_FALSE(t.Properties->GetNightAuditRunning());
        EXPECT_EQ(Count(u"Terminals"), 3);  // nothing written yet
        EXPECT_EQ(t.ExecSQL(false, true), 1);
    }
    {
        TTerminalFX t(nullptr, state);
        t.Connect(u"KASSA1");
        // A known terminal with TerminateOnce set is also left closed, with a change for the
        // caller to run.
        EXPECT_FALSE(t.GetActive());
        EXPECT_EQ(t.ExecSQL(false, true), 1);
    }
    {
        TTerminalFX t(nullptr, state);
        t.Connect(u"NIGHT");  // no TerminateOnce: nothing to write, the row is at hand
        EXPECT_TRUE(t.GetActive());
        EXPECT_TRUE(t.Properties->GetNightAuditRunning());
    }
    // KASSA1 went from 1 to 0, BAR kept its 1, and NEW ends in a blank because its TerminateOnce
    // was never written and is NULL.
    EXPECT_EQ(Terminals(), u"KASSA1 0 0;BAR 0 1;NIGHT 1 0;NEW 0 ;");
    TXState::Drop(state, false);
}

TEST_F(TerminalFXTest, FindNameAndGotoTerminateAllMoveInTheOpenList) {
    AddTerminal(u"KASSA1", false);
    AddTerminal(u"BAR", false, false, true);
    AddTerminal(u"NIGHT", false, false, true);
    TTerminalFX t(nullptr);
    EXPECT_FALSE(t.FindName(u"BAR"));  // not open
    t.GetClient()->Open();
    EXPECT_TRUE(t.FindName(u"night"));
    EXPECT_EQ(t.Properties->GetName(), u"NIGHT");
    EXPECT_FALSE(t.FindName(u"LOBBY"));
    // Back at the top, the search must pass KASSA1 and stop at BAR, the first flagged row, not at
    // NIGHT.
    t.GetClient()->First();
    EXPECT_TRUE(t.GotoTerminateAll());
    EXPECT_EQ(t.Properties->GetName(), u"BAR");
    Exec(u"UPDATE Terminals SET TerminateAll = 0");
    // The open list holds the rows as they were fetched, so it is reopened to see the update.
    t.GetClient()->Close();
    t.GetClient()->Open();
    EXPECT_FALSE(t.GotoTerminateAll());
}

// The rows are added before the first call because that call makes and opens the list; later calls
// return the same object.
TEST_F(TerminalFXTest, TheSharedListIsMadeOnceAndHoldsEveryTerminal) {
    AddTerminal(u"KASSA1", false);
    AddTerminal(u"BAR", false);
    TTerminalFX* shared = TTerminalFX::Shared();
    EXPECT_EQ(TTerminalFX::Shared(), shared);
    EXPECT_TRUE(shared->GetClient()->GetActive());
    EXPECT_EQ(shared->GetClient()->GetRecordCount(), 2);
    EXPECT_TRUE(shared->FindName(u"bar"));
    // The unit's shut-down frees it (and its start-up makes the observer again for the tests after).
    TerminalFX::Finalization();
    EXPECT_EQ(TerminalFX::StateObserver(), nullptr);
    // Without this the guard would stay detached, and later tests in the same process that rely on
    // it would fail.
    TerminalFX::Initialization();
    EXPECT_TRUE(GetBroadcaster()->HasObserver(TerminalFX::StateObserver()));
}

// ---- login-information rows -------------------------------------------------------------------------------

TEST_F(TerminalFXTest, DeleteAllEmptiesTheLoginInformation) {
    // Two rows with different pids show that the delete is not limited to one login.
    for (int pid : {10, 11})
        Exec(
            u"INSERT INTO PersonnelLogInfo (FK_UserIdNumber, pid, ProgramPart, spid, TerminalName) VALUES (1, ?, 0, 51, 'KASSA1')",
            {Variant(pid)});
    TXState* state = Session();
    // Cleared right before the call, so that the first statement recorded is the delete.
    sessions::Probe().Statements.clear();
    TPersonnelLogInfoFX::DeleteAll(state);
    EXPECT_EQ(Count(u"PersonnelLogInfo"), 0);
    ASSERT_FALSE(sessions::Probe().Statements.empty());
    EXPECT_EQ(Pos(u"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo", sessions::Probe().Statements[0]), 1);
    TXState::Drop(state, false);
    // On the read-only session the delete is refused.
    EXPECT_ANY_THROW(TPersonnelLogInfoFX::DeleteAll(TXState::GetDefaultState()));
}

TEST_F(TerminalFXTest, TheLoginInformationPropertiesNameTheCatalogsColumns) {
    // The query is never opened: what the properties write is kept by the closed query and read
    // back under the catalog's column, which shows both name the same one.
    TPersonnelLogInfoFX q(nullptr);
    EXPECT_EQ(q.GetName(), u"PersonnelLogInfoFX");
    q.Properties->SetTerminalName(u"KASSA1");
    q.Properties->Setspid(51);
    EXPECT_EQ(q.GetAsString(VelmoraDef->PersonnelLogInfo()->TerminalName()), u"KASSA1");
    EXPECT_EQ(q.GetAsInteger(VelmoraDef->PersonnelLogInfo()->spid()), 51);
}

}  // namespace
