// The named-session facade and the base query over the real embedded database: Get with a
// transaction, Drop with commit, rollback and keep, the session scope, the default session, identity
// and row count.
#include "database/SessionFixture.h"

#include "foundation/SystemTL.h"

namespace sessions {
namespace {

// Takes sessions by name, inserts guests through them and hands them back, checking after each way
// of ending whether a transaction is open, whether the pool holds the session in use and how many
// rows remain. Sessions come from TXState::Get and go back with TXState::Drop, or a TStateScope
// does both. Each Get needs its Drop, since a reserved name is refused to others while its session
// is in use. Probe makes a coming commit or rollback fail, which shows how errors travel. Further
// tests cover the session of a query and the list of validation errors.
class NamedSession : public SessionTest {
protected:
    void Insert(TXState* S, const String& Name) { S->Execute(u"INSERT INTO Guest (Name) VALUES ('" + Name + u"')"); }
};

TEST_F(NamedSession, DropCommitsRollsBackOrKeeps) {
    struct Case {
        bool Commit, Keep;
        int Rows;
        bool InUse;
    };
    // Keep ends the transaction but not the use: the third case commits its row and still holds
    // the session.
    for (const Case c : {Case{true, false, 1, false}, Case{false, false, 0, false}, Case{true, true, 1, true}}) {
        SCOPED_TRACE(testing::Message() << c.Commit << c.Keep);
        TXState* s = TXState::Get(u"NightAuditConnection", nullptr, true, true);
        EXPECT_TRUE(s->InTransaction());
        Insert(s, u"A");
        TXState::Drop(s, c.Commit, c.Keep);
        EXPECT_FALSE(s->InTransaction());
        EXPECT_EQ(Rows(s), c.Rows);
        EXPECT_EQ(s->GetPoolStateItem()->GetPoolMeta()->GetInUse(), c.InUse);
        if (c.InUse) {
            // The kept session occupies its reserved name, so another Get is refused until the
            // Drop below really hands it back.
            EXPECT_THROW(TXState::Get(u"NightAuditConnection", nullptr, false, true), ERangeError);
            TXState::Drop(s, false);
        }
        // The pool does not destroy a returned session, so the same object serves the name again
        // and s stays usable after Drop.
        EXPECT_EQ(TXState::Get(u"NightAuditConnection", nullptr, false, true), s);
        TXState::Drop(s, false);
        // Clears the committed row so that the next case counts from zero.
        s->Execute(u"DELETE FROM Guest");
    }
}

TEST_F(NamedSession, DropOfTheDefaultSessionDoesNothing) {
    TXState* s = TXState::GetDefaultState();
    s->BeginTrans();
    // Even with commit asked for, the transaction of the default session stays open, so the test
    // has to roll it back itself.
    TXState::Drop(s, true);
    EXPECT_TRUE(s->InTransaction());
    s->RollBack();
    TXState::Drop(nullptr, true);
}

TEST_F(NamedSession, GetRollsBackWhatAnEarlierUserLeftOpen) {
    TXState* s = TXState::Get(u"Worker", nullptr, true, true);
    Insert(s, u"left over");
    ASSERT_TRUE(s->InTransaction());
    // The held session is passed in again. Get rolls back the open work and begins a new
    // transaction, so a transaction is still open afterwards while the inserted row is gone.
    EXPECT_EQ(TXState::Get(u"Worker", s, true), s);  // no structured logger: nothing logged, no failure
    EXPECT_TRUE(s->InTransaction());
    EXPECT_EQ(Rows(s), 0);
    TXState::Drop(s, true);
}

TEST_F(NamedSession, AFailedCommitHandsTheSessionBackAndThenRaises) {
    TXState* s = TXState::Get(u"NightAuditConnection", nullptr, true, true);
    Insert(s, u"A");
    // Set after the insert, so that the commit inside Drop is the one that fails.
    Probe().FailNextCommit = true;
    EXPECT_THROW(TXState::Drop(s, true), EDbError);
    EXPECT_FALSE(s->InTransaction());
    EXPECT_FALSE(s->GetPoolStateItem()->GetPoolMeta()->GetInUse());
    // The failed commit was followed by a rollback, so nothing of the insert remains.
    EXPECT_EQ(Rows(s), 0);
    // The reserved name is free again.
    EXPECT_EQ(TXState::Get(u"NightAuditConnection", nullptr, true, true), s);
    TXState::Drop(s, true);
}

TEST_F(NamedSession, DropWithCommitOfADeadSessionReportsItAndHandsItBack) {
    TXState* s = TXState::Get(u"NightAuditConnection", nullptr, true, true);
    // Breaks the connection beneath the session while its transaction is open, so the commit has
    // nothing left to run on.
    BackendOf(s).Drop();
    try {
        TXState::Drop(s, true);
        FAIL();
    } catch (const EBrokenConnectionException& e) {
        EXPECT_EQ(e.Message(), u"TXState.Drop: Broken connection (Commit failed)");
    }
    // The session is handed back although Drop raised, otherwise the reserved name would stay
    // blocked.
    EXPECT_FALSE(s->GetPoolStateItem()->GetPoolMeta()->GetInUse());
}

TEST_F(NamedSession, StartTransactionReconnectsADeadSession) {
    TXState* s = TXState::Get(u"Worker", nullptr, false, true);
    BackendOf(s).Drop();
    s->StartTransaction(u"unused");
    EXPECT_TRUE(s->InTransaction());
    // The dead connection is noticed when the transaction starts, and the repair is reported once.
    EXPECT_EQ(Count(msgStateReconnect), 1);
    TXState::Drop(s, false);
}

using StateScope = NamedSession;

TEST_F(StateScope, CommitsOnlyWhenToldAndAlwaysHandsTheSessionBack) {
    enum TEnd { eCommit, eHandBack, eLeaveTheScope };
    struct Case {
        TEnd End;
        int Rows;
    };
    for (const Case c : {Case{eCommit, 1}, Case{eHandBack, 0}, Case{eLeaveTheScope, 0}}) {
        SCOPED_TRACE(c.End);
        // Declared outside the scope so that the session can still be examined once the scope has
        // ended.
        TXState* s = nullptr;
        {
            TStateScope scope(u"NightAuditConnection", {ssoStartTransaction, ssoReserved});
            s = scope.State();
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->InTransaction());
            // The reserved session is the scope's while it lasts.
            EXPECT_THROW(TXState::Get(u"NightAuditConnection", nullptr, false, true), ERangeError);
            Insert(s, u"A");
            if (c.End == eCommit) scope.Commit();
            if (c.End == eHandBack) scope.HandBack();
            // An explicit end takes the session from the scope at once, so State is null and
            // nothing is left to hand back when the block closes.
            if (c.End != eLeaveTheScope) {
                EXPECT_EQ(scope.State(), nullptr);
            }
        }
        EXPECT_FALSE(s->InTransaction());
        EXPECT_FALSE(s->GetPoolStateItem()->GetPoolMeta()->GetInUse());
        // Only the commit keeps the row. Handing back and simply leaving the block both roll it
        // back.
        EXPECT_EQ(Rows(s), c.Rows);
        s->Execute(u"DELETE FROM Guest");
    }
}

TEST_F(StateScope, BeginsATransactionOnlyWhenAskedAndReservesOnlyWhenAsked) {
    TXState* range = nullptr;
    {
        TStateScope scope(u"First", {});
        range = scope.State();
        EXPECT_FALSE(range->InTransaction());
    }
    {
        // A session of the shared range, free again, serves the next name.
        TStateScope scope(u"Second", {ssoStartTransaction});
        // The first scope handed its session back on leaving, and an unreserved name may get any
        // free session, so the same object turns up under another name.
        EXPECT_EQ(scope.State(), range);
        EXPECT_TRUE(range->InTransaction());
    }
    TStateScope reserved(u"NightAuditConnection", {ssoReserved});
    // The two options are independent: a reserved session comes without a transaction unless one
    // is asked for.
    EXPECT_FALSE(reserved.State()->InTransaction());
    EXPECT_THROW(TXState::Get(u"NightAuditConnection", nullptr, false, true), ERangeError);
}

TEST_F(StateScope, TheWorksFailureReachesTheCallerAlsoWhenTheRollbackFailsToo) {
    for (const bool rollbackFails : {false, true}) {
        SCOPED_TRACE(rollbackFails);
        TXState* s = nullptr;
        try {
            TStateScope scope(u"NightAuditConnection", {ssoStartTransaction, ssoReserved});
            s = scope.State();
            Insert(s, u"A");
            // This rollback runs while the exception is on its way out of the scope. A second
            // exception leaving the destructor then would end the program, so the scope must keep
            // the failure to itself.
            Probe().FailNextRollback = rollbackFails;
            throw EAbort(u"The work failed.");
        } catch (const EAbort& e) {
            EXPECT_EQ(e.Message(), u"The work failed.");
        }
        // A session whose rollback failed is still in its transaction: the pool keeps it out of use.
        EXPECT_EQ(s->InTransaction(), rollbackFails);
        EXPECT_EQ(s->GetPoolStateItem()->GetPoolMeta()->GetInUse(), rollbackFails);
        // Only one rollback was made to fail, so this Drop can finish the work and free the
        // session. The count of 0 below holds for both rounds.
        if (rollbackFails) TXState::Drop(s, false);
        EXPECT_EQ(Rows(s), 0);
    }
}

TEST_F(StateScope, AnExplicitEndPassesItsFailureOnAfterTheSessionWentBack) {
    {
        TStateScope scope(u"NightAuditConnection", {ssoStartTransaction, ssoReserved});
        TXState* s = scope.State();
        Insert(s, u"A");
        Probe().FailNextCommit = true;
        EXPECT_THROW(scope.Commit(), EDbError);
        // The scope lets go of the session although the commit raised, so leaving the block does
        // not try to end it again.
        EXPECT_EQ(scope.State(), nullptr);
        EXPECT_FALSE(s->GetPoolStateItem()->GetPoolMeta()->GetInUse());
        EXPECT_EQ(Rows(s), 0);
    }
    TStateScope scope(u"NightAuditConnection", {ssoStartTransaction, ssoReserved});
    TXState* s = scope.State();
    Probe().FailNextRollback = true;
    try {
        scope.HandBack();
        FAIL();
    } catch (const EVelmoraException& e) {
        // The failed rollback leaves the transaction open, and the pool refuses to take back such
        // a session. The caller sees this refusal, not the error of the rollback.
        EXPECT_EQ(
            e.Message(),
            u"TStateCollection.Return: You cannot drop a state (NightAuditConnection) which is in a transaction!");
    }
    EXPECT_EQ(scope.State(), nullptr);
    // The scope no longer knows the session, which is still in use, so the test has to end it.
    TXState::Drop(s, false);
}

TEST_F(StateScope, ALentSessionIsLeftAsTheCallerHasIt) {
    TXState* s = TXState::Get(u"Worker", nullptr, true, true);
    Insert(s, u"A");
    for (const bool commit : {true, false}) {
        // A scope around a session it was given takes no part in its life: the options start
        // nothing, Commit commits nothing and leaving hands nothing back.
        TStateScope scope(s, u"Lent", {ssoStartTransaction, ssoReserved});
        EXPECT_EQ(scope.State(), s);
        if (commit) scope.Commit();
    }
    EXPECT_TRUE(s->InTransaction());
    EXPECT_TRUE(s->GetPoolStateItem()->GetPoolMeta()->GetInUse());
    // The row is visible because its own transaction is still open. The rollback in the Drop below
    // removes it, which proves that Commit in the first round did not commit.
    EXPECT_EQ(Rows(s), 1);
    TXState::Drop(s, false);
    EXPECT_EQ(Rows(s), 0);
}

TEST_F(NamedSession, AQueryWithoutSessionUsesTheReadOnlyDefault) {
    TBaseQuery q(nullptr);
    ASSERT_NE(q.GetState(), nullptr);
    EXPECT_EQ(q.GetState()->GetTitle(), u"ReadOnlyState");
    EXPECT_EQ(q.GetSQLConnection(), q.GetState()->GetSQLConnection());
    EXPECT_TRUE(q.GetProviderReadOnly());
    EXPECT_TRUE(q.GetNoMetadata());
    EXPECT_FALSE(q.GetActiveExt());

    TXState* w = TXState::Get(u"Worker", nullptr, false, true);
    // Giving the query a session also switches its connection, and both read-only settings follow
    // that session.
    q.SetState(w);
    EXPECT_FALSE(q.GetProviderReadOnly());
    EXPECT_FALSE(q.GetNoMetadata());
    EXPECT_EQ(q.GetSQLConnection(), w->GetSQLConnection());
    q.SetState(nullptr);
    EXPECT_EQ(q.GetState(), nullptr);
    EXPECT_EQ(q.GetSQLConnection(), w->GetSQLConnection());  // nothing else changes
    // A direct connection without a session: read-only exactly for the default session's.
    q.SetSQLConnection(w->GetSQLConnection());
    EXPECT_FALSE(q.GetProviderReadOnly());
    q.SetSQLConnection(TXState::GetDefaultState()->GetSQLConnection());
    EXPECT_TRUE(q.GetProviderReadOnly());
    TXState::Drop(w, true);
}

TEST_F(NamedSession, IdentityAndRowCountComeFromTheSameSession) {
    TXState* s = TXState::Get(u"Worker", nullptr, false, true);
    TBaseQuery q(nullptr, s);
    int identity = -5, rows = -5;
    // Nothing has been inserted yet: the answer is false, and the variable is set to 0 and does
    // not keep its -5.
    EXPECT_FALSE(q.GetIdentity(identity));
    EXPECT_EQ(identity, 0);
    q.GetSQL().SetText(u"INSERT INTO Guest (Name) VALUES ('A'), ('B')");
    EXPECT_EQ(q.ExecSQL(), 2);
    // Empties the record of statements sent so far, so that the comparison below sees only the two
    // reads.
    Sent();
    // The row count is read first, because @@rowcount belongs to the last statement and any other
    // one in between would change it.
    EXPECT_TRUE(q.GetRowCount(rows));
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(q.GetIdentity(identity));
    // Two rows were inserted, and the identity is that of the last one.
    EXPECT_EQ(identity, 2);
    EXPECT_EQ(Sent(), (std::vector<String>{u"/*TBaseQuery.GetRowCount*/ SELECT @@rowcount",
                                           u"/*TBaseQuery.GetIdentity*/ SELECT @@Identity"}));
    TXState::Drop(s, true);
}

}  // namespace
}  // namespace sessions

