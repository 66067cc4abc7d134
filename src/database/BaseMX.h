// The base component of master-data editing: a model that owns a master data set and optionally a
// detail data set (client data sets), validates their rows, applies or discards their changes and
// reloads them between two events. Subclasses supply the data sets and the apply and discard steps.
#pragma once

#include "database/BaseX.h"
#include "platform/db/ClientDataSet.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <functional>

enum TApplyMode : std::uint8_t { amInsert, amDelete };

// Asked about invalid rows of DataSet whose errors ErrorDataSet lists; answers whether to go on.
using THandleInvalidData = std::function<bool(TDataSet* DataSet, TValidateDataSet* ErrorDataSet)>;

class TBaseMX : public TComponent {
    VELMORA_CLASS(TBaseMX, TComponent)
public:
    // ApplyMode amInsert, no validation data set, no HandleInvalidData.
    explicit TBaseMX(TComponent* AOwner);
    // The same, then State := AState through SetState. A constructor runs the writer of its own
    // class: a subclass that overrides SetState calls its writer from its own constructor.
    TBaseMX(TComponent* AOwner, TXState* AState);

    // ---- the virtual operations, in this order ----
    // The master data set (a client data set); the subclass makes it.
    virtual TClientDataSet* GetMasterDataset() = 0;
    // The detail data set; none here.
    virtual TClientDataSet* GetDetailDataset() { return nullptr; }
    // A hook for a caller's answer; sets Response to 0 and does nothing else.
    virtual void ResponseHook(const Variant& A, const Variant& B, const Variant& C, const Variant& D,
                              std::uint8_t& Response);
    // Stores the session (not owned; the model follows its free notification).
    virtual void SetState(TXState* Value);
    // Whether the master or the detail data set holds changes (a row in edit or insert is posted first).
    virtual bool GetModified();
    // Reloads the data; False here.
    virtual bool RefreshData() { return false; }
    // Validates one row; nothing here.
    virtual void ValidateRowData(TDataSet* DataSet) { (void)DataSet; }
    // Validates all rows; True here.
    virtual bool ValidateData() { return true; }
    virtual bool ApplyData() = 0;
    virtual void DiscardData() = 0;

    // BeforeRefreshData, RefreshData, AfterRefreshData; answers what RefreshData answered.
    bool ReloadData();

    TApplyMode GetApplyMode() const { return FApplyMode; }
    // A new mode runs ApplyData first and is taken only when it answers True.
    void SetApplyMode(TApplyMode Value);
    bool Modified() { return GetModified(); }
    // Made (owned by the model) on the first read.
    TValidateDataSet* GetValidateDataSet();
    TXState* GetState() const { return FState; }
    TClientDataSet* MasterDataset() { return GetMasterDataset(); }
    TClientDataSet* DetailDataset() { return GetDetailDataset(); }
    // Nothing in the system sets it: none.
    EDatabaseError* GetGenericException() const { return FGenericException; }

    THandleInvalidData HandleInvalidData;
    TNotifyEvent BeforeRefreshData;
    TNotifyEvent AfterRefreshData;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TXState* FState = nullptr;                     // not owned
    TValidateDataSet* FValidateDataSet = nullptr;  // owned as a component of the model
    TApplyMode FApplyMode = amInsert;
    EDatabaseError* FGenericException = nullptr;
};
