// TCheckedComboBox: looks like a read-only combo box and drops down a list of check boxes, so that the
// user can pick several entries. Its value is the text of the checked entries joined by commas, in
// the order they were checked, optionally quoted for use in SQL or CSV. An entry whose text holds a
// comma is not supported.
#pragma once

#include "platform/rtl/StringList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

enum TCHBQuoteStyle { qsNone, qsSingle, qsDouble };

class TCheckedComboBox : public TCustomPanel {
    VELMORA_CLASS(TCheckedComboBox, TCustomPanel)
public:
    explicit TCheckedComboBox(TComponent* AOwner);
    ~TCheckedComboBox() override;

    // Empties the value, the entries and the list.
    void Clear();
    // Checks every entry; the value becomes all entries in list order.
    void SetCheckedAll(TObject* Sender);
    // Unchecks every entry and empties the value.
    void SetUnCheckedAll(TObject* Sender);
    // The list's check mark of an entry; an index outside the list raises EListError.
    bool IsChecked(int Index) const;
    // Rebuilds the value from the checked entries in list order.
    void UpdateHeaderText();
    // The value, quoted as QuoteStyle says: each part in quotes, the parts joined by commas.
    String GetText() const;

    // False for an index outside the list.
    bool GetChecked(int Index) const;
    // Checks or unchecks an entry through the value: only a change of the value sets the check box,
    // updates the display and calls OnChange. Nothing for an index outside the list.
    void SetChecked(int Index, bool Checked);
    int GetCheckedCount() const;

    TStrings& GetItems() { return *FItems; }
    const TStrings& GetItems() const { return *FItems; }
    void SetItems(const TStrings& Value) { FItems->Assign(&Value); }
    const String& GetCapSelectAll() const { return FCapSelectAll; }
    void SetCapSelectAll(const String& Value) { FCapSelectAll = Value; }
    const String& GetCapDeSelectAll() const { return FCapDeSelectAll; }
    void SetCapDeSelectAll(const String& Value) { FCapDeSelectAll = Value; }
    TColor GetNotFocusColor() const { return FNotFocusColor; }
    void SetNotFocusColor(TColor Value);
    bool GetSorted() const { return FItems->GetSorted(); }
    void SetSorted(bool Value) { FItems->SetSorted(Value); }
    TCHBQuoteStyle GetQuoteStyle() const { return FQuoteStyle; }
    void SetQuoteStyle(TCHBQuoteStyle Value) { FQuoteStyle = Value; }
    int GetColumns() const { return FColumns; }
    void SetColumns(int Value);
    int GetDropDownLines() const { return FDropDownLines; }
    // Only 6 to 10 lines are taken; other values are ignored.
    void SetDropDownLines(int Value);
    const String& GetEmptyValue() const { return FEmptyValue; }
    void SetEmptyValue(const String& Value);
    bool GetSortDisplay() const { return FSortDisplay; }
    // Takes effect at the next update of the display.
    void SetSortDisplay(bool Value) { FSortDisplay = Value; }
    bool GetDropLeft() const { return FDropLeft; }
    void SetDropLeft(bool Value) { FDropLeft = Value; }
    int GetDropWidthOverride() const { return FDropWidthOverride; }
    void SetDropWidthOverride(int Value) { FDropWidthOverride = Value; }
    bool GetDontAllowUncheck() const { return FDontAllowUncheck; }
    void SetDontAllowUncheck(bool Value) { FDontAllowUncheck = Value; }
    String GetVersion() const { return u"1.9"; }
    void SetVersion(const String&) {}
    TCheckListBox& GetCheckListBox() { return *FCheckListBox; }
    const TCheckListBox& GetCheckListBox() const { return *FCheckListBox; }

    TNotifyEvent OnChange;
    TNotifyEvent OnCloseUp;
    // OnEnter and OnExit (inherited) are called when the edit gains and loses the focus.

protected:
    void CreateWnd() override;
    void WMSize() override;
    void CMFontChanged() override;
    void CMEnabledChanged() override;

    // The parts the control is made of, owned through the component tree.
    TEdit* FEdit = nullptr;
    TSpeedButton* FButton = nullptr;
    TForm* FDropForm = nullptr;
    TCheckListBox* FCheckListBox = nullptr;
    TPopupMenu* FPopup = nullptr;

private:
    void ButtonClick();
    void DropDownDeactivate();
    void ListClickCheck();
    void ListKeyDown(uint16_t& Key);
    void ItemsChange();
    enum class TAdded { Added, AlreadyThere, NoRoom };
    // Adds an entry's text to the value unless it is one of its parts already or the value would
    // grow too long (the user is told).
    TAdded AddToValue(const String& Entry);
    // Takes an entry's text out of the value; false when it is not there.
    bool RemoveFromValue(const String& Entry);
    void UpdateDisplay();
    void ArrangeParts();
    void Changed();

    std::unique_ptr<TStringList> FItems;
    String FValue;
    String FEmptyValue;
    String FCapSelectAll;
    String FCapDeSelectAll;
    TColor FNotFocusColor = clWhite;
    TCHBQuoteStyle FQuoteStyle = qsNone;
    int FColumns = 0;
    int FDropDownLines = 6;
    bool FSortDisplay = false;
    bool FDropLeft = false;
    int FDropWidthOverride = 0;
    bool FDontAllowUncheck = false;
};
