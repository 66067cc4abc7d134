// The headless controls: parents that let go of their controls, alignment, screen co-ordinates, the
// focus, form activation, menus, list entries with check marks, linked bitmaps and the screen.
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The form owns the panel and the list and frees them; the edit has no owner, so the unique_ptr
// frees it, before the form since it is declared later.
TEST(ControlsTest, ParentsPlaceAndAlignTheirControlsButOwnersFreeThem) {
    TForm form;
    form.SetBounds(100, 50, 300, 200);
    auto* panel = new TCustomPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 20, 120, 60);
    auto edit = std::make_unique<TEdit>(nullptr);  // on the panel, owned elsewhere
    edit->SetParent(panel);
    edit->SetBounds(3, 4, 50, 21);
    // The offsets of the whole parent chain add up: 100 + 10 + 3 + 1 = 114 across and 50 + 20 + 4
    // + 2 = 76 down.
    EXPECT_EQ(edit->ClientToScreen(TPoint{1, 2}), (TPoint{114, 76}));
    EXPECT_EQ(edit->ScreenToClient(TPoint{114, 76}), (TPoint{1, 2}));

    auto* list = new TCheckListBox(&form);
    list->SetParent(&form);
    list->SetAlign(alClient);
    EXPECT_EQ(list->GetWidth(), 300);
    // Nothing is called on the list here: the form itself must lay out its aligned controls again
    // when its size changes.
    form.SetBounds(0, 0, 250, 90);
    EXPECT_EQ(list->GetWidth(), 250);
    EXPECT_EQ(list->GetHeight(), 90);

    EXPECT_EQ(GetParentForm(edit.get()), &form);
    // The panel and the list; the edit counts as the panel's control, not the form's.
    EXPECT_EQ(form.GetControlCount(), 2);
    EXPECT_THROW(panel->SetParent(panel), EInvalidOperation);
    delete panel;  // its controls stay with their owner, without a parent
    EXPECT_EQ(edit->GetParent(), nullptr);
    EXPECT_EQ(form.GetControlCount(), 1);
    EXPECT_EQ(GetParentForm(edit.get()), nullptr);
}

TEST(ControlsTest, FocusMovesWithEnterAndExitAndOnlyToControlsThatCanTakeIt) {
    std::vector<String> log;
    TForm form;
    // The form must be visible first, as SetFocus throws under a hidden parent.
    form.Show();
    auto* a = new TEdit(&form);
    auto* b = new TEdit(&form);
    a->SetParent(&form);
    b->SetParent(&form);
    a->OnEnter = [&](TObject*) { log.push_back(u"a+"); };
    a->OnExit = [&](TObject*) { log.push_back(u"a-"); };
    b->OnEnter = [&](TObject*) { log.push_back(u"b+"); };
    a->SetFocus();
    // The control already has the focus, so this call must add no second "a+" to the log.
    a->SetFocus();
    b->SetFocus();
    EXPECT_EQ(log, (std::vector<String>{u"a+", u"a-", u"b+"}));
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(TWinControl::FocusedControl(), b);

    a->SetEnabled(false);
    EXPECT_THROW(a->SetFocus(), EInvalidOperation);
    // Enabled again, so that the next throw can come only from the hidden form.
    a->SetEnabled(true);
    form.Hide();
    EXPECT_THROW(a->SetFocus(), EInvalidOperation);  // a hidden parent
    // The focus must not go on naming a freed control.
    delete b;
    EXPECT_EQ(TWinControl::FocusedControl(), nullptr);
}

TEST(ControlsTest, ShowingAFormTakesTheActivationFromTheActiveOne) {
    // Declared before the forms, so that it outlives the handlers that write to it.
    std::vector<String> log;
    TForm main, drop;
    main.OnDeactivate = [&](TObject*) { log.push_back(u"main-"); };
    drop.OnActivate = [&](TObject*) { log.push_back(u"drop+"); };
    drop.OnDeactivate = [&](TObject*) { log.push_back(u"drop-"); };
    EXPECT_FALSE(main.GetVisible());
    main.Show();
    EXPECT_TRUE(main.GetActive() && main.GetCaptionActive());
    drop.Show();
    EXPECT_EQ(TCustomForm::ActiveForm(), &drop);
    EXPECT_FALSE(main.GetActive() || main.GetCaptionActive());
    // The caption can be drawn active while another form holds the activation.
    main.SetCaptionActive(true);
    EXPECT_TRUE(main.GetCaptionActive());
    // Closing logs "drop-" and hands the activation to no other form, so main must be activated by
    // a call of its own below.
    drop.Close();
    EXPECT_FALSE(drop.GetVisible());
    EXPECT_EQ(TCustomForm::ActiveForm(), nullptr);
    drop.Show();
    // Logs the last "drop-"; main has no OnActivate handler, so its own activation leaves no
    // entry.
    main.Activate();
    EXPECT_EQ(log, (std::vector<String>{u"main-", u"drop+", u"drop-", u"drop+", u"drop-"}));
    {
        TForm other;
        other.Show();
    }  // a freed active form leaves none active
    EXPECT_EQ(TCustomForm::ActiveForm(), nullptr);
}

