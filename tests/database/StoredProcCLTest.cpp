// Existence checks of stored procedures and their parameters in the catalogue of the embedded
// database: the statements sent, the answers, and the names that send nothing.
#include "database/StoredProcCL.h"

#include "database/SessionFixture.h"
#include "platform/db/sqlite/SqliteServerObjects.h"

#include <gtest/gtest.h>

namespace {

// Every test works on the one procedure that SetUp registers. The checks get their answers from
// the embedded database through the wrapped backend, and the same calls leave their text in the
// shared probe. A test that compares statements therefore empties the record first and then makes
// only the calls it wants to see.
class StoredProcCLTest : public sessions::SessionTest {
protected:
    void SetUp() override {
        sessions::SessionTest::SetUp();
        // A skip in the base SetUp only leaves that function, so the rest of this one has to be
        // passed over here.
        if (IsSkipped()) return;
        // The parameter names are registered without the "@" that the catalogue statement puts in
        // front of them. The body can stay empty because the tests ask about the procedure and do
        // not call it.
        RegisterSqliteProcedure(u"spStoredProcCLTest",
                                [](TDbBackend&, const std::vector<TSqliteProcArg>&) { return TDbResult{}; },
                                {{u"CustomerNumber", ftInteger, false}, {u"Deleted", ftInteger, true}});
    }
    // The catalogue statements sent since the last call.
    std::vector<String> CatalogueStatements() {
        std::vector<String> out;
        // Sent empties the record as it returns it. Both kinds of check name sysobjects, the
        // parameter check through its join, so this one word keeps them and drops whatever else
        // was sent.
        for (String& s : Sent())
            if (Pos(u"sysobjects", s) > 0) out.push_back(std::move(s));
        return out;
    }
};

TEST_F(StoredProcCLTest, StoredProcExistsAsksTheCatalogueForAProcedure) {
    struct Case {
        const char16_t* Name;
        bool Expected;
    };
    // The second case shows that letter case does not matter. Guest is in the database but is a
    // table, so the xType condition rules it out.
    for (const Case& c : {Case{u"spStoredProcCLTest", true}, Case{u"SPSTOREDPROCCLTEST", true},
                          Case{u"spMissing", false}, Case{u"Guest", false} /* a table, not a procedure */})
        EXPECT_EQ(TStoredProcCL::StoredProcExists(nullptr, c.Name), c.Expected) << U8(c.Name);
    // Drops the four look-ups above, so that the comparison below sees exactly one statement.
    Sent();
    TStoredProcCL::StoredProcExists(nullptr, u"spStoredProcCLTest");
    EXPECT_EQ(CatalogueStatements(), std::vector<String>{u"SELECT COUNT(*) FROM sysobjects WITH(NOLOCK)\r\n"
                                                         u"WHERE sysobjects.Name = 'spStoredProcCLTest'\r\n"
                                                         u"AND sysobjects.xType = 'p'"});
}

TEST_F(StoredProcCLTest, CheckIfParameterExistsAsksForTheParameterWithItsAt) {
    struct Case {
        const char16_t* Proc;
        const char16_t* Param;
        bool Expected;
    };
    // The cases change one thing at a time: the letter case, the parameter, then the procedure.
    // Guest does have a Name column, but the check looks for '@Name'.
    const Case cases[] = {
        {u"spStoredProcCLTest", u"CustomerNumber", true},
        {u"spstoredproccltest", u"DELETED", true},
        {u"spStoredProcCLTest", u"HotelNumber", false},
        {u"spMissing", u"CustomerNumber", false},
        {u"Guest", u"Name", false} /* columns of tables have no "@" */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(TStoredProcCL::CheckIfParameterExists(nullptr, c.Proc, c.Param), c.Expected)
            << U8(c.Proc) << " " << U8(c.Param);
    Sent();
    TStoredProcCL::CheckIfParameterExists(nullptr, u"spStoredProcCLTest", u"Deleted");
    EXPECT_EQ(CatalogueStatements(),
              std::vector<String>{u"SELECT COUNT(*) FROM syscolumns WITH(NOLOCK)\r\n"
                                  u"INNER JOIN sysobjects WITH(NOLOCK) ON syscolumns.Id = sysobjects.Id\r\n"
                                  u"  AND sysobjects.Name = 'spStoredProcCLTest'\r\n"
                                  u"  AND syscolumns.Name = '@Deleted'"});
}

TEST_F(StoredProcCLTest, EmptyNamesSendNothing) {
    Sent();
    EXPECT_FALSE(TStoredProcCL::StoredProcExists(nullptr, u""));
    EXPECT_FALSE(TStoredProcCL::CheckIfParameterExists(nullptr, u"", u"CustomerNumber"));
    EXPECT_FALSE(TStoredProcCL::CheckIfParameterExists(nullptr, u"spStoredProcCLTest", u""));
    EXPECT_TRUE(CatalogueStatements().empty());
}

TEST_F(StoredProcCLTest, TheChecksRunOnTheGivenSession) {
    TXState* state = Named(u"StoredProcCLTest", false);
    Sent();
    EXPECT_TRUE(TStoredProcCL::StoredProcExists(state, u"spStoredProcCLTest"));
    // LastStatement is read from this session's own backend, so a check that ran on another
    // session would fail here even with the right answer.
    EXPECT_NE(Pos(u"sysobjects.Name = 'spStoredProcCLTest'", BackendOf(state).LastStatement()), 0);
    EXPECT_TRUE(TStoredProcCL::CheckIfParameterExists(state, u"spStoredProcCLTest", u"CustomerNumber"));
    EXPECT_NE(Pos(u"'@CustomerNumber'", BackendOf(state).LastStatement()), 0);
    TXState::Drop(state, false);
}

TEST_F(StoredProcCLTest, AQuoteInANameStaysInsideTheQuotedText) {
    Sent();
    EXPECT_FALSE(TStoredProcCL::StoredProcExists(nullptr, u"x' OR 1=1 --"));
    EXPECT_FALSE(TStoredProcCL::CheckIfParameterExists(nullptr, u"spStoredProcCLTest", u"x' OR 1=1 --"));
    const auto sent = CatalogueStatements();
    // Both names do reach the database, as text that matches nothing. The size is asserted first
    // because sent[0] is read next.
    ASSERT_EQ(sent.size(), 2u);
    // The quote is doubled: x' becomes x'' within the literal, so the rest of the name cannot end
    // it.
    EXPECT_NE(Pos(u"'x'' OR 1=1 --'", sent[0]), 0);
}

}  // namespace
