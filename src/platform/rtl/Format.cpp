// The Format directives.
#include "platform/rtl/Format.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Variant.h"
#include "platform/text/AnsiCodePage.h"

#include <cstdint>

namespace {

// The widest width and precision a directive takes, written in the pattern or given by an argument: a
// larger one would have the text padded out to gigabytes.
constexpr int64_t kMaxWidth = 1000000;

// Runs one pattern over one argument array. Run copies plain text and hands each '%' to Directive,
// which reads the fields and lets Convert fetch the value. They share the cursor FNext, so the
// order in which fields are read decides which argument each one gets. The pattern, arguments and
// settings are not copied and must outlive the object.
class TFormatter {
public:
    TFormatter(StringView Pattern, const TVarRec* Args, size_t Count, const TFormatSettings& Settings)
        : FPattern(Pattern), FArgs(Args), FCount(Count), FSettings(Settings) {}

    String Run() {
        String out;
        size_t i = 0;
        const size_t n = FPattern.size();
        while (i < n) {
            const Char c = FPattern[i];
            if (c != u'%') {
                out += c;
                ++i;
                continue;
            }
            // Handled before Directive, which would refuse '%' as a type. A single '%' at the end
            // of the pattern does go there and raises the error.
            if (i + 1 < n && FPattern[i + 1] == u'%') {
                out += u'%';
                i += 2;
                continue;
            }
            i = Directive(i, out);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const {
        throw EConvertError(u"Format '" + String(FPattern) + u"' invalid or incompatible with argument");
    }
    [[noreturn]] void Missing() const { throw EConvertError(u"No argument for format '" + String(FPattern) + u"'"); }

    // Every argument is fetched here, so this one bounds check covers values, "*" fields and
    // explicit indexes alike. The cursor then moves on: in "%1:s %s" the second directive takes
    // argument 2.
    const TVarRec& NextArg() {
        if (FNext < 0 || static_cast<size_t>(FNext) >= FCount) Missing();
        return FArgs[FNext++];
    }

    // A number in the directive, or "*" taking the next integer argument; -1 when absent. Either is
    // refused above kMaxWidth.
    int Number(size_t& i) {
        if (i < FPattern.size() && FPattern[i] == u'*') {
            ++i;
            const TVarRec& a = NextArg();
            // Only the upper limit is checked for "*". A negative value passes and is dealt with
            // by the caller: no padding as a width, 0 as a precision, an error as an index.
            if (a.VType != vtInteger || a.VInt > kMaxWidth) Invalid();
            return static_cast<int>(a.VInt);
        }
        if (i >= FPattern.size() || FPattern[i] < u'0' || FPattern[i] > u'9') return -1;
        int64_t v = 0;
        while (i < FPattern.size() && FPattern[i] >= u'0' && FPattern[i] <= u'9') {
            v = v * 10 + (FPattern[i] - u'0');
            // Checked after each digit, so v is at most 1000000 before the next multiplication and
            // a long run of digits cannot overflow.
            if (v > kMaxWidth) Invalid();
            ++i;
        }
        return static_cast<int>(v);
    }

    size_t Directive(size_t i, String& out) {
        ++i;  // past '%'
        bool left = false;
        int width = -1, prec = -1;
        // Index, if a number (or '*') is followed by ':'.
        {
            // A leading number is an index or a width, and only the character after it tells
            // which. It is read with the copy j: in "%2:5d" the ':' makes 2 the index and i moves
            // past it, while in "%5d" i stays put and 5 is read again as the width.
            size_t j = i;
            const int saved = FNext;
            const int num = Number(j);
            if (j < FPattern.size() && FPattern[j] == u':') {
                if (num < 0) Invalid();
                FNext = num;
                i = j + 1;
            } else {
                FNext = saved;  // a "*" width read ahead is read again below
            }
        }
        if (i < FPattern.size() && FPattern[i] == u'-') {
            left = true;
            ++i;
        }
        width = Number(i);
        if (i < FPattern.size() && FPattern[i] == u'.') {
            ++i;
            prec = Number(i);
            // A point without a number means precision 0. Without a point prec stays -1, which
            // makes Convert use the type's default.
            if (prec < 0) prec = 0;
        }
        if (i >= FPattern.size()) Invalid();
        const Char type = FPattern[i++];
        // The value is fetched after width and precision, so "%*.*f" takes its arguments in the
        // order width, precision, number.
        String text = Convert(type, prec);
        // Width is a minimum: longer text is kept whole, and an absent width of -1 never pads.
        if (width > Length(text)) {
            const String pad(static_cast<size_t>(width - Length(text)), u' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
        return i;
    }

    static String WithMinDigits(String digits, int prec) {
        if (prec > Length(digits)) digits.insert(0, static_cast<size_t>(prec - Length(digits)), u'0');
        return digits;
    }

    // Integer arguments are refused for the floating-point types. A currency value goes through
    // its own conversion, which keeps digits beyond the fifteen of a double.
    TDecimalDigits FloatArg() {
        const TVarRec& a = NextArg();
        if (a.VType == vtExtended) return DoubleToDecimal(static_cast<double>(a.VExtended));
        if (a.VType == vtCurrency) return CurrencyToDecimal(Currency::FromRaw(a.VInt));
        Invalid();
    }

    String Convert(Char type, int prec) {
        switch (type) {
        case u'd':
        case u'D': {
            const TVarRec& a = NextArg();
            int64_t v;
            if (a.VType == vtInteger || a.VType == vtInt64) v = a.VInt;
            else Invalid();
            // The magnitude is taken unsigned so that the lowest 64-bit value works. The sign is
            // added after the zero padding: "%.3d" writes -5 as "-005".
            const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            String digits = WithMinDigits(UnsignedText(mag), prec);
            return v < 0 ? u"-" + digits : digits;
        }
        case u'u':
        case u'U': {
            const TVarRec& a = NextArg();
            // Cutting to 32 bits first makes an integer -1 print as 4294967295; widened directly
            // it would print as the 64-bit maximum.
            if (a.VType == vtInteger) return WithMinDigits(UnsignedText(static_cast<uint32_t>(a.VInt)), prec);
            if (a.VType == vtInt64) return WithMinDigits(UnsignedText(static_cast<uint64_t>(a.VInt)), prec);
            Invalid();
        }
        case u'x':
        case u'X': {
            const TVarRec& a = NextArg();
            // As for u, the argument's own width counts: -1 as a 32-bit integer is FFFFFFFF.
            if (a.VType == vtInteger) return IntToHex(static_cast<uint32_t>(a.VInt), prec);
            if (a.VType == vtInt64) return IntToHex(static_cast<uint64_t>(a.VInt), prec);
            Invalid();
        }
        case u'e':
        case u'E': return DecimalToExponent(FloatArg(), prec < 0 ? 15 : prec, FSettings.DecimalSeparator, 3);
        case u'f':
        // Decimals are capped at 18, so a larger precision is accepted but adds no further places.
        case u'F': return DecimalToFixed(FloatArg(), prec < 0 ? 2 : std::min(prec, 18), FSettings.DecimalSeparator);
        case u'g':
        case u'G': return DecimalToGeneral(FloatArg(), prec < 0 ? 15 : prec, FSettings.DecimalSeparator);
        case u'n':
        case u'N':
            return DecimalToFixed(FloatArg(), prec < 0 ? 2 : std::min(prec, 18), FSettings.DecimalSeparator,
                                  FSettings.ThousandSeparator);
        case u'm':
        case u'M': return Money(FloatArg(), prec < 0 ? FSettings.CurrencyDecimals : std::min(prec, 18));
        case u'p':
        case u'P': {
            const TVarRec& a = NextArg();
            if (a.VType != vtPointer) Invalid();
            // Two hexadecimal digits for each byte of a pointer: 16 on a 64-bit target, 8 on a
            // 32-bit one.
            return IntToHex(reinterpret_cast<uintptr_t>(a.VPointer), static_cast<int>(sizeof(void*) * 2));
        }
        case u's':
        case u'S': {
            const TVarRec& a = NextArg();
            String s;
            switch (a.VType) {
            case vtUnicodeString:
            case vtWideString:
            case vtPWideChar:
            case vtString: s = a.VText; break;
            case vtAnsiString:
            case vtPChar: s = AnsiToString(a.VAnsi); break;
            case vtWideChar: s = String(1, static_cast<Char>(a.VInt)); break;
            // A single byte character is converted through the code page like longer ANSI text,
            // not widened directly.
            case vtChar: s = AnsiToString(std::string(1, static_cast<char>(a.VInt))); break;
            case vtVariant:
                if (!a.VVariant) Invalid();
                s = a.VVariant->AsString();
                break;
            default: Invalid();
            }
            // Precision only shortens: "%.3s" turns "abcdef" into "abc", and shorter text is left
            // for the width to pad.
            if (prec >= 0 && prec < Length(s)) s.resize(static_cast<size_t>(prec));
            return s;
        }
        default: Invalid();
        }
    }

    // The do-while writes a digit even for 0. It takes the full unsigned range, which u needs for
    // values above the signed maximum.
    static String UnsignedText(uint64_t v) {
        String r;
        do {
            r.insert(r.begin(), static_cast<Char>(u'0' + v % 10));
            v /= 10;
        } while (v != 0);
        return r;
    }

    String Money(const TDecimalDigits& D, int decimals) {
        // The sign survives only when the rounded amount is not zero.
        String amount = DecimalToFixed(D, decimals, FSettings.DecimalSeparator, FSettings.ThousandSeparator);
        const bool showNeg = !amount.empty() && amount[0] == u'-';
        // The minus is removed because the negative layouts below place the sign or parentheses
        // themselves.
        if (showNeg) amount.erase(0, 1);
        const String& c = FSettings.CurrencyString;
        if (!showNeg) {
            switch (FSettings.CurrencyFormat) {
            case 1: return amount + c;
            case 2: return c + u" " + amount;
            case 3: return amount + u" " + c;
            // Covers layout 0, the currency text directly before the amount, and any value not
            // listed.
            default: return c + amount;
            }
        }
        // With the currency text "kr.", layout 12 writes an amount of 1,50 as "kr. -1,50" and
        // layout 5 as "-1,50kr.".
        switch (FSettings.NegCurrFormat) {
        case 1: return u"-" + c + amount;
        case 2: return c + u"-" + amount;
        case 3: return c + amount + u"-";
        case 4: return u"(" + amount + c + u")";
        case 5: return u"-" + amount + c;
        case 6: return amount + u"-" + c;
        case 7: return amount + c + u"-";
        case 8: return u"-" + amount + u" " + c;
        case 9: return u"-" + c + u" " + amount;
        case 10: return amount + u" " + c + u"-";
        case 11: return c + u" " + amount + u"-";
        case 12: return c + u" -" + amount;
        case 13: return amount + u"- " + c;
        case 14: return u"(" + c + u" " + amount + u")";
        case 15: return u"(" + amount + u" " + c + u")";
        default: return u"(" + c + amount + u")";
        }
    }

    StringView FPattern;
    const TVarRec* FArgs;
    size_t FCount;
    const TFormatSettings& FSettings;
    // Index of the next argument to take; an explicit index sets it, and reading ahead in
    // Directive puts it back.
    int FNext = 0;
};

}  // namespace

String Format(StringView Pattern, const TVarRec* Args, size_t Count, const TFormatSettings& Settings) {
    return TFormatter(Pattern, Args, Count, Settings).Run();
}

String Format(StringView Pattern, std::initializer_list<TVarRec> Args) {
    // The list's array lives until this call returns, which is long enough because the text is
    // complete by then.
    return Format(Pattern, Args.begin(), Args.size(), FormatSettings);
}

String Format(StringView Pattern, const TVarRecArray& Args) {
    return Format(Pattern, Args.data(), Args.size(), FormatSettings);
}

String Format(StringView Pattern, std::initializer_list<TVarRec> Args, const TFormatSettings& Settings) {
    return Format(Pattern, Args.begin(), Args.size(), Settings);
}

String Format(StringView Pattern, const TVarRecArray& Args, const TFormatSettings& Settings) {
    return Format(Pattern, Args.data(), Args.size(), Settings);
}
