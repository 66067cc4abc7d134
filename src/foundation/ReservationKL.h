// Reservation constants: entity names and the amount patterns.
#pragma once

#include <array>

inline constexpr std::array<const char16_t*, 3> EntityNames{u"HotelSetup", u"Customer", u"Product"};
inline constexpr const char16_t* AmountFormat = u"#,##0.00";
inline constexpr const char16_t* WholeAmountFormat = u"#,##0";