TEST(ControlsTest, MenuItemsBelongToTheirParentItemAndLeaveItWhenFreed) {
    int clicks = 0;
    TComponent owner(nullptr);
    auto menu = std::make_unique<TPopupMenu>(&owner);
    // Held twice, by the component and by the menu, so freeing it must take it out of both or it
    // would be freed again.
    auto* first = new TMenuItem(&owner);  // owned by the component as well
    auto* second = new TMenuItem(nullptr);
    menu->GetItems().Add(first);
    menu->GetItems().Add(second);
    second->OnClick = [&](TObject* Sender) {
        EXPECT_EQ(Sender, second);
        ++clicks;
    };
    second->Click();
    second->SetEnabled(false);
    // A disabled item ignores the click, so the count stays at 1.
    second->Click();
    EXPECT_EQ(clicks, 1);
    delete first;  // by its owner's hand
    ASSERT_EQ(menu->GetItems().GetCount(), 1);
    EXPECT_EQ(menu->GetItems().GetItems(0), second);

    TEdit edit(nullptr);
    edit.SetPopupMenu(menu.get());
    // The edit only refers to the menu, and that reference must be cleared when the menu goes.
    menu.reset();  // frees the second item with it
    EXPECT_EQ(edit.GetPopupMenu(), nullptr);
}

TEST(ControlsTest, ListEntriesKeepCheckMarksAndTheSelectionInRange) {
    TCheckListBox list(nullptr);
    list.GetItems().SetCommaText(u"a,b,c");
    int clicks = 0;
    list.OnClickCheck = [&](TObject*) { ++clicks; };
    list.ToggleClickCheck(1);
    EXPECT_TRUE(list.GetChecked(1));
    EXPECT_EQ(list.GetItemIndex(), 1);
    list.ToggleClickCheck(1);
    // There are entries 0 to 2 only: toggling 5 does nothing and fires no event, so clicks stays
    // at 2, whereas GetChecked(3) throws.
    list.ToggleClickCheck(5);
    EXPECT_FALSE(list.GetChecked(1));
    EXPECT_EQ(clicks, 2);
    EXPECT_THROW(list.GetChecked(3), EListError);
    list.SetChecked(2, true);
    // With "a" gone, the marked "c" moves from index 2 to 1.
    list.GetItems().Delete(0);
    EXPECT_TRUE(list.GetChecked(1));  // the mark goes with its entry
    list.GetItems().Delete(1);
    EXPECT_EQ(list.GetItemIndex(), -1);

    TComboBox box(nullptr);
    box.GetItems().SetCommaText(u"x,y");
    int changes = 0;
    box.OnChange = [&](TObject*) { ++changes; };
    box.SetItemIndex(1);
    EXPECT_EQ(box.GetText(), u"y");
    // Past the last entry, index 1, so the selection is cleared instead of an exception being
    // thrown.
    box.SetItemIndex(2);
    EXPECT_EQ(box.GetItemIndex(), -1);
    // Select raises OnChange as a user's choice would; the two SetItemIndex calls before it did
    // not, hence a count of 1.
    box.Select(0);
    EXPECT_EQ(changes, 1);
    box.GetItems().Clear();
    EXPECT_EQ(box.GetItemIndex(), -1);
    EXPECT_EQ(box.GetText(), u"");
}

TEST(ControlsTest, BitmapTakesSizeDepthAndPixelsFromALinkedPicture) {
    constexpr TColor palette[2] = {clBlack, clWhite};
    // Rows follow one another, so the pixel at x, y is entry y * 3 + x: (1, 1) is entry 4, which
    // holds 0, black.
    constexpr uint8_t pixels[6] = {0, 1, 1, 1, 0, 7};  // 7 is outside the palette
    const TBitmapResource res{u"TINY", 3, 2, palette, 2, pixels};
    TBitmap bmp;
    bmp.LoadFromResource(res);
    EXPECT_EQ(bmp.GetWidth(), 3);
    EXPECT_EQ(bmp.GetHeight(), 2);
    EXPECT_EQ(bmp.GetPixelFormat(), pf1bit);
    EXPECT_EQ(bmp.GetPixel(1, 0), clWhite);
    EXPECT_EQ(bmp.GetPixel(1, 1), clBlack);
    EXPECT_EQ(bmp.GetPixel(2, 1), clNone);
    // Each co-ordinate is checked by itself: 0 * 3 + 3 would otherwise land on the first pixel of
    // the next row, which is white.
    EXPECT_EQ(bmp.GetPixel(3, 0), clNone);
    // A new size drops the old picture; this pixel was black before.
    bmp.SetSize(4, 4);
    EXPECT_EQ(bmp.GetPixel(0, 0), clNone);
}

TEST(ControlsTest, ScreenAndMouseAnswerWhatTestsSet) {
    SetScreenSize(800, 600);
    EXPECT_EQ(ScreenWidth(), 800);
    EXPECT_EQ(ScreenHeight(), 600);
    // Zero is not taken as a size: the screen then answers a positive height again.
    SetScreenSize(0, 0);
    EXPECT_GT(ScreenHeight(), 0);
    SetMouseCursorPos(TPoint{5, 6});
    EXPECT_EQ(MouseCursorPos(), (TPoint{5, 6}));
    // The set position outlasts the test unless it is reset, and later tests would see it.
    ResetMouseCursorPos();
}

}  // namespace
