// The settings store on the embedded hotel database: reading and writing rows through the open
// client, the per-hotel values, the change log, the stored defaults, the system date and the row lock.
#include "domain/settings/HotelSetupFX.h"
#include "domain/settings/HotelSetupLogFX.h"
#include "domain/settings/HotelSetupValueFX.h"
#include "domain/settings/HotelSetup_DefaultValuesFX.h"
#include "domain/settings/SettingsFixture.h"
#include "foundation/DateTimeKL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

// Tests the settings store from three sides: THotelSetupFX with its client copy of HotelSetup, the
// per-hotel value and log tables beside it, and the stored defaults. Most tests put rows in place
// with Store, behind the back of an open copy, and then read or write through the copy to see
// whether the two still agree. Writes go through a named session, which is dropped with true
// before the table is checked. Reports, the log text and the recorded statements show what
// happened on the way. The last tests cover the row lock, which lasts as long as its session's
// transaction.
class HotelSetupFXTest : public SettingsTest {
protected:
    // A settings query on the default session with its client open.
    std::unique_ptr<THotelSetupFX> Opened() {
        // Rows stored after this call are not in the copy until it is reloaded, and several tests
        // depend on that.
        auto Q = std::make_unique<THotelSetupFX>(nullptr);
        Q->GetClient()->Open();
        return Q;
    }
};

// Three sources are told apart: a stored value, a row with an empty value, and no row at all. The
// last two both give the default from the setting's record.
TEST_F(HotelSetupFXTest, ReadsTheStoredValueOrTheDefaultForAnEmptyOrMissingRow) {
    Store(u"HotelName", u"Strandhotellet");
    Store(u"NoOfBeds", u"");
    auto Q = Opened();
    EXPECT_EQ(Q->Setting(hsHotelName), u"Strandhotellet");
    EXPECT_EQ(Q->Setting(hsNoOfBeds), SettingRecord(hsNoOfBeds).Default);            // empty value
    EXPECT_EQ(Q->Setting(hsUseQuickLogin), SettingRecord(hsUseQuickLogin).Default);  // no row
    EXPECT_EQ(Q->Setting(hsHotelName), u"Strandhotellet");                           // already on the row
    EXPECT_EQ(Q->GetName(), u"HotelSetupFX");
    EXPECT_NE(Q->GetClient()->FindField(u"PageName"), nullptr);
}

// The client is never opened here. Both messages must name the setting and the method, so a
// failing caller can be found from the text.
TEST_F(HotelSetupFXTest, RefusesToReadOrWriteWithAClosedClient) {
    THotelSetupFX Q(nullptr);
    try {
        Q.Setting(hsHotelName);
        ADD_FAILURE() << "read";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(),
                  u"THotelSetupFX.Setting: Error getting setting 'HotelName'\rHotelSetup-component is not active!");
    }
    try {
        // The missing session does not matter, because the closed client is refused first.
        Q.SetSetting(hsHotelName, u"x", u"", u"", nullptr);
        ADD_FAILURE() << "written";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(),
                  u"THotelSetupFX.SetSetting: Error writing setting 'HotelName'\rHotelSetup-component is not active!");
    }
}

