// The client data set in memory: states and events, indexes, Locate/Lookup, filters, the change log.
#include "platform/db/ClientDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// Id (integer), Name (text), Amount (BCD), rows (1, "Anna", 10.5), (2, "bo", NULL), (3, "Carl", 7).
struct TFixture {
    TClientDataSet C{nullptr};
    // Loads the three rows through ordinary posts, then merges the change log so that they count
    // as original rows: a test starts with a change count of 0, in browse state, on the row with
    // Id 1.
    TFixture() {
        C.GetFieldDefs().Add(u"Id", ftInteger, 0, true);
        C.GetFieldDefs().Add(u"Name", ftString, 20);
        C.GetFieldDefs().Add(u"Amount", ftBCD, 4);
        C.CreateDataSet();
        // Currency holds ten-thousandths, so the raw value 105000 is 10.5.
        Add(1, u"Anna", Variant(Currency::FromRaw(105000)));
        Add(2, u"bo", Null());
        Add(3, u"Carl", Variant(Currency(7)));
        C.MergeChangeLog();
        C.First();
    }
    // Appends and posts one row. The cursor is left on the new row, so a caller that needs another
    // row has to move there itself.
    void Add(int Id, const String& Name, const Variant& Amount) {
        C.Append();
        C.FieldByName(u"Id").SetAsInteger(Id);
        C.FieldByName(u"Name").SetAsString(Name);
        C.FieldByName(u"Amount").SetValue(Amount);
        C.Post();
    }
    // Reads the Ids in the order and selection the cursor shows at the moment, so it reflects the
    // current index and filter. The walk moves the cursor and fires scroll events; the bookmark
    // brings the cursor back, unless the data set was empty or the row is no longer valid.
    std::vector<int> Ids() {
        std::vector<int> out;
        const TBookmark here = C.GetBookmark();
        for (C.First(); !C.Eof(); C.Next()) out.push_back(C.FieldByName(u"Id").GetAsInteger());
        if (here.IsValid() && C.BookmarkValid(here)) C.GotoBookmark(here);
        return out;
    }
};

