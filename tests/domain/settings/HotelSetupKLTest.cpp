// The settings catalogue: its totals, the odd rows it keeps as they are, the defaults built at start-up
// and the start-up check's message boxes.
#include "domain/settings/HotelSetupKL.h"

#include "foundation/FileCL.h"
#include "platform/os/System.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace {

// Pins the settings catalogue from several sides: totals over the rows, single rows, display
// names, defaults built at start-up and the message boxes of the start-up check.
// CompiledSettingRecords gives a copy of the rows as compiled, while SettingRecords gives the
// shared rows in use, with empty keys filled and start-up defaults in place. Initialization
// rebuilds that shared state, so the test that changes the language runs it once more before it
// ends. Tests that look at message boxes put a TBoxRecorder in scope before they run the check.
struct TShownBox {
    String Text;
    String Caption;
    unsigned Flags;
};

// Records the message boxes shown while it lives.
class TBoxRecorder {
public:
    // The handler captures this, so the recorder must stay at one address for as long as the
    // handler is installed. The handler it replaces is kept for the destructor.
    TBoxRecorder() {
        FPrevious = SetMessageBoxHandler([this](const String& Text, const String& Caption, unsigned Flags) {
            Boxes.push_back({Text, Caption, Flags});
            // Answering with the default for the given buttons lets the code under test go on
            // without anyone at the screen.
            return DefaultAnswer(Flags);
        });
    }
    // Puts back the handler found at construction. Nested recorders must therefore end in the
    // reverse order of their creation, as local variables do.
    ~TBoxRecorder() { SetMessageBoxHandler(FPrevious); }
    // Boxes in the order they were shown; the check's test compares them index by index.
    std::vector<TShownBox> Boxes;

private:
    TMessageBoxHandler FPrevious;
};

// Opening of the box for a duplicate. The check appends the earlier row's key, " = " and the later
// row's key, both as they stand in the rows, so a later key " arrDISABLING " yields "ArrDisabling
// =  arrDISABLING " with its blanks kept.
const String DuplicateText = u"HotelSetupKL.initialization: A setting is present twice!\r\r";

}  // namespace

