// The one-shot operations of TCustomerFX (see CustomerFX.h): look-ups through a temporary instance on
// the default session, look-ups in the shared hotels list, the maintenance writes and the stored
// procedures of the customer domain. Every temporary object lives for one call and goes on every path.
#include "domain/customers/CustomerFX.h"

#include "catalog/VelmoraFX.h"
#include "database/StoredProcCL.h"
#include "foundation/StringCL.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cstdint>

namespace {

// The item text of a member-card sibling begins with this word.
const char16_t* const SCustomer = u"Customer";

// Column names come from the catalog definition instead of literals. The definition is fetched
// through VelmoraDef on each call, so VelmoraDef must be set before any look-up here runs.
const TCustomerDef& Def() { return *VelmoraDef->Customer(); }

// The number a list item carries as its object value.
TObject* NumberAsObject(int AValue) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(AValue)); }

// The trimmed first name, a blank and the last name of the current row.
String TrimmedName(TCustomerFX& AQuery) {
    // The outer Trim removes the joining blank when one name is empty: an empty first name and
    // "Berg" give "Berg", not " Berg".
    return Trim(AQuery.Properties->GetFIRSTNAME() + u" " + AQuery.Properties->GetLASTNAME());
}

// Locates AValue in the key column of the shared hotels list; found, the list stands on that row and
// AAnswer is read from it, else it is -1.
template <class TRead> bool AnswerFromHotels(const String& AKeyColumn, int AValue, int& AAnswer, TRead ARead) {
    // This is the list the whole process shares, so a look-up moves a cursor that other code sees
    // too. Code walking SharedHotels must not call these look-ups inside its loop.
    TCustomerFX* hotels = TCustomerFX::SharedHotels();
    if (!hotels->GetClient()->Locate(AKeyColumn, Variant(AValue), {})) {
        // A miss overwrites the caller's variable, so a default placed there before the call does
        // not survive.
        AAnswer = -1;
        return false;
    }
    // ARead takes its value from the current row, so it may run only after Locate has succeeded.
    AAnswer = ARead(*hotels);
    return true;
}

// Calls AEach with every piece of a text split at ",", trimmed and converted; a piece that is no
// number raises the conversion error. Nothing for the empty text.
template <class TEach> void ForEachNumber(const String& ACSV, TEach AEach) {
    // Without this exit the loop would still run once for the empty text and hand an empty piece
    // to StrToInt, which raises.
    if (ACSV.empty()) return;
    size_t at = 0;
    for (;;) {
        // With no further comma, find gives npos and min turns it into the text's length, which
        // marks the last piece. For "1, 22" the first piece ends at 1, the next search starts at
        // 2, and the second piece ends at 5 and is trimmed to "22".
        const size_t end = std::min(ACSV.find(u',', at), ACSV.size());
        AEach(StrToInt(Trim(ACSV.substr(at, end - at))));
        // Only a piece that reaches the end of the text stops the loop. After a trailing comma, as
        // in "1,", one more empty piece is therefore read, and its conversion raises.
        if (end == ACSV.size()) return;
        at = end + 1;
    }
}

// The first row's customer number of a search by column values and customer kind, -1 for none.
int CustomerNumberOf(const String& AColumn, const String& AValue, TChosenType ACustomerType) {
    // The column value and the customer kind are both set as search values before the client
    // opens, so a row must match the two together. No order is set here; where several customers
    // match, the caller gets whichever row comes first.
    TCustomerFX q(nullptr);
    q.SetAsString(AColumn, AValue);
    q.Properties->SetCustomerTypeNumber(static_cast<int>(ACustomerType));
    TBasicClient* rows = q.GetClient();
    rows->Open();
    if (rows->Eof()) return -1;
    return q.Properties->GetCustomerNumber();
}

