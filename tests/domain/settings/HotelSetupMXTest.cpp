// The settings master and the typed facade on the embedded hotel database: cached reads, global and
// per-hotel writes with their change log, the refusal without a logged-in user, the kind check,
// the typed conversions, the editor's model and its search.
#include "domain/customers/CustomerFX.h"
#include "domain/settings/HotelSetupFX.h"
#include "domain/settings/HotelSetupMX.h"
#include "domain/settings/HotelSetupTX.h"
#include "domain/settings/HotelSetup_DefaultValuesFX.h"
#include "domain/settings/SettingsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Runs the settings facade and the classes below it against real tables. A read goes through the
// catalogue row's cache, then the stored values, then the catalogue's default. A global write
// changes HotelSetup; a write for one hotel adds a HotelSetupValue row linked through
// HotelSetupValueXTab, and either kind adds a row to LogVelmora and to HotelSetupLog. Writes need
// a logged-in user, which a test sets through User(). Store and StoreForHotel bypass the facade,
// so a test calls CacheClear before it expects their values in place of something already read.
class HotelSetupMXTest : public SettingsTest {
protected:
    // The rows of every table a write touches, in one text.
    String Tables() {
        // Gives for instance "HotelSetup=1 HotelSetupValue=0 " and so on, in the order of the list
        // and with a blank at the end, which the expected texts must keep. It compares numbers of
        // rows, not their contents.
        String S;
        for (const char16_t* T :
             {u"HotelSetup", u"HotelSetupValue", u"HotelSetupValueXTab", u"LogVelmora", u"HotelSetupLog"})
            S += String(T) + u"=" + IntToStr(Count(T)) + u" ";
        return S;
    }
    // The change texts, one line for each log row. They are sorted by log number, so a test pins
    // the order of the writes too.
    String Texts() {
        String S;
        const TDbResult R = Exec(u"SELECT Text FROM LogVelmora ORDER BY LogNumber");
        for (const auto& Row : R.Sets.at(0).Rows) S += Row.at(0).AsString() + u"\n";
        return S;
    }
    // Pairs of customer number and old value, such as "5:40 ". A global change is logged under
    // customer number -1.
    String OldValues() {
        String S;
        const TDbResult R = Exec(u"SELECT CustomerNumber || ':' || OldKeyValue FROM HotelSetupLog ORDER BY LogNumber");
        for (const auto& Row : R.Sets.at(0).Rows) S += Row.at(0).AsString() + u" ";
        return S;
    }
    // Returns the text of the exception that the call raises. The fixed text for a call that
    // raises none makes a missing refusal fail the comparison with a readable message.
    static String Message(const std::function<void()>& Call) {
        try {
            Call();
        } catch (const Exception& E) {
            return E.Message();
        }
        return u"(no exception)";
    }
};

TEST_F(HotelSetupMXTest, AReadIsCachedInTheCatalogueUntilCacheClear) {
    EXPECT_FALSE(THotelSetupTX::SettingBool(hsUseQuickLogin, 0));  // empty table: the default "0"
    EXPECT_EQ(SettingRecord(hsUseQuickLogin).Loaded, 0);
    // Changes the table behind the facade's back; the two reads that follow must still answer from
    // the cached default.
    Store(u"UseQuickLogin", u"1");
    // Empties the record of executed statements, so that it shows just what the next two reads
    // send to the database, which must be nothing.
    sessions::Probe().Statements.clear();
    EXPECT_FALSE(THotelSetupTX::SettingBool(hsUseQuickLogin, 0));
    EXPECT_FALSE(THotelSetupTX::SettingBool(hsUseQuickLogin, -1));  // -1 is the global value too
    EXPECT_TRUE(sessions::Probe().Statements.empty());
    // Sets the row back to -1, and the next read then finds the stored "1".
    THotelSetupTX::CacheClear();
    EXPECT_EQ(SettingRecord(hsUseQuickLogin).Loaded, -1);
    EXPECT_TRUE(THotelSetupTX::SettingBool(hsUseQuickLogin, 0));
}