TEST(ClientDataSet, WritingRunsTheStatesAndEventsInOrder) {
    TFixture f;
    std::vector<std::string> log;
    // Makes a handler that appends its own name to the log. The log is held by reference, so
    // clearing it between the steps also clears what the handlers see.
    auto hook = [&](const char* Name) { return [&log, Name](TDataSet*) { log.push_back(Name); }; };
    f.C.BeforeInsert = hook("BeforeInsert");
    f.C.AfterInsert = hook("AfterInsert");
    // The new row gets its required Id here, which is why the last step below can post it without
    // setting a field.
    f.C.OnNewRecord = [&](TDataSet* d) {
        log.push_back("OnNewRecord");
        d->FieldByName(u"Id").SetAsInteger(-1);
    };
    f.C.BeforeEdit = hook("BeforeEdit");
    f.C.AfterEdit = hook("AfterEdit");
    f.C.BeforePost = hook("BeforePost");
    f.C.AfterPost = hook("AfterPost");
    f.C.BeforeCancel = hook("BeforeCancel");
    f.C.AfterCancel = hook("AfterCancel");
    f.C.BeforeDelete = hook("BeforeDelete");
    f.C.AfterDelete = hook("AfterDelete");
    f.C.BeforeScroll = hook("BeforeScroll");
    f.C.AfterScroll = hook("AfterScroll");

    // One step: what to do, the exact events it fires, the state afterwards and the Ids then
    // visible. An empty Ids means that the rows are not walked, since a walk would leave the row
    // and so end the insert or edit under test.
    struct Case {
        std::function<void()> Action;
        std::vector<std::string> Events;
        TDataSetState State;
        std::vector<int> Ids;
    };
    // The steps build on each other and must stay in this order. Next finds a changed row and
    // posts it before moving to Id 2; Delete removes that row and leaves the cursor on Id 3;
    // Insert then puts the row with Id -1 in front of it, which gives 1, -1, 3.
    const std::vector<Case> cases = {
        {[&] { f.C.Insert(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
         dsInsert,
         {}},
        {[&] { f.C.Cancel(); }, {"BeforeCancel", "AfterCancel"}, dsBrowse, {1, 2, 3}},
        {[&] {
             f.C.Edit();
             f.C.FieldByName(u"Name").SetAsString(u"Ann");
         },
         {"BeforeEdit", "AfterEdit"},
         dsEdit,
         {}},
        {[&] { f.C.Next(); }, {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}, dsBrowse, {}},
        {[&] { f.C.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}, dsBrowse, {1, 3}},
        {[&] {
             f.C.Insert();
             f.C.Post();
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"},
         dsBrowse,
         {1, -1, 3}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        log.clear();
        cases[i].Action();
        EXPECT_EQ(log, cases[i].Events) << "step " << i;
        EXPECT_EQ(f.C.GetState(), cases[i].State) << "step " << i;
        if (!cases[i].Ids.empty()) {
            // The walk in Ids scrolls through the rows, so the scroll handlers come off for it and
            // go back on before the next step expects their events.
            f.C.BeforeScroll = f.C.AfterScroll = nullptr;
            EXPECT_EQ(f.Ids(), cases[i].Ids) << "step " << i;
            f.C.BeforeScroll = hook("BeforeScroll");
            f.C.AfterScroll = hook("AfterScroll");
        }
    }
    // Values set in OnNewRecord are no modification: Cancel, not Post, on leaving the row.
    f.C.Insert();
    EXPECT_FALSE(f.C.GetModified());
    f.C.First();
    // Still the three rows 1, -1 and 3: the second new row went away when First left it.
    EXPECT_EQ(f.C.GetRecordCount(), 3);
}

TEST(ClientDataSet, PostRefusesMissingRequiredValuesAndWrongTypes) {
    TFixture f;
    f.C.Append();
    // The failed conversion leaves Id without a value, which is what makes the following Post
    // fail.
    EXPECT_THROW(f.C.FieldByName(u"Id").SetAsString(u"x"), EConvertError);
    EXPECT_THROW(f.C.Post(), EDatabaseError);  // Id is required
    EXPECT_EQ(f.C.GetState(), dsInsert);       // nothing lost: still editing
    f.C.FieldByName(u"Id").SetAsString(u"9");
    f.C.FieldByName(u"Amount").SetAsString(u"12.3456");
    f.C.Post();
    // All four decimals survive the way through text: 12.3456 is 123456 ten-thousandths.
    EXPECT_EQ(f.C.FieldByName(u"Amount").GetAsCurrency(), Currency::FromRaw(123456));
    EXPECT_EQ(f.C.RecNo(), 4);
    f.C.SetReadOnly(true);
    EXPECT_THROW(f.C.Edit(), EDatabaseError);
}

TEST(ClientDataSet, IndexesSortAndKeepUniqueKeys) {
    TFixture f;
    // "anna" differs from the "Anna" of row 1 in letter case only, which gives the
    // case-insensitive index below a tie to settle.
    f.Add(4, u"anna", Variant(Currency(1)));
    struct Case {
        std::function<void()> Choose;
        std::vector<int> Ids;
    };
    // By Amount the order is NULL, 1, 7, 10.5. In the descending index the two Annas tie on Name,
    // so Id decides, also descending, and 4 comes before 1. An empty index name goes back to the
    // order of arrival.
    const std::vector<Case> cases = {
        {[&] { f.C.SetIndexFieldNames(u"Amount"); }, {2, 4, 3, 1}},  // NULL first
        {[&] {
             f.C.AddIndex(u"ByNameCI", u"Name;Id", {ixCaseInsensitive, ixDescending});
             f.C.SetIndexName(u"ByNameCI");
         },
         {3, 2, 4, 1}},
        {[&] { f.C.SetIndexName(u""); }, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        c.Choose();
        EXPECT_EQ(f.Ids(), c.Ids);
    }
    EXPECT_THROW(f.C.SetIndexName(u"Nope"), EDatabaseError);
    // A posted row takes its place in the index, and the cursor goes with it.
    f.C.SetIndexFieldNames(u"Name");
    ASSERT_TRUE(f.C.Locate(u"Id", Variant(3), {}));
    f.C.Edit();
    f.C.FieldByName(u"Name").SetAsString(u"Aaron");
    f.C.Post();
    EXPECT_EQ(f.C.FieldByName(u"Id").GetAsInteger(), 3);
    EXPECT_EQ(f.C.RecNo(), 1);
    // The index is added but not chosen, as the rows are still sorted by Name. Its uniqueness
    // binds all the same: the second Id 2 is refused.
    f.C.AddIndex(u"Key", u"Id", {ixUnique});
    f.C.Append();
    f.C.FieldByName(u"Id").SetAsInteger(2);
    EXPECT_THROW(f.C.Post(), EDatabaseError);
    // The refused row is still being inserted, so it has to be cancelled before the rows are
    // counted.
    f.C.Cancel();
    EXPECT_EQ(f.C.GetRecordCount(), 4);
    // A unique index over rows that already repeat a key is refused and not added; a plain one is.
    f.C.Append();
    // Now Anna, anna and ANNA stand side by side: three equal keys when letter case is ignored,
    // three different ones when it counts.
    f.C.FieldByName(u"Id").SetAsInteger(5);
    f.C.FieldByName(u"Name").SetAsString(u"ANNA");
    f.C.Post();
    try {
        f.C.AddIndex(u"ByName", u"Name", {ixUnique, ixCaseInsensitive});
        // Reaching this line means that AddIndex did not throw. ADD_FAILURE records that and lets
        // the rest of the test run.
        ADD_FAILURE() << "added";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Key violation.");
    }
    EXPECT_EQ(f.C.GetIndexDefs().IndexOf(u"ByName"), -1);
    f.C.AddIndex(u"ByName", u"Name", {ixUnique});  // letter case counts here: no two alike
    f.C.AddIndex(u"ByNameAny", u"Name", {ixCaseInsensitive});
    // A deleted index no longer sorts nor refuses: the rows go back to their order of arrival.
    f.C.SetIndexName(u"Key");
    // The index is deleted while it is the one in use, so the data set also has to let go of its
    // name.
    f.C.DeleteIndex(u"Key");
    EXPECT_EQ(f.C.GetIndexName(), u"");
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
    f.C.Append();
    f.C.FieldByName(u"Id").SetAsInteger(2);
    // The same duplicate Id that was refused above is now accepted, since no index watches over Id
    // any more.
    EXPECT_NO_THROW(f.C.Post());
    EXPECT_THROW(f.C.DeleteIndex(u"Key"), EDatabaseError);
}

TEST(ClientDataSet, LocateAndLookupOnOneOrSeveralFields) {
    TFixture f;
    struct Case {
        const char16_t* Fields;
        Variant Values;
        TLocateOptions Options;
        int Found;  // Id of the row found, 0 for none
    };
    // The cases cover a key given as text for an integer field, letter case, partial keys, several
    // fields with one value each, and NULL as a value to look for. With Anna and 10 nothing is
    // found, as her Amount is 10.5: all fields have to match.
    const std::vector<Case> cases = {
        {u"Id", Variant(2), {}, 2},
        {u"Id", Variant(u"3"), {}, 3},
        {u"Name", Variant(u"BO"), {}, 0},
        {u"Name", Variant(u"BO"), {loCaseInsensitive}, 2},
        {u"Name", Variant(u"Ca"), {loPartialKey}, 3},
        {u"Name", Variant(u"ca"), {loPartialKey, loCaseInsensitive}, 3},
        {u"Name;Amount", VarArrayOf({Variant(u"bo"), Null()}), {}, 2},
        {u"Name;Amount", VarArrayOf({Variant(u"Anna"), Variant(10.5)}), {}, 1},
        {u"Name;Amount", VarArrayOf({Variant(u"Anna"), Variant(10)}), {}, 0},
        {u"Amount", Null(), {}, 2},
    };
    // Each case runs first without an index and then with one on Name and Amount. Both ways of
    // searching have to give the same row.
    for (bool indexed : {false, true}) {
        f.C.SetIndexFieldNames(indexed ? u"Name;Amount" : u"");
        for (const auto& c : cases) {
            // Starts each search from Id 1, so that a Locate that finds nothing can be seen to
            // leave the cursor there.
            f.C.Locate(u"Id", Variant(1), {});
            const bool found = f.C.Locate(c.Fields, c.Values, c.Options);
            EXPECT_EQ(found, c.Found != 0) << U8(c.Fields) << " indexed " << indexed;
            EXPECT_EQ(f.C.FieldByName(u"Id").GetAsInteger(), c.Found ? c.Found : 1) << U8(c.Fields);
            const Variant v = f.C.Lookup(c.Fields, c.Values, u"Id");
            // Lookup takes no options, so its answer can be compared only for the cases that need
            // none. A miss answers NULL.
            if (c.Options.Empty()) {
                EXPECT_TRUE(c.Found ? v == Variant(c.Found) : v.IsNull()) << U8(c.Fields);
            }
        }
    }
    // Two field names need two values; a single value for them is refused and not stretched over
    // both.
    EXPECT_THROW(f.C.Locate(u"Id;Name", Variant(1), {}), EDatabaseError);
    EXPECT_THROW(f.C.Locate(u"Nope", Variant(1), {}), EDatabaseError);
}

TEST(ClientDataSet, LookupFieldsReadAnotherDataSet) {
    TFixture f;
    TClientDataSet orders(nullptr);
    orders.GetFieldDefs().Add(u"OrderNo", ftInteger);
    orders.GetFieldDefs().Add(u"CustomerId", ftInteger);
    // The look-up field has no field definition, as it stores nothing: it takes CustomerId from
    // its own row, finds the row of the other data set with that Id and answers its Name. It is
    // added before the CustomerId field it depends on, so the order of adding does not matter
    // here.
    auto name = std::make_unique<TStringField>(20);
    name->SetFieldName(u"CustomerName");
    name->SetFieldKind(fkLookup);
    name->SetLookupDataSet(&f.C);
    name->SetKeyFields(u"CustomerId");
    name->SetLookupKeyFields(u"Id");
    name->SetLookupResultField(u"Name");
    // The data set takes over the field, so name must not be used after this line.
    orders.AddField(std::move(name));
    auto id = std::make_unique<TIntegerField>();
    id->SetFieldName(u"OrderNo");
    orders.AddField(std::move(id));
    auto customer = std::make_unique<TIntegerField>();
    customer->SetFieldName(u"CustomerId");
    orders.AddField(std::move(customer));
    orders.CreateDataSet();
    orders.Append();
    orders.FieldByName(u"OrderNo").SetAsInteger(100);
    orders.FieldByName(u"CustomerId").SetAsInteger(3);
    // The row is not posted yet: the look-up follows the value being edited, and follows it again
    // when CustomerId changes to 9, which no customer has.
    EXPECT_EQ(orders.FieldByName(u"CustomerName").GetAsString(), u"Carl");
    orders.FieldByName(u"CustomerId").SetAsInteger(9);
    EXPECT_TRUE(orders.FieldByName(u"CustomerName").IsNull());
    EXPECT_THROW(orders.FieldByName(u"CustomerName").SetAsString(u"x"), EDatabaseError);
    EXPECT_EQ(f.C.FieldByName(u"Id").GetAsInteger(), 1);  // the look-up did not move the other cursor
}

TEST(ClientDataSet, FiltersShowTheRowsTheirTextAccepts) {
    TFixture f;
    struct Case {
        const char16_t* Filter;
        TFilterOptions Options;
        std::vector<int> Ids;
    };
    // A star at the end of a text matches any continuation, unless foNoPartialCompare makes it an
    // ordinary character. NOT binds tighter than AND, so the ninth filter asks for an Amount that
    // is present and at least 7.5, which leaves only 10.5. A comparison with NULL accepts no row,
    // not even the one whose Amount is NULL; IS NULL is the way to find it.
    const std::vector<Case> cases = {
        {u"Id = 2", {}, {2}},
        {u"Id<>2", {}, {1, 3}},
        {u"(Name='Anna') AND (Id=1)", {}, {1}},
        {u"Name = 'BO'", {}, {}},
        {u"Name = 'BO'", {foCaseInsensitive}, {2}},
        {u"Name = 'C*'", {}, {3}},
        {u"Name = 'C*'", {foNoPartialCompare}, {}},
        {u"Amount IS NULL", {}, {2}},
        {u"not Amount is null and Amount >= 7.5", {}, {1}},
        {u"Amount > 8 OR Id = 3", {}, {1, 3}},
        {u"NOT (Id = 1 OR Id = 3)", {}, {2}},
        {u"Amount = NULL", {}, {}},
        {u"Name = 'it''s'", {}, {}},
        {u"[Id] IN (1, 3)", {}, {1, 3}},
    };
    for (const auto& c : cases) {
        // The old filter is off while options and text are replaced, so the rows are next selected
        // with the new pair together.
        f.C.SetFiltered(false);
        f.C.SetFilterOptions(c.Options);
        f.C.SetFilter(c.Filter);
        f.C.SetFiltered(true);
        EXPECT_EQ(f.Ids(), c.Ids) << U8(c.Filter);
        // The record count covers the accepted rows only, not all rows held.
        EXPECT_EQ(f.C.GetRecordCount(), static_cast<int>(c.Ids.size())) << U8(c.Filter);
    }
    // A faulty text is refused when it is set, before any row is tested against it: a missing
    // operand, an open quote, an open parenthesis, an unknown operator.
    for (const char16_t* bad : {u"Id =", u"Id = 'x", u"(Id = 1", u"Id # 2"})
        EXPECT_THROW(f.C.SetFilter(bad), EDatabaseError) << U8(bad);
    EXPECT_THROW(f.C.SetFilter(u"Nope = 1"), EDatabaseError);
    EXPECT_EQ(f.C.GetFilter(), u"[Id] IN (1, 3)");  // the filter in use stays
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 3}));
}

// Parentheses and NOT nest up to 256 deep; deeper is refused naming the limit, however deep the text
// goes. Long AND and OR chains are no nesting at all.
TEST(ClientDataSet, FiltersNestUpToTheirLimit) {
    TFixture f;
    auto repeat = [](const char16_t* Part, int Times) {
        String out;
        for (int i = 0; i < Times; ++i) out += Part;
        return out;
    };
    auto parens = [&](int Depth) { return repeat(u"(", Depth) + u"Id = 1" + repeat(u")", Depth); };
    auto nots = [&](int Depth) { return repeat(u"NOT ", Depth) + u"Id = 1"; };
    // Each "NOT (" is two levels, one for the word and one for the parenthesis, so half as many
    // are written. Depth has to be even: 257 would be halved to 128 pairs and give 256 levels,
    // which are still allowed. That is why the refused case below uses 258.
    auto mixed = [&](int Depth) { return repeat(u"NOT (", Depth / 2) + u"Id = 1" + repeat(u")", Depth / 2); };
    f.C.SetFiltered(true);
    // All of these mean Id = 1: 256 and 128 are even numbers of NOTs, which cancel out. The last
    // text nests around the value instead of the condition, and those parentheses count towards
    // the same limit.
    for (const String& deepest :
         {parens(256), nots(256), mixed(256), u"Id = " + repeat(u"(", 256) + u"1" + repeat(u")", 256)}) {
        f.C.SetFilter(deepest);
        EXPECT_EQ(f.Ids(), std::vector<int>{1}) << U8(deepest.substr(0, 20));
    }
    // The last text never closes its parentheses, yet the depth has to be reported, so the limit
    // must be noticed on the way in and not after the whole text is read.
    for (const String& tooDeep :
         {parens(257), nots(257), mixed(258), parens(100000), nots(100000), repeat(u"(", 100000)}) {
        try {
            f.C.SetFilter(tooDeep);
            ADD_FAILURE() << U8(tooDeep.substr(0, 20)) << " was read";
        } catch (const EDatabaseError& E) {
            EXPECT_NE(E.Message().find(u"nested deeper than 256 levels"), String::npos) << U8(E.Message());
        }
    }
    EXPECT_EQ(f.Ids(), std::vector<int>{1});  // the filter in use stays
    // The first 5000 conditions are false for each row, so the result shows that the chain is
    // evaluated to its last part.
    f.C.SetFilter(repeat(u"Id = 0 OR ", 5000) + u"Id = 3");
    EXPECT_EQ(f.Ids(), std::vector<int>{3});
    f.C.SetFilter(repeat(u"Id > 0 AND ", 5000) + u"Name > 'B'");
    EXPECT_EQ(f.Ids(), (std::vector<int>{2, 3}));
}

TEST(ClientDataSet, FilteredRowsFollowEditsAndOnFilterRecord) {
    TFixture f;
    // A row has to pass both tests: the text lets 2 and 3 through, and the handler then turns 3
    // away.
    f.C.OnFilterRecord = [](TDataSet* d, bool& Accept) { Accept = d->FieldByName(u"Id").GetAsInteger() != 3; };
    f.C.SetFilter(u"Id >= 2");
    f.C.SetFiltered(true);
    EXPECT_EQ(f.Ids(), std::vector<int>{2});
    f.C.Edit();
    f.C.FieldByName(u"Id").SetAsInteger(1);  // no longer passes the filter
    f.C.Post();
    // The only visible row left the filter with the Post, so the cursor has no row to stand on.
    EXPECT_TRUE(f.C.IsEmpty());
    f.C.SetFiltered(false);
    // The edited row was hidden, not lost: it is back in second place, now with Id 1.
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 1, 3}));
}

