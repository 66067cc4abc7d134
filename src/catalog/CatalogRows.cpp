// The Add calls of the generated table definitions, made on a definition's first use.
#include "catalog/CatalogRows.h"

namespace {

constexpr int CurrencyPrecision = 10;

}  // namespace

void AddCatalogRows(TTableDef& ADef, const char16_t* APool, const TCatalogRow* ARows, int ACount) {
    // A position needs no length: the String runs from there to the pool's next null character.
    auto text = [APool](std::uint32_t At) { return String(APool + At); };
    for (int i = 0; i < ACount; ++i) {
        const TCatalogRow& r = ARows[i];
        const int at = r.Kind == TCatalogAdd::Currency
                           ? ADef.Add(text(r.FieldName), true, CurrencyPrecision, r.DataType, r.Size, r.Required,
                                      r.Visible, r.KeyField, 0, 0, text(r.KeyNames), text(r.FKeyNames),
                                      text(r.FTableName), text(r.ResultField))
                           : ADef.Add(text(r.FieldName), r.DataType, r.Size, r.Required, r.Visible, r.KeyField, 0, 0,
                                      text(r.KeyNames), text(r.FKeyNames), text(r.FTableName), text(r.ResultField));
        // The index comes from Add, not from i, because the two part ways if ADef already held
        // attributes or a name was not added again.
        if (r.Credential) ADef.Items(at)->Credential = true;
    }
}

// FTable copies the pointers and counts but not the data behind them, so the pool, rows and texts
// must outlive the definition.
TCatalogTableDef::TCatalogTableDef(bool AValue, const TCatalogTable& ATable) : TTableDef(AValue), FTable(ATable) {
    SetTableName(FTable.Pool + FTable.Name);
    DeferAttributes();
}

TCatalogTableDef::~TCatalogTableDef() = default;

bool TCatalogTableDef::FindAttributeName(StringView AName, String& AFound) const {
    // The attributes are the rows' names in row order, a name held already not added again.
    for (int i = 0; i < FTable.RowCount; ++i) {
        const StringView name(FTable.Pool + FTable.Rows[i].FieldName);
        if (SameText(name, AName)) {
            // The caller gets the spelling of the row, not that of AName; on false AFound keeps
            // its old value.
            AFound = String(name);
            return true;
        }
    }
    return false;
}

bool TCatalogTableDef::IsCredentialName(const String& AFieldName) const {
    for (int i = 0; i < FTable.RowCount; ++i)
        if (FTable.Rows[i].Credential && SameText(FTable.Pool + FTable.Rows[i].FieldName, AFieldName)) return true;
    return false;
}

void TCatalogTableDef::MakeAttributes() {
    // The array is filled locally and moved in when complete, so an exception part-way leaves
    // FTexts null and a later call starts afresh. Once set it is kept, which keeps references from
    // PropertyText valid.
    if (!FTexts) {
        auto texts = std::make_unique<String[]>(static_cast<std::size_t>(FTable.TextCount));
        for (int i = 0; i < FTable.TextCount; ++i) texts[static_cast<std::size_t>(i)] = FTable.Pool + FTable.Texts[i];
        FTexts = std::move(texts);
    }
    AddCatalogRows(*this, FTable.Pool, FTable.Rows, FTable.RowCount);
}
