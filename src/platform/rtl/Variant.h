// A value of any of the run-time types the library moves between fields, parameters and settings.
// Empty (never assigned) and Null (no value, as in a database column) are two different states.
// Conversions follow the run-time library: Empty reads as 0, "" or False; Null raises on every
// conversion except VarToStr; a text converts to a number only when it is one; a Boolean is -1 or 0
// as a number and "True" or "False" as text. A byte array holds raw bytes (a blob on its way to the
// database) and converts to nothing else.
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/String.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TVarType = uint16_t;
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

VELMORA_EXCEPTION(EVariantTypeCastError, EVariantError)
VELMORA_EXCEPTION(EVariantOverflowError, EVariantError)
VELMORA_EXCEPTION(EVariantBadIndexError, EVariantError)

class Variant {
public:
    Variant() = default;
    Variant(bool V) : FType(varBoolean), FInt(V ? 1 : 0) {}
    Variant(int V) : FType(varInteger), FInt(V) {}
    Variant(int64_t V) : FType(varInt64), FInt(V) {}
    Variant(double V) : FType(varDouble), FDouble(V) {}
    Variant(Currency V) : FType(varCurrency), FInt(V.Value) {}
    Variant(String V) : FType(varUString), FStr(std::move(V)) {}
    Variant(StringView V) : FType(varUString), FStr(V) {}
    Variant(const char16_t* V) : FType(varUString), FStr(V) {}

    // The other integer kinds of fields (small integers, bytes, words, long words).
    static Variant FromInteger(int64_t V, TVarType Kind);
    static Variant FromDateTime(TDateTime V);
    static Variant Null();
    static Variant Unassigned() { return Variant(); }
    // Makes the value the empty text and answers the text, to be filled in place: the room of a text
    // the value held is kept (a row of values read again and again).
    String& ResetToString();
    // The value made Null, an integer of Kind (one of the integer kinds), a Boolean, a double, a
    // currency or a date in place, as those values are built (Null(), FromInteger, the constructors,
    // FromDateTime), the room of a text the value held kept: a row of values read again and again.
    void AssignNull() { Become(varNull); }
    void AssignInteger(int64_t V, TVarType Kind) {
        Become(Kind);
        FInt = V;
    }
    void AssignBoolean(bool V) { AssignInteger(V ? 1 : 0, varBoolean); }
    void AssignCurrency(Currency V) { AssignInteger(V.Value, varCurrency); }
    void AssignDouble(double V) {
        Become(varDouble);
        FDouble = V;
    }
    void AssignDateTime(TDateTime V) {
        Become(varDate);
        FDouble = V;
    }
    // A one-dimensional array, indexed from 0.
    static Variant ArrayOf(std::initializer_list<Variant> Items);
    static Variant ArrayOf(std::vector<Variant> Items);
    // A byte array (varArray | varByte) of Bytes.
    static Variant FromBytes(std::string_view Bytes);

    TVarType VarType() const { return FType; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsNull() const { return FType == varNull; }
    // An array of variants; a byte array is none (see IsByteArray).
    bool IsArray() const { return FType == (varArray | varVariant); }
    bool IsByteArray() const { return FType == (varArray | varByte); }
    bool IsNumeric() const;  // an integer kind, double, currency (not Boolean, not date)
    bool IsOrdinal() const;  // an integer kind or Boolean
    bool IsStr() const { return FType == varUString; }
    // The text of a text value, without a copy (valid while the value lives unchanged); the empty
    // text for any other value.
    StringView StrView() const { return FType == varUString ? StringView(FStr) : StringView(); }

    // The number a value of an integer kind holds, without a conversion: only for a value whose
    // VarType() is one of the integer kinds (where AsInt64 gives the same), for comparisons that run
    // once per row.
    int64_t IntegerValue() const { return FInt; }

    // Conversions; each raises EVariantTypeCastError when the value cannot be converted
    // (Null always) and EVariantOverflowError when the result does not fit.
    int AsInteger() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    String AsString() const;
    TDateTime AsDateTime() const;
    // The bytes of a byte array; EVariantTypeCastError for any other value.
    const std::string& AsBytes() const;

    // Elements of an array value; raise EVariantBadIndexError outside the bounds and
    // EVariantError on a value that is no array.
    int ArrayLowBound() const { return 0; }
    int ArrayHighBound() const;
    const Variant& operator[](int Index) const;
    void PutElement(int Index, Variant Value);

    // The run-time library's comparison: Null equals Null; Empty comes first, then Null, then
    // every value; a number and a text compare as numbers (a text that is no number raises); two
    // texts compare by code units; a Boolean counts as -1 or 0. Two byte arrays compare byte by byte
    // (unsigned); a byte array and any other value raise, as arrays do.
    friend bool operator==(const Variant& A, const Variant& B);
    // -1, 0 or 1 by that comparison: operator== and operator< in one call.
    friend int CompareVariants(const Variant& A, const Variant& B);
    friend bool operator<(const Variant& A, const Variant& B);
    friend bool operator>(const Variant& A, const Variant& B) { return B < A; }
    friend bool operator<=(const Variant& A, const Variant& B) { return !(B < A); }
    friend bool operator>=(const Variant& A, const Variant& B) { return !(A < B); }

private:
    [[noreturn]] void CastError(TVarType Target) const;
    // Type with no value yet: numbers zero, the text empty (its room kept), no array or bytes.
    void Become(TVarType Type) {
        FType = Type;
        FInt = 0;
        FDouble = 0;
        FStr.clear();
        FArray.reset();
        FBytes.reset();
    }

    TVarType FType = varEmpty;
    int64_t FInt = 0;
    double FDouble = 0;
    String FStr;
    std::shared_ptr<std::vector<Variant>> FArray;  // copied on write
    std::shared_ptr<const std::string> FBytes;     // never changed, so copies share it
};

using TVariantArray = std::vector<Variant>;

inline Variant Null() { return Variant::Null(); }
inline Variant Unassigned() { return Variant(); }

inline bool VarIsNull(const Variant& V) { return V.IsNull(); }
inline bool VarIsEmpty(const Variant& V) { return V.IsEmpty(); }
// Empty or Null.
inline bool VarIsClear(const Variant& V) { return V.IsEmpty() || V.IsNull(); }
inline bool VarIsArray(const Variant& V) { return V.IsArray(); }
inline bool VarIsNumeric(const Variant& V) { return V.IsNumeric(); }
inline bool VarIsOrdinal(const Variant& V) { return V.IsOrdinal(); }
inline bool VarIsStr(const Variant& V) { return V.IsStr(); }
inline TVarType VarType(const Variant& V) { return V.VarType(); }
inline int VarArrayLowBound(const Variant& V) { return V.ArrayLowBound(); }
inline int VarArrayHighBound(const Variant& V) { return V.ArrayHighBound(); }
inline Variant VarArrayOf(std::initializer_list<Variant> Items) { return Variant::ArrayOf(Items); }

// The value as text; Null (and Empty) give the empty text, never an error.
String VarToStr(const Variant& V);
// The value as text; Null gives Default.
String VarToStrDef(const Variant& V, const String& Default);
// The type's name as the run-time library spells it: "Empty", "Null", "Integer", "UnicodeString"...
String VarTypeAsText(TVarType Type);
