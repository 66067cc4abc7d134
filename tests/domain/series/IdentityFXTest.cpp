// Number series: drawing through the one number procedure on the session each call names, a series
// created once however many sessions find it missing, two sessions drawing numbers that never
// repeat, the existence test, and the statements of the call and of the overview.
#include "domain/DomainFixture.h"
#include "domain/series/IdentityFX.h"
#include "domain/settings/HotelSetupTX.h"
#include "domain/settings/SettingsFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Exercises TIdentityFX against rows of IdentityFields, where a row holds the next number of one
// series for a hotel and a department. Tests put a series in place with Series, draw from named
// sessions or from none, and then look at the numbers drawn, the rows stored or the SQL text that
// was sent. Dropping a session with true keeps what it did, so those checks come after the drop.
// The module is finalized and initialized around each test, because it holds state that would
// otherwise pass from one test to the next. SeriesCSVTest does the same on the settings fixture,
// since its result depends on stored settings.
class IdentityFXTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the module is touched.
        if (IsSkipped()) return;
        // Finalization comes first, so that Initialization starts from nothing whatever ran
        // earlier in the process.
        IdentityFX::Finalization();
        IdentityFX::Initialization();
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skipped SetUp too; the module was not reset then, so
        // only the base has work to do.
        if (IsSkipped()) return DomainTest::TearDown();
        // The module is reset while the base fixture is still up, and the base is taken down last.
        IdentityFX::Finalization();
        IdentityFX::Initialization();
        DomainTest::TearDown();
    }
    // Stores a series directly, without TIdentityFX. Value is the next number to be drawn, not the
    // last one used. The arguments give the hotel before the department, while the placeholders
    // take the department first; keep the two orders apart when changing either.
    void Series(const String& Name, int Hotel, int Department, int Value) {
        Exec(u"INSERT INTO IdentityFields (ChangeDate, DBTableName, FkDepartment, HotelCustomerNumber, IdentityField) "
             u"VALUES ('2014-01-01 00:00:00.000', ?, ?, ?, ?)",
             {Variant(Name), Variant(Department), Variant(Hotel), Variant(Value)});
    }
    // Counts by name alone, over all hotels and departments, so a second row made for the same
    // series shows up here.
    int Rows(const String& Name) {
        return One(u"SELECT COUNT(*) FROM IdentityFields WHERE DBTableName = ?", {Variant(Name)}).AsInteger();
    }
};

TEST_F(IdentityFXTest, GetNextAutoCreateMakesTheSeriesOnceAndDrawsFromIt) {
    EXPECT_FALSE(TIdentityFX::IdentityExists(idtProjectCode, -1));
    // Taken before the series is made; the check at the end compares whole days only, by cutting
    // off the time.
    const TDateTime before = Now();
    EXPECT_EQ(TIdentityFX::GetNextAutoCreate(idtProjectCode, -1, nullptr), 1);
    EXPECT_EQ(TIdentityFX::GetNextAutoCreate(idtProjectCode, -1, nullptr), 2);
    EXPECT_TRUE(TIdentityFX::IdentityExists(idtProjectCode, -1));
    const TDbResult r = Exec(u"SELECT HotelCustomerNumber, FkDepartment, IdentityField FROM IdentityFields "
                             u"WHERE DBTableName = 'PROJECTCODEIDENTITY'");
    // An assertion that stops the test, because the lines below index the first row.
    ASSERT_EQ(r.Sets[0].Rows.size(), 1u);
    EXPECT_EQ(r.Sets[0].Rows[0][0].AsInteger(), -1);
    EXPECT_EQ(r.Sets[0].Rows[0][1].AsInteger(), -1);
    // The row holds the number to hand out next: the series began at 1, the calls took 1 and 2,
    // and 3 is left.
    EXPECT_EQ(r.Sets[0].Rows[0][2].AsInteger(), 3);
    // The server dated the series today.
    EXPECT_EQ(static_cast<int>(One(u"SELECT ChangeDate FROM IdentityFields").AsDateTime()), static_cast<int>(before));
}

