// TDateTime arithmetic and formatting. Negative values keep the run-time library's reading: the date is
// the integer part truncated toward zero, the time the absolute fraction.
#include "platform/rtl/DateTime.h"

#include "platform/os/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"

#include <cfloat>
#include <cmath>

namespace {

// Converts between calendar fields and a double of days, and renders such a double through a token
// pattern. DateSerial and CivilFromDays are inverse integer calculations over 400-year eras. The
// Try functions check their input before storing a result, and the raising functions build on
// them. FormatDateTime hands its work to TDateFormatter, whose constructor decodes the value once;
// Append then walks the pattern and calls itself for tokens that stand for a whole settings
// pattern. Decoders check the range first, because their casts to integer need it.
constexpr double MsPerDay = 86400000.0;
// The calendar's first and last day are -693593 (0001-01-01) and 2958465 (9999-12-31); a date is the
// number truncated toward zero, so the first day's times lie between -693593 and -693594.
constexpr double BeforeFirstDay = -693594.0;
constexpr double AfterLastDay = 2958466.0;

// Counts in years that start on 1 March, so that a leap day falls at the very end of a year. Day 0
// becomes 693899 after both shifts: era 4, day 109511 of the era, year 299 of it, day 304 of that
// year, hence 1899-12-30.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z -= 25569;  // to days since 1970-01-01
    z += 719468;
    // Division truncates toward zero, so a negative count is lowered first to get the floor; doe
    // then stays within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365; without them the last days of
    // a cycle would spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    y = static_cast<int>(yy + (m <= 2));
}

// Pads on the left with zeros up to width; a longer number is kept whole.
String Digits(int value, int width) {
    String s = IntToStr(value);
    while (Length(s) < width) s.insert(s.begin(), u'0');
    return s;
}

Char Lower(Char c) { return (c >= u'A' && c <= u'Z') ? static_cast<Char>(c + 32) : c; }

// Only the text is folded to lower case, so word must be given in lower case.
bool StartsWithText(StringView s, size_t i, StringView word) {
    if (i + word.size() > s.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Lower(s[i + k]) != word[k]) return false;
    return true;
}

// Whether the pattern from i on holds an am/pm token, which turns hours into a 12-hour clock.
bool HasAmPm(StringView f, size_t i) {
    for (; i < f.size(); ++i)
        if (StartsWithText(f, i, u"am/pm") || StartsWithText(f, i, u"a/p") || StartsWithText(f, i, u"ampm"))
            return true;
    return false;
}

class TDateFormatter {
public:
    // DecodeDate raises for a value outside the calendar, so the month and weekday are valid when
    // Append uses them as indexes into the name arrays.
    TDateFormatter(TDateTime dt, const TFormatSettings& fs) : FS(fs) {
        DecodeDate(dt, Y, Mo, D);
        DecodeTime(dt, H, Mi, S, Ms);
        WeekDay = DayOfWeek(dt);
        HasTime = MillisecondOfDay(dt) != 0;
    }

