// The system constants' resource tables and colour.
#include "foundation/SystemKL.h"

#include "platform/os/Display.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

#include <memory>

namespace {

struct TTables {
    std::array<String, 5> SearchKindNames;
    std::array<String, 5> SearchKindShortNames;
    std::array<String, 4> ReferenceKindNames;
    std::array<String, 4> ReferenceKindShortNames;
    std::array<String, 2> YesNoNames;
    TColor LightBackgroundColor = DefaultLightBackgroundColor;
};

TUnitState<TTables> GTables;

// Each accessor below reads through this one function, so they all hand Get the same builder,
// Initialization.
const TTables& Tables() { return GTables.Get(&SystemKL::Initialization); }

}  // namespace

VELMORA_STARTUP_CODE void SystemKL::Initialization() {
    // The set is filled in a local object and handed over only when complete. If loading a text
    // throws, the unique_ptr frees the half-built set and GTables has not been touched.
    auto t = std::make_unique<TTables>();
    t->SearchKindNames = LoadResStrings<5>(u"SystemKL.SearchKindNames",
                                           {u"Invoice", u"Reservation", u"Arrival", u"Departure", u"Transaction"});
    t->SearchKindShortNames =
        LoadResStrings<5>(u"SystemKL.SearchKindShortNames", {u"Inv", u"Res", u"Arr", u"Dep", u"Tr"});
    t->ReferenceKindNames =
        LoadResStrings<4>(u"SystemKL.ReferenceKindNames", {u"Payment", u"Invoice", u"Reservation", u"Folio"});
    t->ReferenceKindShortNames = LoadResStrings<4>(u"SystemKL.ReferenceKindShortNames", {u"P", u"Inv", u"Res", u"F"});
    t->YesNoNames = LoadResStrings<2>(u"SystemKL.YesNoNames", {u"No", u"Yes"});
    // The colour already holds DefaultLightBackgroundColor from the member's initialiser, so only
    // displays of low colour depth need an assignment.
    if (DisplayBitsPerPixel() <= 8) t->LightBackgroundColor = cl3DLight;
    GTables.Set(std::move(t));
}

void SystemKL::Finalization() { GTables.Reset(); }

// The name accessors return references into the shared table set and copy nothing, so a caller
// that needs a text beyond Finalization must copy it. The colour accessor returns a plain value.
const std::array<String, 5>& SearchKindNames() { return Tables().SearchKindNames; }
const std::array<String, 5>& SearchKindShortNames() { return Tables().SearchKindShortNames; }
const std::array<String, 4>& ReferenceKindNames() { return Tables().ReferenceKindNames; }
const std::array<String, 4>& ReferenceKindShortNames() { return Tables().ReferenceKindShortNames; }
const std::array<String, 2>& YesNoNames() { return Tables().YesNoNames; }
TColor LightBackgroundColor() { return Tables().LightBackgroundColor; }
