// The data-set core (see DataSet.h): states, the cursor over the rows a subclass supplies, the
// filter view, the edit buffer, calculated and look-up fields, searching.
#include "platform/db/DataSet.h"

#include "platform/db/FilterExpr.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <climits>

// Points the fields at another row for a moment; the state shows why (dsFilter, dsBlockRead).
class TDataSet::TPeek {
public:
    // Swapping out FPeekCalc instead of overwriting it lets peeks nest: a filter handler that
    // calls Lookup on the same data set gets a second peek, and the destructor hands the outer one
    // its row, index, state and calculated values back.
    TPeek(TDataSet& D, int RowIndex, TDataSetState State)
        : FD(D), FSavedRow(D.FPeekRow), FSavedIndex(D.FPeekIndex), FSavedState(D.FState) {
        FSavedCalc.swap(D.FPeekCalc);
        D.FPeekRow = &D.Row(RowIndex);
        D.FPeekIndex = RowIndex;
        D.FState = State;
        // Runs last because the OnCalcFields handler reads its fields through FPeekRow, and its
        // writes go to FPeekCalc just because FPeekRow is set.
        if (D.FCalcCount > 0) D.Calculate(D.FPeekCalc);
    }
    ~TPeek() {
        FD.FPeekRow = FSavedRow;
        FD.FPeekIndex = FSavedIndex;
        FD.FState = FSavedState;
        FD.FPeekCalc.swap(FSavedCalc);
    }
    TPeek(const TPeek&) = delete;
    TPeek& operator=(const TPeek&) = delete;

private:
    TDataSet& FD;
    const TDbRow* FSavedRow;
    int FSavedIndex;
    TDataSetState FSavedState;
    std::vector<Variant> FSavedCalc;
};

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), FFieldDefs(this), FFields(this) {}

TDataSet::~TDataSet() = default;

// Does not return, so callers such as FieldByName need no value after it. A named component puts
// its name in front, as in "Orders: Record not found".
void TDataSet::Fail(const String& Text) const {
    throw EDatabaseError(GetName().empty() ? Text : GetName() + u": " + Text);
}

