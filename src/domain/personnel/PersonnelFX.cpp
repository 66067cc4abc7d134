// The personnel functions (see PersonnelFX.h).
#include "domain/personnel/PersonnelFX.h"

#include "catalog/VelmoraFX.h"
#include "database/SQLTL.h"
#include "database/SharedQuery.h"
#include "domain/personnel/PersonelKL.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/IntegerListCL.h"
#include "platform/rtl/StartupCode.h"
#include "platform/text/AnsiText.h"

namespace {

// Builds the statements that read and change personnel rows: selections for the login, lists, a
// search and short questions about users. The Select methods mostly lay down text, replacing the
// SELECT lines and often the WHERE lines and the order, and the query is opened later. Methods
// that merely add conditions, such as SelectTreaters, must therefore follow the one that sets the
// shape. Lists of numbers passed as text go through TIntegerListCL::CSV before they enter a
// statement, and search texts wait in FSearchParams until CreateSQL binds them. The questions use
// a query of their own or the shared list.
const char16_t* const kClass = u"TPersonnelFX";

// The last shared instance handed out; it belongs to the object pool.
SharedQuery::TSlot GShared;

// Both pointers are dereferenced here, so the catalog must exist before the first call.
const TPersonelDef& Def() { return *VelmoraDef->Personel(); }

// The ordinals of the set's members in ascending order, "," between them.
String TypeSetCSV(TPersonelTypeSet ASet) {
    std::vector<int> ordinals;
    // Walking the ordinals rather than the set fixes the order: a set of utSystem and utOrdinary
    // gives "1,2". A type added behind utChannelBooking needs this upper bound moved with it.
    for (int t = utNotDefined; t <= utChannelBooking; ++t)
        if (ASet.Contains(static_cast<TUserType>(t))) ordinals.push_back(t);
    return TIntegerListCL::Join(ordinals);
}

// A text as a quoted text of a statement, its quotes doubled.
String SQLText(const String& AText) { return u"'" + SQLQuotedTextBody(AText) + u"'"; }

// A question's statement: the comment naming the query's class and AMember, the lines, and the one
// integer parameter bound.
void PrepareQuestion(TExtSQLQuery& AQuery, const String& AMember, std::initializer_list<String> ALines,
                     const String& AParam, int AValue) {
    TStringList& sql = AQuery.GetSQL();
    sql.BeginUpdate();
    sql.Add(u"/*" + AQuery.ClassName() + u"." + AMember + u"*/");
    for (const String& line : ALines) sql.Add(line);
    sql.EndUpdate();
    // The parameter's name comes from one of the lines, so it can be bound only when the text is
    // complete.
    AQuery.ParamByName(AParam).SetAsInteger(AValue);
}

// The first row's "First Last" of a name query; empty without a row.
String FullNameOf(TExtSQLQuery& AQuery) {
    // The parameter must be bound before this call. The name queries carry no ORDER BY, so when
    // several rows match, the server decides whose name is returned. The blank is added in any
    // case: an empty first name with "Meier" gives " Meier".
    AQuery.Open();
    if (AQuery.Eof()) return String();
    return AQuery.FieldByName(Def().FirstName()).GetAsString() + u" " +
           AQuery.FieldByName(Def().LastName()).GetAsString();
}

}  // namespace

// Replaces the SELECT lines only. WHERE lines and order stay as they were, so a method that needs
// them fresh has to clear or set them itself.
void TPersonnelFX::SetSelectLines(std::initializer_list<String> ALines) {
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    for (const String& line : ALines) select.Add(line);
    select.EndUpdate();
}

// The base build runs first because it brings the parameters into being. A name that the present
// statement does not contain is passed over, so texts left from an earlier search do not disturb
// another shape.
void TPersonnelFX::CreateSQL() {
    TBasePersonelFX::CreateSQL();
    // The search texts are no attributes' values, so the build does not bind them; every build does here.
    for (const auto& [name, value] : FSearchParams)
        if (TParam* param = GetParams().FindParam(name)) param->SetAsString(value);
}

// ---- the login selections ---------------------------------------------------------------------------