TEST_F(IdentityFXTest, SessionsThatBothFoundTheSeriesMissingCreateItOnce) {
    TXState* a = TXState::Get(u"ProcessA");
    TXState* b = TXState::Get(u"ProcessB");
    // Both looked and found nothing; both create.
    EXPECT_FALSE(TIdentityFX::IdentityExists(idtGiftCertificate, 100));
    // Neither call looks at what the earlier existence test answered, so the second one has to
    // find the first one's row by itself and leave it alone.
    TIdentityFX::CreateIdentityIfMissing(idtGiftCertificate, 100, a);
    TIdentityFX::CreateIdentityIfMissing(idtGiftCertificate, 100, b);
    TXState::Drop(a, true);
    TXState::Drop(b, true);
    EXPECT_EQ(Rows(u"GIFTCERTIFICATEIDENTITY"), 1);
    // The plain insert of CreateIdentity makes a row each time, as it is asked to.
    TIdentityFX::CreateIdentity(idtCampaignCode, 100, 50, nullptr);
    // A different series name is used here, so this count is not mixed up with the gift
    // certificate rows above.
    EXPECT_EQ(Rows(u"CAMPAIGNCODEIDENTITY"), 1);
    EXPECT_EQ(One(u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'CAMPAIGNCODEIDENTITY'").AsInteger(),
              50);
}

TEST_F(IdentityFXTest, TwoSessionsDrawNumbersThatNeverRepeat) {
    Series(u"RESERVATIONIDENTITY", 7, -1, 1000);
    TXState* a = TXState::Get(u"NightAudit");
    TXState* b = TXState::Get(u"Reception");
    // insert(...).second is false when the number is already in the set, so a repeated number
    // fails at the draw that repeated it.
    std::set<int> drawn;
    // Even rounds draw on a and odd rounds on b, so neither session ever draws twice running. Both
    // sessions stay open through the loop, which makes a number kept back by one of them visible
    // as a repeat.
    for (int i = 0; i < 6; ++i) {
        TXState* s = i % 2 == 0 ? a : b;
        EXPECT_TRUE(drawn.insert(TIdentityFX::GetNext(idtReservation, 1, 7, 3, 0, s)).second) << i;
        // One draw on the default session falls between the others. It passes -1 where the loop
        // passes 3, yet both take from the one row stored above.
        if (i == 3) {
            EXPECT_TRUE(drawn.insert(TIdentityFX::GetNext(idtReservation, 1, 7, -1, 0, nullptr)).second);
        }
    }
    TXState::Drop(a, true);
    TXState::Drop(b, true);
    // Six draws in the loop and one extra make seven. Seven different numbers from 1000 to 1006
    // also prove that none was left out.
    EXPECT_EQ(drawn.size(), 7u);
    EXPECT_EQ(*drawn.begin(), 1000);
    EXPECT_EQ(*drawn.rbegin(), 1006);
}

TEST_F(IdentityFXTest, TheNumberProcedureRunsOnTheSessionOfEachCall) {
    Series(u"BILLIDENTITY", 5, -1, 1);
    // The first call goes without a session on purpose: a procedure object bound to the session of
    // its first use would then miss the audit session in the next call.
    EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(nullptr, idtBill, 1, 5), 1);
    TXState* audit = TXState::Get(u"NightAuditConnection", nullptr, true);
    EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(audit, idtBill, 1, 5), 2);
    EXPECT_NE(BackendOf(audit).LastStatement().find(u"GetNextNumber"), String::npos);
    // Ends the transaction, so the draw of 2 counts for the other session. The session itself is
    // used again below, which is why this drop passes a third argument.
    TXState::Drop(audit, true, true);
    {
        // Leaves a known last statement on the audit session. If the next draw went through that
        // session, its procedure call would replace this text.
        TBaseQuery mark(nullptr, audit);
        mark.GetSQL().SetText(u"SELECT 1");
        mark.Open();
    }
    // A call without a session draws on the default session, outside the night audit's transaction.
    EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(nullptr, idtBill, 1, 5), 3);
    // The marker is still the last statement, so the draw of 3 went elsewhere. The line break at
    // the end comes from SetText, which stores the text as lines.
    EXPECT_EQ(BackendOf(audit).LastStatement(), u"SELECT 1\r\n");
    // A missing series is the server's error.
    EXPECT_THROW(TIdentityFX::NightAuditGetNextNumber(nullptr, idtFolio, 1, 5), Exception);
    TXState::Drop(audit, false);
}

