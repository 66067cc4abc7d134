// The schema catalog of the hotel database: VelmoraDef, the one catalog object, which owns one
// table definition of every table. Queries copy their table's definition from it, look-ups and
// relations find their other table through it, and other code names tables and columns through
// its read-only texts (VelmoraDef->Customer()->ADDRESS1() is "ADDRESS1").
#pragma once

#include "catalog/VelmoraDefs.h"

// The handle of the one catalog object. The unit's start-up leaves the object to its first use, which
// builds it on whichever thread comes first while any other waits; the shut-down frees it. Outside
// that span it is null. It reads as the pointer it stands for (VelmoraDef->Customer(), *VelmoraDef,
// VelmoraDef == nullptr).
class TVelmoraCatalog {
public:
    constexpr TVelmoraCatalog() = default;

    // The catalog, built on first use after the start-up; null before the start-up or after the shut-down.
    TVelmoraDef* Get() const;
    TVelmoraDef* operator->() const { return Get(); }
    TVelmoraDef& operator*() const { return *Get(); }
    operator TVelmoraDef*() const { return Get(); }
};

// The unit owns the object.
extern const TVelmoraCatalog VelmoraDef;

namespace VelmoraFX {

// Registers the catalog with the database layer as the one that relations are resolved through, and
// leaves the object to be built when first used. A second start-up keeps the one object.
void Initialization();
// Unregisters and frees the object with every definition and attribute it holds.
void Finalization();
// Whether the object has been built since the start-up.
bool Built();

}  // namespace VelmoraFX