TEST(ClientDataSet, TheChangeLogKeepsOriginalValues) {
    TFixture f;
    EXPECT_EQ(f.C.GetChangeCount(), 0);
    f.C.Edit();
    f.C.FieldByName(u"Name").SetAsString(u"Anne");
    f.C.Post();
    // A second edit of the same row adds no entry and does not replace the original: the old value
    // stays Anna, not the Anne in between.
    f.C.Edit();
    f.C.FieldByName(u"Name").SetAsString(u"Annie");
    f.C.Post();
    EXPECT_EQ(f.C.UpdateStatus(), usModified);
    EXPECT_EQ(f.C.FieldByName(u"Name").GetOldValue(), Variant(u"Anna"));
    EXPECT_EQ(f.C.FieldByName(u"Name").GetValue(), Variant(u"Annie"));
    f.C.Next();
    f.C.Delete();
    f.C.Append();
    f.C.FieldByName(u"Id").SetAsInteger(8);
    f.C.Post();
    EXPECT_EQ(f.C.UpdateStatus(), usInserted);
    EXPECT_TRUE(f.C.FieldByName(u"Id").GetOldValue().IsNull());
    // The three entries are the changed row 1, the deleted row 2 and the inserted row 8.
    EXPECT_EQ(f.C.GetChangeCount(), 3);  // one per changed row
    f.C.Append();
    f.C.FieldByName(u"Id").SetAsInteger(9);
    f.C.Post();
    f.C.Delete();  // inserted and deleted: never there
    EXPECT_EQ(f.C.GetChangeCount(), 3);
    // This bookmark is taken before the changes are undone, to show below that it still leads to
    // Id 3 once rows have come back and others have gone.
    const TBookmark third = [&] {
        f.C.Locate(u"Id", Variant(3), {});
        return f.C.GetBookmark();
    }();
    f.C.CancelUpdates();
    EXPECT_EQ(f.C.GetChangeCount(), 0);
    // Undoing restores the deleted row in its old place and removes the inserted one.
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 2, 3}));
    f.C.First();
    EXPECT_EQ(f.C.FieldByName(u"Name").GetAsString(), u"Anna");
    f.C.GotoBookmark(third);
    EXPECT_EQ(f.C.FieldByName(u"Id").GetAsInteger(), 3);
    f.C.Delete();
    // Merging makes the deletion final. The bookmark of the deleted row then no longer counts as
    // valid, and going to it throws instead of landing on some other row.
    f.C.MergeChangeLog();
    EXPECT_EQ(f.C.GetChangeCount(), 0);
    EXPECT_FALSE(f.C.BookmarkValid(third));
    EXPECT_THROW(f.C.GotoBookmark(third), EDatabaseError);
    EXPECT_EQ(f.Ids(), (std::vector<int>{1, 2}));
}

