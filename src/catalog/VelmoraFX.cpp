// Start-up and shut-down of the schema catalog. Building it touches no database: it is pure data.
#include "catalog/VelmoraFX.h"

#include <memory>

TVelmoraDef* VelmoraDef = nullptr;

namespace VelmoraFX {

void Initialization() {
    if (VelmoraDef != nullptr) return;
    auto def = std::make_unique<TVelmoraDef>(true);
    SetCatalogDatabaseDef(def.get());
    VelmoraDef = def.release();
}

void Finalization() {
    if (GetCatalogDatabaseDef() == VelmoraDef) SetCatalogDatabaseDef(nullptr);
    std::unique_ptr<TVelmoraDef> def(VelmoraDef);
    VelmoraDef = nullptr;
}

}   // namespace VelmoraFX
