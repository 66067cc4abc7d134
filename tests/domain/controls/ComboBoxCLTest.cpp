// Combo-box helpers: selecting by index or object, freeing the entries' objects, and a checked combo
// box read and set as indexes or object numbers.
#include "domain/controls/ComboBoxCL.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Stores a number in the object pointer of an entry. Such a pointer may only be compared or turned
// back into its number, never followed or freed, so these entries must not go through
// ClearComboBox.
TObject* Number(intptr_t N) { return reinterpret_cast<TObject*>(N); }

// Counts its own destruction in a variable of the test, which it holds by reference; that variable
// has to outlive each instance.
class TCounted : public TComponent {
    VELMORA_CLASS(TCounted, TComponent)
public:
    TCounted(TComponent* AOwner, int& Frees) : TComponent(AOwner), FFrees(Frees) {}
    ~TCounted() override { ++FFrees; }

private:
    int& FFrees;
};

TEST(ComboBoxCLTest, SetItemIndexSelectsEntriesInRangeAndCallsOnChangeWhenAsked) {
    struct Case {
        int Index;
        bool CallOnChange;
        int Selected;
        int Changes;
    };
    // An index outside 0 to 2 clears the selection to -1 and does not call OnChange even when
    // asked to.
    const Case cases[] = {{1, true, 1, 1}, {2, false, 2, 0}, {0, true, 0, 1}, {-1, true, -1, 0}, {3, true, -1, 0}};
    for (const Case& c : cases) {
        TComboBox box(nullptr);
        box.GetItems().SetCommaText(u"a,b,c");
        int changes = 0;
        box.OnChange = [&](TObject* Sender) {
            EXPECT_EQ(Sender, &box);
            ++changes;
        };
        TComboBoxCL::SetItemIndex(&box, c.Index, c.CallOnChange);
        EXPECT_EQ(box.GetItemIndex(), c.Selected) << c.Index;
        EXPECT_EQ(changes, c.Changes) << c.Index;
    }
    TComboBox quiet(nullptr);
    quiet.GetItems().SetCommaText(u"a,b");
    TComboBoxCL::SetItemIndex(&quiet, 1, true);  // no OnChange set
    EXPECT_EQ(quiet.GetItemIndex(), 1);
    // A null box is accepted; the check is simply that the call returns.
    TComboBoxCL::SetItemIndex(static_cast<TComboBox*>(nullptr), 1, true);
}

TEST(ComboBoxCLTest, SelectingByObjectAndByObjectNumber) {
    TComboBox box(nullptr);
    box.GetItems().AddObject(u"none", nullptr);
    box.GetItems().AddObject(u"seven", Number(7));
    box.GetItems().AddObject(u"nine", Number(9));
    int changes = 0;
    box.OnChange = [&](TObject*) { ++changes; };

    TComboBoxCL::SetItemIndex(&box, Number(9), true);
    EXPECT_EQ(box.GetItemIndex(), 2);
    // The two ways of selecting differ when nothing matches: this one keeps the selection at 2,
    // while ChangeIndexOfObject falls back to entry 0.
    TComboBoxCL::SetItemIndex(&box, Number(8), true);  // not held: nothing
    EXPECT_EQ(box.GetItemIndex(), 2);
    EXPECT_EQ(changes, 1);

    TComboBoxCL::ChangeIndexOfObject(&box, 7);
    EXPECT_EQ(box.GetItemIndex(), 1);
    TComboBoxCL::ChangeIndexOfObject(&box, 42);  // none holds it: the first entry
    EXPECT_EQ(box.GetItemIndex(), 0);
    // Still 1 from the first selection, as ChangeIndexOfObject does not call OnChange.
    EXPECT_EQ(changes, 1);
}

TEST(ComboBoxCLTest, ClearComboBoxFreesEachObjectOnceAndEmptiesTheBox) {
    // Declared before the box, so that it still exists when the box is destroyed.
    int frees = 0;
    TComboBox box(nullptr);
    auto* owned = new TCounted(&box, frees);  // owned by the box, as the project entries are
    auto* loose = new TCounted(nullptr, frees);
    box.GetItems().AddObject(u"no project", nullptr);
    box.GetItems().AddObject(u"1", owned);
    box.GetItems().AddObject(u"2", loose);
    // Two entries share one object, which must be freed once: the expected count is 2 for three
    // entries with an object.
    box.GetItems().AddObject(u"2 again", loose);
    box.SetItemIndex(2);
    TComboBoxCL::ClearComboBox(&box);
    EXPECT_EQ(frees, 2);
    // A freed component leaves its owner, so the box does not free it a second time when it is
    // destroyed.
    EXPECT_EQ(box.GetComponentCount(), 0);
    EXPECT_EQ(box.GetItems().GetCount(), 0);
    EXPECT_EQ(box.GetItemIndex(), -1);
}

