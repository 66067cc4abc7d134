// The night-audit batch: what one run exports, read from a JSON file, and the filling of the exchange
// records from it. A batch is checked whole before anything is exported, so a typing error in the last
// person stops the run before the first file is touched.
#pragma once

#include "export/KVORecords.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace KvoHost {

// A batch that cannot be used; the message names the place ("Vouchers[2].Amount: ...").
class EBatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TNightAudit {
    String ExportFolder;
    TDateTime ExportDate = 0;
    Char DecimalSeparator = u'.';
    uint8_t DepartmentMode = 0;
    bool AddSecondAmount = false;
    double Rates[6] = {};
    // The items as the batch gives them; each is checked by ReadNightAudit.
    std::vector<nlohmann::json> Vouchers, LedgerEntries, Persons;
};

// Parses and checks a batch; raises EBatchError.
TNightAudit ReadNightAudit(const std::string& JsonText);
// Refuses a blank folder (the module would write to the root folder) and one that the record's
// ShortString cannot hold unchanged: characters the ANSI code page lacks, or more than 255 bytes in it.
// Raises EBatchError with the reason, for the caller to put after the name of the setting.
void CheckExportFolder(const String& Folder);

// The common head and the voucher settings of a zeroed voucher record.
void FillVoucherHead(const TNightAudit& Audit, KVOCompact::TBookKeepingRecord& Record);
// One voucher line: every line field is set, those the item leaves out to their default.
void FillVoucherLine(const TNightAudit& Audit, const nlohmann::json& Item, KVOCompact::TBookKeepingRecord& Record);
// The common head of a zeroed invoice record.
void FillInvoiceHead(const TNightAudit& Audit, KVOCompact::TInvoiceRecord& Record);
void FillLedgerEntry(const TNightAudit& Audit, const nlohmann::json& Item, KVOCompact::TInvoiceRecord& Record);
void FillPerson(const TNightAudit& Audit, const nlohmann::json& Item, KVOCompact::TInvoiceRecord& Record);

// An amount as the records hold it (scaled by 10,000) from a decimal text with up to four decimals
// ("-1234.5", "0.0050") or a JSON number; raises EBatchError.
int64_t ParseAmount(const nlohmann::json& Value);
// A date "YYYY-MM-DD"; raises EBatchError.
TDateTime ParseDate(const nlohmann::json& Value);

// The JSON layout, for --help.
extern const char* const BatchLayoutHelp;

}  // namespace KvoHost
