// The date-time texts of T-SQL for the embedded database (see SqliteTsqlFunctions.h): every text form
// SQL Server reads under us_english (DATEFORMAT mdy), the ranges and the rounding of each date-time
// type as the server stores it, and the text of each CONVERT style.
#include "platform/db/sqlite/SqliteTsqlFunctions.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/tsql/TsqlTypes.h"
#include "platform/rtl/DateTime.h"

#include <sqlite3.h>

#include <vector>

namespace {

// Turns date-time texts into milliseconds since 1899-12-30 and back. Reading goes from the text
// through Tokens, ReadDate and ReadTime into a TParts, which Valid checks against the calendar;
// MsOf then makes the count, and TryTsqlRoundDate fits it to the rounding and range of a type.
// Writing goes the other way: PartsOf splits the count and the text functions put the pieces
// together. The defaults in TParts stand for what a text leaves out, so a time alone falls on
// 1900-01-01 and a date alone at midnight. A failed read leaves the parts found so far, which
// TryTsqlDateFromText uses to choose its error.
struct TParts {
    int Year = 1900, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, MSec = 0;
    int FractionDigits = 0;  // the digits after the seconds' "." (datetime takes three at most)
};

// ---- reading ---------------------------------------------------------------------------------

// A text cut into runs of digits, runs of letters and single signs; blanks only part them.
struct TToken {
    enum TKind { Number, Word, Sign } Kind;
    String Text;
    bool Glued;  // no blank before it
};

std::vector<TToken> Tokens(StringView S) {
    std::vector<TToken> out;
    // The first token counts as glued, having nothing before it. Blanks are dropped, so this flag
    // is all the readers have to tell ".5" from ". 5".
    bool glued = true;
    for (size_t i = 0; i < S.size();) {
        const char16_t c = S[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            glued = false;
            ++i;
            continue;
        }
        // Gives the end of the run that starts at i. The character at i has already been
        // classified, so the end lies past it and the outer loop moves on.
        auto run = [&](bool (*In)(char16_t)) {
            size_t j = i;
            while (j < S.size() && In(S[j])) ++j;
            return j;
        };
        // Whatever is neither an ASCII digit nor an ASCII letter stays a sign of one character.
        // "5PM" becomes the number 5 and the glued word PM, which is how a time without a blank is
        // recognized.
        TToken t{TToken::Sign, String(), glued};
        size_t end = i + 1;
        if (c >= u'0' && c <= u'9') {
            t.Kind = TToken::Number;
            end = run([](char16_t x) { return x >= u'0' && x <= u'9'; });
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            t.Kind = TToken::Word;
            end = run([](char16_t x) { return (x >= u'a' && x <= u'z') || (x >= u'A' && x <= u'Z'); });
        }
        t.Text = String(S.substr(i, end - i));
        out.push_back(std::move(t));
        i = end;
        glued = true;
    }
    return out;
}

int NumberOf(const TToken& T) {
    int v = 0;
    for (char16_t c : T.Text) v = v * 10 + (c - u'0');
    return v;
}

bool IsSign(const TToken& T, char16_t C) { return T.Kind == TToken::Sign && T.Text.size() == 1 && T.Text[0] == C; }

// Tests how many digits were written, not the value: "0023" has four digits and can pass as a full
// year where "23" is a short one.
bool IsNumber(const TToken& T, size_t MinDigits, size_t MaxDigits) {
    return T.Kind == TToken::Number && T.Text.size() >= MinDigits && T.Text.size() <= MaxDigits;
}

bool IsMeridiem(const TToken& T) {
    return T.Kind == TToken::Word && (SameText(T.Text, u"AM") || SameText(T.Text, u"PM"));
}

// January is 1; a month's full English name or its first three letters.
int MonthOf(const TToken& T) {
    static const char16_t* const names[] = {u"January",   u"February", u"March",    u"April",
                                            u"May",       u"June",     u"July",     u"August",
                                            u"September", u"October",  u"November", u"December"};
    // 0 means no month, so callers use the result directly as a condition. Other abbreviations,
    // such as "Sept", are not months.
    if (T.Kind != TToken::Word) return 0;
    for (int m = 0; m < 12; ++m)
        if (SameText(T.Text, names[m]) || (T.Text.size() == 3 && SameText(T.Text, StringView(names[m]).substr(0, 3))))
            return m + 1;
    return 0;
}

// A year of two digits is 1950 to 2049, as under the server's default two digit year cutoff.
int YearOf(const TToken& T) {
    // The digits written decide, not the value: "49" is 2049 and "50" is 1950, but "0049" stays
    // the year 49.
    const int y = NumberOf(T);
    if (T.Text.size() == 2) return y < 50 ? 2000 + y : 1900 + y;
    return y;
}

// hh[:mi[:ss[.fff | :mmm]]][AM | PM] of the tokens [At, End): a colon or AM/PM is needed.
bool ReadTime(const std::vector<TToken>& T, size_t At, size_t End, TParts& P) {
    size_t i = At;
    // P may already be partly filled when a later step returns false, so callers must not take its
    // time as read.
    if (i >= End || !IsNumber(T[i], 1, 2)) return false;
    P.Hour = NumberOf(T[i++]);
    bool colon = false;
    // Minutes, seconds and fraction are nested, as each can follow only the one before it. A colon
    // without a number after it is not consumed and makes the test for the end fail.
    if (i + 1 < End && IsSign(T[i], u':') && IsNumber(T[i + 1], 1, 2)) {
        colon = true;
        P.Minute = NumberOf(T[i + 1]);
        i += 2;
        if (i + 1 < End && IsSign(T[i], u':') && IsNumber(T[i + 1], 1, 2)) {
            P.Second = NumberOf(T[i + 1]);
            i += 2;
            if (i + 1 < End && IsSign(T[i], u'.') && T[i + 1].Kind == TToken::Number && T[i + 1].Glued) {
                // ".5" is half a second.
                const String& f = T[i + 1].Text;
                // Keeps the number of digits written, since MSec no longer shows it;
                // TryTsqlDateFromText refuses more than three for the types that cannot take them.
                P.FractionDigits = static_cast<int>(f.size());
                P.MSec = 0;
                // Fills up or cuts to three digits: "5" gives 500, "05" gives 050, and "1234567"
                // gives 123 without rounding.
                for (size_t d = 0; d < 3; ++d) P.MSec = P.MSec * 10 + (d < f.size() ? f[d] - u'0' : 0);
                i += 2;
            } else if (i + 1 < End && IsSign(T[i], u':') && IsNumber(T[i + 1], 1, 3)) {
                // ":5" is 5 milliseconds.
                P.MSec = NumberOf(T[i + 1]);
                i += 2;
            } else if (i < End && IsSign(T[i], u'.')) {
                ++i;  // "10:00:00." has no fraction
            }
        }
    }
    if (i < End && IsMeridiem(T[i])) {
        // Tested before the conversion, so "13:00 PM" is refused and not taken as 13 o'clock.
        if (P.Hour > 12) return false;
        const bool pm = SameText(T[i].Text, u"PM");
        // 12 has to become 0 before the 12 hours of PM are added: 12AM is 0 and 12PM is 12, where
        // the plain sum would give 24.
        if (P.Hour == 12) P.Hour = 0;
        if (pm) P.Hour += 12;
        ++i;
    } else if (!colon) {
        // A lone number such as "10" could as well be part of a date, so it is not accepted as a
        // time.
        return false;
    }
    // Tokens left over make the text unreadable, so a date after the time, as in "10:00 Jul 1
    // 2023", fails here.
    return i == End;
}

enum class TOrder { Mdy, Dmy, Ymd };

// The remainder makes a style and its four-digit-year twin, such as 3 and 103, share an order. A
// negative style falls to month first; TsqlStoredDate relies on this when it passes -1.
TOrder OrderOf(int Style) {
    switch (Style % 100) {
    case 2:
    case 11: return TOrder::Ymd;
    case 3:
    case 4:
    case 5:
    case 13: return TOrder::Dmy;
    default: return TOrder::Mdy;
    }
}

// The date of the tokens [0, End) (none: 1900-01-01).
bool ReadDate(const std::vector<TToken>& T, size_t End, TOrder Order, TParts& P) {
    // Leaves P as it is, so the date is the default only because ReadParts has reset P first.
    if (End == 0) return true;
    if (End == 1 && T[0].Kind == TToken::Number) {
        const String& s = T[0].Text;
        const int v = NumberOf(T[0]);
        // The divisions cut the digits apart: 20230701 gives 20230701 / 10000 = 2023, 202307 % 100
        // = 7 and 1. With six digits the year goes through YearOf, so 230701 is the same day.
        if (s.size() == 8) P.Year = v / 10000, P.Month = v / 100 % 100, P.Day = v % 100;  // yyyymmdd
        else if (s.size() == 6)
            P.Year = YearOf({TToken::Number, s.substr(0, 2), true}), P.Month = v / 100 % 100, P.Day = v % 100;
        else if (s.size() == 4) P.Year = v, P.Month = 1, P.Day = 1;  // a year alone is its January 1st
        else return false;
        // Month and day are not checked against the calendar in this function; Valid does that
        // once the time has been read too.
        return true;
    }
    // Numbers parted by one sign: mm/dd/yyyy, mm-dd-yy, mm.dd.yyyy ...; a year of four digits first
    // is yyyy-mm-dd whatever the order.
    if (End == 5 && T[0].Kind == TToken::Number && T[2].Kind == TToken::Number && T[4].Kind == TToken::Number &&
        T[1].Kind == TToken::Sign && T[1].Text == T[3].Text &&
        (IsSign(T[1], u'/') || IsSign(T[1], u'-') || IsSign(T[1], u'.'))) {
        // The order decides what the same numbers mean: "01/02/03" is 2003-01-02 as Mdy,
        // 2003-02-01 as Dmy and 2001-02-03 as Ymd.
        const TToken *y, *m, *d;
        if (T[0].Text.size() == 4 || Order == TOrder::Ymd) y = &T[0], m = &T[2], d = &T[4];
        else if (Order == TOrder::Dmy) d = &T[0], m = &T[2], y = &T[4];
        else m = &T[0], d = &T[2], y = &T[4];
        // Years of one or three digits are refused, and so is a four-digit number in the place of
        // the month or day.
        if (!IsNumber(*m, 1, 2) || !IsNumber(*d, 1, 2) || !(IsNumber(*y, 2, 2) || IsNumber(*y, 4, 4))) return false;
        P.Year = YearOf(*y), P.Month = NumberOf(*m), P.Day = NumberOf(*d);
        return true;
    }
    // A month by its name: "Jul 1 2023", "July 1, 2023", "1 Jul 2023", "01-Jul-2023", "Jul 2023",
    // "2023 Jul 1"; blanks, a comma or one of - / . part them.
    std::vector<const TToken*> items;
    // Collects numbers and words without the signs between them, so that one set of patterns
    // serves all the ways of parting them.
    for (size_t i = 0; i < End; ++i) {
        if (T[i].Kind != TToken::Sign) {
            items.push_back(&T[i]);
            continue;
        }
        if (!(IsSign(T[i], u',') || IsSign(T[i], u'-') || IsSign(T[i], u'/') || IsSign(T[i], u'.'))) return false;
        // A sign has to stand between two items: one at the start or end, or two in a row as in
        // "1--Jul-2023", is no date.
        if (i == 0 || i + 1 == End || T[i - 1].Kind == TToken::Sign) return false;
    }
    auto year = [](const TToken* t) { return IsNumber(*t, 2, 2) || IsNumber(*t, 4, 4); };
    auto day = [](const TToken* t) { return IsNumber(*t, 1, 2); };
    const size_t n = items.size();
    // Tried in this order, with the month's name settling which numbers can be day and year. "1
    // Jul 23" is 2023-07-01, as a short year is taken last; a year in front needs four digits.
    // With only two items the year also needs four, so "Jul 23" is refused, not guessed to be a
    // day or a year.
    if (n == 3 && MonthOf(*items[0]) && day(items[1]) && year(items[2]))
        P.Month = MonthOf(*items[0]), P.Day = NumberOf(*items[1]), P.Year = YearOf(*items[2]);
    else if (n == 3 && day(items[0]) && MonthOf(*items[1]) && year(items[2]))
        P.Day = NumberOf(*items[0]), P.Month = MonthOf(*items[1]), P.Year = YearOf(*items[2]);
    else if (n == 3 && IsNumber(*items[0], 4, 4) && MonthOf(*items[1]) && day(items[2]))
        P.Year = NumberOf(*items[0]), P.Month = MonthOf(*items[1]), P.Day = NumberOf(*items[2]);
    else if (n == 2 && MonthOf(*items[0]) && IsNumber(*items[1], 4, 4))
        P.Month = MonthOf(*items[0]), P.Day = 1, P.Year = NumberOf(*items[1]);
    else return false;
    return true;
}

// Year and month are tested before DaysInMonth is called with them. The milliseconds need no test,
// since the readers take three digits at most.
bool Valid(const TParts& P) {
    return P.Year >= 1 && P.Year <= 9999 && P.Month >= 1 && P.Month <= 12 && P.Day >= 1 &&
           P.Day <= DaysInMonth(P.Year, P.Month) && P.Hour <= 23 && P.Minute <= 59 && P.Second <= 59;
}

// The text read as the server reads a date-time (the numbers' order by the style); false when it
// is none.
bool ReadParts(StringView Text, int Style, TParts& P) {
    // Clears what an earlier call left, so that parts missing from the text get their defaults.
    P = TParts();
    // The database's own form "yyyy-mm-dd hh:nn:ss.zzz", which every bound date-time value has, read
    // without cutting it into tokens.
    if (Text.size() == 23 && Text[4] == u'-' && Text[7] == u'-' && Text[10] == u' ' && Text[13] == u':' &&
        Text[16] == u':' && Text[19] == u'.') {
        int fields[7] = {};
        const size_t at[7] = {0, 5, 8, 11, 14, 17, 20}, width[7] = {4, 2, 2, 2, 2, 2, 3};
        bool digits = true;
        for (size_t f = 0; f < 7 && digits; ++f)
            for (size_t i = at[f]; i < at[f] + width[f] && digits; ++i) {
                // A character that is no digit spoils its field, but the loops then stop and the
                // fields are thrown away; the text goes on to the tokens instead.
                digits = Text[i] >= u'0' && Text[i] <= u'9';
                fields[f] = fields[f] * 10 + (Text[i] - u'0');
            }
        if (digits) {
            // P is filled before the check, so a caller still sees the day of a text such as
            // "2023-02-30 00:00:00.000" after the false. Digits in this form settle the matter;
            // the tokens are not tried as well.
            P = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], 3};
            return Valid(P);
        }
    }
    const std::vector<TToken> t = Tokens(Text);
    // The time begins at the first number followed by a colon or AM/PM.
    size_t time = t.size();
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].Kind == TToken::Number && (IsSign(t[i + 1], u':') || IsMeridiem(t[i + 1]))) {
            // The first match wins, so the later numbers of "10:20:30" do not move the start.
            // Without a match, time stays at the number of tokens and the whole text is a date.
            time = i;
            break;
        }
    // A time at token 0 leaves no date tokens, and ReadDate then keeps 1900-01-01. For the T form
    // the tokens are year, sign, month, sign, day, T and hour, so the hour is number 6; ending the
    // date at 5 leaves out the T, which ReadDate would refuse as an unknown word.
    size_t dateEnd = time;
    // yyyy-mm-ddThh:mi:ss, the T glued to both.
    if (time < t.size() && time == 6 && t[5].Kind == TToken::Word && SameText(t[5].Text, u"T") && t[5].Glued &&
        t[6].Glued && IsNumber(t[0], 4, 4) && IsSign(t[1], u'-') && IsSign(t[3], u'-'))
        dateEnd = 5;
    // The style matters here alone; the time reads the same under each of them.
    if (!ReadDate(t, dateEnd, OrderOf(Style), P)) return false;
    if (time < t.size() && !ReadTime(t, time, t.size(), P)) return false;
    return Valid(P);
}

