// Combo-box helpers.
#include "domain/controls/ComboBoxCL.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Entries are addressed here by position or by the pointer stored with them, which is turned into
// a number so that it can be written as text. The SetItemIndex overload for objects only finds the
// position and leaves range check and OnChange to the index overload. GetCheckedComboValue and
// SetCheckedComboByValue share one text form, so a value read from a box can be set again with the
// same flag, for object numbers only while the same objects are in the box. Nothing is kept
// between calls.
intptr_t ObjectNumber(const TObject* AObject) { return reinterpret_cast<intptr_t>(AObject); }

// The first match wins when several entries hold one object. A null object counts as number 0.
int IndexOfObjectNumber(const TStrings& Items, intptr_t Number) {
    for (int i = 0, n = Items.GetCount(); i < n; ++i)
        if (ObjectNumber(Items.GetObject(i)) == Number) return i;
    return -1;
}

}  // namespace

void TComboBoxCL::SetItemIndex(TComboBox* AComboBox, int AItemIndex, bool ACallOnChange) {
    if (AComboBox == nullptr || AItemIndex < 0 || AItemIndex >= AComboBox->GetItems().GetCount()) return;
    AComboBox->SetItemIndex(AItemIndex);
    if (ACallOnChange && AComboBox->OnChange) AComboBox->OnChange(AComboBox);
}

void TComboBoxCL::SetItemIndex(TComboBox* AComboBox, TObject* AObject, bool ACallOnChange) {
    if (AComboBox == nullptr) return;
    // IndexOfObject gives -1 for an unknown object, which the range check of the other overload
    // turns away.
    SetItemIndex(AComboBox, AComboBox->GetItems().IndexOfObject(AObject), ACallOnChange);
}

void TComboBoxCL::ChangeIndexOfObject(TComboBox* AComboBox, int NewValue) {
    if (AComboBox == nullptr) return;
    const int index = IndexOfObjectNumber(AComboBox->GetItems(), NewValue);
    AComboBox->SetItemIndex(index >= 0 ? index : 0);
}

void TComboBoxCL::ClearComboBox(TComboBox* aCombobox) {
    if (aCombobox == nullptr) return;
    TStrings& items = aCombobox->GetItems();
    // The entries let go of their objects before any is freed, so an object held by two entries
    // (or one whose destruction touches the box) is freed once.
    std::vector<TObject*> objects;
    for (int i = 0, n = items.GetCount(); i < n; ++i) {
        TObject* object = items.GetObject(i);
        items.PutObject(i, nullptr);
        // Entries holding A, B, A and null leave A and B in the list.
        if (object != nullptr && std::find(objects.begin(), objects.end(), object) == objects.end())
            objects.push_back(object);
    }
    for (TObject* object : objects) delete object;
    items.Clear();
}

String TComboBoxCL::GetCheckedComboValue(TCheckedComboBox* AComboBox, bool StoreObjectPointer) {
    String result;
    if (AComboBox != nullptr) {
        const TStrings& items = AComboBox->GetItems();
        for (int i = 0, n = items.GetCount(); i < n; ++i) {
            if (!AComboBox->GetChecked(i)) continue;
            if (!result.empty()) result += u',';
            // With entries 0 and 2 checked, the index form gives "0,2".
            result += IntToStr(StoreObjectPointer ? ObjectNumber(items.GetObject(i)) : i);
        }
    }
    if (result.empty() && !StoreObjectPointer) result = u"-1";
    return result;
}

void TComboBoxCL::SetCheckedComboByValue(TCheckedComboBox* AComboBox, const String& AValue,
                                         bool LocateByObjectPointer) {
    if (AComboBox == nullptr || AValue == u"-1") return;
    TStringList parts;
    parts.SetDelimiter(u',');
    parts.SetStrictDelimiter(true);
    parts.SetDelimitedText(AValue);
    parts.Sort();
    const bool sortDisplay = AComboBox->GetSortDisplay();
    AComboBox->SetSortDisplay(false);
    try {
        for (int i = 0, n = parts.GetCount(); i < n; ++i) {
            const int64_t number = StrToInt64(parts.Get(i));
            // The range is tested on the 64-bit number before the cast, so 4294967296 is skipped
            // and does not wrap round to entry 0.
            const int index = LocateByObjectPointer
                                  ? IndexOfObjectNumber(AComboBox->GetItems(), static_cast<intptr_t>(number))
                              : number >= 0 && number < AComboBox->GetItems().GetCount() ? static_cast<int>(number)
                                                                                         : -1;
            if (index >= 0 && !AComboBox->GetChecked(index)) AComboBox->SetChecked(index, true);
        }
    } catch (...) {
        // Entries checked before the failing part stay checked; only the sort setting is put back.
        AComboBox->SetSortDisplay(sortDisplay);
        throw;
    }
    AComboBox->SetSortDisplay(sortDisplay);
}
