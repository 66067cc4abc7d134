// The cash boxes' selections, the shared list, the drawer counter and the texts of the cash-box events
// (see CashBoxFX.h; the cash-register journal is CashBoxJournal.cpp).
#include "domain/cash/CashBoxFX.h"

#include "catalog/VelmoraFX.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/IntegerListCL.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/UnitState.h"

namespace {

TUnitState<std::unique_ptr<TCashBoxFX>> GShared;

// This only puts an empty pointer in place; the list itself is made and opened by the first call
// of Shared.
void StartShared() { GShared.Set(std::make_unique<std::unique_ptr<TCashBoxFX>>()); }

const TCashBoxDef& Def() { return *VelmoraDef->CashBox(); }

}  // namespace

TCashBoxFX::TCashBoxFX(TComponent* AOwner, TXState* AState) : TBaseCashBoxFX(AOwner, AState, StaticClass()) {}

void TCashBoxFX::Delete() {
    TDataSet* ds = GetDataSet();
    if (!ds->GetActive() || ds->Eof()) return;
    ds->Edit();
    ds->FieldByName(Def().MarkAsDeleted()).SetAsDateTime(THotelSetupTX::SystemDateTimeGet());
    ds->Post();
}

// ISNULL turns a missing deletion date into 0, so rows never marked pass the test and rows with a
// real deletion date do not.
void TCashBoxFX::SelectOnlyActive() { GetWhereSQL().Add(u"AND ISNULL(MarkAsDeleted, 0) = 0"); }

void TCashBoxFX::ExcludeSystem() { GetWhereSQL().Add(u"AND Name <> 'System'"); }

void TCashBoxFX::SelectSelectable() {
    // These three conditions already cover ExcludeSystem and leave out deleted boxes. In SQL a
    // NULL name fails the comparison with 'System' as well, so such a row is left out too.
    GetWhereSQL().Add(u"AND Name <> 'System' AND NOT CashRegisterMarking IS NULL AND MArkAsDeleted IS NULL");
}

void TCashBoxFX::SelectForDepartment(const String& APK_DepartmentCSV) {
    // The keys become part of the statement text, so they must pass through the number reader
    // first; "4,9" gives FK_Department IN (4,9).
    const String keys = TIntegerListCL::CSV(APK_DepartmentCSV, ClassName(), u"SelectForDepartment");
    if (!keys.empty()) GetWhereSQL().Add(u"AND FK_Department IN (" + keys + u")");
}

void TCashBoxFX::SelectForEditList() {
    // This replaces the select list, so a data set opened from it has only these three columns.
    GetSelectSQL().SetText(u"/*" + StatementClassName() +
                           u".SelectForEditList*/ SELECT PK_CashBox, Name, Amount FROM Cashbox" + GetTableHintSQL());
}

TCashBoxFX* TCashBoxFX::Shared() {
    std::unique_ptr<TCashBoxFX>& shared = GShared.GetMutable(StartShared);
    if (!shared) {
        // The list is stored only after it has opened. If opening throws, the shared pointer stays
        // empty and the next call tries again.
        auto list = std::make_unique<TCashBoxFX>(nullptr, TXState::GetDefaultState());
        list->GetClient()->Open();
        shared = std::move(list);
    }
    return shared.get();
}

bool TCashBoxFX::LogOpenTray(TXState* AState, int ACashBoxId) {
    // Counted by the server in one statement: a read, add and write back on the client would lose
    // an opening made meanwhile on another terminal, and its event in the journal with it.
    TCashBoxFX q(nullptr, AState);
    // ISNULL lets a box that was never counted start at 1; a count of 4 becomes 5. Part 3 of the
    // journal reads the audited changes of OpenCount.
    q.GetSQL().SetText(u"/*" + q.StatementClassName() + u".LogOpenTray*/UPDATE dbo." + Def().GetTableName() + u" SET " +
                       Def().OpenCount() + u" = ISNULL(" + Def().OpenCount() + u", 0) + 1 WHERE " + Def().PK_CashBox() +
                       u" = :" + Def().PK_CashBox());
    q.ParamByName(Def().PK_CashBox()).SetAsInteger(ACashBoxId);
    return q.ExecSQL(false, true) == 1;
}

int TCashBoxFX::GetSystemId() {
    // The key is looked up in the rows the shared list has loaded, not by a new query.
    return Shared()->GetClient()->Lookup(Def().Name(), Variant(String(u"System")), Def().PK_CashBox()).AsInteger();
}

String TCashBoxFX::GetCashBoxEventListAbbTextCR_FMT() {
    TStringList lines;
    for (int i = 0; i < CashBoxEventCount; ++i)
        lines.Add(Format(u"%s - %s", {String(CashBoxEventAbbs[static_cast<size_t>(i)]),
                                      String(CashBoxEventTexts[static_cast<size_t>(i)])}));
    return lines.GetText();
}

String TCashBoxFX::GetCashBoxEventAbb(const String& AValue) {
    int n = 0;
    // The range test guards the array index: "3" gives CDO, while "11" and "abc" come back
    // unchanged.
    if (!TryStrToInt(AValue, n) || n < 0 || n >= CashBoxEventCount) return AValue;
    return CashBoxEventAbbs[static_cast<size_t>(n)];
}

namespace CashBoxFX {

VELMORA_STARTUP_CODE void Initialization() { StartShared(); }

void Finalization() { GShared.Reset(); }

}  // namespace CashBoxFX
