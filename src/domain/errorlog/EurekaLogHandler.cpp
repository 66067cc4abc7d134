// The crash-report hook.
#include "domain/errorlog/EurekaLogHandler.h"

#include "database/BaseX.h"
#include "database/DataClasses.h"
#include "database/PoolableState.h"
#include "database/RDBFX.h"
#include "domain/customers/HotelSMX.h"
#include "domain/errorlog/ErrorLogFX.h"
#include "domain/errorlog/EurekaLogReportForm.h"
#include "domain/personnel/LoginSMX.h"
#include "domain/settings/HotelSetupHooks.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/FileCL.h"
#include "foundation/FileLog.h"
#include "foundation/FileLogEntries.h"
#include "foundation/Win32CL.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"
#include "platform/os/Termination.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/ValueText.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace {

// The unit's state.
TEurekaLogHandler* GInstance = nullptr;
// The lines of the latest report. EndReportGenNotify replaces them; BuildMessage writes them to
// the report file and has them stored. The unit owns the list, and Finalization frees it.
TStringList* GErrorReportLines = nullptr;
TNotifyEvent* GOnExceptionShowing = nullptr;  // heap-held; none while unset
// Counts the reports after which the program went on, silent ones included. From 2 on, a shown
// exception is no longer recovered from. Making a new handler sets it back to 0.
int GRecoveredCount = 0;
// Ends the process at the end of BuildMessage. Once true it stays so until SetTerminateApplication
// clears it, as BuildMessage never turns it back to false.
bool GTerminateApplication = false;
// Keeps InvokeSilently from making a new hook after Finalization has deleted the old one.
bool GShutDown = false;

// The label of line 0.6 as the report writes it; SaveToDb finds the line by it.
constexpr const char16_t* BuildByLabel = u"Build by           :";
constexpr const char16_t* SilentPrefix = u"Database Server Error: Silently";
constexpr const char16_t* SaveToDbMethod = u".BuildMessage.SaveToDb";

String ReportFilePath() { return TFileCL::TempPath() + EurekaLogHandler::ReportFileName; }

// BuildMessage saves the picture here and SaveToDb reads it back, so both must take the path from
// this function.
String ScreenshotFilePath() { return TFileCL::TempPath() + EurekaLogHandler::ScreenshotFileName(); }

// Writes Bytes as the new file FileName. The report's files have fixed names in the temporary folder,
// which other users may write to: an earlier file of ours is removed first, and the exclusive create
// refuses whatever else stands there (a link another user planted among them) instead of writing
// through it.
void WriteNewFile(const String& FileName, std::string_view Bytes) {
    DeleteFile(FileName);
    TFileWriter f;
    f.Open(FileName, TFileWriter::TMode::CreateNew);
    f.Write(Bytes);
    f.Close();
}

// Bytes as a blob value: a text of one code unit per byte.
String BlobText(std::string_view Bytes) {
    String s;
    s.reserve(Bytes.size());
    // The cast keeps each code unit between 0 and 255. Where char is signed, the byte 0xE9 would
    // otherwise widen to 0xFFE9.
    for (char c : Bytes) s.push_back(static_cast<unsigned char>(c));
    return s;
}

String MessageOf(const std::exception& E) {
    // The program's own exceptions carry their text as a String; another standard exception has
    // just what(), which is read as UTF-8.
    if (const auto* e = dynamic_cast<const Exception*>(&E)) return e->Message();
    return Utf8ToString(E.what());
}

TLoginSMX* LoggedIn() {
    TLoginSMX* login = GetLoginSMX();
    // One null result covers both a missing login and one that is not logged in, so callers need a
    // single test.
    return login && login->GetLoginState() == lsLoggedIn ? login : nullptr;
}

// Relaxed, so that in multi-property mode a hotel without a name is reported by the joined names
// of the hotels.
String LoggedInHotelName(TLoginSMX& ALogin) { return THotelSMX::HotelName(ALogin.GetHotelNumber(), true); }

// The default session exists and answers.
bool DatabaseAvailable() {
    // An exception counts as "not available": BuildMessage asks while the connection may be broken
    // and needs an answer, not a second error.
    try {
        TXState* state = TXState::GetDefaultState();
        return state && state->IsAlive();
    } catch (...) {
        return false;
    }
}

