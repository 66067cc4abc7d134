// The provider and the SQL resolver (see Provider.h).
#include "platform/db/Provider.h"

#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

namespace {

bool Written(const TPacketColumn& C) { return C.ProviderFlags.Contains(pfInUpdate) && C.Def.DataType != ftAutoInc; }

bool Comparable(const TPacketColumn& C) {
    switch (C.Def.DataType) {
        case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftWideMemo: case ftTypedBinary: case ftOraBlob:
        case ftOraClob: case ftVariant: case ftDataSet: case ftADT: case ftArray:
            return false;
        default: return true;
    }
}

bool SameValue(const Variant& A, const Variant& B) {
    const bool an = A.IsNull() || A.IsEmpty(), bn = B.IsNull() || B.IsEmpty();
    if (an || bn) return an == bn;
    try {
        return A.VarType() == B.VarType() ? A == B : A.IsStr() == B.IsStr() && A == B;
    } catch (const Exception&) {
        return false;
    }
}

String JoinList(const std::vector<String>& Items, const char16_t* Separator) {
    String out;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (i) out += Separator;
        out += Items[i];
    }
    return out;
}

}  // namespace

// ---- the SQL resolver ---------------------------------------------------------------------------

TResolverStatement TSQLResolver::Statement(const String& TableName, TUpdateMode Mode, const TDeltaPacket& Delta,
                                           const TDeltaRow& Row) {
    TResolverStatement st;
    const auto& cols = Delta.Columns;
    if (Row.Kind == ukInsert) {
        std::vector<String> names, params;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (!Written(cols[i]) || Row.NewValues[i].IsNull() || Row.NewValues[i].IsEmpty()) continue;
            names.push_back(cols[i].Def.Name);
            params.push_back(u":" + cols[i].Def.Name);
            st.Params.push_back({cols[i].Def.Name, cols[i].Def.DataType, Row.NewValues[i]});
        }
        st.SQL = names.empty() ? u"INSERT INTO " + TableName + u" DEFAULT VALUES"
                               : u"INSERT INTO " + TableName + u" (" + JoinList(names, u", ") + u") VALUES (" +
                                     JoinList(params, u", ") + u")";
        return st;
    }
    std::vector<String> sets;
    if (Row.Kind == ukModify) {
        for (size_t i = 0; i < cols.size(); ++i) {
            if (!Written(cols[i]) || SameValue(Row.OldValues[i], Row.NewValues[i])) continue;
            sets.push_back(cols[i].Def.Name + u" = :" + cols[i].Def.Name);
            st.Params.push_back({cols[i].Def.Name, cols[i].Def.DataType, Row.NewValues[i]});
        }
        if (sets.empty()) return TResolverStatement();
    }
    std::vector<String> where;
    for (size_t i = 0; i < cols.size(); ++i) {
        const TProviderFlags f = cols[i].ProviderFlags;
        bool use = false;
        switch (Mode) {
            case upWhereKeyOnly: use = f.Contains(pfInKey); break;
            case upWhereAll: use = f.Contains(pfInWhere) || f.Contains(pfInKey); break;
            case upWhereChanged:
                use = f.Contains(pfInKey) || (f.Contains(pfInWhere) && !SameValue(Row.OldValues[i], Row.NewValues[i]));
                break;
        }
        if (!use || !Comparable(cols[i])) continue;
        const String& name = cols[i].Def.Name;
        if (Row.OldValues[i].IsNull() || Row.OldValues[i].IsEmpty()) {
            where.push_back(name + u" IS NULL");
        } else {
            where.push_back(name + u" = :OLD_" + name);
            st.Params.push_back({u"OLD_" + name, cols[i].Def.DataType, Row.OldValues[i]});
        }
    }
    if (where.empty())
        throw EReconcileError(u"Unable to find the record: no key fields", 0, String(), String(), false);
    const String condition = u" WHERE " + JoinList(where, u" AND ");
    st.SQL = Row.Kind == ukModify ? u"UPDATE " + TableName + u" SET " + JoinList(sets, u", ") + condition
                                  : u"DELETE FROM " + TableName + condition;
    return st;
}

