// TCustomerFX's one-shot operations on the embedded database: look-ups through a temporary query and
// in the shared hotels list, the link count and the linked customers, the checked hotel list, the
// member-card siblings, the maintenance writes and the three stored procedures with their stand-ins.
#include "domain/customers/CustomerFixture.h"

#include "catalog/VelmoraServerObjects.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/sqlite/SqliteServerObjects.h"
#include "platform/os/FileSystem.h"
#include "platform/rtl/StringList.h"

#include <cstdio>

namespace {

// Runs TCustomerFX's static operations and compares their answers, the statements they send and
// the rows they leave. For writing, tests take the session from Writeable, which is opened on
// first use, reused within the test and dropped in TearDown; they commit it before One reads the
// result. Look-ups in the shared hotels list move its row position, and its rows stay as loaded
// until ResetSharedHotels, so a test that changes hotels resets it before looking again. Sent
// hands over the statements since its last call and empties the record.
class CustomerLookups : public CustomerTest {
protected:
    void TearDown() override {
        if (IsSkipped()) return CustomerTest::TearDown();
        if (Writer) TXState::Drop(Writer, false);
        CustomerTest::TearDown();
    }
    // Creates the session once and hands back the same one after that, so a test may go on with
    // Writer itself, but only after a first call here.
    TXState* Writeable() {
        if (!Writer) Writer = TXState::Get(u"CustomerWriter", nullptr, true, false);
        return Writer;
    }
    // From goes into CustomerNumber and To into CustomerLinkNumber; the queries below tell the two
    // sides apart, so the order of the arguments matters.
    void Link(int From, int To, int Type = clCustomerLink) {
        Exec(u"INSERT INTO CustomerLinks (CustomerNumber, CustomerLinkNumber, LinkTypeNumber) VALUES (?, ?, ?)",
             {Variant(From), Variant(To), Variant(Type)});
    }
    TXState* Writer = nullptr;
};

TEST_F(CustomerLookups, LookUpsThroughATemporaryQuery) {
    AddHotels();
    AddCustomer({3, ctContactPerson, u"", u"Dam"});
    // Only customer 1 gets values, so customer 2 can show the answer for a customer without them
    // and 99 the answer for none at all.
    Exec(u"UPDATE Customer SET InvoiceFee = 1, PDFConversion = 1, ColourSetting = 255, CompanyLinkNumber = 105, "
         u"SegmentNumber = 4, PointOfSaleNumber = 6 WHERE CustomerNumber = 1");
    String name;
    EXPECT_TRUE(TCustomerFX::GetCustomerFullName(1, name, true));
    EXPECT_EQ(name, u"1: Ann Lee");
    EXPECT_TRUE(TCustomerFX::GetCustomerFullName(3, name, false));
    EXPECT_EQ(name, u"Dam");  // no blank in front for an empty first name
    EXPECT_FALSE(TCustomerFX::GetCustomerFullName(99, name, true));
    EXPECT_EQ(name, u"");
    EXPECT_EQ(TCustomerFX::GetCustomerRoomOwnerInfo(2), u"Bo Berg(2)");
    EXPECT_EQ(TCustomerFX::GetCustomerRoomOwnerInfo(99), u"");

    EXPECT_TRUE(TCustomerFX::InvoiceFeeOn(1));
    EXPECT_FALSE(TCustomerFX::InvoiceFeeOn(2));
    EXPECT_TRUE(TCustomerFX::GetPDFConversion(1));
    EXPECT_FALSE(TCustomerFX::GetPDFConversion(99));
    EXPECT_EQ(TCustomerFX::CustomerColor(1, ccnCustomerNumber), 255);
    EXPECT_EQ(TCustomerFX::CustomerColor(99, ccnCustomerNumber), clActiveCaption);
    EXPECT_EQ(TCustomerFX::CustomerColor(99, ccnHotelNumber), clActiveCaption);
    EXPECT_EQ(TCustomerFX::GetCompanyLinkNumber(1), 105);
    // Started at -5 to show that both are written; for customer 99 they are set to 0 and lose the
    // 4 and 6 from before.
    int segment = -5, pos = -5;
    TCustomerFX::GetSegmentAndPOS(1, segment, pos);
    EXPECT_EQ(segment, 4);
    EXPECT_EQ(pos, 6);
    TCustomerFX::GetSegmentAndPOS(99, segment, pos);
    EXPECT_EQ(segment, 0);
    EXPECT_EQ(pos, 0);

    EXPECT_EQ(TCustomerFX::GetLocalHotelName(), u"Local Hotel");
    EXPECT_EQ(TCustomerFX::GetHotelNameFromHotelNumber(35), u"Hotel ThirtyFive");
    EXPECT_EQ(TCustomerFX::GetHotelNameFromHotelNumber(4), u"");
    EXPECT_TRUE(TCustomerFX::AllowChangeOfStatus(1, false));     // no hotel
    EXPECT_FALSE(TCustomerFX::AllowChangeOfStatus(103, false));  // a hotel: master logins only
    EXPECT_TRUE(TCustomerFX::AllowChangeOfStatus(103, true));
    EXPECT_FALSE(TCustomerFX::AllowChangeOfStatus(99, true));

    EXPECT_EQ(TCustomerFX::GetChosenType(3), ctContactPerson);
    // No such customer gives ctDummy; ctNotDefined is the answer for a database that cannot be
    // reached, as a later test shows.
    EXPECT_EQ(TCustomerFX::GetChosenType(99), ctDummy);
    EXPECT_TRUE(TCustomerFX::HotelNumberExists(53));
    EXPECT_FALSE(TCustomerFX::HotelNumberExists(54));
    EXPECT_TRUE(TCustomerFX::HotelNumberExists(-1));  // customers without a hotel number
}

TEST_F(CustomerLookups, ExistsAndTheDeletedMarkAskNothingForNumbersBelowOne) {
    AddHotels();
    Sent();
    for (int number : {0, -1}) {
        EXPECT_FALSE(TCustomerFX::Exists(number));
        EXPECT_FALSE(TCustomerFX::IsCustomerMarkedAsDeleted(number));
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(TCustomerFX::Exists(1));
    EXPECT_FALSE(TCustomerFX::Exists(99));
    EXPECT_TRUE(TCustomerFX::IsCustomerMarkedAsDeleted(107));
    EXPECT_FALSE(TCustomerFX::IsCustomerMarkedAsDeleted(103));
}

TEST_F(CustomerLookups, GetChosenTypeGivesNotDefinedWhenTheDatabaseIsUnreachable) {
    AddCustomer({1, ctAgent, u"", u"Agent"});
    TXState* state = TXState::GetDefaultState();
    // The session has to let go of its connection first; an open one could still read the file
    // after it is renamed.
    BackendOf(state).Drop();
    const String moved = File + u".away";
    ASSERT_EQ(std::rename(U8(File).c_str(), U8(moved).c_str()), 0);
    // EXPECT lets the test go on after a failure, so the file gets its name back on the next line
    // in either case. The customer exists as ctAgent; ctNotDefined shows that the failed
    // connection is turned into an answer and not thrown.
    EXPECT_EQ(TCustomerFX::GetChosenType(1), ctNotDefined);
    ASSERT_EQ(std::rename(U8(moved).c_str(), U8(File).c_str()), 0);
}

TEST_F(CustomerLookups, SearchesByNumberAlwaysNameTheCustomerKind) {
    AddCustomer({1, ctCompany, u"", u"Acme"});
    AddCustomer({2, ctDummy, u"", u"Nobody"});
    AddCustomer({3, ctSalesChannel, u"", u"Channel"});
    AddCustomer({4, ctGuest, u"", u"Guest"});
    // Customers 1 and 2 carry the same numbers, so only the kind decides which is found: company 1
    // or dummy 2. A search for guests gives -1, since guest 4 has none of these numbers.
    Exec(u"UPDATE Customer SET COMPANYNUMBER = '12345678', PHONENUMBER = '555 1234', MemberCardNumber = ' M7' "
         u"WHERE CustomerNumber IN (1, 2)");
    Exec(u"UPDATE Customer SET HotelNumber = 8 WHERE CustomerNumber = 3");
    EXPECT_EQ(TCustomerFX::GetCustomerNumberFromCVRNumber(u" 12345678 ", ctCompany), 1);
    EXPECT_EQ(TCustomerFX::GetCustomerNumberFromCVRNumber(u"12345678", ctDummy), 2);  // kind 0, not every kind
    EXPECT_EQ(TCustomerFX::GetCustomerNumberFromCVRNumber(u"12345678", ctGuest), -1);
    EXPECT_EQ(TCustomerFX::GetCustomerNumberFromPhoneNumber(u"555 1234 ", ctCompany), 1);
    EXPECT_EQ(TCustomerFX::GetCustomerNumberFromMemberCardNumber(u" M7", ctCompany), 1);
    EXPECT_EQ(TCustomerFX::GetCustomerNumberFromMemberCardNumber(u"X1", ctCompany), -1);
    // A name with a quote in it is a value, not statement text.
    EXPECT_EQ(TCustomerFX::GetCustomerNumberFromPhoneNumber(u"1' OR '1'='1", ctCompany), -1);
    EXPECT_EQ(TCustomerFX::GetHotelNumberFromLastName(u"Channel"), 8);
    EXPECT_EQ(TCustomerFX::GetHotelNumberFromLastName(u"Acme"), 0);  // only sales channels are searched
}

TEST_F(CustomerLookups, LookUpsInTheSharedHotelsList) {
    AddHotels();
    Exec(u"UPDATE Customer SET DIBSHotelID = 77, GlobalGiftTokenHotelId = 66 WHERE CustomerNumber = 105");
    int n = 0;
    // The return value tells whether a hotel was found; n gets the number or -1, so the value of
    // the call before does not stay.
    EXPECT_TRUE(TCustomerFX::GetCustomerNumberFromHotelNumber(5, n));
    EXPECT_EQ(n, 105);
    EXPECT_EQ(TCustomerFX::SharedHotels()->Properties->GetCustomerNumber(), 105);  // the list stands there
    EXPECT_FALSE(TCustomerFX::GetCustomerNumberFromHotelNumber(7, n));             // deleted: no hotel
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(TCustomerFX::GetHotelNumberFromCustomerNumber(153, n));
    EXPECT_EQ(n, 53);
    EXPECT_FALSE(TCustomerFX::GetHotelNumberFromCustomerNumber(1, n));
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(TCustomerFX::GetDIBSHotelIDFromHotelNumber(5, n));
    EXPECT_EQ(n, 77);
    EXPECT_TRUE(TCustomerFX::GetLocalGiftTokenNumberFromHotelNumber(5, n));
    EXPECT_EQ(n, 66);
    EXPECT_FALSE(TCustomerFX::GetDIBSHotelIDFromHotelNumber(4, n));
    EXPECT_EQ(n, -1);

    // The answer keeps the order of the request: 53 gives 153, 4 has no hotel and is dropped, 3
    // gives 103. A blank after a comma is accepted here.
    EXPECT_EQ(TCustomerFX::GetCustomerNumbersFromHotelNumbers(u"53, 4,3"), u"153,103");
    EXPECT_EQ(TCustomerFX::GetCustomerNumbersFromHotelNumbers(u""), u"");
    EXPECT_EQ(TCustomerFX::GetHotelNumbersFromCustomerNumbers(u"1,105"), u"5");
    EXPECT_EQ(TCustomerFX::GetHotelNumbersFromCustomerNumbers(u"1,2"), u"");
    EXPECT_THROW(TCustomerFX::GetCustomerNumbersFromHotelNumbers(u"3,x"), EConvertError);
    // The comma at the end leaves an empty element, which is no number and throws, while a wholly
    // empty text above is an empty list.
    EXPECT_THROW(TCustomerFX::GetHotelNumbersFromCustomerNumbers(u"103,"), EConvertError);
}

TEST_F(CustomerLookups, CustomerTypeSetsAreReadDigitByDigit) {
    // One character is one type: 10 is read as 1 and 0, guest and dummy, and 12 as 1 and 2, guest
    // and company. The x and the commas are passed over, so 8,x,9 gives 8 and 9.
    EXPECT_EQ(TCustomerFX::CSV2CustomerTypeSet(u"10"), (TChosenTypeSet{ctDummy, ctGuest}));
    EXPECT_EQ(TCustomerFX::CSV2CustomerTypeSet(u"12"), (TChosenTypeSet{ctGuest, ctCompany}));
    EXPECT_EQ(TCustomerFX::CSV2CustomerTypeSet(u"8,x,9"), (TChosenTypeSet{ctContactPerson, ctNotDefined}));
    EXPECT_EQ(TCustomerFX::CSV2CustomerTypeSet(u""), TChosenTypeSet{});
}

TEST_F(CustomerLookups, TheCheckedHotelListComparesNumbersAsText) {
    AddHotels();
    std::unique_ptr<TClientDataSet> list(TCustomerFX::CreateCheckedHotelDataset(nullptr, u"3,5"));
    ASSERT_TRUE(list->GetActive());
    EXPECT_EQ(list->FieldByName(u"Name").GetSize(), 50);
    String seen;
    for (list->First(); !list->Eof(); list->Next())
        seen += list->FieldByName(u"HotelNumber").GetAsString() + u"/" +
                list->FieldByName(u"CustomerNumber").GetAsString() + u"/" + list->FieldByName(u"Name").GetAsString() +
                u"=" + list->FieldByName(u"Checked").GetAsString() + u";";
    // Hotel number, customer number, name and mark: 3 and 5 were named in the list and get 1. The
    // rows come by rising hotel number with the local hotel as 0, and the deleted hotel 7 is left
    // out.
    EXPECT_EQ(seen, u"0/100/Local Hotel=0;3/103/Hotel Three=1;5/105/Hotel Five=1;35/135/Hotel ThirtyFive=0;"
                    u"53/153/Hotel FiftyThree=0;");
    // Building the dataset walks the shared list to its end and leaves it there, so code that uses
    // the current hotel has to find it again.
    EXPECT_TRUE(TCustomerFX::SharedHotels()->GetClient()->Eof());

    // An element with blanks around it is no match.
    std::unique_ptr<TClientDataSet> blanks(TCustomerFX::CreateCheckedHotelDataset(nullptr, u"3, 5"));
    ASSERT_TRUE(blanks->Locate(u"HotelNumber", Variant(5), {}));
    EXPECT_EQ(blanks->FieldByName(u"Checked").GetAsInteger(), 0);

    TStringList names;
    TCustomerFX::HotelsOnlyAsStrings(&names);
    ASSERT_EQ(names.Count(), 5);
    EXPECT_EQ(names.Get(1), u", Hotel Three");
    // The object slot carries the hotel number cast to a pointer; it must never be dereferenced or
    // freed as an object.
    EXPECT_EQ(reinterpret_cast<intptr_t>(names.GetObject(1)), 3);
}

TEST_F(CustomerLookups, LinksAreCountedAndListedInBothDirections) {
    AddCustomer({1, ctCompany, u"", u"Acme"});
    AddCustomer({2, ctGuest, u"Ann", u"Lee"});
    AddCustomer({3, ctGuest, u"Bo", u"Berg"});
    AddCustomer({4, ctGuest, u"Old", u"Gone", 0, false, 1});
    AddCustomer({5, ctGuest, u"Cy", u"Ek"});
    Link(1, 2);
    Link(3, 1);
    Link(1, 4);                   // to a deleted customer
    Link(1, 5, clContactPerson);  // no customer link
    // Of the four links of customer 1, those with 2 and 3 count, one in each direction; 4 is
    // deleted and 5 is linked with another type.
    EXPECT_EQ(TCustomerFX::LinkNumber(1), 2);
    EXPECT_EQ(TCustomerFX::LinkNumber(2), 1);
    EXPECT_EQ(TCustomerFX::LinkNumber(9), 0);

    TCustomerFX q(nullptr);
    q.SelectLinkedCustomers(1);
    q.Open();
    String seen;
    for (; !q.Eof(); q.Next())
        seen += q.FieldByName(u"CustomerNumber").GetAsString() + u":" + q.FieldByName(u"UPLINK").GetAsString() + u":" +
                q.FieldByName(u"FullName").GetAsString() + u";";
    // UPLINK is 1 where customer 1 stands in CustomerNumber, as in the link to 2, and 0 where the
    // other customer does, as in the link from 3.
    EXPECT_EQ(seen, u"2:1:Ann Lee;3:0:Bo Berg;");

    struct Case {
        const char* Name;
        std::function<void(TCustomerFX&)> Select;
        const char16_t* Expected;
    };
    const TCustomerFieldTypeSet fields{cftCustomerNumber, cftFullName};
    // SelectCustomersLinkedToMe keeps deleted customers, so 4 appears although LinkNumber left it
    // out. The type filter looks at the customer found, not at company 1, so companies only gives
    // no row. The contact link is stored from 1 to 5: asked from 1 it gives 5, asked from 5 it
    // gives 1.
    const Case cases[] = {
        {"linked to me", [&](TCustomerFX& s) { s.SelectCustomersLinkedToMe(1, fields, ctNotDefined); },
         u"2 Ann Lee;4 Old Gone;"},
        {"linked to me, guests only", [&](TCustomerFX& s) { s.SelectCustomersLinkedToMe(1, fields, ctGuest); },
         u"2 Ann Lee;4 Old Gone;"},
        {"linked to me, companies only", [&](TCustomerFX& s) { s.SelectCustomersLinkedToMe(1, fields, ctCompany); },
         u""},
        {"linked to by me", [&](TCustomerFX& s) { s.SelectCustomersLinkedToByMe(1, fields, ctNotDefined); },
         u"3 Bo Berg;"},
        {"my contact persons", [&](TCustomerFX& s) { s.SelectMyContactPersons(1, fields, {csoExcludeDeleted}); },
         u"5 Cy Ek;"},
        {"where I am contact person", [&](TCustomerFX& s) { s.SelectCustomersWhereIAmContactPerson(5, fields); },
         u"1 Acme;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCustomerFX s(nullptr);
        c.Select(s);
        s.Open();
        String rows;
        for (; !s.Eof(); s.Next())
            rows +=
                s.FieldByName(u"CustomerNumber").GetAsString() + u" " + s.FieldByName(u"FullName").GetAsString() + u";";
        EXPECT_EQ(rows, c.Expected);
    }
}

TEST_F(CustomerLookups, MemberCardSiblingsAreTheOtherHoldersOfEitherCard) {
    AddCustomer({1, ctGuest, u"Ann", u"Lee"});
    AddCustomer({2, ctGuest, u"Bo", u"Berg"});
    AddCustomer({3, ctGuest, u"Cy", u"Ek"});
    Exec(u"UPDATE Customer SET MemberCardNumber = 'A1' WHERE CustomerNumber IN (1, 2)");
    Exec(u"UPDATE Customer SET MemberCardNumber = 'B2' WHERE CustomerNumber = 3");
    auto siblings = TCustomerFX::GetMemberCardSiblings(1, u"A1", u"B2");
    ASSERT_NE(siblings, nullptr);
    EXPECT_EQ(siblings->GetText(), u"Customer 2, Bo Berg\r\nCustomer 3, Cy Ek\r\n");

    Sent();
    // With nobody left the answer is a null pointer and not an empty list, so callers have to test
    // it.
    EXPECT_EQ(TCustomerFX::GetMemberCardSiblings(3, u"B2", u""), nullptr);  // the only holder
    int selects = 0;
    for (const String& s : Sent()) selects += s.find(u"SELECT") != String::npos;
    EXPECT_EQ(selects, 1);  // no second search for an empty second number
}

TEST_F(CustomerLookups, BonusPaymentNumbersComeFromTheOnePreparedQuery) {
    AddCustomer({1, ctGuest, u"Ann", u"Lee"});
    AddCustomer({2, ctGuest, u"Bo", u"Berg"});
    Exec(u"UPDATE Customer SET BonusPaymentNumber = 31 WHERE CustomerNumber = 1");
    EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(1, 5), 31);
    EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(2, 5), 0);
    EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(99, 5), 0);
    // Asking for customer 1 again after the misses shows that the reused query takes the new
    // number and keeps no old answer.
    EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(1, -1), 31);
}

