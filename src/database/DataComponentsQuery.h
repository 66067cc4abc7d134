// TExtQuery, the extended query every table-bound class rests on: bound to a pooled session, it
// builds its own statements (TExtQuerySQL, DataComponentsSQL.h), opens with a recovery from lost
// connections and lock time-outs, puts a client data set in front of itself (TBasicClient,
// DataComponentsClient.h) and writes rows of a closed query itself. Implemented in DataComponents.cpp
// (life cycle, opening with its recovery, execution of the statements it builds) and
// DataComponentsFields.cpp (column access by name, relations, fields made from attributes, writing).
// TTableAccess is the base of the per-table property classes.
#pragma once

#include "database/BaseX.h"
#include "database/DataClasses.h"
#include "database/DataComponentsClient.h"
#include "database/DataComponentsSQL.h"
#include "foundation/zqObserver.h"

#include <cstdint>
#include <memory>
#include <vector>

class TDbProcess;

// Base of the per-table property classes (T<Table>Access): each column property reads and writes
// through the owning query's typed accessors, so it follows the query's column rule.
class TTableAccess : public TObject {
    VELMORA_CLASS(TTableAccess, TObject)
public:
    explicit TTableAccess(TExtQuery* Owner) : FOwner(Owner) {}

protected:
    TExtQuery* FOwner;  // not owned: the query owns this object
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

    TBasicClient* FClient = nullptr;  // owned as a component of this query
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
