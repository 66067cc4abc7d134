// The facts of a hotel, by central-office mode.
#include "domain/customers/HotelSMX.h"

#include "catalog/VelmoraFX.h"
#include "domain/customers/CentralOfficeSMX.h"
#include "domain/customers/CountryFX.h"
#include "domain/customers/CustomerFX.h"
#include "domain/customers/MailAddressesFX.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/StringCL.h"

namespace {

// Answers questions about a hotel from one of two sources, chosen anew on each call by
// MultiProperty. Outside multi-property mode the hotel number is ignored and the global settings,
// read with customer number 0, answer. In that mode the hotel number is turned into a row of the
// shared hotels list, and the answer comes from a column of that row or, through its customer
// number, from the settings or the mail addresses. The list's current row is shared state: a
// lookup moves it and does not put it back. Currency reads the global settings in either mode.
bool MultiProperty() { return TCentralOfficeSMX::CentralBookingType() == cotMPMS; }

const TCustomerDef& Columns() { return *VelmoraDef->Customer(); }

// The shared hotels list on the hotel's row; none for an unknown hotel.
TCustomerFX* HotelRow(int AHotelNumber) {
    // The result is the shared list itself, not a copy. A second lookup moves the row under an
    // earlier result, so callers take their values before they look up another hotel.
    TCustomerFX* Hotels = TCustomerFX::SharedHotels();
    return Hotels->LocateHotel(AHotelNumber) ? Hotels : nullptr;
}

String Column(TCustomerFX* AHotel, const String& AColumn) {
    return AHotel->GetClient()->FieldByName(AColumn).GetAsString();
}

// Reads whatever row is current, so the hotel must have been located first. The number is a column
// apart from the hotel number and is the key to the hotel's own settings and mail addresses.
int CustomerNumberOf(TCustomerFX* AHotel) {
    return AHotel->GetClient()->FieldByName(Columns().CustomerNumber()).GetAsInteger();
}

// A text fact: the hotel row's column in multi-property mode (empty for an unknown hotel), else the
// global setting.
String TextFact(int AHotelNumber, const String& AColumn, TSetting AGlobal) {
    if (!MultiProperty()) return THotelSetupTX::Setting(AGlobal, 0);
    TCustomerFX* Hotel = HotelRow(AHotelNumber);
    return Hotel ? Column(Hotel, AColumn) : String();
}

// A hotel count: the global integer setting outside multi-property mode; in it the setting kept for
// the hotel's customer number, known only when it is a number.
bool Count(int AHotelNumber, TSetting ASetting, int& ANumber) {
    if (!MultiProperty()) {
        ANumber = THotelSetupTX::SettingInt(ASetting, 0);
        return true;
    }
    // Text stays empty for an unknown hotel, and an empty text is no number, so the result is
    // false just as for a setting that is blank or not numeric. A stored "120" gives true and 120.
    String Text;
    TCustomerFX* Hotels = TCustomerFX::SharedHotels();
    if (Hotels->GetClient()->Locate(Columns().HotelNumber(), Variant(AHotelNumber), TLocateOptions()))
        Text = THotelSetupTX::Setting(ASetting, CustomerNumberOf(Hotels));
    return TryStrToInt(Text, ANumber);
}

}  // namespace

String THotelSMX::HotelName(int AHotelNumber, bool ARelaxed) {
    const String Name = TextFact(AHotelNumber, Columns().LASTNAME(), hsHotelName);
    // Covers an unknown hotel number as well as a hotel whose name is empty. Outside
    // multi-property mode HotelNames reads the same global setting again, so the result stays
    // empty.
    if (ARelaxed && Name.empty()) return HotelNames(u" / ");
    return Name;
}

String THotelSMX::HotelNames(const String& ADelimiter) {
    if (!MultiProperty()) return THotelSetupTX::Setting(hsHotelName, 0);
    TClientDataSet* Hotels = TCustomerFX::SharedHotels()->GetClient();
    String Names;
    // A flag, not a test for empty Names: with the names "" and "B" the second still gets its
    // delimiter, giving " / B".
    bool First = true;
    // The walk leaves the shared list at its end, so a row located before this call is no longer
    // current.
    for (Hotels->First(); !Hotels->Eof(); Hotels->Next()) {
        if (!First) Names += ADelimiter;
        Names += Hotels->FieldByName(Columns().LASTNAME()).GetAsString();
        First = false;
    }
    return Names;
}

