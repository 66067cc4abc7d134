// The plain query with its reconnect rule, the stored procedure bound to a pooled session with its
// reconnection and parameter trace, and the thread that runs a procedure while its lock is traced
// (see DataComponentsProc.h).
#include "database/DataComponentsProc.h"

#include "database/DBProcess.h"
#include "database/DataComponentsQuery.h"
#include "database/PoolableState.h"
#include "foundation/FileLogEntries.h"
#include "foundation/SystemTL.h"
#include "platform/db/ServerErrors.h"
#include "platform/os/Clock.h"
#include "platform/rtl/Format.h"

namespace {

bool IsReadOnlyDefault(TXState* State) { return State && State->GetTitle() == DefaultStateName; }

// Whether the session has a transaction open; a session that cannot tell has none.
bool HadTransaction(TXState* State) {
    try {
        return State->InTransaction();
    } catch (const Exception&) {
        return false;
    }
}

String BrokenText(const String& Message) { return u"Broken connection (Command failed)\r" + Message; }

}  // namespace

// ---- TExtSQLQuery --------------------------------------------------------------------------------

void TExtSQLQuery::SetActive(bool Value) {
    try {
        TBaseQuery::SetActive(Value);
    } catch (const Exception& E) {
        TXState* state = GetState();
        if (E.Message().find(u"Lock request") != String::npos || !state || IsReadOnlyDefault(state)) throw;
        const bool transactionLost = HadTransaction(state);
        state->Reconnect();
        if (transactionLost) throw EBrokenConnectionException(ClassName(), u"SetActive", BrokenText(E.Message()));
        throw;
    }
}

// ---- TExtStoredProc ------------------------------------------------------------------------------

namespace {

// A parameter whose value never reaches a log: a password by its name, or a parameter named (less
// its "@") like a credential column of the catalog.
bool IsSecretParam(const String& Name) {
    if (IsPasswordParameter(Name)) return true;
    return IsCredentialColumn(nullptr, !Name.empty() && Name[0] == u'@' ? Name.substr(1) : Name);
}

}  // namespace

TExtStoredProc::TExtStoredProc(TComponent* AOwner) : TSQLStoredProc(AOwner) {
    SetSchemaName(u"dbo");
    SetState(TXState::GetDefaultState());
}

TExtStoredProc::TExtStoredProc(TComponent* AOwner, const String& AProcedureName, TXState* AState, bool Prepare)
    : TExtStoredProc(AOwner) {
    if (AState) SetState(AState);
    SetStoredProcName(AProcedureName);
    SetPrepared(Prepare);
}

TExtStoredProc::~TExtStoredProc() {
    if (FState) FState->RemoveFreeNotification(this);
}

void TExtStoredProc::Notification(TComponent* AComponent, TOperation Operation) {
    TSQLStoredProc::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FState) FState = nullptr;
    if (AComponent == FTrace) FTrace = nullptr;
}

void TExtStoredProc::SetState(TXState* Value) {
    if (!Value) {
        if (FState) FState->RemoveFreeNotification(this);
        FState = nullptr;
        TSQLStoredProc::SetSQLConnection(nullptr);
        return;
    }
    const bool prepared = GetPrepared();
    if (prepared) Unprepare();
    try {
        TSQLStoredProc::SetSQLConnection(Value->GetSQLConnection());
    } catch (const Exception&) {
        if (FReconnectEnabled && !Value->IsAlive()) {
            Value->Reconnect();
            TSQLStoredProc::SetSQLConnection(Value->GetSQLConnection());
        }
        // Otherwise the failure is dropped: the parameters are read again at the first call.
    }
    if (FState != Value) {
        if (FState) FState->RemoveFreeNotification(this);
        FState = Value;
        FState->FreeNotification(this);
    }
    SetNoMetadata(!FState->GetWriteable());
    if (prepared) Prepare();
}

void TExtStoredProc::TraceParams(bool Outputs) {
    TLogger* logger = GetFileLogger();
    if (!logger || !FTraceEnabled) return;
    TParams& params = GetParams();
    for (int i = 0; i < params.Count(); ++i) {
        const TParam& p = params[i];
        const TParamType t = p.GetParamType();
        const bool traced = t == ptInputOutput || (Outputs ? t == ptOutput : (t == ptInput || t == ptUnknown));
        if (!traced) continue;
        const TVarRec value = IsSecretParam(p.GetName()) ? TVarRec(String(PasswordMask)) : TVarRec(p.GetValue());
        ::LogParams(logger, letDebug, ClassName() + u".ExecProc", Outputs ? u"Output param" : u"Input param",
                    u"Parameter;Value", {TVarRec(p.GetName()), value}, ppsBasic);
    }
}

