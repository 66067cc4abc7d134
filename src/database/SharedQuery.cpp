// The shared-instance rule of the domain's lists (see SharedQuery.h).
#include "database/SharedQuery.h"

#include "database/PoolableComponent.h"
#include "foundation/Poolable.h"

namespace SharedQuery {

namespace {

// An instance whose session has been freed can never list anything again; freeing it also takes it
// out of the component pool, which would otherwise fill up with them.
void DropOrphan(TExtQuery* AQuery) {
    if (!AQuery->GetState()) delete AQuery;
}

}  // namespace

TExtQuery* Get(TSlot& ASlot, TClass AClass, const String& AName, const TMake& AMake, bool AShared) {
    TXState* state = TXState::GetDefaultState();
    TExtQuery* shared = nullptr;
    if (ASlot.Assigned() && ASlot.Get(nullptr).Get()) {
        auto* held = static_cast<TExtQuery*>(ASlot.Get(nullptr).Get());
        if (held->GetState() == state) {
            shared = held;
        } else {
            DropOrphan(held);
            if (TComponentCollection* pool = GetComponentCollection()) {
                shared = pool->Get<TExtQuery>(AClass, AName, state);
                // The pool matches by server and process number, which a new session may share with
                // one that has gone: an instance on another session is no list of this one.
                if (shared && shared->GetState() != state) {
                    DropOrphan(shared);
                    shared = nullptr;
                }
            }
        }
    }
    if (!shared) {
        std::unique_ptr<TExtQuery> made = AMake(GetPool(), state);
        if (TComponentCollection* pool = GetComponentCollection()) pool->Put(AName, made.get(), AShared);
        shared = made.release();  // the object pool owns it now
    }
    if (!shared->GetClient()->GetActive()) shared->GetClient()->Open();
    if (!ASlot.Assigned()) ASlot.Set(std::make_unique<TComponentLink>());
    ASlot.GetMutable(nullptr) = shared;
    return shared;
}

void Reset(TSlot& ASlot) {
    if (!ASlot.Assigned()) return;
    TComponent* shared = ASlot.Get(nullptr).Get();
    ASlot.GetMutable(nullptr) = nullptr;
    // Its owner's list and the component pool's item both follow the free notification.
    delete shared;
}

}  // namespace SharedQuery
