// The extended query and what it is made of. TExtQuery is the query component every table-bound
// class rests on: bound to a pooled session, it builds its own statements (TExtQuerySQL), opens with
// a recovery from lost connections and lock time-outs, and writes rows of a closed query itself.
// TExtQuerySQL is the statement-building half: from a
// private copy of one table definition it writes the SELECT (table hint, conditions from the
// attributes' values, NULL rules and operators, hand-written select and where lines, ORDER BY from
// sort numbers, OPTION (FAST n)), the count statement and, on a closed query, the INSERT, UPDATE or
// DELETE of the values set, and binds every value as a statement parameter. TStringListFX is the
// line list whose every change marks the statement for rebuilding; TFieldNames a list of column names.
// TBasicClient is the in-memory client data set a query puts in front of itself: it announces its
// data-set events by number and applies its changes through the query's provider, reconnecting a
// lost session; TTableAccess is the base of the per-table property classes.
#pragma once

#include "database/BaseX.h"
#include "database/DataClasses.h"
#include "foundation/zqObserver.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/SqlStoredProc.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <memory>
#include <thread>

class TSQLQuery;

enum TSQLTableHint : std::uint8_t { sthNone, sthNoLock, sthRowLock, sthReadCommitted, sthReadPast };
using TSQLTableHintSet = TEnumSet<TSQLTableHint, sthReadPast>;

// The pending DML of a closed query. esqlValues: the statement text is built and only the values
// remain to be bound.
enum TExecSQLMode : std::uint8_t { esqlNone, esqlInsert, esqlUpdate, esqlDelete, esqlValues };

// smParam: attribute values become WHERE conditions. smNone: the query selects nothing. smAuto:
// data-set fields are made from the attributes; smCustom with it: only look-up fields. smAllRelated:
// relations pass all key values of the master. smNoIndex: carried only.
enum TSelectMode : std::uint8_t { smParam, smNone, smAuto, smCustom, smAllRelated, smNoIndex };
using TSelectModeSet = TEnumSet<TSelectMode, smNoIndex>;

class TExtQuerySQL;

// Statement lines of an extended query: every change also marks the query's statement changed.
class TStringListFX : public TStringList {
    VELMORA_CLASS(TStringListFX, TStringList)
public:
    explicit TStringListFX(TExtQuerySQL* AQuery) : FQuery(AQuery) {}
    // The list's update nesting depth.
    int GetUpdateCount() const { return UpdateCount(); }

protected:
    void Changed() override;

private:
    TExtQuerySQL* FQuery;   // the owner
};

class TFieldName : public TCollectionItem {
    VELMORA_CLASS_CREATABLE(TFieldName, TCollectionItem)
public:
    TFieldName() = default;
    const String& GetFieldName() const { return FFieldName; }
    void SetFieldName(const String& Value) { FFieldName = Value; }

private:
    String FFieldName;
};

// A list of column names, read from and written as one text with ";" between the names.
class TFieldNames : public TCollection {
    VELMORA_CLASS(TFieldNames, TCollection)
public:
    TFieldNames();
    explicit TFieldNames(const String& FieldNames);

    // Clears the list, then takes the names of the text: each cut at ";" and trimmed.
    void Parse(const String& FieldNames);
    TFieldName* Add(const String& AFieldName);
    // The position of the name (letter case ignored), or -1.
    int IndexOf(const String& FieldName) const;
    // Raises the collection's index error outside 0..Count-1.
    TFieldName* Items(int Index) const;
    String GetNames() const;
    void SetNames(const String& Value) { Parse(Value); }
};

// The statement building of the extended query, over the statement lines and parameters of the
// query component that runs it (AStatement, not owned). Generated statements begin with a comment
// naming the run-time class of that component and the method that wrote them.
class TExtQuerySQL {
public:
    explicit TExtQuerySQL(TSQLQuery& AStatement);
    virtual ~TExtQuerySQL();
    TExtQuerySQL(const TExtQuerySQL&) = delete;
    TExtQuerySQL& operator=(const TExtQuerySQL&) = delete;

