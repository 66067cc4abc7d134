// The central-office settings and the hotel facts in single-hotel and multi-property mode, on the
// embedded hotel database with a few hotels.
#include "domain/customers/CentralOfficeSMX.h"
#include "domain/customers/CustomerFX.h"
#include "domain/customers/HotelSMX.h"
#include "domain/settings/HotelSetupTX.h"
#include "domain/settings/SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

// Checks the static getters of TCentralOfficeSMX and THotelSMX against rows that the tests write
// themselves. With no CentralBookingType stored, the hotel getters answer from the global settings
// whatever hotel number they get; after MultiProperty the same calls go to the hotel's Customer
// row and its own settings. Two caches sit between the tables and the getters: the settings cache,
// emptied by THotelSetupTX::CacheClear, and the shared hotels list, emptied by
// TCustomerFX::ResetSharedHotels. A test that changes rows after a getter has read them has to
// empty the matching one before it asks again.
class CentralOfficeSMXTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        if (IsSkipped()) return;
        TCustomerFX::ResetSharedHotels();
    }
    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp too; the base class still gets its turn,
        // but the hotel list is left alone.
        if (IsSkipped()) return SettingsTest::TearDown();
        TCustomerFX::ResetSharedHotels();
        SettingsTest::TearDown();
    }
    // The texts are derived from the arguments so that an expected value names its row: hotel 5
    // called Hotel Five gets the address Hotel Five street, Z5, City5, P5, C5 and country 40 + 5 =
    // 45. Hotel number 0 is written as NULL.
    void AddHotel(int ACustomerNumber, int AHotelNumber, const String& AName, bool ALocal = false) {
        Exec(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, LASTNAME, HotelNumber, LocalHotel, "
             u"MARKASDELETED, ADDRESS1, ZipCodeOverwrite, CityOverWrite, PHONENUMBER, COMPANYNUMBER, CountryNumber, "
             u"OnlineBookingAllowed, PaymentAtCheckin, PDFConversion, ProvisionPostOnGuest) "
             u"VALUES (?, 2, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)",
             {Variant(ACustomerNumber), Variant(AName), AHotelNumber ? Variant(AHotelNumber) : Null(),
              Variant(ALocal ? 1 : 0), Variant(AName + u" street"), Variant(u"Z" + IntToStr(AHotelNumber)),
              Variant(u"City" + IntToStr(AHotelNumber)), Variant(u"P" + IntToStr(AHotelNumber)),
              Variant(u"C" + IntToStr(AHotelNumber)), Variant(40 + AHotelNumber)});
    }
    void MultiProperty() { Store(u"CentralBookingType", IntToStr(cotMPMS)); }
    // Hotels 3 and 5 (customers 103 and 105) and the global facts of the one-hotel installation.
    void AddHotels() {
        // Customer numbers are 100 above the hotel numbers, so a getter that took one for the
        // other would find no row.
        AddHotel(103, 3, u"Hotel Three");
        AddHotel(105, 5, u"Hotel Five");
        Store(u"HotelName", u"Strandhotellet");
        Store(u"Address", u"Strandvejen 1");
        Store(u"ZipCode", u"2900");
        Store(u"CityName", u"Hellerup");
        Store(u"Telephone", u"+45 1234");
        Store(u"SENo", u"DK1234");
        Store(u"EMail", u"desk@strand.example");
        Store(u"JournalNo", u"J-1");
        Store(u"CountryCode", u"45");
    }
};

TEST_F(CentralOfficeSMXTest, TheCentralOfficeTypeIsReadOnEveryCallAndAValueOutsideTheTypesIsOneHotel) {
    EXPECT_EQ(TCentralOfficeSMX::CentralBookingType(), cotNone);
    Store(u"CentralBookingType", u"3");
    THotelSetupTX::CacheClear();
    EXPECT_EQ(TCentralOfficeSMX::CentralBookingType(), cotCentralNoLink);
    // 7 still gives a type; 8 and 99 above it, -1 below zero and the text x end as cotNone instead
    // of an enum value without a name.
    struct Case {
        const char16_t* Stored;
        TCentralOfficeType Type;
    } cases[] = {{u"7", cotMPMS},  {u"0", cotNone},  {u"8", cotNone},
                 {u"-1", cotNone}, {u"99", cotNone}, {u"x", cotNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.Stored));
        Exec(u"UPDATE HotelSetup SET KeyValue = ? WHERE SEARCHKEY = 'CentralBookingType'", {Variant(String(c.Stored))});
        THotelSetupTX::CacheClear();
        EXPECT_EQ(TCentralOfficeSMX::CentralBookingType(), c.Type);
    }
}

