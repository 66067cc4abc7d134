// The login service: the singleton, the checked values and the logout, the command-line parameters,
// the registry's last login, and the login-information rows written by its session observer on the
// embedded hotel database.
#include "common/TestEnv.h"
#include "domain/DomainFixture.h"
#include "domain/cash/CardTL.h"
#include "domain/cash/CashBoxFX.h"
#include "domain/personnel/DepartmentFX.h"
#include "domain/personnel/LoginFixture.h"
#include "domain/personnel/LoginSMX.h"
#include "domain/personnel/NotificationSMX.h"
#include "domain/personnel/PersonelAccessFX.h"
#include "domain/personnel/PersonelKL.h"
#include "domain/personnel/PersonnelFX.h"
#include "domain/series/ProjectCodesFX.h"
#include "domain/settings/HotelSetupFX.h"
#include "domain/settings/HotelSetupKL.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/DateTimeKL.h"
#include "foundation/FileLogEntries.h"
#include "foundation/Win32CL.h"
#include "platform/os/CommandLine.h"
#include "platform/os/DataProtection.h"
#include "platform/os/Registry.h"
#include "platform/text/AnsiText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Counts the notifications it hears.
class TListener : public TObject, public INotificationSubscriber {
public:
    TNotificationSet GetNotifications() override { return Set; }
    void SetNotifications(TNotificationSet ASet) override { Set = ASet; }
    // Keeps the events in the order they arrive, so a test can compare whole sequences. The
    // by-reference flag is left as the caller set it.
    void HandleNotification(TObject*, TNotificationType NotifyEvent, void* CustomData, bool&) override {
        Heard.push_back(NotifyEvent);
        if (CustomData) WithData = true;
    }
    TNotificationSet Set;
    std::vector<TNotificationType> Heard;
    // Latches: one notification with a non-null CustomData sets it, and nothing sets it back, so a
    // single check at the end of a test covers everything heard before.
    bool WithData = false;
};

// Gives each test a logged-out service, an in-memory registry and its own key folder. The service
// is one object for the whole process, so whatever a test changes in it has to be undone here or
// it reaches the next test.
class LoginSMXTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        // When the base set-up skips the test, nothing below is replaced. TearDown asks the same
        // question, because otherwise it would install the still null PreviousRegistry.
        if (IsSkipped()) return;
        PreviousRegistry = SetRegistry(&Reg);
        // The saved password is stored protected, so the key folder is placed under the test's own
        // root before any test saves a login.
        OsDataProtection::SetKeyFolder(Root() + u"/keys");
        // Clears a login that an earlier test may have left in the shared service. Without it the
        // tests that expect exceptions from the getters would read that user's values.
        GetLoginSMX()->Logout(false);
    }
    // Undoes SetUp while the base fixture is still up. The previous registry has to be back before
    // this object goes, since the installed one is the member Reg and its pointer would outlive
    // it.
    void TearDown() override {
        if (IsSkipped()) return DomainTest::TearDown();
        GetLoginSMX()->Logout(false);
        OsCommandLine::ResetParams();
        OsDataProtection::SetKeyFolder(String());
        SetRegistry(PreviousRegistry);
        DomainTest::TearDown();
    }
    // Registry path of the last login, one per database and terminal. The terminal is asked at the
    // time of the call, so after a command line with /Terminal the same call gives a different
    // path.
    String Key() const {
        return u"Software\\Velmora\\" + TXState::GetDefaultState()->GetDatabaseName() + u"\\" +
               GetLoginSMX()->GetTerminal();
    }
    // pid, spid, FK_UserIdNumber, FK_CashBox, ProgramPart and TerminalName of every row: "1 2 3 4 12 PC;".
    String Rows() {
        // Flattens the table into one text in the order of Id, so one comparison covers the number
        // of rows, their order and their values. No rows give an empty text.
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

// NewInstance hands back the existing object whatever its caller intends, and FreeInstance raises
// instead of freeing. The pointer taken first is compared again after the refused free.
TEST_F(LoginSMXTest, TheServiceIsOneObjectThatCallersCannotFree) {
    TLoginSMX* login = GetLoginSMX();
    EXPECT_EQ(login, TLoginSMX::NewInstance(nullptr));
    try {
        login->FreeInstance();
        // FAIL leaves the test function by returning, so a free that goes through is not mistaken
        // for the expected exception.
        FAIL() << "freed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"TLoginSMX: Don't Free the TLoginSMX Singleton. It'll be Freed automatically!");
    }
    EXPECT_EQ(login, GetLoginSMX());
    // The terminal name is there without a login, unlike the checked values. Key() depends on
    // this, as the tests call it while nobody is logged in.
    EXPECT_FALSE(login->GetTerminal().empty());
}

// Each getter is paired with its exact message. Some messages carry the class and method name and
// others do not, and the comparison is verbatim, so making the texts uniform in the service means
// changing this table as well.
TEST_F(LoginSMXTest, CheckedValuesRaiseWhileNobodyIsLoggedIn) {
    TLoginSMX* login = GetLoginSMX();
    struct Case {
        std::function<void()> Read;
        const char16_t* Text;
    };
    const Case cases[] = {
        {[&] { login->GetUserIDNumber(); },
         u"TLoginSMX.GetUserIDNumber: Trying to read UserID number while not logged in."},
        {[&] { login->GetUserName(); }, u"TLoginSMX.GetUserName: Trying to read username while not logged in."},
        {[&] { login->GetCashDesk(); }, u"TLoginSMX.GetCashDesk: Trying to read CashDesk number while not logged in."},
        {[&] { login->GetPassword(); }, u"TLoginSMX.GetPassword: Trying to read user password while not logged in."},
        {[&] { login->GetUserGroup(); }, u"TLoginSMX.GetUserGroup: Trying to read user group while not logged in."},
        {[&] { login->GetUserType(); }, u"Trying to read user type while not logged in."},
        {[&] { login->GetFirstname(); }, u"Trying to read user firstname while not logged in."},
        {[&] { login->GetLastname(); }, u"TLoginSMX.GetLastName: Trying to read user lastname while not logged in."},
        {[&] { login->GetFullName(); }, u"Trying to read user fullname while not logged in."},
        {[&] { login->GetDepartmentName(); }, u"Trying to read department name while not logged in."},
        {[&] { login->GetPK_Department(); },
         u"TLoginSMX.GetPK_Department: Trying to read PK_Department while not logged in."},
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
            // ADD_FAILURE records the getter that did not raise and lets the loop go on to the
            // others, where FAIL would stop at the first.
            ADD_FAILURE() << U8(c.Text);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Text);
        }
    }
}

// The argument of Logout tells a user change from a real logout. Both clear the values and
// announce ntLogout, but only the real one leaves the logged-in state.
TEST_F(LoginSMXTest, LogoutClearsTheValuesAndAnnouncesItOnlyWhenSomebodyWasLoggedIn) {
    TListener listener;
    GetNotificationSMX()->Add(&listener, {ntLogout});
    TLoginSMX* login = GetLoginSMX();
    login->Logout(false);
    // SetUp has already logged out, so this second logout finds nobody and has to stay silent.
    EXPECT_TRUE(listener.Heard.empty());

    TLoginSMXTestAccess::LogIn(17, utOrdinary);
    login->Logout(true);  // a user change: still logged in, values cleared
    EXPECT_EQ(login->GetLoginState(), lsLoggedIn);
    // The cleared values can be read here because the state is still lsLoggedIn: -1 for the user,
    // 9 for the language, 999 for the days to expiry. After the real logout below the same getter
    // raises instead.
    EXPECT_EQ(login->GetUserIDNumber(), -1);
    EXPECT_EQ(login->GetPreferredLanguageID(), 9);
    EXPECT_EQ(login->GetExpiresIn(), 999);
    // Clearing keeps a copy of the previous user, so the old id 17 can still be found while the
    // current id is already -1.
    EXPECT_EQ(TLoginSMXTestAccess::Info().GetOld()->GetUserId(), 17);
    login->Logout(false);
    EXPECT_EQ(login->GetLoginState(), lsNotLoggedIn);
    EXPECT_ANY_THROW(login->GetUserIDNumber());
    // One ntLogout for Logout(true) and one for Logout(false). The first logout of the test, with
    // nobody logged in, added none.
    EXPECT_EQ(listener.Heard, (std::vector<TNotificationType>{ntLogout, ntLogout}));
    // The listener is a local object, so it has to be unsubscribed before the test returns, or the
    // notification service would keep a pointer to a dead object.
    GetNotificationSMX()->Remove(&listener);
}

