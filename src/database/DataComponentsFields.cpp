// The extended query's column access by name, relations, fields made from attributes and the writing
// entry points (see DataComponentsQuery.h). Every accessor works on the open data set that holds the
// rows, or on the closed query's attribute, which then becomes a condition or a value to write.
#include "database/DataComponentsQuery.h"

#include "database/PoolableState.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/Format.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>

namespace {

// Gives a query access to its columns by name and keeps the queries related to it in step. An
// accessor goes to the current row of the open data set, or on a closed query to the attribute in
// the table definition, from which the next statement is built. Relation binds a detail query to
// an attribute, and Syncronize copies the master's key values into the detail's definition and
// reopens it where needed. Scrolling and SetAutoSync run that step over the attributes, or with
// auto-sync off only mark them stale. The remaining code makes fields from attributes, chooses the
// columns to be written and reloads rows.
TObject* IntObject(int V) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(V)); }

// Attributes are tried in the order of the definition; null when none is a key.
const TAttribute* FirstKeyAttribute(const TTableDef& Def) {
    for (int i = 0; i < Def.Count(); ++i)
        if (Def.Items(i)->KeyField) return Def.Items(i);
    return nullptr;
}

}  // namespace

// ---- values -----------------------------------------------------------------------------------------------

Variant TExtQuery::GetValues(const String& AFieldName) {
    if (IsActive()) return GetDataSet()->FieldByName(AFieldName).GetValue();
    if (GetTableDef()) return GetTableDef()->GetValues(AFieldName);
    // No definition is not an error here: the boolean and number getters turn the Null into false
    // or zero.
    return Null();
}

void TExtQuery::SetValues(const String& AFieldName, const Variant& Value) {
    // An open data set takes the value in its row and the definition is left alone, so the query's
    // conditions do not change.
    if (IsActive()) {
        GetDataSet()->FieldByName(AFieldName).SetValue(Value);
        return;
    }
    // An unprepared query has to build its statement anew from the new value. A prepared one keeps
    // its statement, and only the parameter of this name is renewed below.
    if (!GetPrepared()) SQLChanged();
    if (!GetTableDef()) return;
    try {
        TAttribute* a = GetTableDef()->GetItem(AFieldName);
        a->FieldValue = Value;
        if (GetPrepared() && GetParams().FindParam(AFieldName)) CreateParamSQL(AFieldName, a->DataType, Value);
    } catch (const Exception&) {
        // The value is part of the text to help find the caller; for a credential column the mask
        // stands in its place.
        throw Exception(
            Format(u"%s.SetValues: Attribute '%s' doesn't exist! (Value = %s)",
                   {ClassName(), AFieldName,
                    IsCredentialColumn(GetTableDef(), AFieldName) ? String(PasswordMask) : VarToStr(Value)}));
    }
}

void TExtQuery::SetClosedValue(const String& AFieldName, const Variant& Value, const TOperatorInWhereSet* Operator) {
    if (!GetTableDef()) return;
    // A null Operator leaves the attribute's operator as it is. A name that Exist does not find is
    // skipped here and goes on to SetValues.
    if (Operator) {
        const int i = GetTableDef()->Exist(AFieldName);
        if (i >= 0) GetTableDef()->Items(i)->FieldOperator = *Operator;
    }
    SetValues(AFieldName, Value);
}

String TExtQuery::GetAsString(const String& AFieldName) {
    if (IsActive()) return GetDataSet()->FieldByName(AFieldName).GetAsString();
    return VarToStr(GetValues(AFieldName));
}

void TExtQuery::SetAsString(const String& AFieldName, const String& Value) {
    if (IsActive()) {
        GetDataSet()->FieldByName(AFieldName).SetAsString(Value);
        return;
    }
    // Text given to a closed query compares by equality and replaces an operator set earlier.
    // After SetOperator with oiwIN, SetAsString leaves oiwEquals, while SetAsInteger passes no
    // operator and leaves oiwIN. A different operator for a text must therefore be set after it.
    const TOperatorInWhereSet equals{oiwEquals};
    SetClosedValue(AFieldName, Variant(Value), &equals);
}

