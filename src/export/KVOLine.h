// One line of an export file, built as the bytes that reach the file: each field in the ANSI code page
// followed by the record's field terminator, then CR LF, written to the file in one piece.
//
// The record's texts are ShortStrings, already in the code page. A text of plain ASCII is copied as it
// stands (cut to N characters is then cut to N bytes); any other text makes the round trip through
// String that the general path takes (read, cut, convert back), so the bytes are the same either way.
// Dates and amounts are formatted with integer arithmetic where that gives the general formatter's
// text; outside that range (non-finite or far-off values) the general formatter does the work.
//
// A line is a few hundred bytes written field by field, so the frequent steps (a record text, a
// terminator, a constant) are inline here and move their bytes with fixed-size copies; the buffer keeps
// a few bytes of slack past its end so that a short terminator is always one 16-byte move.
#pragma once

#include "export/KVORecords.h"
#include "platform/os/FileSystem.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace KVOCompact {

static_assert(std::endian::native == std::endian::little, "a record's words are read little-endian");

// Whether the characters of the ShortString at S (its length byte, then the characters, in an area of
// KVO_SHORTSTRING_SIZE bytes) are all below 0x80. Read eight bytes at a time, all of them inside the
// area: a text shorter than eight is the word at the length byte, shifted and masked; a longer one ends
// with a word that overlaps the one before.
inline bool IsAsciiShortString(const uint8_t* S) {
    const size_t len = S[0];
    uint64_t word, any;
    if (len < 8) {
        std::memcpy(&word, S, 8);
        any = (word >> 8) & ((uint64_t{1} << (8 * len)) - 1);
    } else {
        any = 0;
        for (size_t i = 0; i + 8 <= len; i += 8) {
            std::memcpy(&word, S + 1 + i, 8);
            any |= word;
        }
        std::memcpy(&word, S + 1 + len - 8, 8);
        any |= word;
    }
    return (any & 0x8080808080808080ull) == 0;
}

class TExportLine {
public:
    // Reads the record's field terminator once. The line is put together in a buffer of its own.
    explicit TExportLine(const TKVORecord& Record)
        : FRecord(Record), FBegin(FInline), FEnd(FInline + FirstRoom - Slack) {
        ReadTerminator();
    }
    // The line is put together in File's buffer, where Finish leaves it.
    TExportLine(const TKVORecord& Record, TFileWriter& File)
        : FRecord(Record), FFile(&File), FBegin(File.Reserve(FirstRoom)), FEnd(FBegin + FirstRoom - Slack) {
        ReadTerminator();
    }
    TExportLine(const TExportLine&) = delete;
    TExportLine& operator=(const TExportLine&) = delete;

    // Where the line's first byte goes. Each writer below takes the position of the next byte and gives
    // back the position past what it wrote: the line's function keeps the position in a local of its
    // own, which the bytes stored cannot overwrite, so it stays in a register from field to field (a
    // member would be read back from memory after every byte moved into the line).
    char* Begin() const { return FBegin; }

    // Each of these writes one field and its terminator.
    char* Empty(char* P) { return Terminator(P); }
    // Count empty fields in a row.
    char* Empties(char* P, size_t Count) {
        if (FShortLimit && static_cast<ptrdiff_t>(Count * FShortLength) <= FEnd - P) {
            // The terminator stays in a register.
            char term[Slack];
            std::memcpy(term, FShort, Slack);
            const size_t length = FShortLength;
            for (size_t i = 0; i < Count; ++i, P += length) std::memcpy(P, term, Slack);
            return P;
        }
        for (size_t i = 0; i < Count; ++i) P = Terminator(P);
        return P;
    }
    // Bytes already in the code page (constants of the file format).
    char* Ascii(char* P, std::string_view Text) { return Terminator(Append(P, Text.data(), Text.size())); }
    char* Text(char* P, const String& Text);
    // Text cut to its first MaxChars characters.
    char* Text(char* P, StringView Text, size_t MaxChars);
    // The ShortString at Offset, cut to its first MaxChars characters (0: whole).
    char* Short(char* P, size_t Offset, size_t MaxChars = 0) {
        const uint8_t* s = FRecord.At(Offset);
        size_t len = s[0];
        if (!IsAsciiShortString(s)) return ShortText(P, Offset, MaxChars);
        if (MaxChars && len > MaxChars) len = MaxChars;
        return Terminator(Append(P, reinterpret_cast<const char*>(s + 1), len));
    }
    // Two ShortStrings with one blank between them, cut to MaxChars characters.
    char* ShortPair(char* P, size_t First, size_t Second, size_t MaxChars);
    // Whether the ShortString at Offset is plain ASCII.
    bool IsAsciiShort(size_t Offset) const { return IsAsciiShortString(FRecord.At(Offset)); }
    // The plain ASCII ShortString at Left, then Separator and the one at Right when that one is not
    // empty; blanks and control characters cut from both ends, then cut to MaxChars characters.
    char* TrimmedJoin(char* P, size_t Left, std::string_view Separator, size_t Right, size_t MaxChars);
    char* Integer(char* P, int64_t Value);
    // "yyyymmdd" and "yyyymmddhhnnsszzz".
    char* Date(char* P, TDateTime Value);
    char* Stamp(char* P, TDateTime Value);
    // Amount / 10000 as "0.00" with the record's decimal separator (FormatAmount's text).
    char* Amount(char* P, int64_t Amount);
    // FloatToStr's text.
    char* Float(char* P, double Value);