TEST_F(HotelSetupMXTest, TheFirstHotelWhoseValueDiffersFromTheDefaultAnswersWithoutCaching) {
    // The list of hotels is shared and kept between calls, so it is dropped here to make the first
    // read see an empty customer table.
    TCustomerFX::ResetSharedHotels();
    // With no hotel to ask, the answer is an empty text and not the setting's default.
    EXPECT_EQ(THotelSetupTX::Setting(hsNoOfBeds, 0, {shoBreakOnFirstDiffDefault}), u"");  // no hotels
    // Customer and hotel numbers differ on purpose: the values below are stored under customer
    // numbers 105 and 107, not under hotel numbers 5 and 7.
    for (const auto& [Customer, Hotel] : {std::pair{103, 3}, std::pair{105, 5}, std::pair{107, 7}})
        Exec(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, LASTNAME, HotelNumber, MARKASDELETED, "
             u"OnlineBookingAllowed, PaymentAtCheckin, PDFConversion, ProvisionPostOnGuest) "
             u"VALUES (?, 2, 'Hotel', ?, 0, 0, 0, 0, 0)",
             {Variant(Customer), Variant(Hotel)});
    // The global value equals the default, so customer 103, which has no value of its own, cannot
    // end the search.
    Store(u"NoOfBeds", SettingRecord(hsNoOfBeds).Default);
    StoreForHotel(u"NoOfBeds", 105, u"40");
    StoreForHotel(u"NoOfBeds", 107, u"70");
    // Both the hotel list and the cached values date from before these rows, so both are dropped.
    TCustomerFX::ResetSharedHotels();
    THotelSetupTX::CacheClear();
    // 103 yields the default, 105 yields "40" and ends the search, so the "70" of 107 does not
    // come into it.
    EXPECT_EQ(THotelSetupTX::Setting(hsNoOfBeds, 0, {shoBreakOnFirstDiffDefault}), u"40");
    // The answer belongs to whichever hotel differed first. Held in the row, it would be taken for
    // the value of an ordinary read.
    EXPECT_EQ(SettingRecord(hsNoOfBeds).Loaded, -1);
    // Drops the three hotels from the shared list, so that the next test does not find them there.
    TCustomerFX::ResetSharedHotels();
}

TEST_F(HotelSetupMXTest, TypedReadsFallBackOnTheDefaultWhenTheTextDoesNotConvert) {
    // "acht" and "late" cannot be converted and must give the defaults. "True" and "12.5" can,
    // although the facade itself writes a true value as "1".
    Store(u"MinimumPasswordLength", u"acht");
    Store(u"UseQuickLogin", u"True");
    Store(u"DefaultCreditMax", u"12.5");
    Store(u"TimeOfArrivalForRes", u"late");
    EXPECT_EQ(THotelSetupTX::SettingInt(hsMinimumPasswordLength, 0), 0);
    EXPECT_TRUE(THotelSetupTX::SettingBool(hsUseQuickLogin, 0));
    EXPECT_EQ(THotelSetupTX::SettingFloat(hsDefaultCreditMax, 0), 12.5);
    EXPECT_EQ(THotelSetupTX::SettingTime(hsTimeOfArrivalForRes, 0), EncodeTime(18, 0, 0, 0));  // the default
    // Nothing is stored for this one, so the catalogue's default "1" is converted.
    EXPECT_EQ(THotelSetupTX::SettingInt(hsNoOfStars, 0), 1);
}

