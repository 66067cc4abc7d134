// The table-definition model: the rules for names added again, the copy and value overloads,
// per-query settings, name searches and the diagnostic text of assigned values.
#include "database/DataClasses.h"

#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Wraps the long Add overload for plain columns: both numbers are zero and the four relation
// strings empty. It returns Add's index, which for a name already held is the index of the
// existing attribute, not a new one.
int AddColumn(TTableDef& Def, const String& Name, TFieldType Type, int Size, bool Required = false, bool Visible = true,
              bool Key = false) {
    return Def.Add(Name, Type, Size, Required, Visible, Key, 0, 0, u"", u"", u"", u"");
}

// A small definition of table Customer: two key columns, a column and a relation.
struct CustomerDef : TTableDef {
    // The order matters to the tests below, which address these by index: CustomerNumber is 0,
    // Name 1, HotelNumber 2 and Ware 3. The next new name therefore lands at 4.
    CustomerDef() {
        SetTableName(u"Customer");
        AddColumn(*this, u"CustomerNumber", ftInteger, 4, true, false, true);
        AddColumn(*this, u"Name", ftString, 50);
        AddColumn(*this, u"HotelNumber", ftSmallint, 2, true, false, true);
        // A relation goes through the same Add as a column. It has no type or size of its own, and
        // its key lists and foreign table are filled instead.
        Add(u"Ware", ftUnknown, 0, false, false, false, 0, 0, u"CustomerNumber", u"CustomerNumber", u"Ware", u"");
    }
};

TEST(TAttributeTest, CreateLeavesPrecisionUnsetAndEverythingElseEmpty) {
    TAttribute a;
    EXPECT_FALSE(a.IsSpecial);
    EXPECT_FALSE(a.IsCurrency);
    EXPECT_EQ(a.Precision, -1);
    EXPECT_TRUE(a.FieldValue.IsEmpty());
    // A bare attribute has no operator at all, while one made by the long Add, or filled by
    // Assign, starts with oiwEquals. The value overloads also leave the set empty when they append
    // a new name.
    EXPECT_TRUE(a.FieldOperator.Empty());
    EXPECT_EQ(a.FieldNull, niwNone);
    EXPECT_EQ(a.DataType, ftUnknown);
    EXPECT_EQ(a.FieldValues, nullptr);
    EXPECT_EQ(a.BasicTab.Get(), nullptr);
}

TEST(TAttributeTest, AssignCopiesTheDescriptionButNoPerQuerySetting) {
    TComponent tab(nullptr);
    TAttribute src;
    // The source gets telling values, such as -2, 3 and 10, in the description and in the
    // per-query settings alike, so that a field wrongly copied or wrongly skipped shows up in the
    // checks below.
    src.Original = true;
    src.FieldName = u"CustomerNumber";
    src.DataType = ftInteger;
    src.FieldSize = 4;
    src.Required = src.Visible = src.KeyField = true;
    src.SortNumber = -2;
    src.GroupNumber = 3;
    src.KeyNames = u"A;B";
    src.FKeyNames = u"C;D";
    src.FTableName = u"Other";
    src.ResultField = u"Text";
    src.IsSpecial = src.IsCurrency = true;
    src.Precision = 10;
    src.FieldValue = 5;
    src.FieldValues = std::make_unique<TStringList>();
    src.FieldValues->Add(u"x");
    src.FieldNull = niwAND;
    src.FieldOperator = {oiwLIKE};
    src.FieldNamePrefix = u"c";
    src.BasicTab = &tab;
    src.Syncronized = true;

    TAttribute dst;
    // The target has a prefix and a link of its own before the call, which tells two outcomes
    // apart: Assign leaves the prefix as it was but resets the link to null.
    dst.FieldNamePrefix = u"kept";
    dst.BasicTab = &tab;
    dst.Assign(src);

    EXPECT_TRUE(dst.Original);
    EXPECT_EQ(dst.FieldName, u"CustomerNumber");
    EXPECT_EQ(dst.DataType, ftInteger);
    EXPECT_EQ(dst.FieldSize, 4);
    EXPECT_TRUE(dst.Required && dst.Visible && dst.KeyField);
    EXPECT_EQ(dst.SortNumber, -2);
    EXPECT_EQ(dst.GroupNumber, 3);
    EXPECT_EQ(dst.KeyNames, u"A;B");
    EXPECT_EQ(dst.FKeyNames, u"C;D");
    EXPECT_EQ(dst.FTableName, u"Other");
    EXPECT_EQ(dst.ResultField, u"Text");
    EXPECT_TRUE(dst.IsSpecial && dst.IsCurrency);
    EXPECT_EQ(dst.Precision, 10);
    // The per-query settings start over; the list, the prefix and the flag are the target's own.
    EXPECT_TRUE(dst.FieldValue.IsNull());
    EXPECT_EQ(dst.FieldNull, niwNone);
    EXPECT_EQ(dst.FieldOperator, TOperatorInWhereSet{oiwEquals});
    EXPECT_EQ(dst.BasicTab.Get(), nullptr);
    EXPECT_EQ(dst.FieldValues, nullptr);
    EXPECT_EQ(dst.FieldNamePrefix, u"kept");
    EXPECT_FALSE(dst.Syncronized);
}

