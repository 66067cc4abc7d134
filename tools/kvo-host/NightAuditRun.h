// Drives the module's exports through one night-audit batch in the calling order the module expects:
// vouchers, then invoices (ledger file), then customers (person file, whose close builds the combined
// file). Every export that returns false is reported with the lines it added to the daily log, and so is
// every other line the module writes there during the run; the result says which files are whole.
#pragma once

#include "DailyLogWatch.h"
#include "HostSystem.h"
#include "NightAudit.h"
#include "Progress.h"

#include <KVOCompact.h>

#include <string>
#include <vector>

namespace KvoHost {

// The module's exports, found by name.
struct TKVOExports {
    KVOBool(KVO_CALL* SetBookKeepingVars)(void**, int32_t) = nullptr;
    KVOBool(KVO_CALL* OpenBookKeepingFile)(void*) = nullptr;
    KVOBool(KVO_CALL* WriteBookKeepingHeader)(void*) = nullptr;
    KVOBool(KVO_CALL* WriteBookKeepingLine)(void*) = nullptr;
    KVOBool(KVO_CALL* WriteBookKeepingFooter)(void**) = nullptr;
    KVOBool(KVO_CALL* CloseBookKeepingFile)(void*) = nullptr;
    KVOBool(KVO_CALL* SetInvoiceVars)(void**, int32_t) = nullptr;
    KVOBool(KVO_CALL* OpenInvoiceFile)(void*) = nullptr;
    KVOBool(KVO_CALL* WriteInvoiceHeader)(void*) = nullptr;
    KVOBool(KVO_CALL* WriteInvoiceLine)(void*) = nullptr;
    KVOBool(KVO_CALL* WriteInvoiceFooter)(const void*) = nullptr;
    KVOBool(KVO_CALL* CloseInvoiceFile)(void*) = nullptr;
    KVOBool(KVO_CALL* OpenCustomerFile)(void*) = nullptr;
    KVOBool(KVO_CALL* WriteCustomerHeader)(void*) = nullptr;
    KVOBool(KVO_CALL* WriteCustomerLine)(void*) = nullptr;
    KVOBool(KVO_CALL* WriteCustomerFooter)(const void*) = nullptr;
    KVOBool(KVO_CALL* CloseCustomerFile)(void*) = nullptr;

    // Finds every export; false with the names the module lacks in Missing.
    bool Bind(const TModule& Module, std::string& Missing);
};

// What became of an export file in a run.
enum class TFileState {
    Whole,       // made, and every export that writes it returned true without a daily-log line
    Logged,      // made, every export returned true, but one of them wrote to the daily log
    Incomplete,  // made, but an export that writes it returned false, or it holds a file that is not whole
    NotWritten,  // not made by this run: a file of that name there is an earlier one
    PutBack,     // an earlier run's file, put back in place of what this run wrote under its name
};

struct TExportFile {
    String Name;
    TFileState State = TFileState::NotWritten;
};

struct TRunResult {
    std::vector<std::string> FailedExports;  // each export that returned false, with the item it wrote
    size_t LogLines = 0;                     // lines the module wrote to its daily log during the run
    std::vector<std::string> LogText;        // those lines, as UTF-8
    std::vector<TExportFile> Files;          // the voucher, ledger, person and combined files
};

// The voucher, ledger, person and combined files that the batch's exports write, in that order.
std::vector<String> ExportFileNames(const TNightAudit& Audit);

// Runs the batch through the loaded module and unloads it. Log began before the module was loaded, so
// that the lines of the load, of every export and of the unload are all seen.
TRunResult RunNightAudit(TModule& Module, const TKVOExports& Exports, const TNightAudit& Audit, TDailyLogWatch& Log,
                         TProgress& Progress);

}  // namespace KvoHost
