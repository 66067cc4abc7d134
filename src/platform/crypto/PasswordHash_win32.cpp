// PBKDF2 and random bytes from the system's cryptography (CNG).
#include "platform/crypto/PasswordHash.h"

#include "platform/rtl/Exceptions.h"

#include <windows.h>

#include <bcrypt.h>

#include <climits>

namespace PasswordHash {

namespace {

// Derives keys and draws random bytes through CNG, turning a failing NTSTATUS into an Exception. A
// derivation opens an HMAC-SHA-256 provider for its one call and closes it before it looks at the
// result; random bytes need no such handle.
bool Succeeded(NTSTATUS Status) { return Status >= 0; }

}  // namespace

std::string DeriveSha256(std::string_view Password, std::string_view Salt, uint32_t Iterations, size_t KeyLength) {
    // ULONG is 32 bits wide on Windows, so a larger size would be cut by the casts below.
    if (Password.size() > ULONG_MAX || Salt.size() > ULONG_MAX || KeyLength == 0 || KeyLength > 1024 || Iterations == 0)
        throw Exception(u"PasswordHash.DeriveSha256: invalid arguments.");
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!Succeeded(
            BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        throw Exception(u"PasswordHash.DeriveSha256: no HMAC-SHA-256 provider.");
    std::string key(KeyLength, '\0');
    // CNG takes mutable pointers although it does not write the password or salt.
    std::string password(Password), salt(Salt);
    const NTSTATUS status =
        BCryptDeriveKeyPBKDF2(algorithm, reinterpret_cast<PUCHAR>(password.data()), static_cast<ULONG>(password.size()),
                              reinterpret_cast<PUCHAR>(salt.data()), static_cast<ULONG>(salt.size()), Iterations,
                              reinterpret_cast<PUCHAR>(key.data()), static_cast<ULONG>(KeyLength), 0);
    // The local copy of the password is overwritten before its memory is released, whether or not
    // the derivation succeeded.
    SecureZeroMemory(password.data(), password.size());
    BCryptCloseAlgorithmProvider(algorithm, 0);
    // Tested only after the handle is closed, so a failure does not leak it.
    if (!Succeeded(status)) throw Exception(u"PasswordHash.DeriveSha256: the key derivation failed.");
    return key;
}

std::string RandomBytes(size_t Count) {
    std::string bytes(Count, '\0');
    if (Count > ULONG_MAX || !Succeeded(BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()),
                                                        static_cast<ULONG>(Count), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        throw Exception(u"PasswordHash.RandomBytes: no random source.");
    return bytes;
}

}  // namespace PasswordHash