// A checked combo box that shows what its edit shows.
class TShownCombo : public TCheckedComboBox {
public:
    using TCheckedComboBox::TCheckedComboBox;
    String Shown() const { return FEdit->GetText(); }
};

// Twelve entries E0..E11 whose objects are the numbers 100..111.
class CheckedComboValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        TStringList items;
        // Object numbers lie 100 above the indexes, so a result shows which of the two was read.
        for (int i = 0; i < 12; ++i) items.AddObject(u"E" + IntToStr(i), Number(100 + i));
        Combo.SetItems(items);
    }
    TShownCombo Combo{nullptr};
};

TEST_F(CheckedComboValueTest, ReadsCheckedEntriesAsIndexesOrObjectNumbers) {
    // With nothing checked, indexes give "-1" but object numbers give an empty string.
    EXPECT_EQ(TComboBoxCL::GetCheckedComboValue(&Combo, false), u"-1");
    EXPECT_EQ(TComboBoxCL::GetCheckedComboValue(&Combo, true), u"");
    Combo.SetChecked(11, true);
    Combo.SetChecked(2, true);
    // Entry 11 was checked first, yet the result follows the list and not the order of checking.
    EXPECT_EQ(TComboBoxCL::GetCheckedComboValue(&Combo, false), u"2,11");
    EXPECT_EQ(TComboBoxCL::GetCheckedComboValue(&Combo, true), u"102,111");
}

TEST_F(CheckedComboValueTest, SetsEntriesInTheTextOrderOfTheParts) {
    struct Case {
        const char16_t* Value;
        bool ByObject;
        const char16_t* Text;
    };
    // The parts are sorted as text before they are checked, and each is added to what is checked
    // already. So "105,101" takes 101 first and gives E1 before E5, behind the E3 that was there.
    const Case cases[] = {
        {u"-1", false, u"E3"},  // changes nothing
        {u"", false, u"E3"},
        {u"10,2", false, u"E3,E10,E2"},  // "10" sorts before "2"
        {u"2,10", false, u"E3,E10,E2"},
        {u"3,12,-5,0", false, u"E3,E0"},  // 12 and -5 name no entry; 3 stays checked
        {u"105,101", true, u"E3,E1,E5"},
        {u"999,103", true, u"E3"},
    };
    for (const Case& c : cases) {
        // Each case starts from E3 alone, because the call under test does not uncheck anything.
        Combo.SetUnCheckedAll(nullptr);
        Combo.SetChecked(3, true);
        TComboBoxCL::SetCheckedComboByValue(&Combo, c.Value, c.ByObject);
        EXPECT_EQ(Combo.GetText(), c.Text) << U8(c.Value);
    }
}

TEST_F(CheckedComboValueTest, SortDisplayIsOffWhileSettingAndBackAfterEvenOnBadInput) {
    Combo.SetSortDisplay(true);
    TComboBoxCL::SetCheckedComboByValue(&Combo, u"10,2", false);
    EXPECT_TRUE(Combo.GetSortDisplay());
    EXPECT_EQ(Combo.Shown(), u"E10,E2");  // unsorted until the next update
    // The next change brings the sorted display back, while the value keeps the order of checking.
    Combo.SetChecked(0, true);
    EXPECT_EQ(Combo.Shown(), u"E0,E2,E10");
    EXPECT_EQ(Combo.GetText(), u"E10,E2,E0");

    Combo.SetSortDisplay(true);
    // Sorted as text, "5" comes before "x", so entry 5 is checked before the conversion throws.
    EXPECT_THROW(TComboBoxCL::SetCheckedComboByValue(&Combo, u"5,x", false), EConvertError);
    EXPECT_TRUE(Combo.GetSortDisplay());
    EXPECT_TRUE(Combo.GetChecked(5));  // parts before the bad one are taken
}

}  // namespace