TEST(HotelSetupKL, TotalsOfTheCatalogue) {
    const TSettingRecords& rows = SettingRecords();
    // An assertion that stops the test, because the loop below uses one index for these rows and
    // for the compiled ones.
    ASSERT_EQ(rows.size(), 1425u);

    // Settings per tab, in TTabPageName order. The cashier tab holds the fiscal printer as well, the
    // one setting listed without a tab, so the tabs add up to 1,425.
    const std::map<TTabPageName, int> perTab = {
        {tpnArrangement, 56},   {tpnAutomization, 5},  {tpnBill, 40},
        {tpnBonusPoints, 6},    {tpnBooking, 49},      {tpnCashier, 56 + 1},
        {tpnCentralOffice, 15}, {tpnCheckIn, 6},       {tpnCleaning, 16},
        {tpnCommissions, 6},    {tpnCustomerFile, 43}, {tpnDatabaseClean, 27},
        {tpnDistributor, 8},    {tpnVarnex, 0},        {tpnEconomy, 81},
        {tpnEvents, 8},         {tpnEmail, 48},        {tpnFileLocation, 19},
        {tpnHalls, 52},         {tpnHallScheduler, 1}, {tpnHeaderNames, 14},
        {tpnInterface, 86},     {tpnLetters, 6},       {tpnMaintenence, 3},
        {tpnMisc, 35},          {tpnNameAddress, 36},  {tpnNameList, 10},
        {tpnNightAudit, 32},    {tpnOnline, 161},      {tpnOrderBookAndBudget, 11},
        {tpnOwner, 38},         {tpnPictures, 0},      {tpnPackets, 2},
        {tpnProducts, 28},      {tpnRates, 59},        {tpnReport, 17},
        {tpnResStatus, 1},      {tpnRoomAssign, 10},   {tpnRoomBooking, 26},
        {tpnSMS, 10},           {tpnStatistic, 33},    {tpnStock, 1},
        {tpnTableBooking, 41},  {tpnTerminal, 1},      {tpnToDoRules, 145},
        {tpnTodoSetup, 39},     {tpnYield, 10},        {tpnNotShown, 27}};
    // Tabs without settings are listed with 0 as well. The comparison below walks perTab, so a tab
    // missing from the list would go unchecked if this size did not match.
    ASSERT_EQ(perTab.size(), static_cast<size_t>(TabPageNameCount));
    std::map<TTabPageName, int> tabs;
    std::map<TSettingKind, int> kinds;
    // Counted by the default's text rather than by its truth value, so that "-1" and the empty
    // text show up apart from "0" and "1".
    std::map<String, int> booleanDefaults;
    int perHotel = 0, compiledKeys = 0, compiledKeysByRule = 0, notHs = 0, ag = 0;
    // In this copy a row has a key only where one was compiled in; in the rows in use the empty
    // ones are already filled.
    const TSettingRecords compiled = CompiledSettingRecords();
    for (size_t i = 0; i < rows.size(); ++i) {
        const TSettingRecord& r = rows[i];
        ++tabs[r.Tab];
        ++kinds[r.Kind];
        if (r.Kind == skBoolean) ++booleanDefaults[r.Default];
        // PH is a flag, so the sum is the number of settings that may hold a value per hotel.
        perHotel += r.PH;
        ag += r.AG;
        const String name = EnumName(static_cast<TSetting>(i));
        // Counts the names that do not begin with "hs". The one expected is
        // haRealDeleteTransactionUserID.
        notHs += name.compare(0, 2, u"hs") != 0;
        // A row compiled without a key gets one by rule: the setting's name less its first two
        // characters, so hsHotelName becomes HotelName. Of the 45 keys written out, 4 are what the
        // rule would have given anyway.
        if (!compiled[i].SearchKey.empty()) {
            ++compiledKeys;
            compiledKeysByRule += compiled[i].SearchKey == name.substr(2);
        }
    }
    // Indexing the map adds a zero for a tab that no row named, so the tabs expected to be empty
    // compare as 0 and not as missing.
    for (const auto& [tab, count] : perTab) EXPECT_EQ(tabs[tab], count) << U8(EnumName(tab));
    EXPECT_EQ(perHotel, 120);
    EXPECT_EQ(compiledKeys, 45);
    EXPECT_EQ(compiledKeysByRule, 4);
    EXPECT_EQ(notHs, 1);
    EXPECT_EQ(ag, 0);
    EXPECT_EQ(kinds[skColor], 0);
    EXPECT_EQ(kinds[skUnknown], 1);
    EXPECT_EQ(rows[hsDUMMYdoNOTuse].Kind, skUnknown);
    // Boolean defaults are "0" or "1", with one "-1" and nine empty.
    EXPECT_EQ(booleanDefaults[u"-1"], 1);
    EXPECT_EQ(booleanDefaults[u""], 9);
    // The 10 stands for the one "-1" and the nine empty defaults checked above. As the sum must
    // equal the number of boolean rows, no boolean row can have yet another default text.
    EXPECT_EQ(booleanDefaults[u"0"] + booleanDefaults[u"1"] + 10, kinds[skBoolean]);
}

TEST(HotelSetupKL, AfterStartUpEveryRowIsInOrderKeyedAndUncached) {
    const TSettingRecords& rows = SettingRecords();
    for (size_t i = 0; i < rows.size(); ++i) {
        // A row stands at the index of its own setting. Code that writes rows[hsHotelName] relies
        // on this, so a new setting must be put at the same place in the enumeration and in the
        // catalogue.
        EXPECT_EQ(static_cast<size_t>(rows[i].SettingType), i);
        // -1 means that the next read has to fetch the value. After a read the field tells whose
        // value is held: 0 for the global one, 5 for customer 5.
        EXPECT_EQ(rows[i].Loaded, -1) << i;
        EXPECT_FALSE(rows[i].SearchKey.empty()) << i;
        EXPECT_TRUE(rows[i].Cached.empty()) << i;
    }
    // Compares addresses, not contents: SettingRecord must hand out the shared row itself, or a
    // value cached through one path would be missed through the other.
    EXPECT_EQ(&SettingRecord(hsHotelName), &rows[hsHotelName]);
    // SettingCount is one past the last setting, the smallest value that must be refused.
    EXPECT_THROW(SettingRecord(static_cast<TSetting>(SettingCount)), ERangeError);
}