// Shared by the two delete procedures, whose result row must carry these three column names. An
// empty result gives the untouched TDeleteInfo. The row is only read, so the caller keeps the
// procedure open until this returns.
TDeleteInfo DeleteInfoOf(TDataSet& ARow) {
    TDeleteInfo info;
    if (ARow.Eof()) return info;
    info.Deleted = ARow.FieldByName(u"Deleted").GetAsInteger();
    info.TotalRowsAffected = ARow.FieldByName(u"TotalRowsAffected").GetAsInteger();
    info.TimeSpent = ARow.FieldByName(u"TimeSpent").GetAsDateTime();
    return info;
}

}  // namespace

// ---- look-ups through a temporary instance -------------------------------------------------------

TChosenTypeSet TCustomerFX::CSV2CustomerTypeSet(const String& ACSVStr) {
    TChosenTypeSet set;
    // Each kind is looked for as the single character '0' + t anywhere in the text; separators are
    // not examined. With kinds 3 and 5 in the loop's range, "3,5" and "35" give the same set.
    for (int t = ctDummy; t <= ctNotDefined; ++t)
        if (ACSVStr.find(static_cast<char16_t>(u'0' + t)) != String::npos) set.Include(static_cast<TChosenType>(t));
    return set;
}

// Follows the pattern of most look-ups here: a property set before Open is a search value, and the
// same properties read after Open give the row found. With aExtended, customer 12 reads "12: Anna
// Berg", otherwise "Anna Berg".
bool TCustomerFX::GetCustomerFullName(int aCustomerNumber, String& AFullName, bool aExtended) {
    // Cleared before the search, so an unknown customer leaves an empty name beside the False.
    AFullName.clear();
    TCustomerFX q(nullptr);
    q.Properties->SetCustomerNumber(aCustomerNumber);
    q.Open();
    if (q.Eof()) return false;
    AFullName = (aExtended ? IntToStr(aCustomerNumber) + u": " : String()) + TrimmedName(q);
    return true;
}

// The number follows the name directly, as in "Anna Berg(12)". An unknown customer gives the empty
// text, without brackets.
String TCustomerFX::GetCustomerRoomOwnerInfo(int aCustomerNumber) {
    TCustomerFX q(nullptr);
    q.Properties->SetCustomerNumber(aCustomerNumber);
    q.Open();
    if (q.Eof()) return String();
    return TrimmedName(q) + u"(" + IntToStr(aCustomerNumber) + u")";
}

bool TCustomerFX::Exists(int aCustomerNumber) {
    // Zero and negative numbers are answered without a trip to the database.
    if (aCustomerNumber <= 0) return false;
    TCustomerFX q(nullptr);
    q.Properties->SetCustomerNumber(aCustomerNumber);
    q.Open();
    return !q.Eof();
}

// False does not prove that the customer exists: an unknown number gives the same answer as an
// unmarked customer.
bool TCustomerFX::IsCustomerMarkedAsDeleted(int aCustomerNumber) {
    if (aCustomerNumber <= 0) return false;
    TCustomerFX q(nullptr);
    q.Properties->SetCustomerNumber(aCustomerNumber);
    // Here the mark is a search value, combined with the customer number, so only a stored mark of
    // exactly 1 counts. AlterStatus writes whatever value it is given, so a caller that wants True
    // here must pass 1.
    q.Properties->SetMARKASDELETED(1);
    q.Open();
    return !q.Eof();
}

bool TCustomerFX::InvoiceFeeOn(int aCustomerNumber) {
    TCustomerFX q(nullptr);
    q.Properties->SetCustomerNumber(aCustomerNumber);
    q.Open();
    return q.Properties->GetInvoiceFee() == 1;
}

String TCustomerFX::GetLocalHotelName() {
    TCustomerFX q(nullptr);
    q.Properties->SetLocalHotel(true);
    q.Open();
    if (q.Eof()) return String();
    return Trim(q.Properties->GetFIRSTNAME() + q.Properties->GetLASTNAME());
}

