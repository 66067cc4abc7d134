// The checked combo box: its parts, the value kept as text, the drop-down and its placement.
#include "domain/controls/CheckCombo.h"

#include "platform/rtl/ResourceStrings.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <vector>

namespace {

// The value may hold at most this many characters less one.
constexpr int ValueLimit = 65535;
// The drop-down keeps this far from the screen's bottom, or opens above the control.
constexpr int ScreenBottomMargin = 20;
constexpr int ButtonWidth = 17;
constexpr int ButtonHeight = 17;
// In the default height of 21 this leaves 2 pixels above and 2 below the 17-pixel button.
constexpr int ButtonTop = 2;

// The drop-down button's glyph "BTNCHECKPOPUP": a check mark over an arrow pointing down, 16 colours.
// '.' is the background (the bottom-left pixel, so the button draws it transparent).
constexpr char GlyphPicture[] = "............."
                                "..........g.."
                                ".........gg.."
                                "..g.....gg..."
                                "..gg...gg...."
                                "...gg.gg....."
                                "....ggg......"
                                ".....g......."
                                "............."
                                "...#######..."
                                "....#####...."
                                ".....###....."
                                "......#......";
constexpr int GlyphSize = 13;
// 13 rows of 13 characters plus the closing null make 170, so a picture with a character too few
// or too many stops the build.
static_assert(sizeof GlyphPicture == GlyphSize * GlyphSize + 1);

// The order matters, because DecodeGlyph writes positions in this table: 0 is black, 2 is green
// and 8 is silver.
constexpr TColor GlyphPalette[16] = {clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                                     clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};

struct TGlyphPixels {
    uint8_t Index[GlyphSize * GlyphSize];
};

// Runs at compile time and turns each character into a palette index: '#' becomes 0, 'g' becomes 2
// and the rest, the background, becomes 8.
constexpr TGlyphPixels DecodeGlyph() {
    TGlyphPixels p{};
    for (int i = 0; i < GlyphSize * GlyphSize; ++i)
        p.Index[i] = GlyphPicture[i] == '#' ? 0 : GlyphPicture[i] == 'g' ? 2 : 8;
    return p;
}

constexpr TGlyphPixels GlyphPixels = DecodeGlyph();

const TBitmapResource BTNCHECKPOPUP{u"BTNCHECKPOPUP", GlyphSize, GlyphSize, GlyphPalette, 16, GlyphPixels.Index};

// The comma-separated parts of a value; an empty value has none.
std::vector<String> SplitValue(const String& Value) {
    std::vector<String> parts;
    // Without this test the loop would return one empty part for an empty value.
    if (Value.empty()) return parts;
    size_t start = 0;
    for (;;) {
        // Each pass takes the text up to the next comma, the last one the rest. "A,B" gives A with
        // start moving to 2, then B; an empty piece between two commas is kept as a part.
        const size_t comma = Value.find(u',', start);
        parts.push_back(Value.substr(start, comma == String::npos ? String::npos : comma - start));
        if (comma == String::npos) break;
        start = comma + 1;
    }
    return parts;
}

void AppendPart(String& Value, const String& Part) {
    if (!Value.empty()) Value += u',';
    Value += Part;
}

// Compares whole parts, so "Room 1" is not found in a value that holds only "Room 12", as a plain
// text search would have it.
bool HasPart(const std::vector<String>& Parts, const String& Entry) {
    return std::find(Parts.begin(), Parts.end(), Entry) != Parts.end();
}

// Puts a quote at both ends and around each comma, so A,B with a single quote becomes 'A','B'.
String Quoted(const String& Value, Char Quote) {
    String r(1, Quote);
    for (Char c : Value) {
        if (c == u',') {
            r += Quote;
            r += u',';
            r += Quote;
        } else {
            r += c;
        }
    }
    r += Quote;
    return r;
}

}  // namespace

