// TCustomerFX: the function class over table Customer, where every party of the hotel lives (guests,
// companies, agencies, contact persons and the hotels themselves). Its selections shape the query's
// statement for one screen or look-up each; the caller opens it. The hotels are the rows with a hotel
// number above 0 or the local-hotel flag that are not marked deleted; SharedHotels keeps one open list
// of them per process for the look-ups of other modules. The static operations are one-shot look-ups
// and maintenance writes (each builds and frees what it needs) and the customer domain's three stored
// procedures.
//
// Lists that callers pass as text (hotel, room, personnel and geographic numbers) are parsed to
// integers and rebuilt before they enter a statement; any other text is refused and the statement is
// left as it was.
//
// Implemented in CustomerFX.cpp (the selections and the shared hotels list) and CustomerFXLookups.cpp
// (the one-shot look-ups, the maintenance writes and the stored procedures).
#pragma once

#include "domain/tables/BaseCustomerFX.h"
#include "foundation/CustomerTL.h"
#include "foundation/SystemTL.h"
#include "platform/ui/Graphics.h"

#include <memory>

class TClientDataSet;
class TStringList;
class TStrings;

class TCustomerFX : public TBaseCustomerFX {
    VELMORA_CLASS(TCustomerFX, TBaseCustomerFX)
public:
    // The base query on the catalog's Customer table; a database without the column
    // GlobalGiftTokenHotelId loses that attribute from this query's own definition, so no statement
    // names it.
    explicit TCustomerFX(TComponent* AOwner, TXState* AState = nullptr);

    // ---- the shared hotels list ----
    // The process's open list of hotels on the default session (all columns of every hotel row),
    // registered in the component pool and owned by the object pool; the caller does not free it.
    // It is not refreshed by later changes: ResetSharedHotels is the refresh.
    static TCustomerFX* SharedHotels();
    static void ResetSharedHotels();

