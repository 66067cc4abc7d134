// A read-only INI file with the Windows rules: sections in brackets, Key=Value lines, section and
// key names without letter case, no comments after a value (only lines beginning with ";"), the
// first section and key of a name win. A missing file reads as an empty one.
#pragma once

#include "platform/rtl/Object.h"

#include <utility>
#include <vector>

class TIniFile : public TObject {
    VELMORA_CLASS(TIniFile, TObject)
public:
    explicit TIniFile(const String& FileName);

    const String& GetFileName() const { return FFileName; }
    // The value with blanks around it trimmed and one pair of enclosing quotes removed; Default
    // when the section or key is missing; the empty text for a key with an empty value.
    String ReadString(StringView Section, StringView Ident, const String& Default) const;
    bool SectionExists(StringView Section) const;
    bool ValueExists(StringView Section, StringView Ident) const;

    // Parses INI text (for the file and for tests).
    void SetText(StringView Text);

private:
    struct TSection {
        String Name;
        std::vector<std::pair<String, String>> Values;
    };
    const TSection* Find(StringView Section) const;

    String FFileName;
    std::vector<TSection> FSections;
};
