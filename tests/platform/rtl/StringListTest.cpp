/*
 * Exercises the string list through its public calls: splitting and joining delimited text and
 * lines, name=value access, sorting with a duplicates rule, object ownership, change events and
 * assignment. Items and Fill carry most of the checks, one copying a list out for comparison and
 * the other refilling it. Several tests reuse one list for a whole table or sequence, so settings
 * such as the delimiter or sorting stay in force until they are changed, and the order of the
 * calls matters.
 */
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<String> Items(const TStrings& L) {
    std::vector<String> r;
    for (int i = 0; i < L.Count(); ++i) r.push_back(L[i]);
    return r;
}

// The items go in through Add, so a list that is already sorted puts them in its own order instead
// of keeping the order given.
void Fill(TStrings& L, std::initializer_list<const char16_t*> Items) {
    L.Clear();
    for (const char16_t* s : Items) L.Add(s);
}

// Counts its own frees, to see who owns it.
struct TCounted : TObject {
    explicit TCounted(int& Frees) : FFrees(Frees) {}
    ~TCounted() override { ++FFrees; }
    int& FFrees;
};

}  // namespace

TEST(StringList, CommaTextReadingFollowsTheQuotingRules) {
    struct Case {
        const char16_t* Text;
        std::vector<String> Expected;
    };
    // A delimiter always separates two items, so "a," gives a and an empty item, while a text of
    // blanks gives no items at all. Blanks around an item are dropped, and a blank between two
    // words separates them as a comma does. A closing quote ends its item even without a comma, so
    // "a"b,c gives three items; a quote that is never closed runs to the end of the text.
    const Case cases[] = {
        {u"a,b,c", {u"a", u"b", u"c"}},
        {u" a , b ,c ", {u"a", u"b", u"c"}},
        {u"a b,c", {u"a", u"b", u"c"}},
        {u"\"a b\",c", {u"a b", u"c"}},
        {u"\"a\"\"b\",c", {u"a\"b", u"c"}},
        {u"a,,b", {u"a", u"", u"b"}},
        {u"a,", {u"a", u""}},
        {u",", {u"", u""}},
        {u"", {}},
        {u"  ", {}},
        {u"\"a\"b,c", {u"a", u"b", u"c"}},
        {u"\"abc", {u"abc"}},
        {u"a,\"\",b", {u"a", u"", u"b"}},
        {u"a,  ,b", {u"a", u"", u"b"}},
        {u"a\tb", {u"a", u"b"}},
    };
    TStringList L;
    for (const auto& c : cases) {
        L.SetCommaText(c.Text);
        EXPECT_EQ(Items(L), c.Expected) << U8(c.Text);
    }
}

TEST(StringList, CommaTextWritingQuotesWhatReadingWouldSplit) {
    struct Case {
        std::initializer_list<const char16_t*> Items;
        const char16_t* Expected;
    };
    // Quotes are written only where reading needs them: around blanks, control characters, commas
    // and quotes, with inner quotes doubled. Empty items among others stay bare, but a single
    // empty item becomes a pair of quotes, because an empty text already means a list without
    // items.
    const Case cases[] = {
        {{u"a", u"b"}, u"a,b"},   {{u"a b", u"c"}, u"\"a b\",c"},         {{u""}, u"\"\""},
        {{u"", u""}, u","},       {{u"a", u"", u"b"}, u"a,,b"},           {{u"a\"b"}, u"\"a\"\"b\""},
        {{u"a,b"}, u"\"a,b\""},   {{u"x=1", u"y = 2"}, u"x=1,\"y = 2\""}, {{}, u""},
        {{u"a\tb"}, u"\"a\tb\""},
    };
    TStringList L;
    for (const auto& c : cases) {
        Fill(L, c.Items);
        EXPECT_EQ(U8(L.GetCommaText()), U8(c.Expected));
        TStringList back;
        back.SetCommaText(L.GetCommaText());
        // A list holding just one empty string is left out of the round trip; an empty list is
        // still compared.
        if (L.Count() != 1 || !L[0].empty()) {
            EXPECT_EQ(Items(back), Items(L));
        }
    }
}

