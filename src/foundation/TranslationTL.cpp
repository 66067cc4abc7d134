// The program-wide list of translation handlers.
#include "foundation/TranslationTL.h"

#include "platform/rtl/StartupCode.h"

namespace {

TRessourceHandlerList* GList = nullptr;  // owned
bool GRunning = false;                   // between the unit's start-up and its shut-down

void FreeList() {
    delete GList;
    GList = nullptr;
}

}  // namespace

TRessourceHandlerList& TRessourceHandlerList::Shared() {
    if (GList == nullptr) GList = new TRessourceHandlerList();
    return *GList;
}

void TRessourceHandlerList::ChangeLanguage() {
    if (GList == nullptr) return;
    for (int i = 0; i < GList->Count(); ++i) GList->Items(i)->ReloadRessources();
}

void TRessourceHandlerList::Unregister(const TRessourceArrayHandler* AHandler) {
    if (GList == nullptr || AHandler == nullptr) return;
    const int index = GList->IndexOf(AHandler);
    if (index < 0) return;
    GList->Delete(index);
    if (!GRunning && GList->Count() == 0) FreeList();
}

VELMORA_STARTUP_CODE void TranslationTL::Initialization() {
    FreeList();  // one made before the start (by a tool or an earlier run) is no longer anyone's
    GRunning = true;
}

void TranslationTL::Finalization() {
    GRunning = false;
    FreeList();
}
