// The schema catalog: its data (the committed table list) against the known totals, the built
// catalog against that data, the named texts and every place where a table departs from the rule.
#include "catalog/VelmoraFX.h"
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// --- The committed data, read independently of the generator ---

struct Row {
    // Kind is the first word of the data line. The tests tell four kinds apart: col and cur for
    // columns, lookup, and rel for relations.
    std::string Kind, Name, Type;
    int Size = 0;
    // Flags is a string of letters searched one at a time: K makes a key field, R a required one,
    // H a hidden one. Keys and FKeys are lists separated by semicolons.
    std::string Flags, Keys, FKeys, FTable, Result;
    // Set on a row whose name an earlier row of the same table already has, letter case aside. The
    // replay below checks the mark against the names it has really met.
    bool Again = false;
    bool Credential = false;
};

// Calls is the row count stated on the table's own line, kept apart from Rows so that the two can
// be checked against each other.
struct Table {
    std::string Name;
    int Calls = 0;
    std::vector<Row> Rows;
};

// Reads line by line: a table line opens a new entry, and the row lines after it are added to that
// entry. If the file can't be opened, the loop never runs and the result is empty, which the size
// check in HoldsTheKnownTotals then reports.
std::vector<Table> ReadCatalogData() {
    // Without the environment variable the path is taken from the current directory, so the tests
    // then have to be started from the source root.
    const char* root = std::getenv("VELMORA_SOURCE_DIR");
    std::string path = std::string(root ? root : ".") + "/src/catalog/VelmoraCatalog.tables";
    std::ifstream in(path);
    std::vector<Table> tables;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string kind;
        ls >> kind;
        if (kind == "table") {
            Table t;
            ls >> t.Name;
            std::string opt;
            // Options may stand in any order, and those not starting with calls= are passed over.
            // The prefix is six characters long, so calls=122 is read as 122.
            while (ls >> opt)
                if (opt.rfind("calls=", 0) == 0) t.Calls = std::stoi(opt.substr(6));
            tables.push_back(t);
        } else if (kind != "extra") {
            // Lines of kind extra never get here, so they count neither as rows nor towards the
            // totals.
            Row r;
            r.Kind = kind;
            // The fields are read by position and split at blanks. An empty text therefore has to
            // be written as a dash in the file, or the fields after it would move up one place;
            // the loop below turns the dash back into an empty string.
            ls >> r.Name >> r.Type >> r.Size >> r.Flags >> r.Keys >> r.FKeys >> r.FTable >> r.Result;
            for (std::string* s : {&r.Flags, &r.Keys, &r.FKeys, &r.FTable, &r.Result})
                if (*s == "-") s->clear();
            // What follows the nine fixed fields are optional marks in any order. The |= keeps a
            // mark once it is set, whatever words come after it.
            std::string mark;
            while (ls >> mark) {
                r.Again |= mark == "again";
                r.Credential |= mark == "credential";
            }
            // A row belongs to the table read last, so the file has to open a table before its
            // first row; back() on an empty vector is undefined.
            tables.back().Rows.push_back(r);
        }
    }
    return tables;
}

const std::vector<Table>& Data() {
    // The file is read on the first call and the result kept for the rest of the run, so the tests
    // share one copy and must not change it.
    static const std::vector<Table> data = ReadCatalogData();
    return data;
}

// The replay looks types up with at(), which throws for a name not listed here. A new type in the
// data file therefore needs an entry in this map too.
const std::map<std::string, TFieldType>& TypeNames() {
    static const std::map<std::string, TFieldType> names = {
        {"ftString", ftString},       {"ftInteger", ftInteger}, {"ftSmallint", ftSmallint}, {"ftByte", ftByte},
        {"ftBoolean", ftBoolean},     {"ftAutoInc", ftAutoInc}, {"ftFMTBcd", ftFMTBcd},     {"ftFloat", ftFloat},
        {"ftTimeStamp", ftTimeStamp}, {"ftMemo", ftMemo},       {"ftBlob", ftBlob},         {"ftCurrency", ftCurrency},
        {"ftUnknown", ftUnknown}};
    return names;
}

String U(const std::string& s) { return Utf8ToString(s); }

// The catalog object under test, made for this program and freed at its end.
class Catalog : public ::testing::Test {
protected:
    // Made once before the first test of this fixture and shared by all of them, so a test must
    // leave the definitions as it found them.
    static void SetUpTestSuite() { Def = new TVelmoraDef(true); }
    static void TearDownTestSuite() {
        delete Def;
        Def = nullptr;
    }
    static TVelmoraDef* Def;
};
TVelmoraDef* Catalog::Def = nullptr;