// Builds the parts first and connects the entries last, because the handlers work on the edit, the
// button and the list.
TCheckedComboBox::TCheckedComboBox(TComponent* AOwner)
    : TCustomPanel(AOwner), FItems(std::make_unique<TStringList>()),
      FEmptyValue(LoadResString(u"CheckCombo.EmptyValue", u"<none>")),
      FCapSelectAll(LoadResString(u"CheckCombo.CapSelectAll", u"Select &all")),
      FCapDeSelectAll(LoadResString(u"CheckCombo.CapDeSelectAll", u"&Deselect all")) {
    SetBevelOuter(bvLowered);
    SetCaption(u"");

    FEdit = new TEdit(this);
    FEdit->SetParent(this);
    FEdit->SetReadOnly(true);
    FEdit->SetColor(FNotFocusColor);
    FEdit->SetText(FEmptyValue);
    // The focus goes to the inner edit, so its events are passed on with the control itself as
    // sender.
    FEdit->OnEnter = [this](TObject*) {
        FEdit->SetColor(clWhite);
        if (OnEnter) OnEnter(this);
    };
    FEdit->OnExit = [this](TObject*) {
        FEdit->SetColor(FNotFocusColor);
        if (OnExit) OnExit(this);
    };

    FButton = new TSpeedButton(this);
    FButton->SetParent(this);
    FButton->GetGlyph().LoadFromResource(BTNCHECKPOPUP);
    FButton->SetNumGlyphs(1);
    FButton->SetLayout(blGlyphRight);
    FButton->SetBounds(0, ButtonTop, ButtonWidth, ButtonHeight);
    FButton->OnClick = [this](TObject*) { ButtonClick(); };

    FDropForm = new TForm(this);
    FDropForm->SetBorderStyle(bsNone);
    FDropForm->SetColor(clWindow);
    FDropForm->OnDeactivate = [this](TObject*) { DropDownDeactivate(); };

    FCheckListBox = new TCheckListBox(FDropForm);
    FCheckListBox->SetParent(FDropForm);
    FCheckListBox->SetAlign(alClient);
    FCheckListBox->SetCtl3D(false);
    FCheckListBox->OnClickCheck = [this](TObject*) { ListClickCheck(); };
    FCheckListBox->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) { ListKeyDown(Key); };

    // ButtonClick reaches these items by position, so Select all must stay item 0 and Deselect all
    // item 1.
    FPopup = new TPopupMenu(this);
    auto* selectAll = new TMenuItem(nullptr);
    selectAll->SetCaption(FCapSelectAll);
    selectAll->OnClick = [this](TObject* Sender) { SetCheckedAll(Sender); };
    FPopup->GetItems().Add(selectAll);
    auto* deselectAll = new TMenuItem(nullptr);
    deselectAll->SetCaption(FCapDeSelectAll);
    deselectAll->OnClick = [this](TObject* Sender) { SetUnCheckedAll(Sender); };
    FPopup->GetItems().Add(deselectAll);
    FCheckListBox->SetPopupMenu(FPopup);

    // Set only now, since ItemsChange uses both the edit and the list box.
    FItems->OnChange = [this](TObject*) { ItemsChange(); };
    SetBounds(GetLeft(), GetTop(), 145, 21);
}

TCheckedComboBox::~TCheckedComboBox() {
    // The parts go with the component tree after this body; none of them may call back.
    FItems->OnChange = nullptr;
    // The members of this class are destroyed before the base class, so a handler called while the
    // base releases its parts would work on dead members.
    FEdit->OnEnter = nullptr;
    FEdit->OnExit = nullptr;
    FButton->OnClick = nullptr;
    FDropForm->OnDeactivate = nullptr;
    FCheckListBox->OnClickCheck = nullptr;
    FCheckListBox->OnKeyDown = nullptr;
}

// --- the value ---

TCheckedComboBox::TAdded TCheckedComboBox::AddToValue(const String& Entry) {
    // Parts are told apart by text alone, so two entries with the same text share one part.
    if (HasPart(SplitValue(FValue), Entry)) return TAdded::AlreadyThere;
    // The 1 is for the comma and is counted for the first entry too. With 65530 characters in the
    // value, an entry of 3 fits (65534) and one of 4 is refused (65535).
    if (Length(FValue) + Length(Entry) + 1 >= ValueLimit) {
        ShowMessage(LoadResString(u"CheckCombo.NoRoom", u"There is no room for Selected"));
        return TAdded::NoRoom;
    }
    AppendPart(FValue, Entry);
    return TAdded::Added;
}

// Splits the value, drops the first matching part and joins the rest in their old order: A,B,C
// without B becomes A,C.
bool TCheckedComboBox::RemoveFromValue(const String& Entry) {
    std::vector<String> parts = SplitValue(FValue);
    const auto it = std::find(parts.begin(), parts.end(), Entry);
    if (it == parts.end()) return false;
    parts.erase(it);
    FValue.clear();
    for (const String& p : parts) AppendPart(FValue, p);
    return true;
}

void TCheckedComboBox::UpdateDisplay() {
    if (FValue.empty()) {
        FEdit->SetText(FEmptyValue);
    } else if (FSortDisplay) {
        // Walks the entries and shows those in the value, so the text follows the list order while
        // FValue keeps the order of checking. With entries A, B, C and the value C,A the edit
        // shows A,C.
        const std::vector<String> parts = SplitValue(FValue);
        String shown;
        for (int i = 0, n = FItems->GetCount(); i < n; ++i)
            if (HasPart(parts, FItems->Get(i))) AppendPart(shown, FItems->Get(i));
        FEdit->SetText(shown);
    } else {
        FEdit->SetText(FValue);
    }
}