TEST(HotelSetupKL, CompiledCatalogueShowsNoMessageBox) {
    // Installed before the check runs, so that a box shown by either pass below is caught.
    TBoxRecorder recorder;
    TSettingRecords rows = CompiledSettingRecords();
    // This pass works on a local copy and leaves the shared catalogue alone; Initialization below
    // then goes through the real start-up path.
    CheckSettingRecords(rows);
    EXPECT_TRUE(recorder.Boxes.empty());
    HotelSetupKL::Initialization();
    EXPECT_TRUE(recorder.Boxes.empty());
}

// Rows whose name, key, tab or kind is out of the common run, and the settings that this system reads.
TEST(HotelSetupKL, RowsAsCompiled) {
    // One expected row of the catalogue, as it stands after start-up.
    struct Case {
        TSetting Setting;
        // The key in use, whether compiled in or derived from the name. It is compared with its
        // letter case, so "EMail_Host" and "Email_Recipient" must keep their different spellings.
        const char16_t* Key;
        TTabPageName Tab;
        TSettingKind Kind;
        // Whether the setting may be read and written for a single hotel; a read for one hotel is
        // refused where this is false.
        bool PH;
        const char16_t* Default;  // nullptr: not pinned
    };
    const Case cases[] = {
        {hsDUMMYdoNOTuse, u"DUMMY! USED FOR SETTINGS WHICH ARE NOT ADDED HERE YET!", tpnArrangement, skUnknown, false,
         u""},
        {hsArrDisabling, u"ArrDisabling", tpnArrangement, skBoolean, false, nullptr},
        {hsCashierDisabled, u"CashierDisabling", tpnCashier, skBoolean, false, nullptr},
        {hsBigWareList, u"EnableBigWareList", tpnCashier, skBoolean, false, nullptr},
        // Two pairs share a key, and so one stored value.
        {haRealDeleteTransactionUserID, u"RealDeleteTransactionUserID", tpnBill, skInteger, false, nullptr},
        {hsRealDeleteTransactionUserID, u"RealDeleteTransactionUserID", tpnCashier, skString, false, nullptr},
        {hsAllowCommaInDebtorExport, u"AllowCommaInDebtorExportTextfields", tpnEconomy, skBoolean, false, nullptr},
        {hsAllowCommaInDebtorExportTextfields, u"AllowCommaInDebtorExportTextfields", tpnEconomy, skBoolean, false,
         nullptr},
        {hsonlineAvailCalendarDepKlik, u"onlineAvailCalendarDepKlik", tpnOnline, skBoolean, false, nullptr},
        {hsMrMrsOnReservationDisabling, u"MrMrsOnReservationDisabling", tpnBooking, skBoolean, false, nullptr},
        {hsPercentOfOccupiedBedsDependsOnOOO, u"ProcentOfOccupiedBedsDependsOnUOO", tpnStatistic, skBoolean, false,
         nullptr},
        {hsCCILocalSiteNo, u"Interface.CreditCard.LocalSiteNo", tpnInterface, skInteger, true, u"0"},
        {hsInterface_CC_DibsTicket_Enabled, u"Interface.CreditCard.DibsTicket.enabled", tpnInterface, skBoolean, true,
         nullptr},
        {hsHeatTurnOnHoursBefore, u"InterFace.HeatControl.TurnOnHoursBeforeArrival", tpnInterface, skInteger, false,
         u"0"},
        {hsHost, u"EMail_Host", tpnEmail, skString, false, u""},
        {hsEmailRecipient, u"Email_Recipient", tpnEmail, skString, false, u""},
        {hsLockAltResNoWhenFilled, u"LockAltResNoWhenFilled", tpnBooking, skBoolean, false, nullptr},
        {hsAddOnIfPriceOverwritten, u"AddOnIfPriceOverwritten", tpnProducts, skBoolean, false, nullptr},
        {hsLetterPaymentIdentification, u"LetterPaymentIdentification", tpnCleaning, skInteger, false, nullptr},
        {hsPacketCalculationEnabled, u"PacketCalculationEnabled", tpnPackets, skBoolean, false, nullptr},
        {hsFiscalPrinterSweden, u"FiscalPrinterSweden", tpnCashier, skBoolean, true, u"0"},
        // Read by this system
        {hsForceOnCashierID, u"ForceOnCashierID", tpnCashier, skBoolean, false, u"0"},
        {hsUseQuickLogin, u"UseQuickLogin", tpnCashier, skBoolean, false, u"0"},
        {hsQuickUserChange, u"QuickUserChange", tpnCashier, skBoolean, false, u"0"},
        {hsOneClickPosting, u"OneClickPosting", tpnCashier, skBoolean, false, u"0"},
        {hsBookkeepingPerHotel, u"BookkeepingPerHotel", tpnCentralOffice, skBoolean, false, u"0"},
        {hsCentralBookingRefreshPlansOnActivate, u"CentralBookingRefreshPlansOnActivate", tpnCentralOffice, skBoolean,
         false, u"0"},
        {hsCentralBookingType, u"CentralBookingType", tpnCentralOffice, skInteger, false, u"0"},
        {hsCentralOfficeSeperateResSeries, u"CentralOfficeSeperateResSeries", tpnCentralOffice, skBoolean, false, u"0"},
        {hsExportOnVarnex, u"ExportOnVarnex", tpnCentralOffice, skBoolean, false, u"0"},
        {hsJournalNo, u"JournalNo", tpnStatistic, skString, true, u""},
        {hsNoOfBeds, u"NoOfBeds", tpnStatistic, skInteger, true, u"0"},
        {hsNoOfConferenceRooms, u"NoOfConferenceRooms", tpnStatistic, skInteger, true, u"0"},
        {hsNoOfConferenceSquareMeters, u"NoOfConferenceSquareMeters", tpnStatistic, skInteger, true, u"0"},
        {hsNoOfConferenceParticipants, u"NoOfConferenceParticipants", tpnStatistic, skInteger, true, u"0"},
        {hsNoOfStars, u"NoOfStars", tpnStatistic, skInteger, true, u"1"},
        {hsSeparateEconomyByStaffDep, u"SeparateEconomyByStaffDep", tpnEconomy, skBoolean, false, u"0"},
        {hsHotelName, u"HotelName", tpnNameAddress, skString, false, nullptr},
        {hsAddress, u"Address", tpnNameAddress, skString, false, u""},
        {hsZipCode, u"ZipCode", tpnNameAddress, skString, false, u""},
        {hsCityName, u"CityName", tpnNameAddress, skString, false, u""},
        {hsCountryCode, u"CountryCode", tpnNameAddress, skInteger, false, u"0"},
        {hsHotelCurrency, u"HotelCurrency", tpnNameAddress, skInteger, false, u"-1"},
        {hsTelephone, u"Telephone", tpnNameAddress, skString, false, u""},
        {hsEMail, u"EMail", tpnNameAddress, skString, false, u""},
        {hsSENo, u"SENo", tpnNameAddress, skString, false, u""},
        {hsDefaultPasswordExpireAfter, u"DefaultPasswordExpireAfter", tpnMisc, skInteger, false, u"0"},
        {hsMinimumPasswordLength, u"MinimumPasswordLength", tpnMisc, skInteger, false, u"0"},
        {hsDatabaseVersionNumber, u"DatabaseVersionNumber", tpnMisc, skString, false, u"0"},
        {hsReportAutomationUserName1, u"ReportAutomationUserName1", tpnReport, skString, false, u"Report automation 1"},
        {hsReportAutomationUserName2, u"ReportAutomationUserName2", tpnReport, skString, false, u"Report automation 2"},
        // Examples of the other kinds
        {hsArr24HoursStarts, u"Arr24HoursStarts", tpnArrangement, skTime, false, u"07:00"},
        {hsTimeOfArrivalForRes, u"TimeOfArrivalForRes", tpnRoomBooking, skTime, false, u"18:00"},
        {hsVATValue1, u"VATValue1", tpnEconomy, skFloat, false, u"25,00"},
        {hsElectricityAccountRate, u"ElectricityAccountRate", tpnOwner, skFloat, true, u"100"},
        {hsDateOpening, u"DateOpening", tpnStatistic, skDateTime, true, u"0"},
        {hsFinancialYearStart, u"FinancialYearStart", tpnOrderBookAndBudget, skDateTimeYYYYMMDD, false, u"0"},
        {hsShowBookedWaresOnArrWareBox, u"ShowBookedWaresOnArrWareBox", tpnArrangement, skBoolean, false, u"-1"},
        // Credentials of outside services: each installation sets them.
        {hsInterface_ISP_DB_Password, u"Interface_ISP_DB_Password", tpnInterface, skString, true, u""},
        {hsVelmoraOnlineFTPUserName, u"VelmoraOnlineFTPUserName", tpnNotShown, skString, false, u""},
        {hsVelmoraOnlineFTPPassword, u"VelmoraOnlineFTPPassword", tpnNotShown, skString, false, u""},
        {hsEniroSearch_PinCode, u"EniroSearch_PinCode", tpnInterface, skInteger, false, u""},
    };
    for (const Case& c : cases) {
        const TSettingRecord& r = SettingRecord(c.Setting);
        // Adds the setting's name to a failure, which would otherwise show just the two differing
        // values.
        SCOPED_TRACE(U8(EnumName(c.Setting)));
        EXPECT_EQ(r.SearchKey, String(c.Key));
        EXPECT_EQ(r.Tab, c.Tab);
        EXPECT_EQ(r.Kind, c.Kind);
        EXPECT_EQ(r.PH, c.PH);
        // nullptr and u"" differ here: nullptr leaves the default unchecked, while u"" demands
        // that it be empty.
        if (c.Default) {
            EXPECT_EQ(r.Default, String(c.Default));
        }
    }
    // The table leaves this default open; here it must merely have some text.
    EXPECT_FALSE(SettingRecord(hsHotelName).Default.empty());
}