// Counts the data file alone, without the built catalog. A deliberate change to the table list has
// to be carried into these totals, and several of them move together: one more currency column
// changes calls, cur, the type counts and the count per table.
TEST(CatalogData, HoldsTheKnownTotals) {
    const auto& tables = Data();
    // An ASSERT, because the later checks take the first six entries and the last one, which an
    // empty list does not have.
    ASSERT_EQ(tables.size(), 317u);
    std::map<std::string, int> kinds, types, currencyPerTable, callsPerTable;
    std::map<int, int> keyColumns;
    int calls = 0, again = 0, autoInc = 0, autoIncKeys = 0;
    for (const Table& t : tables) {
        EXPECT_EQ(static_cast<int>(t.Rows.size()), t.Calls) << t.Name;
        calls += t.Calls;
        callsPerTable[t.Name] = t.Calls;
        int keys = 0;
        for (const Row& r : t.Rows) {
            ++kinds[r.Kind];
            ++types[r.Type];
            // Again is a bool and adds 1 for a marked row and 0 otherwise.
            again += r.Again;
            if (r.Kind == "cur") ++currencyPerTable[t.Name];
            if (r.Flags.find('K') != std::string::npos) ++keys;
            if (r.Type == "ftAutoInc") {
                ++autoInc;
                autoIncKeys += r.Flags.find('K') != std::string::npos;
            }
        }
        // Counts tables by their number of key columns: a table with two K rows raises
        // keyColumns[2] by one.
        ++keyColumns[keys];
    }
    EXPECT_EQ(calls, 3249);
    EXPECT_EQ(calls - kinds["cur"], 3100);
    EXPECT_EQ(kinds["cur"], 149);
    // Columns, look-ups and relations together make up the whole list: 2566 + 165 + 518 = 3249.
    EXPECT_EQ(kinds["col"] + kinds["cur"], 2566);
    EXPECT_EQ(kinds["lookup"], 165);
    EXPECT_EQ(kinds["rel"], 518);
    EXPECT_EQ(again, 7);
    // A repeated name adds no attribute, so 3249 rows less 7 repeats leave the 3242 attributes
    // that the built catalog is checked for further down.
    EXPECT_EQ(calls - again, 3242);
    EXPECT_EQ(types, (std::map<std::string, int>{{"ftInteger", 943},
                                                 {"ftString", 628},
                                                 {"ftUnknown", 518},
                                                 {"ftSmallint", 254},
                                                 {"ftBoolean", 208},
                                                 {"ftCurrency", 149},
                                                 {"ftFMTBcd", 137},
                                                 {"ftByte", 127},
                                                 {"ftTimeStamp", 107},
                                                 {"ftAutoInc", 106},
                                                 {"ftMemo", 34},
                                                 {"ftFloat", 25},
                                                 {"ftBlob", 13}}));
    // The counts add up to the 317 tables. Twenty tables have no key column, and a single one has
    // sixteen.
    EXPECT_EQ(keyColumns, (std::map<int, int>{{0, 20}, {1, 152}, {2, 96}, {3, 34}, {4, 10}, {5, 2}, {6, 2}, {16, 1}}));
    EXPECT_EQ(autoInc, 106);
    // Four of the 106 ftAutoInc columns are not key fields, so the type alone does not make a key.
    EXPECT_EQ(autoIncKeys, 102);
    EXPECT_EQ(currencyPerTable, (std::map<std::string, int>{{"ProductPrice", 108},
                                                            {"YieldOnlineRoomMinimumPrice", 27},
                                                            {"ReservationAddress", 8},
                                                            {"CurrencyRate", 4},
                                                            {"Reservations", 2}}));

    // The row counts are stored negated, so an ascending sort puts the largest table first and
    // orders equal counts by name. Customer with 122 rows becomes -122 and leads.
    std::vector<std::pair<int, std::string>> bySize;
    for (const auto& [name, n] : callsPerTable) bySize.emplace_back(-n, name);
    std::sort(bySize.begin(), bySize.end());
    const std::vector<std::pair<int, std::string>> largest = {
        {-122, "Customer"}, {-118, "ProductPrice"}, {-96, "CustomerFieldsPerHotel"},
        {-93, "Ware"},      {-87, "Products"},      {-86, "Reservations"}};
    // The round brackets matter: they copy the range of six pairs, while braces would make a
    // vector holding the two iterators.
    EXPECT_EQ(std::vector(bySize.begin(), bySize.begin() + 6), largest);
    // The last entry is the smallest table, and its count is negated back: no table has fewer than
    // two rows.
    EXPECT_EQ(-bySize.back().first, 2);
}

TEST(CatalogData, LookupsReturnStringsMemosOrIntegers) {
    std::map<std::string, int> types;
    for (const Table& t : Data())
        for (const Row& r : t.Rows)
            if (r.Kind == "lookup") ++types[r.Type];
    EXPECT_EQ(types, (std::map<std::string, int>{{"ftString", 147}, {"ftMemo", 11}, {"ftInteger", 7}}));
}

