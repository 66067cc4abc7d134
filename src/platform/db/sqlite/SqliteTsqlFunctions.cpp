// The T-SQL functions of the embedded database (see SqliteTsqlFunctions.h).
#include "platform/db/sqlite/SqliteTsqlFunctions.h"
#include "platform/db/sqlite/SqliteTypedValues.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteCallbacks.h"
#include "platform/db/sqlite/SqliteDateParts.h"
#include "platform/db/sqlite/TsqlTranslator.h"
#include "platform/rtl/DateTime.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

String ValueText(sqlite3_value* V) {
    const void* text = sqlite3_value_text16(V);
    if (!text) return String();
    return String(static_cast<const char16_t*>(text), static_cast<size_t>(sqlite3_value_bytes16(V)) / 2);
}

void ResultText(sqlite3_context* Ctx, const String& S) {
    sqlite3_result_text16(Ctx, S.data(), static_cast<int>(S.size() * 2), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context* Ctx, const String& Message) {
    const std::string m = U8(Message);
    sqlite3_result_error(Ctx, m.c_str(), static_cast<int>(m.size()));
}

// ---- UPPER and LOWER ---------------------------------------------------------------------------

// Every letter changes case one for one, as on SQL Server (the length stays: "ß" stays "ß").
template <UChar32 (*Map)(UChar32)> void CaseFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const String in = ValueText(Argv[0]);
    String out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        UChar32 c;
        U16_NEXT(in.data(), i, in.size(), c);
        const UChar32 m = Map(c);
        if (U_IS_BMP(m)) {
            out += static_cast<char16_t>(m);
        } else {
            out += static_cast<char16_t>(U16_LEAD(m));
            out += static_cast<char16_t>(U16_TRAIL(m));
        }
    }
    ResultText(Ctx, out);
}

// ---- LEFT and RIGHT ----------------------------------------------------------------------------

// The first (or, Right, the last) n characters of a text, all of it when it is shorter.
template <bool Right> void SideFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL || sqlite3_value_type(Argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(Ctx);
    const int64_t n = sqlite3_value_int64(Argv[1]);
    if (n < 0)
        return ResultServerError(
            Ctx, String(u"Invalid length parameter passed to the ") + (Right ? u"right" : u"left") + u" function.",
            ServerError::InvalidLength);
    const String in = ValueText(Argv[0]);
    const size_t keep = std::min(in.size(), static_cast<size_t>(n));
    ResultText(Ctx, Right ? in.substr(in.size() - keep) : in.substr(0, keep));
}

// SUBSTRING(value, start, length): the characters (of a binary value its bytes) from start on, as
// many as length, where those before the first count too (SUBSTRING('abc', 0, 2) is 'a'); a negative
// length is the server's error. It takes SQLite's substring, which counts a start below one from
// the end.
void SubstringFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    for (int i = 0; i < 3; ++i)
        if (sqlite3_value_type(Argv[i]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const int64_t start = sqlite3_value_int64(Argv[1]), length = sqlite3_value_int64(Argv[2]);
    if (length < 0)
        return ResultServerError(Ctx, u"Invalid length parameter passed to the substring function.",
                                 ServerError::SubstringLength);
    // The positions [from, to) of the value, counted from 0.
    auto range = [&](size_t Size, size_t& From, size_t& To) {
        const int64_t first = std::max<int64_t>(start, 1);
        int64_t end = 0;
        if (__builtin_add_overflow(start, length, &end)) end = INT64_MAX;
        From = static_cast<size_t>(std::min<int64_t>(first - 1, static_cast<int64_t>(Size)));
        To = end <= first ? From : static_cast<size_t>(std::min<int64_t>(end - 1, static_cast<int64_t>(Size)));
    };
    size_t from = 0, to = 0;
    if (sqlite3_value_type(Argv[0]) == SQLITE_BLOB) {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(Argv[0]));
        range(static_cast<size_t>(sqlite3_value_bytes(Argv[0])), from, to);
        return sqlite3_result_blob(Ctx, bytes ? bytes + from : nullptr, static_cast<int>(to - from), SQLITE_TRANSIENT);
    }
    const String in = ValueText(Argv[0]);
    range(in.size(), from, to);
    ResultText(Ctx, in.substr(from, to - from));
}

void RecursionLevelFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    const int64_t level = sqlite3_value_int64(Argv[0]), limit = sqlite3_value_int64(Argv[1]);
    if (level > limit)
        return ResultServerError(Ctx,
                                 u"The statement terminated. The maximum recursion " + IntToStr(limit) +
                                     u" has been exhausted before statement completion.",
                                 ServerError::MaxRecursion);
    sqlite3_result_int64(Ctx, level);
}

// ---- dates -------------------------------------------------------------------------------------

// The date type an optional argument names; datetime without it.
bool TypeArg(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv, int At, TTsqlDateType& Type) {
    Type = TTsqlDateType::DateTime;
    if (Argc <= At || sqlite3_value_type(Argv[At]) == SQLITE_NULL || TsqlDateTypeOf(ValueText(Argv[At]), Type))
        return true;
    ResultError(Ctx, u"The embedded database does not convert to the date type '" + ValueText(Argv[At]) + u"'.");
    return false;
}

// A value converted to Type: a number as days since 1900-01-01, any other value as a text in Style.
bool DateOf(sqlite3_value* V, int Style, TTsqlDateType Type, int64_t& Ms, TTsqlDateError& Error) {
    const int type = sqlite3_value_type(V);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return TryTsqlDayNumber(sqlite3_value_double(V), Type, Ms, Error);
    return TryTsqlDateFromText(ValueText(V), Style, Type, Ms, Error);
}

// tsql_datetime(value, style [, type]): CONVERT and CAST to a date-time type; a text it cannot read
// is named in the error.
void DateTimeFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const int style = sqlite3_value_type(Argv[1]) == SQLITE_NULL ? -1 : sqlite3_value_int(Argv[1]);
    TTsqlDateType type;
    if (!TypeArg(Ctx, Argc, Argv, 2, type)) return;
    int64_t ms = 0;
    TTsqlDateError error;
    if (DateOf(Argv[0], style, type, ms, error)) return ResultText(Ctx, TsqlDateText(ms, type));
    if (error.Number == ServerError::DateTimeText)
        error.Message = u"Conversion failed when converting date and/or time from character string '" +
                        ValueText(Argv[0]) + u"'" + (style >= 0 ? u" with style " + IntToStr(style) : String()) + u".";
    ResultServerError(Ctx, error.Message, error.Number);
}

// tsql_datetime_column(value [, type]): a value written into a column of a date-time type.
void DateTimeColumnFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    TTsqlDateType type;
    if (!TypeArg(Ctx, Argc, Argv, 1, type)) return;
    int64_t ms = 0;
    TTsqlDateError error;
    if (!DateOf(Argv[0], -1, type, ms, error)) return ResultServerError(Ctx, error.Message, error.Number);
    ResultText(Ctx, TsqlDateText(ms, type));
}

void VarcharFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const String text = ValueText(Argv[0]);
    int64_t ms = 0;
    bool dateOnly = false;
    String styled;
    // A date-time as the database stores it; a date keeps its text "yyyy-mm-dd", as on the server.
    if (sqlite3_value_type(Argv[0]) == SQLITE_TEXT && text.size() == 23 && TsqlStoredDate(text, ms, dateOnly) &&
        TryTsqlStyledDateText(ms, 0, false, styled))
        return ResultText(Ctx, styled);
    ResultText(Ctx, text);
}

// A date-time in the text of a style; any other value is its text, as the server ignores the style
// of a conversion from a text or an integer.
void StyledVarcharFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const String text = ValueText(Argv[0]);
    const int style = sqlite3_value_int(Argv[1]);
    int64_t ms = 0;
    bool dateOnly = false;
    if (sqlite3_value_type(Argv[0]) != SQLITE_TEXT || !TsqlStoredDate(text, ms, dateOnly)) return ResultText(Ctx, text);
    String styled;
    if (!TryTsqlStyledDateText(ms, style, dateOnly, styled))
        return ResultServerError(
            Ctx, IntToStr(style) + u" is not a valid style number when converting from datetime to a character string.",
            ServerError::InvalidDateStyle);
    ResultText(Ctx, styled);
}

