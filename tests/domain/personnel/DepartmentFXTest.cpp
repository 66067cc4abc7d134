// Departments: the one-character numbers and their alphabet, the next free number of a hotel, the
// re-numbering per hotel, the selections' statements, the hotel condition of an opening, the shared
// lists with the flags read through them, and the links of users to departments.
#include "domain/DomainFixture.h"
#include "domain/personnel/DepartmentFX.h"
#include "domain/personnel/PersonelDepartmentsXtabFX.h"
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

namespace {

// Checks the department query and the table that links users to departments, on rows each test
// inserts for itself. Selections are judged in two ways: Statement builds the SQL text without
// opening the query, while opening the client data set loads the rows, which can then be counted,
// searched and moved through. SetUp and TearDown both finalize and initialize the department unit,
// so the shared lists loaded in one test are not carried into the next.
class DepartmentFXTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        DepartmentFX::Finalization();
        DepartmentFX::Initialization();
    }
    void TearDown() override {
        if (IsSkipped()) return DomainTest::TearDown();
        DepartmentFX::Finalization();
        DepartmentFX::Initialization();
        DomainTest::TearDown();
    }
    void Hotel(int CustomerNumber, int HotelNumber, const String& Name) {
        // A hotel is a Customer row with two numbers: its own key, such as 100, and the hotel
        // number, such as 3. Departments refer to the second.
        Exec(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, HotelNumber, LastName, OnlineBookingAllowed, "
             u"PaymentAtCheckin, PDFConversion, ProvisionPostOnGuest) VALUES (?, 7, ?, ?, 0, 0, 0, 0)",
             {Variant(CustomerNumber), Variant(HotelNumber), Variant(Name)});
    }
    // A department; a hotel below 0 stores NULL.
    int Department(const String& Number, int HotelNumber, const String& Name = u"Dep", bool Deleted = false) {
        Exec(u"INSERT INTO Departments (DepartmentNumber, HotelNumber, Name, MarkAsDeleted) VALUES (?, ?, ?, ?)",
             {Variant(Number), HotelNumber < 0 ? Null() : Variant(HotelNumber), Variant(Name),
              Variant(Deleted ? 1 : 0)});
        // The new key is read back as the highest one, which holds because keys rise with each
        // insert and a test inserts one row at a time.
        return One(u"SELECT MAX(PK_Department) FROM Departments").AsInteger();
    }
    void Person(int UserIDNumber) {
        // The code is made from the number, so user 7 becomes U7 and no two users of a test share
        // one.
        Exec(u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, PASSWD, PasswordExpireAfter, "
             u"UserTypeNumber, DateOfPassword) VALUES (?, ?, 'F', 'L', 'x', 0, 1, '2026-01-01 00:00:00.000')",
             {Variant(UserIDNumber), Variant(u"U" + IntToStr(UserIDNumber))});
    }
    static String Statement(TDepartmentFX& Q) {
        // Builds the text from the current selection; reading GetSQL without this call would not
        // show the selection just made.
        Q.CreateSQL();
        return Q.GetSQL().GetText();
    }
};