void TExtQuery::SetAsCSV(const String& AFieldName, const String& Value) {
    if (IsActive()) {
        GetDataSet()->FieldByName(AFieldName).SetAsString(Value);
        return;
    }
    // The list is stored as one text, such as 4,7,9; the operator is what marks it as a list for
    // the condition.
    const TOperatorInWhereSet in{oiwIN};
    SetClosedValue(AFieldName, Variant(Value), &in);
}

bool TExtQuery::GetAsBoolean(const String& AFieldName) {
    if (IsActive()) return GetDataSet()->FieldByName(AFieldName).GetAsBoolean();
    const Variant v = GetValues(AFieldName);
    // A cleared value is not converted but reads as false; the integer, currency and float getters
    // answer zero in the same way.
    return !VarIsClear(v) && v.AsBoolean();
}

void TExtQuery::SetAsBoolean(const String& AFieldName, bool Value) {
    if (IsActive()) GetDataSet()->FieldByName(AFieldName).SetAsBoolean(Value);
    else SetClosedValue(AFieldName, Variant(Value), nullptr);
}

int TExtQuery::GetAsInteger(const String& AFieldName) {
    if (IsActive()) return GetDataSet()->FieldByName(AFieldName).GetAsInteger();
    const Variant v = GetValues(AFieldName);
    return VarIsClear(v) ? 0 : v.AsInteger();
}

void TExtQuery::SetAsInteger(const String& AFieldName, int Value) {
    if (IsActive()) GetDataSet()->FieldByName(AFieldName).SetAsInteger(Value);
    else SetClosedValue(AFieldName, Variant(Value), nullptr);
}

Currency TExtQuery::GetAsCurrency(const String& AFieldName) {
    if (IsActive()) return GetDataSet()->FieldByName(AFieldName).GetAsCurrency();
    const Variant v = GetValues(AFieldName);
    return VarIsClear(v) ? Currency() : v.AsCurrency();
}

void TExtQuery::SetAsCurrency(const String& AFieldName, Currency Value) {
    if (IsActive()) GetDataSet()->FieldByName(AFieldName).SetAsCurrency(Value);
    else SetClosedValue(AFieldName, Variant(Value), nullptr);
}

double TExtQuery::GetAsFloat(const String& AFieldName) {
    if (IsActive()) return GetDataSet()->FieldByName(AFieldName).GetAsFloat();
    const Variant v = GetValues(AFieldName);
    return VarIsClear(v) ? 0 : v.AsDouble();
}

void TExtQuery::SetAsFloat(const String& AFieldName, double Value) {
    if (IsActive()) GetDataSet()->FieldByName(AFieldName).SetAsFloat(Value);
    else SetClosedValue(AFieldName, Variant(Value), nullptr);
}

TDateTime TExtQuery::GetAsDateTime(const String& AFieldName) {
    if (IsActive()) return GetDataSet()->FieldByName(AFieldName).GetAsDateTime();
    return GetValues(AFieldName).AsDateTime();
}

void TExtQuery::SetAsDateTime(const String& AFieldName, TDateTime Value) {
    if (IsActive()) GetDataSet()->FieldByName(AFieldName).SetAsDateTime(Value);
    else SetClosedValue(AFieldName, Variant::FromDateTime(Value), nullptr);
}

TDateTime TExtQuery::GetAsSQLTimeStamp(const String& AFieldName) { return GetAsDateTime(AFieldName); }

void TExtQuery::SetAsSQLTimeStamp(const String& AFieldName, TDateTime Value) { SetAsDateTime(AFieldName, Value); }

TField* TExtQuery::GetAsBlob(const String& AFieldName) {
    // This is the field itself, not a copy: it belongs to the data set and follows its current
    // row.
    if (IsActive()) return &GetDataSet()->FieldByName(AFieldName);
    return nullptr;
}

void TExtQuery::SetAsBlob(const String& AFieldName, const TField* Value) {
    // A null Value does not clear the column; like a closed query, it makes the call do nothing.
    if (IsActive() && Value) GetDataSet()->FieldByName(AFieldName).SetValue(Value->GetValue());
}

bool TExtQuery::GetIsNull(const String& AFieldName) {
    if (IsActive()) return GetDataSet()->FieldByName(AFieldName).IsNull();
    return VarIsClear(GetValues(AFieldName));
}

