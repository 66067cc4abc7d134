// The client data set of the extended query (see DataComponentsClient.h): its events announced by number,
// the apply through the query's provider with its recovery and readable error texts, and the row
// operations the table-bound classes use.
#include "database/DataComponentsClient.h"

#include "database/DataComponentsQuery.h"
#include "database/PoolableState.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

// Holds a query's rows in memory and sends their changes back through that query. A client finds
// its query as its owner; when a master query is set, opening first hooks the client to the nested
// field of the master's client. Data-set events go out through one event subject, which the
// destructor drops before it closes the cursor. An apply posts the open row, collects the secret
// values to mask and runs the base apply; if that raises and the session proves lost outside a
// transaction, it reconnects and tries once more. Scrolling also brings the owning query's
// relations in step.
bool IsReadOnlyState(TXState* State) { return State && State->GetTitle() == DefaultStateName; }

}  // namespace

// ---- TDataSetFieldClient ------------------------------------------------------------------------

TDataSetFieldClient::TDataSetFieldClient(TComponent* AOwner) : TClientDataSet(AOwner) {}

TDataSetFieldClient::~TDataSetFieldClient() {
    // Without this the master would keep a pointer to a destroyed client and notify it later.
    if (FMasterFX) FMasterFX->RemoveFreeNotification(this);
}

TExtQuery* TDataSetFieldClient::GetQuery() const { return dynamic_cast<TExtQuery*>(GetOwner()); }

void TDataSetFieldClient::SetMasterFX(TExtQuery* Value) {
    if (Value == FMasterFX) return;
    // The registration moves with the pointer, so that only the master held at the moment reports
    // its destruction here.
    if (FMasterFX) FMasterFX->RemoveFreeNotification(this);
    FMasterFX = Value;
    if (FMasterFX) FMasterFX->FreeNotification(this);
}

void TDataSetFieldClient::Notification(TComponent* AComponent, TOperation Operation) {
    TClientDataSet::Notification(AComponent, Operation);
    // A master destroyed first leaves the client without a master instead of with a dangling
    // pointer.
    if (Operation == opRemove && AComponent == FMasterFX) FMasterFX = nullptr;
}

void TDataSetFieldClient::SetActive(bool Value) {
    // Only a change from closed to open looks for the nested field. The flag keeps out an opening
    // that comes from inside SetDataSetField, which would start the same search again.
    if (Value && !GetActive() && FMasterFX && !FSettingDataSetField) {
        TExtQuery* query = GetQuery();
        if (!query || query->GetName().empty())
            throw Exception(u"TDataSetFieldClient..SetActive: Client.Query doesn't have a component name.");
        // The field is searched under the component name of this client's query: a query named
        // Orders needs a data-set field Orders in the master's client.
        auto* field = dynamic_cast<TDataSetField*>(FMasterFX->GetClient()->FindField(query->GetName()));
        if (!field) throw Exception(u"TDataSetFieldClient..SetActive: Master Client doesn't have a TDataSetField.");
        SetDataSetField(field);
    }
    TClientDataSet::SetActive(Value);
}

void TDataSetFieldClient::SetDataSetField(TDataSetField* Value) {
    FSettingDataSetField = true;
    try {
        TClientDataSet::SetDataSetField(Value);
    } catch (...) {
        // The flag must fall on the failing path too, or later openings would skip the search for
        // the nested field.
        FSettingDataSetField = false;
        throw;
    }
    FSettingDataSetField = false;
}

// ---- TBasicClient: life and events --------------------------------------------------------------

TBasicClient::TBasicClient(TComponent* AOwner)
    : TDataSetFieldClient(AOwner), FEventSubject(std::make_unique<TzqSubject>()) {
    // A row the apply could not write keeps its change in the log (raSkip): the whole apply was
    // undone, and the caller decides what to do with the changes.
    OnReconcileError = [this](TClientDataSet*, EReconcileError& E, TUpdateKind, TReconcileAction& Action) {
        // Runs inside the base class's apply. The text is kept for ApplyOnce, which throws it once
        // the apply has returned; a further failing row overwrites it.
        FReconcileError = Masked(E.Message());
        Action = raSkip;
    };
}

TBasicClient::~TBasicClient() {
    // Closing announces nothing any more: the subject's observers belong to an owner that is
    // going away.
    FEventSubject.reset();
    OnClientActive = nullptr;
    CloseCursor();
}