TEST_F(CentralOfficeSMXTest, TheOfficesSwitchesAreTheirBooleanSettings) {
    Store(u"CentralBookingRefreshPlansOnActivate", u"1");
    Store(u"ExportOnVarnex", u"1");
    EXPECT_FALSE(TCentralOfficeSMX::BookkeepingPerHotel(0));
    EXPECT_TRUE(TCentralOfficeSMX::CentralBookingRefreshPlansOnActivate(0));
    EXPECT_FALSE(TCentralOfficeSMX::CentralOfficeSeperateResSeries(0));
    // Hotel number -1 matches no hotel and still gets the global value.
    EXPECT_TRUE(TCentralOfficeSMX::ExportOnVarnex(-1));
}

TEST_F(CentralOfficeSMXTest, TheLocalHotelIsKnownOnlyInMultiPropertyMode) {
    AddHotels();
    // Marked local in its row, which counts for nothing until the mode is switched: the first call
    // answers 0 and the second 9.
    AddHotel(109, 9, u"Hotel Nine", true);
    EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 0);
    MultiProperty();
    THotelSetupTX::CacheClear();
    EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 9);
    Exec(u"UPDATE Customer SET LocalHotel = 0");
    TCustomerFX::ResetSharedHotels();
    EXPECT_EQ(TCentralOfficeSMX::HotelNumberLocal(), 0);  // no hotel marked local
}

TEST_F(CentralOfficeSMXTest, WithOneHotelEveryHotelNumberAnswersTheGlobalFacts) {
    AddHotels();
    // No hotel, a hotel with a row of its own and an unknown one. Hotel 3 has Z3 and City3 in its
    // row, so 2900 and Hellerup show that the row is not used.
    for (int Hotel : {0, 3, 99}) {
        SCOPED_TRACE(Hotel);
        EXPECT_EQ(THotelSMX::HotelName(Hotel), u"Strandhotellet");
        EXPECT_EQ(THotelSMX::Address(Hotel), u"Strandvejen 1");
        EXPECT_EQ(THotelSMX::ZipCode(Hotel), u"2900");
        EXPECT_EQ(THotelSMX::City(Hotel), u"Hellerup");
        EXPECT_EQ(THotelSMX::PhoneNumber(Hotel), u"+45 1234");
        EXPECT_EQ(THotelSMX::CVRNumber(Hotel), u"DK1234");
        EXPECT_EQ(THotelSMX::EmailAddress(Hotel), u"desk@strand.example");
        EXPECT_EQ(THotelSMX::JournalNumber(Hotel), u"J-1");
        EXPECT_EQ(THotelSMX::CountryNumber(Hotel), 45);
    }
    EXPECT_EQ(THotelSMX::HotelNames(u" / "), u"Strandhotellet");
}

TEST_F(CentralOfficeSMXTest, InMultiPropertyModeTheFactsComeFromTheHotelsRow) {
    AddHotels();
    MultiProperty();
    Exec(u"INSERT INTO MailAddresses (CustomerNumber, MailAddress, MailAddressType) VALUES (105, 'five@example', 0)");
    // Settings of a hotel are kept under its customer number, 105, while the getters are asked
    // with the hotel number, 5.
    StoreForHotel(u"JournalNo", 105, u"J-5");
    EXPECT_EQ(THotelSMX::HotelName(5), u"Hotel Five");
    EXPECT_EQ(THotelSMX::Address(5), u"Hotel Five street");
    EXPECT_EQ(THotelSMX::ZipCode(5), u"Z5");
    EXPECT_EQ(THotelSMX::City(3), u"City3");
    EXPECT_EQ(THotelSMX::PhoneNumber(3), u"P3");
    EXPECT_EQ(THotelSMX::CVRNumber(5), u"C5");
    EXPECT_EQ(THotelSMX::CountryNumber(5), 45);
    EXPECT_EQ(THotelSMX::JournalNumber(5), u"J-5");
    EXPECT_EQ(THotelSMX::JournalNumber(3), u"J-1");  // no own value: the global one
    EXPECT_EQ(THotelSMX::EmailAddress(5), u"five@example");
    EXPECT_EQ(THotelSMX::EmailAddress(3), u"");
    // The second argument lets the global address stand in where the hotel has none, or where the
    // hotel is unknown as in the next line.
    EXPECT_EQ(THotelSMX::EmailAddress(3, true), u"desk@strand.example");
    EXPECT_EQ(THotelSMX::EmailAddress(99, true), u"desk@strand.example");

    // An unknown hotel: empty texts and no country; relaxed, the name is every hotel's name.
    EXPECT_EQ(THotelSMX::HotelName(99), u"");
    EXPECT_EQ(THotelSMX::Address(99), u"");
    // The global J-1 serves only a known hotel without its own value, as hotel 3 above; for an
    // unknown number it is not used.
    EXPECT_EQ(THotelSMX::JournalNumber(99), u"");
    EXPECT_EQ(THotelSMX::CountryNumber(99), 0);
    const String All = THotelSMX::HotelNames(u" / ");
    EXPECT_TRUE(All == u"Hotel Three / Hotel Five" || All == u"Hotel Five / Hotel Three") << U8(All);
    EXPECT_EQ(THotelSMX::HotelName(99, true), All);
}