    // Rebuilds the statement when it is marked changed; the mark is cleared also when it fails.
    virtual void CreateSQL();
    virtual void SQLChanged() { FSQLChanged = true; }
    bool GetSQLChanged() const { return FSQLChanged; }

    // The private copy of a definition: Value's attributes as Assign copies and its table name;
    // none frees the copy.
    TTableDef* GetTableDef() const { return FTableDef.get(); }
    void SetTableDef(const TTableDef* Value);

    TSelectModeSet GetSelectMode() const { return FSelectMode; }
    // A change unprepares a prepared statement and marks it changed.
    virtual void SetSelectMode(TSelectModeSet Value);
    TSQLTableHintSet GetTableHintSet() const { return FTableHintSet; }
    void SetTableHintSet(TSQLTableHintSet Value);
    int GetOptionFast() const { return FOptionFast; }
    void SetOptionFast(int Value) { FOptionFast = Value; }

    // " WITH (<hints>) " for the hint set.
    String GetTableHintSQL() const;
    // Puts the count statement into the select lines (with a table name only).
    void SelectCount();
    void ClearSQL(bool AClearSortOrder);
    void ClearSortOrder();
    void SetOrderBySQL(const String& Text);
    void SetHavingSQL(const String& Text);
    // One where line per pair: "AND -1 <> :p" for the field name "?", else "AND f = :p".
    void CreateParams(const String& AFieldNames, const String& AParamNames);

    // Binds Value to the statement's parameter AParamName by the attribute's field type; nothing
    // for a Null value or a name the statement does not hold.
    void CreateParamSQL(const String& AParamName, TFieldType AFieldType, const Variant& Value);

    TExecSQLMode GetExecMode() const { return FExecMode; }
    // Builds the statement of a pending DML mode from the attributes that hold a value (nothing
    // without a table definition) and sets the mode back to esqlNone.
    void ExecSQLBuild();

protected:
    void SetExecMode(TExecSQLMode Value) { FExecMode = Value; }
    TStringListFX& GetSelectSQL() { return *FSelectSQL; }
    TStringListFX& GetWhereSQL() { return *FWhereSQL; }
    const String& GetOrderBySQL() const { return FOrderBySQL; }
    const String& GetHavingSQL() const { return FHavingSQL; }
    TSQLQuery& Statement() { return FStatement; }
    // The class name that generated statements carry.
    String StatementClassName() const;

private:
    struct TBuild;

    int WhereFromAttributes(TBuild& B);
    void BuildInsert();
    void BuildUpdate();
    void BuildDelete();
    void BindValues();
    // The statement lines are the library's own text from an earlier build, not a caller's.
    bool StatementIsBuilt() const;
    void NoteBuilt();
    String ColumnName(const TAttribute& A) const;
    void CreateOrderBy();

    TSQLQuery& FStatement;
    std::unique_ptr<TTableDef> FTableDef;
    std::unique_ptr<TStringListFX> FSelectSQL;
    std::unique_ptr<TStringListFX> FWhereSQL;
    String FOrderBySQL;
    String FHavingSQL;
    String FBuiltText;   // the statement text as the library last wrote it
    TExecSQLMode FExecMode = esqlNone;
    TSelectModeSet FSelectMode{smParam};
    TSQLTableHintSet FTableHintSet{sthNoLock};
    int FOptionFast = 0;
    bool FCustomOrderBy = false;
    bool FCustomHaving = false;
    bool FSQLChanged = true;
};

class TDbProcess;
class TExtQuery;

// The messages a client's event subject announces, with the client as data.
enum TClientMessage : int32_t {
    cmAfterCancel = 1,
    cmAfterClose,
    cmAfterDelete,
    cmAfterEdit,
    cmAfterInsert,
    cmAfterOpen,
    cmAfterPost,
    cmAfterRefresh,
    cmAfterScroll,
    cmBeforeCancel,
    cmBeforeClose,
    cmBeforeDelete,
    cmBeforeEdit,
    cmBeforeInsert,
    cmBeforeOpen,
    cmBeforePost,
    cmBeforeRefresh,
    cmBeforeScroll,
    cmCalcFields,
    cmNewRecord,
    cmFieldDefsMade,
};

