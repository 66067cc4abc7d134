// String resources: texts the program shows, each known by a key ("SystemKL.YesNoNames.1") and an
// English text built into the program. A translation replaces texts by key; units that copy resource
// texts into their tables at start-up pick the translation up when they start again.
#pragma once

#include "platform/rtl/String.h"

#include <map>

// The text of Key: its translation when one is set, else English.
String LoadResString(StringView Key, StringView English);
// The text of entry Index of a resource table, keyed Prefix + "." + Index. The key is only made when a
// translation is set: the module's start-up loads hundreds of these.
String LoadResString(StringView Prefix, int64_t Index, StringView English);

// Sets (or, with an empty map, removes) the translation; keys absent from it keep their English
// text.
void SetResourceTranslation(std::map<String, String> Texts);
void ClearResourceTranslation();

#include <array>
#include <cstddef>

// The texts of a resource table, keyed Prefix + "." + index.
template <size_t N>
std::array<String, N> LoadResStrings(StringView Prefix, const std::array<const char16_t*, N>& English) {
    std::array<String, N> r;
    for (size_t i = 0; i < N; ++i) r[i] = LoadResString(Prefix, static_cast<int64_t>(i), English[i]);
    return r;
}