TEST(TAttributeTest, BasicTabForgetsAFreedDataSet) {
    TAttribute a;
    {
        // The component dies at the end of this block while the attribute lives on. The link has
        // to be null by then, or it would point at a destroyed object.
        TComponent tab(nullptr);
        a.BasicTab = &tab;
        EXPECT_EQ(a.BasicTab.Get(), &tab);
    }
    EXPECT_EQ(a.BasicTab.Get(), nullptr);

    // Relinking and an attribute freed before its data set leave no link behind.
    TComponent second(nullptr);
    {
        // Locals are destroyed in reverse order, so first goes before b, when b already points to
        // second. Then b goes while second still lives. Both ends of a link are thus seen to
        // disappear first.
        TAttribute b;
        TComponent first(nullptr);
        b.BasicTab = &first;
        b.BasicTab = &second;
        EXPECT_EQ(static_cast<TComponent*>(b.BasicTab), &second);
    }
    a.BasicTab = &second;
    a.BasicTab = nullptr;
    EXPECT_EQ(a.BasicTab.Get(), nullptr);
}

TEST(TOperatorInWhereSetTest, IsOneByteOverTheOrdinals) {
    const TOperatorInWhereSet ge{oiwGreaterThan, oiwEquals};
    // Each member is the bit at its ordinal, so the order inside the braces does not count. The
    // two operators here occupy bits 0 and 2, giving 5, and oiwNotIN below is bit 6, giving 0x40.
    EXPECT_EQ(ge.Bits(), 0b101);
    EXPECT_TRUE(ge.Contains(oiwEquals));
    EXPECT_FALSE(ge.Contains(oiwLessThan));
    EXPECT_EQ(TOperatorInWhereSet{oiwNotIN}.Bits(), 0x40);
}

TEST(TTableDefTest, MainAddMakesAnOriginalAttributeWithQueryDefaults) {
    TTableDef def;
    // Add answers with the index of the attribute, here 0 for the first one in an empty
    // definition.
    EXPECT_EQ(def.Add(u"Ware", ftUnknown, 0, false, false, false, 0, 0, u"A;B", u"C;D", u"Ware", u""), 0);
    const TAttribute* a = def.Items(0);
    EXPECT_TRUE(a->Original);
    EXPECT_EQ(a->KeyNames, u"A;B");
    EXPECT_EQ(a->FKeyNames, u"C;D");
    EXPECT_EQ(a->FTableName, u"Ware");
    EXPECT_TRUE(a->FieldValue.IsNull());
    EXPECT_EQ(a->FieldOperator, TOperatorInWhereSet{oiwEquals});
    EXPECT_FALSE(a->IsSpecial);
    // The long Add sets the precision to 0, whereas a default-constructed attribute keeps -1. Code
    // that tests for an unset precision has to reckon with both values.
    EXPECT_EQ(a->Precision, 0);
    EXPECT_FALSE(a->Syncronized);
}

TEST(TTableDefTest, ANameAddedAgainOnlyTakesTheNewTypeAndKeyLists) {
    TTableDef def;
    AddColumn(def, u"DateStamp", ftString, 8, true);
    EXPECT_EQ(AddColumn(def, u"BookedAdult", ftSmallint, 2), 1);
    AddColumn(def, u"Other", ftInteger, 4);
    // Every argument differs from the first call. The name is found without regard to case, so
    // index 1 comes back, and size 2, the cleared flags and the original spelling survive while
    // ftByte, K and F are taken over.
    EXPECT_EQ(def.Add(u"BOOKEDADULT", ftByte, 1, true, false, true, 3, 4, u"K", u"F", u"T", u"R"), 1);

    ASSERT_EQ(def.Count(), 3);
    const TAttribute* a = def.Items(1);
    EXPECT_EQ(a->FieldName, u"BookedAdult");
    EXPECT_EQ(a->DataType, ftByte);
    EXPECT_EQ(a->FieldSize, 2);
    EXPECT_FALSE(a->Required);
    EXPECT_TRUE(a->Visible);
    EXPECT_FALSE(a->KeyField);
    EXPECT_EQ(a->SortNumber, 0);
    EXPECT_EQ(a->KeyNames, u"K");
    EXPECT_EQ(a->FKeyNames, u"F");
    EXPECT_EQ(a->FTableName, u"");
    EXPECT_EQ(a->ResultField, u"");
}

