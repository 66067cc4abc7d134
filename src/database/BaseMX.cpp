// The master-data model (see BaseMX.h).
#include "database/BaseMX.h"

TBaseMX::TBaseMX(TComponent* AOwner) : TComponent(AOwner) {}

TBaseMX::TBaseMX(TComponent* AOwner, TXState* AState) : TBaseMX(AOwner) { SetState(AState); }

void TBaseMX::ResponseHook(const Variant&, const Variant&, const Variant&, const Variant&, std::uint8_t& Response) {
    Response = 0;
}

// Moving the free notification along with the pointer lets Notification clear FState when the
// state object is destroyed first.
void TBaseMX::SetState(TXState* Value) {
    if (Value == FState) return;
    if (FState) FState->RemoveFreeNotification(this);
    FState = Value;
    if (FState) FState->FreeNotification(this);
}

void TBaseMX::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FState) FState = nullptr;
    if (AComponent == FValidateDataSet) FValidateDataSet = nullptr;
}

namespace {

bool HasChanges(TClientDataSet* DataSet) {
    if (!DataSet || !DataSet->GetActive()) return false;
    // An edit still in progress is posted first so that it is included in the change count; asking
    // for changes can thus write to the data set.
    if (DataSet->GetState() == dsEdit || DataSet->GetState() == dsInsert) DataSet->Post();
    return DataSet->GetChangeCount() > 0;
}

}  // namespace

bool TBaseMX::GetModified() {
    // The master is evaluated into a variable first, so the || cannot skip the detail and both get
    // their open edits posted.
    const bool master = HasChanges(GetMasterDataset());
    return HasChanges(GetDetailDataset()) || master;
}

bool TBaseMX::ReloadData() {
    if (BeforeRefreshData) BeforeRefreshData(this);
    const bool answer = RefreshData();
    if (AfterRefreshData) AfterRefreshData(this);
    return answer;
}

void TBaseMX::SetApplyMode(TApplyMode Value) {
    if (Value == FApplyMode) return;
    // The old mode stays in force when the pending data could not be applied.
    if (ApplyData()) FApplyMode = Value;
}

TValidateDataSet* TBaseMX::GetValidateDataSet() {
    // Made on first use and owned by this component.
    if (!FValidateDataSet) FValidateDataSet = new TValidateDataSet(this);
    return FValidateDataSet;
}