// A client data set owned by an extended query (its Query) that, given a master query (MasterFX),
// is nested in the data-set field of the master's client named like its own query.
class TDataSetFieldClient : public TClientDataSet {
    VELMORA_CLASS(TDataSetFieldClient, TClientDataSet)
public:
    explicit TDataSetFieldClient(TComponent* AOwner);
    ~TDataSetFieldClient() override;

    // The owner, when it is an extended query.
    TExtQuery* GetQuery() const;
    TExtQuery* GetMasterFX() const { return FMasterFX; }
    void SetMasterFX(TExtQuery* Value);

    // Opening with a master first takes the master client's data-set field of the query's name;
    // a query without a name, or a master client without such a field, raises.
    void SetActive(bool Value) override;
    void SetDataSetField(TDataSetField* Value) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TExtQuery* FMasterFX = nullptr;   // not owned; followed by free notification
    bool FSettingDataSetField = false;
};

// The client data set of an extended query. Each data-set event is announced through EventSubject
// after the event's own handler (before-cancel: before it); changes are applied with no error
// allowed, as one unit, through the query's provider, and a failure reaches the caller as an
// exception that tells the statement, the values and what became of the session.
class TBasicClient : public TDataSetFieldClient {
    VELMORA_CLASS(TBasicClient, TDataSetFieldClient)
public:
    explicit TBasicClient(TComponent* AOwner);
    ~TBasicClient() override;

    // From another client data set: its field definitions and all its rows (its current row kept);
    // any other source as a persistent's assignment.
    void Assign(const TPersistent* Source) override;
    // With the event subject off: the owning query's statement (DoCreateSQL) and the field
    // definitions of query and client are made, then one field per definition; then message 21.
    void CreateFieldDefs(bool DoCreateSQL);
    // Closing clears an index name in use; OnClientActive follows every change.
    void SetActive(bool Value) override;
    // Deletes every row, the controls disabled meanwhile.
    void DeleteAll();
    // MaxErrors is not used: no error is allowed. Refused on the shared read-only session.
    int ApplyUpdates(int MaxErrors) override;
    // True when ApplyUpdates answered 0; the form with RecErrCount posts a pending row first and
    // sets RecErrCount to the number of changes, or to the errors when the apply had some.
    bool ExtApplyUpdates();
    bool ExtApplyUpdates(int& RecErrCount);
    // Moves to row ARecNo; raises a text naming AFunction, the row and the row count when it is
    // not there. True when the client holds a row.
    bool LocateByRecNo(int ARecNo, const String& AFunction);
    // Posts a row being edited or inserted; whether the change log holds a change.
    bool UpdatesPending();
    // The column's values of all rows, from the first, joined by ","; empty when closed.
    String GetValuesAsCSV(const String& AFieldName);

    TzqSubject* GetEventSubject() const { return FEventSubject.get(); }
    bool GetReRaiseReconcileError() const { return FReRaiseReconcileError; }
    void SetReRaiseReconcileError(bool Value) { FReRaiseReconcileError = Value; }
    TNotifyEvent OnClientActive;

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoAfterClose() override;
    void DoBeforeInsert() override;
    void DoAfterInsert() override;
    void DoBeforeEdit() override;
    void DoAfterEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeCancel() override;
    void DoAfterCancel() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;
    void DoBeforeScroll() override;
    void DoAfterScroll() override;
    void DoBeforeRefresh() override;
    void DoAfterRefresh() override;
    void DoOnCalcFields() override;
    void DoOnNewRecord() override;

private:
    void Announce(TClientMessage Msg);
    // The apply of the base class with no error allowed; re-raises the reconciled error when set.
    int ApplyOnce(const String& AfterText);
    // The values of password columns in the change log, to be masked in the texts shown.
    std::vector<String> PasswordValues() const;
    String Masked(String Text) const;

