// Keeping an earlier run's export files aside and putting them back.
#include "EarlierFiles.h"

#include "HostFiles.h"

#include "platform/os/FileSystem.h"

namespace KvoHost {

// KeepAside, Discard and PutBack derive the kept name here, so it needs no storing: FKept holds
// the original names alone.
String TEarlierFiles::KeptName(const String& Name) { return Name + u".kvo-host-kept"; }

std::string TEarlierFiles::KeepAside(const std::vector<String>& Names) {
    // Looks at each name before the first rename, so a refusal leaves the folder as it was.
    for (const String& name : Names)
        if (FileExists(KeptName(name)) || DirectoryExists(KeptName(name)))
            return DisplayPath(KeptName(name)) + " is there already: a run that did not end kept the earlier " +
                   DisplayPath(name) + " aside under that name; put it back in place of " + DisplayPath(name) +
                   " or remove it, then run again";
    for (const String& name : Names) {
        if (!FileExists(name)) continue;
        if (!RenameFile(name, KeptName(name))) {
            // Undoes the renames made before this one: if the third of three names fails, the
            // first two get their own names back.
            std::vector<String> stuck;
            PutBack(stuck);
            return "cannot keep the earlier " + DisplayPath(name) + " aside as " + DisplayPath(KeptName(name));
        }
        // Noted after the rename has worked, so PutBack and Discard touch no file that was not
        // moved.
        FKept.push_back(name);
    }
    return std::string();
}

void TEarlierFiles::Discard() {
    for (const String& name : FKept) DeleteFile(KeptName(name));
    FKept.clear();
}

std::vector<String> TEarlierFiles::PutBack(std::vector<String>& Stuck) {
    std::vector<String> back;
    for (const String& name : FKept) {
        if (RenameFileOver(KeptName(name), name)) back.push_back(name);
        else Stuck.push_back(KeptName(name));
    }
    // Stuck files are forgotten here too, so a second call does nothing and Stuck is their one
    // record.
    FKept.clear();
    return back;
}

}  // namespace KvoHost