TColor TCustomerFX::CustomerColor(int ANumber, TCustomerColorNumber ACustomerColorNumber) {
    TCustomerFX q(nullptr);
    // ANumber is a customer number for this one selector value; any other value makes it a hotel
    // number. Passing the wrong kind raises no error but colours by another row.
    if (ACustomerColorNumber == ccnCustomerNumber) q.Properties->SetCustomerNumber(ANumber);
    else q.Properties->SetHotelNumber(ANumber);
    q.Open();
    // An unknown number still gives a usable colour, so callers cannot tell it from a customer
    // whose own setting is clActiveCaption.
    if (q.Eof()) return clActiveCaption;
    return q.Properties->GetColourSetting();
}

TChosenType TCustomerFX::GetChosenType(int ANumber) {
    // The query object is built inside the try, so a failure to construct or open it also ends as
    // ctNotDefined instead of reaching the caller.
    try {
        TCustomerFX q(nullptr);
        q.Properties->SetCustomerNumber(ANumber);
        q.Open();
        const int kind = q.Properties->GetCustomerTypeNumber();
        // A stored kind outside the enumeration is no kind the program knows.
        return kind >= ctDummy && kind <= ctNotDefined ? static_cast<TChosenType>(kind) : ctNotDefined;
    } catch (...) {
        return ctNotDefined;
    }
}

bool TCustomerFX::GetPDFConversion(int ANumber) {
    TCustomerFX q(nullptr);
    q.Properties->SetCustomerNumber(ANumber);
    q.Open();
    return q.Properties->GetPDFConversion();
}

bool TCustomerFX::AllowChangeOfStatus(int ANumber, bool IsMasterLogin) {
    TCustomerFX q(nullptr);
    q.Properties->SetCustomerNumber(ANumber);
    q.Open();
    if (q.Eof()) return false;
    // Rows without a positive hotel number may be changed by anyone. A row that is a hotel by
    // number needs the master login, and an unknown customer was already refused above.
    if (q.Properties->GetHotelNumber() <= 0) return true;
    return IsMasterLogin;
}

int TCustomerFX::GetCompanyLinkNumber(int aCustomerNumber) {
    TCustomerFX q(nullptr);
    q.Properties->SetCustomerNumber(aCustomerNumber);
    q.Open();
    // Read into a local first, because the property answers from the open row and the query is
    // closed before returning.
    const int link = q.Properties->GetCompanyLinkNumber();
    q.Close();
    return link;
}

void TCustomerFX::GetSegmentAndPOS(int aCustomerNumber, int& ASegment, int& APOS) {
    TCustomerFX q(nullptr);
    q.Properties->SetCustomerNumber(aCustomerNumber);
    q.Open();
    ASegment = q.Properties->GetSegmentNumber();
    APOS = q.Properties->GetPointOfSaleNumber();
}

int TCustomerFX::GetCustomerNumberFromCVRNumber(const String& ACVRNumber, TChosenType ACustomerType) {
    // Blanks around the number given are dropped, so " 123 " searches for "123".
    return CustomerNumberOf(Def().COMPANYNUMBER(), Trim(ACVRNumber), ACustomerType);
}

int TCustomerFX::GetCustomerNumberFromPhoneNumber(const String& APhonenumber, TChosenType ACustomerType) {
    return CustomerNumberOf(Def().PHONENUMBER(), Trim(APhonenumber), ACustomerType);
}

int TCustomerFX::GetCustomerNumberFromMemberCardNumber(const String& ANumber, TChosenType ACustomerType) {
    return CustomerNumberOf(Def().MemberCardNumber(), ANumber, ACustomerType);
}

// Asks the database instead of the shared list, so a hotel stored after that list was loaded is
// found as well. The empty text stands both for an unknown hotel and for one whose last name is
// empty.
String TCustomerFX::GetHotelNameFromHotelNumber(int AHotelNumber) {
    TCustomerFX q(nullptr);
    q.Properties->SetHotelNumber(AHotelNumber);
    TBasicClient* rows = q.GetClient();
    rows->Open();
    if (rows->Eof()) return String();
    return q.Properties->GetLASTNAME();
}

