// The in-memory store, the value shorthands and the replaceable store in use.
#include "platform/os/Registry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiText.h"

#include <sstream>

// Keeps registry keys in one map, FKeys, by root number and upper-cased path, each key holding its
// values by upper-cased name beside the name as spelled. Callers' paths go through Normal and
// NameKey before a lookup, so slash style and letter case do not matter. CreateKey has to come
// before WriteValue, which refuses a missing key; calls that alter the map end in Changed. Save
// turns the map into tab-separated lines and Load replaces it from them. Text shorthands work over
// ReadValue and WriteValue, and Registry picks the store in use.
std::optional<String> TRegistryStore::ReadString(TRegRoot Root, const String& Key, const String& Name) {
    auto V = ReadValue(Root, Key, Name);
    if (!V || V->Kind != TRegValue::TKind::String) return std::nullopt;
    return V->Text;
}

bool TRegistryStore::WriteString(TRegRoot Root, const String& Key, const String& Name, const String& Value) {
    // Kind stays at its default, as it does in Load for a text.
    TRegValue V;
    V.Text = Value;
    return WriteValue(Root, Key, Name, V);
}

// Brings a path to the one form the map uses: "/Software/App/" becomes "Software\App".
String TMemoryRegistry::Normal(const String& Key) {
    String K = Key;
    for (Char& C : K)
        if (C == u'/') C = u'\\';
    while (!K.empty() && K.front() == u'\\') K.erase(0, 1);
    while (!K.empty() && K.back() == u'\\') K.pop_back();
    return K;
}

namespace {
// Names compare as the Windows registry compares them: without regard to the case of any letter ("Ä" and
// "ä" are one name), each letter upper-cased on its own.
String NameKey(const String& Name) { return AnsiUpperCase(Name); }

// Expects a path already through Normal. The map sorts by this pair, so a parent comes before its
// subkeys.
std::pair<int, String> Slot(TRegRoot Root, const String& NormalKey) {
    return {static_cast<int>(Root), NameKey(NormalKey)};
}
}  // namespace

bool TMemoryRegistry::KeyExists(TRegRoot Root, const String& Key) { return FKeys.count(Slot(Root, Normal(Key))) != 0; }

bool TMemoryRegistry::CreateKey(TRegRoot Root, const String& Key) {
    const String K = Normal(Key);
    // The root itself needs no creating, and no entry is made for it.
    if (K.empty()) return true;
    bool Added = false;
    // Every parent exists as a key of its own, as in the system's registry.
    for (size_t I = 0; I <= K.size(); ++I) {
        // Stops at each separator and at the end: "Software\App\Ui" is cut at 8, 12 and 15, giving
        // "Software", "Software\App" and the whole path.
        if (I < K.size() && K[I] != u'\\') continue;
        const String Part = K.substr(0, I);
        auto& Entry = FKeys[Slot(Root, Part)];
        // An empty name marks an entry that the lookup has just made, as no part is empty here. A
        // key already there keeps its first spelling.
        if (Entry.Name.empty()) {
            Entry.Name = Part;
            Added = true;
        }
    }
    // Creating a key that exists with all its parents is no change.
    if (Added) Changed();
    return true;
}

std::optional<TRegValue> TMemoryRegistry::ReadValue(TRegRoot Root, const String& Key, const String& Name) {
    auto K = FKeys.find(Slot(Root, Normal(Key)));
    if (K == FKeys.end()) return std::nullopt;
    auto V = K->second.Values.find(NameKey(Name));
    if (V == K->second.Values.end()) return std::nullopt;
    // The inner pair is the spelled name, then the value.
    return V->second.second;
}

bool TMemoryRegistry::WriteValue(TRegRoot Root, const String& Key, const String& Name, const TRegValue& Value) {
    auto K = FKeys.find(Slot(Root, Normal(Key)));
    if (K == FKeys.end()) return false;
    // A value of the same name in another case is replaced, and the new spelling is kept with it.
    K->second.Values[NameKey(Name)] = {Name, Value};
    Changed();
    return true;
}

