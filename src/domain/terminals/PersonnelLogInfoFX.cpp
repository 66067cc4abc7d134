// The login-information rows.
#include "domain/terminals/PersonnelLogInfoFX.h"

#include <memory>

// Runs a single DELETE without a condition, so rows of users still logged in go too.
void TPersonnelLogInfoFX::DeleteAll(TXState* AXState) {
    auto query = std::make_unique<TExtQuery>(nullptr, AXState);
    query->GetSQL().SetText(u"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo");
    query->ExecSQL(false, true);
}
