// The start-up list. New units take their place here in the order of the layers: foundation, database,
// catalog, database components, domain, and the export unit last.
#include "export/Startup.h"

#include "catalog/VelmoraColumnNames.h"
#include "catalog/VelmoraFX.h"
#include "catalog/VelmoraServerObjects.h"
#include "database/DataComponents.h"
#include "database/DataSetCL.h"
#include "database/DbAdaptDBX.h"
#include "database/RDBFX.h"
#include "domain/cash/CashBoxFX.h"
#include "domain/customers/CountryFX.h"
#include "domain/customers/CustomerFX.h"
#include "domain/errorlog/EurekaLogHandler.h"
#include "domain/personnel/DepartmentFX.h"
#include "domain/personnel/LoginSMX.h"
#include "domain/personnel/NotificationSMX.h"
#include "domain/personnel/PersonelAccessFX.h"
#include "domain/personnel/PersonelKL.h"
#include "domain/personnel/PersonnelFX.h"
#include "domain/series/IdentityFX.h"
#include "domain/series/ProjectCodesFX.h"
#include "domain/settings/HotelSetupFX.h"
#include "domain/settings/HotelSetupKL.h"
#include "domain/settings/HotelSetupMX.h"
#include "domain/terminals/TerminalFX.h"
#include "export/KVOCompact.h"
#include "foundation/CardKL.h"
#include "foundation/ColorCL.h"
#include "foundation/CustomerKL.h"
#include "foundation/DateTimeKL.h"
#include "foundation/FileCL.h"
#include "foundation/FileLog.h"
#include "foundation/FileLogEntries.h"
#include "foundation/FolioKL.h"
#include "foundation/Poolable.h"
#include "foundation/ReportKL.h"
#include "foundation/SystemKL.h"
#include "foundation/TranslationTL.h"
#include "foundation/UnitController.h"
#include "foundation/VelmoraBroadcaster.h"
#include "platform/crash/CrashPack.h"
#include "platform/db/DbBackend.h"
#include "platform/rtl/StartupCode.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/AnsiText.h"

#include <cstdio>

