// The embedded database's values by their SQL Server types (see SqliteTypedValues.h). SQLite keeps an
// integer, a double or a text whatever a column is declared as; these functions give a value the
// server's type: its range, its scale, its text, its rounding. A decimal is worked out on its digits
// (a double read by its 15 significant digits, as SQLite writes it) and handed back to SQLite as an
// integer or a double.
#include "platform/db/sqlite/SqliteTypedValues.h"
#include "platform/db/sqlite/tsql/TsqlTypes.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteBackendInternal.h"
#include "platform/db/sqlite/SqliteCallbacks.h"
#include "platform/db/sqlite/SqliteTsqlFunctions.h"
#include "platform/db/sqlite/TsqlTranslator.h"
#include "platform/rtl/DateTime.h"

#include <sqlite3.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using SqliteBackendInternal::ValueText16;

// ---- types -------------------------------------------------------------------------------------

enum class TKind {
    Unknown,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Bit,
    Decimal,
    Money,
    SmallMoney,
    Float,
    Real,
    Text,
    DateTime,
    SmallDateTime,
    DateTime2,
    Date,
    Time,
    Other
};

bool IsIntegerKind(TKind K) {
    return K == TKind::TinyInt || K == TKind::SmallInt || K == TKind::Int || K == TKind::BigInt;
}
bool IsExactKind(TKind K) { return K == TKind::Decimal || K == TKind::Money || K == TKind::SmallMoney; }
bool IsApproximateKind(TKind K) { return K == TKind::Float || K == TKind::Real; }
bool IsDateKind(TKind K) {
    return K == TKind::DateTime || K == TKind::SmallDateTime || K == TKind::DateTime2 || K == TKind::Date ||
           K == TKind::Time;
}

struct TType {
    TKind Kind = TKind::Unknown;
    int Precision = 18, Scale = 0;
    int Length = -1;     // characters of a text type; -1: no limit (max, text, a text type without a length)
    bool Fixed = false;  // char(n), nchar(n): padded with blanks to n
    bool Unicode = false;
    std::string Name;  // as the server's messages name the type
};

// A type's name as the translator's types read it (TsqlTypes.h), with the name the server's
// messages give it.
TType ParseType(StringView Text) {
    std::string s;
    for (Char c : Text)
        if (c != u' ' && c != u'[' && c != u']' && c != u'"')
            s += c < 128 ? static_cast<char>(c >= u'A' && c <= u'Z' ? c + 32 : c) : '?';
    TType t;
    const size_t open = s.find('(');
    t.Name = s.substr(0, open);
    if (t.Name.empty()) return t;
    const TTsqlType type = TsqlTypeOf(Text);
    using B = TTsqlBase;
    static const struct {
        TTsqlBase Base;
        TKind Kind;
    } kinds[] = {{B::TinyInt, TKind::TinyInt},
                 {B::SmallInt, TKind::SmallInt},
                 {B::Int, TKind::Int},
                 {B::BigInt, TKind::BigInt},
                 {B::Bit, TKind::Bit},
                 {B::Decimal, TKind::Decimal},
                 {B::Money, TKind::Money},
                 {B::SmallMoney, TKind::SmallMoney},
                 {B::Float, TKind::Float},
                 {B::Real, TKind::Real},
                 {B::Varchar, TKind::Text},
                 {B::NVarchar, TKind::Text},
                 {B::Char, TKind::Text},
                 {B::NChar, TKind::Text},
                 {B::Text, TKind::Text},
                 {B::NText, TKind::Text},
                 {B::DateTime, TKind::DateTime},
                 {B::SmallDateTime, TKind::SmallDateTime},
                 {B::DateTime2, TKind::DateTime2},
                 {B::Date, TKind::Date},
                 {B::Time, TKind::Time}};
    t.Kind = TKind::Other;
    for (const auto& k : kinds)
        if (type.Base == k.Base) t.Kind = k.Kind;
    switch (t.Kind) {
    case TKind::Decimal:
        t.Name = "numeric";
        t.Precision = type.Precision;
        t.Scale = type.Scale;
        break;
    case TKind::Money:
        t.Precision = 19;
        t.Scale = 4;
        break;
    case TKind::SmallMoney:
        t.Precision = 10;
        t.Scale = 4;
        break;
    case TKind::Int: t.Name = "int"; break;
    case TKind::DateTime2:
    case TKind::Time: t.Scale = type.Scale; break;
    case TKind::Text:
        t.Unicode = type.Base == B::NVarchar || type.Base == B::NChar || type.Base == B::NText;
        t.Fixed = type.Base == B::Char || type.Base == B::NChar;
        // a text type written without a length takes any
        if (t.Name == "sysname" || (open != std::string::npos && type.Length != TTsqlType::MaxLength))
            t.Length = type.Length;
        break;
    default: break;
    }
    return t;
}

// A function's type argument, parsed once per session's thread: a statement is often run once (a row
// written through a bound statement), so a type kept with the statement would be parsed for each row.
const TType& TypeArgument(sqlite3_value** Argv, int N, TType& Local) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(Argv[N]));
    const std::string key(text ? text : "", text ? static_cast<size_t>(sqlite3_value_bytes(Argv[N])) : 0);
    // The translator writes a few dozen distinct types; beyond a bound a type is parsed each time.
    static thread_local std::unordered_map<std::string, TType> known;
    if (const auto it = known.find(key); it != known.end()) return it->second;
    Local = ParseType(String(key.begin(), key.end()));
    if (known.size() >= 512) return Local;
    return known.emplace(key, Local).first->second;
}

