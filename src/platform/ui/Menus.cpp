// Menu items and their tree.
#include "platform/ui/Menus.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>

// Keeps the parent pointer and the child list of menu items in step, and frees a whole subtree
// from its top: the destructor of a child calls Remove on its parent, which shortens FItems until
// the loop ends.
TMenuItem::~TMenuItem() {
    while (!FItems.empty()) delete FItems.back();  // each one leaves the list as it goes
    if (FParent != nullptr) FParent->Remove(this);
}

TMenuItem* TMenuItem::GetItems(int Index) const {
    if (Index < 0 || Index >= GetCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return FItems[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item) {
    if (Item == nullptr || Item == this || Item->FParent == this) return;
    // Leaving the old list first keeps two parents from both freeing the item.
    if (Item->FParent != nullptr) Item->FParent->Remove(Item);
    Item->FParent = this;
    FItems.push_back(Item);
}

void TMenuItem::Remove(TMenuItem* Item) {
    const auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it == FItems.end()) return;
    FItems.erase(it);
    Item->FParent = nullptr;
}

void TMenuItem::Click() {
    if (FEnabled && OnClick) OnClick(this);
}
