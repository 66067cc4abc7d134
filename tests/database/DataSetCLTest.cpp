// The data-set helpers: the column-existence cache and the object check on the embedded database, and
// the lists, texts and blobs made from the rows of a client data set.
#include "database/DataSetCL.h"

#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "database/SessionFixture.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/ImageComboItems.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// ---- the catalogue checks --------------------------------------------------------------------

// The session pool on a fresh embedded hotel database (the catalog's whole schema and the stand-ins
// of its procedures), the statements counted through the recording backend.
class DataSetCLSQL : public sessions::SessionTest {
protected:
    void SetUp() override {
        sessions::SessionTest::SetUp();
        // After a skip in the base nothing below may run, as it relies on the prepared session
        // pool.
        if (IsSkipped()) return;
        EmbeddedSchema::CreateDatabaseFile(HotelFile(), *VelmoraDef, false);
        DataSetCL::TUnitController::Finalization();  // a fresh cache, as after the module's start-up
        DataSetCL::TUnitController::Initialization();
        // Throws away what was sent so far, so that the counts in the tests start from zero.
        Sent();
    }
    String ConnectionString() const override {
        // Points the sessions at the hotel file instead of the base fixture's own database. SetUp
        // has to create that file before the first question is sent.
        return u"HostName=localhost;Database=" + HotelFile() + u";Backend=TestSQLite";
    }
    String HotelFile() const { return Root() + u"/hotel.db"; }
    // The catalogue statements sent since the last call.
    std::vector<String> Catalogue() {
        std::vector<String> out;
        // Sent() hands over and empties the whole record, so the statements filtered out here are
        // lost as well. A test that needs both kinds must call Sent() itself.
        for (String& s : Sent())
            if (Pos(u"SysObjects", s) > 0) out.push_back(std::move(s));
        return out;
    }
};

TEST_F(DataSetCLSQL, AColumnIsAskedOnceWhateverTheLetterCase) {
    EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"CellPhoneNumber", u"Customer"));
    EXPECT_EQ(Catalogue(),
              std::vector<String>{u"SELECT DISTINCT SysColumns.Name FROM SysColumns WITH(NOLOCK) INNER JOIN "
                                  u"SysObjects WITH(NOLOCK) ON SysColumns.ID = SysObjects.ID WHERE "
                                  u"SysObjects.Name = 'Customer' AND SysColumns.Name = 'CellPhoneNumber'"});
    // The cache key is made of both names in capitals, the column first, joined by a semicolon.
    // Both spellings therefore meet in CELLPHONENUMBER;CUSTOMER and the second call sends nothing.
    EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"CELLPHONENUMBER", u"customer"));
    EXPECT_TRUE(Catalogue().empty());
    EXPECT_EQ(DataSetCL::FieldExistsSQLCache()->GetState(u"CELLPHONENUMBER;CUSTOMER"), TTDataSet::fessAlive);
    // Another table with the same column is a question of its own.
    EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"CellPhoneNumber", u"Country"));
    // The table is part of the key, so the answer kept for Customer is not used for Country.
    EXPECT_EQ(Catalogue().size(), 1u);
}

TEST_F(DataSetCLSQL, AMissingColumnIsRememberedAsMissing) {
    EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"RoomWishNote", u"Customer"));
    EXPECT_EQ(Catalogue().size(), 1u);
    EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"roomwishnote", u"CUSTOMER"));
    EXPECT_TRUE(Catalogue().empty());
    // A missing column gets a state of its own. Without it, "not there" could not be told from
    // "not asked yet" and each call would query again.
    EXPECT_EQ(DataSetCL::FieldExistsSQLCache()->GetState(u"ROOMWISHNOTE;CUSTOMER"), TTDataSet::fessDead);
    // An unknown table is not an error: the join finds no row, which reads as a missing column.
    EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"CellPhoneNumber", u"NoSuchTable"));
    // Even once the column is there: the process keeps its first answer.
    TXState* state = Named(u"DataSetCLSQL", false);
    state->GetSQLConnection()->ExecuteDirect(u"ALTER TABLE Customer ADD RoomWishNote int NULL");
    TXState::Drop(state, false);
    Sent();
    // The stored answer wins over the changed table. Code that adds columns while the program runs
    // must renew the cache through the unit controller before it asks for them.
    EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"RoomWishNote", u"Customer"));
    EXPECT_TRUE(Catalogue().empty());
}

