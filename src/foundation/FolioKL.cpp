// Folio constants: messages, search columns and their translation handler.
#include "foundation/FolioKL.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

#include <iterator>

namespace {

// Keeps the folio texts and the search grid's column rows, with English defaults compiled in and
// loaded copies held in one table object. Start-up builds the tables, registers a handler that
// reloads the texts in place, and stores the catalog's resolver if there is one. Reading the
// columns then runs the pending naming step, which fills in the catalog rows' field names.
// Messages and columns are read through the same shared tables, so shut-down unregisters the
// handler before it releases them.
constexpr const char16_t* Messages[] = {
    u"Function have not performed. Unknown reason.",
    u"Type a companyform (CF).",
    u"The EAN Number must contain %s numeric characters.",
    u"Type a lastname.",
    u"The Email is empty",
    u"",
    u"Current user have restricted access rights to perform chosen function.",
    u"Debit card not allowed. Only credit posts possible",
    u"Unable to complete. Reason: there are still some charged open credit card transactions.\r"
    u"Cancel or print of the bill on this reference needed before you can proceed.",
    u"No Card to Cancel!\r(No transactions or all transactions are closed)",
    u"Unable to Cancel the chosen Credit Card Safely.\r"
    u"Reason: One or more cards are referenced on a aproved bill (#%d) and are still open.\r\r"
    u"Cancel function is by design limited to cancel\r  all open cards on the current reservation or invoice.",
    u"Open Credit Card Transactions still exists.\r"
    u"Sales folio can not be closed before the credit card(s) are all cancelled or checked out!",
    u"Creating new folios on the chosen customer type not allowed!",
    u"Creating new invoice on the chosen customer type not allowed!",
    u"",
    u"",
    u"The fiscal printer is locked by another user.",
    u"The fiscal printer is locked on terminal '%s' by program '%s'.\r\r(spid %s; hpid %s)\r"
    u"The printer is not avialible at the moment, please try later again.",
    u"Fiscal payment exists and it will together with all following transactions be removed if you proceed "
    u"with close action.",
    u"Creating Fiscal Printer document aborted. Maximum of 40 lines of ware transactions exceeded.",
    u"New Transactions on closed folios not possible.",
    u"Action not allowed while folio is read only",
    u"The folio is read only. Transaction operations are not allowed before the lock is removed.",
    u"",
    u"System is setup not to allow the chosen customer type.",
    u"Not allowed during separate bookeeping and folio instance hotel differs from login hotel.",
    u"The user is required to login to perform the action.",
    u"",
    u"Kitchen printer required.",
    u"Kitchen printer handler is undefined.",
    u"The source folio/reservation belongs to hotel '%s'.\r"
    u"The destination folio/reservation belongs to hotel '%s'.\r"
    u"You are logged on hotel '%s'.\r\r"
    u"Please log on the folio/reservation hotel to perform the action.\r"
    u"(Move between hotels is not allowed if bookkeeping per hotel is enabled)\r"
    u"(Soft yellow background color indicate that the area is read only).",
    u"Moving Ledger or Voucher transactions to a non Customer related folio is not allowed.\r"
    u"The operation is aborted",
    u"This is a dayroom. No charging has been done.\rDo you wish to do this now?",
    u"Cause CreditCardFee ware in Fees Waregroup is missing the creditcard fee will not be posted.\r"
    u"Please setup the Fees waregroup in management or remove the fee amount from creditcard to remove this "
    u"warning.",
    u"Payment by credit card type not found. Credit card client auto deactivated by the system.",
    u"Unable to Charge Credit Card.",
    u"Unable to Checkout Card.",
    u"Credit limit reached.",
    u"Folio balance is greater than used payment.",
    u"Ledger settings do not allow posting",
    u"Address",
    u"City",
    u"Last name",
    u"Zipcode",
    u"Deposit is not allowed on a %s reservation",
    u"Unable to create payment in database",
    u"",
    u"",
    u"A linked guest reservation could not be found.",
    u"",
    u"",
    u"Item not found in reservation departure collection",
    u"",
    u"Subreservations need to be checked out first.",
    u"",
    u"Unable to checkout the reservation.\r"
    u"Please remove the remaining table reservations (cancel table reservations if not needed).",
    u"You cannot perform the action because %s is not in balance.",
    u"The folio is closed and contains unprinted transactions. The folio need to be settled.\r"
    u"Do you wish to print the bill now?",
    u"You can not perform the action because there are still unprinted transactions on the %s.",
    u"Action cancelled because unprinted transactions are discovered.\r"
    u"(Zero price transactions can by enabling a basic setting be ignored)",
    u"",
    u"",
    u"The Bill can only be cancelled at the same day as printed.",
    u"The Bill containing credit card transactions can not be cancelled.",
    u"Consumption not charged since %s. Proceed with checkout?",
    u"Missing \"Bank Creditor number\" (Hotelsetup/Basic/Name & Address) needed for creation of "
    u"\"ledger invoice identifikation (FI)\" number!\r"
    u"Please contact your administrator within normal working hours.",
    u"Recieved Deposit transaction changes require the reservation to be inhouse or outofhouse",
    u"Attention person is required by EHF",
    u"Customer.Debitor No. (or KID) is required by EHF",
    u"Hotel Bank Account is required by EHF. Flag A and B in SalesChannel/Hotel is used for the purpose.",
    u"Error Global Gift Certificate",
    u"Customer (Address) update not allowed by already written bill.\rCancel bill to update address info.",
    u"Customer (address) update restricted to some fields only, by already written bill.\r"
    u"Updated fields: Debitor No, EAN, CountryCode, City and Payment Terms.\r"
    u"Cancel bill to be able to update rest of address info.",
};
// A message's position is its number, so a new text belongs at the end, with FolioMessageCount
// raised to match. Inserting or removing one in the middle would renumber those after it; that is
// why unused numbers stay as empty strings.
static_assert(std::size(Messages) == FolioMessageCount);

// A row takes its field name either from the catalog, through the table and column pair, or from
// the literal that follows when the pair is null. Rows 0 and 17 to 24 are fixed; row 1, for
// example, is resolved from Invoices and BillNumber. An extra row fails to compile, but a missing
// one would only leave an empty row at the end, so change FolioSearchColumnCount along with the
// rows.
constexpr TCatalogColumnRow Rows[FolioSearchColumnCount] = {
    {u"C.LastName", {nullptr, nullptr}, u"HotelName", u"Hotel name", -1},
    {u"I.BillNumber", {u"Invoices", u"BillNumber"}, nullptr, u"Bill", -1},
    {u"I.InvoiceNumber", {u"Invoices", u"InvoiceNumber"}, nullptr, u"Invoice", -1},
    {u"", {u"Folios", u"FolioNumber"}, nullptr, u"Folio", -1},
    {u"", {u"Folios", u"OpenFolio"}, nullptr, u"Open", -1},
    {u"", {u"Folios", u"ReferenceNumber"}, nullptr, u"Refer.", -1},
    {u"", {u"Folios", u"GuestNumber"}, nullptr, u"Gst", -1},
    {u"RM.Number", {u"Rooms", u"Number"}, nullptr, u"Rm", -1},
    {u"RA.Link", {u"ReservationAddress", u"LINK"}, nullptr, u"Cust.", -1},
    {u"RA.FirstName", {u"ReservationAddress", u"FIRSTNAME"}, nullptr, u"First name", -1},
    {u"RA.LastName", {u"ReservationAddress", u"LASTNAME"}, nullptr, u"Last name", -1},
    {u"RA.Address1", {u"ReservationAddress", u"ADDRESS1"}, nullptr, u"Address", -1},
    {u"RA.Zipcode", {u"ReservationAddress", u"ZIPCODE"}, nullptr, u"Zip", -1},
    {u"RA.City", {u"ReservationAddress", u"CITY"}, nullptr, u"City", -1},
    {u"RA.Phone", {u"ReservationAddress", u"PHONE"}, nullptr, u"Phone", -1},
    {u"", {u"FolioRestResTableChairsXTab", u"TableNumber"}, nullptr, u"Table", -1},
    {u"", {u"FolioRestResTableChairsXTab", u"ChairNumber"}, nullptr, u"Chair", -1},
    {u"RR.ArrivalDate", {nullptr, nullptr}, u"ArrivalDate", u"Arrival Date", -1},
    {u"RR.DepartureDate", {nullptr, nullptr}, u"DepartureDate", u"Departure Date", -1},
    {u"I.DateTimeStamp", {nullptr, nullptr}, u"DateTimeStamp", u"Date", -1},
    {u"OH.Number", {nullptr, nullptr}, u"OwnerHouseNo", u"Owner House No", -1},
    {u"CPR.MemberCardNumber", {nullptr, nullptr}, u"CprNo", u"Cpr. No", -1},
    {u"CPR.ExternDebitorNumber", {nullptr, nullptr}, u"DebtorNo", u"Debtor No", -1},
    {u"RA.CompanyForm", {nullptr, nullptr}, u"EanNo", u"EAN No", -1},
    {u"CPR.DebtorAccount", {nullptr, nullptr}, u"DebtorAccount", u"Debtor Acc.", -1},
    {u"RR.Status", {u"Reservations", u"Status"}, nullptr, u"Status", -1},
};

// The first load and the reload look texts up under the same two keys, so both reach the same
// translations.
constexpr const char16_t* MessageKey = u"FolioKL.FolioMessages";
constexpr const char16_t* CaptionKey = u"FolioKL.FolioSearchColumns";
// Has static storage because FolioSearchColumnSource returns a reference and needs something to
// refer to when a row has no source.
constexpr TCatalogColumnSource NoSource{nullptr, nullptr};

// Texts, columns and resolver live in one object so that start-up can put them in place, and
// shut-down release them, in a single step.
struct TTables {
    std::array<String, FolioMessageCount> Messages;
    std::array<TColumnProperty, FolioSearchColumnCount> Columns;
    TCatalogColumnResolver Resolve;  // the catalog's, as the start-up found it; empty when none was set
};

TUnitState<TTables> GTables;
// The catalog rows are named through the resolver when the columns are first asked for after the
// start-up, not while the module loads: the names come from the catalog's definitions, which are
// made on first use too.
TLazyStep GNaming;
const TRessourceArrayHandler* GHandler = nullptr;  // registered by the start-up, owned by the list

// Messages keyed from 1, as they are numbered.
void LoadMessages(TTables& T) {
    // The key is one above the array position: the first text, at position 0, is loaded under key
    // 1. The compiled text goes along as the third argument.
    for (size_t i = 0; i < std::size(Messages); ++i)
        T.Messages[i] = LoadResString(MessageKey, static_cast<int64_t>(i + 1), Messages[i]);
}

}  // namespace

