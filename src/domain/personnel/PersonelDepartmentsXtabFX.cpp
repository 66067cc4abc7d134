// The departments and hotels a user may work in, read through the user's department links (see
// PersonelDepartmentsXtabFX.h).
#include "domain/personnel/PersonelDepartmentsXtabFX.h"

#include "catalog/VelmoraFX.h"

// Answers by query which departments and hotels a user is linked to. The static functions need no
// object from the caller: each creates a local query object, gives it conditions or its own SELECT
// text, opens it and reads the result, so the calls share no query state. The yes or no questions
// only look whether there is a first row.
TPersonelDepartmentsXtabFX::TPersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState)
    : TBasePersonelDepartmentsXtabFX(AOwner, AState, StaticClass()) {}

bool TPersonelDepartmentsXtabFX::GetDepartmentNumbers(int AUserIDNumber, String& DepartmentNumbers) {
    DepartmentNumbers.clear();
    const auto& d = *VelmoraDef->Departments();
    const auto& x = *VelmoraDef->PersonelDepartmentsXtab();
    const auto& p = *VelmoraDef->Personel();
    TPersonelDepartmentsXtabFX q(nullptr);
    TStringListFX& select = q.GetSelectSQL();
    select.Add(u"SELECT D." + d.DepartmentNumber() + u" FROM " + d.GetTableName() + u" D  WITH (NOLOCK)");
    select.Add(u"INNER JOIN " + x.GetTableName() + u" PDX ON PDX." + x.FK_Department() + u" = D." + d.PK_Department());
    select.Add(u"INNER JOIN " + p.GetTableName() + u" P ON P." + p.UserIDNumber() + u" = PDX." + x.UserIDNumber());
    q.GetWhereSQL().Add(u"AND P." + p.UserIDNumber() + u" = " + IntToStr(AUserIDNumber));
    // A department whose delete mark is null counts as active, just like one marked 0.
    q.GetWhereSQL().Add(u"AND IsNull(D." + d.MarkAsDeleted() + u", 0) = 0");
    q.Open();
    bool any = false;
    while (!q.Eof()) {
        DepartmentNumbers += q.Fields(0).GetAsString();
        any = true;
        q.Next();
    }
    return any;
}

bool TPersonelDepartmentsXtabFX::Exists(TSQLConnection* ASQLConnection, int AUserIDNumber, int APK_Department) {
    TPersonelDepartmentsXtabFX q(nullptr);
    if (ASQLConnection != nullptr) q.SetSQLConnection(ASQLConnection);
    q.Properties->SetUserIDNumber(AUserIDNumber);
    // With 0 or less the department condition is left out, and the answer tells whether the user
    // has a link to any department at all.
    if (APK_Department > 0) q.Properties->SetFK_Department(APK_Department);
    q.Open();
    return !q.Eof();
}

bool TPersonelDepartmentsXtabFX::DepartmentBelongsToUser(int APK_DepartmentNumber, int APK_UserIDNumber) {
    TPersonelDepartmentsXtabFX q(nullptr);
    q.Properties->SetUserIDNumber(APK_UserIDNumber);
    // Set in every case, unlike in Exists, so a number of 0 does not widen the question to all
    // departments.
    q.Properties->SetFK_Department(APK_DepartmentNumber);
    q.Open();
    return !q.Eof();
}

String TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(int AUserIDNumber, bool IsSorvantaMaster) {
    TPersonelDepartmentsXtabFX q(nullptr);
    TStringListFX& select = q.GetSelectSQL();
    select.Add(u"/*" + q.StatementClassName() +
               u".GetHotelNumbersFromUserIDNumber*/DECLARE @UserIdNumber INT SET @UserIdNumber = :UserIDNumber");
    // A user number of 0 switches the user condition off. DISTINCT is needed because several
    // departments in one hotel would otherwise yield that hotel several times.
    select.Add(
        u"SELECT DISTINCT C.HotelNumber FROM Personel P WITH (NOLOCK) INNER JOIN PersonelDepartmentsXTab PDX WITH "
        u"(NOLOCK) ON PDX.UserIDNumber = P.UserIDNumber AND (@UserIdNumber = 0 OR P.UserIdNumber = "
        u"@UserIdNumber)INNER JOIN Departments D WITH (NOLOCK) ON D.PK_Department = PDX.FK_Department INNER JOIN "
        u"Customer C WITH (NOLOCK) ON C.CustomerTypeNumber = 7 AND  C.HotelNumber = D.HotelNumber");
    // Builds the statement first, so that the parameter exists when ParamByName asks for it.
    q.CreateSQL();
    q.ParamByName(u"UserIDNumber").SetAsInteger(IsSorvantaMaster ? 0 : AUserIDNumber);
    String result;
    try {
        TBasicClient* client = q.GetClient();
        client->Open();
        client->First();
        while (!client->Eof()) {
            result += client->FieldByName(u"HotelNumber").GetAsString() + u",";
            client->Next();
        }
    } catch (...) {
        if (!result.empty()) result.pop_back();
        throw;
    }
    // Every number was added with a comma after it, so the last comma goes. The check is needed
    // because pop_back on an empty string is undefined.
    if (!result.empty()) result.pop_back();
    return result;
}