TEST_F(DataSetCLSQL, TheCacheGoesWithTheModuleAndComesBackOnTheNextQuestion) {
    EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"CustomerNumber", u"Customer"));
    DataSetCL::TUnitController::Finalization();
    // After Finalization there is no cache object at all, so whoever reads the cache directly must
    // expect null until the next question creates it.
    EXPECT_EQ(DataSetCL::FieldExistsSQLCache(), nullptr);
    EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"CustomerNumber", u"Customer"));
    // One question before and one after the cache was dropped. The record was not emptied in
    // between, so both are counted here.
    EXPECT_EQ(Catalogue().size(), 2u);
    EXPECT_EQ(DataSetCL::FieldExistsSQLCache()->FCache.Count(), 1);
}

TEST_F(DataSetCLSQL, AFailedQuestionReachesTheCallerAndIsNotAnAnswer) {
    TXState* state = TXState::GetDefaultState();
    // Cuts the link of the default session, the one through which the helper sends its question.
    BackendOf(state).Drop();
    try {
        TTDataSet::CheckIfFieldExistsSQL(u"CustomerNumber", u"Customer");
        FAIL() << "no exception";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"Communication link failure");
    }
    // A failure stores neither state. Had it been kept as "missing", the column would seem absent
    // for the rest of the process.
    EXPECT_EQ(DataSetCL::FieldExistsSQLCache()->FCache.Count(), 0);
    // The helper let the error through without recovery, so the test restores the link itself
    // before asking again.
    state->Reconnect();
    Sent();
    EXPECT_TRUE(TTDataSet::CheckIfFieldExistsSQL(u"CustomerNumber", u"Customer"));
    EXPECT_EQ(Catalogue().size(), 1u);
}

TEST_F(DataSetCLSQL, ObjectsByNameAndKind) {
    EXPECT_TRUE(TTDataSet::SQLObjectExists(u"Customer", sotUserTable));
    EXPECT_EQ(
        Catalogue(),
        std::vector<String>{u"SELECT COUNT(*) FROM SysObjects WITH (NOLOCK) WHERE Name = 'Customer' AND xtype = 'U'"});
    struct Case {
        const char16_t* Name;
        TSQLObjectType Type;
        bool Expected;
    };
    // The kind belongs to the question: DeleteInvalidCustomers exists as a procedure but not as a
    // table, and Customer not as a view. Letter case in the name makes no difference.
    for (const Case& c : {Case{u"CUSTOMER", sotUserTable, true}, Case{u"Customer", sotView, false},
                          Case{u"DeleteInvalidCustomers", sotStoredProcedure, true},
                          Case{u"DeleteInvalidCustomers", sotUserTable, false}, Case{u"Missing", sotUserTable, false}})
        EXPECT_EQ(TTDataSet::SQLObjectExists(c.Name, c.Type), c.Expected) << U8(c.Name) << " " << c.Type;
    // Not cached: each question is asked.
    EXPECT_EQ(Catalogue().size(), 5u);
}

TEST_F(DataSetCLSQL, AQuoteInANameStaysInsideTheQuotedText) {
    // If the quotes ended the literal early, the OR would be true for every row and the answer
    // would be true. False shows that the name was compared as one text.
    EXPECT_FALSE(TTDataSet::CheckIfFieldExistsSQL(u"x' OR '1'='1", u"Customer"));
    EXPECT_FALSE(TTDataSet::SQLObjectExists(u"x' OR '1'='1", sotUserTable));
    const auto sent = Catalogue();
    ASSERT_EQ(sent.size(), 2u);
    // Each of the four quotes in the name is doubled, and the last one here closes the literal: x'
    // OR '1'='1 becomes 'x'' OR ''1''=''1'.
    EXPECT_NE(Pos(u"SysColumns.Name = 'x'' OR ''1''=''1'", sent[0]), 0);
    EXPECT_NE(Pos(u"Name = 'x'' OR ''1''=''1' AND", sent[1]), 0);
}