TEST_F(DepartmentFXTest, DepartmentStrListTurnsKeysIntoAlphabetCharacters) {
    EXPECT_EQ(TDepartmentFX::DepartmentStr(), u"123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // A key is a position in the alphabet counted from 1: 10 is the first letter after the nine
    // digits, and 35 is Z. That is why 0 and 36 below are out of range.
    EXPECT_EQ(TDepartmentFX::DepartmentStrList(u"1,10,35"), u"1AZ");
    // A blank separates keys as well as a comma, and the result keeps the order given instead of
    // sorting it.
    EXPECT_EQ(TDepartmentFX::DepartmentStrList(u"9 2"), u"92");
    EXPECT_EQ(TDepartmentFX::DepartmentStrList(u""), u"");
    EXPECT_THROW(TDepartmentFX::DepartmentStrList(u"0"), ERangeError);
    EXPECT_THROW(TDepartmentFX::DepartmentStrList(u"1,36"), ERangeError);
    EXPECT_THROW(TDepartmentFX::DepartmentStrList(u"1,x"), EConvertError);
}

TEST_F(DepartmentFXTest, ValidateAndValidateStrFollowTheAlphabetAndTheValidList) {
    struct Case {
        const char16_t* Value;
        // An empty list allows the whole alphabet; otherwise the value must also occur in the
        // list, so C fails against AB.
        const char16_t* Valid;
        bool Expected;
    } cases[] = {
        {u"A", u"", true}, {u"a", u"", false},  {u"AB", u"", false},  {u"0", u"", false},
        {u"1", u"", true}, {u"B", u"AB", true}, {u"C", u"AB", false}, {u"Z", u"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(TDepartmentFX::Validate(c.Value, c.Valid), c.Expected) << U8(c.Value);
    // An empty value raises an error, whereas a wrong character just answers false.
    EXPECT_THROW(TDepartmentFX::Validate(u"", u""), ERangeError);

    String text = u"a0b";
    // The text is changed in place: letters become upper case and characters that are not allowed
    // drop out, so a0b turns into AB. The next case shows that the list may be given in lower
    // case.
    EXPECT_EQ(TDepartmentFX::ValidateStr(text, u"AB"), 0);
    EXPECT_EQ(text, u"AB");
    text = u"a0";
    EXPECT_EQ(TDepartmentFX::ValidateStr(text, u"ab"), 2);
    EXPECT_EQ(text, u"A");
    text = u"1-";
    EXPECT_EQ(TDepartmentFX::ValidateStr(text, u""), 1);
    EXPECT_EQ(text, u"1");
    text = u"";
    // Empty text has its own answer, -1, and stays empty.
    EXPECT_EQ(TDepartmentFX::ValidateStr(text, u""), -1);
    EXPECT_EQ(text, u"");
}

TEST_F(DepartmentFXTest, GetNextValidGoesFromNineToAAndFailsAfterZ) {
    for (const char16_t* n : {u"1", u"2", u"9"}) Department(n, 1);
    Department(u"Y", 2);
    Department(u"Z", 2);
    Department(u"a", 3);
    TDepartmentFX q(nullptr);
    q.OrderByDepartmentNumber(true);
    q.GetClient()->Open();
    ASSERT_TRUE(q.FindByHotel(1, One(u"SELECT MIN(PK_Department) FROM Departments").AsInteger()));
    // With 0 as argument the hotel of the current row counts. The search goes on from the highest
    // number, 9, and does not fill the gap left by 3 to 8.
    EXPECT_EQ(q.GetNextValid(0), u'A');

    q.GetClient()->Locate(u"HotelNumber", Variant(2), TLocateOptions{});
    try {
        q.GetNextValid(0);
        // FAIL leaves the test function at once, so a missing error cannot slip past the catch
        // block.
        FAIL() << "no error after Z";
    } catch (const ERangeError& E) {
        // The message names the method and the last department before the text of the original
        // range error, parted by a single carriage return.
        EXPECT_EQ(E.Message(), u"TDepartmentFX.GetNextValid (Current department = Z)\rRange check error");
    }

    q.GetClient()->Locate(u"HotelNumber", Variant(3), TLocateOptions{});
    EXPECT_EQ(q.GetNextValid(0), u'0');  // a number outside the alphabet

    // A new row without a hotel counts for the hotel given; a hotel without departments starts at 1.
    q.GetClient()->Append();
    EXPECT_EQ(q.GetNextValid(1), u'A');
    EXPECT_EQ(q.GetNextValid(7), u'1');
    q.GetClient()->Cancel();
    EXPECT_EQ(q.MatchCount(u"HotelNumber", 1), 3);
    // The filter sits on a clone, so counting does not narrow the rows of the client itself.
    EXPECT_EQ(q.GetClone()->GetFilter(), u"HotelNumber = 1");
}

TEST_F(DepartmentFXTest, FindNameMovesToTheNameInAnyCaseOrAnswersFalse) {
    Department(u"1", 1, u"Reception");
    const int bar = Department(u"2", 1, u"Bar");
    Department(u"3", 2, u"Kitchen");
    TDepartmentFX q(nullptr);
    EXPECT_FALSE(q.FindName(u"Bar"));  // nothing open
    q.Open();
    EXPECT_FALSE(q.FindName(u"Bar"));  // the query alone reads forward only
    q.Close();
    // The client holds its rows in memory and can move in both directions, which the search needs.
    q.GetClient()->Open();
    struct Case {
        const char16_t* Name;
        bool Found;
        int Key;  // the row it is on afterwards
    } cases[] = {{u"bar", true, bar}, {u"KITCHEN", true, bar + 1}, {u"Lobby", false, bar + 1}, {u"BAR", true, bar}};
    for (const auto& c : cases) {
        EXPECT_EQ(q.FindName(c.Name), c.Found) << U8(c.Name);
        EXPECT_EQ(q.Properties->GetPK_Department(), c.Key) << U8(c.Name);
    }
}

TEST_F(DepartmentFXTest, RefreshOrderNumbersTheDepartmentsOfEachHotelFromOne) {
    Department(u"1", 1);
    Department(u"2", 2);
    Department(u"3", 1);
    Department(u"4", 2);
    Department(u"5", 1);
    // Every row starts with the same number, one that no department should end up with, so each
    // expected value must have been written by the renumbering.
    Exec(u"UPDATE Departments SET SortNumber = 9");
    TClientDataSet hotels(nullptr);
    hotels.GetFieldDefs().Add(u"HotelNumber", ftInteger, 0, false);
    hotels.CreateDataSet();
    // The hotels come out of order and hotel 3 has no departments; neither may disturb the numbers
    // of the others.
    for (int h : {1, 3, 2}) {
        hotels.Append();
        hotels.FieldByName(u"HotelNumber").SetAsInteger(h);
        hotels.Post();
    }
    TDepartmentFX q(nullptr, TXState::Get(u"RefreshOrder"));
    q.GetClient()->Open();
    q.RefreshOrder(&hotels);
    // The renumbering changes rows in the client; this sends them to the database. The state is
    // then dropped before the table is read back.
    ASSERT_TRUE(q.GetClient()->ExtApplyUpdates());
    TXState::Drop(q.GetState(), true);
    const TDbResult r = Exec(u"SELECT DepartmentNumber, SortNumber FROM Departments ORDER BY DepartmentNumber");
    // In the order of department numbers: hotel 1 has departments 1, 3 and 5, numbered 1, 2, 3,
    // and hotel 2 has 2 and 4, numbered 1, 2. Interleaved this gives 1, 1, 2, 2, 3.
    const int expected[] = {1, 1, 2, 2, 3};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(r.Sets[0].Rows[i][1].AsInteger(), expected[i]) << i;
}

TEST_F(DepartmentFXTest, SelectWithHotelsSortsByHotelForAllAndJoinsTheHotelsWithOr) {
    Hotel(100, 3, u"Three");
    Hotel(101, 5, u"Five");
    Department(u"1", 3);
    Department(u"2", 5);
    Department(u"3", 6);
    {
        TDepartmentFX q(nullptr);
        // The text -1 stands for all hotels, so no condition on single hotel numbers is built.
        q.SelectWithHotels(u"-1", true);
        const String sql = Statement(q);
        EXPECT_EQ(sql.find(u"Departments.HotelNumber =3"), String::npos) << U8(sql);
        EXPECT_NE(sql.find(u"ORDER BY dbo.Departments.HotelNumber,dbo.Departments.DepartmentNumber"), String::npos)
            << U8(sql);
        q.GetClient()->Open();
        // Two of three departments: hotel 6 has no Customer row, so its department drops out.
        EXPECT_EQ(q.GetClient()->GetRecordCount(), 2);
    }
    TDepartmentFX q(nullptr);
    q.SelectWithHotels(u"3,5", false);
    const String sql = Statement(q);
    // The brackets keep the alternatives together, so that a further condition joined with AND
    // applies to both hotels and not just to the last.
    EXPECT_NE(sql.find(u" (\r\nDepartments.HotelNumber =3\r\n OR \r\nDepartments.HotelNumber =5\r\n)"), String::npos)
        << U8(sql);
    EXPECT_NE(sql.find(u"ORDER BY dbo.Departments.DepartmentNumber"), String::npos) << U8(sql);
    q.GetClient()->Open();
    EXPECT_EQ(q.GetClient()->GetRecordCount(), 2);
    EXPECT_EQ(q.GetDepartmentList(), u"12");
}

TEST_F(DepartmentFXTest, TheHotelConditionIsAddedOnceAndOnlyAsWholeNumbers) {
    Department(u"1", 1);
    Department(u"2", 2);
    Department(u"3", 3);
    TDepartmentFX q(nullptr);
    q.SetHotelNumbers(u"1, 3");
    for (int i = 0; i < 3; ++i) {
        q.Open();
        q.Close();
    }
    const String sql = q.GetSQL().GetText();
    // Equal positions from the front and from the back mean that three openings did not repeat the
    // condition. The lists below show that it takes effect, as the department of hotel 2 is
    // missing.
    EXPECT_EQ(sql.find(u"And HotelNumber in (1,3)"), sql.rfind(u"And HotelNumber in (1,3)")) << U8(sql);
    q.GetClient()->Open();
    EXPECT_EQ(q.GetDepartmentList(), u"13");
    EXPECT_EQ(q.GetAll(), u"13");

    for (const char16_t* bad : {u"1) OR (1=1", u"1;DROP TABLE Departments", u"1,'2'"}) {
        // The list becomes part of the statement's text, so anything but whole numbers is refused
        // with an error before it gets there.
        EXPECT_THROW(q.SetHotelNumbers(bad), EVelmoraException) << U8(bad);
        EXPECT_THROW(q.SelectWithChecked(bad), EVelmoraException) << U8(bad);
    }
    // A refused list leaves the earlier one in place, which is kept without the blank it was given
    // with.
    EXPECT_EQ(q.GetHotelNumbers(), u"1,3");
}

TEST_F(DepartmentFXTest, SelectWithCheckedListsTheDepartmentsOfTheHotels) {
    Hotel(100, 1, u"One");
    Hotel(101, 2, u"Two");
    Department(u"1", 1);
    Department(u"2", 2);
    TDepartmentFX q(nullptr);
    q.SelectWithChecked(u"2");
    const String sql = Statement(q);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // statement begins.
    EXPECT_EQ(sql.rfind(u"/*TDepartmentFX.SelectWithChecked*/SELECT CAST(0 AS Bit) AS Selected, PK_Department,", 0),
              0u);
    EXPECT_NE(sql.find(u"WHERE Departments.HotelNumber IN (2)"), String::npos) << U8(sql);
    q.GetClient()->Open();
    ASSERT_EQ(q.GetClient()->GetRecordCount(), 1);
    EXPECT_EQ(q.GetClient()->FieldByName(u"HotelName").GetAsString(), u"Two");
}

TEST_F(DepartmentFXTest, PKDepartmentStrListKeepsAPlaceForANumberWithoutDepartment) {
    const int one = Department(u"1", 1);
    const int two = Department(u"2", 1);
    const int twoOfHotel2 = Department(u"2", 2);
    // X has no department, and its empty place keeps the keys lined up with the characters: the
    // third entry still belongs to the third character.
    EXPECT_EQ(TDepartmentFX::PKDepartmentStrList(u"1X2", u"1"), IntToStr(one) + u",," + IntToStr(two));
    // One number can stand for a department in each of several hotels, and then gives one key for
    // each.
    EXPECT_EQ(TDepartmentFX::PKDepartmentStrList(u"2", u"1,2"), IntToStr(two) + u"," + IntToStr(twoOfHotel2));
    EXPECT_EQ(TDepartmentFX::PKDepartmentStrList(u"1X"), IntToStr(one) + u",");
    EXPECT_THROW(TDepartmentFX::PKDepartmentStrList(u"1", u"1 OR 1=1"), EVelmoraException);
    EXPECT_TRUE(TDepartmentFX::IsDepartmentInHotel(u"2", 2));
    EXPECT_FALSE(TDepartmentFX::IsDepartmentInHotel(u"1", 2));
    // The text is compared as a value, so the quotes in it do not turn the condition into one that
    // is true for every row.
    EXPECT_FALSE(TDepartmentFX::IsDepartmentInHotel(u"1' OR '1'='1", 2));
}

TEST_F(DepartmentFXTest, TheSharedListTranslatesAndAnswersTheFlagsOfActiveDepartments) {
    const int a = Department(u"A", 1);
    const int b = Department(u"B", 2);
    const int gone = Department(u"C", 1, u"Old", true);
    // Set before the first call of Shared, so that the list it loads already holds the flags.
    Exec(u"UPDATE Departments SET UseQuickLogin = 1, TransferID = 42, ForceOnCashierID = 1 WHERE PK_Department = ?",
         {Variant(a)});
    TDepartmentFX* shared = TDepartmentFX::Shared();
    EXPECT_EQ(TDepartmentFX::Shared(), shared);
    EXPECT_EQ(shared->GetOwner(), GetPool());
    EXPECT_EQ(shared->GetClient()->GetRecordCount(), 2);
    // The deleted department counts here but not in the list of active ones.
    EXPECT_EQ(TDepartmentFX::SharedInclDisabled()->GetClient()->GetRecordCount(), 3);

    EXPECT_TRUE(TDepartmentFX::UseQuickLogin(a));
    EXPECT_TRUE(TDepartmentFX::ForceUponOperator(a));
    EXPECT_FALSE(TDepartmentFX::QuickUserChange(a));
    EXPECT_EQ(TDepartmentFX::TransferWareID(a), 42);
    // An unknown key raises no error: flags answer false and the transfer number answers -1.
    EXPECT_FALSE(TDepartmentFX::UseQuickLogin(999));
    EXPECT_EQ(TDepartmentFX::TransferWareID(999), -1);
    EXPECT_FALSE(TDepartmentFX::UseQuickLogin(gone));

    EXPECT_EQ(TDepartmentFX::PK_DepartmentToDepartmentNumber(b, -1), u"B");
    EXPECT_EQ(TDepartmentFX::PK_DepartmentToDepartmentNumber(b, 2), u"B");
    // A hotel of -1 matches any hotel, but a given one must be the department's own; B belongs to
    // hotel 2, so hotel 1 gets an empty text.
    EXPECT_EQ(TDepartmentFX::PK_DepartmentToDepartmentNumber(b, 1), u"");
    EXPECT_EQ(TDepartmentFX::DepartmentNumberToPK_Department(u"A", 1), a);
    // The search is exact about case, and 0 means not found.
    EXPECT_EQ(TDepartmentFX::DepartmentNumberToPK_Department(u"a", -1), 0);
    EXPECT_EQ(shared->DepartmentNumberById(a), u'A');
    EXPECT_EQ(shared->DepartmentNumberById(999), Char(0));
    EXPECT_EQ(shared->GetFieldValue(b, u"HotelNumber").AsInteger(), 2);
    EXPECT_TRUE(shared->GetFieldValue(999, u"HotelNumber").IsNull());
}

TEST_F(DepartmentFXTest, TheDefaultAutoChargeDepartmentOfEveryHotelIsOneWithoutHotel) {
    Department(u"1", -1, u"Plain");
    const int charging = Department(u"2", -1, u"Charging");
    const int hotel3 = Department(u"3", 3, u"Hotel three");
    Exec(u"UPDATE Departments SET Autocharge = 1 WHERE PK_Department IN (?, ?)", {Variant(charging), Variant(hotel3)});
    EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(0, true), charging);
    // The hotel's own department goes before the one without a hotel, even when the latter is
    // allowed as a substitute.
    EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(3, true), hotel3);
    EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(3, false), hotel3);
    // With false there is no substitute, so a hotel without a charging department of its own gets
    // -1.
    EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(4, false), -1);
    EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(-1, true), charging);

    Exec(u"UPDATE Departments SET DefaultPayment = 17 WHERE PK_Department = ?", {Variant(hotel3)});
    int payment = 0;
    EXPECT_TRUE(TDepartmentFX::GetDefaultPayment(nullptr, hotel3, payment));
    EXPECT_EQ(payment, 17);
    EXPECT_FALSE(TDepartmentFX::GetDefaultPayment(nullptr, charging, payment));
    // The failed call overwrites the 17 from before, so a caller cannot go on with an old value.
    EXPECT_EQ(payment, -1);

    TDepartmentFX q(nullptr);
    int key = 0;
    EXPECT_TRUE(q.GetPK_Department(u'3', key));
    EXPECT_EQ(key, hotel3);
    EXPECT_FALSE(q.GetPK_Department(u'Q', key));
    // The lookup by number leaves the query closed, also after a number that is not found.
    EXPECT_FALSE(q.GetActive());
}

