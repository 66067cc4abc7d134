// The personnel functions on the embedded hotel database: the statements each selection builds, the
// login lists and the other lists run on users with departments in two hotels, the key lists refused
// unless they are whole numbers, a login name or typed search text with a quote that stays a text,
// the shared list reused on its session and made anew on another, the report automation's users under
// the names of their settings, and the small questions about users.
#include "database/PoolableComponent.h"
#include "domain/personnel/PersonnelFX.h"
#include "domain/settings/SettingsFixture.h"
#include "foundation/Poolable.h"
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Lines as a statement text: CR LF after each.
String Lines(std::initializer_list<String> L) {
    String text;
    for (const String& line : L) text += line + u"\r\n";
    return text;
}

// The blanks on both sides belong to the text. The statements are compared character by character,
// so a doubled or trailing blank in an expected line is intended.
const String H = u" WITH (NOLOCK) ";

// Runs each test with the personnel unit freshly started, and offers helpers that fill the tables
// and read a query's statement or its users.
class PersonnelFXTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The base set-up may skip the test; the unit is then left alone, and TearDown has to make
        // the same distinction.
        if (IsSkipped()) return;
        // Stopping before starting drops what an earlier test left in the unit.
        PersonnelFX::Finalization();
        PersonnelFX::Initialization();
    }
    void TearDown() override {
        // A skipped test did not restart the unit, so only the base has something to undo.
        if (IsSkipped()) return SettingsTest::TearDown();
        PersonnelFX::Finalization();
        PersonnelFX::Initialization();
        SettingsTest::TearDown();
    }

    // Filled by position, so the order of the fields matters: {4, u"OLD", utOrdinary, 0} sets
    // Active to 0. The defaults describe an ordinary, active user who is not deleted.
    struct TUser {
        int Number;
        String Code;
        int Type = utOrdinary;
        int Active = 1;  // -1 stores NULL
        int Deleted = 0;
        String First = u"F";
        String Last = u"L";
    };
    void AddUser(const TUser& U) {
        // The values go in as parameters, so a code such as O'NEIL needs no doubled quote here.
        Exec(u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, PASSWD, PasswordExpireAfter, "
             u"UserTypeNumber, ActivePerson, MarkAsDeleted, DateOfPassword) VALUES (?, ?, ?, ?, 'x', 0, ?, ?, ?, "
             u"'2026-01-01 00:00:00.000')",
             {Variant(U.Number), Variant(U.Code), Variant(U.First), Variant(U.Last), Variant(U.Type),
              U.Active < 0 ? Null() : Variant(U.Active), Variant(U.Deleted)});
    }
    int AddDepartment(const String& Number, int HotelNumber, bool Deleted = false) {
        Exec(u"INSERT INTO Departments (DepartmentNumber, HotelNumber, Name, MarkAsDeleted) VALUES (?, ?, 'Dep', ?)",
             {Variant(Number), Variant(HotelNumber), Variant(Deleted ? 1 : 0)});
        // Reads back the key of the row just inserted. This relies on a new department getting the
        // highest key.
        return One(u"SELECT MAX(PK_Department) FROM Departments").AsInteger();
    }
    // Hotels are reached through this link alone: a user belongs to a hotel by being linked to one
    // of its departments.
    void Link(int UserIDNumber, int PK_Department) {
        Exec(u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES (?, ?)",
             {Variant(UserIDNumber), Variant(PK_Department)});
    }

    // Hotel 1 with departments A and B (B deleted), hotel 2 with department C. Users:
    // 1 ANNA (ordinary, A and C), 2 BO (system, A), 3 NIGHT (report automation, C), 4 OLD (inactive, A),
    // 5 GONE (deleted, A), 6 O'NEIL (ordinary, C), 7 LOST (ordinary, only the deleted B), 8 NULLA
    // (ordinary, active unknown, A).
    void AddStaff() {
        // The departments come first because the links below need their keys.
        A = AddDepartment(u"A", 1);
        B = AddDepartment(u"B", 1, true);
        C = AddDepartment(u"C", 2);
        AddUser({1, u"ANNA", utOrdinary, 1, 0, u"Anna", u"Berg"});
        AddUser({2, u"BO", utSystem});
        AddUser({3, u"NIGHT", utAutoNight});
        AddUser({4, u"OLD", utOrdinary, 0});
        AddUser({5, u"GONE", utOrdinary, 1, 1});
        AddUser({6, u"O'NEIL", utOrdinary, 1, 0, u"Ab'x", u"Neil"});
        AddUser({7, u"LOST"});
        AddUser({8, u"NULLA", utOrdinary, -1});
        // User 1 is linked twice, once in each hotel, so a join without DISTINCT returns two rows
        // for her.
        for (auto [user, dep] : {std::pair{1, A}, {1, C}, {2, A}, {3, C}, {4, A}, {5, A}, {6, C}, {7, B}, {8, A}})
            Link(user, dep);
    }

    // The statement the query would send now.
    static String Built(TPersonnelFX& Q) {
        // The change is announced before the build, so the text follows the present selections
        // even when the same query was built before, as in the test of refused key lists.
        Q.SQLChanged();
        Q.CreateSQL();
        return Q.GetSQL().GetText();
    }
    // The distinct user numbers of the query's rows, opened through its client data set.
    static std::set<int> Users(TPersonnelFX& Q) {
        // A set drops repeated rows and their order: ANNA with two departments counts once. The
        // sorting of the lists is therefore checked on the statements, not here.
        std::set<int> users;
        TBasicClient* rows = Q.GetClient();
        rows->Open();
        // Starts from the first row, since the data set may have been read before.
        for (rows->First(); !rows->Eof(); rows->Next()) users.insert(rows->FieldByName(u"UserIDNumber").GetAsInteger());
        return users;
    }
    // Frees the shared list, which takes it out of the component pool too.
    static void FreeShared() { delete TPersonnelFX::Shared(); }

    // The department keys, 0 until AddStaff has run.
    int A = 0, B = 0, C = 0;
};

