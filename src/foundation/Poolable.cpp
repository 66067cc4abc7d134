// The object pool, its metas and collections, and the module state.
#include "foundation/Poolable.h"

#include "foundation/SystemTL.h"
#include "platform/os/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StartupCode.h"

namespace {

// Lends out pooled items and takes them back by marking their metas in use or free, while the
// items themselves stay in their collections. The pool holds one collection per class, and a
// collection looks for an item whose meta matches the request. If none matches and there is room,
// it returns null and leaves the request's meta with the caller. A separate thread asks its
// collection to recycle about every five minutes. The module owns the single pool: it is made on
// first use, and shut-down frees it and blocks a new one until the next start-up.
TPool* GPool = nullptr;  // owned by the module; freed by its shut-down
bool GFinalized = false;
// The module-wide default events, held through pointers so that loading builds no objects.
TNotifyEvent* GDefaultMaxCount = nullptr;
TNotifyEvent* GDefaultMaxPeriodExpire = nullptr;
TNotifyEvent* GDefaultMinPeriodKeep = nullptr;

// An empty event clears the default, leaving the slot null; the range factory tests for that
// before it copies anything.
void SetDefault(TNotifyEvent*& Slot, TNotifyEvent AEvent) {
    delete Slot;
    Slot = AEvent ? new TNotifyEvent(std::move(AEvent)) : nullptr;
}

// Puts Prefix in front of the message of the exception in flight and raises it again.
[[noreturn]] void Reraise(Exception& E, const String& Prefix) {
    E.SetMessage(Prefix + E.Message());
    // Raises the exception already in flight, so its own type and the changed message both reach
    // the caller. This works only while a catch block is active, and E must be the exception
    // caught there.
    throw;
}

// The parameters as a refusal shows them: every line followed by a line break, a password's value left out.
String ParamsText(const TStringList* Params) {
    String Text;
    for (int I = 0; I < Params->GetCount(); ++I) {
        const String Line = Params->Get(I);
        // A line named Password in any letter case keeps its name and separator only, because this
        // text ends up in exception messages.
        if (SameText(Params->GetNames(I), u"Password")) Text += Params->GetNames(I) + Params->GetNameValueSeparator();
        else Text += Line;
        Text += sLineBreak;
    }
    return Text;
}

}  // namespace

// Applies to ranges the factory makes from now on; existing metas keep the events they have.
void SetDefaultRangeMaxCountEvent(TNotifyEvent AEvent) { SetDefault(GDefaultMaxCount, std::move(AEvent)); }
void SetDefaultRangeMaxPeriodExpireEvent(TNotifyEvent AEvent) {
    SetDefault(GDefaultMaxPeriodExpire, std::move(AEvent));
}
void SetDefaultRangeMinPeriodKeepEvent(TNotifyEvent AEvent) { SetDefault(GDefaultMinPeriodKeep, std::move(AEvent)); }

// --- metas ---

TPoolMeta::TPoolMeta(const String& AInstanceName) : FParams(std::make_unique<TStringList>()) {
    // The derived part does not exist yet, so the singleton test inside SetInUse fails and even a
    // shared singleton is marked in use here.
    TPoolMeta::SetInUse(true, AInstanceName);
}

TPoolMeta::~TPoolMeta() = default;

bool TPoolMeta::IsSharedSingleton() const {
    const auto* S = dynamic_cast<const TPoolMetaSingleton*>(this);
    return S != nullptr && S->GetShared();
}

// A shared singleton keeps the in-use mark from its construction, so returning it changes nothing.
// A first non-empty name is accepted by any meta. After that only a meta that is no singleton
// takes a new name, and only when being lent out, with the former name kept in FInstanceNameOld.
void TPoolMeta::SetInUse(bool AInUse, const String& AInstanceName) {
    if (!IsSharedSingleton()) FInUse = AInUse;
    const bool IsSingleton = dynamic_cast<const TPoolMetaSingleton*>(this) != nullptr;
    if ((FInstanceName.empty() && !AInstanceName.empty()) || (!IsSingleton && !AInstanceName.empty() && AInUse)) {
        FInstanceNameOld = FInstanceName;
        FInstanceName = AInstanceName;
    }
    // Marks the moment of release; metas in use are not stamped.
    if (!FInUse) SetStateChanged(Clock().Now());
}

