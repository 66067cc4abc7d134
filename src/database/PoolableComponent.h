// The component pool: a collection of the object pool that keeps shared query and model components
// per database connection, so that every module reuses one opened instance (of the countries list,
// say) instead of reading it again. A pooled component is found again only for the same instance
// name, class, server and connection. The collection never owns the components (their owner, the
// object pool, frees them); an item whose component is freed leaves the collection at once, so a
// freed component is never handed out.
#pragma once

#include "database/BaseMX.h"
#include "database/BaseX.h"
#include "foundation/Poolable.h"
#include "foundation/SystemTL.h"

#include <memory>
#include <type_traits>

class TComponentItem : public TPoolableItem {
    VELMORA_CLASS(TComponentItem, TPoolableItem)
public:
    // Joins Collection with APoolMeta (or refuses, as every pooled item does) and keeps AComponent.
    // In a component collection the item follows the component's free notification.
    TComponentItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta, TComponent* AComponent);
    ~TComponentItem() override;

    TComponent* GetComponent() const { return FComponent; }

private:
    TComponent* FComponent = nullptr;  // not owned
};

class TComponentCollection : public TPoolableCollection {
    VELMORA_CLASS_CREATABLE(TComponentCollection, TPoolableCollection)
public:
    // Capacity 50 items.
    explicit TComponentCollection(TClass ItemClass = TComponentItem::StaticClass());
    ~TComponentCollection() override;

    static TClass GetItemClass() { return TComponentItem::StaticClass(); }

    // A singleton meta for AInstanceName (an empty name is refused), shared when AShared, with the
    // Params lines InstanceName, ClassName, HostName (the session's server) and ConnectionId (the
    // session's server process id).
    std::unique_ptr<TPoolMetaSingleton> SingletonMeta(const String& AInstanceName, const String& AClassName,
                                                      bool AShared, TXState* AState);
    static void SetMetaParams(TPoolMeta* AMeta, const String& AInstanceName, const String& AClassName, TXState* AState);

    // The component put under AInstanceName for class AClass on AState's connection, or none. A found
    // item is handed back at once: pooled components are never held between calls. AClass must be a
    // TBaseQuery or TBaseMX class (EVelmoraException otherwise, before the pool is asked); a full
    // collection raises the pool's capacity error.
    template <class T> T* Get(TClass AClass, const String& AInstanceName, TXState* AState) {
        return dynamic_cast<T*>(GetComponent(AClass, AInstanceName, AState));
    }
    // Adds an item holding AComponent (a TBaseQuery or TBaseMX descendant, on its own session) under
    // AInstanceName, not in use; EVelmoraException for any other component.
    template <class T> void Put(const String& AInstanceName, T* AComponent, bool AShared);

    TComponentItem* Items(int Index) const { return static_cast<TComponentItem*>(GetItems(Index)); }

private:
    friend class TComponentItem;
    class TWatcher;
    TComponent* GetComponent(TClass AClass, const String& AInstanceName, TXState* AState);
    void PutObject(const String& AInstanceName, TObject* AObject, bool AShared);
    void Watch(TComponent* AComponent);
    void Unwatch(const TComponentItem* AItem);
    // Frees the items that hold AComponent (which is being freed).
    void ComponentFreed(TComponent* AComponent);

    std::unique_ptr<TWatcher> FWatcher;
};

// The object pool's component collection (made on first use); none once the object pool is shut down.
TComponentCollection* GetComponentCollection();

// The conversion of a generic argument to the object it holds.
class TXE5Fix : public TObject {
    VELMORA_CLASS(TXE5Fix, TObject)
public:
    // The object AValue holds; Exception "TXE5Fix.GetObject - expecting object" for a value that is
    // no object reference.
    template <class T> static TObject* GetObject(const T& AValue) {
        using TPointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_pointer_v<T> && std::is_base_of_v<TObject, TPointee>) {
            return const_cast<TPointee*>(AValue);
        } else {
            (void)AValue;
            throw Exception(u"TXE5Fix.GetObject - expecting object");
        }
    }
};

template <class T> void TComponentCollection::Put(const String& AInstanceName, T* AComponent, bool AShared) {
    PutObject(AInstanceName, TXE5Fix::GetObject<T*>(AComponent), AShared);
}
