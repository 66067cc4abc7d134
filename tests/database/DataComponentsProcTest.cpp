// The plain query and the stored procedure on the real embedded database: the reconnect rules of a
// failed open, the procedure stand-ins with output parameters, the retry on a dead session, the
// failure texts and the parameter trace. Dead sessions come from the wrapper backend that drops its
// connection.
#include "database/DataComponents.h"

#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "database/DBProcess.h"
#include "database/RecordingLogger.h"
#include "database/SessionFixture.h"
#include "foundation/SystemTL.h"
#include "platform/db/sqlite/SqliteServerObjects.h"

#include <gtest/gtest.h>

namespace {

using sessions::Probe;

// Keeps track of the sessions a test takes, so that they are given back even when the test fails
// midway or leaves a transaction open.
class ExtSQLQuery : public sessions::SessionTest {
protected:
    void TearDown() override {
        if (IsSkipped()) return SessionTest::TearDown();
        // An open transaction is rolled back before its session is dropped, and all sessions are
        // gone before the base class tears down what they run on.
        for (TXState* s : Taken) {
            if (s->InTransaction()) s->RollBack();
            TXState::Drop(s, false);
        }
        SessionTest::TearDown();
    }
    TXState* Take(const String& Name) {
        Taken.push_back(Named(Name, false));
        return Taken.back();
    }
    // Plain pointers to sessions obtained from Named. They are released through TXState::Drop in
    // TearDown, not by the vector.
    std::vector<TXState*> Taken;
};

// A write lock that another session holds makes the open fail at once with the lock time-out.
TEST_F(ExtSQLQuery, ALockTimeOutPassesOnWithoutReconnecting) {
    TXState* holder = Take(u"Holder");
    TXState* waiter = Take(u"Waiter");
    holder->BeginTrans();
    // The insert inside the open transaction takes the write lock and keeps it, as nothing commits
    // before the test ends.
    holder->Execute(u"INSERT INTO Guest (Name) VALUES ('Anna')");
    // With zero the waiter gives up at once instead of waiting for a lock that this same thread
    // would never release.
    waiter->SetLockTimeOut(0);
    const int opens = Probe().Opens;
    TExtSQLQuery q(nullptr, waiter);
    // The insert runs into the lock, and the SELECT after it is there because Open expects a
    // result set.
    q.GetSQL().SetText(u"INSERT INTO Guest (Name) VALUES ('Bo')\r\nSELECT 1");
    try {
        q.Open();
        FAIL() << "no exception";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"Lock request time out period exceeded.");
    }
    // An unchanged count of opened connections proves that no reconnect took place: a lock
    // time-out says nothing about the health of the session.
    EXPECT_EQ(Probe().Opens, opens);
    EXPECT_TRUE(holder->InTransaction());
}

