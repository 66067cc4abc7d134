// Where the process and this module live: the host program's path, the current folder and the path of
// the module (shared library or DLL) that holds this code.
#pragma once

#include "platform/rtl/String.h"

// The separator the platform writes between a folder and a name: "\" on Windows, "/" elsewhere
// (both are read as separators).
extern const Char PathDelim;

// Full path of the running program (the host that loaded the module).
String HostProgramPath();
// The process's current folder, without a trailing separator.
String GetCurrentDir();
bool SetCurrentDir(const String& Dir);
// Full path of the binary this code is linked into: the module when loaded by a host, else the program.
String ThisModulePath();
// The folder part of a path, without the trailing separator ("\" and "/" both separate).
String ExtractFileDir(const String& Path);
// The name part of a path.
String ExtractFileName(const String& Path);
