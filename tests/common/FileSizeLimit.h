// A full disk for one scope: files of this process cannot grow beyond Bytes (writes past it are
// refused), and the signal the system sends on such a write is ignored. Lift() frees the room again
// before the scope ends, as a disk does when space is cleared.
#pragma once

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