// Works on the existing tables instead of building new ones, so the field names already filled in
// and the stored resolver survive a change of language.
void TFolioRAH::ReloadRessources() {
    // A handler left registered after the unit released its tables has nothing to load.
    if (!GTables.Assigned()) return;
    TTables& t = GTables.GetMutable(&FolioKL::Initialization);
    LoadMessages(t);
    // Touches captions only; running the full column build here would lose the resolved field
    // names, and the naming step would not be armed to fill them in again.
    ReloadCatalogColumnCaptions(Rows, CaptionKey, t.Columns);
}

// The order matters: the old handler and naming step are put out of action first, then complete
// tables are set, then the new handler is registered, and the naming step is armed last. May be
// run again without a shut-down in between.
VELMORA_STARTUP_CODE void FolioKL::Initialization() {
    TRessourceHandlerList::Unregister(GHandler);  // a second start keeps one handler
    // A step still armed by an earlier start must not run on the new tables before their resolver
    // is stored. If this start finds no resolver, the step stays disarmed and the catalog rows
    // keep their empty field names.
    GNaming.Disarm();
    // Filled completely before Set, so an exception while loading leaves no half-filled tables in
    // place.
    auto t = std::make_unique<TTables>();
    LoadMessages(*t);
    BuildCatalogColumns(Rows, CaptionKey, t->Columns);
    GTables.Set(std::move(t));
    auto handler = std::make_unique<TFolioRAH>();
    // The plain pointer has to be taken before the move below empties the unique_ptr; it is kept
    // only to unregister this handler later.
    GHandler = handler.get();
    TRessourceHandlerList::Shared().Add(std::move(handler));
    if (const TCatalogColumnResolver* resolve = CatalogColumnResolver()) {
        // Copies the resolver into the tables, because the naming step reads it from there.
        GTables.GetMutable(&FolioKL::Initialization).Resolve = *resolve;
        // Armed only after the resolver is stored, since the next call of FolioSearchColumns may
        // run the step at once.
        GNaming.Arm();
    }
}