TEST(HotelSetupKL, KindNamesAndTabCaptionsStandAsTheEditorShowsThem) {
    // The names are looked up by the kind's value, so their order must follow the enumeration.
    // They also appear in the message raised when a setting is read or written as the wrong kind.
    EXPECT_EQ(String(SettingKindNames[skUnknown]), u"Unknown");
    EXPECT_EQ(String(SettingKindNames[skColor]), u"Color");
    EXPECT_EQ(String(SettingKindNames[skDateTime]), u"DateTime");
    EXPECT_EQ(String(SettingKindNames[skDateTimeYYYYMMDD]), u"DateTimeYYYMMDD");
    struct Case {
        TTabPageName Tab;
        const char16_t* Caption;
    };
    const Case cases[] = {
        {tpnArrangement, u"Arrangement"},
        {tpnDatabaseClean, u"DatabaseClean"},
        {tpnVarnex, u"Varnex"},
        {tpnEvents, u"Course"},
        {tpnEmail, u"EMail"},
        {tpnFileLocation, u"File Locations"},
        {tpnInterface, u"InterFace"},
        {tpnMaintenence, u"Maintenance"},
        {tpnNameAddress, u"Name & Address"},
        {tpnOrderBookAndBudget, u"Orderbo. & Budget"},
        {tpnPictures, u"Packets"},
        {tpnPackets, u"Pictures"},
        {tpnReport, u"Report & List Design"},
        {tpnTableBooking, u"Table booking"},
        {tpnToDoRules, u"ToDo Rules"},
        {tpnNotShown, u"NotShown"},
    };
    // The captions are indexed by tab in the same way, and the editor's PageName field shows them.
    // Each is pinned exactly, since some differ from the name of their tab: tpnEvents reads
    // "Course".
    for (const Case& c : cases) EXPECT_EQ(String(TabPageCaptions[c.Tab]), String(c.Caption)) << U8(EnumName(c.Tab));
}

