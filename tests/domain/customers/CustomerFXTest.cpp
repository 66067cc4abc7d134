// TCustomerFX's selections (their statements byte for byte, and run on the embedded database), the
// refusal of lists that are not lists of whole numbers before any statement changes or goes out, the
// shared hotels list with its reset, the locates, GetFullName and GetAllAsCSV.
#include "domain/customers/CustomerFixture.h"

#include "database/DataSetCL.h"
#include "database/PoolableComponent.h"
#include "foundation/SystemTL.h"

namespace {

// The tests either compare a statement's text through Built, without opening the query, or load
// AddHotels and read back rows. The expected counts and orders rest on the exact rows of
// AddHotels, so a row added there changes the numbers in several tests here. Sent empties its
// record on each call, which is why some tests call it once and drop the result: that marks the
// point from which statements count.
class CustomerFXTest : public CustomerTest {};

// The whole text is compared, so a lost blank or a moved line break fails a case. Lines puts CR LF
// after the last line too, and the built statement has to end the same way.
TEST_F(CustomerFXTest, SelectionsWriteTheirStatements) {
    struct Case {
        const char* Name;
        // A std::function rather than a plain function pointer, because one case captures
        // allButAll by reference. That set is a local of the test and outlives the loop that calls
        // the lambdas.
        std::function<void(TCustomerFX&)> Select;
        String Expected;
    };
    // The order written here has no effect on the statement: cftCustomerNumber stands last, yet
    // its column comes first in the expected text. With cftAll in the set the statement takes
    // Customer.* instead, as the cases using linksHead show.
    const TCustomerFieldTypeSet allButAll{cftCellPhoneNumber, cftTitle,         cftCustomerType, cftLastName,
                                          cftFirstName,       cftFullName,      cftEmail,        cftFaxNumber,
                                          cftPhoneNumber,     cftCustomerNumber};
    // The two blanks before FROM and the one at the end are part of the compared text.
    const String linksHead = u"SELECT Customer.*, MailAddresses.MailAddress  FROM dbo.Customer WITH (NOLOCK) LEFT JOIN "
                             u"MailAddresses WITH (NOLOCK) ";
    // The address kind is a condition of the LEFT JOIN and not of a WHERE, so a customer without
    // an address of kind 0 still gives a row. In the linked-customer cases the AND lines that
    // follow continue the ON of the CustomerLinks join, which is why those statements have no
    // WHERE.
    const String mailJoin[] = {u" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND",
                               u"    MailAddresses.MailAddressType = 0"};
    // The value that means "no condition" differs by argument. Customer number 0 drops the
    // customer condition of the link selections, while for the owners of rooms hotel 0 gives
    // HotelNumber = 0 and only -1 drops it. The two directions of a link swap the columns: linked
    // to me joins on CustomerLinkNumber and filters on CustomerNumber, linked to by me does the
    // reverse.
    const Case cases[] = {
        {"links of every customer (number 0)", [](TCustomerFX& q) { q.SelectLink(0, clContactPerson); },
         Lines(
             {u"/*TCustomerFX.SelectLink*/ SELECT Customer.CustomerNumber, (CONVERT(VARCHAR, ISNULL(Customer.FirstName, "
              u"'')) + ' ' + CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName FROM dbo.Customer WITH "
              u"(NOLOCK) INNER JOIN dbo.CustomerLinks WITH (NOLOCK) ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber",
              u"WHERE CustomerLinks.LinkTypeNumber=1", u"ORDER BY Customer.LastName"})},
        {"links of one customer", [](TCustomerFX& q) { q.SelectLink(12, clCustomerLink); },
         Lines(
             {u"/*TCustomerFX.SelectLink*/ SELECT Customer.CustomerNumber, (CONVERT(VARCHAR, ISNULL(Customer.FirstName, "
              u"'')) + ' ' + CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName FROM dbo.Customer WITH "
              u"(NOLOCK) INNER JOIN dbo.CustomerLinks WITH (NOLOCK) ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber",
              u"WHERE CustomerLinks.CustomerNumber=12", u"AND CustomerLinks.LinkTypeNumber=0",
              u"ORDER BY Customer.LastName"})},
        {"linked to me: every field but cftAll in the fixed order, guests only",
         [&](TCustomerFX& q) { q.SelectCustomersLinkedToMe(4, allButAll, ctGuest); },
         Lines(
             {u"SELECT Customer.CustomerNumber, Customer.PhoneNumber, Customer.FaxNumber, MailAddresses.MailAddress, "
              u"(LTRIM(IsNull(FirstName,'')+' '+IsNull(LastName,''))) AS FullName, Customer.FirstName, "
              u"Customer.LastName, Customer.CustomerTypeNumber, Customer.Title, Customer.CellPhoneNumber,MarkAsDeleted "
              u"FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ",
              mailJoin[0], mailJoin[1],
              u"  JOIN dbo.CustomerLinks WITH (NOLOCK) ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber",
              u"AND CustomerLinks.CustomerNumber=4", u"AND CustomerLinks.LinkTypeNumber=0",
              u"AND Customer.CustomerTypeNumber=1"})},
        {"linked to by me, kind ctDummy adds no kind condition",
         [](TCustomerFX& q) { q.SelectCustomersLinkedToByMe(4, {cftAll}, ctDummy); },
         Lines({linksHead, mailJoin[0], mailJoin[1],
                u"  JOIN dbo.CustomerLinks WITH (NOLOCK) ON CustomerLinks.CustomerNumber=Customer.CustomerNumber",
                u"AND CustomerLinks.CustomerLinkNumber=4", u"AND CustomerLinks.LinkTypeNumber=0"})},
        {"my contact persons: no kind condition, deleted ones left out",
         [](TCustomerFX& q) { q.SelectMyContactPersons(9, {cftAll}, {csoExcludeDeleted}); },
         Lines({linksHead, mailJoin[0], mailJoin[1],
                u"  JOIN dbo.CustomerLinks WITH (NOLOCK) ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber",
                u"AND CustomerLinks.CustomerNumber=9", u"AND CustomerLinks.LinkTypeNumber=1",
                u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0"})},
        {"where I am contact person, number 0 names no customer",
         [](TCustomerFX& q) { q.SelectCustomersWhereIAmContactPerson(0, {cftCustomerNumber}); },
         Lines({u"SELECT Customer.CustomerNumber,MarkAsDeleted FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses "
                u"WITH (NOLOCK) ",
                mailJoin[0], mailJoin[1],
                u"  JOIN dbo.CustomerLinks WITH (NOLOCK) ON CustomerLinks.CustomerNumber=Customer.CustomerNumber",
                u"AND CustomerLinks.LinkTypeNumber=1"})},
        {"hotels checked, empty list", [](TCustomerFX& q) { q.SelectWithHotelsChecked(u""); },
         Lines({u"/*TCustomerFX.SelectWithHotelsChecked*/ SELECT HotelNumber, CustomerNumber, LastName AS Name,",
                u"0 AS Checked FROM dbo.Customer WITH (NOLOCK) ", u"WHERE (HotelNumber>0 OR LocalHotel=1)",
                u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0", u"ORDER By Customer.HotelNumber"})},
        {"hotels checked by name, the list rebuilt without blanks",
         [](TCustomerFX& q) { q.SelectWithHotelsCheckedSortedByName(u" 3 , 05"); },
         Lines({u"SELECT HotelNumber, CustomerNumber, LastName AS Name,",
                u"CASE WHEN dbo.IsHotelInHotelList(HotelNumber,'3,5' )=1 THEN 1 ELSE 0 END AS Checked FROM "
                u"dbo.Customer WITH (NOLOCK) ",
                u"WHERE (HotelNumber>0 OR LocalHotel=1)", u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0",
                u"ORDER By Customer.HotelNumber"})},
        {"owners of rooms, hotel -1 adds no hotel condition",
         [](TCustomerFX& q) { q.SelectOwnerCustomer(u"101,102", -1); },
         Lines({u"SELECT Customer.*, Rooms.Number, Rooms.RoomNumber AS RoomNumberKey FROM dbo.Customer  WITH (NOLOCK) ",
                u"INNER JOIN dbo.Rooms  WITH (NOLOCK)  ON Rooms.CustomerNumber = Customer.CustomerNumber",
                u"WHERE Rooms.Number IN (101,102)", u"AND OwnerSettlementType > 0", u"ORDER BY Rooms.Number"})},
        {"owners of rooms, hotel 0 is a condition", [](TCustomerFX& q) { q.SelectOwnerCustomer(u"", 0); },
         Lines({u"SELECT Customer.*, Rooms.Number, Rooms.RoomNumber AS RoomNumberKey FROM dbo.Customer  WITH (NOLOCK) ",
                u"INNER JOIN dbo.Rooms  WITH (NOLOCK)  ON Rooms.CustomerNumber = Customer.CustomerNumber",
                u"WHERE Rooms.HotelNumber = 0", u"AND OwnerSettlementType > 0", u"ORDER BY Rooms.Number"})},
        {"count by personnel, empty list counts all",
         [](TCustomerFX& q) { q.SelectCustomersByPersonelCount(u"", true); },
         Lines({u"Select count(CustomerNumber) as CustomerCount from dbo.Customer  WITH (NOLOCK) "})},
        {"count by personnel, negated", [](TCustomerFX& q) { q.SelectCustomersByPersonelCount(u"4,5", true); },
         Lines({u"Select count(CustomerNumber) as CustomerCount from dbo.Customer  WITH (NOLOCK) ",
                u"WHERE Not SalesManNumber in (4,5)"})},
        {"count by personnel", [](TCustomerFX& q) { q.SelectCustomersByPersonelCount(u"4", false); },
         Lines({u"Select count(CustomerNumber) as CustomerCount from dbo.Customer  WITH (NOLOCK) ",
                u"WHERE  SalesManNumber in (4)"})},
        {"hotel number exists", [](TCustomerFX& q) { q.SelectHotelNumberExists(-1); },
         Lines(
             {u"SELECT Customer.HotelNumber FROM dbo.Customer WITH (NOLOCK) ", u"WHERE IsNull(HotelNumber, -1) = -1"})},
        {"geographic areas",
         [](TCustomerFX& q) {
             // Two calls make one statement: this one brings the join to CustomerGeographic, and
             // the next adds the condition on GeographicNumber, which needs that join. The list is
             // rebuilt on the way, "7, 8" becoming 7,8.
             q.SelectWithGeographic();
             q.SelectGeographics(u"7, 8");
         },
         Lines(
             {u"SELECT DISTINCT Customer.*, dbo.CustomerGeographics(Customer.CustomerNumber) AS CustomerGeographics FROM "
              u"dbo.Customer WITH (NOLOCK) LEFT OUTER JOIN dbo.CustomerGeographic WITH (NOLOCK) ON "
              u"Customer.CustomerNumber=CustomerGeographic.CustomerNumber",
              u"WHERE GeographicNumber IN (7,8)"})},
        {"bonus payment", [](TCustomerFX& q) { q.SelectBonusPayment(); },
         Lines({u"Select BonusPaymentNumber FROM Customer WITH (NOLOCK) "})},
        {"follow-up box of one customer", [](TCustomerFX& q) { q.SelectForFollowupBox(0, 8); },
         Lines(
             {u"SELECT Customer.Customernumber, Customer.CustomerTypeNumber, RTRIM(LTRIM(ISNULL(Customer.FirstName, '') + "
              u"' '+ Customer.LastName)) AS FullName, ",
              u"  Customer.PhoneNumber, Customer.Address1, Customer.Address2, Customer.Address3, ",
              u"  RTRIM(LTRIM(Customer.ZipCodeOverwrite + ' '+ Customer.CityOverWrite)) AS PostBy, ",
              u"  Customer.PhoneNumber, MailAddresses.MailAddress EMail ",
              u"FROM Customer  WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ", mailJoin[0], mailJoin[1],
              u"WHERE Customer.CustomerNumber = 8"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new query for each case, so that no condition of one selection carries over into the
        // next.
        TCustomerFX q(nullptr);
        c.Select(q);
        EXPECT_EQ(Built(q), c.Expected);
    }
}

// Text from outside never reaches a statement: a list that is not whole numbers separated by commas
// is refused before the statement changes, and nothing goes to the server.
TEST_F(CustomerFXTest, AListThatIsNotOfWholeNumbersIsRefusedBeforeAnyStatement) {
    struct Select {
        // Also used to build the expected message, so it must match the name the method reports.
        const char* Method;
        std::function<void(TCustomerFX&, const String&)> Call;
    };
    // The other arguments are plain valid values, so a refusal can only come from the list.
    const Select selects[] = {
        {"SelectGeographics", [](TCustomerFX& q, const String& l) { q.SelectGeographics(l); }},
        {"SelectWithHotelsChecked", [](TCustomerFX& q, const String& l) { q.SelectWithHotelsChecked(l); }},
        {"SelectWithHotelsCheckedSortedByName",
         [](TCustomerFX& q, const String& l) { q.SelectWithHotelsCheckedSortedByName(l); }},
        {"SelectOwnerCustomer", [](TCustomerFX& q, const String& l) { q.SelectOwnerCustomer(l, 1); }},
        {"SelectCustomersByPersonelCount",
         [](TCustomerFX& q, const String& l) { q.SelectCustomersByPersonelCount(l, false); }},
    };
    // Each entry breaks the rule in its own way: a letter, a bracket that would close IN (...), a
    // quote that would end the quoted list of IsHotelInHotelList, a wrong separator, a blank
    // inside an item, an empty item, a trailing comma, and a number beyond the 32-bit range.
    // Blanks around a number are fine, as " 3 , 05" giving 3,5 shows, but "1 2" must not turn into
    // 12.
    const String lists[] = {u"1,x", u"1) OR (1=1", u"3','4", u"1;2", u"1 2", u"1,,2", u"1,", u"99999999999"};
    for (const Select& s : selects)
        for (const String& list : lists) {
            SCOPED_TRACE(std::string(s.Method) + " " + U8(list));
            TCustomerFX q(nullptr);
            // Gives the query a statement of its own, so that the comparison after the refusal has
            // something to lose.
            q.SelectLink(0, clCustomerLink);
            const String before = Built(q);
            // Drops what was recorded so far; the check below then sees only what the refused call
            // sent.
            Sent();
            try {
                s.Call(q, list);
                // Reached only when the call returns without throwing. It records a failure and
                // goes on, so the remaining checks still run for this list.
                ADD_FAILURE() << "accepted";
            } catch (const EVelmoraException& e) {
                // The message quotes the list exactly as it was passed, not a trimmed or rebuilt
                // form.
                EXPECT_EQ(e.Message(), u"TCustomerFX." + Utf8ToString(s.Method) + u": '" + list +
                                           u"' is not a list of whole numbers separated by commas");
            }
            EXPECT_TRUE(Sent().empty());
            // Built makes the text anew from the query's state, so a condition added before the
            // refusal would show here.
            EXPECT_EQ(Built(q), before);
        }
    // An empty list of geographic areas would make a statement the server cannot read.
    TCustomerFX q(nullptr);
    // A list of blanks counts as empty. The hotels and personnel selections accept an empty list,
    // giving 0 AS Checked or a count of all customers, but here it would leave IN () behind.
    EXPECT_THROW(q.SelectGeographics(u" "), EVelmoraException);
}

TEST_F(CustomerFXTest, HotelsCheckedRunWithTheListFunctionOfTheDatabase) {
    AddHotels();
    TCustomerFX q(nullptr);
    // The list is chosen to catch matching by text: 5 is a part of "53", and 35 appears once the
    // comma is ignored, yet neither hotel may be checked.
    q.SelectWithHotelsChecked(u"3,53");
    q.Open();
    String seen;
    for (; !q.Eof(); q.Next())
        seen += q.FieldByName(u"Name").GetAsString() + u"=" + q.FieldByName(u"Checked").GetAsString() + u";";
    // The rows come by hotel number, with the local hotel first because its number is NULL;
    // LocalHotel=1 lets it in. The deleted hotel 7 and the guests are missing.
    EXPECT_EQ(seen, u"Local Hotel=0;Hotel Three=1;Hotel Five=0;Hotel ThirtyFive=0;Hotel FiftyThree=1;");
}

TEST_F(CustomerFXTest, CountsAndOwnersRunOnTheDatabase) {
    AddHotels();
    // After both updates customers 1 and 2 have sales man 4, customer 103 has 5, and the other
    // five have none.
    Exec(u"UPDATE Customer SET SalesManNumber = 4 WHERE CustomerNumber IN (1, 2)");
    Exec(u"UPDATE Customer SET SalesManNumber = 5 WHERE CustomerNumber = 103");
    // An empty list counts all 8 rows of AddHotels, the deleted hotel included. "4" finds 2 and
    // "4, 5" finds 3. Negated, "4" leaves only customer 103, since a NULL compared in NOT IN is
    // not true.
    struct Case {
        const char* List;
        bool Negate;
        int Expected;
    };
    // NOT IN leaves out the rows without a sales man, as the server does.
    for (const Case& c : {Case{"", false, 8}, Case{"4", false, 2}, Case{"4, 5", false, 3}, Case{"4", true, 1}}) {
        TCustomerFX q(nullptr);
        q.SelectCustomersByPersonelCount(Utf8ToString(c.List), c.Negate);
        q.Open();
        EXPECT_EQ(q.FieldByName(u"CustomerCount").GetAsInteger(), c.Expected) << c.List << " " << c.Negate;
    }
}

TEST_F(CustomerFXTest, TheSharedHotelsListHoldsTheHotelsUntilItIsReset) {
    AddHotels();
    TCustomerFX* hotels = TCustomerFX::SharedHotels();
    ASSERT_NE(hotels, nullptr);
    // The same state is part of the key in the pool look-up further down.
    EXPECT_EQ(hotels->GetState(), TXState::GetDefaultState());
    EXPECT_EQ(hotels->GetClient()->GetRecordCount(), 5);  // the deleted hotel and the guests left out
    EXPECT_EQ(TCustomerFX::SharedHotels(), hotels);

    // From here to the next check the record must stay empty: the locates and the look-up work on
    // the rows the list already holds.
    Sent();
    // A successful locate moves the list to the row, and Properties then reads from that row.
    EXPECT_TRUE(hotels->LocateHotel(35));
    EXPECT_EQ(hotels->Properties->GetLASTNAME(), u"Hotel ThirtyFive");
    // Hotel 7 is in the table but marked as deleted, so the list never took it in.
    EXPECT_FALSE(hotels->LocateHotel(7));
    EXPECT_TRUE(hotels->LocateByHotelCustomerNumber(100));
    EXPECT_EQ(hotels->HotelNumberByCustomerNumber(105), 5);
    EXPECT_EQ(hotels->Properties->GetCustomerNumber(), 100);  // the look-up does not move
    EXPECT_EQ(hotels->HotelNumberByCustomerNumber(100), -1);  // no hotel number
    EXPECT_EQ(hotels->HotelNumberByCustomerNumber(1), -1);    // no hotel
    EXPECT_TRUE(Sent().empty());

    // Changes to the table show only after the reset.
    AddCustomer({109, ctCompany, u"", u"Hotel Nine", 9});
    EXPECT_FALSE(TCustomerFX::SharedHotels()->LocateHotel(9));
    // After this the test asks SharedHotels again each time and no longer uses the pointer taken
    // at the start.
    TCustomerFX::ResetSharedHotels();
    EXPECT_EQ(GetComponentCollection()->Get<TCustomerFX>(TCustomerFX::StaticClass(), u"TCustomerFX.SharedHotels",
                                                         TXState::GetDefaultState()),
              nullptr);  // out of the component pool too
    EXPECT_TRUE(TCustomerFX::SharedHotels()->LocateHotel(9));
    // The five hotels from before and customer 109.
    EXPECT_EQ(TCustomerFX::SharedHotels()->GetClient()->GetRecordCount(), 6);
}

TEST_F(CustomerFXTest, LocatesOnAClosedListFindNothing) {
    AddHotels();
    TCustomerFX q(nullptr);
    // Nothing is selected or opened yet, so the locate answers false rather than throwing.
    EXPECT_FALSE(q.LocateHotel(3));
    EXPECT_FALSE(q.LocateByHotelCustomerNumber(103));
    // The client's rows are searched once it is open.
    q.SelectHotelsOnly();
    // Only the client is opened, not the query itself; that is enough for the locate and for
    // Properties.
    q.GetClient()->Open();
    EXPECT_TRUE(q.LocateByHotelCustomerNumber(103));
    EXPECT_EQ(q.Properties->GetHotelNumber(), 3);
}

TEST_F(CustomerFXTest, OpenHotelReadsTheHotelOrLeavesMinusOne) {
    AddHotels();
    TCustomerFX q(nullptr);
    q.OpenHotel(5);
    ASSERT_TRUE(q.GetActive());
    EXPECT_EQ(q.Properties->GetCustomerNumber(), 105);
    EXPECT_EQ(q.Properties->GetLASTNAME(), u"Hotel Five");

    TCustomerFX unknown(nullptr);
    unknown.OpenHotel(42);
    // An unknown hotel leaves the query closed, and Properties then answers with -1 and an empty
    // name, which callers can test for.
    EXPECT_FALSE(unknown.GetActive());
    EXPECT_EQ(unknown.Properties->GetCustomerNumber(), -1);
    EXPECT_EQ(unknown.Properties->GetLASTNAME(), u"");

    // The same instance answers each hotel it is asked for: after one, after an unknown one, and
    // after conditions of its own.
    struct Case {
        int Hotel;
        int CustomerNumber;
    } cases[] = {{3, 103}, {5, 105}, {42, -1}, {5, 105}, {42, -1}, {42, -1}, {3, 103}};
    // The order matters: it covers known after known, unknown after known, known after unknown,
    // and the same unknown hotel twice. A row or condition left from the call before would give a
    // wrong customer number.
    for (const auto& c : cases) {
        q.OpenHotel(c.Hotel);
        // The expected -1 doubles as the sign that the query must be closed.
        EXPECT_EQ(q.GetActive(), c.CustomerNumber > 0) << c.Hotel;
        EXPECT_EQ(q.Properties->GetCustomerNumber(), c.CustomerNumber) << c.Hotel;
    }
    q.Close();
    // On a closed query a property set this way acts as a condition. If OpenHotel kept it, hotel 3
    // with the last name "Hotel Five" would match no row, so finding customer 103 shows that it
    // was dropped.
    q.Properties->SetLASTNAME(u"Hotel Five");
    q.OpenHotel(3);
    EXPECT_EQ(q.Properties->GetCustomerNumber(), 103);
}

TEST_F(CustomerFXTest, GetFullNameFollowsTheKindAndTheSwitch) {
    struct Case {
        TCustomerRow Row;
        int Switch;
        const char16_t* Expected;
    };
    // Guests and contact persons get first and last name, or "Lee, Ann" with switch 1; a company
    // gets its last name alone. With no first name, switch 1 splits the last name at the comma,
    // trims both parts and swaps them: "Smith , John " becomes "John Smith". Without a comma, or
    // with switch 0, the last name stays as it is.
    const Case cases[] = {
        {{1, ctGuest, u"Ann", u"Lee"}, 0, u"Ann Lee"},
        {{2, ctGuest, u"Ann", u"Lee"}, 1, u"Lee, Ann"},
        {{3, ctContactPerson, u"Ann", u"Lee"}, 0, u"Ann Lee"},
        {{4, ctCompany, u"Ann", u"Lee & Co"}, 0, u"Lee & Co"},
        {{5, ctGuest, u"", u"Smith , John "}, 1, u"John Smith"},
        {{6, ctGuest, u"", u"Smith, John"}, 0, u"Smith, John"},
        {{7, ctGuest, u"", u"Smith"}, 1, u"Smith"},
    };
    for (const Case& c : cases) AddCustomer(c.Row);
    TCustomerFX q(nullptr);
    // Opened after all rows are added, because the client holds the rows as they were at opening.
    // No selection is made, so guests are in it and the locate below finds them by customer number
    // too.
    q.GetClient()->Open();
    for (const Case& c : cases) {
        ASSERT_TRUE(q.LocateByHotelCustomerNumber(c.Row.Number));
        EXPECT_EQ(q.GetFullName(c.Switch), c.Expected) << c.Row.Number;
    }
    // A customer number below 1 gives the last name whatever the kind.
    Exec(u"UPDATE Customer SET CustomerNumber = 0 WHERE CustomerNumber = 1");
    // Closed and opened again to fetch the changed number. The row is the guest Ann Lee, who gave
    // "Ann Lee" above and now gives "Lee".
    q.GetClient()->Close();
    q.GetClient()->Open();
    ASSERT_TRUE(q.LocateByHotelCustomerNumber(0));
    EXPECT_EQ(q.GetFullName(0), u"Lee");
}

TEST_F(CustomerFXTest, GetAllAsCSVJoinsAFieldOfEveryRow) {
    AddHotels();
    TCustomerFX q(nullptr);
    q.SelectHotelsOnly();
    q.Open();
    // The values follow the order of the hotels selection, with the local hotel, which has no
    // number, in front.
    EXPECT_EQ(q.GetAllAsCSV(u"CustomerNumber"), u"100,103,105,135,153");
    // Collecting the values leaves the query at its end, so a caller who wants the rows afterwards
    // must go back to the first.
    EXPECT_TRUE(q.Eof());
    TCustomerFX none(nullptr);
    // No customer has this number, so the query opens without rows and the result is an empty
    // string with no comma.
    none.Properties->SetCustomerNumber(999);
    none.Open();
    EXPECT_EQ(none.GetAllAsCSV(u"CustomerNumber"), u"");
}

// The column check is asked once per process; the test turns its remembered answer round for the
// database it has made without the column.
TEST_F(CustomerFXTest, ADatabaseWithoutTheGiftTokenColumnNeverHearsOfIt) {
    AddHotels();
    { TCustomerFX first(nullptr); }  // the answer is in the cache now
    TStringList& cache = DataSetCL::FieldExistsSQLCache()->FCache;
    // Entries are keyed by field and table in capitals, joined by a semicolon. The query made just
    // before ensures the entry exists even when this test runs alone.
    const int entry = cache.IndexOf(u"GLOBALGIFTTOKENHOTELID;CUSTOMER");
    // Stops here if the entry is not found, since its index is used for every change below.
    ASSERT_GE(entry, 0);
    // Puts the remembered answer back in its destructor, so it also happens when a check ends the
    // test early or something throws. The cache outlives the test, and without this later tests
    // would take the column for missing.
    struct TRestore {
        TStringList& Cache;
        int Entry;
        TObject* Kept;
        ~TRestore() { Cache.PutObject(Entry, Kept); }
    } restore{cache, entry, cache.GetObject(entry)};
    // With the column really gone, a statement that named it would fail on the database.
    Exec(u"ALTER TABLE Customer RENAME COLUMN GlobalGiftTokenHotelId TO OldGiftTokenHotelId");
    // A null object is the remembered "no". It has to be set before the next query is made, which
    // then builds its table definition without the column.
    cache.PutObject(entry, nullptr);
    {
        TCustomerFX q(nullptr);
        // Exist gives an index, negative when the field is not there. The query has a definition
        // of its own, so leaving the field out does not touch the catalog's.
        EXPECT_LT(q.GetTableDef()->Exist(u"GlobalGiftTokenHotelId"), 0);
        EXPECT_GE(VelmoraDef->Customer()->Exist(u"GlobalGiftTokenHotelId"), 0);  // the catalog keeps it
        EXPECT_ANY_THROW(q.Properties->SetGlobalGiftTokenHotelId(1));
        q.SelectHotelsOnly();
        q.GetClient()->Open();
        EXPECT_EQ(q.GetClient()->GetRecordCount(), 5);
        // On the open query the column is missing from the rows as well, so reading it is an error
        // and not a default value.
        EXPECT_THROW(q.Properties->GetGlobalGiftTokenHotelId(), EDatabaseError);
    }
}

// CustomerGroupID names no column of the catalog's definition: a closed query has nothing to hold it.
TEST_F(CustomerFXTest, TheCustomerGroupPropertyNeedsAnOpenQuery) {
    TCustomerFX q(nullptr);
    // Properties that do name a column, such as LASTNAME, can be set while the query is closed;
    // this one throws on writing and on reading alike.
    EXPECT_ANY_THROW(q.Properties->SetCustomerGroupID(2));
    EXPECT_ANY_THROW(q.Properties->GetCustomerGroupID());
}

}  // namespace