// Two metas of the same name get along only if both are ranges or neither is: a range "A" and a
// singleton "A" exclude each other.
bool TPoolMeta::CanCoexist(const TPoolMeta* Other) const {
    if (FInstanceName != Other->FInstanceName) return true;
    const bool ThisRange = dynamic_cast<const TPoolMetaRange*>(this) != nullptr;
    const bool OtherRange = dynamic_cast<const TPoolMetaRange*>(Other) != nullptr;
    return ThisRange == OtherRange;
}

// Runs on the pooled item's meta, with the wanted one as Request. Different parameters never
// match. With equal ones, a shared singleton request accepts an item in use and other requests
// need a free one. If the item is in use, an unshared singleton request raises, since no second
// instance may stand in for it, while a range request gets false and the search goes on.
bool TPoolMeta::BaseMatches(const TPoolMeta* Request) const {
    if (!FParams->Equals(*Request->FParams)) return false;
    if (Request->IsSharedSingleton() || !FInUse) return true;
    if (dynamic_cast<const TPoolMetaSingleton*>(Request) != nullptr) {
        throw ERangeError(
            Format(u"%s.IndexOf Reserved item in use: PoolItemMetaClass = %s\rNew Item: InstanceName=%s; "
                   u"InUse=%d; Params:\r%s\rPool Item: InstanceName=%s; InUse=%d; Params:\r%s",
                   {ClassName(), Request->ClassName(), Request->FInstanceName, Request->FInUse ? 1 : 0,
                    ParamsText(Request->FParams.get()), FInstanceName, FInUse ? 1 : 0, ParamsText(FParams.get())}));
    }
    return false;
}

TPoolMetaSingleton::TPoolMetaSingleton(const String& AInstanceName, bool AShared) : TPoolMeta(AInstanceName) {
    FShared = AShared;  // after the base: a shared singleton, too, starts in use
}

bool TPoolMetaSingleton::Matches(const TPoolMeta* Request) const {
    const auto* R = dynamic_cast<const TPoolMetaSingleton*>(Request);
    if (R == nullptr || R->GetInstanceName() != GetInstanceName()) return false;
    return BaseMatches(Request);
}

TPoolMetaRange::TPoolMetaRange(const String& AInstanceName, int32_t AMaxCount, bool ARecyclable, int32_t AMinPeriod,
                               int32_t ACleanupPeriod)
    : TPoolMeta(AInstanceName), FMaxCount(AMaxCount), FRecyclable(ARecyclable), FMinPeriodKeep(AMinPeriod),
      FMaxPeriodExpire(ACleanupPeriod) {}

// The instance name is left out of the comparison: a free item of an equal range serves a request
// of another name and is renamed when lent out.
bool TPoolMetaRange::Matches(const TPoolMeta* Request) const {
    const auto* R = dynamic_cast<const TPoolMetaRange*>(Request);
    if (R == nullptr || R->FMaxCount != FMaxCount || R->FRecyclable != FRecyclable ||
        R->FMinPeriodKeep != FMinPeriodKeep || R->FMaxPeriodExpire != FMaxPeriodExpire)
        return false;
    return BaseMatches(Request);
}

// The event fires for recyclable ranges only, after the base has recorded the time.
void TPoolMetaRange::SetStateChanged(TDateTime ADateTime) {
    TPoolMeta::SetStateChanged(ADateTime);
    if (FRecyclable && OnRangeMinPeriodKeepEvent) OnRangeMinPeriodKeepEvent(this);
}