// Any other failure: which session is reconnected, and what the caller gets.
TEST_F(ExtSQLQuery, OtherFailuresReconnectTheSessionAndStillRaise) {
    struct Case {
        const char* Name;
        bool DefaultSession;
        bool InTransaction;
        bool DropConnection;  // else the statement names a missing table
        bool Reconnects;
        bool Broken;  // EBrokenConnectionException in place of the original error
    };
    // In these cases Broken goes with an open transaction, since a reconnect loses the work done
    // in it and the caller has to learn that. The default session is the one that is not
    // reconnected after a bad statement.
    const Case cases[] = {
        {"bad statement, named session", false, false, false, true, false},
        {"bad statement, default session", true, false, false, false, false},
        {"dead session", false, false, true, true, false},
        {"bad statement inside a transaction", false, true, false, true, true},
        {"dead session inside a transaction", false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The number of sessions taken so far makes the name unique, Plain0 and then Plain1, so
        // each case starts on a fresh session and not on one that an earlier case has already
        // reconnected.
        TXState* state = c.DefaultSession ? TXState::GetDefaultState()
                                          : Take(String(u"Plain") + IntToStr(static_cast<int>(Taken.size())));
        if (c.InTransaction) {
            state->BeginTrans();
            state->Execute(u"INSERT INTO Guest (Name) VALUES ('Carl')");
        }
        if (c.DropConnection) BackendOf(state).Drop();
        TXState::GetDefaultState();  // the program's reconnect guard reads through it
        // Read after the default session has been fetched, so that a connection opened for it is
        // not counted as a reconnect.
        const int opens = Probe().Opens;
        TExtSQLQuery q(nullptr, state);
        q.GetSQL().SetText(u"SELECT Name FROM NoSuchTable");
        // On a dropped connection the statement is never examined, so the link failure is reported
        // and not the missing table.
        const String original = c.DropConnection ? String(u"Communication link failure") : String(u"no such table");
        try {
            q.Open();
            ADD_FAILURE() << "no exception";
        } catch (const EBrokenConnectionException& e) {
            EXPECT_TRUE(c.Broken) << U8(e.Message());
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix. The original message has to follow somewhere after it.
            EXPECT_EQ(e.Message().rfind(u"TExtSQLQuery.SetActive: Broken connection (Command failed)\r", 0), 0u)
                << U8(e.Message());
            EXPECT_NE(e.Message().find(original), String::npos) << U8(e.Message());
        } catch (const EDbError& e) {
            EXPECT_FALSE(c.Broken) << U8(e.Message());
            EXPECT_NE(e.Message().find(original), String::npos) << U8(e.Message());
        }
        EXPECT_EQ(Probe().Opens, opens + (c.Reconnects ? 1 : 0));
        EXPECT_FALSE(q.GetActive());
        if (c.Reconnects) {
            // The new connection knows nothing of the old transaction. The count of 0 that follows
            // needs a working session and shows that Carl's row was not kept.
            EXPECT_FALSE(state->InTransaction());
            EXPECT_EQ(Rows(state), 0);  // alive again; the transaction's row is gone
        }
    }
}

TEST_F(ExtSQLQuery, OpensAndClosesAsThePlainQuery) {
    TXState* state = Take(u"Plain");
    state->Execute(u"INSERT INTO Guest (Name) VALUES ('Anna'), ('Bo')");
    TExtSQLQuery q(nullptr, state);
    q.GetSQL().SetText(u"SELECT COUNT(*) FROM Guest");
    q.Open();
    EXPECT_EQ(q.Fields(0).GetAsInteger(), 2);
    q.Close();
    EXPECT_FALSE(q.GetActive());
}

// ---- the stored procedure -------------------------------------------------------------------------

// The embedded hotel database behind the pool's wrapped sessions, with its procedure stand-ins.
class ExtStoredProc : public sessions::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        if (IsSkipped()) return;
        // The database file has to exist with its tables before the session is taken, because
        // ConnectionString points the sessions at this file.
        EmbeddedSchema::CreateDatabaseFile(HotelFile(), *VelmoraDef, false);
        State = Named(u"ExtStoredProcTest", false);
        // Starts the number series at 100 for hotel customer 7. The tests count from this value,
        // and Counter relies on the row being there.
        State->Execute(
            u"INSERT INTO IdentityFields (ChangeDate, DBTableName, FkDepartment, HotelCustomerNumber, IdentityField) "
            u"VALUES ('2014-01-01 00:00:00.000', 'PROJECTCODEIDENTITY', -1, 7, 100)");
    }
    void TearDown() override {
        if (IsSkipped()) return SessionTest::TearDown();
        // The logger in use is a local of the test body and already destroyed here, so the global
        // pointer to it has to be reset before anything else might log.
        SetFileLogger(nullptr);
        if (State->InTransaction()) State->RollBack();
        TXState::Drop(State, false);
        // Runs after every test, including those that never registered the procedure and the one
        // that has already removed it, so that a registration cannot reach the next test.
        UnregisterSqliteProcedure(u"spLoginCheck");
        SessionTest::TearDown();
    }
    String HotelFile() const { return Root() + u"/hotel.db"; }
    String ConnectionString() const override {
        return u"HostName=localhost;Database=" + HotelFile() + u";Backend=TestSQLite";
    }
    // GetNextNumber's parameters as the identity series sets them.
    static void SetNext(TExtStoredProc& P, int Increase) {
        P.ParamByName(u"TableName").SetAsString(u"PROJECTCODEIDENTITY");
        P.ParamByName(u"Increase").SetAsInteger(Increase);
        P.ParamByName(u"HotelCustomerNumber").SetAsInteger(7);
        P.ParamByName(u"AChangeDate").SetAsString(u"20261215");
    }
    // Reads the stored series value with a separate query, independent of what the procedure
    // reported in its output parameter.
    int Counter() {
        TBaseQuery q(nullptr, State);
        q.GetSQL().SetText(u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'PROJECTCODEIDENTITY'");
        q.Open();
        return q.Fields(0).GetAsInteger();
    }
    int Calls(const std::vector<String>& Sent) {
        int n = 0;
        // The comparison adds 1 for each statement that names the procedure, so other statements
        // sent along the way do not disturb the count.
        for (const String& s : Sent) n += s.find(u"[GetNextNumber]") != String::npos;
        return n;
    }
    TXState* State = nullptr;
};