// The two keys differ only in case, and the lookup treats them as one. A unique index over them
// fails with the key violation, which is reported while the read goes on with one of the two rows.
TEST_F(HotelSetupFXTest, KeysStoredTwiceAreReportedSilentlyAndTheReadGoesOn) {
    Store(u"HotelName", u"A");
    Store(u"HOTELNAME", u"B");
    Store(u"NoOfBeds", u"100");
    auto Q = Opened();
    Q->GetClient()->Last();  // off the first key: the read looks the key up
    const String Value = Q->Setting(hsHotelName);
    // Which of the two rows is found is left open here; the test only asks that it is one of them.
    EXPECT_TRUE(Value == u"A" || Value == u"B");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].Message, u"Key violation.");
    EXPECT_EQ(Reports()[0].Extra, u"THotelSetupFX.Setting - Caused by invalid characters in hotelsetup. Need to be "
                                  u"corrected to remove the risk of using wrong record/value");
    // A key stored once is read correctly in spite of the failed index.
    EXPECT_EQ(Q->Setting(hsNoOfBeds), u"100");
    EXPECT_EQ(Reports().size(), 1u);  // the index is made once
    Q->ReloadDataset(-1, -1, false);  // a reopened client keeps its index
    // Again off the first key, so the read after the reload has to use the lookup too.
    Q->GetClient()->Last();
    const String Again = Q->Setting(hsHotelName);
    EXPECT_TRUE(Again == u"A" || Again == u"B");
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(HotelSetupFXTest, WritingUpdatesARowAnotherProgramInsertedAndInsertsAMissingOne) {
    auto Q = Opened();
    Store(u"HotelName", u"Old");  // after the client was read
    // The first setting has a row that the copy has not seen, so the write must update it; the
    // second has no row and must be inserted.
    for (const auto& [Setting, Value, Label, Text] :
         {std::tuple{hsHotelName, u"New", u"Label", u"Text"}, std::tuple{hsNoOfBeds, u"40", u"", u""}}) {
        // Each write gets its own session and is committed before the next one begins.
        TXState* State = TXState::Get(u"Write", nullptr, true);
        Q->SetSetting(Setting, Value, Label, Text, State);
        TXState::Drop(State, true);
    }
    // Three rows would mean that HotelName was inserted beside the existing row.
    EXPECT_EQ(Count(u"HotelSetup"), 2);
    EXPECT_EQ(
        One(u"SELECT KeyValue || '/' || LabelName || '/' || TextValue FROM HotelSetup WHERE SEARCHKEY = 'HotelName'")
            .AsString(),
        u"New/Label/Text");
    EXPECT_EQ(Q->Setting(hsHotelName), u"New");
    EXPECT_EQ(Q->Setting(hsNoOfBeds), u"40");
    // The read just above left the client on the NoOfBeds row. Its number was given by the
    // database at the insert, so the copy must have fetched it back.
    EXPECT_EQ(Q->GetClient()->FieldByName(u"HotelSetUpNumber").GetAsInteger(), RowNumberOf(u"NoOfBeds"));
}

// Two programs both found the key missing: the other one stores it between this one's look and its
// insert. The key is stored once, and this write updates that row.
TEST_F(HotelSetupFXTest, AKeyAnotherProgramStoresBetweenTheLookAndTheInsertIsStoredOnce) {
    auto Q = Opened();
    bool Raced = false;
    // Runs just before each statement and plays the other program: it stores the key at the moment
    // this write is about to insert it.
    sessions::Probe().BeforeExecute = [&](StringView Sql) {
        if (Raced || Sql.find(u"INSERT INTO") == StringView::npos || Sql.find(u"SEARCHKEY") == StringView::npos) return;
        // Set before Store, so that an insert made by Store itself cannot set the hook off again.
        Raced = true;
        Store(u"HotelName", u"Theirs");
    };
    TXState* State = TXState::Get(u"Write", nullptr, true);
    Q->SetSetting(hsHotelName, u"Mine", u"Label", u"", State);
    TXState::Drop(State, true);
    // Without this the test could pass although the race never took place.
    ASSERT_TRUE(Raced);
    // The statement as every backend gets it: SQL Server holds the key's range lock from the test to the insert.
    const auto& Sent = sessions::Probe().Statements;
    // The first insert recorded is the one made by the write under test.
    const auto Insert =
        std::find_if(Sent.begin(), Sent.end(), [](const String& S) { return S.find(u"INSERT INTO") != String::npos; });
    ASSERT_NE(Insert, Sent.end());
    // The test for the key and the insert are one statement, so nothing can come between them. If
    // the key is there, the SELECT gives no row and nothing is inserted, and the write turns to
    // updating the row that is there.
    EXPECT_EQ(
        *Insert,
        u"/*THotelSetupFX.SetSetting*/INSERT INTO dbo.HotelSetup (SEARCHKEY, KeyValue, LabelName, TextValue)\r\n"
        u"SELECT :pSearchKey, :pKeyValue, :pLabelName, :pTextValue\r\n"
        u"WHERE NOT EXISTS (SELECT 1 FROM dbo.HotelSetup WITH (UPDLOCK, HOLDLOCK) WHERE SEARCHKEY = :pExistingKey)\r\n");
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM HotelSetup WHERE SEARCHKEY = 'HotelName'").AsInteger(), 1);
    // The value and label of this write replace the other program's value, so the row was updated
    // after the insert made nothing.
    EXPECT_EQ(One(u"SELECT KeyValue || '/' || LabelName FROM HotelSetup").AsString(), u"Mine/Label");
    EXPECT_EQ(Q->Setting(hsHotelName), u"Mine");
    // The copy had no such row when it was opened, and it must now carry the number of the other
    // program's row.
    EXPECT_EQ(Q->GetClient()->FieldByName(u"HotelSetUpNumber").GetAsInteger(), RowNumberOf(u"HotelName"));
    // Without a race the insert makes the row and the copy learns its number.
    State = TXState::Get(u"Write", nullptr, true);
    Q->SetSetting(hsNoOfBeds, u"40", u"", u"", State);
    TXState::Drop(State, true);
    // HotelName from the race and NoOfBeds from this insert.
    EXPECT_EQ(Count(u"HotelSetup"), 2);
    EXPECT_EQ(Q->Setting(hsNoOfBeds), u"40");
    EXPECT_EQ(Q->GetClient()->FieldByName(u"HotelSetUpNumber").GetAsInteger(), RowNumberOf(u"NoOfBeds"));
}