// Checks the limits before building the meta. A count of 0 or from 2 up is accepted, and 1 is
// refused in favour of a singleton.
std::unique_ptr<TPoolMetaRange> TPoolMetaFactory::Range(const String& ARangeName, int32_t AMaxCount, bool ARecyclable,
                                                        int32_t AMinPeriodKeep, int32_t AMaxPeriodExpire) {
    auto Fail = [](const String& Text) { throw EVelmoraException(u"TPoolMetaFactory", u"Range", Text); };
    if (AMaxCount == 1 || AMaxCount < 0) Fail(u"Range can be 0 or >1. For one instance use Singleton.");
    const bool Periods = AMinPeriodKeep > 0 || AMaxPeriodExpire > 0;
    if (Periods && !ARecyclable) Fail(u"Periods can only be used with Recyclable.");
    // A keep period of 5 with an expiry of 10 passes, 10 with 10 is refused. An expiry of 0 skips
    // the comparison, so a keep period may stand alone.
    if (Periods && AMaxPeriodExpire > 0 && AMinPeriodKeep >= AMaxPeriodExpire)
        Fail(u"Expired items can not be defined with value less then minimum period to keep value.");
    auto R = std::make_unique<TPoolMetaRange>(ARangeName, AMaxCount, ARecyclable, AMinPeriodKeep, AMaxPeriodExpire);
    if (!R->OnRangeMaxCountEvent && GDefaultMaxCount) R->OnRangeMaxCountEvent = *GDefaultMaxCount;
    if (!R->OnRangeMaxPeriodExpireEvent && GDefaultMaxPeriodExpire)
        R->OnRangeMaxPeriodExpireEvent = *GDefaultMaxPeriodExpire;
    if (!R->OnRangeMinPeriodKeepEvent && GDefaultMinPeriodKeep) R->OnRangeMinPeriodKeepEvent = *GDefaultMinPeriodKeep;
    return R;
}

// The name is required because a singleton is found again by its name.
std::unique_ptr<TPoolMetaSingleton> TPoolMetaFactory::Singleton(const String& AInstanceName, bool AShared) {
    if (AInstanceName.empty())
        throw EVelmoraException(u"TPoolMetaFactory", u"Singleton",
                                u"Singleton items have to be marked with a unique identifier name.");
    return std::make_unique<TPoolMetaSingleton>(AInstanceName, AShared);
}

// --- items and collections ---

TPoolableItem::TPoolableItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta, TClass AItemClass) {
    // Checked before the item joins the collection, so a refused item never appears in the list.
    if (Collection != nullptr && !Collection->BeforeCreateCheck(APoolMeta.get())) {
        // The class name is read before the meta is freed because the message needs it.
        const String MetaClass = APoolMeta ? APoolMeta->ClassName() : String();
        APoolMeta.reset();
        throw ERangeError(Format(u"%s.Get.BeforeCreateCheck Reserved item in use: PoolItemMetaClass = '%s'",
                                 {AItemClass->ClassName(), MetaClass}));
    }
    // The meta is in place before the item is listed, so searches through the collection find it
    // complete.
    FPoolMeta = std::move(APoolMeta);
    SetCollection(Collection);
}

TPoolableItem::~TPoolableItem() = default;

TPoolableCollection::TPoolableCollection(TClass ItemClass)
    : TCollection(ItemClass), FMeta(std::make_unique<TPoolMetaFactory>()) {}

TPoolableCollection::~TPoolableCollection() {
    FMeta.reset();
    Clear();  // each item frees its meta
}

// Searches from the last item to the first and gives -1 when nothing matches. The exception
// BaseMatches raises for a reserved singleton passes straight through.
int TPoolableCollection::IndexOf(const TPoolMeta* APoolMeta) {
    for (int I = GetCount() - 1; I >= 0; --I) {
        const TPoolMeta* M = Item(I)->GetPoolMeta();
        if (M != nullptr && M->Matches(APoolMeta)) return I;
    }
    return -1;
}