void TBasicClient::Announce(TClientMessage Msg) {
    // The subject is null once the destructor has begun, so the events of the closing cursor end
    // here.
    if (FEventSubject) FEventSubject->Notify(Msg, this);
}

void TBasicClient::DoBeforeOpen() {
    TDataSetFieldClient::DoBeforeOpen();
    Announce(cmBeforeOpen);
}
void TBasicClient::DoAfterOpen() {
    TDataSetFieldClient::DoAfterOpen();
    Announce(cmAfterOpen);
}
void TBasicClient::DoBeforeClose() {
    TDataSetFieldClient::DoBeforeClose();
    Announce(cmBeforeClose);
}
void TBasicClient::DoAfterClose() {
    TDataSetFieldClient::DoAfterClose();
    Announce(cmAfterClose);
}
void TBasicClient::DoBeforeInsert() {
    TDataSetFieldClient::DoBeforeInsert();
    Announce(cmBeforeInsert);
}
void TBasicClient::DoAfterInsert() {
    TDataSetFieldClient::DoAfterInsert();
    Announce(cmAfterInsert);
}
void TBasicClient::DoBeforeEdit() {
    TDataSetFieldClient::DoBeforeEdit();
    Announce(cmBeforeEdit);
}
void TBasicClient::DoAfterEdit() {
    TDataSetFieldClient::DoAfterEdit();
    Announce(cmAfterEdit);
}
void TBasicClient::DoBeforePost() {
    TDataSetFieldClient::DoBeforePost();
    Announce(cmBeforePost);
}
void TBasicClient::DoAfterPost() {
    TDataSetFieldClient::DoAfterPost();
    Announce(cmAfterPost);
}
void TBasicClient::DoBeforeCancel() {
    Announce(cmBeforeCancel);
    TDataSetFieldClient::DoBeforeCancel();
}
void TBasicClient::DoAfterCancel() {
    TDataSetFieldClient::DoAfterCancel();
    Announce(cmAfterCancel);
}
void TBasicClient::DoBeforeDelete() {
    TDataSetFieldClient::DoBeforeDelete();
    Announce(cmBeforeDelete);
}
void TBasicClient::DoAfterDelete() {
    TDataSetFieldClient::DoAfterDelete();
    Announce(cmAfterDelete);
}
void TBasicClient::DoBeforeScroll() {
    TDataSetFieldClient::DoBeforeScroll();
    Announce(cmBeforeScroll);
}
void TBasicClient::DoBeforeRefresh() {
    TDataSetFieldClient::DoBeforeRefresh();
    Announce(cmBeforeRefresh);
}
void TBasicClient::DoAfterRefresh() {
    TDataSetFieldClient::DoAfterRefresh();
    Announce(cmAfterRefresh);
}
void TBasicClient::DoOnCalcFields() {
    TDataSetFieldClient::DoOnCalcFields();
    Announce(cmCalcFields);
}
void TBasicClient::DoOnNewRecord() {
    TDataSetFieldClient::DoOnNewRecord();
    Announce(cmNewRecord);
}

void TBasicClient::DoAfterScroll() {
    // The owning query's relations follow the client's current row.
    if (TExtQuery* query = GetQuery()) query->SyncronizeAll(query->GetAutoSync());
    // The handler and the observers come after the relations, so with auto-sync on they find
    // detail rows that match the new row.
    TDataSetFieldClient::DoAfterScroll();
    Announce(cmAfterScroll);
}

void TBasicClient::SetActive(bool Value) {
    if (!Value && !GetIndexName().empty()) SetIndexName(String());
    TDataSetFieldClient::SetActive(Value);
    // Follows every call that succeeds, even when the client was already in the state asked for;
    // an opening that raises skips it.
    if (OnClientActive) OnClientActive(this);
}

// ---- copying and fields -------------------------------------------------------------------------

