// 80-bit extended arithmetic as the run-time library computes it: long double on the x87 unit with a
// 64-bit significand and rounding to nearest, ties to even. A host may have left the unit at a lower
// precision (53 bits is common on Windows), so a computation that depends on the extended result runs
// inside a TExtendedPrecisionScope.
//
// The x87 control word: precision control bits 8-9 (11 = 64-bit), rounding bits 10-11 (00 = nearest).
// Loading the control word stalls the unit, so the scope loads it only when the word in force differs
// (the usual case on Linux is that it already holds), and loads the saved one back only then. Each
// statement clobbers memory and the x87 registers, so that no extended computation of the scope is moved
// out of it, as a call would keep it in.
#pragma once

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the 80-bit extended format");

#define VELMORA_X87_CLOBBERS "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

class TExtendedPrecisionScope {
public:
    TExtendedPrecisionScope() {
        uint16_t cw = 0;
        __asm__ volatile("fnstcw %0" : "=m"(cw) : : VELMORA_X87_CLOBBERS);
        FSaved = cw;
        const uint16_t extended = static_cast<uint16_t>((cw & ~0x0F00u) | 0x0300u);
        FChanged = extended != cw;
        if (FChanged) __asm__ volatile("fldcw %0" : : "m"(extended) : VELMORA_X87_CLOBBERS);
    }
    ~TExtendedPrecisionScope() {
        if (FChanged) __asm__ volatile("fldcw %0" : : "m"(FSaved) : VELMORA_X87_CLOBBERS);
    }
    TExtendedPrecisionScope(const TExtendedPrecisionScope&) = delete;
    TExtendedPrecisionScope& operator=(const TExtendedPrecisionScope&) = delete;

private:
    uint16_t FSaved;
    bool FChanged;
};

// X rounded to a 64-bit integer in the rounding mode in force, as llrintl does (one store of the unit).
inline int64_t ExtendedToInt64(long double X) {
    int64_t r;
    __asm__ volatile("fistpll %0" : "=m"(r) : "t"(X) : "st");
    return r;
}

#undef VELMORA_X87_CLOBBERS