TEST_F(ExtStoredProc, RunsTheStandInsWithOutputParametersAndResultRows) {
    TExtStoredProc p(nullptr, u"GetNextNumber", State, false);
    EXPECT_EQ(p.GetState(), State);
    EXPECT_EQ(p.GetSchemaName(), u"dbo");
    EXPECT_EQ(p.ParamByName(u"Identity").GetParamType(), ptInputOutput);
    // The procedure hands out the value before the increase. With steps of 5 the first call
    // returns 100 and the second 105, and the table ends at 110.
    SetNext(p, 5);
    p.ExecProc();
    EXPECT_EQ(p.ParamByName(u"Identity").GetAsInteger(), 100);
    p.ExecProc();
    EXPECT_EQ(p.ParamByName(u"Identity").GetAsInteger(), 105);
    EXPECT_EQ(Counter(), 110);
    EXPECT_LE(p.GetExecuteStart(), p.GetExecuteEnd());
    EXPECT_GT(p.GetExecuteEnd(), 0);

    // A procedure that answers with a row is opened as a data set.
    TExtStoredProc d(nullptr, u"DeleteOldCustomers", State, false);
    // The database was created for this test and holds no customers to delete, so the answer is
    // one row with zero counts.
    d.ParamByName(u"DeletedFrom").SetAsInteger(ppReception);
    d.Open();
    ASSERT_FALSE(d.Eof());
    EXPECT_EQ(d.FieldByName(u"Deleted").GetAsInteger(), 0);
    EXPECT_EQ(d.FieldByName(u"TotalRowsAffected").GetAsInteger(), 0);
    EXPECT_NO_THROW(d.FieldByName(u"TimeSpent").GetAsDateTime());
}

TEST_F(ExtStoredProc, ADeadSessionOutsideATransactionIsReconnectedAndTheCallRunsTwiceInAll) {
    TExtStoredProc p(nullptr, u"GetNextNumber", State, false);
    SetNext(p, 1);
    BackendOf(State).Drop();
    const int opens = Probe().Opens;
    // Called only to discard the statements recorded so far, so that the count below covers this
    // one call of ExecProc.
    Sent();
    p.ExecProc();
    EXPECT_EQ(Calls(Sent()), 2);  // the failed call and one retry
    EXPECT_EQ(Probe().Opens, opens + 1);
    // The first attempt hit the dead connection and never reached the series. Identity is
    // therefore still 100, and the retry alone moved the counter to 101.
    EXPECT_EQ(p.ParamByName(u"Identity").GetAsInteger(), 100);
    EXPECT_EQ(Counter(), 101);  // advanced once
}

