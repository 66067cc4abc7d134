// The session pool over the real embedded database: the shared default session, reserved and range
// sessions, messages 41 and 42, the idle sweep on the manual clock, and the refusals.
#include "database/SessionFixture.h"

#include "foundation/SystemTL.h"

namespace sessions {
namespace {

class StatePool : public SessionTest {};

TEST_F(StatePool, TheDefaultSessionIsSharedReadOnlyAndAnnouncesNothing) {
    TDbState* a = Pool()->Get(daptDbx);
    // The first session has not been returned, yet the second request succeeds: the default
    // session is shared and not lent to one holder.
    TDbState* b = Pool()->Get(daptDbx);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetTitle(), u"ReadOnlyState");
    EXPECT_FALSE(a->GetWriteable());
    EXPECT_TRUE(a->GetConnected());
    EXPECT_EQ(Pool()->Count(), 1);
    EXPECT_EQ(Count(msgStateConnected), 0);
}

TEST_F(StatePool, AReservedSessionIsAnnouncedOnceAndRefusedWhileInUse) {
    TDbState* s = Pool()->Get(u"NightAuditConnection", true, daptDbx);
    EXPECT_EQ(Count(msgStateConnected), 1);
    try {
        Pool()->Get(u"NightAuditConnection", true, daptDbx);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_NE(e.Message().find(u"Reserved item in use"), String::npos);
    }
    Pool()->Return(s);
    // The name is free again and its session is still connected, so the same object comes back and
    // the count of announcements stays at 1.
    EXPECT_EQ(Pool()->Get(u"NightAuditConnection", true, daptDbx), s);
    EXPECT_EQ(Count(msgStateConnected), 1);
    Pool()->Return(s);
}

TEST_F(StatePool, ARefusalNeverShowsThePassword) {
    // Credentials are added to the usual connection string so that the refusal has something to
    // leave out.
    Pool()->Init(ptNormal, String(), ConnectionString() + u";User_Name=sa;Password=Secret42");
    TDbState* s = Pool()->Get(u"NightAuditConnection", true, daptDbx);
    try {
        Pool()->Get(u"NightAuditConnection", true, daptDbx);
        FAIL();
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message().find(u"Secret42"), String::npos) << U8(e.Message());
        // The user name must be present: it proves that the message does list the parameters and
        // that the password alone was held back.
        EXPECT_NE(e.Message().find(u"User_Name=sa"), String::npos);
    }
    Pool()->Return(s);
}

TEST_F(StatePool, AFreeRangeSessionServesAnotherNameAndTakesIt) {
    // With false as second argument the session is a range one: once returned, it may serve any
    // name. A reserved one, with true, is kept for its own.
    TDbState* s = Pool()->Get(u"First", false, daptDbx);
    EXPECT_EQ(Count(msgStateConnected), 1);
    Pool()->Return(s);
    TDbState* t = Pool()->Get(u"Second", false, daptDbx);
    EXPECT_EQ(t, s);
    EXPECT_EQ(t->GetTitle(), u"Second");
    EXPECT_EQ(Count(msgStateConnected), 1);
    TDbState* u = Pool()->Get(u"Third", false, daptDbx);  // Second is in use: a new one
    EXPECT_NE(u, s);
    EXPECT_EQ(Count(msgStateConnected), 2);
    Pool()->Return(t);
    Pool()->Return(u);
}

TEST_F(StatePool, ASessionInATransactionIsNotTakenBack) {
    TDbState* s = Pool()->Get(u"Worker", true, daptDbx);
    s->BeginTrans();
    try {
        Pool()->Return(s);
        FAIL();
    } catch (const EVelmoraException& e) {
        EXPECT_EQ(e.Message(), u"TStateCollection.Return: You cannot drop a state (Worker) which is in a transaction!");
    }
    // The refused return changes nothing: the session is still marked as in use, and after the
    // rollback the same call succeeds.
    EXPECT_TRUE(s->GetPoolStateItem()->GetPoolMeta()->GetInUse());
    s->RollBack();
    Pool()->Return(s);
    EXPECT_FALSE(s->GetPoolStateItem()->GetPoolMeta()->GetInUse());
}

TEST_F(StatePool, IdleRangeSessionsAreSweptAfterMoreThanThirtyMinutes) {
    struct Case {
        uint32_t Minutes;
        bool Swept;
    };
    // The limit is strict: exactly 30 minutes keeps the session, 31 minutes removes it.
    for (const Case c : {Case{30, false}, Case{31, true}}) {
        SCOPED_TRACE(c.Minutes);
        TDbState* idle = Pool()->Get(u"Idle", false, daptDbx);
        TDbState* busy = Pool()->Get(u"Busy", false, daptDbx);
        TXState* reserved = Named(u"Reserved", true);
        TBaseQuery bound(nullptr, static_cast<TXState*>(idle));
        // Both are returned before the clock moves, so they are idle for the same time; only the
        // range session may be swept, never the reserved one.
        Pool()->Return(idle);
        Pool()->Return(reserved);
        // The clock counts milliseconds: 31 minutes are 1,860,000.
        TestClock().Advance(c.Minutes * 60000);
        Pool()->Return(busy);  // handing back a recyclable session runs the sweep
        // After a sweep, busy and reserved remain. Busy was handed back only now, so its own idle
        // time is zero.
        EXPECT_EQ(Pool()->Count(), c.Swept ? 2 : 3);
        // A query bound to a swept session is left without one, never with a dangling one.
        EXPECT_EQ(bound.GetState(), c.Swept ? nullptr : idle);
        EXPECT_EQ(bound.GetSQLConnection() == nullptr, c.Swept);
        int identity = 0;
        if (c.Swept) {
            EXPECT_THROW(bound.GetIdentity(identity), EDatabaseError);
        }
        // Empties the pool so that the second round does not meet the sessions of the first.
        Pool()->Clear();
    }
}