// Another program stored a key a second time after the copy made its unique index: the copy, read
// again, goes on reading and writing (the first row), and says so once in the daily log.
TEST_F(HotelSetupFXTest, AKeyStoredTwiceLaterNeverStopsTheCopy) {
    // The report and the log line are expected once, so what earlier tests left in the module must
    // be gone before counting.
    HotelSetupFX::Finalization();
    HotelSetupFX::Initialization();
    Store(u"HotelName", u"First");
    Store(u"NoOfBeds", u"100");
    auto Q = Opened();
    // The first read makes the unique index while the key is still stored once; the empty list of
    // reports confirms it.
    EXPECT_EQ(Q->Setting(hsHotelName), u"First");
    EXPECT_TRUE(Reports().empty());
    Store(u"HOTELNAME", u"Second");
    // Round 0 meets the double key for the first time and round 1 meets it again. Writing
    // different values, Mine0 and then Mine1, shows that the second round really wrote.
    for (int Round = 0; Round < 2; ++Round) {
        Q->ReloadDataset(-1, -1, false);
        // One write goes to the double key and one to hsUseQuickLogin, which has no row at first:
        // round 0 inserts it and round 1 updates it.
        for (const auto& [Setting, Value] :
             {std::pair{hsHotelName, u"Mine" + IntToStr(Round)}, std::pair{hsUseQuickLogin, IntToStr(Round)}}) {
            TXState* State = TXState::Get(u"Write", nullptr, true);
            EXPECT_NO_THROW(Q->SetSetting(Setting, Value, u"", u"", State)) << Round;
            TXState::Drop(State, true);
        }
        // A write that broke off halfway would leave the client in an edit or insert state and
        // spoil the next one.
        EXPECT_EQ(Q->GetClient()->GetState(), dsBrowse) << Round;
        // Moves away from the row just written, so the read has to search for the key again.
        Q->GetClient()->Last();
        EXPECT_EQ(Q->Setting(hsHotelName), u"Mine" + IntToStr(Round)) << Round;
        EXPECT_EQ(Q->Setting(hsNoOfBeds), u"100") << Round;
        EXPECT_EQ(Q->Setting(hsUseQuickLogin), IntToStr(Round)) << Round;
    }
    const std::string Log = LogText();
    const std::string Line =
        "the setting 'HotelName' is stored 2 times in HotelSetup; its first row is read and written";
    EXPECT_NE(Log.find(Line), std::string::npos) << Log;
    // The first and the last place found are the same, so the line stands in the log exactly once
    // after two rounds.
    EXPECT_EQ(Log.find(Line), Log.rfind(Line)) << Log;
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(HotelSetupFXTest, PerHotelValuesAreReadAndWrittenByHotel) {
    Store(u"NoOfBeds", u"100");
    StoreForHotel(u"NoOfBeds", 5, u"40");
    // The per-hotel tables refer to a setting by its row number, not by its key.
    const int Row = RowNumberOf(u"NoOfBeds");
    TXState* State = TXState::GetDefaultState();
    struct Case {
        int Customer;
        bool Found;
        const char16_t* Value;
    } cases[] = {{-1, true, u"100"}, {0, true, u"100"}, {5, true, u"40"}, {6, false, u"untouched"}};
    // Customers -1 and 0 both mean the general value 100. Customer 5 has 40 of its own. Customer 6
    // has none: the answer is False, and the general value is not put in its place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Customer);
        // A text that no row holds, so the last case can show that the variable was left alone.
        String Value = u"untouched";
        EXPECT_EQ(THotelSetupValueFX::GetValue(State, Row, c.Customer, Value), c.Found);
        EXPECT_EQ(Value, c.Value);
    }
    int Number = 0;
    // Gives the number of the value row of customer 5, which the edit below needs.
    EXPECT_TRUE(THotelSetupValueFX::GetValueNumber(State, Row, 5, Number));
    EXPECT_FALSE(THotelSetupValueFX::GetValueNumber(State, Row, 6, Number));

    TXState* W = TXState::Get(u"Write", nullptr, true);
    EXPECT_TRUE(THotelSetupValueFX::EditValue(W, Number, u"45"));
    // No value row has this number, so nothing is changed and the answer is False.
    EXPECT_FALSE(THotelSetupValueFX::EditValue(W, Number + 100, u"45"));
    // A new per-hotel value takes two steps: the value row comes first because its number is
    // needed for the row that ties it to the setting and the customer.
    const int Added = THotelSetupValueFX::AppendValue(W, u"60");
    EXPECT_GT(Added, Number);
    THotelSetupValueXTabFX::AppendValue(W, Row, 6, Added);
    TXState::Drop(W, true);
    String Value;
    // Read on the default session after the commit; customer 5 now has the edited 45, and customer
    // 6, without a value before, has 60.
    EXPECT_TRUE(THotelSetupValueFX::GetValue(State, Row, 5, Value));
    EXPECT_EQ(Value, u"45");
    EXPECT_TRUE(THotelSetupValueFX::GetValue(State, Row, 6, Value));
    EXPECT_EQ(Value, u"60");
}