// Replays each table's rows by the rules of TTableDef.Add and compares with the built definition.
TEST_F(Catalog, EveryDefinitionHoldsWhatItsRowsMake) {
    // Works out the expected attributes from the file and compares them by position, so table
    // order and attribute order are checked along with the contents.
    const auto& tables = Data();
    ASSERT_EQ(Def->Count(), static_cast<int>(tables.size()));
    int attributes = 0;
    for (int i = 0; i < Def->Count(); ++i) {
        const Table& t = tables[static_cast<size_t>(i)];
        const TTableDef* def = Def->Items(i);
        ASSERT_EQ(def->GetTableName(), U(t.Name));
        std::vector<Row> expected;
        for (const Row& r : t.Rows) {
            // Names are compared without regard to case, as the definition does. The assertion
            // below then requires a match exactly where the file says again, so both a forgotten
            // mark and a needless one fail.
            auto held = std::find_if(expected.begin(), expected.end(),
                                     [&](const Row& e) { return SameText(U(e.Name), U(r.Name)); });
            ASSERT_EQ(held != expected.end(), r.Again) << t.Name << "." << r.Name;
            if (held == expected.end()) {
                expected.push_back(r);
            } else {
                // A repeat replaces the type and both key lists; name, size, flags, other table
                // and result field stay those of the first row. So Customer's YieldNumber gets key
                // names from its repeat but still has an empty FTableName.
                held->Type = r.Type;
                held->Keys = r.Keys;
                held->FKeys = r.FKeys;
                // A repeat of kind cur turns the held attribute into a currency column. Repeats of
                // other kinds leave the kind alone, so a column repeated as a look-up still counts
                // as a column for Visible.
                if (r.Kind == "cur") held->Kind = "cur";
            }
        }
        // Has to stop the test on a difference, since the loop below indexes expected by the
        // definition's own count.
        ASSERT_EQ(def->Count(), static_cast<int>(expected.size())) << t.Name;
        attributes += def->Count();
        for (int j = 0; j < def->Count(); ++j) {
            const Row& e = expected[static_cast<size_t>(j)];
            const TAttribute* a = def->Items(j);
            // Adds the table and column to the failures reported in this pass, as the comparisons
            // themselves show only values.
            SCOPED_TRACE(t.Name + "." + e.Name);
            const bool column = e.Kind == "col" || e.Kind == "cur";
            const bool key = e.Flags.find('K') != std::string::npos;
            EXPECT_EQ(a->FieldName, U(e.Name));
            EXPECT_EQ(a->DataType, TypeNames().at(e.Type));
            EXPECT_EQ(a->FieldSize, e.Size);
            EXPECT_EQ(a->Required, e.Flags.find('R') != std::string::npos);
            EXPECT_EQ(a->KeyField, key);
            // Visible follows from three things: the row is a column, it is not a key, and it has
            // no H. Look-ups and relations are therefore never visible, and neither are key
            // columns without an H.
            EXPECT_EQ(a->Visible, column && !key && e.Flags.find('H') == std::string::npos);
            EXPECT_EQ(a->KeyNames, U(e.Keys));
            EXPECT_EQ(a->FKeyNames, U(e.FKeys));
            EXPECT_EQ(a->FTableName, U(e.FTable));
            EXPECT_EQ(a->ResultField, U(e.Result));
            EXPECT_EQ(a->SortNumber, 0);
            EXPECT_EQ(a->GroupNumber, 0);
            EXPECT_TRUE(a->Original);
            EXPECT_EQ(a->IsSpecial, e.Kind == "cur");
            EXPECT_EQ(a->IsCurrency, e.Kind == "cur");
            // Currency columns have a precision of 10 although no field of the data file says so;
            // the kind cur alone brings it.
            EXPECT_EQ(a->Precision, e.Kind == "cur" ? 10 : 0);
            EXPECT_EQ(a->Credential, e.Credential);
            EXPECT_TRUE(a->FieldValue.IsNull());
            EXPECT_EQ(a->FieldOperator, TOperatorInWhereSet{oiwEquals});
            // Both key lists of a look-up or relation pair up by position.
            EXPECT_EQ(std::count(e.Keys.begin(), e.Keys.end(), ';'), std::count(e.FKeys.begin(), e.FKeys.end(), ';'));
        }
    }
    EXPECT_EQ(attributes, 3242);
}

// A column named through the catalog is read from its definition's rows: the same name as the
// attribute's, in any letter case and for names added again, on a definition not made yet too.
TEST(CatalogColumnNames, AreTheAttributesNamesWithoutMakingTheDefinition) {
    // Two catalogs, so that reading attributes from made leaves the definitions in fresh untouched
    // while they are asked for names.
    TVelmoraDef fresh(true);
    TVelmoraDef made(true);
    const auto& tables = Data();
    int asked = 0;
    for (int i = 0; i < made.Count(); ++i) {
        // FindAttributeName is called through the catalog's own table class, so the cast has to
        // succeed for each table before the names can be asked.
        const auto* unmade = dynamic_cast<const TCatalogTableDef*>(fresh.Items(i));
        ASSERT_NE(unmade, nullptr);
        const TTableDef* def = made.Items(i);
        for (const Row& r : tables[static_cast<size_t>(i)].Rows)
            for (const String& asking : {U(r.Name), UpperCase(U(r.Name)), LowerCase(U(r.Name))}) {
                String found;
                ASSERT_TRUE(unmade->FindAttributeName(asking, found)) << r.Name;
                // Exist gives the index of the held attribute, so a repeated name is expected in
                // its first spelling: asking for YIELDNUMBER gives YieldNumber.
                EXPECT_EQ(found, def->Items(def->Exist(asking))->FieldName) << r.Name;
                // The rows' credential mark is the made attribute's.
                EXPECT_EQ(unmade->IsCredentialName(asking), def->TTableDef::IsCredentialName(asking)) << r.Name;
                ++asked;
            }
        String none;
        EXPECT_FALSE(unmade->FindAttributeName(u"NoSuchColumn", none));
    }
    // Each row is asked in three spellings, repeats included, which makes 9747 questions. The
    // count shows that the loops really went through the whole list.
    EXPECT_EQ(asked, 3 * 3249);
}

