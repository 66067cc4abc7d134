// The stored-procedure component (see SqlStoredProc.h).
#include "platform/db/SqlStoredProc.h"

#include "platform/db/SqlConnection.h"

namespace {

// Runs a stored procedure through the query component, replacing its statement text with a
// procedure name and a parameter list read from the backend. Changing the name or the connection
// reads that list at once when both are set; RunCommand reads it if it is still out of date, makes
// the call and brings the output values back into the parameters. ExecProc and OpenCommand both
// end up in RunCommand.
TDbParamDirection DirectionOf(TParamType T) {
    switch (T) {
    case ptOutput: return pdOutput;
    case ptInputOutput: return pdInputOutput;
    case ptResult: return pdResult;
    default: return pdInput;
    }
}

TParamType ParamTypeOf(TDbParamDirection D) {
    switch (D) {
    case pdOutput: return ptOutput;
    case pdInputOutput: return ptInputOutput;
    case pdResult: return ptResult;
    default: return ptInput;
    }
}

}  // namespace

void TSQLStoredProc::SetStoredProcName(const String& Value) {
    if (Value == FStoredProcName) return;
    Close();
    SetPrepared(false);
    FStoredProcName = Value;
    FParamsRead = false;
    // Read at once so that the caller can set values by name right after; this opens a closed
    // connection.
    if (GetSQLConnection() && !FStoredProcName.empty()) ReadParams();
}

void TSQLStoredProc::SetSchemaName(const String& Value) {
    if (Value == FSchemaName) return;
    Close();
    SetPrepared(false);
    FSchemaName = Value;
    // The list is only marked out of date here; the next run reads it again.
    FParamsRead = false;
}

void TSQLStoredProc::SetSQLConnection(TSQLConnection* Value) {
    // Compared before the inherited call, which stores the new connection and would make the two
    // equal.
    const bool changed = Value != GetSQLConnection();
    TSQLQuery::SetSQLConnection(Value);
    if (!changed) return;
    FParamsRead = false;
    if (Value && !FStoredProcName.empty()) ReadParams();
}

void TSQLStoredProc::ReadParams() {
    std::vector<TDbProcParam> described = Backend().ProcedureParams(FSchemaName, FStoredProcName);
    FParamsRead = true;
    // With nothing described, the parameters the caller has created stay as they are.
    if (described.empty()) return;
    TParams& params = GetParams();
    // The old list is set aside so that values already given carry over to described parameters of
    // the same name.
    std::vector<std::unique_ptr<TParam>> old = std::move(params.FItems);
    params.FItems.clear();
    for (const TDbProcParam& d : described) {
        TParam& p = params.CreateParam(d.DataType, d.Name, ParamTypeOf(d.Direction));
        for (auto& o : old)
            if (o && SameText(o->GetName(), d.Name) && o->IsAssigned()) p.SetValue(o->GetValue());
    }
}

TDbResult TSQLStoredProc::RunCommand() {
    if (FStoredProcName.empty()) Fail(u"No stored procedure name");
    TDbBackend& backend = Backend();
    // Must come before the call list is built, because it replaces the parameters.
    if (!FParamsRead) ReadParams();
    TParams& params = GetParams();
    std::vector<TDbProcParam> call;
    call.reserve(static_cast<size_t>(params.Count()));
    for (int i = 0; i < params.Count(); ++i) {
        const TParam& p = params[i];
        call.push_back({p.GetName(), DirectionOf(p.GetParamType()), p.GetDataType(), p.GetValue()});
    }
    TDbResult result = backend.ExecuteProcedure(FSchemaName, FStoredProcName, call);
    // Both lists run in the same order, so the index pairs them; input parameters keep the
    // caller's values.
    for (int i = 0; i < params.Count(); ++i)
        if (call[static_cast<size_t>(i)].Direction != pdInput) params[i].SetValue(call[static_cast<size_t>(i)].Value);
    return result;
}

// The procedure has already run when the cursor is returned, so its output values are in place
// before the first row is read.
std::unique_ptr<TDbCursor> TSQLStoredProc::OpenCommand() { return FirstResultCursor(RunCommand()); }

int TSQLStoredProc::ExecProc() { return static_cast<int>(TSQLQuery::ExecSQL(false)); }
