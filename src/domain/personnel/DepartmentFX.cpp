// The departments (see DepartmentFX.h): selections, the clone and the next free department number, the
// two shared lists, the translations between keys, numbers and hotels, and the per-department flags.
#include "domain/personnel/DepartmentFX.h"

#include "catalog/VelmoraFX.h"
#include "database/PoolableComponent.h"
#include "foundation/IntegerListCL.h"
#include "foundation/Poolable.h"
#include "foundation/StringCL.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/UnitState.h"

namespace {

// The order of these characters is the order in which department numbers are handed out: position
// 1 is "1", 9 is "9", 10 is "A" and 35 is "Z". "0" is not among them. GetNextValid steps through
// it, DepartmentStrList turns positions into characters, and Validate tests against it.
constexpr const char16_t* Alphabet = u"123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Must equal the length of Alphabet (9 digits and 26 letters), because the loops and range checks
// below index by it.
constexpr int AlphabetLength = 35;
constexpr const char16_t* RangeErrorText = u"Range check error";

// The module's two shared lists. The active list belongs to the object pool; the link follows its
// free notification, so it never dangles once the pool has freed it.
struct TSharedLists {
    TComponentLink Active;
    // Owned here, unlike the active list, and freed when GShared is reset.
    std::unique_ptr<TDepartmentFX> InclDisabled;
};
TUnitState<TSharedLists> GShared;

// Handed to GetMutable by both shared-list accessors; it makes the same pair of empty lists as
// Initialization.
void StartShared() { GShared.Set(std::make_unique<TSharedLists>()); }

const TDepartmentsDef& Def() { return *VelmoraDef->Departments(); }

// The character at 1-based position APosition of the alphabet; ERangeError outside 1..35.
Char AlphabetAt(int APosition) {
    if (APosition < 1 || APosition > AlphabetLength) throw ERangeError(RangeErrorText);
    return Alphabet[APosition - 1];
}

// Returns the 1-based position, or 0 when the character is absent. Case counts: "A" gives 10, "a"
// gives 0.
int AlphabetPos(Char C) {
    for (int i = 0; i < AlphabetLength; ++i)
        if (Alphabet[i] == C) return i + 1;
    return 0;
}

// A Boolean column of the department with that key in the shared active list; False when none.
bool SharedFlag(int APK_Department, const String& AFieldName) {
    // The shared list holds only departments not marked as deleted, so a deleted department
    // answers False whatever its column says. A NULL column answers False too, which is why the
    // value is tested before it is read as a Boolean.
    const Variant v =
        TDepartmentFX::Shared()->GetClient()->Lookup(Def().PK_Department(), Variant(APK_Department), AFieldName);
    return !v.IsNull() && !v.IsEmpty() && v.AsBoolean();
}

}  // namespace

TDepartmentFX::TDepartmentFX(TComponent* AOwner, TXState* AState) : TBaseDepartmentsFX(AOwner, AState, StaticClass()) {}

// The clone is a cursor on the client's rows, so it is released before the base class is torn
// down.
TDepartmentFX::~TDepartmentFX() { FClone.reset(); }

// ---- conditions and selections ----------------------------------------------------------------

void TDepartmentFX::SetCondition(const String& AFieldName, const Variant& Value) {
    // Sets both the value and the operator, so a different operator left on the column earlier
    // cannot survive. Calls for different columns add up, as GetDefaultAutoChargeDepartment relies
    // on.
    GetTableDef()->SetValues(AFieldName, Value);
    GetTableDef()->SetOperatorExt(AFieldName, TOperatorInWhereSet{oiwEquals});
    SQLChanged();
}

// A NULL mark counts as active. The line is added to the conditions already there, so call this
// after anything that clears them. The table prefix is needed because SelectWithHotels joins
// Customer, which has a MarkAsDeleted column too.
void TDepartmentFX::SelectOnlyActive() { GetWhereSQL().Add(u"AND IsNull(Departments.MarkAsDeleted, 0) = 0"); }

