// The users of a cash box: the selection joined with the cash box's name, amount and department, and
// the removal of a user's links (see CashBoxPersonelXTabFX.h).
#include "domain/cash/CashBoxPersonelXTabFX.h"

#include "catalog/VelmoraFX.h"

TCashBoxPersonelXTabFX::TCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState)
    : TBaseCashBoxPersonelXTabFX(AOwner, AState, StaticClass()) {}

void TCashBoxPersonelXTabFX::SelectWithCashboxInfo() {
    const auto& d = *VelmoraDef->CashBoxPersonelXTab();
    TTableDef* def = GetTableDef();
    def->PrefixAllAttr(u"CPX");
    // The department of the joined cash box, as a condition of its own.
    const int at = def->Add(*def->GetItem(d.FK_CashBox()), u"FK_Department");
    def->Items(at)->FieldNamePrefix = u"CB";
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"/*" + StatementClassName() + u".SelectWithCashboxInfo*/");
    select.Add(u"select CPX.*, CB.Name, CB.Amount");
    select.Add(u"from dbo.CashBoxPersonelXTab CPX with (NOLOCK)");
    select.Add(u"  inner join dbo.CashBox CB with (NOLOCK) on CPX.FK_Cashbox = CB.PK_Cashbox");
    select.EndUpdate();
    def->SetValues(d.FK_Personel(), Variant(0));
    def->SetValues(u"FK_Department", Variant(0));
    SQLChanged();
    CreateSQL();
}

bool TCashBoxPersonelXTabFX::DeleteForPersonel(TXState* AXState, int AUserIdNumber) {
    if (AUserIdNumber > 0) {
        TExtSQLQuery q(nullptr, AXState);
        q.GetSQL().SetText(
            u"/*TCashBoxPersonelXTabFX.DeleteForPersonel*/DELETE CashBoxPersonelXTab WHERE FK_Personel = " +
            IntToStr(AUserIdNumber));
        q.ExecSQL();
    }
    return true;
}
