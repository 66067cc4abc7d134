// Text as the library sees it: UTF-16 code units, so lengths, positions and cuts are the same as the
// run-time library's. Positions are 1-based where the run-time library's are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using Char = char16_t;
using String = std::u16string;
using StringView = std::u16string_view;

// UTF-8 is the form of texts at the edges of the Linux build (file names, the console, test output).
String Utf8ToString(std::string_view utf8);
std::string StringToUtf8(StringView text);

// Shorthand for literals and for the console: S("abc"), U8(text).
inline String S(const char16_t* text) { return String(text); }
inline std::string U8(StringView text) { return StringToUtf8(text); }

// Length in UTF-16 code units, as a signed value like the run-time library's.
inline int Length(StringView s) { return static_cast<int>(s.size()); }

// Position (1-based) of the first occurrence of Sub in S, 0 when absent or Sub is empty.
int Pos(StringView Sub, StringView S, int Offset = 1);
// Count characters from Index (1-based); an index below 1 counts as 1, a count past the end is clipped.
String Copy(StringView S, int Index, int Count);
// Remove Count characters from Index (1-based), clipped as Copy is.
void Delete(String& S, int Index, int Count);
// Insert Source before position Index (1-based, clipped to 1..Length+1).
void Insert(StringView Source, String& S, int Index);

// Trimming removes characters at or below the blank: blanks and control characters.
String Trim(StringView S);
String TrimLeft(StringView S);
String TrimRight(StringView S);

// Letter case of the 26 ASCII letters only; the locale-aware forms are in text/AnsiText.h.
String UpperCase(StringView S);
String LowerCase(StringView S);
int CompareStr(StringView A, StringView B);
int CompareText(StringView A, StringView B);
bool SameText(StringView A, StringView B);

String IntToStr(int64_t Value);
String IntToHex(uint64_t Value, int Digits);
// Decimal (optional sign, blanks around allowed) or hexadecimal with a leading "$" or "0x".
bool TryStrToInt(StringView S, int& Value);
bool TryStrToInt64(StringView S, int64_t& Value);
int StrToInt(StringView S);        // raises EConvertError
int64_t StrToInt64(StringView S);  // raises EConvertError
int StrToIntDef(StringView S, int Default);

String StringOfChar(Char C, int Count);
