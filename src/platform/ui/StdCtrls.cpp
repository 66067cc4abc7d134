// The push button, and the entries of the list controls, the check-list box and the combo box.
#include "platform/ui/StdCtrls.h"

namespace {

[[noreturn]] void IndexError(int Index) { throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")"); }

}  // namespace

// --- TItemStrings ---

const TItemStrings::TItem& TItemStrings::At(int Index) const {
    if (Index < 0 || Index >= GetCount()) IndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

TItemStrings::TItem& TItemStrings::At(int Index) {
    if (Index < 0 || Index >= GetCount()) IndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

String TItemStrings::Get(int Index) const { return At(Index).Text; }

// Changed runs after the entry is stored, so the callback sees the new list.
void TItemStrings::Put(int Index, const String& S) {
    At(Index).Text = S;
    Changed();
}

TObject* TItemStrings::GetObject(int Index) const { return At(Index).Object; }

void TItemStrings::PutObject(int Index, TObject* AObject) { At(Index).Object = AObject; }

void TItemStrings::Insert(int Index, const String& S) {
    // Index may equal the count here, which appends; At would refuse that position.
    if (Index < 0 || Index > GetCount()) IndexError(Index);
    FItems.insert(FItems.begin() + Index, TItem{S, nullptr, false});
    Changed();
}

void TItemStrings::Delete(int Index) {
    // Called for its range check alone: a bad index raises before erase gets an invalid iterator.
    At(Index);
    FItems.erase(FItems.begin() + Index);
    Changed();
}

void TItemStrings::Clear() {
    // Clearing an empty list sends no change notice.
    if (FItems.empty()) return;
    FItems.clear();
    Changed();
}

bool TItemStrings::GetChecked(int Index) const { return At(Index).Checked; }

// No change notice goes out from here; TCheckListBox::SetChecked repaints the control itself.
void TItemStrings::SetChecked(int Index, bool Value) { At(Index).Checked = Value; }

// --- TCustomListControl ---

TCustomListControl::TCustomListControl(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TItemStrings>([this] {
          // With three entries and index 2 selected, a deletion leaves a count of 2, so the
          // selection becomes -1. The callback captures this and runs on later changes, not while
          // the list is being constructed.
          if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
          Invalidate();
      })) {
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomListControl::SetItemIndex(int Value) {
    FItemIndex = Value >= 0 && Value < FItems->GetCount() ? Value : -1;
    Invalidate();
}

// --- TCheckListBox ---

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListControl(AOwner) { SetBounds(0, 0, 121, 97); }

void TCheckListBox::SetChecked(int Index, bool Value) {
    FItems->SetChecked(Index, Value);
    Invalidate();
}

void TCheckListBox::SetColumns(int Value) {
    FColumns = Value < 0 ? 0 : Value;
    Invalidate();
}

void TCheckListBox::SetItemHeight(int Value) {
    // Zero or a negative height is ignored and the old one stays.
    if (Value > 0) FItemHeight = Value;
}

void TCheckListBox::ToggleClickCheck(int Index) {
    // This check comes first because SetChecked would raise for the same index.
    if (Index < 0 || Index >= FItems->GetCount()) return;
    SetItemIndex(Index);
    SetChecked(Index, !GetChecked(Index));
    // Selection and mark are already updated when the event runs, so its handler reads the new
    // state.
    ClickCheck();
}

void TCheckListBox::ClickCheck() {
    if (OnClickCheck) OnClickCheck(this);
}

// --- TComboBox ---

TComboBox::TComboBox(TComponent* AOwner) : TCustomListControl(AOwner) { SetBounds(0, 0, 145, 21); }

// The check for -1 keeps Get from raising when nothing is selected.
String TComboBox::GetText() const { return GetItemIndex() >= 0 ? FItems->Get(GetItemIndex()) : String(); }

void TComboBox::Select(int Index) {
    SetItemIndex(Index);
    // OnChange runs even when the same entry is picked again, or when an index out of range has
    // cleared the selection.
    if (OnChange) OnChange(this);
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::Click() { TWinControl::Click(); }
