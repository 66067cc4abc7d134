// 80-bit extended arithmetic as the run-time library computes it: long double on the x87 unit with a
// 64-bit significand and rounding to nearest, ties to even. A host may have left the unit at a lower
// precision (53 bits is common on Windows), so a computation that depends on the extended result runs
// inside a TExtendedPrecisionScope.
#pragma once

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the 80-bit extended format");

class TExtendedPrecisionScope {
public:
    TExtendedPrecisionScope();
    ~TExtendedPrecisionScope();
    TExtendedPrecisionScope(const TExtendedPrecisionScope&) = delete;
    TExtendedPrecisionScope& operator=(const TExtendedPrecisionScope&) = delete;

private:
    uint16_t FSaved;
};