TEST_F(IdentityFXTest, TheCallSendsOnlyItsOwnParametersAndAFailureNamesIt) {
    Series(u"BILLIDENTITY", 5, -1, 1);
    Series(u"BILLIDENTITY", 5, 4, 70);  // a department's series, which the call never names
    TXState* audit = TXState::Get(u"NightAuditConnection", nullptr, true);
    // Cleared so that the search below can only find the call made by the next line.
    sessions::Probe().Statements.clear();
    EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(audit, idtBill, 1, 5), 1);
    // Other statements may be sent around the draw; the loop keeps the one that runs the
    // procedure.
    String call;
    for (const String& s : sessions::Probe().Statements)
        if (s.find(u"GetNextNumber") != String::npos) call = s;
    for (const char16_t* sent : {u"@TableName", u"@Increase", u"@Identity", u"@HotelCustomerNumber", u"@AChangeDate"})
        EXPECT_NE(call.find(sent), String::npos) << U8(sent) << " in " << U8(call);
    // The draw of 1 and not 70 shows which row was used; this shows that the department was not
    // even sent as a parameter.
    EXPECT_EQ(call.find(u"LoginPkDepartment"), String::npos) << U8(call);

    // The server's error names the call that failed, not a statement run after it.
    try {
        TIdentityFX::NightAuditGetNextNumber(audit, idtFolio, 1, 5);
        // Reached only if the call returns normally, which would otherwise let the test pass
        // without checking anything.
        ADD_FAILURE() << "no error for a missing series";
    } catch (const Exception& E) {
        const String text = E.Message();
        const size_t last = text.find(u"\rLast SQL:");
        // Must stop the test: npos + 10 would wrap round to 9, and substr would then return some
        // unrelated part of the message.
        ASSERT_NE(last, String::npos) << U8(text);
        // The marker is ten characters long, the carriage return included, so this is the SQL text
        // alone.
        const String lastSQL = text.substr(last + 10);
        EXPECT_NE(lastSQL.find(u"GetNextNumber"), String::npos) << U8(text);
        // A query of a server variable such as @@ERROR, sent after the failed call, would
        // otherwise be reported in its place.
        EXPECT_EQ(lastSQL.find(u"@@"), String::npos) << U8(text);
    }
    TXState::Drop(audit, false);
}

// The only row belongs to department 4, and the test for hotel 9 still finds it. The two other
// questions change the hotel and then the type, so both must take part in the search.
TEST_F(IdentityFXTest, IdentityExistsCountsDepartmentSeriesToo) {
    Series(u"BILLIDENTITY", 9, 4, 1);
    EXPECT_TRUE(TIdentityFX::IdentityExists(idtBill, 9));
    EXPECT_FALSE(TIdentityFX::IdentityExists(idtBill, 8));
    EXPECT_FALSE(TIdentityFX::IdentityExists(idtInvoice, 9));
}

// The table name, the increase and the change date are always parameters, which gives 3. Varnex
// adds the hotel for 4, and SepEcoDep adds hotel and department for 5, whatever Varnex says. A
// value that is not a parameter is written as -1 in the text, and @Identity is a local variable of
// the batch, so it does not count.
TEST_F(IdentityFXTest, SelectNextWritesTheCallWithThreeFourOrFiveParameters) {
    struct Case {
        bool SepEcoDep, Varnex;
        int Count;
        const char16_t* Middle;
    } cases[] = {{false, false, 3, u", -1, -1\r\n"},
                 {false, true, 4, u", :HotelCustomerNumber, -1\r\n"},
                 {true, false, 5, u", :HotelCustomerNumber\r\n, :LoginPkDepartment\r\n"},
                 {true, true, 5, u", :HotelCustomerNumber\r\n, :LoginPkDepartment\r\n"}};
    for (const auto& c : cases) {
        TIdentityFX q(nullptr);
        q.SelectNext(c.SepEcoDep, c.Varnex);
        EXPECT_EQ(q.GetNextParamCount(), c.Count);
        EXPECT_EQ(q.GetSQL().GetText(), String(u"/*TIdentityFX.GetNextNumber*/DECLARE @Identity INT\r\n"
                                               u"EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT\r\n") +
                                            c.Middle + u", :AChangeDate\r\nSELECT @Identity\r\n");
    }
    Series(u"INVOICEIDENTITY", 7, 2, 40);
    TIdentityFX q(nullptr, TXState::Get(u"Numbers"));
    // The procedure object must share the query's session, or the number would be drawn outside
    // its transaction.
    EXPECT_EQ(q.GetNextSP()->GetState(), q.GetState());
    q.SelectNext(true, false);
    q.ParamByName(u"TableName").SetAsString(u"INVOICEIDENTITY");
    q.ParamByName(u"Increase").SetAsInteger(1);
    q.ParamByName(u"HotelCustomerNumber").SetAsInteger(7);
    q.ParamByName(u"LoginPkDepartment").SetAsInteger(2);
    q.ParamByName(u"AChangeDate").SetAsString(u"20261217");
    q.Open();
    // The SELECT at the end of the batch brings the output value back as a one-column row; 40 is
    // the stored number, drawn for hotel 7 and department 2.
    EXPECT_EQ(q.Fields(0).GetAsInteger(), 40);
    q.Close();
    TXState::Drop(q.GetState(), true);
}