bool TCustomerFX::HotelNumberExists(int aHotelNumber) {
    TCustomerFX q(nullptr);
    q.SelectHotelNumberExists(aHotelNumber);
    q.Open();
    return !q.Eof();
}

int TCustomerFX::CustomersByPersonelCount(const String& aPersonelNumbers, bool aNegate) {
    TCustomerFX q(nullptr);
    q.SelectCustomersByPersonelCount(aPersonelNumbers, aNegate);
    q.Open();
    // Read by name, so the statement built by SelectCustomersByPersonelCount must keep the column
    // alias CustomerCount.
    return q.FieldByName(u"CustomerCount").GetAsInteger();
}

int TCustomerFX::GetHotelNumberFromLastName(const String& ALastName) {
    TExtSQLQuery q(nullptr);
    q.GetSQL().SetText(u"SELECT HotelNumber\r\nFROM Customer WITH (NOLOCK)\r\nWHERE LastName = :pLastName\r\n"
                       u"AND CustomerTypeNumber = 7");
    // The name travels as a parameter, so an apostrophe in it cannot end the text literal and
    // break the statement.
    q.ParamByName(u"pLastName").SetAsString(ALastName);
    q.Open();
    // No match answers 0 here, while the customer-number searches above answer -1; callers must
    // test for the right one.
    return q.Eof() ? 0 : q.Fields(0).GetAsInteger();
}

bool TCustomerFX::CustomerHasSignatureFile(int aCustomerNumber) {
    TExtSQLQuery q(nullptr);
    q.GetSQL().SetText(u"SELECT COUNT(*)\r\nFROM Attachment WITH (NOLOCK)\r\n"
                       u"INNER JOIN CustomerAttachmentXTab WITH (NOLOCK) ON Attachment.AttachmentNumber = "
                       u"CustomerAttachmentXTab.AttachmentNumber\r\n"
                       u"WHERE CustomerAttachmentXTab.CustomerNumber = :pCustomerNumber\r\n"
                       u"  AND Attachment.FileGroup = :pFileGroup");
    q.ParamByName(u"pCustomerNumber").SetAsInteger(aCustomerNumber);
    q.ParamByName(u"pFileGroup").SetAsInteger(7);
    q.Open();
    // COUNT gives a row even when nothing matches, so the count itself decides and not the
    // presence of a row.
    return !q.Eof() && q.Fields(0).GetAsInteger() > 0;
}

TCustomerPhoneNumbers TCustomerFX::GetReservationAddressPhoneNumber(int ReferenceNumber, int GuestNumber) {
    TExtQuery q(nullptr);
    // Only two integers are formatted into the statement, so no text from outside enters it. The
    // condition on AddressTypeNumber limits the answer to addresses linked with type 1.
    q.GetSQL().SetText(Format(
        u"SELECT ReservationAddress.Cell, ReservationAddress.Phone FROM Reservations WITH (NOLOCK) INNER JOIN "
        u"ReservationAddressXTab WITH (NOLOCK) ON (Reservations.ReferenceNumber = "
        u"ReservationAddressXTab.ReferenceNumber) AND (Reservations.GuestNumber = ReservationAddressXTab.GuestNumber) "
        u"INNER JOIN ReservationAddress WITH (NOLOCK) ON ReservationAddress.AddressNumber = "
        u"ReservationAddressXTab.AddressNumber WHERE (Reservations.ReferenceNumber = %d) AND (Reservations.GuestNumber "
        u"= %d) AND (ReservationAddressXTab.AddressTypeNumber = 1)",
        {ReferenceNumber, GuestNumber}));
    q.Open();
    TCustomerPhoneNumbers numbers;
    // Without a matching address the caller gets the structure as it was constructed. With
    // several, only the first row is used.
    if (q.Eof()) return numbers;
    numbers.Phone = q.FieldByName(u"Phone").GetAsString();
    numbers.Cell = q.FieldByName(u"Cell").GetAsString();
    return numbers;
}

