// Files and folders on POSIX: UTF-8 names, "\" read as "/", errno mapped to the library's I/O codes.
#include "platform/os/FileSystem.h"

#include "platform/rtl/Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct TFileWriter::THandle {
    int Fd;
};

namespace {

std::string NativePath(const String& path) {
    std::string p = StringToUtf8(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

int IoCode(int e) {
    switch (e) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return 5;
    case ENOSPC:
    case EDQUOT: return 101;
    default: return e;
    }
}

}  // namespace

bool FileExists(const String& FileName) {
    struct stat st {};
    return stat(NativePath(FileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& Dir) {
    struct stat st {};
    return stat(NativePath(Dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const String& Dir) { return mkdir(NativePath(Dir).c_str(), 0777) == 0; }

bool ForceDirectories(const String& Dir) {
    if (Dir.empty()) throw EInOutError(u"Unable to create directory");
    std::string p = NativePath(Dir);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    struct stat st {};
    if (stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        const std::string part = p.substr(0, i);
        if (stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const String& FileName) { return unlink(NativePath(FileName).c_str()) == 0; }

bool RenameFile(const String& OldName, const String& NewName) {
    const std::string to = NativePath(NewName);
    struct stat st {};
    if (lstat(to.c_str(), &st) == 0) return false;  // as on Windows: an existing target is not replaced
    return rename(NativePath(OldName).c_str(), to.c_str()) == 0;
}

bool RenameFileOver(const String& OldName, const String& NewName) {
    return rename(NativePath(OldName).c_str(), NativePath(NewName).c_str()) == 0;
}

namespace FileSystemImpl {

TFileWriter::THandle* Open(const String& FileName, bool Write, bool Truncate, bool Exclusive, int& Error) {
    const std::string p = NativePath(FileName);
    int flags = O_CLOEXEC;
    if (Write) flags |= O_WRONLY | O_CREAT | (Exclusive ? O_EXCL : Truncate ? O_TRUNC : O_APPEND);
    else flags |= O_RDONLY;
    // O_EXCL fails on any entry of the name, a link (even a dangling one) included.
    const int fd = ::open(p.c_str(), flags, Exclusive ? 0600 : 0666);
    if (fd < 0) {
        Error = IoCode(errno);
        return nullptr;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        Error = 5;
        return nullptr;
    }
    // A shared lock while the file is open, so that OsFiles::CanOpen's exclusive test sees the file in
    // use as it does on Windows. A holder of an exclusive lock does not keep the file from opening.
    flock(fd, LOCK_SH | LOCK_NB);
    return new TFileWriter::THandle{fd};
}

bool Write(TFileWriter::THandle* H, const char* Data, size_t Size, int& Error) {
    while (Size > 0) {
        const ssize_t n = ::write(H->Fd, Data, Size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Error = IoCode(errno);
            return false;
        }
        Data += n;
        Size -= static_cast<size_t>(n);
    }
    return true;
}

long long Read(TFileWriter::THandle* H, char* Data, size_t Size, int& Error) {
    for (;;) {
        const ssize_t n = ::read(H->Fd, Data, Size);
        if (n >= 0) return n;
        if (errno != EINTR) {
            Error = IoCode(errno);
            return -1;
        }
    }
}

bool Close(TFileWriter::THandle* H, int& Error) {
    const int r = ::close(H->Fd);
    const int e = errno;
    delete H;
    if (r != 0) {
        Error = IoCode(e);
        return false;
    }
    return true;
}

}  // namespace FileSystemImpl