void TDataSet::CheckActive() const {
    if (!GetActive()) Fail(u"Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckBiDirectional() const {
    if (FUniDirectional) Fail(u"Operation not allowed on a unidirectional dataset");
}

bool TDataSet::GetCanModify() const { return GetActive() && CanModifyRows(); }

void TDataSet::CheckCanModify() const {
    if (!CanModifyRows()) Fail(u"Cannot modify a read-only dataset");
}

// ---- hooks ------------------------------------------------------------------------------------

#define VELMORA_DATASET_HOOK(Hook, Event)                                                                              \
    void TDataSet::Hook() {                                                                                            \
        if (Event) Event(this);                                                                                        \
    }
// Without a handler the hook does nothing. An exception from a handler passes through to the
// caller, so a Before handler can stop an operation by raising before the rows are touched.
VELMORA_DATASET_HOOK(DoBeforeOpen, BeforeOpen)
VELMORA_DATASET_HOOK(DoAfterOpen, AfterOpen)
VELMORA_DATASET_HOOK(DoBeforeClose, BeforeClose)
VELMORA_DATASET_HOOK(DoAfterClose, AfterClose)
VELMORA_DATASET_HOOK(DoBeforeInsert, BeforeInsert)
VELMORA_DATASET_HOOK(DoAfterInsert, AfterInsert)
VELMORA_DATASET_HOOK(DoBeforeEdit, BeforeEdit)
VELMORA_DATASET_HOOK(DoAfterEdit, AfterEdit)
VELMORA_DATASET_HOOK(DoBeforePost, BeforePost)
VELMORA_DATASET_HOOK(DoAfterPost, AfterPost)
VELMORA_DATASET_HOOK(DoBeforeCancel, BeforeCancel)
VELMORA_DATASET_HOOK(DoAfterCancel, AfterCancel)
VELMORA_DATASET_HOOK(DoBeforeDelete, BeforeDelete)
VELMORA_DATASET_HOOK(DoAfterDelete, AfterDelete)
VELMORA_DATASET_HOOK(DoBeforeScroll, BeforeScroll)
VELMORA_DATASET_HOOK(DoAfterScroll, AfterScroll)
VELMORA_DATASET_HOOK(DoBeforeRefresh, BeforeRefresh)
VELMORA_DATASET_HOOK(DoAfterRefresh, AfterRefresh)
VELMORA_DATASET_HOOK(DoOnCalcFields, OnCalcFields)
VELMORA_DATASET_HOOK(DoOnNewRecord, OnNewRecord)
#undef VELMORA_DATASET_HOOK

// ---- opening and closing ------------------------------------------------------------------------

void TDataSet::SetActive(bool Value) {
    // Setting the present value again runs no events and keeps the cursor where it is.
    if (Value == GetActive()) return;
    if (Value) {
        DoBeforeOpen();
        OpenCursor();
        DoAfterOpen();
        // An empty data set has no row to arrive at, so opening it raises no AfterScroll.
        if (!IsEmpty()) DoAfterScroll();
        return;
    }
    DoBeforeClose();
    CloseCursor();
    DoAfterClose();
}

// The order matters: InternalOpen comes before BindFields, which resolves fields against the
// definitions, and RebuildView comes last because a filter expression is bound to fields that must
// already have their columns.
void TDataSet::OpenCursor() {
    FCurrentRow = nullptr;
    FState = dsOpening;
    try {
        InternalOpen();
        FFieldDefs.SetUpdated(true);
        BindFields();
        InternalFieldsBound();
        FState = dsBrowse;
        RebuildView();
    } catch (...) {
        // The state is still dsOpening or dsBrowse here, so CloseCursor calls InternalClose even
        // when InternalOpen itself failed. A subclass's InternalClose must therefore cope with a
        // half-finished open.
        CloseCursor();
        throw;
    }
    FEditing = FInserting = FModified = false;
    // The cursor starts on view position 0, or on -1 without rows. FBof is true either way; FEof
    // is true at once just for an empty view.
    FCur = ViewCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = FCur < 0;
    CurrentChanged();
}

// An edit in progress is dropped here, not posted. The state goes to dsInactive before
// InternalClose runs, so field reads made from there answer Null, and an error from InternalClose
// is swallowed because this also runs while another exception is being handled.
void TDataSet::CloseCursor() noexcept {
    const bool wasOpen = FState != dsInactive;
    FState = dsInactive;
    FCurrentRow = nullptr;
    FEditing = FInserting = FModified = false;
    FEditRow.clear();
    FCalc.clear();
    FView.clear();
    FViewActive = false;
    FCur = -1;
    FBof = FEof = true;
    if (wasOpen) {
        try {
            InternalClose();
        } catch (...) {
        }
    }
    DestroyDefaultFields();
}

// Does nothing while open, since the bound fields hold column numbers that come from the present
// definitions.
void TDataSet::UpdateFieldDefs() {
    if (GetActive()) return;
    InternalInitFieldDefs();
    FFieldDefs.SetUpdated(true);
}

// Default fields are made when no data field was added by hand; data fields added by hand bind to
// the definitions of their names; calculated fields get a slot of their own.
void TDataSet::BindFields() {
    bool anyData = false;
    for (const auto& f : FFields.FItems)
        if (f->FFieldKind == fkData) anyData = true;
    if (!anyData) {
        std::vector<std::unique_ptr<TField>> made;
        for (const TFieldDef& d : FFieldDefs.List()) {
            // A column for an internal calculated value gets no default field; a field of kind
            // fkInternalCalc added by hand binds to it further down.
            if (d.InternalCalcField) continue;
            auto f = NewField(d.DataType == ftUnknown ? ftString : d.DataType, d.Size);
            f->FFieldName = d.Name;
            f->FRequired = d.Required;
            f->FReadOnly = d.ReadOnly;
            f->FPrecision = d.Precision;
            f->FDefault = true;
            f->FDataSet = this;
            made.push_back(std::move(f));
            FFields.Changed();
        }
        // The data fields go first, in the order of the definitions.
        for (auto& f : FFields.FItems) made.push_back(std::move(f));
        FFields.FItems = std::move(made);
    }
    FDefaultFields = !anyData;
    FCalcCount = 0;
    for (const auto& f : FFields.FItems) {
        switch (f->FFieldKind) {
        case fkData: {
            const int i = FFieldDefs.IndexOf(f->FFieldName);
            if (i < 0) Fail(u"Field '" + f->FFieldName + u"' not found");
            // FFieldNo counts from 1, with 0 and below meaning no column. The definition at index
            // 2 gives FFieldNo 3, and FieldValue reads column 3 - 1 = 2 of the row.
            f->FFieldNo = i + 1;
            f->FCalcSlot = -1;
            break;
        }
        case fkInternalCalc: {
            // Kept in the rows when the data set has a column for it.
            const int i = FFieldDefs.IndexOf(f->FFieldName);
            if (i >= 0 && FFieldDefs[i].InternalCalcField) {
                f->FFieldNo = i + 1;
                f->FCalcSlot = -1;
                break;
            }
            // Without a column the value lives in FCalc, or in FPeekCalc during a peek, at this
            // slot. Slots are handed out in field order: two such fields get 0 and 1 and leave
            // FCalcCount at 2, the size Calculate gives the vector.
            f->FFieldNo = -1;
            f->FCalcSlot = FCalcCount++;
            break;
        }
        case fkCalculated:
        case fkAggregate:
            f->FFieldNo = -1;
            f->FCalcSlot = FCalcCount++;
            break;
        // Neither a column nor a slot: the value is looked up again at each read.
        case fkLookup:
            f->FFieldNo = -1;
            f->FCalcSlot = -1;
            break;
        }
    }
}

// Fields added by hand survive the close, but their FFieldNo returns to 0 so that they count as
// unbound until BindFields runs again. Pointers to default fields must not be kept across a close.
void TDataSet::DestroyDefaultFields() {
    auto& items = FFields.FItems;
    items.erase(
        std::remove_if(items.begin(), items.end(), [](const std::unique_ptr<TField>& f) { return f->FDefault; }),
        items.end());
    FFields.Changed();
    for (auto& f : items) f->FFieldNo = 0;
    FDefaultFields = false;
}

TField& TDataSet::FieldByName(StringView Name) const {
    if (TField* f = FFields.FindField(Name)) return *f;
    Fail(u"Field '" + String(Name) + u"' not found");
}

// Blank pieces are skipped and names are trimmed: "ID; Name;" gives ID and Name, and the last
// pass, starting at the end of the text, finds nothing to add. An unknown name raises through
// FieldByName.
std::vector<TField*> TDataSet::GetFieldList(StringView FieldNames) const {
    std::vector<TField*> out;
    size_t start = 0;
    while (start <= FieldNames.size()) {
        size_t end = FieldNames.find(u';', start);
        if (end == StringView::npos) end = FieldNames.size();
        const String name = Trim(FieldNames.substr(start, end - start));
        if (!name.empty()) out.push_back(&FieldByName(name));
        start = end + 1;
    }
    return out;
}

// Refused while open because fields are bound in OpenCursor; one added later would have no column
// or slot.
TField& TDataSet::AddField(std::unique_ptr<TField> Field) {
    if (GetActive()) Fail(u"Cannot perform this operation on an open dataset");
    return FFields.Add(std::move(Field));
}

void TDataSet::RemoveField(TField* Field) {
    if (GetActive()) Fail(u"Cannot perform this operation on an open dataset");
    FFields.Remove(Field);
}

// ---- the view -----------------------------------------------------------------------------------

int TDataSet::ViewCount() const { return FViewActive ? static_cast<int>(FView.size()) : RowCount(); }

// The position is not checked: callers pass one from 0 to ViewCount() - 1. Without a filter view,
// positions and row numbers are the same.
int TDataSet::ViewToRow(int View) const { return FViewActive ? FView[static_cast<size_t>(View)] : View; }

int TDataSet::RowToView(int Row) const {
    if (Row < 0) return -1;
    if (!FViewActive) return Row < RowCount() ? Row : -1;
    // FView is ascending because RebuildView tests the rows in order, and this search depends on
    // it. With FView {1, 4, 7}, row 4 gives position 1, while row 5 lands on the 7 and gives -1.
    const auto it = std::lower_bound(FView.begin(), FView.end(), Row);
    return it != FView.end() && *it == Row ? static_cast<int>(it - FView.begin()) : -1;
}

bool TDataSet::RowAccepted(int RowIndex) {
    TPeek peek(*this, RowIndex, dsFilter);
    // The expression decides first. OnFilterRecord then sees just the rows that passed, with
    // accept already true, so a handler can narrow the filter but cannot bring back a row the
    // expression refused.
    bool accept = !FFilterExpr || FFilterExpr->Evaluate(FFilterOptions);
    if (accept && OnFilterRecord) OnFilterRecord(this, accept);
    return accept;
}

void TDataSet::RebuildView() {
    // The remembered row pointer is dropped first, as the rows may have moved or gone since it was
    // taken.
    FCurrentRow = nullptr;
    FView.clear();
    FViewActive = false;
    if (!IsFiltering() || FState == dsInactive) return;
    if (FFilterExpr) FFilterExpr->Bind(*this);
    // Comes before RowCount is read, as it may bring in more rows; a view built from part of them
    // would miss matches.
    RowsNeeded(-1);
    const int n = RowCount();
    std::vector<int> view;
    for (int i = 0; i < n; ++i)
        if (RowAccepted(i)) view.push_back(i);
    // The view is built aside and put in place when complete. While the filter runs, or if it
    // raises, FViewActive is false and the unfiltered rows are the view.
    FView = std::move(view);
    FViewActive = true;
}

// KeepRow is a row number, not a view position, and may be -1. If that row is not in the new view,
// the cursor stays at its old position, capped to the last one: old position 4 with 3 rows left
// gives 2. Coming from -1 with rows now present, it goes to 0.
void TDataSet::RowsChanged(int KeepRow) {
    if (!GetActive()) return;
    const int oldPos = FCur;
    RebuildView();
    const int count = ViewCount();
    int pos = RowToView(KeepRow);
    if (pos < 0) pos = std::min(oldPos, count - 1);
    if (pos < 0 && count > 0) pos = 0;
    FCur = pos;
    if (count == 0) FBof = FEof = true;
    else FBof = FEof = false;
    CurrentChanged();
}

int TDataSet::CurrentRow() const {
    if (!GetActive() || FCur < 0 || FCur >= ViewCount()) return -1;
    return ViewToRow(FCur);
}

// Target must be the vector SetFieldValue would choose at this moment, FPeekCalc during a peek and
// FCalc otherwise, because the handler's values are written there and not through this parameter.
// Slots start as Null, so a field the handler skips does not show the value of the row before.
void TDataSet::Calculate(std::vector<Variant>& Target) {
    Target.assign(static_cast<size_t>(FCalcCount), Null());
    const TDataSetState saved = FState;
    FState = dsCalcFields;
    try {
        DoOnCalcFields();
    } catch (...) {
        FState = saved;
        throw;
    }
    FState = saved;
}

// Has to follow a change of FCur, of the rows or of the edit state; otherwise FCalc would still
// belong to the former row. With no row and no edit, the slots are set to Null.
void TDataSet::CurrentChanged() {
    FCurrentRow = nullptr;
    if (FCalcCount > 0 && (FEditing || CurrentRow() >= 0)) Calculate(FCalc);
    else if (FCalcCount > 0 || !FCalc.empty()) FCalc.assign(static_cast<size_t>(FCalcCount), Null());
}

const TDbRow* TDataSet::ActiveRow() const {
    // A peek wins over the edit buffer, so filtering or searching during an edit reads the row
    // being tested and not the unposted values.
    if (FPeekRow) return FPeekRow;
    if (FEditing) return &FEditRow;
    const int r = CurrentRow();
    return r < 0 ? nullptr : &Row(r);
}

// ---- field values -------------------------------------------------------------------------------

const Variant& TDataSet::FieldValue(const TField& Field, Variant& Temp) const {
    // The answer is a reference into the row, into the calculated values or to Temp, so the caller
    // must keep Temp alive and must not hold the reference across a change of the data set.
    if (FState == dsInactive) {
        Temp = Null();
        return Temp;
    }
    switch (Field.StoredKind()) {
    case fkData: {
        const TDbRow* row = ActiveRow();
        // The edit buffer and a peeked row are never remembered, since the pointer would be wrong
        // as soon as the edit or peek ends.
        if (FRowsStayInPlace && row && !FEditing && !FPeekRow) {
            FCurrentRow = row;
            FCurrentAt = FCur;
        }
        const size_t col = static_cast<size_t>(Field.FFieldNo - 1);
        // A field without a column, or a row shorter than the definitions, reads as Null instead
        // of reaching outside the row.
        if (!row || Field.FFieldNo <= 0 || col >= row->size()) break;
        return (*row)[col];
    }
    case fkLookup: {
        TDataSet* source = Field.FLookupDataSet;
        if (!source || !source->GetActive()) break;
        // The key values come from this data set's active row, so a look-up field follows an edit
        // or a peek. One key is passed plain, several as an array, the forms KeyList expects. A
        // missing or closed source gives Null.
        const std::vector<TField*> keys = GetFieldList(Field.FKeyFields);
        std::vector<Variant> values;
        for (TField* k : keys) values.push_back(k->GetValue());
        if (values.empty()) break;
        Temp = source->Lookup(Field.FLookupKeyFields, values.size() == 1 ? values[0] : Variant::ArrayOf(values),
                              Field.FLookupResultField);
        return Temp;
    }
    default: {
        const std::vector<Variant>& calc = FPeekRow ? FPeekCalc : FCalc;
        if (Field.FCalcSlot < 0 || static_cast<size_t>(Field.FCalcSlot) >= calc.size()) break;
        return calc[static_cast<size_t>(Field.FCalcSlot)];
    }
    }
    Temp = Null();
    return Temp;
}

void TDataSet::SetFieldValue(TField& Field, const Variant& Value) {
    CheckActive();
    if ((Field.GetCalculated() || Field.FFieldKind == fkAggregate) && Field.StoredKind() != fkData) {
        // The data set writes its calculated fields while it works them out; otherwise only a field
        // that lets users write it takes a value, and only in edit or insert state.
        if (FState != dsCalcFields) {
            if (!FEditing || FPeekRow) Fail(u"Dataset not in edit or insert mode");
            if (!Field.GetCanModify()) Fail(u"Field '" + Field.GetDisplayName() + u"' cannot be modified");
        }
        std::vector<Variant>& calc = FPeekRow ? FPeekCalc : FCalc;
        if (Field.FCalcSlot >= 0 && static_cast<size_t>(Field.FCalcSlot) < calc.size())
            calc[static_cast<size_t>(Field.FCalcSlot)] = Value;
        return;
    }
    if (FState == dsCalcFields && Field.FFieldKind == fkInternalCalc) {
        // An internal calculated value kept in the rows: worked out into the row being edited only.
        if (!FEditing || FPeekRow) return;
    } else {
        if (!FEditing || FPeekRow) Fail(u"Dataset not in edit or insert mode");
        if (!Field.GetCanModify()) Fail(u"Field '" + Field.GetDisplayName() + u"' cannot be modified");
    }
    const size_t col = static_cast<size_t>(Field.FFieldNo - 1);
    if (Field.FFieldNo <= 0 || col >= FEditRow.size()) Fail(u"Field '" + Field.GetDisplayName() + u"' is not bound");
    // FModified is what makes CheckBrowseMode post the row instead of cancelling it.
    FEditRow[col] = Value;
    FModified = true;
    // Calculated fields follow the edit at once. The state test stops a recursion: an OnCalcFields
    // handler that writes a column would otherwise start Calculate again from inside itself.
    if (FCalcCount > 0 && FState != dsCalcFields) Calculate(FCalc);
}

Variant TDataSet::OldFieldValue(const TField& Field) const {
    if (FState == dsInactive || Field.FFieldKind != fkData || Field.FFieldNo <= 0) return Field.GetValue();
    // During a peek the old value belongs to the peeked row. A row being inserted has no stored
    // original and answers Null.
    const int r = FPeekRow ? FPeekIndex : FInserting ? -1 : CurrentRow();
    if (r < 0) return Null();
    return OldRowValue(r, Field.FFieldNo - 1);
}

// ---- navigation ---------------------------------------------------------------------------------

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    // A unidirectional cursor may call First while it is still on its first row; from a later row
    // the check raises.
    if (FUniDirectional && FCur > 0) CheckBiDirectional();
    DoBeforeScroll();
    FCur = ViewCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = FCur < 0;
    CurrentChanged();
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckActive();
    CheckBiDirectional();
    CheckBrowseMode();
    DoBeforeScroll();
    // With no rows this is -1, and both FBof and FEof end up true.
    FCur = ViewCount() - 1;
    FEof = true;
    FBof = FCur < 0;
    CurrentChanged();
    DoAfterScroll();
}

