// Salted slow hashes of secrets that the installation configures (a password is never kept in the
// clear): PBKDF2 with HMAC-SHA-256, from the system's cryptography (libcrypto on Linux, CNG on
// Windows). A stored hash is one line of text,
//     pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>
// so its cost travels with it and can be raised without a change of program.
#pragma once

#include "platform/rtl/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace PasswordHash {

// The cost of a new hash.
constexpr uint32_t DefaultIterations = 600000;
// Hashes that claim more iterations than this are refused, so a wrong setting cannot stall a login.
constexpr uint32_t MaxIterations = 10000000;

// A new stored hash of Secret (its UTF-8 bytes) with a fresh random salt of 16 bytes.
String Make(StringView Secret, uint32_t Iterations = DefaultIterations);
// Whether Secret is what Stored was made from. An empty or malformed Stored matches nothing; the
// keys are compared in constant time.
bool Matches(StringView Secret, StringView Stored);

// The primitives, implemented per system.
// KeyLength bytes of PBKDF2-HMAC-SHA-256 over Password and Salt; raises Exception when the system
// refuses.
std::string DeriveSha256(std::string_view Password, std::string_view Salt, uint32_t Iterations, size_t KeyLength);
// Count bytes from the system's cryptographic random source; raises Exception when there is none.
std::string RandomBytes(size_t Count);

}  // namespace PasswordHash
