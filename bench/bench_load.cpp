// Loading the module in a fresh process against loading only the libraries it depends on, also in a
// fresh process. A small child program (load/LoadChild.c) does the loading; the time taken is the
// child's CPU time (user and system) as the kernel counts it, so that a busy machine does not blur it.
// The module's start-up runs at load, so it is part of what is measured. The two are interleaved as
// every comparison of BenchSupport.h is.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <map>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string>* Dependencies = nullptr;

// Runs the child with Args; its CPU time in seconds, or a negative value when it failed.
double RunChild(const std::vector<std::string>& Args) {
    std::vector<char*> argv;
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The objects that loading the module adds to a bare process, the module itself left out.
std::vector<std::string> ListDependencies() {
    std::vector<std::string> deps;
    const std::string command = std::string(VELMORA_LOAD_CHILD) + " list " + VELMORA_MODULE;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return deps;
    std::set<std::string> before;
    bool after = false;
    std::array<char, 4096> line{};
    while (fgets(line.data(), line.size(), p)) {
        std::string s(line.data());
        if (!s.empty() && s.back() == '\n') s.pop_back();
        if (s == "--before") continue;
        if (s == "--after") {
            after = true;
            continue;
        }
        if (!after) before.insert(s);
        else if (!before.count(s) && s.find("libKVOCompact") == std::string::npos) deps.push_back(s);
    }
    pclose(p);
    return deps;
}

// A side that starts the child Count times with Args; the children's CPU time.
bench::TSide Loads(std::vector<std::string> Args) {
    return [Args](int64_t Count) {
        double total = 0;
        for (int64_t i = 0; i < Count; ++i) {
            const double t = RunChild(Args);
            if (t < 0) return -1.0;
            total += t;
        }
        return total;
    };
}

void BM_LoadModuleVsDependencies(benchmark::State& state) {
    std::vector<std::string> deps{VELMORA_LOAD_CHILD, "load"};
    deps.insert(deps.end(), Dependencies->begin(), Dependencies->end());
    bench::Compare(state, Loads({VELMORA_LOAD_CHILD, "load", VELMORA_MODULE}), Loads(deps));
}
BENCHMARK(BM_LoadModuleVsDependencies)->Apply(bench::AsComparison);

}  // namespace

int main(int argc, char** argv) {
    Dependencies = new std::vector<std::string>(ListDependencies());
    if (Dependencies->empty()) {
        std::fprintf(stderr, "cannot list the module's dependencies\n");
        return 1;
    }
    bench::RunAll(&argc, argv);
    delete Dependencies;
    return 0;
}