TSQLResolver::TSQLResolver() = default;
TSQLResolver::~TSQLResolver() = default;

TSQLQuery& TSQLResolver::StatementQuery(const String& SQL) {
    std::unique_ptr<TSQLQuery>& q = FQueries[SQL];
    if (!q) {
        q = std::make_unique<TSQLQuery>(nullptr);
        q->SetSQLConnection(FConnection);
        q->SetReuseStatement(true);
        q->GetSQL().SetText(SQL);
    }
    return *q;
}

void TSQLResolver::BeginApply(TDataSetProvider& Provider) {
    FQueries.clear();
    FConnection = &Provider.Connection();
    if (!FConnection->GetConnected()) FConnection->Open();
    FOwnTransaction = !FConnection->InTransaction();
    if (FOwnTransaction) FConnection->StartTransaction();
    else FConnection->ExecuteDirect(u"SAVE TRANSACTION " + String(SavepointName));
}

void TSQLResolver::ApplyRow(TDataSetProvider& Provider, const TDeltaPacket& Delta, const TDeltaRow& Row) {
    const TResolverStatement st = Statement(Provider.TableName(), Provider.GetUpdateMode(), Delta, Row);
    if (st.SQL.empty()) return;
    int64_t rows = 0;
    try {
        TSQLQuery& q = StatementQuery(st.SQL);
        for (const TResolverParam& param : st.Params) {
            TParam& p = q.ParamByName(param.Name);
            p.SetDataType(param.DataType);
            if (param.Value.IsNull() || param.Value.IsEmpty()) p.Clear();
            else p.SetValue(param.Value);
        }
        rows = q.ExecSQL();
    } catch (const EDbError& e) {
        throw EReconcileError(e.Message(), e.NativeCode, e.SqlState, st.SQL, e.ConnectionLost);
    } catch (const Exception& e) {
        throw EReconcileError(e.Message(), 0, String(), st.SQL, false);
    }
    if (rows != 1) throw EReconcileError(RecordChangedText, 0, String(), st.SQL, false);
}

void TSQLResolver::EndApply(TDataSetProvider&, bool Keep) {
    FQueries.clear();
    TSQLConnection* c = FConnection;
    FConnection = nullptr;
    if (!c) return;
    if (FOwnTransaction) {
        if (Keep) c->Commit();
        else c->Rollback();
    } else if (!Keep) {
        c->ExecuteDirect(u"ROLLBACK TRANSACTION " + String(SavepointName));
    }
}

// ---- the provider -------------------------------------------------------------------------------

TDataSetProvider::TDataSetProvider(TComponent* AOwner) : TComponent(AOwner) {}

TDataSetProvider::~TDataSetProvider() {
    if (FDataSet) FDataSet->RemoveFreeNotification(this);
}

void TDataSetProvider::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    if (FDataSet) FDataSet->RemoveFreeNotification(this);
    FDataSet = Value;
    if (FDataSet) FDataSet->FreeNotification(this);
}

void TDataSetProvider::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) FDataSet = nullptr;
}

TUpdateResolver& TDataSetProvider::GetResolver() {
    if (!FResolver) FResolver = std::make_unique<TSQLResolver>();
    return *FResolver;
}

namespace {

TPacketColumn ColumnOf(const TField& F) {
    TFieldDef d(F.GetFieldName(), F.GetDataType(), F.GetSize(), F.GetRequired());
    d.Precision = F.GetPrecision();
    if (const TDataSet* ds = F.GetDataSet(); ds && F.GetFieldNo() > 0) {
        const TFieldDef& src = ds->GetFieldDefs()[F.GetFieldNo() - 1];
        d.Precision = src.Precision;
        d.Scale = src.Scale;
    }
    d.ReadOnly = F.GetReadOnly();
    return TPacketColumn{d, F.GetProviderFlags()};
}

}  // namespace