TEST_F(DataSetCLSQL, SortByDatasetOpensAClosedQuery) {
    TStringList list;
    // The keys are plain integers stored in the object slot of the list. They point at nothing and
    // must never be dereferenced or freed.
    for (auto [text, key] :
         std::vector<std::pair<String, intptr_t>>{{u"nine", 9}, {u"five", 5}, {u"one", 1}, {u"three", 3}})
        list.AddObject(text, reinterpret_cast<TObject*>(key));
    TBaseQuery query(nullptr);
    query.GetSQL().SetText(u"SELECT 3 AS Id UNION ALL SELECT 7 UNION ALL SELECT 9");
    // The rows are 3, 7 and 9. 3 and 9 bring "three" and "nine" to the front, 7 names no entry and
    // is passed over, and "five" and "one" keep their order behind them.
    TTDataSet::SortByDataset(&query, &list, u"Id");
    EXPECT_EQ(list.GetText(), u"three\r\nnine\r\nfive\r\none\r\n");
}

// ---- rows of a data set ----------------------------------------------------------------------

struct TRowValues {
    // The order of the members is the order of the field definitions and of the array in AddRow;
    // all three must change together.
    Variant Key, Name, Sort, Code, Flag, Note;
};

class DataSetCLRows : public ::testing::Test {
protected:
    void SetUp() override {
        auto& defs = Data.GetFieldDefs();
        defs.Add(u"Key", ftInteger);
        defs.Add(u"Name", ftString, 20);
        defs.Add(u"Sort", ftInteger);
        defs.Add(u"Code", ftString, 5);
        defs.Add(u"Flag", ftBoolean);
        defs.Add(u"Note", ftMemo);
        Data.CreateDataSet();
        // Each row brings an edge case: a number longer than the sort width, a name with blanks
        // around it and an empty code, and a code outside ASCII with a null memo.
        for (const TRowValues& r :
             {TRowValues{3, u"Hansen", 1234, u"A", true, u"n1"}, TRowValues{1, u" Jensen ", 7, u"", false, u"n2"},
              TRowValues{9, u"Olsen", 42, u"\u00C6x", true, Null()}})
            AddRow(Data, r);
        // Appending leaves the cursor on the last row, while the tests start from the first.
        Data.First();
    }
    static void AddRow(TClientDataSet& D, const TRowValues& R) {
        D.Append();
        const Variant values[] = {R.Key, R.Name, R.Sort, R.Code, R.Flag, R.Note};
        // Values go in by field index, so the bound 6 must match the number of fields.
        for (int i = 0; i < 6; ++i) D.Fields(i).SetValue(values[i]);
        D.Post();
    }
    static std::vector<std::pair<String, intptr_t>> Entries(const TStrings& L) {
        std::vector<std::pair<String, intptr_t>> out;
        // Turns the object slot back into the number stored there; an entry without a key reads as
        // 0.
        for (int i = 0; i < L.Count(); ++i) out.emplace_back(L[i], reinterpret_cast<intptr_t>(L.GetObjects(i)));
        return out;
    }
    using E = std::vector<std::pair<String, intptr_t>>;

    TClientDataSet Data{nullptr};
    TStringList List;
};

TEST_F(DataSetCLRows, ToStringsByItsOptions) {
    struct Case {
        const char* What;
        String Key;
        bool CharKey;
        String Sort;
        String Result2;
        TExtQueryAsStringsTypes Types;
        E Expected;
    };
    // In the sort case 1234 is cut to "123", while 7 and 42 are padded on the left to "  7" and "
    // 42". In the character case A gives 65, U+00C6 gives 0xC6, and Jensen's empty code drops his
    // row. The leading entries get negative keys, -1 for none and -4 for all, which keeps them
    // apart from the row keys used here, and they follow the enumeration, not the order in which
    // they were passed.
    const Case cases[] = {
        {"integer keys", u"Key", false, u"", u"", {}, {{u"Hansen", 3}, {u" Jensen ", 1}, {u"Olsen", 9}}},
        {"no key", u"", false, u"", u"", {}, {{u"Hansen", 0}, {u" Jensen ", 0}, {u"Olsen", 0}}},
        {"sort texts padded or cut to 3",
         u"Key",
         false,
         u"Sort",
         u"",
         {},
         {{u"123. Hansen", 3}, {u"  7.  Jensen ", 1}, {u" 42. Olsen", 9}}},
        {"second result after a blank",
         u"Key",
         false,
         u"",
         u"Code",
         {},
         {{u"Hansen A", 3}, {u" Jensen  ", 1}, {u"Olsen \u00C6x", 9}}},
        {"character keys: low 8 bits of the first, empty skipped",
         u"Code",
         true,
         u"",
         u"",
         {},
         {{u"Hansen", u'A'}, {u"Olsen", 0xC6}}},
        {"leading entries in member order",
         u"Key",
         false,
         u"",
         u"",
         {eqastAll, eqastNone},
         {{u"<None>", -1}, {u"<All>", -4}, {u"Hansen", 3}, {u" Jensen ", 1}, {u"Olsen", 9}}},
    };
    for (const Case& c : cases) {
        // The stale entry must be gone after each call, which shows that the list is cleared
        // first.
        List.Add(u"old");
        TTDataSet::ToStrings(&Data, c.Key, u"Name", &List, true, true, c.CharKey, c.Sort, c.Result2, c.Types);
        EXPECT_EQ(Entries(List), c.Expected) << c.What;
        // The walk ends behind the last row, yet the next case finds all three again, so the call
        // goes back to the first row itself.
        EXPECT_TRUE(Data.Eof()) << c.What;
    }
}

