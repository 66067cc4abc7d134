// Paths as the host shows them and the checks it makes on folders before the module writes there: the
// export folder and the module's daily log.
#pragma once

#include "platform/rtl/String.h"

#include <filesystem>
#include <string>

namespace KvoHost {

// A standard-library path as the library's text.
String LibraryPath(const std::filesystem::path& Path);
// A path as the reports show it: absolute, normalised, with the system's separators, in UTF-8.
std::string DisplayPath(const String& Name);
// Why no file can be made in Folder (made first when it is missing), empty when one can. The first part
// of the path that exists tells: a file where a folder should be, or a folder the system lets this user
// make no file in. A probe file is made and removed again.
std::string FolderWriteProblem(const String& Folder);

}  // namespace KvoHost