// The text needs the table name, so callers must have checked GetTableDef first, as both do.
void TExtQuery::OpenFilterError(const char16_t* Method, const String& AFieldName) {
    // The text speaks of a missing field, but is raised for any filter set on an open data set.
    throw Exception(Format(String(u"%s.") + Method + u" (%s table, %s field does not exist.",
                           {ClassName(), GetTableDef()->GetTableName(), AFieldName}));
}

TNullInWhere TExtQuery::GetAsNULL(const String& AFieldName) {
    if (IsActive() || !GetTableDef()) return niwNone;
    return GetTableDef()->GetNullExt(AFieldName);
}

void TExtQuery::SetAsNULL(const String& AFieldName, TNullInWhere Value) {
    if (!GetTableDef()) return;
    // A condition shapes the statement, and an open data set has already run its own, so the
    // change is refused instead of being kept without effect.
    if (IsActive()) OpenFilterError(u"SetAsNULL", AFieldName);
    GetTableDef()->SetNullExt(AFieldName, Value);
    SQLChanged();
}

TOperatorInWhereSet TExtQuery::GetOperator(const String& AFieldName) {
    // Open rows have no condition to report, so equality is the fixed answer; a closed query
    // without a definition answers the empty set.
    if (IsActive()) return {oiwEquals};
    if (!GetTableDef()) return {};
    return GetTableDef()->GetOperatorExt(AFieldName);
}

void TExtQuery::SetOperator(const String& AFieldName, TOperatorInWhereSet Value) {
    if (!GetTableDef()) return;
    if (IsActive()) OpenFilterError(u"SetOperator", AFieldName);
    GetTableDef()->SetOperatorExt(AFieldName, Value);
    SQLChanged();
}

// ---- columns and keys ---------------------------------------------------------------------------------------

bool TExtQuery::FieldExist(const String& AFieldName) { return GetDataSet()->FindField(AFieldName) != nullptr; }

// AIndex counts from 0 among the key columns. The names from GetPrimaryKeyFieldNames come first,
// and the attributes are asked only when there are none; an index out of range answers an empty
// name.
String TExtQuery::GetPrimaryKey(int AIndex) {
    String names;
    GetPrimaryKeyFieldNames(names);
    if (!names.empty()) {
        const TFieldNames list(names);
        return AIndex >= 0 && AIndex < list.Count() ? list.Items(AIndex)->GetFieldName() : String();
    }
    if (!GetTableDef()) return String();
    int n = 0;
    for (int i = 0; i < GetTableDef()->Count(); ++i) {
        const TAttribute* a = GetTableDef()->Items(i);
        // The count moves on key attributes only, since the && stops before n++ on the others.
        // With Name, Id and Line, the last two being keys, index 1 fails at Id (0) and matches at
        // Line (1).
        if (a->KeyField && n++ == AIndex) return a->FieldName;
    }
    return String();
}

TExtQuery* TExtQuery::GetLookupDataset(const String& ATableName) {
    if (!GetTableDef()) return nullptr;
    for (int i = 0; i < GetTableDef()->Count(); ++i) {
        // Only queries already bound to an attribute are found. Nothing is created here, and a
        // plain client data set is passed over.
        auto* q = dynamic_cast<TExtQuery*>(GetTableDef()->Items(i)->BasicTab.Get());
        if (q && q->GetTableDef() && SameText(q->GetTableDef()->GetTableName(), ATableName)) return q;
    }
    return nullptr;
}

