// No COM outside Windows.
#include "platform/os/Com.h"

bool ComInitialize() { return false; }
void ComUninitialize() {}
