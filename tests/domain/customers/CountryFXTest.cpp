// TCountryFX on the embedded database: the selections' statements, the country-number list refused
// unless it is whole numbers, the shared lists and their order, the conversions, the rates of the
// shared list and of the rate history, and the countries with translations of each kind.
#include "domain/customers/CountryFX.h"

#include "domain/customers/CustomerFixture.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/DateTime.h"

namespace {

// Compares the statements that TCountryFX builds as text, then runs its queries, shared lists and
// rate look-ups on a few countries and translations. AddCountries comes before the first use of a
// shared list, because the list is opened on that use and then kept. Built gives the statement of
// a query without opening it; Sent gives the statements that reached the database since it was
// last called and empties that record, so a bare Sent() marks where a test starts to listen.
// GetCSVKeys gives the country numbers in row order, which shows filter and order at once.
class CountryFXTest : public CustomerTest {
protected:
    // Countries 1 GB (Pound), 2 D (Euro), 3 DK (Krone, deleted), 4 I (Euro) with sort numbers that
    // put Italy first.
    void AddCountries() {
        struct Row {
            const char16_t* Code;
            const char16_t* Name;
            const char16_t* Currency;
            double Rate;
            int Sort;
            int Deleted;
        };
        // CountryNumber is not given, so the database numbers the rows from 1 in the order written
        // here; moving a row changes the expected numbers in the tests.
        for (const Row& r :
             {Row{u"GB", u"United Kingdom", u"GBP", 850.25, 2, 0}, Row{u"D", u"Germany", u"EUR", 745.5, 2, 0},
              Row{u"DK", u"Denmark", u"DKK", 100, 3, 1}, Row{u"I", u"Italy", u"EUR", 745.5, 1, 0}})
            Exec(u"INSERT INTO Countries (CountryCode, CountryName, CurrencyCode, CurrencyProduct, SortNumber, "
                 u"MarkAsDeleted, CountryGroupNumber, CurrencyActiveOnline) VALUES (?, ?, ?, ?, ?, ?, 0, 0)",
                 {Variant(r.Code), Variant(r.Name), Variant(r.Currency), Variant(r.Rate), Variant(r.Sort),
                  Variant(r.Deleted)});
    }
    // The country numbers of a shared list in its order.
    static String Order(TCountryFX* AList) { return AList->GetCSVKeys(); }
};

TEST_F(CountryFXTest, SelectionsWriteTheirStatements) {
    struct Case {
        const char* Name;
        std::function<void(TCountryFX&)> Select;
        String Expected;
    };
    // The texts are compared whole, blanks and leading comment included. An empty list has to
    // become IN (-1), because IN () is no valid SQL and leaving the condition out would select
    // every active country.
    const Case cases[] = {
        {"active, without EU money, with a currency code",
         [](TCountryFX& q) {
             // SelectActive opens the statement and its WHERE; the three calls after it add AND
             // lines, and ORDER BY has to come last.
             q.SelectActive();
             q.SelectWithoutMemberOfEUMoney();
             q.SelectOnlyWithCurrencyCode();
             q.SelectOnlyWithCurrencyProduct();
             q.SelectOrderBySortNumber();
         },
         Lines({u"/*TCountryFX.SelectActive*/SELECT * FROM Countries   WITH (NOLOCK) ", u"WHERE MarkAsDeleted = 0",
                u"AND ISNULL(MemberOfEUMoney, 0) = 0", u"AND ISNULL(CurrencyCode, '') <> ''",
                u"AND ISNULL(CurrencyProduct, 0) > 0", u"ORDER BY SortNumber ASC"})},
        {"an empty list selects no country", [](TCountryFX& q) { q.SelectWithCSV(u""); },
         Lines({u"/*TCountryFX.SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries   WITH (NOLOCK) ",
                u"WHERE MarkAsDeleted=0", u"AND CountryNumber IN (-1)", u"ORDER BY CountryName"})},
        {"a list rebuilt without blanks", [](TCountryFX& q) { q.SelectWithCSV(u"4 , 1"); },
         Lines({u"/*TCountryFX.SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries   WITH (NOLOCK) ",
                u"WHERE MarkAsDeleted=0", u"AND CountryNumber IN (4,1)", u"ORDER BY CountryName"})},
        {"default countries", [](TCountryFX& q) { q.SelectDefaultCountries(); },
         Lines(
             {u"/*TCountryFX.SelectDefaultCountries*/SELECT CountryNumber, CountryName FROM Countries   WITH (NOLOCK) ",
              u"WHERE MarkAsDeleted = 0", u"AND CountryCode IN ('GB','D','I')", u"ORDER BY CountryName"})},
        {"payments", [](TCountryFX& q) { q.SelectPayments(); },
         Lines({u"/*TCountryFX.SelectPayments*/SELECT * FROM Countries WITH (NOLOCK) ",
                u"INNER JOIN Ware WITH (NOLOCK) ON Countries.CountryNumber=Ware.CountryNumber AND Ware.CountryNumber>0",
                u"INNER JOIN WareGroups WITH (NOLOCK) ON Ware.WareGroupNumber=WareGroups.WareGroupNumber AND "
                u"WareGroups.Payment=1/*wgtPayment*/"})},
        {"all countries", [](TCountryFX& q) { q.SelectAllCountries(); },
         Lines({u"/*TCountryFX.SelectAllCountries*/ Select Countryname, CountryNumber from Countries WITH (NOLOCK)"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCountryFX q(nullptr);
        c.Select(q);
        EXPECT_EQ(Built(q), c.Expected);
    }
}

TEST_F(CountryFXTest, SelectionsRunOnTheDatabase) {
    AddCountries();
    struct Case {
        const char* Name;
        std::function<void(TCountryFX&)> Select;
        const char16_t* Expected;
    };
    // By list, 3 is deleted and drops out, and the rest is sorted by name, Italy (4) before United
    // Kingdom (1). The defaults sort the same way, with Germany (2) in front. By sort number
    // Italy's 1 leads, and the two with 2 come in the order they were inserted.
    const Case cases[] = {
        {"by list", [](TCountryFX& q) { q.SelectWithCSV(u"4,1,3"); }, u"4,1"},
        {"empty list", [](TCountryFX& q) { q.SelectWithCSV(u""); }, u""},
        {"defaults", [](TCountryFX& q) { q.SelectDefaultCountries(); }, u"2,4,1"},
        {"active by sort number",
         [](TCountryFX& q) {
             q.SelectActive();
             q.SelectOrderBySortNumber();
         },
         u"4,1,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCountryFX q(nullptr);
        c.Select(q);
        q.GetClient()->Open();
        EXPECT_EQ(q.GetCSVKeys(), c.Expected);
    }
}

TEST_F(CountryFXTest, ACountryListThatIsNotOfWholeNumbersIsRefused) {
    TCountryFX q(nullptr);
    // The query gets a statement first, so that the comparison at the end can show that a refused
    // list leaves it as it was.
    q.SelectAllCountries();
    const String before = Built(q);
    Sent();
    // A word, a text that would close the IN bracket and add a condition, and a wrong separator:
    // none may reach the statement.
    for (const String list : {u"1,x", u"1) OR (1=1", u"1;2"}) {
        try {
            q.SelectWithCSV(list);
            ADD_FAILURE() << "accepted " << U8(list);
        } catch (const EVelmoraException& e) {
            EXPECT_EQ(e.Message(),
                      u"TCountryFX.SelectWithCSV: '" + list + u"' is not a list of whole numbers separated by commas");
        }
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Built(q), before);
}

TEST_F(CountryFXTest, SharedListsAreOpenedOnceInTheirOrder) {
    AddCountries();
    TCountryFX* shared = TCountryFX::Shared();
    // The same pointer comes back: callers share one object and its row position, and must not
    // free it.
    EXPECT_EQ(TCountryFX::Shared(), shared);
    // Italy has sort number 1, Germany and United Kingdom share 2 and go by name, Denmark has 3:
    // 4,2,1,3. The deleted Denmark stays in this list; SharedActive drops it.
    EXPECT_EQ(Order(shared), u"4,2,1,3");  // sort number, then name
    EXPECT_EQ(Order(TCountryFX::SharedActive()), u"4,2,1");
    EXPECT_EQ(Order(TCountryFX::SharedByCode()), u"2,3,1,4");  // D, DK, GB, I
    EXPECT_NE(TCountryFX::SharedActive(), shared);
}

TEST_F(CountryFXTest, ConversionsAndRatesOfTheSharedList) {
    AddCountries();
    EXPECT_EQ(TCountryFX::CountryCode(1), u"GB");
    EXPECT_EQ(TCountryFX::CountryCode(9), u"");
    EXPECT_EQ(TCountryFX::CountryNumber(u"I"), 4);
    EXPECT_EQ(TCountryFX::CountryNumber(u"XX"), 0);
    EXPECT_EQ(TCountryFX::CurrencyCode(2), u"EUR");
    // Country 3 is deleted and still has its name, because these look-ups go by the list that
    // keeps deleted rows.
    EXPECT_EQ(TCountryFX::CountryName(3), u"Denmark");

    // Currency codes match in any case: gbp finds GBP, and Dkk below finds DKK.
    EXPECT_EQ(TCountryFX::GetCurrencyFromCurrencyCode(u"gbp"), Currency::FromDouble(850.25));
    EXPECT_EQ(TCountryFX::GetCurrencyFromCurrencyCode(u"USD"), Currency(100));
    EXPECT_EQ(TCountryFX::GetCountryIDFromCurrencyCode(u"Dkk"), 3);
    EXPECT_EQ(TCountryFX::GetCountryIDFromCurrencyCode(u"USD"), 0);
    EXPECT_EQ(TCountryFX::GetCurrencyLatest(nullptr, 2), Currency::FromDouble(745.5));
    EXPECT_EQ(TCountryFX::GetCurrencyLatest(nullptr, 9), Currency(100));
}

// The rate history: CurrencyRate rows of a currency, linked to a country through CountryCurrencyXTab
// and Country, newest log number first.
TEST_F(CountryFXTest, RatesWithHistoryAsOfADate) {
    // The callers' country number 2 is FK_OldCountry; the rates hang on currency 20, reached from
    // 2 through country 20.
    Exec(u"INSERT INTO Country (PK_Country, FK_OldCountry, CountryName) VALUES (20, 2, 'Germany')");
    Exec(u"INSERT INTO CountryCurrencyXTab (FK_Country, FK_Currency) VALUES (20, 20)");
    struct Rate {
        int Log;
        const char16_t* Date;
        double Product;
    };
    for (const Rate& r : {Rate{1, u"2025-01-01 00:00:00.000", 740}, Rate{2, u"2025-06-01 00:00:00.000", 745},
                          Rate{3, u"2026-01-01 00:00:00.000", 750}})
        Exec(u"INSERT INTO CurrencyRate (FK_Currency, FK_Log, DateStamp, Product) VALUES (20, ?, ?, ?)",
             {Variant(r.Log), Variant(r.Date), Variant(r.Product)});
    TXState* state = TXState::GetDefaultState();
    // 1 July 2025 lies between log 2 and log 3, so 745 is expected: 750 starts later, and 740 has
    // the lower log number.
    const TDateTime midYear = EncodeDate(2025, 7, 1);
    EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(state, 2, midYear), Currency(745));
    EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(state, 2, -1), Currency(750));  // no date: the newest
    // Before the first rate the answer is a zero Currency, as for country 5 with no rates; there
    // is no 100 here as in GetCurrencyLatest.
    EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(state, 2, EncodeDate(2024, 1, 1)), Currency());
    EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(state, 5, midYear), Currency());

    // The prepared query of the default session takes the date as it is, -1 included.
    EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(2, midYear), Currency(745));
    EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(2, EncodeDate(2026, 2, 1)), Currency(750));
    // As a TDateTime, -1 is a day in December 1899, earlier than the first rate, so nothing is
    // found; the overload with a state takes the same -1 as no date.
    EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(2, -1), Currency());
}

