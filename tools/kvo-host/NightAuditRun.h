// Drives the module's exports through one night-audit batch in the calling order the module expects:
// vouchers, then invoices (ledger file), then customers (person file, whose close builds the combined
// file). Every export that returns false is reported with the lines it added to the daily log.
#pragma once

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

struct TRunResult {
    int Failed = 0;             // exports that returned false
    std::vector<String> Files;  // the voucher, ledger, person and combined file names
};

TRunResult RunNightAudit(const TKVOExports& Exports, const TNightAudit& Audit, TProgress& Progress);

}  // namespace KvoHost
