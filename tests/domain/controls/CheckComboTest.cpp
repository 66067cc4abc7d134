// The checked combo box: the value in check order, its display and quoting, the limit on its length,
// the drop-down's size and placement, closing and the click that closed it, focus colours and layout.
#include "domain/controls/CheckCombo.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Opens the parts to the tests.
class TTestCombo : public TCheckedComboBox {
public:
    using TCheckedComboBox::TCheckedComboBox;
    // These hand out the combo's own parts by reference, so a test acts on the real controls and
    // sees their state directly; ownership stays with the combo.
    TEdit& Edit() { return *FEdit; }
    TSpeedButton& Button() { return *FButton; }
    TForm& DropDown() { return *FDropForm; }
    TPopupMenu& Popup() { return *FPopup; }
};

// A combo box at (10, 20) on a form at (100, 50): its client area starts at (110, 70) on a 1024 x 768
// screen. Message boxes are recorded, OnChange and OnCloseUp counted.
class CheckComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetScreenSize(1024, 768);
        // Recording the text and answering idOK keeps a test from waiting on a dialog. The handler
        // found here is kept for TearDown.
        FPrevious = SetMessageBoxHandler([this](const String& Text, const String&, unsigned) {
            Messages.push_back(Text);
            return static_cast<int>(idOK);
        });
        Form.SetBounds(100, 50, 400, 300);
        Combo = new TTestCombo(&Form);
        Combo->SetParent(&Form);
        Combo->SetBounds(10, 20, 145, 21);
        // The sender must be the combo itself, not the list inside it on which the click took
        // place.
        Combo->OnChange = [this](TObject* Sender) {
            EXPECT_EQ(Sender, Combo);
            ++Changes;
        };
        Combo->OnCloseUp = [this](TObject* Sender) { CloseUps.push_back(Sender); };
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to be replaced before the fixture goes;
        // screen size and cursor position are shared between tests as well.
        SetMessageBoxHandler(FPrevious);
        SetScreenSize(0, 0);
        ResetMouseCursorPos();
    }

    void Fill(std::initializer_list<const char16_t*> Entries) {
        TStringList items;
        for (const char16_t* e : Entries) items.Add(e);
        // Setting the items also empties the value, so whoever calls Fill starts with nothing
        // checked.
        Combo->SetItems(items);
    }
    // The user clicks the check box of an entry in the open list.
    void UserClicks(int Index) { Combo->GetCheckListBox().ToggleClickCheck(Index); }
    String Shown() { return Combo->Edit().GetText(); }

    TForm Form;
    TTestCombo* Combo = nullptr;  // owned by Form
    int Changes = 0;
    std::vector<TObject*> CloseUps;
    std::vector<String> Messages;

private:
    TMessageBoxHandler FPrevious;
};

