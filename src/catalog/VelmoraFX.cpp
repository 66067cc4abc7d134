// Start-up and shut-down of the schema catalog. Building it touches no database: it is pure data, made
// when first used, so that loading the module does not pay for the tables nobody asks for.
#include "catalog/VelmoraFX.h"

#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

#include <atomic>
#include <memory>

const TVelmoraCatalog VelmoraDef;

namespace {

std::atomic<TVelmoraDef*> GCatalog{nullptr};  // owned
TLazyStep GBuild;                             // armed from the start-up until the first use

void Build() { GCatalog.store(std::make_unique<TVelmoraDef>(true).release(), std::memory_order_release); }

TDatabaseDef* CatalogSource() { return VelmoraDef.Get(); }

}  // namespace

TVelmoraDef* TVelmoraCatalog::Get() const {
    GBuild.Run(&Build);
    return GCatalog.load(std::memory_order_acquire);
}

namespace VelmoraFX {

VELMORA_STARTUP_CODE void Initialization() {
    SetCatalogDatabaseSource(&CatalogSource);
    if (GCatalog.load(std::memory_order_acquire) == nullptr) GBuild.Arm();
}

void Finalization() {
    if (GetCatalogDatabaseSource() == &CatalogSource) SetCatalogDatabaseSource(nullptr);
    GBuild.Disarm();
    std::unique_ptr<TVelmoraDef> def(GCatalog.exchange(nullptr, std::memory_order_acq_rel));
}

bool Built() { return GCatalog.load(std::memory_order_acquire) != nullptr; }

}  // namespace VelmoraFX
