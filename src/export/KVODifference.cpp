// The atDiff account look-up. The session is the reserved "NightAuditConnection" of the pool, taken
// and handed back within one footer; the transaction it begins writes nothing and is committed only
// when the account was found.
#include "export/KVODifference.h"

#include "database/DataComponents.h"
#include "export/KVOCompact.h"
#include "export/KVORecords.h"
#include "foundation/FileLog.h"

#include <memory>

namespace KVOCompact {

namespace {

// The account's fields into the record, in the order the record is filled; a failure leaves the
// fields stored before it.
void FillFromAccount(TBookKeepingRecord& Rec, TBaseQuery& Q, int64_t Total) {
    Rec.SetSecondAmount(0);
    Rec.SetAmount(static_cast<int64_t>(0 - static_cast<uint64_t>(Total)));
    Rec.SetAccountNumber(Q.FieldByName(u"AccountNumber").GetAsString());
    Rec.SetAccountText(Q.FieldByName(u"AccountText").GetAsString());
    const String code = Q.FieldByName(u"Code").GetAsString();
    Rec.SetCode(code);
    TSQLField& exportAccount = Q.FieldByName(u"ExportAccountNumber");
    Rec.SetExportAccountNumber(exportAccount.IsNull() ? Q.FieldByName(u"AccountNumber").GetAsString()
                                                      : exportAccount.GetAsString());
    int32_t projectCode = 0;
    try {
        projectCode = Q.FieldByName(u"ExportProjectCodeNumber").GetAsInteger();
    } catch (...) {
        projectCode = 0;
    }
    Rec.SetProjectCode(projectCode);
    const String department = Q.FieldByName(u"ExportDepartmentNumber").GetAsString();
    if (!department.empty()) {
        Rec.SetDepartment(department);
        Rec.SetExportDepartment(department);
    } else {
        Rec.SetDepartment(Rec.GetCode());
        const uint8_t mode = Rec.GetDepartmentMode();
        Rec.SetExportDepartment(mode == 2 ? String(u"110") : mode == 3 ? code : String(u"1"));
    }
}

}  // namespace

bool PrepareDifferenceLine(void** PRecord, int64_t Total) {
    using namespace DifferenceTexts;
    TStateScope session(SessionName, {ssoStartTransaction, ssoReserved});
    auto query = std::make_unique<TExtQuery>(nullptr, session.State());
    bool result = false;
    try {
        TStringList& sql = query->GetSQL();
        sql.Clear();
        sql.Add(SelectLine);
        sql.Add(ReplaceDoubleQuotes(DeletedLine));
        query->ParamByName(u"atDiff").SetAsInteger(7);
        query->Open();
        if (query->Eof()) {
            WriteLog(NoAccount);
        } else {
            try {
                if (!PRecord) throw EAccessViolation(u"Access violation: the record pointer is nil");
                TBookKeepingRecord rec(*PRecord);
                FillFromAccount(rec, *query, Total);
                result = true;
            } catch (...) {
                WriteLogAndShow(FillFailed + CurrentExceptionMessage());
            }
        }
    } catch (...) {
        WriteLog(OpenFailed + CurrentExceptionMessage());
    }
    query.reset();
    if (result) session.Commit();
    else session.HandBack();
    return result;
}

}  // namespace KVOCompact
