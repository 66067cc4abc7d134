// The running-number series (see IdentityFX.h): numbers drawn through the server procedure, missing
// series created, the series listed for maintenance and the statement form of the call.
#include "domain/series/IdentityFX.h"

#include "catalog/VelmoraFX.h"
#include "domain/customers/CentralOfficeSMX.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/DateTimeKL.h"
#include "foundation/SystemKL.h"
#include "platform/os/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

namespace {

// Draws numbers from named series through one stored procedure object that is kept for the whole
// process and bound again to the session of each call. GetNext and GetNextAutoCreate both end in
// NightAuditGetNextNumber; the latter first makes sure that the series row exists. The shared
// procedure and the shared series list are built on first use and live in GShared until
// Finalization. Apart from that, each query object owns a procedure that follows its own session,
// and the Select methods only write statement text for a caller to open.
constexpr const char16_t* NextNumberProcedure = u"GetNextNumber";

// The module's objects shared by every caller of the process.
struct TSharedSeries {
    // SeriesCSV moves this list's cursor, so no caller may count on a row position left by an
    // earlier call.
    std::unique_ptr<TIdentityFX> SeriesList;     // all rows of IdentityFields, opened once
    // Created without an owner, so this pointer alone frees it.
    std::unique_ptr<TExtStoredProc> NextNumber;  // the one number procedure
};
// Both pointers start null and are filled by the first method that needs them. The accessors pass
// StartShared along, so they do not depend on Initialization having run before.
TUnitState<TSharedSeries> GShared;

void StartShared() { GShared.Set(std::make_unique<TSharedSeries>()); }

const TIdentityFieldsDef& Def() { return *VelmoraDef->IdentityFields(); }

// The enumeration value is the index into IdentityTableNames, so both must keep the same order,
// and a value beyond the table must not be passed.
String TableNameOf(TIdentityType AType) { return IdentityTableNames[static_cast<size_t>(AType)]; }

}  // namespace

TIdentityFX::TIdentityFX(TComponent* AOwner) : TBaseIdentityFieldsFX(AOwner, nullptr, StaticClass()) { MakeNextSP(); }

TIdentityFX::TIdentityFX(TComponent* AOwner, TXState* AState) : TBaseIdentityFieldsFX(AOwner, AState, StaticClass()) {
    MakeNextSP();
    // MakeNextSP creates the procedure without a session, so the given one has to be set
    // afterwards.
    FNextSP->SetState(AState);
}

void TIdentityFX::MakeNextSP() { FNextSP = new TExtStoredProc(this, NextNumberProcedure, nullptr, false); }

void TIdentityFX::SetState(TXState* Value) {
    TBaseIdentityFieldsFX::SetState(Value);
    // FNextSP is null until MakeNextSP has run, hence the test.
    if (FNextSP != nullptr) FNextSP->SetState(Value);
}

// ---- drawing numbers ----------------------------------------------------------------------------

int TIdentityFX::NightAuditGetNextNumber(TXState* AState, TIdentityType TheTable, int Increase,
                                         int AHotelCustomerNumber) {
    // A null AState falls back to the default session before the procedure is touched, so creating
    // and rebinding it both work with the resolved session.
    TSharedSeries& shared = GShared.GetMutable(StartShared);
    TXState* state = AState != nullptr ? AState : TXState::GetDefaultState();
    if (!shared.NextNumber)
        shared.NextNumber = std::make_unique<TExtStoredProc>(nullptr, NextNumberProcedure, state, false);
    // Bound on every call: a procedure left on the first caller's session would draw later numbers
    // inside that session's transaction, to be handed out again after its rollback.
    TExtStoredProc& proc = *shared.NextNumber;
    if (proc.GetState() != state) proc.SetState(state);
    // The parameter object outlives the call and still holds the previous caller's values, so all
    // four inputs are set each time.
    proc.ParamByName(u"TableName").SetAsString(Trim(TableNameOf(TheTable)));
    proc.ParamByName(u"Increase").SetAsInteger(Increase);
    proc.ParamByName(u"HotelCustomerNumber").SetAsInteger(AHotelCustomerNumber);
    // The date travels as text in one fixed sortable format and without a time of day.
    proc.ParamByName(u"AChangeDate").SetAsString(FormatDateTime(SortableDateFormat, Date()));
    proc.ExecProc();
    // Identity is an output parameter and holds the new number only after ExecProc.
    return proc.ParamByName(u"Identity").GetAsInteger();
}

int TIdentityFX::GetNext(TIdentityType AIdentityType, int AIncrease, int AHotelCustomerNumber,
                         int /*ALoginPkDepartment*/, TDateTime /*AChangeDate*/, TXState* AState) {
    return NightAuditGetNextNumber(AState, AIdentityType, AIncrease, AHotelCustomerNumber);
}

