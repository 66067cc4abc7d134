// The changing side of TMSSQLRDBFX: statement builders for columns, constraints, indexes, tables,
// programmable objects and triggers, the guarded execution, and the guarded schema changes (see
// RDBFX.h). The statements carry no sender comment.
#include "database/RDBFXGuard.h"

#include "database/SQLTL.h"
#include "foundation/FileLogEntries.h"
#include "platform/db/DataSet.h"
#include "platform/db/NestedDataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"

#include <cmath>

namespace {

// The position of a type name in SQLDataTypeNames, letter case aside; 23 ("None") when missing.
int SQLDataTypeIndex(const String& AType) {
    for (int i = 0; i < SQLDataTypeCount; ++i)
        if (SameText(AType, SQLDataTypeNames[static_cast<size_t>(i)])) return i;
    // An unknown name lands on the last entry, which TakesNoLength does not list. Such a type is
    // therefore written with its length: a name missing from the table and the length 10 give "
    // (10)" after the name.
    return SQLDataTypeCount - 1;
}

// The numbers are positions in SQLDataTypeNames as SQLDataTypeIndex returns them, so the two must
// change together: an entry inserted into that table shifts the meaning of the cases here and of
// the 12 in LengthPart.
bool TakesNoLength(int AIndex) {
    switch (AIndex) {
    case 1:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 19: return true;
    default: return false;
    }
}

// Half of a byte count, a half rounding to the even neighbour.
int64_t HalfToEven(int64_t ALength) {
    // Traced: 6 gives 3; 5 has the half 2, which is even and stays 2; 7 has the half 3, which is
    // odd and becomes 4.
    const int64_t half = ALength / 2;
    if (ALength % 2 == 0) return half;
    return half % 2 == 0 ? half : half + 1;
}

// " (" + length + ")" for a type that takes one; ALengthText is written as given, for NVarchar its
// digits form the number that is halved.
String LengthPart(const String& AType, const String& ALengthText) {
    const int index = SQLDataTypeIndex(AType);
    if (TakesNoLength(index)) return String();
    // Position 12 is the one whose length is halved. "100" becomes " (50)", and "255" has the half
    // 127, which is odd, so it becomes " (128)".
    if (index != 12) return u" (" + ALengthText + u")";
    int64_t length = 0;
    // Characters other than digits are skipped. The bound is tested before a digit is added, so
    // the number stays below 1000000000000 and cannot overflow however long the text is; further
    // digits are dropped.
    for (Char c : ALengthText)
        if (c >= u'0' && c <= u'9' && length < 100000000000LL) length = length * 10 + (c - u'0');
    return u" (" + IntToStr(HalfToEven(length)) + u")";
}

// These three readers take the value from the data set's current row, so their result depends on
// where the last loop or bookmark left the cursor.
String FieldText(TDataSet* ADataSet, const char16_t* AField) { return ADataSet->FieldByName(AField).GetAsString(); }
bool FieldFlag(TDataSet* ADataSet, const char16_t* AField) { return ADataSet->FieldByName(AField).GetAsBoolean(); }
int FieldNumber(TDataSet* ADataSet, const char16_t* AField) { return ADataSet->FieldByName(AField).GetAsInteger(); }

// The names of ADataSet's rows (from the current one or the first) joined by ",", each with the
// suffix that Suffix gives; then ")".
template <typename F> String ColumnList(TDataSet* ADataSet, const char16_t* AField, bool AFromFirst, F Suffix) {
    // Without the rewind the list starts at the row the caller left current, and rows before it
    // are missing from the statement. Either way the data set stands at its end afterwards.
    if (AFromFirst) ADataSet->First();
    String list;
    bool first = true;
    for (; !ADataSet->Eof(); ADataSet->Next()) {
        if (!first) list += u',';
        first = false;
        const String name = FieldText(ADataSet, AField);
        // Suffix is called while the row is still current, so it may read other fields of the same
        // row. Rows A and B with B descending give "A,B DESC)".
        list += name + Suffix(name);
    }
    // Only the closing bracket is added here; the callers write the opening one themselves.
    // Without rows the result is just ")".
    return list + u")";
}

// The row of ADataSet whose AField equals AValue (letter case aside), made current; false without one.
bool LocateText(TDataSet* ADataSet, const char16_t* AField, const String& AValue) {
    // The search moves the caller's data set: on a hit it stays on the found row, which callers
    // then read or delete; without one it stands at the end.
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next())
        if (SameText(FieldText(ADataSet, AField), AValue)) return true;
    return false;
}

// The two placeholders are filled in order by CheckTransaction: first the label of the operation,
// then the statement or other detail. A replaced resource text has to keep both.
String RolledBackText() {
    return LoadResString(u"RDBFX.TransactionRolledBack",
                         u"%s: Transaction unexpecatbly rolled back by sql server performing following sql:\r%s");
}

TLogger* Logger() { return GetFileLogger(); }

}  // namespace

// ---- guarded execution ---------------------------------------------------------------------------

void TMSSQLRDBFX::CheckTransaction(TXState* AState, const String& ALabel, const String& ADetail) {
    // A count of 0 after a statement means that the server has ended the transaction on its own,
    // so later statements would run outside it. With the check switched on, the caller must
    // therefore have a transaction open beforehand. With it switched off, the session is not asked
    // for its count.
    if (GetTransactionCheckEnabled() && AState->TransactionCount() == 0)
        throw Exception(Format(RolledBackText(), {ALabel, ADetail}));
}

