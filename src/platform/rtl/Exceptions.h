// The run-time library's exception tree. Every exception carries a settable message; what() gives it
// as UTF-8 for code outside the library (test runners, the console).
#pragma once

#include "platform/rtl/Object.h"

#include <exception>
#include <string>

// Defines the root exception, which is both a library object and a std::exception, and the tree of
// classes derived from it. The message is kept as a String; what() converts it to UTF-8 when first
// asked and keeps the result in the object, so SetMessage has to discard that copy. The derived
// classes add no state and differ only in type, which is what handlers select on.
class Exception : public TObject, public std::exception {
    VELMORA_CLASS(Exception, TObject)
public:
    explicit Exception(String Msg) : FMessage(std::move(Msg)) {}
    const String& Message() const { return FMessage; }
    void SetMessage(String Msg) {
        FMessage = std::move(Msg);
        // Without this, what() would go on returning the old text. Pointers it returned earlier
        // must not be used after this call.
        FUtf8.clear();
    }
    const char* what() const noexcept override;

private:
    String FMessage;
    // Mutable because the const what() fills it. Empty means not converted yet.
    mutable std::string FUtf8;
};

// The definition ends in its own semicolon, so uses are written without one. The inherited
// constructor takes the message.
#define VELMORA_EXCEPTION(Cls, Parent)                                                                                 \
    class Cls : public Parent {                                                                                        \
        VELMORA_CLASS(Cls, Parent)                                                                                     \
    public:                                                                                                            \
        using Parent::Parent;                                                                                          \
    };

// A parent must be declared above its children. EInvalidOp descends from EMathError, so a handler
// for EConvertError does not catch it.
VELMORA_EXCEPTION(EAbort, Exception)
VELMORA_EXCEPTION(EConvertError, Exception)
VELMORA_EXCEPTION(EArgumentException, Exception)
VELMORA_EXCEPTION(EListError, Exception)
VELMORA_EXCEPTION(EStringListError, Exception)
VELMORA_EXCEPTION(EVariantError, Exception)
VELMORA_EXCEPTION(EInOutError, Exception)
VELMORA_EXCEPTION(EOSError, Exception)
VELMORA_EXCEPTION(EDatabaseError, Exception)
VELMORA_EXCEPTION(EIntError, Exception)
VELMORA_EXCEPTION(ERangeError, EIntError)
VELMORA_EXCEPTION(EMathError, Exception)
VELMORA_EXCEPTION(EInvalidOp, EMathError)
VELMORA_EXCEPTION(EInvalidOperation, Exception)
VELMORA_EXCEPTION(EInvalidPointer, Exception)
VELMORA_EXCEPTION(EAccessViolation, Exception)
VELMORA_EXCEPTION(EOutOfMemory, Exception)
VELMORA_EXCEPTION(EFCreateError, Exception)
VELMORA_EXCEPTION(EFOpenError, Exception)
VELMORA_EXCEPTION(EStreamError, Exception)
VELMORA_EXCEPTION(EReadError, EStreamError)
VELMORA_EXCEPTION(EWriteError, EStreamError)
VELMORA_EXCEPTION(EAbstractError, Exception)
// A typecast of an object to a class it does not belong to.
VELMORA_EXCEPTION(EInvalidCast, Exception)