// What a value is: its declared type, or where that is not known the SQLite value's own type.
TKind KindOf(const TType& Source, sqlite3_value* V) {
    if (Source.Kind != TKind::Unknown) return Source.Kind;
    switch (sqlite3_value_type(V)) {
    case SQLITE_INTEGER: {
        const int64_t n = sqlite3_value_int64(V);
        return n >= INT32_MIN && n <= INT32_MAX ? TKind::Int : TKind::BigInt;
    }
    case SQLITE_FLOAT: return TKind::Float;
    case SQLITE_TEXT: return TKind::Text;
    default: return TKind::Other;
    }
}

// The name the server's messages give a source of Kind.
std::string SourceName(TKind Kind, const TType& Source) {
    if (Source.Kind == Kind && Kind != TKind::Text) return Source.Name;
    switch (Kind) {
    case TKind::Text: return Source.Unicode ? "nvarchar" : "varchar";
    case TKind::BigInt: return "bigint";
    // A number with a fraction whose type the statement did not tell is a decimal literal or column
    // more often than a float.
    case TKind::Float: return Source.Kind == TKind::Unknown ? "numeric" : "float";
    case TKind::Int: return "int";
    default: return "expression";
    }
}

// ---- values in and out -------------------------------------------------------------------------

void ResultString(sqlite3_context* Ctx, const String& S) {
    sqlite3_result_text16(Ctx, S.data(), static_cast<int>(S.size() * 2), SQLITE_TRANSIENT);
}

String Ascii(const std::string& S) { return String(S.begin(), S.end()); }

String TrimBlanks(StringView S) {
    size_t b = 0, e = S.size();
    while (b < e && S[b] == u' ') ++b;
    while (e > b && S[e - 1] == u' ') --e;
    return String(S.substr(b, e - b));
}

// ---- decimals ----------------------------------------------------------------------------------

// A number as its decimal digits.
struct TDecimal {
    bool Negative = false;
    std::string Whole;     // the digits before the point, without leading zeros ("" is 0)
    std::string Fraction;  // the digits after it

    bool IsZero() const { return Whole.empty() && Fraction.find_first_not_of('0') == std::string::npos; }
};

void Normalise(TDecimal& D) {
    const size_t first = D.Whole.find_first_not_of('0');
    D.Whole.erase(0, first == std::string::npos ? D.Whole.size() : first);
    if (D.IsZero()) D.Negative = false;
}

// The point moved by Exponent places.
void Shift(TDecimal& D, long Exponent) {
    for (; Exponent > 0; --Exponent) {
        D.Whole += D.Fraction.empty() ? '0' : D.Fraction[0];
        if (!D.Fraction.empty()) D.Fraction.erase(0, 1);
    }
    for (; Exponent < 0; ++Exponent) {
        D.Fraction.insert(D.Fraction.begin(), D.Whole.empty() ? '0' : D.Whole.back());
        if (!D.Whole.empty()) D.Whole.pop_back();
    }
}

