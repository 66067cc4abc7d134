// Text to and from the machine's ANSI code page, the encoding of the export files, the daily log and the
// records' ShortStrings. Windows uses the system's code page (CP_ACP); Linux uses Windows-1252 unless
// SetAnsiCodePage names another ICU converter. Characters the code page lacks become "?".
#pragma once

#include "platform/rtl/String.h"

#include <string>
#include <string_view>

std::string StringToAnsi(StringView Text);
String AnsiToString(std::string_view Bytes);

// The code page in use, by name ("windows-1252"); Linux only changes it, Windows keeps CP_ACP.
String GetAnsiCodePage();
bool SetAnsiCodePage(const String& Name);
// Frees the converter kept between calls (the next call opens it again); the module's unload calls it
// so that nothing is left behind once the module's memory is gone.
void ReleaseAnsiCodePage();