void TBasicClient::Assign(const TPersistent* Source) {
    // The const is cast away because the copy has to walk the source's cursor, which is put back
    // at the end.
    auto* source = dynamic_cast<TClientDataSet*>(const_cast<TPersistent*>(Source));
    if (!source) {
        TDataSetFieldClient::Assign(Source);
        return;
    }
    Close();
    GetFieldDefs().Clear();
    for (const TFieldDef& d : source->GetFieldDefs().List()) GetFieldDefs().Add(d);
    CreateDataSet();
    // A closed source hands over its structure only, and this client is left open and empty.
    if (!source->GetActive()) return;
    const TBookmark mark = source->GetBookmark();
    try {
        // Columns are paired by position, not by name; surplus ones on either side are left out.
        const int columns = std::min(FieldCount(), source->FieldCount());
        for (source->First(); !source->Eof(); source->Next()) {
            Append();
            for (int i = 0; i < columns; ++i) Fields(i).SetValue(source->Fields(i).GetValue());
            Post();
        }
    } catch (...) {
        if (source->BookmarkValid(mark)) source->GotoBookmark(mark);
        throw;
    }
    if (source->BookmarkValid(mark)) source->GotoBookmark(mark);
}

void TBasicClient::CreateFieldDefs(bool DoCreateSQL) {
    // The former setting is restored rather than simply switched on, so a caller that had silenced
    // the subject keeps it silenced.
    const bool enabled = FEventSubject->GetEnabled();
    FEventSubject->SetEnabled(false);
    try {
        if (TExtQuery* query = GetQuery()) {
            if (DoCreateSQL) query->CreateSQL();
            query->UpdateFieldDefs();
        }
        UpdateFieldDefs();
        // CreateField returns a field that exists already, so a second call adds no duplicates.
        for (const TFieldDef& d : GetFieldDefs().List()) CreateField(this, d.Name, d.DataType, d.Size, d.Required);
    } catch (...) {
        FEventSubject->SetEnabled(enabled);
        throw;
    }
    FEventSubject->SetEnabled(enabled);
    Announce(cmFieldDefsMade);
}

// ---- rows ---------------------------------------------------------------------------------------

void TBasicClient::DeleteAll() {
    // Controls the caller has disabled itself stay disabled at the end; only a disabling done here
    // is undone.
    const bool wasEnabled = !ControlsDisabled();
    if (wasEnabled) DisableControls();
    try {
        // Each Delete leaves the cursor on a neighbouring row, so the loop needs no Next. One that
        // raises ends the loop with the earlier rows already deleted.
        First();
        while (!IsEmpty()) Delete();
    } catch (...) {
        if (wasEnabled) EnableControls();
        throw;
    }
    if (wasEnabled) EnableControls();
}

String TBasicClient::GetValuesAsCSV(const String& AFieldName) {
    if (!GetActive()) return String();
    TField& field = FieldByName(AFieldName);
    String out;
    // The flag, not an empty text, decides on the comma, so empty values keep their place: an
    // empty value followed by 5 gives ",5".
    bool first = true;
    // The cursor stays at the end of the rows afterwards; a caller that needs its row must restore
    // it.
    for (First(); !Eof(); Next()) {
        if (!first) out += u",";
        out += field.GetAsString();
        first = false;
    }
    return out;
}

bool TBasicClient::LocateByRecNo(int ARecNo, const String& AFunction) {
    String error;
    if (GetRecNo() != ARecNo) {
        try {
            SetRecNo(ARecNo);
        } catch (const Exception& E) {
            // A failed move is not yet the verdict: the row number reached decides below, and this
            // text only completes the message.
            error = E.Message();
        }
    }
    // An empty client whose row number already equals ARecNo answers false instead of raising.
    if (GetRecNo() == ARecNo) return GetRecordCount() > 0;
    throw Exception(Format(u"%s.LocateByRecNo: %s: Unable to find %d RecId in %s dataset with %d records.\r"
                           u"(Filtered: %d Filter= \"%s\")\r\r%s",
                           {ClassName(), AFunction, ARecNo, GetOwner() ? GetOwner()->ClassName() : String(),
                            GetActive() ? GetRecordCount() : 0, GetFiltered() ? 1 : 0, GetFilter(), error}));
}

// ---- the change log and its apply ---------------------------------------------------------------

bool TBasicClient::UpdatesPending() {
    if (!GetActive()) return false;
    // Asking the question can therefore raise, when the row being edited cannot be posted.
    if (GetState() == dsEdit || GetState() == dsInsert) Post();
    return GetChangeCount() > 0;
}