// These defaults cannot be compiled in, because they depend on the machine's folders or on the
// loaded language, or are put together at start-up.
TEST(HotelSetupKL, DefaultsBuiltAtStartUp) {
    EXPECT_EQ(SettingRecord(hsCCITransactionTextSetup).Default,
              u"[CardTypeText] [CardNo] [ExpireDate] [ResearchNo] [AuthStatus] [AuthCode] [AccountCreditText]");
    // The folder is asked of the system and not written out, as its place differs between
    // machines; the expected paths are built on the answer.
    const String programFiles = TFileCL::SHSpecialFolder(CSIDL_PROGRAM_FILES_ID);
    EXPECT_EQ(SettingRecord(hsInterface_ISP_DB_LocalFolder).Default, programFiles + u"\\Wavestall\\DataSource");
    EXPECT_EQ(SettingRecord(hsInterface_ISP_DB_PWD_EncryptorPath).Default, programFiles + u"\\Wavestall\\Dispatcher");
    // The compiled row stays empty, which shows that the text above was put in at start-up and
    // that the compiled rows are not changed by it.
    EXPECT_EQ(CompiledSettingRecords()[hsCCITransactionTextSetup].Default, u"");

    struct Case {
        TSetting Setting;
        const char16_t* Caption;
    };
    const Case cases[] = {
        {hsHeaderSegments, u"Segment"},
        {hsHeaderPOS, u"P.O.S."},
        {hsHeaderGuestType, u"Guest Type"},
        {hsHeaderPurposeCodes, u"Purpose Code"},
        {hsHeaderNotesHeadline, u"Note Headline"},
        {hsHeaderGuest, u"Guest"},
        {hsHeaderContactPerson, u"Contact Person"},
        {hsHeaderCompany, u"Company"},
        {hsHeaderAgency, u"Agency"},
        {hsHeaderAgent, u"Agent"},
        {hsHeaderCompanyConcern, u"Company Corp."},
        {hsHeaderAgencyConcern, u"Agency Corp."},
        {hsHeaderSalesChannel, u"Sales Channel"},
        {hsCPRText, u""},
    };
    // With no translation loaded the captions are the built-in English texts. hsCPRText is listed
    // with them to pin that its default is empty.
    for (const Case& c : cases)
        EXPECT_EQ(SettingRecord(c.Setting).Default, String(c.Caption)) << U8(EnumName(c.Setting));
    // The position counts as well as the text: the translation key
    // "HotelSetupKL.HouseOwnerCaptions.3" stands for index 3, the fourth caption.
    const std::array<String, 4> owner{u"Unknown", u"Only house owner", u"Not house owner", u"All"};
    EXPECT_EQ(HouseOwnerCaptions(), owner);
}

