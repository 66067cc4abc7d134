// The login service: the singleton, the checked values and the logout, the command-line parameters,
// the registry's last login, and the login-information rows written by its session observer on the
// embedded hotel database.
#include "domain/DomainFixture.h"
#include "domain/cash/CashBoxFX.h"
#include "domain/personnel/LoginFixture.h"
#include "domain/personnel/LoginSMX.h"
#include "domain/personnel/NotificationSMX.h"
#include "domain/personnel/PersonelKL.h"
#include "domain/series/ProjectCodesFX.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/DateTimeKL.h"
#include "foundation/Win32CL.h"
#include "platform/os/CommandLine.h"
#include "platform/os/DataProtection.h"
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Counts the notifications it hears.
class TListener : public TObject, public INotificationSubscriber {
public:
    TNotificationSet GetNotifications() override { return Set; }
    void SetNotifications(TNotificationSet ASet) override { Set = ASet; }
    void HandleNotification(TObject*, TNotificationType NotifyEvent, void*, bool&) override { Heard.push_back(NotifyEvent); }
    TNotificationSet Set;
    std::vector<TNotificationType> Heard;
};

class LoginSMXTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        PreviousRegistry = SetRegistry(&Reg);
        OsDataProtection::SetKeyFolder(Root() + u"/keys");
        GetLoginSMX()->Logout(false);
    }
    void TearDown() override {
        GetLoginSMX()->Logout(false);
        OsCommandLine::ResetParams();
        OsDataProtection::SetKeyFolder(String());
        SetRegistry(PreviousRegistry);
        DomainTest::TearDown();
    }
    String Key() const {
        return u"Software\\Velmora\\" + TXState::GetDefaultState()->GetDatabaseName() + u"\\" + GetLoginSMX()->GetTerminal();
    }
    // pid, spid, FK_UserIdNumber, FK_CashBox, ProgramPart and TerminalName of every row: "1 2 3 4 12 PC;".
    String Rows() {
        String all;
        const TDbResult rows = Exec(u"SELECT pid, spid, FK_UserIdNumber, FK_CashBox, ProgramPart, TerminalName "
                                    u"FROM PersonnelLogInfo ORDER BY Id");
        for (const TDbRow& r : rows.Sets.at(0).Rows)
            all += r.at(0).AsString() + u" " + r.at(1).AsString() + u" " + r.at(2).AsString() + u" " +
                   r.at(3).AsString() + u" " + r.at(4).AsString() + u" " + r.at(5).AsString() + u";";
        return all;
    }
    static String Pid() { return IntToStr(static_cast<int>(OsCommandLine::CurrentProcessId())); }

    TMemoryRegistry Reg;
    TRegistryStore* PreviousRegistry = nullptr;
};

TEST_F(LoginSMXTest, TheServiceIsOneObjectThatCallersCannotFree) {
    TLoginSMX* login = GetLoginSMX();
    EXPECT_EQ(login, TLoginSMX::NewInstance(nullptr));
    try {
        login->FreeInstance();
        FAIL() << "freed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TLoginSMX: Don't Free the TLoginSMX Singleton. It'll be Freed automatically!");
    }
    EXPECT_EQ(login, GetLoginSMX());
    EXPECT_FALSE(login->GetTerminal().empty());
}