bool TMemoryRegistry::DeleteValue(TRegRoot Root, const String& Key, const String& Name) {
    auto K = FKeys.find(Slot(Root, Normal(Key)));
    // A missing key and a missing value both give false, without a call of Changed.
    if (K == FKeys.end() || K->second.Values.erase(NameKey(Name)) == 0) return false;
    Changed();
    return true;
}

std::vector<String> TMemoryRegistry::SubKeyNames(TRegRoot Root, const String& Key) {
    const String Parent = NameKey(Normal(Key));
    std::vector<String> Names;
    for (const auto& [Slot, Entry] : FKeys) {
        if (Slot.first != static_cast<int>(Root)) continue;
        const String& P = Slot.second;
        if (Parent.empty()) {
            // Directly under the root are the paths without a separator.
            if (!P.empty() && P.find(u'\\') == String::npos) Names.push_back(Entry.Name);
        } else if (P.size() > Parent.size() + 1 && P.compare(0, Parent.size(), Parent) == 0 &&
                   P[Parent.size()] == u'\\' && P.find(u'\\', Parent.size() + 1) == String::npos) {
            // Only direct children get here: under "SOFTWARE", "SOFTWARE\APP" counts, while
            // "SOFTWARE\APP\UI" has a further separator and "SOFTWAREX\A" has none at position 8.
            // The length of the upper-cased parent cuts the spelled name, which needs NameKey to
            // keep the length of a text.
            Names.push_back(Entry.Name.substr(Parent.size() + 1));
        }
    }
    return Names;
}

namespace {
// Texts in the file form: UTF-8 with tab, line breaks and backslash escaped.
std::string Escape(const String& S) {
    std::string Out;
    // Going byte by byte is sound in UTF-8: the bytes of longer characters are all above 127 and
    // match none of the cases. No raw tab or line break is left to upset SplitTabs or the reading
    // by lines.
    for (char C : StringToUtf8(S)) {
        switch (C) {
        case '\\': Out += "\\\\"; break;
        case '\t': Out += "\\t"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        default: Out += C;
        }
    }
    return Out;
}

String Unescape(const std::string& S) {
    std::string Out;
    for (size_t I = 0; I < S.size(); ++I) {
        // A backslash at the very end has nothing to escape and is kept.
        if (S[I] != '\\' || I + 1 == S.size()) {
            Out += S[I];
            continue;
        }
        const char N = S[++I];
        // Any other character stands for itself, which also turns a doubled backslash into one.
        Out += N == 't' ? '\t' : N == 'n' ? '\n' : N == 'r' ? '\r' : N;
    }
    return Utf8ToString(Out);
}

std::string Hex(const std::string& Bytes) {
    static const char Digits[] = "0123456789abcdef";
    std::string Out;
    // Unsigned, since a negative char would index outside Digits. The byte 175 gives 10 and 15, so
    // "af".
    for (unsigned char B : Bytes) {
        Out += Digits[B >> 4];
        Out += Digits[B & 15];
    }
    return Out;
}

std::string Unhex(const std::string& S) {
    // Setting bit 0x20 makes a letter lower case, so "F" and "f" both give 15.
    auto Nibble = [](char C) { return C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10; };
    std::string Out;
    // Takes digits in pairs; an odd last one is left out.
    for (size_t I = 0; I + 1 < S.size(); I += 2) Out += static_cast<char>(Nibble(S[I]) * 16 + Nibble(S[I + 1]));
    return Out;
}

std::vector<std::string> SplitTabs(const std::string& Line) {
    std::vector<std::string> Parts;
    size_t Start = 0;
    for (;;) {
        const size_t Tab = Line.find('\t', Start);
        // Empty parts are kept, so a value line with empty data still has the four parts Load asks
        // for. Without a further tab the count is huge and substr takes the rest.
        Parts.push_back(Line.substr(Start, Tab - Start));
        if (Tab == std::string::npos) return Parts;
        Start = Tab + 1;
    }
}
}  // namespace