TEST_F(IdentityFXTest, SelectIdentityListsTheSeriesOfTheHotels) {
    Exec(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, HotelNumber, LastName, OnlineBookingAllowed, "
         u"PaymentAtCheckin, PDFConversion, ProvisionPostOnGuest) VALUES (100, 7, 1, 'Hotel One', 0, 0, 0, 0)");
    Exec(
        u"INSERT INTO IdentityInvoice (DbTableName, FkDepartment, HotelCustomerNumber, IdentityField) VALUES ('BILLIDENTITY', -1, 100, 5)");
    // This row is stored under 1, the hotel number of customer 100, while the next ones use the
    // customer number 100. The result must lead to the same hotel for both.
    Series(u"RESERVATIONIDENTITY", 1, -1, 70);
    Series(u"GIFTCERTIFICATEIDENTITY", 100, -1, 9);
    Series(u"FOLIOIDENTITY", 100, -1, 3);
    TIdentityFX q(nullptr);
    q.SelectIdentity(TIdentityTypeSet{});
    // Builds the statement before Open, so its first line can be compared.
    q.CreateSQL();
    EXPECT_EQ(q.GetSQL().Get(0), u"/*TIdentityFX.SelectIdentity*/SELECT IdentityInvoice.DBTableName,");
    q.Open();
    std::vector<String> names;
    for (; !q.Eof(); q.Next()) {
        names.push_back(q.Fields(0).GetAsString());
        EXPECT_EQ(q.FieldByName(u"LastName").GetAsString(), u"Hotel One");
    }
    // BILLIDENTITY comes from IdentityInvoice and the other two from IdentityFields. They are
    // sorted by name, not by insertion, and the folio series is left out.
    EXPECT_EQ(names, (std::vector<String>{u"BILLIDENTITY", u"GIFTCERTIFICATEIDENTITY", u"RESERVATIONIDENTITY"}));
}

class SeriesCSVTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        if (IsSkipped()) return;
        IdentityFX::Finalization();
        IdentityFX::Initialization();
    }
    void TearDown() override {
        if (IsSkipped()) return SettingsTest::TearDown();
        IdentityFX::Finalization();
        IdentityFX::Initialization();
        SettingsTest::TearDown();
    }
    // Hotel and value are fixed at 100 and 1; only the name and the department matter to the list.
    void Series(const String& Name, int Department) {
        Exec(u"INSERT INTO IdentityFields (ChangeDate, DBTableName, FkDepartment, HotelCustomerNumber, IdentityField) "
             u"VALUES ('2014-01-01 00:00:00.000', ?, ?, 100, 1)",
             {Variant(Name), Variant(Department)});
    }
};

TEST_F(SeriesCSVTest, TheDepartmentsWithBillSeriesOfTheirOwnWhenTheEconomyIsSeparated) {
    Series(u"BILLIDENTITY", 3);
    Series(u"INVOICEIDENTITY", 4);
    Series(u"BILLIDENTITY", 0);
    Series(u"BILLIDENTITY", -1);
    Series(u"BILLIDENTITY", 12);
    EXPECT_EQ(TIdentityFX::SeriesCSV(idtInvoice), u"");  // not separated
    Store(SettingRecord(hsSeparateEconomyByStaffDep).SearchKey, u"1");
    // Store writes the table directly, so the cached settings have to be dropped before the new
    // value can be seen.
    THotelSetupTX::CacheClear();
    // Asked for invoices, it still lists the departments with bill series: 4 has only an invoice
    // series and is left out, as are 0 and -1, which leaves 3 and 12.
    EXPECT_EQ(TIdentityFX::SeriesCSV(idtInvoice), u"3,12");
    Store(u"CentralBookingType", IntToStr(cotMPMS));
    THotelSetupTX::CacheClear();
    // The separate economy is still switched on; this central booking type alone empties the list.
    EXPECT_EQ(TIdentityFX::SeriesCSV(idtBill), u"");
}

}  // namespace
