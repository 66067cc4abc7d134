// The INI reader (see IniFiles.h).
#include "platform/rtl/IniFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// UTF-8 (with or without its mark) when the bytes are valid UTF-8, else one byte per character.
String DecodeFile(const std::string& Bytes) {
    std::string_view b = Bytes;
    if (b.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToString(b.substr(3));
    const String utf8 = Utf8ToString(b);
    // Utf8ToString does not fail on bad bytes but puts U+FFFD in their place, so finding one is
    // the test for text that is not UTF-8.
    if (utf8.find(u'\xFFFD') == String::npos) return utf8;
    String latin;
    for (unsigned char c : b) latin.push_back(c);
    return latin;
}

String Unquote(String V) {
    // The size check keeps a lone quote from counting as both ends of a pair.
    if (V.size() >= 2 && (V.front() == u'"' || V.front() == u'\'') && V.back() == V.front())
        return V.substr(1, V.size() - 2);
    return V;
}

}  // namespace

TIniFile::TIniFile(const String& FileName) : FFileName(FileName) {
    if (FileName.empty()) return;
    std::ifstream in(std::filesystem::path(FileName), std::ios::binary);
    if (!in) return;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SetText(DecodeFile(bytes));
}

void TIniFile::SetText(StringView Text) {
    FSections.clear();
    TSection* current = nullptr;
    size_t start = 0;
    while (start < Text.size()) {
        size_t end = Text.find_first_of(u"\r\n", start);
        // Either character ends a line, so CR LF gives an extra empty line, which is skipped
        // below. The last line needs no line end.
        if (end == StringView::npos) end = Text.size();
        const String line = Trim(Text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == u';') continue;
        if (line[0] == u'[') {
            const size_t close = line.find(u']');
            // The name starts at 1, so close - 1 is its length: in "[Main]" the bracket is at 5
            // and four characters are taken. Without a bracket the rest of the line is the name.
            const String name = Trim(line.substr(1, close == String::npos ? String::npos : close - 1));
            current = nullptr;
            // A repeated header goes on filling the section already there, so Find can stop at the
            // first match.
            for (auto& s : FSections)
                if (SameText(s.Name, name)) current = &s;
            if (!current) {
                FSections.push_back({name, {}});
                // Taken after push_back, which may move the sections and leave older pointers
                // dangling.
                current = &FSections.back();
            }
            continue;
        }
        // Lines before the first header belong to no section and are dropped.
        if (!current) continue;
        const size_t eq = line.find(u'=');
        if (eq == String::npos) continue;
        // Split at the first "=", so "a=b=c" gives key a and value "b=c". Trimming comes before
        // Unquote, which keeps blanks inside the quotes.
        current->Values.emplace_back(Trim(line.substr(0, eq)), Unquote(Trim(line.substr(eq + 1))));
    }
}

const TIniFile::TSection* TIniFile::Find(StringView Section) const {
    for (const auto& s : FSections)
        if (SameText(s.Name, Section)) return &s;
    return nullptr;
}

String TIniFile::ReadString(StringView Section, StringView Ident, const String& Default) const {
    if (const TSection* s = Find(Section))
        for (const auto& [k, v] : s->Values)
            if (SameText(k, Ident)) return v;
    return Default;
}

bool TIniFile::SectionExists(StringView Section) const { return Find(Section) != nullptr; }

bool TIniFile::ValueExists(StringView Section, StringView Ident) const {
    if (const TSection* s = Find(Section))
        for (const auto& kv : s->Values)
            if (SameText(kv.first, Ident)) return true;
    return false;
}