int TExtQuery::GetMaxInt(const String& AFieldName) {
    TDataSet* ds = GetDataSet();
    // -1 tells the caller that the rows could not be walked, because the data set is closed or a
    // row is being edited.
    if (ds->GetState() != dsBrowse) return -1;
    const TBookmark mark = ds->GetBookmark();
    // Starting at 0 makes 0 the answer for no rows and also for negative values alone: -5 and -2
    // give 0.
    int result = 0;
    try {
        TField& field = ds->FieldByName(AFieldName);
        for (ds->First(); !ds->Eof(); ds->Next()) result = std::max(result, field.GetAsInteger());
    } catch (...) {
        if (ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
        throw;
    }
    if (ds->BookmarkValid(mark)) ds->GotoBookmark(mark);
    return result;
}

bool TExtQuery::GetDSFieldCSV(const String& AFieldName, String& ACSV) {
    TDataSet* ds = GetDataSet();
    if (!ds->GetActive() || ds->IsEmpty()) return false;
    TField& field = ds->FieldByName(AFieldName);
    ds->First();
    ACSV += u"(" + field.GetAsString();
    for (; !ds->Eof(); ds->Next()) ACSV += u"," + field.GetAsString();
    ACSV += u")";
    return false;
}

// ---- relations ----------------------------------------------------------------------------------------------

TExtQuery* TExtQuery::BindRelation(TAttribute& AAttribute, TExtQuery* ABasicTab) {
    // Sharing the pooled session lets the detail read inside the master's transaction; without
    // one, both share the plain connection.
    if (GetState()) ABasicTab->SetState(GetState());
    else ABasicTab->SetSQLConnection(GetSQLConnection());
    AAttribute.BasicTab = ABasicTab;
    return ABasicTab;
}

TExtQuery* TExtQuery::Relation(const String& AFieldName) {
    if (!GetTableDef()) {
        ShowMessage(u"Relation: TableDef not assigned!");
        return nullptr;
    }
    TAttribute& a = *GetTableDef()->GetItem(AFieldName);
    // The first use makes the detail, owned by this query. Later calls return the same one and
    // synchronise it only while it is marked stale.
    if (!a.BasicTab.Get()) {
        // A relation to a table the catalog does not define cannot select anything: say so
        // instead of handing out a query without a definition.
        const TDatabaseDef* catalog = GetCatalogDatabaseDef();
        const TTableDef* def = catalog ? catalog->GetTableByName(a.FTableName) : nullptr;
        if (!def)
            throw EVelmoraException(ClassName(), u"Relation",
                                    u"Relation '%s': table '%s' is not defined in the catalog",
                                    {a.FieldName, a.FTableName});
        auto* detail = new TExtQuery(this, GetState());
        detail->SetTableDef(def);
        BindRelation(a, detail);
        Syncronize(a);
    } else if (!a.Syncronized) {
        Syncronize(a);
    }
    // Null when the attribute is bound to a data set that is not an extended query.
    return dynamic_cast<TExtQuery*>(a.BasicTab.Get());
}

TExtQuery* TExtQuery::Relation(const String& AFieldName, TExtQuery* ABasicTab) {
    if (!GetTableDef()) return nullptr;
    TAttribute& a = *GetTableDef()->GetItem(AFieldName);
    // A query bound earlier wins: ABasicTab is then not used, and the caller gets the bound one
    // back.
    if (!a.BasicTab.Get() && ABasicTab) BindRelation(a, ABasicTab);
    // Runs on every call, whereas the form without ABasicTab goes by the Syncronized flag.
    Syncronize(a);
    return dynamic_cast<TExtQuery*>(a.BasicTab.Get());
}

void TExtQuery::Syncronize(TAttribute& AAttribute) {
    auto* tab = dynamic_cast<TExtQuery*>(AAttribute.BasicTab.Get());
    // The data set of a visible attribute can serve as look-up source in CreateCustomFields, where
    // it needs its rows for every key, so it is not narrowed to one master row.
    if (AAttribute.Visible || !tab) return;
    // The detail's unsent changes go to the server before its rows are read anew.
    if (tab->HasClient() && tab->GetClient()->UpdatesPending()) tab->GetClient()->ApplyUpdates(0);
    TDataSet& detail = tab->HasClient() ? static_cast<TDataSet&>(*tab->GetClient()) : *tab;
    // Both sides are the data set that holds the rows: the client if there is one, else the query
    // itself.
    TDataSet& master = FClient ? static_cast<TDataSet&>(*FClient) : *this;
    TTableDef* detailDef = tab->GetTableDef();
    master.DisableControls();
    detail.DisableControls();
    // The destructor enables both again on every way out, exceptions included; otherwise bound
    // controls would stay frozen.
    struct TEnable {
        TDataSet& A;
        TDataSet& B;
        ~TEnable() {
            A.EnableControls();
            B.EnableControls();
        }
    } enable{master, detail};

    // A master without rows, or moved past its last one, has no key to hand on, so the detail is
    // closed rather than left showing rows of the former key.
    if (master.GetActive() && master.Eof()) {
        detail.Close();
        FClosedBySync = true;
    } else {
        // Must be read before the Close below, after which the detail would count as closed.
        const bool reopen = detail.GetActive() || FClosedBySync;
        FClosedBySync = false;
        detail.Close();
        const TFieldNames keys(AAttribute.KeyNames);
        const TFieldNames foreign(AAttribute.FKeyNames);
        // Names pair up by position and the shorter list sets the end: two key names and one
        // foreign name give one pair.
        for (int i = 0; i < keys.Count() && i < foreign.Count(); ++i) {
            const String& key = keys.Items(i)->GetFieldName();
            const String& fkey = foreign.Items(i)->GetFieldName();
            if (!master.GetActive()) {
                // A closed master has no row, so its own condition on the key is handed on: a
                // master restricted to key 5 restricts the detail to 5.
                if (detailDef) detailDef->Add(fkey, GetTableDef()->GetValues(key));
            } else if (GetSelectMode().Contains(smAllRelated)) {
                // The detail is to be read for all master rows at once. Auto-sync must be off
                // during the walk, because each Next fires DoAfterScroll, which would synchronise
                // the relations, this one included, and so come back here.
                const bool autoSync = FAutoSync;
                FAutoSync = false;
                // A unidirectional data set cannot go back, so it gets an empty bookmark.
                const TBookmark mark = master.IsUniDirectional() ? TBookmark() : master.GetBookmark();
                const auto restore = [&] {
                    // The jump back is a scroll too, so auto-sync gets its old setting only after
                    // it.
                    if (master.BookmarkValid(mark)) master.GotoBookmark(mark);
                    FAutoSync = autoSync;
                };
                try {
                    TStringList list;
                    TField& field = master.FieldByName(key);
                    // Each row adds one entry: the foreign column's name, with the key as a number
                    // in the object slot. Keys 4, 7 and 9 give three entries. The slot holds no
                    // real object and must not be dereferenced.
                    for (master.First(); !master.Eof(); master.Next())
                        list.AddObject(fkey, IntObject(field.GetAsInteger()));
                    if (detailDef) detailDef->Add(fkey, list);
                } catch (const Exception& E) {
                    // Restored before raising, so that the failure does not leave auto-sync
                    // switched off or the master on another row.
                    restore();
                    throw Exception(Format(u"%s.Syncronize: Field definition not defined correctly!\r\r%s",
                                           {ClassName(), E.Message()}));
                }
                restore();
            } else {
                const Variant v = master.FieldByName(key).GetValue();
                TSelectModeSet mode = tab->GetSelectMode();
                if (!VarIsClear(v)) {
                    tab->SetSelectMode(mode.Exclude(smNone));
                    if (detailDef) detailDef->Add(fkey, v);
                } else {
                    // A null key adds no condition to the detail. The select mode takes smNone
                    // instead, and a later key that is not null removes it again.
                    tab->SetSelectMode(mode.Include(smNone));
                }
            }
        }
        // The key values are conditions of the detail's next statement.
        tab->SQLChanged();
        if (reopen) detail.Open();
    }
    // With auto-sync on the flag stays false, so each call of Relation synchronises anew. With it
    // off the flag turns true and holds until the next scroll, when SyncronizeAll clears it.
    AAttribute.Syncronized = !FAutoSync;
}

void TExtQuery::SyncronizeAll(bool AValue) {
    (void)AValue;
    if (!GetTableDef()) return;
    for (int i = 0; i < GetTableDef()->Count(); ++i) {
        TAttribute& a = *GetTableDef()->Items(i);
        // With auto-sync off a scroll runs no detail query: the attributes are only marked, and a
        // detail is read again when Relation next asks for it.
        if (FAutoSync) Syncronize(a);
        else a.Syncronized = false;
    }
}

void TExtQuery::SetAutoSync(bool Value) {
    // Stored first, because SyncronizeAll decides by this field.
    FAutoSync = Value;
    SyncronizeAll(Value);
}

void TExtQuery::DoAfterScroll() {
    // While the client reads this query's rows it is not open yet: its own after-scroll brings
    // the relations in step once it is.
    if (!FClient || FClient->GetState() != dsOpening) SyncronizeAll(FAutoSync);
    TBaseQuery::DoAfterScroll();
}

// ---- fields -------------------------------------------------------------------------------------------------

TField* CreateField(TDataSet* DataSet, const String& FieldName, TFieldType DataType, int Size, bool Required) {
    // An existing field is returned as it is, without comparing its type, size or Required with
    // the arguments, so callers may ask for the same name again.
    if (TField* existing = DataSet->FindField(FieldName)) return existing;
    std::unique_ptr<TField> field;
    int size = Size;
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftBoolean:
    case ftFloat:
    case ftTimeStamp:
    // For this group the given size is dropped, as the type fixes the width: ftInteger with 4 gets
    // 0, while ftString with 50 keeps 50.
    case ftByte: size = 0; [[fallthrough]];
    case ftString:
    case ftWord:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftWideString:
    case ftLargeint:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
    case ftGuid:
    case ftFMTBcd: field = NewField(DataType); break;
    // Size is the byte width of the identity here and only selects the field type, 4 for integer
    // and 2 for smallint; afterwards it is reset, as those types take no size.
    case ftAutoInc:
        // An identity column of the client's rows is a plain number: new rows get their own ids.
        if (Size == 4) field = NewField(ftInteger);
        else if (Size == 2) field = NewField(ftSmallint);
        else throw Exception(u"DataComponents.CreateField: ftAutoInc. Unknown size (" + IntToStr(Size) + u"!");
        size = 0;
        break;
    default:
        throw Exception(u"DataComponents.CreateField: Unknown DataType (" + IntToStr(static_cast<int>(DataType)) +
                        u"!");
    }
    // Only a starting value: TakeCurrencySettings replaces it when the attribute is special and
    // has a precision of 0 or more.
    if (DataType == ftFMTBcd) field->SetPrecision(19);
    field->SetFieldName(FieldName);
    field->SetSize(size);
    field->SetRequired(Required);
    field->SetVisible(true);
    // The data set becomes the owner; callers only borrow the pointer.
    return &DataSet->AddField(std::move(field));
}