// The login selections' head lines, by the join they use and the blanks before FROM.
String LoginHead(const String& AMethod, const String& AJoin, const String& ABeforeFrom = u" ") {
    return Lines(
        {u"/*TPersonnelFX." + AMethod + u"*/SELECT Personel.*, Departments.*" + ABeforeFrom + u"FROM Personel" + H,
         AJoin + u" PersonelDepartmentsXtab" + H + u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
         AJoin + u" Departments" + H + u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department",
         u"WHERE Isnull(Personel.ActivePerson,1) = 1", u"AND IsNull(Personel.MarkAsDeleted,0) = 0",
         u"AND IsNull(Departments.MarkAsDeleted,0) = 0"});
}

// Each case runs its selection on a query of its own and compares the whole statement, so a
// changed blank, line break or order of conditions fails as well.
TEST_F(PersonnelFXTest, SelectionsBuildTheirStatements) {
    const String login = LoginHead(u"SelectPersonelForLogin", u"INNER JOIN");
    const String user = LoginHead(u"SelectUserForLogin", u"LEFT OUTER JOIN");
    // Differs from the text above in one blank before FROM. Searches by name use the other one,
    // searches by number this one.
    const String userById = LoginHead(u"SelectUserForLogin", u"LEFT OUTER JOIN", u"  ");
    // The statement that conditions are added to when no selection has supplied its own. The first
    // condition then gets WHERE and the following ones AND.
    const String table = u"/*TPersonnelFX.CreateSQL*/ SELECT * FROM dbo.Personel" + H + u"\r\n";
    // Here the department condition continues the last join, so it begins with AND although there
    // is no WHERE.
    const String byDepartment =
        Lines({u"/*TPersonelFX.SelectPersonelByDepartment*/", u"SELECT DISTINCT Personel.* FROM Personel" + H,
               u"  INNER JOIN PersonelDepartmentsXtab pd" + H + u"ON pd.UserIDNumber = Personel.UserIDNumber",
               u"  INNER JOIN Departments d  WITH (NOLOCK) ON d.PK_Department = pd.FK_Department"});
    // Unlike the selection by department, this one puts its keys into a WHERE line, and its
    // further conditions follow with AND.
    const String byKeys = Lines(
        {u"/*TPersonelFX.SelectPersonelByPKDepartmentStr*/SELECT DISTINCT Personel.* FROM Personel" + H,
         u"INNER JOIN PersonelDepartmentsXtab" + H + u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
         u"INNER JOIN Departments" + H + u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department"});
    // Head of the search when hotels are given: the user type is then part of the join, and the
    // name conditions follow there. Without hotels the search works on the plain table and has no
    // join at all. The sixth argument, "Ignored" in the case below, leaves no trace in the
    // statement.
    const String search = Lines(
        {u"/*TPersonnelFX.SelectForSearch*/ SELECT DISTINCT Personel.* FROM dbo.Personel" + H,
         u"INNER JOIN dbo.PersonelDepartmentsXtab WITH (NOLOCK) ON Personel.UserIDNumber=PersonelDepartmentsXtab.UserIDNumber "
         u"AND UserTypeNumber=1"});
    String automation = u"/*TPersonnelFX.SelectForReportAutomationSetup*/SELECT\r\n";
    // Each of the three columns is replaced by the same CASE. The last one closes with "END, *" to
    // bring in the table's own columns, the others with a comma.
    for (const char16_t* column : {u"'UserIdCode'", u"'FirstName'", u"'LastName'"})
        automation += Lines({String(column) + u" = CASE", u"    WHEN UserTypeNumber = 3 THEN 'Day''s robot'",
                             u"    WHEN UserTypeNumber = 4 THEN 'Night'", u"    ELSE UserIdCode",
                             String(column) == u"'LastName'" ? u"  END, *" : u"  END,"});
    automation += Lines({u"FROM Personel" + H, u"WHERE UserTypeNumber IN (3,4)"});
    // The numbers cross: setting 1 names the users of type 4 and setting 2 those of type 3. The
    // quote in the second name has to come out doubled in the statement. Both must be stored
    // before the automation case builds its text.
    Store(u"ReportAutomationUserName1", u"Night");
    Store(u"ReportAutomationUserName2", u"Day's robot");
    struct Case {
        const char* Name;
        std::function<void(TPersonnelFX&)> Select;
        String Expected;
    };
    const Case cases[] = {
        {"login list of a multi-property hotel, report automation users",
         [](TPersonnelFX& q) {
             // Hotel 5 becomes a condition because of cotMPMS; with cotNone the next case passes
             // the same 5 and gets none. The types are given as 4, 3 and come out as 3, 4, since a
             // set keeps no order.
             q.SelectPersonelForLogin(5, cotMPMS, {utAutoNight, utAutoDay});
         },
         login + Lines({u"AND IsNull(Departments.HotelNumber, 0) = 5", u"AND UserTypeNumber IN (3,4)",
                        u"ORDER BY Personel.UserIdCode"})},
        {"login list of a single hotel: no hotel condition; the empty type set none either",
         [](TPersonnelFX& q) { q.SelectPersonelForLogin(5, cotNone, {}); },
         login + Lines({u"ORDER BY Personel.UserIdCode"})},
        {"login list of every user", [](TPersonnelFX& q) { q.SelectUserForLogin(); }, user},
        {"user by name in a hotel, upper-cased, quote doubled",
         [](TPersonnelFX& q) { q.SelectUserForLogin(u"o'neil", 0); },
         user + Lines({u"AND Departments.HotelNumber = 0", u"AND UPPER(Personel.UserIDCode) = 'O''NEIL'"})},
        {"user by name in every hotel, letters beyond ASCII upper-cased",
         [](TPersonnelFX& q) { q.SelectUserForLogin(u"åse", -1); },
         user + Lines({u"AND UPPER(Personel.UserIDCode) = 'ÅSE'"})},
        {"user by number in a hotel", [](TPersonnelFX& q) { q.SelectUserForLogin(7, 2); },
         userById + Lines({u"AND Departments.HotelNumber IN (2)", u"AND Personel.UserIDNumber = 7"})},
        {"user by number in listed hotels, the list rebuilt",
         [](TPersonnelFX& q) { q.SelectUserForLogin(7, u" 1, 2,"); },
         userById + Lines({u"AND Departments.HotelNumber IN (1,2)", u"AND Personel.UserIDNumber = 7"})},
        {"user by number in every hotel", [](TPersonnelFX& q) { q.SelectUserForLogin(7, u""); },
         userById + Lines({u"AND Personel.UserIDNumber = 7"})},
        {"added conditions",
         [](TPersonnelFX& q) {
             // The calls add up instead of replacing each other: the first condition gets WHERE,
             // the second AND, and the empty set at the end neither adds a condition nor removes
             // the one before.
             q.ExcludeAutoDayNight();
             q.SelectByPersonelTypeSet({utOrdinary});
             q.SelectByPersonelTypeSet({});
         },
         table + Lines({u"WHERE Personel.UserTypeNumber NOT IN (3,4)", u"AND UserTypeNumber IN (1)"})},
        {"only active, in name order", [](TPersonnelFX& q) { q.SelectOnlyActive(true); },
         table + Lines({u"WHERE IsNull(Personel.ActivePerson,1) = 1", u"AND IsNull(Personel.MarkAsDeleted,0) = 0",
                        u"ORDER BY Personel.FirstName, Personel.LastName"})},
        {"only active for a user change", [](TPersonnelFX& q) { q.SelectOnlyActiveForUserChange(); },
         table + Lines({u"WHERE IsNull(Personel.ActivePerson,1) = 1", u"AND IsNull(Personel.MarkAsDeleted,0) = 0",
                        u"AND (personel.UsertypeNumber = 1 or Personel.UsertypeNumber = 2)"})},
        {"treaters", [](TPersonnelFX& q) { q.SelectTreaters(); },
         table + Lines({u"WHERE Personel.FK_HallNumber IS NOT NULL"})},
        {"by the department of a number", [](TPersonnelFX& q) { q.SelectPersonelByDepartment(12); },
         Lines(
             {u"/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel" + H,
              u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = Personel.UserIdNumber",
              u"INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = 12 AND Departments.PK_Department = "
              u"PersonelDepartmentsXTab.FK_Department",
              u"ORDER BY Personel.UserIdCode"})},
        {"by the department of the parameter", [](TPersonnelFX& q) { q.SelectPersonelByDepartment(); },
         Lines(
             {u"/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel" + H,
              u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = Personel.UserIdNumber",
              u"INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = :PK_Department AND Departments.PK_Department = "
              u"PersonelDepartmentsXTab.FK_Department",
              u"ORDER BY Personel.UserIdCode"})},
        {"by listed departments", [](TPersonnelFX& q) { q.SelectPersonelByDepartment(u"3 ,4", false); },
         byDepartment + Lines({u"    AND d.PK_Department IN (3,4)", u"ORDER BY Personel.UserIdCode"})},
        {"by every department", [](TPersonnelFX& q) { q.SelectPersonelByDepartment(u"", false); },
         byDepartment + Lines({u"ORDER BY Personel.UserIdCode"})},
        {"a department list appended to the present lines",
         [](TPersonnelFX& q) {
             // The first call starts a new statement, the second with true adds to it. Both
             // conditions stay, and ORDER BY still comes once, at the end.
             q.SelectPersonelByDepartment(u"3", false);
             q.SelectPersonelByDepartment(u"5", true);
         },
         byDepartment + Lines({u"    AND d.PK_Department IN (3)", u"    AND d.PK_Department IN (5)",
                               u"ORDER BY Personel.UserIdCode"})},
        {"by hotel, no blank after the equals sign", [](TPersonnelFX& q) { q.SelectPersonelByHotel(2); },
         Lines(
             {u"/*TPersonelFX.SelectPersonelByHotel*/", u"SELECT DISTINCT Personel.* FROM Personel " + H,
              u"  INNER JOIN PersonelDepartmentsXtab" + H +
                  u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
              u"  INNER JOIN Departments" + H + u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department",
              u"  AND Departments.HotelNumber =2", u"ORDER BY Personel.UserIdCode"})},
        {"by category group", [](TPersonnelFX& q) { q.SelectPersonelByCategoryGroup(u"1,2"); },
         Lines(
             {u"/*TPersonnelFX.SelectPersonelByCategoryGroup*/SELECT DISTINCT Personel.* FROM Personel  WITH (NOLOCK)",
              u"INNER JOIN CategoryGroupPersonnelXTab cgp  WITH (NOLOCK) ON cgp.FK_UserIDNumber = Personel.UserIDNumber",
              u"  AND cgp.FK_CategoryGroupNumber IN (1,2)", u"ORDER BY Personel.UserIdCode"})},
        {"user for a letter", [](TPersonnelFX& q) { q.SelectUserForLetter(4); },
         Lines({u"/*TPersonnelFX.SelectUserForLetter*/", u"SELECT Personel.*, Titles.* ",
                u"FROM Personel WITH (NOLOCK) ",
                u"  LEFT JOIN Titles WITH (NOLOCK) ON Titles.UserIdNumber = Personel.UserIdNumber ",
                u"WHERE Personel.UserIdNumber = 4"})},
        {"by department keys, active only, of user types",
         [](TPersonnelFX& q) {
             // The keys, the active condition and the types are independent of each other: with no
             // keys, no types and false, the next case keeps only the joins and the order.
             q.SelectPersonelByPKDepartmentStr(u"1,2", {utOrdinary, utAutoDay}, true);
         },
         byKeys + Lines({u"WHERE Departments.PK_Department IN (1,2)", u"AND ISNULL(ActivePerson,1) = 1",
                         u"AND UserTypeNumber IN (1,3)", u"ORDER BY Personel.UserIdCode"})},
        {"by no department keys, of any type",
         [](TPersonnelFX& q) { q.SelectPersonelByPKDepartmentStr(u"", {}, false); },
         byKeys + Lines({u"ORDER BY Personel.UserIdCode"})},
        {"the hotel's interface-settings user; the user condition commented out",
         [](TPersonnelFX& q) { q.SelectDefaultUISettingUserId(9, 1); },
         Lines({u"/*TPersonnelFX.SelectDefaultUISettingUserId*/SELECT DISTINCT Personel.UserIdNumber FROM Personel" + H,
                u"INNER JOIN PersonelDepartmentsXtab " + H +
                    u" ON PersonelDepartmentsXtab.UserIdNumber = Personel.UserIdNumber --AND Personel.UserIdNUmber = 9",
                u"INNER JOIN Departments " + H +
                    u" ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department AND "
                    u"IsNull(HotelNumber, -1) = 1",
                u"WHERE UserTypeNumber = 7", u"AND Isnull(Personel.ActivePerson,1) = 1",
                u"AND IsNull(Personel.MarkAsDeleted,0) = 0", u"AND IsNull(Departments.MarkAsDeleted,0) = 0"})},
        {"search in hotels: the typed texts are parameters, asterisks removed",
         [](TPersonnelFX& q) { q.SelectForSearch(u"1, 2", false, u"*a'b", u"", u"x*", u"Ignored"); },
         search +
             Lines({u"AND FirstName LIKE :pFirstName", u"AND UserIDCode LIKE :pUserIDCode",
                    u"INNER JOIN dbo.Departments WITH (NOLOCK) ON PK_Department=FK_Department AND HotelNumber IN (1,2)",
                    u"WHERE IsNull(Personel.ActivePerson,1) = 1", u"AND IsNull(Personel.MarkAsDeleted,0) = 0"})},
        {"search in every hotel, inactive users too",
         [](TPersonnelFX& q) {
             // A condition set beforehand. The expected text holds nothing about FK_HallNumber, so
             // a search must discard earlier conditions.
             q.SelectTreaters();
             q.SelectForSearch(u"", true, u"", u"Berg", u"", u"");
         },
         table + Lines({u"WHERE LastName LIKE :pLastName", u"AND UserTypeNumber=1"})},
        {"report automation's users under the names of their settings, quotes doubled",
         [](TPersonnelFX& q) {
             // Again a leftover condition, which the selection for the setup has to drop.
             q.SelectTreaters();
             q.SelectForReportAutomationSetup({utAutoNight, utAutoDay});
         },
         automation},
    };
    for (const Case& c : cases) {
        // A new query per case, so no condition or parameter carries over to the next.
        TPersonnelFX q(nullptr);
        c.Select(q);
        EXPECT_EQ(U8(Built(q)), U8(c.Expected)) << c.Name;
    }
}

// Of the eight users, OLD is inactive, GONE is deleted and LOST has only a deleted department.
// NULLA stays, because an unknown active mark counts as 1.
TEST_F(PersonnelFXTest, TheLoginListsHoldTheActiveUsersOfLiveDepartments) {
    AddStaff();
    TPersonnelFX all(nullptr);
    // With cotNone the hotel number 0 is not used, so both hotels are listed.
    all.SelectPersonelForLogin(0, cotNone, {});
    EXPECT_EQ(Users(all), (std::set<int>{1, 2, 3, 6, 8}));

    TPersonnelFX hotel2(nullptr);
    // Hotel 2 has department C with users 1, 3 and 6. The types then drop the automation user 3.
    // System users are allowed, but BO belongs to hotel 1 alone.
    hotel2.SelectPersonelForLogin(2, cotMPMS, {utOrdinary, utSystem});
    EXPECT_EQ(Users(hotel2), (std::set<int>{1, 6}));

    TPersonnelFX ordinary(nullptr);
    ordinary.SelectUserForLogin();
    // The login list holds 1, 2, 3, 6 and 8. This call takes out the automation user 3, and the
    // type set below takes out the system user 2.
    ordinary.ExcludeAutoDayNight();
    ordinary.SelectByPersonelTypeSet({utOrdinary});
    EXPECT_EQ(Users(ordinary), (std::set<int>{1, 6, 8}));
}

// Names are compared in capitals with quotes doubled, so the typed text stays one literal whatever
// it contains. A hotel of -1 or an empty hotel list means no hotel condition.
TEST_F(PersonnelFXTest, AUserIsFoundByLoginNameOrNumberAndAQuoteStaysPartOfTheName) {
    AddStaff();
    struct Case {
        const char* Name;
        std::function<void(TPersonnelFX&)> Select;
        std::set<int> Expected;
    };
    // ANNA is found in hotel 2 through department C, while BO is linked to department A alone. The
    // text x' OR '1'='1 is looked up as a whole name, which no user has; if its quote ended the
    // literal, users would be returned.
    const Case cases[] = {
        {"name in small letters", [](TPersonnelFX& q) { q.SelectUserForLogin(u"anna", -1); }, {1}},
        {"name in a hotel of his", [](TPersonnelFX& q) { q.SelectUserForLogin(u"Anna", 2); }, {1}},
        {"name in a hotel not his", [](TPersonnelFX& q) { q.SelectUserForLogin(u"BO", 2); }, {}},
        {"name holding a quote", [](TPersonnelFX& q) { q.SelectUserForLogin(u"o'neil", -1); }, {6}},
        {"a quote cannot end the name", [](TPersonnelFX& q) { q.SelectUserForLogin(u"x' OR '1'='1", -1); }, {}},
        {"inactive user", [](TPersonnelFX& q) { q.SelectUserForLogin(u"OLD", -1); }, {}},
        {"number in listed hotels", [](TPersonnelFX& q) { q.SelectUserForLogin(1, u"2, 3"); }, {1}},
        {"number in a hotel not his", [](TPersonnelFX& q) { q.SelectUserForLogin(2, 2); }, {}},
        {"deleted user by number", [](TPersonnelFX& q) { q.SelectUserForLogin(5, u""); }, {}},
    };
    for (const Case& c : cases) {
        TPersonnelFX q(nullptr);
        c.Select(q);
        EXPECT_EQ(Users(q), c.Expected) << c.Name;
    }
}

// Key lists stand in the statement as text and not as parameters, so each method has to check the
// whole list before it changes anything in the query.
TEST_F(PersonnelFXTest, AKeyListOfAnythingButWholeNumbersIsRefusedBeforeTheQueryChanges) {
    struct Case {
        const char* Method;
        std::function<void(TPersonnelFX&, const String&)> Select;
    };
    // SelectPersonelByDepartment appears twice because starting a statement and appending to one
    // are separate cases, and both must refuse.
    const Case cases[] = {
        {"SelectUserForLogin", [](TPersonnelFX& q, const String& l) { q.SelectUserForLogin(1, l); }},
        {"SelectPersonelByDepartment",
         [](TPersonnelFX& q, const String& l) { q.SelectPersonelByDepartment(l, false); }},
        {"SelectPersonelByDepartment", [](TPersonnelFX& q, const String& l) { q.SelectPersonelByDepartment(l, true); }},
        {"SelectPersonelByCategoryGroup", [](TPersonnelFX& q, const String& l) { q.SelectPersonelByCategoryGroup(l); }},
        {"SelectPersonelByPKDepartmentStr",
         [](TPersonnelFX& q, const String& l) { q.SelectPersonelByPKDepartmentStr(l, {}, true); }},
        {"SelectForSearch", [](TPersonnelFX& q, const String& l) { q.SelectForSearch(l, false, u"a", u"", u"", u""); }},
    };
    for (const Case& c : cases) {
        TPersonnelFX q(nullptr);
        // A good list first, so that the query has a selection which a refused call could damage.
        c.Select(q, u"1");
        const String before = Built(q);
        // Tried are a closed bracket, a second statement, a quoted key, two numbers with only a
        // blank between them, and a hexadecimal number. Blanks beside a comma are allowed, as " 1,
        // 2," in the statement test shows.
        for (const char16_t* bad : {u"1) OR (1=1", u"1;DROP TABLE Personel", u"1,'2'", u"1 2", u"0x10"}) {
            try {
                c.Select(q, bad);
                // Reached only when the call did not throw.
                ADD_FAILURE() << c.Method << " accepted " << U8(bad);
            } catch (const EVelmoraException& E) {
                // The message must begin with the class and method followed by the opening quote
                // of the text it reports. The prefix says TPersonnelFX even where the statement's
                // own comment spells the class differently.
                EXPECT_EQ(E.Message().rfind(u"TPersonnelFX." + Utf8ToString(c.Method) + u": '", 0), 0u)
                    << U8(E.Message());
            }
            // Built anew after the refusal, the statement is the same as before. For the appending
            // case this shows that no part of the bad list was added.
            EXPECT_EQ(Built(q), before) << c.Method << " " << U8(bad);
        }
    }
}

TEST_F(PersonnelFXTest, TheSharedListIsReusedOnItsSessionAndMadeAnewOnAnother) {
    AddStaff();
    // The first call makes and opens the list; the next line has to get the same object back.
    TPersonnelFX* shared = TPersonnelFX::Shared();
    EXPECT_EQ(TPersonnelFX::Shared(), shared);
    EXPECT_EQ(shared->GetOwner(), GetPool());
    EXPECT_EQ(shared->GetState(), TXState::GetDefaultState());
    EXPECT_TRUE(shared->GetClient()->GetActive());
    // All eight users, the inactive and deleted ones included: the shared list has no condition,
    // so whoever uses it must filter for himself.
    EXPECT_EQ(shared->GetClient()->GetRecordCount(), 8);  // the whole table
    // The list is also registered in the component collection under its class, its name and its
    // session, and can be found there without Shared.
    EXPECT_EQ(GetComponentCollection()->Get<TPersonnelFX>(TPersonnelFX::StaticClass(), u"TPersonnelFX.Shared",
                                                          TXState::GetDefaultState()),
              shared);

    EXPECT_EQ(TPersonnelFX::UserIdNumberByType(utSystem), 2);
    // -1 stands for no user of that type.
    EXPECT_EQ(TPersonnelFX::UserIdNumberByType(utHotel), -1);

    // The sessions end and start again: the list of the old session cannot read any more.
    GetStateCollection()->Clear();
    GetStateCollection()->Init(ptNormal, String(), ConnectionString());
    // The result is not compared with the old pointer, because a new object may get the address of
    // a freed one. Its session and its open data set show that it can be read.
    TPersonnelFX* again = TPersonnelFX::Shared();
    EXPECT_EQ(again->GetState(), TXState::GetDefaultState());
    EXPECT_TRUE(again->GetClient()->GetActive());
    // Reads through the new list and finds NIGHT, the user of type 4.
    EXPECT_EQ(TPersonnelFX::UserIdNumberByType(utAutoNight), 3);
    EXPECT_EQ(TPersonnelFX::Shared(), again);
    // The list would otherwise outlive this test and keep its session's rows.
    FreeShared();
}

// These selections check less than the login lists: unless a case asks for active users, inactive
// and deleted ones are included.
TEST_F(PersonnelFXTest, TheListsByDepartmentHotelKeyAndCategoryGroupHoldTheLinkedUsers) {
    AddStaff();
    // Group 10 gets users 1 and 6, group 11 user 2, so the case for group 10 also shows that the
    // other group stays out.
    Exec(
        u"INSERT INTO CategoryGroupPersonnelXTab (FK_CategoryGroupNumber, FK_UserIdNumber) VALUES (10, 1), (10, 6), (11, 2)");
    struct Case {
        const char* Name;
        std::function<void(TPersonnelFX&)> Select;
        std::set<int> Expected;
    };
    // Local copies, so that the lambdas hold the keys by value. Since c is a department key here,
    // the loop below names its case k.
    const int a = A, b = B, c = C;
    const Case cases[] = {
        {"department of a number", [=](TPersonnelFX& q) { q.SelectPersonelByDepartment(a); }, {1, 2, 4, 5, 8}},
        {"department of the parameter",
         [=](TPersonnelFX& q) {
             // The selection comes first, because it brings the parameter into the statement; the
             // value must be set before the data set is opened.
             q.SelectPersonelByDepartment();
             q.SetAsInteger(u"PK_Department", c);
         },
         {1, 3, 6}},
        {"listed departments",
         [=](TPersonnelFX& q) { q.SelectPersonelByDepartment(IntToStr(b) + u"," + IntToStr(c), false); },
         {1, 3, 6, 7}},
        {"every department",
         [](TPersonnelFX& q) { q.SelectPersonelByDepartment(u"", false); },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"hotel", [](TPersonnelFX& q) { q.SelectPersonelByHotel(2); }, {1, 3, 6}},
        // Active counts here without regard to the deletion mark.
        {"department keys, active ordinary users",
         [=](TPersonnelFX& q) {
             // Departments A and C hold users 1 to 6 and 8. The type drops 2 and 3 and the active
             // condition drops 4, which leaves 1, 5, 6 and 8.
             q.SelectPersonelByPKDepartmentStr(IntToStr(a) + u"," + IntToStr(c), {utOrdinary}, true);
         },
         {1, 5, 6, 8}},
        {"department keys, every user",
         [=](TPersonnelFX& q) { q.SelectPersonelByPKDepartmentStr(IntToStr(a), {}, false); },
         {1, 2, 4, 5, 8}},
        {"category group", [](TPersonnelFX& q) { q.SelectPersonelByCategoryGroup(u"10"); }, {1, 6}},
        {"treaters", [](TPersonnelFX& q) { q.SelectTreaters(); }, {}},
    };
    for (const Case& k : cases) {
        TPersonnelFX q(nullptr);
        k.Select(q);
        EXPECT_EQ(Users(q), k.Expected) << k.Name;
    }

    // The parameter's department changes between openings.
    TPersonnelFX q(nullptr);
    q.SelectPersonelByDepartment();
    q.SetAsInteger(u"PK_Department", b);
    EXPECT_EQ(Users(q), (std::set<int>{7}));
    // Closed before the value changes, so that Users opens the data set again and the statement
    // runs with department C.
    q.GetClient()->Close();
    q.SetAsInteger(u"PK_Department", c);
    EXPECT_EQ(Users(q), (std::set<int>{1, 3, 6}));

    Exec(u"INSERT INTO Titles (CountryNumber, Title, UserIdNumber) VALUES (1, 'Dr.', 1)");
    TPersonnelFX letter(nullptr);
    letter.SelectUserForLetter(1);
    EXPECT_EQ(Users(letter), (std::set<int>{1}));
    // Users has already moved past the only row; the fields still give that row's values.
    EXPECT_EQ(letter.GetClient()->FieldByName(u"Title").GetAsString(), u"Dr.");
}

// The added users each differ in one respect: ABBY can be found, ABE is inactive and ABBOT is a
// system user. All three have first names beginning with "Ab", as does O'NEIL with "Ab'x".
TEST_F(PersonnelFXTest, TheSearchFindsNamesBeginningWithTheTypedTexts) {
    AddStaff();
    AddUser({9, u"ABBY", utOrdinary, 1, 0, u"Abby", u"Moe"});
    AddUser({10, u"ABE", utOrdinary, 0, 0, u"Abe", u"Moe"});
    AddUser({11, u"ABBOT", utSystem, 1, 0, u"Abbot", u"Moe"});
    // The links matter for the searches in a hotel: they put ABBY and ABBOT into hotel 1 and ABE
    // into hotel 2.
    Link(9, A);
    Link(10, C);
    Link(11, A);
    struct Case {
        const char* Name;
        const char16_t* Hotels;
        bool ShowInactive;
        const char16_t *First, *Last, *Code;
        std::set<int> Expected;
    };
    // "*ab" is searched as "ab" without regard to case and finds 6 and 9, with inactive users also
    // 10. ABBOT is left out by his type in each case. A lone asterisk counts as nothing typed, and
    // without hotels no department is asked for, so LOST appears in the last case although his
    // department is deleted.
    const Case cases[] = {
        {"first name typed with a leading asterisk", u"", false, u"*ab", u"", u"", {6, 9}},
        {"inactive users too", u"", true, u"*ab", u"", u"", {6, 9, 10}},
        {"in one hotel", u"2", true, u"ab", u"", u"", {6, 10}},
        {"in the other hotel", u"1", false, u"ab", u"", u"", {9}},
        {"first and last name and code", u"1, 2", false, u"A", u"mo", u"ABB", {9}},
        {"a quote is part of the text", u"", false, u"ab'", u"", u"", {6}},
        {"a quote cannot end the text", u"1", false, u"x' OR '1'='1", u"", u"", {}},
        {"nothing typed: every ordinary user", u"", false, u"", u"", u"*", {1, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        TPersonnelFX q(nullptr);
        q.SelectForSearch(c.Hotels, c.ShowInactive, c.First, c.Last, c.Code, u"");
        EXPECT_EQ(Users(q), c.Expected) << c.Name;
    }

    // The typed texts stay bound when the statement is built again for another condition.
    TPersonnelFX q(nullptr);
    q.SelectForSearch(u"", false, u"*ab", u"", u"", u"");
    EXPECT_EQ(Users(q), (std::set<int>{6, 9}));
    q.GetClient()->Close();
    // The condition makes the query build its statement again. Users 6 and 9 are ordinary, so it
    // removes neither; a different result would mean that the text bound for the first name was
    // lost.
    q.ExcludeAutoDayNight();
    EXPECT_EQ(Users(q), (std::set<int>{6, 9}));
}

TEST_F(PersonnelFXTest, TheReportAutomationUsersShowUnderTheNamesOfTheirSettings) {
    AddStaff();
    // AddStaff has only the night user; this one brings the second type of the report automation.
    AddUser({9, u"DAY", utAutoDay});
    Store(u"ReportAutomationUserName1", u"Night run");
    Store(u"ReportAutomationUserName2", u"Day's run");
    TPersonnelFX q(nullptr);
    // The settings are stored before the selection, as the names become part of the statement.
    q.SelectForReportAutomationSetup({utAutoDay, utAutoNight});
    EXPECT_EQ(Users(q), (std::set<int>{3, 9}));
    TBasicClient* rows = q.GetClient();
    // Users has left the data set behind its last row, so it goes back to the first.
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // User 9 has the day type and takes setting 2; user 3 has the night type and takes setting
        // 1.
        const String name = rows->FieldByName(u"UserIDNumber").GetAsInteger() == 9 ? u"Day's run" : u"Night run";
        // The stored codes are DAY and NIGHT and the stored names F and L, so equal texts in all
        // three columns can come only from the settings.
        for (const char16_t* column : {u"UserIdCode", u"FirstName", u"LastName"})
            EXPECT_EQ(rows->FieldByName(column).GetAsString(), name) << U8(column);
    }
}

TEST_F(PersonnelFXTest, TheQuestionsAboutUsersAnswerFromTheirRows) {
    AddStaff();
    AddUser({11, u"HOTEL1", utHotel});
    Link(11, A);
    // ANNA gets hall 5, and the room inserted next has number 5 and type 3. The questions about
    // names below follow this chain from room type to room to user.
    Exec(u"UPDATE Personel SET FK_HallNumber = 5 WHERE UserIDNumber = 1");
    Exec(u"INSERT INTO ConferenceRooms (ConferenceRoomNumber, ConferenceRoomTypeNumber, Number) VALUES (5, 3, 1)");

    EXPECT_EQ(TPersonnelFX::UserIDCodeNumber(6), u"O'NEIL");
    // An unknown number gives an empty text, not an error.
    EXPECT_EQ(TPersonnelFX::UserIDCodeNumber(99), u"");
    EXPECT_TRUE(TPersonnelFX::ExistsUserIDNumber(5));  // deleted users exist too
    EXPECT_FALSE(TPersonnelFX::ExistsUserIDNumber(99));
    // The argument is a hall number, not a user number: hall 5 leads to ANNA, although user 5 is
    // GONE.
    EXPECT_EQ(TPersonnelFX::GetPersonnelFullname(5), u"Anna Berg");
    // User 6 exists, but nobody has hall 6.
    EXPECT_EQ(TPersonnelFX::GetPersonnelFullname(6), u"");
    EXPECT_EQ(TPersonnelFX::GetPersonnelFullnameFromConferenceTypeNumber(3), u"Anna Berg");
    EXPECT_EQ(TPersonnelFX::GetPersonnelFullnameFromConferenceTypeNumber(4), u"");
    // Asked for user 1, the answer is 11: the condition on the user is commented out in the
    // statement, so the hotel alone decides.
    EXPECT_EQ(TPersonnelFX::GetDefaultUISettingUserId(1, 1), 11);
    // Hotel 2 has no user of type utHotel, hence -1.
    EXPECT_EQ(TPersonnelFX::GetDefaultUISettingUserId(1, 2), -1);

    EXPECT_EQ(TPersonnelFX::GetLastWareGroupUsed(1), 0);  // none stored yet
    // -1 means that there is no such user, which keeps it apart from the 0 of a user with nothing
    // stored.
    EXPECT_EQ(TPersonnelFX::GetLastWareGroupUsed(99), -1);
    // Both changes go through a session of their own, which is dropped before the values are read
    // back. The checks then see what remained in the database after it.
    TXState* state = TXState::Get(u"PersonnelFXTest");
    TPersonnelFX::SetLastWareGroupUsed(state, 1, 17);
    TPersonnelFX::SetLanguageID(state, 2, 3);
    TXState::Drop(state, true);
    EXPECT_EQ(TPersonnelFX::GetLastWareGroupUsed(1), 17);
    // User 1 got the ware group and user 2 the language; each one's other column must still be
    // null, so a change touches one row and one column.
    EXPECT_TRUE(One(u"SELECT LastWareGroupNumber FROM Personel WHERE UserIDNumber = 2").IsNull());
    EXPECT_EQ(One(u"SELECT LanguageIDPrefered FROM Personel WHERE UserIDNumber = 2").AsInteger(), 3);
    EXPECT_TRUE(One(u"SELECT LanguageIDPrefered FROM Personel WHERE UserIDNumber = 1").IsNull());
    // Shared makes a list if there is none, so this call is right whether or not the questions
    // above used one.
    FreeShared();
}

}  // namespace
