// Prices, the smoker flag and sets written as lists of ordinal numbers.
#include "foundation/StringCL.h"

#include "foundation/ReservationKL.h"
#include "platform/rtl/FloatFormat.h"

#include <cstring>

namespace {

// Bit i stands for ordinal i, so bits 1101 in binary give "0,2,3". An empty set gives an empty
// text. Count must not exceed 64, the width of Bits.
String BitsToCSV(uint64_t Bits, int Count) {
    String r;
    for (int i = 0; i < Count; ++i) {
        if ((Bits >> i & 1) == 0) continue;
        if (!r.empty()) r += u',';
        r += IntToStr(i);
    }
    return r;
}

}  // namespace

String TString::FormatPrice(uint8_t NumberOfDecimalsInPrices, Currency Value) {
    String pattern = WholeAmountFormat;
    // The point in the pattern is a placeholder that FormatCurr replaces by the decimal separator
    // of FormatSettings. Two decimals add ".00", and zero decimals add no point at all.
    if (NumberOfDecimalsInPrices > 0) pattern += u"." + StringOfChar(u'0', NumberOfDecimalsInPrices);
    return FormatCurr(pattern, Value, FormatSettings);
}

String TString::SmokerToStr(TSmokerStatus ASmoker) {
    switch (ASmoker) {
    case ssNotSmoker: return u"No";
    case ssSmoker: return u"Yes";
    default: return u"Unknown";
    }
}

// Reads the texts of SmokerToStr back, ignoring case; other texts, the empty one included, become
// ssUnknown.
TSmokerStatus TString::StrToSmoker(const String& AString) {
    if (SameText(AString, u"No")) return ssNotSmoker;
    if (SameText(AString, u"Yes")) return ssSmoker;
    return ssUnknown;
}

String TString::ReservationStatusToCSV(TReservationStatusSet AStatusSet) {
    // The bound is tied to rsNoShow: a status with a higher ordinal would be left out of the list
    // until the bound is changed.
    return BitsToCSV(AStatusSet.Bits(), rsNoShow + 1);
}

String TString::ReservationTypeToCSV(TReservationTypeSet ATypeSet) { return BitsToCSV(ATypeSet.Bits(), rtNone + 1); }

// Reads ASetSize bytes of raw set memory, so the size must match the object behind SetParam. A
// null SetParam is treated as an empty set.
String TString::SetToCSV(int ASetSize, const void* SetParam) {
    if (ASetSize != 1 && ASetSize != 2 && ASetSize != 4)
        throw EArgumentException(u"TString.SetToCSV: a set of " + IntToStr(ASetSize) + u" bytes is not supported");
    uint32_t bits = 0;
    if (SetParam != nullptr) {
        unsigned char bytes[4] = {};
        std::memcpy(bytes, SetParam, static_cast<size_t>(ASetSize));
        // Going from the last byte down puts byte 0 lowest whatever the machine's byte order:
        // bytes 05 01 become 0x0105, listed as "0,2,8".
        for (int i = ASetSize - 1; i >= 0; --i) bits = bits << 8 | bytes[i];  // member 0 is the low bit of byte 0
    }
    return BitsToCSV(bits, ASetSize * 8);
}
