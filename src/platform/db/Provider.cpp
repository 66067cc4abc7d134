// The provider and the SQL resolver (see Provider.h).
#include "platform/db/Provider.h"

#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

namespace {

// Reads a data set's rows into a packet and writes a packet of changed rows back as INSERT, UPDATE
// and DELETE statements. ApplyUpdates drives the writing through a resolver in a fixed order:
// BeginApply, ApplyRow for one row after another, then EndApply to keep or undo the work. For each
// row, RowShape reduces the change to one code per column; ShapeText makes the SQL from those
// codes, and ForEachParam walks its parameters. Rows with equal codes share one cached shape and
// query, held from BeginApply to EndApply. A failed row becomes an entry in the result, and too
// many of them roll the whole packet back.
bool Written(const TPacketColumn& C) { return C.ProviderFlags.Contains(pfInUpdate) && C.Def.DataType != ftAutoInc; }

// Columns of these types are kept out of the WHERE condition, even when flagged as key. They can
// still be written.
bool Comparable(const TPacketColumn& C) {
    switch (C.Def.DataType) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftWideMemo:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftVariant:
    case ftDataSet:
    case ftADT:
    case ftArray: return false;
    default: return true;
    }
}

// NULL and an empty Variant count as the same absence of a value.
bool SameValue(const Variant& A, const Variant& B) {
    const bool an = A.IsNull() || A.IsEmpty(), bn = B.IsNull() || B.IsEmpty();
    if (an || bn) return an == bn;
    try {
        // With different types, both must be strings or neither: the text '5' and the number 5
        // differ without being converted.
        return A.VarType() == B.VarType() ? A == B : A.IsStr() == B.IsStr() && A == B;
    } catch (const Exception&) {
        // Values that cannot be compared count as different, so the column is written and an edit
        // is not lost.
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

// What each column of a row is in its statement: a value written (SET or INSERT), an original
// compared with a parameter, an original tested with IS NULL.
enum : std::uint8_t { scWritten = 1, scCompared = 2, scNull = 4 };

// Fills Codes with one entry per column and answers whether there is anything to write. Codes can
// combine: a changed key column gets 1 + 2 = 3, for SET ID = :ID with WHERE ID = :OLD_ID, and a
// changed column that was NULL gets 1 + 4 = 5.
bool TSQLResolver::RowShape(TUpdateMode Mode, const TDeltaPacket& Delta, const TDeltaRow& Row,
                            std::vector<std::uint8_t>& Codes) {
    const auto& cols = Delta.Columns;
    Codes.assign(cols.size(), 0);
    if (Row.Kind == ukInsert) {
        // Columns without a value are left out of the INSERT, so the database's own defaults can
        // apply to them.
        for (size_t i = 0; i < cols.size(); ++i)
            if (Written(cols[i]) && !Row.NewValues[i].IsNull() && !Row.NewValues[i].IsEmpty()) Codes[i] = scWritten;
        return true;
    }
    bool sets = false, where = false;
    for (size_t i = 0; i < cols.size(); ++i) {
        // Compared at most once: the SET and an upWhereChanged condition ask the same question.
        int changed = -1;
        // -1 means not compared yet. The callers put their flag tests first, so a column that is
        // neither written nor a candidate for the condition is not compared at all.
        auto isChanged = [&] {
            if (changed < 0) changed = SameValue(Row.OldValues[i], Row.NewValues[i]) ? 0 : 1;
            return changed == 1;
        };
        if (Row.Kind == ukModify && Written(cols[i]) && isChanged()) {
            Codes[i] = scWritten;
            sets = true;
        }
        const TProviderFlags f = cols[i].ProviderFlags;
        bool use = false;
        // Key columns take part in every mode; the modes differ in what pfInWhere adds to them.
        switch (Mode) {
        case upWhereKeyOnly: use = f.Contains(pfInKey); break;
        case upWhereAll: use = f.Contains(pfInWhere) || f.Contains(pfInKey); break;
        case upWhereChanged: use = f.Contains(pfInKey) || (f.Contains(pfInWhere) && isChanged()); break;
        }
        if (!use || !Comparable(cols[i])) continue;
        // The |= keeps a scWritten set above. An original without a value needs its own code
        // because in SQL "= :param" does not hold for NULL.
        Codes[i] |= Row.OldValues[i].IsNull() || Row.OldValues[i].IsEmpty() ? scNull : scCompared;
        where = true;
    }
    // Tested before the condition, so an unchanged row is passed over even when it has no key
    // columns.
    if (Row.Kind == ukModify && !sets) return false;
    // Without a condition the UPDATE or DELETE would reach every row of the table.
    if (!where) throw EReconcileError(u"Unable to find the record: no key fields", 0, String(), String(), false);
    return true;
}

// Uses the codes and names but no values, which is what lets rows share the text. With ID coded 2
// and NAME coded 1, a modified row of T gives UPDATE T SET NAME = :NAME WHERE ID = :OLD_ID.
String TSQLResolver::ShapeText(const String& TableName, TUpdateKind Kind, const TDeltaPacket& Delta,
                               const std::vector<std::uint8_t>& Codes) {
    const auto& cols = Delta.Columns;
    std::vector<String> names, params, sets, where;
    for (size_t i = 0; i < cols.size(); ++i) {
        const String& name = cols[i].Def.Name;
        if (Codes[i] & scWritten) {
            if (Kind == ukInsert) {
                names.push_back(name);
                params.push_back(u":" + name);
            } else {
                sets.push_back(name + u" = :" + name);
            }
        }
        if (Codes[i] & scNull) where.push_back(name + u" IS NULL");
        else if (Codes[i] & scCompared) where.push_back(name + u" = :OLD_" + name);
    }
    // An INSERT with no written column still has to make a row, and an empty column list would not
    // be valid SQL.
    if (Kind == ukInsert)
        return names.empty() ? u"INSERT INTO " + TableName + u" DEFAULT VALUES"
                             : u"INSERT INTO " + TableName + u" (" + JoinList(names, u", ") + u") VALUES (" +
                                   JoinList(params, u", ") + u")";
    // The list is not empty here, as RowShape has thrown for an update or delete without a
    // condition.
    const String condition = u" WHERE " + JoinList(where, u" AND ");
    return Kind == ukModify ? u"UPDATE " + TableName + u" SET " + JoinList(sets, u", ") + condition
                            : u"DELETE FROM " + TableName + condition;
}

// Calls Visit with the column's index and whether its original value is meant. A column both
// written and compared is visited twice, under NAME and OLD_NAME; one tested with IS NULL alone
// has no parameter and is skipped.
template <typename TVisit>
void TSQLResolver::ForEachParam(const TDeltaPacket& Delta, const std::vector<std::uint8_t>& Codes, TVisit Visit) {
    // The values written first, then the originals of the condition, as the text has them.
    const auto& cols = Delta.Columns;
    for (size_t i = 0; i < cols.size(); ++i)
        if (Codes[i] & scWritten) Visit(i, false);
    for (size_t i = 0; i < cols.size(); ++i)
        if (Codes[i] & scCompared) Visit(i, true);
}

// Builds the text and values of a single row without running or caching anything. A modified row
// with no change gives an empty statement.
TResolverStatement TSQLResolver::Statement(const String& TableName, TUpdateMode Mode, const TDeltaPacket& Delta,
                                           const TDeltaRow& Row) {
    std::vector<std::uint8_t> codes;
    if (!RowShape(Mode, Delta, Row, codes)) return TResolverStatement();
    TResolverStatement st;
    st.SQL = ShapeText(TableName, Row.Kind, Delta, codes);
    ForEachParam(Delta, codes, [&](size_t I, bool Old) {
        const TPacketColumn& c = Delta.Columns[I];
        st.Params.push_back(
            {Old ? u"OLD_" + c.Def.Name : c.Def.Name, c.Def.DataType, Old ? Row.OldValues[I] : Row.NewValues[I]});
    });
    return st;
}

TSQLResolver::TSQLResolver() = default;
TSQLResolver::~TSQLResolver() = default;

// Shapes point into the queries and FLastShape into the shapes, so the pointers go before what
// they point to.
void TSQLResolver::ClearShapes() {
    FLastShape = nullptr;
    FShapes.clear();
    FQueries.clear();
}

TSQLQuery& TSQLResolver::StatementQuery(const String& SQL) {
    // The map owns the query, created with no owner. Shapes keep its address, which stays the same
    // as the map grows because the query is a separate allocation.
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
    // Cached queries are tied to the connection they were made for, so none may carry over from an
    // earlier run.
    ClearShapes();
    FConnection = &Provider.Connection();
    if (!FConnection->GetConnected()) FConnection->Open();
    // Remembered for EndApply: a transaction started here is finished there, while one the caller
    // had open gets a savepoint, so that a failure undoes this packet and not the caller's earlier
    // work.
    FOwnTransaction = !FConnection->InTransaction();
    if (FOwnTransaction) FConnection->StartTransaction();
    else FConnection->ExecuteDirect(u"SAVE TRANSACTION " + String(SavepointName));
}

// The key is the table, a NUL, the kind and one digit per column, so codes 2 and 1 end it with
// "21". Column names are not part of it: it holds for a single delta packet, which is why
// BeginApply and EndApply both clear the cache.
TSQLResolver::TShape& TSQLResolver::ShapeOf(const String& TableName, const TDeltaPacket& Delta, TUpdateKind Kind) {
    FKey.assign(TableName);
    FKey += u'\0';
    FKey += static_cast<char16_t>(u'0' + Kind);
    for (std::uint8_t c : FCodes) FKey += static_cast<char16_t>(u'0' + c);
    // Runs of rows with the same shape skip the map lookup. This relies on FShapes keeping an
    // entry's address when others are added.
    if (FLastShape && FLastShape->first == FKey) return FLastShape->second;
    auto found = FShapes.find(FKey);
    if (found == FShapes.end()) {
        // Kept only when whole: a row whose parameters cannot be found fails, and so does the next.
        TShape shape;
        shape.SQL = ShapeText(TableName, Kind, Delta, FCodes);
        shape.Query = &StatementQuery(shape.SQL);
        ForEachParam(Delta, FCodes, [&](size_t I, bool Old) {
            const TPacketColumn& c = Delta.Columns[I];
            // Parameters are looked up by name once per shape; later rows bind through the stored
            // pointers.
            shape.Sources.push_back({&shape.Query->ParamByName(Old ? u"OLD_" + c.Def.Name : c.Def.Name), I, Old});
        });
        found = FShapes.emplace(FKey, std::move(shape)).first;
    }
    FLastShape = &*found;
    return found->second;
}

// The text of a failed row, also when it failed before its shape was kept.
String TSQLResolver::FailedText(const TShape* Shape, const String& TableName, const TDeltaPacket& Delta,
                                TUpdateKind Kind) const {
    // A null Shape means ShapeOf threw. FCodes still holds the codes of this row, so the same text
    // can be built again.
    return Shape ? Shape->SQL : ShapeText(TableName, Kind, Delta, FCodes);
}

void TSQLResolver::ApplyRow(TDataSetProvider& Provider, const TDeltaPacket& Delta, const TDeltaRow& Row) {
    // The text of a shape of row (its kind, the columns it writes, those it compares and tests for
    // NULL) is built and prepared once; each row binds its values.
    const String table = Provider.TableName();
    // A row with nothing to write returns without an error, and ApplyUpdates marks it as applied.
    if (!RowShape(Provider.GetUpdateMode(), Delta, Row, FCodes)) return;
    const TShape* shape = nullptr;
    int64_t rows = 0;
    try {
        shape = &ShapeOf(table, Delta, Row.Kind);
        for (const TShape::TSource& s : shape->Sources) {
            const Variant& value = s.Old ? Row.OldValues[s.Column] : Row.NewValues[s.Column];
            // Set ahead of both branches, since a NULL brings no type of its own.
            s.Param->SetDataType(Delta.Columns[s.Column].Def.DataType);
            if (value.IsNull() || value.IsEmpty()) s.Param->Clear();
            else s.Param->SetValue(value);
        }
        rows = shape->Query->ExecSQL();
    } catch (const EDbError& e) {
        throw EReconcileError(e.Message(), e.NativeCode, e.SqlState, FailedText(shape, table, Delta, Row.Kind),
                              e.ConnectionLost);
    } catch (const Exception& e) {
        throw EReconcileError(e.Message(), 0, String(), FailedText(shape, table, Delta, Row.Kind), false);
    }
    // 0 means that no row matches the original values any more, for example after another user's
    // change; more than 1 means that the condition does not single out one row. Both are reported
    // as a failed row.
    if (rows != 1) throw EReconcileError(RecordChangedText, 0, String(), shape->SQL, false);
}

void TSQLResolver::EndApply(TDataSetProvider&, bool Keep) {
    ClearShapes();
    TSQLConnection* c = FConnection;
    // Cleared before Commit or Rollback, which may throw, so the resolver does not hold on to the
    // connection.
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

// The data set is not owned. The free notification is moved along with the pointer, so that
// Notification can null it when the data set is destroyed first.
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
    // A TSQLResolver is made on first use if no resolver is set.
    if (!FResolver) FResolver = std::make_unique<TSQLResolver>();
    return *FResolver;
}

namespace {

TPacketColumn ColumnOf(const TField& F) {
    TFieldDef d(F.GetFieldName(), F.GetDataType(), F.GetSize(), F.GetRequired());
    d.Precision = F.GetPrecision();
    // Field numbers start at 1, so field 1 reads definition 0; a number of 0 or less has no
    // definition. Scale comes from the definition alone, and its precision replaces the field's.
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
    // A closed data set offers definitions without provider flags, so each column is taken as
    // written and compared, and none as key.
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
                // Values follow the order of packet.Columns, since both lists are filled in the
                // same loop.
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
    // The event handler is the one source of the name, so applying updates needs one that fills it
    // in.
    if (OnGetTableName) OnGetTableName(this, FDataSet, name);
    if (name.empty()) throw EDatabaseError(GetName() + u": Unable to resolve the table name of the updates");
    return name;
}

TSQLConnection& TDataSetProvider::Connection() {
    // A missing data set also ends here, because dynamic_cast of a null pointer gives null.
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
            result.Errors.push_back(
                TApplyError{i, EReconcileError(e.Message(), e.NativeCode, e.SqlState, String(), e.ConnectionLost)});
        } catch (const Exception& e) {
            result.Errors.push_back(TApplyError{i, EReconcileError(e.Message(), 0, String(), String(), false)});
        }
        // A negative MaxErrors sets no limit, 0 stops at the first failed row and 2 at the third.
        // Rows after the stop are not tried.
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
        // No row counts as applied after the rollback. The errors are kept to tell the caller why.
        result.Applied.assign(Delta.Rows.size(), false);
    } else {
        // Outside any try: a commit that fails reaches the caller as an exception, not as a
        // result.
        resolver.EndApply(*this, true);
    }
    return result;
}