// ---- values ----------------------------------------------------------------------------------

int64_t DayOf(int Year, int Month, int Day) {
    // Callers pass dates that Valid has accepted or fixed dates of the calendar, since the result
    // of TryEncodeDate is not used.
    TDateTime d = 0;
    TryEncodeDate(Year, Month, Day, d);
    return static_cast<int64_t>(d);
}

// Expects parts that Valid has accepted. The time of day fits an int, and the day is multiplied in
// 64 bits. 1900-01-01 00:00:00.003 is day 2 and gives 172,800,003.
int64_t MsOf(const TParts& P) {
    return DayOf(P.Year, P.Month, P.Day) * TsqlMsPerDay + ((P.Hour * 60 + P.Minute) * 60 + P.Second) * 1000 + P.MSec;
}

TParts PartsOf(int64_t Ms) {
    TParts p;
    // Rounding down keeps the rest of the day at zero or above for dates before 1899-12-30 too, so
    // the divisions below never give a negative hour or minute.
    const int64_t day = FloorDiv(Ms, TsqlMsPerDay);
    int64_t rest = Ms - day * TsqlMsPerDay;
    DecodeDate(static_cast<double>(day), p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    p.Minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    p.Second = static_cast<int>(rest / 1000);
    p.MSec = static_cast<int>(rest % 1000);
    return p;
}

const char16_t* TypeName(TTsqlDateType Type) {
    switch (Type) {
    case TTsqlDateType::DateTime: return u"datetime";
    case TTsqlDateType::SmallDateTime: return u"smalldatetime";
    case TTsqlDateType::Date: return u"date";
    case TTsqlDateType::Time: return u"time";
    case TTsqlDateType::DateTime2: return u"datetime2";
    }
    return u"datetime";
}

// Returns false in each case, so that a caller can set the error and fail in one statement.
// smalldatetime has an error number and a message of its own.
bool NotADate(TTsqlDateType Type, TTsqlDateError& Error) {
    if (Type == TTsqlDateType::SmallDateTime)
        Error = {ServerError::SmallDateTimeText,
                 u"Conversion failed when converting character string to smalldatetime data type."};
    else
        Error = {ServerError::DateTimeText,
                 u"Conversion failed when converting date and/or time from character string."};
    return false;
}

// Fills up but never cuts: a value wider than Width is written whole.
String Pad(int V, size_t Width) {
    String s = IntToStr(V);
    while (s.size() < Width) s.insert(s.begin(), u'0');
    return s;
}

const char16_t* const kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                   u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

String BlankPadded(int V) { return (V < 10 ? u" " : u"") + IntToStr(V); }

// hh:miAM, the hour padded with a blank; with Seconds hh:mi:ss:mmmAM.
String Meridiem(const TParts& P, bool Seconds) {
    // Midnight and noon are both written as 12: 00:05 gives "12:05AM", 12:05 gives "12:05PM" and
    // 13:05 gives " 1:05PM".
    const int hour = P.Hour % 12 == 0 ? 12 : P.Hour % 12;
    String s = BlankPadded(hour) + u":" + Pad(P.Minute, 2);
    if (Seconds) s += u":" + Pad(P.Second, 2) + u":" + Pad(P.MSec, 3);
    return s + (P.Hour < 12 ? u"AM" : u"PM");
}

}  // namespace