void TCheckedComboBox::Changed() {
    if (OnChange) OnChange(this);
}

String TCheckedComboBox::GetText() const {
    // An empty value stays empty in every quote style, so a caller can test for it and does not
    // get a bare pair of quotes.
    if (FValue.empty()) return FValue;
    switch (FQuoteStyle) {
    case qsSingle: return Quoted(FValue, u'\'');
    case qsDouble: return Quoted(FValue, u'"');
    case qsNone: break;
    }
    return FValue;
}

// --- check marks ---

bool TCheckedComboBox::IsChecked(int Index) const { return FCheckListBox->GetChecked(Index); }

bool TCheckedComboBox::GetChecked(int Index) const {
    if (Index < 0 || Index >= FCheckListBox->GetItems().GetCount()) return false;
    return FCheckListBox->GetChecked(Index);
}

// The value is changed first and the check box follows only if that worked, so an entry refused
// for lack of room stays unchecked.
void TCheckedComboBox::SetChecked(int Index, bool Checked) {
    if (Index < 0 || Index >= FCheckListBox->GetItems().GetCount()) return;
    const String entry = FCheckListBox->GetItems().Get(Index);
    bool changed = false;
    if (Checked && !FCheckListBox->GetChecked(Index)) changed = AddToValue(entry) == TAdded::Added;
    else if (!Checked && FCheckListBox->GetChecked(Index)) changed = RemoveFromValue(entry);
    if (!changed) return;
    FCheckListBox->SetChecked(Index, Checked);
    UpdateDisplay();
    Changed();
}

// Counts the check marks in the list, not the parts of the value.
int TCheckedComboBox::GetCheckedCount() const {
    int count = 0;
    for (int i = 0, n = FCheckListBox->GetItems().GetCount(); i < n; ++i)
        if (FCheckListBox->GetChecked(i)) ++count;
    return count;
}

// Starts from an empty value, so the order in which the user checked entries is replaced by list
// order. OnChange is called once after the loop, not for each entry.
void TCheckedComboBox::SetCheckedAll(TObject*) {
    FValue.clear();
    TStrings& entries = FCheckListBox->GetItems();
    for (int i = 0, n = entries.GetCount(); i < n; ++i) {
        FCheckListBox->SetChecked(i, true);
        AppendPart(FValue, entries.Get(i));
    }
    UpdateDisplay();
    FEdit->Repaint();
    Changed();
}

void TCheckedComboBox::SetUnCheckedAll(TObject*) {
    for (int i = 0, n = FCheckListBox->GetItems().GetCount(); i < n; ++i) FCheckListBox->SetChecked(i, false);
    FValue.clear();
    UpdateDisplay();
    Changed();
}

// Brings the value back in line after check marks were set directly on the list box, which does
// not touch FValue.
void TCheckedComboBox::UpdateHeaderText() {
    FValue.clear();
    TStrings& entries = FCheckListBox->GetItems();
    for (int i = 0, n = entries.GetCount(); i < n; ++i)
        if (FCheckListBox->GetChecked(i)) AppendPart(FValue, entries.Get(i));
    UpdateDisplay();
    FEdit->Repaint();
    Changed();
}

void TCheckedComboBox::ListClickCheck() {
    const int index = FCheckListBox->GetItemIndex();
    if (index < 0) return;
    const String entry = FCheckListBox->GetItems().Get(index);
    // The list has already switched the mark when this runs, so an unchecked entry is one the user
    // has just cleared. The mark is put back, and the value needs no change because it still holds
    // the entry.
    if (FDontAllowUncheck && !FCheckListBox->GetChecked(index)) {
        FCheckListBox->SetChecked(index, true);
    } else if (FCheckListBox->GetChecked(index)) {
        // An entry that does not fit into the value does not stay checked either.
        if (AddToValue(entry) == TAdded::NoRoom) FCheckListBox->SetChecked(index, false);
    } else {
        RemoveFromValue(entry);
    }
    UpdateDisplay();
    Changed();
}

// --- entries and properties ---

void TCheckedComboBox::ItemsChange() {
    // A change to the entries drops the whole selection: the list is filled anew without marks and
    // the value is emptied. OnChange is not called for this.
    FCheckListBox->GetItems().Clear();
    FValue.clear();
    UpdateDisplay();
    FCheckListBox->SetItems(*FItems);
}

void TCheckedComboBox::Clear() {
    FValue.clear();
    // A change of FItems also runs ItemsChange, which puts the empty text into the edit.
    FItems->Clear();
    FCheckListBox->GetItems().Clear();
}

void TCheckedComboBox::SetNotFocusColor(TColor Value) {
    FNotFocusColor = Value;
    FEdit->SetColor(Value);
}

void TCheckedComboBox::SetColumns(int Value) {
    // Kept here as well because ButtonClick works out the number of lines from it.
    FColumns = Value;
    FCheckListBox->SetColumns(Value);
}