// The credential columns, which no text that shows a query's values carries: passwords, the login
// card's codes, the logins of outside services; a column that only talks about a password is none.
TEST_F(Catalog, MarksTheCredentialColumns) {
    // The table is part of each case because the mark belongs to a table's column, not to a name.
    // The passwd case shows that letter case is ignored, and the last one that an unknown column
    // is answered with false instead of an exception.
    const struct {
        const TTableDef* Table;
        const char16_t* Column;
        bool Credential;
    } cases[] = {
        {Def->Personel(), u"PASSWD", true},
        {Def->Personel(), u"passwd", true},
        {Def->Personel(), u"CardCode", true},
        {Def->Card(), u"CardString", true},
        {Def->CustomerOTA(), u"Password", true},
        {Def->CustomerOTA(), u"UserName", true},
        {Def->InetCustomer(), u"CustomerPassword", true},
        {Def->ReportAutomationFTPSetting(), u"Password", true},
        {Def->ReportAutomationFTPSetting(), u"UserName", true},
        {Def->Personel(), u"DateOfPassword", false},
        {Def->Personel(), u"UserIDCode", false},
        {Def->HotelSetup(), u"KeyValue", false},  // a credential only for a credential setting
        {Def->Card(), u"NoSuchColumn", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.Table->GetTableName() + u"." + c.Column));
        EXPECT_EQ(c.Table->IsCredentialName(c.Column), c.Credential);
        // The catalog's own question takes a name without a table. A column that is plain in one
        // table may share its name with a credential in another, so only the true cases carry over
        // to it.
        if (c.Credential) {
            EXPECT_TRUE(Def->IsCredentialName(c.Column));
        }
    }
    for (const char16_t* none : {u"DateOfPassword", u"KeyValue", u"OldKeyValue", u"Name"})
        EXPECT_FALSE(Def->IsCredentialName(none)) << U8(none);
}

TEST_F(Catalog, StandsInCatalogOrder) {
    EXPECT_EQ(Def->Count(), 317);
    EXPECT_EQ(Def->First(), Def->AccountDaily());
    EXPECT_EQ(Def->Last(), Def->ZipCodes());
    EXPECT_EQ(Def->GetDatabaseName(), u"");
    // These three stand next to each other in an order the alphabet would not give, as OTAAliases
    // comes last. They are checked by position here and left out of the comparison below.
    const int log = Def->IndexOf(Def->OTALog());
    EXPECT_EQ(Def->IndexOf(Def->OTARequestor()), log + 1);
    EXPECT_EQ(Def->IndexOf(Def->OTAAliases()), log + 2);
    EXPECT_LT(Def->IndexOf(Def->HotelSetup_DefaultValues()), Def->IndexOf(Def->HotelSetupLog()));
    // Everywhere else: alphabetical without regard to case, "_" before the letters.
    for (int i = 1; i < Def->Count(); ++i) {
        const String& a = Def->Items(i - 1)->GetTableName();
        const String& b = Def->Items(i)->GetTableName();
        // Skips the pairs before and after OTARequestor, the two that touch the out-of-order
        // place. OTALog and OTAAliases are still compared with their outer neighbours.
        if (a == u"OTARequestor" || b == u"OTARequestor") continue;
        // Lower case is needed for the place of the underscore: its code lies after the capitals
        // but before the small letters. HotelSetup_DefaultValues thus sorts before HotelSetupLog,
        // while comparing the names as written would turn the two round.
        EXPECT_LT(LowerCase(a), LowerCase(b)) << U8(a) << " " << U8(b);
    }
}

TEST_F(Catalog, NamesTablesAndColumnsThroughItsTexts) {
    EXPECT_EQ(Def->Customer()->ADDRESS1(), u"ADDRESS1");
    EXPECT_EQ(Def->Customer()->GetTableName(), u"Customer");
    EXPECT_EQ(Def->CardType()->Type_(), u"Type");
    // Accessor, table name and class name are three separate spellings: mistable, MisTable and
    // TmistableDef. None of them can be derived from another by a fixed rule.
    EXPECT_EQ(Def->mistable()->GetTableName(), u"MisTable");
    EXPECT_EQ(Def->mistable()->ClassName(), u"TmistableDef");
    EXPECT_EQ(Def->Customer()->ClassName(), u"TCustomerDef");
    EXPECT_EQ(Def->stock()->ClassName(), u"TstockDef");
    EXPECT_EQ(Def->wareweekdayxtab()->GetTableName(), u"wareweekdayxtab");
    EXPECT_EQ(Def->Invoices()->CUSTOMER(), u"CUSTOMER");
    EXPECT_EQ(Def->Invoices()->PERSONEL(), u"PERSONEL");
    // Tables are found by name without regard to case, which the relations rely on, as some spell
    // their table in capitals.
    EXPECT_EQ(Def->GetTableByName(u"DEPARTMENTS"), Def->Departments());
}

