// Cash boxes: the drawer counter on the server from two sessions, the soft delete, the selections, the
// system cash box, the event texts, and the users' cash boxes.
#include "domain/DomainFixture.h"
#include "domain/cash/CashBoxFX.h"
#include "domain/cash/CashBoxPersonelXTabFX.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

namespace {

// TCashBoxFX::Shared keeps one object between calls, while each test has a database file of its
// own. The fixture therefore runs the unit's Finalization and Initialization both before and after
// each test.
class CashBoxFXTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        CashBoxFX::Finalization();
        CashBoxFX::Initialization();
    }
    void TearDown() override {
        // A skipped test has not set up the unit, but the base cleanup must still run.
        if (IsSkipped()) return DomainTest::TearDown();
        // This comes before the base TearDown, which clears the session pool and closes the
        // database.
        CashBoxFX::Finalization();
        CashBoxFX::Initialization();
        DomainTest::TearDown();
    }
    // The defaults matter to the tests: a marking makes the box selectable, and the fixed amount
    // of 12.5 is read back in the last test.
    int Box(const String& Name, int Department = 1, const Variant& Marking = Variant(String(u"M1")),
            int OpenCount = 0) {
        Exec(u"INSERT INTO CashBox (Name, FK_Department, CashRegisterMarking, OpenCount, Amount, FK_CustomerHotel) "
             u"VALUES (?, ?, ?, ?, 12.5, 100)",
             {Variant(Name), Variant(Department), Marking, Variant(OpenCount)});
        return One(u"SELECT MAX(PK_CashBox) FROM CashBox").AsInteger();
    }
    // Opening the client runs the query, so a test makes its selections before it calls this.
    String Names(TCashBoxFX& Q) {
        TBasicClient* c = Q.GetClient();
        c->Open();
        return c->GetValuesAsCSV(u"Name");
    }
};

TEST_F(CashBoxFXTest, DrawerOpeningsFromTwoSessionsAreAllCounted) {
    const int box = Box(u"Bar", 1, Variant(String(u"M1")), 5);
    TXState* a = TXState::Get(u"TerminalA");
    TXState* b = TXState::Get(u"TerminalB");
    ASSERT_NE(a, b);
    EXPECT_TRUE(TCashBoxFX::LogOpenTray(a, box));
    EXPECT_TRUE(TCashBoxFX::LogOpenTray(b, box));
    // The box starts at 5 and each session adds one: 5 + 1 + 1 = 7.
    EXPECT_EQ(One(u"SELECT OpenCount FROM CashBox").AsInteger(), 7);
    // The count is the server's: a session that read the row before another counted still adds one.
    TCashBoxFX reader(nullptr, a);
    reader.Properties->SetPK_CashBox(box);
    // Session a now holds the row with a count of 7. Writing back 7 + 1 after b has counted would
    // lose an opening; the result must be 9.
    reader.GetClient()->Open();
    EXPECT_TRUE(TCashBoxFX::LogOpenTray(b, box));
    EXPECT_TRUE(TCashBoxFX::LogOpenTray(a, box));
    EXPECT_EQ(One(u"SELECT OpenCount FROM CashBox").AsInteger(), 9);
    // No row has this key, so nothing is counted and the call says so.
    EXPECT_FALSE(TCashBoxFX::LogOpenTray(a, 999));
    // A missing count is taken as 0, so the next opening makes it 1 and not null.
    Exec(u"UPDATE CashBox SET OpenCount = NULL");
    EXPECT_TRUE(TCashBoxFX::LogOpenTray(a, box));
    EXPECT_EQ(One(u"SELECT OpenCount FROM CashBox").AsInteger(), 1);
    TXState::Drop(a, true);
    TXState::Drop(b, true);
}

TEST_F(CashBoxFXTest, DeleteMarksTheCashBoxWithATimeAndKeepsTheRow) {
    const int box = Box(u"Bar");
    Box(u"Shop");
    TCashBoxFX closed(nullptr);
    closed.Delete();  // closed: nothing happens
    TCashBoxFX q(nullptr, TXState::Get(u"Delete"));
    q.Properties->SetPK_CashBox(box);
    q.GetClient()->Open();
    q.Delete();
    // Delete only changes the row held by the client; this call sends the change to the database.
    ASSERT_TRUE(q.GetClient()->ExtApplyUpdates());
    TXState::Drop(q.GetState(), true);
    EXPECT_EQ(Count(u"CashBox"), 2);
    TCashBoxFX check(nullptr);
    check.Properties->SetPK_CashBox(box);
    check.GetClient()->Open();
    // Times are counted in days, so 1.0 / 24 / 60 allows a difference of one minute.
    EXPECT_NEAR(check.Properties->GetMarkAsDeleted(), THotelSetupTX::SystemDateTimeGet(), 1.0 / 24 / 60);
    TCashBoxFX active(nullptr);
    active.SelectOnlyActive();
    EXPECT_EQ(Names(active), u"Shop");

    // Past the last row nothing is marked.
    TCashBoxFX empty(nullptr);
    // The query opens without a row, so Delete has nothing to mark and leaves no pending change.
    empty.Properties->SetPK_CashBox(999);
    empty.GetClient()->Open();
    empty.Delete();
    EXPECT_FALSE(empty.GetClient()->UpdatesPending());
}

