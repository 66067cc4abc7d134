// On Linux the library keeps the run-time library's plain settings whatever the process locale says.
#include "platform/rtl/FormatSettings.h"

TFormatSettings TFormatSettings::System() { return TFormatSettings(); }