TEST(TTableDefTest, TheSameRelationAddedTwiceChangesNothing) {
    TTableDef def;
    auto addRelation = [&] {
        // The key lists are replaced, not appended to: after two identical calls KeyNames is still
        // the single name ProductNumber19 and the definition still holds one attribute.
        return def.Add(u"PRODUCTS19", ftUnknown, 0, false, false, false, 0, 0, u"ProductNumber19", u"ProductNumber",
                       u"Products", u"");
    };
    EXPECT_EQ(addRelation(), 0);
    EXPECT_EQ(addRelation(), 0);
    ASSERT_EQ(def.Count(), 1);
    EXPECT_EQ(def.Items(0)->KeyNames, u"ProductNumber19");
    EXPECT_EQ(def.Items(0)->FTableName, u"Products");
}

TEST(TTableDefTest, CurrencyAddTurnsTheAttributeSpecial) {
    TTableDef def;
    AddColumn(def, u"Price", ftInteger, 4);
    // This overload takes the currency flag and the precision ahead of the type. The flag feeds
    // IsCurrency only; IsSpecial is set whichever way the flag goes, as the second call with false
    // shows.
    EXPECT_EQ(def.Add(u"Bank", true, 10, ftCurrency, 4, false, true, false, 0, 0, u"", u"", u"", u""), 1);
    const TAttribute* bank = def.Items(1);
    EXPECT_TRUE(bank->IsSpecial && bank->IsCurrency);
    EXPECT_EQ(bank->Precision, 10);
    EXPECT_EQ(bank->DataType, ftCurrency);

    // On a name already held it retypes that attribute and makes it special too.
    EXPECT_EQ(def.Add(u"price", false, 2, ftCurrency, 8, true, false, true, 0, 0, u"", u"", u"", u""), 0);
    const TAttribute* price = def.Items(0);
    EXPECT_TRUE(price->IsSpecial);
    EXPECT_FALSE(price->IsCurrency);
    EXPECT_EQ(price->Precision, 2);
    EXPECT_EQ(price->DataType, ftCurrency);
    // The second call passed size 8, but an attribute that already exists keeps its own size, just
    // as with the long Add.
    EXPECT_EQ(price->FieldSize, 4);
}

TEST(TTableDefTest, ValueAddOnAnExistingColumnChangesOnlyItsValue) {
    CustomerDef def;
    // The Variant argument selects the value overload. It finds Name at index 1 in spite of the
    // lower case and leaves its type, size and flags alone.
    EXPECT_EQ(def.Add(u"name", Variant(u"Smith")), 1);
    const TAttribute* a = def.Items(1);
    EXPECT_EQ(a->FieldValue.AsString(), u"Smith");
    EXPECT_EQ(a->DataType, ftString);
    EXPECT_EQ(a->FieldSize, 50);
    EXPECT_TRUE(a->Visible);
    EXPECT_TRUE(a->Original);
    // Syncronized is set only on an attribute that the value overload itself creates. A column
    // that came from the definition stays unmarked even after it has received a value.
    EXPECT_FALSE(a->Syncronized);
    EXPECT_EQ(def.Count(), 4);
}

TEST(TTableDefTest, ValueAddOfANewNameAppendsASynchronisedBareAttribute) {
    CustomerDef def;
    // Indexes 0 to 3 are taken by the definition, so a name it does not know is appended at 4.
    EXPECT_EQ(def.Add(u"ReferenceNumber", Variant(7)), 4);
    const TAttribute* a = def.Items(4);
    EXPECT_TRUE(a->Original);
    EXPECT_TRUE(a->Syncronized);
    EXPECT_EQ(a->FieldValue.AsInteger(), 7);
    EXPECT_EQ(a->DataType, ftUnknown);
    // The appended attribute keeps the defaults of a bare TAttribute, hence no operator and
    // precision -1, unlike one made by the long Add, which has oiwEquals and 0.
    EXPECT_TRUE(a->FieldOperator.Empty());
    EXPECT_EQ(a->Precision, -1);
}

TEST(TTableDefTest, ValueListAddCopiesStringsAndObjects) {
    CustomerDef def;
    TStringList values;
    // The object slots carry plain integers cast to pointers. There is no object behind them, so
    // the lists may copy these values but must never dereference or free them.
    values.AddObject(u"a", reinterpret_cast<TObject*>(static_cast<intptr_t>(11)));
    values.AddObject(u"b", reinterpret_cast<TObject*>(static_cast<intptr_t>(12)));

    // A new name gets a list of its own.
    EXPECT_EQ(def.Add(u"Numbers", values), 4);
    const TAttribute* added = def.Items(4);
    ASSERT_NE(added->FieldValues, nullptr);
    EXPECT_TRUE(added->Syncronized);
    // The source is emptied before the copy is read. Two entries and the number 12 can then only
    // come from a list that belongs to the attribute.
    values.Clear();
    ASSERT_EQ(added->FieldValues->Count(), 2);
    EXPECT_EQ(reinterpret_cast<intptr_t>(added->FieldValues->GetObjects(1)), 12);

    // An existing column gets a list, and a second call replaces its entries.
    values.AddObject(u"x", reinterpret_cast<TObject*>(static_cast<intptr_t>(3)));
    EXPECT_EQ(def.Add(u"CUSTOMERNUMBER", values), 0);
    EXPECT_EQ(def.Add(u"CustomerNumber", values), 0);
    const TAttribute* key = def.Items(0);
    ASSERT_NE(key->FieldValues, nullptr);
    // The source held one entry when it was added twice. A count of 1 rather than 2 shows that the
    // second call cleared the list before filling it.
    EXPECT_EQ(key->FieldValues->Count(), 1);
    EXPECT_EQ(key->DataType, ftInteger);
}

