// The T-SQL functions of the embedded database (see SqliteTsqlFunctions.h).
#include "platform/db/sqlite/SqliteTsqlFunctions.h"

#include "platform/db/ServerErrors.h"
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

}  // namespace

void ResultServerError(sqlite3_context* Ctx, const String& Message, int Number) {
    ResultError(Ctx, Message);
    sqlite3_result_error_code(Ctx, SQLITE_ERROR | (Number << 8));
}

int ServerErrorOfResult(int Rc) {
    // SQLite's own extended codes of SQLITE_ERROR are below 256 << 8.
    return (Rc & 0xFF) == SQLITE_ERROR && (Rc >> 8) >= 100 ? Rc >> 8 : 0;
}

namespace {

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

// ---- dates -------------------------------------------------------------------------------------

struct TParts {
    int Year = 1900, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

class TDateReader {
public:
    explicit TDateReader(StringView S) : s(S) {}

    bool AtEnd() const { return at == s.size(); }
    bool Number(size_t Count, int& Out) {
        if (at + Count > s.size()) return false;
        Out = 0;
        for (size_t i = at; i < at + Count; ++i) {
            if (s[i] < u'0' || s[i] > u'9') return false;
            Out = Out * 10 + (s[i] - u'0');
        }
        at += Count;
        return true;
    }
    // One or two digits.
    bool Short(int& Out) { return Number(2, Out) || Number(1, Out); }
    bool Char(char16_t C) {
        if (at < s.size() && s[at] == C) return ++at, true;
        return false;
    }
    bool OneOf(StringView Chars, char16_t& Which) {
        if (at < s.size() && Chars.find(s[at]) != StringView::npos) return Which = s[at++], true;
        return false;
    }
    bool DigitsAhead(size_t Count) const {
        for (size_t i = at; i < at + Count; ++i)
            if (i >= s.size() || s[i] < u'0' || s[i] > u'9') return false;
        return true;
    }
    size_t Position() const { return at; }
    void Reset(size_t To) { at = To; }

    // hh:mi[:ss[.fff | :mmm]]
    bool Time(TParts& P) {
        if (!Short(P.Hour) || !Char(u':') || !Number(2, P.Minute)) return false;
        if (!Char(u':')) return true;
        if (!Number(2, P.Second)) return false;
        char16_t sep;
        if (!OneOf(u".:", sep)) return true;
        int digits = 0, value = 0;
        while (at < s.size() && s[at] >= u'0' && s[at] <= u'9') {
            if (digits < 3) value = value * 10 + (s[at] - u'0');
            ++digits;
            ++at;
        }
        if (digits == 0) return false;
        // ".5" is half a second; ":5" is 5 milliseconds.
        if (sep == u'.')
            for (int d = std::min(digits, 3); d < 3; ++d) value *= 10;
        P.MSec = value;
        return true;
    }

private:
    StringView s;
    size_t at = 0;
};

// yyyymmdd or yyyy-mm-dd, then optionally a blank or T and the time.
bool ReadIso(TDateReader& R, TParts& P) {
    const size_t start = R.Position();
    if (R.DigitsAhead(8)) {
        R.Number(4, P.Year);
        R.Number(2, P.Month);
        R.Number(2, P.Day);
    } else if (!(R.Number(4, P.Year) && R.Char(u'-') && R.Number(2, P.Month) && R.Char(u'-') && R.Number(2, P.Day))) {
        R.Reset(start);
        return false;
    }
    if (R.AtEnd()) return true;
    char16_t sep;
    return R.OneOf(u" T", sep) && R.Time(P);
}

// The styled forms: 101 mm/dd/yyyy, 102 yyyy.mm.dd, 103/104/105 dd/mm/yyyy with / . or - between.
bool ReadStyled(TDateReader& R, TParts& P, int Style) {
    char16_t a, b;
    bool ok = false;
    switch (Style) {
    case 101:
        ok = R.Short(P.Month) && R.OneOf(u"/.-", a) && R.Short(P.Day) && R.OneOf(u"/.-", b) && R.Number(4, P.Year);
        break;
    case 102:
        ok = R.Number(4, P.Year) && R.OneOf(u"/.-", a) && R.Short(P.Month) && R.OneOf(u"/.-", b) && R.Short(P.Day);
        break;
    case 103:
    case 104:
    case 105:
        ok = R.Short(P.Day) && R.OneOf(u"/.-", a) && R.Short(P.Month) && R.OneOf(u"/.-", b) && R.Number(4, P.Year);
        break;
    default: return false;
    }
    if (!ok || a != b) return false;
    if (R.AtEnd()) return true;
    return R.Char(u' ') && R.Time(P);
}

String Pad(int V, size_t Width) {
    String s = IntToStr(V);
    while (s.size() < Width) s.insert(s.begin(), u'0');
    return s;
}

String DbText(const TParts& P) {
    return Pad(P.Year, 4) + u"-" + Pad(P.Month, 2) + u"-" + Pad(P.Day, 2) + u" " + Pad(P.Hour, 2) + u":" +
           Pad(P.Minute, 2) + u":" + Pad(P.Second, 2) + u"." + Pad(P.MSec, 3);
}

bool Valid(const TParts& P) {
    TDateTime d, t;
    return TryEncodeDate(P.Year, P.Month, P.Day, d) && TryEncodeTime(P.Hour, P.Minute, P.Second, P.MSec, t);
}

// Valid parts as milliseconds since 1899-12-30.
int64_t MsOf(const TParts& P) {
    TDateTime date = 0;
    TryEncodeDate(P.Year, P.Month, P.Day, date);
    return static_cast<int64_t>(date) * TsqlMsPerDay + ((P.Hour * 60 + P.Minute) * 60 + P.Second) * 1000 + P.MSec;
}

const char16_t* const kDateTextError = u"Conversion failed when converting date and/or time from character string.";
const char16_t* const kDateOverflow = u"Arithmetic overflow error converting expression to data type datetime.";

// A number is days since 1900-01-01, as SQL Server converts it; outside datetime's years 1753 to 9999
// it overflows.
bool DaysToMs(double Days, int64_t& Ms) {
    static const int64_t first = MsOf({1753, 1, 1}), end = MsOf({9999, 12, 31}) + TsqlMsPerDay;
    const double ms = std::round((Days + 2) * 86400000.0);
    if (!(ms >= static_cast<double>(first) && ms < static_cast<double>(end))) return false;
    Ms = static_cast<int64_t>(ms);
    return true;
}

void DateTimeFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    const int type = sqlite3_value_type(Argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(Ctx);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        int64_t ms = 0;
        if (!DaysToMs(sqlite3_value_double(Argv[0]), ms)) return ResultError(Ctx, kDateOverflow);
        return ResultText(Ctx, TsqlDateText(ms));
    }
    const int style = sqlite3_value_type(Argv[1]) == SQLITE_NULL ? -1 : sqlite3_value_int(Argv[1]);
    const String text = ValueText(Argv[0]);
    String out;
    if (!TryTsqlDateText(text, style, out))
        return ResultError(Ctx, u"Conversion failed when converting date and/or time from character string '" + text +
                                    u"'" + (style >= 0 ? u" with style " + IntToStr(style) : String()) + u".");
    ResultText(Ctx, out);
}

void DateTimeColumnFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    int64_t ms = 0;
    String error;
    if (!TryTsqlDateValue(Argv[0], ms, error)) return ResultError(Ctx, error);
    ResultText(Ctx, TsqlDateText(ms));
}