namespace Startup {

namespace {

const TUnitStep UnitSteps[] = {
    // Foundation. The pool shuts down after the broadcaster (so that its destruction sends nothing) and
    // after every unit that holds pooled objects; only the constant tables and the unit controller's lock
    // go after it.
    {"UnitController", &UnitController::TUnitController::Initialization,
     &UnitController::TUnitController::Finalization},
    {"CardKL", &CardKL::Initialization, &CardKL::Finalization},
    {"DateTimeKL", &DateTimeKL::Initialization, &DateTimeKL::Finalization},
    {"SystemKL", &SystemKL::Initialization, &SystemKL::Finalization},
    {"ReportKL", &ReportKL::Initialization, &ReportKL::Finalization},
    {"ColorCL", &ColorCL::Initialization, &ColorCL::Finalization},
    {"FileCL", &FileCL::TUnitController::Initialization, &FileCL::TUnitController::Finalization},
    {"FileLog", &FileLog::TUnitController::Initialization, &FileLog::TUnitController::Finalization},
    {"Poolable", &Poolable::TUnitController::Initialization, &Poolable::TUnitController::Finalization},
    {"VelmoraBroadcaster", &VelmoraBroadcaster::TUnitController::Initialization,
     &VelmoraBroadcaster::TUnitController::Finalization},
    {"TranslationTL", &TranslationTL::Initialization, &TranslationTL::Finalization},
    // Database
    {"DbAdaptDBX", &DbAdaptDBX::TUnitController::Initialization, &DbAdaptDBX::TUnitController::Finalization},
    // Catalog, and the customer and folio constants that copy column names from it
    {"VelmoraFX", &VelmoraFX::Initialization, &VelmoraFX::Finalization},
    {"VelmoraColumnNames", &VelmoraColumnNames::Initialization, &VelmoraColumnNames::Finalization},
    {"VelmoraServerObjects", &VelmoraServerObjects::Initialization, &VelmoraServerObjects::Finalization},
    {"CustomerKL", &CustomerKL::Initialization, &CustomerKL::Finalization},
    {"FolioKL", &FolioKL::Initialization, &FolioKL::Finalization},
    // Database components
    {"DataComponents", &DataComponents::Initialization, &DataComponents::Finalization},
    // The personnel constants, which copy column names from the catalog
    {"PersonelKL", &PersonelKL::Initialization, &PersonelKL::Finalization},
    // Domain: the settings catalogue and its check first
    {"HotelSetupKL", &HotelSetupKL::Initialization, &HotelSetupKL::Finalization},
    {"DataSetCL", &DataSetCL::TUnitController::Initialization, &DataSetCL::TUnitController::Finalization},
    {"RDBFX", &RDBFX::Initialization, &RDBFX::Finalization},
    // Domain units in their order of building; the crash-report hook (it registers with the
    // crash-report pack only when that pack is active); the session observers last: the terminal
    // functions' (it makes the broadcaster), then the login service's
    {"HotelSetupFX", &HotelSetupFX::Initialization, &HotelSetupFX::Finalization},
    {"CustomerFX", &CustomerFX::Initialization, &CustomerFX::Finalization},
    {"HotelSetupMX", &HotelSetupMX::Initialization, &HotelSetupMX::Finalization},
    {"CountryFX", &CountryFX::Initialization, &CountryFX::Finalization},
    {"PersonnelFX", &PersonnelFX::Initialization, &PersonnelFX::Finalization},
    {"PersonelAccessFX", &PersonelAccessFX::Initialization, &PersonelAccessFX::Finalization},
    {"DepartmentFX", &DepartmentFX::Initialization, &DepartmentFX::Finalization},
    {"CashBoxFX", &CashBoxFX::Initialization, &CashBoxFX::Finalization},
    {"IdentityFX", &IdentityFX::Initialization, &IdentityFX::Finalization},
    {"ProjectCodesFX", &ProjectCodesFX::Initialization, &ProjectCodesFX::Finalization},
    {"NotificationSMX", &NotificationSMX::Initialization, &NotificationSMX::Finalization},
    {"EurekaLogHandler", &EurekaLogHandler::Initialization, &EurekaLogHandler::Finalization},
    {"TerminalFX", &TerminalFX::Initialization, &TerminalFX::Finalization},
    {"LoginSMX", &LoginSMX::Initialization, &LoginSMX::Finalization},
    // Export (last)
    {"KVOCompact", &KVOCompact::Initialization, &KVOCompact::Finalization},
};

size_t Started = 0;  // steps whose Initialization has run
bool Initialized = false;

void Report(const char* unit, const char* phase) noexcept {
    try {
        const String msg = u"Error : " + Utf8ToString(phase) + u" of " + Utf8ToString(unit) + u" failed - " +
                           KVOCompact::CurrentExceptionMessage();
        std::fprintf(stderr, "%s\n", U8(msg).c_str());
        WriteLog(msg);
    } catch (...) {
    }
}

}  // namespace

const TUnitStep* Steps(size_t& Count) {
    Count = sizeof UnitSteps / sizeof UnitSteps[0];
    return UnitSteps;
}

VELMORA_STARTUP_CODE void Initialize() noexcept {
    if (Initialized) return;
    Initialized = true;
    size_t n = 0;
    const TUnitStep* steps = Steps(n);
    for (Started = 0; Started < n; ++Started) {
        const TUnitStep& s = steps[Started];
        try {
            if (s.Initialization) s.Initialization();
        } catch (...) {
            Report(s.Name, "Initialization");
        }
    }
}

void Finalize() noexcept {
    if (!Initialized) return;
    size_t n = 0;
    const TUnitStep* steps = Steps(n);
    while (Started > 0) {
        const TUnitStep& s = steps[--Started];
        try {
            if (s.Finalization) s.Finalization();
        } catch (...) {
            Report(s.Name, "Finalization");
        }
    }
    // The platform's process-wide caches go last: a module that is unloaded takes their pointers with it.
    ReleaseDbBackends();
    ReleaseCrashPack();
    ReleaseCollators();
    ReleaseAnsiCodePage();
    Initialized = false;
}

bool IsInitialized() { return Initialized; }

}  // namespace Startup