// A NUL is a control character like any other: a blank between items unless the delimiter is strict,
// inside quotes part of the item. Such texts come from database values.
TEST(StringList, DelimitedTextReadsNulAsAnyOtherControlCharacter) {
    using namespace std::string_literals;
    struct Case {
        // Held as a String because a plain character pointer would end at the first NUL; the s
        // suffix on the literals keeps the full length.
        String Text;
        bool Strict;
        std::vector<String> Expected;
    };
    const Case cases[] = {
        {u"\0"s, false, {}},
        {u"\0\0"s, false, {}},
        {u" \0 "s, false, {}},
        {u"a\0b"s, false, {u"a", u"b"}},
        {u"a;\0"s, false, {u"a", u""}},
        {u"a; "s, false, {u"a", u""}},
        {u"a;\0;b"s, false, {u"a", u"", u"b"}},
        {u"\0;a"s, false, {u"", u"a"}},
        {u"a\0;b"s, false, {u"a", u"b"}},
        {u"\"a\0b\";c"s, false, {u"a\0b"s, u"c"}},
        {u"\0\"x\""s, false, {u"x"}},
        {u"\0"s, true, {u"\0"s}},
        {u"a\0b"s, true, {u"a\0b"s}},
        {u"a;\0"s, true, {u"a", u"\0"s}},
        {u"a; "s, true, {u"a", u" "}},
    };
    TStringList L;
    L.SetDelimiter(u';');
    for (const auto& c : cases) {
        // The flag has to be set before the text, since it decides how that text is split, and the
        // list still carries the flag of the previous case.
        L.SetStrictDelimiter(c.Strict);
        L.SetDelimitedText(c.Text);
        EXPECT_EQ(Items(L), c.Expected) << U8(c.Text) << (c.Strict ? " (strict)" : "");
    }
    // The comma text reads the same way.
    L.SetCommaText(u"a,\0,b"s);
    EXPECT_EQ(Items(L), (std::vector<String>{u"a", u"", u"b"}));
    L.SetCommaText(u"\0"s);
    EXPECT_EQ(L.Count(), 0);
}

TEST(StringList, StrictDelimiterSplitsOnlyAtTheDelimiter) {
    TStringList L;
    L.SetDelimiter(u';');
    L.SetStrictDelimiter(true);
    // Under the strict rule the outer blanks, the blank in "srv 1" and the quote in the middle of
    // the last item all stay as they are.
    L.SetDelimitedText(u" HostName=srv 1;Database=[db];Password= a\"b ");
    EXPECT_EQ(Items(L), (std::vector<String>{u" HostName=srv 1", u"Database=[db]", u"Password= a\"b "}));
    Fill(L, {u"a b", u"c;d", u"e\"f"});
    // A blank no longer splits on reading, so "a b" is written bare; an item with the delimiter or
    // a quote in it is still quoted.
    EXPECT_EQ(L.GetDelimitedText(), u"a b;\"c;d\";\"e\"\"f\"");
    // The comma text keeps its own delimiter and quoting, whatever the list's are.
    EXPECT_EQ(L.GetCommaText(), u"\"a b\",c;d,\"e\"\"f\"");
    EXPECT_EQ(L.GetDelimiter(), u';');
}

TEST(StringList, TextUsesCrLfAndReadsEveryLineEnd) {
    TStringList L;
    // CR LF counts as one line end, and a lone CR or LF as one each. The LF CR after d is
    // therefore two line ends with an empty line between them, and the line end after e closes
    // that line without starting another.
    L.SetText(u"a\r\nb\rc\nd\n\re\r\n");
    EXPECT_EQ(Items(L), (std::vector<String>{u"a", u"b", u"c", u"d", u"", u"e"}));
    L.SetText(u"\r\n");
    EXPECT_EQ(Items(L), std::vector<String>{u""});
    L.SetText(u"");
    EXPECT_EQ(L.Count(), 0);
    Fill(L, {u"a", u"b"});
    EXPECT_EQ(L.GetText(), u"a\r\nb\r\n");
}