namespace {

// Only attributes marked IsSpecial are considered, and only field types that can hold decimals. A
// negative Precision means that none is given, and the field keeps its own.
void TakeCurrencySettings(TField& F, const TAttribute& A) {
    if (!A.IsSpecial) return;
    const TFieldType t = F.GetDataType();
    if (t == ftBCD || t == ftFMTBcd || t == ftFloat || t == ftCurrency || t == ftSingle || t == ftExtended) {
        F.SetCurrency(A.IsCurrency);
        if (A.Precision >= 0) F.SetPrecision(A.Precision);
    }
}

// The size a look-up field declared with -666 takes: that of the result column in the look-up's rows.
constexpr int LookupSizeOfResult = -666;

}  // namespace

// A source already bound to the attribute is reused. Otherwise a query is made from the catalog
// and bound, so the next call for this attribute, and GetLookupDataset, find it.
TDataSet* TExtQuery::LookupSource(TAttribute& AAttribute) {
    TObject* tab = AAttribute.BasicTab.Get();
    if (auto* query = dynamic_cast<TExtQuery*>(tab)) return query->GetClient();
    if (auto* client = dynamic_cast<TClientDataSet*>(tab)) return client;
    const TDatabaseDef* catalog = GetCatalogDatabaseDef();
    const TTableDef* def = catalog ? catalog->GetTableByName(AAttribute.FTableName) : nullptr;
    if (!def)
        throw EVelmoraException(ClassName(), u"CreateCustomFields",
                                u"Look-up '%s': table '%s' is not defined in the catalog",
                                {AAttribute.FieldName, AAttribute.FTableName});
    auto* query = new TExtQuery(this, GetState());
    query->SetTableDef(def);
    // The constructor has taken over the pooled session if there is one; the plain connection is
    // needed only without it.
    if (!GetState()) query->SetSQLConnection(GetSQLConnection());
    AAttribute.BasicTab = query;
    return query->GetClient();
}

