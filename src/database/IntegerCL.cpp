// Integer conversion with a default.
#include "database/IntegerCL.h"

int TInteger::VarToIntDef(const Variant& AValue, int ADefaultValue) {
    if (VarIsNull(AValue)) return ADefaultValue;
    if (VarIsStr(AValue) && AValue.AsString().empty()) return ADefaultValue;
    try {
        return AValue.AsInteger();
    } catch (const Exception&) {
        // Any conversion failure (a text that is no number, an overflow, an array) means "no value".
        return ADefaultValue;
    }
}
