// The crash-report pack's handler lists, the inactive default pack, the reporting pack and the
// component through which a program registers its handlers (see CrashPack.h).
#include "platform/crash/CrashPack.h"

#include "platform/db/DbBackend.h"
#include "platform/os/FileSystem.h"

#include <algorithm>

namespace {

// Keeps four lists of handlers, runs each as a chain that a handler can end, and holds the pack
// that CrashPack hands out. In the reporting pack, HandleException goes from the notify chain
// through the begin and end report chains to the action chain, which runs twice. A TEurekaLogV7
// takes its pack once, at construction, so SetCrashPack must come before the components meant for
// the new pack, and that pack must outlive them.
TCrashPack* Replaced = nullptr;
TInactiveCrashPack* Inactive = nullptr;  // made on first use, freed by ReleaseCrashPack

// Handles are unique, so the first match is the only one. The result tells Unregister whether to
// go on to the next list.
template <class V> bool Withdraw(V& Slots, int Handle) {
    auto it = std::find_if(Slots.begin(), Slots.end(), [Handle](const auto& s) { return s.Handle == Handle; });
    if (it == Slots.end()) return false;
    Slots.erase(it);
    return true;
}

// Calls each handler of a copy of the list (a handler may withdraw others) until one stops the chain.
template <class V, class F> void CallChain(const V& Slots, F Call) {
    // Because of the copy, a handler withdrawn during the pass is still called in it, and one
    // registered during the pass waits for the next.
    const V copy = Slots;
    for (const auto& s : copy) {
        // Set anew for each handler, so one that leaves the flag alone lets the chain go on.
        bool next = true;
        Call(s.Handler, next);
        if (!next) break;
    }
}

const char* ModuleTypeText(TEurekaModuleType T) {
    switch (T) {
    case mtMainModule: return "program";
    case mtPackage: return "package";
    case mtLibrary: return "library";
    default: return "unknown";
    }
}

}  // namespace

String TEurekaExceptionInfo::ToString() const {
    String s = u"Exception class: " + ExceptionClass + u"\r\nMessage: " + ExceptionMessage + u"\r\nCall stack:\r\n";
    // One entry gives a line such as "  app.exe (program) Main"; an empty stack leaves just the
    // heading.
    for (const TEurekaCallStackEntry& e : CallStack)
        s += u"  " + e.ModuleName + u" (" + Utf8ToString(ModuleTypeText(e.ModuleType)) + u") " + e.Location + u"\r\n";
    return s;
}

int TCrashPack::RegisterExceptionNotify(TEurekaExceptionNotifyEvent Handler) {
    // All four lists draw from the same counter, so a handle names one handler across them.
    // Numbers start at 1 and are not used again after a withdrawal.
    FNotify.push_back({FNextHandle, std::move(Handler)});
    return FNextHandle++;
}
int TCrashPack::RegisterExceptionAction(TEurekaExceptionActionEvent Handler) {
    FAction.push_back({FNextHandle, std::move(Handler)});
    return FNextHandle++;
}
int TCrashPack::RegisterBeginReportGen(TEurekaLogBuilderEvent Handler) {
    FBegin.push_back({FNextHandle, std::move(Handler)});
    return FNextHandle++;
}
int TCrashPack::RegisterEndReportGen(TEurekaLogBuilderEvent Handler) {
    FEnd.push_back({FNextHandle, std::move(Handler)});
    return FNextHandle++;
}

void TCrashPack::Unregister(int Handle) {
    // The || chain stops at the first list that held the handle; an unknown handle changes
    // nothing.
    Withdraw(FNotify, Handle) || Withdraw(FAction, Handle) || Withdraw(FBegin, Handle) || Withdraw(FEnd, Handle);
}

size_t TCrashPack::HandlerCount() const { return FNotify.size() + FAction.size() + FBegin.size() + FEnd.size(); }

bool TCrashPack::NotifyException(TEurekaExceptionInfo& Info) {
    // The handlers share this one answer: each sees what the ones before it left and may overturn
    // it, so the last to write decides. With no handlers it stays true.
    bool handle = true;
    CallChain(FNotify, [&](const TEurekaExceptionNotifyEvent& h, bool& next) { h(Info, handle, next); });
    return handle;
}

bool TCrashPack::NotifyAction(TEurekaExceptionInfo& Info, TEurekaActionType Action, const String& AdditionalInfo) {
    // Works as in NotifyException: yes unless a handler says otherwise, and the last one to write
    // wins.
    bool execute = true;
    CallChain(FAction, [&](const TEurekaExceptionActionEvent& h, bool& next) {
        h(Info, Action, AdditionalInfo, execute, next);
    });
    return execute;
}

