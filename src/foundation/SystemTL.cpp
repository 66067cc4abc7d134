// The product exceptions.
#include "foundation/SystemTL.h"

#include "platform/rtl/Format.h"

EVelmoraException::EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg)
    : Exception(AClassName + u"." + ProcName + u": " + Msg) {}

// With arguments, the class and method names are part of the pattern too. A literal percent sign
// in Msg must then be written "%%", but stays single when Args is empty.
EVelmoraException::EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg,
                                     const TVarRecArray& Args)
    : Exception(Args.empty() ? AClassName + u"." + ProcName + u": " + Msg
                             : Format(AClassName + u"." + ProcName + u": " + Msg, Args)) {}