TEST_F(DataSetCLRows, ToStringsFromTheCurrentRowKeepingTheList) {
    List.Add(u"old");
    Data.Next();
    // With both switches off the walk begins at the current row, Jensen, and adds to what the list
    // holds; Hansen is passed over.
    TTDataSet::ToStrings(&Data, u"Key", u"Name", &List, false, false);
    EXPECT_EQ(Entries(List), (E{{u"old", 0}, {u" Jensen ", 1}, {u"Olsen", 9}}));
    Data.Close();
    TTDataSet::ToStrings(&Data, u"Key", u"Name", &List, true, true);  // closed: nothing, not even cleared
    EXPECT_EQ(List.Count(), 3);
}

TEST_F(DataSetCLRows, AMissingFieldRaisesAndLeavesListAndControlsAsTheyWere) {
    EXPECT_THROW(TTDataSet::ToStrings(&Data, u"Key", u"Missing", &List, true, true), EDatabaseError);
    // The list and the data set may be locked while they are filled. Both locks must be released
    // on the way out of an exception too, or the bound controls would stop updating.
    EXPECT_EQ(List.UpdateCount(), 0);
    EXPECT_FALSE(Data.ControlsDisabled());
    EXPECT_THROW(TTDataSet::ToString(&Data, u"Missing"), EDatabaseError);
}

TEST_F(DataSetCLRows, ToStringListMakesANewListOfIntegerKeys) {
    const auto list = TTDataSet::ToStringList(&Data, u"Key", u"Name", true);
    EXPECT_EQ(Entries(*list), (E{{u"Hansen", 3}, {u" Jensen ", 1}, {u"Olsen", 9}}));
}

TEST_F(DataSetCLRows, CSVLinesOfThePlainFields) {
    List.Add(u"kept");
    // The export starts at the current row, so Hansen is missing from the expected text.
    Data.Next();
    TTDataSet::ToCSVFieldStrings(&Data, &List, u";");
    // The memo is left out; texts trimmed; an empty value at the start of a line adds nothing.
    EXPECT_EQ(List.GetText(), u"kept\r\nKey;Name;Sort;Code;Flag\r\n1;Jensen;7;;False\r\n9;Olsen;42;\u00C6x;True\r\n");
    EXPECT_EQ(List.UpdateCount(), 0);
    EXPECT_FALSE(Data.ControlsDisabled());

    TStringList empty;
    TTDataSet::ToCSVFieldStrings(&Data, &empty, u";");  // after the last row: not even the header
    EXPECT_EQ(empty.Count(), 0);
}