int TDataSet::MoveBy(int Distance) {
    CheckActive();
    if (Distance < 0) CheckBiDirectional();
    CheckBrowseMode();
    // FEof is set by an attempt to pass the last row, not by reaching it. With 5 rows and FCur 3,
    // MoveBy(1) stops on 4 with FEof false; the next MoveBy(1) moves 0 rows and sets FEof, and
    // after that forward calls return here without scroll events.
    if (Distance == 0 || (Distance > 0 && FEof) || (Distance < 0 && FBof)) return 0;
    // Positions count from 0, hence the + 1: going from 0 by 1 needs 2 rows. The sum is made in 64
    // bits and capped so that a huge Distance does not overflow it.
    if (Distance > 0 && !FViewActive)
        RowsNeeded(static_cast<int>(std::min<int64_t>(int64_t{FCur} + Distance + 1, INT_MAX)));
    DoBeforeScroll();
    const int count = ViewCount();
    int moved = 0;
    if (count == 0) {
        FBof = FEof = true;
        FCur = -1;
    } else {
        const int from = FCur;
        int to = from + Distance;
        FBof = FEof = false;
        if (to >= count) {
            to = count - 1;
            FEof = true;
        } else if (to < 0) {
            to = 0;
            FBof = true;
        }
        moved = to - from;
        FCur = to;
        // Reports the rows passed but not the one arrived at: going from 0 to 2 reports 0 and 1.
        if (FUniDirectional)
            for (int v = from; v < to; ++v) RowLeft(ViewToRow(v));
    }
    CurrentChanged();
    DoAfterScroll();
    return moved;
}

