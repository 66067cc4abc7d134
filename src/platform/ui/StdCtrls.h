// Headless standard controls: the push button, and the list controls: the check-list box and the
// combo box, each with its entries (text and object) and selection; the check-list box also with a
// check mark per entry.
#pragma once

#include "platform/rtl/EnumSet.h"
#include "platform/ui/Controls.h"

#include <memory>

// How an owner-drawn entry is to be drawn.
enum TOwnerDrawStateItem : std::uint8_t {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit
};
using TOwnerDrawState = TEnumSet<TOwnerDrawStateItem, odComboBoxEdit>;

// The entries of a list control: text, object and check mark, kept where the control reads them.
// The control hears of every change so that it can keep its selection in range.
class TItemStrings : public TStrings {
    VELMORA_CLASS(TItemStrings, TStrings)
public:
    explicit TItemStrings(std::function<void()> Changed) : FChanged(std::move(Changed)) {}

    int GetCount() const override { return static_cast<int>(FItems.size()); }
    String Get(int Index) const override;
    void Put(int Index, const String& S) override;
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    void Insert(int Index, const String& S) override;
    void Delete(int Index) override;
    void Clear() override;

    bool GetChecked(int Index) const;
    void SetChecked(int Index, bool Value);

private:
    struct TItem {
        String Text;
        TObject* Object = nullptr;  // not owned
        bool Checked = false;
    };
    const TItem& At(int Index) const;
    TItem& At(int Index);
    void Changed() {
        if (FChanged) FChanged();
    }

    std::vector<TItem> FItems;
    std::function<void()> FChanged;
};

// The common part of the list controls: the entries and the one selected.
class TCustomListControl : public TWinControl {
    VELMORA_CLASS(TCustomListControl, TWinControl)
public:
    explicit TCustomListControl(TComponent* AOwner);

    TStrings& GetItems() { return *FItems; }
    const TStrings& GetItems() const { return *FItems; }
    void SetItems(const TStrings& Value) { FItems->Assign(&Value); }
    int GetItemIndex() const { return FItemIndex; }
    // Selects an entry as the program does (no change event); an index outside the entries selects
    // none (-1).
    void SetItemIndex(int Value);

protected:
    std::unique_ptr<TItemStrings> FItems;

private:
    int FItemIndex = -1;
};

// A list of entries with a check box each, in one or more columns.
class TCheckListBox : public TCustomListControl {
    VELMORA_CLASS(TCheckListBox, TCustomListControl)
public:
    explicit TCheckListBox(TComponent* AOwner);

    // The check mark of an entry; an index outside the entries raises EListError.
    bool GetChecked(int Index) const { return FItems->GetChecked(Index); }
    void SetChecked(int Index, bool Value);
    int GetColumns() const { return FColumns; }
    void SetColumns(int Value);
    // The height of one line, in pixels.
    int GetItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);

    // A click on the check box of an entry: the entry is selected, its mark turns over and
    // OnClickCheck is called. Nothing for an index outside the entries.
    void ToggleClickCheck(int Index);

    TNotifyEvent OnClickCheck;

protected:
    virtual void ClickCheck();

private:
    int FColumns = 0;
    int FItemHeight = 13;
};

// A drop-down list of entries of which one is selected.
class TComboBox : public TCustomListControl {
    VELMORA_CLASS(TComboBox, TCustomListControl)
public:
    explicit TComboBox(TComponent* AOwner);

    // The selected entry's text, empty when none is selected.
    String GetText() const;

    // The user picks an entry: it is selected and OnChange is called.
    void Select(int Index);
    // What owner-drawn entries are drawn on.
    TCanvas& GetCanvas() { return FCanvas; }

    TNotifyEvent OnChange;

private:
    TCanvas FCanvas;
};

// A push button: a click calls OnClick.
class TButton : public TWinControl {
    VELMORA_CLASS(TButton, TWinControl)
public:
    explicit TButton(TComponent* AOwner);

    // A click on the button.
    void Click() override;
};