TEST_F(DataSetCLRows, ImageComboItemsFromTheRows) {
    TImageComboBoxItems items;
    items.Add().Description = u"old";
    // The texts of Name and Code are joined by a blank and Sort goes into the Tag. Four items
    // afterwards, one leading entry and three rows, also mean that "old" was removed.
    TTDataSet::TocxImageComboItems(&Data, u"Key", u"Name;Code", &items, u"Sort", {eqastDefault});
    ASSERT_EQ(items.Count(), 4);
    EXPECT_EQ(items.Items(0).Description, u"<None>");
    EXPECT_EQ(items.Items(0).Value.VarType(), varInteger);
    // The default entry shows the same text as the one for none, so only its value, -3 against -1,
    // tells them apart.
    EXPECT_EQ(items.Items(0).Value.AsInteger(), -3);
    // A leading entry has no row behind it, so there is no sort value to put in the Tag.
    EXPECT_EQ(items.Items(0).Tag, 0);
    EXPECT_EQ(items.Items(1).Description, u"Hansen A");
    EXPECT_EQ(items.Items(1).Value.AsInteger(), 3);
    EXPECT_EQ(items.Items(1).Tag, 1234);
    EXPECT_EQ(items.Items(2).Description, u" Jensen  ");  // the empty code still gets its blank
    TTDataSet::TocxImageComboItems(&Data, u"Key", u"Code;Name", &items);
    ASSERT_EQ(items.Count(), 3);  // cleared first
    EXPECT_EQ(items.Items(0).Description, u"A Hansen");
    EXPECT_EQ(items.Items(1).Description, u" Jensen ");  // an empty first text adds no blank
    // Without a sort field the Tag stays 0, although this row holds a 7 there.
    EXPECT_EQ(items.Items(1).Tag, 0);
}

TEST_F(DataSetCLRows, SortByDatasetMovesNamedEntriesToTheFrontInRowOrder) {
    for (auto [text, key] : E{{u"nine", 9}, {u"five", 5}, {u"one", 1}, {u"three", 3}})
        List.AddObject(text, reinterpret_cast<TObject*>(key));
    Data.Last();  // the rows are taken from the first
    // The rows 3, 1, 9 set the order of the front part. "five" has no row and ends up behind them.
    TTDataSet::SortByDataset(&Data, &List, u"Key");
    EXPECT_EQ(Entries(List), (E{{u"three", 3}, {u"one", 1}, {u"nine", 9}, {u"five", 5}}));
}

TEST_F(DataSetCLRows, FilterSetAndEnableSwitchesTheNewFilterOn) {
    Data.SetFilter(u"Key = 1");
    Data.SetFiltered(true);
    // Under the old filter the only visible row is the one with Key 1, which the new filter
    // excludes. The cursor therefore cannot stay where it is and is expected on the first match,
    // 3.
    Data.Last();
    TTDataSet::FilterSetAndEnable(&Data, u"Key > 2", true);
    EXPECT_TRUE(Data.GetFiltered());
    EXPECT_EQ(Data.GetFilter(), u"Key > 2");
    EXPECT_EQ(Data.GetRecordCount(), 2);
    EXPECT_EQ(Data.FieldByName(u"Key").GetAsInteger(), 3);
}

TEST_F(DataSetCLRows, TextsOfAllRows) {
    // The second name is stored with a blank on each side, so the three texts set end to end
    // already read like this.
    EXPECT_EQ(TTDataSet::ToString(&Data, u"Name"), u"Hansen Jensen Olsen");
    EXPECT_TRUE(Data.Eof());

    TClientDataSet helper(nullptr);
    helper.GetFieldDefs().Add(u"Id", ftInteger);
    helper.GetFieldDefs().Add(u"Text", ftString, 10);
    helper.CreateDataSet();
    for (auto [id, text] : std::vector<std::pair<int, String>>{{9, u"nine"}, {3, u"three"}}) {
        helper.Append();
        helper.Fields(0).SetValue(Variant(id));
        helper.Fields(1).SetValue(Variant(text));
        helper.Post();
    }
    // The order comes from Data, not from the helper, which holds "nine" first: 3 finds "three", 1
    // finds nothing and adds nothing, 9 finds "nine".
    EXPECT_EQ(TTDataSet::ToStringByHelper(&Data, &helper, u"Key", u"Id", u"Text"), u"threenine");  // 1 has no match
    // A closed data set gives an empty text and no exception, with or without a helper.
    Data.Close();
    EXPECT_EQ(TTDataSet::ToString(&Data, u"Name"), u"");
    EXPECT_EQ(TTDataSet::ToStringByHelper(&Data, &helper, u"Key", u"Id", u"Text"), u"");
}

