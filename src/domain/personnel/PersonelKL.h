// Personnel constants: the columns of the personnel list (after start-up their database names come
// from the catalog's Personel definition, found when the columns are first asked for), the login parameters of a
// program's command line, the display names of the user groups, and the master login credential.
//
// The master login is the maker's service login. Its user name and password are configuration of the
// installation, never part of the program: the environment variables VELMORA_MASTER_USER (the user
// name) and VELMORA_MASTER_PASSWORD_HASH (a salted slow hash of the password, see PasswordHash.h; made
// with "velmora-db hash-password"), read at start-up. The password itself is kept nowhere: a password
// typed at the login is hashed the same way and compared. Both are compared without regard to case
// (locale-aware), so the hash is taken of the password in capitals. An unset or empty credential
// matches nothing.
#pragma once

#include "foundation/SystemTL.h"
#include "platform/rtl/String.h"

#include <array>

inline constexpr int PersonelColumnCount = 24;
inline constexpr int LoginParamCount = 10;

// The personnel list's columns; FieldName is empty until the unit's start-up has run.
const std::array<TColumnProperty, PersonelColumnCount>& PersonelColumns();

// The login parameters of the command line, by number (0 "Help" to 9 "Project").
const std::array<String, LoginParamCount>& LoginParamNames();
const std::array<String, LoginParamCount>& LoginParamDescriptions();

// The display names of the user groups, by TUserGroup ordinal.
const std::array<String, 5>& UserGroupNames();

// The configured master user name; empty when none is configured.
const String& MasterUserName();
// Whether AUserName is the configured master user name (letter case ignored); never without one.
bool IsMasterUserName(const String& AUserName);
// Whether APassword is the configured master password (letter case ignored); never for an empty
// password, without a configured hash or with one that cannot be read.
bool IsMasterPassword(const String& APassword);
// The stored form of a master password for VELMORA_MASTER_PASSWORD_HASH: the salted hash of the text
// as the comparison sees it.
String MakeMasterPasswordHash(const String& APassword);

namespace PersonelKL {
// Loads the captions and texts, fills the columns' FieldName from the catalog and reads the master
// credential from the installation's configuration.
void Initialization();
// Releases the tables and the credential.
void Finalization();
}  // namespace PersonelKL
