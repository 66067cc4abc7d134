// The registry on Windows: the system's registry through the wide-character API.
#include "platform/os/Registry.h"

#include "platform/rtl/UnitState.h"

#include <windows.h>

namespace {

// Implements the TRegistryStore calls directly on system calls and hands the single store out
// through SystemRegistry. Apart from CreateKey, each operation opens its key through a short-lived
// THKey, works on that handle and lets the destructor close it, so the store itself keeps no
// handle and no cached value. Text passes between String and wide strings unit by unit, which
// relies on wchar_t having 16 bits on this platform.
std::wstring Wide(const String& s) { return std::wstring(s.begin(), s.end()); }
String FromWide(const wchar_t* s, size_t n) { return String(reinterpret_cast<const char16_t*>(s), n); }

HKEY RootKey(TRegRoot Root) { return Root == TRegRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

// Owns one open key for the length of a scope. A failed open leaves nullptr, so callers test Get()
// before using it; copying is deleted because two owners would close the same handle twice.
class THKey {
public:
    THKey(TRegRoot Root, const String& Key, REGSAM Access) {
        if (RegOpenKeyExW(RootKey(Root), Wide(Key).c_str(), 0, Access, &FKey) != ERROR_SUCCESS) FKey = nullptr;
    }
    ~THKey() {
        if (FKey) RegCloseKey(FKey);
    }
    THKey(const THKey&) = delete;
    THKey& operator=(const THKey&) = delete;
    HKEY Get() const { return FKey; }

private:
    HKEY FKey = nullptr;
};

class TWin32Registry : public TRegistryStore {
public:
    // The temporary THKey lives until the comparison is done and then closes. A key that exists
    // but may not be read also gives false.
    bool KeyExists(TRegRoot Root, const String& Key) override { return THKey(Root, Key, KEY_READ).Get() != nullptr; }

    bool CreateKey(TRegRoot Root, const String& Key) override {
        HKEY K = nullptr;
        // The call opens a key that is already there and creates absent parents, so true means the
        // key exists now, not that it is new.
        if (RegCreateKeyExW(RootKey(Root), Wide(Key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &K, nullptr) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(K);
        return true;
    }

    std::optional<TRegValue> ReadValue(TRegRoot Root, const String& Key, const String& Name) override {
        THKey K(Root, Key, KEY_READ);
        if (!K.Get()) return std::nullopt;
        const std::wstring WName = Wide(Name);
        DWORD Type = 0, Size = 0;
        // Asks for the type and byte count only. If the value grows before the second call, that
        // call fails and the result is nullopt.
        if (RegQueryValueExW(K.Get(), WName.c_str(), nullptr, &Type, nullptr, &Size) != ERROR_SUCCESS)
            return std::nullopt;
        std::string Data(Size, '\0');
        if (RegQueryValueExW(K.Get(), WName.c_str(), nullptr, &Type, reinterpret_cast<BYTE*>(Data.data()), &Size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        Data.resize(Size);
        TRegValue V;
        if (Type == REG_SZ || Type == REG_EXPAND_SZ) {
            // Size counts bytes and may include terminators: "ab" stored with one is 6 bytes, so N
            // starts at 3 and drops to 2. References in a REG_EXPAND_SZ text stay unexpanded.
            size_t N = Data.size() / 2;
            const wchar_t* W = reinterpret_cast<const wchar_t*>(Data.data());
            while (N > 0 && W[N - 1] == L'\0') --N;
            V.Text = FromWide(W, N);
        } else if (Type == REG_DWORD && Data.size() >= 4) {
            V.Kind = TRegValue::TKind::Integer;
            memcpy(&V.Integer, Data.data(), 4);
        } else {
            // Other types, and a REG_DWORD shorter than 4 bytes, come back as raw bytes.
            V.Kind = TRegValue::TKind::Binary;
            V.Bytes = Data;
        }
        return V;
    }

    bool WriteValue(TRegRoot Root, const String& Key, const String& Name, const TRegValue& Value) override {
        THKey K(Root, Key, KEY_WRITE);
        if (!K.Get()) return false;
        const std::wstring WName = Wide(Name);
        LONG R;
        if (Value.Kind == TRegValue::TKind::String) {
            const std::wstring W = Wide(Value.Text);
            // The size is in bytes and includes the terminator: "ab" is written as 6 bytes.
            R = RegSetValueExW(K.Get(), WName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(W.c_str()),
                               static_cast<DWORD>((W.size() + 1) * sizeof(wchar_t)));
        } else if (Value.Kind == TRegValue::TKind::Integer) {
            const DWORD D = Value.Integer;
            R = RegSetValueExW(K.Get(), WName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&D), sizeof D);
        } else {
            R = RegSetValueExW(K.Get(), WName.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(Value.Bytes.data()),
                               static_cast<DWORD>(Value.Bytes.size()));
        }
        return R == ERROR_SUCCESS;
    }

    bool DeleteValue(TRegRoot Root, const String& Key, const String& Name) override {
        THKey K(Root, Key, KEY_WRITE);
        return K.Get() && RegDeleteValueW(K.Get(), Wide(Name).c_str()) == ERROR_SUCCESS;
    }

    std::vector<String> SubKeyNames(TRegRoot Root, const String& Key) override {
        std::vector<String> Names;
        THKey K(Root, Key, KEY_READ);
        if (!K.Get()) return Names;
        wchar_t Buf[256];
        for (DWORD I = 0;; ++I) {
            // N is the buffer size going in and the name length coming out, so it must be set
            // again for each key.
            DWORD N = 256;
            if (RegEnumKeyExW(K.Get(), I, Buf, &N, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            Names.push_back(FromWide(Buf, N));
        }
        return Names;
    }
};

// Made on first use, from whichever thread comes first; lives with the process.
TLazyUnitState<TWin32Registry> GSystem;

std::unique_ptr<TWin32Registry> MakeSystem() { return std::make_unique<TWin32Registry>(); }

}  // namespace

TRegistryStore& SystemRegistry() { return GSystem.Get(&MakeSystem); }