// Only an exclusive meta is compared with the items present; a null or other meta passes at once.
bool TPoolableCollection::BeforeCreateCheck(const TPoolMeta* APoolMeta) {
    if (APoolMeta == nullptr || !APoolMeta->IsExclusive()) return true;
    for (int I = 0; I < GetCount(); ++I) {
        const TPoolMeta* M = Item(I)->GetPoolMeta();
        if (M != nullptr && !APoolMeta->CanCoexist(M)) return false;
    }
    return true;
}

TPoolableItem* TPoolableCollection::Put(std::unique_ptr<TPoolMeta>) { throw EAbstractError(u"Abstract Error"); }

// The item stays in the collection and is only marked free. The empty name leaves its last
// instance name unchanged.
void TPoolableCollection::Return(TPoolableItem* AItem) {
    if (AItem != nullptr && AItem->GetPoolMeta() != nullptr) AItem->GetPoolMeta()->SetInUse(false, String());
}

// There are three outcomes. A match returns the item and frees the request's meta; no match with
// room left returns null and leaves the meta with the caller for a new item; an invalid meta, a
// reserved singleton or a full collection raises.
TPoolableItem* TPoolableCollection::DoGet(TClass APoolableItemClass, std::unique_ptr<TPoolMeta>& APoolMeta) {
    if (!APoolMeta || !APoolMeta->IsValid())
        throw EVelmoraException(ClassName(), u"Get", u"Invalid Pool Meta Data! Validation failed");
    const int Index = IndexOf(APoolMeta.get());
    if (Index >= 0) {
        TPoolableItem* Found = Item(Index);
        // Handing over the requested name lets a reused range item take it on.
        Found->GetPoolMeta()->SetInUse(true, APoolMeta->GetInstanceName());
        APoolMeta.reset();
        return Found;
    }
    // Every item counts towards the capacity, free or in use: with a capacity of 10 and 10 items,
    // an unmatched request is refused. The names listed in the message are only those of the
    // requested class, if one is given.
    if (GetCount() >= FCapacity) {
        String Names;
        for (int I = 0; I < GetCount(); ++I) {
            TPoolableItem* It = Item(I);
            if (APoolableItemClass != nullptr && !It->InheritsFrom(APoolableItemClass)) continue;
            if (!Names.empty()) Names += u", ";
            if (It->GetPoolMeta() != nullptr) Names += It->GetPoolMeta()->GetInstanceName();
        }
        throw ERangeError(
            Format(u"%s.Get: Capacity range overflow: Capacity = %d. by PoolMetaClass = '%s' and item '%s'."
                   u"\rItems in pool collection: %s.",
                   {ClassName(), FCapacity, APoolMeta->ClassName(), APoolMeta->GetInstanceName(), Names}));
    }
    return nullptr;
}

TPoolableItem* TPoolableCollection::Get(TClass APoolableItemClass, std::unique_ptr<TPoolMeta>& APoolMeta) {
    try {
        return DoGet(APoolableItemClass, APoolMeta);
    } catch (Exception& E) {
        // The caller's pointer is emptied on failure too, so a meta still held after Get means
        // that no item was found.
        APoolMeta.reset();
        Reraise(E, u"TPoolableCollection.Get: ");
    }
}

// --- the pool ---

TPool::TPool(TComponent*) : TComponent(nullptr) {
    // Raised before GPool is changed, and a failed constructor runs no TPool destructor, so the
    // existing pool stays in place.
    if (GPool != nullptr) throw Exception(u"TPool implementation is singleton. Only one instance permited.");
    GPool = this;
}

TPool::~TPool() {
    // Collections still listed (after a failed FreeCollections) go with the list, from the last to
    // the first as FreeCollections frees them; each one's destructor logs what it cannot raise.
    while (!FList.empty()) FList.pop_back();
    if (GPool == this) GPool = nullptr;
}

