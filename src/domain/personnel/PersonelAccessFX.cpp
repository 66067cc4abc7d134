// The access rights.
#include "domain/personnel/PersonelAccessFX.h"

#include "catalog/VelmoraFX.h"
#include "domain/personnel/PersonelAccessKL.h"
#include "platform/rtl/StartupCode.h"

#include <span>

namespace {

// Answers which access level a user has for a function of a program part, and translates between
// program parts and selector areas. LoadAccessForUser must come first: it fills the client data
// set, and HasAccess only searches the rows loaded there. Callers of Shared get one common
// instance and with it the user loaded last, so loading another user changes the answers for all
// of them.
TPersonelAccessFX* GShared = nullptr;  // owned

const TPersonelAccessDef& Def() { return *VelmoraDef->PersonelAccess(); }

struct TPartArea {
    TProgramPart Part;
    TSelectorAreaFunctions Area;
};
// Read in both directions with the first hit winning, so a part or an area may stand here only
// once. A value that is not listed, such as ppSelector, falls back to ppAll or afExecDummy.
constexpr TPartArea PartAreas[] = {
    {ppReception, afExecBooking},     {ppCashier, afExecCashier},       {ppMarketing, afExecMarketing},
    {ppManagement, afExecManagement}, {ppHotelSetup, afExecHotelSetUp}, {ppReports, afExecReports},
    {ppNightAudit, afExecNightAudit}, {ppWebUpdate, afExecNewVersion},  {ppAll, afExecDummy},
};

String NameAt(std::span<const char16_t* const> Names, int Index) {
    return Index >= 0 && static_cast<size_t>(Index) < Names.size() ? String(Names[static_cast<size_t>(Index)])
                                                                   : String();
}

}  // namespace

void TPersonelAccessFX::LoadAccessForUser(int AUserIDNumber) {
    TBasicClient* client = GetClient();
    // An open data set of the same user is reused, so this call does not pick up rows changed in
    // the database since it was opened.
    if (AUserIDNumber == FUserIDNumber && client->GetActive()) {
        client->First();
    } else {
        if (client->GetActive()) client->Close();
        Properties->SetUserIdNumber(AUserIDNumber);
        client->Open();
    }
    // Set only after Open has succeeded, so the number does not name a user whose rows were never
    // read.
    FUserIDNumber = AUserIDNumber;
}

TAccessLevel TPersonelAccessFX::HasAccess(int AAreaFunctionNumber, TProgramPart AAreaNumber) {
    if (!HasClient() || !GetClient()->GetActive())
        throw Exception(ClassName() + u".HasAccess: No Access data is loaded for UserIDNumber; " +
                        IntToStr(FUserIDNumber) + u"!\r\nDataset is closed!");
    const Variant v = GetClient()->Lookup(
        Def().UserIdNumber() + u";" + Def().AreaNumber() + u";" + Def().AreaFunctionNumber(),
        VarArrayOf({Variant(FUserIDNumber), Variant(static_cast<int>(AAreaNumber)), Variant(AAreaFunctionNumber)}),
        Def().Access());
    // Null stands for a missing row and equally for a row whose level is null; both mean no
    // restriction.
    if (v.IsNull() || v.IsEmpty()) return alReadWrite;
    const int level = v.AsInteger();
    // A level the program does not know grants nothing.
    return level >= alReadOnly && level <= alNoAccess ? static_cast<TAccessLevel>(level) : alNoAccess;
}

TAccessLevel TPersonelAccessFX::HasAccess(int AAreaFunctionNumber, TSelectorAreaFunctions AAreaNumber) {
    return HasAccess(AAreaFunctionNumber, SelectorAreaToProgramPart(AAreaNumber));
}

// Only prepares the statement; opening it is left to the caller. The where list is cleared so that
// the conditions of an earlier call do not pile up.
void TPersonelAccessFX::SelectMaxAreaFunctionNumber(int AAreaNumber, int AUserID) {
    GetSelectSQL().SetText(
        u"/*" + ClassName() +
        u".SelectMaxAreaFunctionNumber*/SELECT Max(AreaFunctionNumber) AS MaxAreaNumber FROM PersonelAccess" +
        GetTableHintSQL());
    TStringListFX& where = GetWhereSQL();
    where.Clear();
    where.Add(u"AND AreaNumber=" + IntToStr(AAreaNumber));
    where.Add(u"AND UserIDNumber=" + IntToStr(AUserID));
}

String TPersonelAccessFX::GetAreaFunctionName(int AAreaFunctionNumber, TProgramPart AAreaNumber) {
    // Keeps the low seven bits, so 130 becomes 2 and gets the same name as function 2, and a
    // negative number cannot reach the table.
    const int n = AAreaFunctionNumber & 0x7F;
    switch (AAreaNumber) {
    case ppMarketing: return NameAt(MarketingFunctionNames, n);
    case ppReception: return NameAt(ReceptionFunctionNames, n);
    case ppCashier: return NameAt(CashierFunctionNames, n);
    case ppHotelSetup: return NameAt(HotelSetupFunctionNames, n);
    case ppManagement: return NameAt(ManagementFunctionNames, n);
    case ppReports: return NameAt(ReportsFunctionNames, n);
    case ppSelector: return NameAt(SelectorFunctionNames, n);
    default: return String();
    }
}

TPersonelAccessFX* TPersonelAccessFX::Shared() {
    if (GShared && GShared->GetState() == nullptr) {
        // Its session is gone (the pool was cleared): an instance that can no longer read is replaced.
        delete GShared;
        // The replacement starts with no user loaded, so HasAccess on it raises until
        // LoadAccessForUser has run.
        GShared = nullptr;
    }
    if (!GShared) GShared = new TPersonelAccessFX(nullptr);
    return GShared;
}

TProgramPart TPersonelAccessFX::SelectorAreaToProgramPart(TSelectorAreaFunctions AArea) {
    for (const TPartArea& p : PartAreas)
        if (p.Area == AArea) return p.Part;
    return ppAll;
}

TSelectorAreaFunctions TPersonelAccessFX::ProgramPartToSelectorArea(TProgramPart AArea) {
    for (const TPartArea& p : PartAreas)
        if (p.Part == AArea) return p.Area;
    return afExecDummy;
}

// Maps the customer kind to its marketing function number: ctAgency asks HasAccess(4,
// ppMarketing), and a kind that is not listed asks for function 0. Raises unless the shared
// instance has a user's rows loaded.
TAccessLevel TPersonelAccessFX::CheckAccessCustomerForm(TChosenType aGuestType) {
    int number = 0;
    switch (aGuestType) {
    case ctCompany: number = 2; break;
    case ctAgency: number = 4; break;
    case ctCompanyCorp: number = 3; break;
    case ctAgencyCorp: number = 5; break;
    case ctAgent: number = 6; break;
    case ctSalesChannel: number = 7; break;
    case ctContactPerson: number = 1; break;
    default: number = 0; break;
    }
    return Shared()->HasAccess(number, ppMarketing);
}

namespace PersonelAccessFX {

VELMORA_STARTUP_CODE void Initialization() { GShared = nullptr; }

void Finalization() {
    TPersonelAccessFX* shared = GShared;
    GShared = nullptr;
    delete shared;
}

}  // namespace PersonelAccessFX