void RDBFX::ExecuteChecked(TXState* AState, const String& ASQL, const String& ALabel) {
    // The check is reached only when the statement itself succeeded. Inside Guarded a lost
    // transaction is thus handled like a failed statement: logged and put to the question
    // callback.
    AState->Execute(ASQL);
    TMSSQLRDBFX::CheckTransaction(AState, ALabel, ASQL);
}

bool RDBFX::Guarded(TDialogEvent& ADialogEvent, TXState* AState, const TGuardedRun& ARun,
                    const std::function<bool()>& AWork, const std::function<bool()>& ARetry) {
    // Only failures derived from Exception are handled. The retry runs in the handler below,
    // outside this try block, so whatever it throws goes on to the caller and is not asked about a
    // second time here.
    try {
        return AWork();
    } catch (const Exception& E) {
        // The log entry is written before any decision, so a failure that is then ignored still
        // leaves its trace.
        if (ARun.LogError) ARun.LogError(E.Message());
        // Once "ignore all" has been answered, or when there is no callback, the failure ends here
        // without being thrown again. The caller learns of it only through the result, which
        // UnaskedResult decides when it is set.
        if (GetIgnoreAllErrors() || !ADialogEvent)
            return ARun.UnaskedResult ? ARun.UnaskedResult() : ARun.IgnoredResult;
        int modalResult = 0;
        int transactions = 0;
        try {
            // The count serves only to tell the callback whether a transaction is still open. A
            // broken session may fail here too; that counts as no transaction, so that the first
            // failure is still the one reported.
            transactions = AState->TransactionCount();
        } catch (const Exception&) {
            transactions = 0;
        }
        // The answer starts at 0, so a callback that leaves it unchanged ends in the default
        // branch and the failure passes on.
        ADialogEvent(modalResult, ARun.Question, E.Message() + ARun.DescriptionSuffix, transactions > 0 ? 1 : 0);
        switch (modalResult) {
        // The original message is carried over into EAbort, so callers can tell a chosen abort
        // from a failure that merely passed through.
        case mrAbort: throw EAbort(E.Message());
        // ARetry normally calls the same operation again, which enters Guarded anew. Repeated
        // retries therefore nest one call deeper each time, and the innermost result is the one
        // returned.
        case mrRetry: return ARetry();
        case mrIgnore: return ARun.IgnoredResult;
        // The switch belongs to the module and not to this run: later guarded operations take the
        // unasked branch above until it is set back.
        case mrAll: SetIgnoreAllErrors(true); return ARun.IgnoredResult;
        // Throws the caught exception itself again, with its original type.
        default: throw;
        }
    }
}

// ---- statement builders --------------------------------------------------------------------------

String TMSSQLRDBFX::TypeWithLength(const String& AType, int ALength) {
    // The number goes through its text form so that this builder and AddTableSQL, which reads the
    // length as field text, share the same rules. NVarchar with 100 bytes gives "NVarchar (50)".
    return AType + LengthPart(AType, IntToStr(ALength));
}

String TMSSQLRDBFX::AddColumnSQL(const String& ANameTable, const String& AName, const String& AType,
                                 const String& ADefaultValue, int ALength, int /*ALengthDefault*/, bool AllowNulls,
                                 bool Tmp, bool IsIdentity, bool IsComputed, const String& AText) {
    // For table T and column C of type NVarchar, 100 bytes, no nulls, no default and Tmp set, the
    // result is "ALTER TABLE T ADD [Tmp_C] NVarchar (50) NOT NULL".
    String sql = u"ALTER TABLE " + ANameTable + u" ADD [" + (Tmp ? u"Tmp_" + AName : AName) + u"] ";
    // A computed column takes its type from its expression, so length, identity, null rule and
    // default are left out.
    if (IsComputed) return sql + u" AS " + AText;
    sql += TypeWithLength(AType, ALength);
    if (IsIdentity) sql += u" IDENTITY (1, 1)";
    sql += AllowNulls ? u" NULL" : u" NOT NULL";
    // WITH VALUES writes the default into the rows that already exist, even when the column allows
    // nulls; without it those rows of a nullable column would stay null.
    if (!ADefaultValue.empty()) sql += u" DEFAULT (" + ADefaultValue + u") WITH VALUES ";
    return sql;
}

String TMSSQLRDBFX::DeleteColumnSQL(const String& ANameTable, const String& AName) {
    // SQL Server refuses the drop while a constraint or an index still uses the column, so those
    // have to be dropped first.
    return u"ALTER TABLE " + ANameTable + u" DROP COLUMN [" + AName + u"]";
}

String TMSSQLRDBFX::RenameObjectSQL(const String& OldName, const String& NewName, const String& ANameTable,
                                    const String& ObjectType) {
    // The opening quote stands here and the closing one comes from the suffix, so table and old
    // name form one quoted argument. Tmp_C, C, T and COLUMN give "EXEC Sp_rename
    // 'T.Tmp_C','C','COLUMN'".
    const String prefix = u"'" + (ANameTable.empty() ? String() : SQLQuotedTextBody(ANameTable) + u".");
    const String suffix = ObjectType.empty() ? String(u"'") : u"','" + SQLQuotedTextBody(ObjectType) + u"'";
    // The new name is written without its table, because sp_rename takes it literally: a "T." in
    // front would become part of the name.
    return u"EXEC Sp_rename " + prefix + SQLQuotedTextBody(OldName) + u"','" + SQLQuotedTextBody(NewName) + suffix;
}