TEST(HotelSetupKL, TranslatedCaptionsComeWithTheLanguageLoadedAtStartUp) {
    // Translates three texts under their resource names. A text without an entry keeps its English
    // form, which hsHeaderAgent shows below.
    SetResourceTranslation({{u"HotelSetupKL.HeaderNotesHeadline", u"Notisrubrik"},
                            {u"SharedTexts.Guest", u"Gäst"},
                            {u"HotelSetupKL.HouseOwnerCaptions.3", u"Alla"}});
    // The texts are taken over here, so this must come after the translation is set and before it
    // is cleared.
    HotelSetupKL::Initialization();
    // The rows are made on first use, after the language has changed: they keep the start-up's texts.
    ClearResourceTranslation();
    EXPECT_EQ(SettingRecord(hsHeaderNotesHeadline).Default, u"Notisrubrik");
    EXPECT_EQ(SettingRecord(hsHeaderGuest).Default, u"Gäst");
    EXPECT_EQ(SettingRecord(hsHeaderAgent).Default, u"Agent");
    EXPECT_EQ(HouseOwnerCaptions()[3], u"Alla");
    // Run again with the translation gone, this brings the English texts back. Without it, later
    // tests in the same process would meet the Swedish captions.
    HotelSetupKL::Initialization();
    EXPECT_EQ(SettingRecord(hsHeaderGuest).Default, u"Guest");
    EXPECT_EQ(HouseOwnerCaptions()[3], u"All");
}