void TExtQuery::CreateCustomFields(bool ClientOnly) {
    if (!GetSelectMode().Contains(smAuto) || !GetTableDef()) return;
    // Fields are not made twice. The exception is a query that has its fields while its client has
    // none yet: the loop then fills the client, and CreateField returns the query's existing
    // fields.
    if (FieldCount() > 0 && !(FClient && FClient->FieldCount() == 0)) return;
    TTableDef& def = *GetTableDef();
    for (int i = 0; i < def.Count(); ++i) {
        TAttribute& a = *def.Items(i);
        if (a.ResultField.empty()) {
            // KeyNames without a ResultField describe a relation to other rows, not a column, so
            // no field is made. With smCustom the plain columns are left out as well and only
            // look-up fields remain.
            if (GetSelectMode().Contains(smCustom) || !a.KeyNames.empty()) continue;
            TakeCurrencySettings(*CreateField(GetClient(), a.FieldName, a.DataType, a.FieldSize, a.Required), a);
            // The query gets the same field as its client, unless only the client is wanted; a
            // nested data set becomes a field of the client alone.
            if (!ClientOnly && a.DataType != ftDataSet)
                TakeCurrencySettings(*CreateField(this, a.FieldName, a.DataType, a.FieldSize, a.Required), a);
            continue;
        }
        // A column the query's own rows deliver under this name needs no look-up.
        if (GetFieldDefs().IndexOf(a.FieldName) >= 0 || !a.Visible) continue;
        TDataSet* source = LookupSource(a);
        int size = a.FieldSize;
        if (size == LookupSizeOfResult) {
            // The size can only be taken from the source's field definitions, so a closed source
            // is opened for it. A result column the source does not have gives size 0.
            if (!source->GetActive()) source->Open();
            const int d = source->GetFieldDefs().IndexOf(a.ResultField);
            size = d >= 0 ? source->GetFieldDefs()[d].Size : 0;
        }
        // The look-up field exists in the client only. Its KeyNames values are searched in the
        // source's FKeyNames columns, and ResultField of the row found is shown. It is not
        // required, since a key may have no match.
        TField* f = CreateField(GetClient(), a.FieldName, a.DataType, size, false);
        f->SetFieldKind(fkLookup);
        f->SetKeyFields(a.KeyNames);
        f->SetLookupDataSet(source);
        f->SetLookupKeyFields(a.FKeyNames);
        f->SetLookupResultField(a.ResultField);
        f->SetSize(size);
        f->SetRequired(false);
    }
    // The same message that TBasicClient::CreateFieldDefs sends, so observers need not know which
    // way the fields were made.
    if (FClient) FClient->GetEventSubject()->Notify(cmFieldDefsMade, FClient);
}

