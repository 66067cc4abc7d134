// Lists of keys (hotel numbers, department keys, user numbers ...) that callers pass as comma-separated
// text. Such a list reaches a statement only as the integers read from it: anything else in it is
// refused before a statement is built.
#pragma once

#include "foundation/BaseCL.h"
#include "platform/rtl/String.h"

#include <vector>

class TIntegerListCL : public TBaseCL {
    VELMORA_CLASS(TIntegerListCL, TBaseCL)
public:
    // The integers of AList in order: pieces at ",", blanks around a piece allowed, empty pieces
    // skipped (so the empty list gives none). A piece that is no whole number raises
    // EVelmoraException "<AClassName>.<AMethod>: '<piece>' in the list '<AList>' is no whole number".
    static std::vector<int> Parse(const String& AList, const String& AClassName, const String& AMethod);
    // The integers of Parse joined by ",", the form in which a list is written into a statement.
    static String CSV(const String& AList, const String& AClassName, const String& AMethod);
    static String Join(const std::vector<int>& AValues);
};