TEST_F(CustomerLookups, CountsSignatureFilesAndPhoneNumbersOfAReservation) {
    AddCustomer({1, ctGuest, u"Ann", u"Lee"});
    Exec(u"UPDATE Customer SET SalesManNumber = 4 WHERE CustomerNumber = 1");
    EXPECT_EQ(TCustomerFX::CustomersByPersonelCount(u"4", false), 1);
    EXPECT_EQ(TCustomerFX::CustomersByPersonelCount(u"4", true), 0);
    EXPECT_THROW(TCustomerFX::CustomersByPersonelCount(u"4 OR 1=1", false), EVelmoraException);

    // Attachment 41 is in file group 7 and 42 in group 3; only 41 counts as a signature file, so
    // customer 2 has none.
    Exec(u"INSERT INTO Attachment (AttachmentNumber, Batch, DateStamp, FileGroup, Readonly) VALUES "
         u"(41, 0, '2026-01-01 00:00:00.000', 7, 0), (42, 0, '2026-01-01 00:00:00.000', 3, 0)");
    Exec(u"INSERT INTO CustomerAttachmentXTab (AttachmentNumber, CustomerNumber) VALUES (41, 1), (42, 2)");
    EXPECT_TRUE(TCustomerFX::CustomerHasSignatureFile(1));
    EXPECT_FALSE(TCustomerFX::CustomerHasSignatureFile(2));  // an attachment of another file group

    const TCustomerPhoneNumbers none = TCustomerFX::GetReservationAddressPhoneNumber(1, 1);
    EXPECT_EQ(none.Phone, u"");
    EXPECT_EQ(none.Cell, u"");
}

