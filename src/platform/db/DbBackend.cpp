// The backend registry and the parameter helpers of the data-access platform.
#include "platform/db/DbBackend.h"

#include <map>

// Each backend's registration and the release of its tables; the embedded backend is not part of
// every build (DbBackend_*.cpp).
void RegisterBuiltInDbBackends();
void ReleaseBuiltInDbBackends();

namespace {

struct TRegistry {
    std::vector<std::pair<String, TDbBackendFactory>> Items;
    bool BuiltInsDone = false;
};

TRegistry* TheRegistry = nullptr;  // freed by ReleaseDbBackends, after the last session is gone

TRegistry& Registry() {
    if (!TheRegistry) TheRegistry = new TRegistry();
    TRegistry* registry = TheRegistry;
    if (!registry->BuiltInsDone) {
        registry->BuiltInsDone = true;
        RegisterBuiltInDbBackends();
    }
    return *registry;
}

}  // namespace

String DbParam(const TDbParams& Params, StringView Name, const String& Default) {
    for (const auto& [n, v] : Params)
        if (SameText(n, Name)) return v;
    return Default;
}

String DbParamsText(const TDbParams& Params) {
    String out;
    for (const auto& [n, v] : Params) {
        if (!out.empty()) out += u';';
        out += n + u"=" + (SameText(n, u"Password") || SameText(n, u"PWD") ? String(u"*****") : v);
    }
    return out;
}

void RegisterDbBackend(const String& Name, TDbBackendFactory Factory) {
    auto& items = Registry().Items;
    for (auto& item : items)
        if (SameText(item.first, Name)) {
            item.second = std::move(Factory);
            return;
        }
    items.emplace_back(Name, std::move(Factory));
}

bool DbBackendExists(StringView Name) {
    for (const auto& item : Registry().Items)
        if (SameText(item.first, Name)) return true;
    return false;
}

std::unique_ptr<TDbBackend> CreateDbBackend(StringView Name) {
    for (const auto& item : Registry().Items)
        if (SameText(item.first, Name)) return item.second();
    throw EDatabaseError(u"No database backend named \"" + String(Name) + u"\" is available.");
}

void ReleaseDbBackends() {
    ReleaseBuiltInDbBackends();
    delete TheRegistry;
    TheRegistry = nullptr;
}