TEST_F(LoginSMXTest, CheckedValuesRaiseWhileNobodyIsLoggedIn) {
    TLoginSMX* login = GetLoginSMX();
    struct Case {
        std::function<void()> Read;
        const char16_t* Text;
    };
    const Case cases[] = {
        {[&] { login->GetUserIDNumber(); }, u"TLoginSMX.GetUserIDNumber: Trying to read UserID number while not logged in."},
        {[&] { login->GetUserName(); }, u"TLoginSMX.GetUserName: Trying to read username while not logged in."},
        {[&] { login->GetCashDesk(); }, u"TLoginSMX.GetCashDesk: Trying to read CashDesk number while not logged in."},
        {[&] { login->GetPassword(); }, u"TLoginSMX.GetPassword: Trying to read user password while not logged in."},
        {[&] { login->GetUserGroup(); }, u"TLoginSMX.GetUserGroup: Trying to read user group while not logged in."},
        {[&] { login->GetUserType(); }, u"Trying to read user type while not logged in."},
        {[&] { login->GetFirstname(); }, u"Trying to read user firstname while not logged in."},
        {[&] { login->GetLastname(); }, u"TLoginSMX.GetLastName: Trying to read user lastname while not logged in."},
        {[&] { login->GetFullName(); }, u"Trying to read user fullname while not logged in."},
        {[&] { login->GetDepartmentName(); }, u"Trying to read department name while not logged in."},
        {[&] { login->GetPK_Department(); }, u"TLoginSMX.GetPK_Department: Trying to read PK_Department while not logged in."},
        {[&] { login->GetHotelNumber(); }, u"Trying to read hotel number while not logged in."},
        {[&] { login->GetHotelCustomerNumber(); }, u"Trying to read hotel customer number while not logged in."},
        {[&] { login->GetHotelName(); }, u"Trying to read hotel name while not logged in."},
        {[&] { login->GetExpires(); }, u"Trying to read password expiry date while not logged in."},
        {[&] { login->GetExpiresIn(); }, u"Trying to read password expiry in days while not logged in."},
        {[&] { login->GetPreferredLanguageID(); },
         u"TLoginSMX.GetPreferredLanguageID: Trying to read PreferredLanguageID while not logged in."},
        {[&] { login->GetArea(); }, u"TLoginSMX.GetArea: Trying to read Area while not logged in."},
        {[&] { login->GetLocalGiftTokenHotelId(); }, u"Trying to read LocalGiftTokenHotelId while not logged in."},
    };
    EXPECT_EQ(login->GetLoginState(), lsNotLoggedIn);
    for (const Case& c : cases) {
        try {
            c.Read();
            ADD_FAILURE() << U8(c.Text);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Text);
        }
    }
}

TEST_F(LoginSMXTest, LogoutClearsTheValuesAndAnnouncesItOnlyWhenSomebodyWasLoggedIn) {
    TListener listener;
    GetNotificationSMX()->Add(&listener, {ntLogout});
    TLoginSMX* login = GetLoginSMX();
    login->Logout(false);
    EXPECT_TRUE(listener.Heard.empty());

    TLoginSMXTestAccess::LogIn(17, utOrdinary);
    login->Logout(true);   // a user change: still logged in, values cleared
    EXPECT_EQ(login->GetLoginState(), lsLoggedIn);
    EXPECT_EQ(login->GetUserIDNumber(), -1);
    EXPECT_EQ(login->GetPreferredLanguageID(), 9);
    EXPECT_EQ(login->GetExpiresIn(), 999);
    EXPECT_EQ(TLoginSMXTestAccess::Info().GetOld()->GetUserId(), 17);
    login->Logout(false);
    EXPECT_EQ(login->GetLoginState(), lsNotLoggedIn);
    EXPECT_ANY_THROW(login->GetUserIDNumber());
    EXPECT_EQ(listener.Heard, (std::vector<TNotificationType>{ntLogout, ntLogout}));
    GetNotificationSMX()->Remove(&listener);
}

TEST_F(LoginSMXTest, TheLastLoginIsKeptWithTheFirstPasswordProtected) {
    String password = u"keep", user = u"keep";
    int department = 5, hotel = 5;
    TLoginSMX::GetLastLoginInfo(password, user, department, hotel);   // nothing saved: unchanged
    EXPECT_EQ(password + user + IntToStr(department) + IntToStr(hotel), u"keepkeep55");

    TLoginSMX::SaveLoginInfo(u"Secret1", u"anna", 4, 2);
    const auto stored = Reg.ReadValue(TRegRoot::CurrentUser, Key(), u"LastPassword");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Kind, TRegValue::TKind::Binary);
    EXPECT_EQ(stored->Bytes.find("Secret1"), std::string::npos);
    TLoginSMX::GetLastLoginInfo(password, user, department, hotel);
    EXPECT_EQ(password + u"|" + user + u"|" + IntToStr(department) + u"|" + IntToStr(hotel), u"Secret1|anna|4|2");

    // A registry of an earlier version holds the password as text; a number that cannot be read gives -1.
    Reg.WriteString(TRegRoot::CurrentUser, Key(), u"LastPassword", u"OldClear");
    Reg.DeleteValue(TRegRoot::CurrentUser, Key(), u"LastHotelNumber");
    TLoginSMX::GetLastLoginInfo(password, user, department, hotel);
    EXPECT_EQ(password + u"|" + IntToStr(hotel), u"OldClear|-1");
}

TEST_F(LoginSMXTest, TheMasterLoginIsNeverSaved) {
    ::setenv("VELMORA_MASTER_USER", "Master", 1);
    PersonelKL::Initialization();
    TLoginSMX::SaveLoginInfo(u"x", u"  master ", 1, 1);
    EXPECT_FALSE(Reg.KeyExists(TRegRoot::CurrentUser, Key()));
    ::unsetenv("VELMORA_MASTER_USER");
    PersonelKL::Initialization();
}

