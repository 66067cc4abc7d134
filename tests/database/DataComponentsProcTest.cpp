// The plain query and the stored procedure on the real embedded database: the reconnect rules of a
// failed open, the procedure stand-ins with output parameters, the retry on a dead session, the
// failure texts and the parameter trace. Dead sessions come from the wrapper backend that drops its
// connection.
#include "database/DataComponents.h"

#include "database/SessionFixture.h"
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

namespace {

using sessions::Probe;

class ExtSQLQuery : public sessions::SessionTest {
protected:
    void TearDown() override {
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
    std::vector<TXState*> Taken;
};

// A write lock that another session holds makes the open fail at once with the lock time-out.
TEST_F(ExtSQLQuery, ALockTimeOutPassesOnWithoutReconnecting) {
    TXState* holder = Take(u"Holder");
    TXState* waiter = Take(u"Waiter");
    holder->BeginTrans();
    holder->Execute(u"INSERT INTO Guest (Name) VALUES ('Anna')");
    waiter->SetLockTimeOut(0);
    const int opens = Probe().Opens;
    TExtSQLQuery q(nullptr, waiter);
    q.GetSQL().SetText(u"INSERT INTO Guest (Name) VALUES ('Bo')\r\nSELECT 1");
    try {
        q.Open();
        FAIL() << "no exception";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"Lock request time out period exceeded.");
    }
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
    const Case cases[] = {
        {"bad statement, named session", false, false, false, true, false},
        {"bad statement, default session", true, false, false, false, false},
        {"dead session", false, false, true, true, false},
        {"bad statement inside a transaction", false, true, false, true, true},
        {"dead session inside a transaction", false, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TXState* state = c.DefaultSession ? TXState::GetDefaultState() : Take(String(u"Plain") + IntToStr(static_cast<int>(Taken.size())));
        if (c.InTransaction) {
            state->BeginTrans();
            state->Execute(u"INSERT INTO Guest (Name) VALUES ('Carl')");
        }
        if (c.DropConnection) BackendOf(state).Drop();
        const int opens = Probe().Opens;
        TExtSQLQuery q(nullptr, state);
        q.GetSQL().SetText(u"SELECT Name FROM NoSuchTable");
        const String original = c.DropConnection ? String(u"Communication link failure") : String(u"no such table");
        try {
            q.Open();
            ADD_FAILURE() << "no exception";
        } catch (const EBrokenConnectionException& e) {
            EXPECT_TRUE(c.Broken) << U8(e.Message());
            EXPECT_EQ(e.Message().rfind(u"TExtSQLQuery.SetActive: Broken connection (Command failed)\r", 0), 0u) << U8(e.Message());
            EXPECT_NE(e.Message().find(original), String::npos) << U8(e.Message());
        } catch (const EDbError& e) {
            EXPECT_FALSE(c.Broken) << U8(e.Message());
            EXPECT_NE(e.Message().find(original), String::npos) << U8(e.Message());
        }
        EXPECT_EQ(Probe().Opens, opens + (c.Reconnects ? 1 : 0));
        EXPECT_FALSE(q.GetActive());
        if (c.Reconnects) {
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

}  // namespace