TEST_F(DepartmentFXTest, BillPrintCorrOnlyTypesReadAsFolioTypes) {
    const int d = Department(u"1", 1);
    // The numbers 1, 6 and 3 give the three types found below; the letter, the negative number and
    // the empty place are passed over without an error.
    Exec(u"UPDATE Departments SET BillPrintCorrOnlyTypes = '1,x,-2,6,,3' WHERE PK_Department = ?", {Variant(d)});
    TDepartmentFX q(nullptr);
    q.GetClient()->Open();
    const TFolioTypeSet set = q.GetBillPrintCorrOnlyTypeSet();
    EXPECT_TRUE(set.Contains(ftSales));
    EXPECT_TRUE(set.Contains(ftRoom));
    EXPECT_TRUE(set.Contains(ftMain));
    EXPECT_FALSE(set.Contains(ftInvoice));
    EXPECT_FALSE(set.Contains(ftNotDefined));
    Exec(u"UPDATE Departments SET BillPrintCorrOnlyTypes = '7'");
    // A new query, because the first one has already loaded its row with the old list.
    TDepartmentFX q2(nullptr);
    q2.GetClient()->Open();
    // Unlike the entries skipped above, a number above the known types is an error.
    EXPECT_THROW(q2.GetBillPrintCorrOnlyTypeSet(), ERangeError);
}