    char* EndLine(char* P) { return Append(P, "\r\n", 2); }
    // The bytes of the line that ends at P.
    std::string_view Bytes(const char* P) const { return std::string_view(FBegin, static_cast<size_t>(P - FBegin)); }
    // Hands the line that ends at P to the file (the second constructor's).
    void Finish(const char* P);

private:
    // Bytes past FEnd that a move may touch; a short terminator is moved as this many bytes.
    static constexpr size_t Slack = 16;

    char* Append(char* P, const char* Data, size_t Size) {
        P = Room(P, Size);
        CopySmall(P, Data, Size);
        return P + Size;
    }
    char* Append(char* P, std::string_view Bytes) { return Append(P, Bytes.data(), Bytes.size()); }
    // Where the next Size bytes go: P, or its place in a larger buffer.
    char* Room(char* P, size_t Size) {
        if (static_cast<ptrdiff_t>(Size) > FEnd - P) [[unlikely]]
            P = Grow(P, Size);
        return P;
    }
    // Moves the line ending at P to a heap buffer with room for Size more bytes (and the slack); the
    // position of P there.
    char* Grow(char* P, size_t Size);
    // The few bytes of a field with fixed-size moves (two overlapping ones), not a library call each.
    static void CopySmall(char* To, const char* From, size_t Size) {
        if (Size > 32) {
            std::memcpy(To, From, Size);
        } else if (Size > 16) {
            std::memcpy(To, From, 16);
            std::memcpy(To + Size - 16, From + Size - 16, 16);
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
    char* Terminator(char* P) {
        // While P is not past FEnd the slack holds a 16-byte move; FShortLimit is FEnd for a short
        // terminator and null for a long one (std::less_equal orders any two addresses).
        if (std::less_equal<const char*>()(P, FShortLimit)) [[likely]] {
            std::memcpy(P, FShort, Slack);
            return P + FShortLength;
        }
        return Append(P, FShortLimit ? std::string_view(FShort, FShortLength) : std::string_view(FTerminator));
    }
    // The ShortString through String: not plain ASCII.
    char* ShortText(char* P, size_t Offset, size_t MaxChars);
    char* AppendText(char* P, const String& Text);

    // The first Room a line takes in its file's buffer: the longest usual line and then some.
    static constexpr size_t FirstRoom = 1024;

    void ReadTerminator() {
        const uint8_t* term = FRecord.At(KVO_FIELD_TERMINATOR);
        if (term[0] <= Slack && IsAsciiShortString(term)) [[likely]] {
            // The usual terminator ("; "): its area holds the 16 bytes, whatever stands behind the text.
            static_assert(KVO_SHORTSTRING_SIZE > Slack);
            std::memcpy(FShort, term + 1, Slack);
            FShortLength = term[0];
            FShortLimit = FEnd;
            return;
        }
        ReadOtherTerminator();
    }
    // A terminator longer than FShort holds, or outside ASCII.
    void ReadOtherTerminator();

    const TKVORecord& FRecord;
    TFileWriter* FFile = nullptr;  // the file whose buffer holds the line, until it outgrows it
    std::string FTerminator;       // a terminator longer than FShort holds
    char FShort[Slack];            // a terminator that fits; the bytes behind it never end up in the line
    size_t FShortLength = 0;
    char* FBegin;
    char* FEnd;                     // Slack bytes before the end of the buffer
    char* FShortLimit = nullptr;    // FEnd when the terminator is in FShort, else null
    std::unique_ptr<char[]> FHeap;  // once the line outgrows its first room
    char FInline[FirstRoom];
};

// Digits of an amount / 10000 rounded to two decimals, halves away from zero, with Separator between
// the whole part and the hundredths; false where FormatFloat's 15 significant digits could not hold
// the amount (the caller formats it the general way).
bool FormatAmountFast(int64_t Amount, char Separator, char* Out, size_t& Length);

}  // namespace KVOCompact
