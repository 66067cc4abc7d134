// TString: the library's text helpers, all static. Positions are 1-based and lengths count UTF-16
// code units, as everywhere in the library.
#pragma once

#include "foundation/BaseCL.h"
#include "foundation/CustomerTL.h"
#include "foundation/ReservationTL.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/CharSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Raised by the base64 operations.
VELMORA_EXCEPTION(EMimeError, Exception)

using TMimeBytes = std::vector<uint8_t>;
using PMimeBytes = const TMimeBytes*;

using ShortStringArray = std::vector<String>;
using TStringArray = std::vector<String>;

class TString : public TBaseCL {
    VELMORA_CLASS(TString, TBaseCL)
public:
    // Joins a person's names by a layout such as "L, F" or "F M L" (letters F, L and M, read
    // without letter case; the text around them is written upper-cased). An empty name drops
    // itself and the separator before it. Without a usable layout: "first middle last" when all
    // three are given, else "first last", else the last name.
    static String FormatFullName(const String& AFormat, const String& AFirstName, const String& ALastName,
                                 const String& AMiddleName);

    // Cleaning, searching, tokens and lists (StringCLClean.cpp, StringCLSearch.cpp).
    static String StripBrackets(const String& AString);
    // Blanks and " * / : < > ? \ | replaced by AReplaceChar (a text; empty removes them).
    static String StripInvalidFileChars(const String& Value, const String& AReplaceChar);
    // The same for blank, " * - . / : < > ? \ |.
    static String StripInvalidComponentNameChars(const String& Value, const String& AReplaceChar);
    // Characters not in AValidChars replaced by AReplaceChar's first character, or removed when it
    // is empty.
    static String StripInvalidChars(const String& AString, const String& AValidChars, const String& AReplaceChar);
    // With AOnlyLeading: leading ALeadingChar dropped, the first other character kept, later ones
    // kept when valid and replaced by the text AReplaceChar when not. Without: the form above.
    static String StripInvalidChars(const String& AString, const String& AValidChars, bool AOnlyLeading,
                                    Char ALeadingChar, const String& AReplaceChar);
    static String StripInvalidSQLChars(const String& Value);
    static String StripHTMLTags(const String& AHTML);
    static String StripRTFTags(const String& ARTF);
    static String TrimTrailingLineFeed(const String& AString);
    static String RightTrimChars(const String& S, const String& Chars);
    // Only * + - / 0-9 A-Z a-z and the letters with codes 197, 198, 214, 216, 229, 230, 246, 248.
    static String QualifyString(const String& AStr);
    static String FastKeepChars(const String& AText, const TSysCharSet& AChars);
    static String ExtractNumbers(const String& AStr);
    // Lower-cased by the locale, then a to z upper-cased at the start and after each blank.
    static String UpcaseFirstChar(const String& AString);
    static String RemoveCountryCodeFromPhoneMask(const String& APhoneMask);
    // Padded on the left with AChar to ALength, or cut to its first ALength characters.
    static String LeftPadStr(const String& AStr, Char AChar, int ALength);
    static String ConcatWithWildcard(const String& Target, const String& Source, const String& Wildcard);
    // AStr trimmed, or the resource text "(Empty)" when that is empty.
    static String Empty(const String& AStr);

    static int CharacterCount(Char ACharValue, const String& AString);
    static bool Unique(const String& AString);
    // Non-overlapping occurrences; 0 when either text is empty.
    static int CountPos(const String& SubStr, const String& S);
    static int LastPos(const String& SubStr, const String& S);
    // EmptyValue for an empty Str; else the position of Sep + SubStr + Sep in Str (both upper-cased
    // by the locale), 0 when absent. Callers enclose Str in Sep.
    static int PosCSV(const String& SubStr, const String& Str, int EmptyValue, const String& Sep);
    // The earliest position of a start value, SubStr and an end value written together. A value
    // that is no array is one value (its text, empty for Null); of an array the first StartCount
    // (EndCount) elements count.
    static int PosToken(const String& SubStr, const String& Str, int StartCount, int EndCount,
                        const Variant& StartValues, const Variant& EndValues, bool BreakAfterFirstMatch);
    // Every text occurs in AString (compared with a to z upper-cased); True for none.
    static bool TextInString(const TStringArray& Texts, const String& AString);
    // An element equals Value (compared with a to z upper-cased).
    static bool IndexOf(const String& Value, const TStringArray& Array);
    // The locale's comparison of Str and AStr (with coCaseInsensitive Str itself becomes upper
    // case); with coByChar, when they differ and neither is empty, the number of characters of Str
    // not found in AStr instead (removed from Str with coRemoveInvalidChars as well).
    static int CompareStr(String& Str, const String& AStr, TCompareOptionSet CompareOptionSet);

