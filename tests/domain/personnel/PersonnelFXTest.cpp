// The personnel functions on the embedded hotel database: the statements each selection builds, the
// login lists and the other lists run on users with departments in two hotels, the key lists refused
// unless they are whole numbers, a login name or typed search text with a quote that stays a text,
// the shared list reused on its session and made anew on another, and the small questions about users.
#include "domain/DomainFixture.h"
#include "domain/personnel/PersonnelFX.h"
#include "database/PoolableComponent.h"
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

const String H = u" WITH (NOLOCK) ";

class PersonnelFXTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        PersonnelFX::Finalization();
        PersonnelFX::Initialization();
    }
    void TearDown() override {
        PersonnelFX::Finalization();
        PersonnelFX::Initialization();
        DomainTest::TearDown();
    }

    struct TUser {
        int Number;
        String Code;
        int Type = utOrdinary;
        int Active = 1;   // -1 stores NULL
        int Deleted = 0;
        String First = u"F";
        String Last = u"L";
    };
    void AddUser(const TUser& U) {
        Exec(u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, PASSWD, PasswordExpireAfter, "
             u"UserTypeNumber, ActivePerson, MarkAsDeleted, DateOfPassword) VALUES (?, ?, ?, ?, 'x', 0, ?, ?, ?, "
             u"'2026-01-01 00:00:00.000')",
             {Variant(U.Number), Variant(U.Code), Variant(U.First), Variant(U.Last), Variant(U.Type),
              U.Active < 0 ? Null() : Variant(U.Active), Variant(U.Deleted)});
    }
    int AddDepartment(const String& Number, int HotelNumber, bool Deleted = false) {
        Exec(u"INSERT INTO Departments (DepartmentNumber, HotelNumber, Name, MarkAsDeleted) VALUES (?, ?, 'Dep', ?)",
             {Variant(Number), Variant(HotelNumber), Variant(Deleted ? 1 : 0)});
        return One(u"SELECT MAX(PK_Department) FROM Departments").AsInteger();
    }
    void Link(int UserIDNumber, int PK_Department) {
        Exec(u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES (?, ?)",
             {Variant(UserIDNumber), Variant(PK_Department)});
    }

    // Hotel 1 with departments A and B (B deleted), hotel 2 with department C. Users:
    // 1 ANNA (ordinary, A and C), 2 BO (system, A), 3 NIGHT (report automation, C), 4 OLD (inactive, A),
    // 5 GONE (deleted, A), 6 O'NEIL (ordinary, C), 7 LOST (ordinary, only the deleted B), 8 NULLA
    // (ordinary, active unknown, A).
    void AddStaff() {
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
        for (auto [user, dep] : {std::pair{1, A}, {1, C}, {2, A}, {3, C}, {4, A}, {5, A}, {6, C}, {7, B}, {8, A}})
            Link(user, dep);
    }

    // The statement the query would send now.
    static String Built(TPersonnelFX& Q) {
        Q.SQLChanged();
        Q.CreateSQL();
        return Q.GetSQL().GetText();
    }
    // The distinct user numbers of the query's rows, opened through its client data set.
    static std::set<int> Users(TPersonnelFX& Q) {
        std::set<int> users;
        TBasicClient* rows = Q.GetClient();
        rows->Open();
        for (rows->First(); !rows->Eof(); rows->Next()) users.insert(rows->FieldByName(u"UserIDNumber").GetAsInteger());
        return users;
    }
    // Frees the shared list, which takes it out of the component pool too.
    static void FreeShared() { delete TPersonnelFX::Shared(); }

    int A = 0, B = 0, C = 0;
};

// The login selections' head lines, by the join they use and the blanks before FROM.
String LoginHead(const String& AMethod, const String& AJoin, const String& ABeforeFrom = u" ") {
    return Lines({u"/*TPersonnelFX." + AMethod + u"*/SELECT Personel.*, Departments.*" + ABeforeFrom + u"FROM Personel" + H,
                  AJoin + u" PersonelDepartmentsXtab" + H + u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
                  AJoin + u" Departments" + H + u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department",
                  u"WHERE Isnull(Personel.ActivePerson,1) = 1", u"AND IsNull(Personel.MarkAsDeleted,0) = 0",
                  u"AND IsNull(Departments.MarkAsDeleted,0) = 0"});
}

