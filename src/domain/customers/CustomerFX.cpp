// TCustomerFX: construction, the selections, the row operations and the shared hotels list (see
// CustomerFX.h); the one-shot operations are in CustomerFXLookups.cpp.
#include "domain/customers/CustomerFX.h"

#include "catalog/VelmoraFX.h"
#include "database/DataSetCL.h"
#include "database/IntegerCL.h"
#include "database/SharedQuery.h"
#include "platform/rtl/StartupCode.h"

namespace {

// The customer that SharedHotels last answered, followed by free notification (the object pool owns it).
SharedQuery::TSlot GSharedHotels;
// The prepared query of GetBonusPaymentNumber, made by its first call.
TUnitState<TCustomerFX> GBonusPaymentQuery;

// Static functions have no object to ask for ClassName(), so the name is spelled out for them.
const char16_t* const kClass = u"TCustomerFX";

}  // namespace

TCustomerFX::TCustomerFX(TComponent* AOwner, TXState* AState) : TBaseCustomerFX(AOwner, AState, StaticClass()) {
    const String& column = VelmoraDef->Customer()->GlobalGiftTokenHotelId();
    // The gift-token column is not present in every database. Taking it out of this object's table
    // definition during construction keeps it out of statements built from that definition later.
    if (!TTDataSet::CheckIfFieldExistsSQL(column, VelmoraDef->Customer()->GetTableName()))
        GetTableDef()->DeleteAttribute(column);
}

String TCustomerFX::Comment(const String& ALiteral) const { return u"/*" + ClassName() + ALiteral; }

// ---- the shared hotels list ----------------------------------------------------------------------

TCustomerFX* TCustomerFX::SharedHotels() {
    return static_cast<TCustomerFX*>(SharedQuery::Get(GSharedHotels, StaticClass(), String(kClass) + u".SharedHotels",
                                                      [](TComponent* AOwner, TXState* AState) {
                                                          auto hotels = std::make_unique<TCustomerFX>(AOwner, AState);
                                                          // The conditions are added to a new object, so the
                                                          // shared list holds hotels that are not marked as
                                                          // deleted and nothing else. Look-ups by hotel
                                                          // elsewhere rely on that.
                                                          hotels->SelectHotelsOnly();
                                                          return std::unique_ptr<TExtQuery>(std::move(hotels));
                                                      }));
}

void TCustomerFX::ResetSharedHotels() { SharedQuery::Reset(GSharedHotels); }

// ---- selections ----------------------------------------------------------------------------------

void TCustomerFX::SelectWithGeographic() {
    SetSelectMode(TSelectModeSet{smCustom});
    // The outer join gives one row for each geographic entry of a customer and keeps customers
    // without any. DISTINCT folds the repeated rows, so a customer with three entries appears
    // once.
    GetSelectSQL().SetText(u"SELECT DISTINCT Customer.*, dbo.CustomerGeographics(Customer.CustomerNumber) AS "
                           u"CustomerGeographics FROM dbo.Customer" +
                           GetTableHintSQL() + u"LEFT OUTER JOIN dbo.CustomerGeographic" + GetTableHintSQL() +
                           u"ON Customer.CustomerNumber=CustomerGeographic.CustomerNumber");
}

void TCustomerFX::SelectGeographics(const String& Geographics) {
    // Text that is not a list of whole numbers is refused here, before it can become part of the
    // statement. An empty list is an error for this method, whereas SelectOwnerCustomer takes it
    // as no condition.
    const String list = TInteger::IntegerCSV(Geographics, ClassName(), u"SelectGeographics");
    // An empty list would make the statement unreadable for the server.
    if (list.empty())
        throw EVelmoraException(ClassName(), u"SelectGeographics",
                                u"'' is not a list of whole numbers separated by commas");
    // The condition is added to those already present; the list "3,7" gives IN (3,7).
    GetWhereSQL().Add(u"AND GeographicNumber IN (" + list + u")");
}

