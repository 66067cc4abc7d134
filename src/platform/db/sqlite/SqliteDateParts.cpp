// The date part functions of the embedded database (see SqliteDateParts.h). They compute in
// milliseconds since 1899-12-30 00:00, so every boundary (day, hour ...) is an exact division.
#include "platform/db/sqlite/SqliteDateParts.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteCallbacks.h"
#include "platform/db/sqlite/SqliteTsqlFunctions.h"
#include "platform/db/sqlite/SqliteTypedValues.h"
#include "platform/db/sqlite/TsqlTranslator.h"
#include "platform/rtl/DateTime.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Adds to dates, counts the boundaries between them and takes them apart inside SQL statements.
// RegisterSqliteDateParts binds the callbacks to a session. Each callback has ReadArgs turn the
// part name and the dates into a TPart and millisecond counts, does its arithmetic through
// FieldsOf, and sets one result. The helpers that return false have already set NULL or an error,
// so a callback then has to return without setting another result. No state is shared between
// calls; the values depend on the arguments alone.
enum class TPart { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond };

// The calendar fields of a date-time.
struct TFields {
    int64_t Day = 0;  // days since 1899-12-30
    int64_t MsOfDay = 0;
    int Year = 0, Month = 0, DayOfMonth = 0;
};

// The floor division keeps MsOfDay between 0 and a day less one even for negative counts: -1 is
// day -1 with 86,399,999 ms, the last millisecond of 1899-12-29. A truncating division would give
// day 0 and a negative time.
TFields FieldsOf(int64_t Ms) {
    TFields f;
    f.Day = FloorDiv(Ms, TsqlMsPerDay);
    f.MsOfDay = Ms - f.Day * TsqlMsPerDay;
    DecodeDate(static_cast<double>(f.Day), f.Year, f.Month, f.DayOfMonth);
    return f;
}

// Callers pass dates that exist (January 1st, or a day already cut to its month), as the result of
// TryEncodeDate is not looked at. A date without a time is a whole number, so the cast loses
// nothing.
int64_t DayOf(int Year, int Month, int Day) {
    TDateTime d = 0;
    TryEncodeDate(Year, Month, Day, d);
    return static_cast<int64_t>(d);
}

// 1 for Sunday ... 7 for Saturday; 1899-12-30 was a Saturday.
int Weekday(int64_t Day) { return static_cast<int>(Day + 6 - FloorDiv(Day + 6, 7) * 7) + 1; }

// The length is given in bytes of the UTF-8 text. SQLite copies the message, so the local string
// may go out of scope. Errors that carry a server error number go through ResultServerError
// instead.
void ResultError(sqlite3_context* Ctx, const String& Message) {
    const std::string m = U8(Message);
    sqlite3_result_error(Ctx, m.c_str(), static_cast<int>(m.size()));
}

// Matches the exact lower-case spelling, so an abbreviation or another case is refused. Part is
// written on a match only.
bool PartOf(sqlite3_value* V, TPart& Part) {
    static const struct {
        const char* Name;
        TPart Part;
    } parts[] = {{"year", TPart::Year},
                 {"quarter", TPart::Quarter},
                 {"month", TPart::Month},
                 {"dayofyear", TPart::DayOfYear},
                 {"day", TPart::Day},
                 {"week", TPart::Week},
                 {"weekday", TPart::Weekday},
                 {"hour", TPart::Hour},
                 {"minute", TPart::Minute},
                 {"second", TPart::Second},
                 {"millisecond", TPart::Millisecond}};
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(V));
    if (!text) return false;
    for (const auto& p : parts)
        if (std::strcmp(text, p.Name) == 0) return Part = p.Part, true;
    return false;
}

// The arguments of a date part function: its part and its dates; false when the result is NULL
// or an error has been set.
bool ReadArgs(sqlite3_context* Ctx, sqlite3_value** Argv, int First, int Count, TPart& Part, int64_t* Ms) {
    // The part is checked before the dates, so an unknown part is an error even where a date is
    // NULL. DateAddFunction tests for NULL before it comes here and so answers NULL in that case.
    if (!PartOf(Argv[0], Part)) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(Argv[0]));
        ResultError(Ctx,
                    u"The embedded database does not support the date part " + Utf8ToString(name ? name : "") + u".");
        return false;
    }
    // Dates are taken from left to right and the first that is NULL or unreadable decides: a NULL
    // start gives NULL without the end being read.
    for (int i = 0; i < Count; ++i) {
        if (sqlite3_value_type(Argv[First + i]) == SQLITE_NULL) {
            sqlite3_result_null(Ctx);
            return false;
        }
        TTsqlDateError error;
        // Reading as DateTime2 leaves the milliseconds unrounded; reading as DateTime would move
        // .999 into the next second and could count a boundary that was not crossed.
        if (!TryTsqlDateValue(Argv[First + i], TTsqlDateType::DateTime2, Ms[i], error)) {
            ResultServerError(Ctx, error.Message, error.Number);
            return false;
        }
    }
    return true;
}

