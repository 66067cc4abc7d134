// TString: the library's text helpers, all static. Positions are 1-based and lengths count UTF-16
// code units, as everywhere in the library.
#pragma once

#include "foundation/BaseCL.h"
#include "platform/rtl/String.h"

class TString : public TBaseCL {
    VELMORA_CLASS(TString, TBaseCL)
public:
    // Joins a person's names by a layout such as "L, F" or "F M L" (letters F, L and M, read
    // without letter case; the text around them is written upper-cased). An empty name drops
    // itself and the separator before it. Without a usable layout: "first middle last" when all
    // three are given, else "first last", else the last name.
    static String FormatFullName(const String& AFormat, const String& AFirstName, const String& ALastName,
                                 const String& AMiddleName);
};