TEST(ClientDataSet, ACloneIsASecondCursorOnTheSameRows) {
    TFixture f;
    TClientDataSet clone(nullptr);
    clone.CloneCursor(&f.C, true);
    // Filter and position belong to each cursor, while rows and change log are shared. The first
    // data set goes on showing all of its rows.
    clone.SetFilter(u"Id > 1");
    clone.SetFiltered(true);
    EXPECT_EQ(clone.GetRecordCount(), 2);
    clone.Last();
    clone.Edit();
    clone.FieldByName(u"Name").SetAsString(u"Carla");
    // The post goes into the shared change log, so the other data set counts it at once.
    clone.Post();
    EXPECT_EQ(f.C.GetChangeCount(), 1);
    EXPECT_EQ(f.C.FieldByName(u"Id").GetAsInteger(), 1);  // the first cursor stayed
    f.C.Last();
    EXPECT_EQ(f.C.FieldByName(u"Name").GetAsString(), u"Carla");
    f.Add(5, u"Eve", Null());
    // The row added through the first data set also appears in the clone, whose filter accepts it:
    // 2, 3 and 5.
    EXPECT_EQ(clone.GetRecordCount(), 3);
    f.C.Close();
    EXPECT_EQ(clone.GetRecordCount(), 3);  // the rows live while a cursor holds them
}

