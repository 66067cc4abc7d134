// The Add calls of the generated table definitions.
#include "catalog/CatalogRows.h"

namespace {

constexpr int CurrencyPrecision = 10;

}   // namespace

void AddCatalogRows(TTableDef& ADef, std::span<const TCatalogRow> ARows) {
    for (const TCatalogRow& r : ARows) {
        if (r.Kind == TCatalogAdd::Currency)
            ADef.Add(r.FieldName, true, CurrencyPrecision, r.DataType, r.Size, r.Required, r.Visible, r.KeyField, 0,
                     0, r.KeyNames, r.FKeyNames, r.FTableName, r.ResultField);
        else
            ADef.Add(r.FieldName, r.DataType, r.Size, r.Required, r.Visible, r.KeyField, 0, 0, r.KeyNames,
                     r.FKeyNames, r.FTableName, r.ResultField);
    }
}