void TCustomerFX::SelectHotelsOnly() {
    // A customer counts as a hotel through a positive hotel number or through the local mark, so
    // the local hotel is found even without a number. Nothing is cleared, which lets callers
    // combine this with a select text of their own.
    TStringListFX& where = GetWhereSQL();
    where.Add(u"AND (HotelNumber>0 OR LocalHotel=1)");
    where.Add(u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
}

void TCustomerFX::SelectWithHotelsChecked(const String& AFirstLine, const String& AHotelList, const char16_t* AMethod) {
    // The list is checked before anything is changed, so a refused list leaves the query as it
    // was. AMethod only names the public method in the error.
    const String list = TInteger::IntegerCSV(AHotelList, ClassName(), AMethod);
    SetSelectMode(TSelectModeSet{smCustom});
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    // The line must end with a comma, because the Checked column follows it directly.
    select.Add(AFirstLine);
    // With the list "2,5" each row passes its hotel number and '2,5' to the database function, and
    // the answer 1 becomes Checked = 1. An empty list needs no function call, and each row gets 0.
    if (!list.empty())
        select.Add(u"CASE WHEN dbo.IsHotelInHotelList(HotelNumber,'" + list +
                   u"' )=1 THEN 1 ELSE 0 END AS Checked FROM dbo.Customer" + GetTableHintSQL());
    else select.Add(u"0 AS Checked FROM dbo.Customer" + GetTableHintSQL());
    select.EndUpdate();
    SelectHotelsOnly();
    SetOrderBySQL(u"ORDER By Customer.HotelNumber");
}

void TCustomerFX::SelectWithHotelsChecked(const String& AHotelList) {
    SelectWithHotelsChecked(
        Comment(u".SelectWithHotelsChecked*/ SELECT HotelNumber, CustomerNumber, LastName AS Name,"), AHotelList,
        u"SelectWithHotelsChecked");
}

void TCustomerFX::SelectWithHotelsCheckedSortedByName(const String& AHotelList) {
    SelectWithHotelsChecked(u"SELECT HotelNumber, CustomerNumber, LastName AS Name,", AHotelList,
                            u"SelectWithHotelsCheckedSortedByName");
}

void TCustomerFX::SelectLink(int aCustomerNumber, TCustomerLinkType aLinkType) {
    // Both name parts go through ISNULL because NULL joined to text gives NULL in SQL. The join
    // runs from CustomerLinkNumber to the customer, so the rows are the customers on the far side
    // of the link, not aCustomerNumber itself.
    GetSelectSQL().SetText(Comment(u".SelectLink*/ SELECT Customer.CustomerNumber, ") +
                           u"(CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, "
                           u"ISNULL(Customer.LastName, ''))) AS FullName" +
                           u" FROM dbo.Customer" + GetTableHintSQL() + u"INNER JOIN dbo.CustomerLinks" +
                           GetTableHintSQL() + u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber");
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    // With 0 or less the condition is left out, and the links of all customers with this link type
    // are listed.
    if (aCustomerNumber > 0) where.Add(u"AND CustomerLinks.CustomerNumber=" + IntToStr(aCustomerNumber));
    where.Add(u"AND CustomerLinks.LinkTypeNumber=" + IntToStr(static_cast<int>(aLinkType)));
    where.EndUpdate();
    SetOrderBySQL(u"ORDER BY Customer.LastName");
}

void TCustomerFX::SelectLinkedCustomers(int aCustomerNumber) {
    const String n = IntToStr(aCustomerNumber);
    const String crlf = u"\r\n";
    // Both halves of the UNION take their column list from here, since the server requires the
    // same number of columns with matching types in each.
    auto head = [&] {
        // UPLINK tells the direction. For a link row with CustomerNumber 5 and CustomerLinkNumber
        // 8, a call for 5 returns customer 8 with UPLINK 1, and a call for 8 returns customer 5
        // with UPLINK 0.
        return u"SELECT " + crlf + u"  CASE WHEN CustomerLinks.CustomerNumber = " + n + u" THEN 1 ELSE 0 END UPLINK, " +
               crlf +
               u"  RTRIM(LTRIM(CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, "
               u"ISNULL(Customer.LastName, '')))) FullName, " +
               crlf + u"  Customer.CustomerTypeNumber, " + crlf + u"  Customer.CustomerNumber, " + crlf +
               u"  Customer.Address1, " + crlf + u"  Customer.ZipCodeOverWrite, " + crlf +
               u"  Customer.CityOverWrite " + crlf + u"FROM CustomerLinks WITH (NOLOCK) " + crlf;
    };
    // The first half follows links that start at the customer, the second those that point to it.
    // UNION removes equal rows, but two customers linked in both directions still give two rows,
    // because UPLINK differs.
    const String text =
        head() + u"  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber " +
        crlf + u"WHERE CustomerLinks.LinkTypeNumber = 0 " + crlf + u"  AND CustomerLinks.CustomerNumber = " + n + crlf +
        u"  AND Customer.MarkAsDeleted = 0 " + crlf + u"UNION " + crlf + head() +
        u"  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber " + crlf +
        u"WHERE CustomerLinks.LinkTypeNumber = 0 " + crlf + u"  AND CustomerLinks.CustomerLinkNumber = " + n + crlf +
        u"  AND Customer.MarkAsDeleted = 0 ";
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(text);
    select.EndUpdate();
    SetOrderBySQL(u"ORDER BY Customer.CustomerNumber ");
}

void TCustomerFX::SelectHotelNumberExists(int aHotelNumber) {
    GetSelectSQL().SetText(u"SELECT Customer.HotelNumber FROM dbo.Customer" + GetTableHintSQL());
    // SetText replaces earlier conditions. Customers without a hotel number are compared as -1, so
    // they match only when -1 is asked for.
    GetWhereSQL().SetText(u"AND IsNull(HotelNumber, -1) = " + IntToStr(aHotelNumber));
}

void TCustomerFX::SelectByCustomerLinks(int ACustNo, TCustomerLinkType ALinkType, bool AReverse,
                                        TCustomerFieldTypeSet AFieldSet, TChosenType ACustType,
                                        TCustomerSelectOptionSet AOptions) {
    String columns;
    // cftAll wins over other members of the set, and the ordered table below is then not used.
    if (AFieldSet.Contains(cftAll)) {
        columns = u"Customer.*, MailAddresses.MailAddress ";
    } else {
        // A fixed order, not the order of the set's members.
        const std::pair<TCustomerFieldType, const char16_t*> order[] = {
            {cftCustomerNumber, u"Customer.CustomerNumber"},
            {cftPhoneNumber, u"Customer.PhoneNumber"},
            {cftFaxNumber, u"Customer.FaxNumber"},
            {cftEmail, u"MailAddresses.MailAddress"},
            {cftFullName, u"(LTRIM(IsNull(FirstName,'')+' '+IsNull(LastName,''))) AS FullName"},
            {cftFirstName, u"Customer.FirstName"},
            {cftLastName, u"Customer.LastName"},
            {cftCustomerType, u"Customer.CustomerTypeNumber"},
            {cftTitle, u"Customer.Title"},
            {cftCellPhoneNumber, u"Customer.CellPhoneNumber"},
        };
        // The set {cftFullName, cftCustomerNumber} gives the customer number first and FullName
        // second, whichever was put in first.
        for (const auto& [type, expression] : order)
            if (AFieldSet.Contains(type)) columns += (columns.empty() ? u"" : u", ") + String(expression);
        // The text starts with a comma, so the set must hold at least one field of the table
        // above.
        columns += u",MarkAsDeleted";
    }
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"SELECT " + columns + u" FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ");
    select.Add(u" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND");
    // The mail type is tested in the ON clause of the LEFT JOIN. In a WHERE it would remove
    // customers without a default mail address, who now appear with NULL.
    select.Add(u"    MailAddresses.MailAddressType = " + IntToStr(static_cast<int>(maDefaultMail)));
    // AReverse swaps the two ends of the link. For a row with CustomerNumber 5 and
    // CustomerLinkNumber 8, ACustNo 5 finds customer 8 without it, and ACustNo 8 finds customer 5
    // with it.
    if (!AReverse) {
        select.Add(u"  JOIN dbo.CustomerLinks" + GetTableHintSQL() +
                   u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber");
        if (ACustNo > 0) select.Add(u"AND CustomerLinks.CustomerNumber=" + IntToStr(ACustNo));
    } else {
        select.Add(u"  JOIN dbo.CustomerLinks" + GetTableHintSQL() +
                   u"ON CustomerLinks.CustomerNumber=Customer.CustomerNumber");
        if (ACustNo > 0) select.Add(u"AND CustomerLinks.CustomerLinkNumber=" + IntToStr(ACustNo));
    }
    // This and the optional lines after it extend the ON clause of the CustomerLinks join, so they
    // must stay behind it. The query's own WHERE list is neither used nor cleared by this method.
    select.Add(u"AND CustomerLinks.LinkTypeNumber=" + IntToStr(static_cast<int>(ALinkType)));
    // ctDummy and ctNotDefined both stand for no restriction by customer type.
    if (ACustType != ctDummy && ACustType != ctNotDefined)
        select.Add(u"AND Customer.CustomerTypeNumber=" + IntToStr(static_cast<int>(ACustType)));
    if (AOptions.Contains(csoExcludeDeleted)) select.Add(u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
    select.EndUpdate();
}

void TCustomerFX::SelectCustomersLinkedToMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType) {
    // The empty option set means that customers marked as deleted are included.
    SelectByCustomerLinks(aCustNo, clCustomerLink, false, aFieldSet, aCustType, {});
}

void TCustomerFX::SelectCustomersLinkedToByMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType) {
    SelectByCustomerLinks(aCustNo, clCustomerLink, true, aFieldSet, aCustType, {});
}

void TCustomerFX::SelectMyContactPersons(int aCustNo, TCustomerFieldTypeSet aFieldSet,
                                         TCustomerSelectOptionSet aOptions) {
    // Among the four wrappers this one alone passes options on, so csoExcludeDeleted can be asked
    // for here. The customer type is left open.
    SelectByCustomerLinks(aCustNo, clContactPerson, false, aFieldSet, ctNotDefined, aOptions);
}

void TCustomerFX::SelectCustomersWhereIAmContactPerson(int aCustNo, TCustomerFieldTypeSet aFieldSet) {
    SelectByCustomerLinks(aCustNo, clContactPerson, true, aFieldSet, ctNotDefined, {});
}

void TCustomerFX::SelectOwnerCustomer(const String& ARoomNumbers, int aHotelNumber) {
    const String rooms = TInteger::IntegerCSV(ARoomNumbers, ClassName(), u"SelectOwnerCustomer");
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"SELECT Customer.*, Rooms.Number, Rooms.RoomNumber AS RoomNumberKey FROM dbo.Customer " +
               GetTableHintSQL());
    // The inner join gives one row for each room, so the owner of three rooms appears three times,
    // each time with another room number and key.
    select.Add(u"INNER JOIN dbo.Rooms " + GetTableHintSQL() + u" ON Rooms.CustomerNumber = Customer.CustomerNumber");
    select.EndUpdate();
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    // The list is compared with Rooms.Number, not with the key that the select returns as
    // RoomNumberKey. An empty list leaves all rooms in.
    if (!rooms.empty()) where.Add(u"AND Rooms.Number IN (" + rooms + u")");
    // Here 0 is a hotel number like any other; only a negative value means all hotels.
    if (aHotelNumber >= 0) where.Add(u"AND Rooms.HotelNumber = " + IntToStr(aHotelNumber));
    where.Add(u"AND OwnerSettlementType > 0");
    where.EndUpdate();
    SetOrderBySQL(u"ORDER BY Rooms.Number");
}

