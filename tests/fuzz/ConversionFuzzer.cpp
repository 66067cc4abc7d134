// Fuzzing of the conversions between text and values and of Format: integers, floats, currency and
// dates read under format settings of any separators and patterns, and numbers and dates written
// with any FormatFloat, FormatDateTime and Format pattern.
#include "FuzzInput.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ValueText.h"

#include <cmath>
#include <cstring>

namespace {

// Eight bytes, the first in the highest place, become the bit pattern of a double, so NaN,
// infinities and denormals can come up too.
double Bits(TFuzzInput& In) {
    uint64_t B = 0;
    for (int I = 0; I < 8; ++I) B = B << 8 | In.Byte();
    double D;
    std::memcpy(&D, &B, sizeof D);
    return D;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    TFuzzInput In(Data, Size);
    // How steers the run: bit 0 chooses the settings, bit 1 the source of Number, bits 2 to 4 the
    // conversion. With 14 the settings stay at their defaults, Number comes from Bits and 14 >> 2
    // = 3 picks the dates.
    const uint8_t How = In.Byte();
    TFormatSettings F;
    if (How & 1) {
        F.DecimalSeparator = In.Character();
        F.ThousandSeparator = In.Character();
        F.DateSeparator = In.Character();
        F.TimeSeparator = In.Character();
        F.ShortDateFormat = In.Text();
        F.LongTimeFormat = In.Text();
        F.TwoDigitYearCenturyWindow = In.Byte() % 100;
    }
    // Without bit 1 a single byte gives a small number between -128 / 7 and 127 / 7, mostly with
    // an endless fraction.
    const double Number = How & 2 ? Bits(In) : static_cast<double>(static_cast<int8_t>(In.Byte())) / 7;
    // Below 9e15 the product stays under 9e18, which int64_t can hold; casting NaN or a value
    // beyond its range would be undefined.
    const int64_t Scaled = std::isfinite(Number) && std::fabs(Number) < 9e15 ? static_cast<int64_t>(Number * 1000) : 0;
    const String Pattern = In.Text();
    const String Text = In.Rest();
    try {
        // In the cases that read text, the function that raises on unreadable input comes last,
        // since its exception skips whatever follows in the case.
        switch ((How >> 2) % 8) {
        case 0: {
            int I;
            int64_t L;
            (void)TryStrToInt(Text, I);
            (void)TryStrToInt64(Text, L);
            (void)StrToIntDef(Text, -1);
            (void)StrToInt(Text);
            break;
        }
        case 1: {
            double D;
            if (TryStrToFloat(Text, D, F)) (void)FormatFloat(Pattern, D, F);
            break;
        }
        case 2: {
            Currency C;
            if (TryStrToCurr(Text, C, F)) (void)FormatCurr(Pattern, C, F);
            (void)StrToCurr(Text, F);
            break;
        }
        case 3: {
            TDateTime D;
            if (TryStrToDateTime(Text, D, F)) (void)FormatDateTime(Pattern, D, F);
            (void)TryStrToDate(Text, D, F);
            (void)TryStrToTime(Text, D, F);
            (void)StrToDateTime(Text, F);
            break;
        }
        case 4: (void)FormatFloat(Pattern, Number, F); break;
        case 5: (void)FormatDateTime(Pattern, Number, F); break;
        case 6:
            (void)Format(
                Pattern,
                {Number, Text, static_cast<int>(How), Scaled, Currency::FromRaw(static_cast<int64_t>(How) * 12345)}, F);
            break;
        // Here the remaining input is itself the pattern, and also its first argument.
        default: (void)Format(Text, {Text, Number}, F); break;
        }
    } catch (const Exception&) {
        // A documented failure of bad input.
    }
    return 0;
}
