// File operations on Windows through the wide-character API and the shell's file operation.
#include "platform/os/FileOps.h"

#include "platform/crypto/PasswordHash.h"
#include "platform/text/AnsiText.h"

#include <windows.h>
#include <shellapi.h>

namespace OsFiles {

namespace {
// Carries out the file operations with wide-character Windows calls, and delete and rename through
// the shell. Wide and FromWide convert between String and the system's text, both in 16-bit units.
// Listing passes each name the system finds through Matches, and the shell operations get their
// paths through List, which relies on ExpandFileName. System failures come back as values;
// CreateUniqueFile also hands out an error code.
std::wstring Wide(const String& s) { return std::wstring(s.begin(), s.end()); }
String FromWide(const wchar_t* s) { return String(reinterpret_cast<const char16_t*>(s)); }

// "*" any run of characters, "?" any one; without regard to letter case, as Windows matches names.
bool Matches(StringView Name, StringView Pattern) {
    // Keeps one point of return: starP is the last "*" met, starN the place in Name where the text
    // after it is tried. On a mismatch the star takes one more character. For "ABAC" and "*AC",
    // the tries at 0 and 1 fail and the one at 2 succeeds. Characters are compared exactly, so the
    // caller must upper-case both texts.
    size_t n = 0, p = 0, starP = String::npos, starN = 0;
    while (n < Name.size()) {
        if (p < Pattern.size() && Pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < Pattern.size() && (Pattern[p] == u'?' || Pattern[p] == Name[n])) {
            ++p;
            ++n;
        } else if (starP != String::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < Pattern.size() && Pattern[p] == u'*') ++p;
    // Stars left over may stand for nothing, so "AB" matches "AB*" but not "AB?".
    return p == Pattern.size();
}
}  // namespace

// The system also matches a pattern against the short 8.3 names ("*.txt" would list "b.txtx" through
// "B~1.TXT"): each entry's long name is matched again, so both systems list the same names.
std::vector<TFileEntry> FindEntries(const String& Mask) {
    std::vector<TFileEntry> Out;
    // The colon counts as a separator, so "c:*.txt" gives the pattern "*.txt".
    const size_t Sep = Mask.find_last_of(u"\\/:");
    String Pattern = AnsiUpperCase(Sep == String::npos ? Mask : Mask.substr(Sep + 1));
    if (Pattern == u"*.*") Pattern = u"*";  // every name, as the system's listing reads it
    WIN32_FIND_DATAW D;
    HANDLE H = FindFirstFileW(Wide(Mask).c_str(), &D);
    if (H == INVALID_HANDLE_VALUE) return Out;
    do {
        const String Name = FromWide(D.cFileName);
        if (Name == u"." || Name == u".." || !Matches(AnsiUpperCase(Name), Pattern)) continue;
        Out.push_back({Name, (D.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(H, &D));
    FindClose(H);
    return Out;
}

int64_t FileSize(const String& FileName) {
    WIN32_FILE_ATTRIBUTE_DATA D;
    if (!GetFileAttributesExW(Wide(FileName).c_str(), GetFileExInfoStandard, &D)) return -1;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4,294,967,301.
    return static_cast<int64_t>((static_cast<uint64_t>(D.nFileSizeHigh) << 32) | D.nFileSizeLow);
}

int32_t FileAge(const String& FileName) {
    // Backup semantics let the call open a folder too, and sharing everything lets it open files
    // that others hold for writing or deletion.
    HANDLE H = CreateFileW(Wide(FileName).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (H == INVALID_HANDLE_VALUE) return -1;
    FILETIME Write, Local;
    WORD Date = 0, Time = 0;
    // The packed form starts at 1980, so an earlier date fails the last conversion and gives -1.
    const bool Ok = GetFileTime(H, nullptr, nullptr, &Write) && FileTimeToLocalFileTime(&Write, &Local) &&
                    FileTimeToDosDateTime(&Local, &Date, &Time);
    CloseHandle(H);
    return Ok ? static_cast<int32_t>(static_cast<uint32_t>(Date) << 16 | Time) : -1;
}

bool CanOpen(const String& FileName, bool Write, bool Exclusive) {
    const DWORD Access = GENERIC_READ | (Write ? GENERIC_WRITE : 0);
    // A share mode of 0 makes the open fail while another handle with read, write or delete access
    // exists.
    const DWORD Share = Exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE H =
        CreateFileW(Wide(FileName).c_str(), Access, Share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (H == INVALID_HANDLE_VALUE) return false;
    CloseHandle(H);
    return true;
}

bool CopyOneFile(const String& Source, const String& Target, bool FailIfExists) {
    return CopyFileW(Wide(Source).c_str(), Wide(Target).c_str(), FailIfExists) != 0;
}

bool MoveOneFile(const String& Source, const String& Target) {
    // MoveFileW fails when the target exists, which keeps the rule of not overwriting.
    return MoveFileW(Wide(Source).c_str(), Wide(Target).c_str()) != 0;
}

bool ClearAttributes(const String& FileName) {
    // Sets the attributes as a whole, so hidden and system go along with read-only.
    return SetFileAttributesW(Wide(FileName).c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

// The whole prefix and six random letters or digits, as on Linux (the system's own unique name keeps
// only three characters of the prefix).
String CreateUniqueFile(const String& Folder, const String& Prefix, uint32_t& Error) {
    static const char16_t Letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    String Base = Folder;
    if (!Base.empty() && Base.back() != u'\\' && Base.back() != u'/') Base += u'\\';
    Base += Prefix;
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        String Name = Base;
        try {
            // Byte 200 gives 200 % 62 = 14, the letter "O". Without the cast a signed char could
            // be negative and index before the array.
            for (char B : PasswordHash::RandomBytes(6)) Name += Letters[static_cast<unsigned char>(B) % 62];
        } catch (const std::exception&) {
            Error = ERROR_GEN_FAILURE;
            return String();
        }
        // CREATE_NEW fails on an existing name, so the test and the creation are one step.
        HANDLE H =
            CreateFileW(Wide(Name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (H != INVALID_HANDLE_VALUE) {
            CloseHandle(H);
            return Name;
        }
        Error = GetLastError();
        // Only a name already taken is worth another try. After 100 of them the result is empty
        // and Error keeps the last code.
        if (Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS) return String();
    }
    return String();
}

String ExpandFileName(const String& FileName) {
    const std::wstring W = Wide(FileName);
    // With no buffer the call returns the size including the NUL, the second time the length
    // without it: 9, then 8 for "c:\a.txt". A second result of N or more means the path has grown
    // in between.
    const DWORD N = GetFullPathNameW(W.c_str(), 0, nullptr, nullptr);
    if (N == 0) return FileName;
    std::wstring Buf(N, L'\0');
    const DWORD M = GetFullPathNameW(W.c_str(), N, Buf.data(), nullptr);
    if (M == 0 || M >= N) return FileName;
    Buf.resize(M);
    return String(Buf.begin(), Buf.end());
}

std::vector<String> FixedDrives() {
    std::vector<String> Out;
    const DWORD Mask = GetLogicalDrives();
    for (int I = 0; I < 26; ++I) {
        // Bit 0 stands for drive a, so a mask of 12 means c and d.
        if (!(Mask & (1u << I))) continue;
        String Root;
        Root += static_cast<Char>(u'a' + I);
        Root += u":\\";
        if (GetDriveTypeW(Wide(Root).c_str()) == DRIVE_FIXED) Out.push_back(Root);
    }
    return Out;
}

namespace {
// The shell wants double-NUL-terminated lists of full paths.
std::wstring List(const String& Path) {
    std::wstring W = Wide(ExpandFileName(Path));
    // This is the first NUL; c_str() supplies the second one that ends the list.
    W.push_back(L'\0');
    return W;
}
}  // namespace

bool ShellDelete(const String& Path, bool AllowUndo) {
    // Op keeps only a pointer into this string, so it must live until the shell call returns.
    const std::wstring From = List(Path);
    SHFILEOPSTRUCTW Op{};
    Op.hwnd = GetActiveWindow();
    Op.wFunc = FO_DELETE;
    Op.pFrom = From.c_str();
    Op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | (AllowUndo ? FOF_ALLOWUNDO : 0);
    return SHFileOperationW(&Op) == 0;
}

bool ShellRename(const String& From, const String& To) {
    const std::wstring F = List(From), T = List(To);
    SHFILEOPSTRUCTW Op{};
    Op.hwnd = GetActiveWindow();
    Op.wFunc = FO_RENAME;
    Op.pFrom = F.c_str();
    Op.pTo = T.c_str();
    Op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    return SHFileOperationW(&Op) == 0;
}

}  // namespace OsFiles