TEST_F(HotelSetupMXTest, TheKindIsCheckedBeforeAnythingIsReadOrWritten) {
    // With a user logged in, the refusals below can only come from the kind check and not from the
    // missing login.
    User() = 7;
    // The end shared by the messages. It names the setting by its key, UseQuickLogin, and not by
    // its name in the enumeration.
    const String Tail = u": SettingKind is not correct for HotelSetupKL.Setting.SearchKey: UseQuickLogin or developer "
                        u"is using wrong Setting function!";
    struct Case {
        const char* Name;
        std::function<void()> Call;
        // The kind's display name, which the message puts after "HotelSetupTX.Setting" for reading
        // and writing alike.
        const char16_t* Kind;
    } cases[] = {
        {"SettingInt", [] { THotelSetupTX::SettingInt(hsUseQuickLogin, 0); }, u"Integer"},
        {"SettingTime", [] { THotelSetupTX::SettingTime(hsUseQuickLogin, 0); }, u"Time"},
        {"SettingFloat", [] { THotelSetupTX::SettingFloat(hsUseQuickLogin, 0); }, u"Float"},
        {"SettingDateTime", [] { THotelSetupTX::SettingDateTime(hsUseQuickLogin, 0); }, u"DateTime"},
        {"SettingDateTimeYYYYMMDD", [] { THotelSetupTX::SettingDateTimeYYYYMMDD(hsUseQuickLogin, 0); },
         u"DateTimeYYYMMDD"},
        {"SetSettingInt", [] { THotelSetupTX::SetSettingInt(hsUseQuickLogin, 1, 0); }, u"Integer"},
        {"SetSettingTime", [] { THotelSetupTX::SetSettingTime(hsUseQuickLogin, 0.5, 0); }, u"Time"},
        {"SetSettingFloat", [] { THotelSetupTX::SetSettingFloat(hsUseQuickLogin, 1.5, 0); }, u"Float"},
        {"SetSettingDateTime", [] { THotelSetupTX::SetSettingDateTime(hsUseQuickLogin, 45000, 0); }, u"DateTime"},
        {"SetSettingDateTimeYYYYMMDD", [] { THotelSetupTX::SetSettingDateTimeYYYYMMDD(hsUseQuickLogin, 45000, 0); },
         u"DateTimeYYYMMDD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Message(c.Call), u"HotelSetupTX.Setting" + String(c.Kind) + Tail);
    }
    // The other way round: a number setting read as a boolean.
    EXPECT_EQ(Message([] { THotelSetupTX::SettingBool(hsMinimumPasswordLength, 0); }),
              u"HotelSetupTX.SettingBoolean: SettingKind is not correct for HotelSetupKL.Setting.SearchKey: "
              u"MinimumPasswordLength or developer is using wrong Setting function!");
    // The write calls among the cases left no row behind in any of the five tables, the logs
    // included.
    EXPECT_EQ(Tables(), u"HotelSetup=0 HotelSetupValue=0 HotelSetupValueXTab=0 LogVelmora=0 HotelSetupLog=0 ");
}

TEST_F(HotelSetupMXTest, PerHotelReadsAreRefusedForAGlobalSettingAndFallBackOnTheGlobalValue) {
    // 0 and -1 ask for the global value; a customer number such as 5 is accepted only for settings
    // marked as per hotel.
    EXPECT_EQ(Message([] { THotelSetupTX::Setting(hsHotelName, 5); }),
              u"THotelSetupMX.GetSetting: Setting is called per hotel, but is not marked as a per hotel setting in "
              u"HotelSetupKL.Setting.SearchKey: HotelName");
    EXPECT_EQ(THotelSetupTX::Setting(hsNoOfBeds, 5), SettingRecord(hsNoOfBeds).Default);  // no row at all
    // The read above has cached the default, which would hide the two values stored next.
    THotelSetupTX::CacheClear();
    Store(u"NoOfBeds", u"100");
    StoreForHotel(u"NoOfBeds", 5, u"40");
    THotelSetupTX::CacheClear();
    EXPECT_EQ(THotelSetupTX::Setting(hsNoOfBeds, 5), u"40");
    // The row remembers whose value it holds. The read for customer 6 that follows must therefore
    // not be answered with the 40 of customer 5.
    EXPECT_EQ(SettingRecord(hsNoOfBeds).Loaded, 5);
    EXPECT_EQ(THotelSetupTX::Setting(hsNoOfBeds, 6), u"100");  // hotel 6 has none: the global value
    EXPECT_EQ(THotelSetupTX::SettingInt(hsNoOfBeds, 0), 100);
}

TEST_F(HotelSetupMXTest, WithNobodyLoggedInEveryWriteIsRefusedAndNoTableChanges) {
    // Gives one setting a stored row, so that the cases cover writes to a stored setting and to
    // one never stored, globally and for one hotel.
    Store(u"NoOfBeds", u"100");
    const String Before = Tables();
    struct Case {
        const char* Name;
        std::function<void()> Call;
    } cases[] = {
        {"global, stored", [] { THotelSetupTX::SetSettingInt(hsNoOfBeds, 50, 0); }},
        {"global, never stored", [] { THotelSetupTX::SetSettingBool(hsUseQuickLogin, true, 0); }},
        {"per hotel", [] { THotelSetupTX::SetSettingInt(hsNoOfBeds, 50, 5); }},
        {"per hotel, never stored", [] { THotelSetupTX::SetSettingInt(hsNoOfStars, 4, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The message comes from the logging step, so a write that cannot be logged must not stay
        // in the tables either.
        EXPECT_EQ(Message(c.Call), u"THotelSetupMX.Log: No user is logged in!");
        // Checked after each case, so that a row left behind is blamed on the write that made it.
        EXPECT_EQ(Tables(), Before);
    }
    // Makes the next read go past the cache. It must find the default "0" and not the value of the
    // refused write.
    THotelSetupTX::CacheClear();
    EXPECT_EQ(THotelSetupTX::Setting(hsUseQuickLogin, 0), u"0");
}

TEST_F(HotelSetupMXTest, AGlobalWriteAndItsUpdateTouchOneRowAndAreLogged) {
    User() = 7;
    // The system date in this row is what the change log uses as its date stamp, as checked below.
    Exec(u"INSERT INTO System (Number, SYSTEMDATE) VALUES (1, '20250304')");
    EXPECT_TRUE(THotelSetupTX::SetSetting(hsHotelName, u"Strand", 0, u"Name", u"The hotel's name"));
    // -1 means the global value just as 0 does, so this updates the row made by the first write
    // instead of adding another.
    EXPECT_TRUE(THotelSetupTX::SetSetting(hsHotelName, u"Strandhotellet", -1));
    EXPECT_EQ(Tables(), u"HotelSetup=1 HotelSetupValue=0 HotelSetupValueXTab=0 LogVelmora=2 HotelSetupLog=2 ");
    EXPECT_EQ(One(u"SELECT KeyValue FROM HotelSetup WHERE SEARCHKEY = 'HotelName'").AsString(), u"Strandhotellet");
    // The first write inserted the row before the log read the old value back.
    EXPECT_EQ(Texts(), u"Hotel-setting \"HotelName\" changed value from \"Strand\" to \"Strand\"\n"
                       u"Hotel-setting \"HotelName\" changed value from \"Strand\" to \"Strandhotellet\"\n");
    // Both entries stand under -1, the mark of a global change, although the first write was
    // called with 0.
    EXPECT_EQ(OldValues(), u"-1:Strand -1:Strand ");
    // The join finds both entries, so the log points at the row that was really stored, including
    // the one inserted by the first write.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM HotelSetupLog L JOIN HotelSetup H ON H.HotelSetUpNumber = L.HotelSetupNumber")
                  .AsInteger(),
              2);
    // Smallest and largest user number in one text: both must be 7, so no log row has another
    // user.
    EXPECT_EQ(One(u"SELECT MIN(UserIdNumber) || '/' || MAX(UserIdNumber) FROM LogVelmora").AsString(), u"7/7");
    // The day from the System table, not the computer's own date.
    EXPECT_EQ(One(u"SELECT substr(MIN(DateStamp), 1, 10) FROM LogVelmora").AsString(), u"2025-03-04");
    EXPECT_EQ(SettingRecord(hsHotelName).Cached, u"Strandhotellet");
    EXPECT_EQ(SettingRecord(hsHotelName).Loaded, -1);                      // the last write was for -1: read again
    EXPECT_EQ(THotelSetupTX::Setting(hsHotelName, 0), u"Strandhotellet");  // the shared client holds it
}

TEST_F(HotelSetupMXTest, PerHotelWritesAddTheValueAndItsLinkAndLeaveTheGlobalValue) {
    User() = 7;
    Store(u"NoOfBeds", u"100");
    // Three writes for two hotels: the first adds a value and its link, the second changes that
    // value, and the third adds a pair for customer 6. That makes two values, two links and three
    // log entries.
    EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsNoOfBeds, 40, 5));
    EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsNoOfBeds, 45, 5));
    EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsNoOfBeds, 60, 6));
    EXPECT_EQ(Tables(), u"HotelSetup=1 HotelSetupValue=2 HotelSetupValueXTab=2 LogVelmora=3 HotelSetupLog=3 ");
    // The global value must stay at 100, because hotels without a value of their own still read
    // it.
    EXPECT_EQ(One(u"SELECT KeyValue FROM HotelSetup").AsString(), u"100");
    // A hotel's first value is logged with "N/A" as the old one. The second write finds the 40 it
    // replaces.
    EXPECT_EQ(OldValues(), u"5:N/A 5:40 6:N/A ");
    EXPECT_EQ(Texts(), u"Hotel-setting \"NoOfBeds\" changed value from \"N/A\" to \"40\"\n"
                       u"Hotel-setting \"NoOfBeds\" changed value from \"40\" to \"45\"\n"
                       u"Hotel-setting \"NoOfBeds\" changed value from \"N/A\" to \"60\"\n");
    // The writes may have left values in the cache; clearing it makes the reads below prove what
    // is in the tables.
    THotelSetupTX::CacheClear();
    EXPECT_EQ(THotelSetupTX::SettingInt(hsNoOfBeds, 5), 45);
    EXPECT_EQ(THotelSetupTX::SettingInt(hsNoOfBeds, 6), 60);
    EXPECT_EQ(THotelSetupTX::SettingInt(hsNoOfBeds, 0), 100);
}

