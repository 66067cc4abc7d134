// Per-user protection on Windows: the system's data protection for the current user, no prompt.
#include "platform/os/DataProtection.h"

#include <windows.h>
#include <wincrypt.h>

namespace OsDataProtection {

namespace {

// Sends both directions through one helper, which hands the bytes to the system's per-user
// protection and copies the result into Out, leaving Out untouched when the call fails.
bool Run(bool Encrypt, const std::string& In, std::string& Out) {
    DATA_BLOB in{static_cast<DWORD>(In.size()), reinterpret_cast<BYTE*>(const_cast<char*>(In.data()))};
    DATA_BLOB out{};
    const BOOL ok = Encrypt
                        ? CryptProtectData(&in, L"", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                        : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!ok) return false;
    Out.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // The system allocated this buffer, and after decryption it holds the plain secret, so it is
    // wiped before LocalFree gives it back.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

}  // namespace

bool Protect(const std::string& Plain, std::string& Blob) { return Run(true, Plain, Blob); }
bool Unprotect(const std::string& Blob, std::string& Plain) { return Run(false, Blob, Plain); }
void SetKeyFolder(const String&) {}

}  // namespace OsDataProtection
