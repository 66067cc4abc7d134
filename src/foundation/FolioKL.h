// Folio constants: the folio functions' messages, the folio search grid's columns and the handler that
// loads their texts again after a change of language.
#pragma once

#include "foundation/CatalogColumns.h"
#include "foundation/FolioTL.h"
#include "foundation/SystemTL.h"
#include "foundation/TranslationTL.h"
#include "platform/rtl/String.h"

#include <array>

// Indexed by TFolioType.
inline constexpr std::array<const char16_t*, ftMain + 1> FolioTypeNames{u"None", u"Sales", u"Invoice", u"Room",
                                                                        u"Hall", u"Table", u"Main"};

inline constexpr int FolioMessageCount = 73;
inline constexpr int FolioSearchColumnCount = 26;

// The folio message of Index, 1 to FolioMessageCount; raises ERangeError outside.
const String& FolioMessages(int Index);
// The search grid's columns. A row whose database column comes from the schema catalog has an empty
// FieldName until the catalog's names are filled in (by the first call after a start-up that found the
// catalog's resolver, from any thread); the fixed rows have theirs at once.
const std::array<TColumnProperty, FolioSearchColumnCount>& FolioSearchColumns();
// Where a row takes its FieldName (Row 0..25); no table for the fixed rows.
const TCatalogColumnSource& FolioSearchColumnSource(int Row);

// Loads the messages and the search columns' captions again; the columns' other fields stay.
class TFolioRAH : public TRessourceArrayHandler {
    VELMORA_CLASS(TFolioRAH, TRessourceArrayHandler)
public:
    void ReloadRessources() override;
};

namespace FolioKL {
// Loads the texts, registers the unit's TFolioRAH and keeps the catalog's resolver when one is set,
// through which the first use fills the catalog rows' FieldName.
void Initialization();
// Unregisters the handler, then releases the texts and the rows.
void Finalization();
}  // namespace FolioKL