String THotelSMX::Address(int AHotelNumber) { return TextFact(AHotelNumber, Columns().ADDRESS1(), hsAddress); }

String THotelSMX::ZipCode(int AHotelNumber) { return TextFact(AHotelNumber, Columns().ZipCodeOverwrite(), hsZipCode); }

String THotelSMX::City(int AHotelNumber) { return TextFact(AHotelNumber, Columns().CityOverWrite(), hsCityName); }

String THotelSMX::PhoneNumber(int AHotelNumber) { return TextFact(AHotelNumber, Columns().PHONENUMBER(), hsTelephone); }

String THotelSMX::CVRNumber(int AHotelNumber) { return TextFact(AHotelNumber, Columns().COMPANYNUMBER(), hsSENo); }

String THotelSMX::JournalNumber(int AHotelNumber) {
    if (!MultiProperty()) return THotelSetupTX::Setting(hsJournalNo, 0);
    TCustomerFX* Hotel = HotelRow(AHotelNumber);
    return Hotel ? THotelSetupTX::Setting(hsJournalNo, CustomerNumberOf(Hotel)) : String();
}

String THotelSMX::EmailAddress(int AHotelNumber, bool ARelaxed) {
    if (!MultiProperty()) return THotelSetupTX::Setting(hsEMail, 0);
    TCustomerFX* Hotel = HotelRow(AHotelNumber);
    // An unknown hotel and a hotel without an address both end as an empty text here, so ARelaxed
    // falls back to the global address for either.
    const String Mail = Hotel ? TMailAddressesFX::GetMailAddress(CustomerNumberOf(Hotel), maDefaultMail) : String();
    if (ARelaxed && Mail.empty()) return THotelSetupTX::Setting(hsEMail, 0);
    return Mail;
}

int THotelSMX::NumberOfBeds(int AHotelNumber) {
    int Number = 0;
    return GetNumberOfBeds(AHotelNumber, Number) ? Number : 0;
}

int THotelSMX::CountryNumber(int AHotelNumber) {
    if (!MultiProperty()) return THotelSetupTX::SettingInt(hsCountryCode, 0);
    TCustomerFX* Hotel = HotelRow(AHotelNumber);
    return Hotel ? Hotel->GetClient()->FieldByName(Columns().CountryNumber()).GetAsInteger() : 0;
}

String THotelSMX::CountryCode(int AHotelNumber) {
    const int Country = CountryNumber(AHotelNumber);
    const auto* C = VelmoraDef->Countries();
    // The 0 that stands for an unknown hotel is looked up like any other number. When the lookup
    // finds no country, VarToStrDef turns its result into an empty text.
    const Variant Code =
        TCountryFX::SharedByCode()->GetClient()->Lookup(C->CountryNumber(), Variant(Country), C->CountryCode());
    return TString::VarToStrDef(Code, String());
}

bool THotelSMX::GetNumberOfBeds(int AHotelNumber, int& ANumber) { return Count(AHotelNumber, hsNoOfBeds, ANumber); }

bool THotelSMX::GetNumberOfConferenceRooms(int AHotelNumber, int& ANumber) {
    return Count(AHotelNumber, hsNoOfConferenceRooms, ANumber);
}

bool THotelSMX::GetNumberOfConferenceSquareMeters(int AHotelNumber, int& ANumber) {
    return Count(AHotelNumber, hsNoOfConferenceSquareMeters, ANumber);
}

bool THotelSMX::GetNumberOfConferenceParticipants(int AHotelNumber, int& ANumber) {
    return Count(AHotelNumber, hsNoOfConferenceParticipants, ANumber);
}

bool THotelSMX::GetNumberOfStars(int AHotelNumber, int& ANumber) { return Count(AHotelNumber, hsNoOfStars, ANumber); }

int THotelSMX::Currency() {
    const int HotelCurrency = THotelSetupTX::SettingInt(hsHotelCurrency, 0);
    // Only -1 falls back: -1 with country 7 gives 7, while a stored 0 is returned as 0.
    return HotelCurrency == -1 ? THotelSetupTX::SettingInt(hsCountryCode, 0) : HotelCurrency;
}