// A text in exactly the form the database stores date-times in.
bool IsDbDateTimeText(StringView S, TParts& P) {
    if (S.size() != 23 || S[4] != u'-' || S[7] != u'-' || S[10] != u' ' || S[13] != u':' || S[16] != u':' ||
        S[19] != u'.')
        return false;
    TDateReader r(S);
    char16_t sep;
    const bool ok = r.Number(4, P.Year) && r.Char(u'-') && r.Number(2, P.Month) && r.Char(u'-') && r.Number(2, P.Day) &&
                    r.OneOf(u" ", sep) && r.Time(P) && r.AtEnd();
    return ok && Valid(P);
}

// Style 0 of CONVERT: "mon dd yyyy hh:miAM", day and hour padded with a blank.
String DefaultStyleText(const TParts& P) {
    static const char16_t* const months[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                             u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    auto blankPadded = [](int V) { return (V < 10 ? u" " : u"") + IntToStr(V); };
    const int hour = P.Hour % 12 == 0 ? 12 : P.Hour % 12;
    return String(months[P.Month - 1]) + u" " + blankPadded(P.Day) + u" " + IntToStr(P.Year) + u" " +
           blankPadded(hour) + u":" + Pad(P.Minute, 2) + (P.Hour < 12 ? u"AM" : u"PM");
}

void VarcharFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const String text = ValueText(Argv[0]);
    TParts p;
    if (sqlite3_value_type(Argv[0]) == SQLITE_TEXT && IsDbDateTimeText(text, p))
        return ResultText(Ctx, DefaultStyleText(p));
    ResultText(Ctx, text);
}

// A date-time in a form the database writes: "yyyy-mm-dd", with " hh:mi[:ss[.fff]]" (or T for the
// blank) after it, or a time alone.
bool IsDbDateText(StringView S, TParts& P) {
    TDateReader r(S);
    char16_t sep;
    const bool ok = S.size() >= 10 && S[4] == u'-'
                        ? r.Number(4, P.Year) && r.Char(u'-') && r.Number(2, P.Month) && r.Char(u'-') &&
                              r.Number(2, P.Day) && (r.AtEnd() || (r.OneOf(u" T", sep) && r.Time(P)))
                        : r.Time(P);
    return ok && r.AtEnd() && Valid(P);
}