// A text of a number: blanks around it, a sign, digits with at most one point, and where Exponent
// allows it e and a signed exponent.
bool ParseDecimal(StringView S, TDecimal& D, bool Exponent) {
    size_t i = 0, n = S.size();
    while (i < n && S[i] == u' ') ++i;
    while (n > i && S[n - 1] == u' ') --n;
    D = TDecimal();
    if (i < n && (S[i] == u'+' || S[i] == u'-')) D.Negative = S[i++] == u'-';
    auto digit = [&] { return i < n && S[i] >= u'0' && S[i] <= u'9'; };
    bool any = false;
    for (; digit(); ++i, any = true) D.Whole += static_cast<char>(S[i]);
    if (i < n && S[i] == u'.')
        for (++i; digit(); ++i, any = true) D.Fraction += static_cast<char>(S[i]);
    if (!any) return false;
    if (Exponent && i < n && (S[i] == u'e' || S[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < n && (S[i] == u'+' || S[i] == u'-')) negative = S[i++] == u'-';
        if (!digit()) return false;
        long e = 0;
        for (; digit(); ++i) e = std::min(e * 10 + (S[i] - u'0'), 1000L);
        Shift(D, negative ? -e : e);
    }
    if (i != n) return false;
    Normalise(D);
    return true;
}

TDecimal DecimalOf(int64_t N) {
    TDecimal d;
    d.Negative = N < 0;
    const uint64_t magnitude = N < 0 ? 0 - static_cast<uint64_t>(N) : static_cast<uint64_t>(N);
    if (magnitude) d.Whole = std::to_string(magnitude);
    return d;
}

// A double by the 15 significant digits SQLite writes it with; false for an infinity or NaN.
bool DecimalOf(double X, TDecimal& D) {
    if (!std::isfinite(X)) return false;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", X);
    return ParseDecimal(Ascii(buf), D, true);
}

// Rounded half away from zero to Scale places.
void Round(TDecimal& D, int Scale) {
    if (D.Fraction.size() <= static_cast<size_t>(Scale)) return;
    const bool up = D.Fraction[static_cast<size_t>(Scale)] >= '5';
    D.Fraction.resize(static_cast<size_t>(Scale));
    if (up) {
        std::string digits = D.Whole + D.Fraction;
        size_t k = digits.size();
        while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
        if (k == 0) digits.insert(digits.begin(), '1');
        else ++digits[k - 1];
        D.Whole = digits.substr(0, digits.size() - D.Fraction.size());
        D.Fraction = digits.substr(digits.size() - D.Fraction.size());
    }
    Normalise(D);
}

// The text with exactly Scale places (the fraction rounded to them already).
std::string DecimalText(const TDecimal& D, int Scale) {
    std::string s = D.Negative ? "-" : "";
    s += D.Whole.empty() ? "0" : D.Whole;
    if (Scale > 0) {
        std::string fraction = D.Fraction;
        fraction.resize(static_cast<size_t>(Scale), '0');
        s += "." + fraction;
    }
    return s;
}

double DoubleOf(const TDecimal& D) {
    return std::strtod(DecimalText(D, static_cast<int>(D.Fraction.size())).c_str(), nullptr);
}

// Cut toward zero to an integer; false beyond 64 bits.
bool TruncatedInteger(const TDecimal& D, int64_t& N) {
    if (D.Whole.size() > 19) return false;
    const unsigned long long magnitude = D.Whole.empty() ? 0 : std::strtoull(D.Whole.c_str(), nullptr, 10);
    const unsigned long long limit = static_cast<unsigned long long>(INT64_MAX) + (D.Negative ? 1 : 0);
    if (D.Whole.size() == 19 && D.Whole > std::to_string(limit)) return false;
    if (magnitude > limit) return false;
    N = D.Negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

// A value that SQLite holds as a number (or a text of one) as its digits.
bool NumberOf(sqlite3_value* V, TDecimal& D) {
    switch (sqlite3_value_type(V)) {
    case SQLITE_INTEGER: D = DecimalOf(sqlite3_value_int64(V)); return true;
    case SQLITE_FLOAT: return DecimalOf(sqlite3_value_double(V), D);
    default: return ParseDecimal(ValueText16(V), D, true);
    }
}

// A decimal as SQLite keeps it: an integer where it has no places and fits, else a double, which
// holds 15 digits before the point exactly: a larger value fails rather than lose its last digits.
void ResultDecimal(sqlite3_context* Ctx, const TDecimal& D, int Scale) {
    int64_t n = 0;
    if (Scale == 0 && TruncatedInteger(D, n)) return sqlite3_result_int64(Ctx, n);
    const size_t first = D.Whole.find_first_not_of('0');
    if (first != std::string::npos && D.Whole.size() - first > 15)
        return ResultServerError(Ctx,
                                 u"Arithmetic overflow error: the embedded database keeps decimal values below 10^15, "
                                 u"not " +
                                     Ascii(DecimalText(D, 0)) + u".",
                                 ServerError::ArithmeticOverflow);
    sqlite3_result_double(Ctx, DoubleOf(D));
}

// ---- the conversions ---------------------------------------------------------------------------

const char16_t* const kDivideByZero = u"Divide by zero error encountered.";

// A date-time of the database (or a text or a number of days) in milliseconds since 1899-12-30; false
// with the server's error raised.
bool DateValue(sqlite3_context* Ctx, sqlite3_value* V, const TType& Target, int64_t& Ms) {
    String error;
    if (TryTsqlDateValue(V, Ms, error)) return true;
    int number = ServerError::DateTimeText;
    if (error.rfind(u"Arithmetic overflow", 0) == 0) number = ServerError::ArithmeticOverflow;
    else if (error.rfind(u"The conversion of", 0) == 0) number = ServerError::DateTimeOutOfRange;
    if (number == ServerError::DateTimeText && Target.Kind == TKind::SmallDateTime) {
        number = ServerError::SmallDateTimeText;
        error = u"Conversion failed when converting character string to smalldatetime data type.";
    }
    ResultServerError(Ctx, error, number);
    return false;
}

int64_t MsOfDate(int Year, int Month, int Day) {
    TDateTime d = 0;
    TryEncodeDate(static_cast<uint16_t>(Year), static_cast<uint16_t>(Month), static_cast<uint16_t>(Day), d);
    return static_cast<int64_t>(d) * TsqlMsPerDay;
}

// Days since 1900-01-01 with their fraction, as the server converts a date-time to a number.
double DaysOf(int64_t Ms) { return static_cast<double>(Ms) / static_cast<double>(TsqlMsPerDay) - 2; }

// A datetime's milliseconds rounded to the 1/300 s it keeps: .xx0/.xx1 down, .xx2 to .xx4 to .xx3,
// .xx5 to .xx8 to .xx7, .xx9 up.
int64_t RoundedToDateTime(int64_t Ms) {
    static const int step[] = {0, -1, 1, 0, -1, 2, 1, 0, -1, 1};
    const int64_t last = Ms - FloorDiv(Ms, 10) * 10;
    return Ms + step[last];
}

// A number of days (or a date-time) into one of the date-time types.
void ToDate(sqlite3_context* Ctx, sqlite3_value* V, const TType& Target, TKind Source) {
    int64_t ms = 0;
    if (!DateValue(Ctx, V, Target, ms)) return;
    const bool text = Source == TKind::Text;
    switch (Target.Kind) {
    case TKind::DateTime: {
        static const int64_t first = MsOfDate(1753, 1, 1);
        if (ms < first)
            return ResultServerError(
                Ctx,
                u"The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.",
                ServerError::DateTimeOutOfRange);
        ms = RoundedToDateTime(ms);
        break;
    }
    case TKind::SmallDateTime: {
        static const int64_t first = MsOfDate(1900, 1, 1), end = MsOfDate(2079, 6, 7);
        ms = RoundedToDateTime(ms);
        ms = FloorDiv(ms + 30000, 60000) * 60000;
        if (ms < first || ms >= end)
            return text ? ResultServerError(Ctx,
                                            u"The conversion of a varchar data type to a smalldatetime data type "
                                            u"resulted in an out-of-range value.",
                                            ServerError::DateTimeOutOfRange)
                        : ResultServerError(Ctx,
                                            u"Arithmetic overflow error converting expression to data type "
                                            u"smalldatetime.",
                                            ServerError::ArithmeticOverflow);
        break;
    }
    default: break;
    }
    const String dbText = TsqlDateText(ms);
    if (Target.Kind == TKind::Date) return ResultString(Ctx, dbText.substr(0, 10));
    if (Target.Kind == TKind::Time) return ResultString(Ctx, dbText.substr(11));
    ResultString(Ctx, dbText);
}

bool InRange(int64_t N, TKind Kind) {
    switch (Kind) {
    case TKind::TinyInt: return N >= 0 && N <= 255;
    case TKind::SmallInt: return N >= INT16_MIN && N <= INT16_MAX;
    case TKind::Int: return N >= INT32_MIN && N <= INT32_MAX;
    default: return true;
    }
}

// The error of an integer Value beyond the range of Target: a value written into a tinyint or
// smallint names itself, as the server words it.
void IntegerOverflow(sqlite3_context* Ctx, const TType& Target, const String& Value, bool Store) {
    if (Store && (Target.Kind == TKind::TinyInt || Target.Kind == TKind::SmallInt))
        return ResultServerError(
            Ctx, u"Arithmetic overflow error for data type " + Ascii(Target.Name) + u", value = " + Value + u".",
            ServerError::SmallIntegerOverflow);
    ResultServerError(Ctx, u"Arithmetic overflow error converting expression to data type " + Ascii(Target.Name) + u".",
                      ServerError::ArithmeticOverflow);
}

// A text that must be an integer ("12", " -3 ", "" is 0).
void TextToInteger(sqlite3_context* Ctx, const String& Text, const TType& Target, const std::string& SourceType,
                   bool Store) {
    const String trimmed = TrimBlanks(Text);
    if (Target.Kind == TKind::Bit && SameText(trimmed, u"TRUE")) return sqlite3_result_int(Ctx, 1);
    if (Target.Kind == TKind::Bit && SameText(trimmed, u"FALSE")) return sqlite3_result_int(Ctx, 0);
    TDecimal d;
    const bool integer = trimmed.empty() || (ParseDecimal(trimmed, d, false) && trimmed.find(u'.') == String::npos);
    if (!integer)
        return ResultServerError(Ctx,
                                 u"Conversion failed when converting the " + Ascii(SourceType) + u" value '" + Text +
                                     u"' to data type " + Ascii(Target.Name) + u".",
                                 ServerError::TextConversion);
    int64_t n = 0;
    if (Target.Kind == TKind::Bit) return sqlite3_result_int(Ctx, d.IsZero() ? 0 : 1);
    if (!TruncatedInteger(d, n) || !InRange(n, Target.Kind)) {
        if (Store) return IntegerOverflow(Ctx, Target, trimmed, Store);
        if (Target.Kind == TKind::Int)
            return ResultServerError(Ctx,
                                     u"The conversion of the " + Ascii(SourceType) + u" value '" + Text +
                                         u"' overflowed an int column.",
                                     ServerError::TextOverflowedInteger);
        if (Target.Kind != TKind::BigInt)
            return ResultServerError(Ctx,
                                     u"The conversion of the " + Ascii(SourceType) + u" value '" + Text +
                                         u"' overflowed an INT" + (Target.Kind == TKind::TinyInt ? u"1" : u"2") +
                                         u" column. Use a larger integer column.",
                                     ServerError::TextOverflowedSmallInteger);
        return IntegerOverflow(Ctx, Target, trimmed, Store);
    }
    sqlite3_result_int64(Ctx, n);
}

// To tinyint, smallint, int, bigint and bit.
void ToInteger(sqlite3_context* Ctx, sqlite3_value* V, const TType& Target, const TType& Source, bool Store) {
    const TKind source = KindOf(Source, V);
    if (source == TKind::Text) return TextToInteger(Ctx, ValueText16(V), Target, SourceName(source, Source), Store);
    int64_t n = 0;
    String shown;
    if (IsDateKind(source)) {
        if (source == TKind::Date || source == TKind::Time)
            return ResultServerError(Ctx,
                                     u"Explicit conversion from data type " + Ascii(Source.Name) + u" to " +
                                         Ascii(Target.Name) + u" is not allowed.",
                                     ServerError::ConversionNotAllowed);
        int64_t ms = 0;
        if (!DateValue(Ctx, V, Source, ms)) return;
        // A date-time from noon on is the next day.
        n = static_cast<int64_t>(std::floor(DaysOf(ms) + 0.5));
        shown = IntToStr(n);
    } else if (sqlite3_value_type(V) == SQLITE_INTEGER) {
        n = sqlite3_value_int64(V);
        shown = IntToStr(n);
    } else {
        TDecimal d;
        if (!NumberOf(V, d))
            return ResultServerError(
                Ctx, u"Arithmetic overflow error converting expression to data type " + Ascii(Target.Name) + u".",
                ServerError::ArithmeticOverflow);
        shown = Ascii(DecimalText(d, static_cast<int>(d.Fraction.size())));
        if (Target.Kind == TKind::Bit) return sqlite3_result_int(Ctx, d.IsZero() ? 0 : 1);
        // money is rounded to a whole number, decimals and floats are cut
        if (source == TKind::Money || source == TKind::SmallMoney) Round(d, 0);
        if (!TruncatedInteger(d, n)) return IntegerOverflow(Ctx, Target, shown, Store);
    }
    if (Target.Kind == TKind::Bit) return sqlite3_result_int(Ctx, n != 0 ? 1 : 0);
    if (!InRange(n, Target.Kind)) return IntegerOverflow(Ctx, Target, shown, Store);
    sqlite3_result_int64(Ctx, n);
}

// The largest magnitude of money and smallmoney, in ten-thousandths.
bool MoneyInRange(const TDecimal& D, TKind Kind) {
    const std::string limit = Kind == TKind::Money ? "9223372036854775807" : "2147483647";
    std::string digits = D.Whole + D.Fraction;
    digits.resize(D.Whole.size() + 4, '0');
    const size_t first = digits.find_first_not_of('0');
    digits.erase(0, first == std::string::npos ? digits.size() : first);
    if (digits.size() != limit.size()) return digits.size() < limit.size();
    return D.Negative ? digits <= std::to_string(std::stoull(limit) + 1) : digits <= limit;
}

// D rounded to the scale of an exact Target, checked against its precision; false with the error raised.
bool FitExact(sqlite3_context* Ctx, TDecimal& D, const TType& Target, const std::string& SourceType) {
    Round(D, Target.Scale);
    const bool fits = Target.Kind == TKind::Decimal
                          ? D.Whole.size() <= static_cast<size_t>(std::max(Target.Precision - Target.Scale, 0))
                          : MoneyInRange(D, Target.Kind);
    if (fits) return true;
    ResultServerError(Ctx,
                      u"Arithmetic overflow error converting " + Ascii(SourceType) + u" to data type " +
                          Ascii(Target.Name) + u".",
                      ServerError::ArithmeticOverflow);
    return false;
}

// To decimal(p,s), numeric(p,s), money and smallmoney.
void ToExact(sqlite3_context* Ctx, sqlite3_value* V, const TType& Target, const TType& Source) {
    const TKind source = KindOf(Source, V);
    TDecimal d;
    bool ok;
    if (source == TKind::Text) {
        ok = ParseDecimal(ValueText16(V), d, false);
        if (!ok)
            return ResultServerError(Ctx,
                                     u"Error converting data type " + Ascii(SourceName(source, Source)) + u" to " +
                                         Ascii(Target.Name) + u".",
                                     ServerError::ConvertingDataType);
    } else if (IsDateKind(source)) {
        int64_t ms = 0;
        if (!DateValue(Ctx, V, Source, ms)) return;
        ok = DecimalOf(DaysOf(ms), d);
    } else {
        ok = NumberOf(V, d);
    }
    const std::string sourceType = Target.Kind == TKind::Decimal ? SourceName(source, Source) : "expression";
    if (!ok) {
        ResultServerError(Ctx,
                          u"Arithmetic overflow error converting " + Ascii(sourceType) + u" to data type " +
                              Ascii(Target.Name) + u".",
                          ServerError::ArithmeticOverflow);
        return;
    }
    if (FitExact(Ctx, d, Target, sourceType)) ResultDecimal(Ctx, d, Target.Scale);
}

void ResultApproximate(sqlite3_context* Ctx, double X, TKind Kind) {
    sqlite3_result_double(Ctx, Kind == TKind::Real ? static_cast<double>(static_cast<float>(X)) : X);
}

// To float and real.
void ToApproximate(sqlite3_context* Ctx, sqlite3_value* V, const TType& Target, const TType& Source) {
    const TKind source = KindOf(Source, V);
    if (source == TKind::Text) {
        const String text = TrimBlanks(ValueText16(V));
        TDecimal d;
        if (text.empty()) return sqlite3_result_double(Ctx, 0);
        if (!ParseDecimal(text, d, true))
            return ResultServerError(Ctx,
                                     u"Error converting data type " + Ascii(SourceName(source, Source)) + u" to " +
                                         Ascii(Target.Name) + u".",
                                     ServerError::ConvertingDataType);
        return ResultApproximate(Ctx, std::strtod(U8(text).c_str(), nullptr), Target.Kind);
    }
    if (IsDateKind(source)) {
        int64_t ms = 0;
        if (DateValue(Ctx, V, Source, ms)) ResultApproximate(Ctx, DaysOf(ms), Target.Kind);
        return;
    }
    ResultApproximate(Ctx, sqlite3_value_double(V), Target.Kind);
}

// A float's text in style 0: at most six significant digits, a three-digit exponent where there is one.
String FloatText(double X) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.6g", X);
    std::string s = buf;
    const size_t e = s.find('e');
    if (e != std::string::npos && s.size() - e - 2 < 3) s.insert(e + 2, 3 - (s.size() - e - 2), '0');
    return Ascii(s);
}

// A datetime2's or time's text with Scale places of a second (seven by default), as the server writes
// them: "2023-07-01 10:00:00.1230000", "10:00:00.5000000". The database keeps milliseconds: the places
// after them are zeros, fewer places are rounded.
bool FractionText(sqlite3_value* V, bool TimeOnly, int Scale, String& Text) {
    int64_t ms = 0;
    String error;
    if (!TryTsqlDateValue(V, ms, error)) return false;
    if (Scale < 3) {
        int64_t unit = 1;
        for (int k = Scale; k < 3; ++k) unit *= 10;
        ms = FloorDiv(ms + unit / 2, unit) * unit;
    }
    String text = TsqlDateText(ms);  // yyyy-mm-dd hh:nn:ss.zzz
    if (TimeOnly) text = text.substr(11);
    const size_t point = text.find(u'.');
    if (point == String::npos) return false;
    String fraction = text.substr(point + 1);
    fraction.resize(static_cast<size_t>(Scale), u'0');
    Text = text.substr(0, point) + (Scale > 0 ? u"." + fraction : String());
    return true;
}

// The text of a value as the server writes its type without a style; Number tells how a text too long
// for its target fails: 'i' an integer ('*'), 'n' a decimal or money, 'f' a float, 0 any other text.
String TextOf(sqlite3_value* V, TKind Source, int Scale, char& Number) {
    Number = 0;
    const int type = sqlite3_value_type(V);
    if (IsIntegerKind(Source) || Source == TKind::Bit) {
        Number = 'i';
        if (type == SQLITE_INTEGER) return IntToStr(sqlite3_value_int64(V));
    }
    if (IsApproximateKind(Source) && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
        Number = 'f';
        return FloatText(sqlite3_value_double(V));
    }
    if ((Source == TKind::DateTime || Source == TKind::SmallDateTime) && type == SQLITE_TEXT) {
        String text;
        if (TryTsqlDefaultStyleText(ValueText16(V), text)) return text;
    }
    if (Source == TKind::Date && type == SQLITE_TEXT) return ValueText16(V).substr(0, 10);
    if ((Source == TKind::DateTime2 || Source == TKind::Time) && type == SQLITE_TEXT) {
        String text;
        if (FractionText(V, Source == TKind::Time, Scale, text)) return text;
    }
    if (type == SQLITE_BLOB) {
        // Binary bytes as characters: one a byte (the code page's first 256 characters).
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(V));
        String text;
        for (int i = 0; i < sqlite3_value_bytes(V); ++i) text += static_cast<Char>(bytes[i]);
        return text;
    }
    return ValueText16(V);
}

