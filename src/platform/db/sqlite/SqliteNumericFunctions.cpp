// The numeric functions of T-SQL that SQLite's own do not compute as the server does (see
// SqliteTsqlFunctions.h): ROUND by the argument's type, to places left of the point too, with
// truncation and overflow; ABS with the overflow of the least integer; the logarithms, the square root
// and the inverse sines outside their domain as the server's error, LOG with an optional base.
#include "platform/db/sqlite/SqliteTsqlFunctions.h"
#include "platform/db/sqlite/SqliteTypedValues.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteCallbacks.h"
#include "platform/db/sqlite/tsql/TsqlTypes.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using B = TTsqlBase;

void InvalidFloatingPoint(sqlite3_context* Ctx) {
    ResultServerError(Ctx, u"An invalid floating point operation occurred.", ServerError::InvalidFloatingPoint);
}

void Overflow(sqlite3_context* Ctx, const TTsqlType& T) {
    const String name = T.Base == B::Decimal ? String(u"numeric") : TsqlTypeName(T);
    ResultServerError(Ctx, u"Arithmetic overflow error converting expression to data type " + name + u".",
                      ServerError::ArithmeticOverflow);
}

TTsqlType TypeArgument(sqlite3_value* V) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(V));
    return text ? TsqlTypeOf(String(text, text + sqlite3_value_bytes(V))) : TTsqlType{};
}

// The largest magnitude of an integer type.
int64_t IntegerLimit(const TTsqlType& T) {
    switch (T.Base) {
    case B::TinyInt: return 255;
    case B::SmallInt: return 32767;
    case B::Int: return INT32_MAX;
    default: return INT64_MAX;
    }
}

// ---- ROUND ---------------------------------------------------------------------------------------

// The exact types' precision and scale: an integer is a decimal of its digits, money of (19,4).
TTsqlType ExactOf(const TTsqlType& T) {
    if (T.IsInteger()) return TsqlType(B::Decimal, 0, T.Base == B::BigInt ? 19 : 10, 0);
    if (T.IsMoney()) return TsqlType(B::Decimal, 0, 19, 4);
    return T;
}

void RoundApproximate(sqlite3_context* Ctx, double X, int64_t Length, bool Truncate) {
    const double factor = std::pow(10.0, static_cast<double>(std::clamp<int64_t>(Length, -308, 308)));
    const double scaled = X * factor;
    const double r = (Truncate ? std::trunc(scaled) : std::round(scaled)) / factor;
    if (!std::isfinite(r)) return sqlite3_result_double(Ctx, X);
    sqlite3_result_double(Ctx, r);
}

// ROUND(x, length [, function], type): x of an exact type rounded (function not 0: cut) to length
// places, left of the point for a negative length, in its type: a result beyond the type's precision
// is the server's overflow.
void RoundFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL || sqlite3_value_type(Argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(Ctx);
    const int64_t length = sqlite3_value_int64(Argv[1]);
    const bool truncate = Argc == 4 && sqlite3_value_type(Argv[2]) != SQLITE_NULL && sqlite3_value_int64(Argv[2]) != 0;
    TTsqlType type = TypeArgument(Argv[Argc - 1]);
    const int kind = sqlite3_value_numeric_type(Argv[0]);
    if (!type.Known()) type = kind == SQLITE_INTEGER ? TsqlType(B::BigInt) : TsqlType(B::Float);
    if (!type.IsExactNumeric()) return RoundApproximate(Ctx, sqlite3_value_double(Argv[0]), length, truncate);
    const TTsqlType exact = ExactOf(type);
    // The value's digits at the type's scale, without sign and point.
    std::string digits;
    bool negative = false;
    if (kind == SQLITE_INTEGER) {
        const int64_t v = sqlite3_value_int64(Argv[0]);
        negative = v < 0;
        digits = std::to_string(v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v));
        digits.append(static_cast<size_t>(exact.Scale), '0');
    } else {
        const double x = sqlite3_value_double(Argv[0]);
        if (!std::isfinite(x)) return Overflow(Ctx, type);
        negative = x < 0;
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", exact.Scale, std::fabs(x));
        for (const char* c = buffer; *c; ++c)
            if (*c != '.') digits += *c;
    }
    const int64_t dropped = exact.Scale - length;  // the digits from the right that become zeros
    if (dropped > 0) {
        const size_t n = digits.size();
        if (static_cast<uint64_t>(dropped) > n) {
            digits = "0";
        } else {
            const size_t keep = n - static_cast<size_t>(dropped);
            const bool up = !truncate && digits[keep] >= '5';
            std::string kept = digits.substr(0, keep);
            if (up) {
                size_t k = kept.size();
                while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
                if (k == 0) kept.insert(kept.begin(), '1');
                else ++kept[k - 1];
            }
            digits = kept + std::string(static_cast<size_t>(dropped), '0');
        }
    }
    const size_t first = digits.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? std::string() : digits.substr(first);
    if (static_cast<int>(significant.size()) > exact.Precision) return Overflow(Ctx, type);
    if (significant.empty()) return exact.Scale == 0 ? sqlite3_result_int64(Ctx, 0) : sqlite3_result_double(Ctx, 0);
    if (exact.Scale == 0 && significant.size() <= 18) {
        const int64_t v = std::stoll(significant);
        if (type.IsInteger() && v > IntegerLimit(type) + (negative ? 1 : 0)) return Overflow(Ctx, type);
        return sqlite3_result_int64(Ctx, negative ? -v : v);
    }
    std::string text = significant;
    if (exact.Scale > 0) {
        if (text.size() <= static_cast<size_t>(exact.Scale))
            text.insert(0, static_cast<size_t>(exact.Scale) + 1 - text.size(), '0');
        text.insert(text.size() - static_cast<size_t>(exact.Scale), 1, '.');
    }
    const double r = std::strtod(text.c_str(), nullptr);
    sqlite3_result_double(Ctx, negative ? -r : r);
}