TEST_F(HotelSetupMXTest, AFailedWriteRollsBackEverythingTheFacadeWrote) {
    User() = 7;
    Store(u"NoOfBeds", u"100");
    // A link to a value row that does not exist: the hotel seems to have no value, and linking the
    // new one breaks the link table's key.
    Exec(u"INSERT INTO HotelSetupValueXTab (HotelSetupNumber, CustomerNumber, FK_ValueNumber) VALUES (?, 5, 999)",
         {Variant(RowNumberOf(u"NoOfBeds"))});
    // Counted after the dangling link is planted, so that the link belongs to the state that must
    // come back.
    const String Before = Tables();
    // By the time the link is refused the new value may already be inserted, which is why the
    // counts are compared and not just the exception.
    EXPECT_THROW(THotelSetupTX::SetSettingInt(hsNoOfBeds, 40, 5), Exception);
    EXPECT_EQ(Tables(), Before);
}

// A hotel's first value of a setting never stored must not become every hotel's value.
TEST_F(HotelSetupMXTest, APerHotelWriteOfASettingNeverStoredKeepsTheDefaultAsTheGlobalValue) {
    User() = 7;
    // No row exists yet for NoOfStars, so one write for customer 5 has to create the global row,
    // the hotel's value and the link.
    EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsNoOfStars, 4, 5));
    EXPECT_EQ(Tables(), u"HotelSetup=1 HotelSetupValue=1 HotelSetupValueXTab=1 LogVelmora=1 HotelSetupLog=1 ");
    // The global row gets the catalogue's default "1" and not the 4 written for customer 5.
    EXPECT_EQ(One(u"SELECT KeyValue FROM HotelSetup WHERE SEARCHKEY = 'NoOfStars'").AsString(), u"1");
    EXPECT_EQ(OldValues(), u"5:N/A ");
    THotelSetupTX::CacheClear();
    EXPECT_EQ(THotelSetupTX::SettingInt(hsNoOfStars, 5), 4);
    // Customer 6 has no value of its own and reads the global row; had that row been given the 4,
    // it would show here.
    EXPECT_EQ(THotelSetupTX::SettingInt(hsNoOfStars, 6), 1);
    EXPECT_EQ(THotelSetupTX::SettingInt(hsNoOfStars, 0), 1);
}