TEST_F(CashBoxFXTest, SelectionsLeaveOutTheSystemCashBoxAndTakeWholeNumbersOnly) {
    const int system = Box(u"System", 1);
    Box(u"Bar", 2);
    Box(u"Loose", 2, Null());
    Box(u"Shop", 3);
    Exec(u"UPDATE CashBox SET MarkAsDeleted = NULL");
    TCashBoxFX selectable(nullptr);
    selectable.SelectSelectable();
    // System drops out as the system cash box, and Loose because it has no register marking.
    EXPECT_EQ(Names(selectable), u"Bar,Shop");
    TCashBoxFX noSystem(nullptr);
    noSystem.ExcludeSystem();
    // Department 1 would bring in System, but the exclusion made before still holds, which leaves
    // the two boxes of department 2.
    noSystem.SelectForDepartment(u"1, 2");
    EXPECT_EQ(Names(noSystem), u"Bar,Loose");
    TCashBoxFX all(nullptr);
    // An empty list means no department filter, not an empty result.
    all.SelectForDepartment(u"");
    EXPECT_EQ(Names(all), u"System,Bar,Loose,Shop");
    // The list goes into the SQL text, so anything other than whole numbers is refused with an
    // exception.
    EXPECT_THROW(all.SelectForDepartment(u"1) OR (1=1"), EVelmoraException);
    TCashBoxFX edit(nullptr);
    edit.SelectForEditList();
    edit.CreateSQL();
    EXPECT_EQ(edit.GetSQL().Get(0),
              u"/*TCashBoxFX.SelectForEditList*/ SELECT PK_CashBox, Name, Amount FROM Cashbox WITH (NOLOCK) ");
    EXPECT_EQ(Names(edit), u"System,Bar,Loose,Shop");
    EXPECT_EQ(TCashBoxFX::GetSystemId(), system);
    EXPECT_EQ(TCashBoxFX::Shared(), TCashBoxFX::Shared());
}

TEST_F(CashBoxFXTest, WithoutASystemCashBoxGetSystemIdFails) {
    // Bar has the same department and marking as System had in the test above, so neither of these
    // makes a box the system one.
    Box(u"Bar");
    EXPECT_THROW(TCashBoxFX::GetSystemId(), Exception);
}

TEST_F(CashBoxFXTest, EventCodesAndTheirList) {
    // Codes 0 to 10 have an abbreviation. A number outside that range, such as 11 or -1, and text
    // that is no number come back unchanged.
    struct Case {
        const char16_t* Value;
        const char16_t* Expected;
    } cases[] = {{u"3", u"CDO"}, {u"0", u"CIS"},   {u"10", u"CRC"}, {u"11", u"11"},
                 {u"-1", u"-1"}, {u"abc", u"abc"}, {u"", u""}};
    for (const auto& c : cases) EXPECT_EQ(TCashBoxFX::GetCashBoxEventAbb(c.Value), c.Expected) << U8(c.Value);
    const String list = TCashBoxFX::GetCashBoxEventListAbbTextCR_FMT();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // list begins with this text. The CRS line really occurs twice.
    EXPECT_EQ(list.rfind(u"CIS - Cash Incomplete Sales\r\nCRS - Cash Receipt Sales\r\nCRS - Cash Receipt Sales\r\n", 0),
              0u);
    // The last line has 23 characters and its line break 2, which makes 25.
    EXPECT_EQ(list.substr(list.size() - 25), u"CRC - Cash Receipt Copy\r\n");
    size_t lines = 0;
    // Counts line breaks, stepping 2 past each one. The 11 lines fit the codes 0 to 10.
    for (size_t at = list.find(u"\r\n"); at != String::npos; at = list.find(u"\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 11u);
}

TEST_F(CashBoxFXTest, UsersCashBoxesWithNameAndAmountAndTheirDeletion) {
    const int bar = Box(u"Bar", 2);
    const int shop = Box(u"Shop", 3);
    Exec(u"INSERT INTO CashBoxPersonelXTab (FK_CashBox, FK_Personel) VALUES (?, 7), (?, 7), (?, 8)",
         {Variant(bar), Variant(shop), Variant(bar)});
    TCashBoxPersonelXTabFX q(nullptr);
    q.SelectWithCashboxInfo();
    const String sql = q.GetSQL().GetText();
    EXPECT_NE(sql.find(u"WHERE CPX.FK_Personel=:FK_Personel"), String::npos) << U8(sql);
    EXPECT_NE(sql.find(u"AND CB.FK_Department=:FK_Department"), String::npos) << U8(sql);
    q.ParamByName(u"FK_Personel").SetAsInteger(7);
    q.ParamByName(u"FK_Department").SetAsInteger(3);
    q.GetClient()->Open();
    // User 7 has both boxes, but only Shop is in department 3, so a single row is left.
    ASSERT_EQ(q.GetClient()->GetRecordCount(), 1);
    EXPECT_EQ(q.GetClient()->FieldByName(u"Name").GetAsString(), u"Shop");
    EXPECT_EQ(q.GetClient()->FieldByName(u"Amount").GetAsCurrency(), Currency::FromDouble(12.5));

    TXState* s = TXState::Get(u"Rights");
    // A user number of zero or below counts as success and deletes nothing, so all three rows
    // remain.
    EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(s, 0));
    EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(s, -4));
    EXPECT_EQ(Count(u"CashBoxPersonelXTab"), 3);
    EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(s, 7));
    TXState::Drop(s, true);
    // Both rows of user 7 are gone; the one of user 8 stays, although it names the same Bar box.
    EXPECT_EQ(Count(u"CashBoxPersonelXTab"), 1);
}

}  // namespace