void TCustomerFX::SelectCustomersByPersonelCount(const String& aPersonelNumbers, bool aNegate) {
    const String personnel = TInteger::IntegerCSV(aPersonelNumbers, ClassName(), u"SelectCustomersByPersonelCount");
    // The result is a single row with the column CustomerCount, not a list of customers.
    GetSelectSQL().SetText(u"Select count(CustomerNumber) as CustomerCount from dbo.Customer " + GetTableHintSQL());
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    // The list "4,9" with aNegate gives "AND Not SalesManNumber in (4,9)". A customer whose
    // SalesManNumber is NULL is counted in neither form, since the comparison is then unknown.
    // With an empty list all customers are counted and aNegate has no effect.
    if (!personnel.empty())
        where.Add(u"AND " + String(aNegate ? u"Not" : u"") + u" SalesManNumber in (" + personnel + u")");
    where.EndUpdate();
}

void TCustomerFX::SelectBonusPayment() {
    GetSelectSQL().SetText(u"Select " + VelmoraDef->Customer()->BonusPaymentNumber() + u" FROM " +
                           VelmoraDef->Customer()->GetTableName() + GetTableHintSQL());
}

void TCustomerFX::SelectPrepared() {
    // Values that are to become conditions must be set before this call, because the statement is
    // built from them here and then prepared in that shape.
    CreateSQL();
    Prepare();
}

