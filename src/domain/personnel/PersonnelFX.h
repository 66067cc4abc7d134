// The function class of table Personel: the shapes of the personnel query for the suite's screens and
// look-ups (login lists, lists by department, hotel or category group, the search, the report
// automation's setup, letters), the shared list of every user, the small questions about users and
// the master-login decision.
//
// A selection only shapes the query (select lines, condition lines, order); the caller opens it.
// Every list of keys a caller passes as text is read as whole numbers first and written back from
// them, so nothing else reaches a statement; a list holding anything else is refused before the
// query is touched. Typed search texts travel as statement parameters only.
#pragma once

#include "domain/personnel/PersonelTL.h"
#include "domain/tables/BasePersonelFX.h"
#include "foundation/SystemTL.h"

#include <utility>
#include <vector>

class TPersonnelFX : public TBasePersonelFX {
    VELMORA_CLASS(TPersonnelFX, TBasePersonelFX)
public:
    explicit TPersonnelFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBasePersonelFX(AOwner, AState, StaticClass()) {}

    // ---- the login selections ----
    // The active users with their departments (inner joins), of the types in APersonelTypeSet (all
    // types for the empty set); in a multi-property installation only the departments of the hotel.
    void SelectPersonelForLogin(int AHotelNumber, TCentralOfficeType ACentralBookingType,
                                TPersonelTypeSet APersonelTypeSet);
    // The active user of the login name (letter case ignored), with his departments of the hotel
    // (every hotel for a number below 0). The name stands in the statement as a quoted text.
    void SelectUserForLogin(const String& AUserName, int AHotelNumber);
    void SelectUserForLogin(int AUserIDNumber, int AHotelNumber);
    // The hotel list must hold whole numbers only (EVelmoraException otherwise, nothing changed).
    void SelectUserForLogin(int AUserIDNumber, const String& AHotelNumberCSV);
    // Every active user with his departments (outer joins).
    void SelectUserForLogin();

    // ---- conditions added to the present shape ----
    void ExcludeAutoDayNight();
    void SelectTreaters();
    void SelectOnlyActive(bool AOrderBy);
    void SelectOnlyActiveForUserChange();
    void SelectByPersonelTypeSet(TPersonelTypeSet APersonelTypeSet);

    // ---- lists ----
    // The users of the department of the parameter :PK_Department (a value the caller sets on the
    // attribute PK_Department); the statement is built at once.
    void SelectPersonelByDepartment();
    void SelectPersonelByDepartment(int ADepartmentNumber);
    // The users of the listed department keys (all departments for the empty list). With
    // UpgradeOnly the present select lines stay and only the key condition is appended. The list
    // must hold whole numbers only (EVelmoraException otherwise, nothing changed).
    void SelectPersonelByDepartment(const String& ADepartmentListCSV, bool UpgradeOnly);
    void SelectPersonelByHotel(int AHotelNumber);
    // Whole numbers only, as above.
    void SelectPersonelByCategoryGroup(const String& ACategoryGroupCSV);
    void SelectUserForLetter(int aLogin);
    // The users of the listed department keys and user types; whole numbers only, as above.
    void SelectPersonelByPKDepartmentStr(const String& APKDepartmentStr, TPersonelTypeSet AUserTypeSet,
                                         bool AOnlyActive);
    // The hotel's user of type utHotel, whose interface settings are the hotel's default.
    void SelectDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber);
    // The ordinary users whose first name, last name and login code begin with the typed texts ("*"
    // removed; an empty text does not restrict), of the listed hotels (whole numbers only, as above;
    // every hotel for the empty list); only active ones unless AShowInactive. VisibleFields is not
    // used. The texts are bound to the parameters pFirstName, pLastName and pUserIDCode and keep
    // their values whenever the statement is built again.
    void SelectForSearch(const String& AHotels, bool AShowInactive, String AFirstName, String ALastName, String AUserID,
                         const String& VisibleFields);
    // Every user of the types, the report automation's two users shown under the names of their
    // settings (in login code, first and last name); the real columns follow.
    void SelectForReportAutomationSetup(TPersonelTypeSet APersonelTypeSet);

    // Builds the statement and binds the search texts of SelectForSearch to it.
    void CreateSQL() override;

    // ---- the shared list and questions about users ----
    // Every user, on the default session: the instance the module handed out last while it is on that
    // session, else the one the component pool holds as "TPersonnelFX.Shared" for it, else a new one
    // owned by the object pool and put into the component pool. Opened; callers do not free it.
    static TPersonnelFX* Shared();
    // The number of the (first) user of the type in the shared list; -1 when no user has it.
    static int UserIdNumberByType(TUserType AUserType);
    // The login code of the user in the shared list; empty when there is no such user.
    static String UserIDCodeNumber(int UserIDNumber);
    // The hotel's default interface-settings user; -1 when it has none.
    static int GetDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber);
    // The user's last ware group; -1 for an unknown user.
    static int GetLastWareGroupUsed(int AUserIDNumber);
    static void SetLastWareGroupUsed(TXState* AState, int AUserIDNumber, int AWareGroupNumber);
    static void SetLanguageID(TXState* AState, int AUserIDNumber, int ALanguageID);
    static bool ExistsUserIDNumber(int AUserIDNumber);
    // "First Last" of the user responsible for the hall, or of the first user responsible for a hall
    // of the conference type; empty when there is none.
    static String GetPersonnelFullname(int AHallID);
    static String GetPersonnelFullnameFromConferenceTypeNumber(int AConferenceTypeNumber);

    // How far AUserName and APassword match the installation's master credential (letter case
    // ignored): both, the name only, or not at all (a matching password under another name is no
    // match). An unset credential matches nothing. Neither value is written anywhere.
    static TMasterLoginState MasterLoginCheck(const String& AUserName, const String& APassword);
    static bool IsMasterLogin(const String& AUserName, const String& APassword);

private:
    // The first three lines of the login selections (select lines replaced, where lines cleared).
    void LoginLines(const String& AHead, const String& AJoin);
    void ActiveUserLines();
    // A closed query on AState keyed by the user, the column set through ASetter, the update run.
    static void SetUserColumn(TXState* AState, int AUserIDNumber, void (TPersonelAccess::*ASetter)(int), int AValue);
    // Replaces the select lines.
    void SetSelectLines(std::initializer_list<String> ALines);

    // The search texts with their parameter names, bound after every build.
    std::vector<std::pair<String, String>> FSearchParams;
};

namespace PersonnelFX {
// Clears the module's last shared instance (it belongs to the object pool).
void Initialization();
// Forgets the last shared instance; the object pool frees it.
void Finalization();
}  // namespace PersonnelFX