// Replaces the select list and the conditions. An empty hotel list and "-1" both leave the hotels
// unrestricted, but "-1" also sorts by hotel first. A list such as "3,5" becomes "AND (
// Departments.HotelNumber =3 OR Departments.HotelNumber =5 )". The last condition reads Customer
// columns, so departments without a matching hotel drop out despite the LEFT JOIN.
void TDepartmentFX::SelectWithHotels(const String& AhotelNumberList, bool AOnlyActive) {
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(
        u"SELECT CAST(0 AS BIT) AS Checked, Departments.*, CustomerNumber, Customer.LastName AS HotelName FROM Departments" +
        GetTableHintSQL());
    select.Add(u"  LEFT JOIN Customer" + GetTableHintSQL() + u" ON Departments.HotelNumber = Customer.HotelNumber");
    select.EndUpdate();

    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    // Clearing the conditions removed SetActive's hotel line as well, so the memory of it must go
    // too.
    FHotelLineAdded.clear();
    if (AOnlyActive) {
        SelectOnlyActive();
        where.Add(u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
    }
    const bool allHotels = AhotelNumberList == u"-1";
    if (!AhotelNumberList.empty() && !allHotels) {
        where.Add(u" AND (");
        String rest = AhotelNumberList;
        bool first = true;
        while (!rest.empty()) {
            const String element = TString::ResolveNextToken(rest, u',');
            int hotel = -1;
            // An element that is no number becomes hotel -1, so "3,x" asks for hotels 3 and -1;
            // the raw text never reaches the statement.
            if (!TryStrToInt(Trim(element), hotel)) hotel = -1;
            if (!first) where.Add(u" OR ");
            where.Add(u"Departments.HotelNumber =" + IntToStr(hotel));
            first = false;
        }
        where.Add(u")");
    }
    where.Add(u"AND (Customer.HotelNumber>0 OR Customer.LocalHotel=1)");
    where.EndUpdate();

    TAttribute* hotel = GetTableDef()->GetItem(Def().HotelNumber());
    TAttribute* number = GetTableDef()->GetItem(Def().DepartmentNumber());
    // Both branches set both numbers, because an earlier call with the other kind of list would
    // otherwise leave its sort order behind.
    if (allHotels) {
        hotel->SortNumber = 1;
        number->SortNumber = 2;
    } else {
        hotel->SortNumber = 0;
        number->SortNumber = 1;
    }
    // The sort numbers were changed directly on the attributes, so the query has to be told.
    SQLChanged();
}

// TOP 1 depends on the descending order for its meaning: without it the server could return any
// department. An order set earlier is replaced.
void TDepartmentFX::SelectLast() {
    GetSelectSQL().SetText(u"SELECT TOP 1 * FROM " + GetTableDef()->GetTableName() + GetTableHintSQL());
    SetOrderBySQL(u"ORDER BY Departments.DepartmentNumber DESC");
}

// Only the select list is replaced; conditions added before this call stay in force beside the
// active-only one.
void TDepartmentFX::SelectLoginDepartments() {
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"/*TDepartmentFX.SelectLoginDepartments*/");
    select.Add(u"SELECT PK_Department, Name, HotelNumber FROM Departments" + GetTableHintSQL());
    select.EndUpdate();
    SelectOnlyActive();
}

// The user condition sits in the join, and so in the select text: ClearWhereSQL does not remove
// it. SelectWithUserIdNumber puts its restriction among the conditions instead and keeps the
// select list as it is.
void TDepartmentFX::SelectUserRelated(int AUserNumber) {
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"SELECT * FROM Departments" + GetTableHintSQL());
    select.Add(u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON Departments.PK_Department = "
               u"PersonelDepartmentsXTab.FK_Department");
    select.Add(u"AND PersonelDepartmentsXTab.UserIDNumber = " + IntToStr(AUserNumber));
    select.EndUpdate();
}

// The subquery keeps one row per department however many links match. Calls accumulate with AND,
// so a second user narrows the result to departments both have.
void TDepartmentFX::SelectWithUserIdNumber(int APK_UserIdNumber) {
    GetWhereSQL().Add(
        u"AND PK_Department IN (SELECT FK_Department FROM PersonelDepartmentsXtab WITH (NOLOCK) WHERE UserIdNumber=" +
        IntToStr(APK_UserIdNumber) + u")");
}

void TDepartmentFX::SelectWithWareDepartments(int AWareNumber) {
    GetWhereSQL().Add(
        u"AND PK_Department IN (SELECT FK_Department FROM WareDepartmentsXtab WITH (NOLOCK) WHERE Type = 1 AND WareNumber=" +
        IntToStr(AWareNumber) + u")");
}