void TExtQuery::SetProviderFlags() {
    // All flags are cleared first, so a column that gets none below, for example one without an
    // attribute, stays out of the statements that write. Nested data-set fields keep theirs.
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields(i).GetDataType() != ftDataSet) Fields(i).SetProviderFlags({});
    if (!GetTableDef()) return;
    for (int i = 0; i < GetTableDef()->Count(); ++i) {
        const TAttribute& a = *GetTableDef()->Items(i);
        if (!a.Original || a.DataType == ftDataSet || !GetDataSet()->FindField(a.FieldName)) continue;
        TField* f = FindField(a.FieldName);
        if (!f) continue;
        // Key columns find the row and the others are only written, so an update of a name is
        // located by the key alone, without comparing the old name. An identity column lacks
        // pfInUpdate because the server assigns its value. AddressTypeNumber is treated as a key
        // even when its attribute is not marked as one.
        if (a.KeyField || SameText(a.FieldName, u"AddressTypeNumber"))
            f->SetProviderFlags(a.DataType == ftAutoInc ? TProviderFlags{pfInWhere, pfInKey}
                                                        : TProviderFlags{pfInUpdate, pfInWhere, pfInKey});
        else f->SetProviderFlags({pfInUpdate});
    }
}

void TExtQuery::AddMappingField(const String& ALookUpField) {
    TTableDef* def = GetTableDef();
    if (!def) return;
    // VirtMapping has no stored value; it serves as the key of the look-up TABLE_MAPPING, which
    // leads back into this same table by its first key column and shows ALookUpField.
    def->Add(u"VirtMapping", ftInteger, 0, false, true, false, 0, 0, u"", u"", u"", u"");
    const TAttribute* key = FirstKeyAttribute(*def);
    def->Add(u"TABLE_MAPPING", ftString, 4095, false, true, false, 0, 0, u"VirtMapping",
             key ? key->FieldName : String(), def->GetTableName(), ALookUpField);
    // Without smAuto, CreateCustomFields returns at once and the look-up field would not be made.
    SetSelectMode(GetSelectMode() + TSelectModeSet{smAuto});
    // The rows have to deliver a column for VirtMapping, hence the NULL under that name.
    GetSelectSQL().SetText(Format(u"/*%s.AddMappingField*/ SELECT *, NULL AS VirtMapping FROM dbo.%s%s",
                                  {ClassName(), def->GetTableName(), GetTableHintSQL()}));
}

