// The registry: keys under a root, each with named values (texts, 32-bit integers, binary data). On
// Windows it is the system's registry; elsewhere a store with the same model kept in a file. Tests put
// an in-memory store in place.
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

enum class TRegRoot { CurrentUser, LocalMachine };

struct TRegValue {
    enum class TKind { String, Integer, Binary } Kind = TKind::String;
    String Text;
    uint32_t Integer = 0;
    std::string Bytes;
};

class TRegistryStore {
public:
    virtual ~TRegistryStore() = default;
    // Key paths use "\" between names and compare without regard to case.
    virtual bool KeyExists(TRegRoot Root, const String& Key) = 0;
    // Creates the key with its parents; false when it cannot.
    virtual bool CreateKey(TRegRoot Root, const String& Key) = 0;
    virtual std::optional<TRegValue> ReadValue(TRegRoot Root, const String& Key, const String& Name) = 0;
    // False when the key does not exist or cannot be written.
    virtual bool WriteValue(TRegRoot Root, const String& Key, const String& Name, const TRegValue& Value) = 0;
    virtual bool DeleteValue(TRegRoot Root, const String& Key, const String& Name) = 0;
    virtual std::vector<String> SubKeyNames(TRegRoot Root, const String& Key) = 0;

    // Shorthands over the values.
    std::optional<String> ReadString(TRegRoot Root, const String& Key, const String& Name);
    bool WriteString(TRegRoot Root, const String& Key, const String& Name, const String& Value);
};

// A store held in memory; keys and value names compare without regard to case.
class TMemoryRegistry : public TRegistryStore {
public:
    bool KeyExists(TRegRoot Root, const String& Key) override;
    bool CreateKey(TRegRoot Root, const String& Key) override;
    std::optional<TRegValue> ReadValue(TRegRoot Root, const String& Key, const String& Name) override;
    bool WriteValue(TRegRoot Root, const String& Key, const String& Name, const TRegValue& Value) override;
    bool DeleteValue(TRegRoot Root, const String& Key, const String& Name) override;
    std::vector<String> SubKeyNames(TRegRoot Root, const String& Key) override;

    // The whole content as text lines and back (the file form of the Linux store). Load replaces the
    // content; a text it cannot read whole raises EReadError naming Source and the line, and leaves the
    // content as it was.
    std::string Save() const;
    void Load(const std::string& Text, const String& Source = u"The registry store");

protected:
    // Called after every change.
    virtual void Changed() {}

private:
    struct TKey {
        String Name;                                            // as first written
        std::map<String, std::pair<String, TRegValue>> Values;  // upper-cased name -> (name, value)
    };
    static String Normal(const String& Key);
    std::map<std::pair<int, String>, TKey> FKeys;  // (root, upper-cased normal path)
};

// The store in use: the system's unless a test has put its own.
TRegistryStore& Registry();
// Puts a store in place (not owned) and returns the one it replaces; nullptr puts the system's back.
TRegistryStore* SetRegistry(TRegistryStore* Store);
// The system's store.
TRegistryStore& SystemRegistry();