TEST_F(LoginSMXTest, TheCommandLineIsReadOverTheLastLogin) {
    TLoginSMX::SaveLoginInfo(u"pw", u"erik", 7, 3);
    struct Case {
        std::vector<String> Params;
        bool Result;
        const char16_t* Expected;   // UserLogin|UserPassword|DepartmentId|HotelNumber|NoPicture|Terminal|ProjectID
    };
    const Case cases[] = {
        {{}, true, u"ERIK|pw|7|3|0||0"},
        {{u"-user:anna", u"/NOPIC", u"/Hotel:"}, true, u"ANNA|pw|7|3|1||0"},
        {{u"/Department:x", u"/Project:12", u"-terminal:kassa2", u"/password:Ab c"}, true, u"ERIK|Ab c|-1|3|0|KASSA2|12"},
        {{u"/User:anna", u"stray"}, false, u"ANNA|pw|7|3|0||0"},
        {{u"/User:anna", u"stray", u"/Unknown:1"}, true, u"ANNA|pw|7|3|0||0"},
        {{u"/Help", u"/Hotel=9"}, true, u"ERIK|pw|7|9|0||0"},
    };
    for (const Case& c : cases) {
        OsCommandLine::SetParams(c.Params);
        TLoginInfo info;
        EXPECT_EQ(TLoginSMX::ExtractCommandLineParams(info), c.Result) << U8(c.Expected);
        EXPECT_EQ(info.UserLogin + u"|" + info.UserPassword + u"|" + IntToStr(info.DepartmentId) + u"|" +
                      IntToStr(info.HotelNumber) + u"|" + (info.NoPicture ? u"1" : u"0") + u"|" + info.Terminal + u"|" +
                      IntToStr(info.ProjectID),
                  c.Expected);
    }
    OsCommandLine::SetParams({u"user:anna"});
    TLoginInfo info;
    info.UserLogin = u"left";
    EXPECT_FALSE(TLoginSMX::NewLoginParameterFormat());
    EXPECT_FALSE(TLoginSMX::ExtractCommandLineParams(info));
    EXPECT_TRUE(info.UserLogin.empty());
    OsCommandLine::SetParams({u"  "});
    EXPECT_TRUE(TLoginSMX::NewLoginParameterFormat());
}

TEST_F(LoginSMXTest, BuildParamListWritesWhatTheCommandLineReads) {
    EXPECT_EQ(TLoginSMX::BuildParamList(u"anna", u"pw", 4, 2, String(), 0),
              u"/User:anna /Password:pw /Department:4 /Hotel:2 /Project:0");
    EXPECT_EQ(TLoginSMX::BuildParamList(u"anna", u"p w", 4, 2, u"KASSA1", 9),
              u"/User:anna /Password:p w /Department:4 /Hotel:2 /Project:9 /Terminal:KASSA1");
}

TEST_F(LoginSMXTest, ANamedSessionOfAnOrdinaryUserGetsALoginInformationRow) {
    TXState* state = TXState::Get(u"WithoutUser", nullptr, false, true);
    TXState::Drop(state, false);
    EXPECT_EQ(Rows(), u"");

    TLoginSMXTestAccess::LogIn(17, utOrdinary, 3);
    state = TXState::Get(u"NightAudit", nullptr, false, true);
    const String spid = IntToStr(state->SPID());
    TXState::Drop(state, false);
    const String computer = TWin32CL::GetCompName();
    EXPECT_EQ(Rows(), Pid() + u" " + spid + u" 17 3 12 " + computer + u";");

    // A system user gets none.
    TLoginSMXTestAccess::LogIn(18, utSystem);
    state = TXState::Get(u"Automation", nullptr, false, true);
    TXState::Drop(state, false);
    EXPECT_EQ(Count(u"PersonnelLogInfo"), 1);
}

TEST_F(LoginSMXTest, TheRowsMoveToTheNextUserAndGoWithThePool) {
    const int pid = static_cast<int>(OsCommandLine::CurrentProcessId());
    const String computer = TWin32CL::GetCompName();
    Exec(u"INSERT INTO PersonnelLogInfo (pid, spid, FK_UserIdNumber, ProgramPart, TerminalName) "
         u"VALUES (?, 51, 17, 12, ?), (?, 52, 17, 12, 'OTHER')",
         {Variant(pid), Variant(computer), Variant(pid)});
    TLoginSMXTestAccess::LogIn(21, utOrdinary);
    EXPECT_TRUE(GetLoginSMX()->ChangePersonnelLogInfo(17, 21, pid, computer));
    EXPECT_EQ(One(u"SELECT group_concat(FK_UserIdNumber, ',') FROM PersonnelLogInfo ORDER BY spid").AsString(), u"21,17");

    BroadcastNotify(msgStatePoolDestroyed, GetStateCollection());
    EXPECT_EQ(One(u"SELECT group_concat(TerminalName, ',') FROM PersonnelLogInfo").AsString(), u"OTHER");
}