// Type is left alone when the name is not that of a date-time type.
bool TsqlDateTypeOf(StringView Name, TTsqlDateType& Type) {
    switch (TsqlTypeOf(Name).Base) {
    case TTsqlBase::DateTime: Type = TTsqlDateType::DateTime; return true;
    case TTsqlBase::SmallDateTime: Type = TTsqlDateType::SmallDateTime; return true;
    case TTsqlBase::Date: Type = TTsqlDateType::Date; return true;
    case TTsqlBase::Time: Type = TTsqlDateType::Time; return true;
    case TTsqlBase::DateTime2: Type = TTsqlDateType::DateTime2; return true;
    default: return false;
    }
}

// Ms is both input and output, and it is overwritten with the rounded value before the range is
// tested. After a false it no longer holds what the caller passed.
bool TryTsqlRoundDate(int64_t& Ms, TTsqlDateType Type, TTsqlDateError& Error) {
    // The rounding below goes from milliseconds to ticks of 1/300 s and back, both times to the
    // nearest. 4 ms gives (12 + 5) / 10 = 1 tick and (10 + 1) / 3 = 3 ms; 5 ms gives 2 ticks and 7
    // ms; 999 ms gives 300 ticks and 1000 ms.
    int64_t day = FloorDiv(Ms, TsqlMsPerDay), rest = Ms - day * TsqlMsPerDay;
    switch (Type) {
    case TTsqlDateType::DateTime:
    case TTsqlDateType::SmallDateTime:
        // datetime counts three hundredths of a second: .000, .003, .007; .999 is the next second.
        rest = ((rest * 3 + 5) / 10 * 10 + 1) / 3;
        // smalldatetime counts minutes: 29.998 seconds round down, 30 (29.999 as a datetime) up.
        if (Type == TTsqlDateType::SmallDateTime) rest = (rest + 30000) / 60000 * 60000;
        break;
    // A date loses its time, while a time loses its date and is placed on 1900-01-01, so that
    // times compare with each other whatever day they came with.
    case TTsqlDateType::Date: rest = 0; break;
    case TTsqlDateType::Time: day = DayOf(1900, 1, 1); break;
    case TTsqlDateType::DateTime2: break;
    }
    // Rounding can bring rest up to a full day, and this sum carries it over: 23:59:59.999 as a
    // datetime becomes midnight of the next day.
    Ms = day * TsqlMsPerDay + rest;
    // Worked out once, at the first call. The upper ends are exclusive: smallEnd is the midnight
    // after 2079-06-06, and end is the one after 9999-12-31.
    static const int64_t first = DayOf(1753, 1, 1) * TsqlMsPerDay, small = DayOf(1900, 1, 1) * TsqlMsPerDay,
                         smallEnd = DayOf(2079, 6, 7) * TsqlMsPerDay, any = DayOf(1, 1, 1) * TsqlMsPerDay,
                         end = (DayOf(9999, 12, 31) + 1) * TsqlMsPerDay;
    const bool smallType = Type == TTsqlDateType::SmallDateTime;
    const int64_t from = Type == TTsqlDateType::DateTime ? first : smallType ? small : any;
    const int64_t to = smallType ? smallEnd : end;
    // Tested on the rounded value, so 2079-06-06 23:59:30 is out of range for a smalldatetime, and
    // 9999-12-31 23:59:59.999 for a datetime, as both round up to the end.
    if (Ms >= from && Ms < to) return true;
    // The message speaks of a text being converted; callers with another source, such as
    // TryTsqlDayNumber, put their own error in its place.
    Error = {smallType ? ServerError::SmallDateTimeOutOfRange : ServerError::DateTimeOutOfRange,
             String(u"The conversion of a varchar data type to a ") + TypeName(Type) +
                 u" data type resulted in an out-of-range value."};
    return false;
}

