// Globally unique identifiers: random (version 4) GUIDs and their standard text form.
#pragma once

#include "platform/rtl/String.h"

#include <array>
#include <cstdint>

struct TGUID {
    uint32_t D1 = 0;
    uint16_t D2 = 0;
    uint16_t D3 = 0;
    std::array<uint8_t, 8> D4{};
};

// A new GUID from the system's random source; false when none can be made.
bool CreateGUID(TGUID& Guid);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
String GUIDToString(const TGUID& Guid);
