// Lends the schema catalog's column names to the constant tables of the foundation layer, which name
// their grid columns by the catalog's definitions but cannot reach the catalog themselves.
#pragma once

#include "platform/rtl/String.h"

namespace VelmoraColumnNames {

// The name of Column as the catalog's definition of Table spells it (letter case of the request
// ignored); raises EVelmoraException when the catalog is not loaded or defines no such column.
String ColumnName(const String& Table, const String& Column);

// Sets ColumnName as the foundation's catalog column resolver; runs after the catalog's start-up and
// before the units that fill their tables through it.
void Initialization();
void Finalization();

}  // namespace VelmoraColumnNames
