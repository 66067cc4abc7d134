// Collections: a list that owns items of one item class, made through the class reference.
// Every item knows its collection, its position (Index) and a number (ID) that stays with it.
#pragma once

#include "platform/rtl/Persistent.h"
#include "platform/rtl/String.h"

#include <vector>

class TCollection;

class TCollectionItem : public TPersistent {
    VELMORA_CLASS_CREATABLE(TCollectionItem, TPersistent)
public:
    TCollectionItem() = default;
    // Joins Collection (when given), which then owns the item.
    explicit TCollectionItem(TCollection* Collection);
    // Leaves its collection.
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* GetCollection() const { return FCollection; }
    // Moves the item to another collection (or out of any, when null).
    void SetCollection(TCollection* Value);
    int GetIndex() const;
    // Moves the item to another position within its collection.
    virtual void SetIndex(int Value);
    int GetID() const { return FID; }
    virtual String GetDisplayName() const { return ClassName(); }

protected:
    // Tells the collection that the item changed (AllItems: that every item may have).
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TPersistent {
    VELMORA_CLASS(TCollection, TPersistent)
public:
    // ItemClass must be TCollectionItem or a subclass that is made by reference.
    explicit TCollection(TClass ItemClass);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    TClass GetItemClass() const { return FItemClass; }
    int GetCount() const { return static_cast<int>(FItems.size()); }
    int Count() const { return GetCount(); }
    // Raises EListError "List index out of bounds (n)" outside 0..Count-1.
    TCollectionItem* GetItems(int Index) const;
    // Copies Value into the item at Index.
    void SetItems(int Index, const TCollectionItem* Value);
    TCollectionItem* Add();
    TCollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    TCollectionItem* FindItemID(int ID) const;
    void Assign(const TPersistent* Source) override;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

protected:
    // Called after a change (Item null: the whole collection) when no update is running.
    virtual void Update(TCollectionItem* Item) { (void)Item; }
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);

    TClass FItemClass;
    std::vector<TCollectionItem*> FItems;  // owned
    int FNextID = 0;
    int FUpdateCount = 0;
};
