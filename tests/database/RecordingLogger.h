// A structured logger for tests: keeps the parameter entries handed to it, with the method trail's
// current name and the values as texts, and the text entries (their lines as one text).
#pragma once

#include "foundation/FileLogEntries.h"
#include "platform/rtl/Variant.h"

#include <vector>

class TRecordingLogger : public TLogger {
    VELMORA_CLASS(TRecordingLogger, TLogger)
public:
    struct TEntry {
        TLogEntryType Type;
        String Method, Text;
        std::vector<String> Names, Values;
        TParamPrintStyle Style;
    };
    std::vector<TEntry> Entries;
    void AddEntry(TLogEntryType AType, int32_t, std::unique_ptr<TLogMessage> Entry) override {
        if (auto* l = dynamic_cast<TStringListLog*>(Entry.get())) {
            String text = l->StringList->GetText();
            if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
            Entries.push_back(TEntry{AType, CurrentMethodName(this), text, {}, {}, ppsBasic});
            return;
        }
        auto* p = dynamic_cast<TParameterList*>(Entry.get());
        if (!p) return;
        TEntry e{AType, CurrentMethodName(this), p->Text, p->ParamNameArray, {}, p->Style};
        for (const TVarRec& v : p->ConstArray)
            e.Values.push_back(v.VType == vtVariant   ? VarToStr(*v.VVariant)
                               : v.VType == vtInteger ? IntToStr(v.VInt)
                                                      : v.VText);
        Entries.push_back(std::move(e));
    }
};