void TCrashPack::NotifyBeginReport(TBaseLogBuilder& Builder) {
    CallChain(FBegin, [&](const TEurekaLogBuilderEvent& h, bool& next) { h(Builder, next); });
}

void TCrashPack::NotifyEndReport(TBaseLogBuilder& Builder) {
    CallChain(FEnd, [&](const TEurekaLogBuilderEvent& h, bool& next) { h(Builder, next); });
}

String ExceptionClassName(const Exception& E) {
    if (dynamic_cast<const EDbError*>(&E)) return EDatabaseError::StaticClass()->ClassName();
    return E.ClassName();
}

void TReportingCrashPack::HandleException(Exception& E) {
    TEurekaExceptionInfo info;
    info.ExceptionObject = &E;
    info.ExceptionClass = ExceptionClassName(E);
    info.ExceptionMessage = E.Message();
    // The prepared stack serves one exception. The clear is needed because a moved-from vector has
    // no guaranteed content.
    info.CallStack = std::move(FNextStack);
    FNextStack.clear();
    // Counted before the handlers answer, so declined exceptions are included.
    ++FCount;
    FLastHandled = NotifyException(info);
    // Reset before the early return, so that a declined exception does not keep the dialog state
    // of the one before.
    FLastDialog = false;
    if (!FLastHandled) return;
    TBaseLogBuilder builder;
    try {
        NotifyBeginReport(builder);
        // This assignment replaces whatever a begin handler put in Report; an end handler sees the
        // full text and may still change it.
        builder.Report = u"<html><body><pre>\r\n" + info.ToString() + u"</pre></body></html>";
        NotifyEndReport(builder);
    } catch (...) {
        // A failing report handler costs the rest of the report building, not the handling.
    }
    // The actions run outside the try block, so an exception from an action handler reaches the
    // caller.
    FLastDialog = NotifyAction(info, atShowingExceptionInfo, String());
    // The answer is ignored, and the action is announced even when the dialog was refused.
    NotifyAction(info, atShowedExceptionInfo, String());
}

bool TReportingCrashPack::SaveScreenshot(const String& FileName, const TEurekaExceptionInfo&) {
    // A 1 x 1 grey picture.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B, 0x55, 0x00,
        0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81,
        0x77, 0xCD, 0x72, 0xB6, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    try {
        TFileWriter f;
        f.Open(FileName, TFileWriter::TMode::CreateNew);
        f.Write(std::string_view(reinterpret_cast<const char*>(png), sizeof png));
        f.Close();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

TCrashPack& CrashPack() {
    if (Replaced) return *Replaced;
    // The inactive pack stays alive while another is in place, so handlers registered with it are
    // still there when it returns.
    if (!Inactive) Inactive = new TInactiveCrashPack();
    return *Inactive;
}

void ReleaseCrashPack() {
    // Components that took this pack must be freed before this, since their destructors still call
    // it.
    delete Inactive;
    Inactive = nullptr;
}

TCrashPack* SetCrashPack(TCrashPack* Pack) {
    // Passing the returned pointer back later restores the earlier state; nullptr means the
    // inactive pack was in use.
    TCrashPack* previous = Replaced;
    Replaced = Pack;
    return previous;
}

TEurekaLogV7::TEurekaLogV7(TComponent* AOwner) : TComponent(AOwner), FPack(&CrashPack()) {}

TEurekaLogV7::~TEurekaLogV7() {
    // Handlers are withdrawn from the pack they went to, even if SetCrashPack has since put
    // another in place.
    for (int h : FHandles) FPack->Unregister(h);
}

void TEurekaLogV7::RegisterEventExceptionNotify(TEurekaExceptionNotifyEvent Handler) {
    FHandles.push_back(FPack->RegisterExceptionNotify(std::move(Handler)));
}
void TEurekaLogV7::RegisterEventExceptionAction(TEurekaExceptionActionEvent Handler) {
    FHandles.push_back(FPack->RegisterExceptionAction(std::move(Handler)));
}
void TEurekaLogV7::RegisterEventBeginReportGen(TEurekaLogBuilderEvent Handler) {
    FHandles.push_back(FPack->RegisterBeginReportGen(std::move(Handler)));
}
void TEurekaLogV7::RegisterEventEndReportGen(TEurekaLogBuilderEvent Handler) {
    FHandles.push_back(FPack->RegisterEndReportGen(std::move(Handler)));
}
