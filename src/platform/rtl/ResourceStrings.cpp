// The translation table of the string resources.
#include "platform/rtl/ResourceStrings.h"

namespace {

// Set by SetResourceTranslation, freed when the translation is cleared.
std::map<String, String>* GTranslation = nullptr;

}  // namespace

String LoadResString(StringView Key, StringView English) {
    const auto* table = GTranslation;
    if (table != nullptr) {
        // A key that is found wins even when its translation is empty.
        const auto it = table->find(String(Key));
        if (it != table->end()) return it->second;
    }
    return String(English);
}

String LoadResString(StringView Prefix, int64_t Index, StringView English) {
    if (GTranslation == nullptr) return String(English);
    return LoadResString(String(Prefix) + u"." + IntToStr(Index), English);
}

void SetResourceTranslation(std::map<String, String> Texts) {
    // Texts is this function's own copy, so the old table can go first. An empty map leaves the
    // pointer null, which the lookups take as no translation.
    ClearResourceTranslation();
    if (!Texts.empty()) GTranslation = new std::map<String, String>(std::move(Texts));
}

void ClearResourceTranslation() {
    delete GTranslation;
    // The lookups test this pointer, and a second clearing must find nothing to delete.
    GTranslation = nullptr;
}
