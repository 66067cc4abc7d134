// The error log's selections: reports by state, the reports not yet mailed oldest first (all, or
// the oldest few), and their count.
#include "domain/DomainFixture.h"
#include "domain/errorlog/ErrorLogFX.h"

#include <gtest/gtest.h>

namespace {

// Seeds eight reports and checks which of them each selection returns, in what order and how many.
// SetUp inserts the rows out of date order, so a sorted result cannot come from the order of
// insertion. A test first prepares a selection on its query object; Notes then opens it, reads it
// to the end and closes it, which lets one object serve several selections in turn.
class ErrorLogFXTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        // A skip in the base SetUp returns only from that function, so the insert would still run
        // without this check.
        if (IsSkipped()) return;
        // Notes name the day; state 1 is pending, 2 sent. The blobs are required.
        Exec(
            u"INSERT INTO ErrorLog (Date, Note, State, LogFile, ScreenDump) VALUES ('2025-01-05 10:00:00', 'd5', 1, '-', '-'), "
            u"('2025-01-02 10:00:00', 'd2', 1, '-', '-'), ('2025-01-03 10:00:00', 'd3', 2, '-', '-'), ('2025-01-01 10:00:00', 'd1', 1, '-', '-'), "
            u"('2025-01-04 10:00:00', 'd4', 0, '-', '-'), ('2025-01-06 10:00:00', 'd6', 1, '-', '-'), ('2025-01-07 10:00:00', 'd7', 1, '-', '-'), "
            u"('2025-01-08 10:00:00', 'd8', 1, '-', '-')");
    }
    static std::vector<String> Notes(TErrorLogFX& Q) {
        std::vector<String> notes;
        Q.Open();
        for (; !Q.Eof(); Q.Next()) notes.push_back(Q.FieldByName(u"Note").GetAsString());
        Q.Close();
        return notes;
    }
};

TEST_F(ErrorLogFXTest, NotMailedReportsComeOldestFirstAndCanBeCut) {
    TErrorLogFX q(nullptr);
    q.SelectNotMailedErrorLogs(0);
    EXPECT_EQ(Notes(q), (std::vector<String>{u"d1", u"d2", u"d5", u"d6", u"d7", u"d8"}));
    q.SelectNotMailedErrorLogs(5);
    EXPECT_EQ(Notes(q), (std::vector<String>{u"d1", u"d2", u"d5", u"d6", u"d7"}));
    // A negative limit works like 0 and cuts nothing: all six pending rows come back.
    q.SelectNotMailedErrorLogs(-1);
    EXPECT_EQ(Notes(q).size(), 6u);
    // Whole rows.
    q.SelectNotMailedErrorLogs(1);
    q.Open();
    EXPECT_NE(q.FindField(u"ScreenDump"), nullptr);
    EXPECT_NE(q.FindField(u"ErrorLogNumber"), nullptr);
    q.Close();
    EXPECT_EQ(q.GetNotMailedErrorLogCount(), 6);
}

TEST_F(ErrorLogFXTest, ReportsAreListedByState) {
    TErrorLogFX q(nullptr);
    struct Case {
        TErrorLogStateSet States;
        std::vector<String> Notes;
    } cases[] = {
        {{eltSendt}, {u"d3"}},
        {{eltNone, eltSendt}, {u"d3", u"d4"}},
        {{eltPending}, {u"d1", u"d2", u"d5", u"d6", u"d7", u"d8"}},
    };
    for (const Case& c : cases) {
        q.SelectErrorLogs(c.States);
        std::vector<String> notes = Notes(q);
        // Sorted before the comparison, so this test depends only on which rows are selected, not
        // on their order.
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(notes, c.Notes);
    }
    q.SelectErrorLogs({eltNone, eltSendt});
    q.Open();
    EXPECT_EQ(q.FieldCount(), 4);
    q.Close();
}

}  // namespace