TEST_F(HotelSetupFXTest, LogsWriteTheGeneralAndTheSettingsRow) {
    TXState* W = TXState::Get(u"Write", nullptr, true);
    const TDateTime When = EncodeDate(2025, 3, 4) + EncodeTime(10, 30, 0, 0);
    // The general row is written first, as its number is what ties the setting's row to it.
    const int LogNumber = TLogVelmoraFX::Log(W, When, 7, u"Hotel-setting changed");
    EXPECT_GT(LogNumber, 0);
    THotelSetupLogFX::Log(W, 3, 5, LogNumber, u"old");
    // A setting number of -1 stands for no row, and nothing is logged for it; the count of 1 below
    // depends on this.
    THotelSetupLogFX::Log(W, -1, 5, LogNumber, u"nothing");
    TXState::Drop(W, true);
    EXPECT_EQ(One(u"SELECT UserIdNumber || '/' || Text FROM LogVelmora").AsString(), u"7/Hotel-setting changed");
    EXPECT_EQ(Count(u"HotelSetupLog"), 1);
    EXPECT_EQ(One(u"SELECT HotelSetupNumber || '/' || CustomerNumber || '/' || LogNumber || '/' || OldKeyValue "
                  u"FROM HotelSetupLog")
                  .AsString(),
              u"3/5/" + IntToStr(LogNumber) + u"/old");
}