TEST_F(HotelSetupMXTest, TheChangeLogShowsNoValueOfASecret) {
    User() = 7;
    EXPECT_TRUE(THotelSetupTX::SetSetting(hsPassword, u"geheim", 0));
    EXPECT_TRUE(THotelSetupTX::SetSetting(hsPassword, u"streng", 0));
    // Only the logs are masked. The table must hold the real text, since the setting is read from
    // there. The key is EMail_Password although the setting is named hsPassword.
    EXPECT_EQ(One(u"SELECT KeyValue FROM HotelSetup WHERE SEARCHKEY = 'EMail_Password'").AsString(), u"streng");
    EXPECT_EQ(Texts(), u"Hotel-setting \"EMail_Password\" changed value from \"*****\" to \"*****\"\n"
                       u"Hotel-setting \"EMail_Password\" changed value from \"*****\" to \"*****\"\n");
    // The old value in HotelSetupLog is masked as well, not just the readable text in LogVelmora.
    EXPECT_EQ(OldValues(), u"-1:***** -1:***** ");
    // The catalogue's own mark decides, not the name: an access code and the user names of outside
    // services are credentials, a password rule or a text about secrets is none.
    struct Case {
        TSetting Setting;
        bool Secret;
    } cases[] = {{hsPassword, true},
                 {hsUserId, true},
                 {hsInterface_ISP_DB_Password, true},
                 {hsInterface_ISP_DB_UserName, true},
                 {hsVelmoraOnlineFTPPassword, true},
                 {hsVelmoraOnlineFTPUserName, true},
                 {hsEniroSearch_PinCode, true},
                 {hsKorrastCprNrInterface_AccessCode, true},
                 {hsHemluraCPRNrUserId, true},
                 {hsCarResSOAPUsername, true},
                 {hsInterface_ShortMessageServices_UserName, true},
                 {hsOverbookingPassword, true},
                 {hsMAPIPassword, true},
                 {hsHotelName, false},
                 {hsMinimumPasswordLength, false},
                 {hsDefaultPasswordExpireAfter, false},
                 {hsInterface_ISP_AllowUserPasswordModification, false},
                 {hsInterface_ISP_DB_PWD_EncryptorPath, false},
                 {hsTextForSecretMeetings, false},
                 {hsReportAutomationUserName1, false},
                 {hsKorrastCprNrInterface_Host, false},
                 {static_cast<TSetting>(SettingCount), false}};
    // The last entry is no setting at all: the question must then be answered with false and must
    // not raise an exception.
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(EnumName(c.Setting)));
        EXPECT_EQ(THotelSetupMX::IsSecretSetting(c.Setting), c.Secret);
    }
}