// SaveLoginInfo and GetLastLoginInfo take password, user, department and hotel in that order. The
// getter overwrites its arguments with what it finds, so the caller's values serve as defaults.
TEST_F(LoginSMXTest, TheLastLoginIsKeptWithTheFirstPasswordProtected) {
    String password = u"keep", user = u"keep";
    int department = 5, hotel = 5;
    TLoginSMX::GetLastLoginInfo(password, user, department, hotel);  // nothing saved: unchanged
    EXPECT_EQ(password + user + IntToStr(department) + IntToStr(hotel), u"keepkeep55");

    TLoginSMX::SaveLoginInfo(u"Secret1", u"anna", 4, 2);
    const auto stored = Reg.ReadValue(TRegRoot::CurrentUser, Key(), u"LastPassword");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Kind, TRegValue::TKind::Binary);
    // The value has to be binary and must not contain the typed password as plain bytes. Reading
    // it back below shows that the protection can be undone.
    EXPECT_EQ(stored->Bytes.find("Secret1"), std::string::npos);
    TLoginSMX::GetLastLoginInfo(password, user, department, hotel);
    EXPECT_EQ(password + u"|" + user + u"|" + IntToStr(department) + u"|" + IntToStr(hotel), u"Secret1|anna|4|2");

    // A registry of an earlier version holds the password as text; a number that cannot be read gives -1.
    Reg.WriteString(TRegRoot::CurrentUser, Key(), u"LastPassword", u"OldClear");
    // With this value gone the hotel number reads as -1, although the variable still holds 2 from
    // the read before. A missing single value therefore does not keep the caller's default, as a
    // registry with nothing saved does.
    Reg.DeleteValue(TRegRoot::CurrentUser, Key(), u"LastHotelNumber");
    TLoginSMX::GetLastLoginInfo(password, user, department, hotel);
    EXPECT_EQ(password + u"|" + IntToStr(hotel), u"OldClear|-1");
}

// The name is compared without regard to letter case and surrounding blanks: "  master " counts as
// "Master".
TEST_F(LoginSMXTest, TheMasterLoginIsNeverSaved) {
    SetTestEnv("VELMORA_MASTER_USER", "Master");
    // The initialization is repeated after each change of the variable, here and at the end, so
    // that the test's master name takes effect now and does not stay for the tests that follow.
    PersonelKL::Initialization();
    TLoginSMX::SaveLoginInfo(u"x", u"  master ", 1, 1);
    // The whole key is missing, so not even the user name or the department of a master login is
    // left behind.
    EXPECT_FALSE(Reg.KeyExists(TRegRoot::CurrentUser, Key()));
    SetTestEnv("VELMORA_MASTER_USER", nullptr);
    PersonelKL::Initialization();
}

// Values on the command line replace those of the saved login one by one, and what is not given
// comes from the registry: erik, pw, department 7, hotel 3.
TEST_F(LoginSMXTest, TheCommandLineIsReadOverTheLastLogin) {
    TLoginSMX::SaveLoginInfo(u"pw", u"erik", 7, 3);
    struct Case {
        std::vector<String> Params;
        bool Result;
        const char16_t* Expected;  // UserLogin|UserPassword|DepartmentId|HotelNumber|NoPicture|Terminal|ProjectID
    };
    // Names match in any letter case after "-" or "/", with ":" or "=" before the value. User and
    // terminal are upper-cased, the password is kept as typed. An empty /Hotel: leaves the saved
    // 3, while the unreadable /Department:x gives -1. A stray word in last place makes the result
    // false, but followed by another switch it does not; the values read around it stay in both
    // cases.
    const Case cases[] = {
        {{}, true, u"ERIK|pw|7|3|0||0"},
        {{u"-user:anna", u"/NOPIC", u"/Hotel:"}, true, u"ANNA|pw|7|3|1||0"},
        {{u"/Department:x", u"/Project:12", u"-terminal:kassa2", u"/password:Ab c"},
         true,
         u"ERIK|Ab c|-1|3|0|KASSA2|12"},
        {{u"/User:anna", u"stray"}, false, u"ANNA|pw|7|3|0||0"},
        {{u"/User:anna", u"stray", u"/Unknown:1"}, true, u"ANNA|pw|7|3|0||0"},
        {{u"/Help", u"/Hotel=9"}, true, u"ERIK|pw|7|9|0||0"},
    };
    for (const Case& c : cases) {
        OsCommandLine::SetParams(c.Params);
        // A new record for every case, so that no value of the case before can pass for one that
        // was read.
        TLoginInfo info;
        EXPECT_EQ(TLoginSMX::ExtractCommandLineParams(info), c.Result) << U8(c.Expected);
        EXPECT_EQ(info.UserLogin + u"|" + info.UserPassword + u"|" + IntToStr(info.DepartmentId) + u"|" +
                      IntToStr(info.HotelNumber) + u"|" + (info.NoPicture ? u"1" : u"0") + u"|" + info.Terminal + u"|" +
                      IntToStr(info.ProjectID),
                  c.Expected);
    }
    // A parameter without a leading "-" or "/" is not the new format. The extraction then fails
    // and still clears the record, as the user name "left" set beforehand shows.
    OsCommandLine::SetParams({u"user:anna"});
    TLoginInfo info;
    info.UserLogin = u"left";
    EXPECT_FALSE(TLoginSMX::NewLoginParameterFormat());
    EXPECT_FALSE(TLoginSMX::ExtractCommandLineParams(info));
    EXPECT_TRUE(info.UserLogin.empty());
    // A parameter of blanks alone does not count as the old format.
    OsCommandLine::SetParams({u"  "});
    EXPECT_TRUE(TLoginSMX::NewLoginParameterFormat());
}

// The project is written even when it is 0, the terminal only when it is not empty, and it comes
// last in the text although it precedes the project among the arguments.
TEST_F(LoginSMXTest, BuildParamListWritesWhatTheCommandLineReads) {
    EXPECT_EQ(TLoginSMX::BuildParamList(u"anna", u"pw", 4, 2, String(), 0),
              u"/User:anna /Password:pw /Department:4 /Hotel:2 /Project:0");
    EXPECT_EQ(TLoginSMX::BuildParamList(u"anna", u"p w", 4, 2, u"KASSA1", 9),
              u"/User:anna /Password:p w /Department:4 /Hotel:2 /Project:9 /Terminal:KASSA1");
}