// P in a format of strftime's fields %Y %m %d %H %M %S and %f (seconds with milliseconds).
String Formatted(const TParts& P, StringView Format) {
    String out;
    for (size_t i = 0; i < Format.size(); ++i) {
        if (Format[i] != u'%' || i + 1 == Format.size()) {
            out += Format[i];
            continue;
        }
        switch (Format[++i]) {
        case u'Y': out += Pad(P.Year, 4); break;
        case u'm': out += Pad(P.Month, 2); break;
        case u'd': out += Pad(P.Day, 2); break;
        case u'H': out += Pad(P.Hour, 2); break;
        case u'M': out += Pad(P.Minute, 2); break;
        case u'S': out += Pad(P.Second, 2); break;
        case u'f': out += Pad(P.Second, 2) + u"." + Pad(P.MSec, 3); break;
        default: out += Format[i]; break;
        }
    }
    return out;
}

// A date-time in the format of a style; any other value is its text, as the server ignores the
// style of a conversion from a text or an integer.
void StyledVarcharFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const String text = ValueText(Argv[0]);
    TParts p;
    if (sqlite3_value_type(Argv[0]) == SQLITE_TEXT && IsDbDateText(text, p))
        return ResultText(Ctx, Formatted(p, ValueText(Argv[1])));
    ResultText(Ctx, text);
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

namespace {

bool ReadDateText(StringView Text, int Style, TParts& P) {
    const String trimmed = Trim(String(Text));
    // A text of blanks alone is the day the server counts from, 1900-01-01 00:00.
    if (trimmed.empty()) {
        P = TParts();
        return true;
    }
    TDateReader r(trimmed);
    bool ok = ReadIso(r, P);
    if (!ok && Style >= 101 && Style <= 105) {
        r.Reset(0);
        P = TParts();
        ok = ReadStyled(r, P, Style);
    }
    if (!ok && Style < 0) {
        // A time alone is that time of 1900-01-01.
        r.Reset(0);
        P = TParts();
        ok = r.Time(P);
    }
    return ok && r.AtEnd() && Valid(P);
}

}  // namespace

bool TryTsqlDateText(StringView Text, int Style, String& DbTextOut) {
    TParts p;
    if (!ReadDateText(Text, Style, p)) return false;
    DbTextOut = DbText(p);
    return true;
}

bool TryTsqlDateValue(sqlite3_value* Value, int64_t& Ms, String& Error) {
    const int type = sqlite3_value_type(Value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        if (DaysToMs(sqlite3_value_double(Value), Ms)) return true;
        Error = kDateOverflow;
        return false;
    }
    TParts p;
    if (!ReadDateText(ValueText(Value), -1, p)) {
        Error = kDateTextError;
        return false;
    }
    Ms = MsOf(p);
    return true;
}

String TsqlDateText(int64_t Ms) {
    const int64_t day = FloorDiv(Ms, TsqlMsPerDay);
    int64_t rest = Ms - day * TsqlMsPerDay;
    TParts p;
    DecodeDate(static_cast<double>(day), p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    p.Minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    p.Second = static_cast<int>(rest / 1000);
    p.MSec = static_cast<int>(rest % 1000);
    return DbText(p);
}

int RegisterSqliteTsqlFunctions(sqlite3* Db) {
    struct Fn {
        const char* Name;
        int Args;
        void (*Call)(sqlite3_context*, int, sqlite3_value**);
    };
    const std::string dateTime = U8(TsqlFunctions::DateTime), bit = U8(TsqlFunctions::Bit),
                      varchar = U8(TsqlFunctions::Varchar), dateTimeColumn = U8(TsqlFunctions::DateTimeColumn),
                      left = U8(TsqlFunctions::Left), right = U8(TsqlFunctions::Right);
    const Fn fns[] = {{"upper", 1, CaseFunction<u_toupper>},
                      {"lower", 1, CaseFunction<u_tolower>},
                      {dateTime.c_str(), 2, DateTimeFunction},
                      {bit.c_str(), 1, BitFunction},
                      {varchar.c_str(), 1, VarcharFunction},
                      {varchar.c_str(), 2, StyledVarcharFunction},
                      {dateTimeColumn.c_str(), 1, DateTimeColumnFunction},
                      {left.c_str(), 2, SideFunction<false>},
                      {right.c_str(), 2, SideFunction<true>}};
    for (const auto& f : fns) {
        const int rc = sqlite3_create_function(Db, f.Name, f.Args, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, f.Call,
                                               nullptr, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    return RegisterSqliteDateParts(Db);
}