// Locate on an integer index against the first row a plain walk finds, after each kind of change and
// with enough Locates in between that the search runs on its copy of the keys as well as on the rows:
// a copy made before a change must never answer for the rows after it.
TEST(ClientDataSet, IndexedLocateOnIntegersFindsTheFirstRowAfterEveryChange) {
    TClientDataSet c(nullptr);
    c.GetFieldDefs().Add(u"Id", ftInteger);
    c.GetFieldDefs().Add(u"Key", ftInteger);
    TDataPacket packet;
    for (const TFieldDef& d : c.GetFieldDefs().List())
        packet.Columns.push_back(TPacketColumn{d, {pfInUpdate, pfInWhere}});
    // 37 and 300 have no common factor, so each run of 300 ids takes every key from 0 to 299 once.
    // With 1000 rows each key stands three or four times, and "the first row" is a real question.
    for (int id = 0; id < 1000; ++id) packet.Rows.push_back({Variant(id), Variant((id * 37) % 300)});
    c.SetData(packet);
    c.SetIndexFieldNames(u"Key");
    TField& key = c.FieldByName(u"Key");
    TField& id = c.FieldByName(u"Id");
    TClientDataSet clone(nullptr);
    clone.CloneCursor(&c, true);
    // The plain answer to compare with: walks the rows in index order and gives the record number
    // of the first with this key, counted from 1, or 0 for none. Rows without a key are passed
    // over, so that a missing value is not taken for a number.
    auto firstWith = [&](int Key) {
        for (c.First(); !c.Eof(); c.Next())
            if (!key.IsNull() && key.GetAsInteger() == Key) return c.RecNo();
        return 0;
    };
    auto expectLocates = [&](const char* After) {
        std::vector<int> wanted;
        // The answers are worked out before the first Locate, so no walk comes between the two
        // passes. The keys run past both ends of the data: -1 and 301 exist only after some of the
        // changes, and 300 never does.
        for (int k = -1; k <= 301; ++k) wanted.push_back(firstWith(k));
        // Twice round: the first pass may still search the rows, the second one the copy.
        for (int pass = 0; pass < 2; ++pass)
            for (int k = -1; k <= 301; ++k) {
                // The list starts with key -1, so key k is at place k + 1.
                const int want = wanted[static_cast<size_t>(k + 1)];
                ASSERT_EQ(c.Locate(u"Key", Variant(k), {}), want != 0) << After << ", key " << k;
                if (want) {
                    ASSERT_EQ(c.RecNo(), want) << After << ", key " << k;
                }
            }
    };
    // Goes to a row by its Id, which is not the indexed field. A failed assertion leaves only this
    // lambda, not the change that called it.
    auto at = [&](int Id) { ASSERT_TRUE(c.Locate(u"Id", Variant(Id), {})); };
    // The changes add up, each made on the rows the ones before it left, until CancelUpdates takes
    // them all back.
    const struct {
        const char* What;
        std::function<void()> Change;
    } changes[] = {
        {"nothing", [] {}},
        {"a post that moves the row",
         [&] {
             // Id 10 has the key 370 % 300 = 70 and moves almost to the end, so the record numbers
             // of the rows in between go down by one.
             at(10);
             c.Edit();
             key.SetAsInteger(299);
             c.Post();
         }},
        {"a post that keeps the row in its place",
         [&] {
             at(11);
             c.Edit();
             // Only the Id changes, which the index does not sort by, so the row and the numbers
             // of all others stay.
             id.SetAsInteger(6000);
             c.Post();
         }},
        {"an insert",
         [&] {
             c.Insert();
             id.SetAsInteger(5000);
             key.SetAsInteger(301);
             c.Post();
         }},
        {"a delete",
         [&] {
             // The first row with key 0 is the first of all at this point, so its removal shifts
             // every other record number by one.
             ASSERT_TRUE(c.Locate(u"Key", Variant(0), {}));
             c.Delete();
         }},
        {"a post through a clone",
         [&] {
             // The change comes in through another cursor: this data set has to notice it although
             // none of its own methods was called.
             ASSERT_TRUE(clone.Locate(u"Id", Variant(20), {}));
             clone.Edit();
             clone.FieldByName(u"Key").SetAsInteger(-1);
             clone.Post();
         }},
        {"the changes undone", [&] { c.CancelUpdates(); }},
        {"a key without a value",
         [&] {
             at(30);
             c.Edit();
             // NULL sorts first, so the row moves to the front and pushes the rows before its old
             // place up by one.
             key.Clear();
             c.Post();
         }},
    };
    for (const auto& change : changes) {
        change.Change();
        expectLocates(change.What);
    }
    // A key given as a text or a double is the same integer.
    c.SetIndexFieldNames(u"Key");
    ASSERT_TRUE(c.Locate(u"Key", Variant(u"42"), {}));
    EXPECT_EQ(c.RecNo(), firstWith(42));
    ASSERT_TRUE(c.Locate(u"Key", Variant(42.0), {}));
    EXPECT_EQ(c.RecNo(), firstWith(42));
}