std::vector<TPacketColumn> TDataSetProvider::GetColumns() {
    if (!FDataSet) throw EDatabaseError(GetName() + u": Missing DataSet property");
    std::vector<TPacketColumn> out;
    if (FDataSet->GetActive()) {
        for (int i = 0; i < FDataSet->FieldCount(); ++i)
            if (FDataSet->Fields(i).GetFieldKind() == fkData) out.push_back(ColumnOf(FDataSet->Fields(i)));
        return out;
    }
    FDataSet->UpdateFieldDefs();
    for (const TFieldDef& d : FDataSet->GetFieldDefs().List()) out.push_back(TPacketColumn{d, {pfInUpdate, pfInWhere}});
    return out;
}

TDataPacket TDataSetProvider::GetData() {
    if (!FDataSet) throw EDatabaseError(GetName() + u": Missing DataSet property");
    TDataSet& ds = *FDataSet;
    const bool wasActive = ds.GetActive();
    if (!wasActive) ds.Open();
    else if (!ds.IsUniDirectional()) ds.First();
    TDataPacket packet;
    try {
        std::vector<TField*> fields;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            if (ds.Fields(i).GetFieldKind() != fkData) continue;
            fields.push_back(&ds.Fields(i));
            packet.Columns.push_back(ColumnOf(ds.Fields(i)));
        }
        if (!ds.IsEmpty()) {
            while (!ds.Eof()) {
                TDbRow row;
                row.reserve(fields.size());
                for (TField* f : fields) row.push_back(f->GetValue());
                packet.Rows.push_back(std::move(row));
                ds.Next();
            }
        }
    } catch (...) {
        if (!wasActive) ds.Close();
        throw;
    }
    if (!wasActive) ds.Close();
    return packet;
}

String TDataSetProvider::TableName() {
    String name;
    if (OnGetTableName) OnGetTableName(this, FDataSet, name);
    if (name.empty()) throw EDatabaseError(GetName() + u": Unable to resolve the table name of the updates");
    return name;
}

TSQLConnection& TDataSetProvider::Connection() {
    auto* q = dynamic_cast<TSQLQuery*>(FDataSet);
    if (!q || !q->GetSQLConnection()) throw EDatabaseError(GetName() + u": The provider's data set has no connection");
    return *q->GetSQLConnection();
}

TApplyResult TDataSetProvider::ApplyUpdates(const TDeltaPacket& Delta, int MaxErrors) {
    TApplyResult result;
    result.Applied.assign(Delta.Rows.size(), false);
    TUpdateResolver& resolver = GetResolver();
    resolver.BeginApply(*this);
    for (size_t i = 0; i < Delta.Rows.size(); ++i) {
        try {
            resolver.ApplyRow(*this, Delta, Delta.Rows[i]);
            result.Applied[i] = true;
        } catch (const EReconcileError& e) {
            result.Errors.push_back(TApplyError{i, e});
        } catch (const EDbError& e) {
            result.Errors.push_back(TApplyError{i, EReconcileError(e.Message(), e.NativeCode, e.SqlState, String(), e.ConnectionLost)});
        } catch (const Exception& e) {
            result.Errors.push_back(TApplyError{i, EReconcileError(e.Message(), 0, String(), String(), false)});
        }
        if (MaxErrors >= 0 && result.ErrorCount() > MaxErrors) {
            result.RolledBack = true;
            break;
        }
    }
    if (result.RolledBack) {
        // All or nothing: the rows written before the error are undone with the rest. A session
        // that is gone has undone them already.
        try {
            resolver.EndApply(*this, false);
        } catch (const Exception&) {
        }
        result.Applied.assign(Delta.Rows.size(), false);
    } else {
        resolver.EndApply(*this, true);
    }
    return result;
}
