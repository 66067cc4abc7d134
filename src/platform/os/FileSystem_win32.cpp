// Files and folders on Windows through the wide-character API.
#include "platform/os/FileSystem.h"

#include "platform/rtl/Exceptions.h"

#include <windows.h>
// Our names, not the API's macros.
#undef DeleteFile
#undef CreateDirectory

struct TFileWriter::THandle {
    HANDLE H;
};

namespace {

std::wstring Wide(const String& s) { return std::wstring(s.begin(), s.end()); }

DWORD Attributes(const String& path) { return GetFileAttributesW(Wide(path).c_str()); }

int IoCode(DWORD e) {
    switch (e) {
    // A name in a folder that is not there is "File not found" too, as the Linux build reads it (the
    // system cannot tell the two apart there): one text for one failure on both.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return 2;
    case ERROR_INVALID_NAME: return 3;
    case ERROR_TOO_MANY_OPEN_FILES: return 4;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return 5;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return 101;
    default: return static_cast<int>(e);
    }
}

String StripTrailingSlash(String d) {
    while (d.size() > 3 && (d.back() == u'\\' || d.back() == u'/')) d.pop_back();
    return d;
}

}  // namespace

bool FileExists(const String& FileName) {
    const DWORD a = Attributes(FileName);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const String& Dir) {
    const DWORD a = Attributes(Dir);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const String& Dir) { return CreateDirectoryW(Wide(Dir).c_str(), nullptr) != 0; }

bool ForceDirectories(const String& Dir) {
    if (Dir.empty()) throw EInOutError(u"Unable to create directory");
    const String d = StripTrailingSlash(Dir);
    if (DirectoryExists(d)) return true;
    const size_t sep = d.find_last_of(u"\\/");
    if (sep != String::npos && sep > 0) {
        const String parent = d.substr(0, sep);
        // A drive ("C:") or a share root needs no creating.
        if (!(parent.size() == 2 && parent[1] == u':') && !parent.empty() && !ForceDirectories(parent)) return false;
    }
    return CreateDir(d) || DirectoryExists(d);
}

bool DeleteFile(const String& FileName) { return DeleteFileW(Wide(FileName).c_str()) != 0; }

bool RenameFile(const String& OldName, const String& NewName) {
    return MoveFileW(Wide(OldName).c_str(), Wide(NewName).c_str()) != 0;
}

bool RenameFileOver(const String& OldName, const String& NewName) {
    return MoveFileExW(Wide(OldName).c_str(), Wide(NewName).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

namespace FileSystemImpl {

// Files are shared as on Linux: other readers and writers, and renaming or deleting the name, are not
// refused while the file is open (two programs appending to the daily log both get their lines in), and
// OsFiles::CanOpen's exclusive test sees every open file. An appending writer has append access only,
// so that each write lands at the end of what the other writers wrote.
TFileWriter::THandle* Open(const String& FileName, bool Write, bool Truncate, bool Exclusive, int& Error) {
    const bool append = Write && !Truncate && !Exclusive;
    const DWORD access = !Write ? GENERIC_READ : append ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // CREATE_NEW fails on any entry of the name, a symbolic link or junction included.
    const DWORD disp = Write ? (Exclusive ? CREATE_NEW : Truncate ? CREATE_ALWAYS : OPEN_ALWAYS) : OPEN_EXISTING;
    HANDLE h = CreateFileW(Wide(FileName).c_str(), access, share, nullptr, disp, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Error = IoCode(GetLastError());
        return nullptr;
    }
    return new TFileWriter::THandle{h};
}

bool Write(TFileWriter::THandle* H, const char* Data, size_t Size, int& Error) {
    while (Size > 0) {
        DWORD written = 0;
        const DWORD chunk = Size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(Size);
        if (!WriteFile(H->H, Data, chunk, &written, nullptr)) {
            Error = IoCode(GetLastError());
            return false;
        }
        Data += written;
        Size -= written;
    }
    return true;
}

long long Read(TFileWriter::THandle* H, char* Data, size_t Size, int& Error) {
    DWORD got = 0;
    const DWORD chunk = Size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(Size);
    if (!ReadFile(H->H, Data, chunk, &got, nullptr)) {
        Error = IoCode(GetLastError());
        return -1;
    }
    return got;
}

bool Close(TFileWriter::THandle* H, int& Error) {
    const BOOL ok = CloseHandle(H->H);
    const DWORD e = GetLastError();
    delete H;
    if (!ok) {
        Error = IoCode(e);
        return false;
    }
    return true;
}

}  // namespace FileSystemImpl