TEST_F(CustomerLookups, AlterStatusWritesTheDeletedMarkOnTheCallersSession) {
    AddCustomer({1, ctGuest, u"Ann", u"Lee"});
    AddCustomer({2, ctGuest, u"Bo", u"Berg"});
    // The default session does not take the write; the change has to come with a session opened
    // for writing.
    EXPECT_ANY_THROW(TCustomerFX::AlterStatus(TXState::GetDefaultState(), 1, 1));
    TCustomerFX::AlterStatus(Writeable(), 1, 1);
    Writer->Commit();
    EXPECT_EQ(One(u"SELECT MARKASDELETED FROM Customer WHERE CustomerNumber = 1").AsInteger(), 1);
    EXPECT_EQ(One(u"SELECT MARKASDELETED FROM Customer WHERE CustomerNumber = 2").AsInteger(), 0);
}

TEST_F(CustomerLookups, ResetAllHotelsClearsTheHotelMarkingOfEveryHotel) {
    AddHotels();
    TCustomerFX::ResetAllHotels(Writeable());
    Writer->Commit();
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE HotelNumber IS NOT NULL").AsInteger(), 1);  // the deleted one
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE LocalHotel IS NULL").AsInteger(), 1);
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE LocalHotel = 1").AsInteger(), 0);
    // A list loaded before the update would still hold the hotels; reset, it reloads and finds
    // none, since the one row that kept its hotel number is deleted.
    TCustomerFX::ResetSharedHotels();
    EXPECT_EQ(TCustomerFX::SharedHotels()->GetClient()->GetRecordCount(), 0);
}