// To the text types: the text cut to the target's length (a number too long fails), char(n) padded.
void ToText(sqlite3_context* Ctx, sqlite3_value* V, const TType& Target, const TType& Source, bool Store) {
    const TKind source = KindOf(Source, V);
    char number = 0;
    String text;
    if (IsExactKind(source)) {
        TDecimal d;
        if (!NumberOf(V, d)) return ResultString(Ctx, ValueText16(V));
        // money shows two places, a decimal its scale.
        const int scale = source == TKind::Decimal ? Source.Scale : 2;
        Round(d, scale);
        text = Ascii(DecimalText(d, scale));
        number = 'n';
    } else {
        text = TextOf(V, source, Source.Kind == source ? Source.Scale : 7, number);
    }
    const size_t length = static_cast<size_t>(Target.Length);
    if (Target.Length >= 0 && text.size() > length) {
        if (number == 'i' && !Store) {
            text = u"*";
        } else if (number) {
            const char16_t* what = number == 'f' && !Store   ? u"float"
                                   : number == 'n' && !Store ? u"numeric"
                                                             : u"expression";
            return ResultServerError(Ctx,
                                     String(u"Arithmetic overflow error converting ") + what + u" to data type " +
                                         Ascii(Target.Name) + u".",
                                     ServerError::ArithmeticOverflow);
        } else if (Store && text.find_first_not_of(u' ', length) != String::npos) {
            return ResultServerError(Ctx, u"String or binary data would be truncated.", ServerError::Truncated);
        } else {
            text.resize(length);
        }
    }
    if (Target.Fixed && Target.Length > 0 && text.size() < length) text.resize(length, u' ');
    ResultString(Ctx, text);
}