TEST(StringList, NameValueLines) {
    TStringList L;
    // The name ends at the first equals sign, so Y=2=3 has the value 2=3. Both noeq and =v report
    // an empty name, but only =v is found when the empty name is looked up, because noeq has no
    // name part at all.
    Fill(L, {u"x=1", u"noeq", u"=v", u"Y=2=3"});
    EXPECT_EQ(L.GetNames(0), u"x");
    EXPECT_EQ(L.GetNames(1), u"");
    EXPECT_EQ(L.GetNames(3), u"Y");
    EXPECT_EQ(L.GetValueFromIndex(0), u"1");
    EXPECT_EQ(L.GetValueFromIndex(1), u"");
    EXPECT_EQ(L.GetValueFromIndex(3), u"2=3");
    EXPECT_EQ(L.GetValues(u"y"), u"2=3");
    EXPECT_EQ(L.IndexOfName(u"y"), 3);
    EXPECT_EQ(L.IndexOfName(u"noeq"), -1);
    EXPECT_EQ(L.GetValues(u""), u"v");
    // An existing name is replaced at its own position, and a name that is not there is added at
    // the end.
    L.SetValues(u"Y", u"q");
    L.SetValues(u"z", u"9");
    EXPECT_EQ(Items(L), (std::vector<String>{u"x=1", u"noeq", u"=v", u"Y=q", u"z=9"}));
    // Setting an empty value removes the line; for a name that is not there it does nothing rather
    // than add an empty entry.
    L.SetValues(u"x", u"");
    L.SetValues(u"absent", u"");
    EXPECT_EQ(Items(L), (std::vector<String>{u"noeq", u"=v", u"Y=q", u"z=9"}));
    L.SetCaseSensitive(true);
    EXPECT_EQ(L.IndexOfName(u"y"), -1);
}

TEST(StringList, SortedListKeepsOrderAndAppliesTheDuplicatesRule) {
    TStringList L;
    L.SetSorted(true);
    // On a sorted list Add returns the position the text took, so a, added second, also reports 0.
    // For an ignored duplicate it returns the position of the entry already there.
    EXPECT_EQ(L.Add(u"b"), 0);
    EXPECT_EQ(L.Add(u"a"), 0);
    EXPECT_EQ(L.Add(u"B"), 1);  // ignored: same text without letter case
    EXPECT_EQ(L.Add(u"c"), 2);
    EXPECT_EQ(Items(L), (std::vector<String>{u"a", u"b", u"c"}));
    L.SetDuplicates(dupError);
    try {
        L.Add(u"A");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
    }
    // In a sorted list the text decides the position, so calls that name a position are refused,
    // and the count shows they changed nothing.
    EXPECT_THROW(L.Insert(0, u"z"), EStringListError);
    EXPECT_THROW(L.Put(0, u"z"), EStringListError);
    EXPECT_THROW(L.Move(0, 2), EStringListError);
    EXPECT_EQ(L.Count(), 3);
    try {
        L.Get(10);
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (10)");
    }
    L.SetDuplicates(dupAccept);
    // A new entry goes in front of its equals: the second b lands at 1, then B at 1 as well,
    // giving a, B, b, b, c once duplicates are accepted.
    L.Add(u"b");
    L.Add(u"B");
    int at = -1;
    EXPECT_TRUE(L.Find(u"b", at));
    EXPECT_EQ(at, 1);  // the first of the equal entries
    // On a miss the index is where the text would be inserted: bb belongs after the three equal
    // entries at 1 to 3 and before c at 4.
    EXPECT_FALSE(L.Find(u"bb", at));
    EXPECT_EQ(at, 4);
    EXPECT_EQ(L.IndexOf(u"C"), 4);
    // Switching sorting off keeps the present order. With case sensitivity on as well, C no longer
    // matches c.
    L.SetSorted(false);
    L.SetCaseSensitive(true);
    EXPECT_EQ(Items(L), (std::vector<String>{u"a", u"B", u"b", u"b", u"c"}));
    EXPECT_EQ(L.IndexOf(u"B"), 1);
    EXPECT_EQ(L.IndexOf(u"C"), -1);
}