TEST(TTableDefTest, CopyAddKeepsOrReplacesTheName) {
    CustomerDef src;
    TTableDef def;
    // An empty new name means that the source's name is kept. Either way the copy is not Original,
    // although the attribute it was made from is.
    EXPECT_EQ(def.Add(*src.Items(1), u""), 0);
    EXPECT_EQ(def.Items(0)->FieldName, u"Name");
    EXPECT_FALSE(def.Items(0)->Original);

    EXPECT_EQ(def.Add(*src.Items(1), u"CustomerName"), 1);
    EXPECT_EQ(def.Items(1)->FieldName, u"CustomerName");
    EXPECT_FALSE(def.Items(1)->Original);
    EXPECT_EQ(def.Items(1)->FieldSize, 50);

    // A copy onto a name already held retypes it and takes its key lists.
    def.Items(1)->IsSpecial = true;
    // The source here is the relation Ware, with type ftUnknown and size 0. The held attribute
    // takes the type and key lists, loses the IsSpecial set just above, and keeps its size of 50.
    EXPECT_EQ(def.Add(*src.Items(3), u"customername"), 1);
    EXPECT_EQ(def.Items(1)->DataType, ftUnknown);
    EXPECT_EQ(def.Items(1)->KeyNames, u"CustomerNumber");
    EXPECT_EQ(def.Items(1)->FieldSize, 50);
    EXPECT_FALSE(def.Items(1)->IsSpecial);
    EXPECT_EQ(def.Count(), 2);
}

TEST(TTableDefTest, SearchesIgnoreTheCaseOfLettersOnly) {
    CustomerDef def;
    EXPECT_EQ(def.Exist(u"customernumber"), 0);
    EXPECT_EQ(def.Exist(u"HOTELNUMBER"), 2);
    // Names are compared whole. Customer is the beginning of CustomerNumber and also the name of
    // the table, yet it matches no attribute; the empty name finds none either.
    EXPECT_EQ(def.Exist(u"Customer"), -1);
    EXPECT_EQ(def.Exist(u""), -1);
    EXPECT_EQ(def.GetItem(u"ware"), def.Items(3));
}

TEST(TTableDefTest, GetItemOfAMissingNameRaisesWithTheSpellingGiven) {
    CustomerDef def;
    try {
        def.GetItem(u"CustomerGroupID");
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below cannot swallow it.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  u"TTableDef.GetItem: TableDef 'Customer' does not contain an item named 'CustomerGroupID'!");
        // The handler would also accept a derived class, so the class name is compared to pin the
        // exception to the base type itself.
        EXPECT_EQ(e.ClassName(), u"Exception");
    }
    // Every accessor by name goes through it.
    EXPECT_THROW(def.GetValues(u"x"), Exception);
    EXPECT_THROW(def.SetValues(u"x", 1), Exception);
    EXPECT_THROW(def.GetNullExt(u"x"), Exception);
    EXPECT_THROW(def.SetOperatorExt(u"x", {oiwLIKE}), Exception);
}

TEST(TTableDefTest, IndexedAccessorsReachTheAttributesValues) {
    CustomerDef def;
    def.SetValues(u"NAME", Variant(u"a"));
    EXPECT_EQ(def.GetValuesIdx(1).AsString(), u"a");
    // Written by index and read back by name in another case, which shows that both routes end at
    // the same attribute.
    def.SetValuesIdx(2, 4);
    EXPECT_EQ(def.GetValues(u"hotelnumber").AsInteger(), 4);
    def.SetNullExt(u"Name", niwNOR);
    EXPECT_EQ(def.Items(1)->FieldNull, niwNOR);
    def.SetOperatorExt(u"Name", {oiwGreaterThan, oiwEquals});
    // The extra parentheses keep the comma in the braced list from being taken as a separator of
    // macro arguments. The operators are given in reverse order, which makes no difference to a
    // set.
    EXPECT_EQ(def.GetOperatorExt(u"name"), (TOperatorInWhereSet{oiwEquals, oiwGreaterThan}));

    try {
        // The definition has four attributes, so 4 is the first index past the end. The message
        // quotes the index that was asked for; -1 below covers the other end.
        def.GetValuesIdx(4);
        FAIL() << "no exception";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), u"List index out of bounds (4)");
    }
    EXPECT_THROW(def.SetValuesIdx(-1, 1), EListError);
}