bool TryTsqlDateFromText(StringView Text, int Style, TTsqlDateType Type, int64_t& Ms, TTsqlDateError& Error) {
    TParts p;
    if (!ReadParts(Text, Style, p)) {
        // A date of a month's form but a day the month does not have (30 February) is out of range.
        if (p.Year >= 1 && p.Year <= 9999 && p.Month >= 1 && p.Month <= 12 && p.Day > DaysInMonth(p.Year, p.Month) &&
            p.Day <= 31) {
            // "2023-02-30" comes here, as February 2023 has 28 days. A day of 32 fits no month and
            // gets the conversion error below.
            Error = {Type == TTsqlDateType::SmallDateTime ? ServerError::SmallDateTimeOutOfRange
                                                          : ServerError::DateTimeOutOfRange,
                     String(u"The conversion of a varchar data type to a ") + TypeName(Type) +
                         u" data type resulted in an out-of-range value."};
            return false;
        }
        return NotADate(Type, Error);
    }
    // datetime and smalldatetime take milliseconds at most.
    if (p.FractionDigits > 3 && (Type == TTsqlDateType::DateTime || Type == TTsqlDateType::SmallDateTime))
        return NotADate(Type, Error);
    // From here on the text has been understood, and a failure can only be one of range. A
    // datetime2 text with more than three fraction digits arrives with the rest cut off.
    Ms = MsOf(p);
    return TryTsqlRoundDate(Ms, Type, Error);
}

