// Paths for the reports, and whether a folder can take a new file.
#include "HostFiles.h"

#include "HostSystem.h"

#include "platform/os/FileOps.h"
#include "platform/os/FileSystem.h"
#include "platform/os/System.h"

#include <system_error>

namespace KvoHost {

// Goes by way of UTF-8, the same on both systems; the copy turns char8_t units into the char bytes
// that Utf8ToString takes.
String LibraryPath(const std::filesystem::path& Path) {
    const std::u8string u = Path.u8string();
    return Utf8ToString(std::string(u.begin(), u.end()));
}

std::string DisplayPath(const String& Name) {
    std::error_code ec;
    // Neither absolute nor lexically_normal needs the file to exist, so names of files still to be
    // made can be shown too.
    std::filesystem::path p = std::filesystem::absolute(NativePath(Name), ec);
    if (ec) p = NativePath(Name);
    return StringToUtf8(LibraryPath(p.make_preferred().lexically_normal()));
}

std::string FolderWriteProblem(const String& Folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(NativePath(Folder), ec).lexically_normal();
    // Climbs from the folder to its nearest existing ancestor, where the missing folders would
    // have to be made.
    while (!std::filesystem::exists(std::filesystem::status(p, ec))) {
        // A root is its own parent; without this test the climb would not end.
        if (p == p.parent_path()) return std::string();
        p = p.parent_path();
    }
    const String part = LibraryPath(p);
    if (!std::filesystem::is_directory(std::filesystem::status(p, ec))) return DisplayPath(part) + " is not a folder";
    uint32_t error = 0;
    const String probe = OsFiles::CreateUniqueFile(part, u".kvo-host-", error);
    if (probe.empty())
        return "no file can be made in " + DisplayPath(part) + ": " + StringToUtf8(OsSystem::SystemErrorMessage(error));
    DeleteFile(probe);
    return std::string();
}

}  // namespace KvoHost