TEST_F(LoginSMXTest, AComputerNameWithAQuoteStaysAValue) {
    Exec(u"INSERT INTO PersonnelLogInfo (pid, spid, FK_UserIdNumber, ProgramPart, TerminalName) "
         u"VALUES (1, 1, 17, 12, 'A'), (1, 2, 17, 12, 'B')");
    TLoginSMXTestAccess::LogIn(21, utOrdinary);
    const String injected = u"X' OR '1'='1";
    EXPECT_TRUE(GetLoginSMX()->ChangePersonnelLogInfo(17, 21, 1, injected));
    EXPECT_TRUE(GetLoginSMX()->DeletePersonnelLogInfo(1, injected));
    EXPECT_EQ(One(u"SELECT group_concat(FK_UserIdNumber || TerminalName, ',') FROM PersonnelLogInfo").AsString(), u"17A,17B");
    EXPECT_TRUE(GetLoginSMX()->CreatePersonnelLogInfo(1, 3, injected));
    EXPECT_EQ(One(u"SELECT TerminalName FROM PersonnelLogInfo WHERE spid = 3").AsString(), injected);
}

}  // namespace

namespace {

// The shared lists these values read are reset around each test.
class LoginSMXSharedTest : public LoginSMXTest {
protected:
    void SetUp() override {
        LoginSMXTest::SetUp();
        Reset();
    }
    void TearDown() override {
        Reset();
        LoginSMXTest::TearDown();
    }
    static void Reset() {
        CashBoxFX::Finalization();
        CashBoxFX::Initialization();
        ProjectCodesFX::Finalization();
        ProjectCodesFX::Initialization();
    }
};

TEST_F(LoginSMXSharedTest, TheCashDeskNameComesFromTheSharedCashBoxes) {
    Exec(u"INSERT INTO CashBox (Name, FK_Department, CashRegisterMarking, OpenCount, Amount, FK_CustomerHotel) "
         u"VALUES ('Bar', 1, 'M1', 0, 0, 100), ('Shop', 1, 'M2', 0, 0, 100)");
    const int shop = One(u"SELECT PK_CashBox FROM CashBox WHERE Name = 'Shop'").AsInteger();
    EXPECT_ANY_THROW(GetLoginSMX()->GetCashDeskName());
    TLoginSMXTestAccess::LogIn(17, utOrdinary, shop);
    EXPECT_EQ(GetLoginSMX()->GetCashDeskName(), u"Shop");
    GetLoginSMX()->UpdateCashDeskId(shop + 100);
    EXPECT_EQ(GetLoginSMX()->GetCashDeskName(), u"");
    GetLoginSMX()->UpdateCashDeskId(-1);
    EXPECT_EQ(GetLoginSMX()->GetCashDeskName(), u"");
}

TEST_F(LoginSMXSharedTest, TheLoggedInProjectBringsItsColour) {
    Exec(u"INSERT INTO ProjectCodes (PK_ProjectCode, Name, Number, Color, Period) VALUES (5, 'Spring', 'P5', 255, 0)");
    TLoginSMX* login = GetLoginSMX();
    login->SetLoggedInProjectColor(7);
    login->SetLoggedInProjectNumberPK(6);   // unknown: the colour stays
    EXPECT_EQ(login->GetLoggedInProjectColor(), 7);
    login->SetLoggedInProjectNumberPK(5);
    EXPECT_EQ(login->GetLoggedInProjectNumberPK(), 5);
    EXPECT_EQ(login->GetLoggedInProjectColor(), 255);
    login->SetLoggedInProjectNumberPK(0);
    EXPECT_EQ(login->GetLoggedInProjectColor(), 255);
}

TEST_F(LoginSMXSharedTest, TheSystemInfoTextNamesTheUserAndTheSystemDate) {
    EXPECT_ANY_THROW(TLoginSMX::GetSystemInfoText());
    TLoginSMXTestAccess::LogIn(17, utOrdinary);
    const String text = TLoginSMX::GetSystemInfoText();
    EXPECT_EQ(text.rfind(u"ANNA " + FormatDateTime(DefaultDateFormat(), THotelSetupTX::SystemDateGet()) + u" kl. ", 0), 0u)
        << U8(text);
}

}  // namespace