String TMSSQLRDBFX::AddConstraintSQL(TConstraintType AType, const String& ANameTable, TDataSet* AConstraintDS,
                                     TDataSet* ANestedDS, TDataSet* ANestedHelper) {
    const auto none = [](const String&) { return String(); };
    // An index is created by a statement of its own and not through ALTER TABLE, so it is built
    // completely here and returned before the constraint part.
    if (AType == ctIndex) {
        String sql = u"CREATE";
        if (FieldFlag(AConstraintDS, u"IsUnique")) sql += u" UNIQUE";
        sql += FieldFlag(AConstraintDS, u"Clustered") ? u" CLUSTERED" : u" NONCLUSTERED";
        sql += u" INDEX " + FieldText(AConstraintDS, u"Name") + u" ON " + ANameTable + u" (";
        // The rows are taken from the current one on, so the caller must have ANestedDS on its
        // first row. The direction is read from the same row as the name.
        sql += ColumnList(ANestedDS, u"Name", false, [ANestedDS](const String&) {
            return FieldFlag(ANestedDS, u"Descending") ? String(u" DESC") : String();
        });
        const int fillFactor = FieldNumber(AConstraintDS, u"FillFactor");
        // A fill factor of 0 writes no clause and leaves the choice to the server.
        if (fillFactor > 0) sql += u" WITH FILLFACTOR = " + IntToStr(fillFactor);
        return sql + u" ON [Primary]";
    }
    // WITH NOCHECK lets a foreign key be added although existing rows may break it. It does not
    // help a primary key or unique constraint, whose index cannot be built over duplicates.
    String sql = u"ALTER TABLE " + ANameTable + u" WITH NOCHECK ADD CONSTRAINT " + FieldText(AConstraintDS, u"Name");
    switch (AType) {
    case ctPKey:
    case ctUnique: {
        sql += AType == ctPKey ? u" PRIMARY KEY " : u" UNIQUE ";
        sql += FieldFlag(ANestedHelper, u"Clustered") ? u" CLUSTERED" : u" NONCLUSTERED";
        sql += u" (";
        // The helper's column index tells which key columns run downwards.
        auto* indexField = dynamic_cast<TDataSetField*>(&ANestedHelper->FieldByName(u"ColumnIndex"));
        // When ColumnIndex is not a data-set field the pointer stays null, and the key columns are
        // written without a direction, which means ascending.
        TDataSet* columnIndex = indexField ? NestedDataSet(indexField) : nullptr;
        sql += ColumnList(ANestedDS, u"Name", true, [columnIndex](const String& Name) {
            if (!columnIndex) return String();
            // The helper's rows are searched from the start for each key column, since their order
            // need not match the key's. A column that is not found there runs upwards.
            for (columnIndex->First(); !columnIndex->Eof(); columnIndex->Next())
                if (SameText(FieldText(columnIndex, u"Name"), Name) && FieldFlag(columnIndex, u"Descending"))
                    return String(u" DESC");
            return String();
        });
        const int fillFactor = FieldNumber(ANestedHelper, u"FillFactor");
        if (fillFactor > 0) sql += u" WITH FILLFACTOR = " + IntToStr(fillFactor);
        return sql;
    }
    case ctDefault:
        return sql + u" DEFAULT " + FieldText(AConstraintDS, u"Value") + u" FOR " +
               FieldText(AConstraintDS, u"NameColumn");
    case ctFKey: {
        // This first pass starts at the current row and the second one at the first row. ANestedDS
        // must therefore stand on its first row, or the two column lists differ in length and the
        // server rejects the key.
        sql += u" FOREIGN KEY (" + ColumnList(ANestedDS, u"NameColumn", false, none);
        sql += u" REFERENCES " + FieldText(AConstraintDS, u"NameTableRef") + u" (" +
               ColumnList(ANestedDS, u"NameColumnRef", true, none);
        if (FieldFlag(AConstraintDS, u"CascadeDelete")) sql += u" ON DELETE CASCADE";
        if (FieldFlag(AConstraintDS, u"CascadeUpdate")) sql += u" ON UPDATE CASCADE";
        // The field is read in the positive sense: the clause is written when Replication is
        // false.
        if (!FieldFlag(AConstraintDS, u"Replication")) sql += u" NOT FOR REPLICATION";
        // NOCHECK at the start spares only the rows already there; new and changed rows would
        // still be checked. A disabled key therefore needs this second statement, sent in the same
        // batch.
        if (FieldFlag(AConstraintDS, u"Disabled"))
            sql +=
                u" ALTER TABLE [" + ANameTable + u"] NOCHECK CONSTRAINT [" + FieldText(AConstraintDS, u"Name") + u"]";
        return sql;
    }
    // Indexes have returned above; the case only keeps the switch complete for the enumeration.
    case ctIndex: break;
    }
    return sql;
}

