// The export files of an earlier run of the same date, kept aside while a run writes files of the same
// names: each is renamed to "<name>.kvo-host-kept" in its own folder before the module is loaded, then
// removed once the run has ended whole, or put back in place of what the run wrote when it has not.
// A rename in one folder is one step of the file system, so at any moment each earlier file is whole
// under one of its two names; a kept file that a run left behind (the process was killed) stops the
// next run until the operator puts it back or removes it.
#pragma once

#include "platform/rtl/String.h"

#include <string>
#include <vector>

namespace KvoHost {

class TEarlierFiles {
public:
    // The name an earlier file is kept under while a run goes on.
    static String KeptName(const String& Name);
    // Keeps aside each of Names that exists as a file. Refuses, touching nothing, when a kept file is
    // there already; the reason is returned, empty when the files are aside.
    std::string KeepAside(const std::vector<String>& Names);
    // The run ended whole: the earlier files are removed.
    void Discard();
    // The run did not end whole: the earlier files take their names again, in place of what the run
    // wrote under them. The names put back; a file that could not be put back stays under its kept name
    // and is named in Stuck.
    std::vector<String> PutBack(std::vector<String>& Stuck);
    const std::vector<String>& Kept() const { return FKept; }

private:
    std::vector<String> FKept;  // the names the earlier files had
};

}  // namespace KvoHost