    std::unique_ptr<TzqSubject> FEventSubject;
    String FReconcileError;
    std::vector<String> FSecrets;
    bool FReRaiseReconcileError = true;
};

// Base of the per-table property classes (T<Table>Access): each column property reads and writes
// through the owning query's typed accessors, so it follows the query's column rule.
class TTableAccess : public TObject {
    VELMORA_CLASS(TTableAccess, TObject)
public:
    explicit TTableAccess(TExtQuery* Owner) : FOwner(Owner) {}

protected:
    TExtQuery* FOwner;   // not owned: the query owns this object
};

class TExtQuery : public TBaseQuery, public TExtQuerySQL {
    VELMORA_CLASS(TExtQuery, TBaseQuery)
public:
    // Binds AState when given (else the default session) and names the component after AClass
    // without its leading "T" ("Dummy" when nothing remains), followed by 1, 2, ... when the name is
    // taken here or anywhere up the chain of owners. Subclasses pass their own class.
    explicit TExtQuery(TComponent* AOwner, TXState* AState = nullptr, TClass AClass = StaticClass());
    ~TExtQuery() override;

    using TExtQuerySQL::SQLChanged;

    // Opening runs the hook of the first open, builds the statement, and recovers once from a lost
    // connection (reconnect and open again) or a lock time-out under the row-lock hint (open again
    // without it); other errors pass on unchanged.
    void SetActive(bool Value) override;
    using TBaseQuery::Open;
    // Opens with the hint set; False when the recovery had to drop the row-lock hint.
    bool Open(TSQLTableHintSet AHintSet);

    // Builds a pending INSERT, UPDATE or DELETE, runs the statement and answers the rows affected;
    // ADoReset resets the query afterwards, also when the statement failed. Refused on the shared
    // read-only session.
    virtual int ExecSQL(bool ExecDirect, bool ADoReset);
    int64_t ExecSQL(bool ExecDirect = false) override { return ExecSQL(ExecDirect, false); }

    // Closes, drops the fields, clears the attribute values and the statement.
    void Reset();
    // The number of rows the conditions select (the select lines keep the count statement).
    int Count();

    // ---- the client data set ----
    // Made on first read, with the query's provider (made with it when there is none): the
    // client's rows come from this query and its changes go to the definition's table.
    TBasicClient* GetClient();
    bool HasClient() const { return FClient != nullptr; }
    // Every message of the client's event subject; nothing here, subclasses react.
    virtual void ClientUpdate(TzqObserver* Sender, int32_t Msg, TObject* Data);
    // Fires AfterClientCreated with the query as sender.
    virtual void DoAfterClientCreated(TDataSet* ADataSet);
    TDataSetNotifyEvent AfterClientCreated;

    // ";"-separated key names that replace the definition's key attributes; none here.
    virtual void GetPrimaryKeyFieldNames(String& Names) { Names.clear(); }
    // Runs before the first open.
    virtual void AddFields() { FFieldsAdded = true; }
    // The values of the client's pending changes that are credentials although their column is not
    // marked as one: a table whose row says by its own data whether its value is a credential answers
    // them. An apply's error text shows PasswordMask in their place; none here.
    virtual std::vector<String> CredentialValues(const TDeltaPacket& ADelta) const {
        (void)ADelta;
        return {};
    }

    // Closed query: sets the pending DML mode (Edit and Delete build the WHERE part from the values
    // set so far, and Edit clears the values for the new ones).
    void Insert() override;
    void Append() override;
    void Edit() override;
    void Delete() override;

    // ---- columns: on the data set that holds the rows while it is open, else on the attributes ----
    // The data set that holds the rows: the client when it exists and is open, else the query.
    TDataSet* GetDataSet();
    TDataSet* GetActiveDataset() { return GetDataSet(); }
    bool IsActive() { return GetDataSet()->GetActive(); }