// The row comes from opening a named session, not from the login: the test logs in through the
// fixture and calls nothing that writes rows itself. Who is logged in when the session is opened
// decides whether there is a row and whose it is.
TEST_F(LoginSMXTest, ANamedSessionOfAnOrdinaryUserGetsALoginInformationRow) {
    TXState* state = TXState::Get(u"WithoutUser", nullptr, false, true);
    TXState::Drop(state, false);
    EXPECT_EQ(Rows(), u"");

    TLoginSMXTestAccess::LogIn(17, utOrdinary, 3);
    state = TXState::Get(u"NightAudit", nullptr, false, true);
    // The session number is read while the session is still held, before Drop gives it back.
    const String spid = IntToStr(state->SPID());
    TXState::Drop(state, false);
    const String computer = TWin32CL::GetCompName();
    // For user 17 at cash desk 3 the row reads pid, session number, 17, 3, 12 and the computer
    // name. It is still there after the session was dropped.
    EXPECT_EQ(Rows(), Pid() + u" " + spid + u" 17 3 12 " + computer + u";");

    // A system user gets none.
    TLoginSMXTestAccess::LogIn(18, utSystem);
    state = TXState::Get(u"Automation", nullptr, false, true);
    TXState::Drop(state, false);
    // The one row left is that of user 17; the session opened under the system user 18 added none.
    EXPECT_EQ(Count(u"PersonnelLogInfo"), 1);
}

// Rows are picked by process and terminal together. Both rows below have the same pid and the same
// user 17 and differ only in session and terminal, so a condition that leaves out the terminal
// would be noticed.
TEST_F(LoginSMXTest, TheRowsMoveToTheNextUserAndGoWithThePool) {
    const int pid = static_cast<int>(OsCommandLine::CurrentProcessId());
    const String computer = TWin32CL::GetCompName();
    Exec(u"INSERT INTO PersonnelLogInfo (pid, spid, FK_UserIdNumber, ProgramPart, TerminalName) "
         u"VALUES (?, 51, 17, 12, ?), (?, 52, 17, 12, 'OTHER')",
         {Variant(pid), Variant(computer), Variant(pid)});
    TLoginSMXTestAccess::LogIn(21, utOrdinary);
    // The arguments are the old user, the new user, the process and the terminal. Row 51 on this
    // computer goes from 17 to 21, and row 52 on OTHER keeps 17.
    EXPECT_TRUE(GetLoginSMX()->ChangePersonnelLogInfo(17, 21, pid, computer));
    EXPECT_EQ(One(u"SELECT group_concat(FK_UserIdNumber, ',') FROM PersonnelLogInfo ORDER BY spid").AsString(),
              u"21,17");

    // The message that the session pool is gone makes the service delete this process's rows for
    // this computer. The row of OTHER survives although its pid is the same.
    BroadcastNotify(msgStatePoolDestroyed, GetStateCollection());
    EXPECT_EQ(One(u"SELECT group_concat(TerminalName, ',') FROM PersonnelLogInfo").AsString(), u"OTHER");
}

// The terminal name here would turn into a condition true for every row if it were put into the
// statement text. Bound as a value it is merely a name that no row has.
TEST_F(LoginSMXTest, AComputerNameWithAQuoteStaysAValue) {
    Exec(u"INSERT INTO PersonnelLogInfo (pid, spid, FK_UserIdNumber, ProgramPart, TerminalName) "
         u"VALUES (1, 1, 17, 12, 'A'), (1, 2, 17, 12, 'B')");
    TLoginSMXTestAccess::LogIn(21, utOrdinary);
    const String injected = u"X' OR '1'='1";
    // Changing and deleting both report success when no row matches, so a true result does not
    // mean that a row was touched.
    EXPECT_TRUE(GetLoginSMX()->ChangePersonnelLogInfo(17, 21, 1, injected));
    EXPECT_TRUE(GetLoginSMX()->DeletePersonnelLogInfo(1, injected));
    // As part of the text, the name would have made both rows 21 or removed both. They are still
    // 17A and 17B.
    EXPECT_EQ(One(u"SELECT group_concat(FK_UserIdNumber || TerminalName, ',') FROM PersonnelLogInfo").AsString(),
              u"17A,17B");
    // The arguments are process, session and terminal. The name, quotes included, comes back from
    // the table unchanged.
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
        if (IsSkipped()) return;
        Reset();
    }
    void TearDown() override {
        if (IsSkipped()) return LoginSMXTest::TearDown();
        // The lists are reset before the base class takes the database down, so that rows of this
        // test are not left in them for the next one.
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

// The login holds only the key of the cash desk; the name is looked up in the shared list. Two
// rows are inserted so that a lookup that takes the first row would answer Bar instead of Shop.
TEST_F(LoginSMXSharedTest, TheCashDeskNameComesFromTheSharedCashBoxes) {
    Exec(u"INSERT INTO CashBox (Name, FK_Department, CashRegisterMarking, OpenCount, Amount, FK_CustomerHotel) "
         u"VALUES ('Bar', 1, 'M1', 0, 0, 100), ('Shop', 1, 'M2', 0, 0, 100)");
    const int shop = One(u"SELECT PK_CashBox FROM CashBox WHERE Name = 'Shop'").AsInteger();
    EXPECT_ANY_THROW(GetLoginSMX()->GetCashDeskName());
    TLoginSMXTestAccess::LogIn(17, utOrdinary, shop);
    EXPECT_EQ(GetLoginSMX()->GetCashDeskName(), u"Shop");
    // UpdateCashDeskId changes the desk of the present login without a new login. A key that no
    // cash box has, and -1, give an empty name rather than an exception.
    GetLoginSMX()->UpdateCashDeskId(shop + 100);
    EXPECT_EQ(GetLoginSMX()->GetCashDeskName(), u"");
    GetLoginSMX()->UpdateCashDeskId(-1);
    EXPECT_EQ(GetLoginSMX()->GetCashDeskName(), u"");
}

// Setting the project also sets the colour, but only when the project is found. The colour goes 7,
// stays 7 for the unknown 6, becomes 255 with project 5 and stays 255 when the project is set to
// 0.
TEST_F(LoginSMXSharedTest, TheLoggedInProjectBringsItsColour) {
    Exec(u"INSERT INTO ProjectCodes (PK_ProjectCode, Name, Number, Color, Period) VALUES (5, 'Spring', 'P5', 255, 0)");
    TLoginSMX* login = GetLoginSMX();
    login->SetLoggedInProjectColor(7);
    login->SetLoggedInProjectNumberPK(6);  // unknown: the colour stays
    EXPECT_EQ(login->GetLoggedInProjectColor(), 7);
    login->SetLoggedInProjectNumberPK(5);
    EXPECT_EQ(login->GetLoggedInProjectNumberPK(), 5);
    EXPECT_EQ(login->GetLoggedInProjectColor(), 255);
    login->SetLoggedInProjectNumberPK(0);
    EXPECT_EQ(login->GetLoggedInProjectColor(), 255);
}

// The name ANNA is the login name that the fixture gives every user. The date in the text is the
// hotel's system date.
TEST_F(LoginSMXSharedTest, TheSystemInfoTextNamesTheUserAndTheSystemDate) {
    EXPECT_ANY_THROW(TLoginSMX::GetSystemInfoText());
    TLoginSMXTestAccess::LogIn(17, utOrdinary);
    const String text = TLoginSMX::GetSystemInfoText();
    // A reverse search limited to position 0 tests whether the text starts with the expected part.
    // What follows " kl. " is left out of the comparison, as it is not fixed by the test.
    EXPECT_EQ(text.rfind(u"ANNA " + FormatDateTime(DefaultDateFormat(), THotelSetupTX::SystemDateGet()) + u" kl. ", 0),
              0u)
        << U8(text);
}

}  // namespace

