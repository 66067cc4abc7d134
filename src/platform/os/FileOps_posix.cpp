// File operations on Linux: "\" in a path is a separator; masks are matched with fnmatch.
#include "platform/os/FileOps.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OsFiles {

namespace {
// Carries out the file operations with POSIX calls and std::filesystem on paths that Native has
// turned into UTF-8 with forward slashes. System errors come back as false, -1, an empty result
// or, from ExpandFileName, the name unchanged. No state is kept between calls.
std::string Native(const String& Path) {
    std::string P = StringToUtf8(Path);
    for (char& C : P)
        if (C == '\\') C = '/';
    return P;
}
}  // namespace

std::vector<TFileEntry> FindEntries(const String& Mask) {
    std::vector<TFileEntry> Out;
    const std::string M = Native(Mask);
    const size_t Sep = M.rfind('/');
    const std::string Folder = Sep == std::string::npos ? "." : (Sep == 0 ? "/" : M.substr(0, Sep));
    std::string Pattern = Sep == std::string::npos ? M : M.substr(Sep + 1);
    if (Pattern == "*.*") Pattern = "*";  // every name, as the system's listing reads it
    DIR* D = opendir(Folder.c_str());
    if (!D) return Out;
    while (dirent* E = readdir(D)) {
        const std::string Name = E->d_name;
        if (Name == "." || Name == ".." || fnmatch(Pattern.c_str(), Name.c_str(), 0) != 0) continue;
        struct stat St {};
        // stat follows links, so a link to a folder counts as a directory, while a dangling link
        // is still listed, as a non-directory.
        const bool Dir = stat((Folder + "/" + Name).c_str(), &St) == 0 && S_ISDIR(St.st_mode);
        Out.push_back({Utf8ToString(Name), Dir});
    }
    closedir(D);
    return Out;
}

int64_t FileSize(const String& FileName) {
    struct stat St {};
    if (stat(Native(FileName).c_str(), &St) != 0) return -1;
    return static_cast<int64_t>(St.st_size);
}

int32_t FileAge(const String& FileName) {
    const std::string P = Native(FileName);
    struct stat St {};
    if (stat(P.c_str(), &St) != 0 || access(P.c_str(), R_OK) != 0) return -1;
    tm T{};
    localtime_r(&St.st_mtime, &T);
    // The year field counts from 1980 and cannot hold an earlier one.
    if (T.tm_year < 80) return -1;
    // 5 March 2024 gives 44 << 9 | 3 << 5 | 5 = 22629, and 13:45:31 gives 13 << 11 | 45 << 5 | 15
    // = 28079. From 2044 on the top bit is set and the packed value is negative, so callers must
    // compare with -1 rather than test the sign.
    const uint32_t Date = static_cast<uint32_t>((T.tm_year - 80) << 9 | (T.tm_mon + 1) << 5 | T.tm_mday);
    const uint32_t Time = static_cast<uint32_t>(T.tm_hour << 11 | T.tm_min << 5 | T.tm_sec / 2);
    return static_cast<int32_t>(Date << 16 | Time);
}

bool CanOpen(const String& FileName, bool Write, bool Exclusive) {
    const int Fd = open(Native(FileName).c_str(), (Write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (Fd < 0) return false;
    bool Ok = true;
    // Without sharing: no other holder of an advisory lock on it.
    if (Exclusive) Ok = flock(Fd, LOCK_EX | LOCK_NB) == 0;
    // Closing also drops the lock, so the answer holds for this moment only.
    close(Fd);
    return Ok;
}

bool CopyOneFile(const String& Source, const String& Target, bool FailIfExists) {
    std::error_code Ec;
    const auto Opt =
        FailIfExists ? std::filesystem::copy_options::none : std::filesystem::copy_options::overwrite_existing;
    return std::filesystem::copy_file(Native(Source), Native(Target), Opt, Ec) && !Ec;
}

bool MoveOneFile(const String& Source, const String& Target) {
    const std::string T = Native(Target);
    struct stat St {};
    // rename would replace an existing file, hence this test; with lstat even a dangling link
    // counts as existing.
    if (lstat(T.c_str(), &St) == 0) return false;
    std::error_code Ec;
    std::filesystem::rename(Native(Source), T, Ec);
    return !Ec;
}

bool ClearAttributes(const String& FileName) {
    const std::string P = Native(FileName);
    struct stat St {};
    if (stat(P.c_str(), &St) != 0) return false;
    // Keeps the other permission bits and adds the owner's write bit: 0444 becomes 0644.
    return chmod(P.c_str(), (St.st_mode & 07777) | S_IWUSR) == 0;
}

String CreateUniqueFile(const String& Folder, const String& Prefix, uint32_t& Error) {
    std::string F = Native(Folder);
    if (!F.empty() && F.back() != '/') F += '/';
    std::string Template = F + StringToUtf8(Prefix) + "XXXXXX";
    // mkstemp creates the file and writes the chosen letters over the six X's, so Template then
    // holds the real name.
    const int Fd = mkstemp(Template.data());
    if (Fd < 0) {
        Error = static_cast<uint32_t>(errno);
        return String();
    }
    close(Fd);
    return Utf8ToString(Template);
}

String ExpandFileName(const String& FileName) {
    const std::string P = Native(FileName);
    // Resolves "." and ".." by text alone, so the file need not exist: "/a/b/../c" becomes "/a/c".
    if (!P.empty() && P[0] == '/') return Utf8ToString(std::filesystem::path(P).lexically_normal().string());
    std::error_code Ec;
    const auto Abs = std::filesystem::absolute(P, Ec);
    return Ec ? FileName : Utf8ToString(Abs.lexically_normal().string());
}

std::vector<String> FixedDrives() { return {}; }

bool ShellDelete(const String& Path, bool AllowUndo) {
    if (AllowUndo) return false;  // no recycle bin here
    std::error_code Ec;
    const auto N = std::filesystem::remove_all(Native(Path), Ec);
    // remove_all reports a missing path as 0 removed without an error; that counts as failure
    // here.
    return !Ec && N > 0;
}

bool ShellRename(const String& From, const String& To) {
    std::error_code Ec;
    std::filesystem::rename(Native(ExpandFileName(From)), Native(ExpandFileName(To)), Ec);
    return !Ec;
}

}  // namespace OsFiles