void TCustomerFX::SelectForFollowupBox(int aFollowupNumber, int aCustomerNumber) {
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Add(
        u"SELECT Customer.Customernumber, Customer.CustomerTypeNumber, RTRIM(LTRIM(ISNULL(Customer.FirstName, '') "
        u"+ ' '+ Customer.LastName)) AS FullName, ");
    select.Add(u"  Customer.PhoneNumber, Customer.Address1, Customer.Address2, Customer.Address3, ");
    select.Add(u"  RTRIM(LTRIM(Customer.ZipCodeOverwrite + ' '+ Customer.CityOverWrite)) AS PostBy, ");
    select.Add(u"  Customer.PhoneNumber, MailAddresses.MailAddress EMail ");
    select.Add(u"FROM Customer  WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ");
    select.Add(u" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND");
    select.Add(u"    MailAddresses.MailAddressType = " + IntToStr(static_cast<int>(maDefaultMail)));
    // The follow-up table is joined only when a follow-up number is given. The condition added
    // below names that table, so both places must keep the same test.
    if (aFollowupNumber > 0)
        select.Add(u"  JOIN CustomerXTABFollowUP WITH (NOLOCK) on Customer.Customernumber = "
                   u"CustomerXTABFollowUP.Customernumber ");
    select.EndUpdate();
    // A follow-up number takes precedence and the customer number is then ignored. When neither is
    // positive, no condition is added.
    if (aFollowupNumber > 0)
        GetWhereSQL().Add(u"AND CustomerXTABFollowUP.FollowupNumber = " + IntToStr(aFollowupNumber));
    else if (aCustomerNumber > 0) GetWhereSQL().Add(u"AND Customer.CustomerNumber = " + IntToStr(aCustomerNumber));
}