TEST_F(ExtStoredProc, FailuresReachTheCallerAsTheGeneralExceptionWithTheLastStatement) {
    struct Case {
        const char* Name;
        bool InTransaction;
        bool Drop;
        bool MissingSeries;
        const char16_t* Inner;  // the start of the message after "TExtStoredProc.ExecProc Exception: "
        int Calls;
    };
    // One call in each case means no retry. Repeating inside a transaction would run without the
    // work lost before it, and an error raised by the procedure itself is no sign of a dead
    // session.
    const Case cases[] = {
        {"dead session inside a transaction", true, true, false,
         u"TExtStoredProc.ExecProc: Broken connection (Command failed)\rCommunication link failure", 1},
        {"an error of the procedure", false, false, true, u"GetNextNumber", 1},
        {"an error of the procedure inside a transaction", true, false, true, u"GetNextNumber", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TExtStoredProc p(nullptr, u"GetNextNumber", State, false);
        SetNext(p, 1);
        // Replaces the table name given by SetNext with a series that has no row, which makes the
        // procedure itself fail on a healthy connection.
        if (c.MissingSeries) p.ParamByName(u"TableName").SetAsString(u"NOSUCHIDENTITY");
        if (c.InTransaction) State->BeginTrans();
        if (c.Drop) BackendOf(State).Drop();
        Sent();
        // A value that matches neither an empty text nor a real statement, so the later comparison
        // also fails if no exception arrives.
        String lastSQL = u"(none)";
        try {
            p.ExecProc();
            ADD_FAILURE() << "no exception";
        } catch (const EBrokenConnectionException& e) {
            // The more specific type is caught first on purpose. ExecProc has to turn a broken
            // connection into the general exception, and an unwrapped one would otherwise slip
            // into the handler below.
            ADD_FAILURE() << "the broken connection passed unwrapped: " << U8(e.Message());
        } catch (const Exception& e) {
            const String head = u"TExtStoredProc.ExecProc Exception: ";
            EXPECT_EQ(e.Message().rfind(head + c.Inner, 0), 0u) << U8(e.Message());
            const size_t last = e.Message().find(u"\rLast SQL:");
            ASSERT_NE(last, String::npos) << U8(e.Message());
            // Ten is the length of the label: the carriage return and the nine characters of Last
            // SQL with its colon. What remains is the statement text alone.
            lastSQL = e.Message().substr(last + 10);
        }
        const std::vector<String> sent = Sent();
        EXPECT_EQ(Calls(sent), c.Calls);
        // The call that failed, as the server received it, not the statements after it (the test
        // whether the session is alive); none for a session whose connection was gone.
        String call;
        for (const String& s : sent)
            if (s.find(u"[GetNextNumber]") != String::npos) call = s;
        EXPECT_EQ(lastSQL, c.Drop ? String() : call) << U8(lastSQL);
        // An error of the procedure leaves the caller's transaction open for the caller to end,
        // while the loss of the connection ends it.
        EXPECT_EQ(State->InTransaction(), c.InTransaction && !c.Drop);
        if (State->InTransaction()) State->RollBack();
    }
}

TEST_F(ExtStoredProc, WithoutASessionAFailingCallRaises) {
    TExtStoredProc p(nullptr, u"GetNextNumber", State, false);
    SetNext(p, 1);
    // The parameters are filled first, while the session is still attached. The call then has
    // nothing to run on.
    p.SetState(nullptr);
    EXPECT_EQ(p.GetState(), nullptr);
    EXPECT_EQ(p.GetSQLConnection(), nullptr);
    try {
        p.ExecProc();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind(u"TExtStoredProc.ExecProc Exception: ", 0), 0u) << U8(e.Message());
        // The last ten characters are the label itself, so no statement follows it. The exception
        // keeps its usual form even without a session.
        EXPECT_EQ(e.Message().substr(e.Message().size() - 10), u"\rLast SQL:") << U8(e.Message());
    }
    EXPECT_EQ(Counter(), 100);
}

