// The export line builder: record texts copied as bytes where they are plain ASCII, dates and amounts
// formatted with integer arithmetic, everything else through the general formatters.
#include "export/KVOLine.h"

#include "export/KVOCompact.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/text/AnsiCodePage.h"

#include <bit>
#include <cmath>

namespace KVOCompact {

namespace {

// The dates DecodeDate reads as the years 1 to 9999; the general formatter takes any other.
bool InDateRange(TDateTime Value) { return Value > -693594.0 && Value < 2958466.0; }  // NaN fails both

// Two digits at a time from a table: a date is eight of them, a time stamp seventeen.
constexpr char TwoDigitTable[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                 "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                 "8081828384858687888990919293949596979899";

// The two digits of 0 <= Value < 100, moved as one pair.
void Two(char* Out, uint32_t Value) { std::memcpy(Out, TwoDigitTable + 2 * Value, 2); }

// The digits of V, two at a time from the last, ending just before End.
template <class TUnsigned> void DigitsBefore(TUnsigned V, char* End) {
    while (V >= 100) {
        End -= 2;
        Two(End, static_cast<uint32_t>(V % 100));
        V /= 100;
    }
    if (V >= 10) Two(End - 2, static_cast<uint32_t>(V));
    else End[-1] = static_cast<char>('0' + V);
}

// The number of decimal digits of V: from its binary length (log10(2) is about 1233 / 4096), one
// more when it reaches the next power of ten.
size_t DigitCount(uint64_t V) {
    static constexpr uint64_t Powers[20] = {1,
                                            10,
                                            100,
                                            1000,
                                            10000,
                                            100000,
                                            1000000,
                                            10000000,
                                            100000000,
                                            1000000000,
                                            10000000000,
                                            100000000000,
                                            1000000000000,
                                            10000000000000,
                                            100000000000000,
                                            1000000000000000,
                                            10000000000000000,
                                            100000000000000000,
                                            1000000000000000000,
                                            10000000000000000000u};
    const auto t = static_cast<size_t>((std::bit_width(V | 1) * 1233) >> 12);
    return t + (V >= Powers[t]);
}

// The decimal digits of V at Out (20 at most); their number. Values that fit 32 bits, the usual ones,
// take the cheaper 32-bit divisions.
template <class TUnsigned> inline size_t DigitsOf(TUnsigned V, char* Out) {
    if (V < 100) {
        if (V < 10) {
            Out[0] = static_cast<char>('0' + V);
            return 1;
        }
        Two(Out, static_cast<uint32_t>(V));
        return 2;
    }
    const size_t n = DigitCount(V);
    DigitsBefore(V, Out + n);
    return n;
}

size_t Digits(uint64_t V, char* Out) {
    return V <= UINT32_MAX ? DigitsOf(static_cast<uint32_t>(V), Out) : DigitsOf(V, Out);
}

// A signed number as IntToStr writes it; its length (21 at most).
size_t SignedDigits(int64_t V, char* Out) {
    if (V >= 0) return Digits(static_cast<uint64_t>(V), Out);
    Out[0] = '-';
    return 1 + Digits(0 - static_cast<uint64_t>(V), Out + 1);
}

// Year, month and day as "yyyymmdd"; the year is 1 to 9999.
void DateDigits(char* Out, int Year, int Month, int Day) {
    Two(Out, static_cast<uint32_t>(Year / 100));
    Two(Out + 2, static_cast<uint32_t>(Year % 100));
    Two(Out + 4, static_cast<uint32_t>(Month));
    Two(Out + 6, static_cast<uint32_t>(Day));
}

// The digits of the last two days written on this thread: the lines of one export carry the same few
// days over and over (the day of the export, the voucher's or invoice's day).
struct TRecentDays {
    int64_t Day[2];
    char Digits[2][8];
    unsigned Next;
};
thread_local TRecentDays RecentDays = {{INT64_MIN, INT64_MIN}, {}, 0};

// The "yyyymmdd" of a day not among the recent ones, which it then joins.
[[gnu::noinline]] void NewDayDigits(TDateTime Value, int64_t Day, char* Out) {
    TRecentDays& recent = RecentDays;
    int y, m, d;
    DecodeDate(Value, y, m, d);
    DateDigits(Out, y, m, d);
    const unsigned slot = recent.Next;
    recent.Day[slot] = Day;
    std::memcpy(recent.Digits[slot], Out, 8);
    recent.Next = slot ^ 1u;
}

// The "yyyymmdd" of a date in range.
inline void DayDigits(TDateTime Value, char* Out) {
    // The whole day, as DecodeDate takes it (a date in range converts exactly, truncated toward zero).
    const auto day = static_cast<int64_t>(Value);
    const TRecentDays& recent = RecentDays;
    if (recent.Day[0] == day) {
        std::memcpy(Out, recent.Digits[0], 8);
    } else if (recent.Day[1] == day) {
        std::memcpy(Out, recent.Digits[1], 8);
    } else {
        NewDayDigits(Value, day, Out);
    }
}

}  // namespace

bool FormatAmountFast(int64_t Amount, char Separator, char* Out, size_t& Length) {
    // Up to 15 digits FormatFloat sees the amount's own decimal digits, so its rounding at the second
    // decimal is this one.
    constexpr int64_t Limit = 1000000000000000;  // 1e15
    if (Amount <= -Limit || Amount >= Limit) return false;
    const bool negative = Amount < 0;
    const uint64_t rounded = static_cast<uint64_t>(negative ? -Amount : Amount) + 50;
    uint32_t cents;
    size_t n = 0;
    if (negative) Out[n++] = '-';
    if (rounded <= UINT32_MAX) {
        const auto hundredths = static_cast<uint32_t>(rounded) / 100;
        cents = hundredths % 100;
        n += DigitsOf(hundredths / 100, Out + n);
    } else {
        const uint64_t hundredths = rounded / 100;
        cents = static_cast<uint32_t>(hundredths % 100);
        n += Digits(hundredths / 100, Out + n);
    }
    Out[n++] = Separator;
    Two(Out + n, cents);
    Length = n + 2;
    return true;
}

void TExportLine::ReadOtherTerminator() {
    const uint8_t* term = FRecord.At(KVO_FIELD_TERMINATOR);
    std::memset(FShort, 0, Slack);
    const std::string bytes = IsAsciiShortString(term) ? std::string(reinterpret_cast<const char*>(term + 1), term[0])
                                                       : StringToAnsi(FRecord.GetFieldTerminator());
    if (bytes.size() <= Slack) {
        std::memcpy(FShort, bytes.data(), bytes.size());
        FShortLength = bytes.size();
        FShortLimit = FEnd;
    } else {
        FTerminator = bytes;
    }
}

void TExportLine::Finish(const char* P) {
    if (!FHeap) return FFile->Commit(P);
    // The line outgrew the room in the file's buffer and left it uncommitted.
    FFile->Write(Bytes(P));
}

char* TExportLine::Grow(char* P, size_t Size) {
    const size_t used = static_cast<size_t>(P - FBegin);
    const size_t capacity = static_cast<size_t>(FEnd - FBegin) + Slack;
    const size_t needed = used + Size + Slack;
    const size_t grown = needed > 2 * capacity ? needed : 2 * capacity;
    std::unique_ptr<char[]> heap(new char[grown]);
    std::memcpy(heap.get(), FBegin, used);
    FHeap = std::move(heap);
    FBegin = FHeap.get();
    FEnd = FBegin + grown - Slack;
    if (FShortLimit) FShortLimit = FEnd;
    return FBegin + used;
}

char* TExportLine::AppendText(char* P, const String& Text) { return Append(P, StringToAnsi(Text)); }

char* TExportLine::Text(char* P, const String& Text) { return Terminator(AppendText(P, Text)); }

char* TExportLine::Text(char* P, StringView Text, size_t MaxChars) {
    if (Text.size() > MaxChars) Text = Text.substr(0, MaxChars);
    char buf[256];
    Char any = 0;
    for (Char c : Text) any |= c;
    if (any < 0x80 && Text.size() <= sizeof buf) {
        for (size_t i = 0; i < Text.size(); ++i) buf[i] = static_cast<char>(Text[i]);
        P = Append(P, buf, Text.size());
    } else {
        P = Append(P, StringToAnsi(Text));
    }
    return Terminator(P);
}

char* TExportLine::ShortText(char* P, size_t Offset, size_t MaxChars) {
    const String text = FRecord.ReadShortString(Offset);
    return Terminator(AppendText(P, MaxChars ? Copy(text, 1, static_cast<int>(MaxChars)) : text));
}

char* TExportLine::ShortPair(char* P, size_t First, size_t Second, size_t MaxChars) {
    const uint8_t* a = FRecord.At(First);
    const uint8_t* b = FRecord.At(Second);
    if (IsAsciiShortString(a) && IsAsciiShortString(b)) {
        size_t left = MaxChars;
        auto take = [&](const uint8_t* p, size_t n) {
            n = n < left ? n : left;
            P = Append(P, reinterpret_cast<const char*>(p), n);
            left -= n;
        };
        take(a + 1, a[0]);
        take(reinterpret_cast<const uint8_t*>(" "), 1);
        take(b + 1, b[0]);
    } else {
        P = AppendText(P, Copy(FRecord.ReadShortString(First) + u" " + FRecord.ReadShortString(Second), 1,
                               static_cast<int>(MaxChars)));
    }
    return Terminator(P);
}

char* TExportLine::TrimmedJoin(char* P, size_t Left, std::string_view Separator, size_t Right, size_t MaxChars) {
    // Put together in place, then trimmed and cut there.
    const uint8_t* l = FRecord.At(Left);
    const uint8_t* r = FRecord.At(Right);
    const size_t at = static_cast<size_t>(P - FBegin);
    P = Append(P, reinterpret_cast<const char*>(l + 1), l[0]);
    if (r[0] > 0) {
        P = Append(P, Separator);
        P = Append(P, reinterpret_cast<const char*>(r + 1), r[0]);
    }
    char* field = FBegin + at;
    size_t from = 0, to = static_cast<size_t>(P - field);
    while (from < to && static_cast<unsigned char>(field[from]) <= ' ') ++from;
    while (to > from && static_cast<unsigned char>(field[to - 1]) <= ' ') --to;
    const size_t n = to - from < MaxChars ? to - from : MaxChars;
    std::memmove(field, field + from, n);
    return Terminator(field + n);
}

char* TExportLine::Integer(char* P, int64_t Value) {
    P = Room(P, 24);
    return Terminator(P + SignedDigits(Value, P));
}

char* TExportLine::Date(char* P, TDateTime Value) {
    if (!InDateRange(Value)) return Text(P, FormatDateTime(u"yyyymmdd", Value));
    P = Room(P, 8);
    DayDigits(Value, P);
    return Terminator(P + 8);
}

char* TExportLine::Stamp(char* P, TDateTime Value) {
    if (!InDateRange(Value)) return Text(P, FormatDateTime(u"yyyymmddhhnnsszzz", Value));
    // The time of day as DecodeTime splits it, from the same rounded milliseconds.
    const auto ms = static_cast<uint32_t>(MillisecondOfDay(Value));
    const uint32_t secs = ms / 1000;
    const uint32_t hours = secs / 3600;
    const uint32_t rest = secs - hours * 3600;
    const uint32_t minutes = rest / 60;
    const uint32_t thousandths = ms - secs * 1000;
    const uint32_t tenths = thousandths / 100;
    P = Room(P, 17);
    DayDigits(Value, P);
    Two(P + 8, hours);
    Two(P + 10, minutes);
    Two(P + 12, rest - minutes * 60);
    P[14] = static_cast<char>('0' + tenths);
    Two(P + 15, thousandths - tenths * 100);
    return Terminator(P + 17);
}

char* TExportLine::Amount(char* P, int64_t Amount) {
    // The system's separator is replaced by the record's in the general text; a separator that could be
    // mistaken for a digit or the sign leaves the work to it.
    const Char system = FormatSettings.DecimalSeparator;
    const Char own = FRecord.GetDecimalSeparator();
    size_t n = 0;
    if (own < 0x80 && system != u'-' && (system < u'0' || system > u'9')) {
        char* at = Room(P, 32);
        if (FormatAmountFast(Amount, static_cast<char>(own), at, n)) return Terminator(at + n);
        P = at;
    }
    return Text(P, FormatAmount(FRecord, Amount));
}

char* TExportLine::Float(char* P, double Value) {
    // A whole number below 1e15 is its digits, as FloatToStr writes it (NaN fails the first test).
    if (std::fabs(Value) < 1e15) {
        const auto whole = static_cast<int64_t>(Value);
        if (static_cast<double>(whole) == Value) return Integer(P, whole);
    }
    return Text(P, FloatToStr(Value));
}

}  // namespace KVOCompact
