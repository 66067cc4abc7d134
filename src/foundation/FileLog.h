// The daily text log ("Logs\YYYYMMDD.<program>.Txt" under the current folder), into which the export
// writes its failures, and the small routines the export uses besides. All plain functions without state.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"

// WriteLogFile(current folder + "Logs", base name of the host program, Msg, 360), the path written with
// the platform's separator.
void WriteLog(const String& Msg);
// WriteLog, then the same text in a modal box with an OK button.
void WriteLogAndShow(const String& Msg);
// Appends one line "- <time>,<ms><TAB><message>" to the day's file of AProgName in AFolder. Never raises.
void WriteLogFile(const String& AFolder, const String& AProgName, const String& Msg, int KeepDays);
// For a step of freeing where no error can be raised (a destructor, the unload): inside a handler,
// writes "Error : " + AWhere + " failed - " + the message of the exception being handled to the daily
// log. Never raises.
void LogFreeingFailure(const char16_t* AWhere) noexcept;
// Runs AStep; a failure goes to the daily log as above, and the caller's freeing goes on.
template <class F> void FreeingStep(const char16_t* AWhere, F&& AStep) noexcept {
    try {
        AStep();
    } catch (...) {
        LogFreeingFailure(AWhere);
    }
}
// Removes the day files of AProgName from KeepDays + 1 to 720 days back; nothing when KeepDays is not
// between 1 and 719.
void DeleteOldLogFiles(const String& AFolder, const String& AProgName, int KeepDays);
// The message as the log writes it: a TAB before the first colon, control characters other than TAB
// as "[nn]".
String LogLineText(const String& Msg);

// The file name after the last separator, cut before its first "."; a name without a dot is whole.
String ExtractExeBaseName(const String& Path);
// Date + Days; -1.0 (with a log line) should the addition fail.
TDateTime AddDate(int Days, TDateTime ADate);
// Waits up to Ms milliseconds in rounds of 10 ms, processing the calling thread's window messages.
void Delay(int Ms);

int NullToZero(int Value);
// A database value with NULL read as the integer 0, or as the empty text.
Variant NullToZero(const Variant& Value);
String NullToEmptyStr(const Variant& Value);
String LeftStr(const String& S, int N);
String RightStr(const String& S, int N);
// Characters First..Last (1-based), Last clipped to the length; empty when First > Last.
String CopyRange(const String& S, int First, int Last);
// Every occurrence of Searched replaced, left to right, without searching the replacement again. An
// empty Searched leaves the text as it is.
String ReplaceAll(const String& S, const String& Searched, const String& Replacement);
String ReplaceDoubleQuotes(const String& S);
