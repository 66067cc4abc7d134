// The personnel functions (see PersonnelFX.h).
#include "domain/personnel/PersonnelFX.h"

#include "catalog/VelmoraFX.h"
#include "database/SQLTL.h"
#include "domain/customers/SharedQuery.h"
#include "domain/personnel/PersonelKL.h"
#include "foundation/IntegerListCL.h"
#include "platform/text/AnsiText.h"

namespace {

const char16_t* const kClass = u"TPersonnelFX";

// The last shared instance handed out; it belongs to the object pool.
SharedQuery::TSlot GShared;

const TPersonelDef& Def() { return *VelmoraDef->Personel(); }

// The ordinals of the set's members in ascending order, "," between them.
String TypeSetCSV(TPersonelTypeSet ASet) {
    std::vector<int> ordinals;
    for (int t = utNotDefined; t <= utChannelBooking; ++t)
        if (ASet.Contains(static_cast<TUserType>(t))) ordinals.push_back(t);
    return TIntegerListCL::Join(ordinals);
}

}  // namespace

// ---- the login selections ---------------------------------------------------------------------------

void TPersonnelFX::ActiveUserLines() {
    TStringListFX& where = GetWhereSQL();
    where.Add(u"AND Isnull(Personel.ActivePerson,1) = 1");
    where.Add(u"AND IsNull(Personel.MarkAsDeleted,0) = 0");
    where.Add(u"AND IsNull(Departments.MarkAsDeleted,0) = 0");
}

void TPersonnelFX::LoginLines(const String& AHead, const String& AJoin) {
    const String hint = GetTableHintSQL();
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(AHead + hint);
    select.Add(AJoin + u" PersonelDepartmentsXtab" + hint + u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber");
    select.Add(AJoin + u" Departments" + hint + u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department");
    select.EndUpdate();
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    ActiveUserLines();
    where.EndUpdate();
}

void TPersonnelFX::SelectPersonelForLogin(int AHotelNumber, TCentralOfficeType ACentralBookingType,
                                          TPersonelTypeSet APersonelTypeSet) {
    LoginLines(u"/*TPersonnelFX.SelectPersonelForLogin*/SELECT Personel.*, Departments.* FROM Personel", u"INNER JOIN");
    TStringListFX& where = GetWhereSQL();
    if (ACentralBookingType == cotMPMS) where.Add(u"AND IsNull(Departments.HotelNumber, 0) = " + IntToStr(AHotelNumber));
    if (!APersonelTypeSet.Empty()) where.Add(u"AND UserTypeNumber IN (" + TypeSetCSV(APersonelTypeSet) + u")");
    SetOrderBySQL(u"ORDER BY Personel.UserIdCode");
}

void TPersonnelFX::SelectUserForLogin(const String& AUserName, int AHotelNumber) {
    LoginLines(u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.* FROM Personel", u"LEFT OUTER JOIN");
    TStringListFX& where = GetWhereSQL();
    if (AHotelNumber >= 0) where.Add(u"AND Departments.HotelNumber = " + IntToStr(AHotelNumber));
    // Upper-cased as the server's UPPER does, letters beyond ASCII too, so that such a name is found.
    where.Add(u"AND UPPER(Personel.UserIDCode) = '" + SQLQuotedTextBody(AnsiUpperCase(AUserName)) + u"'");
}

void TPersonnelFX::SelectUserForLogin(int AUserIDNumber, int AHotelNumber) {
    SelectUserForLogin(AUserIDNumber, IntToStr(AHotelNumber));
}

void TPersonnelFX::SelectUserForLogin(int AUserIDNumber, const String& AHotelNumberCSV) {
    const String hotels = TIntegerListCL::CSV(AHotelNumberCSV, ClassName(), u"SelectUserForLogin");
    LoginLines(u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.*  FROM Personel", u"LEFT OUTER JOIN");
    TStringListFX& where = GetWhereSQL();
    if (!hotels.empty()) where.Add(u"AND Departments.HotelNumber IN (" + hotels + u")");
    where.Add(u"AND Personel.UserIDNumber = " + IntToStr(AUserIDNumber));
}

void TPersonnelFX::SelectUserForLogin() {
    LoginLines(u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.* FROM Personel", u"LEFT OUTER JOIN");
}

// ---- conditions added to the present shape ---------------------------------------------------------

void TPersonnelFX::ExcludeAutoDayNight() { GetWhereSQL().Add(u"AND Personel.UserTypeNumber NOT IN (3,4)"); }

void TPersonnelFX::SelectTreaters() { GetWhereSQL().Add(u"AND Personel.FK_HallNumber IS NOT NULL"); }

void TPersonnelFX::SelectOnlyActive(bool AOrderBy) {
    TStringListFX& where = GetWhereSQL();
    where.Add(u"AND IsNull(Personel.ActivePerson,1) = 1");
    where.Add(u"AND IsNull(Personel.MarkAsDeleted,0) = 0");
    if (AOrderBy) SetOrderBySQL(u"ORDER BY Personel.FirstName, Personel.LastName");
}

void TPersonnelFX::SelectOnlyActiveForUserChange() {
    SelectOnlyActive(false);
    GetWhereSQL().Add(u"AND (personel.UsertypeNumber = 1 or Personel.UsertypeNumber = 2)");
}

void TPersonnelFX::SelectByPersonelTypeSet(TPersonelTypeSet APersonelTypeSet) {
    if (!APersonelTypeSet.Empty()) GetWhereSQL().Add(u"AND UserTypeNumber IN (" + TypeSetCSV(APersonelTypeSet) + u")");
}

// ---- the shared list and questions about users -----------------------------------------------------

TPersonnelFX* TPersonnelFX::Shared() {
    return static_cast<TPersonnelFX*>(SharedQuery::Get(GShared, StaticClass(), String(kClass) + u".Shared",
                                                       [](TComponent* AOwner, TXState* AState) -> std::unique_ptr<TExtQuery> {
                                                           return std::make_unique<TPersonnelFX>(AOwner, AState);
                                                       }));
}

int TPersonnelFX::UserIdNumberByType(TUserType AUserType) {
    const Variant v = Shared()->GetClient()->Lookup(Def().UserTypeNumber(), Variant(static_cast<int>(AUserType)), Def().UserIDNumber());
    return v.IsNull() || v.IsEmpty() ? -1 : v.AsInteger();
}

TMasterLoginState TPersonnelFX::MasterLoginCheck(const String& AUserName, const String& APassword) {
    if (!IsMasterUserName(AUserName)) return mlsNoMatch;
    return IsMasterPassword(APassword) ? mlsFullMatch : mlsUserNameMatch;
}

bool TPersonnelFX::IsMasterLogin(const String& AUserName, const String& APassword) {
    return MasterLoginCheck(AUserName, APassword) == mlsFullMatch;
}

namespace PersonnelFX {

void Initialization() { GShared.Reset(); }

void Finalization() { GShared.Reset(); }

}  // namespace PersonnelFX