namespace {

TEST(ValidateDataSet, ErrorsAreKeptOncePerNameRecordAndCode) {
    TValidateDataSet errors(nullptr);
    EXPECT_TRUE(errors.GetActive());
    errors.ErrorAdd(u"Customer", 3, 10, u"Name1");
    // Name, record and code make an error the same. The different field list neither adds a row
    // nor changes the first one.
    errors.ErrorAdd(u"Customer", 3, 10, u"Name1;Name2");  // already there: nothing added
    errors.ErrorAdd(u"Customer", 3, 11, u"Zip");
    errors.ErrorAdd(u"Customer", 4, 10, u"Name1");
    errors.ErrorAdd(u"O'Brien", 3, 10, u"Name1");
    EXPECT_EQ(errors.GetRecordCount(), 4);
    // A successful search also moves to the row it found, so the getters below read that error and
    // not the first one.
    EXPECT_TRUE(errors.ErrorExist(u"Customer", 3, 11));
    EXPECT_EQ(errors.GetFields(), u"Zip");
    EXPECT_EQ(errors.GetErrorCode(), 11);
    EXPECT_FALSE(errors.ErrorExist(u"Customer", 5, 10));
    EXPECT_TRUE(errors.ErrorsExist(u"Customer", 4));
    EXPECT_EQ(errors.GetDataSetName(), u"Customer");
    EXPECT_EQ(errors.GetRecordNo(), 4);

    // Both codes of record 3 go, 10 and 11. The same record number under O'Brien is left alone.
    EXPECT_EQ(errors.ErrorDeleteAll(u"Customer", 3), 2);
    // No filter may remain after the deletion, or the record count below would not cover the whole
    // list: 4 - 2 = 2.
    EXPECT_FALSE(errors.GetFiltered());
    EXPECT_EQ(errors.GetRecordCount(), 2);
    EXPECT_FALSE(errors.ErrorsExist(u"Customer", 3));
    // The quote in the name must not disturb the search for the rows to delete.
    EXPECT_EQ(errors.ErrorDeleteAll(u"O'Brien", 3), 1);
    EXPECT_EQ(errors.ErrorDeleteAll(u"Customer", 9), 0);
    EXPECT_EQ(errors.GetRecordCount(), 1);
}

}  // namespace
