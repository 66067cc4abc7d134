// The extended query on the real embedded database: naming, opening, the recovery from lost
// connections and lock time-outs, the writing of rows on a closed query, the last statement of a
// session. Faults come from a backend that wraps the real one.
#include "database/DataComponents.h"

#include "database/FaultBackend.h"
#include "database/SessionFixture.h"
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

// Named, so that its declarations do not meet those of the other files of the program.
namespace extquery {

namespace {

using sessions::Probe;

using sessions::Fault;
using sessions::TFault;
using sessions::TFaultBackend;

// Describes the Guest table by two columns, Id and Name. The generated statements and the
// SetValues calls in these tests address columns by these names, so a change here must be followed
// in the raw INSERT of SetUp and in the expected SQL texts.
struct GuestDef : TTableDef {
    GuestDef() {
        SetTableName(u"Guest");
        Add(u"Id", ftAutoInc, 4, true, false, true, 0, 0, u"", u"", u"", u"");
        Add(u"Name", ftString, 40, false, true, false, 0, 0, u"", u"", u"", u"");
    }
};

// The class name itself is under test: it appears in the component name (GuestFX), in the comment
// that starts each generated statement and in the error texts. Renaming the class breaks those
// literals.
class TGuestFX : public TExtQuery {
    VELMORA_CLASS(TGuestFX, TExtQuery)
public:
    explicit TGuestFX(TComponent* AOwner, TXState* AState = nullptr) : TExtQuery(AOwner, AState, StaticClass()) {
        const GuestDef def;
        SetTableDef(&def);
    }
    using TExtQuerySQL::GetWhereSQL;
};

class ExtQuery : public sessions::SessionTest {
protected:
    void SetUp() override {
        // ConnectionString selects its backend by this name, so the name has to be registered
        // before a session opens.
        RegisterDbBackend(u"ExtTestSQLite", [] { return std::make_unique<TFaultBackend>(); });
        // The fault record lives outside the fixture. Clearing it keeps a fault that one test
        // armed but never met from striking in the next.
        Fault() = TFault();
        SessionTest::SetUp();
        // A skip in the base set-up only returns from that function. Without this check the code
        // below would go on to ask for a session.
        if (IsSkipped()) return;
        State = Named(u"ExtQueryTest", false);
        TBaseQuery q(nullptr, State);
        // Three rows in a fresh table, so they get the Ids 1, 2 and 3; later tests count on 4 as
        // the next one.
        q.GetSQL().SetText(u"INSERT INTO Guest (Name) VALUES ('Anna'), ('Bo'), ('Carl')");
        q.ExecSQL();
    }
    void TearDown() override {
        // After a skip State was never made and is still null, so only the base part is taken
        // down.
        if (IsSkipped()) return SessionTest::TearDown();
        TXState::Drop(State, false);
        SessionTest::TearDown();
    }
    String ConnectionString() const override {
        return u"HostName=localhost;Database=" + File + u";Backend=ExtTestSQLite";
    }
    static void FailNext(const String& When, const String& Message, bool Lost = false, int Times = 1) {
        // Replaces the whole record, so a fault armed earlier and not yet used up is gone.
        Fault() = TFault{When, Message, Lost, Times};
    }
    static int RowsOf(TExtQuery& Q) {
        // Counts from the current row, not from the first, and leaves the query at its end; a
        // second call in a row gives 0.
        int n = 0;
        for (; !Q.Eof(); Q.Next()) ++n;
        return n;
    }
    TXState* State = nullptr;
};

TEST_F(ExtQuery, IsNamedAfterItsClassAndMadeUniqueUpTheOwners) {
    TComponent form(nullptr);
    TComponent frame(&form);
    TComponent taken(&form);
    taken.SetName(u"GuestFX");
    // Without an owner there is nobody to clash with, so the name stays free of a number although
    // the form already holds a GuestFX.
    TGuestFX a(nullptr, State);
    EXPECT_EQ(a.GetName(), u"GuestFX");
    TGuestFX b(&frame, State);  // the name is taken by the owner's owner
    EXPECT_EQ(b.GetName(), u"GuestFX1");
    // GuestFX is taken in the form and GuestFX1 by b in the frame, so the search goes on to 2.
    TGuestFX c(&frame, State);
    EXPECT_EQ(c.GetName(), u"GuestFX2");
    TExtQuery plain(nullptr, State);
    EXPECT_EQ(plain.GetName(), u"ExtQuery");
}

TEST_F(ExtQuery, OpensTheGeneratedSelectWithItsConditions) {
    TGuestFX q(nullptr, State);
    // A value set before Open becomes a condition. The text carries only the parameter :Name, not
    // the value Bo.
    q.GetTableDef()->SetValues(u"Name", u"Bo");
    // Reading the record also empties it, so what is read after Open stems from Open and the row
    // loop alone.
    Sent();
    q.Open();
    EXPECT_EQ(RowsOf(q), 1);
    const auto sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(),
              u"/*TGuestFX.CreateSQL*/ SELECT * FROM dbo.Guest WITH (NOLOCK) \r\nWHERE dbo.Guest.Name=:Name");
    q.Close();
    // Count works on the closed query and still honours the condition: 1, not 3.
    EXPECT_EQ(q.Count(), 1);
}

TEST_F(ExtQuery, ALostConnectionIsReconnectedAndTheOpenRunsOnce) {
    TGuestFX q(nullptr, State);
    BackendOf(State).Drop();
    TXState::GetDefaultState();  // the program's reconnect guard reads through it
    // Taken after the default session was fetched, because a connection opened for that session
    // would otherwise be counted as a reconnect.
    const int opens = Probe().Opens;
    q.Open();
    EXPECT_TRUE(q.GetActive());
    EXPECT_EQ(RowsOf(q), 3);
    EXPECT_EQ(Probe().Opens, opens + 1);
}

TEST_F(ExtQuery, ANetworkErrorWithoutReconnectPassesTheOriginalError) {
    TGuestFX q(nullptr, State);
    q.SetReconnectEnabled(false);
    FailNext(u"SELECT", u"[DBNETLIB]General network error. Check your network documentation.");
    try {
        q.Open();
        FAIL() << "no exception";
    } catch (const EDbError& e) {
        // With recovery switched off the text must arrive exactly as the driver gave it, with no
        // prefix of the query class.
        EXPECT_EQ(e.Message(), u"[DBNETLIB]General network error. Check your network documentation.");
    }
    EXPECT_FALSE(q.GetActive());
}

TEST_F(ExtQuery, ARefusedReconnectRaisesTheRecoveryErrorWithTheFirstCode) {
    TGuestFX q(nullptr, State);
    q.GetTableDef()->SetValues(u"Name", u"Bo");
    AllowReconnect = false;
    FailNext(u"SELECT", u"General network error");
    try {
        q.Open();
        FAIL() << "no exception";
    } catch (const EVelmoraException& e) {
        const String m = e.Message();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. What follows the code is left open here; the reason for the refusal is looked up
        // separately below.
        EXPECT_EQ(m.rfind(u"TGuestFX.SetActive: (After recovery attempt)\rParams: Guest params: Name=Bo;\r\n\r"
                          u"Original SQL Error (code=1200): ",
                          0),
                  0u)
            << U8(m);
        EXPECT_NE(m.find(u"Reconnect not allowed"), String::npos) << U8(m);
    }
}

TEST_F(ExtQuery, ALockTimeOutUnderTheRowLockHintIsRetriedOnceWithoutIt) {
    TGuestFX q(nullptr, State);
    FailNext(u"UPDLOCK", u"Lock request time out period exceeded.");
    Sent();
    // The result tells whether the requested hint held. The fault matches UPDLOCK, so the first
    // statement fails; the second carries NOLOCK instead and succeeds, hence false although the
    // query is open.
    EXPECT_FALSE(q.Open({sthRowLock}));
    EXPECT_TRUE(q.GetActive());
    EXPECT_EQ(q.GetTableHintSet(), TSQLTableHintSet{});
    const auto sent = Sent();
    // Guards the index below: with fewer than two statements, size() - 2 would wrap round.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], u"/*TGuestFX.CreateSQL*/ SELECT * FROM dbo.Guest WITH (UPDLOCK,ROWLOCK) ");
    EXPECT_EQ(sent.back(), u"/*TGuestFX.CreateSQL*/ SELECT * FROM dbo.Guest WITH (NOLOCK) ");

    TGuestFX r(nullptr, State);
    // The fault was armed for one time and is used up, so the same hint now goes through and the
    // result is true.
    EXPECT_TRUE(r.Open({sthRowLock}));
}

TEST_F(ExtQuery, ALockTimeOutWithoutTheHintAndOtherErrorsPassUnchanged) {
    const struct {
        const char16_t* Message;
    } cases[] = {{u"Lock request time out period exceeded."},
                 {u"Transaction (Process ID 51) was deadlocked on lock resources with another process and has been "
                  u"chosen as the deadlock victim. deadlock was detected"},
                 {u"Login failed for user 'sa'."},
                 {u"Invalid column name 'x'."}};
    // The first text would lead to a retry under the row lock hint. Opened without it, the query
    // has nothing to give up, so the error goes to the caller like the three others.
    for (const auto& c : cases) {
        TGuestFX q(nullptr, State);
        FailNext(u"SELECT", c.Message);
        try {
            q.Open();
            // Unlike FAIL, this does not leave the function, so the remaining messages are still
            // tried.
            ADD_FAILURE() << U8(c.Message);
        } catch (const EDbError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_FALSE(q.GetActive());
    }
}

TEST_F(ExtQuery, ALostConnectionInsideATransactionReconnectsThenRaises) {
    TXState* s = TXState::Get(u"ExtQueryTransaction", nullptr, true);
    {
        // The inner block ends the query before its session is dropped below.
        TGuestFX q(nullptr, s);
        BackendOf(s).Drop();
        // A transaction dies with its connection. Repeating the SELECT quietly would hide that its
        // earlier work is lost, so the session is made usable again, without a transaction, and
        // the caller is told by the exception.
        EXPECT_THROW(q.Open(), EBrokenConnectionException);
        EXPECT_FALSE(q.GetActive());
        EXPECT_TRUE(s->IsAlive());
        EXPECT_FALSE(s->InTransaction());
    }
    TXState::Drop(s, false);
}

TEST_F(ExtQuery, WritesRowsOnAClosedQuery) {
    int id = 0;
    {
        TGuestFX q(nullptr, State);
        q.Insert();
        q.GetTableDef()->SetValues(u"Name", u"Dora");
        EXPECT_EQ(q.ExecSQL(false, true), 1);
        EXPECT_TRUE(q.GetIdentity(id));
        EXPECT_EQ(id, 4);
        // After a successful write the mode and the lines are cleared, which lets the same query
        // object build its next statement.
        EXPECT_EQ(q.GetExecMode(), esqlNone);
        EXPECT_EQ(q.GetSQL().Count(), 0);  // reset
    }
    {
        TGuestFX q(nullptr, State);
        q.Open();  // an earlier open: its SELECT stays in the lines
        q.Close();
        // The order matters: the Id set before Edit finds the row, the Name set after it is the
        // new value.
        q.GetTableDef()->SetValues(u"Id", id);
        q.Edit();
        q.GetTableDef()->SetValues(u"Name", u"Dorothea");
        EXPECT_EQ(q.ExecSQL(false, true), 1);
    }
    {
        TGuestFX q(nullptr, State);
        q.GetTableDef()->SetValues(u"Name", u"Dorothea");
        EXPECT_EQ(q.Count(), 1);
        q.Reset();
        q.GetTableDef()->SetValues(u"Id", id);
        q.Delete();
        EXPECT_EQ(q.ExecSQL(false, true), 1);
    }
    // Three guests, one inserted and the same one deleted again: 3, so neither write touched
    // another row.
    EXPECT_EQ(Rows(State), 3);
}

// Inserts of one shape row after row, then updates with a delete between them: each row gets its
// own values.
TEST_F(ExtQuery, OwnWritesRowAfterRowEachWriteTheirValues) {
    // One object serves all six writes without a Reset between them, so anything left over from
    // one row would show in the next.
    TGuestFX q(nullptr, State);
    for (const char16_t* name : {u"Eva", u"Finn", u"Gus"}) {
        q.Insert();
        q.GetTableDef()->SetValues(u"Name", name);
        EXPECT_EQ(q.ExecSQL(false, true), 1);
    }
    // The inserts got the Ids 4, 5 and 6. An empty name stands for a delete, placed between the
    // two updates so that the kind of statement changes twice.
    for (const auto& [id, name] : {std::pair{4, u"Eve"}, std::pair{6, u""}, std::pair{5, u"Fin"}}) {
        q.GetTableDef()->SetValues(u"Id", id);
        if (*name) {
            q.Edit();
            q.GetTableDef()->SetValues(u"Name", name);
        } else {
            q.Delete();
        }
        EXPECT_EQ(q.ExecSQL(false, true), 1);
    }
    TBaseQuery read(nullptr, State);
    read.GetSQL().SetText(u"SELECT Id, Name FROM Guest ORDER BY Id");
    read.Open();
    std::vector<String> rows;
    for (; !read.Eof(); read.Next()) rows.push_back(read.Fields(0).GetAsString() + u":" + read.Fields(1).GetAsString());
    EXPECT_EQ(rows, (std::vector<String>{u"1:Anna", u"2:Bo", u"3:Carl", u"4:Eve", u"5:Fin"}));
}

TEST_F(ExtQuery, ExecSQLOnTheReadOnlySessionRaisesAndRunsNothing) {
    // No session is passed, so the query falls back to the default one, which is read-only.
    TGuestFX q(nullptr);
    ASSERT_EQ(q.GetState(), TXState::GetDefaultState());
    q.GetTableDef()->SetValues(u"Id", 1);
    q.Delete();
    Sent();
    try {
        q.ExecSQL(false, true);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TGuestFX.ExecSQL: Do not use ReadOnly connection!");
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Rows(State), 3);
    // The statement is built before the session is checked, and the exception comes before the
    // reset, so the refused text can still be read from the query.
    EXPECT_EQ(q.GetSQL().GetText(),
              u"/*TGuestFX.ExecSQLBuild*/ DELETE FROM dbo.Guest WITH (ROWLOCK)\r\nWHERE dbo.Guest.Id=:Id\r\n");
}

TEST_F(ExtQuery, GetLastSQLReadsTheSessionsLastStatement) {
    // Asked before the SELECT, since finding the number can itself send a statement, which would
    // then be the last one.
    const int spid = State->SPID();
    TBaseQuery q(nullptr, State);
    q.GetSQL().SetText(u"SELECT Name FROM Guest WHERE Id = 2");
    q.Open();
    // The line break at the end comes from the text of the SQL lines, which closes every line with
    // one.
    EXPECT_EQ(GetLastSQL(spid), u"SELECT Name FROM Guest WHERE Id = 2\r\n");
    // A number without a session gives an empty text, not an exception.
    EXPECT_EQ(GetLastSQL(987654), u"");
}

}  // namespace

}  // namespace extquery
