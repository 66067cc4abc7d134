// The schema catalog of the hotel database: VelmoraDef, the one catalog object, which owns one
// table definition of every table. Queries copy their table's definition from it, look-ups and
// relations find their other table through it, and other code names tables and columns through
// its read-only texts (VelmoraDef->Customer()->ADDRESS1() is "ADDRESS1").
#pragma once

#include "catalog/VelmoraDefs.h"

// Made by the unit's start-up and freed by its shut-down; none outside that span. The unit owns it.
extern TVelmoraDef* VelmoraDef;

namespace VelmoraFX {

// Makes VelmoraDef and registers it with the database layer as the catalog that relations are
// resolved through.
void Initialization();
// Unregisters and frees VelmoraDef with every definition and attribute it holds.
void Finalization();

}   // namespace VelmoraFX
