// The object pool: named, reusable objects (session states, shared query components) kept in one
// collection per collection class, so that code asks for an object by name and parameters and gets a
// free one back instead of building a new one. Each item carries its meta, which the collection
// matches against the meta of a request.
//
// Ownership of a request's meta: Get frees it when it finds an item or refuses; when it returns
// nothing the caller keeps it and hands it to the new item, which owns it from then on (or frees it
// when it refuses to join).
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TPoolMeta : public TObject {
    VELMORA_CLASS(TPoolMeta, TObject)
public:
    explicit TPoolMeta(const String& AInstanceName);
    ~TPoolMeta() override;
    TPoolMeta(const TPoolMeta&) = delete;
    TPoolMeta& operator=(const TPoolMeta&) = delete;

    // Called on a request's meta with an item's meta.
    virtual bool CanCoexist(const TPoolMeta* Other) const;
    // Called on a pooled item's meta with a request's meta; raises the reserved-item refusal.
    virtual bool Matches(const TPoolMeta* Request) const = 0;
    virtual bool IsExclusive() const { return false; }
    virtual bool IsValid() const = 0;
    virtual void SetStateChanged(TDateTime ADateTime) { FStateChanged = ADateTime; }
    virtual void SetInUse(bool AInUse, const String& AInstanceName);

    bool GetInUse() const { return FInUse; }
    TDateTime GetStateChanged() const { return FStateChanged; }
    const String& GetInstanceNameOld() const { return FInstanceNameOld; }
    const String& GetInstanceName() const { return FInstanceName; }
    TStringList* GetParams() const { return FParams.get(); }

    bool IsSharedSingleton() const;

protected:
    // The rule both kinds end with.
    bool BaseMatches(const TPoolMeta* Request) const;

private:
    bool FInUse = false;
    TDateTime FStateChanged = 0;
    String FInstanceNameOld;
    String FInstanceName;
    std::unique_ptr<TStringList> FParams;
};

// A named single item, shared by every user at once or reserved for one.
class TPoolMetaSingleton : public TPoolMeta {
    VELMORA_CLASS(TPoolMetaSingleton, TPoolMeta)
public:
    TPoolMetaSingleton(const String& AInstanceName, bool AShared);
    bool Matches(const TPoolMeta* Request) const override;
    bool IsExclusive() const override { return !FShared; }
    bool IsValid() const override { return !GetInstanceName().empty(); }
    bool GetShared() const { return FShared; }

private:
    bool FShared = false;
};

// A member of a range of interchangeable items.
class TPoolMetaRange : public TPoolMeta {
    VELMORA_CLASS(TPoolMetaRange, TPoolMeta)
public:
    TPoolMetaRange(const String& AInstanceName, int32_t AMaxCount, bool ARecyclable, int32_t AMinPeriod,
                   int32_t ACleanupPeriod);
    bool Matches(const TPoolMeta* Request) const override;
    bool IsExclusive() const override { return true; }
    bool IsValid() const override { return true; }
    // Raises OnRangeMinPeriodKeepEvent when recyclable.
    void SetStateChanged(TDateTime ADateTime) override;

    int32_t GetMaxCount() const { return FMaxCount; }
    bool GetRecyclable() const { return FRecyclable; }
    int32_t GetMinPeriodKeep() const { return FMinPeriodKeep; }
    int32_t GetMaxPeriodExpire() const { return FMaxPeriodExpire; }

    TNotifyEvent OnRangeMaxCountEvent;
    TNotifyEvent OnRangeMaxPeriodExpireEvent;
    TNotifyEvent OnRangeMinPeriodKeepEvent;

private:
    int32_t FMaxCount;
    bool FRecyclable;
    int32_t FMinPeriodKeep;
    int32_t FMaxPeriodExpire;
};

// The module-wide events that the factory gives every new range whose event of that kind is unset.
void SetDefaultRangeMaxCountEvent(TNotifyEvent AEvent);
void SetDefaultRangeMaxPeriodExpireEvent(TNotifyEvent AEvent);
void SetDefaultRangeMinPeriodKeepEvent(TNotifyEvent AEvent);

// The builder of metas; every collection owns one.
class TPoolMetaFactory : public TComponent {
    VELMORA_CLASS(TPoolMetaFactory, TComponent)
public:
    TPoolMetaFactory() : TComponent(nullptr) {}
    static std::unique_ptr<TPoolMetaRange> Range(const String& ARangeName, int32_t AMaxCount, bool ARecyclable,
                                                 int32_t AMinPeriodKeep, int32_t AMaxPeriodExpire);
    static std::unique_ptr<TPoolMetaSingleton> Singleton(const String& AInstanceName, bool AShared);
};

class TPoolableCollection;

