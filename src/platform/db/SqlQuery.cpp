// The query component (see SqlQuery.h).
#include "platform/db/SqlQuery.h"

#include "platform/db/SqlConnection.h"
#include "platform/db/SqlLexer.h"

namespace {

// A blob's text, one code unit per byte, as the bytes; the position (from 1) of the first code unit
// that is no byte, or 0.
size_t TextToBytes(const String& Text, std::string& Bytes) {
    Bytes.assign(Text.size(), '\0');
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] > 0xFF) return i + 1;
        Bytes[i] = static_cast<char>(Text[i]);
    }
    return 0;
}

}  // namespace

void TParam::SetValue(const Variant& Value) {
    FValue = Value;
    if (FDataType != ftUnknown) return;
    switch (Value.VarType()) {
    case varUString: FDataType = ftString; break;
    case varBoolean: FDataType = ftBoolean; break;
    case varDouble: FDataType = ftFloat; break;
    case varCurrency: FDataType = ftCurrency; break;
    case varDate: FDataType = ftDateTime; break;
    case varInt64: FDataType = ftLargeint; break;
    case varArray | varByte: FDataType = ftBlob; break;
    default:
        if (Value.IsOrdinal()) FDataType = ftInteger;
        break;
    }
}

TParam& TParams::Items(int Index) {
    if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return *FItems[static_cast<size_t>(Index)];
}

TParam* TParams::FindParam(StringView Name) {
    for (auto& p : FItems)
        if (SameText(p->GetName(), Name)) return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(StringView Name) {
    if (TParam* p = FindParam(Name)) return *p;
    throw EDatabaseError(u"Parameter '" + String(Name) + u"' not found");
}

TParam& TParams::CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType) {
    FItems.push_back(std::make_unique<TParam>(ParamName));
    FItems.back()->SetDataType(FldType);
    FItems.back()->SetParamType(ParamType);
    return *FItems.back();
}

TSQLQuery::TSQLQuery(TComponent* AOwner) : TDataSet(AOwner), FSQL(std::make_unique<TStringList>()) {
    SetUniDirectional(true);
    SetRowsStayInPlace(true);  // rows read are appended; a row goes only when the cursor has left it
    FSQL->OnChange = [this](TObject* Sender) { SQLChanged(Sender); };
}

TSQLQuery::~TSQLQuery() {
    CloseCursor();
    FSQL->OnChange = nullptr;
    if (FConnection) FConnection->UnregisterDataSet(this);
}

void TSQLQuery::SQLChanged(TObject*) {
    Close();
    FPrepared = false;
    FStatement.reset();
    // Rebuild the parameters in the order they are written, keeping the values by name.
    std::vector<std::unique_ptr<TParam>> old = std::move(FParams.FItems);
    FParams.FItems.clear();
    FParamPlaces.clear();
    for (const auto& t : TokenizeSql(FSQL->GetText())) {
        if (t.Kind != TSqlTokenKind::Param) continue;
        String name = t.ParamName();
        FParamPlaces.push_back(name);
        if (name.empty() || FParams.FindParam(name)) continue;
        std::unique_ptr<TParam> kept;
        for (auto& o : old)
            if (o && SameText(o->GetName(), name)) kept = std::move(o);
        FParams.FItems.push_back(kept ? std::move(kept) : std::make_unique<TParam>(name));
    }
}

void TSQLQuery::SetSQLConnection(TSQLConnection* Value) {
    if (Value == FConnection) return;
    Close();
    FPrepared = false;
    if (FConnection) {
        FConnection->UnregisterDataSet(this);
        FConnection->RemoveFreeNotification(this);
    }
    FStatement.reset();
    FConnection = Value;
    if (FConnection) {
        FConnection->RegisterDataSet(this);
        FConnection->FreeNotification(this);
    }
}

void TSQLQuery::ConnectionFreed() {
    CloseCursor();
    FStatement.reset();
    FPrepared = false;
    FConnection = nullptr;
}

void TSQLQuery::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FConnection) ConnectionFreed();
}

TDbBackend& TSQLQuery::Backend() {
    if (!FConnection) Fail(u"Missing SQLConnection property");
    if (!FConnection->GetConnected()) FConnection->Open();
    return FConnection->Backend();
}

void TSQLQuery::SetPrepared(bool Value) {
    if (Value == FPrepared) return;
    if (Value) {
        if (!HasCommand()) Fail(u"No SQL statement available");
        Backend();
    } else {
        Close();
    }
    FPrepared = Value;
}

const std::vector<Variant>& TSQLQuery::Values() const {
    std::vector<Variant>& values = FValues;
    values.resize(FParamPlaces.size());
    for (size_t i = 0; i < FParamPlaces.size(); ++i) {
        const String& name = FParamPlaces[i];
        if (name.empty()) Fail(u"A positional parameter (?) has no name to take a value by");
        // The caller may have emptied the parameter list since the text was set.
        const TParam* p = const_cast<TParams&>(FParams).FindParam(name);
        if (!p || !p->IsAssigned()) Fail(u"No value for parameter '" + (p ? p->GetName() : name) + u"'");
        const Variant& v = p->GetValue();
        if (!IsBinaryFieldType(p->GetDataType()) || !v.IsStr()) {
            values[i] = v;
            continue;
        }
        // A blob goes as bytes: bound as text, the server takes it for a text (SQL Server refuses to
        // convert one into a binary column) and bytes above 0x7F could change on the way.
        std::string bytes;
        if (const size_t bad = TextToBytes(v.AsString(), bytes))
            Fail(u"Blob parameter '" + p->GetName() + u"' holds a character that is no byte at position " +
                 IntToStr(bad));
        values[i] = Variant::FromBytes(bytes);
    }
    return values;
}