bool TryTsqlDateText(StringView Text, int Style, String& DbTextOut) {
    TParts p;
    // Neither a type's range nor its rounding is applied, so 1600-01-01 and .999 come through
    // unchanged. DbTextOut keeps its content when the text is no date.
    if (!ReadParts(Text, Style, p)) return false;
    DbTextOut = TsqlDateText(MsOf(p));
    return true;
}

String TsqlDateText(int64_t Ms) {
    // For the years 1 to 9999 the text has a fixed width of 23 characters. Texts therefore sort in
    // the order of their times, and ReadParts takes them back by its short way.
    const TParts p = PartsOf(Ms);
    return Pad(p.Year, 4) + u"-" + Pad(p.Month, 2) + u"-" + Pad(p.Day, 2) + u" " + Pad(p.Hour, 2) + u":" +
           Pad(p.Minute, 2) + u":" + Pad(p.Second, 2) + u"." + Pad(p.MSec, 3);
}

String TsqlDateText(int64_t Ms, TTsqlDateType Type) {
    const String text = TsqlDateText(Ms);
    // Relies on the fixed positions of the full text: the date fills the first 10 characters, a
    // blank follows, and the time begins at 11.
    if (Type == TTsqlDateType::Date) return text.substr(0, 10);
    if (Type == TTsqlDateType::Time) return text.substr(11);
    return text;
}

