// Format(pattern, {arguments}) with the run-time library's directives:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// index, width and precision may be "*" (taken from the next argument); "%%" is a percent sign.
// Types: d (decimal, precision = minimum digits), u (unsigned), x/X (hexadecimal, upper case),
// e (scientific, default precision 15), f (fixed, default 2 decimals), g (shortest, default 15
// digits), n (fixed with thousand separators), m (money in the currency format), p (pointer),
// s (text or character, precision = maximum characters).
// A directive that does not fit its argument, a missing argument or an unknown directive raises
// EConvertError naming the pattern; nothing is ever read past the arguments.
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <vector>

class TObject;
struct TClassRef;

// One argument of a value list: the kinds (and their numbering) of the run-time library's
// variadic records. The value list owns its texts.
enum TVarRecType : uint8_t {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtString = 4,
    vtPointer = 5,
    vtPChar = 6,
    vtObject = 7,
    vtClass = 8,
    vtWideChar = 9,
    vtPWideChar = 10,
    vtAnsiString = 11,
    vtCurrency = 12,
    vtVariant = 13,
    vtInterface = 14,
    vtWideString = 15,
    vtInt64 = 16,
    vtUnicodeString = 17,
};

struct TVarRec {
    TVarRecType VType = vtInteger;
    int VInteger = 0;
    bool VBoolean = false;
    Char VWideChar = 0;
    double VExtended = 0;
    int64_t VInt64 = 0;          // also the currency's ten-thousandths
    const void* VPointer = nullptr;
    const TObject* VObject = nullptr;
    const TClassRef* VClass = nullptr;
    String VUnicodeString;
    Variant VVariant;

    TVarRec() = default;
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char16_t> && !std::same_as<T, char>)
    TVarRec(T V) {
        if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>)) {
            VType = vtInteger;
            VInteger = static_cast<int>(V);
        } else {
            VType = vtInt64;
            VInt64 = static_cast<int64_t>(V);
        }
    }
    TVarRec(bool V) : VType(vtBoolean), VBoolean(V) {}
    TVarRec(Char V) : VType(vtWideChar), VWideChar(V) {}
    TVarRec(double V) : VType(vtExtended), VExtended(V) {}
    TVarRec(long double V) : VType(vtExtended), VExtended(static_cast<double>(V)) {}
    TVarRec(Currency V) : VType(vtCurrency), VInt64(V.Value) {}
    TVarRec(String V) : VType(vtUnicodeString), VUnicodeString(std::move(V)) {}
    TVarRec(StringView V) : VType(vtUnicodeString), VUnicodeString(V) {}
    TVarRec(const char16_t* V) : VType(vtUnicodeString), VUnicodeString(V ? V : u"") {}
    TVarRec(const void* V) : VType(vtPointer), VPointer(V) {}
    TVarRec(std::nullptr_t) : VType(vtPointer) {}
    TVarRec(const TObject* V) : VType(vtObject), VObject(V) {}
    TVarRec(const TClassRef* V) : VType(vtClass), VClass(V) {}
    TVarRec(Variant V) : VType(vtVariant), VVariant(std::move(V)) {}
};

using TConstArray = std::vector<TVarRec>;

// The separators and currency layout that the number directives use.
struct TFormatNumberSettings {
    Char DecimalSeparator = u'.';
    Char ThousandSeparator = u',';
    String CurrencyString = u"$";
    uint8_t CurrencyFormat = 0;      // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    uint8_t NegCurrFormat = 0;       // 0 "($1)" ... 15 "(1 $)", the run-time library's sixteen forms
    uint8_t CurrencyDecimals = 2;
};

String Format(StringView Pattern, std::initializer_list<TVarRec> Args);
String Format(StringView Pattern, const TConstArray& Args);
String Format(StringView Pattern, const TVarRec* Args, size_t Count, const TFormatNumberSettings& Settings);