void TPersonnelFX::ActiveUserLines() {
    // NULL is read as the favourable value: a user without an ActivePerson entry counts as active,
    // one without a deletion mark as not deleted. The last condition needs Departments in the
    // joins; under an outer join a user without a department has NULL there and still passes.
    TStringListFX& where = GetWhereSQL();
    where.Add(u"AND Isnull(Personel.ActivePerson,1) = 1");
    where.Add(u"AND IsNull(Personel.MarkAsDeleted,0) = 0");
    where.Add(u"AND IsNull(Departments.MarkAsDeleted,0) = 0");
}

// Common ground of the login selections: AHead is the SELECT up to the personnel table, AJoin the
// kind of join for both further tables. ON follows the hint directly, so the hint text has to
// bring its own blanks. The WHERE lines are cleared here, which is why callers add their
// conditions after this call.
void TPersonnelFX::LoginLines(const String& AHead, const String& AJoin) {
    const String hint = GetTableHintSQL();
    SetSelectLines(
        {AHead + hint,
         AJoin + u" PersonelDepartmentsXtab" + hint +
             u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
         AJoin + u" Departments" + hint + u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department"});
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    ActiveUserLines();
    where.EndUpdate();
}

// The inner joins leave out users without a department. Department columns are selected too and
// there is no DISTINCT, so a user with two departments gives two rows.
void TPersonnelFX::SelectPersonelForLogin(int AHotelNumber, TCentralOfficeType ACentralBookingType,
                                          TPersonelTypeSet APersonelTypeSet) {
    LoginLines(u"/*TPersonnelFX.SelectPersonelForLogin*/SELECT Personel.*, Departments.* FROM Personel", u"INNER JOIN");
    TStringListFX& where = GetWhereSQL();
    // Only this office type restricts the hotel. A department whose HotelNumber is NULL counts as
    // hotel 0 and is found with AHotelNumber 0.
    if (ACentralBookingType == cotMPMS)
        where.Add(u"AND IsNull(Departments.HotelNumber, 0) = " + IntToStr(AHotelNumber));
    // An empty set means no restriction by type; it must not reach the statement, as IN () is not
    // valid SQL.
    if (!APersonelTypeSet.Empty()) where.Add(u"AND UserTypeNumber IN (" + TypeSetCSV(APersonelTypeSet) + u")");
    SetOrderBySQL(u"ORDER BY Personel.UserIdCode");
}

// Finds a user by login name without regard to case, both sides being upper-cased. The name enters
// as a literal with its quotes doubled: o'neil becomes 'O''NEIL'.
void TPersonnelFX::SelectUserForLogin(const String& AUserName, int AHotelNumber) {
    LoginLines(u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.* FROM Personel",
               u"LEFT OUTER JOIN");
    TStringListFX& where = GetWhereSQL();
    // A negative number stands for any hotel, while 0 is compared like any other number. With the
    // condition in place a user without a department drops out despite the outer join, because
    // NULL equals nothing.
    if (AHotelNumber >= 0) where.Add(u"AND Departments.HotelNumber = " + IntToStr(AHotelNumber));
    // Upper-cased as the server's UPPER does, letters beyond ASCII too, so that such a name is found.
    where.Add(u"AND UPPER(Personel.UserIDCode) = '" + SQLQuotedTextBody(AnsiUpperCase(AUserName)) + u"'");
}

// Hands the number on as a list of one, so a negative hotel number is not singled out here as it
// is in the overload by user name.
void TPersonnelFX::SelectUserForLogin(int AUserIDNumber, int AHotelNumber) {
    SelectUserForLogin(AUserIDNumber, IntToStr(AHotelNumber));
}

void TPersonnelFX::SelectUserForLogin(int AUserIDNumber, const String& AHotelNumberCSV) {
    // The list is checked before any line of the query is changed. If the result is empty, the
    // hotel condition is left out and the user is found in every hotel.
    const String hotels = TIntegerListCL::CSV(AHotelNumberCSV, ClassName(), u"SelectUserForLogin");
    LoginLines(u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.*  FROM Personel",
               u"LEFT OUTER JOIN");
    TStringListFX& where = GetWhereSQL();
    if (!hotels.empty()) where.Add(u"AND Departments.HotelNumber IN (" + hotels + u")");
    where.Add(u"AND Personel.UserIDNumber = " + IntToStr(AUserIDNumber));
}

// Sets the joins and the active-user conditions alone. A restriction to a user or hotel has to be
// added afterwards, since LoginLines clears the WHERE lines.
void TPersonnelFX::SelectUserForLogin() {
    LoginLines(u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.* FROM Personel",
               u"LEFT OUTER JOIN");
}

// ---- conditions added to the present shape ---------------------------------------------------------

void TPersonnelFX::ExcludeAutoDayNight() { GetWhereSQL().Add(u"AND Personel.UserTypeNumber NOT IN (3,4)"); }

// The hall number is also the column by which GetPersonnelFullname finds a person.
void TPersonnelFX::SelectTreaters() { GetWhereSQL().Add(u"AND Personel.FK_HallNumber IS NOT NULL"); }

// Differs from ActiveUserLines in not testing Departments, so it also suits statements that do not
// join that table.
void TPersonnelFX::SelectOnlyActive(bool AOrderBy) {
    TStringListFX& where = GetWhereSQL();
    where.Add(u"AND IsNull(Personel.ActivePerson,1) = 1");
    where.Add(u"AND IsNull(Personel.MarkAsDeleted,0) = 0");
    // Without AOrderBy an order set earlier remains in force.
    if (AOrderBy) SetOrderBySQL(u"ORDER BY Personel.FirstName, Personel.LastName");
}

void TPersonnelFX::SelectOnlyActiveForUserChange() {
    SelectOnlyActive(false);
    // Types 1 and 2 are utOrdinary and utSystem. The parentheses are needed because AND binds
    // tighter than OR; without them every user of type 2 would pass, whatever the other conditions
    // say.
    GetWhereSQL().Add(u"AND (personel.UsertypeNumber = 1 or Personel.UsertypeNumber = 2)");
}

// An empty set adds nothing and so admits all types. The column stands without a table name, so no
// other joined table may have a column called UserTypeNumber.
void TPersonnelFX::SelectByPersonelTypeSet(TPersonelTypeSet APersonelTypeSet) {
    if (!APersonelTypeSet.Empty()) GetWhereSQL().Add(u"AND UserTypeNumber IN (" + TypeSetCSV(APersonelTypeSet) + u")");
}

// ---- lists ------------------------------------------------------------------------------------------

void TPersonnelFX::SelectPersonelByDepartment() {
    // The parameter :PK_Department takes the value of an attribute of that name, a copy of an integer
    // column of the table, which the build binds without writing a condition of its own.
    TTableDef* def = GetTableDef();
    // Has to happen before CreateSQL below, whose build takes the parameter's value from this
    // attribute.
    def->Add(*def->GetItem(Def().FK_HallNumber()), u"PK_Department");
    // DISTINCT over the personnel columns returns a user once even if the link table holds the
    // same pair several times.
    SetSelectLines(
        {u"/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel" + GetTableHintSQL(),
         u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = Personel.UserIdNumber",
         u"INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = :PK_Department AND "
         u"Departments.PK_Department = PersonelDepartmentsXTab.FK_Department"});
    SetOrderBySQL(u"ORDER BY Personel.UserIdCode");
    CreateSQL();
}

// Writes the number straight into the join, so neither the extra attribute nor the immediate build
// of the overload without arguments is needed. In an inner join the condition works as it would in
// WHERE, and the WHERE lines stay untouched.
void TPersonnelFX::SelectPersonelByDepartment(int ADepartmentNumber) {
    SetSelectLines(
        {u"/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel" + GetTableHintSQL(),
         u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = Personel.UserIdNumber",
         u"INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = " + IntToStr(ADepartmentNumber) +
             u" AND Departments.PK_Department = PersonelDepartmentsXTab.FK_Department"});
    SetOrderBySQL(u"ORDER BY Personel.UserIdCode");
}

void TPersonnelFX::SelectPersonelByDepartment(const String& ADepartmentListCSV, bool UpgradeOnly) {
    const String departments = TIntegerListCL::CSV(ADepartmentListCSV, ClassName(), u"SelectPersonelByDepartment");
    const String hint = GetTableHintSQL();
    // With UpgradeOnly the present SELECT lines are kept and merely extended. They must then
    // already join Departments under the alias d.
    if (!UpgradeOnly)
        SetSelectLines(
            {u"/*TPersonelFX.SelectPersonelByDepartment*/", u"SELECT DISTINCT Personel.* FROM Personel" + hint,
             u"  INNER JOIN PersonelDepartmentsXtab pd" + hint + u"ON pd.UserIDNumber = Personel.UserIDNumber",
             u"  INNER JOIN Departments d  WITH (NOLOCK) ON d.PK_Department = pd.FK_Department"});
    // This line continues the ON clause of the last join, so it has to come directly after it. An
    // empty list leaves the departments unrestricted.
    if (!departments.empty()) GetSelectSQL().Add(u"    AND d.PK_Department IN (" + departments + u")");
    SetOrderBySQL(u"ORDER BY Personel.UserIdCode");
}

void TPersonnelFX::SelectPersonelByHotel(int AHotelNumber) {
    // Adds the flag to the mode and keeps those already set.
    SetSelectMode(GetSelectMode() + TSelectModeSet{smCustom});
    const String hint = GetTableHintSQL();
    SetSelectLines(
        {u"/*TPersonelFX.SelectPersonelByHotel*/", u"SELECT DISTINCT Personel.* FROM Personel " + hint,
         u"  INNER JOIN PersonelDepartmentsXtab" + hint +
             u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
         u"  INNER JOIN Departments" + hint + u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department",
         u"  AND Departments.HotelNumber =" + IntToStr(AHotelNumber)});
    SetOrderBySQL(u"ORDER BY Personel.UserIdCode");
}

// The group condition is written in every case, so the list has to name at least one group. A user
// who belongs to several of the groups appears once, thanks to DISTINCT.
void TPersonnelFX::SelectPersonelByCategoryGroup(const String& ACategoryGroupCSV) {
    const String groups = TIntegerListCL::CSV(ACategoryGroupCSV, ClassName(), u"SelectPersonelByCategoryGroup");
    SetSelectLines(
        {u"/*TPersonnelFX.SelectPersonelByCategoryGroup*/SELECT DISTINCT Personel.* FROM Personel  WITH (NOLOCK)",
         u"INNER JOIN CategoryGroupPersonnelXTab cgp  WITH (NOLOCK) ON cgp.FK_UserIDNumber = Personel.UserIDNumber",
         u"  AND cgp.FK_CategoryGroupNumber IN (" + groups + u")"});
    SetOrderBySQL(u"ORDER BY Personel.UserIdCode");
}

// The condition on the user is part of the SELECT lines here, not of the WHERE list. The outer
// join keeps a user without a title; several titles give several rows.
void TPersonnelFX::SelectUserForLetter(int aLogin) {
    SetSelectLines({u"/*TPersonnelFX.SelectUserForLetter*/", u"SELECT Personel.*, Titles.* ",
                    u"FROM Personel WITH (NOLOCK) ",
                    u"  LEFT JOIN Titles WITH (NOLOCK) ON Titles.UserIdNumber = Personel.UserIdNumber ",
                    u"WHERE Personel.UserIdNumber = " + IntToStr(aLogin)});
}

void TPersonnelFX::SelectPersonelByPKDepartmentStr(const String& APKDepartmentStr, TPersonelTypeSet AUserTypeSet,
                                                   bool AOnlyActive) {
    const String departments = TIntegerListCL::CSV(APKDepartmentStr, ClassName(), u"SelectPersonelByPKDepartmentStr");
    const String hint = GetTableHintSQL();
    SetSelectLines(
        {u"/*TPersonelFX.SelectPersonelByPKDepartmentStr*/SELECT DISTINCT Personel.* FROM Personel" + hint,
         u"INNER JOIN PersonelDepartmentsXtab" + hint +
             u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
         u"INNER JOIN Departments" + hint + u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department"});
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    if (!departments.empty()) where.Add(u"AND Departments.PK_Department IN (" + departments + u")");
    // Looks at ActivePerson alone; the deletion marks that SelectOnlyActive tests as well play no
    // part here.
    if (AOnlyActive) where.Add(u"AND ISNULL(ActivePerson,1) = 1");
    // Adds to the same WHERE list, so it must come after the Clear above, which would otherwise
    // remove its line.
    SelectByPersonelTypeSet(AUserTypeSet);
    where.EndUpdate();
    SetOrderBySQL(u"ORDER BY Personel.UserIdCode");
}

// Finds the users of type utHotel in a hotel's departments; AUserIDNumber has no influence on the
// result. The commented-out condition ends with its line, so the join of Departments must remain a
// separate line or it would become part of the comment. A department without a hotel number counts
// as -1 and is found by passing -1.
void TPersonnelFX::SelectDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber) {
    const String hint = GetTableHintSQL();
    // The user condition stands behind a line comment, so that every user of the hotel's type counts.
    SetSelectLines(
        {u"/*TPersonnelFX.SelectDefaultUISettingUserId*/SELECT DISTINCT Personel.UserIdNumber FROM Personel" + hint,
         u"INNER JOIN PersonelDepartmentsXtab " + hint +
             u" ON PersonelDepartmentsXtab.UserIdNumber = Personel.UserIdNumber --AND Personel.UserIdNUmber = " +
             IntToStr(AUserIDNumber),
         u"INNER JOIN Departments " + hint +
             u" ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department AND IsNull(HotelNumber, -1) = " +
             IntToStr(AHotelNumber)});
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    where.Add(u"AND UserTypeNumber = " + IntToStr(utHotel));
    ActiveUserLines();
    where.EndUpdate();
}

// Searches the ordinary staff by the beginnings of first name, last name and login name, all given
// texts having to match. The three texts are taken by value because the loop alters them.
void TPersonnelFX::SelectForSearch(const String& AHotels, bool AShowInactive, String AFirstName, String ALastName,
                                   String AUserID, const String& VisibleFields) {
    (void)VisibleFields;
    const String hotels = TIntegerListCL::CSV(AHotels, ClassName(), u"SelectForSearch");
    // Ties a column to its parameter and its text. Text is a reference, so the loop works on the
    // method's own copies.
    struct TSearch {
        const String& Column;
        const char16_t* Param;
        String& Text;
    };
    const TSearch searches[] = {{Def().FirstName(), u"pFirstName", AFirstName},
                                {Def().LastName(), u"pLastName", ALastName},
                                {Def().UserIDCode(), u"pUserIDCode", AUserID}};
    // Drops the texts of an earlier search, which CreateSQL would otherwise bind again under the
    // same parameter names.
    FSearchParams.clear();
    std::vector<String> conditions;
    for (const TSearch& s : searches) {
        // Asterisks are dropped because the pattern gets its "%" below: "Mei*" and "Mei" both
        // become "Mei%". A lone "*" becomes empty and sets no condition. A "%" or "_" in the text
        // keeps its meaning for LIKE.
        std::erase(s.Text, u'*');
        if (s.Text.empty()) continue;
        conditions.push_back(u"AND " + s.Column + u" LIKE :" + s.Param);
        // The value is only noted here; the parameter exists after the build, and CreateSQL fills
        // it then.
        FSearchParams.emplace_back(s.Param, s.Text + u"%");
    }
    if (!hotels.empty()) {
        TStringListFX& select = GetSelectSQL();
        select.BeginUpdate();
        select.Clear();
        select.Add(u"/*" + ClassName() + u".SelectForSearch*/ SELECT DISTINCT Personel.* FROM dbo.Personel" +
                   GetTableHintSQL());
        select.Add(
            u"INNER JOIN dbo.PersonelDepartmentsXtab WITH (NOLOCK) ON Personel.UserIDNumber=PersonelDepartmentsXtab.UserIDNumber "
            u"AND UserTypeNumber=1");
        // The conditions extend the ON clause of the first join, so they have to stand before the
        // join of Departments.
        for (const String& line : conditions) select.Add(line);
        select.Add(u"INNER JOIN dbo.Departments WITH (NOLOCK) ON PK_Department=FK_Department AND HotelNumber IN (" +
                   hotels + u")");
        select.EndUpdate();
    } else {
        // Without hotels no join is needed and the conditions go into the WHERE list; the SELECT
        // lines stay as they are.
        TStringListFX& where = GetWhereSQL();
        where.BeginUpdate();
        where.Clear();
        for (const String& line : conditions) where.Add(line);
        where.Add(u"AND UserTypeNumber=1");
        where.EndUpdate();
    }
    // Comes after both branches, since the second one clears the WHERE list.
    if (!AShowInactive) SelectOnlyActive(false);
    // Called last, when the lines and the noted search texts are both complete.
    SQLChanged();
}

void TPersonnelFX::SelectForReportAutomationSetup(TPersonelTypeSet APersonelTypeSet) {
    // The names the two report-automation users are shown under.
    const String autoDayName = SQLText(THotelSetupTX::Setting(hsReportAutomationUserName2, 0));
    // The numbers run opposite to the types: setting 2 names the utAutoDay user, setting 1 the
    // utAutoNight user.
    const String autoNightName = SQLText(THotelSetupTX::Setting(hsReportAutomationUserName1, 0));
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"/*TPersonnelFX.SelectForReportAutomationSetup*/SELECT");
    // Each pass writes one computed column, giving the two automation users their configured name
    // in all three. For a user of another type all three show the UserIdCode.
    for (const char16_t* column : {u"'UserIdCode'", u"'FirstName'", u"'LastName'"}) {
        select.Add(String(column) + u" = CASE");
        select.Add(u"    WHEN UserTypeNumber = " + IntToStr(utAutoDay) + u" THEN " + autoDayName);
        select.Add(u"    WHEN UserTypeNumber = " + IntToStr(utAutoNight) + u" THEN " + autoNightName);
        select.Add(u"    ELSE UserIdCode");
        // The last pass closes the list with "*", so the table's own columns follow the computed
        // ones. 'LastName' must therefore stay the final entry of the loop.
        select.Add(String(column) == u"'LastName'" ? u"  END, *" : u"  END,");
    }
    select.Add(u"FROM Personel" + GetTableHintSQL());
    select.EndUpdate();
    // Removes earlier conditions, so the type condition is the only one; an empty set leaves none
    // at all.
    GetWhereSQL().Clear();
    SelectByPersonelTypeSet(APersonelTypeSet);
}

// ---- the shared list and questions about users -----------------------------------------------------

TPersonnelFX* TPersonnelFX::Shared() {
    // The lambda is the factory for a new instance. Callers must not free the result, as it is the
    // pool's.
    return static_cast<TPersonnelFX*>(
        SharedQuery::Get(GShared, StaticClass(), String(kClass) + u".Shared",
                         [](TComponent* AOwner, TXState* AState) -> std::unique_ptr<TExtQuery> {
                             return std::make_unique<TPersonnelFX>(AOwner, AState);
                         }));
}

// Searches the shared list instead of opening a query of its own. If several users have the type,
// the number of just one is returned.
int TPersonnelFX::UserIdNumberByType(TUserType AUserType) {
    const Variant v = Shared()->GetClient()->Lookup(Def().UserTypeNumber(), Variant(static_cast<int>(AUserType)),
                                                    Def().UserIDNumber());
    // Lookup yields Null when no row matches, which becomes -1.
    return v.IsNull() || v.IsEmpty() ? -1 : v.AsInteger();
}

// The reverse way, from user number to login name, through the same shared list; an unknown number
// gives an empty text.
String TPersonnelFX::UserIDCodeNumber(int UserIDNumber) {
    const Variant v = Shared()->GetClient()->Lookup(Def().UserIDNumber(), Variant(UserIDNumber), Def().UserIDCode());
    return v.IsNull() || v.IsEmpty() ? String() : VarToStr(v);
}

// Returns -1 if the hotel has no such user. With several, the server decides which comes first, as
// the statement sets no order.
int TPersonnelFX::GetDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber) {
    TPersonnelFX q(nullptr);
    q.SelectDefaultUISettingUserId(AUserIDNumber, AHotelNumber);
    q.Open();
    return q.Eof() ? -1 : q.Fields(0).GetAsInteger();
}

int TPersonnelFX::GetLastWareGroupUsed(int AUserIDNumber) {
    TPersonnelFX q(nullptr, TXState::GetDefaultState());
    // The value set on Properties serves as the condition, so no Select method is needed.
    q.Properties->SetUserIDNumber(AUserIDNumber);
    q.Open();
    return q.Eof() ? -1 : q.FieldByName(Def().LastWareGroupNumber()).GetAsInteger();
}

// Passes the setter of its column to SetUserColumn, which does the writing, as SetLanguageID does
// too.
void TPersonnelFX::SetLastWareGroupUsed(TXState* AState, int AUserIDNumber, int AWareGroupNumber) {
    SetUserColumn(AState, AUserIDNumber, &TPersonelAccess::SetLastWareGroupNumber, AWareGroupNumber);
}

void TPersonnelFX::SetLanguageID(TXState* AState, int AUserIDNumber, int ALanguageID) {
    SetUserColumn(AState, AUserIDNumber, &TPersonelAccess::SetLanguageIDPrefered, ALanguageID);
}

// Changes one column of one user. The user number is set before Edit because it picks the row, the
// new value after it because it is the change to be written.
void TPersonnelFX::SetUserColumn(TXState* AState, int AUserIDNumber, void (TPersonelAccess::*ASetter)(int),
                                 int AValue) {
    TPersonnelFX q(nullptr, AState);
    q.Properties->SetUserIDNumber(AUserIDNumber);
    q.Edit();
    (q.Properties.get()->*ASetter)(AValue);
    q.ExecSQL(false, true);
}

bool TPersonnelFX::ExistsUserIDNumber(int AUserIDNumber) {
    TExtSQLQuery q(nullptr);
    PrepareQuestion(q, u"ExistsUserIDCode",
                    {u"SELECT COUNT(*) FROM Personel WITH (NOLOCK)", u"WHERE UserIDNumber = :pUserIDNumber"},
                    u"pUserIDNumber", AUserIDNumber);
    q.Open();
    // COUNT(*) returns exactly one row even when nothing matches, so no test for Eof is needed.
    return q.Fields(0).GetAsInteger() > 0;
}

// Finds the person by the assigned hall, not by user number; the result is empty if nobody has
// that hall.
String TPersonnelFX::GetPersonnelFullname(int AHallID) {
    TExtSQLQuery q(nullptr);
    PrepareQuestion(
        q, u"GetPersonnelFullname",
        {u"SELECT FirstName, LastName FROM PERSONEL WITH (NOLOCK)", u"WHERE FK_HallNumber = :pFK_HallNumber"},
        u"pFK_HallNumber", AHallID);
    return FullNameOf(q);
}

// Goes from the room type to its rooms and from these to the persons who have such a room as their
// hall. Several rooms may share a type, and the first row then supplies the name.
String TPersonnelFX::GetPersonnelFullnameFromConferenceTypeNumber(int AConferenceTypeNumber) {
    TExtSQLQuery q(nullptr);
    PrepareQuestion(
        q, u"GetPersonnelFullnameFromConferenceTypeNumber",
        {u"SELECT FirstName, LastName FROM Personel WITH (NOLOCK)",
         u"INNER JOIN CONFERENCEROOMS WITH (NOLOCK) ON CONFERENCEROOMS.ConferenceRoomNumber = PERSONEL.FK_HallNumber",
         u"WHERE CONFERENCEROOMS.ConferenceRoomTypeNumber = :pConferenceRoomTypeNumber"},
        u"pConferenceRoomTypeNumber", AConferenceTypeNumber);
    return FullNameOf(q);
}

// The password is checked only once the user name fits, so other logins are spared the slow hash.
// mlsUserNameMatch tells the caller that the name was right and the password was not.
TMasterLoginState TPersonnelFX::MasterLoginCheck(const String& AUserName, const String& APassword) {
    if (!IsMasterUserName(AUserName)) return mlsNoMatch;
    return IsMasterPassword(APassword) ? mlsFullMatch : mlsUserNameMatch;
}

// Reduces the three outcomes to yes or no; a matching user name alone counts as no.
bool TPersonnelFX::IsMasterLogin(const String& AUserName, const String& APassword) {
    return MasterLoginCheck(AUserName, APassword) == mlsFullMatch;
}

namespace PersonnelFX {

// Begins with an empty slot, so the first call of Shared has to obtain an instance.
VELMORA_STARTUP_CODE void Initialization() { GShared.Reset(); }

// Lets go of the reference, so that none is kept here beyond the end of the unit.
void Finalization() { GShared.Reset(); }

}  // namespace PersonnelFX