bool TryTsqlStyledDateText(int64_t Ms, int Style, bool DateOnly, String& Out) {
    const TParts p = PartsOf(Ms);
    const String yy = Pad(p.Year % 100, 2), yyyy = Pad(p.Year, 4), mm = Pad(p.Month, 2), dd = Pad(p.Day, 2),
                 mon = kMonths[p.Month - 1], hms = Pad(p.Hour, 2) + u":" + Pad(p.Minute, 2) + u":" + Pad(p.Second, 2),
                 ms = Pad(p.MSec, 3);
    // The styles below 100 write the year in two digits where those of 100 and up write four.
    const String& y = Style >= 100 ? yyyy : yy;
    // Kept apart until the end, so that DateOnly can drop the time of a style that has both. The
    // blank or T between them belongs to time and goes with it.
    String date, time;
    switch (Style) {
    case 0:
    // Writes four digits of the year for 0 as well as for 100. Day and hour are padded with
    // blanks, so 2023-07-01 13:05 gives "Jul  1 2023  1:05PM".
    case 100: date = mon + u" " + BlankPadded(p.Day) + u" " + yyyy, time = u" " + Meridiem(p, false); break;
    case 1:
    case 101: date = mm + u"/" + dd + u"/" + y; break;
    case 2:
    case 102: date = y + u"." + mm + u"." + dd; break;
    case 3:
    case 103: date = dd + u"/" + mm + u"/" + y; break;
    case 4:
    case 104: date = dd + u"." + mm + u"." + y; break;
    case 5:
    case 105: date = dd + u"-" + mm + u"-" + y; break;
    case 6:
    case 106: date = dd + u" " + mon + u" " + y; break;
    case 7:
    case 107: date = mon + u" " + dd + u", " + y; break;
    case 8:
    case 24:
    case 108: time = hms; break;
    case 9:
    case 109: date = mon + u" " + BlankPadded(p.Day) + u" " + yyyy, time = u" " + Meridiem(p, true); break;
    case 10:
    case 110: date = mm + u"-" + dd + u"-" + y; break;
    case 11:
    case 111: date = y + u"/" + mm + u"/" + dd; break;
    case 12:
    case 112: date = y + mm + dd; break;
    case 13:
    // A colon stands before the milliseconds here, where styles 21 and 121 write a point: "01 Jul
    // 2023 13:05:09:003".
    case 113: date = dd + u" " + mon + u" " + yyyy, time = u" " + hms + u":" + ms; break;
    case 14:
    case 114: time = hms + u":" + ms; break;
    case 20:
    case 120: date = yyyy + u"-" + mm + u"-" + dd, time = u" " + hms; break;
    case 21:
    case 25:
    case 121: date = yyyy + u"-" + mm + u"-" + dd, time = u" " + hms + u"." + ms; break;
    case 22:
        date = mm + u"/" + dd + u"/" + yy;
        // Takes minutes and seconds from hms with their colons and replaces just the hour, padded
        // with a zero: 13:05:09 becomes "01:05:09 PM".
        time = u" " + Pad(p.Hour % 12 == 0 ? 12 : p.Hour % 12, 2) + hms.substr(2) + (p.Hour < 12 ? u" AM" : u" PM");
        break;
    case 23: date = yyyy + u"-" + mm + u"-" + dd; break;
    // 126 and 127 leave out a millisecond part of zero.
    case 126:
    case 127: date = yyyy + u"-" + mm + u"-" + dd, time = u"T" + hms + (p.MSec ? u"." + ms : String()); break;
    // An unknown style leaves Out untouched, and the caller decides what to report.
    default: return false;
    }
    // A date has no time to write; a style of the time alone writes midnight.
    if (DateOnly && !date.empty()) time.clear();
    Out = date + time;
    return true;
}