TEST_F(DepartmentFXTest, UsersHaveTheirDepartmentsAndHotels) {
    Hotel(100, 1, u"One");
    Hotel(101, 2, u"Two");
    const int a = Department(u"A", 1);
    const int b = Department(u"B", 2);
    const int c = Department(u"C", 2, u"Old", true);
    for (int user : {7, 8, 9}) Person(user);
    // User 7 is linked to both active departments and to the deleted one, user 8 to B alone, and
    // user 9 to none.
    Exec(u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES (7, ?), (7, ?), (7, ?), (8, ?)",
         {Variant(a), Variant(b), Variant(c), Variant(b)});
    String numbers;
    EXPECT_TRUE(TPersonelDepartmentsXtabFX::GetDepartmentNumbers(7, numbers));
    EXPECT_EQ(numbers, u"AB");
    EXPECT_FALSE(TPersonelDepartmentsXtabFX::GetDepartmentNumbers(9, numbers));
    EXPECT_EQ(numbers, u"");
    // A department of 0 asks whether the user has any department at all.
    EXPECT_TRUE(TPersonelDepartmentsXtabFX::Exists(nullptr, 8, 0));
    EXPECT_TRUE(TPersonelDepartmentsXtabFX::Exists(nullptr, 8, b));
    EXPECT_FALSE(TPersonelDepartmentsXtabFX::Exists(nullptr, 8, a));
    EXPECT_TRUE(TPersonelDepartmentsXtabFX::DepartmentBelongsToUser(a, 7));
    EXPECT_FALSE(TPersonelDepartmentsXtabFX::DepartmentBelongsToUser(a, 8));
    EXPECT_EQ(TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(8, false), u"2");
    EXPECT_EQ(TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(9, false), u"");
    String all = TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(9, true);
    // A user without departments gets every hotel when the second argument is true. The order is
    // not fixed, so both are accepted.
    EXPECT_TRUE(all == u"1,2" || all == u"2,1") << U8(all);

    TDepartmentFX q(nullptr);
    q.SelectUserRelated(8);
    q.GetClient()->Open();
    EXPECT_EQ(q.GetDepartmentList(), u"B");
    TDepartmentFX q2(nullptr);
    q2.SelectWithUserIdNumber(7);
    // Narrows the selection made before it, which leaves out the deleted department C.
    q2.SelectOnlyActive();
    q2.GetClient()->Open();
    EXPECT_EQ(q2.GetDepartmentList(), u"AB");
}

}  // namespace
