// Structured log entries: a list of lines, or a text with named parameter values, handed to a logger
// together with a trail of the methods being executed. The logger itself lives outside the library;
// FileLogger stays unset here, so nothing is written unless a program sets one. Every routine does
// nothing when given no logger.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/VarRec.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

enum TLogEntryType { letNone, letInfo, letDebug, letWarning, letError };
enum TParamPrintStyle { ppsBasic, ppsBasic2, ppsExtended };

using TParamNameArray = std::vector<String>;
using TConstArray = TVarRecArray;

// The message numbers with which entries are handed to the logger.
constexpr int32_t msgLogStringList = 0x400;
constexpr int32_t msgLogParameterList = 0x401;

// Tables for the logger's use.
extern const char16_t* const LogBoolNames[2];
extern const char16_t* const LogVarRecKindNames[18];
extern const char16_t* const LogEntryTypeLabels[5];

class TLogMessage : public TObject {
    VELMORA_CLASS(TLogMessage, TObject)
public:
    TLogEntryType EntryType = letNone;
    int32_t UserNumber = 0;
    String GUID;
    String MethodName;
};

class TParameterList : public TLogMessage {
    VELMORA_CLASS(TParameterList, TLogMessage)
public:
    String Text;
    TParamPrintStyle Style = ppsBasic;
    TParamNameArray ParamNameArray;
    TConstArray ConstArray;  // the entry's own copies
};

class TStringListLog : public TLogMessage {
    VELMORA_CLASS(TStringListLog, TLogMessage)
public:
    TStringListLog() : StringList(std::make_unique<TStringList>()) {}
    std::unique_ptr<TStringList> StringList;  // the entry's own copy
};

// The writer a logger may have: a user number under its own lock.
class TLogWriter {
public:
    void SetUserNumber(int32_t AValue) {
        std::lock_guard<std::mutex> Guard(FLock);
        FUserNumber = AValue;
    }
    int32_t GetUserNumber() {
        std::lock_guard<std::mutex> Guard(FLock);
        return FUserNumber;
    }

private:
    std::mutex FLock;
    int32_t FUserNumber = 0;
};

// What a logger offers the routines below.
class TLogger : public TObject {
    VELMORA_CLASS(TLogger, TObject)
public:
    String MethodTrail;
    virtual TLogWriter* GetWriter() { return nullptr; }
    // Takes the entry over.
    virtual void AddEntry(TLogEntryType AType, int32_t Msg, std::unique_ptr<TLogMessage> Entry) = 0;
};

// The logger in use, or nothing (always nothing unless a program sets one).
TLogger* GetFileLogger();
void SetFileLogger(TLogger* ALogger);

void LogStrings(TLogger* Logger, TLogEntryType EntryType, const String& Text);
void LogStrings(TLogger* Logger, TLogEntryType EntryType, const String& MethodName, const String& Text);
void LogStringList(TLogger* Logger, TLogEntryType EntryType, const TStrings& List);
void LogStringList(TLogger* Logger, TLogEntryType EntryType, const String& MethodName, const TStrings& List);
// Names: separated by "," or ";". Raises Exception when the number of names and values differ.
void LogParams(TLogger* Logger, TLogEntryType EntryType, const String& Text, const String& ParamNames,
               std::initializer_list<TVarRec> Values, TParamPrintStyle Style = ppsBasic);
void LogParams(TLogger* Logger, TLogEntryType EntryType, const String& MethodName, const String& Text,
               const String& ParamNames, std::initializer_list<TVarRec> Values, TParamPrintStyle Style = ppsBasic);
void PushMethodName(TLogger* Logger, const String& Name);
void PopMethodName(TLogger* Logger);
String CurrentMethodName(TLogger* Logger);
void SetLogUserNumber(TLogger* Logger, int32_t UserNumber);

namespace FileLog {
struct TUnitController {
    // Clears FileLogger.
    static void Initialization();
    static void Finalization() {}
};
}  // namespace FileLog