// Counts from 1 within the filtered view; 0 means closed or without a current row.
int TDataSet::GetRecNo() const {
    if (!GetActive() || FCur < 0) return 0;
    return FCur + 1;
}

void TDataSet::SetRecNo(int Value) {
    CheckActive();
    CheckBrowseMode();
    if (Value == GetRecNo()) return;
    // A filter view was built from all rows already, so more are asked for just when there is
    // none.
    if (!FViewActive && Value > 0) RowsNeeded(Value);
    if (Value < 1 || Value > ViewCount()) Fail(u"Record not found");
    if (Value - 1 < FCur) CheckBiDirectional();
    DoBeforeScroll();
    const int from = FCur;
    FCur = Value - 1;
    FBof = FEof = false;
    if (FUniDirectional)
        for (int v = from; v < FCur; ++v) RowLeft(ViewToRow(v));
    CurrentChanged();
    DoAfterScroll();
}

int TDataSet::GetRecordCount() const {
    CheckActive();
    RowsNeeded(-1);
    return ViewCount();
}

bool TDataSet::IsEmpty() const { return !GetActive() || (ViewCount() == 0 && !FInserting); }

// ---- writing ------------------------------------------------------------------------------------

void TDataSet::CheckBrowseMode() {
    // Callers use this before they move the cursor or change the view. If Post raises, for
    // instance over a required field, the caller's operation stops and the row stays in edit.
    CheckActive();
    if (!FEditing) return;
    if (FModified) Post();
    else Cancel();
}

