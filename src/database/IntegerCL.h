// TInteger: integers from loosely typed values (settings, query columns) with a fallback.
#pragma once

#include "foundation/BaseCL.h"
#include "platform/rtl/Variant.h"

class TInteger : public TBaseCL {
    VELMORA_CLASS(TInteger, TBaseCL)
public:
    // ADefaultValue for Null, for the empty text and for any value that does not convert; never raises
    // for a value that cannot be converted.
    static int VarToIntDef(const Variant& AValue, int ADefaultValue);
    // AValue, or 0 when it is negative.
    static int NegAsZero(int AValue) { return AValue < 0 ? 0 : AValue; }
};