TEST_F(CountryFXTest, CountriesWithTranslationsOfEachKind) {
    AddCountries();
    // Translation rows of table setups and room sub-types both carry type 3, so only the join to
    // the table that holds the object number tells them apart; hence three different numbers, 11
    // to 13.
    Exec(u"INSERT INTO RoomSubTypes (RoomSubTypeNumber, Text) VALUES (11, 'Suite')");
    Exec(u"INSERT INTO ConferenceroomTables (ConferenceRoomTableNumber) VALUES (12)");
    Exec(u"INSERT INTO ProductGroup (ProductGroupID) VALUES (13)");
    struct Translation {
        int Country;
        int Object;
        int Type;
    };
    // Room sub-type 11 in English and Danish (deleted), table setup 12 in Italian, both of type 3;
    // product group 13 in German; a type-3 row for an object of neither kind.
    for (const Translation& t : {Translation{1, 11, 3}, Translation{3, 11, 3}, Translation{4, 12, 3},
                                 Translation{2, 13, 9}, Translation{2, 99, 3}})
        Exec(u"INSERT INTO Translation (CountryNumber, ObjectNumber, Type) VALUES (?, ?, ?)",
             {Variant(t.Country), Variant(t.Object), Variant(t.Type)});
    TXState* state = TXState::GetDefaultState();
    Sent();
    // English and Danish translate 11, but Denmark is deleted, which leaves 1. Object 99 is in
    // neither table, so its German row adds no 2 here or to the table setups.
    EXPECT_EQ(TCountryFX::GetCSVKeysForRoomSubTypes(state), u"1");
    EXPECT_EQ(TCountryFX::GetCSVKeysForTableSetups(state), u"4");
    EXPECT_EQ(TCountryFX::GetCSVKeysForProductGroup(state), u"2");
    EXPECT_EQ(TCountryFX::GetCSVKeysForHalls(state), u"");
    const std::vector<String> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0],
              Lines({u"/*TExtSQLQuery.GetCSVKeysForRoomSubTypes*/SELECT DISTINCT Countries.CountryNumber FROM "
                     u"Countries  WITH (NOLOCK)",
                     u"INNER JOIN Translation WITH (NOLOCK) ON Translation.CountryNumber = Countries.CountryNumber",
                     u"AND Translation.Type =3",
                     u"INNER JOIN RoomSubTypes  WITH (NOLOCK) ON RoomSubTypes.RoomSubTypeNumber = "
                     u"Translation.ObjectNumber",
                     u"AND Countries.MarkAsDeleted = 0"}));
}

}  // namespace