// Whether a text is at most Length characters long (-1: any length), counted as the UTF-16 units of the
// text, from its UTF-8 bytes as SQLite holds them.
bool FitsLength(sqlite3_value* V, int Length) {
    if (Length < 0) return true;
    const auto* bytes = sqlite3_value_text(V);
    const int size = sqlite3_value_bytes(V);
    if (size <= Length) return true;
    int64_t units = 0;
    for (int i = 0; i < size; ++i) {
        const unsigned char b = bytes[i];
        if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units <= Length;
}

// value converted to Target from Source; Store: written into a column or variable of Target.
void Convert(sqlite3_context* Ctx, sqlite3_value* V, const TType& Target, const TType& Source, bool Store) {
    if (sqlite3_value_type(V) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const TKind kind = Target.Kind;
    // The cheap case of every integer written into an integer column.
    if (IsIntegerKind(kind) && sqlite3_value_type(V) == SQLITE_INTEGER && !IsDateKind(Source.Kind) &&
        Source.Kind != TKind::Text && InRange(sqlite3_value_int64(V), kind))
        return sqlite3_result_value(Ctx, V);
    // ... and of every text that fits its varchar: no copy, no conversion of its encoding.
    if (kind == TKind::Text && !Target.Fixed && sqlite3_value_type(V) == SQLITE_TEXT &&
        (Source.Kind == TKind::Unknown || Source.Kind == TKind::Text) && FitsLength(V, Target.Length))
        return sqlite3_result_value(Ctx, V);
    if (IsIntegerKind(kind) || kind == TKind::Bit) return ToInteger(Ctx, V, Target, Source, Store);
    if (IsExactKind(kind)) return ToExact(Ctx, V, Target, Source);
    if (IsApproximateKind(kind)) return ToApproximate(Ctx, V, Target, Source);
    if (kind == TKind::Text) return ToText(Ctx, V, Target, Source, Store);
    if (IsDateKind(kind)) {
        const TKind from = KindOf(Source, V);
        // Only datetime and smalldatetime take a number (its days since 1900-01-01).
        const bool number = IsIntegerKind(from) || IsExactKind(from) || IsApproximateKind(from) || from == TKind::Bit;
        if (number && kind != TKind::DateTime && kind != TKind::SmallDateTime) {
            const String from16 = Ascii(SourceName(from, Source)), to16 = Ascii(Target.Name);
            if (Store)
                return ResultServerError(Ctx, u"Operand type clash: " + from16 + u" is incompatible with " + to16,
                                         ServerError::OperandTypeClash);
            return ResultServerError(
                Ctx, u"Explicit conversion from data type " + from16 + u" to " + to16 + u" is not allowed.",
                ServerError::ConversionNotAllowed);
        }
        return ToDate(Ctx, V, Target, from);
    }
    sqlite3_result_value(Ctx, V);
}

void CastFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    TType target, source;
    Convert(Ctx, Argv[0], TypeArgument(Argv, 1, target), TypeArgument(Argv, 2, source), false);
}

// A money's text in style 1 of CONVERT: two places, a comma between each three digits of the whole.
String MoneyStyleOneText(TDecimal D) {
    Round(D, 2);
    std::string whole = D.Whole.empty() ? "0" : D.Whole;
    for (size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, ",");
    std::string fraction = D.Fraction;
    fraction.resize(2, '0');
    return Ascii((D.Negative ? "-" : "") + whole + "." + fraction);
}

// CONVERT(text type, value, style) of money and smallmoney: style 1 with thousands separators, the
// others as the value's own text; then cut or failed by the target's length as any conversion.
void StyledCastFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    TType target, source;
    const TType& to = TypeArgument(Argv, 1, target);
    const TType& from = TypeArgument(Argv, 2, source);
    TDecimal d;
    if (sqlite3_value_int(Argv[3]) != 1 || !IsExactKind(from.Kind) || from.Kind == TKind::Decimal ||
        to.Kind != TKind::Text || !NumberOf(Argv[0], d))
        return Convert(Ctx, Argv[0], to, from, false);
    const String text = MoneyStyleOneText(d);
    if (to.Length >= 0 && text.size() > static_cast<size_t>(to.Length))
        return ResultServerError(
            Ctx, u"Arithmetic overflow error converting expression to data type " + Ascii(to.Name) + u".",
            ServerError::ArithmeticOverflow);
    String out = text;
    if (to.Fixed && to.Length > 0 && out.size() < static_cast<size_t>(to.Length))
        out.resize(static_cast<size_t>(to.Length), u' ');
    ResultString(Ctx, out);
}

void StoreFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    TType target, source;
    Convert(Ctx, Argv[0], TypeArgument(Argv, 1, target), TypeArgument(Argv, 2, source), true);
}

// A text compared in order with a parameter: converted to a number where the parameter's value is one.
void AsOperandFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    const int param = sqlite3_value_type(Argv[1]);
    if (sqlite3_value_type(Argv[0]) != SQLITE_TEXT || (param != SQLITE_INTEGER && param != SQLITE_FLOAT))
        return sqlite3_result_value(Ctx, Argv[0]);
    TType target, source;
    target = ParseType(param == SQLITE_INTEGER ? u"int" : u"float");
    source = ParseType(u"varchar(8000)");
    Convert(Ctx, Argv[0], target, source, false);
}

// The server's error of a number and a text.
void RaiseFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    ResultServerError(Ctx, ValueText16(Argv[1]), sqlite3_value_int(Argv[0]));
}

// ---- arithmetic --------------------------------------------------------------------------------

// A result of SQLite's arithmetic brought to Type.
void Checked(sqlite3_context* Ctx, sqlite3_value* V, const TType& Type) {
    if (sqlite3_value_type(V) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const auto overflow = [&] {
        ResultServerError(Ctx,
                          u"Arithmetic overflow error converting expression to data type " + Ascii(Type.Name) + u".",
                          ServerError::ArithmeticOverflow);
    };
    if (IsIntegerKind(Type.Kind)) {
        if (sqlite3_value_type(V) == SQLITE_INTEGER) {
            if (!InRange(sqlite3_value_int64(V), Type.Kind)) return overflow();
            return sqlite3_result_value(Ctx, V);
        }
        TDecimal d;
        int64_t n = 0;
        if (!NumberOf(V, d)) return sqlite3_result_value(Ctx, V);
        if (!TruncatedInteger(d, n) || !InRange(n, Type.Kind)) return overflow();
        return sqlite3_result_int64(Ctx, n);
    }
    if (IsExactKind(Type.Kind)) {
        TDecimal d;
        if (!NumberOf(V, d)) return sqlite3_value_type(V) == SQLITE_FLOAT ? overflow() : sqlite3_result_value(Ctx, V);
        if (FitExact(Ctx, d, Type, "expression")) ResultDecimal(Ctx, d, Type.Scale);
        return;
    }
    if (IsApproximateKind(Type.Kind) && sqlite3_value_numeric_type(V) != SQLITE_TEXT)
        return ResultApproximate(Ctx, sqlite3_value_double(V), Type.Kind);
    if (Type.Kind == TKind::Bit && sqlite3_value_numeric_type(V) != SQLITE_TEXT)
        return sqlite3_result_int(Ctx, sqlite3_value_double(V) != 0 ? 1 : 0);
    sqlite3_result_value(Ctx, V);
}

void CheckFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    TType type;
    Checked(Ctx, Argv[0], TypeArgument(Argv, 1, type));
}

