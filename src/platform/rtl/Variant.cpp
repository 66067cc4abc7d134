// Variant conversions and comparisons.
#include "platform/rtl/Variant.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/VarRec.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Converts, indexes and orders Variant values. FType tells which field holds the value: FInt for
// integer kinds, Booleans and currency (in ten-thousandths), FDouble for doubles and dates, FStr
// for text, FArray and FBytes for the two array forms. A typical conversion switches on FType,
// takes the integer kinds in its default branch and ends in CastError for what has no conversion,
// Null included. Conversions build on one another, as AsInteger does on AsInt64, and
// CompareVariants chooses the one that two values are compared through. Fractional text is read
// with the global FormatSettings, so its decimal separator decides what counts as a number.
bool IsIntegerKind(TVarType T) {
    switch (T) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
    }
}

// Rounds to the nearest integer with ties to even, as the floating-point unit does.
bool RoundToInt64(double D, int64_t& Out) {
    if (!std::isfinite(D)) return false;
    const double r = std::nearbyint(D);
    // The upper bound is exclusive because 2^63 exists as a double but not as an int64_t; -2^63
    // exists as both. Without this test the cast below would be undefined for larger values.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
    Out = static_cast<int64_t>(r);
    return true;
}

// A decimal number in the system-wide settings: optional blanks, sign, digits with the decimal
// separator, an optional exponent.
bool TryTextToDouble(StringView S, double& Out) {
    const Char sep = FormatSettings.DecimalSeparator;
    std::string a;
    size_t i = 0, n = S.size();
    while (i < n && S[i] == u' ') ++i;
    while (n > i && S[n - 1] == u' ') --n;
    if (i >= n) return false;
    for (; i < n; ++i) {
        const Char c = S[i];
        if (c == sep) {
            a.push_back('.');
            continue;
        }
        // This filter keeps out forms strtod would take by itself, such as "inf", "nan" or
        // hexadecimal. With a comma as separator, "1,5" becomes "1.5" here, while a typed "1.5" is
        // refused.
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E')) return false;
        a.push_back(static_cast<char>(c));
    }
    char* end = nullptr;
    Out = std::strtod(a.c_str(), &end);
    // strtod must have used the whole text: "1.2.3" stops at the second point and "1e" before the
    // "e", so both fail. "1e999" comes back infinite and fails too.
    return end == a.c_str() + a.size() && std::isfinite(Out);
}

bool TryTextToBool(StringView S, bool& Out) {
    if (SameText(S, u"True")) return Out = true, true;
    if (SameText(S, u"False")) return Out = false, true;
    double d;
    // Any text that reads as a number also counts: "0" is False, "-1" and "2" are True.
    if (TryTextToDouble(S, d)) return Out = d != 0, true;
    return false;
}

// The date, and the time when it is not midnight, in the system-wide settings.
String DateToText(TDateTime D) { return FormatDateTime(u"c", D); }

}  // namespace

Variant Variant::FromInteger(int64_t V, TVarType Kind) {
    Variant r;
    // A Kind that is no integer kind falls back to varInt64, so the value still converts through
    // the IsIntegerKind branches.
    r.FType = IsIntegerKind(Kind) ? Kind : varInt64;
    r.FInt = V;
    return r;
}

Variant Variant::FromDateTime(TDateTime V) {
    // TDateTime is a plain double, so the double constructor takes it and only the type tag has to
    // change.
    Variant r(V);
    r.FType = varDate;
    return r;
}

String& Variant::ResetToString() {
    FType = varUString;
    FInt = 0;
    FDouble = 0;
    FArray.reset();
    FStr.clear();
    return FStr;
}

Variant Variant::Null() {
    Variant r;
    r.FType = varNull;
    return r;
}

Variant Variant::ArrayOf(std::initializer_list<Variant> Items) { return ArrayOf(std::vector<Variant>(Items)); }

Variant Variant::ArrayOf(std::vector<Variant> Items) {
    Variant r;
    r.FType = varArray | varVariant;
    // Copies of the variant share this vector; PutElement separates them before it writes.
    r.FArray = std::make_shared<std::vector<Variant>>(std::move(Items));
    return r;
}

Variant Variant::FromBytes(std::string_view Bytes) {
    Variant r;
    r.FType = varArray | varByte;
    r.FBytes = std::make_shared<const std::string>(Bytes);
    return r;
}

bool Variant::IsNumeric() const { return IsIntegerKind(FType) || FType == varDouble || FType == varCurrency; }
bool Variant::IsOrdinal() const { return IsIntegerKind(FType) || FType == varBoolean; }

void Variant::CastError(TVarType Target) const {
    // Never returns, which is why callers need neither a return nor a break after it.
    throw EVariantTypeCastError(u"Could not convert variant of type (" + VarTypeAsText(FType) + u") into type (" +
                                VarTypeAsText(Target) + u")");
}

