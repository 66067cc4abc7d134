// TInteger: integers from loosely typed values (settings, query columns) with a fallback, and lists
// of integers checked before they go into a statement.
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
    // A caller's comma-separated list of whole numbers (blanks around an element allowed) rebuilt
    // from the parsed numbers, "," between them and no blanks, so that nothing else can reach the
    // statement it is pasted into; empty for an empty text or one of blanks only. Any other text
    // raises EVelmoraException "<AClassName>.<AMethod>: ..." quoting the list.
    static String IntegerCSV(const String& AList, const String& AClassName, const String& AMethod);
};