void TCheckedComboBox::SetDropDownLines(int Value) {
    // The same range as in ButtonClick, which replaces this number at each opening when there is
    // more than one column.
    if (Value >= 6 && Value <= 10) FDropDownLines = Value;
}

void TCheckedComboBox::SetEmptyValue(const String& Value) {
    FEmptyValue = Value;
    // Needed because the edit may be showing the old empty text at this moment.
    UpdateDisplay();
    if (!Focused() && !FEdit->Focused() && GetVisible()) Repaint();
}

// --- the drop-down ---

void TCheckedComboBox::ButtonClick() {
    // The click that closed the list (the list lost the activation to it) does not open it again.
    if (FButton->GetTag() != 0) {
        FButton->SetTag(0);
        return;
    }
    // Runs before the size is worked out, so entries changed by a click handler are still taken
    // into account.
    Click();
    // One line more than the whole division gives room for a remainder, kept within 6 to 10. 25
    // entries in 3 columns give 9 lines, 4 entries in 2 columns give 3 and so 6.
    if (FColumns > 1) FDropDownLines = std::clamp(FItems->GetCount() / FColumns + 1, 6, 10);

    FDropForm->SetFont(GetFont());
    // An override of 0 or less means the list is as wide as the control.
    const int width = FDropWidthOverride > 0 ? FDropWidthOverride : GetWidth();
    const int height = FCheckListBox->GetItemHeight() * FDropDownLines + 2;
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    // FDropLeft lines up the right edges and lets a wide list grow to the left. For a control of
    // 145 the edit is 125 and the button 17, so a list of 200 starts 56 pixels left of the
    // control.
    const int left = FDropLeft ? origin.X + FEdit->GetWidth() + FButton->GetWidth() - width + 2 : origin.X;
    int top = origin.Y + GetHeight();
    // On a screen 768 high the limit is 748. A list of 80 under a control at 659 with height 21
    // would end at 760, so it opens above, at 579.
    if (top + height > ScreenHeight() - ScreenBottomMargin) top = origin.Y - height;
    FDropForm->SetBounds(left, top, width, height);
    // The caption setters only store the text, so the menu items get it here, before the list can
    // be used.
    FPopup->GetItems().GetItems(0)->SetCaption(FCapSelectAll);
    FPopup->GetItems().GetItems(1)->SetCaption(FCapDeSelectAll);

    FDropForm->Show();
    // The form the control stands on lost the activation to the list; its caption stays active.
    if (TCustomForm* form = GetParentForm(this)) form->SetCaptionActive(true);
}

void TCheckedComboBox::DropDownDeactivate() {
    // A click on the button takes the activation from the list before the button's own click
    // arrives. The mouse position is the way to tell that click from one elsewhere, and the tag
    // carries the answer to ButtonClick.
    const TPoint mouse = FButton->ScreenToClient(MouseCursorPos());
    if (mouse.X > 0 && mouse.Y > 0 && mouse.X < FButton->GetWidth() && mouse.Y < FButton->GetHeight())
        FButton->SetTag(1);
    FDropForm->Close();
    // The sender is the drop-down form, not the control as in OnChange.
    if (OnCloseUp) OnCloseUp(FDropForm);
}

void TCheckedComboBox::ListKeyDown(uint16_t& Key) {
    // Escape only closes the list. It undoes nothing, since each click has already changed the
    // value.
    if (Key == vkEscape) FDropForm->Close();
}

// --- window messages ---

void TCheckedComboBox::ArrangeParts() {
    // A size change can arrive before both parts have been made.
    if (FEdit == nullptr || FButton == nullptr) return;
    // At a width of 145 the edit gets 125 and the button starts at 126, which leaves one pixel
    // between them and 2 at the right edge.
    FEdit->SetBounds(FEdit->GetLeft(), FEdit->GetTop(), GetWidth() - FButton->GetWidth() - 3, GetHeight());
    FButton->SetLeft(GetWidth() - FButton->GetWidth() - 2);
}

void TCheckedComboBox::CreateWnd() {
    // The inherited call comes first, so the parts are placed once the window exists.
    TCustomPanel::CreateWnd();
    ArrangeParts();
}

void TCheckedComboBox::WMSize() {
    TCustomPanel::WMSize();
    ArrangeParts();
}

void TCheckedComboBox::CMFontChanged() {
    TCustomPanel::CMFontChanged();
    ArrangeParts();
    Repaint();
}

void TCheckedComboBox::CMEnabledChanged() {
    TCustomPanel::CMEnabledChanged();
    // The edit and the button are controls of their own, so the state of the panel is handed on to
    // them.
    FEdit->SetEnabled(GetEnabled());
    FButton->SetEnabled(GetEnabled());
}
