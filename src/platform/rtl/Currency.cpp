// Money conversions.
#include "platform/rtl/Currency.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>

Currency Currency::FromDouble(double D) {
    // The product is taken in extended precision so that 0.145 lands on 1450, not one below.
    const long double scaled = static_cast<long double>(D) * 10000.0L;
    if (!std::isfinite(scaled) || scaled >= 9223372036854775807.0L || scaled <= -9223372036854775808.0L)
        throw EConvertError(u"Floating point value out of currency range");
    // rintl rounds as nearbyintl (to nearest, ties to even, the mode in force) and only leaves the
    // inexact flag set, which nothing reads; it spares saving and restoring the floating-point state.
    return FromRaw(static_cast<int64_t>(std::rintl(scaled)));
}

String CurrToStr(Currency Value, Char DecimalSeparator) {
    const bool neg = Value.Value < 0;
    const uint64_t mag = neg ? 0 - static_cast<uint64_t>(Value.Value) : static_cast<uint64_t>(Value.Value);
    String r = IntToStr(static_cast<int64_t>(mag / Currency::Scale));
    uint64_t frac = mag % Currency::Scale;
    if (frac != 0) {
        String digits;
        for (int i = 0; i < 4; ++i) {
            digits.insert(digits.begin(), static_cast<Char>(u'0' + frac % 10));
            frac /= 10;
        }
        while (!digits.empty() && digits.back() == u'0') digits.pop_back();
        r += DecimalSeparator;
        r += digits;
    }
    return neg ? u"-" + r : r;
}
