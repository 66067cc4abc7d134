// A full disk for one scope: files of this process cannot grow beyond Bytes (writes past it are
// refused), and the signal the system sends on such a write is ignored. Lift() frees the room again
// before the scope ends, as a disk does when space is cleared. Windows has no such limit: there the
// scope does nothing and the tests that need it skip (SKIP_WITHOUT_FILE_SIZE_LIMIT).
#pragma once

#include "common/TargetSkips.h"

#define SKIP_WITHOUT_FILE_SIZE_LIMIT() SKIP_ON_WINDOWS("no per-process file-size limit stands in for a full disk")

#ifdef _WIN32
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(unsigned long long) {}
    void Lift() {}
};
#else
#include <csignal>
#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t Bytes) {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        FSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FSaved;
        limit.rlim_cur = Bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        Lift();
        std::signal(SIGXFSZ, FSavedHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    void Lift() { setrlimit(RLIMIT_FSIZE, &FSaved); }

private:
    rlimit FSaved{};
    void (*FSavedHandler)(int) = nullptr;
};
#endif