namespace {

// Keeps every entry the login writes to the structured log, as one text each with the method trail
// of the moment.
class TCaptureLogger : public TLogger {
public:
    // Builds "type|trail|text|argument|argument". The entry is owned by this call and destroyed
    // when it returns, so everything needed is copied into text. An entry that is not a
    // TParameterList gives type and trail alone.
    void AddEntry(TLogEntryType AType, int32_t, std::unique_ptr<TLogMessage> Entry) override {
        String all = IntToStr(static_cast<int>(AType)) + u"|" + MethodTrail;
        if (auto* p = dynamic_cast<TParameterList*>(Entry.get())) {
            all += u"|" + p->Text;
            // Unicode strings are taken as text and arguments of other kinds through their integer
            // field, so the text of a string of another kind would not show up in Entries.
            for (const TVarRec& v : p->ConstArray)
                all += u"|" + (v.VType == vtUnicodeString ? v.VText : IntToStr(v.VInt));
        }
        Entries.push_back(all);
    }
    std::vector<String> Entries;
};

// A hotel (customer 100, hotel number 1) with the departments Reception (auto-charge, quick login)
// and Bar, and its staff. The system date is 2026-03-01; passwords expire after 30 days.
//   ANNA 17 "Secret"  ordinary, Reception, time registration, password of 2026-02-20
//   ERIK 18 "Bar1"    ordinary, Bar
//   OLD  19 "Oldpw"   ordinary, Reception, password of 2025-06-01 (expired)
//   SYS  30 "Syspw"   system user, Reception, password of 2020-01-01
// The master login is "Service" / "Geheim" and has no personnel row.
class LoginTest : public LoginSMXTest {
protected:
    // Builds the staff and the master login on top of the logged-out service. The order matters:
    // the environment before the initialization that goes with it, departments before the persons
    // linked to them, and the listener last so that it hears only the test.
    void SetUp() override {
        LoginSMXTest::SetUp();
        if (IsSkipped()) return;
        SetTestEnv("VELMORA_MASTER_USER", "Service");
        // The hash is computed from the password here, so it follows any change in how hashes are
        // made. The temporary text behind c_str lives until the end of this statement, which
        // covers the call.
        SetTestEnv("VELMORA_MASTER_PASSWORD_HASH", U8(MakeMasterPasswordHash(u"Geheim")).c_str());
        PersonelKL::Initialization();
        // Remembered because a login by command line can replace the terminal name in the shared
        // service, and Logout does not bring it back.
        Terminal = GetLoginSMX()->GetTerminal();
        // Empties the cached settings and lists before the rows go in, so that nothing held from
        // an earlier test hides them.
        Reset();
        Exec(u"INSERT INTO System (Number, SYSTEMDATE) VALUES (1, '20260301')");
        Exec(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, HotelNumber, LastName, OnlineBookingAllowed, "
             u"PaymentAtCheckin, PDFConversion, ProvisionPostOnGuest) VALUES (100, 7, 1, 'Grand', 0, 0, 0, 0)");
        Reception = Department(u"1", u"Reception", true);
        Bar = Department(u"2", u"Bar", false);
        Store(u"DefaultPasswordExpireAfter", u"30");
        Person(17, u"ANNA", u"Secret", utOrdinary, u"2026-02-20", Reception, true);
        Person(18, u"ERIK", u"Bar1", utOrdinary, u"2026-02-20", Bar);
        Person(19, u"OLD", u"Oldpw", utOrdinary, u"2025-06-01", Reception);
        Person(30, u"SYS", u"Syspw", utSystem, u"2020-01-01", Reception);
        GetNotificationSMX()->Add(&Listener, {ntLogin, ntLogout, ntUserChange, ntLoginFailed});
    }
    void TearDown() override {
        if (IsSkipped()) return LoginSMXTest::TearDown();
        GetNotificationSMX()->Remove(&Listener);
        // An ASSERT that ends the log test early would leave the file logger set to a local object
        // of that test. Taking it out here covers that path.
        SetFileLogger(nullptr);
        GetLoginSMX()->Logout(false);
        // Logout leaves these values as they are, so the terminal, the two flags and the
        // department for login are put back by hand.
        TLoginSMXTestAccess::Info().SetTerminal(Terminal);
        TLoginSMXTestAccess::Info().SetNoPicture(false);
        TLoginSMXTestAccess::Info().SetWebupdate(false);
        GetLoginSMX()->SetDepartmentIDForLogin(-1);
        // Has to come before the base tear-down, like the logout above, while the database and the
        // test registry are still in place.
        Reset();
        SetTestEnv("VELMORA_MASTER_USER", nullptr);
        SetTestEnv("VELMORA_MASTER_PASSWORD_HASH", nullptr);
        PersonelKL::Initialization();
        LoginSMXTest::TearDown();
    }
    // Forgets everything the units under test keep in memory between calls. A unit that gains
    // another cached list needs a line here, or a test may be answered with the rows of the one
    // before it.
    static void Reset() {
        TLoginSMXTestAccess::Forget();
        // Puts every setting back to the state of not having been read, so that the next query
        // goes to the table and not to a value from another test.
        for (TSettingRecord& r : SettingRecords()) {
            r.Loaded = -1;
            r.Cached.clear();
        }
        THotelSetupFX::ReloadSystemDate();
        CashBoxFX::Finalization();
        CashBoxFX::Initialization();
        DepartmentFX::Finalization();
        DepartmentFX::Initialization();
        PersonelAccessFX::Finalization();
        PersonelAccessFX::Initialization();
        PersonnelFX::Finalization();
        PersonnelFX::Initialization();
    }
    // One flag sets both Autocharge and UseQuickLogin. UseQuickUserChange is not among the
    // inserted columns, which the test of the login switches relies on.
    int Department(const String& ANumber, const String& AName, bool AQuick) {
        Exec(u"INSERT INTO Departments (DepartmentNumber, HotelNumber, Name, MarkAsDeleted, Autocharge, UseQuickLogin) "
             u"VALUES (?, 1, ?, 0, ?, ?)",
             {Variant(ANumber), Variant(AName), Variant(AQuick ? 1 : 0), Variant(AQuick ? 1 : 0)});
        // The key is given by the database. The highest one belongs to the row just inserted, as
        // departments are only added here.
        return One(u"SELECT MAX(PK_Department) FROM Departments").AsInteger();
    }
    // The code is bound twice, once for the first name, so ANNA becomes "FirstANNA Last".
    // PasswordExpireAfter is 0, which leaves the expiry to the hotel's default of 30 days. Group 4
    // and language 2 are what the login test reads back.
    void Person(int AId, const String& ACode, const String& APassword, TUserType AType, const String& ADate,
                int ADepartment, bool ATimeRegistration = false) {
        Exec(
            u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, PASSWD, PasswordExpireAfter, "
            u"UserTypeNumber, UserGroup, DateOfPassword, ActivePerson, MarkAsDeleted, LanguageIDPrefered, "
            u"EnableTimeRegistration) VALUES (?, ?, 'First' || ?, 'Last', ?, 0, ?, 4, ? || ' 00:00:00.000', 1, 0, 2, ?)",
            {Variant(AId), Variant(ACode), Variant(ACode), Variant(APassword), Variant(static_cast<int>(AType)),
             Variant(ADate), Variant(ATimeRegistration ? 1 : 0)});
        // Without this link the person exists but cannot log in: a correct password in a
        // department that is not the user's own is refused.
        Exec(u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES (?, ?)",
             {Variant(AId), Variant(ADepartment)});
    }
    // Deletes before inserting, so a key has one row however often a test stores it, and clears
    // the cache afterwards so that the new value is seen at once.
    void Store(const String& AKey, const String& AValue) {
        Exec(u"DELETE FROM HotelSetup WHERE SEARCHKEY = ?", {Variant(AKey)});
        Exec(u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue) VALUES (?, ?)", {Variant(AKey), Variant(AValue)});
        THotelSetupTX::CacheClear();
    }
    // A real login in hotel 1. The last argument false means that the user is to be logged in;
    // with true the login is only confirmed.
    TLoginError LogIn(const String& AUser, const String& APassword, int ADepartment) {
        return GetLoginSMX()->Login(afExecBooking, AUser, APassword, ADepartment, 1, 0, false);
    }
    // Reads the column directly instead of asking the service, so letter case shows and a change
    // that reached only the memory would be noticed.
    String StoredPassword(int AId) {
        return One(u"SELECT PASSWD FROM Personel WHERE UserIDNumber = ?", {Variant(AId)}).AsString();
    }