TEST_F(CheckComboTest, NewControlLooksLikeAnEmptyReadOnlyComboBox) {
    // With neither owner nor parent, the control shows what construction alone sets up.
    TTestCombo fresh(nullptr);
    EXPECT_EQ(fresh.GetWidth(), 145);
    EXPECT_EQ(fresh.GetHeight(), 21);
    EXPECT_EQ(fresh.GetBevelOuter(), bvLowered);
    EXPECT_EQ(fresh.GetCaption(), u"");
    EXPECT_TRUE(fresh.Edit().GetReadOnly());
    EXPECT_EQ(fresh.Edit().GetText(), u"<none>");
    EXPECT_EQ(fresh.Edit().GetColor(), clWhite);
    EXPECT_EQ(fresh.Edit().GetHeight(), 21);
    // The button starts one pixel beyond the edit's width and ends at 143 of 145, which leaves two
    // pixels at the right edge.
    EXPECT_EQ(fresh.Edit().GetWidth(), 145 - fresh.Button().GetWidth() - 3);
    EXPECT_EQ(fresh.Button().GetLeft(), 145 - fresh.Button().GetWidth() - 2);

    const TBitmap& glyph = fresh.Button().GetGlyph();
    EXPECT_EQ(glyph.GetWidth(), 13);
    EXPECT_EQ(glyph.GetHeight(), 13);
    EXPECT_EQ(glyph.GetPixelFormat(), pf4bit);
    // Row 12 is the bottom one of 13; a button glyph takes its transparent colour from the lower
    // left pixel.
    EXPECT_EQ(glyph.GetPixel(0, 12), clSilver);  // the transparent colour
    EXPECT_EQ(fresh.Button().GetNumGlyphs(), 1);
    EXPECT_EQ(fresh.Button().GetLayout(), blGlyphRight);

    EXPECT_FALSE(fresh.DropDown().GetVisible());
    EXPECT_EQ(fresh.DropDown().GetBorderStyle(), bsNone);
    EXPECT_EQ(fresh.DropDown().GetColor(), clWindow);
    EXPECT_EQ(fresh.GetCheckListBox().GetParent(), &fresh.DropDown());
    EXPECT_EQ(fresh.GetCheckListBox().GetAlign(), alClient);
    EXPECT_FALSE(fresh.GetCheckListBox().GetCtl3D());
    ASSERT_EQ(fresh.GetCheckListBox().GetPopupMenu(), &fresh.Popup());
    ASSERT_EQ(fresh.Popup().GetItems().GetCount(), 2);
    EXPECT_EQ(fresh.Popup().GetItems().GetItems(0)->GetCaption(), u"Select &all");
    EXPECT_EQ(fresh.Popup().GetItems().GetItems(1)->GetCaption(), u"&Deselect all");

    EXPECT_EQ(fresh.GetCapSelectAll(), u"Select &all");
    EXPECT_EQ(fresh.GetCapDeSelectAll(), u"&Deselect all");
    EXPECT_EQ(fresh.GetEmptyValue(), u"<none>");
    EXPECT_EQ(fresh.GetNotFocusColor(), clWhite);
    EXPECT_EQ(fresh.GetQuoteStyle(), qsNone);
    EXPECT_EQ(fresh.GetDropDownLines(), 6);
    EXPECT_EQ(fresh.GetColumns(), 0);
    EXPECT_FALSE(fresh.GetSorted() || fresh.GetSortDisplay() || fresh.GetDropLeft() || fresh.GetDontAllowUncheck());
    EXPECT_EQ(fresh.GetDropWidthOverride(), 0);
    // Setting the version has no effect, and the getter keeps its fixed text.
    fresh.SetVersion(u"2.0");
    EXPECT_EQ(fresh.GetVersion(), u"1.9");
    // The placeholder exists only in the edit; the value of an empty control is an empty string.
    EXPECT_EQ(fresh.GetText(), u"");
}

TEST_F(CheckComboTest, ValueKeepsCheckOrderAndIsShownAndQuotedAsAsked) {
    // Clicks are entry indexes in the order clicked, and a repeated index unchecks. Shown is the
    // edit's text, Text the value: sorting changes only the first, quotes only the second.
    struct Case {
        std::vector<int> Clicks;
        bool SortDisplay;
        TCHBQuoteStyle Quote;
        const char16_t* Shown;
        const char16_t* Text;
    };
    const Case cases[] = {
        {{0, 2, 1}, false, qsNone, u"A,C,B", u"A,C,B"},
        {{0, 2, 1}, true, qsNone, u"A,B,C", u"A,C,B"},
        {{0, 2, 1}, false, qsSingle, u"A,C,B", u"'A','C','B'"},
        {{0, 2, 1}, true, qsDouble, u"A,B,C", u"\"A\",\"C\",\"B\""},
        {{0, 2, 1, 2}, false, qsNone, u"A,B", u"A,B"},        // the middle one unchecked
        {{0, 2, 1, 0}, false, qsSingle, u"C,B", u"'C','B'"},  // the first one unchecked
        {{1, 1}, false, qsSingle, u"<none>", u""},            // empty stays unquoted
        {{2}, false, qsDouble, u"C", u"\"C\""},
    };
    for (const Case& c : cases) {
        // Refilling clears what the previous case had checked; without it the clicks would toggle
        // old marks.
        Fill({u"A", u"B", u"C"});
        // The count restarts before the two setters, so the exact comparison below also proves
        // that neither of them calls OnChange.
        Changes = 0;
        Combo->SetSortDisplay(c.SortDisplay);
        Combo->SetQuoteStyle(c.Quote);
        for (int i : c.Clicks) UserClicks(i);
        EXPECT_EQ(Shown(), c.Shown) << U8(c.Text);
        EXPECT_EQ(Combo->GetText(), c.Text);
        // Unchecking counts too: the clicks 0, 2, 1, 2 give four changes though only two entries
        // remain.
        EXPECT_EQ(Changes, static_cast<int>(c.Clicks.size())) << U8(c.Text);
    }
}