// Accepts a narrow set of forms by their positions before reading them, so that texts ReadParts
// would also understand, such as "Jul 1 2023" or "20230701", are not taken for stored dates.
bool TsqlStoredDate(StringView S, int64_t& Ms, bool& DateOnly) {
    // yyyy-mm-dd, then " hh:mi[:ss[.fff]]" (or T for the blank); or a time alone.
    auto digits = [&](size_t At, size_t Count) {
        // The length is tested before the characters, so a short text gives false and is not read
        // past its end.
        if (At + Count > S.size()) return false;
        for (size_t i = At; i < At + Count; ++i)
            if (S[i] < u'0' || S[i] > u'9') return false;
        return true;
    };
    // Where the time starts: 0 for a time alone, 11 after a date and its separator.
    size_t time = 0;
    DateOnly = false;
    if (S.size() >= 10 && digits(0, 4) && S[4] == u'-' && digits(5, 2) && S[7] == u'-' && digits(8, 2)) {
        if (S.size() == 10) DateOnly = true;
        else if (S[10] != u' ' && S[10] != u'T') return false;
        time = 11;
    }
    if (!DateOnly) {
        // Hours and minutes are required, so a date followed by nothing but a blank or T is
        // refused.
        if (!digits(time, 2) || time + 5 > S.size() || S[time + 2] != u':' || !digits(time + 3, 2)) return false;
        size_t end = time + 5;
        if (end < S.size()) {
            if (S[end] != u':' || !digits(end + 1, 2)) return false;
            // Steps over the colon and two digits of the seconds; what follows can only be a
            // fraction.
            end += 3;
            if (end < S.size()) {
                // Needs at least one digit after the point, so "10:00:00." fails here although
                // ReadTime would take it.
                if (S[end] != u'.' || !digits(end + 1, 1)) return false;
                for (++end; end < S.size(); ++end)
                    if (!digits(end, 1)) return false;
            }
        }
    }
    TParts p;
    // The shape is settled by now; this call checks the values, such as month 13 or hour 25. The
    // style has no effect, as a year of four digits comes first. DateOnly may already be set when
    // this returns false.
    if (!ReadParts(S, -1, p)) return false;
    Ms = MsOf(p);
    return true;
}

