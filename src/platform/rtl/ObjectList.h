// A list of objects that, when it owns them, frees each one on its removal and all of them on its own
// destruction. A list that does not own its objects only forgets them: they live on with their owner.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/String.h"

#include <memory>
#include <vector>

[[noreturn]] void RaiseListIndexError(int Index);

template <class T> class TObjectList : public TObject {
public:
    explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    ~TObjectList() override { Clear(); }

    bool GetOwnsObjects() const { return FOwnsObjects; }
    int Count() const { return static_cast<int>(FItems.size()); }

    // The object at a list position; raises EListError outside 0..Count-1.
    T* Items(int Index) const {
        CheckIndex(Index);
        return FItems[static_cast<size_t>(Index)].get();
    }
    T* First() const { return Items(0); }
    T* Last() const { return Items(Count() - 1); }

    // Appends Item and answers its position.
    int Add(std::unique_ptr<T> Item) {
        FItems.push_back(std::move(Item));
        return Count() - 1;
    }
    // Removes the object at Index: freed when the list owns it.
    void Delete(int Index) {
        CheckIndex(Index);
        auto it = FItems.begin() + Index;
        if (!FOwnsObjects) (void)it->release();
        FItems.erase(it);
    }
    void Clear() {
        if (!FOwnsObjects)
            for (auto& p : FItems) (void)p.release();
        FItems.clear();
    }
    int IndexOf(const T* Item) const {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == Item) return static_cast<int>(i);
        return -1;
    }

private:
    void CheckIndex(int Index) const {
        if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
    }

    bool FOwnsObjects;
    std::vector<std::unique_ptr<T>> FItems;
};
