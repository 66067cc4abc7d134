// The hotel settings catalogue: one row per setting with its editor tab, the key of its row in table
// HotelSetup, its default, its kind, whether it may hold a value per hotel, and a one-entry cache of the
// value last read. Start-up checks the compiled rows' order and keys (a problem shows a message box;
// loading goes on) and takes the texts of the language loaded and the machine's program-files folder;
// the first use makes the rows from the compiled ones, with the empty keys filled and the defaults that
// depend on the machine or the language. The store and the settings master read it; the master writes
// Cached and Loaded.
#pragma once

#include "domain/settings/HotelSetupTL.h"

#include <array>
#include <vector>

// The display text of each kind. The last one is spelt with three Y's, as the suite has always shown it.
inline constexpr std::array<const char16_t*, SettingKindCount> SettingKindNames{
    u"Unknown", u"String", u"Boolean", u"Integer", u"Time", u"Color", u"Float", u"DateTime", u"DateTimeYYYMMDD"};

// The caption of each editor tab.
extern const std::array<const char16_t*, TabPageNameCount> TabPageCaptions;

using TSettingRecords = std::vector<TSettingRecord>;

// The catalogue, indexed by TSetting; made on first use (from any thread), after the start-up, which
// runs first when it has not yet.
TSettingRecords& SettingRecords();
// The row of ASetting; raises ERangeError for an ordinal outside TSetting.
TSettingRecord& SettingRecord(TSetting ASetting);
// Whether the catalogue marks ASetting as a credential (a password, access code, PIN, key or user name
// of an outside service); false for an ordinal outside TSetting.
bool IsCredentialSetting(TSetting ASetting);
// Whether ASearchKey (trimmed, letter case ignored) is the key of a credential setting.
bool IsCredentialSearchKey(const String& ASearchKey);
// The translatable captions of the house-owner choice: "Unknown", "Only house owner", "Not house
// owner", "All".
const std::array<String, 4>& HouseOwnerCaptions();

// The rows as compiled: keys as given (most empty), Loaded 0, defaults not yet built.
TSettingRecords CompiledSettingRecords();
// The start-up check over ARecords, whose row i stands for the setting of ordinal i: a message box for
// every row whose SettingType is not its index, then, row by row, the empty key filled from the name,
// Loaded set to -1 and an error box for every later row that has the same SettingType or, trimmed and
// without regard to case, the same key as compiled. Nothing is corrected and nothing stops the check.
void CheckSettingRecords(TSettingRecords& ARecords);

namespace HotelSetupKL {
void Initialization();
// Frees the catalogue and the captions.
void Finalization();
}  // namespace HotelSetupKL