TEST_F(HotelSetupFXTest, TheEditorSelectionsReadTheHotelsValuesAndTheLog) {
    Exec(u"INSERT INTO Customer (CustomerNumber, LastName, HotelNumber, CustomerTypeNumber, OnlineBookingAllowed, "
         u"PaymentAtCheckin, PDFConversion, ProvisionPostOnGuest) VALUES (50, 'Nord', 2, 1, 0, 0, 0, 0)");
    Exec(u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, PASSWD, PasswordExpireAfter, "
         u"UserTypeNumber, DateOfPassword) VALUES (7, 'ANNA', 'Anna', 'Berg', 'x', 0, 1, '2025-01-01')");
    Store(u"NoOfBeds", u"100");
    StoreForHotel(u"NoOfBeds", 50, u"40");
    Exec(u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('2025-03-04 10:00:00', 7, 'changed')");
    // The SELECT picks up the setting's number, whatever it is. Customer -1 marks a change to the
    // general value, and log number 1 is the row inserted just before.
    Exec(u"INSERT INTO HotelSetupLog (HotelSetupNumber, CustomerNumber, LogNumber, OldKeyValue) "
         u"SELECT HotelSetUpNumber, -1, 1, '90' FROM HotelSetup");
    // The value 40 comes from the per-hotel row and the name from the customer, so the joins from
    // setting to hotel are both tested.
    THotelSetupValueXTabFX Detail(nullptr);
    Detail.SelectForHotelSearchDetail();
    Detail.Open();
    ASSERT_FALSE(Detail.Eof());
    EXPECT_EQ(Detail.FieldByName(u"KeyValue").GetAsString(), u"40");
    EXPECT_EQ(Detail.FieldByName(u"LastName").GetAsString(), u"Nord");
    THotelSetupLogFX Log(nullptr);
    Log.SelectForHotelSearchLog();
    Log.Open();
    ASSERT_FALSE(Log.Eof());
    // The log stores only user number 7; the code comes from the Personel row.
    EXPECT_EQ(Log.FieldByName(u"UserIdCode").GetAsString(), u"ANNA");
    EXPECT_EQ(Log.FieldByName(u"Text").GetAsString(), u"changed");
    EXPECT_TRUE(Log.FieldByName(u"LastName").GetIsNull());  // the global value has no hotel
}

TEST_F(HotelSetupFXTest, TheSettingsReportCarriesAPerHotelColumnAndPageNamesAreFilledIn) {
    Store(u"ArrDisabling", u"1");
    Store(u"NoOfBeds", u"100");
    Store(u"CashierDisabling", u"0");
    // Only NoOfBeds gets a label and a user group, which sets it apart from the two other rows in
    // the public report at the end.
    Exec(u"UPDATE HotelSetup SET LabelName = 'Beds', UserGroup = 2 WHERE SEARCHKEY = 'NoOfBeds'");
    THotelSetupFX Q(nullptr);
    Q.SelectForHotelSetupReport(false);
    Q.GetClient()->Open();
    TBasicClient* C = Q.GetClient();
    EXPECT_EQ(C->GetRecordCount(), 3);
    // Fills in the page name of each row and removes the rows whose page is in the set given.
    THotelSetupFX::UpdatePageName(C, TTabPageNameSet{tpnNotShown});
    EXPECT_EQ(C->GetRecordCount(), 2);  // CashierDisabling names no setting: not shown
    EXPECT_EQ(C->GetIndexFieldNames(), u"PageName");
    // The client is now ordered by page name, so the position is set anew before the rows are
    // checked in turn.
    C->First();
    EXPECT_EQ(C->FieldByName(u"SEARCHKEY").GetAsString(), u"ArrDisabling");
    EXPECT_EQ(C->FieldByName(u"PageName").GetAsString(), u"Arrangement");
    EXPECT_FALSE(C->FieldByName(u"PerHotel").GetAsBoolean());
    C->Next();
    EXPECT_EQ(C->FieldByName(u"SEARCHKEY").GetAsString(), u"NoOfBeds");
    EXPECT_EQ(C->FieldByName(u"PerHotel").GetAsBoolean(), SettingRecord(hsNoOfBeds).PH);

    THotelSetupFX Public(nullptr);
    Public.SelectForHotelSetupReport(true);
    Public.GetClient()->Open();
    // The same table gives three rows in the full report and one in the public one.
    EXPECT_EQ(Public.GetClient()->GetRecordCount(), 1);
}

// The lookup goes by the setting's name in any mix of case. An unknown or empty name is no error:
// it gives tpnNotShown and False.
TEST_F(HotelSetupFXTest, PageNamesAndPerHotelFlagsGoByTheSettingsName) {
    struct Case {
        const char16_t* Key;
        TTabPageName Tab;
        bool PerHotel;
    } cases[] = {
        {u"ArrDisabling", tpnArrangement, false},
        {u"arrdisabling", tpnArrangement, false},
        {u"CashierDisabling", tpnNotShown, false},  // the key of hsCashierDisabled, not a name
        {u"CashierDisabled", tpnCashier, false},
        {u"NoOfBeds", SettingRecord(hsNoOfBeds).Tab, SettingRecord(hsNoOfBeds).PH},
        {u"", tpnNotShown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.Key));
        EXPECT_EQ(THotelSetupFX::GetPageName(c.Key), c.Tab);
        EXPECT_EQ(THotelSetupFX::GetPerHotel(c.Key), c.PerHotel);
    }
}

