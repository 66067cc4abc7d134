// The day files of the module's daily log and the lines added to them.
#include "DailyLogWatch.h"

#include "HostFiles.h"
#include "HostSystem.h"

#include "foundation/FileLog.h"
#include "platform/os/Clock.h"
#include "platform/os/FileOps.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"
#include "platform/text/AnsiCodePage.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>
#include <system_error>

namespace KvoHost {

namespace {

std::string ReadAll(const String& Name) {
    std::ifstream in(NativePath(Name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// ".<program>.Txt": how the module's day files of this program end.
String DayFileSuffix() {
    String suffix = u".";
    suffix += ExtractExeBaseName(HostProgramPath());
    suffix += u".Txt";
    return suffix;
}

size_t HashOf(std::string_view Bytes) { return std::hash<std::string_view>()(Bytes); }

// The lines of a piece of a day file, without their line ends, in UTF-8 (the module writes the file in
// the ANSI code page).
void AddLines(std::string_view Bytes, std::vector<std::string>& Lines) {
    size_t start = 0;
    while (start < Bytes.size()) {
        size_t end = Bytes.find('\n', start);
        if (end == std::string_view::npos) end = Bytes.size();
        std::string line(Bytes.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Lines.push_back(StringToUtf8(AnsiToString(line)));
        start = end + 1;
    }
}

}  // namespace

TDailyLogWatch::TDailyLogWatch() : FFolder(GetCurrentDir() + PathDelim + u"Logs"), FSuffix(DayFileSuffix()) {
    for (const auto& file : List()) {
        const std::string bytes = ReadAll(file.first);
        FFiles[file.first] = {bytes.size(), HashOf(bytes), false};
    }
}

std::map<String, uintmax_t> TDailyLogWatch::List() const {
    std::map<String, uintmax_t> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(NativePath(FFolder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::u8string utf8 = it->path().filename().u8string();
        const String name = Utf8ToString(std::string(utf8.begin(), utf8.end()));
        // The module's names; on Windows a file of that name in other letter case is the same file.
        if (name.size() <= FSuffix.size() || !SameText(StringView(name).substr(name.size() - FSuffix.size()), FSuffix))
            continue;
        std::error_code sizeError;
        const uintmax_t size = it->file_size(sizeError);
        if (!sizeError) files[FFolder + PathDelim + name] = size;
    }
    return files;
}

std::vector<std::string> TDailyLogWatch::NewLines(TCompare How) {
    std::vector<std::string> lines;
    for (const auto& [name, size] : List()) {
        TSeen& seen = FFiles.try_emplace(name, TSeen{0, HashOf({}), false}).first->second;
        if (size == seen.Size && How == TCompare::BySize) continue;
        const std::string bytes = ReadAll(name);
        const std::string_view all(bytes);
        // Appended to: the lines after what was there; written over: all of it.
        const bool appended = bytes.size() >= seen.Size && HashOf(all.substr(0, seen.Size)) == seen.Hash;
        const size_t from = appended ? seen.Size : 0;
        if (from < bytes.size()) {
            AddLines(all.substr(from), lines);
            seen.Written = true;
        }
        seen.Size = bytes.size();
        seen.Hash = HashOf(all);
    }
    return lines;
}

std::vector<String> TDailyLogWatch::WrittenFiles() const {
    std::vector<String> names;
    for (const auto& [name, seen] : FFiles)
        if (seen.Written) names.push_back(name);
    return names;
}

}  // namespace KvoHost

namespace KvoHost {

std::string TDailyLogWatch::WriteProblem() const {
    const std::string folder = FolderWriteProblem(FFolder);
    if (!folder.empty()) return folder;
    const String today = FFolder + PathDelim + FormatDateTime(u"yyyymmdd", Now()) + FSuffix;
    if (FileExists(today) && !OsFiles::CanOpen(today, true, false)) return DisplayPath(today) + " cannot be written";
    if (DirectoryExists(today)) return DisplayPath(today) + " is a folder";
    return std::string();
}

}  // namespace KvoHost