TEST_F(CheckComboTest, DontAllowUncheckKeepsTheEntryCheckedAndStillReportsTheClick) {
    Fill({u"A", u"B", u"C"});
    Combo->SetDontAllowUncheck(true);
    UserClicks(1);
    UserClicks(0);
    // The refused click leaves B in its place at the front of the value, but OnChange is still
    // called, which makes three.
    UserClicks(1);  // the user tries to uncheck B
    EXPECT_TRUE(Combo->IsChecked(1));
    EXPECT_EQ(Combo->GetText(), u"B,A");
    EXPECT_EQ(Changes, 3);
    // The option binds only clicks in the list, not calls to SetChecked.
    Combo->SetChecked(1, false);  // the program still can
    EXPECT_EQ(Combo->GetText(), u"A");
}

TEST_F(CheckComboTest, SetCheckedChangesOnlyThroughTheValue) {
    // Two entries share the text A, because the value holds texts and cannot tell them apart.
    Fill({u"A", u"B", u"A"});
    Combo->SetChecked(2, true);
    EXPECT_EQ(Combo->GetText(), u"A");
    EXPECT_EQ(Changes, 1);
    Combo->SetChecked(0, true);  // its text is in the value already: nothing changes
    EXPECT_FALSE(Combo->IsChecked(0));
    // None of the next four calls changes the value: two ask for the state that already holds and
    // two name no entry. The count therefore stays at 1.
    Combo->SetChecked(2, true);   // checked already
    Combo->SetChecked(1, false);  // unchecked already
    Combo->SetChecked(3, true);
    Combo->SetChecked(-1, true);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Combo->GetCheckedCount(), 1);
    EXPECT_TRUE(Combo->GetChecked(2));
    // For an index out of range GetChecked answers false, while IsChecked throws.
    EXPECT_FALSE(Combo->GetChecked(3));
    EXPECT_FALSE(Combo->GetChecked(-1));
    EXPECT_THROW(Combo->IsChecked(3), EListError);
    Combo->SetChecked(2, false);
    EXPECT_EQ(Shown(), u"<none>");
    EXPECT_EQ(Changes, 2);
}

TEST_F(CheckComboTest, ValueStopsShortOf65535Characters) {
    struct Case {
        int SecondLength;
        bool Fits;
    };
    // With the comma, 65000 + 1 + 533 is 65534 and fits; one character more makes 65535 and is
    // refused.
    const Case cases[] = {{533, true}, {534, false}};
    for (const Case& c : cases) {
        TStringList items;
        items.Add(String(65000, u'x'));
        items.Add(String(static_cast<size_t>(c.SecondLength), u'y'));
        Combo->SetItems(items);
        Messages.clear();
        Changes = 0;
        Combo->SetChecked(0, true);
        Combo->SetChecked(1, true);  // through the program
        EXPECT_EQ(Combo->IsChecked(1), c.Fits) << c.SecondLength;
        EXPECT_EQ(Length(Combo->GetText()), c.Fits ? 65001 + c.SecondLength : 65000);
        // The refused entry brings a message but no OnChange, so only the first entry's change is
        // counted.
        EXPECT_EQ(Changes, c.Fits ? 2 : 1);
        // ASSERT, because the next check reads the first message.
        ASSERT_EQ(Messages.size(), c.Fits ? 0u : 1u);
        if (!c.Fits) {
            EXPECT_EQ(Messages[0], u"There is no room for Selected");
        }

        // Where the entry fitted, this makes room for it again; where it did not, it is unchecked
        // already and nothing happens.
        Combo->SetChecked(1, false);
        Messages.clear();
        // The click goes through the list box, so a refusal must also leave the box there
        // unchecked, and it must bring the same message.
        UserClicks(1);  // through the list
        EXPECT_EQ(Combo->IsChecked(1), c.Fits) << c.SecondLength;
        EXPECT_EQ(Length(Combo->GetText()), c.Fits ? 65001 + c.SecondLength : 65000);
        EXPECT_EQ(Messages.size(), c.Fits ? 0u : 1u);
    }
}