    Variant GetValues(const String& AFieldName);
    // Closed: the attribute's value (bound at once to a prepared statement's parameter of that
    // name); a missing attribute raises "<class>.SetValues: Attribute '<F>' doesn't exist! (Value = <v>)".
    void SetValues(const String& AFieldName, const Variant& Value);
    String GetAsString(const String& AFieldName);
    // Closed: the operator becomes [oiwEquals].
    void SetAsString(const String& AFieldName, const String& Value);
    bool GetAsBoolean(const String& AFieldName);
    void SetAsBoolean(const String& AFieldName, bool Value);
    int GetAsInteger(const String& AFieldName);
    void SetAsInteger(const String& AFieldName, int Value);
    Currency GetAsCurrency(const String& AFieldName);
    void SetAsCurrency(const String& AFieldName, Currency Value);
    double GetAsFloat(const String& AFieldName);
    void SetAsFloat(const String& AFieldName, double Value);
    double GetAsReal(const String& AFieldName) { return GetAsFloat(AFieldName); }
    void SetAsReal(const String& AFieldName, double Value) { SetAsFloat(AFieldName, Value); }
    // Closed: a Null value raises the variant conversion error.
    TDateTime GetAsDateTime(const String& AFieldName);
    void SetAsDateTime(const String& AFieldName, TDateTime Value);
    TDateTime GetAsSQLTimeStamp(const String& AFieldName);
    void SetAsSQLTimeStamp(const String& AFieldName, TDateTime Value);
    String GetAsCSV(const String& AFieldName) { return GetAsString(AFieldName); }
    // Closed: a comma-separated list of values, compared with IN.
    void SetAsCSV(const String& AFieldName, const String& Value);
    // Open: the field; closed: none.
    TField* GetAsBlob(const String& AFieldName);
    void SetAsBlob(const String& AFieldName, const TField* Value);
    bool GetIsNull(const String& AFieldName);
    // The NULL rule and operator of a closed query's attribute; setting either on an open data set raises.
    TNullInWhere GetAsNULL(const String& AFieldName);
    void SetAsNULL(const String& AFieldName, TNullInWhere Value);
    TOperatorInWhereSet GetOperator(const String& AFieldName);
    void SetOperator(const String& AFieldName, TOperatorInWhereSet Value);

    bool FieldExist(const String& AFieldName);
    // Key column AIndex (from 0), empty when there are fewer.
    String GetPrimaryKey(int AIndex);
    // The extended query serving a look-up or relation of table ATableName, or none.
    TExtQuery* GetLookupDataset(const String& ATableName);
    // The largest value of the column over all rows (at least 0), the row kept; -1 unless browsing.
    int GetMaxInt(const String& AFieldName);
    // Appends "(" + the values of the column + ")" while there is a row; answers False.
    bool GetDSFieldCSV(const String& AFieldName, String& ACSV);

    // ---- relations ----
    // The dependent query of relation AFieldName, made on first use (owned by this query, on its
    // session, with the catalog's definition of the related table) and brought in step with the
    // current row. A related table the catalog does not define raises EVelmoraException naming both.
    TExtQuery* Relation(const String& AFieldName);
    TExtQuery* Relation(const String& AFieldName, TExtQuery* ABasicTab);
    void SyncronizeAll(bool AValue);
    bool GetAutoSync() const { return FAutoSync; }
    void SetAutoSync(bool Value);

    // ---- fields made from attributes, mapping columns ----
    virtual void CreateCustomFields(bool ClientOnly);
    void AddMappingField(const String& ALookUpField);
    void AddMappingFieldStr();
    // Drops every attribute that is no key column and not named in the ";"-separated list.
    void DeleteAttributes(const String& AFields);