// Both data sets are moved: AColumn ends behind its last row, so a caller that needs its current
// row must restore it. At least one column row is required, because the closing bracket is written
// with the last column.
void TMSSQLRDBFX::AddTableSQL(TStrings* SQL, const String& ANameTable, TDataSet* AColumn, TDataSet* ADConstraint) {
    SQL->Add(u"CREATE TABLE dbo.[" + ANameTable + u"] (");
    AColumn->First();
    while (!AColumn->Eof()) {
        const String name = FieldText(AColumn, u"Name");
        String line = u"[" + name + u"] ";
        if (FieldFlag(AColumn, u"IsComputed")) {
            line += u" AS " + FieldText(AColumn, u"Text");
        } else {
            const String type = FieldText(AColumn, u"Type");
            // The length is handed over as field text, so for types other than NVarchar it appears
            // in the statement exactly as stored.
            line += type + LengthPart(type, FieldText(AColumn, u"Length"));
            if (FieldFlag(AColumn, u"IsIdentity")) line += u" IDENTITY (1, 1)";
            line += FieldFlag(AColumn, u"AllowNull") ? u" NULL" : u" NOT NULL";
            // ADConstraint may be null, which gives a table without defaults. Computed columns do
            // not reach this search, so a default row for one of them would be left in place.
            if (ADConstraint && LocateText(ADConstraint, u"NameColumn", name)) {
                line += u" DEFAULT " + FieldText(ADConstraint, u"Value");
                // Deleting the row leaves in ADConstraint only the defaults that this statement
                // has not already created.
                ADConstraint->Delete();
            }
        }
        // The step comes before the line is added, so that Eof tells whether the column just built
        // was the last: it gets ") ON [Primary]", the others a comma.
        AColumn->Next();
        SQL->Add(line + (AColumn->Eof() ? u") ON [Primary]" : u","));
    }
}