TEST_F(CheckComboTest, SelectAllDeselectAllAndHeaderTextGoByListOrder) {
    Fill({u"A", u"B", u"C"});
    UserClicks(2);
    // C was clicked first, yet the value becomes A,B,C: selecting all rebuilds it in list order
    // instead of appending A and B.
    Combo->Popup().GetItems().GetItems(0)->Click();  // select all
    EXPECT_EQ(Combo->GetText(), u"A,B,C");
    EXPECT_EQ(Combo->GetCheckedCount(), 3);
    Combo->Popup().GetItems().GetItems(1)->Click();  // deselect all
    EXPECT_EQ(Combo->GetText(), u"");
    EXPECT_EQ(Shown(), u"<none>");
    EXPECT_EQ(Combo->GetCheckedCount(), 0);
    // Marks set straight on the inner list bypass the value; UpdateHeaderText then collects them,
    // again in list order.
    Combo->GetCheckListBox().SetChecked(2, true);
    Combo->GetCheckListBox().SetChecked(0, true);
    Combo->UpdateHeaderText();
    EXPECT_EQ(Shown(), u"A,C");
    // The total covers the whole test. Selecting or deselecting all does not report once per
    // entry, as that alone would give five.
    EXPECT_EQ(Changes, 4);
}

TEST_F(CheckComboTest, ChangingTheEntriesEmptiesTheValueAndRebuildsTheList) {
    // Only the marker's address matters: it shows that the object stays with its entry when the
    // list is rebuilt.
    TObject marker;
    TStringList items;
    items.AddObject(u"C", &marker);
    items.Add(u"A");
    Combo->SetItems(items);
    UserClicks(0);
    // The entry is added through the returned list and not through SetItems, and the combo must
    // notice that as well.
    Combo->GetItems().Add(u"B");
    EXPECT_EQ(Combo->GetText(), u"");
    EXPECT_EQ(Shown(), u"<none>");
    // The reference is kept through the sort and the clearing below, so those checks read the
    // list's current state.
    const TStrings& list = Combo->GetCheckListBox().GetItems();
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetObject(0), &marker);
    EXPECT_EQ(Combo->GetCheckedCount(), 0);

    Combo->SetSorted(true);
    EXPECT_EQ(list.GetCommaText(), u"A,B,C");
    // Sorting reorders the combo's own entries along with the list, so an index means the same
    // entry in both.
    EXPECT_EQ(Combo->GetItems().GetCommaText(), u"A,B,C");

    UserClicks(1);
    Combo->Clear();
    EXPECT_EQ(Combo->GetItems().GetCount(), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Combo->GetText(), u"");
    EXPECT_EQ(Shown(), u"<none>");

    // Nothing is checked at this point, so the new placeholder has to appear at once.
    Combo->SetEmptyValue(u"(all)");
    EXPECT_EQ(Shown(), u"(all)");
}

TEST_F(CheckComboTest, DropDownLinesFollowTheColumns) {
    struct Case {
        int Entries;
        int Columns;
        int SetLines;
        int Lines;
    };
    // With more than one column the lines are entries / columns + 1, by integer division, held
    // between 6 and 10, and the set value gives way. With 0 or 1 column the set value counts.
    const Case cases[] = {
        {3, 0, 12, 6},                                                // out of range: ignored
        {3, 0, 7, 7},   {3, 0, 5, 6}, {3, 0, 10, 10}, {25, 3, 6, 9},  // 25 / 3 + 1
        {50, 2, 6, 10},                                               // 26, held at 10
        {5, 2, 9, 6},                                                 // 3, held at 6
        {40, 1, 8, 8},                                                // one column: the set value
    };
    for (const Case& c : cases) {
        TStringList items;
        for (int i = 0; i < c.Entries; ++i) items.Add(u"E" + IntToStr(i));
        Combo->SetItems(items);
        // Going back to 6 first means that a value which is then ignored shows as 6 and not as the
        // previous case's lines.
        Combo->SetDropDownLines(6);
        Combo->SetDropDownLines(c.SetLines);
        Combo->SetColumns(c.Columns);
        EXPECT_EQ(Combo->GetCheckListBox().GetColumns(), c.Columns);
        Combo->Button().Click();
        EXPECT_EQ(Combo->GetDropDownLines(), c.Lines) << c.Entries << "/" << c.Columns;
        // The 2 is added once to the height, whatever the number of lines.
        EXPECT_EQ(Combo->DropDown().GetHeight(), Combo->GetCheckListBox().GetItemHeight() * c.Lines + 2);
        EXPECT_EQ(Combo->GetCheckListBox().GetHeight(), Combo->DropDown().GetHeight());  // the list fills it
        // The next case has to begin with a closed list, since its click is meant to open it.
        Combo->DropDown().Close();
    }
}

