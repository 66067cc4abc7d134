// The stored form of a password hash: making, reading and checking it.
#include "platform/crypto/PasswordHash.h"

#include "platform/rtl/Exceptions.h"

#include <vector>

namespace PasswordHash {

namespace {

// Turns a password into one line of text that describes itself, and checks passwords against such
// text. Make joins scheme, iteration count, a fresh salt and the derived key with $ signs; Matches
// splits the text and derives again with the values it finds there. New hashes can therefore
// change count or lengths while older ones still match, but a changed Scheme makes Matches reject
// the old ones.
constexpr std::string_view Scheme = "pbkdf2-sha256";
constexpr size_t SaltLength = 16;
constexpr size_t KeyLength = 32;

std::string ToHex(std::string_view Bytes) {
    static const char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(Bytes.size() * 2);
    // The unsigned type keeps bytes above 127 from giving a negative index; 0xAF gives digits 10
    // and 15, "af".
    for (unsigned char b : Bytes) {
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    return hex;
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

bool FromHex(std::string_view Hex, std::string& Bytes) {
    // Refusing empty text matters for the key: two empty keys would compare as equal in SameBytes.
    if (Hex.empty() || Hex.size() % 2 != 0) return false;
    Bytes.clear();
    for (size_t i = 0; i < Hex.size(); i += 2) {
        const int hi = HexDigit(Hex[i]), lo = HexDigit(Hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        Bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// The parts are views into Text, which must outlive them. Empty fields are kept: "a$" gives two
// parts.
std::vector<std::string_view> SplitFields(std::string_view Text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at; (at = Text.find('$', start)) != std::string_view::npos; start = at + 1)
        parts.push_back(Text.substr(start, at - start));
    parts.push_back(Text.substr(start));
    return parts;
}

bool ParseIterations(std::string_view Text, uint32_t& Iterations) {
    // Nine digits reach at most 999999999, which fits in 32 bits, so n cannot wrap before the
    // range check.
    if (Text.empty() || Text.size() > 9) return false;
    uint32_t n = 0;
    for (char c : Text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    if (n == 0 || n > MaxIterations) return false;
    Iterations = n;
    return true;
}

bool SameBytes(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    // Differences are gathered over the full length, so the time taken does not show where the
    // first one lies.
    unsigned char diff = 0;
    for (size_t i = 0; i < A.size(); ++i) diff |= static_cast<unsigned char>(A[i] ^ B[i]);
    return diff == 0;
}

}  // namespace

String Make(StringView Secret, uint32_t Iterations) {
    // The same range as in ParseIterations, so that Matches can read back what Make writes.
    if (Iterations == 0 || Iterations > MaxIterations)
        throw Exception(u"PasswordHash.Make: the iteration count must lie between 1 and " + IntToStr(MaxIterations) +
                        u".");
    const std::string salt = RandomBytes(SaltLength);
    const std::string key = DeriveSha256(U8(Secret), salt, Iterations, KeyLength);
    return Utf8ToString(std::string(Scheme) + "$" + std::to_string(Iterations) + "$" + ToHex(salt) + "$" + ToHex(key));
}

bool Matches(StringView Secret, StringView Stored) {
    const std::string stored = U8(Stored);
    const std::vector<std::string_view> f = SplitFields(stored);
    if (f.size() != 4 || f[0] != Scheme) return false;
    uint32_t iterations = 0;
    std::string salt, key;
    if (!ParseIterations(f[1], iterations) || !FromHex(f[2], salt) || !FromHex(f[3], key)) return false;
    try {
        // The stored key's own length is used, not KeyLength, so the two sides have equal size.
        return SameBytes(DeriveSha256(U8(Secret), salt, iterations, key.size()), key);
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace PasswordHash
