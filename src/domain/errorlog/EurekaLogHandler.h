// The crash-report hook: the library's link to the crash-report pack. It decides which exceptions the
// pack handles, puts the product section at the head of every report the pack builds, stores each
// report with its screenshot as a row of the error log (asking a master user first), ends the process
// when no recovery is possible, and lets code report a caught exception without any dialog
// (InvokeSilently). When its own handling fails, the fallback report page stands in for the pack's
// dialog.
//
// One hook exists per process, made at the unit's start-up; it registers with the pack only when the
// pack is active. Otherwise it only exists and InvokeSilently hands the exception to a pack that does
// nothing with it.
#pragma once

#include "platform/crash/CrashPack.h"
#include "platform/rtl/StringList.h"

#include <memory>

class TEurekaLogHandler : public TObject {
    VELMORA_CLASS(TEurekaLogHandler, TObject)
public:
    // Clears the recovery count and the silent mark; with an active pack, makes the pack's component
    // and registers the four handlers, each after the ones already registered.
    TEurekaLogHandler();
    // Frees the pack's component, which withdraws the handlers.
    ~TEurekaLogHandler() override;

    // Reports AExcp through the pack's standard handling without any dialog or question; the report
    // is stored whenever the database answers. No exception (nullptr) reports a programming error in
    // its place; a non-empty ExtraLogging is put before the exception's message as "[ExtraLogging] "
    // (the caller's exception changes). The pack's response and failures are ignored. An exception
    // raised while the hook builds a report's product section goes to the daily log instead.
    static void InvokeSilently(Exception* AExcp, const String& ExtraLogging);

    // Whether the pack's information is of a database server error that is to be reported silently:
    // the class "EDatabaseError" exactly and a message that begins "Database Server Error: Silently",
    // letter case ignored. False on any failure.
    static bool IsSilentDatabaseError(const TEurekaExceptionInfo& AExceptionInfo);

private:
    // The pack's events.
    void ExceptionNotify(TEurekaExceptionInfo& AExceptionInfo, bool& AHandle, bool& ACallNextHandler);
    void ExceptionActionNotify(TEurekaExceptionInfo& AExceptionInfo, TEurekaActionType AEurekaAction,
                               const String& AAdditionalInfo, bool& AExecute, bool& ACallNextHandler);
    void BeginReportGenNotify(TBaseLogBuilder& ALogBuilder, bool& CallNextHandler);
    void EndReportGenNotify(TBaseLogBuilder& ALogBuilder, bool& CallNextHandler);

    // The hook's work for the dialog about to be shown: screenshot and report file, the decision to
    // recover or end the process, storing the report. Never raises.
    void BuildMessage(const TEurekaExceptionInfo& AExceptionInfo, TEurekaActionType AEurekaAction, bool ASilent,
                      bool& AExecute);
    // What the user sees (or the log holds) when BuildMessage itself failed with AMessage.
    void ReportOwnFailure(const String& AMessage, bool ASilent, bool ADatabaseAvailable);
    // Stores AList (the current report) with the screenshot and the pack's information as a new error
    // log row. Never raises.
    void SaveToDb(TStrings& AList, const TEurekaExceptionInfo& AExceptionInfo);
    // Lines 1 to 12 of the report.
    void WriteProductSection(TStrings& AList) const;

    std::unique_ptr<TEurekaLogV7> FEurekaLog;  // only with an active pack
    bool FManuallyInvoked = false;             // the silent mark, set while InvokeSilently runs
    int FBuildingReport = 0;                   // while the product section is built
    // BuildMessage's state of the exception at hand.
    bool FTryToRecover = false;
    String FStage;
};

namespace EurekaLogHandler {

// The names of the report's files in the temporary folder.
inline constexpr const char16_t* ReportFileName = u"Exception.htm";
// The host program's file name with the extension ".png".
String ScreenshotFileName();
// The reserved session that stores the reports.
inline constexpr const char16_t* SaveToDbStateName = u"EurekalogHandler_SaveToDb";

// The one hook; none before the start-up and after the shut-down.
TEurekaLogHandler* EurekaLogHandlerInstance();
// The current report: the product section followed by the pack's report text.
TStringList* ErrorReportLines();
// The reports after which the process went on.
int RecoveredCount();
// Set when the process is to end after the current report; it stays set.
bool TerminateApplication();
void SetTerminateApplication(bool Value);
// Called (with the hook as sender) before a report is stored while the program has a main form;
// it may set TerminateApplication. Unset unless the embedding program sets it; empty unsets.
void SetOnExceptionShowing(TNotifyEvent Value);

// Makes the hook and the report list, and points the settings store's silent report at
// InvokeSilently.
void Initialization();
// Withdraws the settings store's silent report and frees the hook and the report list.
void Finalization();

}  // namespace EurekaLogHandler