TEST_F(CheckComboTest, DropDownOpensBelowOrAboveTheControl) {
    const int height = Combo->GetCheckListBox().GetItemHeight() * 6 + 2;  // 80
    // The edit is 145 less the button less 3 wide, so the two together make 142 whatever the
    // button's width.
    const int editAndButton = Combo->Edit().GetWidth() + Combo->Button().GetWidth();
    struct Case {
        int ScreenHeight;
        bool DropLeft;
        int WidthOverride;
        TRect Bounds;
    };
    // Below means top 91, the control's 70 plus its height 21. Opened to the left, the list ends
    // at 110 + 142 + 2 = 254, so a width of 145 starts at 109 and one of 200 at 54.
    const Case cases[] = {
        {768, false, 0, {110, 91, 110 + 145, 91 + height}},
        {91 + height + 20, false, 0, {110, 91, 110 + 145, 91 + height}},  // bottom 20 above the screen's
        {91 + height + 19, false, 0, {110, 70 - height, 110 + 145, 70}},  // closer: above the control
        {768, false, 200, {110, 91, 110 + 200, 91 + height}},
        {768, true, 0, {110 + editAndButton - 145 + 2, 91, 110 + editAndButton + 2, 91 + height}},
        {768, true, 200, {110 + editAndButton - 200 + 2, 91, 110 + editAndButton + 2, 91 + height}},
    };
    for (const Case& c : cases) {
        // The screen size and both options are set before the click, because the list is placed
        // when it opens.
        SetScreenSize(1024, c.ScreenHeight);
        Combo->SetDropLeft(c.DropLeft);
        Combo->SetDropWidthOverride(c.WidthOverride);
        Combo->Button().Click();
        const TForm& d = Combo->DropDown();
        // The extra parentheses keep the macro from splitting the braces at their commas.
        EXPECT_EQ((TRect{d.GetLeft(), d.GetTop(), d.GetLeft() + d.GetWidth(), d.GetTop() + d.GetHeight()}), c.Bounds)
            << c.ScreenHeight << " " << c.DropLeft << " " << c.WidthOverride;
        Combo->DropDown().Close();
    }
}

TEST_F(CheckComboTest, ButtonOpensTheListAndTheClickThatClosedItDoesNotReopenIt) {
    Fill({u"A", u"B"});
    int clicks = 0;
    Combo->OnClick = [&](TObject*) { ++clicks; };
    // Font and caption are changed while the list is closed; the checks after the click show that
    // the open list has them.
    Combo->GetFont().SetSize(12);
    Combo->SetCapSelectAll(u"All");
    // The form must be showing, as the rest of the test depends on which form is active.
    Form.Show();

    Combo->Button().Click();
    TForm& drop = Combo->DropDown();
    EXPECT_TRUE(drop.GetVisible());
    EXPECT_TRUE(drop.GetActive());
    EXPECT_FALSE(Form.GetActive());
    EXPECT_TRUE(Form.GetCaptionActive());  // the owning form's caption stays active
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drop.GetFont().GetSize(), 12);
    EXPECT_EQ(Combo->Popup().GetItems().GetItems(0)->GetCaption(), u"All");

    // The user clicks the button again: the list loses the activation with the mouse over the
    // button (its client area starts at 110 + button left, 70 + button top on the screen), then the
    // click arrives.
    const TPoint button = Combo->Button().ClientToScreen(TPoint{0, 0});
    SetMouseCursorPos(TPoint{button.X + 5, button.Y + 5});
    // Activating the form takes the activation from the list, which closes itself. With the mouse
    // over the button it leaves a mark in the button's Tag.
    Form.Activate();
    EXPECT_FALSE(drop.GetVisible());
    ASSERT_EQ(CloseUps.size(), 1u);
    EXPECT_EQ(CloseUps[0], &drop);
    EXPECT_NE(Combo->Button().GetTag(), 0);
    // This click finds the mark, clears it and does nothing else: the list stays closed and
    // OnClick is not called, so clicks stays at 1.
    Combo->Button().Click();
    EXPECT_FALSE(drop.GetVisible());
    EXPECT_EQ(Combo->Button().GetTag(), 0);
    EXPECT_EQ(clicks, 1);
    Combo->Button().Click();  // a later click opens it again
    EXPECT_TRUE(drop.GetVisible());

    // Escape in the list closes it; the mouse elsewhere leaves no mark.
    ResetMouseCursorPos();
    uint16_t key = vkEscape;
    Combo->GetCheckListBox().KeyDown(key, TShiftState{});
    EXPECT_FALSE(drop.GetVisible());
    EXPECT_EQ(CloseUps.size(), 2u);
    EXPECT_EQ(Combo->Button().GetTag(), 0);
}