std::vector<String> TBasicClient::PasswordValues() const {
    std::vector<String> out;
    const TDeltaPacket delta = GetDelta();
    const TExtQuery* query = GetQuery();
    const TTableDef* def = query ? query->GetTableDef() : nullptr;
    for (size_t c = 0; c < delta.Columns.size(); ++c) {
        if (!IsCredentialColumn(def, delta.Columns[c].Def.Name)) continue;
        for (const TDeltaRow& row : delta.Rows) {
            // An error text may show the value before or after the change, so both are collected.
            for (const TDbRow* values : {&row.OldValues, &row.NewValues}) {
                if (c >= values->size()) continue;
                const String text = VarToStr((*values)[c]);
                if (!text.empty()) out.push_back(text);
            }
        }
    }
    if (query)
        for (String& text : query->CredentialValues(delta))
            if (!text.empty()) out.push_back(std::move(text));
    return out;
}

String TBasicClient::Masked(String Text) const { return MaskSecrets(std::move(Text), FSecrets); }

int TBasicClient::ApplyOnce(const String& AfterText) {
    FReconcileError.clear();
    const int errors = TDataSetFieldClient::ApplyUpdates(0);
    // With the re-raise off the caller gets the number of errors and no text. The stored text is
    // masked already; AfterText must come in masked.
    if (errors > 0 && FReRaiseReconcileError) throw Exception(FReconcileError + AfterText);
    return errors;
}

int TBasicClient::ApplyUpdates(int /*MaxErrors*/) {
    TExtQuery* query = GetQuery();
    TXState* state = query ? query->GetState() : nullptr;
    // The refusal comes before the check for changes, so it is raised even with nothing to apply.
    if (IsReadOnlyState(state))
        throw Exception((query ? query->ClassName() : String()) + u"(" + ClassName() +
                        u").ApplyUpdates on ReadOnly state not permited!");
    if (GetState() == dsEdit || GetState() == dsInsert) Post();
    if (GetChangeCount() == 0) return 0;
    // Collected before the apply, because the reconcile handler masks its text while the apply is
    // running.
    FSecrets = PasswordValues();
    const bool namesLastSQL = state && query->GetReconnectEnabled() && !IsReadOnlyState(state);
    if (namesLastSQL) PrepareLastSQL(state);
    String message;
    String lastSQL;
    try {
        return ApplyOnce(String());
    } catch (const Exception& E) {
        // Read first, before the check of the session or a reconnect can put the session to other
        // use.
        if (namesLastSQL) lastSQL = LastSQLOfState(state);
        message = ClassName() + u".ApplyUpdates: " + E.Message();
        if (query && query->GetTableDef()) message += u"\r" + query->GetTableDef()->GetAssignedFieldValues();
    }
    // Without a pooled session, or with reconnecting off, the failure is only reported. Otherwise
    // the state of the session decides: alive, the statements are added to the report; lost inside
    // a transaction, the loss is raised after reconnecting; lost outside one, the apply is
    // repeated.
    if (!state || !query->GetReconnectEnabled()) throw Exception(Masked(message));
    if (state->IsAlive()) {
        if (!IsReadOnlyState(state)) message += u"\rLast SQL: " + lastSQL;
        message += u"\rTExtQuery.SQL (may be incorrect SQL): " + query->GetSQL().GetText();
        throw Exception(Masked(message));
    }
    message = Masked(message);
    if (state->InTransaction()) {
        // The transaction's work is gone with the connection: the caller must not carry on as if
        // it were still open.
        state->Reconnect();
        throw EBrokenConnectionException(ClassName(), u"ApplyUpdates",
                                         u"Broken connection (Command failed)\r" + message);
    }
    state->Reconnect();
    // This second try has no handler of its own: what it raises goes straight to the caller, and a
    // reconcile error carries the first failure's text behind it.
    return ApplyOnce(Format(u" (...After reconnect - Original Error: %s)", {message}));
}

bool TBasicClient::ExtApplyUpdates() { return ApplyUpdates(0) == 0; }

bool TBasicClient::ExtApplyUpdates(int& RecErrCount) {
    if (GetState() == dsEdit || GetState() == dsInsert) Post();
    // Counted after the post, so that the row just edited is included.
    RecErrCount = GetChangeCount();
    if (RecErrCount == 0) return true;
    const int errors = ApplyUpdates(0);
    // With 3 changes, an apply without errors leaves RecErrCount at 3 and answers true. One error
    // sets it to 1 and answers false, which is reached only with the re-raise off, since ApplyOnce
    // throws otherwise.
    if (errors > 0) RecErrCount = errors;
    return errors == 0;
}