// The date is cached for all callers, not for one query object, so a change in the table stays
// unseen until something clears it.
TEST_F(HotelSetupFXTest, TheSystemDateIsReadOnceUntilReloadOrANewSettingsQuery) {
    Exec(u"INSERT INTO System (Number, SYSTEMDATE) VALUES (1, '20250304')");
    EXPECT_EQ(THotelSetupFX::GetSystemDate(), EncodeDate(2025, 3, 4));
    Exec(u"UPDATE System SET SYSTEMDATE = '20250305'");
    EXPECT_EQ(THotelSetupFX::GetSystemDate(), EncodeDate(2025, 3, 4));  // cached
    THotelSetupFX::ReloadSystemDate();
    EXPECT_EQ(THotelSetupFX::GetSystemDate(), EncodeDate(2025, 3, 5));
    Exec(u"UPDATE System SET SYSTEMDATE = '20250306'");
    { THotelSetupFX Any(nullptr); }
    // Merely creating a settings query, and destroying it at once, was enough to have the date
    // read again.
    EXPECT_EQ(THotelSetupFX::GetSystemDate(), EncodeDate(2025, 3, 6));

    const TDateTime WithTime = THotelSetupFX::GetSystemDateTime();
    // The whole part of a TDateTime is the day and the fraction is the time. The day must be the
    // system date, here the sixth, and not the computer's own.
    EXPECT_EQ(std::trunc(WithTime), EncodeDate(2025, 3, 6));
    EXPECT_LT(WithTime - std::trunc(WithTime), 1.0);  // the server's time of day
}

TEST_F(HotelSetupFXTest, AnEmptySystemTableGivesTodayAndAFailedReadIsNotKept) {
    EXPECT_EQ(THotelSetupFX::GetSystemDate(), Date());  // empty: today, kept
    Exec(u"INSERT INTO System (Number, SYSTEMDATE) VALUES (1, '20250304')");
    EXPECT_EQ(THotelSetupFX::GetSystemDate(), Date());
    // Clears the cached date, so the next call has to go to the table, which is about to be moved
    // away.
    THotelSetupFX::ReloadSystemDate();

    // Renaming the table makes the read fail without harming its row.
    Exec(u"ALTER TABLE System RENAME TO SystemAway");
    EXPECT_EQ(THotelSetupFX::GetSystemDate(), Date());  // unreadable: today for this call only
    Exec(u"ALTER TABLE SystemAway RENAME TO System");
    // There is no reload before this call. Had the fallback from the failed read been kept, today
    // would come back here in place of the stored date.
    EXPECT_EQ(THotelSetupFX::GetSystemDate(), EncodeDate(2025, 3, 4));
}

