// The product's own exceptions. A message begins with the raising class and method:
// "TA.Run: n=5".
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/VarRec.h"

#include <initializer_list>

class EVelmoraException : public Exception {
    VELMORA_CLASS(EVelmoraException, Exception)
public:
    // Message: AClassName + "." + ProcName + ": " + Msg.
    EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg);
    // Message: the pattern AClassName + "." + ProcName + ": " + Msg formatted with Args. Without
    // arguments the pattern is the message as it stands, so a "%" in a text is never read as a
    // directive; a pattern that does not fit its arguments raises EConvertError naming it.
    EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg, const TVarRecArray& Args);
    EVelmoraException(const String& AClassName, const String& ProcName, const String& Msg,
                      std::initializer_list<TVarRec> Args)
        : EVelmoraException(AClassName, ProcName, Msg, TVarRecArray(Args)) {}

    static EVelmoraException Create(const String& AClassName, const String& ProcName, const String& Msg) {
        return EVelmoraException(AClassName, ProcName, Msg);
    }
    static EVelmoraException CreateFmt(const String& AClassName, const String& ProcName, const String& Msg,
                                       const TVarRecArray& Args) {
        return EVelmoraException(AClassName, ProcName, Msg, Args);
    }

protected:
    struct RawMessage {};
    EVelmoraException(RawMessage, String Msg) : Exception(std::move(Msg)) {}
};

class EBrokenConnectionException : public EVelmoraException {
    VELMORA_CLASS(EBrokenConnectionException, EVelmoraException)
public:
    using EVelmoraException::EVelmoraException;
};
