// Customer constants: names, titles, export field names, the grid columns and the name layout.
#pragma once

#include "platform/rtl/String.h"

// The name layout for TString::FormatFullName: last name, comma, blank, first name.
inline constexpr const char16_t* DefaultNameFormat = u"L, F";