bool TryTsqlDayNumber(double Days, TTsqlDateType Type, int64_t& Ms, TTsqlDateError& Error) {
    // A number is days since 1900-01-01: 1899-12-30 is day -2.
    const double ms = (Days + 2) * static_cast<double>(TsqlMsPerDay);
    // Keeps the cast to int64_t below within its range; the negated form also turns away a NaN.
    if (!(ms > -1e17 && ms < 1e17)) {
        Error = {ServerError::ArithmeticOverflow,
                 String(u"Arithmetic overflow error converting expression to data type ") + TypeName(Type) + u"."};
        return false;
    }
    // The cast cuts towards zero, so half a millisecond is added away from zero to round to the
    // nearest. 1.5 days give 3.5 * 86,400,000 = 302,400,000, which is 1900-01-02 12:00.
    Ms = static_cast<int64_t>(ms < 0 ? ms - 0.5 : ms + 0.5);
    if (TryTsqlRoundDate(Ms, Type, Error)) return true;
    // Replaces the range error just set, which speaks of a varchar, by the overflow that belongs
    // to a number. Ms has been overwritten by then.
    Error = {ServerError::ArithmeticOverflow,
             String(u"Arithmetic overflow error converting expression to data type ") + TypeName(Type) + u"."};
    return false;
}