TEST(StringList, SettingSortedSortsAndCaseSensitivityResorts) {
    TStringList L;
    Fill(L, {u"b", u"C", u"a", u"B"});
    L.SetCaseSensitive(true);
    L.SetSorted(true);
    // The locale's order: lower case before upper case of the same letter, letters before codes.
    EXPECT_EQ(Items(L), (std::vector<String>{u"a", u"b", u"B", u"C"}));
    L.SetCaseSensitive(false);
    EXPECT_EQ(Items(L), (std::vector<String>{u"a", u"b", u"B", u"C"}));
    // The list is still sorted, so refilling it orders the items at once. Plain code order would
    // put å after z; the locale's order puts it next to a.
    Fill(L, {u"å", u"z", u"a"});
    EXPECT_EQ(Items(L), (std::vector<String>{u"a", u"å", u"z"}));
}

TEST(StringList, ObjectsAreOwnedOnlyWhenAsked) {
    int frees = 0;
    {
        TStringList L;
        L.AddObject(u"a", new TCounted(frees));
        TObject* kept = L.GetObjects(0);
        L.Clear();
        EXPECT_EQ(frees, 0);
        // The list did not own the object, so clearing it only dropped the pointer and the test
        // has to free it.
        delete kept;
    }
    EXPECT_EQ(frees, 1);
    {
        // The counter already stands at 1 from the block above. Delete brings it to 2, and the
        // list's destructor frees the remaining two, which makes 4.
        TStringList L(true);
        L.AddObject(u"a", new TCounted(frees));
        L.AddObject(u"b", new TCounted(frees));
        L.AddObject(u"c", new TCounted(frees));
        L.Move(0, 2);  // moving keeps the object
        EXPECT_EQ(frees, 1);
        EXPECT_EQ(Items(L), (std::vector<String>{u"b", u"c", u"a"}));
        L.Delete(0);
        EXPECT_EQ(frees, 2);
        EXPECT_EQ(L.IndexOfObject(L.GetObjects(1)), 1);
    }
    EXPECT_EQ(frees, 4);
}

TEST(StringList, UpdateBracketGivesOneEventPair) {
    TStringList L;
    std::vector<String> log;
    L.OnChanging = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &L);
        log.push_back(u"changing");
    };
    L.OnChange = [&](TObject*) { log.push_back(u"change:" + IntToStr(L.Count())); };
    L.Add(u"a");
    EXPECT_EQ(log, (std::vector<String>{u"changing", u"change:1"}));
    log.clear();
    // Only the outermost bracket raises events: OnChanging when it opens and OnChange when it
    // closes. The inner pair, the new comma text and the deletion add nothing to the log, and the
    // final count is three items less one.
    L.BeginUpdate();
    L.Add(u"b");
    L.BeginUpdate();
    L.SetCommaText(u"x,y,z");
    L.EndUpdate();
    L.Delete(0);
    EXPECT_EQ(log, std::vector<String>{u"changing"});
    L.EndUpdate();
    EXPECT_EQ(log, (std::vector<String>{u"changing", u"change:2"}));
}

TEST(StringList, AssignCopiesTextsObjectsAndSeparators) {
    TStringList A, B;
    // Neither list owns its objects, so both may point at this local one without trying to free
    // it.
    TObject marker;
    A.SetDelimiter(u';');
    A.AddObject(u"k=v", &marker);
    A.Add(u"w");
    B.Add(u"old");
    B.Assign(&A);
    EXPECT_TRUE(B.Equals(A));
    EXPECT_EQ(B.GetObjects(0), &marker);
    EXPECT_EQ(B.GetDelimiter(), u';');
    // A collection is no string list, so Assign raises, and the message names the classes of both
    // the source and the target.
    TCollection c(TCollectionItem::StaticClass());
    try {
        B.Assign(&c);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TCollection to a TStringList");
    }
    EXPECT_EQ(B.ClassName(), u"TStringList");
    EXPECT_EQ(B.GetCapacity(), 4);
}
