// Translation handlers: texts that units copy from the string resources into their tables at start-up
// would keep the old language after a change of language. Each such group of texts has a handler that
// loads it again; the program-wide list calls them all when the language changes.
#pragma once

#include "platform/rtl/ObjectList.h"
#include "platform/rtl/String.h"

#include <array>
#include <memory>

inline constexpr std::array<const char16_t*, 10> TranslationSourceNames{
    u"Undefined",    u"Wares",      u"Products",  u"Room subtypes", u"Halls",
    u"Table setups", u"Hall types", u"Countries", u"Currencies",    u"Product Group"};

class TRessourceArrayHandler : public TObject {
    VELMORA_CLASS(TRessourceArrayHandler, TObject)
public:
    // Loads the handler's group of texts again from the string resources.
    virtual void ReloadRessources() = 0;
};

// The registered handlers, owned: freeing the list frees them.
class TRessourceHandlerList : public TObjectList<TRessourceArrayHandler> {
    VELMORA_CLASS(TRessourceHandlerList, TObject)
public:
    // The program-wide list, made when there is none (also after the unit's shut-down has freed it).
    static TRessourceHandlerList& Shared();
    // Reloads every registered handler's texts, in registration order. Call it after the program
    // has switched its resource language.
    static void ChangeLanguage();
    // Takes AHandler out of the program-wide list and frees it; nothing when it is not registered. A
    // unit calls this at its shut-down, before it releases the tables its handler writes into. A list
    // made again after the unit's shut-down is freed when its last handler goes.
    static void Unregister(const TRessourceArrayHandler* AHandler);
};

namespace TranslationTL {
void Initialization();
// Frees the list and every handler still registered.
void Finalization();
}  // namespace TranslationTL