void TDataSet::BeginInsertAppend(bool AtEnd) {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    // Sized by the definitions and not by the fields, because FEditRow is laid out like a stored
    // row and columns without a field need their place too.
    FEditRow.assign(static_cast<size_t>(FFieldDefs.Count()), Null());
    // -1 asks for the end. Insert into an empty view also gives -1, as there is no current row.
    FEditIndex = AtEnd ? -1 : CurrentRow();
    FEditing = FInserting = true;
    FState = dsInsert;
    FCalc.assign(static_cast<size_t>(FCalcCount), Null());
    try {
        DoOnNewRecord();
    } catch (...) {
        FEditing = FInserting = false;
        FState = dsBrowse;
        CurrentChanged();
        throw;
    }
    // Defaults set by OnNewRecord do not count as a change: a new row the user never touched is
    // cancelled, not posted, when the cursor moves on.
    FModified = false;
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert() { BeginInsertAppend(false); }
void TDataSet::Append() { BeginInsertAppend(true); }

void TDataSet::Edit() {
    CheckActive();
    if (FEditing) return;
    // With no row to edit, this starts a new one, so the state afterwards is dsInsert and not
    // dsEdit.
    if (IsEmpty()) return Append();
    CheckCanModify();
    DoBeforeEdit();
    const int r = CurrentRow();
    // Called before the row is copied and the state changes, so an exception from it leaves the
    // data set browsing.
    InternalEdit(r);
    FEditRow = Row(r);
    FEditIndex = r;
    FEditing = true;
    FInserting = false;
    FModified = false;
    FState = dsEdit;
    DoAfterEdit();
}

void TDataSet::Post() {
    CheckActive();
    if (!FEditing) return;
    // Runs while the buffer is still open, so a handler can fill in values before the calculated
    // columns and the required check see them.
    DoBeforePost();
    // Internal calculated values kept in the rows are worked out for the row as it is posted.
    if (std::any_of(FFields.FItems.begin(), FFields.FItems.end(), [](const std::unique_ptr<TField>& f) {
            return f->FFieldKind == fkInternalCalc && f->FFieldNo > 0;
        }))
        Calculate(FCalc);
    for (const auto& f : FFields.FItems) {
        // A read-only field is exempt, as the user has no way to fill it.
        if (f->FFieldKind != fkData || !f->FRequired || f->FReadOnly) continue;
        if (f->IsNull()) Fail(u"Field '" + f->GetDisplayName() + u"' must have a value");
    }
    // The edit state is left after this succeeds. If it raises, the buffer and its values remain,
    // and the user can correct them and post again. The answer is the row's new number, which may
    // differ from FEditIndex when an order places it elsewhere.
    const int r = InternalPostRow(FEditRow, FInserting, FEditIndex);
    FEditing = FInserting = FModified = false;
    FEditRow.clear();
    FState = dsBrowse;
    RowsChanged(r);
    DoAfterPost();
}

void TDataSet::Cancel() {
    CheckActive();
    if (!FEditing) return;
    DoBeforeCancel();
    InternalCancel();
    FEditing = FInserting = FModified = false;
    FEditRow.clear();
    FState = dsBrowse;
    // Starting an insert did not move FCur, so the cursor is back on the row it came from and just
    // the calculated values need working out again.
    CurrentChanged();
    DoAfterCancel();
}

void TDataSet::Delete() {
    CheckActive();
    // The new row was never stored, so deleting it means dropping the buffer; the delete events do
    // not run.
    if (FInserting) return Cancel();
    if (ViewCount() == 0) Fail(u"Cannot perform this operation on an empty dataset");
    CheckCanModify();
    DoBeforeDelete();
    DoBeforeScroll();
    const int r = CurrentRow();
    const int pos = FCur;
    FEditing = FModified = false;
    FEditRow.clear();
    FState = dsBrowse;
    InternalDeleteRow(r);
    // Rows after the deleted one may have new numbers, so the old view cannot be reused.
    RebuildView();
    const int count = ViewCount();
    // The next row moves up into the deleted one's position. Deleting position 2 of 3 leaves 2
    // rows, and min(2, 1) puts the cursor on the new last row.
    FCur = count == 0 ? -1 : std::min(pos, count - 1);
    FBof = FEof = count == 0;
    CurrentChanged();
    DoAfterDelete();
    DoAfterScroll();
}

int TDataSet::InternalPostRow(TDbRow&, bool, int) { Fail(u"Cannot modify a read-only dataset"); }
void TDataSet::InternalDeleteRow(int) { Fail(u"Cannot modify a read-only dataset"); }

void TDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    DoBeforeRefresh();
    // The place is kept by row number: after the refresh the cursor stands on whichever record has
    // that number now.
    const int keep = CurrentRow();
    InternalRefresh();
    RowsChanged(keep);
    DoAfterRefresh();
}

