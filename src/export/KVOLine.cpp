// The export line builder: record texts copied as bytes where they are plain ASCII, dates and amounts
// formatted with integer arithmetic, everything else through the general formatters.
#include "export/KVOLine.h"

#include "export/KVOCompact.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/text/AnsiCodePage.h"

#include <cmath>

namespace KVOCompact {

namespace {

// The dates DecodeDate reads as the years 1 to 9999; the general formatter takes any other.
bool InDateRange(TDateTime Value) { return Value > -693594.0 && Value < 2958466.0; }  // NaN fails both

// Two digits at a time from a table: a date is eight of them, a time stamp seventeen.
constexpr char TwoDigitTable[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void Two(char* Out, int Value) {
    Out[0] = TwoDigitTable[2 * Value];
    Out[1] = TwoDigitTable[2 * Value + 1];
}

// The digits of V, two at a time from the last, ending just before End.
template <class TUnsigned>
void DigitsBefore(TUnsigned V, char* End) {
    while (V >= 100) {
        End -= 2;
        Two(End, static_cast<int>(V % 100));
        V /= 100;
    }
    if (V >= 10) Two(End - 2, static_cast<int>(V));
    else End[-1] = static_cast<char>('0' + V);
}

// The decimal digits of V at Out (20 at most); their number. Values that fit 32 bits, the usual ones,
// take the cheaper 32-bit divisions.
size_t Digits(uint64_t V, char* Out) {
    size_t n = 1;
    for (uint64_t power = 10; n < 20 && V >= power; power *= 10) ++n;
    if (V <= UINT32_MAX) DigitsBefore(static_cast<uint32_t>(V), Out + n);
    else DigitsBefore(V, Out + n);
    return n;
}

// A signed number as IntToStr writes it; its length (21 at most).
size_t SignedDigits(int64_t V, char* Out) {
    if (V >= 0) return Digits(static_cast<uint64_t>(V), Out);
    Out[0] = '-';
    return 1 + Digits(0 - static_cast<uint64_t>(V), Out + 1);
}

// Year, month and day as "yyyymmdd"; the year is 1 to 9999.
void DateDigits(char* Out, int Year, int Month, int Day) {
    Two(Out, Year / 100);
    Two(Out + 2, Year % 100);
    Two(Out + 4, Month);
    Two(Out + 6, Day);
}

// The digits of the last two days written on this thread: the lines of one export carry the same few
// days over and over (the day of the export, the voucher's or invoice's day).
struct TRecentDays {
    int64_t Day[2];
    char Digits[2][8];
    unsigned Next;
};
thread_local TRecentDays RecentDays = {{INT64_MIN, INT64_MIN}, {}, 0};

// The "yyyymmdd" of a date in range.
void DayDigits(TDateTime Value, char* Out) {
    // The whole day, as DecodeDate takes it.
    const int64_t day = static_cast<int64_t>(std::trunc(Value));
    TRecentDays& recent = RecentDays;
    for (int i = 0; i < 2; ++i)
        if (recent.Day[i] == day) {
            std::memcpy(Out, recent.Digits[i], 8);
            return;
        }
    int y, m, d;
    DecodeDate(Value, y, m, d);
    DateDigits(Out, y, m, d);
    const unsigned slot = recent.Next;
    recent.Day[slot] = day;
    std::memcpy(recent.Digits[slot], Out, 8);
    recent.Next = slot ^ 1u;
}

}  // namespace

bool FormatAmountFast(int64_t Amount, char Separator, char* Out, size_t& Length) {
    // Up to 15 digits FormatFloat sees the amount's own decimal digits, so its rounding at the second
    // decimal is this one.
    constexpr int64_t Limit = 1000000000000000;  // 1e15
    if (Amount <= -Limit || Amount >= Limit) return false;
    const bool negative = Amount < 0;
    const uint64_t rounded = static_cast<uint64_t>(negative ? -Amount : Amount) + 50;
    uint64_t whole;
    int cents;
    if (rounded <= UINT32_MAX) {
        const auto hundredths = static_cast<uint32_t>(rounded) / 100;
        whole = hundredths / 100;
        cents = static_cast<int>(hundredths % 100);
    } else {
        const uint64_t hundredths = rounded / 100;
        whole = hundredths / 100;
        cents = static_cast<int>(hundredths % 100);
    }
    size_t n = 0;
    if (negative) Out[n++] = '-';
    n += Digits(whole, Out + n);
    Out[n++] = Separator;
    Two(Out + n, cents);
    Length = n + 2;
    return true;
}

TExportLine::TExportLine(const TKVORecord& Record)
    : FRecord(Record), FShort{}, FShortLength(0), FBegin(FInline), FPos(FInline),
      FEnd(FInline + sizeof FInline - Slack), FShortLimit(nullptr) {
    const uint8_t* term = Record.At(KVO_FIELD_TERMINATOR);
    const size_t len = term[0];
    const bool ascii = IsAsciiShortString(term);
    if (ascii && len <= Slack) {
        // The usual terminator ("; ").
        std::memcpy(FShort, term + 1, len);
        FShortLength = len;
        FShortLimit = FEnd;
        return;
    }
    const std::string bytes = ascii ? std::string(reinterpret_cast<const char*>(term + 1), len)
                                    : StringToAnsi(Record.GetFieldTerminator());
    if (bytes.size() <= Slack) {
        std::memcpy(FShort, bytes.data(), bytes.size());
        FShortLength = bytes.size();
        FShortLimit = FEnd;
    } else {
        FTerminator = bytes;
    }
}

void TExportLine::Grow(size_t Size) {
    const size_t used = static_cast<size_t>(FPos - FBegin);
    const size_t capacity = static_cast<size_t>(FEnd - FBegin) + Slack;
    const size_t needed = used + Size + Slack;
    const size_t grown = needed > 2 * capacity ? needed : 2 * capacity;
    std::unique_ptr<char[]> heap(new char[grown]);
    std::memcpy(heap.get(), FBegin, used);
    FHeap = std::move(heap);
    FBegin = FHeap.get();
    FPos = FBegin + used;
    FEnd = FBegin + grown - Slack;
    if (FShortLimit) FShortLimit = FEnd;
}

void TExportLine::AppendText(const String& Text) { Append(StringToAnsi(Text)); }

void TExportLine::Text(const String& Text) {
    AppendText(Text);
    Terminator();
}

void TExportLine::Text(StringView Text, size_t MaxChars) {
    if (Text.size() > MaxChars) Text = Text.substr(0, MaxChars);
    char buf[256];
    Char any = 0;
    for (Char c : Text) any |= c;
    if (any < 0x80 && Text.size() <= sizeof buf) {
        for (size_t i = 0; i < Text.size(); ++i) buf[i] = static_cast<char>(Text[i]);
        Append(buf, Text.size());
    } else {
        Append(StringToAnsi(Text));
    }
    Terminator();
}

void TExportLine::ShortText(size_t Offset, size_t MaxChars) {
    const String text = FRecord.ReadShortString(Offset);
    AppendText(MaxChars ? Copy(text, 1, static_cast<int>(MaxChars)) : text);
    Terminator();
}

void TExportLine::ShortPair(size_t First, size_t Second, size_t MaxChars) {
    const uint8_t* a = FRecord.At(First);
    const uint8_t* b = FRecord.At(Second);
    if (IsAsciiShortString(a) && IsAsciiShortString(b)) {
        size_t left = MaxChars;
        auto take = [&](const uint8_t* p, size_t n) {
            n = n < left ? n : left;
            Append(reinterpret_cast<const char*>(p), n);
            left -= n;
        };
        take(a + 1, a[0]);
        take(reinterpret_cast<const uint8_t*>(" "), 1);
        take(b + 1, b[0]);
    } else {
        AppendText(Copy(FRecord.ReadShortString(First) + u" " + FRecord.ReadShortString(Second), 1,
                        static_cast<int>(MaxChars)));
    }
    Terminator();
}

void TExportLine::TrimmedJoin(size_t Left, std::string_view Separator, size_t Right, size_t MaxChars) {
    // Put together in place, then trimmed and cut there.
    const uint8_t* l = FRecord.At(Left);
    const uint8_t* r = FRecord.At(Right);
    const size_t at = static_cast<size_t>(FPos - FBegin);
    Append(reinterpret_cast<const char*>(l + 1), l[0]);
    if (r[0] > 0) {
        Append(Separator);
        Append(reinterpret_cast<const char*>(r + 1), r[0]);
    }
    char* field = FBegin + at;
    size_t from = 0, to = static_cast<size_t>(FPos - field);
    while (from < to && static_cast<unsigned char>(field[from]) <= ' ') ++from;
    while (to > from && static_cast<unsigned char>(field[to - 1]) <= ' ') --to;
    const size_t n = to - from < MaxChars ? to - from : MaxChars;
    std::memmove(field, field + from, n);
    FPos = field + n;
    Terminator();
}

void TExportLine::Integer(int64_t Value) {
    FPos += SignedDigits(Value, Room(24));
    Terminator();
}

void TExportLine::Date(TDateTime Value) {
    if (!InDateRange(Value)) return Text(FormatDateTime(u"yyyymmdd", Value));
    DayDigits(Value, Room(8));
    FPos += 8;
    Terminator();
}

void TExportLine::Stamp(TDateTime Value) {
    if (!InDateRange(Value)) return Text(FormatDateTime(u"yyyymmddhhnnsszzz", Value));
    // The time of day as DecodeTime splits it, from the same rounded milliseconds.
    const auto ms = static_cast<uint32_t>(MillisecondOfDay(Value));
    const uint32_t secs = ms / 1000;
    char* out = Room(17);
    DayDigits(Value, out);
    Two(out + 8, static_cast<int>(secs / 3600));
    Two(out + 10, static_cast<int>(secs / 60 % 60));
    Two(out + 12, static_cast<int>(secs % 60));
    out[14] = static_cast<char>('0' + ms % 1000 / 100);
    Two(out + 15, static_cast<int>(ms % 100));
    FPos += 17;
    Terminator();
}

void TExportLine::Amount(int64_t Amount) {
    // The system's separator is replaced by the record's in the general text; a separator that could be
    // mistaken for a digit or the sign leaves the work to it.
    const Char system = FormatSettings.DecimalSeparator;
    const Char own = FRecord.GetDecimalSeparator();
    size_t n = 0;
    if (own < 0x80 && system != u'-' && (system < u'0' || system > u'9') &&
        FormatAmountFast(Amount, static_cast<char>(own), Room(32), n)) {
        FPos += n;
        Terminator();
        return;
    }
    Text(FormatAmount(FRecord, Amount));
}

void TExportLine::Float(double Value) {
    // A whole number below 1e15 is its digits, as FloatToStr writes it (NaN fails the first test).
    if (std::fabs(Value) < 1e15) {
        const auto whole = static_cast<int64_t>(Value);
        if (static_cast<double>(whole) == Value) return Integer(whole);
    }
    Text(FloatToStr(Value));
}

}  // namespace KVOCompact