TEST_F(ExtStoredProc, TracesItsParametersWithPasswordsMasked) {
    // Registers a small procedure for this test. The flag on Granted makes it an output parameter,
    // and the handler answers by changing the argument in place.
    RegisterSqliteProcedure(u"spLoginCheck",
                            [](TDbBackend&, std::vector<TSqliteProcArg>& Args) {
                                for (auto& a : Args)
                                    if (SameText(a.Name, u"Granted")) a.Value = Variant(1);
                                // An empty result: the procedure returns no rows and speaks only
                                // through Granted.
                                return TDbResult{};
                            },
                            {{u"UserLogin", ftString},
                             {u"UserPassword", ftString},
                             {u"passwd", ftString},
                             {u"@CardString", ftString},
                             {u"Granted", ftInteger, true}});
    TRecordingLogger logger;
    SetFileLogger(&logger);
    TExtStoredProc p(nullptr, u"spLoginCheck", State, false);
    p.ParamByName(u"UserLogin").SetAsString(u"anna");
    p.ParamByName(u"UserPassword").SetAsString(u"Secret42");
    p.ParamByName(u"passwd").SetAsString(u"Secret43");
    p.ParamByName(u"@CardString").SetAsString(u"card-44");  // named like a credential column
    p.ParamByName(u"Granted").SetAsInteger(0);
    p.ExecProc();
    EXPECT_TRUE(logger.Entries.empty());  // tracing is off
    p.SetTraceEnabled(true);
    // The first call left 1 in Granted. Setting it back to 0 lets the trace show a difference
    // between the value going in and the one coming out.
    p.ParamByName(u"Granted").SetAsInteger(0);
    p.ExecProc();
    struct Row {
        const char16_t* Text;
        const char16_t* Name;
        const char16_t* Value;
    };
    // Inputs come first, in the order of registration, and then the outputs. Granted appears in
    // both groups, with 0 before the call and 1 after it.
    const Row expected[] = {{u"Input param", u"UserLogin", u"anna"}, {u"Input param", u"UserPassword", u"*****"},
                            {u"Input param", u"passwd", u"*****"},   {u"Input param", u"@CardString", u"*****"},
                            {u"Input param", u"Granted", u"0"},      {u"Output param", u"Granted", u"1"}};
    // The sizes must agree before the loop indexes the entries, so a mismatch ends the test here.
    ASSERT_EQ(logger.Entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = logger.Entries[i];
        EXPECT_EQ(e.Type, letDebug);
        EXPECT_EQ(e.Method, u"TExtStoredProc.ExecProc");
        EXPECT_EQ(e.Text, expected[i].Text);
        EXPECT_EQ(e.Names, (std::vector<String>{u"Parameter", u"Value"}));
        EXPECT_EQ(e.Values, (std::vector<String>{expected[i].Name, expected[i].Value})) << i;
    }
    // A failure: one error entry with the procedure, the transaction count and the message.
    logger.Entries.clear();
    p.SetTraceEnabled(false);
    // With the procedure gone the next call fails. The error entry has to appear although tracing
    // was just switched off.
    UnregisterSqliteProcedure(u"spLoginCheck");
    EXPECT_THROW(p.ExecProc(), Exception);
    ASSERT_EQ(logger.Entries.size(), 1u);
    EXPECT_EQ(logger.Entries[0].Type, letError);
    EXPECT_EQ(logger.Entries[0].Text, u"Error Calling SP");
    EXPECT_EQ(logger.Entries[0].Style, ppsBasic2);
    EXPECT_EQ(logger.Entries[0].Names, (std::vector<String>{u"ProcName", u"TranCount", u"E"}));
    ASSERT_EQ(logger.Entries[0].Values.size(), 3u);
    EXPECT_EQ(logger.Entries[0].Values[0], u"spLoginCheck");
    EXPECT_EQ(logger.Entries[0].Values[1], u"0");
    EXPECT_NE(logger.Entries[0].Values[2].find(u"spLoginCheck"), String::npos);
    // Secret4 is the common beginning of both password values, so one search covers them. The
    // entries were cleared before the failure, so this looks at the error entry.
    for (const auto& e : logger.Entries)
        for (const String& v : e.Values) EXPECT_EQ(v.find(u"Secret4"), String::npos);
}

TEST_F(ExtStoredProc, TheLockTraceRunsTheProcedureOnAThreadWhileTheDefaultSessionLooksForTheBlocker) {
    TExtStoredProc p(nullptr, u"GetNextNumber", State, false);
    SetNext(p, 1);
    EXPECT_EQ(p.TraceProcessInfo(nullptr, true), 0);  // tracing is off
    EXPECT_EQ(p.GetTrace(), nullptr);
    p.SetTraceEnabled(true);
    // A prepared answer for the process list, with one blocking process, 77. The default session
    // finds it when it looks for the blocker.
    TDbResultSet blocker;
    blocker.Columns = {{u"spid", ftInteger}, {u"hpid", ftString, 10}};
    blocker.Rows.push_back({Variant(77), Variant(u"4711")});
    Probe().ProcessList.push_back(blocker);
    // The procedure runs on its own thread during this call, and the nonzero code comes back with
    // the trace open on the blocker's row and the thread already released.
    EXPECT_EQ(p.TraceProcessInfo(nullptr, true), 1222);
    ASSERT_NE(p.GetTrace(), nullptr);
    EXPECT_EQ(p.GetTrace()->GetState(), TXState::GetDefaultState());
    EXPECT_TRUE(p.GetTrace()->GetActive());  // on the blocker's row
    EXPECT_EQ(p.GetTrace()->FieldByName(u"spid").GetAsInteger(), 77);
    EXPECT_EQ(p.GetTrace()->GetThread(), nullptr);
    EXPECT_EQ(p.ParamByName(u"Identity").GetAsInteger(), 100);  // the procedure ran on its thread
    EXPECT_EQ(p.TraceProcessInfo(nullptr, true), 0);            // the trace is still open
    // An open trace makes further calls return 0 without looking again, as just seen. ExecProc
    // closes it, so the trace can be used anew.
    p.ExecProc();                                               // closes it
    EXPECT_FALSE(p.GetTrace()->GetActive());
    // Without a lock time-out the code is the session's error status.
    EXPECT_EQ(p.TraceProcessInfo(nullptr, false), 0);
}

}  // namespace