int64_t Variant::AsInt64() const {
    int64_t r = 0;
    switch (FType) {
    case varEmpty: return 0;
    case varBoolean: return FInt != 0 ? -1 : 0;
    case varDouble:
    case varDate:
        if (!RoundToInt64(FDouble, r)) throw EVariantOverflowError(u"Variant overflow");
        return r;
    case varCurrency: {
        // Ten-thousandths to units, ties to even.
        int64_t q = FInt / Currency::Scale, rem = FInt % Currency::Scale;
        // Worked in raw units: 25000 (2.5) gives q 2, rem 5000, twice 10000, a tie with q even, so
        // 2; 35000 gives q 3, odd, so 4. The step's sign comes from FInt because q may be 0: -7000
        // (-0.7) must become -1.
        const int64_t twice = 2 * (rem < 0 ? -rem : rem);
        if (twice > Currency::Scale || (twice == Currency::Scale && (q % 2) != 0)) q += FInt < 0 ? -1 : 1;
        return q;
    }
    case varUString:
        if (!TryStrToInt64(FStr, r)) CastError(varInt64);
        return r;
    default:
        if (IsIntegerKind(FType)) return FInt;
        CastError(varInt64);
    }
}

int Variant::AsInteger() const {
    int64_t v;
    if (FType == varUString) {
        int i;
        if (!TryStrToInt(FStr, i)) CastError(varInteger);
        return i;
    }
    // Refused here rather than in AsInt64 so that the message names Integer, the type asked for,
    // and not Int64.
    if (FType == varNull || (FType & varArray) != 0) CastError(varInteger);
    v = AsInt64();
    // AsInt64 has already rounded, so the range test applies to the rounded number: 2147483647.4
    // passes, 2147483647.6 raises.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EVariantOverflowError(u"Variant overflow");
    return static_cast<int>(v);
}

double Variant::AsDouble() const {
    switch (FType) {
    case varEmpty: return 0;
    case varBoolean: return FInt != 0 ? -1 : 0;
    case varDouble:
    case varDate: return FDouble;
    case varCurrency: return Currency::FromRaw(FInt).ToDouble();
    case varUString: {
        double d;
        if (!TryTextToDouble(FStr, d)) CastError(varDouble);
        return d;
    }
    default:
        if (IsIntegerKind(FType)) return static_cast<double>(FInt);
        CastError(varDouble);
    }
}

Currency Variant::AsCurrency() const {
    switch (FType) {
    case varCurrency: return Currency::FromRaw(FInt);
    case varNull: CastError(varCurrency);
    case varArray | varVariant:
    case varArray | varByte: CastError(varCurrency);
    case varUString: {
        double d;
        if (!TryTextToDouble(FStr, d)) CastError(varCurrency);
        return Currency::FromDouble(d);
    }
    default:
        if (IsIntegerKind(FType) || FType == varBoolean || FType == varEmpty) {
            const int64_t v = AsInt64();
            // Tested before multiplying, as a signed overflow would be undefined. The largest
            // whole number that fits is 922337203685477.
            if (v > INT64_MAX / Currency::Scale || v < INT64_MIN / Currency::Scale)
                throw EVariantOverflowError(u"Variant overflow");
            return Currency::FromRaw(v * Currency::Scale);
        }
        // Doubles and dates come this way; an EConvertError is turned into the overflow error that
        // callers of a variant conversion expect.
        try {
            return Currency::FromDouble(AsDouble());
        } catch (const EConvertError&) {
            throw EVariantOverflowError(u"Variant overflow");
        }
    }
}

bool Variant::AsBoolean() const {
    switch (FType) {
    case varEmpty: return false;
    case varBoolean: return FInt != 0;
    case varDouble:
    case varDate: return FDouble != 0;
    case varCurrency: return FInt != 0;
    case varUString: {
        bool b;
        if (!TryTextToBool(FStr, b)) CastError(varBoolean);
        return b;
    }
    default:
        if (IsIntegerKind(FType)) return FInt != 0;
        CastError(varBoolean);
    }
}

String Variant::AsString() const {
    switch (FType) {
    case varEmpty: return String();
    case varBoolean: return FInt != 0 ? u"True" : u"False";
    case varDouble: return FloatToStr(FDouble);
    case varDate: return DateToText(FDouble);
    case varCurrency: return CurrToStr(Currency::FromRaw(FInt), FormatSettings.DecimalSeparator);
    case varUString: return FStr;
    default:
        if (IsIntegerKind(FType)) return IntToStr(FInt);
        CastError(varUString);
    }
}