TEST_F(HotelSetupFXTest, StoredDefaultsAreRewrittenOnlyWhenARowDiffers) {
    // A rewrite begins by emptying the table, so the deletes are counted. The count runs from the
    // start of the test: 1, still 1, then 2, then 3.
    const auto Rewrites = [] {
        int N = 0;
        for (const String& S : sessions::Probe().Statements)
            if (S.find(u"DELETE FROM HotelSetup_DefaultValues") != String::npos) ++N;
        return N;
    };
    // The record with number 0 is not a setting and is not stored, hence one less than the
    // records.
    const int Settings = static_cast<int>(SettingRecords().size()) - 1;
    THotelSetup_DefaultValuesFX::StoreDefaultValues();
    EXPECT_EQ(Count(u"HotelSetup_DefaultValues"), Settings);
    EXPECT_EQ(One(u"SELECT SearchKey || '=' || DefaultValue FROM HotelSetup_DefaultValues WHERE Number = 3").AsString(),
              u"ArrDisabling=" + SettingRecord(hsArrDisabling).Default);
    EXPECT_EQ(Count(u"HotelSetup_DefaultValues WHERE Number = 0"), 0);

    THotelSetup_DefaultValuesFX::StoreDefaultValues();  // unchanged: nothing written
    EXPECT_EQ(Rewrites(), 1);

    // The key and default moved by one character: joined into one text they would read alike.
    ASSERT_EQ(SettingRecord(hsChargePacketDepartmentEnabled).Default, u"0");
    // The key becomes ChargePacketDepartmentEnabled0 and the default becomes empty. Joined, both
    // versions read the same, so the comparison must look at each column by itself.
    Exec(u"UPDATE HotelSetup_DefaultValues SET SearchKey = SearchKey || DefaultValue, DefaultValue = '' "
         u"WHERE Number = 1");
    THotelSetup_DefaultValuesFX::StoreDefaultValues();
    EXPECT_EQ(Rewrites(), 2);
    EXPECT_EQ(One(u"SELECT SearchKey || '=' || DefaultValue FROM HotelSetup_DefaultValues WHERE Number = 1").AsString(),
              u"ChargePacketDepartmentEnabled=0");

    // A reference to the program's own record: the change is seen by everything that uses this
    // setting until it is put back.
    TSettingRecord& R = SettingRecord(hsUseQuickLogin);
    const String Default = R.Default;
    R.Default = u"1";
    THotelSetup_DefaultValuesFX::StoreDefaultValues();
    // Put back before the checks, so the real default is in place for later tests whatever they
    // find.
    R.Default = Default;
    EXPECT_EQ(Rewrites(), 3);
    EXPECT_EQ(One(u"SELECT DefaultValue FROM HotelSetup_DefaultValues WHERE SearchKey = 'UseQuickLogin'").AsString(),
              u"1");
    THotelSetup_DefaultValuesFX Q(nullptr);
    EXPECT_EQ(Q.GetName(), u"HotelSetup_DefaultValues");
}

TEST_F(HotelSetupFXTest, LockWithoutAnActiveLockAnswersTrueAndMakesNoQuery) {
    TXState* State = TXState::GetDefaultState();
    // Cleared after the session was fetched, so only statements sent by Lock itself can appear.
    sessions::Probe().Statements.clear();
    EXPECT_TRUE(THotelSetupFX::Lock(State, false, hsHotelName));
    EXPECT_TRUE(sessions::Probe().Statements.empty());
}

// The lock lives in the transaction of the session passed: a second session waits for the lock
// time-out and answers False; once the first has ended its transaction, the lock is taken on the
// session that asks, not on the session of the first call.
TEST_F(HotelSetupFXTest, TheRowLockExcludesASecondSessionAndFollowsTheSessionPassed) {
    // The lock is taken on the setting's row, so the row is stored first.
    Store(u"HotelName", u"A");
    TXState* First = TXState::Get(u"LockFirst", nullptr, true);
    TXState* Second = TXState::Get(u"LockSecond", nullptr, true);
    TXState* Third = TXState::Get(u"LockThird", nullptr, true);
    EXPECT_TRUE(THotelSetupFX::Lock(First, true, hsHotelName));
    // Uses another session than the first call. If the lock query stayed bound to First, it would
    // meet its own lock and wrongly answer True.
    EXPECT_FALSE(THotelSetupFX::Lock(Second, true, hsHotelName));
    // Asking without an active lock answers True; it is the drop on the next line that lets the
    // row go.
    EXPECT_TRUE(THotelSetupFX::Lock(First, false, hsHotelName));
    TXState::Drop(First, false);  // its transaction ends: the lock is free
    EXPECT_TRUE(THotelSetupFX::Lock(Second, true, hsHotelName));
    // Proves that Second really holds the row: had its lock been taken on another session, Third
    // would get it here.
    EXPECT_FALSE(THotelSetupFX::Lock(Third, true, hsHotelName));  // Second holds it now
    // Nothing was changed under the locks, so both sessions are dropped without keeping anything.
    TXState::Drop(Second, false);
    TXState::Drop(Third, false);
}

}  // namespace
