// The product exceptions.
#include "foundation/SystemTL.h"

EVelmoraException::EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg)
    : Exception(AClassName + u"." + ProcName + u": " + Msg) {}
