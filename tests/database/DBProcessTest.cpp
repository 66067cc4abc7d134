// The process-list query on the embedded database: the error status of a session, and the clear
// failure of the queries that need SQL Server's process list.
#include "database/DBProcess.h"
#include "database/SessionFixture.h"

namespace sessions {
namespace {

class DbProcess : public SessionTest {};

TEST_F(DbProcess, TheErrorStatusOfALiveAndOfADeadSession) {
    TXState* s = TXState::Get(u"Worker", nullptr, false, true);
    // The query gets no session here; GetErrorStatus is told which one to ask.
    TDbProcess p(nullptr);
    // Empties the list of sent statements, so that the status query is the first entry checked
    // below.
    Sent();
    EXPECT_EQ(p.GetErrorStatus(s), 0);
    // Status and process id come from one statement, and the query is closed again afterwards.
    EXPECT_EQ(p.GetSPId(), s->GetSPID());
    EXPECT_FALSE(p.GetActive());
    EXPECT_EQ(Sent().at(0), u"/*TDbProcess.SelectErrorStatus*/SELECT @@ERROR, @@SPID");
    BackendOf(s).Drop();
    // A dead session raises nothing here: the status is -1 and the process id from the call before
    // is replaced by -1.
    EXPECT_EQ(p.GetErrorStatus(s), -1);
    EXPECT_EQ(p.GetSPId(), -1);
    EXPECT_FALSE(p.GetActive());
    TXState::Drop(s, false);
}

TEST_F(DbProcess, TheProcessListNamesWhatTheEmbeddedDatabaseLacks) {
    TXState* s = TXState::Get(u"Worker", nullptr, false, true);
    TDbProcess p(nullptr, s);
    p.SelectProcessInfo(57);
    EXPECT_EQ(p.GetSQL().Count(), 8);
    // The last of the eight lines, index 7, carries the process id that was passed in.
    EXPECT_EQ(p.GetSQL()[7], u"where blocked <> 0 and spid = 57)");
    // The plus turns each lambda into a plain function pointer; the list needs one common type,
    // and every lambda has its own.
    for (auto select :
         {+[](TDbProcess& q) { q.SelectProcessInfo(57); }, +[](TDbProcess& q) { q.SelectVelmoraConnections(u"Hotel"); },
          +[](TDbProcess& q) { q.SelectAllConnections(u"Hotel"); }}) {
        select(p);
        try {
            p.Open();
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find(u"master..sys"), String::npos) << U8(e.Message());
        }
    }
    // The value comes from the last selection of the loop and must outlast its failed open.
    EXPECT_EQ(p.ParamByName(u"DatabaseName").GetAsString(), u"Hotel");
    TXState::Drop(s, false);
}

TEST_F(DbProcess, TheTraceOpensUntilARowComesPausingBetween) {
    TXState* s = TXState::Get(u"Worker", nullptr, false, true);
    TDbProcess p(nullptr, s);
    const std::vector<TDbColumn> columns = {{u"spid", ftInteger},
                                            {u"hpid", ftString, 10},
                                            {u"Terminal", ftString, 30},
                                            {u"DatabaseName", ftString, 30},
                                            {u"Program", ftString, 30}};
    TDbResultSet empty{columns, {}};
    TDbResultSet found{columns,
                       {{Variant(61), Variant(u"4711"), Variant(u"DESK1"), Variant(u"Hotel"), Variant(u"Reception")}}};
    // The results are handed out in order, one per open: two empty ones cause two pauses, and the
    // third brings the row.
    Probe().ProcessList = {empty, empty, found};
    const int slept = TestClock().SleepCalls();
    EXPECT_EQ(p.TraceProcessInfo(57), 7);
    EXPECT_EQ(TestClock().SleepCalls() - slept, 2);
    EXPECT_TRUE(p.GetActive());
    EXPECT_EQ(p.FieldByName(u"Terminal").GetAsString(), u"DESK1");

    p.Close();
    Probe().ProcessList.assign(10, empty);
    EXPECT_EQ(p.TraceProcessInfo(57), 0);
    // The count still starts before the first trace, so 11 is its 2 pauses plus 9 here.
    EXPECT_EQ(TestClock().SleepCalls() - slept, 11);  // nine more: none after the tenth
    TXState::Drop(s, false);
}

}  // namespace
}  // namespace sessions