int TExtStoredProc::ExecuteNoting(TFailedCall& AFailed) {
    try {
        return TSQLStoredProc::ExecProc();
    } catch (const Exception&) {
        NoteLastSQL(AFailed);
        throw;
    }
}

int TExtStoredProc::ExecuteWithRecovery(TFailedCall& AFailed) {
    try {
        return ExecuteNoting(AFailed);
    } catch (const Exception& E) {
        if (!FState || !FReconnectEnabled || FState->IsAlive()) throw;
        const bool transactionLost = HadTransaction(FState);
        FState->Reconnect();
        if (transactionLost) throw EBrokenConnectionException(ClassName(), u"ExecProc", BrokenText(E.Message()));
        return ExecuteNoting(AFailed);
    }
}

void TExtStoredProc::NoteLastSQL(TFailedCall& AFailed) {
    // On the trace's thread the failure is dropped, and reading the last statement would take a
    // session of the pool while the calling thread uses it.
    AFailed = TFailedCall();
    if (!FState || FTracing) return;
    int spid = 0;
    try {
        spid = FState->SPID();
    } catch (const Exception&) {
        AFailed.SPIDUnread = true;
        return;
    }
    AFailed.LastSQL = GetLastSQL(spid);
}

int TExtStoredProc::ExecProc() {
    if (FTrace && !FTracing && FTrace->GetActive()) FTrace->Close();
    if (!FTracing) PrepareLastSQL(FState);
    TFailedCall failed;
    try {
        TraceParams(false);
        FExecuteStart = Clock().Now();
        const int result = ExecuteWithRecovery(failed);
        FExecuteEnd = Clock().Now();
        TraceParams(true);
        return result;
    } catch (const Exception& E) {
        if (TLogger* logger = GetFileLogger()) {
            const int tranCount = FState ? FState->TransactionCount() : -1;
            ::LogParams(logger, letError, ClassName() + u".ExecProc", u"Error Calling SP", u"ProcName;TranCount;E",
                        {TVarRec(GetStoredProcName()), TVarRec(tranCount), TVarRec(E.Message())}, ppsBasic2);
        }
        // A session still unable to tell its process id after the recovery fails as that.
        if (failed.SPIDUnread && FState) {
            try {
                FState->SPID();
            } catch (const Exception& R) {
                throw Exception(
                    Format(u"%s.ExecProc Error reading spid and last SQL!\r\r%s\r\rOriginal Exception:\r\n%s",
                           {ClassName(), R.Message(), E.Message()}));
            }
        }
        throw Exception(ClassName() + u".ExecProc Exception: " + E.Message() + u"\rLast SQL:" + failed.LastSQL);
    }
}

int TExtStoredProc::TraceProcessInfo(TExtStoredProc*, bool LockRequestTimeOut) {
    if (!FTraceEnabled) return 0;
    if (!FTrace) {
        FTrace = new TDbProcess(this);
        FTrace->FreeNotification(this);
    }
    if (FTrace->GetActive()) return 0;
    int code = FState ? FTrace->GetErrorStatus(FState) : 0;
    if (LockRequestTimeOut) code = ServerError::LockTimeOut;
    if (code == ServerError::LockTimeOut) {
        // The procedure runs on its own session; the diagnostics use the default session meanwhile.
        // The default session is taken before the thread starts, so the thread never meets the pool.
        TXState* diagnostics = TXState::GetDefaultState();
        FTracing = true;
        TESPThread thread(this, false);
        FTrace->SetThread(&thread);
        try {
            FTrace->SetState(diagnostics);
            FTrace->TraceProcessInfo(FTrace->GetSPId());
        } catch (...) {
            thread.WaitFor();
            FTrace->SetThread(nullptr);
            FTracing = false;
            throw;
        }
        thread.WaitFor();
        FTrace->SetThread(nullptr);
        FTracing = false;
    }
    return code;
}

// ---- TESPThread ----------------------------------------------------------------------------------

TESPThread::TESPThread(TExtStoredProc* AExtStoredProc, bool ADirect)
    : FExtStoredProc(AExtStoredProc), FDirect(ADirect) {
    FThread = std::thread([this] { Execute(); });
}

TESPThread::~TESPThread() { WaitFor(); }

void TESPThread::WaitFor() {
    if (FThread.joinable()) FThread.join();
}

void TESPThread::Execute() {
    try {
        if (FExtStoredProc) FExtStoredProc->ExecProc();
    } catch (...) {
        // The caller learns of the procedure's failure from its own diagnostics.
    }
}