TEST(TTableDefTest, ClearValuesResetsQuerySettingsAndSortNumbersOnlyWhenFull) {
    CustomerDef def;
    TStringList values;
    values.Add(u"1");
    // Gives Name a value list, so that the clearing below has a list to empty.
    def.Add(u"Name", values);
    for (int i = 0; i < def.Count(); ++i) {
        // Counting from 1 gives the first attribute a sort number other than zero too; otherwise a
        // wrong reset in the partial clearing would go unnoticed there.
        def.Items(i)->SortNumber = i + 1;
        def.Items(i)->FieldValue = i;
        def.Items(i)->FieldNull = niwOR;
        def.Items(i)->FieldOperator = {oiwIN};
    }
    def.ClearValues(false);
    for (int i = 0; i < def.Count(); ++i) {
        EXPECT_EQ(def.Items(i)->SortNumber, i + 1);
        EXPECT_TRUE(def.Items(i)->FieldValue.IsNull());
        EXPECT_EQ(def.Items(i)->FieldNull, niwNone);
        EXPECT_EQ(def.Items(i)->FieldOperator, TOperatorInWhereSet{oiwEquals});
    }
    // The list object stays with the attribute and only its entries go, so code that tests
    // FieldValues for null still finds a list after clearing.
    ASSERT_NE(def.Items(1)->FieldValues, nullptr);
    EXPECT_EQ(def.Items(1)->FieldValues->Count(), 0);

    def.ClearValues(true);
    for (int i = 0; i < def.Count(); ++i) EXPECT_EQ(def.Items(i)->SortNumber, 0);
}

TEST(TTableDefTest, PrefixesAndConvert) {
    CustomerDef def;
    def.PrefixAllAttr(u"c");
    for (int i = 0; i < def.Count(); ++i) EXPECT_EQ(def.Items(i)->FieldNamePrefix, u"c");
    def.ClearPrefixes();
    for (int i = 0; i < def.Count(); ++i) EXPECT_EQ(def.Items(i)->FieldNamePrefix, u"");
    // Convert sets the type and the size together. Adding the name again would not do, since that
    // changes the type and leaves the old size in place.
    def.Convert(def.Items(1), ftMemo, 16);
    EXPECT_EQ(def.Items(1)->DataType, ftMemo);
    EXPECT_EQ(def.Items(1)->FieldSize, 16);
}

TEST(TTableDefTest, KeyFieldNamesInListOrder) {
    CustomerDef def;
    // Only attributes with KeyField set are joined, here those at index 0 and 2, with a semicolon
    // between them and none at the end. Without key fields the result is empty.
    EXPECT_EQ(def.GetKeyFieldNames(), u"CustomerNumber;HotelNumber");
    TTableDef none;
    EXPECT_EQ(none.GetKeyFieldNames(), u"");
}

TEST(TTableDefTest, DeleteAttributeFreesTheFirstMatch) {
    CustomerDef def;
    EXPECT_EQ(def.DeleteAttribute(u"Missing"), -1);
    EXPECT_EQ(def.Count(), 4);
    EXPECT_EQ(def.DeleteAttribute(u"NAME"), 1);
    EXPECT_EQ(def.Count(), 3);
    EXPECT_EQ(def.Exist(u"Name"), -1);
    // Removing index 1 moves the later attributes down, so HotelNumber goes from 2 to 1. Indexes
    // obtained before a deletion must be looked up again.
    EXPECT_EQ(def.Exist(u"HotelNumber"), 1);
}

TEST(TTableDefTest, AssignedFieldValuesListValuesAndValueLists) {
    CustomerDef def;
    // With nothing assigned only the heading is returned. Each attribute with a value then adds
    // its name, the value, a semicolon and a line break.
    EXPECT_EQ(def.GetAssignedFieldValues(), u"Customer params: ");
    def.SetValues(u"CustomerNumber", 5);
    EXPECT_EQ(def.GetAssignedFieldValues(), u"Customer params: CustomerNumber=5;\r\n");

    TStringList values;
    values.Add(u"1");
    values.Add(u"2");
    def.Add(u"Numbers", values);
    def.SetValues(u"Name", Variant(u"Smith"));
    // The entries follow the order of the list, not that of the assignments: Name received its
    // value last but comes before Numbers. The value list is written joined by commas.
    EXPECT_EQ(def.GetAssignedFieldValues(), u"Customer params: CustomerNumber=5;\r\nName=Smith;\r\nNumbers=1,2;\r\n");
}

