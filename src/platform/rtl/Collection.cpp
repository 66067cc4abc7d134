// Collections and their items.
#include "platform/rtl/Collection.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <memory>

// Keeps an item and its collection linked from both sides: InsertItem and RemoveItem change the
// list and the item's link together, and joining, leaving and freeing all go through them.
// Deleting an item therefore also takes it off the list, and the loops that delete the last item
// rely on that to end. Changes lead to Update, which is held back while FUpdateCount is above
// zero; the EndUpdate that brings it to zero then makes one call for the whole collection.
TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
    if (FCollection != nullptr) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
    if (FCollection == Value) return;
    if (FCollection != nullptr) FCollection->RemoveItem(this);
    if (Value != nullptr) Value->InsertItem(this);
}

int TCollectionItem::GetIndex() const {
    if (FCollection == nullptr) return -1;
    const auto& items = FCollection->FItems;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

// Value is the position after the move. An item without a collection is left alone even when Value
// is out of range.
void TCollectionItem::SetIndex(int Value) {
    const int cur = GetIndex();
    if (cur < 0 || cur == Value) return;
    auto& items = FCollection->FItems;
    if (Value < 0 || Value >= static_cast<int>(items.size()))
        throw EListError(u"List index out of bounds (" + IntToStr(Value) + u")");
    // Moving A from 0 to 2 in A B C D gives B C D here and B C A D after the insertion.
    items.erase(items.begin() + cur);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

void TCollectionItem::Changed(bool AllItems) {
    if (FCollection != nullptr && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {
    // An item class without a factory is allowed for collections whose items are made by their callers
    // (Add then raises).
    if (FItemClass == nullptr || !FItemClass->InheritsFrom(TCollectionItem::StaticClass()))
        throw EInvalidOperation(u"TCollection: the item class must be a collection item class");
}

TCollection::~TCollection() {
    FUpdateCount = 1;  // no Update calls into a collection that is going away
    while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::GetItems(int Index) const {
    if (Index < 0 || Index >= GetCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItems(int Index, const TCollectionItem* Value) { GetItems(Index)->Assign(Value); }

TCollectionItem* TCollection::Add() {
    std::unique_ptr<TObject> made(FItemClass->Create());
    auto* item = dynamic_cast<TCollectionItem*>(made.get());
    if (item == nullptr) throw EInvalidOperation(u"TCollection.Add: the item class made no collection item");
    // Once SetCollection has run the list owns the item, so the smart pointer must let go or the
    // item would be freed twice.
    made.release();
    item->SetCollection(this);
    return item;
}

// Add has already appended the item: with three items before, Insert(1) moves it from 3 to 1,
// while a negative index or one from 3 up leaves it last without an error.
TCollectionItem* TCollection::Insert(int Index) {
    TCollectionItem* item = Add();
    if (Index >= 0 && Index < GetCount() - 1) {
        FItems.pop_back();
        FItems.insert(FItems.begin() + Index, item);
    }
    return item;
}

void TCollection::Delete(int Index) { delete GetItems(Index); }

void TCollection::Clear() {
    if (FItems.empty()) return;
    BeginUpdate();
    while (!FItems.empty()) delete FItems.back();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == ID) return item;
    return nullptr;
}

void TCollection::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TCollection*>(Source);
    if (src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Clear would free the very items about to be copied.
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        for (const TCollectionItem* item : src->FItems) Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item) {
    FItems.push_back(Item);
    Item->FCollection = this;
    // The counter is not set back, even by Clear, so an item that leaves and joins again gets a
    // new number.
    Item->FID = FNextID++;
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
    Item->FCollection = nullptr;
    Changed();
}