void TSQLQuery::UniqueColumnNames(std::vector<TDbColumn>& Columns) {
    for (size_t i = 1; i < Columns.size(); ++i) {
        auto taken = [&](const String& Name) {
            for (size_t j = 0; j < Columns.size(); ++j)
                if (j != i && SameText(Columns[j].Name, Name)) return true;
            return false;
        };
        bool duplicate = false;
        for (size_t j = 0; j < i; ++j)
            if (SameText(Columns[j].Name, Columns[i].Name)) duplicate = true;
        if (!duplicate) continue;
        const String base = Columns[i].Name;
        for (int n = 1;; ++n) {
            const String name = base + u"_" + IntToStr(n);
            if (!taken(name)) {
                Columns[i].Name = name;
                break;
            }
        }
    }
}

void TSQLQuery::SetReuseStatement(bool Value) {
    FReuseStatement = Value;
    if (!Value) FStatement.reset();
}

TDbResult TSQLQuery::RunCommand() {
    if (FSQL->Count() == 0) Fail(u"No SQL statement available");
    if (!FReuseStatement) return Backend().Execute(FSQL->GetText(), Values());
    // A session closed behind the connection's back takes its statements with it.
    if (FStatement && FConnection && !FConnection->GetConnected()) FStatement.reset();
    TDbBackend& backend = Backend();
    // A change of the text drops the statement (SQLChanged); one made inside BeginUpdate has not
    // told yet.
    if (FStatement && FSQL->UpdateCount() > 0 && FSQL->GetText() != FStatementText) FStatement.reset();
    if (!FStatement) {
        FStatementText = FSQL->GetText();
        FStatement = backend.Prepare(FStatementText);
    }
    return FStatement->Execute(Values());
}

std::unique_ptr<TDbCursor> TSQLQuery::OpenCommand() {
    if (FSQL->Count() == 0) Fail(u"No SQL statement available");
    TDbBackend& backend = Backend();
    return backend.OpenCursor(FSQL->GetText(), Values());
}

std::unique_ptr<TDbCursor> TSQLQuery::Run() {
    std::unique_ptr<TDbCursor> cursor = OpenCommand();
    FPrepared = true;
    if (!cursor) Fail(u"Cursor not returned from Query");
    return cursor;
}

void TSQLQuery::FillFieldDefs(std::vector<TDbColumn> Columns) {
    UniqueColumnNames(Columns);
    TFieldDefs& defs = GetFieldDefs();
    defs.Clear();
    for (const TDbColumn& c : Columns) {
        TFieldDef d(c.Name.empty() ? u"COLUMN" + IntToStr(defs.Count() + 1) : c.Name, c.DataType, c.Size, false);
        d.Precision = c.Precision;
        d.Scale = c.Scale;
        defs.Add(d);
    }
}

void TSQLQuery::InternalOpen() {
    FCursor = Run();
    FRows.clear();
    FFirstRow = 0;
    FillFieldDefs(FCursor->Columns());
    // The first row decides whether the data set is empty.
    RowsNeeded(1);
}

void TSQLQuery::InternalClose() {
    FCursor.reset();
    FRows.clear();
    FFirstRow = 0;
    FSpare = TDbRow();
}

void TSQLQuery::InternalInitFieldDefs() { FillFieldDefs(Run()->Columns()); }

void TSQLQuery::RowsNeeded(int Count) const {
    while (FCursor && (Count < 0 || RowCount() < Count)) {
        // Read where the row is kept; a row not read goes again.
        TDbRow& row = FRows.emplace_back(std::move(FSpare));
        bool read = false;
        try {
            read = FCursor->Next(row);
        } catch (...) {
            FRows.pop_back();
            FCursor.reset();  // the rows before the error stay readable; there are none after it
            throw;
        }
        if (!read) {
            FRows.pop_back();
            FCursor.reset();
            break;
        }
    }
}

const TDbRow& TSQLQuery::Row(int Index) const {
    if (Index < FFirstRow) return FNoRow;
    return FRows[static_cast<size_t>(Index - FFirstRow)];
}

void TSQLQuery::RowLeft(int Index) {
    if (Index < FFirstRow || Index >= RowCount()) return;
    TDbRow& row = FRows[static_cast<size_t>(Index - FFirstRow)];
    if (Index != FFirstRow) {
        row = TDbRow();  // a filter's view skips rows: this one goes when those before it have gone
        return;
    }
    FSpare = std::move(row);
    FRows.pop_front();
    ++FFirstRow;
    while (!FRows.empty() && FRows.front().empty()) {
        FRows.pop_front();
        ++FFirstRow;
    }
}

int64_t TSQLQuery::ExecSQL(bool) {
    if (!HasCommand()) Fail(u"No SQL statement available");
    Close();
    FRowsAffected = RunCommand().RowsAffected;
    FPrepared = true;
    return FRowsAffected;
}