TEST_F(StatePool, NoAnnouncementForTheMsdbDatabase) {
    Pool()->Init(ptNormal, String(), u"HostName=localhost;Database=msdb;Backend=TestSQLite");
    {
        const auto db = CreateDbBackend(u"SQLite");
        // The file is created before the first Get, since a session cannot connect to a database
        // that does not exist. Init above needs no file because it does not connect.
        db->Open({{u"Database", u"msdb"}, {u"Create", u"1"}});
    }
    TDbState* s = Pool()->Get(u"Worker", true, daptDbx);
    EXPECT_EQ(Count(msgStateConnected), 0);
    Pool()->Return(s);
}

TEST_F(StatePool, AMetaForAnotherDatabaseAddsNothing) {
    try {
        // The host and database differ from those of the current DbUser, so the constructor
        // throws. The count of 0 below shows that the item did not stay in the collection.
        new TStateItem(Pool(), TStateCollection::Reserve(u"Other", u"otherhost", u"Other.db", u"u", u"p"));
        FAIL();
    } catch (const EVelmoraException& e) {
        EXPECT_EQ(e.Message(),
                  u"TStateItem.Create: DbUser at current index does not mach metadata (Meta: Host=otherhost; "
                  u"Db=Other.db; DbUser: Index=" +
                      IntToStr(Pool()->GetDBUserList()->GetIndex()) + u"; Host=localhost; Db=" + File + u")");
    }
    EXPECT_EQ(Pool()->Count(), 0);
}

TEST_F(StatePool, TheAdoProviderFailsCleanly) {
    EXPECT_THROW(Pool()->Get(u"Worker", true, daptAdo), EVelmoraException);
    EXPECT_EQ(Pool()->Count(), 0);
    EXPECT_NE(Pool()->Get(u"Worker", true, daptDbx), nullptr);  // the name is not blocked
}

TEST_F(StatePool, ASessionThatCannotConnectDoesNotStay) {
    Pool()->Init(ptNormal, String(), u"HostName=localhost;Database=" + Root() + u"/missing.db;Backend=TestSQLite");
    // Init accepts the missing file; the error appears when the first session connects, and the
    // item made for it is taken out again.
    EXPECT_THROW(Pool()->Get(u"Worker", true, daptDbx), EDbError);
    EXPECT_EQ(Pool()->Count(), 0);
}

TEST_F(StatePool, TheCapacityIsThirtySessions) {
    std::vector<TDbState*> held;
    for (int i = 0; i < 30; ++i) held.push_back(Pool()->Get(u"S" + IntToStr(i), true, daptDbx));
    // Every held session has its own name, so this refusal comes from the capacity of 30 and not
    // from a name in use.
    EXPECT_THROW(Pool()->Get(u"S30", true, daptDbx), ERangeError);
    for (auto* s : held) Pool()->Return(s);
}

TEST_F(StatePool, ThePoolAnnouncesItsEnd) {
    auto* pool = new TStateCollection();
    pool->Init(ptNormal, String(), ConnectionString());
    pool->Get(u"Worker", true, daptDbx);
    // Forgets the announcement of the connected session, so the comparison below sees the messages
    // of the destructor alone.
    Messages.clear();
    delete pool;
    EXPECT_EQ(Messages, std::vector<int32_t>{msgStatePoolDestroyed});
}

TEST_F(StatePool, AFailingObserverOfThePoolsEndNeverKeepsItsSessions) {
    // The login service's observer fails so when its table is gone or its connection lost.
    auto failing = GetBroadcaster()->CreateAttached([](TzqObserver*, int32_t Msg, TObject*) {
        // Fails on this one message only, so connecting sessions is not disturbed.
        if (Msg == msgStatePoolDestroyed) throw Exception(u"no such table: PersonnelLogInfo");
    });
    // Where it can be raised, it is, after the sessions are freed.
    auto* pool = new TStateCollection();
    pool->Init(ptNormal, String(), ConnectionString());
    pool->Get(u"Worker", true, daptDbx);
    try {
        pool->FreeItems();
        ADD_FAILURE() << "the observer's failure was not raised";
    } catch (const Exception& E) {
        // Pos counts from 1, so 1 means that the broadcaster's prefix opens the message.
        EXPECT_EQ(Pos(u"TVelmoraBroadcaster.Notify: ", E.Message()), 1) << U8(E.Message());
    }
    EXPECT_EQ(pool->Count(), 0);
    delete pool;  // announced once already
    // A second announcement from the destructor would have failed in the observer and been logged;
    // the empty log shows there was none.
    EXPECT_EQ(LogText(), "");

    // In the destructor it goes to the daily log, and the sessions go all the same.
    pool = new TStateCollection();
    pool->Init(ptNormal, String(), ConnectionString());
    pool->Get(u"Worker", true, daptDbx);
    // A C++ destructor must not let an exception out, as that would end the process, so here the
    // failure can only be logged.
    delete pool;
    EXPECT_NE(LogText().find("TStateCollection.Destroy failed - TVelmoraBroadcaster.Notify: "), std::string::npos)
        << LogText();
}

}  // namespace
}  // namespace sessions