    // ---- writing ----
    void Post() override;
    // The identity the session's last insert made, after applying the client's pending changes;
    // true when above 0.
    bool GetIdentity(int& IdentityValue);
    // Pending changes of the client data set (a row being edited or inserted is posted first).
    bool GetModified();
    // Reopens and goes back to the row of the key values (AKeyValue2 negative: one key column).
    void ReloadDataset(int AKeyValue1, int AKeyValue2, bool UseClient);

    TDbProcess* GetTrace() const { return nullptr; }
    bool GetTraceEnabled() const { return FTraceEnabled; }
    void SetTraceEnabled(bool Value) { FTraceEnabled = Value; }
    bool GetReconnectEnabled() const { return FReconnectEnabled; }
    void SetReconnectEnabled(bool Value) { FReconnectEnabled = Value; }

protected:
    // Relations follow the current row.
    void DoAfterScroll() override;
    void ProviderReadOnlyChanged() override;

    bool FFieldsAdded = false;
    TSelectMode FExtSelectMode = smParam;

private:
    // Name for the component: AClass without "T", made unique up the chain of owners.
    void NameAfter(TClass AClass);
    // The recovery of a failed open or close; false when the error is not one it handles.
    bool Recover(bool Value, const Exception& E);

    void Syncronize(TAttribute& AAttribute);
    TExtQuery* BindRelation(TAttribute& AAttribute, TExtQuery* ABasicTab);
    // The setters of a closed query: nothing without a definition.
    void SetClosedValue(const String& AFieldName, const Variant& Value, const TOperatorInWhereSet* Operator);
    // After an open: who the provider writes back.
    void SetProviderFlags();
    [[noreturn]] void OpenFilterError(const char16_t* Method, const String& AFieldName);

    // Numbers the auto-increment column of a new client row.
    void ClientNewRecord();
    void MakeProvider();
    TDataSet* LookupSource(TAttribute& AAttribute);

    TBasicClient* FClient = nullptr;   // owned as a component of this query
    std::unique_ptr<TzqObserver> FClientObserver;
    String FAutoIncField;
    int FNextId = -1;
    bool FTraceEnabled = false;
    bool FReconnectEnabled = true;
    bool FAutoSync = false;
    bool FClosedBySync = false;
};

// The field FieldName of DataSet: the one it has, or a new one of the class for DataType (added to
// the data set); raises for a type without a field class.
TField* CreateField(TDataSet* DataSet, const String& FieldName, TFieldType DataType, int Size, bool Required);

// The last statement the server received from the session SPID; empty on any failure.
String GetLastSQL(int SPID);
// A failure's message names the statement that failed: the session's last statement, read at once
// after the failure, since any later statement on the session (the test whether it is alive among
// them) takes its place. PrepareLastSQL asks the session's process id ahead of the statement, as
// asking it afterwards would be such a statement; a session that cannot answer then is asked again
// by LastSQLOfState, which gives the empty text when it still cannot.
void PrepareLastSQL(TXState* State) noexcept;
String LastSQLOfState(TXState* State);

namespace DataComponents {
void Initialization();
void Finalization();
}  // namespace DataComponents

// ---- the plain query, the stored procedure and its trace thread ----------------------------------

// A plain query for hand-written SQL on a pooled session. A failed open or close that is no lock
// time-out reconnects the session (the shared read-only session excepted) and the error passes on;
// nothing is retried. When the session had a transaction open, the reconnect ended it on the server,
// so the caller gets EBrokenConnectionException carrying the original message instead, and never
// carries on in autocommit unaware.
class TExtSQLQuery : public TBaseQuery {
    VELMORA_CLASS(TExtSQLQuery, TBaseQuery)
public:
    explicit TExtSQLQuery(TComponent* AOwner, TXState* AState = nullptr) : TBaseQuery(AOwner, AState) {}

    void SetActive(bool Value) override;
};

class TESPThread;

