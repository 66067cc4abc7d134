// TTStrings: static helpers on string lists (joining, trimming, searching, expanding number ranges).
#pragma once

#include "foundation/BaseCL.h"
#include "platform/rtl/StringList.h"

#include <functional>
#include <memory>

// The question callback through which a long operation asks its user: the handler sets ModalResult to
// the dialog result of the button chosen.
using TDialogEvent =
    std::function<void(int& ModalResult, const String& QuestMsg, const String& Description, int AStatusCode)>;

class TTStrings : public TBaseCL {
    VELMORA_CLASS(TTStrings, TBaseCL)
public:
    // The most numbers one expansion gives; a larger range counts as an error.
    static constexpr int MaxNumbers = 100000;

    // APrefix + the items joined by ASeparator + ASuffix; the empty text for an empty list.
    static String ToCSV(const TStrings& AStrings, const String& ASeparator, const String& APrefix,
                        const String& ASuffix);
    static void Trim(TStrings& S);
    static void TrimLeft(TStrings& S);
    static void TrimRight(TStrings& S);
    // AStr occurs in AStrComp, both compared up to their first NUL character.
    static bool StrInStr(const String& AStr, const String& AStrComp);
    static bool StrInStringList(const String& AStr, const TStrings& AStringList);
    // A list of numbers and ranges ("1,3-5,8") expanded into its numbers, in order; an empty list when
    // AStr holds other characters, nothing (nullptr) after an error.
    static std::unique_ptr<TStringList> GetNumbersStringList(const String& AStr, Char ADelimiter, Char AContDelimiter);
    // The expansion joined by commas; the empty text when it gives nothing.
    static String GetNumbers(const String& AStr, Char ADelimiter, Char AContDelimiter);
};
