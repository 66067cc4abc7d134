// The rule by which the domain keeps a shared, process-wide open query (the hotels list, the country
// lists, the settings, the personnel list): one instance per default session, owned by the object pool
// and registered in the component pool under its name; the module remembers the instance it last
// handed out through a link that reads as none once the pool has freed it.
#pragma once

#include "database/DataClasses.h"
#include "database/DataComponents.h"
#include "platform/rtl/UnitState.h"

#include <functional>
#include <memory>

namespace SharedQuery {

using TSlot = TUnitState<TComponentLink>;
// Makes a new instance with the given owner on the given session, prepared for its list.
using TMake = std::function<std::unique_ptr<TExtQuery>(TComponent* AOwner, TXState* AState)>;

// The shared instance AName of class AClass for the default session: the one ASlot holds when it is
// on that session, else the one the component pool holds for it, else a new one made by AMake with
// the object pool as owner and registered (shared with AShared). Its client data set is opened when it
// is not active.
TExtQuery* Get(TSlot& ASlot, TClass AClass, const String& AName, const TMake& AMake, bool AShared = false);
// Frees the instance ASlot holds (which takes it out of the component pool) and forgets it.
void Reset(TSlot& ASlot);

}  // namespace SharedQuery