// The start-up checks the compiled rows; the rows it leaves for the first use are those that the check
// over a copy of the compiled rows leaves, with the defaults built at start-up.
TEST(HotelSetupKL, RowsMadeOnFirstUseAreThoseTheCheckLeaves) {
    // Made before the cycle below, so that it also sees boxes shown by the start-up itself.
    TBoxRecorder recorder;
    // Takes the unit through a whole cycle, so that the rows compared below come from this
    // start-up and not from an earlier test.
    HotelSetupKL::Finalization();
    HotelSetupKL::Initialization();
    EXPECT_TRUE(recorder.Boxes.empty());
    TSettingRecords checked = CompiledSettingRecords();
    // Fills the empty keys of the copy, giving the pattern against which the shared rows are held.
    CheckSettingRecords(checked);
    const TSettingRecords& rows = SettingRecords();
    ASSERT_EQ(rows.size(), checked.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].SearchKey, checked[i].SearchKey) << i;
        EXPECT_EQ(rows[i].Loaded, -1) << i;
        // Defaults may differ just where start-up builds them: in the three settings named here
        // and in the tab of header captions. A difference in another row means that the two ways
        // of making the rows have drifted apart.
        if (rows[i].Default != checked[i].Default) {
            EXPECT_TRUE(i == hsCCITransactionTextSetup || i == hsInterface_ISP_DB_LocalFolder ||
                        i == hsInterface_ISP_DB_PWD_EncryptorPath || rows[i].Tab == tpnHeaderNames)
                << U8(EnumName(static_cast<TSetting>(i)));
        }
    }
    // Threads that reach the catalogue at once share the one made.
    HotelSetupKL::Initialization();
    // Sized before the threads start, so the vector never moves its storage and each thread writes
    // an element of its own. That is why the writes need no lock.
    std::vector<const TSettingRecords*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by value, because the loop goes on counting while the thread runs; the
    // vector is captured by reference, so that the result lands in it.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &SettingRecords(); });
    // The results may be read only after the joins, which also order the threads' writes before
    // the comparison.
    for (std::thread& t : threads) t.join();
    // Equal addresses mean that one catalogue was made, however the eight first calls overlapped.
    for (const TSettingRecords* s : seen) EXPECT_EQ(s, seen[0]);
    // The shared rows must also be complete, with the key derived from the name filled in.
    EXPECT_EQ(seen[0]->at(hsArrDisabling).SearchKey, u"ArrDisabling");
}