class TPoolableItem : public TCollectionItem {
    VELMORA_CLASS(TPoolableItem, TCollectionItem)
public:
    // Joins Collection owning APoolMeta when the collection's BeforeCreateCheck allows it; otherwise
    // frees APoolMeta and raises ERangeError (the item never joins). A subclass passes its own class
    // reference, which the refusal names.
    TPoolableItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta,
                  TClass AItemClass = StaticClass());
    ~TPoolableItem() override;
    TPoolMeta* GetPoolMeta() const { return FPoolMeta.get(); }

private:
    std::unique_ptr<TPoolMeta> FPoolMeta;
};

class TPoolableCollection : public TCollection {
    VELMORA_CLASS(TPoolableCollection, TCollection)
public:
    explicit TPoolableCollection(TClass ItemClass);
    ~TPoolableCollection() override;

    virtual void Recycle() {}
    // The last item whose meta matches the request, scanning from the end; -1 when none.
    virtual int IndexOf(const TPoolMeta* APoolMeta);
    virtual bool BeforeCreateCheck(const TPoolMeta* APoolMeta);
    // Subclasses that store requests directly; the base raises EAbstractError.
    virtual TPoolableItem* Put(std::unique_ptr<TPoolMeta> APoolMeta);
    // Marks the item free.
    virtual void Return(TPoolableItem* AItem);
    // The free (or shared) item that serves the request, taken into use, or nothing. APoolMeta is freed
    // when an item is found or the request is refused; it stays with the caller when nothing is found.
    virtual TPoolableItem* Get(TClass APoolableItemClass, std::unique_ptr<TPoolMeta>& APoolMeta);
    // Frees the items; a collection whose items need a failing step (disconnecting) overrides it.
    virtual void FreeItems() { Clear(); }
    static TClass GetItemClass() { return TPoolableItem::StaticClass(); }

    void DoRecycle() { Recycle(); }
    TPoolMetaFactory* GetMeta() const { return FMeta.get(); }
    bool GetRecyclable() const { return FRecyclable; }
    void SetRecyclable(bool AValue) { FRecyclable = AValue; }
    int GetCapacity() const { return FCapacity; }
    TPoolableItem* Item(int I) const { return static_cast<TPoolableItem*>(GetItems(I)); }

protected:
    void SetCapacity(int ACapacity) { FCapacity = ACapacity; }

private:
    TPoolableItem* DoGet(TClass APoolableItemClass, std::unique_ptr<TPoolMeta>& APoolMeta);

    std::unique_ptr<TPoolMetaFactory> FMeta;
    bool FRecyclable = false;
    int FCapacity = 0;
};

using TPoolableItemClass = TClass;
using TPoolableCollectionClass = TClass;

// The one program-wide pool.
class TPool : public TComponent {
    VELMORA_CLASS(TPool, TComponent)
public:
    // The owner is ignored. Raises Exception when a pool exists already.
    explicit TPool(TComponent* AOwner);
    ~TPool() override;

    // The collection of class AClass (made through AClass's factory on first request).
    TPoolableCollection* GetCollection(TClass AClass);
    // Hands AItem back to the collection that holds it; an item of no collection is ignored.
    virtual void Return(TPoolableItem* AItem);
    // Frees the collections from the last to the first; a failure gets the prefix "TPool.Destroy1: "
    // and is raised again, the remaining collections staying in the list.
    void FreeCollections();

    int GetCount() const { return static_cast<int>(FList.size()); }
    TPoolableCollection* GetList(int I) const { return FList[static_cast<size_t>(I)].get(); }

private:
    std::vector<std::unique_ptr<TPoolableCollection>> FList;
};

// The pool, made on first call; nothing after the module's shut-down.
TPool* GetPool();

// A thread that runs its collection's DoRecycle every 300 seconds through the given synchroniser
// (which runs a call on the main thread). Nothing in the library starts one.
class TRecyclableThread : public TObject {
    VELMORA_CLASS(TRecyclableThread, TObject)
public:
    using TSynchronize = std::function<void(const std::function<void()>&)>;
    // Created suspended.
    explicit TRecyclableThread(TPoolableCollection* APoolCollection);
    // Terminates and waits for the thread when it was started.
    ~TRecyclableThread() override;
    void Start(TSynchronize ASynchronize);
    void Terminate();
    bool GetTerminated() const { return FTerminated; }

protected:
    void Execute();

private:
    TPoolableCollection* FPoolCollection;
    TSynchronize FSynchronize;
    std::atomic<bool> FTerminated{false};
    std::mutex FLock;
    std::condition_variable FWake;
    std::thread FThread;
};

namespace Poolable {
struct TUnitController {
    static void Initialization();
    // Frees the pool (when there is one) and marks the module finished, also when freeing fails.
    static void Finalization();
};
}  // namespace Poolable