// A stored procedure bound to a pooled session (not owned; a freed session leaves it without one).
// ExecProc closes an open trace, logs the input values when tracing (password parameters masked),
// runs the procedure and recovers once from a dead session: outside a transaction it reconnects and
// runs again, inside one it reconnects and raises the broken-connection error. Every failure, also
// without a session, reaches the caller as the general exception "<class>.ExecProc Exception: ..."
// with the session's last statement appended.
class TExtStoredProc : public TSQLStoredProc, public IState {
    VELMORA_CLASS(TExtStoredProc, TSQLStoredProc)
public:
    // On the default session, schema "dbo", no trace, reconnect enabled.
    explicit TExtStoredProc(TComponent* AOwner);
    // As above, then on AState when given, with the procedure's name and prepared when asked.
    TExtStoredProc(TComponent* AOwner, const String& AProcedureName, TXState* AState, bool Prepare);
    ~TExtStoredProc() override;

    TXState* GetState() const override { return FState; }
    // None clears the session and the connection. Otherwise the procedure takes the session's
    // connection (a dead session is reconnected first when reconnecting is enabled; any other
    // failure to take it is dropped), the metadata flag follows the session's Writeable, and a
    // prepared procedure is prepared again.
    void SetState(TXState* Value) override;

    int ExecProc() override;
    // With tracing on: the error status of the procedure's session (LockRequestTimeOut forces 1222);
    // for 1222 the procedure runs on a TESPThread while the trace, on the default session, looks for
    // the process that blocks it. 0 without tracing or while the trace is open. AExtStoredProc is not used.
    int TraceProcessInfo(TExtStoredProc* AExtStoredProc, bool LockRequestTimeOut);

    TDbProcess* GetTrace() const { return FTrace; }
    bool GetTraceEnabled() const { return FTraceEnabled; }
    void SetTraceEnabled(bool Value) { FTraceEnabled = Value; }
    bool GetReconnectEnabled() const { return FReconnectEnabled; }
    void SetReconnectEnabled(bool Value) { FReconnectEnabled = Value; }
    // When the last call started and ended.
    TDateTime GetExecuteStart() const { return FExecuteStart; }
    TDateTime GetExecuteEnd() const { return FExecuteEnd; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // What a failed call leaves for its message: the session's last statement, read at once (any
    // later statement on the session, a test that it is alive among them, would take its place).
    // A session that could not tell its process id then (its connection gone) names no statement.
    struct TFailedCall {
        String LastSQL;
        bool SPIDUnread = false;
    };

    // The procedure's own run with the recovery from a dead session.
    int ExecuteWithRecovery(TFailedCall& AFailed);
    // One run; a failure notes the session's last statement before it passes on.
    int ExecuteNoting(TFailedCall& AFailed);
    // One debug entry per traced parameter (inputs or outputs).
    void TraceParams(bool Outputs);
    // The last statement of the session, for the failure message.
    void NoteLastSQL(TFailedCall& AFailed);

    TDateTime FExecuteStart = 0;
    TDateTime FExecuteEnd = 0;
    TDbProcess* FTrace = nullptr;  // owned as a component of this procedure
    bool FTraceEnabled = false;
    TXState* FState = nullptr;  // not owned
    bool FReconnectEnabled = true;
    // Set while TraceProcessInfo runs this procedure on a TESPThread: the trace is in use by the
    // diagnostics then, so that run leaves it alone.
    bool FTracing = false;
};

// Runs one stored procedure's ExecProc on a thread of its own, dropping any exception; started by
// its constructor, waited for by WaitFor and by its destructor.
class TESPThread : public TObject {
    VELMORA_CLASS(TESPThread, TObject)
public:
    TESPThread(TExtStoredProc* AExtStoredProc, bool ADirect);
    ~TESPThread() override;
    TESPThread(const TESPThread&) = delete;
    TESPThread& operator=(const TESPThread&) = delete;

    void WaitFor();
    TExtStoredProc* GetExtStoredProc() const { return FExtStoredProc; }
    bool GetDirect() const { return FDirect; }

protected:
    void Execute();

private:
    TExtStoredProc* FExtStoredProc;  // not owned
    bool FDirect;                    // stored only
    std::thread FThread;
};