TEST_F(CheckComboTest, OnlyAMouseStrictlyInsideTheButtonMarksTheClose) {
    const int w = Combo->Button().GetWidth(), h = Combo->Button().GetHeight();
    struct Case {
        int X, Y;
        bool Marked;
    };
    // The limits themselves are outside: 0 and w, or 0 and h, leave no mark, while 1 and w - 1 do.
    const Case cases[] = {{1, 1, true},  {w - 1, h - 1, true}, {0, 5, false}, {5, 0, false},
                          {w, 5, false}, {5, h, false},        {-3, 5, false}};
    for (const Case& c : cases) {
        // A mark left by the previous case would use up the next click, and the list would not
        // open.
        Combo->Button().SetTag(0);
        Combo->Button().Click();
        // The mouse is placed between opening and deactivating, because its position counts at the
        // moment the list closes.
        SetMouseCursorPos(Combo->Button().ClientToScreen(TPoint{c.X, c.Y}));
        Combo->DropDown().Deactivate();
        EXPECT_FALSE(Combo->DropDown().GetVisible());
        EXPECT_EQ(Combo->Button().GetTag() != 0, c.Marked) << c.X << "," << c.Y;
    }
}

TEST_F(CheckComboTest, FocusColoursTheEditAndReportsWithTheControl) {
    std::vector<String> events;
    // A wrong sender shows up as a question mark in the recorded event, so one comparison at the
    // end checks both order and sender.
    Combo->OnEnter = [&](TObject* Sender) { events.push_back(Sender == Combo ? u"enter" : u"enter?"); };
    Combo->OnExit = [&](TObject* Sender) { events.push_back(Sender == Combo ? u"exit" : u"exit?"); };
    Combo->SetNotFocusColor(clYellow);
    EXPECT_EQ(Combo->Edit().GetColor(), clYellow);
    // A second control is needed for the focus to move to; Form owns it and frees it.
    auto* other = new TEdit(&Form);
    other->SetParent(&Form);
    Form.Show();
    Combo->Edit().SetFocus();
    // With the focus the edit turns white, and the colour set above returns only when the focus
    // leaves.
    EXPECT_EQ(Combo->Edit().GetColor(), clWhite);
    other->SetFocus();
    EXPECT_EQ(Combo->Edit().GetColor(), clYellow);
    EXPECT_EQ(events, (std::vector<String>{u"enter", u"exit"}));

    // Disabling the combo has to reach both inner controls, as each takes input of its own.
    Combo->SetEnabled(false);
    EXPECT_FALSE(Combo->Edit().GetEnabled());
    EXPECT_FALSE(Combo->Button().GetEnabled());
    Combo->SetEnabled(true);
    EXPECT_TRUE(Combo->Edit().GetEnabled() && Combo->Button().GetEnabled());
}

TEST_F(CheckComboTest, EditAndButtonFollowTheControlsSizeAndFont) {
    const int bw = Combo->Button().GetWidth();
    Combo->SetBounds(10, 20, 200, 30);
    EXPECT_EQ(Combo->Edit().GetWidth(), 200 - bw - 3);
    EXPECT_EQ(Combo->Edit().GetHeight(), 30);
    EXPECT_EQ(Combo->Button().GetLeft(), 200 - bw - 2);

    // The edit is given wrong bounds so that a new layout can be seen; without this the sizes
    // would be right already.
    Combo->Edit().SetBounds(0, 0, 10, 10);
    Combo->HandleNeeded();  // window creation lays the parts out again
    EXPECT_EQ(Combo->Edit().GetWidth(), 200 - bw - 3);
    EXPECT_EQ(Combo->Edit().GetHeight(), 30);

    Combo->Edit().SetBounds(0, 0, 10, 10);
    // Only an increase over this count is checked, not how many repaints a font change asks for.
    const int paints = Combo->GetPaintRequests();
    Combo->GetFont().SetName(u"Courier");
    EXPECT_EQ(Combo->Edit().GetWidth(), 200 - bw - 3);
    EXPECT_GT(Combo->GetPaintRequests(), paints);
}

}  // namespace