// Connection and procedure parameters carry a password by their names.
TEST(TTableDefTest, PasswordParametersAreKnownByTheirNames) {
    // In these cases letter case and a leading @ do not count. PASSWD and PWD have to be the whole
    // name, while Password may also end a longer one, so CustomerPassword matches and PasswordDate
    // does not.
    const struct {
        const char16_t* Name;
        bool Password;
    } cases[] = {{u"PASSWD", true},
                 {u"passwd", true},
                 {u"@PASSWD", true},
                 {u"PWD", true},
                 {u"@pwd", true},
                 {u"Password", true},
                 {u"CustomerPassword", true},
                 {u"USERPASSWORD", true},
                 {u"@UserPassword", true},
                 {u"PasswordDate", false},
                 {u"Passwd2", false},
                 {u"PWD2", false},
                 {u"@", false},
                 {u"", false},
                 {u"Name", false}};
    for (const auto& c : cases) EXPECT_EQ(IsPasswordParameter(c.Name), c.Password) << U8(c.Name);
}

// The mark decides, not the name: a column named like a password but not marked shows its value, a
// marked one never does, also where the attribute's copy is a query's.
TEST(TTableDefTest, CredentialColumnsAreMaskedInTheAssignedValues) {
    CustomerDef def;
    // Both names are new to the definition, so the value overload appends them. Neither is marked
    // yet, and both values therefore appear in the text that follows.
    def.Add(u"CustomerPassword", Variant(u"s3cret"));
    def.Add(u"Token", Variant(u"t0ken"));
    def.SetValues(u"CustomerNumber", 5);
    EXPECT_EQ(def.GetAssignedFieldValues(),
              u"Customer params: CustomerNumber=5;\r\nCustomerPassword=s3cret;\r\nToken=t0ken;\r\n");
    def.GetItem(u"token")->Credential = true;
    EXPECT_TRUE(IsCredentialColumn(&def, u"TOKEN"));
    EXPECT_FALSE(IsCredentialColumn(&def, u"CustomerPassword"));
    EXPECT_FALSE(IsCredentialColumn(nullptr, u"Token"));  // no catalog column of that name is one
    EXPECT_EQ(def.GetAssignedFieldValues(),
              u"Customer params: CustomerNumber=5;\r\nCustomerPassword=s3cret;\r\nToken=*****;\r\n");
    TAttribute copy;
    // Assign resets the per-query settings but takes Credential along. If it did not, the copy's
    // value would be printed in full.
    copy.Assign(*def.GetItem(u"Token"));
    EXPECT_TRUE(copy.Credential);
    def.ClearValues(true);
    EXPECT_TRUE(def.GetItem(u"Token")->Credential);  // a description, not a per-query value
}

// The least a look-up data set offers: its columns by name, raising for a missing one.
struct LookupField {
    // AddLookup reads the result column's type and size through these two getters, which is why a
    // found field needs nothing more than this.
    TFieldType Type;
    int Size;
    TFieldType GetDataType() const { return Type; }
    int GetSize() const { return Size; }
};
// It derives from TComponent because the new attribute links to it through BasicTab, which holds a
// component.
struct LookupDataSet : TComponent {
    LookupDataSet() : TComponent(nullptr) {}
    const LookupField& FieldByName(const String& Name) const {
        if (SameText(Name, u"CountryName")) return Country;
        throw EDatabaseError(u"Field '" + Name + u"' not found");
    }
    LookupField Country{ftString, 30};
};

TEST(TTableDefTest, AddLookupMakesAVisibleForeignAttributeServedByTheDataSet) {
    CustomerDef def;
    LookupDataSet countries;
    // Unlike the Add overloads, which return an index, this one returns the attribute itself. Type
    // ftString and size 30 are not passed in but come from the data set's CountryName field.
    TAttribute* a = def.AddLookup(u"COUNTRIES", &countries, u"CountryNumber", u"CountryNumber", u"CountryName");
    ASSERT_EQ(def.Items(4), a);
    EXPECT_FALSE(a->Original);
    EXPECT_TRUE(a->Visible);
    EXPECT_FALSE(a->Required || a->KeyField);
    EXPECT_EQ(a->DataType, ftString);
    EXPECT_EQ(a->FieldSize, 30);
    EXPECT_EQ(a->FTableName, u"virtuel");
    EXPECT_EQ(a->ResultField, u"CountryName");
    EXPECT_EQ(a->KeyNames, u"CountryNumber");
    EXPECT_EQ(a->BasicTab.Get(), &countries);

    EXPECT_THROW(def.AddLookup(u"X", &countries, u"A", u"B", u"Missing"), EDatabaseError);
    // Four attributes from the definition plus COUNTRIES make five. The failed look-up of Missing
    // must leave no half-made attribute X behind.
    EXPECT_EQ(def.Count(), 5);
}