// ---- the series rows ----------------------------------------------------------------------------

bool TIdentityFX::IdentityExists(TIdentityType AIdentityType, int AHotelCustomerNumber) {
    TIdentityFX q(nullptr);
    // Name and hotel are set before SelectCount; the department is left unset, so a series of any
    // department counts.
    q.Properties->SetDBTableName(TableNameOf(AIdentityType));
    q.Properties->SetHotelCustomerNumber(AHotelCustomerNumber);
    q.SelectCount();
    q.Open();
    return !q.Eof() && q.Fields(0).GetAsInteger() > 0;
}

// A plain insert without a test for an existing row; CreateIdentityIfMissing is the form for
// callers that cannot know whether the series is there. AStartFrom is written to the row
// unchanged.
void TIdentityFX::CreateIdentity(TIdentityType AIdentityType, int AHotelCustomerNumber, int AStartFrom,
                                 TXState* AState) {
    // Without the caller's session, a reserved one of its own, handed back without commit.
    TStateScope session(AState, StaticClass()->ClassName() + u".CreateIdentity Stateless", {ssoReserved});
    TIdentityFX q(nullptr);
    q.Insert();
    q.SetState(session.State());
    q.Properties->SetDBTableName(TableNameOf(AIdentityType));
    q.Properties->SetHotelCustomerNumber(AHotelCustomerNumber);
    q.Properties->SetIdentityField(AStartFrom);
    q.Properties->SetFkDepartment(-1);
    q.Properties->SetChangeDate(Now());
    q.ExecSQL(false, true);
}

void TIdentityFX::CreateIdentityIfMissing(TIdentityType AIdentityType, int AHotelCustomerNumber, TXState* AState) {
    TStateScope session(AState, StaticClass()->ClassName() + u".CreateIdentity Stateless", {ssoReserved});
    const TIdentityFieldsDef& d = Def();
    const String table = u"dbo." + d.GetTableName();
    TIdentityFX q(nullptr, session.State());
    // The test and the insert are one statement: two processes that both found no series make one row.
    q.GetSQL().SetText(u"/*" + q.StatementClassName() + u".CreateIdentityIfMissing*/INSERT INTO " + table + u" (" +
                       d.DBTableName() + u", " + d.HotelCustomerNumber() + u", " + d.IdentityField() + u", " +
                       d.FkDepartment() + u", " + d.ChangeDate() +
                       u")\r\nSELECT :pName, :pHotel, 1, -1, :pChangeDate\r\n" + u"WHERE NOT EXISTS (SELECT 1 FROM " +
                       table + u" WITH (UPDLOCK, HOLDLOCK) WHERE " + d.DBTableName() + u" = :pExistingName AND " +
                       d.HotelCustomerNumber() + u" = :pExistingHotel)");
    q.ParamByName(u"pName").SetAsString(TableNameOf(AIdentityType));
    q.ParamByName(u"pHotel").SetAsInteger(AHotelCustomerNumber);
    q.ParamByName(u"pChangeDate").SetAsDateTime(Now());
    q.ParamByName(u"pExistingName").SetAsString(TableNameOf(AIdentityType));
    q.ParamByName(u"pExistingHotel").SetAsInteger(AHotelCustomerNumber);
    // A failed insert is forgiven only if the series can be found afterwards; otherwise the
    // original exception goes on to the caller.
    try {
        q.ExecSQL(false, true);
    } catch (...) {
        // A row another process made in the same instant is what was wanted.
        if (!IdentityExists(AIdentityType, AHotelCustomerNumber)) throw;
    }
}

int TIdentityFX::GetNextAutoCreate(TIdentityType AIdentityType, int AHotelCustomerNumber, TXState* AState) {
    // Must come before the draw, which needs the row. The null session keeps the creation off
    // AState, while the number itself is drawn on AState.
    CreateIdentityIfMissing(AIdentityType, AHotelCustomerNumber, nullptr);
    return GetNext(AIdentityType, 1, AHotelCustomerNumber, -1, Now(), AState);
}

