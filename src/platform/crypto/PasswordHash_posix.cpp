// PBKDF2 and random bytes from libcrypto.
#include "platform/crypto/PasswordHash.h"

#include "platform/rtl/Exceptions.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace PasswordHash {

// Hands key derivation and random bytes to libcrypto, after checking that the sizes fit its int
// parameters, and turns a result other than 1 into an Exception.
std::string DeriveSha256(std::string_view Password, std::string_view Salt, uint32_t Iterations, size_t KeyLength) {
    // The bounds keep the casts to int below from changing a value; a key length of 0 or above
    // 1024 and an iteration count of 0 are refused too.
    if (Password.size() > INT_MAX || Salt.size() > INT_MAX || KeyLength == 0 || KeyLength > 1024 || Iterations == 0 ||
        Iterations > INT_MAX)
        throw Exception(u"PasswordHash.DeriveSha256: invalid arguments.");
    std::string key(KeyLength, '\0');
    if (PKCS5_PBKDF2_HMAC(Password.data(), static_cast<int>(Password.size()),
                          reinterpret_cast<const unsigned char*>(Salt.data()), static_cast<int>(Salt.size()),
                          static_cast<int>(Iterations), EVP_sha256(), static_cast<int>(KeyLength),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw Exception(u"PasswordHash.DeriveSha256: the key derivation failed.");
    return key;
}

std::string RandomBytes(size_t Count) {
    std::string bytes(Count, '\0');
    // Count is tested first, so RAND_bytes is not reached with a length that the cast would
    // change.
    if (Count > INT_MAX || RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(Count)) != 1)
        throw Exception(u"PasswordHash.RandomBytes: no random source.");
    return bytes;
}

}  // namespace PasswordHash