// DATEADD's number: an int, a fraction cut off.
bool ReadNumber(sqlite3_context* Ctx, sqlite3_value* V, int64_t& N) {
    // The numeric type is asked for, not the stored one, so a text that looks like a number is
    // taken as that number.
    const int type = sqlite3_value_numeric_type(V);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(V));
        ResultError(Ctx, u"Conversion failed when converting the varchar value '" + Utf8ToString(text ? text : "") +
                             u"' to data type int.");
        return false;
    }
    const double d =
        type == SQLITE_INTEGER ? static_cast<double>(sqlite3_value_int64(V)) : std::trunc(sqlite3_value_double(V));
    // The range is tested after the fraction is cut, so 2147483647.9 still passes as 2147483647.
    // The negated form also refuses a NaN. Keeping N within an int is what lets DateAddFunction
    // multiply it by the length of a week in 64 bits without overflow.
    if (!(d >= INT_MIN && d <= INT_MAX)) {
        ResultError(Ctx, u"Arithmetic overflow error converting expression to data type int.");
        return false;
    }
    N = static_cast<int64_t>(d);
    return true;
}

// A month count added: the day of the month stays, cut to the last day of a shorter month.
int64_t AddMonths(int64_t Ms, int64_t Months, bool& Overflow) {
    const TFields f = FieldsOf(Ms);
    // Months are counted from year 0 with January as 0, so that a division by 12 gives back year
    // and month. 2023-01-31 plus 1 is 24277: year 2023, month 2, and day 31 is cut to 28. Minus 1
    // is 24275: December 2022.
    const int64_t total = f.Year * 12LL + (f.Month - 1) + Months;
    const int64_t year = FloorDiv(total, 12);
    // Tested before the year is narrowed to int and handed to the calendar functions. 1753 is the
    // first year of a datetime.
    Overflow = year < 1753 || year > 9999;
    if (Overflow) return 0;
    const int month = static_cast<int>(total - year * 12) + 1;
    const int day = std::min(f.DayOfMonth, DaysInMonth(static_cast<int>(year), month));
    return DayOf(static_cast<int>(year), month, day) * TsqlMsPerDay + f.MsOfDay;
}

void DateAddFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    TPart part;
    int64_t ms = 0, n = 0;
    if (sqlite3_value_type(Argv[1]) == SQLITE_NULL || sqlite3_value_type(Argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(Ctx);
    // ReadArgs reads the date at index 2 and the part at index 0; the number between them is read
    // separately. With both faulty, the date's error is the one reported.
    if (!ReadArgs(Ctx, Argv, 2, 1, part, &ms) || !ReadNumber(Ctx, Argv[1], n)) return;
    bool overflow = false;
    int64_t result = 0;
    // Years and quarters go through AddMonths because their length in days varies; the other parts
    // have a fixed length and are added directly. The day-like parts all add whole days.
    switch (part) {
    case TPart::Year: result = AddMonths(ms, n * 12, overflow); break;
    case TPart::Quarter: result = AddMonths(ms, n * 3, overflow); break;
    case TPart::Month: result = AddMonths(ms, n, overflow); break;
    case TPart::DayOfYear:
    case TPart::Day:
    case TPart::Weekday: result = ms + n * TsqlMsPerDay; break;
    case TPart::Week: result = ms + n * 7 * TsqlMsPerDay; break;
    case TPart::Hour: result = ms + n * 3600000; break;
    case TPart::Minute: result = ms + n * 60000; break;
    case TPart::Second: result = ms + n * 1000; break;
    case TPart::Millisecond: result = ms + n; break;
    }
    // The sum is a datetime, rounded to 1/300 s as the server stores one.
    TTsqlDateError error;
    // The rounding works in place: 2 ms added to .000 gives .003, and 1 ms gives .000 again. Its
    // own out-of-range error is dropped for the one DATEADD reports, whichever step overflowed.
    if (overflow || !TryTsqlRoundDate(result, TTsqlDateType::DateTime, error))
        return ResultServerError(Ctx, u"Adding a value to a 'datetime' column caused an overflow.",
                                 ServerError::DateAddOverflow);
    const String text = TsqlDateText(result);
    // The size is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the text,
    // which ends with this function.
    sqlite3_result_text16(Ctx, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
}

// The boundaries of Part crossed from A to B.
int64_t Boundaries(TPart Part, int64_t A, int64_t B) {
    // Each case numbers the periods on one continuous scale and subtracts, so what counts is
    // boundaries and not elapsed time: 2022-12-31 to 2023-01-01 is one year, and 10:59:59.999 to
    // 11:00 is one hour. The result is negative when B lies before A.
    const TFields a = FieldsOf(A), b = FieldsOf(B);
    switch (Part) {
    case TPart::Year: return b.Year - a.Year;
    case TPart::Quarter: return (b.Year * 4LL + (b.Month - 1) / 3) - (a.Year * 4LL + (a.Month - 1) / 3);
    case TPart::Month: return (b.Year * 12LL + b.Month) - (a.Year * 12LL + a.Month);
    case TPart::DayOfYear:
    case TPart::Day:
    case TPart::Weekday: return b.Day - a.Day;
    // A week begins on Sunday; 1899-12-31 was one.
    case TPart::Week: return FloorDiv(b.Day - 1, 7) - FloorDiv(a.Day - 1, 7);
    case TPart::Hour: return FloorDiv(B, 3600000) - FloorDiv(A, 3600000);
    case TPart::Minute: return FloorDiv(B, 60000) - FloorDiv(A, 60000);
    case TPart::Second: return FloorDiv(B, 1000) - FloorDiv(A, 1000);
    case TPart::Millisecond: return B - A;
    }
    return 0;
}

void DateDiffFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    TPart part;
    int64_t ms[2] = {0, 0};
    if (!ReadArgs(Ctx, Argv, 1, 2, part, ms)) return;
    const int64_t n = Boundaries(part, ms[0], ms[1]);
    // Small parts reach this soon: 25 days are 2,160,000,000 milliseconds, above the largest int
    // of 2,147,483,647.
    if (n < INT_MIN || n > INT_MAX)
        return ResultError(Ctx,
                           u"The datediff function resulted in an overflow. The number of dateparts separating two "
                           u"date/time instances is too large. Try to use datediff with a less precise datepart.");
    sqlite3_result_int64(Ctx, n);
}

int64_t PartValue(TPart Part, int64_t Ms) {
    const TFields f = FieldsOf(Ms);
    // Counts from 1, so January 1st is day 1. The week number below builds on it: in 2022, which
    // began on a Saturday (7), January 1st gives (0 + 6) / 7 + 1 = 1 and January 2nd gives (1 + 6)
    // / 7 + 1 = 2.
    const int64_t dayOfYear = f.Day - DayOf(f.Year, 1, 1) + 1;
    switch (Part) {
    case TPart::Year: return f.Year;
    case TPart::Quarter: return (f.Month - 1) / 3 + 1;
    case TPart::Month: return f.Month;
    case TPart::DayOfYear: return dayOfYear;
    case TPart::Day: return f.DayOfMonth;
    // Week 1 holds January 1st; each Sunday begins the next.
    case TPart::Week: return (dayOfYear - 1 + Weekday(DayOf(f.Year, 1, 1)) - 1) / 7 + 1;
    case TPart::Weekday: return Weekday(f.Day);
    case TPart::Hour: return f.MsOfDay / 3600000;
    // The division counts minutes since midnight, and the remainder leaves those of the current
    // hour; seconds work the same way.
    case TPart::Minute: return f.MsOfDay / 60000 % 60;
    case TPart::Second: return f.MsOfDay / 1000 % 60;
    case TPart::Millisecond: return f.MsOfDay % 1000;
    }
    return 0;
}

void DatePartFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    TPart part;
    int64_t ms = 0;
    if (!ReadArgs(Ctx, Argv, 1, 1, part, &ms)) return;
    sqlite3_result_int64(Ctx, PartValue(part, ms));
}

}  // namespace

// Stops at the first function SQLite refuses and returns its code; those registered before it
// stay.
int RegisterSqliteDateParts(sqlite3* Db) {
    struct Fn {
        const char16_t* Name;
        int Args;
        void (*Call)(sqlite3_context*, int, sqlite3_value**);
    };
    // The argument counts are fixed here, which is why the callbacks index Argv without looking at
    // the count. SQLITE_DETERMINISTIC below holds as long as no callback reads the clock or
    // session settings.
    const Fn fns[] = {{TsqlFunctions::DateAdd, 3, DateAddFunction},
                      {TsqlFunctions::DateDiff, 3, DateDiffFunction},
                      {TsqlFunctions::DatePart, 2, DatePartFunction}};
    for (const auto& f : fns) {
        const int rc =
            CreateSqliteFunction(Db, U8(f.Name).c_str(), f.Args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.Call);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}