TEST_F(DataSetCLRows, BlobsThroughStreamsInTheAnsiCodePage) {
    TField& note = Data.FieldByName(u"Note");
    // The field can be written only while its row is being edited; the Post below ends that.
    Data.Edit();
    note.SetValue(Variant(u"Z\u00FCrich"));
    TMemoryStream stream;
    ASSERT_TRUE(TTDataSet::LoadFromBlob(&note, &stream));
    EXPECT_EQ(stream.GetSize(), 6);  // one byte per character
    // The stream is handed back at its start, so a reader can use it without seeking.
    EXPECT_EQ(stream.GetPosition(), 0);
    // The second character is a single byte here; in UTF-8 it would take two and the size would be
    // 7.
    EXPECT_EQ(stream.Bytes()[1], 0xFC);
    // Emptied first, so that the text found afterwards can only have come from the stream.
    note.SetValue(Null());
    ASSERT_TRUE(TTDataSet::SaveToBlob(&stream, &note));
    EXPECT_EQ(note.GetAsString(), u"Z\u00FCrich");
    Data.Post();

    // A missing field or stream is answered with false in both directions, so callers have to look
    // at the result; no exception will tell them.
    EXPECT_FALSE(TTDataSet::LoadFromBlob(nullptr, &stream));
    EXPECT_FALSE(TTDataSet::LoadFromBlob(&note, nullptr));
    EXPECT_FALSE(TTDataSet::SaveToBlob(nullptr, &note));
    EXPECT_FALSE(TTDataSet::SaveToBlob(&stream, nullptr));
}

TEST_F(DataSetCLRows, CopyBlobTakesBlobFieldsOnly) {
    TClientDataSet other(nullptr);
    other.GetFieldDefs().Add(u"Note", ftMemo);
    other.GetFieldDefs().Add(u"Name", ftString, 10);
    other.CreateDataSet();
    // The target needs a row in edit state to take the value. It is never posted, and Cancel at
    // the end discards it.
    other.Append();
    EXPECT_TRUE(TTDataSet::CopyBlob(&Data.FieldByName(u"Note"), &other.FieldByName(u"Note")));
    EXPECT_EQ(other.FieldByName(u"Note").GetAsString(), u"n1");
    // Both sides are checked: a plain string field is refused as target here and as source in the
    // next call.
    EXPECT_THROW(TTDataSet::CopyBlob(&Data.FieldByName(u"Note"), &other.FieldByName(u"Name")), EInvalidCast);
    EXPECT_THROW(TTDataSet::CopyBlob(&Data.FieldByName(u"Name"), &other.FieldByName(u"Note")), EInvalidCast);
    other.Cancel();
}

TEST(DataSetCLFields, FieldsAndDefinitionsByNameWithoutLetterCase) {
    TClientDataSet data(nullptr);
    data.GetFieldDefs().Add(u"CustomerNumber", ftInteger);
    // Definitions can be looked up as soon as they are added, whereas the fields themselves appear
    // only when the data set is created.
    EXPECT_TRUE(TTDataSet::CheckIfFieldDefExists(u"customernumber", &data));
    EXPECT_FALSE(TTDataSet::CheckIfFieldExists(u"CustomerNumber", &data));  // no fields before it opens
    data.CreateDataSet();
    EXPECT_TRUE(TTDataSet::CheckIfFieldExists(u"CUSTOMERNUMBER", &data));
    EXPECT_FALSE(TTDataSet::CheckIfFieldExists(u"Name", &data));
    EXPECT_FALSE(TTDataSet::CheckIfFieldDefExists(u"Name", &data));
    // Without a data set the answer is false, so callers need no null check of their own.
    EXPECT_FALSE(TTDataSet::CheckIfFieldExists(u"CustomerNumber", nullptr));
}

TEST(DataSetCLModule, DescriptionsAreTranslatableResourceTexts) {
    // The number at the end of the key is the index in the table of descriptions, so only entry 3
    // changes and entry 0 keeps its text.
    SetResourceTranslation({{u"DataSetCL.ExtQueryAsStringsTypeDescriptions.3", u"<Alle>"}});
    // The table is filled at initialization; a translation set later shows only after this call.
    DataSetCL::TUnitController::Initialization();
    EXPECT_EQ(ExtQueryAsStringsTypeDescriptions()[3], u"<Alle>");
    EXPECT_EQ(ExtQueryAsStringsTypeDescriptions()[0], u"<None>");
    ClearResourceTranslation();
    // The table outlives the test, so it is filled again from the original texts for the tests
    // that follow.
    DataSetCL::TUnitController::Initialization();
    EXPECT_EQ(ExtQueryAsStringsTypeDescriptions()[3], u"<All>");
}

}  // namespace
