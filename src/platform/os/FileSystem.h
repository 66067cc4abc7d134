// Files and folders. Paths are the library's texts; on POSIX they reach the system as UTF-8 and a "\"
// in them is a separator, so the library's "folder\name" paths work on both systems. Failures raise
// EInOutError with the run-time library's texts ("File not found", "File access denied", ...).
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

bool FileExists(const String& FileName);
bool DirectoryExists(const String& Dir);
// Creates Dir with every missing parent; false when that fails. An empty name raises EInOutError.
bool ForceDirectories(const String& Dir);
bool CreateDir(const String& Dir);
bool DeleteFile(const String& FileName);
// Refuses an existing NewName, as the system's own rename on Windows does.
bool RenameFile(const String& OldName, const String& NewName);
// Renames OldName to NewName, replacing a file of that name in one step: whoever opens NewName finds
// the old file or the new one, whole. False when the system refuses (the reason in LastError()).
bool RenameFileOver(const String& OldName, const String& NewName);
// The text of an I/O error code as the run-time library words it (2 "File not found", 5 "File access
// denied", ...; other codes "I/O error n").
String InOutErrorText(int Code);

// A file written through a buffer of its own: bytes reach the file when the buffer fills, on Flush and
// on Close. A write that the system refuses (a full disk) leaves the writer failed: bytes it had taken
// are lost, so every later Write, Flush and the Close raise the same error (Close still closes the
// file). Not copyable; the destructor closes without raising.
class TFileWriter {
public:
    // CreateNew makes a new file (POSIX: readable by the current user only; Windows: with the folder's
    // rights) and fails (File access denied) when any entry of that name stands there, a link
    // included: a file with a fixed name in a folder that other users write to is never written
    // through a link one of them planted.
    enum class TMode { Create, Append, CreateNew };
    static constexpr size_t DefaultBufferSize = 4096;

    TFileWriter() = default;
    ~TFileWriter();
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // Create replaces a file of that name; Append creates a missing file. Raises EInOutError.
    void Open(const String& FileName, TMode Mode, size_t BufferSize = DefaultBufferSize);
    bool IsOpen() const { return FHandle != nullptr; }
    void Write(std::string_view Bytes);
    // Room for Size bytes behind what is buffered, for a caller that puts its bytes together in place:
    // what is buffered is written out first when they would not fit. The bytes count from Commit, which
    // takes those up to End; a later Reserve or Write forgets any not committed. Raises as Write.
    char* Reserve(size_t Size) {
        if (FHandle && !FError && FSize + Size <= FCapacity) [[likely]]
            return FData.get() + FSize;
        return ReserveAfterFlush(Size);
    }
    void Commit(const char* End) {
        FSize = static_cast<size_t>(End - FData.get());
        if (FSize >= FCapacity) [[unlikely]]
            Flush();
    }
    void Flush();
    // Writes out what is buffered and closes; raises when the system refuses, the file is closed anyway.
    void Close();
    const String& FileName() const { return FName; }

    struct THandle;  // the system's file, per platform

private:
    void WriteThrough(const char* Data, size_t Size);
    char* ReserveAfterFlush(size_t Size);

    THandle* FHandle = nullptr;
    int FError = 0;  // the I/O error of the refused write; 0 while every write went through
    String FName;
    std::unique_ptr<char[]> FData;  // FRoom bytes: the buffered ones, then room
    size_t FSize = 0;
    size_t FRoom = 0;
    size_t FCapacity = DefaultBufferSize;  // the bytes that go out as one write
};

// Reads a file's bytes through a buffer, whole or line by line (lines end with LF or CR LF).
class TFileReader {
public:
    TFileReader() = default;
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    void Open(const String& FileName);  // raises EInOutError
    bool IsOpen() const { return FHandle != nullptr; }
    // Reads up to Size bytes; 0 at the end.
    size_t Read(char* Data, size_t Size);
    // The next line without its end; false at the end of the file.
    bool ReadLine(std::string& Line);
    void Close();

private:
    bool Fill();

    TFileWriter::THandle* FHandle = nullptr;
    std::string FBuffer;
    size_t FPos = 0;
    bool FEof = false;
};

// The whole content of a file (raises EInOutError).
std::string ReadFileBytes(const String& FileName);

// Low-level calls of the per-platform part.
namespace FileSystemImpl {
// Write: Truncate empties an existing file, else writes append; Exclusive creates the file new (see
// TFileWriter::TMode::CreateNew).
TFileWriter::THandle* Open(const String& FileName, bool Write, bool Truncate, bool Exclusive, int& Error);
bool Write(TFileWriter::THandle* H, const char* Data, size_t Size, int& Error);
// Bytes read, or -1 with Error set.
long long Read(TFileWriter::THandle* H, char* Data, size_t Size, int& Error);
bool Close(TFileWriter::THandle* H, int& Error);
}  // namespace FileSystemImpl
