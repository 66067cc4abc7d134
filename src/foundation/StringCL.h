// TString: the library's text helpers, all static. Positions are 1-based and lengths count UTF-16
// code units, as everywhere in the library.
#pragma once

#include "foundation/BaseCL.h"
#include "platform/rtl/DateTime.h"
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

    // Completing typed dates and times (StringDates.cpp). The current settings are the process's
    // FormatSettings; they are read, never changed.
    // ADate completed relative to ASystemDate, written with ResultFormat (the short date pattern
    // when empty); the empty text when no date results.
    static String QualifyDate(TDateTime ASystemDate, const String& ADate, const String& ResultFormat);
    // A partial time completed and written as hours, separator, minutes; the empty text for none.
    static String QualifyTime(const String& ATime);
    // Date part (up to the first blank) and time part completed separately and joined.
    static String QualifyDateTime(const String& ADateTime);
    // A four-digit year (51..99 -> 19xx, 1..50 -> 20xx) or the empty text.
    static String QualifyYear(const String& AYear);
    // 0 for an empty or unreadable text.
    static TDateTime ToDateTime(const String& ADate);
    // -1 for an empty or unreadable text.
    static TDateTime ToTime(const String& ADate);
};