// ---- ABS -----------------------------------------------------------------------------------------

// ABS(x, type): an integer's magnitude checked against its type (the least int has none in it).
void AbsFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    const int kind = sqlite3_value_numeric_type(Argv[0]);
    if (kind == SQLITE_NULL) return sqlite3_result_null(Ctx);
    if (kind != SQLITE_INTEGER) return sqlite3_result_double(Ctx, std::fabs(sqlite3_value_double(Argv[0])));
    TTsqlType type = TypeArgument(Argv[1]);
    if (!type.IsExactNumeric()) type = TsqlType(B::BigInt);
    const int64_t v = sqlite3_value_int64(Argv[0]);
    if (v == INT64_MIN || (type.IsInteger() && -v > IntegerLimit(type))) return Overflow(Ctx, type);
    sqlite3_result_int64(Ctx, v < 0 ? -v : v);
}

// ---- functions of floats with a domain -----------------------------------------------------------

// A float function of one argument whose values outside Inside are the server's error.
template <double (*F)(double), bool (*Inside)(double)>
void DomainFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    const double x = sqlite3_value_double(Argv[0]);
    if (!Inside(x)) return InvalidFloatingPoint(Ctx);
    sqlite3_result_double(Ctx, F(x));
}

bool Positive(double X) { return X > 0; }
bool NotNegative(double X) { return X >= 0; }
bool UnitRange(double X) { return X >= -1 && X <= 1; }
double Sqrt(double X) { return std::sqrt(X); }
double Ln(double X) { return std::log(X); }
double Log10(double X) { return std::log10(X); }
double Asin(double X) { return std::asin(X); }
double Acos(double X) { return std::acos(X); }

// LOG(x, base): the logarithm of x to a base other than 1.
void LogBaseFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL || sqlite3_value_type(Argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(Ctx);
    const double x = sqlite3_value_double(Argv[0]), base = sqlite3_value_double(Argv[1]);
    if (x <= 0 || base <= 0 || base == 1) return InvalidFloatingPoint(Ctx);
    sqlite3_result_double(Ctx, std::log(x) / std::log(base));
}

}  // namespace

int RegisterSqliteNumericFunctions(sqlite3* Db) {
    struct Fn {
        const char* Name;
        int Args;
        void (*Call)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Fn fns[] = {{"tsql_round", 3, RoundFunction},
                             {"tsql_round", 4, RoundFunction},
                             {"tsql_abs", 2, AbsFunction},
                             {"tsql_sqrt", 1, DomainFunction<Sqrt, NotNegative>},
                             {"tsql_log", 1, DomainFunction<Ln, Positive>},
                             {"tsql_log", 2, LogBaseFunction},
                             {"tsql_log10", 1, DomainFunction<Log10, Positive>},
                             {"tsql_asin", 1, DomainFunction<Asin, UnitRange>},
                             {"tsql_acos", 1, DomainFunction<Acos, UnitRange>}};
    for (const auto& f : fns) {
        const int rc = CreateSqliteFunction(Db, f.Name, f.Args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.Call);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}
