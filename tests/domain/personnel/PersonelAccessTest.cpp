// Table Personel through its generated property class: every property writes and reads the column the
// catalog names, and a password value never shows in the texts of a failure.
#include "domain/DomainFixture.h"
#include "domain/tables/BasePersonelFX.h"

#include <gtest/gtest.h>

namespace {

class PersonelAccessTest : public DomainTest {
protected:
    // Every property of a new row, through the open client.
    static void Fill(TPersonelAccess& P, int Id, const char16_t* Password) {
        // The setters act on the row that Append has begun, so the client must be open and the row
        // appended before this method is called. Before opening, the same setters choose which
        // rows are selected.
        P.SetUserIDNumber(Id);
        P.SetActivePerson(1);
        P.SetFK_HallNumber(2);
        P.SetHotels(3);
        P.SetLanguageIDPrefered(4);
        P.SetLastWareGroupNumber(5);
        P.SetLinkUserIDNumber(6);
        P.SetMarkAsDeleted(0);
        P.SetPasswordExpireAfter(30);
        P.SetPlanID(7);
        P.SetUserGroup(ugSupervisor);
        P.SetUserTypeNumber(1);
        P.SetZipCodeNumber(8000);
        P.SetAddress1(u"Strandvej 1");
        P.SetAddress2(u"2. sal");
        P.SetAddress3(u"Aarhus");
        P.SetBankAccountNumber(u"1234-567");
        P.SetBankName(u"Nordbank");
        P.SetCardCode(u"C-1");
        P.SetDateOfBirth(u"19800101");
        P.SetEMailHotel(u"anna@hotel.example");
        P.SetEMailPrivate(u"anna@example.org");
        P.SetEmploymentDate(u"20200301");
        // The fax, mobile and phone numbers run from 11 to 15 without a repeat, so two swapped
        // columns show up when they are read back joined.
        P.SetFaxNumberHotel(u"11");
        P.SetFaxNumberPrivate(u"12");
        P.SetFirstName(u"Anna");
        P.SetHomepageURL(u"https://example.org");
        P.SetLastName(u"Berg");
        P.SetMailSignature(u"Anna Berg, Reception");
        P.SetMobilePhoneNumber(u"13");
        // The password comes from the caller, which lets a test search for that exact text in an
        // error message afterwards.
        P.SetPASSWD(Password);
        P.SetPhoneHotel(u"14");
        P.SetPhonePrivate(u"15");
        P.SetSocialSecurityNumber(u"010180-1234");
        P.SetUserIDCode(u"ANNA");
        P.SetWorkDayEnd(u"16:00");
        P.SetWorkDayStart(u"08:00");
        P.SetEnableTimeRegistration(true);
        P.SetInPlannerSystem(false);
        // A whole number is held exactly in a double, so the value can be compared for equality
        // after the round trip.
        P.SetDateOfPassword(45000.0);
    }
    // A plain number local to the fixture; the user group is expected back as 2.
    static constexpr int ugSupervisor = 2;
};

TEST_F(PersonelAccessTest, EveryPropertyWritesAndReadsItsColumn) {
    // Both queries of this test are built on this named state, which is dropped once the last of
    // them is closed.
    TXState* state = TXState::Get(u"PersonelAccessTest");
    {
        TBasePersonelFX q(nullptr, state);
        q.Properties->SetUserIDNumber(-1);  // selects nothing
        q.GetClient()->Open();
        q.GetClient()->Append();
        Fill(*q.Properties, 42, u"HEMLIG7");
        // Until this call the new row exists only in the client. The test stops here if it fails,
        // since everything below reads the stored row.
        ASSERT_TRUE(q.GetClient()->ExtApplyUpdates());
    }
    // The columns are read with plain SQL, past the property class. A setter and getter that
    // agreed on a wrong column would pass the checks below but not this one.
    EXPECT_EQ(
        One(u"SELECT UserIDCode || '/' || PASSWD || '/' || WorkDayStart || '/' || LanguageIDPrefered FROM Personel "
            u"WHERE UserIDNumber = 42")
            .AsString(),
        u"ANNA/HEMLIG7/08:00/4");
    TBasePersonelFX q(nullptr, state);
    // Set before opening, the number is the selection, and it picks the row stored above.
    q.Properties->SetUserIDNumber(42);
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    // The const reference limits the checks below to getters, so none of them can alter the row.
    const TPersonelAccess& p = *q.Properties;
    // Four small numbers are checked as one sum, 11.
    EXPECT_EQ(p.GetActivePerson() + p.GetFK_HallNumber() + p.GetHotels() + p.GetLastWareGroupNumber(), 1 + 2 + 3 + 5);
    EXPECT_EQ(p.GetLinkUserIDNumber(), 6);
    EXPECT_EQ(p.GetMarkAsDeleted(), 0);
    EXPECT_EQ(p.GetPasswordExpireAfter(), 30);
    EXPECT_EQ(p.GetPlanID(), 7);
    EXPECT_EQ(p.GetUserGroup(), 2);
    EXPECT_EQ(p.GetUserTypeNumber(), 1);
    EXPECT_EQ(p.GetZipCodeNumber(), 8000);
    // The texts are joined without separators: "Strandvej 1", "2. sal" and "Aarhus" become
    // "Strandvej 12. salAarhus". The order of the getters therefore matters as much as the values.
    EXPECT_EQ(p.GetAddress1() + p.GetAddress2() + p.GetAddress3(), u"Strandvej 12. salAarhus");
    EXPECT_EQ(p.GetBankAccountNumber() + p.GetBankName() + p.GetCardCode(), u"1234-567NordbankC-1");
    EXPECT_EQ(p.GetDateOfBirth() + p.GetEmploymentDate(), u"1980010120200301");
    EXPECT_EQ(p.GetEMailHotel() + u" " + p.GetEMailPrivate(), u"anna@hotel.example anna@example.org");
    EXPECT_EQ(p.GetFaxNumberHotel() + p.GetFaxNumberPrivate() + p.GetMobilePhoneNumber() + p.GetPhoneHotel() +
                  p.GetPhonePrivate(),
              u"1112131415");
    EXPECT_EQ(p.GetFirstName() + u" " + p.GetLastName(), u"Anna Berg");
    EXPECT_EQ(p.GetHomepageURL(), u"https://example.org");
    EXPECT_EQ(p.GetMailSignature(), u"Anna Berg, Reception");
    EXPECT_EQ(p.GetPASSWD(), u"HEMLIG7");
    EXPECT_EQ(p.GetSocialSecurityNumber(), u"010180-1234");
    EXPECT_EQ(p.GetUserIDCode(), u"ANNA");
    EXPECT_EQ(p.GetWorkDayStart() + u"-" + p.GetWorkDayEnd(), u"08:00-16:00");
    EXPECT_TRUE(p.GetEnableTimeRegistration());
    EXPECT_FALSE(p.GetInPlannerSystem());
    EXPECT_EQ(p.GetDateOfPassword(), 45000.0);
    EXPECT_EQ(p.GetUserIDNumber(), 42);
    q.Close();
    TXState::Drop(state, false);
}

TEST_F(PersonelAccessTest, APasswordNeverShowsInTheTextOfAFailure) {
    // This row takes key 42 with a different password, so the searched text can reach a message
    // only through the values the test sets itself.
    Exec(u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, PASSWD, PasswordExpireAfter, "
         u"UserTypeNumber, DateOfPassword) VALUES (42, 'ANNA', 'Anna', 'Berg', 'OLD', 0, 1, 45000)");
    TXState* state = TXState::Get(u"PersonelAccessTest");
    {
        // A row that the database refuses (the key is taken).
        TBasePersonelFX q(nullptr, state);
        // Selects nothing, so the client holds no row 42 and the clash is found by the database
        // when the insert is applied.
        q.Properties->SetUserIDNumber(-1);
        q.GetClient()->Open();
        q.GetClient()->Append();
        Fill(*q.Properties, 42, u"HEMLIG7");
        try {
            q.GetClient()->ExtApplyUpdates();
            // ADD_FAILURE records the failure and carries on, so the state is still dropped at the
            // end.
            ADD_FAILURE() << "the apply went through";
        } catch (const Exception& e) {
            // Pos counts from 1 and gives 0 when the text does not occur. If the check fails, the
            // whole message is printed to show where the password got in.
            EXPECT_EQ(Pos(u"HEMLIG7", e.Message()), 0) << U8(e.Message());
        }
    }
    {
        // A selection on the password that cannot be opened.
        TBasePersonelFX q(nullptr, state);
        // Set before opening, the password becomes a condition of the query, so it is among the
        // values an error text could quote.
        q.Properties->SetPASSWD(u"HEMLIG7");
        // With the table renamed, the query cannot be opened, and the failure comes while the
        // password is part of the selection.
        Exec(u"ALTER TABLE Personel RENAME TO PersonelGone");
        try {
            q.Open();
            ADD_FAILURE() << "the query opened";
        } catch (const Exception& e) {
            EXPECT_EQ(Pos(u"HEMLIG7", e.Message()), 0) << U8(e.Message());
        }
        // Restores the name whether or not the query raised, because the catch has taken the
        // exception.
        Exec(u"ALTER TABLE PersonelGone RENAME TO Personel");
    }
    // Both queries lived in blocks of their own and are gone by now, so nothing uses the state any
    // more when it is dropped.
    TXState::Drop(state, false);
}

}  // namespace
