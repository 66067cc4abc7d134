// The catalog column resolver of the foundation's column tables.
#include "catalog/VelmoraColumnNames.h"

#include "catalog/VelmoraFX.h"
#include "foundation/CatalogColumns.h"
#include "foundation/SystemTL.h"

namespace VelmoraColumnNames {

String ColumnName(const String& Table, const String& Column) {
    if (VelmoraDef == nullptr)
        throw EVelmoraException(u"VelmoraColumnNames", u"ColumnName", u"the catalog is not loaded");
    const TTableDef* def = VelmoraDef->GetTableByName(Table);
    const int index = def != nullptr ? def->Exist(Column) : -1;
    if (index < 0)
        throw EVelmoraException(u"VelmoraColumnNames", u"ColumnName", u"the catalog defines no column " + Table +
                                                                            u"." + Column);
    return def->Items(index)->FieldName;
}

void Initialization() { SetCatalogColumnResolver(&ColumnName); }

void Finalization() { SetCatalogColumnResolver(nullptr); }

}   // namespace VelmoraColumnNames