// Both change logs of a credential show the mask, globally and per hotel, while its stored value
// stays readable; a setting that only talks about passwords is logged in the clear.
TEST_F(HotelSetupMXTest, TheChangeLogMasksExactlyTheSettingsMarkedAsCredentials) {
    User() = 7;
    EXPECT_TRUE(THotelSetupTX::SetSetting(hsKorrastCprNrInterface_AccessCode, u"911127", 0));
    EXPECT_TRUE(THotelSetupTX::SetSetting(hsKorrastCprNrInterface_AccessCode, u"931127", 0));
    // A per-hotel credential, written first as a new value and then as a change, so that both
    // paths of the log are covered.
    EXPECT_TRUE(THotelSetupTX::SetSetting(hsInterface_ISP_DB_UserName, u"ispuser", 5));
    EXPECT_TRUE(THotelSetupTX::SetSetting(hsInterface_ISP_DB_UserName, u"ispuser2", 5));
    // The counterpart: its key contains the word password, but its value is a length and must be
    // logged as it is.
    EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsMinimumPasswordLength, 8, 0));
    EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsMinimumPasswordLength, 10, 0));
    EXPECT_EQ(Texts(), u"Hotel-setting \"KorrastCprNrInterface_AccessCode\" changed value from \"*****\" to \"*****\"\n"
                       u"Hotel-setting \"KorrastCprNrInterface_AccessCode\" changed value from \"*****\" to \"*****\"\n"
                       u"Hotel-setting \"Interface_ISP_DB_UserName\" changed value from \"*****\" to \"*****\"\n"
                       u"Hotel-setting \"Interface_ISP_DB_UserName\" changed value from \"*****\" to \"*****\"\n"
                       u"Hotel-setting \"MinimumPasswordLength\" changed value from \"8\" to \"8\"\n"
                       u"Hotel-setting \"MinimumPasswordLength\" changed value from \"8\" to \"10\"\n");
    // For customer 5 even the first write shows the mask, where an ordinary setting would show
    // "N/A". The -1 and 5 stay readable, so the log still tells where the change was made.
    EXPECT_EQ(OldValues(), u"-1:***** -1:***** 5:***** 5:***** -1:8 -1:8 ");
    THotelSetupTX::CacheClear();
    // Read from the tables after clearing the cache, both credentials come back as last written.
    EXPECT_EQ(THotelSetupTX::Setting(hsKorrastCprNrInterface_AccessCode, 0), u"931127");
    EXPECT_EQ(THotelSetupTX::Setting(hsInterface_ISP_DB_UserName, 5), u"ispuser2");
}

// A settings row says by its key whether its value is a credential: the client's pending changes of
// such rows give their old and new values for masking, those of other rows give none.
TEST_F(HotelSetupMXTest, TheSettingsClientNamesTheValuesOfCredentialRowsForMasking) {
    Store(u"KorrastCprNrInterface_AccessCode", u"911127");
    Store(u"EMail_Password", u"geheim");
    Store(u"MinimumPasswordLength", u"8");
    // A query of its own, not the shared one, so the pending changes made here do not reach other
    // tests.
    THotelSetupFX Q(nullptr);
    TBasicClient* C = Q.GetClient();
    C->Open();
    // Changes one row in the client only; Post leaves it pending in the delta and does not write
    // to the database. The key is sought without regard to case, as one call below gives it in
    // lower case.
    const auto Change = [&](const char16_t* Key, const char16_t* Value) {
        ASSERT_TRUE(C->Locate(u"SEARCHKEY", Variant(String(Key)), TLocateOptions{loCaseInsensitive}));
        C->Edit();
        C->FieldByName(u"KeyValue").SetAsString(Value);
        C->Post();
    };
    // Without pending changes there is nothing to mask.
    EXPECT_TRUE(Q.CredentialValues(C->GetDelta()).empty());
    Change(u"MinimumPasswordLength", u"10");
    // The change from 8 to 10 is now in the delta, but its row is no credential and so adds
    // nothing.
    EXPECT_TRUE(Q.CredentialValues(C->GetDelta()).empty());
    Change(u"korrastcprnrinterface_accesscode", u"931127");
    Change(u"EMail_Password", u"streng");
    std::vector<String> Values = Q.CredentialValues(C->GetDelta());
    // Sorted first, so that the test does not depend on the order in which the values are named.
    std::sort(Values.begin(), Values.end());
    // Two credential rows, each with its old and new value, make four texts; the 8 and 10 are not
    // among them.
    EXPECT_EQ(Values, (std::vector<String>{u"911127", u"931127", u"geheim", u"streng"}));
    // Discards the pending edits, so the stored rows stay as they were.
    C->CancelUpdates();
}