// The passwords a report must not show: the logged-in user's and those of the database users the
// sessions connect with.
std::vector<String> ReportSecrets() {
    // The two sources are read under separate guards: when one fails, what was gathered so far is
    // kept and the other is still read.
    std::vector<String> secrets;
    try {
        if (TLoginSMX* login = LoggedIn()) secrets.push_back(login->GetPassword());
    } catch (...) {
    }
    try {
        if (TStateCollection* pool = GetStateCollection()) {
            TDbUserCollection* users = pool->GetDBUserList();
            for (int i = 0; i < users->Count(); ++i) {
                const TStringList& params = users->GetItems(i)->GetParams();
                for (int j = 0; j < params.Count(); ++j) {
                    // Each parameter is a name with a value; the name decides whether the value is
                    // a password.
                    const String name = params.GetNames(j);
                    if (IsPasswordParameter(name)) secrets.push_back(params.GetValueFromIndex(j));
                }
            }
        }
    } catch (...) {
    }
    return secrets;
}

void MaskLines(TStrings& AList, const std::vector<String>& ASecrets) {
    for (int i = 0; i < AList.Count(); ++i) {
        const String line = AList[i];
        const String masked = MaskSecrets(line, ASecrets);
        if (masked != line) AList.SetStrings(i, masked);
    }
}

void EnsureHook() {
    // The list comes before the handler because the handler's events write to it. Each is made
    // only when missing, so a repeated call changes nothing.
    if (!GErrorReportLines) GErrorReportLines = new TStringList();
    if (!GInstance) GInstance = new TEurekaLogHandler();
}

// The settings store's silent report. The store hands over the exception it caught; the object
// itself is not const (a caught exception never is), and the report marks its message as
// InvokeSilently does for every caller.
void SilentReportOfSettings(const Exception& AExcp, const String& AExtraLogging) {
    TEurekaLogHandler::InvokeSilently(const_cast<Exception*>(&AExcp), AExtraLogging);
}

}  // namespace

TEurekaLogHandler::TEurekaLogHandler() {
    GRecoveredCount = 0;
    FManuallyInvoked = false;
    // Without an active pack no component is made and no event is registered. The object still
    // exists and carries the marks that InvokeSilently sets.
    if (!CrashPack().IsActive()) return;
    FEurekaLog = std::make_unique<TEurekaLogV7>(nullptr);
    // The callbacks hold this object's address, so the component must not outlive it; the
    // destructor releases the component first.
    FEurekaLog->RegisterEventExceptionAction([this](TEurekaExceptionInfo& I, TEurekaActionType A, const String& S,
                                                    bool& Execute,
                                                    bool& Next) { ExceptionActionNotify(I, A, S, Execute, Next); });
    FEurekaLog->RegisterEventExceptionNotify(
        [this](TEurekaExceptionInfo& I, bool& Handle, bool& Next) { ExceptionNotify(I, Handle, Next); });
    FEurekaLog->RegisterEventBeginReportGen([this](TBaseLogBuilder& B, bool& Next) { BeginReportGenNotify(B, Next); });
    FEurekaLog->RegisterEventEndReportGen([this](TBaseLogBuilder& B, bool& Next) { EndReportGenNotify(B, Next); });
}

TEurekaLogHandler::~TEurekaLogHandler() {
    // After the move FEurekaLog is already null while the component is being destroyed, so nothing
    // reached from there finds it half gone through this member.
    std::unique_ptr<TEurekaLogV7> component = std::move(FEurekaLog);
    component.reset();
}

void TEurekaLogHandler::ExceptionNotify(TEurekaExceptionInfo& AExceptionInfo, bool& AHandle, bool& ACallNextHandler) {
    const String& cls = AExceptionInfo.ExceptionClass;
    // Classes are compared by exact name, so a class derived from one of these is handled unless
    // its own name is listed. An access violation is also handled when its call stack is empty,
    // since no module can then be blamed.
    if (cls == u"EOSError" || cls == u"ERegistryException") AHandle = false;
    else if (cls == u"EAccessViolation")
        // An access violation inside a library is the library's business, not the program's.
        AHandle = AExceptionInfo.CallStack.empty() || AExceptionInfo.CallStack.front().ModuleType != mtLibrary;
    else AHandle = true;
    ACallNextHandler = true;
}