// Adds two counts in one statement: links where the customer is CustomerNumber and links where it
// is CustomerLinkNumber. Each count joins the customer at the other end, so partners marked
// deleted drop out. If 12 links to 20 and 30, 40 links to 12, and 30 is marked deleted, the answer
// is 1 + 1 = 2. Two customers linked in both directions count twice.
int TCustomerFX::LinkNumber(int aCustomerNumber) {
    const String n = IntToStr(aCustomerNumber);
    TCustomerFX q(nullptr);
    TStringListFX& select = q.GetSelectSQL();
    // Paired with EndUpdate below, so the list reports one change for the whole statement instead
    // of one per line.
    select.BeginUpdate();
    for (const String& line :
         {String(u"SELECT "), String(u" (SELECT COUNT (*) "), String(u"  FROM CustomerLinks WITH (NOLOCK) "),
          String(u"    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber "),
          String(u"  WHERE CustomerLinks.LinkTypeNumber = 0 "), u"    AND CustomerLinks.CustomerNumber = " + n,
          String(u"    AND Customer.MarkAsDeleted = 0) + "), String(u" (SELECT COUNT (*) "),
          String(u"  FROM CustomerLinks WITH (NOLOCK) "),
          String(u"    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber "),
          String(u"  WHERE CustomerLinks.LinkTypeNumber = 0 "), u"    AND CustomerLinks.CustomerLinkNumber = " + n,
          String(u"    AND Customer.MarkAsDeleted = 0) NUMBER ")})
        select.Add(line);
    select.EndUpdate();
    q.Open();
    return q.Fields(0).GetAsInteger();
}

std::unique_ptr<TStringList> TCustomerFX::GetMemberCardSiblings(int aID, const String& aValue1, const String& aValue2) {
    // Stays null until the first sibling is found; callers must test the pointer before using the
    // list.
    std::unique_ptr<TStringList> siblings;
    TCustomerFX q(nullptr);
    // Run once per opened search, this lambda walks from the current row to the end and skips the
    // customer asked about. Both passes add to the same list, with items such as "Customer 34,
    // Anna Berg".
    auto collect = [&] {
        for (; !q.Eof(); q.Next()) {
            const int number = q.Properties->GetCustomerNumber();
            if (number == aID) continue;
            if (!siblings) siblings = std::make_unique<TStringList>();
            siblings->Add(String(SCustomer) + u" " + IntToStr(number) + u", " + TrimmedName(q));
        }
    };
    q.Properties->SetMemberCardNumber(aValue1);
    q.Open();
    collect();
    if (!aValue2.empty()) {
        // The query has to be closed before the second card number is set, since the new search
        // value takes effect only with the next Open.
        q.Close();
        q.Properties->SetMemberCardNumber(aValue2);
        q.Open();
        collect();
    }
    q.Close();
    return siblings;
}

// Replaces the list's contents with a fresh query's result, not the shared list's. Each item's
// object slot holds the hotel number cast to a pointer, so it must be cast back, never
// dereferenced, and the list must not own its objects.
void TCustomerFX::HotelsOnlyAsStrings(TStrings* HotelList) {
    HotelList->Clear();
    TCustomerFX q(nullptr);
    q.SelectHotelsOnly();
    q.Open();
    for (; !q.Eof(); q.Next())
        HotelList->AddObject(q.Properties->GetFIRSTNAME() + u", " + q.Properties->GetLASTNAME(),
                             NumberAsObject(q.Properties->GetHotelNumber()));
}

// ---- look-ups in the shared hotels list ----------------------------------------------------------

bool TCustomerFX::GetCustomerNumberFromHotelNumber(int aHotelNumber, int& CustomerNumber) {
    return AnswerFromHotels(Def().HotelNumber(), aHotelNumber, CustomerNumber,
                            [](TCustomerFX& h) { return h.Properties->GetCustomerNumber(); });
}