namespace {

String DropObjectHead(const String& ANameObject) {
    // The text ends inside the open N'...' literal. Each caller must go on with "')" to close it,
    // then add its own test of the object's kind.
    return u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = object_id(N'" + SQLQuotedTextBody(ANameObject);
}

}  // namespace

String TMSSQLRDBFX::DeleteSPObjectSQL(const String& ANameObject) {
    // The test of the kind keeps the DROP from running against an object of the same name that is
    // not a procedure; when nothing matches, the batch does nothing and raises no error.
    return DropObjectHead(ANameObject) + u"') and OBJECTPROPERTY(id, N'IsProcedure') = 1)" +
           u" DROP PROCEDURE [dbo].[" + ANameObject + u"]";
}

String TMSSQLRDBFX::DeleteUDFObjectSQL(const String& ANameObject) {
    // Functions are told by their type codes, which cover scalar (FN), inline table-valued (IF)
    // and multi-statement table-valued (TF) ones.
    return DropObjectHead(ANameObject) + u"') and xtype in (N'FN', N'IF', N'TF'))" + u" DROP FUNCTION [dbo].[" +
           ANameObject + u"]";
}

String TMSSQLRDBFX::DeleteViewObjectSQL(const String& ANameObject) {
    return DropObjectHead(ANameObject) + u"') and OBJECTPROPERTY(id, N'IsView') = 1)" + u" DROP VIEW [dbo].[" +
           ANameObject + u"]";
}

String TMSSQLRDBFX::EnableAllTriggersSQL(bool Enabled) {
    TStringList lines;
    // The batch walks a cursor over the tables that own at least one trigger. The first FETCH
    // stands before the loop because WHILE tests the status of the latest fetch.
    for (const char16_t* line :
         {u"DECLARE @string VARCHAR(8000)", u"DECLARE @tableName NVARCHAR(500)", u"DECLARE cur CURSOR FOR",
          u"  SELECT name", u"  FROM sysobjects", u"  WHERE id IN (SELECT parent_obj FROM sysobjects WHERE xtype='tr')",
          u"OPEN cur", u"FETCH NEXT FROM cur INTO @tableName", u"WHILE @@fetch_status = 0", u"BEGIN"})
        lines.Add(line);
    // This is the one line that differs between the two directions. The statement is put together
    // on the server because ALTER TABLE does not accept a variable as table name.
    lines.Add(Enabled ? u"  SET @string ='Alter table '+ @tableName + ' Enable trigger all'"
                      : u"  SET @string ='Alter table '+ @tableName + ' Disable trigger all'");
    // The FETCH at the end of the body moves the loop on; without it the loop would not end.
    // DEALLOCATE frees the name cur, so that the batch can be run again on the same session.
    for (const char16_t* line :
         {u"  EXEC (@string)", u"  FETCH NEXT FROM cur INTO @tableName", u"END", u"CLOSE cur", u"DEALLOCATE cur"})
        lines.Add(line);
    return lines.GetText();
}

// ---- guarded schema changes ----------------------------------------------------------------------

bool TMSSQLRDBFX::CreateTable(TDialogEvent& ADialogEvent, TXState* AState, TDataSet* TableDS, TDataSet* ColumnDS,
                              TDataSet* ADConstraint) {
    const String table = FieldText(TableDS, u"Name");
    LogParams(Logger(), letInfo, u"TMSSQLRDBFX.CreateTable", u"NameTable", {table});
    RDBFX::TGuardedRun run;
    run.Question = u"Exception by Creating Table '" + table + u"'";
    // The lambda holds a reference to the local name. That is enough, because Guarded calls it
    // before this method returns.
    run.LogError = [&table](const String& EMsg) {
        LogParams(Logger(), letError, u"TMSSQLRDBFX.CreateTable", u"NameTable;EMsg", {table, EMsg});
    };
    return RDBFX::Guarded(
        ADialogEvent, AState, run,
        [&] {
            // The statement is built inside the guarded work, so a failure while reading the
            // column rows is logged and asked about like one from the server.
            TStringList sql;
            AddTableSQL(&sql, table, ColumnDS, ADConstraint);
            RDBFX::ExecuteChecked(AState, sql.GetText(), u"CreateTable");
            return true;
        },
        [&] { return CreateTable(ADialogEvent, AState, TableDS, ColumnDS, ADConstraint); });
}

bool TMSSQLRDBFX::AddConstraint(TDialogEvent& ADialogEvent, TXState* AState, const String& ANameTable,
                                const String& AName, const String& ASQL) {
    LogParams(Logger(), letInfo, u"TMSSQLRDBFX.AddConstraint", u"Table;Constraint", {ANameTable, AName});
    RDBFX::TGuardedRun run;
    run.Question = u"Exception by Adding Constraint '" + AName + u"' ON Table '" + ANameTable + u"'";
    // Only the callback's description gets this hint; the log entry carries the bare message
    // together with the statement.
    run.DescriptionSuffix =
        u"\r Please validate data: Ex. By creating foreign keys with check the data can be inconsistent.";
    run.LogError = [&](const String& EMsg) {
        LogParams(Logger(), letError, u"TMSSQLRDBFX.AddConstraint", u"Table;Constraint;SQL;EMsg",
                  {ANameTable, AName, ASQL, EMsg});
    };
    return RDBFX::Guarded(
        ADialogEvent, AState, run,
        [&] {
            // ASQL is run as it comes, usually from AddConstraintSQL; table and constraint name
            // serve only the log and the question. A retry sends the same text again.
            RDBFX::ExecuteChecked(AState, ASQL, u"AddConstraint");
            return true;
        },
        [&] { return AddConstraint(ADialogEvent, AState, ANameTable, AName, ASQL); });
}

bool TMSSQLRDBFX::DeleteConstraint(TDialogEvent& ADialogEvent, TXState* AState, const String& ANameTable,
                                   const String& AName, TConstraintType AType) {
    LogParams(Logger(), letInfo, u"TMSSQLRDBFX.DeleteConstraint", u"NameTable;Constraint;Type",
              {ANameTable, AName, static_cast<int>(AType)});
    const String quoted = u"'" + SQLQuotedTextBody(AName) + u"'";
    const String drop = u" ALTER TABLE [" + ANameTable + u"] DROP CONSTRAINT [" + AName + u"] ";
    // A plain index has no object id of its own, so OBJECTPROPERTY gives null, the test for 1
    // fails and the ELSE branch drops it as an index of the table.
    const String dropIndex = u" ELSE DROP INDEX [" + ANameTable + u"].[" + AName + u"] ";
    // In the foreign key form BEGIN and END tie the ELSE to the outer IF EXISTS, so DROP INDEX
    // runs only when no object has the name. In the other form the ELSE covers whatever is not a
    // constraint. The last blank is cut from the drop text because " END" brings its own.
    const String sql = AType == ctFKey
                           ? u"IF EXISTS (select TOP 1 id from sysobjects  WITH (NOLOCK) where id = object_id(" +
                                 quoted + u"))BEGIN IF OBJECTPROPERTY(object_id(" + quoted +
                                 u"), N'IsConstraint') = 1 " + drop.substr(0, drop.size() - 1) + u" END" + dropIndex
                           : u"IF OBJECTPROPERTY(object_id(" + quoted + u"), N'IsConstraint') = 1 " + drop + dropIndex;
    RDBFX::TGuardedRun run;
    run.Question = u"Exception by Deleting Constraint '" + AName + u"' on Table '" + ANameTable + u"'";
    run.LogError = [&](const String& EMsg) {
        LogParams(Logger(), letError, u"TMSSQLRDBFX.DeleteConstraint", u"NameTable;Constraint;Type;EMsg",
                  {ANameTable, AName, static_cast<int>(AType), EMsg});
    };
    return RDBFX::Guarded(
        ADialogEvent, AState, run,
        [&] {
            RDBFX::ExecuteChecked(AState, sql, u"DeleteConstraint");
            return true;
        },
        [&] { return DeleteConstraint(ADialogEvent, AState, ANameTable, AName, AType); });
}

bool TMSSQLRDBFX::DeleteTable(TDialogEvent& ADialogEvent, TXState* AState, const String& AName) {
    LogParams(Logger(), letInfo, u"TMSSQLRDBFX.DeleteTable", u"NameTable", {AName});
    RDBFX::TGuardedRun run;
    run.Question = u"Exception by Deleting Table '" + AName + u"'";
    run.LogError = [&](const String& EMsg) {
        LogParams(Logger(), letError, u"TMSSQLRDBFX.DeleteTable", u"NameTable;EMsg", {AName, EMsg});
    };
    return RDBFX::Guarded(
        ADialogEvent, AState, run,
        [&] {
            // The server refuses this while a foreign key of another table refers to the table, so
            // such keys must be gone first. ExecuteChecked is not used because the check gets a
            // fixed detail here instead of the statement.
            AState->Execute(u"DROP TABLE [dbo].[" + AName + u"]");
            CheckTransaction(AState, u"DeleteTable", u"Drop Table");
            return true;
        },
        [&] { return DeleteTable(ADialogEvent, AState, AName); });
}

bool TMSSQLRDBFX::DeleteColumn(TDialogEvent& ADialogEvent, TXState* AState, const String& ANameTable,
                               const String& AName) {
    LogParams(Logger(), letInfo, u"TMSSQLRDBFX.DeleteColumn", u"NameTable;Column", {ANameTable, AName});
    RDBFX::TGuardedRun run;
    run.Question = u"Exception by Deleting Column '" + AName + u"' on Table '" + ANameTable + u"'";
    run.LogError = [&](const String& EMsg) {
        LogParams(Logger(), letError, u"TMSSQLRDBFX.DeleteColumn", u"NameTable;Column;EMsg", {ANameTable, AName, EMsg});
    };
    return RDBFX::Guarded(
        ADialogEvent, AState, run,
        [&] {
            RDBFX::ExecuteChecked(AState, DeleteColumnSQL(ANameTable, AName), u"DeleteColumn");
            return true;
        },
        [&] { return DeleteColumn(ADialogEvent, AState, ANameTable, AName); });
}

bool TMSSQLRDBFX::HandleTriggers(TDialogEvent& ADialogEvent, TXState* AState, bool Enabled) {
    const String sql = EnableAllTriggersSQL(Enabled);
    RDBFX::TGuardedRun run;
    run.Question = u"Exception by Executing HandleTriggers";
    // Here an ignored or unasked failure counts as success, unlike in the table, column and
    // constraint operations, which answer false.
    run.IgnoredResult = true;
    run.LogError = [&](const String& EMsg) {
        LogParams(Logger(), letError, u"TMSSQLRDBFX.HandleTriggers", u"Enabled;Msg", {Enabled, EMsg});
    };
    return RDBFX::Guarded(
        ADialogEvent, AState, run,
        [&] {
            RDBFX::ExecuteChecked(AState, sql, u"HandleTriggers");
            return true;
        },
        [&] { return HandleTriggers(ADialogEvent, AState, Enabled); });
}

// ---- changing a column ---------------------------------------------------------------------------

void TMSSQLRDBFX::UpdateColumn(TDataSet* ColumnDS, TDataSet* AColumnDS) {
    // ColumnDS must already be in insert or edit state. IsComputed and Text are not among the
    // copied fields.
    for (const char16_t* name : {u"Id", u"Name", u"Type", u"Length", u"LengthDefault", u"AllowNull"})
        ColumnDS->FieldByName(name).SetValue(AColumnDS->FieldByName(name).GetValue());
    // The copy is marked as no identity column, whatever the source row says.
    ColumnDS->FieldByName(u"IsIdentity").SetAsBoolean(false);
    ColumnDS->Post();
}

namespace {

// The column row that UpdateColumn works on, read once.
struct TColumnRow {
    int Id = 0;
    String Name, Type, Text;
    int Length = 0, LengthDefault = 0;
    bool AllowNull = false, IsIdentity = false, IsComputed = false;

