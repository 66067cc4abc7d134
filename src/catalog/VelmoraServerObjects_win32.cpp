// The Windows build reaches the hotel database on SQL Server only, which holds the objects itself.
#include "catalog/VelmoraServerObjects.h"

#include "platform/rtl/StartupCode.h"

namespace VelmoraServerObjects {

VELMORA_STARTUP_CODE void Initialization() {}
void Finalization() {}

}  // namespace VelmoraServerObjects