// The shared list holds hotels only, so the number of an ordinary customer gives False and -1 even
// though the customer exists.
bool TCustomerFX::GetHotelNumberFromCustomerNumber(int ACustomerHotelNumber, int& HotelNumber) {
    return AnswerFromHotels(Def().CustomerNumber(), ACustomerHotelNumber, HotelNumber,
                            [](TCustomerFX& h) { return h.Properties->GetHotelNumber(); });
}

// True says that the hotel was found, not that a gift token number is stored for it.
bool TCustomerFX::GetLocalGiftTokenNumberFromHotelNumber(int aHotelNumber, int& LocalGiftTokenNumber) {
    return AnswerFromHotels(Def().HotelNumber(), aHotelNumber, LocalGiftTokenNumber,
                            [](TCustomerFX& h) { return h.Properties->GetGlobalGiftTokenHotelId(); });
}

bool TCustomerFX::GetDIBSHotelIDFromHotelNumber(int aHotelNumber, int& ADIBSHotelID) {
    return AnswerFromHotels(Def().HotelNumber(), aHotelNumber, ADIBSHotelID,
                            [](TCustomerFX& h) { return h.Properties->GetDIBSHotelID(); });
}

// Order and duplicates are kept, but unknown hotels are left out. For "1,99,2" with 99 unknown the
// result has two numbers, so its positions cannot be matched with the input's. A piece that is no
// number raises and no result is returned.
String TCustomerFX::GetCustomerNumbersFromHotelNumbers(const String& AHotelNumbers) {
    String result;
    ForEachNumber(AHotelNumbers, [&](int AHotel) {
        int customer = 0;
        if (GetCustomerNumberFromHotelNumber(AHotel, customer))
            result += (result.empty() ? u"" : u",") + IntToStr(customer);
    });
    return result;
}

String TCustomerFX::GetHotelNumbersFromCustomerNumbers(const String& ACustomerHotelNumberCSV) {
    String result;
    ForEachNumber(ACustomerHotelNumberCSV, [&](int ACustomer) {
        int hotel = 0;
        if (GetHotelNumberFromCustomerNumber(ACustomer, hotel)) result += IntToStr(hotel) + u",";
    });
    // Each number was added with a comma behind it, so the last comma goes. The test is needed
    // because pop_back on an empty string is undefined.
    if (!result.empty()) result.pop_back();
    return result;
}

TClientDataSet* TCustomerFX::CreateCheckedHotelDataset(TComponent* AOwner, const String& AHotelList) {
    // Held by the smart pointer until the end, so an exception while filling frees the half-built
    // data set.
    auto checked = std::make_unique<TClientDataSet>(AOwner);
    TFieldDefs& defs = checked->GetFieldDefs();
    defs.Add(u"HotelNumber", ftInteger);
    defs.Add(u"CustomerNumber", ftInteger);
    // The width is taken from the catalog's LASTNAME column, so the field holds any name that
    // column can hold.
    defs.Add(u"Name", ftString, Def().GetItem(Def().LASTNAME())->FieldSize);
    defs.Add(u"Checked", ftInteger);
    checked->CreateDataSet();
    TCustomerFX* hotels = SharedHotels();
    TBasicClient* rows = hotels->GetClient();
    // The added commas give the first and last elements a separator on both sides too. "1,12"
    // becomes ",1,12,", in which 1 and 12 are elements and 2 is not.
    const String wrapped = u"," + AHotelList + u",";
    // Starts with First because earlier look-ups may have left the shared list on any row.
    // Afterwards its cursor stands past the last row.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int hotel = hotels->Properties->GetHotelNumber();
        checked->Append();
        checked->FieldByName(u"HotelNumber").SetAsInteger(hotel);
        checked->FieldByName(u"CustomerNumber").SetAsInteger(hotels->Properties->GetCustomerNumber());
        checked->FieldByName(u"Name").SetAsString(hotels->Properties->GetLASTNAME());
        checked->FieldByName(u"Checked").SetAsInteger(TString::PosCSV(IntToStr(hotel), wrapped, 666, u",") > 0 ? 1 : 0);
        checked->Post();
    }
    return checked.release();  // the caller's, or AOwner's
}