    void Append(StringView f, String& out, int depth = 0) {
        if (depth > 2) return;  // a settings pattern that names itself
        // Set by an hour token and cleared by a year or day token; separators and literals leave
        // it alone, which is how the mm in h:mm comes out as minutes.
        bool afterHour = false;
        size_t i = 0;
        while (i < f.size()) {
            const Char c = f[i];
            const Char lc = Lower(c);
            size_t run = 1;
            while (i + run < f.size() && Lower(f[i + run]) == lc) ++run;
            switch (lc) {
            case u'"':
            case u'\'': {
                size_t j = i + 1;
                while (j < f.size() && f[j] != c) out.push_back(f[j++]);
                // An unclosed quote takes the rest of the pattern as literal text.
                i = j < f.size() ? j + 1 : j;
                continue;
            }
            case u'y':
                out += run <= 2 ? Digits(Y % 100, 2) : Digits(Y, 4);
                afterHour = false;
                break;
            case u'm':
                if (afterHour) {
                    out += run == 1 ? IntToStr(Mi) : Digits(Mi, 2);
                    run = std::min<size_t>(run, 2);
                } else if (run == 1 || run == 2) {
                    out += run == 1 ? IntToStr(Mo) : Digits(Mo, 2);
                } else {
                    out += run == 3 ? FS.ShortMonthNames[Mo - 1] : FS.LongMonthNames[Mo - 1];
                    // A run longer than four is cut here, and the next pass reads the leftover
                    // letters as a new token. The other min calls work alike.
                    run = std::min<size_t>(run, 4);
                }
                break;
            case u'd':
                run = std::min<size_t>(run, 6);
                if (run <= 2) out += run == 1 ? IntToStr(D) : Digits(D, 2);
                else if (run == 3) out += FS.ShortDayNames[WeekDay - 1];
                else if (run == 4) out += FS.LongDayNames[WeekDay - 1];
                else Append(run == 5 ? StringView(FS.ShortDateFormat) : StringView(FS.LongDateFormat), out, depth + 1);
                afterHour = false;
                break;
            case u'h': {
                run = std::min<size_t>(run, 2);
                int h = H;
                // The search starts behind this token, so the marker has to follow the hour in the
                // same pattern. Hour 0 then shows as 12 and 13 as 1.
                if (HasAmPm(f, i + run)) {
                    h = H % 12;
                    if (h == 0) h = 12;
                }
                out += run == 1 ? IntToStr(h) : Digits(h, 2);
                afterHour = true;
                i += run;
                // The position has already moved past the token, so the common step at the end of
                // the loop must be skipped.
                continue;
            }
            case u'n':
                run = std::min<size_t>(run, 2);
                out += run == 1 ? IntToStr(Mi) : Digits(Mi, 2);
                break;
            case u's':
                run = std::min<size_t>(run, 2);
                out += run == 1 ? IntToStr(S) : Digits(S, 2);
                break;
            case u'z':
                run = run >= 3 ? 3 : 1;
                out += run == 1 ? IntToStr(Ms) : Digits(Ms, 3);
                break;
            case u't':
                run = std::min<size_t>(run, 2);
                Append(run == 1 ? StringView(FS.ShortTimeFormat) : StringView(FS.LongTimeFormat), out, depth + 1);
                break;
            case u'c':
                run = 1;
                Append(FS.ShortDateFormat, out, depth + 1);
                // At midnight, after rounding to the millisecond, the date stands alone.
                if (HasTime) {
                    out.push_back(u' ');
                    Append(FS.LongTimeFormat, out, depth + 1);
                }
                break;
            case u'a':
                if (StartsWithText(f, i, u"am/pm")) {
                    // Copy counts from 1, so i + 1 is the first half of the token and i + 4 the
                    // half behind the slash. The text comes from the pattern itself and keeps its
                    // case: AM/PM gives AM or PM.
                    out += H < 12 ? Copy(f, static_cast<int>(i) + 1, 2) : Copy(f, static_cast<int>(i) + 4, 2);
                    // Replaces the run counted above, which covers only the repeated letter a, by
                    // the length of the whole token.
                    run = 5;
                } else if (StartsWithText(f, i, u"a/p")) {
                    out.push_back(H < 12 ? f[i] : f[i + 2]);
                    run = 3;
                } else if (StartsWithText(f, i, u"ampm")) {
                    out += H < 12 ? FS.TimeAMString : FS.TimePMString;
                    run = 4;
                } else {
                    out.push_back(c);
                    run = 1;
                }
                break;
            case u'/':
                run = 1;
                out.push_back(FS.DateSeparator);
                break;
            case u':':
                run = 1;
                out.push_back(FS.TimeSeparator);
                break;
            default:
                run = 1;
                out.push_back(c);
                break;
            }
            i += run;
        }
    }

private:
    const TFormatSettings& FS;
    int Y = 0, Mo = 0, D = 0, H = 0, Mi = 0, S = 0, Ms = 0, WeekDay = 1;
    bool HasTime = false;
};

}  // namespace

double DateSerial(int Year, int Month, int Day) {
    int64_t y = Year;
    const unsigned m = static_cast<unsigned>(Month), d = static_cast<unsigned>(Day);
    // January and February count with the year before, as in CivilFromDays. For 1900-01-01 this
    // gives year 1899, era 4, year 299 of the era and day 306 of that year, and the result is 2.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<double>(era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569);
}

bool IsLeapYear(int Year) { return (Year % 4 == 0) && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month must be 1 to 12, since it indexes the table unchecked.
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Result) {
    // The month test has to come before DaysInMonth, which relies on it. On failure Result is left
    // as it was.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month)) return false;
    Result = DateSerial(Year, Month, Day);
    return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Result) {
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999) return false;
    // The largest accepted time, 23:59:59.999, still gives a fraction below 1, so a time never
    // carries into the day. 06:00 is 21600000 / 86400000 = 0.25.
    Result = (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / MsPerDay;
    return true;
}