// ---- bit ---------------------------------------------------------------------------------------

void BitFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    switch (sqlite3_value_numeric_type(Argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(Ctx);
    case SQLITE_INTEGER: return sqlite3_result_int(Ctx, sqlite3_value_int64(Argv[0]) != 0 ? 1 : 0);
    case SQLITE_FLOAT: return sqlite3_result_int(Ctx, sqlite3_value_double(Argv[0]) != 0 ? 1 : 0);
    default: break;
    }
    const String text = Trim(ValueText(Argv[0]));
    if (SameText(text, u"TRUE")) return sqlite3_result_int(Ctx, 1);
    if (SameText(text, u"FALSE")) return sqlite3_result_int(Ctx, 0);
    ResultError(Ctx, u"Conversion failed when converting the varchar value '" + text + u"' to data type bit.");
}

}  // namespace

bool TryTsqlDateValue(sqlite3_value* Value, TTsqlDateType Type, int64_t& Ms, TTsqlDateError& Error) {
    return DateOf(Value, -1, Type, Ms, Error);
}

bool TryTsqlDateValue(sqlite3_value* Value, int64_t& Ms, String& Error) {
    TTsqlDateError error;
    if (DateOf(Value, -1, TTsqlDateType::DateTime, Ms, error)) return true;
    Error = error.Message;
    return false;
}

bool TryTsqlDefaultStyleText(StringView DbTextIn, String& Text) {
    int64_t ms = 0;
    bool dateOnly = false;
    return TsqlStoredDate(DbTextIn, ms, dateOnly) && TryTsqlStyledDateText(ms, 0, dateOnly, Text);
}

namespace {

// The value of an expression kept with the T-SQL it was written in.
void ShownTextFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) { sqlite3_result_value(Ctx, Argv[0]); }

}  // namespace

int RegisterSqliteTsqlFunctions(sqlite3* Db) {
    struct Fn {
        const char* Name;
        int Args;
        void (*Call)(sqlite3_context*, int, sqlite3_value**);
    };
    const std::string dateTime = U8(TsqlFunctions::DateTime), bit = U8(TsqlFunctions::Bit),
                      varchar = U8(TsqlFunctions::Varchar), dateTimeColumn = U8(TsqlFunctions::DateTimeColumn),
                      left = U8(TsqlFunctions::Left), right = U8(TsqlFunctions::Right),
                      shown = U8(TsqlFunctions::ShownText), recursion = U8(TsqlFunctions::RecursionLevel);
    const Fn fns[] = {{"upper", 1, CaseFunction<u_toupper>},
                      {"lower", 1, CaseFunction<u_tolower>},
                      {dateTime.c_str(), 2, DateTimeFunction},
                      {dateTime.c_str(), 3, DateTimeFunction},
                      {bit.c_str(), 1, BitFunction},
                      {varchar.c_str(), 1, VarcharFunction},
                      {varchar.c_str(), 2, StyledVarcharFunction},
                      {dateTimeColumn.c_str(), 1, DateTimeColumnFunction},
                      {dateTimeColumn.c_str(), 2, DateTimeColumnFunction},
                      {left.c_str(), 2, SideFunction<false>},
                      {right.c_str(), 2, SideFunction<true>},
                      {shown.c_str(), 2, ShownTextFunction},
                      {"substring", 3, SubstringFunction},
                      {recursion.c_str(), 2, RecursionLevelFunction}};
    for (const auto& f : fns) {
        const int rc = CreateSqliteFunction(Db, f.Name, f.Args, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, f.Call);
        if (rc != SQLITE_OK) return rc;
    }
    const int rc = RegisterSqliteNumericFunctions(Db);
    return rc != SQLITE_OK ? rc : RegisterSqliteDateParts(Db);
}