void TDepartmentFX::SelectWithChecked(const String& AHotelCSV) {
    // The list is converted before the query is touched, so an exception here leaves the former
    // selection intact.
    const String hotels = TIntegerListCL::CSV(AHotelCSV, ClassName(), u"SelectWithChecked");
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"/*" + StatementClassName() + u".SelectWithChecked*/SELECT CAST(0 AS Bit) AS Selected, PK_Department,");
    select.Add(u"DepartmentNumber, Name, Customer.LastName AS HotelName");
    select.Add(u"FROM Departments WITH (NOLOCK)");
    // The inner join also filters: departments without a hotel, or whose hotel is marked as
    // deleted, are not offered.
    select.Add(u"INNER JOIN Customer WITH (NOLOCK) ON Customer.HotelNumber = Departments.HotelNumber");
    select.Add(u"  AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
    select.Add(u"  AND Customer.CustomerTypeNUmber = 7");
    select.EndUpdate();
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    FHotelLineAdded.clear();
    // An empty list adds no restriction, so the departments of all joined hotels are listed.
    if (!hotels.empty()) where.Add(u"AND Departments.HotelNumber IN (" + hotels + u")");
    where.EndUpdate();
}

void TDepartmentFX::OrderByDepartmentNumber(bool Value) {
    SetOrderBySQL(Value ? u"ORDER BY " + Def().DepartmentNumber() : String());
}

// Use this rather than clearing the list directly, so that FHotelLineAdded stays in step with the
// conditions.
void TDepartmentFX::ClearWhereSQL() {
    GetWhereSQL().Clear();
    FHotelLineAdded.clear();
}

String TDepartmentFX::HotelLine() const { return u"And HotelNumber in (" + FHotelNumbers + u")"; }

// Only stores the list. It reaches the statement at the next change from closed to open, in
// SetActive.
void TDepartmentFX::SetHotelNumbers(const String& Value) {
    FHotelNumbers = TIntegerListCL::CSV(Value, ClassName(), u"SetHotelNumbers");
}

// Puts the hotel restriction into the conditions just before an opening. With "1,2" the first
// opening adds "And HotelNumber in (1,2)"; if the numbers are then set to "3", the next opening
// takes that line out and adds the one for 3. Closing, or opening what is already open, changes no
// condition.
void TDepartmentFX::SetActive(bool Value) {
    if (Value && !GetActive()) {
        // The line of an earlier opening is replaced, never added again.
        TStringListFX& where = GetWhereSQL();
        if (!FHotelLineAdded.empty()) {
            // The line is searched by its remembered text, since other lines may have come or gone
            // and FHotelNumbers may have changed since. It may also have been removed already,
            // hence the test for a negative index.
            const int at = where.IndexOf(FHotelLineAdded);
            if (at >= 0) where.Delete(at);
            FHotelLineAdded.clear();
        }
        if (!FHotelNumbers.empty()) {
            FHotelLineAdded = HotelLine();
            where.Add(FHotelLineAdded);
        }
    }
    // Comes last, so that the base class opens with the finished conditions.
    TBaseDepartmentsFX::SetActive(Value);
}

// ---- the clone and the numbers -----------------------------------------------------------------

TClientDataSet* TDepartmentFX::GetClone() {
    // Makes the clone on first use and attaches it once the client is open. While the client is
    // closed, a clone not yet attached is returned closed. The clone has its own position and
    // filter, so searches in it do not move the client's current row.
    TBasicClient* client = GetClient();
    if (!FClone) FClone = std::make_unique<TClientDataSet>(nullptr);
    if (!FClone->GetActive() && client->GetActive()) {
        // CloneCursor with a reset clears the clone's filter settings, so they are saved here and
        // put back afterwards.
        const String filter = FClone->GetFilter();
        const bool filtered = FClone->GetFiltered();
        FClone->CloneCursor(client, true);
        FClone->SetFilter(filter);
        FClone->SetFiltered(filtered);
    }
    return FClone.get();
}

// Leaves the clone filtered to the counted rows. GetNextValid and RefreshOrder depend on this:
// they call it first and then walk the clone without setting a filter themselves.
int TDepartmentFX::MatchCount(const String& FieldName, int KeyValue) {
    TClientDataSet* clone = GetClone();
    clone->SetFiltered(false);
    clone->SetFilter(FieldName + u" = " + IntToStr(KeyValue));
    clone->SetFiltered(true);
    return clone->GetRecordCount();
}