bool TryFloatToDateTime(double Value, TDateTime& Result) {
    if (!(Value > BeforeFirstDay && Value < AfterLastDay)) return false;  // NaN fails too
    Result = Value;
    return true;
}

TDateTime FloatToDateTime(double Value) {
    TDateTime r = 0;
    if (TryFloatToDateTime(Value, r)) return r;
    if (std::isnan(Value)) throw EInvalidOp(u"Invalid floating point operation");
    // Infinities get their own text, as they have no digits to format.
    const String text = std::isinf(Value) ? String(Value > 0 ? u"+Inf" : u"-Inf") : FormatFloat(u"0.00", Value);
    throw EConvertError(text + u" is not a valid date/time value.");
}

TDateTime EncodeDate(int Year, int Month, int Day) {
    TDateTime r = 0;
    if (!TryEncodeDate(Year, Month, Day, r)) throw EConvertError(u"Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
    TDateTime r = 0;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, r)) throw EConvertError(u"Invalid argument to time encode");
    return r;
}

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day) {
    // Called only for the exception it raises; the result is not needed.
    FloatToDateTime(Date);
    CivilFromDays(static_cast<int64_t>(std::trunc(Date)), Year, Month, Day);
}

void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec) {
    FloatToDateTime(Time);
    // Each division drops the unit just read: 45296789 leaves 789 ms, then 45296 gives 56 s, 754
    // gives 34 min, and 12 hours remain.
    int64_t ms = MillisecondOfDay(Time);
    MSec = static_cast<int>(ms % 1000);
    ms /= 1000;
    Sec = static_cast<int>(ms % 60);
    ms /= 60;
    Min = static_cast<int>(ms % 60);
    Hour = static_cast<int>(ms / 60);
}

TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) {
    const double day = std::trunc(Date), time = std::fabs(Time - std::trunc(Time));
    return Date < 0 ? day - time : day + time;
}

void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec) {
    FloatToDateTime(Value);
    double day = std::trunc(Value);
    int64_t ms = static_cast<int64_t>(std::round(std::fabs(Value - day) * MsPerDay));
    // Rounding can reach a full day: 1.9999999999 becomes day 2 at 00:00, and -1.9999999999
    // becomes day -2. DecodeTime has no day to carry into and stays at 23:59:59.999 instead.
    if (ms >= 86400000) {
        ms -= 86400000;
        day += Value < 0 ? -1 : 1;
    }
    CivilFromDays(static_cast<int64_t>(day), Year, Month, Day);
    MSec = static_cast<int>(ms % 1000);
    Sec = static_cast<int>(ms / 1000 % 60);
    Min = static_cast<int>(ms / 60000 % 60);
    Hour = static_cast<int>(ms / 3600000);
}

int DayOfWeek(TDateTime Date) {
    FloatToDateTime(Date);
    // 1899-12-30 was a Saturday (7).
    int64_t d = static_cast<int64_t>(std::trunc(Date));
    // The remainder of a negative number is negative or zero, so 7 is added before the second
    // remainder. Day 0 gives -1, then 6, and so 7 for Saturday.
    int64_t r = ((d - 1) % 7 + 7) % 7;  // day 1 (Sunday) -> 0
    return static_cast<int>(r) + 1;
}

TDateTime Now() { return Clock().Now(); }
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() {
    const TDateTime t = Now();
    // Both terms come from one clock reading; two readings could fall on either side of midnight.
    return t - std::trunc(t);
}

String FormatDateTime(StringView Format, TDateTime DateTime, const TFormatSettings& Settings) {
    String out;
    TDateFormatter f(DateTime, Settings);
    // An empty pattern means c: the short date, followed by the time unless it is midnight.
    f.Append(Format.empty() ? StringView(u"c") : Format, out);
    return out;
}

String FormatDateTime(StringView Format, TDateTime DateTime) {
    return FormatDateTime(Format, DateTime, FormatSettings);
}
String DateToStr(TDateTime Date) { return FormatDateTime(FormatSettings.ShortDateFormat, Date); }
String TimeToStr(TDateTime Time) { return FormatDateTime(FormatSettings.LongTimeFormat, Time); }