// A collection leaves the list only after its items have been freed. If that raises, it and those
// before it stay listed for the destructor.
void TPool::FreeCollections() {
    while (!FList.empty()) {
        try {
            FList.back()->FreeItems();
        } catch (Exception& E) {
            Reraise(E, u"TPool.Destroy1: ");
        }
        FList.pop_back();
    }
}

// Compares the exact class, so a derived collection class gets a collection of its own, made at
// the first request. The pool owns the result.
TPoolableCollection* TPool::GetCollection(TClass AClass) {
    for (const auto& C : FList)
        if (C->ClassType() == AClass) return C.get();
    TObject* Made = AClass->Create();
    auto* Collection = dynamic_cast<TPoolableCollection*>(Made);
    if (Collection == nullptr) {
        delete Made;
        throw EVelmoraException(u"TPool", u"GetCollection", AClass->ClassName() + u" is no pool collection class");
    }
    FList.emplace_back(Collection);
    return Collection;
}

// An item whose collection is not in this pool is ignored.
void TPool::Return(TPoolableItem* AItem) {
    if (AItem == nullptr) return;
    for (const auto& C : FList)
        if (AItem->GetCollection() == C.get()) {
            C->Return(AItem);
            return;
        }
}

// Gives null after shut-down, so late callers must be ready for that. While shut-down is still
// freeing, the old pool is returned.
TPool* GetPool() {
    if (GPool == nullptr && !GFinalized) new TPool(nullptr);  // the constructor makes it the module's pool
    return GPool;
}

// --- the recycling thread ---

TRecyclableThread::TRecyclableThread(TPoolableCollection* APoolCollection) : FPoolCollection(APoolCollection) {}

// Waits for the thread to end, including a recycling pass already under way, because the thread
// uses this object's fields.
TRecyclableThread::~TRecyclableThread() {
    Terminate();
    if (FThread.joinable()) FThread.join();
}

// Does nothing when a thread has already been started. The callback is stored before the thread
// begins, as Execute reads it without the lock.
void TRecyclableThread::Start(TSynchronize ASynchronize) {
    if (FThread.joinable()) return;
    FSynchronize = std::move(ASynchronize);
    FThread = std::thread([this] { Execute(); });
}

void TRecyclableThread::Terminate() {
    {
        // Setting the flag under the lock keeps the wake-up from falling between the waiting
        // thread's test of the flag and its sleep, where it would be missed.
        std::lock_guard<std::mutex> Guard(FLock);
        FTerminated = true;
    }
    FWake.notify_all();
}

void TRecyclableThread::Execute() {
    while (!FTerminated) {
        // 300 waits of 1000 ms make about 300 seconds between passes. Terminate cuts a wait short,
        // and a chance wake-up does not, because the flag is tested again.
        for (int Round = 0; Round < 300; ++Round) {
            std::unique_lock<std::mutex> Guard(FLock);
            if (FTerminated) return;
            FWake.wait_for(Guard, std::chrono::milliseconds(1000), [this] { return FTerminated.load(); });
        }
        if (FTerminated) return;
        // Runs with the lock released, so Terminate is not held up by a pass. Without a callback
        // nothing is recycled.
        if (FSynchronize) FSynchronize([this] { FPoolCollection->DoRecycle(); });
    }
}

// --- module state ---

namespace Poolable {
VELMORA_STARTUP_CODE void TUnitController::Initialization() { GFinalized = false; }

void TUnitController::Finalization() {
    TPool* P = GPool;
    // Set before anything is freed, so code running during the teardown cannot make a new pool
    // through GetPool.
    GFinalized = true;
    if (P == nullptr) return;
    // Declared before Owner and therefore destroyed after it: GPool is cleared once the pool has
    // gone, even when FreeCollections raises.
    struct TClear {
        ~TClear() { GPool = nullptr; }
    } ClearAfter;
    // Frees the pool on both the normal and the failing path; an exception from FreeCollections
    // still reaches the caller.
    std::unique_ptr<TPool> Owner(P);
    P->FreeCollections();
}
}  // namespace Poolable
