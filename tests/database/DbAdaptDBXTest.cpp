// The SQL Server session over the real embedded database: transactions, savepoints, the statements it
// sends, the session number, and the recovery from a lost connection.
#include "database/SessionFixture.h"

#include "foundation/SystemTL.h"
#include "platform/os/Registry.h"

namespace sessions {
namespace {

// Gives these tests a suite name of their own; the whole set-up comes from SessionTest.
class Session : public SessionTest {};

// Listed in the order in which they are sent, which the first test compares by index. The
// reconnect test uses the second one to recognise a renewed session.
const String kDefaults[] = {
    u"/*TVSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED",
    u"/*TVSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000",
};

TEST_F(Session, ANewSessionGetsTheSessionDefaults) {
    TXState* s = Named(u"Worker", true);
    const auto sent = Sent();
    // Exactly these two and nothing else; the check also guards the indexes below.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], kDefaults[0]);
    EXPECT_EQ(sent[1], kDefaults[1]);
    EXPECT_EQ(s->GetLockTimeOut(), 2000);
    EXPECT_TRUE(s->GetWriteable());
    // The connection carries the number of its pool entry as its name, not the name the session
    // was asked for.
    EXPECT_EQ(s->GetSQLConnection()->GetConnectionName(), IntToStr(s->GetPoolStateItem()->GetID()));
    // The driver's word for the READ UNCOMMITTED level sent above; the two have to agree.
    EXPECT_EQ(s->GetParams().GetValues(u"DevartSQLServer TransIsolation"), u"dirtyread");
    EXPECT_EQ(s->GetParams().IndexOfName(u"DbAccessProvider"), -1);
    TXState::Drop(s, true);
}

TEST_F(Session, LockTimeOutIsSentWithTheClassComment) {
    TXState* s = Named(u"Worker", true);
    // Drops the session defaults from the record, which contain a SET LOCK_TIMEOUT of their own.
    Sent();
    s->SetLockTimeOut(5000);
    EXPECT_EQ(Sent(), std::vector<String>{u"/*TVSQLConnection.SetLockTimeOut*/SET LOCK_TIMEOUT 5000"});
    EXPECT_EQ(s->GetLockTimeOut(), 5000);
    TXState::Drop(s, true);
}

TEST_F(Session, BeginTransTwiceRunsOneTransaction) {
    TXState* s = Named(u"Worker", true);
    s->BeginTrans();
    // The second call joins the running transaction instead of nesting. If it raised the count to
    // 2, the single Commit below would leave the row pending.
    s->BeginTrans();
    EXPECT_TRUE(s->InTransaction());
    EXPECT_EQ(s->TransactionCount(), 1);
    s->Execute(u"INSERT INTO Guest (Name) VALUES ('A')");
    s->Commit();
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(s->TransactionCount(), 0);
    EXPECT_EQ(Rows(s), 1);
    TXState::Drop(s, true);
}

TEST_F(Session, ACommitOnTheReadOnlySessionCommitsNothing) {
    TXState* s = TXState::GetDefaultState();
    EXPECT_FALSE(s->GetWriteable());
    s->BeginTrans();
    s->Commit();
    // On a session that is not writeable Commit leaves the transaction open, so the code using it
    // has to end it with RollBack.
    EXPECT_TRUE(s->InTransaction());
    s->RollBack();
    EXPECT_FALSE(s->InTransaction());
}

TEST_F(Session, SavepointsAreNamedByDepthAndRolledBackInnermostFirst) {
    TXState* s = Named(u"Worker", true);
    TNestedTransaction* nested = s->NestedTran();
    // A savepoint needs a surrounding transaction; without one the call raises instead of starting
    // one.
    EXPECT_THROW(nested->BeginTran(), EVelmoraException);
    s->BeginTrans();
    s->Execute(u"INSERT INTO Guest (Name) VALUES ('kept')");
    Sent();
    nested->BeginTran();
    s->Execute(u"INSERT INTO Guest (Name) VALUES ('level0')");
    nested->BeginTran();
    s->Execute(u"INSERT INTO Guest (Name) VALUES ('level1')");
    ASSERT_EQ(nested->Count(), 2);
    EXPECT_EQ(nested->Get(0), u"Level0");
    EXPECT_EQ(nested->Get(1), u"Level1");
    const auto sent = Sent();
    EXPECT_EQ(sent[0], u"/*TVDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0");
    // Index 2, because the INSERT of level0 lies between the two savepoints in the record.
    EXPECT_EQ(sent[2], u"/*TVDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level1");

    nested->Rollback();  // back to Level1: the last row goes
    EXPECT_EQ(nested->Count(), 1);
    // "kept" and "level0" remain. Only what was written after the innermost savepoint is undone,
    // and the outer transaction goes on.
    EXPECT_EQ(Rows(s), 2);
    const String batch = Sent().at(0);
    EXPECT_EQ(batch.rfind(u"/* TVDbxNestedTransaction.Rollback*/\r", 0), 0u);
    EXPECT_NE(batch.find(u"ROLLBACK TRANSACTION Level1"), String::npos);
    // The lines of the batch are separated by a carriage return alone, so no line feed may occur
    // in it.
    EXPECT_EQ(batch.find(u'\n'), String::npos);

    nested->BeginTran();
    // The name follows from the present depth, not from a running counter. With one savepoint
    // left, the next is Level1 again.
    EXPECT_EQ(nested->Get(1), u"Level1");
    Sent();
    nested->Commit();  // pops Level1, sends nothing
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(nested->Count(), 1);
    EXPECT_EQ(nested->Get(0), u"Level0");
    nested->Rollback();
    // Rolling back to Level0 removes "level0" as well; "kept" was written before that savepoint
    // and stays.
    EXPECT_EQ(Rows(s), 1);
    EXPECT_EQ(nested->Count(), 0);
    nested->Rollback();  // nothing left: nothing sent
    s->Commit();
    EXPECT_EQ(Rows(s), 1);
    TXState::Drop(s, true);
}

TEST_F(Session, TransactionCountOfAClosedSessionIsMinusOneWithoutAStatement) {
    TXState* s = Named(u"Worker", true);
    s->SetConnected(false);
    Sent();
    // Minus one keeps "no connection" apart from 0, which an open session gives when no
    // transaction runs. Neither this nor IsAlive may try to reach the server here, as the empty
    // record shows.
    EXPECT_EQ(s->TransactionCount(), -1);
    EXPECT_FALSE(s->IsAlive());
    EXPECT_TRUE(Sent().empty());
    s->SetConnected(true);
    TXState::Drop(s, true);
}

TEST_F(Session, TheSessionNumberIsAskedOncePerConnection) {
    TXState* s = Named(u"Worker", true);
    Sent();
    const int spid = s->GetSPID();
    EXPECT_GE(spid, 51);
    EXPECT_EQ(s->SPID(), spid);
    // Two reads, one statement: the number is kept after the first answer.
    EXPECT_EQ(Sent(), std::vector<String>{u"/*TSQLQuery.SetSPID*/SELECT @@spid"});
    s->SetConnected(false);
    s->SetConnected(true);
    // The kept number belongs to the connection and must be forgotten on closing. Otherwise the
    // session would go on reporting the number of a connection that is gone.
    EXPECT_NE(s->GetSPID(), spid);
    EXPECT_EQ(Sent(), std::vector<String>{u"/*TSQLQuery.SetSPID*/SELECT @@spid"});
    TXState::Drop(s, true);
}

TEST_F(Session, ServerTimeUserAndServiceParameters) {
    TXState* s = Named(u"Worker", true);
    Sent();
    EXPECT_GT(s->GetServerDateTime(), EncodeDate(2020, 1, 1));
    EXPECT_EQ(Sent(), std::vector<String>{u"/*TSQLQuery.GetServerDateTime*/ SELECT getdate()"});
    EXPECT_EQ(s->GetServerName(), u"localhost");
    EXPECT_EQ(s->GetDatabaseName(), File);
    EXPECT_EQ(s->GetServiceParam(u"Database", u"Anything", u"x"), u"");  // no UserId.Sys behind this user
    EXPECT_EQ(s->GetTitle(), u"Worker");
    TXState::Drop(s, true);
}

TEST_F(Session, TheConnectStringMasksPasswordsAndTheConnectionKeepsThem) {
    TXState* s = Named(u"Worker", true);
    // The semicolon inside the password is deliberate: text cut at semicolons would mask only the
    // first part and leave "1" readable.
    s->GetParams().SetValues(u"Password", u"Geheim;1");
    s->GetParams().SetValues(u"PWD", u"Geheim2");
    const String text = s->GetConnectString();
    EXPECT_EQ(Pos(u"Geheim", text), 0) << U8(text);
    // Five stars whatever the length, so the text does not give away how long the password is.
    EXPECT_GT(Pos(u";Password=*****;", text), 0) << U8(text);
    EXPECT_GT(Pos(u";PWD=*****", text), 0) << U8(text);
    EXPECT_GT(Pos(u"Backend=TestSQLite", text), 0) << U8(text);
    // Only the text made for display is masked. The parameters keep the real values, which the
    // reconnect below needs.
    EXPECT_EQ(s->GetParams().GetValues(u"Password"), u"Geheim;1");
    s->Reconnect();
    EXPECT_TRUE(s->GetConnected());
    EXPECT_EQ(s->GetParams().GetValues(u"PWD"), u"Geheim2");
    TXState::Drop(s, true);
}

TEST_F(Session, CancelIsNotSupported) {
    TXState* s = Named(u"Worker", true);
    try {
        s->Cancel();
        FAIL();
    } catch (const EVelmoraException& e) {
        EXPECT_EQ(e.Message(),
                  u"TVSQLConnection.Cancel: Unsupported method. DBX does not support asynchronuos communication.");
    }
    TXState::Drop(s, true);
}

TEST_F(Session, ALostConnectionReconnectsOnceAndGetsItsDefaultsAgain) {
    TXState* s = Named(u"Worker", true);
    s->BeginTrans();
    s->NestedTran()->BeginTran();
    s->Commit();
    // Commit ends the transaction but leaves the savepoint list as it was. This leftover entry is
    // what the reconnect has to clear.
    ASSERT_EQ(s->NestedTran()->Count(), 1);
    TXState::GetDefaultState();  // the program's reconnect guard reads through it
    // Read after the default session was fetched, so that a connection opened for it is not taken
    // for the reconnect.
    const int opens = Probe().Opens;
    BackendOf(s).Drop();
    EXPECT_FALSE(s->IsAlive());
    Sent();
    Messages.clear();
    s->BeginTrans();  // fails on the dead link, reconnects, begins again
    EXPECT_EQ(Probe().Opens, opens + 1);
    EXPECT_EQ(Count(msgStateReconnect), 1);
    EXPECT_TRUE(s->InTransaction());
    // The savepoints went down with the old connection. An entry kept here would make the next one
    // Level1 and a rollback aim at a name the server does not know.
    EXPECT_EQ(s->NestedTran()->Count(), 0);
    const auto sent = Sent();
    // Lock time-out and isolation level belong to the connection, so a new one starts without them
    // and they must be sent again. They are searched for because other statements stand around
    // them.
    EXPECT_NE(std::find(sent.begin(), sent.end(), kDefaults[1]), sent.end());
    // The repeated begin reached the new connection: the count comes from there and is 1, not 2.
    EXPECT_EQ(s->TransactionCount(), 1);
    s->Execute(u"INSERT INTO Guest (Name) VALUES ('after')");
    s->Commit();
    EXPECT_EQ(Rows(s), 1);
    TXState::Drop(s, true);
}

TEST_F(Session, AReconnectNoObserverAllowsLeavesTheSessionClosed) {
    AllowReconnect = false;
    TXState* s = Named(u"Worker", true);
    try {
        s->Reconnect();
        FAIL();
    } catch (const EBrokenConnectionException& e) {
        EXPECT_EQ(e.Message(),
                  u"TVSQLConnection.Reconnect: Reconnect not allowed while NightAudit or Webupdate is running.");
    }
    // A refusal does not bring the old connection back, so the caller is left with a closed
    // session.
    EXPECT_FALSE(s->GetConnected());
    TXState::Drop(s, true);
}

TEST_F(Session, ACommitOnADeadSessionReconnectsAndReportsTheBrokenConnection) {
    TXState* s = Named(u"Worker", true);
    s->BeginTrans();
    BackendOf(s).Drop();
    try {
        // A commit cannot simply be repeated after a reconnect, since the work it should keep
        // vanished with the old connection. The session is made usable again, and the exception
        // tells the caller to redo the work.
        s->Commit();
        FAIL();
    } catch (const EBrokenConnectionException& e) {
        // The driver's own text is appended directly behind the closing bracket, without a blank.
        EXPECT_EQ(e.Message(),
                  u"TVSQLConnection.StateTransactionEnd: Broken connection (Commit failed)Communication link failure");
    }
    EXPECT_TRUE(s->IsAlive());
    EXPECT_FALSE(s->InTransaction());
    TXState::Drop(s, true);
}

TEST_F(Session, ARefusedCommitOnALiveSessionRollsBackAndPassesTheFailureOn) {
    TXState* s = Named(u"Worker", true);
    s->BeginTrans();
    s->Execute(u"INSERT INTO Guest (Name) VALUES ('lost')");
    Probe().FailNextCommit = true;
    // The link is alive, so this is the plain database error and not the one for a broken
    // connection. The transaction is rolled back before the error goes on, so no locks or
    // half-done work stay behind.
    EXPECT_THROW(s->Commit(), EDbError);
    EXPECT_FALSE(s->InTransaction());
    EXPECT_EQ(s->TransactionCount(), 0);
    EXPECT_EQ(Rows(s), 0);
    TXState::Drop(s, true);
}

TEST(ClientLibrary, TheFirstNativeClientFromTenOnIsTaken) {
    TMemoryRegistry registry;
    // The registry is a local object. The previous one is kept so that it can be put back before
    // this one goes out of scope.
    TRegistryStore* previous = SetRegistry(&registry);
    EXPECT_EQ(FindClientLibrary(), u"");
    registry.CreateKey(TRegRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client 11.0");
    EXPECT_EQ(FindClientLibrary(), u"sqlncli11.dll");
    registry.CreateKey(TRegRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client 10.0");
    // Version 11 is still registered, yet 10 wins as soon as it is there: the search runs upwards
    // from 10 and stops at the first hit.
    EXPECT_EQ(FindClientLibrary(), u"sqlncli10.dll");
    DbAdaptDBX::TUnitController::Initialization();
    EXPECT_EQ(ClientLibrary(), u"sqlncli10.dll");
    EXPECT_EQ(ClientDriverName(), u"SQL Server Native Client 10.0");
    // Put back before the module is shut down and started again, so that nothing started
    // afterwards reads the local registry.
    SetRegistry(previous);
    DbAdaptDBX::TUnitController::Finalization();
    // Finalization forgets the library, and no new search follows until the module is initialized
    // again.
    EXPECT_EQ(ClientLibrary(), u"");
    DbAdaptDBX::TUnitController::Initialization();
}

TEST(ClientLibrary, TheRegistryIsReadWhenASessionFirstAsksAfterStartUp) {
    TMemoryRegistry registry;
    TRegistryStore* previous = SetRegistry(&registry);
    // Start-up itself does not search. The key is created only after this call and is still found,
    // because the first question triggers the reading.
    DbAdaptDBX::TUnitController::Initialization();
    registry.CreateKey(TRegRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client 11.0");
    EXPECT_EQ(ClientLibrary(), u"sqlncli11.dll");
    // Once read, it stays until the next start-up.
    registry.CreateKey(TRegRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client 10.0");
    // A fresh search would now prefer 10; the answer 11 shows that the kept one is used, and for
    // the driver name as well as for the library.
    EXPECT_EQ(ClientDriverName(), u"SQL Server Native Client 11.0");
    DbAdaptDBX::TUnitController::Initialization();
    EXPECT_EQ(ClientDriverName(), u"SQL Server Native Client 10.0");
    SetRegistry(previous);
    // Initialization discards the kept answer, so later tests search the restored registry and do
    // not inherit version 10 from this one.
    DbAdaptDBX::TUnitController::Initialization();
}

}  // namespace
}  // namespace sessions
