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
    // Reads the record's field terminator once.
    explicit TExportLine(const TKVORecord& Record);
    TExportLine(const TExportLine&) = delete;
    TExportLine& operator=(const TExportLine&) = delete;

    // Each of these writes one field and its terminator.
    void Empty() { Terminator(); }
    // Count empty fields in a row.
    void Empties(size_t Count) {
        if (FShortLimit && static_cast<ptrdiff_t>(Count * FShortLength) <= FEnd - FPos) {
            // The terminator stays in a register and the position in another.
            char term[Slack];
            std::memcpy(term, FShort, Slack);
            const size_t length = FShortLength;
            char* p = FPos;
            for (size_t i = 0; i < Count; ++i, p += length) std::memcpy(p, term, Slack);
            FPos = p;
            return;
        }
        for (size_t i = 0; i < Count; ++i) Terminator();
    }
    // Bytes already in the code page (constants of the file format).
    void Ascii(std::string_view Text) {
        Append(Text.data(), Text.size());
        Terminator();
    }
    void Text(const String& Text);
    // Text cut to its first MaxChars characters.
    void Text(StringView Text, size_t MaxChars);
    // The ShortString at Offset, cut to its first MaxChars characters (0: whole).
    void Short(size_t Offset, size_t MaxChars = 0) {
        const uint8_t* s = FRecord.At(Offset);
        size_t len = s[0];
        if (!IsAsciiShortString(s)) return ShortText(Offset, MaxChars);
        if (MaxChars && len > MaxChars) len = MaxChars;
        Append(reinterpret_cast<const char*>(s + 1), len);
        Terminator();
    }
    // Two ShortStrings with one blank between them, cut to MaxChars characters.
    void ShortPair(size_t First, size_t Second, size_t MaxChars);
    // Whether the ShortString at Offset is plain ASCII.
    bool IsAsciiShort(size_t Offset) const { return IsAsciiShortString(FRecord.At(Offset)); }
    // The plain ASCII ShortString at Left, then Separator and the one at Right when that one is not
    // empty; blanks and control characters cut from both ends, then cut to MaxChars characters.
    void TrimmedJoin(size_t Left, std::string_view Separator, size_t Right, size_t MaxChars);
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
    std::string_view Bytes() const { return std::string_view(FBegin, static_cast<size_t>(FPos - FBegin)); }

private:
    // Bytes past FEnd that a move may touch; a short terminator is moved as this many bytes.
    static constexpr size_t Slack = 16;

    void Append(const char* Data, size_t Size) {
        CopySmall(Room(Size), Data, Size);
        FPos += Size;
    }
    void Append(std::string_view Bytes) { Append(Bytes.data(), Bytes.size()); }
    // Where the next Size bytes go; the caller moves FPos past what it writes there.
    char* Room(size_t Size) {
        if (static_cast<ptrdiff_t>(Size) > FEnd - FPos) Grow(Size);
        return FPos;
    }
    // Makes room for Size more bytes (and the slack) on the heap.
    void Grow(size_t Size);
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
    void Terminator() {
        // While FPos is not past FEnd the slack holds a 16-byte move; FShortLimit is FEnd for a short
        // terminator and null for a long one (std::less_equal orders any two addresses).
        if (std::less_equal<const char*>()(FPos, FShortLimit)) {
            std::memcpy(FPos, FShort, Slack);
            FPos += FShortLength;
        } else {
            Append(FShortLimit ? std::string_view(FShort, FShortLength) : std::string_view(FTerminator));
        }
    }
    // The ShortString through String: not plain ASCII.
    void ShortText(size_t Offset, size_t MaxChars);
    void AppendText(const String& Text);

    const TKVORecord& FRecord;
    std::string FTerminator;  // a terminator longer than FShort holds
    char FShort[Slack];       // a terminator that fits, zero-filled behind it
    size_t FShortLength;
    char* FBegin;
    char* FPos;
    char* FEnd;         // Slack bytes before the end of the buffer
    char* FShortLimit;  // FEnd when the terminator is in FShort, else null
    std::unique_ptr<char[]> FHeap;  // once the line outgrows FInline
    char FInline[1024];
};

// Digits of an amount / 10000 rounded to two decimals, halves away from zero, with Separator between
// the whole part and the hundredths; false where FormatFloat's 15 significant digits could not hold
// the amount (the caller formats it the general way).
bool FormatAmountFast(int64_t Amount, char Separator, char* Out, size_t& Length);

}  // namespace KVOCompact
