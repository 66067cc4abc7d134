// The client data sets of the extended query (DataComponentsClient.cpp). TBasicClient is the
// in-memory client data set a query puts in front of itself: it announces its data-set events by
// number and applies its changes through the query's provider, reconnecting a lost session;
// TDataSetFieldClient nests a query's client in the data-set field of its master's client.
#pragma once

#include "foundation/zqObserver.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <memory>
#include <vector>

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
    TExtQuery* FMasterFX = nullptr;  // not owned; followed by free notification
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