TEST_F(HotelSetupMXTest, TypedWritesStoreTheirTextsAndReadBack) {
    User() = 7;
    const TDateTime Day = EncodeDate(2025, 3, 4);
    EXPECT_TRUE(THotelSetupTX::SetSettingBool(hsUseQuickLogin, true, 0));
    EXPECT_TRUE(THotelSetupTX::SetSettingInt(hsMinimumPasswordLength, 8, 0));
    // The stored text has hours and minutes only. 07:05:30 is written as "07:05" and so reads back
    // as 07:05:00 below.
    EXPECT_TRUE(THotelSetupTX::SetSettingTime(hsTimeOfArrivalForRes, EncodeTime(7, 5, 30, 0), 0));
    EXPECT_TRUE(THotelSetupTX::SetSettingFloat(hsDefaultCreditMax, 2.5, 0));
    EXPECT_TRUE(THotelSetupTX::SetSettingDateTimeYYYYMMDD(hsLastMISUpdate, Day, 0));
    EXPECT_TRUE(THotelSetupTX::SetSettingDateTime(hsFiscalPrinterInstallDate, Day + EncodeTime(9, 0, 0, 0), 0));
    // Asks the table itself, so that the stored text is checked apart from the cache and from the
    // conversion on reading.
    const auto Stored = [this](const char16_t* Key) {
        return One(u"SELECT KeyValue FROM HotelSetup WHERE SEARCHKEY = ?", {Variant(String(Key))}).AsString();
    };
    EXPECT_EQ(Stored(u"UseQuickLogin"), u"1");
    EXPECT_EQ(Stored(u"MinimumPasswordLength"), u"8");
    EXPECT_EQ(Stored(u"TimeOfArrivalForRes"), u"07:05");
    // Written with a decimal point, the form that the typed read also takes.
    EXPECT_EQ(Stored(u"DefaultCreditMax"), u"2.5");
    EXPECT_EQ(Stored(u"LastMISUpdate"), u"20250304");
    THotelSetupTX::CacheClear();
    EXPECT_TRUE(THotelSetupTX::SettingBool(hsUseQuickLogin, 0));
    EXPECT_EQ(THotelSetupTX::SettingInt(hsMinimumPasswordLength, 0), 8);
    EXPECT_EQ(THotelSetupTX::SettingTime(hsTimeOfArrivalForRes, 0), EncodeTime(7, 5, 0, 0));
    EXPECT_EQ(THotelSetupTX::SettingFloat(hsDefaultCreditMax, 0), 2.5);
    EXPECT_EQ(THotelSetupTX::SettingDateTimeYYYYMMDD(hsLastMISUpdate, 0), Day);
    // Compares the day alone by cutting off the fraction, which holds the time of day.
    EXPECT_EQ(std::trunc(THotelSetupTX::SettingDateTime(hsFiscalPrinterInstallDate, 0)), Day);
}

TEST_F(HotelSetupMXTest, TheFacadeAnswersTheSystemDateAndIsNamedAfterItsClass) {
    Exec(u"INSERT INTO System (Number, SYSTEMDATE) VALUES (1, '20250304')");
    EXPECT_EQ(THotelSetupTX::SystemDateGet(), EncodeDate(2025, 3, 4));
    // The facade keeps the date it has read, so this change stays unseen until SystemDateReload is
    // called.
    Exec(u"UPDATE System SET SYSTEMDATE = '20250305'");
    EXPECT_EQ(THotelSetupTX::SystemDateGet(), EncodeDate(2025, 3, 4));
    THotelSetupTX::SystemDateReload();
    EXPECT_EQ(THotelSetupTX::SystemDateGet(), EncodeDate(2025, 3, 5));
    // The whole part must be the system date; the time of day in the fraction is left out of the
    // comparison.
    EXPECT_EQ(std::trunc(THotelSetupTX::SystemDateTimeGet()), EncodeDate(2025, 3, 5));
    THotelSetupTX Facade(nullptr);
    EXPECT_EQ(Facade.GetName(), u"THotelSetupTX");
}

TEST_F(HotelSetupMXTest, TheSharedSettingsQueryIsOneInstancePerDefaultSession) {
    THotelSetupFX* Shared = THotelSetupMX::SharedHotelSetup();
    EXPECT_EQ(THotelSetupMX::SharedHotelSetup(), Shared);
    // The shared query is bound to the default session, the one in force when it is asked for.
    EXPECT_EQ(Shared->GetState(), TXState::GetDefaultState());
    EXPECT_TRUE(Shared->GetClient()->GetActive());
    // Closing the client must not disturb later callers: the next request returns the same query
    // with its client open again.
    Shared->GetClient()->Close();
    EXPECT_EQ(THotelSetupMX::SharedHotelSetup(), Shared);
    EXPECT_TRUE(Shared->GetClient()->GetActive());
}