TEST_F(CentralOfficeSMXTest, HotelCountsAreKnownOnlyWhenTheyAreNumbers) {
    AddHotels();
    int Number = -1;
    Store(u"NoOfBeds", u"120");
    EXPECT_TRUE(THotelSMX::GetNumberOfBeds(3, Number));  // one hotel: the global count
    EXPECT_EQ(Number, 120);
    EXPECT_EQ(THotelSMX::NumberOfBeds(99), 120);

    MultiProperty();
    // An empty global text leaves hotel 5 with nothing to fall back on, while hotel 3 gets its own
    // 4.
    Store(u"NoOfStars", u"");
    StoreForHotel(u"NoOfStars", 103, u"4");
    StoreForHotel(u"NoOfBeds", 105, u"many");
    Store(u"NoOfConferenceRooms", u"");
    StoreForHotel(u"NoOfConferenceRooms", 105, u"2");
    THotelSetupTX::CacheClear();
    Number = -1;
    EXPECT_TRUE(THotelSMX::GetNumberOfStars(3, Number));
    EXPECT_EQ(Number, 4);
    EXPECT_FALSE(THotelSMX::GetNumberOfStars(5, Number));   // the stored text is empty
    EXPECT_FALSE(THotelSMX::GetNumberOfStars(99, Number));  // unknown hotel
    EXPECT_FALSE(THotelSMX::GetNumberOfBeds(5, Number));    // not a number
    // Where GetNumberOfBeds answers false, the plain getter gives 0, so 0 can mean unknown as well
    // as none.
    EXPECT_EQ(THotelSMX::NumberOfBeds(5), 0);
    EXPECT_EQ(THotelSMX::NumberOfBeds(3), 120);  // hotel 3 reads the global value
    EXPECT_TRUE(THotelSMX::GetNumberOfConferenceRooms(5, Number));
    EXPECT_EQ(Number, 2);
    EXPECT_FALSE(THotelSMX::GetNumberOfConferenceSquareMeters(99, Number));
    EXPECT_FALSE(THotelSMX::GetNumberOfConferenceParticipants(99, Number));
}

TEST_F(CentralOfficeSMXTest, TheCurrencyFallsBackOnTheCountryAndCountryCodesComeFromTheCountries) {
    AddHotels();
    Exec(u"INSERT INTO Countries (CountryNumber, CountryCode, CountryName, CountryGroupNumber, CurrencyActiveOnline, "
         u"MarkAsDeleted) VALUES (45, 'DK', 'Denmark', 1, 0, 0)");
    // With no HotelCurrency stored, the -1 is replaced by the hotel's country number, the 45 from
    // AddHotels.
    EXPECT_EQ(THotelSMX::Currency(), 45);  // hsHotelCurrency's default is -1
    EXPECT_EQ(THotelSMX::CountryCode(0), u"DK");
    Store(u"HotelCurrency", u"46");
    // AddHotels already stored CountryCode, so its row is changed in place; both settings were
    // read above, hence the CacheClear.
    Exec(u"UPDATE HotelSetup SET KeyValue = '47' WHERE SEARCHKEY = 'CountryCode'");
    THotelSetupTX::CacheClear();
    EXPECT_EQ(THotelSMX::Currency(), 46);
    EXPECT_EQ(THotelSMX::CountryCode(0), u"");  // country 47 is in no Countries row
}

}  // namespace