// An operand of an integer division as an integer (a double cut toward zero).
bool IntegerOperand(sqlite3_value* V, int64_t& N) {
    if (sqlite3_value_numeric_type(V) == SQLITE_INTEGER) {
        N = sqlite3_value_int64(V);
        return true;
    }
    TDecimal d;
    return NumberOf(V, d) && TruncatedInteger(d, N);
}

// a / b (Modulo: a % b) in Type.
template <bool Modulo> void DivisionFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    TType local;
    const TType& type = TypeArgument(Argv, 2, local);
    sqlite3_value* a = Argv[0];
    sqlite3_value* b = Argv[1];
    if (sqlite3_value_type(a) == SQLITE_NULL || sqlite3_value_type(b) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const int bType = sqlite3_value_numeric_type(b), aType = sqlite3_value_numeric_type(a);
    if ((bType == SQLITE_INTEGER && sqlite3_value_int64(b) == 0) ||
        (bType == SQLITE_FLOAT && sqlite3_value_double(b) == 0))
        return ResultServerError(Ctx, kDivideByZero, ServerError::DivideByZero);
    const bool integers =
        IsIntegerKind(type.Kind) || (type.Kind == TKind::Unknown && aType == SQLITE_INTEGER && bType == SQLITE_INTEGER);
    if (integers) {
        int64_t x = 0, y = 0;
        if (!IntegerOperand(a, x) || !IntegerOperand(b, y) || y == 0) {
            if (y == 0 && IntegerOperand(b, y)) return ResultServerError(Ctx, kDivideByZero, ServerError::DivideByZero);
            return ResultServerError(Ctx,
                                     u"Arithmetic overflow error converting expression to data type " +
                                         Ascii(type.Name.empty() ? "bigint" : type.Name) + u".",
                                     ServerError::ArithmeticOverflow);
        }
        if (x == INT64_MIN && y == -1) {
            if (Modulo) return sqlite3_result_int64(Ctx, 0);
            return ResultServerError(Ctx, u"Arithmetic overflow error converting expression to data type bigint.",
                                     ServerError::ArithmeticOverflow);
        }
        const int64_t r = Modulo ? x % y : x / y;
        if (!InRange(r, type.Kind))
            return ResultServerError(
                Ctx, u"Arithmetic overflow error converting expression to data type " + Ascii(type.Name) + u".",
                ServerError::ArithmeticOverflow);
        return sqlite3_result_int64(Ctx, r);
    }
    const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
    if (y == 0) return ResultServerError(Ctx, kDivideByZero, ServerError::DivideByZero);
    const double r = Modulo ? std::fmod(x, y) : x / y;
    if (IsExactKind(type.Kind)) {
        TDecimal d;
        if (!DecimalOf(r, d))
            return ResultServerError(
                Ctx, u"Arithmetic overflow error converting expression to data type " + Ascii(type.Name) + u".",
                ServerError::ArithmeticOverflow);
        if (FitExact(Ctx, d, type, "expression")) ResultDecimal(Ctx, d, type.Scale);
        return;
    }
    ResultApproximate(Ctx, r, type.Kind);
}

