// The product's own exceptions. A message begins with the raising class and method:
// "TA.Run: n=5".
#pragma once

#include "platform/rtl/Exceptions.h"

class EVelmoraException : public Exception {
    VELMORA_CLASS(EVelmoraException, Exception)
public:
    // Message: AClassName + "." + ProcName + ": " + Msg.
    EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg);

protected:
    struct RawMessage {};
    EVelmoraException(RawMessage, String Msg) : Exception(std::move(Msg)) {}
};

class EBrokenConnectionException : public EVelmoraException {
    VELMORA_CLASS(EBrokenConnectionException, EVelmoraException)
public:
    using EVelmoraException::EVelmoraException;
};
