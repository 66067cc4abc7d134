// GUIDs from the operating system's random source (std::random_device reads it on both systems).
#include "platform/rtl/Guid.h"

#include <random>

// Fills a GUID from sixteen random bytes, stamps the version and variant bits over them, and
// writes a GUID as braced text; an exception from the random source ends here as false, with Guid
// left as it was.
bool CreateGUID(TGUID& Guid) {
    try {
        std::random_device source;
        std::array<uint8_t, 16> b{};
        for (size_t i = 0; i < b.size(); i += 4) {
            const uint32_t r = source();
            for (size_t k = 0; k < 4; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
        }
        b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
        b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // the standard variant
        // Bytes go in most significant first, so b[6] becomes the top of D3 and the third text
        // group begins with 4.
        Guid.D1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        Guid.D2 = static_cast<uint16_t>(b[4] << 8 | b[5]);
        Guid.D3 = static_cast<uint16_t>(b[6] << 8 | b[7]);
        for (size_t k = 0; k < 8; ++k) Guid.D4[k] = b[8 + k];
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

String GUIDToString(const TGUID& Guid) {
    String s = u"{" + IntToHex(Guid.D1, 8) + u"-" + IntToHex(Guid.D2, 4) + u"-" + IntToHex(Guid.D3, 4) + u"-";
    for (size_t k = 0; k < 8; ++k) {
        // Splits D4 into groups of four and twelve digits.
        if (k == 2) s += u'-';
        s += IntToHex(Guid.D4[k], 2);
    }
    return s + u"}";
}