bool TEurekaLogHandler::IsSilentDatabaseError(const TEurekaExceptionInfo& AExceptionInfo) {
    try {
        // Compares just the first 31 characters, the length of the prefix, without regard to case,
        // so whatever text follows the prefix does not matter. A shorter message cannot match. A
        // failure in the test counts as not silent.
        const StringView prefix = SilentPrefix;
        return AExceptionInfo.ExceptionClass == u"EDatabaseError" &&
               SameText(Copy(AExceptionInfo.ExceptionMessage, 1, static_cast<int>(prefix.size())), prefix);
    } catch (...) {
        return false;
    }
}

void TEurekaLogHandler::ExceptionActionNotify(TEurekaExceptionInfo& AExceptionInfo, TEurekaActionType AEurekaAction,
                                              const String&, bool& AExecute, bool&) {
    // Silent by the mark of InvokeSilently, or by the database-error test for this exception alone.
    const bool silent = FManuallyInvoked || IsSilentDatabaseError(AExceptionInfo);
    // Called for each action of the pack; BuildMessage returns at once for those other than
    // atShowingExceptionInfo.
    BuildMessage(AExceptionInfo, AEurekaAction, silent, AExecute);
    // Has the last word over the value BuildMessage set: the showing step of a silent exception is
    // suppressed, and any other combination runs.
    AExecute = !(silent && AEurekaAction == atShowingExceptionInfo);
}

void TEurekaLogHandler::BeginReportGenNotify(TBaseLogBuilder&, bool&) {}

void TEurekaLogHandler::EndReportGenNotify(TBaseLogBuilder& ALogBuilder, bool&) {
    // Reading the section's settings may itself report silently (a key stored twice); while the
    // section is built, such a report goes to the daily log (see InvokeSilently).
    struct TBuilding {
        int& Depth;
        explicit TBuilding(int& ADepth) : Depth(ADepth) { ++Depth; }
        // Lowered also when the section throws. A depth left above 0 would make InvokeSilently
        // send later reports to the daily log instead of the pack.
        ~TBuilding() { --Depth; }
    } building(FBuildingReport);
    // Built in a local list, so GErrorReportLines keeps the previous report until the new one is
    // complete and masked.
    TStringList lines;
    // A product section that fails (the database gone) still leaves the pack's report in the list,
    // so that the report file holds it; the failure goes on to the pack.
    const auto addReport = [&] {
        // The pack's text goes in below the product section and before the masking, so that one
        // pass covers both.
        lines.Add(ALogBuilder.Report);
        MaskLines(lines, ReportSecrets());
        GErrorReportLines->Assign(&lines);
    };
    try {
        WriteProductSection(lines);
    } catch (...) {
        addReport();
        throw;
    }
    addReport();
}

void TEurekaLogHandler::WriteProductSection(TStrings& AList) const {
    AList.Add(u"Velmora information:");
    AList.Add(StringOfChar(u'-', 76));
    if (TLoginSMX* login = LoggedIn()) {
        AList.Add(u"  0.0 Hotelname          : " + LoggedInHotelName(*login));
        AList.Add(u"  0.1 UserIDCode         : " + login->GetUserName());
        AList.Add(u"  0.2 Name               : " + login->GetFullName());
        AList.Add(u"  0.3 Terminal name      : " + login->GetTerminal());
    }
    // Joins the day of the hotel's system date with the time of the clock. The fraction of a date
    // value is its time of day, so trunc turns 45000.75 into 45000 before Time() is added.
    AList.Add(u"  0.4 System date        : " +
              FormatDateTime(FormatSettings.LongDateFormat, std::trunc(THotelSetupTX::SystemDateGet()) + Time()));
    AList.Add(String(u"  0.5 Silently           : ") + (FManuallyInvoked ? u"TRUE" : u"False"));
    const TVersionNumber version = TWin32CL::GetFileVersion(TFileCL::ModuleFileName(0));
    AList.Add(u"  0.6 " + String(BuildByLabel) + u" " + version.Comments);
    AList.Add(u"  0.7 Subversion revision: " + version.SubVersionRevision);
    // Needs both the server and the settings. If either read throws, the lines above are already
    // in AList and EndReportGenNotify keeps them.
    AList.Add(Format(u"  0.8 MSSQL Server/Db ver: %s / %s",
                     {TVarRec(TMSSQLRDBFX::GetMSSQLVersion(TXState::GetDefaultState())),
                      TVarRec(THotelSetupTX::Setting(hsDatabaseVersionNumber, 0))}));
    AList.Add(String());
}

