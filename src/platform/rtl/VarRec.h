// A tagged value of the kinds an open list of values carries (the run-time library's "array of const"):
// integers, Booleans, characters, floats, texts, pointers, objects, classes, currency, 64-bit integers
// and variants. Observers pass objects this way, the structured log keeps copies of parameter values.
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/String.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Variant;

enum TVarRecKind : uint8_t {
    vtInteger,
    vtBoolean,
    vtChar,
    vtExtended,
    vtString,
    vtPointer,
    vtPChar,
    vtObject,
    vtClass,
    vtWideChar,
    vtPWideChar,
    vtAnsiString,
    vtCurrency,
    vtVariant,
    vtInterface,
    vtWideString,
    vtInt64,
    vtUnicodeString
};

struct TVarRec {
    TVarRecKind VType = vtInteger;
    int64_t VInt = 0;                // vtInteger, vtBoolean, vtChar, vtWideChar, vtInt64, vtCurrency (x 10,000)
    long double VExtended = 0;       // vtExtended
    String VText;                    // vtUnicodeString, vtWideString, vtPWideChar, vtString (short string)
    std::string VAnsi;               // vtAnsiString, vtPChar
    const void* VPointer = nullptr;  // vtPointer, vtInterface
    TObject* VObject = nullptr;      // vtObject
    TClass VClass = nullptr;         // vtClass
    std::shared_ptr<const Variant> VVariant;  // vtVariant
    std::shared_ptr<void> VInterface;         // vtInterface: the reference it holds

    TVarRec() = default;
    // Implicit forms, so that a value list reads {Name, 5, 2.5}: 32-bit and smaller integers are
    // vtInteger, wider or unsigned 32-bit ones vtInt64.
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char16_t> && !std::same_as<T, char>) TVarRec(T V)
        : VType(sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>) ? vtInteger : vtInt64),
          VInt(static_cast<int64_t>(V)) {}
    TVarRec(bool V) : VType(vtBoolean), VInt(V ? 1 : 0) {}
    TVarRec(Char V) : VType(vtWideChar), VInt(V) {}
    TVarRec(double V) : VType(vtExtended), VExtended(V) {}
    TVarRec(long double V) : VType(vtExtended), VExtended(V) {}
    TVarRec(Currency V) : VType(vtCurrency), VInt(V.Value) {}
    TVarRec(String V) : VType(vtUnicodeString), VText(std::move(V)) {}
    TVarRec(StringView V) : VType(vtUnicodeString), VText(V) {}
    TVarRec(const char16_t* V) : VType(vtUnicodeString), VText(V != nullptr ? V : u"") {}
    TVarRec(const void* V) : VType(vtPointer), VPointer(V) {}
    TVarRec(std::nullptr_t) : VType(vtPointer) {}
    TVarRec(TObject* V) : VType(vtObject), VObject(V) {}
    TVarRec(TClass V) : VType(vtClass), VClass(V) {}
    TVarRec(const Variant& V);  // a copy of V (Variant.cpp)

    static TVarRec Int(int32_t V) {
        TVarRec R;
        R.VType = vtInteger;
        R.VInt = V;
        return R;
    }
    static TVarRec Int64(int64_t V) {
        TVarRec R;
        R.VType = vtInt64;
        R.VInt = V;
        return R;
    }
    static TVarRec Bool(bool V) {
        TVarRec R;
        R.VType = vtBoolean;
        R.VInt = V ? 1 : 0;
        return R;
    }
    static TVarRec WideChar(Char V) {
        TVarRec R;
        R.VType = vtWideChar;
        R.VInt = V;
        return R;
    }
    static TVarRec Extended(long double V) {
        TVarRec R;
        R.VType = vtExtended;
        R.VExtended = V;
        return R;
    }
    static TVarRec Str(String V) {
        TVarRec R;
        R.VType = vtUnicodeString;
        R.VText = std::move(V);
        return R;
    }
    static TVarRec ShortStr(String V) {
        TVarRec R;
        R.VType = vtString;
        R.VText = std::move(V);
        return R;
    }
    static TVarRec Ansi(std::string V) {
        TVarRec R;
        R.VType = vtAnsiString;
        R.VAnsi = std::move(V);
        return R;
    }
    static TVarRec Pointer(const void* V) {
        TVarRec R;
        R.VType = vtPointer;
        R.VPointer = V;
        return R;
    }
    static TVarRec Object(TObject* V) {
        TVarRec R;
        R.VType = vtObject;
        R.VObject = V;
        return R;
    }
    static TVarRec Class(TClass V) {
        TVarRec R;
        R.VType = vtClass;
        R.VClass = V;
        return R;
    }
    static TVarRec CurrencyValue(int64_t Scaled) {
        TVarRec R;
        R.VType = vtCurrency;
        R.VInt = Scaled;
        return R;
    }
    static TVarRec VariantValue(std::shared_ptr<const Variant> V) {
        TVarRec R;
        R.VType = vtVariant;
        R.VVariant = std::move(V);
        return R;
    }
};

using TVarRecArray = std::vector<TVarRec>;