    String Terminal;
    int Reception = 0, Bar = 0;
    TListener Listener;
};

// The order of the checks shows in the results: an unknown user or wrong password is reported
// before an expired password, and the right to start the module is asked of a user whose login is
// otherwise correct.
TEST_F(LoginTest, CanLoginChecksTheUserHisPasswordItsExpiryAndHisRight) {
    // ERIK may not start the cashier.
    Exec(u"INSERT INTO PersonelAccess (UserIdNumber, AreaNumber, AreaFunctionNumber, Access) VALUES (18, ?, ?, 2)",
         {Variant(static_cast<int>(ppSelector)), Variant(static_cast<int>(afExecCashier))});
    struct Case {
        TSelectorAreaFunctions Module;
        const char16_t* User;
        const char16_t* Password;
        bool AtBar;
        TLoginError Expected;
    };
    // OLD's password of 2025-06-01 ran out after 30 days on 2025-07-01, well before the system
    // date 2026-03-01. The master name typed as password asks for the master password only for a
    // user who exists, and does so even for OLD, whose own password has expired.
    const Case cases[] = {
        {afExecBooking, u"anna", u"SECRET", false, erNone},  // letter case ignored, in name and password
        {afExecBooking, u"ANNA", u"secret", false, erNone},
        {afExecBooking, u"anna", u"Secret!", false, erInvalidLogin},
        {afExecBooking, u"anna", u"Secret", true, erInvalidLogin},  // not her department
        {afExecBooking, u"", u"Secret", false, erInvalidLogin},
        {afExecDummy, u"", u"Secret", false, erInvalidLogin},
        {afExecBooking, u"nobody", u"Secret", false, erInvalidLogin},
        {afExecBooking, u"anna", u"service", false, erMasterPasswordRequired},  // the master name as password
        {afExecBooking, u"old", u"SERVICE", false, erMasterPasswordRequired},
        {afExecBooking, u"nobody", u"service", false, erInvalidLogin},
        {afExecBooking, u"old", u"oldpw", false, erPasswordExpired},
        {afExecBooking, u"old", u"wrong", false, erInvalidLogin},  // the expiry is told only to its owner
        {afExecBooking, u"sys", u"syspw", false, erNone},          // a system user's password never expires
        {afExecBooking, u"erik", u"bar1", true, erNone},
        {afExecCashier, u"erik", u"bar1", true, erNoAccess},
    };
    TLoginSMX* login = GetLoginSMX();
    for (const Case& c : cases)
        EXPECT_EQ(login->CanLogin(c.Module, c.User, c.Password, c.AtBar ? Bar : Reception, 1), c.Expected)
            << U8(c.User) << " / " << U8(c.Password);
    // CanLogin answers the question without logging anybody in, even after the cases that gave
    // erNone.
    EXPECT_EQ(login->GetLoginState(), lsNotLoggedIn);

    // OLD's own period is 0 and now the hotel's default is 0 as well, which means that passwords
    // do not expire.
    Store(u"DefaultPasswordExpireAfter", u"0");
    EXPECT_EQ(login->CanLogin(afExecBooking, u"old", u"oldpw", Reception, 1), erNone);
}

// Goes through a first login, a logout, a new login, a user change and two refused logins, and
// compares the announcements of all of them at the end.
TEST_F(LoginTest, ALoginFillsTheUserAndEveryChangeIsAnnounced) {
    TLoginSMX* login = GetLoginSMX();
    ASSERT_EQ(LogIn(u"anna", u"SECRET", Reception), erNone);
    EXPECT_EQ(login->GetLoginState(), lsLoggedIn);
    EXPECT_EQ(login->GetUserIDNumber(), 17);
    EXPECT_EQ(login->GetUserName(), u"ANNA");    // as stored
    EXPECT_EQ(login->GetPassword(), u"SECRET");  // as typed
    EXPECT_EQ(login->GetFullName(), u"FirstANNA Last");
    EXPECT_EQ(login->GetUserGroup(), ugUser);
    EXPECT_EQ(login->GetUserType(), utOrdinary);
    EXPECT_EQ(login->GetPreferredLanguageID(), 2);
    EXPECT_EQ(login->GetPK_Department(), Reception);
    EXPECT_EQ(login->GetDepartmentName(), u"Reception");
    EXPECT_EQ(login->GetDepartmentNumber(), u"1");
    EXPECT_EQ(login->GetHotelNumber(), 1);
    EXPECT_EQ(login->GetHotelCustomerNumber(), 100);
    EXPECT_EQ(login->GetArea(), afExecBooking);
    EXPECT_FALSE(login->GetIsMasterLogin());
    EXPECT_TRUE(login->GetEnableTimeRegistration());
    // The expiry of the password she logged in with: 2026-02-20 and 30 days.
    EXPECT_EQ(login->GetExpires(), EncodeDate(2026, 3, 22));
    // Counted from the system date 2026-03-01 to 2026-03-22, so the result does not depend on the
    // clock of the machine.
    EXPECT_EQ(login->GetExpiresIn(), 21);
    String password, user;
    int department = 0, hotel = 0;
    TLoginSMX::GetLastLoginInfo(password, user, department, hotel);
    // The department is shown relative to Reception, whose key is not known beforehand, so 0 means
    // the same department. The user name was saved as stored, the password as typed.
    EXPECT_EQ(user + u"|" + password + u"|" + IntToStr(department - Reception) + u"|" + IntToStr(hotel),
              u"ANNA|SECRET|0|1");

    login->Logout(false);
    ASSERT_EQ(LogIn(u"anna", u"secret", Reception), erNone);
    ASSERT_EQ(LogIn(u"erik", u"bar1", Bar), erNone);  // a user change
    EXPECT_EQ(login->GetUserName(), u"ERIK");
    // ANNA has time registration and ERIK has not, so a value left over from the replaced user
    // would show here.
    EXPECT_FALSE(login->GetEnableTimeRegistration());
    EXPECT_EQ(LogIn(u"anna", u"wrong", Reception), erInvalidLogin);
    // A check that is only confirmed never logs in, correct as it is.
    EXPECT_EQ(login->Login(afExecBooking, u"anna", u"secret", Reception, 1, 0, true), erInvalidLogin);
    // Two refused attempts for ANNA have left ERIK logged in and his values untouched.
    EXPECT_EQ(login->GetUserName(), u"ERIK");
    // The third login finds ANNA still logged in and so gives ntUserChange in place of ntLogin.
    // The last two entries are the wrong password and the login that was only confirmed.
    EXPECT_EQ(Listener.Heard,
              (std::vector<TNotificationType>{ntLogin, ntLogout, ntLogin, ntUserChange, ntLoginFailed, ntLoginFailed}));
    EXPECT_FALSE(Listener.WithData);
}

// A row follows the user only in a direct change from 17 to 18. After a logout there is no user to
// replace, so the next login of ANNA leaves the row with 18.
TEST_F(LoginTest, TheLoginInformationRowsMoveOnlyWhenAUserIsReplaced) {
    ASSERT_EQ(LogIn(u"anna", u"secret", Reception), erNone);
    TXState* state = TXState::Get(u"Work", nullptr, false, true);
    TXState::Drop(state, false);
    EXPECT_EQ(One(u"SELECT group_concat(FK_UserIdNumber, ',') FROM PersonnelLogInfo").AsString(), u"17");
    ASSERT_EQ(LogIn(u"erik", u"bar1", Bar), erNone);
    EXPECT_EQ(One(u"SELECT group_concat(FK_UserIdNumber, ',') FROM PersonnelLogInfo").AsString(), u"18");
    GetLoginSMX()->Logout(false);
    ASSERT_EQ(LogIn(u"anna", u"secret", Reception), erNone);
    EXPECT_EQ(One(u"SELECT group_concat(FK_UserIdNumber, ',') FROM PersonnelLogInfo").AsString(), u"18");
}

// The master login has no row to take values from, so each value has to come from a default or
// from the call itself, not from whoever the personnel list happens to stand on.
TEST_F(LoginTest, AMasterLoginWithoutAPersonnelRowTakesNoOtherUsersValues) {
    TLoginSMX* login = GetLoginSMX();
    EXPECT_EQ(LogIn(u"service", u"wrong", Reception), erInvalidLogin);
    ASSERT_EQ(LogIn(u"service", u"GEHEIM", Bar), erNone);
    EXPECT_EQ(login->GetUserIDNumber(), -1);
    // The name stays as typed, since there is no stored spelling to replace it as there is for
    // ANNA.
    EXPECT_EQ(login->GetUserName(), u"service");
    // First and last name are both empty, and the blank that joins them remains.
    EXPECT_EQ(login->GetFullName(), u" ");
    EXPECT_TRUE(login->GetIsMasterLogin());
    EXPECT_TRUE(login->GetIsSorvantaLogin());
    EXPECT_EQ(login->GetUserGroup(), ugSorvanta);
    EXPECT_EQ(login->GetUserType(), utSystem);
    // The department comes from the call. The master login is accepted at Bar without a link to
    // any department.
    EXPECT_EQ(login->GetPK_Department(), Bar);
    EXPECT_EQ(login->GetDepartmentName(), u"Bar");
    EXPECT_EQ(login->GetPreferredLanguageID(), 9);
    EXPECT_FALSE(login->GetEnableTimeRegistration());
    EXPECT_EQ(login->HasAccess(afExecManagement, 0), alReadWrite);
    EXPECT_FALSE(Reg.KeyExists(TRegRoot::CurrentUser, Key()));  // the master login is never saved
    // No login-information row names anybody for the master.
    TXState* state = TXState::Get(u"Work", nullptr, false, true);
    TXState::Drop(state, false);
    EXPECT_EQ(Count(u"PersonnelLogInfo"), 0);
}

// The area afExecDummy does not loosen the password check: neither any text nor the master
// password opens ANNA's login.
TEST_F(LoginTest, TheSystemsOwnUsersNeedTheirOwnPasswordToo) {
    TLoginSMX* login = GetLoginSMX();
    EXPECT_EQ(login->CanLogin(afExecDummy, u"anna", u"anything", Reception, 1), erInvalidLogin);
    EXPECT_EQ(login->CanLogin(afExecDummy, u"anna", u"Geheim", Reception, 1), erInvalidLogin);
    // The hotel number -1 is accepted together with a valid department.
    EXPECT_EQ(login->CanLogin(afExecDummy, u"anna", u"secret", Reception, -1), erNone);
    EXPECT_EQ(login->CanLogin(afExecDummy, u"anna", u"secret", Reception + 10, 1),
              erInvalidLogin);  // no such department

    // SystemLogin looks for a user by type and takes no password from the caller. An ordinary type
    // is refused outright, and utAutoNight fails because the staff has nobody of that type.
    EXPECT_EQ(login->SystemLogin(utOrdinary, 1), erInvalidLogin);
    EXPECT_EQ(login->SystemLogin(utAutoNight, 1), erUnspecifiedError);
    EXPECT_EQ(login->GetLoginState(), lsNotLoggedIn);
    ASSERT_EQ(login->SystemLogin(utSystem, 1), erNone);
    // SYS is the only person of type utSystem in the set-up, and her password of 2020 does not
    // stand in the way.
    EXPECT_EQ(login->GetUserName(), u"SYS");
    EXPECT_EQ(login->GetArea(), afExecDummy);
    EXPECT_EQ(login->GetPK_Department(), Reception);  // the hotel's auto-charge department
    EXPECT_EQ(login->GetDepartmentName(), u"Reception");
}

// Covers the static form, which changes any user by number, and the form on the service, which
// changes the user logged in and refreshes his values as well.
TEST_F(LoginTest, APasswordChangeIsCheckedWrittenAndUsableAtOnce) {
    Store(u"MinimumPasswordLength", u"6");
    TXState* state = TXState::Get(u"Password", nullptr, true, true);
    // Three refusals, each reported by false and not by an exception: 3 characters against a
    // minimum of 6, 11 characters, and a user number nobody has.
    EXPECT_FALSE(TLoginSMX::ChangePassword(state, 17, u"abc"));
    EXPECT_FALSE(TLoginSMX::ChangePassword(state, 17, u"12345678901"));  // longer than the column holds
    EXPECT_FALSE(TLoginSMX::ChangePassword(state, 99, u"Newpass"));
    TXState::Drop(state, true);
    EXPECT_EQ(StoredPassword(17), u"Secret");

    TLoginSMX* login = GetLoginSMX();
    EXPECT_THROW(login->ChangePassword(TXState::GetDefaultState(), u"Newpass"), Exception);  // nobody logged in
    ASSERT_EQ(LogIn(u"anna", u"secret", Reception), erNone);
    state = TXState::Get(u"Password", nullptr, true, true);
    EXPECT_TRUE(login->ChangePassword(state, u"Newpass"));
    TXState::Drop(state, true);
    EXPECT_EQ(StoredPassword(17), u"Newpass");
    // The date written is the hotel's system date. The expiry below follows from it: 2026-03-01
    // and 30 days give 2026-03-31, 30 days ahead.
    EXPECT_EQ(One(u"SELECT substr(DateOfPassword, 1, 10) FROM Personel WHERE UserIDNumber = 17").AsString(),
              u"2026-03-01");
    EXPECT_EQ(login->GetPassword(), u"Newpass");
    EXPECT_EQ(login->GetExpires(), EncodeDate(2026, 3, 31));
    EXPECT_EQ(login->GetExpiresIn(), 30);
    // The user logs in again with the new password, not with the old one.
    login->Logout(false);
    // The old password is refused right after the change, so the login list kept in memory has to
    // be changed along with the table.
    EXPECT_EQ(LogIn(u"anna", u"secret", Reception), erInvalidLogin);
    EXPECT_EQ(LogIn(u"anna", u"NEWPASS", Reception), erNone);

    // An expired password, changed, no longer counts as expired.
    EXPECT_EQ(login->CanLogin(afExecBooking, u"old", u"oldpw", Reception, 1), erPasswordExpired);
    state = TXState::Get(u"Password", nullptr, true, true);
    // ANNA is logged in at this point; the static form changes OLD and leaves her login alone.
    EXPECT_TRUE(TLoginSMX::ChangePassword(state, 19, u"Fresh1"));
    TXState::Drop(state, true);
    EXPECT_EQ(login->CanLogin(afExecBooking, u"old", u"fresh1", Reception, 1), erNone);
}

TEST_F(LoginTest, QuotesInNamesPasswordsAndCardCodesStayValues) {
    Person(40, u"O'BRIEN", u"It's", utOrdinary, u"2026-02-25", Reception);
    // Cleared after the set-up, so the loop below looks only at statements that the service's own
    // calls produce.
    sessions::Probe().Statements.clear();
    TLoginSMX* login = GetLoginSMX();
    EXPECT_EQ(login->CanLogin(afExecBooking, u"o'brien", u"IT'S", Reception, 1), erNone);
    EXPECT_EQ(login->CanLogin(afExecBooking, u"x' OR '1'='1", u"x' OR '1'='1", Reception, 1), erInvalidLogin);
    EXPECT_EQ(login->GetUserNameFromPassword(afExecBooking, String(), u"it's", Reception, 1), u"O'BRIEN");
    EXPECT_EQ(login->LoginViaCard(afExecBooking, u"C' OR '1'='1"), erInvalidLogin);
    // Finding the right user is not enough: the values must not appear in the text of any
    // statement either, so a query with escaped quotes would still fail here.
    for (const String& sql : sessions::Probe().Statements) {
        EXPECT_EQ(sql.find(u"BRIEN"), String::npos) << U8(sql);
        EXPECT_EQ(sql.find(u"'1'='1"), String::npos) << U8(sql);
    }
}

// ERIK at Bar and EVA at Reception have the same password apart from letter case, so the
// department decides who is meant. Nobody with it, or more than one, gives an empty name.
TEST_F(LoginTest, TheUserOfAPasswordIsTheOneUserOfTheDepartmentWithIt) {
    Person(41, u"EVA", u"bar1", utOrdinary, u"2026-02-25", Reception);
    TLoginSMX* login = GetLoginSMX();
    // Nobody logged in: the login list of the hotel is read for the question.
    EXPECT_EQ(login->GetUserNameFromPassword(afExecBooking, String(), u"BAR1", Bar, 1), u"ERIK");
    EXPECT_EQ(login->GetUserNameFromPassword(afExecBooking, String(), u"Secret", Bar, 1), u"");
    ASSERT_EQ(LogIn(u"anna", u"secret", Reception), erNone);
    EXPECT_EQ(login->GetUserNameFromPassword(afExecBooking, u"EVA", u"bar1", Reception, 1), u"EVA");
    Person(42, u"IDA", u"Bar1", utOrdinary, u"2026-02-25", Reception);
    // The list was read before IDA was added and would not show her. Read anew it has two holders
    // of the password in Reception, and naming EVA in the call does not settle it.
    TLoginSMXTestAccess::Forget();  // a list that holds IDA too
    EXPECT_EQ(login->GetUserNameFromPassword(afExecBooking, u"EVA", u"bar1", Reception, 1), u"");
}

// Each case runs the whole way from parameters to logged-in user. Parameters in the old format end
// in erUnspecifiedError, while a wrong password ends in erInvalidLogin.
TEST_F(LoginTest, TheCommandLineLogsInOverTheLastLogin) {
    TLoginSMX* login = GetLoginSMX();
    const String reception = IntToStr(Reception);
    TLoginSMX::SaveLoginInfo(u"bar1", u"erik", Bar, 1);
    struct Case {
        std::vector<String> Params;
        TLoginError Expected;
        const char16_t* User;  // logged in afterwards, or empty
    };
    const Case cases[] = {
        {{}, erInvalidLogin, u""},                 // no parameters: the registry's login is only confirmed
        {{u"/Terminal:kassa9"}, erNone, u"ERIK"},  // the rest from the registry
        {{u"-user:anna", u"/password:secret", u"/Department:" + reception, u"/NOPIC", u"/Hotel:"}, erNone, u"ANNA"},
        {{u"/Password:wrong"}, erInvalidLogin, u""},
        {{u"user:anna"}, erUnspecifiedError, u""},
    };
    for (const Case& c : cases) {
        // Starts every case without a user, so a name found afterwards can only come from this
        // case's login.
        login->Logout(false);
        OsCommandLine::SetParams(c.Params);
        EXPECT_EQ(login->LoginViaParams(afExecBooking), c.Expected) << U8(c.User);
        EXPECT_EQ(login->GetLoginState() == lsLoggedIn ? login->GetUserName() : String(), c.User);
    }
    // The terminal was set by the second case and has outlasted the logouts since; the later cases
    // gave none and did not clear it.
    EXPECT_EQ(login->GetTerminal(), u"KASSA9");
    OsCommandLine::SetParams({u"-user:anna", u"/password:secret", u"/Department:" + reception, u"/NOPIC"});
    login->Logout(false);
    ASSERT_EQ(login->LoginViaParams(afExecBooking), erNone);
    EXPECT_EQ(login->GetDepartmentIDForLogin(), Reception);
    EXPECT_TRUE(login->GetNoPicture());
    // Follows from the department for login: Reception was created with quick login, so reading
    // /Department also switches this on.
    EXPECT_TRUE(login->GetUseQuickLogin());

    // A parameter that cannot be read fails the call after the login was tried.
    OsCommandLine::SetParams({u"/user:anna", u"/password:secret", u"/department:" + reception, u"/RunScheduled:soon"});
    login->Logout(false);
    // The exception does not undo the login, and ANNA is in afterwards. A caller that catches it
    // has to ask the login state and not assume a failure.
    EXPECT_THROW(login->LoginViaParams(afExecBooking), Exception);
    EXPECT_EQ(login->GetUserName(), u"ANNA");
}

// The card names the user and stands in for the password, but the department still comes from
// elsewhere: the present login if there is one, else the last login saved.
TEST_F(LoginTest, ALoginCardLogsItsHolderIn) {
    Exec(u"INSERT INTO Card (CardString, LogNumber) VALUES ('CARD-17', 1), ('CARD-18', 2)");
    Exec(u"INSERT INTO CardType (Enabled, Name, Type) VALUES (1, 'Login', ?)", {Variant(static_cast<int>(ctLogin))});
    Exec(
        u"INSERT INTO CardTypeXTab (FK_Card, FK_CardType) SELECT PK_Card, (SELECT MAX(PK_CardType) FROM CardType) FROM Card");
    // "CARD-" has five characters, so the text from position 6 is the user number: CARD-17 belongs
    // to 17.
    Exec(u"INSERT INTO PersonnelCardXTab (FK_Card, UserIDNumber, LogNumberCreate) "
         u"SELECT PK_Card, CAST(substr(CardString, 6) AS INTEGER), 1 FROM Card");
    TLoginSMX* login = GetLoginSMX();
    EXPECT_EQ(login->LoginViaCard(afExecBooking, u"CARD-17"), erInvalidLogin);  // no last login: no department
    // No person is called "someone", so what the card login takes from the saved values is the
    // place and not the user.
    TLoginSMX::SaveLoginInfo(u"x", u"someone", Reception, 1);
    EXPECT_EQ(login->LoginViaCard(afExecBooking, u"CARD-99"), erInvalidLogin);
    ASSERT_EQ(login->LoginViaCard(afExecBooking, u"CARD-17"), erNone);
    EXPECT_EQ(login->GetUserName(), u"ANNA");
    // Logged in: the card works in the department of the present login, where ERIK has none.
    EXPECT_EQ(login->LoginViaCard(afExecBooking, u"CARD-18"), erInvalidLogin);
    EXPECT_EQ(login->GetUserName(), u"ANNA");
}

// Five situations are logged: a failed login, a completed one, the two halves of a user change,
// and an error inside CanLogin. Neither the typed nor the stored passwords may appear in any of
// them.
TEST_F(LoginTest, NoPasswordReachesTheLogOrANotification) {
    TCaptureLogger logger;
    SetFileLogger(&logger);
    TLoginSMX* login = GetLoginSMX();
    // The wrong password contains the right one, so the search for SECRET below finds it too if a
    // failed attempt were logged with what was typed.
    EXPECT_EQ(LogIn(u"anna", u"Secretx", Reception), erInvalidLogin);
    ASSERT_EQ(LogIn(u"anna", u"secret", Reception), erNone);
    ASSERT_EQ(LogIn(u"erik", u"bar1", Bar), erNone);
    // With the list still in memory CanLogin would not need the table. Forgetting it forces a read
    // of the dropped table and so the error.
    TLoginSMXTestAccess::Forget();
    Exec(u"DROP TABLE Personel");
    EXPECT_EQ(login->CanLogin(afExecBooking, u"anna", u"secret", Reception, 1), erUnspecifiedError);
    SetFileLogger(nullptr);

    // An ASSERT, because the lines below index the entries directly and must not run with fewer
    // than five.
    ASSERT_EQ(logger.Entries.size(), 5u);
    EXPECT_NE(logger.Entries[0].find(u"|Login failed|"), String::npos) << U8(logger.Entries[0]);
    EXPECT_NE(logger.Entries[1].find(u"Login completed"), String::npos);
    EXPECT_NE(logger.Entries[2].find(u"User changed successfully from:|ANNA"), String::npos) << U8(logger.Entries[2]);
    EXPECT_NE(logger.Entries[3].find(u"User changed successfully to:|ERIK"), String::npos);
    // The entry has to begin with type 4 and a trail that names CanLogin alone, so methods entered
    // before it have left the trail again.
    EXPECT_EQ(logger.Entries[4].rfind(u"4|\"TLoginSMX.CanLogin\"|", 0), 0u) << U8(logger.Entries[4]);
    for (const String& entry : logger.Entries) {
        // The passwords were typed and stored in different letter case, so both sides are compared
        // in upper case.
        const String upper = AnsiUpperCase(entry);
        EXPECT_EQ(upper.find(u"SECRET"), String::npos) << U8(entry);
        EXPECT_EQ(upper.find(u"BAR1"), String::npos) << U8(entry);
    }
    // The trail is empty again even though the last call failed inside its method.
    EXPECT_TRUE(logger.MethodTrail.empty());
    EXPECT_FALSE(Listener.WithData);
}

// A row for function 5 limits ERIK to reading there. Function 6 has no row and gives full access,
// so rights are restrictions stored per function.
TEST_F(LoginTest, AccessIsTheLoggedInUsersLevel) {
    Exec(u"INSERT INTO PersonelAccess (UserIdNumber, AreaNumber, AreaFunctionNumber, Access) VALUES (18, ?, 5, 0)",
         {Variant(static_cast<int>(ppCashier))});
    TLoginSMX* login = GetLoginSMX();
    EXPECT_EQ(login->HasAccess(afExecCashier, 5), alNoAccess);  // nobody logged in
    ASSERT_EQ(LogIn(u"erik", u"bar1", Bar), erNone);
    EXPECT_EQ(login->HasAccess(afExecCashier, 5), alReadOnly);
    EXPECT_EQ(login->HasAccess(afExecCashier, 6), alReadWrite);
    // Checking another user leaves the shared rights those of the user logged in.
    EXPECT_EQ(login->CanLogin(afExecBooking, u"anna", u"secret", Reception, 1), erNone);
    // ANNA has no row for function 5 and would have full access. Still reading alReadOnly shows
    // that her check did not replace ERIK's rights.
    EXPECT_EQ(TPersonelAccessFX::Shared()->HasAccess(5, ppCashier), alReadOnly);

    struct Case {
        TProgramPart Part;
        TSelectorAreaFunctions Area;
    };
    // Both night audit parts lead to the same area, and ppPDA falls to afExecDummy.
    for (const Case& c : {Case{ppNightAuditStub, afExecNightAudit}, Case{ppNightAudit, afExecNightAudit},
                          Case{ppCashier, afExecCashier}, Case{ppPDA, afExecDummy}})
        EXPECT_EQ(TLoginSMX::ProgramPartToSelectorArea(c.Part), c.Area) << static_cast<int>(c.Part);
}

// The terminal's cash box comes first, then the user's own, and -1 when neither settles it.
// GetCashBoxCD holds the row found by the latest GetCashBox call, so it has to be read before
// asking for another.
TEST_F(LoginTest, TheCashBoxIsTheTerminalsElseTheUsersOneInTheDepartment) {
    TLoginSMX* login = GetLoginSMX();
    ASSERT_EQ(LogIn(u"anna", u"secret", Reception), erNone);
    EXPECT_EQ(login->GetCashBox(17, u"KASSA1"), -1);  // no fiscal printer
    EXPECT_EQ(login->GetCashBoxCD(), nullptr);

    Store(u"FiscalPrinterSweden", u"1");
    // Gone differs from the others in its MarkAsDeleted value; the terminal KASSA2 is tied to it.
    Exec(
        u"INSERT INTO CashBox (Name, FK_Department, CashRegisterMarking, OpenCount, Amount, FK_CustomerHotel, MarkAsDeleted) "
        u"VALUES ('Bar', ?, 'M1', 0, 0, 100, NULL), ('Shop', ?, 'M2', 0, 0, 100, NULL), ('Gone', ?, 'M3', 0, 0, 100, 46000)",
        {Variant(Reception), Variant(Reception), Variant(Reception)});
    auto box = [&](const char16_t* AName) {
        return One(u"SELECT PK_CashBox FROM CashBox WHERE Name = ?", {Variant(String(AName))}).AsInteger();
    };
    Exec(u"INSERT INTO Terminals (Name, FK_CashBox, NightAuditRunning, TerminateOnce, TerminateAll) "
         u"VALUES ('KASSA1', ?, 0, 0, 0), ('KASSA2', ?, 0, 0, 0), ('KASSA3', ?, 0, 0, 0)",
         {Variant(box(u"Shop")), Variant(box(u"Gone")), Variant(box(u"Bar"))});
    Exec(u"INSERT INTO CashBoxPersonelXTab (FK_CashBox, FK_Personel) VALUES (?, 17)", {Variant(box(u"Bar"))});

    // ANNA's own cash box is Bar, but this terminal has Shop, and the terminal wins.
    EXPECT_EQ(login->GetCashBox(17, u"KASSA1"), box(u"Shop"));
    // Stops the test on a null data set, as the next line reads a field through it.
    ASSERT_NE(login->GetCashBoxCD(), nullptr);
    EXPECT_EQ(login->GetCashBoxCD()->FieldByName(u"Name").GetAsString(), u"Shop");
    EXPECT_EQ(login->GetCashBox(17, u"kassa3"), box(u"Bar"));
    EXPECT_EQ(login->GetCashBoxCD()->FieldByName(u"Name").GetAsString(), u"Bar");
    EXPECT_EQ(login->GetCashBox(17, u"KASSA2"), box(u"Bar"));  // the terminal's cash box is deleted
    EXPECT_EQ(login->GetCashBox(17, u"UNKNOWN"), box(u"Bar"));
    // ERIK has no cash box of his own, and the unknown terminal offers none.
    EXPECT_EQ(login->GetCashBox(18, u"UNKNOWN"), -1);
    Exec(u"INSERT INTO CashBoxPersonelXTab (FK_CashBox, FK_Personel) VALUES (?, 17)", {Variant(box(u"Shop"))});
    EXPECT_EQ(login->GetCashBox(17, u"UNKNOWN"), -1);  // two: none is hers
}

// The switches depend on the department for login and not on a user, so the test never logs in. As
// long as the department can be read its answer stands, even where the hotel's setting says
// otherwise.
TEST_F(LoginTest, TheLoginSwitchesAskTheDepartmentElseTheHotel) {
    TLoginSMX* login = GetLoginSMX();
    Store(u"QuickUserChange", u"1");
    login->SetDepartmentIDForLogin(Reception);
    EXPECT_TRUE(login->GetUseQuickLogin());
    // The hotel has QuickUserChange on, but Reception has not, and the department's answer counts.
    EXPECT_FALSE(login->GetUseQuickUserChange());
    login->SetDepartmentIDForLogin(Bar);
    EXPECT_FALSE(login->GetUseQuickLogin());

    // Departments that cannot be read: the hotel's settings answer.
    Exec(u"DROP TABLE Departments");
    // The departments were already read above, so the list has to be made anew for the missing
    // table to be noticed.
    DepartmentFX::Finalization();
    DepartmentFX::Initialization();
    // From here the hotel answers: QuickUserChange was stored as 1 and is now true, and the
    // switches for which the test stored nothing are false.
    EXPECT_FALSE(login->GetUseQuickLogin());
    EXPECT_TRUE(login->GetUseQuickUserChange());
    EXPECT_FALSE(login->GetUseForceOperatorUponFunctions());
    EXPECT_FALSE(login->GetUseOneClickPosting());
}

}  // namespace