// Handles the showing step: saves the screenshot and the report file, decides whether the program
// goes on, stores the report, then ends the process or counts a recovery. FStage names the step in
// progress, so that ReportOwnFailure can tell where it stopped. Exceptions end here and do not
// reach the pack.
void TEurekaLogHandler::BuildMessage(const TEurekaExceptionInfo& AExceptionInfo, TEurekaActionType AEurekaAction,
                                     bool ASilent, bool& AExecute) {
    if (AEurekaAction != atShowingExceptionInfo) return;
    AExecute = true;
    // SaveToDb reads this member, so the decision made for an earlier exception must not carry
    // over to a silent one, which makes none.
    FTryToRecover = false;
    bool available = false;
    try {
        TLogger* logger = GetFileLogger();
        available = DatabaseAvailable();
        const String screenshot = ScreenshotFilePath();
        try {
            FStage = u"1 Save Screenshot";
            // Removes a picture left by an earlier exception, so that it cannot be stored as the
            // picture of this one.
            DeleteFile(screenshot);
            CrashPack().SaveScreenshot(screenshot, AExceptionInfo);
            // Written whether or not the database answers, and, unlike the screenshot, left in
            // place afterwards.
            WriteNewFile(ReportFilePath(), StringToAnsi(GErrorReportLines->GetText()));
            bool save = false;
            // A silent report, or one under a debugger, makes no decision about recovery;
            // GTerminateApplication keeps the value it had.
            if (!ASilent && !TWin32CL::IsDebuggerAttached()) {
                // Without a main form there is no running program to return to, so the process
                // ends once the report is stored.
                if (!Application()->GetMainForm()) {
                    GTerminateApplication = true;
                } else if (GOnExceptionShowing) {
                    (*GOnExceptionShowing)(this);
                    // Read after the showing handler has run, as that may ask for the end through
                    // SetTerminateApplication. Otherwise a count of 0 or 1 means another try; at 2
                    // FTryToRecover is false and GTerminateApplication becomes true.
                    FTryToRecover = !GTerminateApplication && GRecoveredCount < 2;
                    GTerminateApplication = !FTryToRecover;
                }
            }
            // Shared by the normal path and the one where the question below throws. As save
            // starts false, a failure before the decision stores nothing, while one after a yes
            // still stores the report.
            const auto store = [&] {
                if (!available || !save) return;
                LogStrings(logger, letInfo, u"Saving error report to database...");
                SaveToDb(*GErrorReportLines, AExceptionInfo);
                LogStrings(logger, letInfo, u"Error report saved to database...");
            };
            FStage = u"15 TfrmErrReportError.Create(nil)";
            try {
                if (available) {
                    // Silent reports and freezes are stored without a question, even for a master
                    // login.
                    if (ASilent || CrashPack().FreezeActivate()) {
                        save = true;
                    } else if (GetLoginSMX() && GetLoginSMX()->GetIsMasterLogin()) {
                        LogStrings(logger, letInfo, u"Waiting for user input...");
                        // The second button, No, is the default, so pressing Enter does not store
                        // the report.
                        save = ShowMessageBox(
                                   u"You are logged in as Master!\r\n\r\nAre you sure you want to save the error log?",
                                   u"Save error log?", mbfYesNo | mbfIconQuestion | mbfDefButton2) == idYes;
                        LogStrings(logger, letInfo, u"User input received");
                    } else {
                        save = true;
                    }
                }
            } catch (...) {
                store();
                throw;
            }
            store();
        } catch (...) {
            DeleteFile(screenshot);
            throw;
        }
        // Not earlier, because SaveToDb reads the file, and not later, because the process may end
        // on the next statement and would leave the picture behind.
        DeleteFile(screenshot);
        if (GTerminateApplication) TerminateCurrentProcess(1);
        else ++GRecoveredCount;
        FStage = u"16 TfrmErrReportError.Create(nil)";
    } catch (const std::exception& E) {
        ReportOwnFailure(MessageOf(E), ASilent, available);
    } catch (...) {
        ReportOwnFailure(String(), ASilent, available);
    }
}