void TCustomerFX::OpenHotel(int aHotelNumber) {
    // An open query would keep the hotel it shows, and the values that an unknown hotel left on the
    // closed query would become conditions after this statement's own WHERE.
    Close();
    GetWhereSQL().Clear();
    if (GetTableDef()) GetTableDef()->ClearValues(false);
    // The hotel condition is part of the select text itself, which is why the WHERE list has to be
    // empty at this point.
    GetSelectSQL().SetText(u"SELECT TOP 1 CustomerNumber, LastName, HotelNumber from dbo.Customer" + GetTableHintSQL() +
                           u" WHERE HotelNumber = " + IntToStr(aHotelNumber));
    Open();
    // For an unknown hotel the query ends closed, with customer number -1 and an empty name, so a
    // caller can read the properties in either case and recognise the miss by the -1.
    if (Eof()) {
        Close();
        Properties->SetCustomerNumber(-1);
        Properties->SetLASTNAME(String());
    }
}

// ---- row operations ------------------------------------------------------------------------------

bool TCustomerFX::LocateHotel(int aHotelNumber) {
    TBasicClient* client = GetClient();
    // A client that is not open counts as not found, and this method does not open it.
    if (!client->GetActive()) return false;
    return client->Locate(VelmoraDef->Customer()->HotelNumber(), Variant(aHotelNumber), {});
}

bool TCustomerFX::LocateByHotelCustomerNumber(int AHotelCustomerNumber) {
    TDataSet* rows = GetDataSet();
    // The data set must be open here, where LocateHotel asks for an open client.
    if (!rows->GetActive()) return false;
    return rows->Locate(VelmoraDef->Customer()->CustomerNumber(), Variant(AHotelCustomerNumber), {});
}