void TExtQuery::AddMappingFieldStr() {
    TTableDef* def = GetTableDef();
    if (!def) return;
    // Here TABLE_MAPPING is a plain text column and not a look-up. SPACE(4095) makes the delivered
    // column as wide as the attribute.
    def->Add(u"TABLE_MAPPING", ftString, 4095, false, true, false, 0, 0, u"", u"", u"", u"");
    GetSelectSQL().SetText(Format(u"/*%s.AddMappingFieldStr*/ SELECT *,SPACE(%d) AS TABLE_MAPPING FROM dbo.%s%s",
                                  {ClassName(), 4095, def->GetTableName(), GetTableHintSQL()}));
}

// AFields names the attributes to keep, separated by semicolons. The others are removed, except
// key columns, which stay even when not listed.
void TExtQuery::DeleteAttributes(const String& AFields) {
    TTableDef* def = GetTableDef();
    if (!def) return;
    // The outer semicolons make the search match whole names: ";Name;" is not found in
    // ";FirstName;City;". Case and blanks count.
    const String list = u";" + AFields + u";";
    // Runs from the end, because each deletion shifts the attributes behind it.
    for (int i = def->Count() - 1; i >= 0; --i) {
        const TAttribute& a = *def->Items(i);
        if (!a.KeyField && list.find(u";" + a.FieldName + u";") == String::npos)
            def->TObjectList<TAttribute>::Delete(i);
    }
}

// ---- writing ------------------------------------------------------------------------------------------------

void TExtQuery::Post() {
    // With an open client the edited row is the client's. Posting it only adds to the change log,
    // and the server learns of it with the next apply.
    if (FClient && FClient->GetActive()) FClient->Post();
    else TBaseQuery::Post();
}

bool TExtQuery::GetIdentity(int& IdentityValue) {
    // A row still in the change log has no identity yet, so pending changes are sent before the
    // question is asked.
    if (FClient && FClient->UpdatesPending()) FClient->ExtApplyUpdates();
    TXState* state = GetState();
    // Only a pooled session other than the shared read-only one is left to the base class;
    // otherwise the connection itself is asked.
    if (state && state->GetTitle() != DefaultStateName) return TBaseQuery::GetIdentity(IdentityValue);
    TSQLQuery q(nullptr);
    q.SetSQLConnection(GetSQLConnection());
    q.GetSQL().SetText(u"/*TSQLQuery.GetIdentity*/ SELECT @@Identity");
    q.Open();
    // The server answers with the last identity made on this connection, whatever the table, or
    // with NULL when there was none, which reads as 0 and gives false.
    IdentityValue = q.Fields(0).GetAsInteger();
    return IdentityValue > 0;
}

void TExtQuery::ReloadDataset(int AKeyValue1, int AKeyValue2, bool UseClient) {
    if (UseClient) GetClient()->Close();
    TDataSet& rows = FClient ? static_cast<TDataSet&>(*FClient) : *this;
    rows.Close();
    rows.Open();
    // Negative values mean "not given". The pair 7 and -1 looks for key 7, 0 and -1 goes to the
    // first row, 7 and 2 looks for both key columns, and a negative first value leaves the row
    // where Open put it.
    if (!GetTableDef() || AKeyValue1 < 0) return;
    TDataSet* ds = GetDataSet();
    if (AKeyValue2 < 0) {
        if (AKeyValue1 != 0) ds->Locate(GetPrimaryKey(0), Variant(AKeyValue1), {});
        else ds->First();
    } else {
        ds->Locate(GetPrimaryKey(0) + u";" + GetPrimaryKey(1), VarArrayOf({Variant(AKeyValue1), Variant(AKeyValue2)}),
                   {});
    }
}
