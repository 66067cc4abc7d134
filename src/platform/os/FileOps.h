// File operations beyond opening, creating and deleting: listing by mask, sizes and dates, copies and
// moves, share tests, unique temporary files, drives and the shell's delete and rename.
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>
#include <vector>

namespace OsFiles {

struct TFileEntry {
    String Name;  // without folder
    bool IsDirectory = false;
};

// Entries matching Mask (a folder, a separator and a name pattern with "*" and "?"), "." and ".."
// excluded, in the system's listing order.
std::vector<TFileEntry> FindEntries(const String& Mask);

// -1 when there is no such entry.
int64_t FileSize(const String& FileName);
// The last-write time as a packed date-and-time (bits: year-1980 7, month 4, day 5, hour 5, minute 6,
// seconds/2 5); -1 when it does not exist or cannot be opened.
int32_t FileAge(const String& FileName);
// Whether the file opens for reading (Write: and writing), Exclusive: without sharing, that is while no
// file of the library (TFileWriter, TFileReader) nor another exclusive test holds it open.
bool CanOpen(const String& FileName, bool Write, bool Exclusive);
bool CopyOneFile(const String& Source, const String& Target, bool FailIfExists);
// Moves without overwriting.
bool MoveOneFile(const String& Source, const String& Target);
bool ClearAttributes(const String& FileName);
// Creates an empty file with a unique name of the prefix in Folder and returns its name; empty with
// Error set on failure.
String CreateUniqueFile(const String& Folder, const String& Prefix, uint32_t& Error);
// The full path of a name relative to the current folder.
String ExpandFileName(const String& FileName);

// Root paths ("c:\") of the fixed disks, a to z (Windows); none on Linux.
std::vector<String> FixedDrives();

// The shell's operations. Delete: a file or a folder with its content, to the recycle bin when AllowUndo
// (Windows only; false on Linux). Rename: a file or folder. Success is true.
bool ShellDelete(const String& Path, bool AllowUndo);
bool ShellRename(const String& From, const String& To);

}  // namespace OsFiles
