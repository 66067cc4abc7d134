// The module's daily log as the host sees it: the day files of this program in Logs/ under the current
// folder, where and under the names the module writes them, and the lines added to them while the
// watch runs. A file is compared by its size and its contents, never by its time stamp, whose
// resolution can hide a line written within the same tick.
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KvoHost {

class TDailyLogWatch {
public:
    // How NewLines finds a changed file: by its size alone (enough between two calls of the module,
    // which only appends), or by its contents too.
    enum class TCompare { BySize, ByContents };

    // Notes every day file as it is now.
    TDailyLogWatch();

    // The lines added since the watch began or the last call, as UTF-8, file by file. A file that was
    // written over (shorter, or its earlier bytes changed) counts whole.
    std::vector<std::string> NewLines(TCompare How = TCompare::BySize);
    // The files that gained lines since the watch began.
    std::vector<String> WrittenFiles() const;
    // The folder of the day files.
    const String& Folder() const { return FFolder; }
    // Why the module could not add a line to its daily log now, empty when it could: no file can be
    // made in the folder (or where it would be made), or today's day file cannot be opened to write.
    std::string WriteProblem() const;

private:
    struct TSeen {
        uintmax_t Size = 0;
        size_t Hash = 0;  // of the first Size bytes
        bool Written = false;
    };
    // The day files there are now, by full name, with their sizes.
    std::map<String, uintmax_t> List() const;

    String FFolder, FSuffix;
    std::map<String, TSeen> FFiles;
};

}  // namespace KvoHost