TEST_F(CustomerLookups, TheStoredProceduresRunThroughTheirStandIns) {
    AddHotels();
    // Customer 8 has neither first nor last name, which makes it the one invalid customer; 9 is a
    // deleted guest for DeleteOldCustomers.
    AddCustomer({8, ctGuest, u"", u""});
    AddCustomer({9, ctGuest, u"Gone", u"Guest", 0, false, 1});
    Exec(u"INSERT INTO CustomerAttachmentXTab (AttachmentNumber, CustomerNumber) VALUES (41, 1)");

    TCustomerFX::CopyAttachments(Writeable(), 1, 2);
    Writer->Commit();
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM CustomerAttachmentXTab WHERE CustomerNumber = 2").AsInteger(), 1);

    const TDeleteInfo old = TCustomerFX::DeleteOldCustomers(Writer, ppReception);
    Writer->Commit();
    EXPECT_EQ(old.Deleted, 1);  // the deleted guest; the deleted hotel's own row stays
    EXPECT_FALSE(TCustomerFX::Exists(9));
    EXPECT_TRUE(TCustomerFX::Exists(107));

    // On a session of its own, committed.
    const TDeleteInfo invalid = TCustomerFX::DeleteInvalidCustomers(nullptr);
    EXPECT_EQ(invalid.Deleted, 1);
    EXPECT_EQ(invalid.TotalRowsAffected, 1);
    EXPECT_FALSE(TCustomerFX::Exists(8));
}

TEST_F(CustomerLookups, DeleteInvalidCustomersAnswersZerosWhenTheDatabaseLacksTheProcedure) {
    AddCustomer({8, ctGuest, u"", u""});
    // The registration is shared by the tests of the process, so it has to be restored before the
    // test ends.
    UnregisterSqliteProcedure(u"DeleteInvalidCustomers");
    Sent();
    const TDeleteInfo info = TCustomerFX::DeleteInvalidCustomers(nullptr);
    const std::vector<String> sent = Sent();
    VelmoraServerObjects::Initialization();  // the stand-ins back for the other tests
    EXPECT_EQ(info.Deleted, 0);
    EXPECT_EQ(info.TotalRowsAffected, 0);
    EXPECT_EQ(info.TimeSpent, 0);
    EXPECT_TRUE(TCustomerFX::Exists(8));
    // No EXEC was sent, so the missing procedure was noticed beforehand and not through a failed
    // call; customer 8 is still there.
    for (const String& s : sent) EXPECT_EQ(s.find(u"EXEC"), String::npos) << U8(s);
}

}  // namespace