    // The text before the first Token, deleted from S with the Token; without one, all of S.
    static String ResolveNextToken(String& S, Char Token);
    static ShortStringArray Explode(const String& AStr, const String& ASeparator);
    static String Implode(const ShortStringArray& AList, Char ASeparator);
    static String ArrayToCSV(const String& ASeparatorStr, const String& ABeginStr, const String& AEndStr,
                             const TStringArray& AArray);
    static int StringArrayElementMaxLength(const TStringArray& AStringArray);
    static String TagAdd(const String& ATag, const String& AString);
    static bool TaggedToString(const String& ATag, const String& ATaggedValue, String& AString);
    static String VarToStrDef(const Variant& AVariant, const String& ADefaultValue);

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

    // Checks of typed input and encodings for other systems (StringValidators.cpp, StringCreditCard.cpp,
    // StringEncoders.cpp).
    // False when the name holds a double quote or one of * / : < > ? \ |.
    static bool ValidFileName(const String& AFileName);
    // Every character a member of AValidChars; true for the empty text.
    static bool ValidateString(const String& AStr, const TSysCharSet& AValidChars);
    static bool ValidEmailAddress(const String& emailAddress);
    // A card number well formed for its type; MessageText the type's name, or why not.
    static bool ValidCreditCard(const String& CardNumber, String& MessageText);
    // Exactly Len digits.
    static bool ValidEANNumber(const String& EAN, int Len);
    // AValue has AValidLength digits, or more whose leading extras are zeros (any digits when
    // ForceStripPrefixChars); then AValue becomes its last AValidLength digits.
    static bool ValidateEAN(String& AValue, int AValidLength, bool ForceStripPrefixChars);
    // The pieces that are whole numbers of 0 or more, joined by Separator.
    static String ValidNumberCSV(const String& Value, Char Separator);
    // A text made safe as a literal inside an SQL LIKE pattern.
    static String EscapeString(const String& AStr);
    // A text encoded for a URL query parameter.
    static String ConvertParam(const String& AParam);
    // The codes of the GSM 7-bit default alphabet, one byte a character.
    static std::string ConvertTo7Bit(const String& AText);
    // Base64 of the first ASize bytes of *P; raises EMimeError.
    static String MIMEEncode(PMimeBytes P, int ASize);
    // The bytes of a base64 text in a new stream positioned at its start; ADiscard receives the number
    // of padding bytes at its end. Raises EMimeError on a text that is no base64.
    static std::unique_ptr<TMemoryStream> MIMEDeCode(const String& ACode, int& ADiscard);

    // Numbers to texts and back (StringNumbers.cpp).
    // A currency amount from typed text: only "-", the digits and the decimal separator are kept, read
    // with the current settings, then with the Danish ones; ADefault when neither reads it.
    static Currency ToCurrDef(const String& AString, Currency ADefault);
    static Currency ToCurr(const String& AString);
    // An amount followed by a currency code ("100,00 DKK"); nothing changes for a blank text.
    static void ExtractCurrencyNumberAndCurrencyCode(const String& AStr, Currency& ACurrencyValue,
                                                     String& ACurrencyCode);
    // Decimal text padded on the left with "0" to ADigits characters (in front of a minus sign).
    static String FormatNumber(int ANumber, int ADigits);
    static String FormatReferenceNumber(int ANumber);
    static String FormatGuestNumber(int ANumber);
    // Reference number, then AChar and the guest number, or four blanks when AFullLength.
    static String FormatCompleteNumber(int AReferenceNumber, int AGuestNumber, bool AFullLength, Char AChar);
    // At least NumDigit digits, the minus sign before the zeros.
    static String LeadingZeros(int NumDigit, int Value);
    static String ZQIntToStrNoZero(int I);
    // Digits 0 to 9 only; true for the empty text.
    static bool IsNumeric(const String& AStr);
    // Keeps backspace, "," and the digits; any other key becomes NUL.
    static void NumKeyCommaOnly(Char& Key);
    // Random digits 0 to 8, and random letters and digits; not meant for secrets.
    static String RandomNumbers(int ALength);
    static String RandomString(int ALength);
    // The first 16 hexadecimal digits of a new GUID; the empty text when none can be made.
    static String GetGlobalUniqueIdentifier();

    // Prices, the smoker flag and sets as lists of ordinals (StringCodes.cpp).
    // Value with the pattern "#,##0" and, for 1 to 255 decimals, "." and that many "0".
    static String FormatPrice(uint8_t NumberOfDecimalsInPrices, Currency Value);
    static String SmokerToStr(TSmokerStatus ASmoker);
    static TSmokerStatus StrToSmoker(const String& AString);
    // The members' ordinal numbers in increasing order, joined by ",".
    static String ReservationStatusToCSV(TReservationStatusSet AStatusSet);
    static String ReservationTypeToCSV(TReservationTypeSet ATypeSet);
    // The same for a set of ASetSize (1, 2 or 4) bytes at SetParam, member 0 in the low bit of the
    // first byte; another size raises EArgumentException.
    static String SetToCSV(int ASetSize, const void* SetParam);
};
