// The shared empty ware group.
#include "foundation/CardKL.h"

#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

namespace {
TUnitState<TSubWareGroup> GSubWareGroup;
}  // namespace

VELMORA_STARTUP_CODE void CardKL::Initialization() {
    // The group is filled before the holder gets it, so whoever reads the holder finds WareNumber
    // already 0.
    auto g = std::make_unique<TSubWareGroup>();
    g->WareNumber = 0;
    GSubWareGroup.Set(std::move(g));
}

void CardKL::Finalization() { GSubWareGroup.Reset(); }

TSubWareGroup& SubWareGroup() { return GSubWareGroup.GetMutable(&CardKL::Initialization); }