TEST_F(HotelSetupMXTest, TheEditorModelShowsTabsAndFiltersTheDetailsOnTheCurrentSetting) {
    User() = 7;
    // The detail list shows the customer's name and the log shows the user's code, so customer 5
    // and user 7 must exist as rows.
    Exec(u"INSERT INTO Customer (CustomerNumber, LastName, HotelNumber, CustomerTypeNumber, OnlineBookingAllowed, "
         u"PaymentAtCheckin, PDFConversion, ProvisionPostOnGuest) VALUES (5, 'Nord', 1, 1, 0, 0, 0, 0)");
    Exec(u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, PASSWD, PasswordExpireAfter, "
         u"UserTypeNumber, DateOfPassword) VALUES (7, 'ANNA', 'Anna', 'Berg', 'x', 0, 1, '2025-01-01')");
    // One global and one per-hotel value for the same setting, then a second setting, so that the
    // details change with the current row.
    THotelSetupTX::SetSettingInt(hsNoOfBeds, 100, 0);
    THotelSetupTX::SetSettingInt(hsNoOfBeds, 40, 5);
    THotelSetupTX::SetSettingBool(hsUseQuickLogin, true, 0);
    THotelSetupMX Model(nullptr);
    // Nothing has been edited yet, so there is nothing to apply and ApplyData reports false.
    EXPECT_FALSE(Model.Modified());
    EXPECT_FALSE(Model.ApplyData());
    TClientDataSet* Detail = Model.GetDetailDataset();
    TClientDataSet* Log = Model.HotelSetupLogDataSet();
    TClientDataSet* Master = Model.GetMasterDataset();
    ASSERT_EQ(Master->GetRecordCount(), 2);
    // Moving the master to another row is what filters the two dependent lists; no further call is
    // needed.
    ASSERT_TRUE(Master->Locate(u"SEARCHKEY", Variant(String(u"NoOfBeds")), {}));
    EXPECT_EQ(Master->FieldByName(u"PageName").GetAsString(), TabPageCaptions[SettingRecord(hsNoOfBeds).Tab]);
    // The detail lists hotel values only: the 40 for customer 5, not the global 100. The log below
    // counts both writes.
    EXPECT_EQ(Detail->GetRecordCount(), 1);
    EXPECT_EQ(Detail->FieldByName(u"LastName").GetAsString(), u"Nord");
    EXPECT_EQ(Log->GetRecordCount(), 2);
    ASSERT_TRUE(Master->Locate(u"SEARCHKEY", Variant(String(u"UseQuickLogin")), {}));
    // UseQuickLogin has no hotel value but one logged change, so the two lists are filtered
    // separately by setting.
    EXPECT_EQ(Detail->GetRecordCount(), 0);
    EXPECT_EQ(Log->GetRecordCount(), 1);
    EXPECT_EQ(Log->FieldByName(u"UserIdCode").GetAsString(), u"ANNA");
}

TEST_F(HotelSetupMXTest, SearchListsStoredSettingsAndTheCataloguesSettingsNeverStored) {
    User() = 7;
    // Puts the catalogue's defaults where the search can find them; without this step the settings
    // never stored could not be listed.
    THotelSetup_DefaultValuesFX::StoreDefaultValues();
    THotelSetupTX::SetSetting(hsHost, u"smtp.example", 0, u"Mail server", u"");
    THotelSetupTX::SetSetting(hsHotelName, u"Strand", 0, u"", u"see the e-mail address");
    THotelSetupMX Model(nullptr);
    // With the first flag alone the search goes by key and ignores case, so "email" finds
    // EMail_Host although its value does not contain the word.
    Model.Search(u"email", true, false, false);
    TClientDataSet* Master = Model.GetMasterDataset();
    ASSERT_TRUE(Master->Locate(u"SEARCHKEY", Variant(String(u"EMail_Host")), {}));
    EXPECT_EQ(Master->FieldByName(u"KeyValue").GetAsString(), u"smtp.example");
    // Stored settings keep their own row number, which lies below 9000. Settings never stored are
    // listed as 9000 plus the setting's value, so the number tells the two apart.
    EXPECT_LT(Master->FieldByName(u"HotelSetUpNumber").GetAsInteger(), 9000);
    EXPECT_FALSE(Master->Locate(u"SEARCHKEY", Variant(String(u"HotelName")), {}));
    int NeverStored = 0;
    for (Master->First(); !Master->Eof(); Master->Next()) {
        if (Master->FieldByName(u"HotelSetUpNumber").GetAsInteger() < 9000) continue;
        ++NeverStored;
        EXPECT_GT(Master->FieldByName(u"HotelSetUpNumber").GetAsInteger(), 9000);
        EXPECT_EQ(Master->FieldByName(u"UserGroup").GetAsInteger(), -1);
        // Both sides are compared in capitals, since the keys write the word in more than one way.
        EXPECT_NE(Pos(u"EMAIL", UpperCase(Master->FieldByName(u"SEARCHKEY").GetAsString())), 0);
    }
    // A lower bound rather than an exact count, so that new e-mail settings do not break the test.
    EXPECT_GT(NeverStored, 10);
    // The stored defaults carry the setting's name less "hs", not its key ("Email_Recipient").
    ASSERT_TRUE(Master->Locate(u"SEARCHKEY", Variant(String(u"EmailRecipient")), {}));
    EXPECT_EQ(Master->FieldByName(u"HotelSetUpNumber").GetAsInteger(), 9000 + static_cast<int>(hsEmailRecipient));
    EXPECT_EQ(Master->FieldByName(u"PageName").GetAsString(), TabPageCaptions[tpnEmail]);

    // With the last flag alone the search goes through the descriptive text: "E-MAIL" matches "see
    // the e-mail address" whatever the case. The new result replaces the former one in the same
    // dataset, so Master stays usable.
    Model.Search(u"E-MAIL", false, false, true);
    EXPECT_EQ(Master->GetRecordCount(), 1);
    EXPECT_EQ(Master->FieldByName(u"SEARCHKEY").GetAsString(), u"HotelName");
}

}  // namespace