// A Locate keeps the fields it names for the next Locate of the same names only while the data set's
// fields stay the same: reopened with other definitions, the names are looked up again. An integer key
// is taken as the field converts it: beyond 32 bits it is no key of a 32-bit field.
TEST(ClientDataSet, LocateFollowsTheFieldsAndTheirTypes) {
    TClientDataSet c(nullptr);
    // Closes the data set and opens it again with other columns and rows, indexed by Id. Only a
    // text column is given a size.
    auto open = [&](std::vector<std::pair<const char16_t*, TFieldType>> Defs, std::vector<TDbRow> Rows) {
        c.Close();
        c.GetFieldDefs().Clear();
        for (const auto& [name, type] : Defs) c.GetFieldDefs().Add(name, type, type == ftString ? 10 : 0);
        TDataPacket p;
        for (const TFieldDef& d : c.GetFieldDefs().List())
            p.Columns.push_back(TPacketColumn{d, {pfInUpdate, pfInWhere}});
        p.Rows = std::move(Rows);
        c.SetData(p);
        c.SetIndexFieldNames(u"Id");
    };
    open({{u"Id", ftInteger}, {u"Name", ftString}}, {{Variant(1), Variant(u"a")}, {Variant(2), Variant(u"b")}});
    ASSERT_TRUE(c.Locate(u"Id", Variant(2), {}));
    EXPECT_EQ(c.FieldByName(u"Name").GetAsString(), u"b");
    // Id and Name have changed places and Id is now 64 bits wide. A field kept from the Locate
    // before would search the wrong column or read it as the wrong type.
    open({{u"Name", ftString}, {u"Id", ftLargeint}},
         {{Variant(u"x"), Variant(int64_t{7})}, {Variant(u"y"), Variant(int64_t{8} << 32)}});
    // The low 32 bits of this key are all zero, so it is found only if it is compared at its full
    // width.
    ASSERT_TRUE(c.Locate(u"Id", Variant(int64_t{8} << 32), {}));
    EXPECT_EQ(c.FieldByName(u"Name").GetAsString(), u"y");
    // A single value in an array stands for a single field just as the bare value does.
    ASSERT_TRUE(c.Locate(u"Id", VarArrayOf({Variant(7)}), {}));
    EXPECT_EQ(c.FieldByName(u"Name").GetAsString(), u"x");
    open({{u"Id", ftInteger}}, {{Variant(42)}});
    // The second round repeats the Locates with the field name already known from the first. Cut
    // to 32 bits, 42 + 2^32 would be 42 and wrongly find the row.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(c.Locate(u"Id", Variant(int64_t{42} + (int64_t{1} << 32)), {}));
        EXPECT_TRUE(c.Locate(u"Id", Variant(int64_t{42}), {}));
    }
}