void FolioKL::Finalization() {
    // The handler goes first: a language change after this point must not reach released tables.
    TRessourceHandlerList::Unregister(GHandler);
    // Cleared so that a later start or a second shut-down does not try to unregister a handler
    // that has already gone.
    GHandler = nullptr;
    // Disarmed before the tables are released, because the step writes into their columns.
    GNaming.Disarm();
    GTables.Reset();
}

// The result refers to a string inside the unit's tables, which a reload overwrites and a
// shut-down releases. Copy the text if it has to last longer than that.
const String& FolioMessages(int Index) {
    // Tested before the tables are touched: 0 and 74 raise, 1 and 73 are the outermost valid
    // numbers.
    if (Index < 1 || Index > FolioMessageCount)
        throw ERangeError(u"FolioMessages: index " + IntToStr(Index) + u" outside 1.." + IntToStr(FolioMessageCount));
    // Message 1 is element 0 and message 73 is element 72.
    return GTables.Get(&FolioKL::Initialization).Messages[static_cast<size_t>(Index - 1)];
}

// Callers should come through here rather than read the columns directly, because this is where
// the pending naming step gets its chance to run. The returned reference points into the unit's
// tables.
const std::array<TColumnProperty, FolioSearchColumnCount>& FolioSearchColumns() {
    TTables& t = GTables.GetMutable(&FolioKL::Initialization);
    // The resolver is the copy kept in the tables, so this call does not ask the catalog for it
    // again.
    GNaming.Run([&t] { FillCatalogColumnFieldNames(Rows, t.Columns, t.Resolve); });
    return t.Columns;
}

// Unlike FolioMessages this does not raise: row -1, row 26 and a fixed row such as 0 give the
// empty source, while row 1 gives Invoices and BillNumber. It reads only the compiled rows, so it
// needs no start-up.
const TCatalogColumnSource& FolioSearchColumnSource(int Row) {
    // The range tests must come first, as they keep Rows from being indexed outside its bounds.
    return Row >= 0 && Row < FolioSearchColumnCount && Rows[Row].Source.Table != nullptr ? Rows[Row].Source : NoSource;
}