// A definition that makes its attributes on first use; Fail makes the next making raise halfway.
struct DeferredDef : TTableDef {
    // Construction sets the name and defers the rest. MakeAttributes runs later, inside the first
    // call that needs the attributes.
    DeferredDef() {
        SetTableName(u"Deferred");
        DeferAttributes();
    }
    void MakeAttributes() override {
        // Counts every start of the making, including one that raises, so a failed attempt
        // followed by a good one gives 2.
        ++Made;
        AddColumn(*this, u"Number", ftInteger, 4, true, false, true);
        // The maker sees what it has added so far: the second Add of a name only retypes it.
        EXPECT_EQ(Exist(u"NUMBER"), 0);
        // The exchange reads the flag and clears it in one step, so just one making fails. It does
        // so with Number already added and Name still missing, the half-finished state that the
        // next look has to cope with.
        if (Fail.exchange(false)) throw EDatabaseError(u"no memory");
        AddColumn(*this, u"Name", ftString, 50);
        AddColumn(*this, u"number", ftSmallint, 2);
    }
    std::atomic<int> Made{0};
    std::atomic<bool> Fail{false};
};

TEST(TTableDefTest, ADeferredDefinitionMakesItsAttributesOnceAtTheFirstLook) {
    // Each entry is a call that has to trigger the making by itself, so each runs on a fresh
    // definition. For Add the making must come first: Name is then already held, and the result is
    // 1 rather than 0.
    struct Look {
        const char* What;
        std::function<void(DeferredDef&)> Call;
    } looks[] = {
        {"Count", [](DeferredDef& d) { EXPECT_EQ(d.Count(), 2); }},
        {"Items", [](DeferredDef& d) { EXPECT_EQ(d.Items(1)->FieldName, u"Name"); }},
        {"Exist", [](DeferredDef& d) { EXPECT_EQ(d.Exist(u"name"), 1); }},
        {"Add", [](DeferredDef& d) { EXPECT_EQ(AddColumn(d, u"Name", ftMemo, 16), 1); }},
        {"IndexOf", [](DeferredDef& d) { EXPECT_EQ(d.IndexOf(nullptr), -1); }},
        {"GetKeyFieldNames", [](DeferredDef& d) { EXPECT_EQ(d.GetKeyFieldNames(), u"Number"); }},
        {"Clear", [](DeferredDef& d) { d.Clear(); }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.What);
        DeferredDef def;
        EXPECT_EQ(def.Made, 0);
        EXPECT_EQ(def.GetTableName(), u"Deferred");  // the name needs no attributes
        EXPECT_EQ(def.Made, 0);
        look.Call(def);
        EXPECT_EQ(def.Made, 1);
        // Further looks must not make the attributes again. The Clear entry is the telling one:
        // its list is empty by now, yet Made stays at 1, so emptiness cannot be what decides.
        def.Count();
        def.Exist(u"Name");
        EXPECT_EQ(def.Made, 1);
    }
    DeferredDef def;
    EXPECT_EQ(def.Items(0)->DataType, ftSmallint);  // retyped by the name added again
}

TEST(TTableDefTest, AFailedMakingIsFinishedByTheNextLook) {
    DeferredDef def;
    def.Fail = true;
    EXPECT_THROW(def.Count(), EDatabaseError);
    // The second making begins with Number possibly left from the first. The count is still 2,
    // with Name at index 1, so nothing is doubled.
    EXPECT_EQ(def.Count(), 2);
    EXPECT_EQ(def.Made, 2);
    EXPECT_EQ(def.Items(1)->FieldName, u"Name");
}

TEST(TTableDefTest, ThreadsLookingFirstAtOnceSeeOneWholeMaking) {
    // A race shows only with some timings, so the whole start is repeated with a new definition
    // each time.
    for (int round = 0; round < 20; ++round) {
        DeferredDef def;
        // The threads spin on this flag until all four have been created, so that their first
        // looks fall as close together as possible.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        std::atomic<int> whole{0};
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                while (!go) std::this_thread::yield();
                // A thread that got in during the making would see Number alone and not be
                // counted. Results go into an atomic counter and are checked after the join.
                if (def.Count() == 2 && def.Items(1)->FieldName == u"Name") ++whole;
            });
        go = true;
        // The threads hold references to def, go and whole, so they must end before these locals
        // go out of scope.
        for (auto& t : threads) t.join();
        EXPECT_EQ(whole, 4);
        EXPECT_EQ(def.Made, 1);
    }
}