TEST_F(Catalog, TwentyFourTypeColumnsHaveTheirPropertyTypeUnderscore) {
    // The list keeps the addresses of the texts, so Type_() has to return a reference to a string
    // that outlives the call, not a temporary.
    const std::vector<std::pair<const TTableDef*, const String*>> cases = {
        {Def->AllocationProfile(), &Def->AllocationProfile()->Type_()},
        {Def->CardType(), &Def->CardType()->Type_()},
        {Def->CategoryCollection(), &Def->CategoryCollection()->Type_()},
        {Def->CategoryGroup(), &Def->CategoryGroup()->Type_()},
        {Def->ChainRoomTypes(), &Def->ChainRoomTypes()->Type_()},
        {Def->CheckItem(), &Def->CheckItem()->Type_()},
        {Def->ConferenceRoomTypes(), &Def->ConferenceRoomTypes()->Type_()},
        {Def->CustomerPayTV(), &Def->CustomerPayTV()->Type_()},
        {Def->FollowUp(), &Def->FollowUp()->Type_()},
        {Def->GTB_Image(), &Def->GTB_Image()->Type_()},
        {Def->KitchenNote(), &Def->KitchenNote()->Type_()},
        {Def->ObjectHotelXTab(), &Def->ObjectHotelXTab()->Type_()},
        {Def->PacketItem_NewDepartmentXTab(), &Def->PacketItem_NewDepartmentXTab()->Type_()},
        {Def->ProductDescription(), &Def->ProductDescription()->Type_()},
        {Def->ProductPayTV(), &Def->ProductPayTV()->Type_()},
        {Def->ReservationRoomLinePayTV(), &Def->ReservationRoomLinePayTV()->Type_()},
        {Def->RoomTypes(), &Def->RoomTypes()->Type_()},
        {Def->Schedule(), &Def->Schedule()->Type_()},
        {Def->StatisticLeads(), &Def->StatisticLeads()->Type_()},
        {Def->Translation(), &Def->Translation()->Type_()},
        {Def->UISetting(), &Def->UISetting()->Type_()},
        {Def->Ware(), &Def->Ware()->Type_()},
        {Def->WareDepartmentsXtab(), &Def->WareDepartmentsXtab()->Type_()},
        {Def->WareGroupsDepartmentsXtab(), &Def->WareGroupsDepartmentsXtab()->Type_()},
    };
    for (const auto& [def, text] : cases) {
        EXPECT_EQ(*text, u"Type") << U8(def->GetTableName());
        // Exist gives an index, or -1 for an unknown name; zero is a valid answer, hence the
        // comparison with >= 0.
        EXPECT_GE(def->Exist(u"Type"), 0) << U8(def->GetTableName());
    }
}

TEST_F(Catalog, PropertiesSpelledOtherwiseFindTheirColumns) {
    struct Case {
        const TTableDef* Def;
        const String& Text;
        const char16_t* Expected;
        const char16_t* Column;  // as the definition holds it
    };
    // Three spellings may differ: the accessor, the text it returns and the name the definition
    // holds. PAGENUMBER() returns PAGENUMBER while the attribute is PageNumber, and GetItem still
    // finds it because it ignores case.
    const Case cases[] = {
        {Def->ConferenceRoomTypes(), Def->ConferenceRoomTypes()->DefaultTablebookingMinutes(),
         u"DefaultTableBookingMinutes", u"DefaultTableBookingMinutes"},
        {Def->NoteContents(), Def->NoteContents()->PAGENUMBER(), u"PAGENUMBER", u"PageNumber"},
        {Def->System(), Def->System()->NUMBER(), u"NUMBER", u"Number"},
        {Def->UniversalLog(), Def->UniversalLog()->PRIMARYTYPE(), u"PRIMARYTYPE", u"PrimaryType"},
        {Def->UniversalLog(), Def->UniversalLog()->SUBTYPE(), u"SUBTYPE", u"SubType"},
        {Def->Customer(), Def->Customer()->YieldNumber(), u"YIELDNUMBER", u"YieldNumber"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Text, c.Expected);
        EXPECT_EQ(c.Def->GetItem(c.Text)->FieldName, c.Column);
    }
}

