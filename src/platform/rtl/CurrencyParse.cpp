// Reading currency values from text exactly: the digits are scaled to ten-thousandths as decimal
// digits, never through a binary floating-point value.
#include "platform/rtl/Currency.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <limits>
#include <string>

namespace {

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

// Digits (no leading zeros) times 10^Exponent, rounded half to even to a whole number that fits an
// int64_t of the given sign.
bool ToScaled(const std::string& Digits, int Exponent, bool Negative, int64_t& Result) {
    const uint64_t limit =
        Negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
    const int whole = static_cast<int>(Digits.size()) + Exponent;  // digits before the point
    if (whole > 19) return false;
    uint64_t acc = 0;
    for (int i = 0; i < whole; ++i) {
        const unsigned d = i < static_cast<int>(Digits.size()) ? unsigned(Digits[i] - '0') : 0;
        if (acc > (limit - d) / 10) return false;
        acc = acc * 10 + d;
    }
    // Rounding on the first dropped digit, ties to even; with whole < 0 that digit is an implicit zero.
    if (whole >= 0 && whole < static_cast<int>(Digits.size())) {
        const char d = Digits[static_cast<size_t>(whole)];
        const bool restNonZero = Digits.find_first_not_of('0', static_cast<size_t>(whole) + 1) != std::string::npos;
        if (d > '5' || (d == '5' && (restNonZero || (acc & 1) != 0))) {
            if (acc == limit) return false;
            ++acc;
        }
    }
    Result = Negative ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
    return true;
}

}  // namespace

bool TryStrToCurr(StringView S, Currency& Value, const TFormatSettings& Settings) {
    size_t i = 0, n = S.size();
    while (i < n && S[i] <= u' ') ++i;
    while (n > i && S[n - 1] <= u' ') --n;
    bool negative = false;
    if (i < n && (S[i] == u'+' || S[i] == u'-')) negative = S[i++] == u'-';
    std::string digits;
    int exponent = 0;
    bool anyDigit = false, point = false;
    for (; i < n; ++i) {
        const Char c = S[i];
        if (IsDigit(c)) {
            anyDigit = true;
            if (point) --exponent;
            if (!digits.empty() || c != u'0') digits += static_cast<char>(c);
        } else if (c == Settings.DecimalSeparator && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    if (i < n && (S[i] == u'E' || S[i] == u'e')) {
        ++i;
        bool expNegative = false;
        if (i < n && (S[i] == u'+' || S[i] == u'-')) expNegative = S[i++] == u'-';
        if (i >= n) return false;
        int e = 0;
        for (; i < n && IsDigit(S[i]); ++i)
            if (e < 10000) e = e * 10 + (S[i] - u'0');
        exponent += expNegative ? -e : e;
    }
    if (i != n) return false;
    int64_t scaled = 0;
    if (!digits.empty() && !ToScaled(digits, exponent + 4, negative, scaled)) return false;
    Value = Currency::FromRaw(scaled);
    return true;
}

Currency StrToCurr(StringView S, const TFormatSettings& Settings) {
    Currency v;
    if (!TryStrToCurr(S, v, Settings)) throw EConvertError(u"'" + String(S) + u"' is not a valid floating point value");
    return v;
}
