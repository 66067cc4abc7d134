// TComboBoxCL: positions an ordinary combo box by index or by the object stored with an entry, frees
// those objects, and reads or sets a checked combo box as a list of indexes or object numbers. An
// object number is the object pointer's value read as a signed integer of the pointer's size.
#pragma once

#include "domain/controls/CheckCombo.h"
#include "foundation/BaseCL.h"
#include "platform/ui/StdCtrls.h"

class TComboBoxCL : public TBaseCL {
    VELMORA_CLASS(TComboBoxCL, TBaseCL)
public:
    // Selects an entry; with ACallOnChange the box's OnChange is called with the box. Nothing for a
    // missing box or an index outside its entries.
    static void SetItemIndex(TComboBox* AComboBox, int AItemIndex, bool ACallOnChange);
    // The same for the entry that holds AObject; nothing when no entry holds it.
    static void SetItemIndex(TComboBox* AComboBox, TObject* AObject, bool ACallOnChange);
    // Selects the entry whose object is the number NewValue, or the first entry when none holds it.
    static void ChangeIndexOfObject(TComboBox* AComboBox, int NewValue);
    // Frees the objects of the entries (each one once), then clears the entries.
    static void ClearComboBox(TComboBox* aCombobox);
    // The checked entries joined by ",": their object numbers with StoreObjectPointer (empty when
    // none is checked), else their indexes ("-1" when none is checked).
    static String GetCheckedComboValue(TCheckedComboBox* AComboBox, bool StoreObjectPointer);
    // Checks the entries named by AValue (indexes, or object numbers with LocateByObjectPointer),
    // taking the parts sorted as text; parts that name no entry are skipped and checked entries stay
    // checked. "-1" changes nothing; a part that is not a number raises EConvertError.
    static void SetCheckedComboByValue(TCheckedComboBox* AComboBox, const String& AValue, bool LocateByObjectPointer);
};