TEST_F(Catalog, PropertiesWithoutAnAttributeStillReturnTheirNames) {
    struct Case {
        const TTableDef* Def;
        const String& Text;
        const char16_t* Expected;
    };
    // These accessors return a text although the definition has no such attribute, so a text from
    // an accessor is no proof that the column exists.
    const Case cases[] = {
        {Def->Customer(), Def->Customer()->CustomerGroupID(), u"CustomerGroupID"},
        {Def->Customer(), Def->Customer()->CUSTOMERGROUP(), u"CUSTOMERGROUP"},
        {Def->Invoices(), Def->Invoices()->DebtorAccounting(), u"DebtorAccounting"},
        {Def->mistable(), Def->mistable()->ActualPackage(), u"ActualPackage"},
        {Def->mistable(), Def->mistable()->ActualVatOfPackage(), u"ActualVatOfPackage"},
        {Def->mistable(), Def->mistable()->ValueType(), u"ValueType"},
        {Def->mistable(), Def->mistable()->ReadOnly(), u"ReadOnly"},
        {Def->mistable(), Def->mistable()->ProductWareLinkNumber(), u"ProductWareLinkNumber"},
        {Def->Products(), Def->Products()->CustomerFieldsPerHotel(), u"CustomerFieldsPerHotel"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.Text, c.Expected);
        // The two ways to ask differ for an unknown name: Exist answers -1, while GetItem raises
        // an exception that quotes the table and the name asked for. Code that is not sure of a
        // column has to call Exist first.
        EXPECT_EQ(c.Def->Exist(c.Text), -1);
        try {
            c.Def->GetItem(c.Text);
            ADD_FAILURE() << "no exception for " << U8(c.Text);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"TTableDef.GetItem: TableDef '" + c.Def->GetTableName() +
                                       u"' does not contain an item named '" + c.Text + u"'!");
        }
    }
    // The six zzz columns of Customer exist but have no property (nothing to call); they are held.
    for (const char16_t* name : {u"zzzDiscountAll", u"zzzDiscountHalls", u"zzzDiscountMeeting", u"zzzDiscountRooms",
                                 u"zzzPayTvDiscount", u"zzzPHONEDISCOUNT"})
        EXPECT_GE(Def->Customer()->Exist(name), 0) << U8(name);
}

TEST_F(Catalog, NamesAddedAgainEndAsTheRulesSay) {
    const TmistableDef* mis = Def->mistable();
    // Customer has 122 rows for 121 attributes and CustomerFieldsPerHotel 96 for 95, one repeat
    // each. That leaves five of the seven repeats: the four Booked columns and DepartmentNumber
    // here.
    EXPECT_EQ(mis->Count(), 37);
    for (const char16_t* name : {u"BookedAdult", u"BookedChildren1", u"BookedChildren2", u"BookedNumberOfRooms"}) {
        const TAttribute* a = mis->GetItem(name);
        EXPECT_EQ(a->DataType, ftByte) << U8(name);
        EXPECT_EQ(a->FieldSize, 2);
        EXPECT_FALSE(a->Required);
        EXPECT_TRUE(a->Visible);
    }
    // A repeated name keeps the place of its first row; it is not moved to the end.
    EXPECT_EQ(mis->Exist(u"BookedAdult"), 4);
    const TAttribute* dep = mis->GetItem(mis->DepartmentNumber());
    EXPECT_EQ(dep->DataType, ftSmallint);
    // The size is taken from the first row and not from the repeat, so it need not be the usual
    // one for the final type.
    EXPECT_EQ(dep->FieldSize, 2);
    EXPECT_TRUE(dep->Required);

    const TCustomerDef* customer = Def->Customer();
    EXPECT_EQ(customer->Count(), 121);
    const TAttribute* yield = customer->GetItem(u"YieldNumber");
    // Both spellings lead to the same object, not to two attributes with equal contents.
    EXPECT_EQ(customer->GetItem(u"YIELDNUMBER"), yield);
    EXPECT_EQ(yield->FieldName, u"YieldNumber");
    EXPECT_EQ(yield->DataType, ftString);
    EXPECT_EQ(yield->FieldSize, 4);
    EXPECT_FALSE(yield->Visible);
    // The repeat brought the key names, but the other table and the result field are not taken
    // over. With FTableName empty, the relation tests below pass over this attribute.
    EXPECT_EQ(yield->KeyNames, u"YieldNumber");
    EXPECT_EQ(yield->FKeyNames, u"YieldNumber");
    EXPECT_EQ(yield->FTableName, u"");
    EXPECT_EQ(yield->ResultField, u"");

    const TCustomerFieldsPerHotelDef* fields = Def->CustomerFieldsPerHotel();
    EXPECT_EQ(fields->Count(), 95);
    // The type comes from the repeat: ftUnknown is the type the relations have.
    EXPECT_EQ(fields->GetItem(fields->PRODUCTS19())->DataType, ftUnknown);
}

