// The query component (see SqlQuery.h).
#include "platform/db/SqlQuery.h"

#include "platform/db/SqlConnection.h"
#include "platform/db/SqlLexer.h"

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

const Variant& TSQLField::GetValue() const {
    if (!FOwner->FActive || FOwner->Eof()) {
        static const Variant* null = new Variant(Null());
        return *null;
    }
    return FOwner->FSet.Rows[FOwner->FRow][static_cast<size_t>(FIndex)];
}

int TSQLField::GetAsInteger() const { return IsNull() ? 0 : GetValue().AsInteger(); }
int64_t TSQLField::GetAsLargeInt() const { return IsNull() ? 0 : GetValue().AsInt64(); }
double TSQLField::GetAsFloat() const { return IsNull() ? 0 : GetValue().AsDouble(); }
Currency TSQLField::GetAsCurrency() const { return IsNull() ? Currency() : GetValue().AsCurrency(); }
bool TSQLField::GetAsBoolean() const { return !IsNull() && GetValue().AsBoolean(); }
TDateTime TSQLField::GetAsDateTime() const { return IsNull() ? 0 : GetValue().AsDateTime(); }

TSQLQuery::TSQLQuery(TComponent* AOwner) : TComponent(AOwner), FSQL(std::make_unique<TStringList>()) {
    FSQL->OnChange = [this](TObject* Sender) { SQLChanged(Sender); };
}

TSQLQuery::~TSQLQuery() {
    FActive = false;
    FSQL->OnChange = nullptr;
    if (FConnection) FConnection->UnregisterDataSet(this);
}

void TSQLQuery::Fail(const String& Text) const {
    throw EDatabaseError((GetName().empty() ? ClassName() : GetName()) + u": " + Text);
}

void TSQLQuery::SQLChanged(TObject*) {
    Close();
    FPrepared = false;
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
    FConnection = Value;
    if (FConnection) {
        FConnection->RegisterDataSet(this);
        FConnection->FreeNotification(this);
    }
}

void TSQLQuery::ConnectionFreed() {
    FActive = false;
    FPrepared = false;
    FConnection = nullptr;
}

void TSQLQuery::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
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
        if (FSQL->Count() == 0) Fail(u"No SQL statement available");
        Backend();
    } else {
        Close();
    }
    FPrepared = Value;
}

std::vector<Variant> TSQLQuery::Values() const {
    std::vector<Variant> values;
    values.reserve(FParamPlaces.size());
    for (const String& name : FParamPlaces) {
        if (name.empty()) Fail(u"A positional parameter (?) has no name to take a value by");
        const TParam* p = const_cast<TParams&>(FParams).FindParam(name);
        if (!p->IsAssigned()) Fail(u"No value for parameter '" + p->GetName() + u"'");
        values.push_back(p->GetValue());
    }
    return values;
}

void TSQLQuery::SetActive(bool Value) {
    if (Value == FActive) return;
    if (Value) DoOpen();
    else DoClose();
}

void TSQLQuery::DoOpen() {
    if (FSQL->Count() == 0) Fail(u"No SQL statement available");
    TDbBackend& backend = Backend();
    TDbResult result = backend.Execute(FSQL->GetText(), Values());
    FPrepared = true;
    if (result.Sets.empty()) Fail(u"Cursor not returned from Query");
    FSet = std::move(result.Sets.front());
    FRow = 0;
    FFields.clear();
    FFields.reserve(FSet.Columns.size());
    for (size_t i = 0; i < FSet.Columns.size(); ++i) FFields.push_back(TSQLField(this, &FSet.Columns[i], static_cast<int>(i)));
    FActive = true;
}

void TSQLQuery::DoClose() {
    FActive = false;
    FFields.clear();
    FSet = TDbResultSet();
    FRow = 0;
}

bool TSQLQuery::Eof() const { return !FActive || FRow >= FSet.Rows.size(); }

void TSQLQuery::Next() {
    if (!FActive) Fail(u"Cannot perform this operation on a closed dataset");
    if (FRow < FSet.Rows.size()) {
        // Forward reading: the row left behind is not kept.
        FSet.Rows[FRow] = TDbRow();
        ++FRow;
    }
}

void TSQLQuery::First() {
    if (!FActive) Fail(u"Cannot perform this operation on a closed dataset");
    if (FRow != 0) Fail(u"Operation not allowed on a unidirectional dataset");
}

TSQLField& TSQLQuery::Fields(int Index) {
    if (Index < 0 || Index >= FieldCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return FFields[static_cast<size_t>(Index)];
}

TSQLField* TSQLQuery::FindField(StringView Name) {
    for (auto& f : FFields)
        if (SameText(f.GetFieldName(), Name)) return &f;
    return nullptr;
}

TSQLField& TSQLQuery::FieldByName(StringView Name) {
    if (TSQLField* f = FindField(Name)) return *f;
    Fail(u"Field '" + String(Name) + u"' not found");
}

int64_t TSQLQuery::ExecSQL(bool) {
    if (FSQL->Count() == 0) Fail(u"No SQL statement available");
    Close();
    TDbBackend& backend = Backend();
    FRowsAffected = backend.Execute(FSQL->GetText(), Values()).RowsAffected;
    FPrepared = true;
    return FRowsAffected;
}