    // ---- selections ----
    void SelectWithGeographic();
    void SelectGeographics(const String& Geographics);
    void SelectHotelsOnly();
    void SelectWithHotelsChecked(const String& AHotelList);
    void SelectWithHotelsCheckedSortedByName(const String& AHotelList);
    void SelectLink(int aCustomerNumber, TCustomerLinkType aLinkType);
    void SelectLinkedCustomers(int aCustomerNumber);
    void SelectHotelNumberExists(int aHotelNumber);
    void SelectCustomersLinkedToMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType);
    void SelectCustomersLinkedToByMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType);
    void SelectMyContactPersons(int aCustNo, TCustomerFieldTypeSet aFieldSet, TCustomerSelectOptionSet aOptions);
    void SelectCustomersWhereIAmContactPerson(int aCustNo, TCustomerFieldTypeSet aFieldSet);
    void SelectOwnerCustomer(const String& ARoomNumbers, int aHotelNumber);
    void SelectCustomersByPersonelCount(const String& aPersonelNumbers, bool aNegate);
    void SelectBonusPayment();
    // Builds the statement now and prepares it.
    void SelectPrepared();
    void SelectForFollowupBox(int aFollowupNumber, int aCustomerNumber);
    // Opens the hotel's row; an unknown hotel leaves the query closed with CustomerNumber -1 and an
    // empty LASTNAME.
    void OpenHotel(int aHotelNumber);

    // ---- row operations ----
    // Locate on the open client data set (False when it is not open); the current row moves.
    bool LocateHotel(int aHotelNumber);
    bool LocateByHotelCustomerNumber(int AHotelCustomerNumber);
    // The hotel number of the client's row with that customer number, -1 for none or Null; the
    // current row stays.
    int HotelNumberByCustomerNumber(int AHotelCustomerNumber);
    // The current row's name as a screen shows it: guests and contact persons with their first name
    // (ASwitchFirstLastAttentionName not 0: last name first), everybody else by the last name.
    String GetFullName(int ASwitchFirstLastAttentionName);
    // The field's text of every row, from the first, joined by ","; the cursor ends past the last row.
    String GetAllAsCSV(const String& AFieldName);

    // ---- one-shot look-ups ----
    static TChosenTypeSet CSV2CustomerTypeSet(const String& ACSVStr);
    static bool GetCustomerNumberFromHotelNumber(int aHotelNumber, int& CustomerNumber);
    static String GetCustomerNumbersFromHotelNumbers(const String& AHotelNumbers);
    static bool GetHotelNumberFromCustomerNumber(int ACustomerHotelNumber, int& HotelNumber);
    static String GetHotelNumbersFromCustomerNumbers(const String& ACustomerHotelNumberCSV);
    static bool GetLocalGiftTokenNumberFromHotelNumber(int aHotelNumber, int& LocalGiftTokenNumber);
    static bool GetDIBSHotelIDFromHotelNumber(int aHotelNumber, int& ADIBSHotelID);
    static bool GetCustomerFullName(int aCustomerNumber, String& AFullName, bool aExtended);
    static String GetCustomerRoomOwnerInfo(int aCustomerNumber);
    static bool Exists(int aCustomerNumber);
    static bool IsCustomerMarkedAsDeleted(int aCustomerNumber);
    static bool HotelNumberExists(int aHotelNumber);
    static int CustomersByPersonelCount(const String& aPersonelNumbers, bool aNegate);
    static TCustomerPhoneNumbers GetReservationAddressPhoneNumber(int ReferenceNumber, int GuestNumber);
    // A check list of the hotels (HotelNumber, CustomerNumber, Name, Checked) owned by AOwner;
    // Checked is 1 for the hotels whose number is an element of AHotelList, compared as text.
    static TClientDataSet* CreateCheckedHotelDataset(TComponent* AOwner, const String& AHotelList);
    static bool InvoiceFeeOn(int aCustomerNumber);
    static void HotelsOnlyAsStrings(TStrings* HotelList);
    static int GetBonusPaymentNumber(int aCustomerNumber, int aHotelNumber);
    static String GetLocalHotelName();
    static int GetHotelNumberFromLastName(const String& ALastName);
    static bool CustomerHasSignatureFile(int aCustomerNumber);
    static TColor CustomerColor(int ANumber, TCustomerColorNumber ACustomerColorNumber);
    // Never raises: any failure gives ctNotDefined.
    static TChosenType GetChosenType(int ANumber);
    static bool GetPDFConversion(int ANumber);
    static bool AllowChangeOfStatus(int ANumber, bool IsMasterLogin);
    // The other customers that carry either member-card number, one text each; none when there are
    // none. The caller frees the list.
    static std::unique_ptr<TStringList> GetMemberCardSiblings(int aID, const String& aValue1, const String& aValue2);
    // How many customers are linked with the customer by customer links, in either direction.
    static int LinkNumber(int aCustomerNumber);
    static int GetCompanyLinkNumber(int aCustomerNumber);
    static int GetCustomerNumberFromCVRNumber(const String& ACVRNumber, TChosenType ACustomerType);
    static int GetCustomerNumberFromPhoneNumber(const String& APhonenumber, TChosenType ACustomerType);
    static int GetCustomerNumberFromMemberCardNumber(const String& ANumber, TChosenType ACustomerType);
    static void GetSegmentAndPOS(int aCustomerNumber, int& ASegment, int& APOS);
    static String GetHotelNameFromHotelNumber(int AHotelNumber);

    // ---- writes (on the caller's writeable session, in its transaction) ----
    // Sets the customer's deleted mark.
    static void AlterStatus(TXState* aState, int aCustomerNumber, int aValue);
    // Clears the hotel marking (HotelNumber, and LocalHotel where set) of every hotel row; callers
    // follow with ResetSharedHotels.
    static void ResetAllHotels(TXState* aState);

    // ---- the stored procedures ----
    static void CopyAttachments(TXState* aState, int aBaseCustomer, int aTargetCustomer);
    static TDeleteInfo DeleteOldCustomers(TXState* aState, TProgramPart DeletedBy);
    // Without aState on a session of its own, committed only when the procedure ran. A database
    // without the procedure deletes nothing and answers zeros.
    static TDeleteInfo DeleteInvalidCustomers(TXState* aState);

private:
    void SelectByCustomerLinks(int ACustNo, TCustomerLinkType ALinkType, bool AReverse, TCustomerFieldTypeSet AFieldSet,
                               TChosenType ACustType, TCustomerSelectOptionSet AOptions);
    void SelectWithHotelsChecked(const String& AFirstLine, const String& AHotelList, const char16_t* AMethod);
    // "/*" + the running class's name + ALiteral.
    String Comment(const String& ALiteral) const;
};

namespace CustomerFX {
// Start-up clears the shared hotels reference and the bonus-payment query; shut-down frees the query.
void Initialization();
void Finalization();
}  // namespace CustomerFX