TEST_F(Catalog, SingleTableEdgeCases) {
    const TOTALogDef* ota = Def->OTALog();
    // A size of -1 is held as it stands, so code that reads FieldSize must not take it for a
    // length.
    EXPECT_EQ(ota->GetItem(ota->Text())->FieldSize, -1);
    EXPECT_EQ(ota->GetItem(ota->XML())->FieldSize, -1);

    const TAttribute* bank = Def->CurrencyRate()->GetItem(Def->CurrencyRate()->Bank());
    EXPECT_EQ(bank->DataType, ftCurrency);
    EXPECT_EQ(bank->FieldSize, 4);
    EXPECT_TRUE(bank->IsCurrency);
    EXPECT_EQ(bank->Precision, 10);
    EXPECT_TRUE(bank->Visible);

    const TSystemDef* system = Def->System();
    ASSERT_EQ(system->Count(), 2);
    const TAttribute* number = system->Items(0);
    EXPECT_EQ(number->FieldName, u"Number");
    EXPECT_EQ(number->DataType, ftByte);
    EXPECT_EQ(number->FieldSize, 1);
    // Number is a key field, so by the rule for Visible it is not shown, unlike SYSTEMDATE below.
    EXPECT_TRUE(number->Required && number->KeyField);
    EXPECT_EQ(system->Items(1)->FieldName, system->SYSTEMDATE());
    EXPECT_EQ(system->Items(1)->DataType, ftString);
    EXPECT_EQ(system->Items(1)->FieldSize, 8);
    EXPECT_TRUE(system->Items(1)->Visible);

    const TAttribute* folios = Def->Reservations()->GetItem(Def->Reservations()->FOLIOS());
    // The other table is held as the data spells it, here in capitals, so compare it with a table
    // name by SameText and not by ==.
    EXPECT_EQ(folios->FTableName, u"FOLIOS");
    // Names at the same position of the two lists belong together: ReferenceNumber joins
    // ReferenceNumber, and GuestNumber joins GuestNumber.
    EXPECT_EQ(folios->KeyNames, u"ReferenceNumber;GuestNumber");
    EXPECT_EQ(folios->FKeyNames, u"ReferenceNumber;GuestNumber");

    const String budgetKey = Def->Misbudget()->GetKeyFieldNames();
    // Fifteen separators mean sixteen key columns, which makes this the one table counted under 16
    // in the totals above.
    EXPECT_EQ(std::count(budgetKey.begin(), budgetKey.end(), u';'), 15);
}

// Look-ups and relations whose other table the catalog does not define: following one finds no
// definition, which the query reports; every other one finds its table whatever the spelling.
TEST_F(Catalog, TenRelationsNameTablesTheCatalogLacks) {
    std::vector<std::string> missing;
    for (int i = 0; i < Def->Count(); ++i) {
        const TTableDef* def = Def->Items(i);
        for (int j = 0; j < def->Count(); ++j) {
            const TAttribute* a = def->Items(j);
            // An empty table name means there is nothing to follow: a plain column, or a repeat
            // that was merged into one.
            if (a->FTableName.empty()) continue;
            if (Def->GetTableByName(a->FTableName) == nullptr)
                missing.push_back(U8(def->GetTableName() + u"." + a->FieldName + u"->" + a->FTableName));
        }
    }
    // The order matters as well: tables as they stand in the catalog, then attributes as they
    // stand in the table.
    const std::vector<std::string> expected = {
        "ConferenceRoomTypes.TableBookingSeating->TableBookingSeating",
        "Countries.UserCountryTable->UserCountryTable",
        "Currency.CountryCurrencyXTab->CountryCurrencyXTab",
        "Customer.CUSTOMERDISCOUNTS->CUSTOMERDISCOUNTS",
        "LogVelmora.Country->Country",
        "OTARequestor.OTAConfiguration->OTAConfiguration",
        "Products.ProductMinimumAvailableRoomsXTab->ProductMinimumAvailableRoomsXTab",
        "RoomSubTypes.SUBTYPEGROUP->SubtypeGroup",
        "RoomSubTypes.ReservationRoomLineSubTypeXTab->ReservationRoomLineSubTypeXTab",
        "Ware.WareDaily->WareDaily",
    };
    EXPECT_EQ(missing, expected);
}

// Following one of the ten raises an error naming the relation and the table, and changes nothing;
// every other look-up and relation leads to its table.
TEST_F(Catalog, FollowingARelationToAMissingTableRaisesNamingBoth) {
    int followed = 0, refused = 0;
    for (int i = 0; i < Def->Count(); ++i) {
        const TTableDef* def = Def->Items(i);
        for (int j = 0; j < def->Count(); ++j) {
            const TAttribute* a = def->Items(j);
            if (a->FTableName.empty()) continue;
            if (Def->GetTableByName(a->FTableName)) {
                // Compared without regard to case, since a relation may spell its table
                // differently from the table itself.
                EXPECT_TRUE(SameText(RelationTableDef(Def, *def, *a)->GetTableName(), a->FTableName));
                ++followed;
                continue;
            }
            ++refused;
            // GetTableByName answers null for a missing table, while RelationTableDef raises, so a
            // caller of the latter never has to test for null.
            try {
                RelationTableDef(Def, *def, *a);
                ADD_FAILURE() << U8(a->FieldName);
            } catch (const EVelmoraException& e) {
                EXPECT_EQ(e.Message(), u"TDatabaseDef.RelationTableDef: the relation '" + def->GetTableName() + u"." +
                                           a->FieldName + u"' names table '" + a->FTableName +
                                           u"', which the catalog does not define");
            }
            EXPECT_EQ(def->Items(j), a);  // the attribute stays as it is
        }
    }
    // There are 683 look-up and relation rows; less the ten refused and the two merged, 671 are
    // left to follow.
    EXPECT_EQ(followed, 165 + 518 - 10 - 2);  // the Customer YieldNumber and PRODUCTS19 repeats merged
    EXPECT_EQ(refused, 10);

    // Through the registered catalog, and with none registered.
    const TCurrencyDef* currency = Def->Currency();
    // CountryCurrencyXTab is one of the ten relations without a table, so it has to fail with
    // whatever catalog it is followed through.
    const TAttribute* xtab = currency->GetItem(currency->CountryCurrencyXTab());
    EXPECT_THROW(CatalogRelationTableDef(*currency, *xtab), EVelmoraException);
    // The counterpart to the line above: a relation of the same table whose target exists is
    // resolved through the registered catalog.
    EXPECT_EQ(CatalogRelationTableDef(*currency, *currency->GetItem(currency->LOGVELMORA()))->GetTableName(),
              u"LogVelmora");
    try {
        RelationTableDef(nullptr, *currency, *xtab);
        FAIL();
    } catch (const EVelmoraException& e) {
        // Pos gives 0 when the text does not occur. A null catalog has an error text of its own,
        // so it can be told from a table the catalog lacks.
        EXPECT_NE(Pos(u"no catalog is loaded", e.Message()), 0);
    }
    // CurrencyCode is not among the ten missing relations, yet following it raises: it names no
    // other table at all.
    EXPECT_THROW(RelationTableDef(Def, *currency, *currency->GetItem(currency->CurrencyCode())), EVelmoraException);
}

