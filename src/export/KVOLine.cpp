// The export line builder: record texts copied as bytes where they are plain ASCII, dates and amounts
// formatted with integer arithmetic, everything else through the general formatters.
#include "export/KVOLine.h"

#include "export/KVOCompact.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/text/AnsiCodePage.h"

#include <charconv>
#include <cmath>

namespace KVOCompact {

namespace {

bool IsAscii(const uint8_t* Data, size_t Size) {
    uint8_t any = 0;
    for (size_t i = 0; i < Size; ++i) any |= Data[i];
    return any < 0x80;
}

// The dates DecodeDate reads as the years 1 to 9999; the general formatter takes any other.
bool InDateRange(TDateTime Value) { return std::isfinite(Value) && Value > -693594.0 && Value < 2958466.0; }

// Two digits at a time from a table: a date is eight of them, a time stamp seventeen.
constexpr char TwoDigitTable[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void Two(char* Out, int Value) {
    Out[0] = TwoDigitTable[2 * Value];
    Out[1] = TwoDigitTable[2 * Value + 1];
}

// Year, month and day as "yyyymmdd"; the year is 1 to 9999.
void DateDigits(char* Out, int Year, int Month, int Day) {
    Two(Out, Year / 100);
    Two(Out + 2, Year % 100);
    Two(Out + 4, Month);
    Two(Out + 6, Day);
}

}  // namespace

bool FormatAmountFast(int64_t Amount, char Separator, char* Out, size_t& Length) {
    // Up to 15 digits FormatFloat sees the amount's own decimal digits, so its rounding at the second
    // decimal is this one.
    constexpr int64_t Limit = 1000000000000000;  // 1e15
    if (Amount <= -Limit || Amount >= Limit) return false;
    const bool negative = Amount < 0;
    const int64_t hundredths = ((negative ? -Amount : Amount) + 50) / 100;
    size_t n = 0;
    if (negative) Out[n++] = '-';
    const auto r = std::to_chars(Out + n, Out + n + 20, hundredths / 100);
    n = static_cast<size_t>(r.ptr - Out);
    Out[n++] = Separator;
    const int cents = static_cast<int>(hundredths % 100);
    Out[n++] = static_cast<char>('0' + cents / 10);
    Out[n++] = static_cast<char>('0' + cents % 10);
    Length = n;
    return true;
}

TExportLine::TExportLine(const TKVORecord& Record) : FRecord(Record) {
    const uint8_t* term = Record.At(KVO_FIELD_TERMINATOR);
    if (IsAscii(term + 1, term[0])) FTerminator.assign(reinterpret_cast<const char*>(term + 1), term[0]);
    else FTerminator = StringToAnsi(Record.GetFieldTerminator());
}

void TExportLine::AppendToHeap(const char* Data, size_t Size) {
    if (FHeap.empty()) FHeap.assign(FInline, FLength);
    FHeap.append(Data, Size);
}

void TExportLine::AppendText(const String& Text) { Append(StringToAnsi(Text)); }

void TExportLine::Ascii(std::string_view Text) {
    Append(Text);
    Terminator();
}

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

void TExportLine::Short(size_t Offset, size_t MaxChars) {
    const uint8_t* s = FRecord.At(Offset);
    const size_t len = s[0];
    if (IsAscii(s + 1, len)) {
        Append(reinterpret_cast<const char*>(s + 1), MaxChars && len > MaxChars ? MaxChars : len);
    } else {
        const String text = FRecord.ReadShortString(Offset);
        AppendText(MaxChars ? Copy(text, 1, static_cast<int>(MaxChars)) : text);
    }
    Terminator();
}

void TExportLine::ShortPair(size_t First, size_t Second, size_t MaxChars) {
    const uint8_t* a = FRecord.At(First);
    const uint8_t* b = FRecord.At(Second);
    if (IsAscii(a + 1, a[0]) && IsAscii(b + 1, b[0])) {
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

void TExportLine::Integer(int64_t Value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, Value);
    Append(buf, static_cast<size_t>(r.ptr - buf));
    Terminator();
}

void TExportLine::Date(TDateTime Value) {
    if (!InDateRange(Value)) return Text(FormatDateTime(u"yyyymmdd", Value));
    int y, m, d;
    DecodeDate(Value, y, m, d);
    char buf[8];
    DateDigits(buf, y, m, d);
    Append(buf, sizeof buf);
    Terminator();
}

void TExportLine::Stamp(TDateTime Value) {
    if (!InDateRange(Value)) return Text(FormatDateTime(u"yyyymmddhhnnsszzz", Value));
    int y, mo, d, h, mi, s, ms;
    DecodeDate(Value, y, mo, d);
    DecodeTime(Value, h, mi, s, ms);
    char buf[17];
    DateDigits(buf, y, mo, d);
    Two(buf + 8, h);
    Two(buf + 10, mi);
    Two(buf + 12, s);
    buf[14] = static_cast<char>('0' + ms / 100);
    Two(buf + 15, ms % 100);
    Append(buf, sizeof buf);
    Terminator();
}

void TExportLine::Amount(int64_t Amount) {
    // The system's separator is replaced by the record's in the general text; a separator that could be
    // mistaken for a digit or the sign leaves the work to it.
    const Char system = FormatSettings.DecimalSeparator;
    const Char own = FRecord.GetDecimalSeparator();
    char buf[32];
    size_t n = 0;
    if (own < 0x80 && system != u'-' && (system < u'0' || system > u'9') &&
        FormatAmountFast(Amount, static_cast<char>(own), buf, n)) {
        Append(buf, n);
        Terminator();
        return;
    }
    Text(FormatAmount(FRecord, Amount));
}

void TExportLine::Float(double Value) {
    // A whole number below 1e15 is its digits, as FloatToStr writes it.
    if (std::isfinite(Value) && std::fabs(Value) < 1e15 && Value == std::trunc(Value)) return Integer(static_cast<int64_t>(Value));
    Text(FloatToStr(Value));
}

}  // namespace KVOCompact
