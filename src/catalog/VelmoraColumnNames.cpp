// The catalog column resolver of the foundation's column tables.
#include "catalog/VelmoraColumnNames.h"

#include "catalog/VelmoraFX.h"
#include "foundation/CatalogColumns.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/StartupCode.h"

namespace VelmoraColumnNames {

String ColumnName(const String& Table, const String& Column) {
    if (VelmoraDef == nullptr)
        throw EVelmoraException(u"VelmoraColumnNames", u"ColumnName", u"the catalog is not loaded");
    const TTableDef* def = VelmoraDef->GetTableByName(Table);
    String name;
    // The catalog's own definitions answer from their rows, without making their attributes.
    if (const auto* own = dynamic_cast<const TCatalogTableDef*>(def)) {
        if (own->FindAttributeName(Column, name)) return name;
    } else if (const int index = def != nullptr ? def->Exist(Column) : -1; index >= 0) {
        return def->Items(index)->FieldName;
    }
    throw EVelmoraException(u"VelmoraColumnNames", u"ColumnName",
                            u"the catalog defines no column " + Table + u"." + Column);
}

VELMORA_STARTUP_CODE void Initialization() { SetCatalogColumnResolver(&ColumnName); }

void Finalization() { SetCatalogColumnResolver(nullptr); }

}  // namespace VelmoraColumnNames