String TIdentityFX::SeriesCSV(TIdentityType /*AIdentityType*/) {
    TSharedSeries& shared = GShared.GetMutable(StartShared);
    if (!shared.SeriesList) {
        // Handed to the shared slot only after Open succeeded: if opening throws, the slot stays
        // null and the next call tries again.
        auto list = std::make_unique<TIdentityFX>(nullptr, TXState::GetDefaultState());
        list->GetClient()->Open();
        shared.SeriesList = std::move(list);
    }
    TBasicClient* rows = shared.SeriesList->GetClient();
    // An earlier call leaves the cursor at the end, so without this the loop would find no rows.
    rows->First();
    String result;
    if (TCentralOfficeSMX::CentralBookingType() == cotMPMS ||
        !THotelSetupTX::SettingBool(hsSeparateEconomyByStaffDep, 0))
        return result;
    for (; !rows->Eof(); rows->Next()) {
        const int department = rows->FieldByName(Def().FkDepartment()).GetAsInteger();
        // Series without a department of their own, such as those stored with -1, are skipped.
        // Bill rows with departments -1, 12 and 15 give "12,15".
        if (rows->FieldByName(Def().DBTableName()).GetAsString() != u"BILLIDENTITY" || department <= 0) continue;
        if (!result.empty()) result += u",";
        result += IntToStr(department);
    }
    return result;
}

// ---- statements ---------------------------------------------------------------------------------

void TIdentityFX::SelectNext(bool SepEcoDep, bool Varnex) {
    // SepEcoDep wins when both flags are set. The count selects the branch below and must equal
    // the number of named parameters in the text: table name, increase and change date are always
    // there, hotel and department make the fourth and fifth.
    FNextParamCount = SepEcoDep ? 5 : Varnex ? 4 : 3;
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"/*" + StatementClassName() + u".GetNextNumber*/DECLARE @Identity INT");
    select.Add(u"EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT");
    switch (FNextParamCount) {
    // The procedure takes its arguments by position, so -1 fills the place of each one not asked
    // for, and the change date stays last.
    case 3: select.Add(u", -1, -1"); break;
    case 4: select.Add(u", :HotelCustomerNumber, -1"); break;
    default:
        select.Add(u", :HotelCustomerNumber");
        select.Add(u", :LoginPkDepartment");
        break;
    }
    select.Add(u", :AChangeDate");
    select.Add(u"SELECT @Identity");
    select.EndUpdate();
    SetNoMetadata(true);
    CreateSQL();
}

void TIdentityFX::SelectIdentity(TIdentityTypeSet /*AIdentityTypeSet*/) {
    // One column list serves all three parts, because a UNION needs the same number of columns in
    // the same order from each.
    const auto columns = [](const String& ATable) {
        return std::vector<String>{u"SELECT " + ATable + u".DBTableName,", u"  " + ATable + u".IdentityField,",
                                   u"  CASE WHEN " + ATable +
                                       u".HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS LastName,",
                                   u"  Customer.HotelNumber,", u"  " + ATable + u".HotelCustomerNumber"};
    };
    std::vector<String> lines;
    const auto add = [&lines](const std::vector<String>& ALines) {
        lines.insert(lines.end(), ALines.begin(), ALines.end());
    };
    // A customer without a hotel number counts as 0 here and so passes the test.
    const std::vector<String> hotelLines{u"  AND Customer.CustomerTypeNumber = 7",
                                         u"  AND ISNULL(Customer.HotelNumber, 0) >= 0"};
    add(columns(u"IdentityInvoice"));
    // The tag goes in front of the very first SELECT, so this must follow the first add.
    lines[0] = u"/*TIdentityFX.SelectIdentity*/" + lines[0];
    add({u"FROM IdentityInvoice  WITH (NOLOCK)",
         u"INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityInvoice.HotelCustomerNumber"});
    add(hotelLines);
    add({u"WHERE ((DBTableName = 'BILLIDENTITY') OR (DBTableName = 'INVOICEIDENTITY'))", u"UNION"});
    add(columns(u"IdentityFields"));
    // This part matches the stored key with the customer's HotelNumber, while the other two match
    // it with CustomerNumber.
    add({u"FROM IdentityFields  WITH (NOLOCK)",
         u"INNER JOIN Customer  WITH (NOLOCK) ON Customer.HotelNumber = IdentityFields.HotelCustomerNumber"});
    add(hotelLines);
    add({u"WHERE ((DBTableName = 'CANCELLATIONIDENTITY') OR (DBTableName = 'RESERVATIONIDENTITY'))", u"UNION"});
    add(columns(u"IdentityFields"));
    add({u"FROM IdentityFields  WITH (NOLOCK)",
         u"INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityFields.HotelCustomerNumber"});
    add(hotelLines);
    // ORDER BY stands once, after the last part, and sorts the whole union.
    add({u"WHERE DBTableName = 'GIFTCERTIFICATEIDENTITY'", u"ORDER BY DBTableName, HotelCustomerNumber"});

    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    for (const String& line : lines) select.Add(line);
    select.EndUpdate();
}

namespace IdentityFX {

VELMORA_STARTUP_CODE void Initialization() { StartShared(); }

// Frees the series list and the procedure.
void Finalization() { GShared.Reset(); }

}  // namespace IdentityFX
