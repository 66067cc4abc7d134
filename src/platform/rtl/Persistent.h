// The base of objects that can copy their state from another object of a fitting class.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"

class TPersistent : public TObject {
    VELMORA_CLASS(TPersistent, TObject)
public:
    // Copies Source's state into this object; a class that cannot take Source raises
    // EConvertError "Cannot assign a <source class> to a <this class>".
    virtual void Assign(const TPersistent* Source);

protected:
    // The reverse hook: Source lets the destination's class copy itself.
    virtual void AssignTo(TPersistent* Dest) const;
};