TDateTime Variant::AsDateTime() const {
    switch (FType) {
    case varUString: {
        // A date-time text in the system-wide settings, else a day number.
        TDateTime d;
        // The date reading goes first; only a text it refuses is tried as a day number, so "1,5"
        // can still be a date-time where the comma is the decimal separator.
        if (!TryStrToDateTime(FStr, d, FormatSettings) && !TryTextToDouble(FStr, d)) CastError(varDate);
        return d;
    }
    case varNull: CastError(varDate);
    default:
        if ((FType & varArray) != 0) CastError(varDate);
        return AsDouble();
    }
}

const std::string& Variant::AsBytes() const {
    if (!IsByteArray()) CastError(varArray | varByte);
    // No copy is made: the reference holds only as long as some variant still shares these bytes.
    return *FBytes;
}

int Variant::ArrayHighBound() const {
    if (!IsArray()) throw EVariantError(u"Variant is not an array");
    // An empty array gives -1, so a loop from the low to the high bound does not run and no index
    // passes the checks below. The cast precedes the subtraction because an unsigned 0 - 1 would
    // wrap.
    return static_cast<int>(FArray->size()) - 1;
}

const Variant& Variant::operator[](int Index) const {
    // ArrayHighBound also raises for a value that is no array, so FArray is set once this test
    // passes.
    if (Index < 0 || Index > ArrayHighBound())
        throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
    return (*FArray)[static_cast<size_t>(Index)];
}

void Variant::PutElement(int Index, Variant Value) {
    if (Index < 0 || Index > ArrayHighBound())
        throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
    // Copy on write: when another variant shares the vector, this one takes its own copy first,
    // and the other keeps its old elements.
    if (FArray.use_count() > 1) FArray = std::make_shared<std::vector<Variant>>(*FArray);
    (*FArray)[static_cast<size_t>(Index)] = std::move(Value);
}

// Empty < Null < any value.
int CompareVariants(const Variant& A, const Variant& B) {
    auto rank = [](const Variant& V) { return V.IsEmpty() ? 0 : (V.IsNull() ? 1 : 2); };
    const int ra = rank(A), rb = rank(B);
    // When either side is Empty or Null the ranks alone decide, so no conversion below ever meets
    // a Null and raises.
    if (ra != 2 || rb != 2) return ra < rb ? -1 : (ra > rb ? 1 : 0);
    if (A.IsByteArray() && B.IsByteArray()) {
        // std::string compares its bytes as unsigned, so 0x80 sorts after 0x7F; a prefix sorts
        // before the longer value.
        const int c = A.AsBytes().compare(B.AsBytes());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (A.IsArray() || B.IsArray() || A.IsByteArray() || B.IsByteArray())
        throw EVariantError(u"Invalid variant operation");
    if (A.IsStr() && B.IsStr()) return CompareStr(A.StrView(), B.StrView());
    // A double has 53 bits of precision: 9007199254740993 and 9007199254740992 would compare equal
    // as doubles, but differ as int64_t.
    auto exact = [](const Variant& V) { return V.IsOrdinal() || V.VarType() == varCurrency; };
    if (exact(A) && exact(B)) {
        // Integers and currency compare exactly, never through a double.
        if (A.VarType() == varCurrency || B.VarType() == varCurrency) {
            const Currency a = A.AsCurrency(), b = B.AsCurrency();
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        const int64_t a = A.AsInt64(), b = B.AsInt64();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Left are pairs with a double, a date or one text. The text must read as a number, or
    // AsDouble raises.
    const double a = A.AsDouble(), b = B.AsDouble();
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool operator==(const Variant& A, const Variant& B) { return CompareVariants(A, B) == 0; }
bool operator<(const Variant& A, const Variant& B) { return CompareVariants(A, B) < 0; }

// The record owns its own copy, so it stays valid after V changes or is gone; copies of the record
// share that one.
TVarRec::TVarRec(const Variant& V) : VType(vtVariant), VVariant(std::make_shared<const Variant>(V)) {}

String VarToStr(const Variant& V) { return V.IsNull() ? String() : V.AsString(); }

// Only Null gives Default; an Empty value still gives the empty text.
String VarToStrDef(const Variant& V, const String& Default) { return V.IsNull() ? Default : V.AsString(); }

String VarTypeAsText(TVarType Type) {
    // The two array types are combined flags and are matched whole; an array of another element
    // type ends as "Unknown".
    if (Type == (varArray | varVariant)) return u"Array Variant";
    if (Type == (varArray | varByte)) return u"Array Byte";
    switch (Type) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varSmallint: return u"Smallint";
    case varInteger: return u"Integer";
    case varDouble: return u"Double";
    case varCurrency: return u"Currency";
    case varDate: return u"Date";
    case varBoolean: return u"Boolean";
    case varVariant: return u"Variant";
    case varShortInt: return u"ShortInt";
    case varByte: return u"Byte";
    case varWord: return u"Word";
    case varLongWord: return u"LongWord";
    case varInt64: return u"Int64";
    case varUString: return u"UnicodeString";
    default: return u"Unknown";
    }
}
