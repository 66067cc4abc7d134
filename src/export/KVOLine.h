// One line of an export file, built as the bytes that reach the file: each field in the ANSI code page
// followed by the record's field terminator, then CR LF, written to the file in one piece.
//
// The record's texts are ShortStrings, already in the code page. A text of plain ASCII is copied as it
// stands (cut to N characters is then cut to N bytes); any other text makes the round trip through
// String that the general path takes (read, cut, convert back), so the bytes are the same either way.
// Dates and amounts are formatted with integer arithmetic where that gives the general formatter's
// text; outside that range (non-finite or far-off values) the general formatter does the work.
#pragma once

#include "export/KVORecords.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace KVOCompact {

class TExportLine {
public:
    // Reads the record's field terminator once.
    explicit TExportLine(const TKVORecord& Record);
    TExportLine(const TExportLine&) = delete;
    TExportLine& operator=(const TExportLine&) = delete;

    // Each of these writes one field and its terminator.
    void Empty() { Terminator(); }
    void Ascii(std::string_view Text);
    void Text(const String& Text);
    // Text cut to its first MaxChars characters.
    void Text(StringView Text, size_t MaxChars);
    // The ShortString at Offset, cut to its first MaxChars characters (0: whole).
    void Short(size_t Offset, size_t MaxChars = 0);
    // Two ShortStrings with one blank between them, cut to MaxChars characters.
    void ShortPair(size_t First, size_t Second, size_t MaxChars);
    void Integer(int64_t Value);
    // "yyyymmdd" and "yyyymmddhhnnsszzz".
    void Date(TDateTime Value);
    void Stamp(TDateTime Value);
    // Amount / 10000 as "0.00" with the record's decimal separator (FormatAmount's text).
    void Amount(int64_t Amount);
    // FloatToStr's text.
    void Float(double Value);

    void EndLine() { Append("\r\n", 2); }
    // The bytes built so far.
    std::string_view Bytes() const { return FHeap.empty() ? std::string_view(FInline, FLength) : std::string_view(FHeap); }

private:
    void Append(const char* Data, size_t Size) {
        if (FHeap.empty() && FLength + Size <= sizeof FInline) {
            CopySmall(FInline + FLength, Data, Size);
            FLength += Size;
        } else {
            AppendToHeap(Data, Size);
        }
    }
    void Append(std::string_view Bytes) { Append(Bytes.data(), Bytes.size()); }
    void AppendToHeap(const char* Data, size_t Size);
    // The few bytes of a field with fixed-size moves (two overlapping ones), not a library call each.
    static void CopySmall(char* To, const char* From, size_t Size) {
        if (Size > 16) {
            std::memcpy(To, From, Size);
        } else if (Size >= 8) {
            std::memcpy(To, From, 8);
            std::memcpy(To + Size - 8, From + Size - 8, 8);
        } else if (Size >= 4) {
            std::memcpy(To, From, 4);
            std::memcpy(To + Size - 4, From + Size - 4, 4);
        } else if (Size > 0) {
            To[0] = From[0];
            To[Size / 2] = From[Size / 2];
            To[Size - 1] = From[Size - 1];
        }
    }
    void AppendText(const String& Text);
    void Terminator() { Append(FTerminator); }

    const TKVORecord& FRecord;
    std::string FTerminator;
    char FInline[1024];
    size_t FLength = 0;
    std::string FHeap;  // once the line outgrows FInline
};

// Digits of an amount / 10000 rounded to two decimals, halves away from zero, with Separator between
// the whole part and the hundredths; false where FormatFloat's 15 significant digits could not hold
// the amount (the caller formats it the general way).
bool FormatAmountFast(int64_t Amount, char Separator, char* Out, size_t& Length);

}  // namespace KVOCompact
