// The component pool (see PoolableComponent.h).
#include "database/PoolableComponent.h"

#include <algorithm>

namespace {
// Pools query and model components without owning them. Storing and looking up both build their
// key through SingletonMeta, so an item is found again only when the same name, class, server and
// connection go in. Items of this collection register their component with one shared watcher;
// when a component is freed, the watcher has the collection delete the items that hold it. Items
// therefore have to go before the watcher does.
const char16_t* const kOnlyModelsAndQueries =
    u"Currently only TBaseMX and TBaseQuery or any derived classes supported!";
constexpr int kCapacity = 50;
}  // namespace

// Hears of every pooled component that is freed. It has no owner, so free notification links it to
// any component, whoever owns that one.
class TComponentCollection::TWatcher : public TComponent {
public:
    explicit TWatcher(TComponentCollection* ACollection) : TComponent(nullptr), FCollection(ACollection) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove) FCollection->ComponentFreed(AComponent);
    }

private:
    TComponentCollection* FCollection;
};

// ---- items --------------------------------------------------------------------------------------

TComponentItem::TComponentItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta,
                               TComponent* AComponent)
    : TPoolableItem(Collection, std::move(APoolMeta), StaticClass()), FComponent(AComponent) {
    // An item placed in another kind of poolable collection gets no watcher, so nothing here
    // removes it when its component is freed.
    if (auto* c = dynamic_cast<TComponentCollection*>(Collection)) c->Watch(FComponent);
}

TComponentItem::~TComponentItem() {
    // The base destructors have not run yet, so this item may still be listed in its collection;
    // Unwatch therefore leaves it out of its search.
    if (auto* c = dynamic_cast<TComponentCollection*>(GetCollection())) c->Unwatch(this);
}

// ---- the collection -----------------------------------------------------------------------------

TComponentCollection::TComponentCollection(TClass ItemClass)
    : TPoolableCollection(ItemClass), FWatcher(std::make_unique<TWatcher>(this)) {
    SetCapacity(kCapacity);
}

TComponentCollection::~TComponentCollection() {
    // The items leave while the watcher they unlink from still lives.
    Clear();
}

void TComponentCollection::Watch(TComponent* AComponent) {
    if (AComponent) FWatcher->FreeNotification(AComponent);
}

// Several items may hold one component but share a single notification link. If two items hold the
// same query, deleting the first finds the second and keeps the link; deleting the second finds no
// other and removes it.
void TComponentCollection::Unwatch(const TComponentItem* AItem) {
    TComponent* component = AItem->GetComponent();
    if (!component || !FWatcher) return;
    for (int i = 0; i < GetCount(); ++i)
        if (Items(i) != AItem && Items(i)->GetComponent() == component) return;
    FWatcher->RemoveFreeNotification(component);
}

void TComponentCollection::ComponentFreed(TComponent* AComponent) {
    // Runs from the end because a deleted item leaves the list and moves the later ones down. The
    // count is checked again in case a deletion removed more than one item.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (i < GetCount() && Items(i)->GetComponent() == AComponent) delete Items(i);
}

void TComponentCollection::SetMetaParams(TPoolMeta* AMeta, const String& AInstanceName, const String& AClassName,
                                         TXState* AState) {
    if (!AState) throw EVelmoraException(StaticClass()->ClassName(), u"SetMetaParams", u"No session given");
    TStringList* params = AMeta->GetParams();
    params->Add(u"InstanceName=" + AInstanceName);
    params->Add(u"ClassName=" + AClassName);
    params->Add(u"HostName=" + AState->GetServerName());
    // The server process id is part of the key, so a session that reconnects under another id no
    // longer finds components stored under the old one.
    params->Add(u"ConnectionId=" + IntToStr(AState->GetSPID()));
}

std::unique_ptr<TPoolMetaSingleton> TComponentCollection::SingletonMeta(const String& AInstanceName,
                                                                        const String& AClassName, bool AShared,
                                                                        TXState* AState) {
    std::unique_ptr<TPoolMetaSingleton> meta = GetMeta()->Singleton(AInstanceName, AShared);
    SetMetaParams(meta.get(), AInstanceName, AClassName, AState);
    return meta;
}

TComponent* TComponentCollection::GetComponent(TClass AClass, const String& AInstanceName, TXState* AState) {
    if (!AClass || (!AClass->InheritsFrom(TBaseQuery::StaticClass()) && !AClass->InheritsFrom(TBaseMX::StaticClass())))
        throw EVelmoraException(ClassName(), u"Get", kOnlyModelsAndQueries);
    TXState* defaultState = TXState::GetDefaultState();
    // Shared only when the session's pool item has the same instance name as the default
    // session's. A null AState gives false here and is then refused by SetMetaParams.
    const bool shared = AState && AState->GetPoolStateItem() && defaultState->GetPoolStateItem() &&
                        AState->GetPoolStateItem()->GetPoolMeta()->GetInstanceName() ==
                            defaultState->GetPoolStateItem()->GetPoolMeta()->GetInstanceName();
    std::unique_ptr<TPoolMeta> meta = SingletonMeta(AInstanceName, AClass->ClassName(), shared, AState);
    auto* item = static_cast<TComponentItem*>(TPoolableCollection::Get(TComponentItem::StaticClass(), meta));
    if (!item) return nullptr;  // the meta goes with the unique pointer
    Return(item);
    // The caller gets a plain pointer with no hold on the item, valid only until the component's
    // owner frees it.
    return item->GetComponent();
}

void TComponentCollection::PutObject(const String& AInstanceName, TObject* AObject, bool AShared) {
    std::unique_ptr<TPoolMetaSingleton> meta;
    TComponent* component = nullptr;
    if (auto* query = dynamic_cast<TBaseQuery*>(AObject)) {
        // The key comes from the component's own session and actual class, so a later lookup must
        // name that exact class, not a base of it.
        meta = SingletonMeta(AInstanceName, query->ClassName(), AShared, query->GetState());
        component = query;
    } else if (auto* model = dynamic_cast<TBaseMX*>(AObject)) {
        meta = SingletonMeta(AInstanceName, model->ClassName(), AShared, model->GetState());
        component = model;
    } else {
        throw EVelmoraException(ClassName(), u"Put", kOnlyModelsAndQueries);
    }
    // The item joins the collection in its constructor, so it is not deleted here; Return then
    // ends its use.
    auto* item = new TComponentItem(this, std::move(meta), component);
    Return(item);
}

TComponentCollection* GetComponentCollection() {
    TPool* pool = GetPool();
    return pool ? static_cast<TComponentCollection*>(pool->GetCollection(TComponentCollection::StaticClass()))
                : nullptr;
}