int TCustomerFX::HotelNumberByCustomerNumber(int AHotelCustomerNumber) {
    // Lookup reads the value without moving to the row, unlike the Locate calls above. No match
    // gives a null Variant, which becomes -1.
    return TInteger::VarToIntDef(GetClient()->Lookup(VelmoraDef->Customer()->CustomerNumber(),
                                                     Variant(AHotelCustomerNumber),
                                                     VelmoraDef->Customer()->HotelNumber()),
                                 -1);
}

String TCustomerFX::GetFullName(int ASwitchFirstLastAttentionName) {
    const String last = Properties->GetLASTNAME();
    const int type = Properties->GetCustomerTypeNumber();
    // Only guests and contact persons with a customer number of 1 or more get a composed name; for
    // other types the last name is the whole name.
    if (Properties->GetCustomerNumber() < 1 || (type != ctGuest && type != ctContactPerson)) return last;
    const String first = Properties->GetFIRSTNAME();
    if (first.empty()) {
        const size_t comma = last.find(u',');
        // Without a first name, the last-name field may hold both parts. With the switch on, "Doe,
        // Jane" is split at its first comma and becomes "Jane Doe"; without a comma it is returned
        // unchanged.
        if (ASwitchFirstLastAttentionName != 0 && comma != String::npos)
            return Trim(last.substr(comma + 1)) + u" " + Trim(last.substr(0, comma));
        return last;
    }
    // With separate fields Doe and Jane, the switch gives "Doe, Jane" and 0 gives "Jane Doe".
    if (ASwitchFirstLastAttentionName != 0) return last + u", " + first;
    return first + u" " + last;
}

String TCustomerFX::GetAllAsCSV(const String& AFieldName) {
    TDataSet* rows = GetDataSet();
    String csv;
    bool first = true;
    // The walk starts at the first row and leaves the cursor behind the last one, so a caller that
    // needs its row must locate it again.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // The flag keeps a place for empty values: "4" followed by an empty field gives "4,".
        csv += (first ? u"" : u",") + rows->FieldByName(AFieldName).GetAsString();
        first = false;
    }
    return csv;
}

// ---- the bonus-payment look-up, on the module's prepared query ------------------------------------

int TCustomerFX::GetBonusPaymentNumber(int aCustomerNumber, int /*aHotelNumber*/) {
    if (!GBonusPaymentQuery.Assigned()) {
        auto query = std::make_unique<TCustomerFX>(nullptr);
        query->SelectBonusPayment();
        // The number has to be set before SelectPrepared, so that the prepared statement contains
        // a condition on the customer. Its value is replaced on each later call.
        query->Properties->SetCustomerNumber(aCustomerNumber);
        query->SelectPrepared();
        // Stored only once it is prepared; after an exception above, the next call starts afresh.
        GBonusPaymentQuery.Set(std::move(query));
    } else {
        // The query is still open from the previous call. It must be closed before a new number is
        // set, or Open would do nothing and the previous customer's row would be read.
        GBonusPaymentQuery.GetMutable(nullptr).Close();
    }
    TCustomerFX& query = GBonusPaymentQuery.GetMutable(nullptr);
    query.Properties->SetCustomerNumber(aCustomerNumber);
    query.Open();
    const String& column = VelmoraDef->Customer()->BonusPaymentNumber();
    // An unknown customer and a result without the bonus column both give 0, so callers cannot
    // tell these cases from a stored 0.
    if (query.Eof() || !query.FieldExist(column)) return 0;
    return query.Properties->GetBonusPaymentNumber();
}

// ---- module --------------------------------------------------------------------------------------

namespace CustomerFX {

VELMORA_STARTUP_CODE void Initialization() {
    GSharedHotels.Reset();
    GBonusPaymentQuery.Reset();
}

void Finalization() {
    // Frees the prepared query first; the slot afterwards only drops its reference to the pooled
    // hotels list.
    GBonusPaymentQuery.Reset();
    GSharedHotels.Reset();
}

}  // namespace CustomerFX