TEST_F(PersonnelFXTest, SelectionsBuildTheirStatements) {
    const String login = LoginHead(u"SelectPersonelForLogin", u"INNER JOIN");
    const String user = LoginHead(u"SelectUserForLogin", u"LEFT OUTER JOIN");
    const String userById = LoginHead(u"SelectUserForLogin", u"LEFT OUTER JOIN", u"  ");
    const String table = u"/*TPersonnelFX.CreateSQL*/ SELECT * FROM dbo.Personel" + H + u"\r\n";
    struct Case {
        const char* Name;
        std::function<void(TPersonnelFX&)> Select;
        String Expected;
    };
    const Case cases[] = {
        {"login list of a multi-property hotel, report automation users",
         [](TPersonnelFX& q) { q.SelectPersonelForLogin(5, cotMPMS, {utAutoNight, utAutoDay}); },
         login + Lines({u"AND IsNull(Departments.HotelNumber, 0) = 5", u"AND UserTypeNumber IN (3,4)", u"ORDER BY Personel.UserIdCode"})},
        {"login list of a single hotel: no hotel condition; the empty type set none either",
         [](TPersonnelFX& q) { q.SelectPersonelForLogin(5, cotNone, {}); }, login + Lines({u"ORDER BY Personel.UserIdCode"})},
        {"login list of every user", [](TPersonnelFX& q) { q.SelectUserForLogin(); }, user},
        {"user by name in a hotel, upper-cased, quote doubled",
         [](TPersonnelFX& q) { q.SelectUserForLogin(u"o'neil", 0); },
         user + Lines({u"AND Departments.HotelNumber = 0", u"AND UPPER(Personel.UserIDCode) = 'O''NEIL'"})},
        {"user by name in every hotel, letters beyond ASCII upper-cased",
         [](TPersonnelFX& q) { q.SelectUserForLogin(u"åse", -1); }, user + Lines({u"AND UPPER(Personel.UserIDCode) = 'ÅSE'"})},
        {"user by number in a hotel", [](TPersonnelFX& q) { q.SelectUserForLogin(7, 2); },
         userById + Lines({u"AND Departments.HotelNumber IN (2)", u"AND Personel.UserIDNumber = 7"})},
        {"user by number in listed hotels, the list rebuilt", [](TPersonnelFX& q) { q.SelectUserForLogin(7, u" 1, 2,"); },
         userById + Lines({u"AND Departments.HotelNumber IN (1,2)", u"AND Personel.UserIDNumber = 7"})},
        {"user by number in every hotel", [](TPersonnelFX& q) { q.SelectUserForLogin(7, u""); },
         userById + Lines({u"AND Personel.UserIDNumber = 7"})},
        {"added conditions",
         [](TPersonnelFX& q) {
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
    };
    for (const Case& c : cases) {
        TPersonnelFX q(nullptr);
        c.Select(q);
        EXPECT_EQ(U8(Built(q)), U8(c.Expected)) << c.Name;
    }
}

TEST_F(PersonnelFXTest, TheLoginListsHoldTheActiveUsersOfLiveDepartments) {
    AddStaff();
    TPersonnelFX all(nullptr);
    all.SelectPersonelForLogin(0, cotNone, {});
    EXPECT_EQ(Users(all), (std::set<int>{1, 2, 3, 6, 8}));

    TPersonnelFX hotel2(nullptr);
    hotel2.SelectPersonelForLogin(2, cotMPMS, {utOrdinary, utSystem});
    EXPECT_EQ(Users(hotel2), (std::set<int>{1, 6}));

    TPersonnelFX ordinary(nullptr);
    ordinary.SelectUserForLogin();
    ordinary.ExcludeAutoDayNight();
    ordinary.SelectByPersonelTypeSet({utOrdinary});
    EXPECT_EQ(Users(ordinary), (std::set<int>{1, 6, 8}));
}

TEST_F(PersonnelFXTest, AUserIsFoundByLoginNameOrNumberAndAQuoteStaysPartOfTheName) {
    AddStaff();
    struct Case {
        const char* Name;
        std::function<void(TPersonnelFX&)> Select;
        std::set<int> Expected;
    };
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

TEST_F(PersonnelFXTest, AHotelListOfAnythingButWholeNumbersIsRefusedBeforeTheQueryChanges) {
    TPersonnelFX q(nullptr);
    q.SelectUserForLogin(1, u"1");
    const String before = Built(q);
    for (const char16_t* bad : {u"1) OR (1=1", u"1;DROP TABLE Personel", u"1,'2'", u"1 2", u"0x10"}) {
        try {
            q.SelectUserForLogin(1, bad);
            ADD_FAILURE() << "accepted " << U8(bad);
        } catch (const EVelmoraException& E) {
            EXPECT_EQ(E.Message().rfind(u"TPersonnelFX.SelectUserForLogin: '", 0), 0u) << U8(E.Message());
        }
        EXPECT_EQ(Built(q), before) << U8(bad);
    }
}

TEST_F(PersonnelFXTest, TheSharedListIsReusedOnItsSessionAndMadeAnewOnAnother) {
    AddStaff();
    TPersonnelFX* shared = TPersonnelFX::Shared();
    EXPECT_EQ(TPersonnelFX::Shared(), shared);
    EXPECT_EQ(shared->GetOwner(), GetPool());
    EXPECT_EQ(shared->GetState(), TXState::GetDefaultState());
    EXPECT_TRUE(shared->GetClient()->GetActive());
    EXPECT_EQ(shared->GetClient()->GetRecordCount(), 8);   // the whole table
    EXPECT_EQ(GetComponentCollection()->Get<TPersonnelFX>(TPersonnelFX::StaticClass(), u"TPersonnelFX.Shared",
                                                          TXState::GetDefaultState()),
              shared);

    EXPECT_EQ(TPersonnelFX::UserIdNumberByType(utSystem), 2);
    EXPECT_EQ(TPersonnelFX::UserIdNumberByType(utHotel), -1);

    // The sessions end and start again: the list of the old session cannot read any more.
    GetStateCollection()->Clear();
    GetStateCollection()->Init(ptNormal, String(), ConnectionString());
    TPersonnelFX* again = TPersonnelFX::Shared();
    EXPECT_EQ(again->GetState(), TXState::GetDefaultState());
    EXPECT_TRUE(again->GetClient()->GetActive());
    EXPECT_EQ(TPersonnelFX::UserIdNumberByType(utAutoNight), 3);
    EXPECT_EQ(TPersonnelFX::Shared(), again);
    FreeShared();
}

}  // namespace
