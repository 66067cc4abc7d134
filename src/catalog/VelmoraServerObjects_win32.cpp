// The Windows build reaches the hotel database on SQL Server only, which holds the objects itself.
#include "catalog/VelmoraServerObjects.h"

namespace VelmoraServerObjects {

void Initialization() {}
void Finalization() {}

}  // namespace VelmoraServerObjects
