// Protection of small secrets at rest for the current user: what Protect makes only the same user on
// the same machine can read back, and a changed blob is refused. Windows: the system's per-user data
// protection. Linux: authenticated encryption (AES-256-GCM) under a per-user key kept in a file that
// only the user may read.
#pragma once

#include "platform/rtl/String.h"

#include <string>

namespace OsDataProtection {

// False when the secret cannot be protected (no key can be had).
bool Protect(const std::string& Plain, std::string& Blob);
// False when the blob is not one of ours, was changed, or belongs to another user or key.
bool Unprotect(const std::string& Blob, std::string& Plain);

// Linux: the folder of the per-user key in place of the default ($XDG_CONFIG_HOME or ~/.config,
// then "velmora"); an empty text puts the default back. Windows: ignored.
void SetKeyFolder(const String& Folder);

}  // namespace OsDataProtection
