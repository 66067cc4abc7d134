// The x87 control word: precision control bits 8-9 (11 = 64-bit), rounding bits 10-11 (00 = nearest).
#include "platform/rtl/ExtendedMath.h"

TExtendedPrecisionScope::TExtendedPrecisionScope() : FSaved(0) {
    uint16_t cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    FSaved = cw;
    cw = static_cast<uint16_t>((cw & ~0x0F00u) | 0x0300u);
    __asm__ volatile("fldcw %0" : : "m"(cw));
}

TExtendedPrecisionScope::~TExtendedPrecisionScope() {
    uint16_t cw = FSaved;
    __asm__ volatile("fldcw %0" : : "m"(cw));
}