TEST(VelmoraFXUnit, StartUpMakesAndRegistersTheCatalogAndShutDownFreesIt) {
    // The program's start-up has made the catalog.
    ASSERT_NE(VelmoraDef, nullptr);
    EXPECT_EQ(GetCatalogDatabaseDef(), VelmoraDef);
    EXPECT_EQ(VelmoraDef->Count(), 317);
    // Held as a plain pointer for the comparison after the second start-up. It must not be used
    // once Finalization has freed the object.
    TVelmoraDef* first = VelmoraDef;
    VelmoraFX::Initialization();  // a second start-up keeps the one catalog
    EXPECT_EQ(VelmoraDef, first);

    // Finalization has to clear both ways to the catalog, the global and the registration with the
    // database layer; one left behind would point to a freed object.
    VelmoraFX::Finalization();
    EXPECT_EQ(VelmoraDef, nullptr);
    EXPECT_EQ(GetCatalogDatabaseDef(), nullptr);
    // A second shutdown in a row has to do nothing instead of freeing the object again.
    VelmoraFX::Finalization();  // nothing left to free

    // Start-up has to work again after a shutdown. It also leaves a catalog in place for the tests
    // that run later in the same program and use VelmoraDef.
    VelmoraFX::Initialization();
    ASSERT_NE(VelmoraDef, nullptr);
    EXPECT_EQ(GetCatalogDatabaseDef(), VelmoraDef);
    EXPECT_EQ(VelmoraDef->Customer()->ADDRESS1(), u"ADDRESS1");
}

TEST(VelmoraFXUnit, TheStartUpLeavesTheCatalogToItsFirstUseWhichBuildsItOnceFromAnyThread) {
    // An earlier test may already have built the catalog, so it is taken down first; otherwise
    // Built() would be true from the start.
    VelmoraFX::Finalization();
    VelmoraFX::Initialization();
    EXPECT_FALSE(VelmoraFX::Built());
    VelmoraFX::Initialization();  // a second start-up before the first use builds nothing either
    EXPECT_FALSE(VelmoraFX::Built());

    // The threads that come together see the one object, whole.
    constexpr int Threads = 8;
    // Both vectors get their full size before the threads start, and each thread writes only its
    // own element, so the writes need no lock.
    std::vector<TVelmoraDef*> seen(Threads, nullptr);
    std::vector<int> counts(Threads, 0);
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < Threads; ++i)
            threads.emplace_back([&, i] {
                // Reading VelmoraDef into a plain pointer is the first use that builds the
                // catalog. Up to eight threads may arrive here at once, and the others have to get
                // the finished object.
                seen[i] = VelmoraDef;
                counts[i] = seen[i]->Count();
            });
        // The threads have to be joined before the results are read, and before the vector goes
        // out of scope, as destroying a thread that is still joinable ends the program.
        for (std::thread& t : threads) t.join();
    }
    EXPECT_TRUE(VelmoraFX::Built());
    for (int i = 0; i < Threads; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        // The count was taken inside the thread, right after it got the pointer, so a catalog
        // handed out half filled would show here as a smaller number.
        EXPECT_EQ(counts[i], TVelmoraDef::TableCount);
    }
    EXPECT_EQ(GetCatalogDatabaseDef(), seen[0]);
    // A relation resolved through the database layer builds it as well, and finds the same definitions.
    VelmoraFX::Finalization();
    // From here on the pointers in seen refer to the freed catalog and must not be used.
    VelmoraFX::Initialization();
    const TDatabaseDef* catalog = GetCatalogDatabaseDef();
    ASSERT_NE(catalog, nullptr);
    // Checked before VelmoraDef is touched again, so the build can only have come from
    // GetCatalogDatabaseDef.
    EXPECT_TRUE(VelmoraFX::Built());
    const TCurrencyDef* currency = VelmoraDef->Currency();
    // Compares addresses: the database layer and the global give the same definition object, not
    // two equal ones.
    EXPECT_EQ(catalog->GetTableByName(u"Currency"), currency);
    EXPECT_EQ(CatalogRelationTableDef(*currency, *currency->GetItem(currency->LOGVELMORA()))->GetTableName(),
              u"LogVelmora");
}

}  // namespace