// Takes over when BuildMessage itself fails. A silent report goes to the file log, a freeze just
// marks the program for ending, and otherwise a form shows the message with the report lines.
void TEurekaLogHandler::ReportOwnFailure(const String& AMessage, bool ASilent, bool ADatabaseAvailable) {
    try {
        // FStage still holds the step that failed, so the text reads like "State :1 Save
        // Screenshot" followed by the message.
        FStage = u"State :" + FStage + u"\r" + AMessage;
        if (ASilent) {
            LogStrings(GetFileLogger(), letError, u"EurekaLogHandler.ExceptionActionNotify", FStage);
        } else if (CrashPack().FreezeActivate()) {
            GTerminateApplication = true;
        } else {
            // Stands when nobody is logged in or the name cannot be read; the inner guard lets the
            // form appear all the same.
            String hotel = u"Unknown Hotel";
            if (ADatabaseAvailable) {
                try {
                    if (TLoginSMX* login = LoggedIn()) hotel = LoggedInHotelName(*login);
                } catch (...) {
                }
            }
            TEurekaLogReportForm form(nullptr);
            form.Execute(AMessage + u"(" + FStage + u").", GErrorReportLines, hotel);
        }
    } catch (...) {
        // Nothing reaches the pack.
    }
}

// Stores the report as a pending row, the state that TErrorLogFX selects for mailing. Storing has
// its own guard: an error there is logged and not passed on, so BuildMessage can finish.
void TEurekaLogHandler::SaveToDb(TStrings& AList, const TEurekaExceptionInfo& AExceptionInfo) {
    // AList is GErrorReportLines itself. The report file was written before this, so the recovery
    // lines appear in the stored note but not in that file.
    if (FTryToRecover || GRecoveredCount != 0) {
        for (int i = 0; i < AList.Count(); ++i) {
            if (Pos(BuildByLabel, AList[i]) == 0) continue;
            // With the label at index 6 and both lines wanted, the count goes in at 7 and the
            // recovery line at 8. The loop then stops, so the lines are added once.
            int at = i + 1;
            if (GRecoveredCount != 0)
                AList.Insert(at++, Format(u"<TR><TD>  Recovered # :</TD><TD>%d</TD></TR>", {TVarRec(GRecoveredCount)}));
            if (FTryToRecover)
                AList.Insert(at, Format(u"<TR><TD>  Try to recover? :</TD><TD>%s</TD></TR>",
                                        {TVarRec(BoolToStr(FTryToRecover, true))}));
            break;
        }
    }
    try {
        // This text comes from the exception and not from the lines masked in EndReportGenNotify,
        // so it needs a masking of its own.
        const std::string logText = StringToAnsi(MaskSecrets(AExceptionInfo.ToString(), ReportSecrets()));
        FStage = u"11 PNGStream.LoadFromFile(s)";
        const std::string screenshot = ReadFileBytes(ScreenshotFilePath());
        // The log text and the picture are read before this line, so a failure in either starts no
        // transaction.
        TStateScope session(EurekaLogHandler::SaveToDbStateName, {ssoStartTransaction, ssoReserved});
        {
            // The inner block destroys the query before the commit, while the session it works on
            // still exists.
            TErrorLogFX query(nullptr, session.State());
            query.SetSelectMode({smNone});
            TBasicClient* client = query.GetClient();
            FStage = u"12 ErrorLogFX.Properties";
            client->Open();
            client->Insert();
            query.Properties->SetDate(THotelSetupTX::SystemDateTimeGet());
            query.Properties->SetState(eltPending);
            query.Properties->SetNote(AList.GetText());
            query.Properties->GetScreenDump()->SetValue(Variant(BlobText(screenshot)));
            query.Properties->GetLogFile()->SetValue(Variant(BlobText(logText)));
            FStage = u"13 ErrorLogFX.Client.ApplyUpdates";
            client->ApplyUpdates(-1);
            int identity = 0;
            query.GetIdentity(identity);
        }
        session.Commit();
    } catch (const std::exception& E) {
        // When the row cannot be stored, the log gets both the error that prevented it and the
        // lines of the report.
        TLogger* logger = GetFileLogger();
        LogStrings(logger, letError, ClassName() + SaveToDbMethod + u" Eview Exception", MessageOf(E));
        LogStringList(logger, letError, ClassName() + SaveToDbMethod + u" OriginalException", AList);
    } catch (...) {
    }
}

