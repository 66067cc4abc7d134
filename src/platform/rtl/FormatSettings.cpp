// The system-wide format settings. They are built before any other global of the library (init_priority),
// so that start-up code running from the module's load hook already sees them.
#include "platform/rtl/FormatSettings.h"

TFormatSettings FormatSettings __attribute__((init_priority(101))) = TFormatSettings::System();