    // The values are copied out because the work below moves the data set through all its rows;
    // the snapshot keeps describing the column being changed.
    explicit TColumnRow(TDataSet* DS)
        : Id(FieldNumber(DS, u"Id")), Name(FieldText(DS, u"Name")), Type(FieldText(DS, u"Type")),
          Text(FieldText(DS, u"Text")), Length(FieldNumber(DS, u"Length")),
          LengthDefault(FieldNumber(DS, u"LengthDefault")), AllowNull(FieldFlag(DS, u"AllowNull")),
          IsIdentity(FieldFlag(DS, u"IsIdentity")), IsComputed(FieldFlag(DS, u"IsComputed")) {}
};

int ScalarOn(TXState* AState, std::initializer_list<String> ALines) {
    TExtSQLQuery query(nullptr, AState);
    for (const String& line : ALines) query.GetSQL().Add(line);
    query.Open();
    // A result without rows counts as 0. The query is local, so it is gone when the value is
    // returned.
    return query.Eof() ? 0 : query.Fields(0).GetAsInteger();
}

void LogStep(const char16_t* AStep, const String& ANames, std::initializer_list<TVarRec> AValues) {
    // The step is joined directly to the method name, so each caller's text begins with its own
    // blank.
    LogParams(Logger(), letInfo, String(u"TMSSQLRDBFX.UpdateColumn") + AStep, ANames, AValues);
}

}  // namespace

bool TMSSQLRDBFX::UpdateColumn(TDialogEvent& ADialogEvent, TXState* AState, const String& ANameTable,
                               TDataSet* AColumnDS, TDataSet* OldColumnDS, TDataSet* ADConstraintDS, bool Add,
                               bool& AllColumnsUseTmpTable) {
    const TColumnRow column(AColumnDS);
    // AddTableSQL and the loop over the new columns leave the data set elsewhere. The bookmark
    // brings it back for the caller and for a retry, which reads its column from the current row.
    const TBookmark columnRow = AColumnDS->GetBookmark();

    // Statistics on the column would block its change.
    TDataSet* statistics = IndexStatistic(AState);
    // This runs before Guarded is entered, so a failure of the drop goes straight to the caller
    // without a question.
    for (statistics->First(); !statistics->Eof(); statistics->Next())
        if (SameText(FieldText(statistics, u"nameTable"), ANameTable) &&
            SameText(FieldText(statistics, u"nameColumn"), column.Name)) {
            AState->Execute(u"DROP STATISTICS " + FieldText(statistics, u"nameTable") + u"." +
                            FieldText(statistics, u"name"));
            break;
        }

    String defaultValue;
    // Without a data set or a matching row the default stays empty, which the choice below and the
    // null checks read as "no default".
    if (ADConstraintDS && LocateText(ADConstraintDS, u"NameColumn", column.Name))
        defaultValue = FieldText(ADConstraintDS, u"Value");

    // A column that has a default, allows nulls or is an identity can be added to a filled table
    // directly. One with none of these cannot, since existing rows would have no value for it, so
    // the table is rebuilt.
    bool tmpTable = !(!defaultValue.empty() || column.AllowNull || column.IsIdentity);
    // An existing identity column cannot be filled by the UPDATE of the column path, so it needs
    // the rebuild. This compares with the current row of OldColumnDS, which the caller must have
    // placed on the matching column.
    if (column.IsIdentity && SameText(column.Name, FieldText(OldColumnDS, u"Name"))) tmpTable = true;
    // Once an earlier column of the table has caused a rebuild, a changed column whose Id differs
    // from the old row's takes the same path.
    if (!Add && AllColumnsUseTmpTable && column.Id != FieldNumber(OldColumnDS, u"Id")) tmpTable = true;

    RDBFX::TGuardedRun run;
    run.Question = u"Exception by Updating Column '" + column.Name + u"' on Table '" + ANameTable + u"'";
    run.LogError = [&](const String& EMsg) {
        LogParams(Logger(), letError, u"TMSSQLRDBFX.UpdateColumn",
                  u"NameTable;Column;Type;Length;DefaultLength;AllowNull;IsIdentity;EMsg",
                  {ANameTable, column.Name, column.Type, column.Length, column.LengthDefault, column.AllowNull,
                   column.IsIdentity, EMsg});
    };
    const auto addColumn = [&](bool Tmp) {
        return AddColumnSQL(ANameTable, column.Name, column.Type, defaultValue, column.Length, column.LengthDefault,
                            column.AllowNull, Tmp, column.IsIdentity, column.IsComputed, column.Text);
    };

    // Both lambdas carry out their preparing steps at once and return the last statement as text,
    // which the guarded work then runs. A new column needs no preparation, so only its ADD
    // statement is returned.
    const auto inTempColumn = [&]() -> String {
        LogStep(u" (in temp column)", u"NameTable;NameColumn", {ANameTable, column.Name});
        // A computed column holds no data to carry over, so it is simply dropped and added again
        // with the new expression.
        if (column.IsComputed)
            return Add ? addColumn(false) : DeleteColumnSQL(ANameTable, column.Name) + u"\r\n" + addColumn(false);
        if (Add) return addColumn(false);
        // The temporary column is added in a batch of its own: SQL Server compiles a batch as a
        // whole and would reject the UPDATE below if the column did not exist yet.
        RDBFX::ExecuteChecked(AState, addColumn(true), u"UpdateColumn6");
        TStringList lines;
        // Rows with null are left out, so they keep what the new column received when it was
        // added. With a default, old nulls thus become the default.
        lines.Add(u"UPDATE [" + ANameTable + u"] SET Tmp_" + column.Name + u" = [" + column.Name + u"] WHERE [" +
                  column.Name + u"] IS NOT NULL ");
        // The order matters: the values must be copied before the old column goes, and its name is
        // free for the rename only after the drop.
        lines.Add(DeleteColumnSQL(ANameTable, column.Name));
        lines.Add(RenameObjectSQL(u"Tmp_" + column.Name, column.Name, ANameTable, u"COLUMN"));
        return lines.GetText();
    };

    const auto inTempTable = [&]() -> String {
        LogStep(u" (in temp table)", u"NameTable;NameColumn", {ANameTable, column.Name});
        // This check comes before any change to the table, so a refusal leaves it as it was. For a
        // new column a single existing row is enough to refuse; for a changed one only rows with
        // null count.
        if (!column.AllowNull && defaultValue.empty() && !column.IsIdentity) {
            const String head = u"SELECT COUNT(*) FROM " + ANameTable + u"  WITH (NOLOCK) ";
            const int count =
                Add ? ScalarOn(AState, {head}) : ScalarOn(AState, {head, u"WHERE " + column.Name + u" IS NULL"});
            if (count > 0 && Add)
                throw Exception(u"Can not add column '" + column.Name + u"', table '" + ANameTable +
                                u"'; the new column does not allow nulls and do not have a specified default value. (" +
                                IntToStr(count) + u") records exists.");
            if (count > 0 && !AllColumnsUseTmpTable)
                throw Exception(u"Can not update column '" + column.Name + u"', table '" + ANameTable +
                                u"'; column does not allow nulls. (" + IntToStr(count) + u") illegal records found.");
        }
        // The flag is the caller's variable, so it also steers the calls for the table's later
        // columns.
        AllColumnsUseTmpTable = true;
        const String tmp = u"Tmp_" + ANameTable;
        TStringList create;
        // The new table is built from the whole set of column rows and not just the changed one.
        // The defaults it uses are thereby removed from ADConstraintDS.
        AddTableSQL(&create, tmp, AColumnDS, ADConstraintDS);
        AColumnDS->GotoBookmark(columnRow);
        LogStep(u" (Create temp table with the columns by xml)", u"NameTable;SQL", {ANameTable, create.GetText()});
        RDBFX::ExecuteChecked(AState, create.GetText(), u"UpdateColumn1");
        // AddTableSQL writes " IDENTITY (1, 1)" for an identity column, and the search in the
        // finished text relies on that spelling.
        const bool identity = Pos(u"IDENTITY", create.GetText()) > 0;
        try {
            if (identity) {
                LogStep(u" (SetIdentity ON)", u"NameTable", {ANameTable});
                // Without this switch the server rejects the copied identity values, and rows
                // would lose the numbers that other tables refer to.
                RDBFX::ExecuteChecked(AState, u"SET IDENTITY_INSERT dbo." + tmp + u" ON", u"UpdateColumn2");
            }
            String names;
            // Computed columns are skipped because they cannot be inserted into. The separator
            // closes one bracket and opens the next: Id and Name give "Id],[Name", and the outer
            // brackets added below make it "[Id],[Name]".
            for (OldColumnDS->First(); !OldColumnDS->Eof(); OldColumnDS->Next())
                if (!FieldFlag(OldColumnDS, u"IsComputed"))
                    names += (names.empty() ? u"" : u"],[") + FieldText(OldColumnDS, u"Name");
            try {
                if (!names.empty()) {
                    names = u"[" + names + u"]";
                    LogStep(u" (MoveData)", u"NameTable;NameTableTmp", {ANameTable, tmp});
                    TStringList move;
                    move.Add(u"IF EXISTS(SELECT * FROM " + ANameTable + u")");
                    // Both lists use the same names, so each value lands in its own column
                    // whatever the order in the new table. The names come from OldColumnDS and
                    // must also exist in AColumnDS, from which the new table was made.
                    move.Add(u"INSERT INTO dbo." + tmp + u" (" + names + u") SELECT " + names + u" FROM " + ANameTable +
                             u" TABLOCKX");
                    RDBFX::ExecuteChecked(AState, move.GetText(), u"UpdateColumn3");
                }
            } catch (...) {
                if (identity) {
                    try {
                        // A session can have IDENTITY_INSERT on for only one table at a time, so
                        // it is turned off even after a failed copy. An error here is swallowed to
                        // let the first failure pass on.
                        AState->Execute(u"SET IDENTITY_INSERT dbo." + tmp + u" OFF");
                    } catch (const Exception&) {
                    }
                }
                throw;
            }
            if (identity) {
                LogStep(u" (SetIdentity OFF)", u"NameTable", {ANameTable});
                RDBFX::ExecuteChecked(AState, u"SET IDENTITY_INSERT dbo." + tmp + u" OFF", u"UpdateColumn4");
            }
        } catch (...) {
            try {
                // Removes the half-filled table so that another attempt can create the same name
                // again. Up to here the original table has not been touched.
                AState->Execute(u"DROP TABLE " + tmp);
            } catch (const Exception&) {
                // the failure of the move is the one the caller hears of
            }
            throw;
        }
        LogStep(u" (Drop original table)", u"NameTable", {ANameTable});
        // From here until the rename the rows exist only in the temporary table. The drop also
        // takes the original's indexes, triggers and constraints with it; the rebuild brings back
        // only columns, identity and defaults.
        RDBFX::ExecuteChecked(AState, u"DROP TABLE " + ANameTable, u"UpdateColumn5");
        // Adds the columns that the rebuilt table now has to OldColumnDS, so that a later rebuild
        // copies their data as well.
        for (AColumnDS->First(); !AColumnDS->Eof(); AColumnDS->Next()) {
            const String name = FieldText(AColumnDS, u"Name");
            if (LocateText(OldColumnDS, u"Name", name)) continue;
            // Append opens the insert state that the two-argument UpdateColumn needs before it
            // writes the fields and posts.
            OldColumnDS->Append();
            UpdateColumn(OldColumnDS, AColumnDS);
        }
        AColumnDS->GotoBookmark(columnRow);
        // Only returned, not run: for table T the text is "EXEC sp_rename Tmp_T, T", which gives
        // the new table the original name.
        return u"EXEC sp_rename " + tmp + u", " + ANameTable;
    };

    return RDBFX::Guarded(
        ADialogEvent, AState, run,
        [&] {
            const String sql = tmpTable ? inTempTable() : inTempColumn();
            LogParams(Logger(), letInfo, u"TMSSQLRDBFX.UpdateColumn",
                      u"NameTable;Column;Type;Length;DefaultLength;AllowNull;IsIdentity",
                      {ANameTable, column.Name, column.Type, column.Length, column.LengthDefault, column.AllowNull,
                       column.IsIdentity});
            // Runs the closing statement of the chosen path: the plain ADD, the batch that copies,
            // drops and renames the column, or the rename of the table.
            RDBFX::ExecuteChecked(AState, sql, u"UpdateColumn7");
            return true;
        },
        [&] {
            // The failed attempt may have stopped anywhere in the rows, and the repeated call
            // takes its column from the current one.
            AColumnDS->GotoBookmark(columnRow);
            return UpdateColumn(ADialogEvent, AState, ANameTable, AColumnDS, OldColumnDS, ADConstraintDS, Add,
                                AllColumnsUseTmpTable);
        });
}