TEST(TDatabaseDefTest, TableByNameIgnoresCaseAndAnswersNoneForAnUnknownTable) {
    TDatabaseDef db;
    auto departments = std::make_unique<TTableDef>();
    departments->SetTableName(u"Departments");
    // Add takes over the ownership, so the plain pointer is kept beforehand for the comparison. It
    // stays valid as long as db holds the table.
    TTableDef* expected = departments.get();
    db.Add(std::move(departments));
    auto second = std::make_unique<TTableDef>();
    second->SetTableName(u"departments");
    db.Add(std::move(second));

    // Both tables match when case is ignored, and the one added first is returned. An unknown name
    // gives null here, whereas GetItem of a table raises.
    EXPECT_EQ(db.GetTableByName(u"DEPARTMENTS"), expected);
    EXPECT_EQ(db.GetTableByName(u"CountryCurrencyXTab"), nullptr);
    EXPECT_EQ(db.GetDatabaseName(), u"");
}

// A page-name column kept by the client data set in its rows: users write it while CanEdit holds,
// a plain internal calculated field and a field with CanEdit off refuse, the data set still works
// any of them out for the row being edited, the value stays with its row and the rows sort by it.
TEST(TEditStringFieldTest, IsWritableWhileCalculatedOnlyWhileCanEditAndKeptInTheRows) {
    struct Case {
        const char* Name;
        std::unique_ptr<TStringField> Field;
        bool Writable;
    };
    auto editable = [](bool CanEdit) {
        auto f = std::make_unique<TEditStringField>(25);
        f->SetCanEdit(CanEdit);
        return f;
    };
    auto plain = std::make_unique<TStringField>(25);
    // A plain string field has to be told its kind, while TEditStringField reports fkInternalCalc
    // by itself, as the check in the loop confirms for all three cases.
    plain->SetFieldKind(fkInternalCalc);
    Case cases[] = {{"CanEdit", editable(true), true},
                    {"CanEdit off", editable(false), false},
                    {"plain internal calculated", std::move(plain), false}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TClientDataSet client(nullptr);
        client.GetFieldDefs().Add(u"SEARCHKEY", ftString, 40);
        c.Field->SetFieldName(u"PageName");
        EXPECT_EQ(c.Field->GetFieldKind(), fkInternalCalc);
        // The data set takes the field over and c.Field is null from here on. Name and kind are
        // therefore handled before the move, and later access goes through the reference.
        TField& page = client.AddField(std::move(c.Field));
        // While this is off the handler writes nothing, so the first part of the test sees only
        // what was written through the field.
        bool calculating = false;
        client.OnCalcFields = [&](TDataSet* d) {
            if (calculating) d->FieldByName(u"PageName").SetAsString(u"calculated");
        };
        client.CreateDataSet();
        EXPECT_EQ(client.FieldCount(), 2);  // SEARCHKEY and PageName: no data field is made for the kept column
        for (const char16_t* key : {u"ArrDisabling", u"CashierDisabling"}) {
            client.Append();
            client.FieldByName(u"SEARCHKEY").SetAsString(key);
            client.Post();
        }
        EXPECT_TRUE(page.GetCalculated());

        EXPECT_THROW(page.SetAsString(u"Arrangement"), EDatabaseError);  // browsing: nothing is written
        // The texts are given against the order of insertion: the first row gets Zeta and the
        // second Arrangement. Sorting by PageName then has to swap the rows.
        for (const auto& [row, text] : {std::pair{1, u"Zeta"}, std::pair{2, u"Arrangement"}}) {
            client.SetRecNo(row);
            client.Edit();
            EXPECT_EQ(page.GetCanModify(), c.Writable);
            if (c.Writable) {
                page.SetAsString(text);
                // Writing another field of the same row, here with the text it already has, must
                // not wipe the value just given to PageName.
                client.FieldByName(u"SEARCHKEY").SetAsString(client.FieldByName(u"SEARCHKEY").GetAsString());
                EXPECT_EQ(page.GetAsString(), text);
            } else {
                try {
                    page.SetAsString(text);
                    ADD_FAILURE() << "written";
                } catch (const EDatabaseError& E) {
                    EXPECT_EQ(E.Message(), u"Field 'PageName' cannot be modified");
                }
            }
            client.Post();
        }
        client.SetIndexFieldNames(u"PageName");
        client.First();
        // With texts written, Arrangement sorts before Zeta and the second row comes first.
        // Otherwise both page names are empty and the rows stay in the order they were added.
        EXPECT_EQ(client.FieldByName(u"SEARCHKEY").GetAsString(), c.Writable ? u"CashierDisabling" : u"ArrDisabling");
        EXPECT_EQ(page.GetAsString(), c.Writable ? u"Arrangement" : u"");
        client.Last();
        EXPECT_EQ(page.GetAsString(), c.Writable ? u"Zeta" : u"");

        calculating = true;  // worked out for the row being edited and kept when it is posted
        client.Edit();
        client.Post();
        // Switched off before the cursor moves, so that the text read afterwards must come from
        // the stored row and not from a new calculation. The edited row stays last, since
        // calculated sorts after Arrangement and after an empty text.
        calculating = false;
        client.First();
        client.Last();
        EXPECT_EQ(page.GetAsString(), u"calculated");
    }
}

}  // namespace
