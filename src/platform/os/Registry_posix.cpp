// The registry on Linux: the in-memory store kept in one file, $VELMORA_REGISTRY or
// ~/.config/velmora/registry, read on first use and written after every change.
#include "platform/os/Registry.h"

#include "platform/rtl/UnitState.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string StoreFile() {
    if (const char* F = std::getenv("VELMORA_REGISTRY"); F && *F) return F;
    const char* Home = std::getenv("HOME");
    return std::string(Home && *Home ? Home : "/tmp") + "/.config/velmora/registry";
}

void MakeParents(const std::string& File) {
    for (size_t I = 1; I < File.size(); ++I)
        if (File[I] == '/') mkdir(File.substr(0, I).c_str(), 0700);
}

class TFileRegistry : public TMemoryRegistry {
public:
    TFileRegistry() : FFile(StoreFile()) {
        std::ifstream In(FFile, std::ios::binary);
        if (!In) return;
        std::ostringstream Text;
        Text << In.rdbuf();
        FLoading = true;
        Load(Text.str(), u"The registry store " + Utf8ToString(FFile));
        FLoading = false;
    }

protected:
    void Changed() override {
        if (FLoading) return;
        MakeParents(FFile);
        const std::string Temp = FFile + ".new";
        {
            std::ofstream Out(Temp, std::ios::binary | std::ios::trunc);
            if (!Out) return;
            Out << Save();
            if (!Out) return;
        }
        std::rename(Temp.c_str(), FFile.c_str());
    }

private:
    std::string FFile;
    bool FLoading = false;
};

// Made on first use, from whichever thread comes first; lives with the process (or the module).
TLazyUnitState<TFileRegistry> GSystem;

std::unique_ptr<TFileRegistry> MakeSystem() { return std::make_unique<TFileRegistry>(); }

// Frees the store when the module that made it is unloaded; a later use makes a new one.
struct TSystemRegistryRelease {
    ~TSystemRegistryRelease() { GSystem.Reset(); }
} GSystemRelease;

}  // namespace

TRegistryStore& SystemRegistry() { return GSystem.Get(&MakeSystem); }