// Proposes the number after the hotel's last department: none yet gives "1", a last "9" gives "A".
// After "Z" the position would be 36, so ERangeError is raised. The last row is read, not the
// highest number searched for, so the rows must stand in number order within a hotel.
Char TDepartmentFX::GetNextValid(int LastHotelNumber) {
    TBasicClient* client = GetClient();
    const TDataSetState state = client->GetState();
    TField& hotelField = client->FieldByName(Def().HotelNumber());
    // A row being entered may not have its hotel yet; the caller's last hotel then stands in for
    // it.
    const int hotel =
        (state == dsEdit || state == dsInsert) && hotelField.IsNull() ? LastHotelNumber : hotelField.GetAsInteger();
    if (MatchCount(Def().HotelNumber(), hotel) == 0) return Alphabet[0];
    TClientDataSet* clone = GetClone();
    // The clone still carries the filter set by MatchCount, so this is the last department of that
    // hotel.
    clone->Last();
    const String number = clone->FieldByName(Def().DepartmentNumber()).GetAsString();
    if (number.empty()) return Alphabet[0];
    const Char current = number[0];
    const int p = AlphabetPos(current);
    // A last number outside the alphabet, such as a small letter, has no successor. "0" is itself
    // outside the alphabet, so Validate refuses it when no list of valid departments is given.
    if (p == 0) return u'0';
    try {
        return AlphabetAt(p + 1);
    } catch (const ERangeError& E) {
        // Raised again with the department it happened at, which the plain range message does not
        // tell.
        throw ERangeError(u"TDepartmentFX.GetNextValid (Current department = " + String(1, current) + u")\r" +
                          E.Message());
    }
}

// Numbers the departments of each listed hotel 1, 2, 3 and so on, in the clone's row order. Clones
// share their rows with the client, so the new values appear there; nothing here applies them to
// the database. The passed data set is left at its end.
void TDepartmentFX::RefreshOrder(TDataSet* SharedHotelsDataset) {
    SharedHotelsDataset->First();
    while (!SharedHotelsDataset->Eof()) {
        const int hotel = SharedHotelsDataset->FieldByName(u"HotelNumber").GetAsInteger();
        if (MatchCount(Def().HotelNumber(), hotel) > 0) {
            TClientDataSet* clone = GetClone();
            clone->First();
            int sort = 1;
            while (!clone->Eof()) {
                clone->Edit();
                clone->FieldByName(Def().SortNumber()).SetAsInteger(sort++);
                clone->Post();
                clone->Next();
            }
        }
        SharedHotelsDataset->Next();
    }
}