// Hands an exception to the pack marked as silent. FManuallyInvoked stays set while the pack
// works, so that ExceptionActionNotify suppresses the showing step and BuildMessage stores the
// report without a question. Exceptions from the pack are swallowed here.
void TEurekaLogHandler::InvokeSilently(Exception* AExcp, const String& ExtraLogging) {
    // Not made again once the unit has shut down: the exception then goes to the pack alone.
    if (!GShutDown) EnsureHook();
    // Owns the substitute for a null AExcp; declared here so that it lives until the pack has
    // finished with it.
    std::unique_ptr<Exception> missing;
    if (!AExcp) {
        missing = std::make_unique<Exception>(
            u"Programming error. Always remember to pass Exception object to InvokeSilently");
        AExcp = missing.get();
    }
    // Changes the caller's own object: "Import" with the message "Disk full" gives "[Import] Disk
    // full".
    if (!ExtraLogging.empty()) AExcp->SetMessage(u"[" + ExtraLogging + u"] " + AExcp->Message());
    TEurekaLogHandler* hook = GInstance;
    if (hook && hook->FBuildingReport > 0) {
        // Raised while the hook builds a report's product section: through the pack it would build
        // the same section again, and fail again, without end.
        try {
            WriteLog(AExcp->ClassName() + u": " + AExcp->Message());
        } catch (...) {
        }
        return;
    }
    // A report made while another one is handled leaves the mark of the outer one as it was.
    const bool outer = hook && hook->FManuallyInvoked;
    if (hook) hook->FManuallyInvoked = true;
    try {
        CrashPack().HandleException(*AExcp);
    } catch (...) {
    }
    // The hook may have gone while the pack handled the exception.
    if (hook && hook == GInstance) hook->FManuallyInvoked = outer;
}

namespace EurekaLogHandler {

String ScreenshotFileName() {
    const String name = ExtractFileName(TFileCL::ModuleFileName(0));
    const size_t dot = name.rfind(u'.');
    // Cuts at the last dot: "App.Test.exe" gives "App.Test.png", and a name without a dot just
    // gets ".png" added.
    return (dot == String::npos ? name : name.substr(0, dot)) + u".png";
}

TEurekaLogHandler* EurekaLogHandlerInstance() { return GInstance; }

// Null until the hook is first made and again after Finalization. The unit keeps ownership, so
// callers must not free the list or hold it past that point.
TStringList* ErrorReportLines() { return GErrorReportLines; }

int RecoveredCount() { return GRecoveredCount; }

bool TerminateApplication() { return GTerminateApplication; }

// Sets the mark without ending anything itself; BuildMessage acts on it after it has tried to
// store the report.
void SetTerminateApplication(bool Value) { GTerminateApplication = Value; }

void SetOnExceptionShowing(TNotifyEvent Value) {
    delete GOnExceptionShowing;
    // An empty handler is kept as null, so BuildMessage's test of the pointer also tells whether
    // there is a handler to call.
    GOnExceptionShowing = Value ? new TNotifyEvent(std::move(Value)) : nullptr;
}

VELMORA_STARTUP_CODE void Initialization() {
    // Cleared first, so that InvokeSilently may make the hook again when the unit is started after
    // a Finalization.
    GShutDown = false;
    EnsureHook();
    // Comes after EnsureHook, so the hook exists before the settings store can send its first
    // silent report.
    HotelSetupHooks::SetSilentReport(&SilentReportOfSettings);
}

void Finalization() {
    // The order matters: the settings store is cut off first, then GShutDown is set, so that a
    // silent report during the deletions cannot make a new hook. The handler goes before the lines
    // its events write to.
    HotelSetupHooks::SetSilentReport(nullptr);
    GShutDown = true;
    delete GInstance;
    GInstance = nullptr;
    delete GErrorReportLines;
    GErrorReportLines = nullptr;
    SetOnExceptionShowing(nullptr);
    EurekaLogReportForm::Finalization();
}

}  // namespace EurekaLogHandler
