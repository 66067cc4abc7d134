// Numbers to the hotel system's texts and back: currency amounts from typed text, zero-padded reference
// and guest numbers, random digit and letter strings and short unique identifiers.
#include "foundation/StringCL.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Guid.h"

#include <chrono>
#include <random>

namespace {

bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

// One generator for the process, seeded on first use: seeding from the clock at every call would give
// the same text to calls within one clock tick.
uint64_t RandomState = 0;

uint64_t NextRandom() {
    // Zero marks a generator that has not been seeded yet.
    if (RandomState == 0) {
        // The clock is the fallback: if random_device raises an exception, this value alone
        // becomes the seed.
        uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        try {
            std::random_device source;
            seed ^= (uint64_t(source()) << 32) | source();
        } catch (const std::exception&) {
        }
        // Setting the lowest bit keeps the new seed from being zero, which would read as not
        // seeded.
        RandomState = seed | 1;
    }
    // splitmix64
    uint64_t z = (RandomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A uniform number from 0 to Range - 1.
unsigned RandomBelow(unsigned Range) { return static_cast<unsigned>((NextRandom() >> 11) % Range); }

}  // namespace

Currency TString::ToCurrDef(const String& AString, Currency ADefault) {
    // Blank text gives the default, so ToCurr turns it into 0.
    if (Trim(AString).empty()) return ADefault;
    const Char decimal = FormatSettings.DecimalSeparator;
    String kept;
    // Drops grouping characters, blanks and currency letters before parsing. With a point as
    // decimal separator, "1,234.50" becomes "1234.50".
    for (Char c : AString)
        if (c == u'-' || IsDigit(c) || c == decimal) kept += c;
    Currency value;
    if (TryStrToCurr(kept, value, FormatSettings)) return value;
    // The Danish settings are a second attempt; ADefault is used when both readings fail.
    if (TryStrToCurr(kept, value, TFormatSettings::Danish())) return value;
    return ADefault;
}

Currency TString::ToCurr(const String& AString) { return ToCurrDef(AString, Currency(0)); }

// Expects the number first and the code after it: "250 DKK" gives 250 and "DKK".
void TString::ExtractCurrencyNumberAndCurrencyCode(const String& AStr, Currency& ACurrencyValue,
                                                   String& ACurrencyCode) {
    // Blank text leaves both output values as the caller set them; other text resets them first.
    if (Trim(AStr).empty()) return;
    ACurrencyValue = Currency(0);
    ACurrencyCode.clear();
    String number;
    size_t i = 0;
    // The index is declared outside the loop because the place where the number stops is where the
    // code begins. Non-breaking spaces inside the number are passed over, but an ordinary blank
    // ends it.
    for (; i < AStr.size(); ++i) {
        const Char c = AStr[i];
        if (!(IsDigit(c) || c == u',' || c == u'-' || c == u'.' || c == u'\u00A0')) break;
        if (c != u'\u00A0') number += c;
    }
    for (Char c : Trim(AStr.substr(i)))
        if (c != u' ') ACurrencyCode += c;
    if (!Trim(number).empty()) ACurrencyValue = ToCurr(number);
}

// ADigits is a minimum: 42 with six digits gives 000042, while 1234567 keeps its seven digits.
String TString::FormatNumber(int ANumber, int ADigits) {
    const String s = IntToStr(ANumber);
    return Length(s) < ADigits ? StringOfChar(u'0', ADigits - Length(s)) + s : s;
}

String TString::FormatReferenceNumber(int ANumber) { return FormatNumber(ANumber, 6); }

String TString::FormatGuestNumber(int ANumber) { return FormatNumber(ANumber, 3); }

// Reference 42 with guest 7 and a hyphen gives 000042-007.
String TString::FormatCompleteNumber(int AReferenceNumber, int AGuestNumber, bool AFullLength, Char AChar) {
    String r = FormatReferenceNumber(AReferenceNumber);
    if (AGuestNumber > 0) r += AChar + FormatGuestNumber(AGuestNumber);
    else if (AFullLength) r += u"    ";
    return r;
}

// The sign is set apart and not counted in NumDigit: -5 with three digits gives -005.
String TString::LeadingZeros(int NumDigit, int Value) {
    // Widening to 64 bits before negating matters for the smallest int, whose positive value does
    // not fit in an int.
    const String digits = IntToStr(Value < 0 ? -int64_t(Value) : int64_t(Value));
    const String padded = Length(digits) < NumDigit ? StringOfChar(u'0', NumDigit - Length(digits)) + digits : digits;
    return Value < 0 ? u"-" + padded : padded;
}

String TString::ZQIntToStrNoZero(int I) { return I == 0 ? String() : IntToStr(I); }

// Accepts digits alone, so a sign or a decimal separator fails, while an empty text passes.
bool TString::IsNumeric(const String& AStr) {
    for (Char c : AStr)
        if (!IsDigit(c)) return false;
    return true;
}

// Setting Key to 0 drops the typed character; code 8, the ASCII backspace, gets through so that
// typing can be corrected.
void TString::NumKeyCommaOnly(Char& Key) {
    if (!(Key == 8 || Key == u',' || IsDigit(Key))) Key = 0;
}

String TString::RandomNumbers(int ALength) {
    String r;
    for (int i = 0; i < ALength; ++i) r += static_cast<Char>(u'0' + RandomBelow(9));
    return r;
}

String TString::RandomString(int ALength) {
    static constexpr char16_t Chars[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    String r;
    // The 62 is the number of characters in Chars without its terminating zero: 26 small letters,
    // 26 capitals and 10 digits. Change both together.
    for (int i = 0; i < ALength; ++i) r += Chars[RandomBelow(62)];
    return r;
}

// Strips the braces and hyphens and keeps the first 16 of the 32 hexadecimal digits. An empty
// result means that no GUID could be created.
String TString::GetGlobalUniqueIdentifier() {
    TGUID guid;
    if (!CreateGUID(guid)) return String();
    String hex;
    for (Char c : GUIDToString(guid))
        if (c != u'{' && c != u'}' && c != u'-') hex += c;
    return Copy(hex, 1, 16);
}