// The start-up check over altered rows: each problem shows one box, the check goes on and nothing is
// corrected.
TEST(HotelSetupKL, StartUpCheckReportsRowsOutOfOrderAndKeysListedTwice) {
    // One alteration of the compiled rows and the boxes it must cause.
    struct Case {
        const char* What;
        // A plain function pointer is enough, since the lambdas capture nothing and work on the
        // rows passed to them.
        void (*Alter)(TSettingRecords&);
        // In the order shown. An empty caption means that the caption is not compared; no boxes
        // means that the check must stay silent.
        std::vector<TShownBox> Boxes;
    };
    // Duplicates are shown as errors with an icon, while a row out of order gets a box with
    // nothing but the OK button.
    const unsigned error = mbfOK | mbfIconError;
    // In a box about order the first name is the setting the row carries, and the second is the
    // one its position calls for. With hsBillType and hsBillTypeRoom swapped, the row in
    // hsBillType's place names hsBillTypeRoom, which gives the first box, and the other place
    // gives the second.
    const std::vector<Case> cases = {
        {"two rows swapped",
         [](TSettingRecords& r) { std::swap(r[hsBillType].SettingType, r[hsBillTypeRoom].SettingType); },
         {{u"HotelSetupKL (hsBillTypeRoom) <> HotelSetupTL (hsBillType)", u"", mbfOK},
          {u"HotelSetupKL (hsBillType) <> HotelSetupTL (hsBillTypeRoom)", u"", mbfOK}}},
        {"a later row keyed as an earlier one, in other case and with blanks",
         [](TSettingRecords& r) { r[hsQuornaDefaultResStatus].SearchKey = u" arrDISABLING "; },
         {{DuplicateText + u"ArrDisabling =  arrDISABLING ", u"Error", error}}},
        {"a later compiled key equal to an earlier compiled key",
         [](TSettingRecords& r) { r[hsHotelName].SearchKey = u"EMail_Host"; },
         {{DuplicateText + u"EMail_Host = EMail_Host", u"Error", error}}},
        {"an earlier compiled key that a later row would get by the rule",
         [](TSettingRecords& r) { r[hsDUMMYdoNOTuse].SearchKey = u"HotelName"; },
         {}},
        {"three rows keyed alike, one also naming the first one's setting: each later match once, in order",
         [](TSettingRecords& r) {
             // Three rows now match: hsArrDisabling, hsCheckForWareOverbooking and hsHotelName.
             // The order box comes first, then the pairs first-second, first-third and
             // second-third. The pair first-third agrees in both key and setting and is still
             // reported once.
             r[hsCheckForWareOverbooking].SearchKey = u"ArrDisabling";
             r[hsHotelName].SearchKey = u"arrdisabling";
             r[hsHotelName].SettingType = hsArrDisabling;
         },
         {{u"HotelSetupKL (hsArrDisabling) <> HotelSetupTL (hsHotelName)", u"", mbfOK},
          {DuplicateText + u"ArrDisabling = ArrDisabling", u"Error", error},
          {DuplicateText + u"ArrDisabling = arrdisabling", u"Error", error},
          {DuplicateText + u"ArrDisabling = arrdisabling", u"Error", error}}},
        {"a later row that names an earlier setting",
         [](TSettingRecords& r) { r[hsCheckForWareOverbooking].SettingType = hsArrDisabling; },
         {{u"HotelSetupKL (hsArrDisabling) <> HotelSetupTL (hsCheckForWareOverbooking)", u"", mbfOK},
          {DuplicateText + u"ArrDisabling = ", u"Error", error}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh copy for each case, so that one alteration does not carry over into the next.
        TSettingRecords rows = CompiledSettingRecords();
        c.Alter(rows);
        // Taken after the alteration and before the check, to show afterwards what the check
        // itself changed.
        TSettingRecords expected = rows;
        // Lives for one pass of the loop, so each case starts with an empty list.
        TBoxRecorder recorder;
        CheckSettingRecords(rows);
        // Stops the test on a wrong count, as the loop below indexes both lists by the expected
        // number.
        ASSERT_EQ(recorder.Boxes.size(), c.Boxes.size());
        for (size_t i = 0; i < c.Boxes.size(); ++i) {
            EXPECT_EQ(recorder.Boxes[i].Text, c.Boxes[i].Text);
            if (!c.Boxes[i].Caption.empty()) {
                EXPECT_EQ(recorder.Boxes[i].Caption, c.Boxes[i].Caption);
            }
            EXPECT_EQ(recorder.Boxes[i].Flags, c.Boxes[i].Flags);
        }
        // Only empty keys are filled and every row is uncached; the rows keep their order and keys.
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].SettingType, expected[i].SettingType);
            // A key already present must survive even if it was reported as a duplicate. Empty
            // ones are passed over here, because the check fills them.
            if (!expected[i].SearchKey.empty()) {
                EXPECT_EQ(rows[i].SearchKey, expected[i].SearchKey);
            }
            EXPECT_EQ(rows[i].Loaded, -1);
        }
    }
}