// One line per key ("K", root, path) followed by its values ("V", kind s/i/b, name, data).
std::string TMemoryRegistry::Save() const {
    std::string Out;
    // The values follow their own key's line because Load gives each value to the key read last.
    for (const auto& [Slot, Entry] : FKeys) {
        Out += "K\t" + std::to_string(Slot.first) + "\t" + Escape(Entry.Name) + "\n";
        for (const auto& [Upper, NamedValue] : Entry.Values) {
            const TRegValue& V = NamedValue.second;
            const char* Kind = V.Kind == TRegValue::TKind::String    ? "s"
                               : V.Kind == TRegValue::TKind::Integer ? "i"
                                                                     : "b";
            Out += std::string("V\t") + Kind + "\t" + Escape(NamedValue.first) + "\t";
            if (V.Kind == TRegValue::TKind::String) Out += Escape(V.Text);
            else if (V.Kind == TRegValue::TKind::Integer) Out += std::to_string(V.Integer);
            else Out += Hex(V.Bytes);
            Out += "\n";
        }
    }
    return Out;
}

namespace {
// An integer value as Save writes it: decimal digits of a number from 0 to 4294967295 (none for 0).
bool ReadInteger(const std::string& Text, uint32_t& Value) {
    uint64_t N = 0;
    for (char C : Text) {
        if (C < '0' || C > '9') return false;
        N = N * 10 + static_cast<uint64_t>(C - '0');
        // Tested after each digit, so N is at most 4294967295 before the next one and the product
        // stays far inside 64 bits. "4294967296" fails on its last digit.
        if (N > UINT32_MAX) return false;
    }
    Value = static_cast<uint32_t>(N);
    return true;
}
}  // namespace

void TMemoryRegistry::Load(const std::string& Text, const String& Source) {
    // Read whole into a map of its own: a store that cannot be read leaves this one as it was.
    std::map<std::pair<int, String>, TKey> Keys;
    std::istringstream In(Text);
    std::string Line;
    // The key that value lines belong to. Adding to a std::map does not move its entries, so the
    // pointer stays good.
    TKey* Current = nullptr;
    int LineNo = 0;
    while (std::getline(In, Line)) {
        ++LineNo;
        const auto P = SplitTabs(Line);
        // Lines of another shape, and values ahead of the first key, are passed over.
        if (P.size() == 3 && P[0] == "K") {
            const String Path = Unescape(P[2]);
            const int Root = P[1] == "1" ? 1 : 0;
            // A key listed twice leads to the same entry, so its values are merged.
            Current = &Keys[{Root, NameKey(Path)}];
            Current->Name = Path;
        } else if (P.size() == 4 && P[0] == "V" && Current != nullptr) {
            TRegValue V;
            if (P[1] == "i") {
                V.Kind = TRegValue::TKind::Integer;
                if (!ReadInteger(P[3], V.Integer))
                    throw EReadError(Source + u", line " + IntToStr(LineNo) + u": '" + Utf8ToString(P[3]) +
                                     u"' is not an integer value from 0 to 4294967295");
            } else if (P[1] == "b") {
                V.Kind = TRegValue::TKind::Binary;
                V.Bytes = Unhex(P[3]);
            } else {
                // A kind other than "i" and "b" is read as text.
                V.Text = Unescape(P[3]);
            }
            const String Name = Unescape(P[2]);
            Current->Values[NameKey(Name)] = {Name, V};
        }
    }
    // Reached only when no line raised. Changed is not called for a load.
    FKeys = std::move(Keys);
}

namespace {
TRegistryStore* GRegistry = nullptr;  // not owned
}  // namespace

// Looked up anew on each call, so a reference kept from before SetRegistry still means the earlier
// store.
TRegistryStore& Registry() { return GRegistry ? *GRegistry : SystemRegistry(); }

// Null goes back to SystemRegistry. Only the pointer is kept, so Store must live as long as it is
// set; the returned one lets a caller put the earlier store back.
TRegistryStore* SetRegistry(TRegistryStore* Store) {
    TRegistryStore* Previous = GRegistry;
    GRegistry = Store;
    return Previous;
}