// ---- writes --------------------------------------------------------------------------------------

void TCustomerFX::AlterStatus(TXState* aState, int aCustomerNumber, int aValue) {
    // Runs on the caller's session and commits nothing itself. The number set before Edit picks
    // the customer; the mark set after Edit is the value to be written, so these steps must keep
    // their order.
    TCustomerFX q(nullptr, aState);
    q.Properties->SetCustomerNumber(aCustomerNumber);
    q.Edit();
    q.Properties->SetMARKASDELETED(aValue);
    q.ExecSQL(false, true);
}

void TCustomerFX::ResetAllHotels(TXState* aState) {
    TCustomerFX q(nullptr, aState);
    q.SelectHotelsOnly();
    TBasicClient* rows = q.GetClient();
    rows->Open();
    // The loop header has no step because Next in the body does the moving. Clearing the hotel
    // number does not drop a row from the walk, as the selection was made when the client opened.
    for (rows->First(); !rows->Eof();) {
        rows->Edit();
        rows->FieldByName(Def().HotelNumber()).Clear();
        // Only rows that carry the flag have it cleared, so the other hotels get no change in this
        // column.
        if (rows->FieldByName(Def().LocalHotel()).GetAsBoolean()) rows->FieldByName(Def().LocalHotel()).Clear();
        rows->Next();  // posts the row
    }
    // Up to here the edits exist only in the client's rows; this sends them to the database
    // together. Zero is the number of failed rows tolerated.
    rows->ApplyUpdates(0);
}

// ---- the stored procedures -----------------------------------------------------------------------

void TCustomerFX::CopyAttachments(TXState* aState, int aBaseCustomer, int aTargetCustomer) {
    // Works on the caller's session and leaves the commit to the caller. The base customer goes in
    // as OldCustomerNumber and the target as NewCustomerNumber; swapping them would reverse the
    // copy.
    TExtStoredProc p(nullptr, u"CopyAttachments", aState, false);
    p.ParamByName(u"OldCustomerNumber").SetAsInteger(aBaseCustomer);
    p.ParamByName(u"NewCustomerNumber").SetAsInteger(aTargetCustomer);
    p.ExecProc();
}

TDeleteInfo TCustomerFX::DeleteOldCustomers(TXState* aState, TProgramPart DeletedBy) {
    TExtStoredProc p(nullptr, u"DeleteOldCustomers", aState, false);
    // The procedure receives the enumerator's integer value, so renumbering TProgramPart changes
    // what the database is told.
    p.ParamByName(u"DeletedFrom").SetAsInteger(static_cast<int>(DeletedBy));
    // Opened instead of executed, because the procedure answers with a row of figures that
    // DeleteInfoOf reads.
    p.Open();
    return DeleteInfoOf(p);
}

TDeleteInfo TCustomerFX::DeleteInvalidCustomers(TXState* aState) {
    const String procedure = u"DeleteInvalidCustomers";
    // Without the caller's session, one of its own in a transaction, committed when the procedure ran.
    TStateScope session(aState, u"TCustomerFX.DeleteInvalidCustomers", {ssoStartTransaction});
    TXState* state = session.State();
    // A database without the procedure deletes nothing: the answer is all zeros.
    TDeleteInfo info;
    // Turns true only after the result has been read. An exception before that skips both Commit
    // and HandBack and leaves the session to the scope's destructor.
    bool ran = false;
    // The check uses the same session and the same name as the call below, so a missing procedure
    // is noticed before anything tries to open it.
    if (TStoredProcCL::StoredProcExists(state, procedure)) {
        TExtStoredProc p(nullptr, procedure, state, false);
        p.Open();
        // The figures are copied out here because p is destroyed at the end of this block, before
        // the session is committed.
        info = DeleteInfoOf(p);
        ran = true;
    }
    if (ran) session.Commit();
    else session.HandBack();
    return info;
}