// ---- bookmarks ----------------------------------------------------------------------------------

int TDataSet::RowOfBookmark(const TBookmark& Bookmark) const {
    // Here a bookmark's Id is the row number itself. INT_MAX is refused because Id + 1 must fit an
    // int. A subclass whose rows change places has to override this together with RowBookmark.
    if (!Bookmark.IsValid() || Bookmark.Id() < 0 || Bookmark.Id() >= INT_MAX) return -1;
    RowsNeeded(static_cast<int>(Bookmark.Id()) + 1);
    if (Bookmark.Id() >= RowCount()) return -1;
    return static_cast<int>(Bookmark.Id());
}

TBookmark TDataSet::GetBookmark() const {
    const int r = CurrentRow();
    return r < 0 || FInserting ? TBookmark() : RowBookmark(r);
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const {
    // A bookmark on a row that the filter hides counts as not valid, though the row still exists.
    return GetActive() && RowToView(RowOfBookmark(Bookmark)) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
    CheckActive();
    CheckBrowseMode();
    const int view = RowToView(RowOfBookmark(Bookmark));
    if (view < 0) Fail(u"Record not found");
    if (view < FCur) CheckBiDirectional();
    DoBeforeScroll();
    FCur = view;
    FBof = FEof = false;
    CurrentChanged();
    DoAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark& A, const TBookmark& B) const {
    // A bookmark outside the view becomes -1 and so sorts before those inside it; two such
    // bookmarks compare as equal.
    const int a = RowToView(RowOfBookmark(A)), b = RowToView(RowOfBookmark(B));
    return a < b ? -1 : a > b ? 1 : 0;
}

// ---- searching ----------------------------------------------------------------------------------

bool TDataSet::ValueMatches(const TField& Field, const Variant& Value, const Variant& Key, TLocateOptions Options) {
    // Unlike SQL comparison, a Null key finds Null values, and nothing else.
    if (Key.IsNull() || Key.IsEmpty()) return Value.IsNull() || Value.IsEmpty();
    if (Value.IsNull() || Value.IsEmpty()) return false;
    if (Value.IsStr()) {
        const String k = VarToStr(Key);
        const String text = Value.AsString();  // a copy: the view below must not outlive it
        StringView v = text;
        // The value is cut to the key's length, so the key "Smi" finds "Smith". A value shorter
        // than the key is left whole and cannot match.
        if (Options.Contains(loPartialKey) && v.size() > k.size()) v = v.substr(0, k.size());
        return Options.Contains(loCaseInsensitive) ? AnsiCompareText(v, k) == 0 : v == StringView(k);
    }
    try {
        // The key is brought to the field's type first. One that cannot be converted matches no
        // row instead of ending the search with an error.
        return Field.Convert(Key) == Value;
    } catch (const Exception&) {
        return false;
    }
}

std::span<const Variant> TDataSet::KeyList(std::span<TField* const> Fields, const Variant& KeyValues,
                                           std::vector<Variant>& Store) const {
    // For a plain key the answer points at KeyValues, for an array at Store, so both must outlive
    // the span. A single value given for two key fields fails the size check below.
    std::span<const Variant> values(&KeyValues, 1);
    if (KeyValues.IsArray()) {
        for (int i = 0; i <= KeyValues.ArrayHighBound(); ++i) Store.push_back(KeyValues[i]);
        values = Store;
    }
    if (values.size() != Fields.size())
        Fail(u"The number of key values (" + IntToStr(values.size()) + u") does not match the number of key fields (" +
             IntToStr(Fields.size()) + u")");
    return values;
}

std::shared_ptr<const std::vector<TField*>> TDataSet::SearchFields(StringView KeyFields) {
    // Shared: a search that a handler starts during this one leaves this one's list alone.
    if (!FSearchFields || FSearchFieldsVersion != FFields.Version() || StringView(FSearchFieldsText) != KeyFields) {
        // Resolved before the other two members change: an unknown name raises here and leaves the
        // former list with its own text and version.
        FSearchFields = std::make_shared<const std::vector<TField*>>(GetFieldList(KeyFields));
        FSearchFieldsText = String(KeyFields);
        FSearchFieldsVersion = FFields.Version();
    }
    return FSearchFields;
}

bool TDataSet::RowMatches(int RowIndex, std::span<TField* const> Fields, std::span<const Variant> Values,
                          TLocateOptions Options) {
    bool allData = true;
    for (const TField* f : Fields)
        if (f->FFieldKind != fkData) allData = false;
    if (allData) {
        // Straight from the row: the common case, without making the row current.
        const TDbRow& row = Row(RowIndex);
        for (size_t i = 0; i < Fields.size(); ++i)
            if (!ValueMatches(*Fields[i], row[static_cast<size_t>(Fields[i]->FFieldNo - 1)], Values[i], Options))
                return false;
        return true;
    }
    // Calculated and look-up fields have no column to read, so the row is made current for the
    // test. This runs OnCalcFields per row tested and makes such searches much dearer than those
    // on data fields.
    TPeek peek(*this, RowIndex, dsBlockRead);
    for (size_t i = 0; i < Fields.size(); ++i)
        if (!ValueMatches(*Fields[i], Fields[i]->GetValue(), Values[i], Options)) return false;
    return true;
}

int TDataSet::FindMatch(std::span<TField* const> Fields, std::span<const Variant> Values, TLocateOptions Options) {
    // FindRow's answer has three meanings: -1 is a sure miss, 0 or more is a matching row, and a
    // lower number means it cannot tell.
    const int fast = FindRow(Fields, Values, Options);
    if (fast == -1) return -1;
    if (fast >= 0) {
        const int view = RowToView(fast);
        // When the filter hides the row found, another match may still be visible, so the search
        // falls through to the scan in view order.
        if (view >= 0) return view;
    }
    const int count = ViewCount();
    for (int v = 0; v < count; ++v)
        if (RowMatches(ViewToRow(v), Fields, Values, Options)) return v;
    return -1;
}

bool TDataSet::Locate(StringView KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    CheckActive();
    CheckBiDirectional();
    CheckBrowseMode();
    const std::shared_ptr<const std::vector<TField*>> fields = SearchFields(KeyFields);
    std::vector<Variant> store;
    // Field names and the number of keys are checked before BeforeScroll runs, so a wrong call
    // raises no scroll event.
    const std::span<const Variant> values = KeyList(*fields, KeyValues, store);
    DoBeforeScroll();
    const int view = FindMatch(*fields, values, Options);
    // The cursor stays where it was. BeforeScroll has run by now, with no AfterScroll to follow.
    if (view < 0) return false;
    FCur = view;
    FBof = FEof = false;
    CurrentChanged();
    DoAfterScroll();
    return true;
}

Variant TDataSet::Lookup(StringView KeyFields, const Variant& KeyValues, StringView ResultFields) {
    // In contrast to Locate, a pending edit is neither posted nor cancelled, because the cursor
    // does not move; the result fields are read through a peek at the row found.
    CheckActive();
    CheckBiDirectional();
    const std::vector<TField*> fields = GetFieldList(KeyFields);
    const std::vector<TField*> results = GetFieldList(ResultFields);
    std::vector<Variant> store;
    const std::span<const Variant> values = KeyList(fields, KeyValues, store);
    const int view = FindMatch(fields, values, TLocateOptions());
    if (view < 0) return Null();
    TPeek peek(*this, ViewToRow(view), dsBlockRead);
    // One result field gives its plain value; several give an array in the order of ResultFields.
    if (results.size() == 1) return results[0]->GetValue();
    std::vector<Variant> out;
    for (TField* f : results) out.push_back(f->GetValue());
    return Variant::ArrayOf(std::move(out));
}

// ---- filters ------------------------------------------------------------------------------------

void TDataSet::SetFilter(const String& Value) {
    std::unique_ptr<TFilterExpression> e;
    // Parsed into a local, so a syntax error leaves the present filter in force. Blank text gives
    // no expression, and then OnFilterRecord alone decides.
    if (!Trim(Value).empty()) e = TFilterExpression::Parse(Value);
    // A filter naming a missing field is refused before it replaces the one in use.
    if (e && GetActive()) e->Bind(*this);
    FFilterText = Value;
    FFilterExpr = std::move(e);
    if (GetActive() && FFiltered) Refilter();
}

void TDataSet::SetFiltered(bool Value) {
    if (Value == FFiltered) return;
    FFiltered = Value;
    if (GetActive()) Refilter();
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    if (Value == FFilterOptions) return;
    FFilterOptions = Value;
    if (GetActive() && FFiltered) Refilter();
}

void TDataSet::Refilter() {
    // Settles a pending edit before the view is replaced. The cursor then goes to the first row
    // shown; it does not follow the record it was on.
    CheckBrowseMode();
    CheckBiDirectional();
    RebuildView();
    First();
}
