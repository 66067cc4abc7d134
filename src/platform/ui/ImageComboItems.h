// The item list of an image combo box: each item shows a description and carries a value and a tag.
// Headless: a list that a form's control shows, and that code fills and reads without one.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"

#include <vector>

struct TImageComboBoxItem {
    String Description;
    Variant Value;
    int Tag = 0;
};

class TImageComboBoxItems {
public:
    void Clear() { FItems.clear(); }
    TImageComboBoxItem& Add() { return FItems.emplace_back(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError outside 0..Count-1.
    const TImageComboBoxItem& Items(int Index) const { return FItems[CheckIndex(Index)]; }
    TImageComboBoxItem& Items(int Index) { return FItems[CheckIndex(Index)]; }

private:
    size_t CheckIndex(int Index) const {
        if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
        return static_cast<size_t>(Index);
    }
    std::vector<TImageComboBoxItem> FItems;
};
