// Integer conversion with a default.
#include "database/IntegerCL.h"

#include "foundation/SystemTL.h"

#include <algorithm>

// Turns loosely typed input into integers in two ways: a single value falls back to a default,
// while one bad element makes a whole list fail with an exception.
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

String TInteger::IntegerCSV(const String& AList, const String& AClassName, const String& AMethod) {
    if (Trim(AList).empty()) return String();
    String result;
    size_t at = 0;
    for (;;) {
        // After the last comma find returns npos, which min cuts to the text's size. With "1, 2"
        // the elements are "1" and " 2"; a trailing comma leaves an empty last element.
        const size_t end = std::min(AList.find(u',', at), AList.size());
        int n = 0;
        if (!TryStrToInt(Trim(AList.substr(at, end - at)), n))
            throw EVelmoraException(AClassName, AMethod,
                                    u"'" + AList + u"' is not a list of whole numbers separated by commas");
        result += (result.empty() ? u"" : u",") + IntToStr(n);
        if (end == AList.size()) return result;
        at = end + 1;
    }
}