// Many rows under an index with repeated keys, against the order worked out plainly: a posted or
// inserted row goes after every row whose key does not sort above its own, unless it still stands
// between its neighbours; bookmarks, record numbers and Locate follow; a clone sorts the same rows
// its own way.
TEST(ClientDataSet, ALargeIndexedDataSetKeepsItsOrderThroughMovingPosts) {
    // The model of the data set: one entry per row, kept in the order in which the index should
    // show the rows.
    struct TRow {
        int Key, Id;
    };
    TClientDataSet c(nullptr);
    c.GetFieldDefs().Add(u"Id", ftInteger);
    c.GetFieldDefs().Add(u"Key", ftInteger);
    TDataPacket packet;
    for (const TFieldDef& d : c.GetFieldDefs().List())
        packet.Columns.push_back(TPacketColumn{d, {pfInUpdate, pfInWhere}});
    std::vector<TRow> model;
    for (int id = 0; id < 2000; ++id) {
        packet.Rows.push_back({Variant(id), Variant((id * 37) % 300)});
        model.push_back({(id * 37) % 300, id});
    }
    c.SetData(packet);
    c.SetIndexFieldNames(u"Key");
    // The sort has to be stable: rows with equal keys keep their order of arrival, as the data set
    // is expected to keep them.
    std::stable_sort(model.begin(), model.end(), [](const TRow& a, const TRow& b) { return a.Key < b.Key; });
    TField& key = c.FieldByName(u"Key");
    TField& idField = c.FieldByName(u"Id");
    auto expectModel = [&](int Step) {
        std::vector<int> seen, wanted;
        for (c.First(); !c.Eof(); c.Next()) seen.push_back(idField.GetAsInteger());
        for (const TRow& r : model) wanted.push_back(r.Id);
        ASSERT_EQ(seen, wanted) << "step " << Step;
    };
    // Gives the place counted from 0. In the keys 1, 1, 2 a new 1 goes to place 2, behind its
    // equals.
    auto placeOf = [&](int Key) {  // after every row whose key does not sort above
        return static_cast<int>(
            std::upper_bound(model.begin(), model.end(), Key, [](int k, const TRow& r) { return k < r.Key; }) -
            model.begin());
    };
    // A fixed seed, so each run makes the same moves and a failing step can be repeated.
    std::mt19937 random(4711);
    int nextId = 2000;
    for (int step = 0; step < 900; ++step) {
        // Places in the model count from 0 and record numbers from 1, hence the + 1 wherever the
        // two meet.
        const int at = static_cast<int>(random() % model.size());
        const int newKey = static_cast<int>(random() % 300);
        c.SetRecNo(at + 1);
        int pos = 0;
        // Four steps are one post, two inserts and one delete, so the data set grows by one row
        // each time round, to 2225 rows at the end.
        switch (step % 4) {
        case 0: {  // a post, mostly moving the row
            c.Edit();
            key.SetAsInteger(newKey);
            c.Post();
            const TRow row{newKey, model[static_cast<size_t>(at)].Id};
            // Must be decided while the row is still in the model, as it looks at the neighbours
            // on both sides. Between the keys 5 and 9 a new key 5 stays, but a 9 does not: it has
            // to go behind all the other 9s.
            const bool stays =
                (at == 0 || newKey >= model[static_cast<size_t>(at) - 1].Key) &&
                (at + 1 == static_cast<int>(model.size()) || newKey < model[static_cast<size_t>(at) + 1].Key);
            // The row comes out before its new place is searched, otherwise it would be counted
            // among the rows in front of itself.
            model.erase(model.begin() + at);
            pos = stays ? at : placeOf(newKey);
            model.insert(model.begin() + pos, row);
            break;
        }
        case 1:
        case 2:  // inserts among the lowest keys, which the first blocks take
            c.Insert();
            idField.SetAsInteger(nextId);
            key.SetAsInteger(newKey % 10);
            c.Post();
            pos = placeOf(newKey % 10);
            model.insert(model.begin() + pos, TRow{newKey % 10, nextId++});
            break;
        default:
            c.Delete();
            model.erase(model.begin() + at);
            // After a delete the cursor stands on the row that moved up into the gap or, if the
            // last row went, on the new last one.
            pos = std::min(at, static_cast<int>(model.size()) - 1);
            break;
        }
        ASSERT_EQ(c.RecNo(), pos + 1) << "step " << step;
        ASSERT_EQ(idField.GetAsInteger(), model[static_cast<size_t>(pos)].Id) << "step " << step;
        // The whole walk is costly, so it is made only after every hundredth step; the checks
        // above watch the cursor after each one.
        if (step % 100 != 99) continue;
        expectModel(step);
        const int mark = static_cast<int>(random() % model.size());
        c.SetRecNo(mark + 1);
        const TBookmark bookmark = c.GetBookmark();
        c.First();
        c.GotoBookmark(bookmark);
        EXPECT_EQ(c.RecNo(), mark + 1);
        const int wanted = model[static_cast<size_t>(mark)].Key;
        ASSERT_TRUE(c.Locate(u"Key", Variant(wanted), {}));
        // Locate has to stop at the first of several equal keys, so this is lower_bound, whereas
        // new rows are placed with upper_bound.
        const auto first =
            std::lower_bound(model.begin(), model.end(), wanted, [](const TRow& r, int k) { return r.Key < k; });
        EXPECT_EQ(c.RecNo(), static_cast<int>(first - model.begin()) + 1) << "step " << step;
        EXPECT_FALSE(c.Locate(u"Key", Variant(300), {}));
    }
    TClientDataSet clone(nullptr);
    clone.CloneCursor(&c, true);
    clone.SetIndexFieldNames(u"Id");
    // Puts the clone on the row that the other cursor is about to delete, which is the last one by
    // Key but may be anywhere by Id.
    ASSERT_TRUE(clone.Locate(u"Id", Variant(model.back().Id), {}));
    c.SetRecNo(static_cast<int>(model.size()));
    c.Delete();  // the clone's row; the clone goes on from the same place
    model.pop_back();
    // The -1 marks the check after the loop in a failure message.
    expectModel(-1);
    std::vector<int> ids;
    for (const TRow& r : model) ids.push_back(r.Id);
    std::sort(ids.begin(), ids.end());
    std::vector<int> cloned;
    for (clone.First(); !clone.Eof(); clone.Next()) cloned.push_back(clone.FieldByName(u"Id").GetAsInteger());
    EXPECT_EQ(cloned, ids);
}

}  // namespace