// ---- texts under the collation -----------------------------------------------------------------

String Folded(const String& S) {
    String out(S);
    for (Char& c : out) c = static_cast<Char>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    return out;
}

// REPLACE(s, find, with): every occurrence of find, in any letter case, from the left.
void ReplaceFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    for (int k = 0; k < 3; ++k)
        if (sqlite3_value_type(Argv[k]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const String s = ValueText16(Argv[0]), find = ValueText16(Argv[1]), with = ValueText16(Argv[2]);
    if (find.empty() || find.size() > s.size()) return ResultString(Ctx, s);
    const String fs = Folded(s), ff = Folded(find);
    String out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (fs.compare(i, ff.size(), ff) == 0) {
            out += with;
            i += ff.size();
        } else {
            out += s[i++];
        }
    }
    ResultString(Ctx, out);
}

// CHARINDEX(find, s [, start]): the position of find from start (from 1), in any letter case; 0 when
// it is not there.
void CharIndexFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
    for (int k = 0; k < Argc; ++k)
        if (sqlite3_value_type(Argv[k]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const String find = Folded(ValueText16(Argv[0])), s = Folded(ValueText16(Argv[1]));
    const int64_t start = Argc > 2 ? sqlite3_value_int64(Argv[2]) : 1;
    const size_t from = start > 1 ? static_cast<size_t>(start - 1) : 0;
    if (find.empty() || from >= s.size()) return sqlite3_result_int(Ctx, 0);
    const size_t at = s.find(find, from);
    sqlite3_result_int64(Ctx, at == String::npos ? 0 : static_cast<int64_t>(at + 1));
}

}  // namespace

void ResultServerError(sqlite3_context* Ctx, const String& Message, int Number) {
    const std::string m = U8(Message);
    sqlite3_result_error(Ctx, m.c_str(), static_cast<int>(m.size()));
    sqlite3_result_error_code(Ctx, SQLITE_ERROR | (Number << 8));
}

int ServerErrorOfResult(int Rc) {
    // SQLite's own extended codes of SQLITE_ERROR are below 256 << 8.
    return (Rc & 0xFF) == SQLITE_ERROR && (Rc >> 8) >= 100 ? Rc >> 8 : 0;
}

int RegisterSqliteTypedValues(sqlite3* Db) {
    struct Fn {
        const char16_t* Name;
        int Args;
        void (*Call)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {TsqlFunctions::Cast, 3, CastFunction},           {TsqlFunctions::Cast, 4, StyledCastFunction},
        {TsqlFunctions::Store, 3, StoreFunction},         {TsqlFunctions::Check, 2, CheckFunction},
        {TsqlFunctions::Div, 3, DivisionFunction<false>}, {TsqlFunctions::Mod, 3, DivisionFunction<true>},
        {TsqlFunctions::Replace, 3, ReplaceFunction},     {TsqlFunctions::CharIndex, 2, CharIndexFunction},
        {TsqlFunctions::CharIndex, 3, CharIndexFunction}, {TsqlFunctions::AsOperand, 2, AsOperandFunction},
        {TsqlFunctions::Raise, 2, RaiseFunction}};
    for (const auto& f : fns) {
        // The types come as UTF-8 and the values pass through as they are; REPLACE and CHARINDEX work on UTF-16.
        const int encoding = f.Call == ReplaceFunction || f.Call == CharIndexFunction ? SQLITE_UTF16 : SQLITE_UTF8;
        const int rc =
            CreateSqliteFunction(Db, U8(f.Name).c_str(), f.Args, encoding | SQLITE_DETERMINISTIC, nullptr, f.Call);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}