// Joins the numbers without a separator, so departments 1, 2 and A give "12A".
String TDepartmentFX::GetDepartmentList() {
    TDataSet* ds = GetDataSet();
    String result;
    const bool isClient = HasClient() && ds == GetClient();
    TBookmark mark;
    // Only the client can return to a row; the query reads forward only, so no bookmark is taken
    // there.
    if (isClient) mark = ds->GetBookmark();
    ds->First();
    while (!ds->Eof()) {
        result += ds->FieldByName(Def().DepartmentNumber()).GetAsString();
        ds->Next();
    }
    if (isClient && mark.IsValid() && ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
    return result;
}

// Builds the upper-case text once and then returns it from FAll, so later changes to the rows do
// not show. An empty text counts as not yet built. Unlike GetDepartmentList, building it leaves
// the data set at its end.
const String& TDepartmentFX::GetAll() {
    TDataSet* ds = GetDataSet();
    if (FAll.empty() && ds->GetActive()) {
        ds->First();
        while (!ds->Eof()) {
            FAll += UpperCase(ds->FieldByName(Def().DepartmentNumber()).GetAsString());
            ds->Next();
        }
    }
    return FAll;
}

// Char(0) stands for a department without a number.
Char TDepartmentFX::GetDepartmentNumber() {
    const String s = GetAsString(Def().DepartmentNumber());
    return s.empty() ? Char(0) : s[0];
}

void TDepartmentFX::SetDepartmentNumber(Char Value) { SetAsString(Def().DepartmentNumber(), String(1, Value)); }

TFolioTypeSet TDepartmentFX::GetBillPrintCorrOnlyTypeSet() {
    TFolioTypeSet result;
    // FindField answers null for a column the current selection does not fetch, as after
    // SelectLoginDepartments; the set is then empty.
    TField* field = GetDataSet()->FindField(Def().BillPrintCorrOnlyTypes());
    if (field == nullptr) return result;
    String rest = field->GetAsString();
    while (!rest.empty()) {
        const String token = TString::ResolveNextToken(rest, u',');
        int n = 0;
        // Elements that are no number or lie below 1 are skipped, so "1,x,3" yields the types with
        // the values 1 and 3.
        if (!TryStrToInt(Trim(token), n) || n < 1) continue;
        // A larger number would be cast to a value beyond the last folio type, so it raises
        // instead of being skipped.
        if (n > ftMain) throw ERangeError(RangeErrorText);
        result.Include(static_cast<TFolioType>(n));
    }
    return result;
}

// ---- finding ------------------------------------------------------------------------------------

bool TDepartmentFX::FindName(const String& Value) {
    // The rows are the client data set's: the query itself only reads forward and cannot move back.
    if (!HasClient() || !GetClient()->GetActive()) return false;
    return GetClient()->Locate(Def().Name(), Variant(Value), TLocateOptions{loCaseInsensitive});
}

// Moves the client to the first match, whichever hotel it belongs to, although several hotels can
// use the same number. FindName tests whether the client is open; this does not, so the caller
// must open it first.
bool TDepartmentFX::FindDepartmentNumber(Char Value) {
    return GetClient()->Locate(Def().DepartmentNumber(), Variant(String(1, Value)), TLocateOptions{loCaseInsensitive});
}

bool TDepartmentFX::FindPKDepartmentNumber(int Value) {
    return GetClient()->Locate(Def().PK_Department(), Variant(Value), TLocateOptions{});
}

// Both values must match, so a department that exists under another hotel is not found. The array
// follows the order of the field names.
bool TDepartmentFX::FindByHotel(int AHotelNumber, int APkDepartment) {
    if (!HasClient() || !GetClient()->GetActive()) return false;
    return GetClient()->Locate(Def().HotelNumber() + u";" + Def().PK_Department(),
                               VarArrayOf({Variant(AHotelNumber), Variant(APkDepartment)}), TLocateOptions{});
}

// Uses Lookup, which leaves the current row where it is, and answers Null while the data set is
// closed.
Variant TDepartmentFX::GetFieldValue(int ADepartmentId, const String& AFieldName) {
    TDataSet* ds = GetDataSet();
    if (!ds->GetActive()) return Null();
    return ds->Lookup(Def().PK_Department(), Variant(ADepartmentId), AFieldName);
}

// Runs this object's own query for the number, so rows open in it are lost and the condition stays
// set afterwards. APK_Department is left unchanged when nothing is found.
bool TDepartmentFX::GetPK_Department(Char ADepartmentNumber, int& APK_Department) {
    struct TCloseAgain {
        TDepartmentFX& Q;
        ~TCloseAgain() {
            // An exception leaving a destructor would end the process, so a failed close is
            // swallowed.
            try {
                Q.TSQLQuery::Close();
            } catch (...) {
            }
        }
    };
    TSQLQuery::Close();
    // Created before the condition is set and the query opened, so the query is closed on every
    // way out, including an exception from either.
    TCloseAgain closeAgain{*this};
    SetCondition(Def().DepartmentNumber(), Variant(String(1, ADepartmentNumber)));
    TSQLQuery::Open();
    if (TSQLQuery::Eof()) return false;
    APK_Department = FieldByName(Def().PK_Department()).GetAsInteger();
    return true;
}

// ---- the shared lists ---------------------------------------------------------------------------

TDepartmentFX* TDepartmentFX::Shared() {
    // Returns the active departments for the current default session. The linked list is reused if
    // it belongs to that session; if it belongs to another, the pool is asked for one that fits;
    // failing both, a new list is made and put into the pool. Hold the result only briefly, since
    // a later call may delete or replace it.
    TSharedLists& lists = GShared.GetMutable(StartShared);
    TXState* state = TXState::GetDefaultState();
    const String name = StaticClass()->ClassName() + u".Shared";
    auto* held = dynamic_cast<TDepartmentFX*>(lists.Active.Get());
    if (held != nullptr && held->GetState() == nullptr) {
        // Its session is gone (the pool was cleared): a list that can no longer read is dropped.
        delete held;
        // Cleared so that the tests below take the path for a missing list and do not touch the
        // freed object.
        held = nullptr;
    }
    TDepartmentFX* result = nullptr;
    if (held != nullptr && held->GetState() == state) {
        result = held;
    } else if (held != nullptr) {
        if (TComponentCollection* pool = GetComponentCollection())
            result = pool->Get<TDepartmentFX>(StaticClass(), name, state);
        // A list that belongs to another session is not accepted, so a new one is made.
        if (result != nullptr && result->GetState() != state) result = nullptr;
    }
    if (result == nullptr) {
        // Created for the pool and restricted before its first opening, so the rows loaded are
        // active departments only.
        result = new TDepartmentFX(GetPool(), state);
        result->SelectOnlyActive();
        if (TComponentCollection* pool = GetComponentCollection()) pool->Put(name, result, true);
    }
    // Checked at every call, because a held or pooled list may have been closed since its last
    // use.
    if (!result->GetClient()->GetActive()) result->GetClient()->Open();
    // Linked only after the opening succeeded, so a new list that fails to open does not become
    // the shared one.
    lists.Active = result;
    return result;
}

// Made once without conditions, so departments marked as deleted are included. It keeps the
// session that was the default at the first call, whereas Shared follows the current one.
TDepartmentFX* TDepartmentFX::SharedInclDisabled() {
    TSharedLists& lists = GShared.GetMutable(StartShared);
    if (!lists.InclDisabled) {
        auto list = std::make_unique<TDepartmentFX>(nullptr, TXState::GetDefaultState());
        list->GetClient()->Open();
        // Stored only after it has opened; if opening raises, nothing is kept and the next call
        // tries again.
        lists.InclDisabled = std::move(list);
    }
    return lists.InclDisabled.get();
}

// ---- static look-ups ----------------------------------------------------------------------------

bool TDepartmentFX::GetDefaultPayment(TSQLConnection* ASQLConnection, int APK_Department, int& ADefaultPayment) {
    // Set before anything can fail, so the caller reads -1 whenever the answer is False. A payment
    // of zero or less counts as not set.
    ADefaultPayment = -1;
    TDepartmentFX q(nullptr);
    if (ASQLConnection != nullptr) q.SetSQLConnection(ASQLConnection);
    q.SetCondition(Def().PK_Department(), Variant(APK_Department));
    q.Open();
    if (q.Eof()) return false;
    const int payment = q.FieldByName(Def().DefaultPayment()).GetAsInteger();
    if (payment <= 0) return false;
    ADefaultPayment = payment;
    return true;
}

// Returns the key of the auto-charging active department with the lowest number, or -1. Without
// AWorkAsUsual the hotel must match exactly, even 0. With it, a positive hotel is matched, 0
// selects departments without a hotel, and a negative number sets no hotel condition.
int TDepartmentFX::GetDefaultAutoChargeDepartment(int AHotelNumber, bool AWorkAsUsual) {
    TDepartmentFX q(nullptr);
    q.OrderByDepartmentNumber(true);
    q.SelectOnlyActive();
    q.SetCondition(Def().Autocharge(), Variant(true));
    if (!AWorkAsUsual || AHotelNumber > 0) {
        q.SetCondition(Def().HotelNumber(), Variant(AHotelNumber));
    } else if (AHotelNumber == 0) {
        // The departments of every hotel: HotelNumber IS NULL, joined to the other conditions with AND
        // (an OR there would also select every department without a hotel, charging or not).
        q.GetTableDef()->SetNullExt(Def().HotelNumber(), niwAND);
        // SetCondition reports its changes itself; SetNullExt was called on the definition
        // directly, so this has to follow.
        q.SQLChanged();
    }
    TBasicClient* client = q.GetClient();
    client->Open();
    if (client->IsEmpty()) return -1;
    client->First();
    return client->FieldByName(Def().PK_Department()).GetAsInteger();
}

// Char(0) means no number was found. A department marked as deleted is not in the shared list and
// so gives the same answer.
Char TDepartmentFX::DepartmentNumberById(int ADepartmentId) {
    const Variant v =
        Shared()->GetClient()->Lookup(Def().PK_Department(), Variant(ADepartmentId), Def().DepartmentNumber());
    const String s = v.IsNull() || v.IsEmpty() ? String() : VarToStr(v);
    return s.empty() ? Char(0) : s[0];
}

// A negative hotel looks up the key alone; otherwise the department must also belong to that
// hotel, and an empty text is returned if it does not.
String TDepartmentFX::PK_DepartmentToDepartmentNumber(int APK_Department, int AHotelNumber) {
    TBasicClient* client = Shared()->GetClient();
    const Variant v =
        AHotelNumber < 0
            ? client->Lookup(Def().PK_Department(), Variant(APK_Department), Def().DepartmentNumber())
            : client->Lookup(Def().PK_Department() + u";" + Def().HotelNumber(),
                             VarArrayOf({Variant(APK_Department), Variant(AHotelNumber)}), Def().DepartmentNumber());
    return v.IsNull() || v.IsEmpty() ? String() : VarToStr(v);
}

// The reverse of PK_DepartmentToDepartmentNumber, with 0 for not found. With a negative hotel the
// first match of any hotel is taken, so pass the hotel where numbers repeat.
int TDepartmentFX::DepartmentNumberToPK_Department(const String& ADepartmentNumber, int AHotelNumber) {
    TBasicClient* client = Shared()->GetClient();
    const Variant v =
        AHotelNumber < 0
            ? client->Lookup(Def().DepartmentNumber(), Variant(ADepartmentNumber), Def().PK_Department())
            : client->Lookup(Def().DepartmentNumber() + u";" + Def().HotelNumber(),
                             VarArrayOf({Variant(ADepartmentNumber), Variant(AHotelNumber)}), Def().PK_Department());
    return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger();
}

String TDepartmentFX::DepartmentStr() { return Alphabet; }

// The elements are taken as positions in the alphabet, not looked up as keys: "1,10,35" gives
// "1AZ". An element that is no number, or lies outside 1 to 35, raises an exception.
String TDepartmentFX::DepartmentStrList(const String& APK_Departments) {
    TStringList list;
    list.SetCommaText(APK_Departments);
    String result;
    for (int i = 0; i < list.Count(); ++i) result += AlphabetAt(StrToInt(list.Get(i)));
    return result;
}

// A given list decides alone, even for characters outside the alphabet: "0" is valid with the list
// "0A" but not with an empty list. Case counts, so ValidateStr converts both texts first. An empty
// value raises, while one longer than a character is just invalid.
bool TDepartmentFX::Validate(const String& AValue, const String& AValidDepartments) {
    if (AValue.size() > 1) return false;
    if (AValue.empty()) throw ERangeError(RangeErrorText);
    if (!AValidDepartments.empty()) return AValidDepartments.find(AValue[0]) != String::npos;
    return AlphabetPos(AValue[0]) > 0;
}

// Converts the text to upper case and removes the characters that are not valid. The result
// describes the last character examined: 0 kept, 1 not in the alphabet, 2 not in the given list,
// and -1 if the text was empty. 1 occurs only without a list, since a list is tested first.
int TDepartmentFX::ValidateStr(String& Departments, String AValidDepartments) {
    const String upper = UpperCase(Departments);
    if (upper != Departments) Departments = upper;
    AValidDepartments = UpperCase(AValidDepartments);
    int status = -1;
    String kept;
    for (Char c : Departments) {
        if (!AValidDepartments.empty() && AValidDepartments.find(c) == String::npos) {
            status = 2;
        } else if (Validate(String(1, c), AValidDepartments)) {
            status = 0;
            kept += c;
        } else {
            status = 1;
        }
    }
    if (kept != Departments) Departments = kept;
    return status;
}

// Asks the database directly instead of the shared list, so departments marked as deleted count
// too. A department without a hotel belongs to every hotel.
bool TDepartmentFX::IsDepartmentInHotel(const String& ADepartmentNumber, int AHotelNumber) {
    TExtSQLQuery q(nullptr);
    q.GetSQL().Add(u"SELECT Count(*) FROM Departments WITH (NOLOCK)");
    q.GetSQL().Add(
        u"WHERE Departmentnumber = :pDepartmentnumber AND ((HotelNumber = :pHotelNumber) OR (HotelNumber IS NULL))");
    q.ParamByName(u"pDepartmentnumber").SetAsString(ADepartmentNumber);
    q.ParamByName(u"pHotelNumber").SetAsInteger(AHotelNumber);
    q.Open();
    return q.Fields(0).GetAsInteger() > 0;
}

namespace {

// Appends the key of each department number in ADepartments (as the statement of AQuery finds it)
// to AResult, a "," before each when the text so far is not blank.
void AppendKeys(TExtSQLQuery& AQuery, const String& ADepartments, String& AResult) {
    for (Char c : ADepartments) {
        // Closed before the parameter changes, so that the statement runs anew for each character.
        // Only the first row found is used.
        AQuery.Close();
        AQuery.ParamByName(u"pDepartmentNumber").SetAsString(String(1, c));
        AQuery.Open();
        if (!Trim(AResult).empty()) AResult += u",";
        if (!AQuery.Eof()) AResult += AQuery.Fields(0).GetAsString();
    }
    AQuery.Close();
}

}  // namespace

// The keys come hotel by hotel and, within a hotel, in the order of the characters: "1A" with
// hotels "2,3" looks up 1 and A in hotel 2, then 1 and A in hotel 3. No hotels gives an empty
// text.
String TDepartmentFX::PKDepartmentStrList(const String& ADepartments, const String& AHotelCSV) {
    const std::vector<int> hotels =
        TIntegerListCL::Parse(AHotelCSV, StaticClass()->ClassName(), u"PKDepartmentStrList");
    String result;
    for (int hotel : hotels) {
        TExtSQLQuery q(nullptr);
        q.GetSQL().Add(u"/*TDepartmentFX.PKDepartmentStrList*/ SELECT PK_Department FROM Departments WITH (NOLOCK)");
        q.GetSQL().Add(u"WHERE DepartmentNumber = :pDepartmentNumber AND HotelNumber = :pHotelNumber");
        // Set once per hotel; AppendKeys changes only the department parameter between runs.
        q.ParamByName(u"pHotelNumber").SetAsInteger(hotel);
        AppendKeys(q, ADepartments, result);
    }
    return result;
}

// Without a hotel, each number yields one key, even when several hotels use it.
String TDepartmentFX::PKDepartmentStrList(const String& ADepartments) {
    TExtSQLQuery q(nullptr);
    q.GetSQL().Add(u"/*TDepartmentFX.PKDepartmentStrList*/ SELECT PK_Department FROM Departments WITH (NOLOCK)");
    q.GetSQL().Add(u"WHERE DepartmentNumber = :pDepartmentNumber");
    String result;
    AppendKeys(q, ADepartments, result);
    return result;
}

// Despite the parameter's name, this and the next two flags expect the department's key, because
// SharedFlag searches by PK_Department.
bool TDepartmentFX::ForceUponOperator(int aDepartmentNumber) {
    return SharedFlag(aDepartmentNumber, Def().ForceOnCashierID());
}
bool TDepartmentFX::UseQuickLogin(int aDepartmentNumber) {
    return SharedFlag(aDepartmentNumber, Def().UseQuickLogin());
}
bool TDepartmentFX::QuickUserChange(int aDepartmentNumber) {
    return SharedFlag(aDepartmentNumber, Def().QuickUserChange());
}
bool TDepartmentFX::UseOneClickPosting(int aDepartmentID) { return SharedFlag(aDepartmentID, Def().OneClickPosting()); }

int TDepartmentFX::TransferWareID(int aDepartmentNumber) {
    // Null can mean an unknown department or an empty column, so a second look-up for the key
    // itself tells them apart.
    const Variant v =
        Shared()->GetClient()->Lookup(Def().PK_Department(), Variant(aDepartmentNumber), Def().TransferID());
    if (v.IsEmpty()) return -1;
    if (v.IsNull()) {
        // A department without a transfer ware answers 0, an unknown department -1.
        return Shared()->GetClient()
                       ->Lookup(Def().PK_Department(), Variant(aDepartmentNumber), Def().PK_Department())
                       .IsNull()
                   ? -1
                   : 0;
    }
    return v.AsInteger();
}

namespace DepartmentFX {

VELMORA_STARTUP_CODE void Initialization() { GShared.Set(std::make_unique<TSharedLists>()); }

// Frees the list that includes the deleted departments and drops the link; the active list stays
// with the pool that owns it.
void Finalization() { GShared.Reset(); }

}  // namespace DepartmentFX
