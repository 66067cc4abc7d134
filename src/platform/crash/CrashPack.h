// The crash-report pack: the part of a program that, when an exception reaches it, builds a report
// (exception information and call stack), asks the program's handlers what to do and shows or saves
// the report. The program registers handlers for four events through the pack's component. This
// module carries no pack of its own: the default one is inactive and handles nothing. An active pack
// that builds a plain report serves the tests and programs that want one.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"

#include <functional>
#include <vector>

// The actions the pack takes for one exception, in the order it takes them.
enum TEurekaActionType {
    atShowingExceptionInfo,  // about to show the report dialog
    atShowedExceptionInfo,   // the dialog was shown (or left out)
    atSavingLogFile,
    atSavedLogFile,
    atTerminating,
};

// Where a call-stack entry lies: the program itself, a package, a library, or unknown.
enum TEurekaModuleType { mtUnknown, mtMainModule, mtPackage, mtLibrary };

struct TEurekaCallStackEntry {
    String ModuleName;
    TEurekaModuleType ModuleType = mtUnknown;
    String Location;  // unit, routine and line as the pack writes them
};

// What the pack knows of one exception.
class TEurekaExceptionInfo {
public:
    Exception* ExceptionObject = nullptr;  // not owned
    String ExceptionClass;
    String ExceptionMessage;
    std::vector<TEurekaCallStackEntry> CallStack;
    TWinControl* ActiveControl = nullptr;  // not owned
    TCursor Cursor = crDefault;
    TPoint CursorPos{};

    // The information as text: class, message and the call stack, one entry a line.
    String ToString() const;
};

// The pack's report builder; Report holds the finished report text.
class TBaseLogBuilder {
public:
    String Report;
};

using TEurekaExceptionNotifyEvent =
    std::function<void(TEurekaExceptionInfo& AExceptionInfo, bool& AHandle, bool& ACallNextHandler)>;
using TEurekaExceptionActionEvent =
    std::function<void(TEurekaExceptionInfo& AExceptionInfo, TEurekaActionType AEurekaAction,
                       const String& AAdditionalInfo, bool& AExecute, bool& ACallNextHandler)>;
using TEurekaLogBuilderEvent = std::function<void(TBaseLogBuilder& ALogBuilder, bool& ACallNextHandler)>;

class TCrashPack {
public:
    virtual ~TCrashPack() = default;

    // Whether the pack is active in this process; the handlers matter only then.
    virtual bool IsActive() const = 0;
    // The module option that freezes the program on an exception.
    virtual bool FreezeActivate() const { return false; }
    // The pack's standard handling of an exception, as for one that nobody caught.
    virtual void HandleException(Exception& E) = 0;
    // A PNG picture of the whole virtual screen (all monitors) with the exception's active control and
    // cursor, saved as the new file FileName (never through an entry that stands there, see
    // TFileWriter::TMode::CreateNew); false when it cannot be made.
    virtual bool SaveScreenshot(const String& FileName, const TEurekaExceptionInfo& Info) = 0;

    // Handlers are called in the order of their registration, each after the ones before it, until
    // one says not to call the next. A handle withdraws its handler.
    int RegisterExceptionNotify(TEurekaExceptionNotifyEvent Handler);
    int RegisterExceptionAction(TEurekaExceptionActionEvent Handler);
    int RegisterBeginReportGen(TEurekaLogBuilderEvent Handler);
    int RegisterEndReportGen(TEurekaLogBuilderEvent Handler);
    void Unregister(int Handle);
    size_t HandlerCount() const;

protected:
    // For packs that handle exceptions: the answers of the registered handlers.
    bool NotifyException(TEurekaExceptionInfo& Info);  // whether the pack handles it (default yes)
    bool NotifyAction(TEurekaExceptionInfo& Info, TEurekaActionType Action, const String& AdditionalInfo);
    void NotifyBeginReport(TBaseLogBuilder& Builder);
    void NotifyEndReport(TBaseLogBuilder& Builder);

private:
    template <class T> struct TSlot {
        int Handle;
        T Handler;
    };
    std::vector<TSlot<TEurekaExceptionNotifyEvent>> FNotify;
    std::vector<TSlot<TEurekaExceptionActionEvent>> FAction;
    std::vector<TSlot<TEurekaLogBuilderEvent>> FBegin, FEnd;
    int FNextHandle = 1;
};

// The pack that handles nothing: never active, its standard handling does nothing.
class TInactiveCrashPack : public TCrashPack {
public:
    bool IsActive() const override { return false; }
    void HandleException(Exception&) override {}
    bool SaveScreenshot(const String&, const TEurekaExceptionInfo&) override { return false; }
};

// The class name under which a pack reports an exception: a database server's error (EDbError) as
// the platform's EDatabaseError, which is what the data-access layer raises for it; every other
// class, those derived from EDatabaseError included, under its own name.
String ExceptionClassName(const Exception& E);

// An active pack that builds a plain report. HandleException asks the exception-notify handlers,
// and for a handled exception builds the report (begin and end handlers), then takes the actions
// "showing" and "showed": the dialog counts as shown when the showing action is answered yes. A
// report handler that fails leaves the report as it stands and the actions follow all the same.
// The call stack of the next exception can be given beforehand.
class TReportingCrashPack : public TCrashPack {
public:
    bool IsActive() const override { return true; }
    bool FreezeActivate() const override { return FFreeze; }
    void SetFreezeActivate(bool Value) { FFreeze = Value; }
    void HandleException(Exception& E) override;
    // Writes a small valid PNG picture.
    bool SaveScreenshot(const String& FileName, const TEurekaExceptionInfo& Info) override;

    void SetNextCallStack(std::vector<TEurekaCallStackEntry> Stack) { FNextStack = std::move(Stack); }
    // What the last handling did.
    bool LastHandled() const { return FLastHandled; }
    bool LastDialogShown() const { return FLastDialog; }
    int HandledCount() const { return FCount; }

private:
    bool FFreeze = false;
    std::vector<TEurekaCallStackEntry> FNextStack;
    bool FLastHandled = false;
    bool FLastDialog = false;
    int FCount = 0;
};

// The pack in use: the inactive one unless a program or test has put another in place.
TCrashPack& CrashPack();
// Puts a pack in place (not owned) and returns the one it replaces; nullptr puts the inactive one back.
TCrashPack* SetCrashPack(TCrashPack* Pack);
// Frees the inactive pack (the next CrashPack makes it again); the module's unload calls it so that
// nothing is left behind once the module's memory is gone.
void ReleaseCrashPack();

// The pack's component: handlers registered through it are withdrawn when it is freed, so that none
// runs on an object that is gone.
class TEurekaLogV7 : public TComponent {
    VELMORA_CLASS(TEurekaLogV7, TComponent)
public:
    explicit TEurekaLogV7(TComponent* AOwner);
    ~TEurekaLogV7() override;

    void RegisterEventExceptionNotify(TEurekaExceptionNotifyEvent Handler);
    void RegisterEventExceptionAction(TEurekaExceptionActionEvent Handler);
    void RegisterEventBeginReportGen(TEurekaLogBuilderEvent Handler);
    void RegisterEventEndReportGen(TEurekaLogBuilderEvent Handler);

private:
    TCrashPack* FPack;  // the pack the handlers went to
    std::vector<int> FHandles;
};
