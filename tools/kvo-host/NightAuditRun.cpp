// One run over the three export kinds, and what it made of each export file.
#include "NightAuditRun.h"

#include "export/KVOCompact.h"

#include <cstring>

namespace KvoHost {

using KVOCompact::TBookKeepingRecord;
using KVOCompact::TInvoiceRecord;

bool TKVOExports::Bind(const TModule& Module, std::string& Missing) {
    const struct {
        const char* Name;
        void* Slot;
    } table[] = {
        {"SetBookKeepingVars", &SetBookKeepingVars},
        {"OpenBookKeepingFile", &OpenBookKeepingFile},
        {"WriteBookKeepingHeader", &WriteBookKeepingHeader},
        {"WriteBookKeepingLine", &WriteBookKeepingLine},
        {"WriteBookKeepingFooter", &WriteBookKeepingFooter},
        {"CloseBookKeepingFile", &CloseBookKeepingFile},
        {"SetInvoiceVars", &SetInvoiceVars},
        {"OpenInvoiceFile", &OpenInvoiceFile},
        {"WriteInvoiceHeader", &WriteInvoiceHeader},
        {"WriteInvoiceLine", &WriteInvoiceLine},
        {"WriteInvoiceFooter", &WriteInvoiceFooter},
        {"CloseInvoiceFile", &CloseInvoiceFile},
        {"OpenCustomerFile", &OpenCustomerFile},
        {"WriteCustomerHeader", &WriteCustomerHeader},
        {"WriteCustomerLine", &WriteCustomerLine},
        {"WriteCustomerFooter", &WriteCustomerFooter},
        {"CloseCustomerFile", &CloseCustomerFile},
    };
    Missing.clear();
    for (const auto& e : table) {
        void* fn = Module.Symbol(e.Name);
        if (!fn) Missing += (Missing.empty() ? "" : ", ") + std::string(e.Name);
        // Every slot is a pointer to a function; the module's address is stored in it as it is.
        std::memcpy(e.Slot, &fn, sizeof fn);
    }
    return Missing.empty();
}

std::vector<String> ExportFileNames(const TNightAudit& Audit) {
    std::vector<uint8_t> voucherBytes(KVO_BOOKKEEPING_RECORD_SIZE, 0), invoiceBytes(KVO_INVOICE_RECORD_SIZE, 0);
    TBookKeepingRecord voucher(voucherBytes.data());
    TInvoiceRecord invoice(invoiceBytes.data());
    FillVoucherHead(Audit, voucher);
    FillInvoiceHead(Audit, invoice);
    return {KVOCompact::BookKeepingFileName(voucher), KVOCompact::LedgerFileName(invoice),
            KVOCompact::PersonFileName(invoice), KVOCompact::CombinedFileName(invoice)};
}

namespace {

// The export files, in the order of TRunResult::Files and of ExportFileNames.
enum TFileIndex : size_t { VoucherFile, LedgerFile, PersonFile, CombinedFile, FileCount };

// What the exports did to one file.
struct TFileTrack {
    bool Made = false;    // its open returned true (the combined file: its building ran)
    bool Failed = false;  // an export that writes it returned false
    bool Logged = false;  // an export that writes it wrote to the daily log
};

// A daily-log line as the report shows it: the log writes a line break of the message as "[13][10]",
// which the report turns back into a break, the next part indented below the first.
std::string Shown(const std::string& Line) {
    std::string out;
    for (size_t i = 0; i < Line.size();) {
        if (Line.compare(i, 8, "[13][10]") == 0 || Line.compare(i, 4, "[10]") == 0) {
            out += "\n               ";
            i += Line.compare(i, 4, "[10]") == 0 ? 4 : 8;
        } else {
            out += Line[i++];
        }
    }
    return out;
}

bool Mentions(const std::vector<std::string>& Lines, const char16_t* Text) {
    const std::string text = StringToUtf8(Text);
    for (const std::string& l : Lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

class TRun {
public:
    TRun(TModule& M, const TKVOExports& E, const TNightAudit& A, TDailyLogWatch& L, TProgress& P)
        : FModule(M), FE(E), FA(A), FLog(L), FP(P) {
        for (const String& name : ExportFileNames(A)) FResult.Files.push_back({name, TFileState::NotWritten});
    }

    TRunResult Run() {
        Outside("loading the module", FLog.NewLines());
        Vouchers();
        InvoicesAndCustomers();
        FModule.Unload();
        // The last look compares the contents too: a day file written over to its old size shows.
        Outside("unloading the module", FLog.NewLines(TDailyLogWatch::TCompare::ByContents));
        Settle();
        return std::move(FResult);
    }

private:
    // Reports a false result and every daily-log line the call added, and notes both for Files; true
    // when the export was done.
    bool Done(const char* Export, const std::string& What, KVOBool Result, std::initializer_list<TFileIndex> Files) {
        const bool ok = Result != 0;
        FLines = FLog.NewLines();
        FResult.LogLines += FLines.size();
        FResult.LogText.insert(FResult.LogText.end(), FLines.begin(), FLines.end());
        const std::string call = Export + (What.empty() ? "" : " (" + What + ")");
        if (!ok) {
            FResult.FailedExports.push_back(call);
            FP.Message(stderr, "FAILED " + call);
            if (FLines.empty()) FP.Message(stderr, "  daily log: (no line written)");
        } else if (!FLines.empty()) {
            FP.Message(stderr, "WARNING " + call + " returned true but wrote to the daily log");
        }
        for (const std::string& l : FLines) FP.Message(stderr, "  daily log: " + Shown(l));
        for (TFileIndex f : Files) {
            FTrack[f].Failed = FTrack[f].Failed || !ok;
            FTrack[f].Logged = FTrack[f].Logged || !FLines.empty();
        }
        return ok;
    }
    // Lines the module wrote outside its exports.
    void Outside(const char* When, const std::vector<std::string>& Lines) {
        FResult.LogLines += Lines.size();
        FResult.LogText.insert(FResult.LogText.end(), Lines.begin(), Lines.end());
        if (Lines.empty()) return;
        FP.Message(stderr, std::string("WARNING ") + When + " wrote to the daily log");
        for (const std::string& l : Lines) FP.Message(stderr, "  daily log: " + Shown(l));
    }
    void Skipped(const std::string& What) { FP.Message(stderr, "  skipped: " + What + " (the file is not open)"); }

    void Vouchers() {
        std::vector<uint8_t> bytes(KVO_BOOKKEEPING_RECORD_SIZE, 0);
        TBookKeepingRecord record(bytes.data());
        FillVoucherHead(FA, record);
        void* p = bytes.data();
        Done("SetBookKeepingVars", "", FE.SetBookKeepingVars(&p, 0), {VoucherFile});
        if (!Done("OpenBookKeepingFile", "", FE.OpenBookKeepingFile(p), {VoucherFile})) {
            Skipped("the voucher header, lines, footer and close");
            return;
        }
        FTrack[VoucherFile].Made = true;
        Done("WriteBookKeepingHeader", "", FE.WriteBookKeepingHeader(p), {VoucherFile});
        const size_t n = FA.Vouchers.size();
        FP.Begin("voucher lines", n, 750);
        for (size_t i = 0; i < n; ++i) {
            FillVoucherLine(FA, FA.Vouchers[i], record);
            Done("WriteBookKeepingLine", "voucher line " + std::to_string(i + 1) + " of " + std::to_string(n),
                 FE.WriteBookKeepingLine(p), {VoucherFile});
            FP.Step(i + 1);
        }
        FP.End();
        Done("WriteBookKeepingFooter", "rounding difference", FE.WriteBookKeepingFooter(&p), {VoucherFile});
        Done("CloseBookKeepingFile", "", FE.CloseBookKeepingFile(p), {VoucherFile});
    }

    void InvoicesAndCustomers() {
        std::vector<uint8_t> bytes(KVO_INVOICE_RECORD_SIZE, 0);
        TInvoiceRecord record(bytes.data());
        FillInvoiceHead(FA, record);
        void* p = bytes.data();
        Done("SetInvoiceVars", "", FE.SetInvoiceVars(&p, 0), {LedgerFile, PersonFile});
        if (!Done("OpenInvoiceFile", "", FE.OpenInvoiceFile(p), {LedgerFile})) {
            Skipped("the ledger header, lines, footer and close");
        } else {
            FTrack[LedgerFile].Made = true;
            Done("WriteInvoiceHeader", "", FE.WriteInvoiceHeader(p), {LedgerFile});
            Lines("ledger entries", FA.LedgerEntries, "ledger entry", "WriteInvoiceLine", FE.WriteInvoiceLine, record,
                  FillLedgerEntry, LedgerFile);
            Done("WriteInvoiceFooter", "", FE.WriteInvoiceFooter(p), {LedgerFile});
            Done("CloseInvoiceFile", "", FE.CloseInvoiceFile(p), {LedgerFile});
        }
        if (!Done("OpenCustomerFile", "", FE.OpenCustomerFile(p), {PersonFile})) {
            Skipped("the person header, lines, footer, close and the combined file");
            return;
        }
        FTrack[PersonFile].Made = true;
        Done("WriteCustomerHeader", "", FE.WriteCustomerHeader(p), {PersonFile});
        Lines("persons", FA.Persons, "person", "WriteCustomerLine", FE.WriteCustomerLine, record, FillPerson,
              PersonFile);
        Done("WriteCustomerFooter", "", FE.WriteCustomerFooter(p), {PersonFile});
        CloseAndCombine(p);
    }

    // The close of the person file builds the combined file once the person file is closed; when it
    // returns false, its daily-log line says which of the two failed.
    void CloseAndCombine(void* P) {
        const bool ok = Done("CloseCustomerFile", "and the combined file", FE.CloseCustomerFile(P), {});
        const bool closeFailed = !ok && Mentions(FLines, KVOCompact::Texts::CloseCustomerFile);
        const bool mergeFailed = !ok && Mentions(FLines, KVOCompact::Texts::MergeCustomerFiles);
        const bool unknown = !ok && !closeFailed && !mergeFailed;
        TFileTrack& person = FTrack[PersonFile];
        TFileTrack& combined = FTrack[CombinedFile];
        person.Failed = person.Failed || closeFailed || unknown;
        person.Logged = person.Logged || (ok && !FLines.empty());
        combined.Made = !closeFailed;
        combined.Failed = mergeFailed || unknown;
        combined.Logged = ok && !FLines.empty();
    }

    template <class TFn, class TFill>
    void Lines(const char* Stage, const std::vector<nlohmann::json>& Items, const char* Item, const char* Export,
               TFn Write, TInvoiceRecord& Record, TFill Fill, TFileIndex File) {
        const size_t n = Items.size();
        FP.Begin(Stage, n, 0);
        for (size_t i = 0; i < n; ++i) {
            Fill(FA, Items[i], Record);
            Done(Export, std::string(Item) + " " + std::to_string(i + 1) + " of " + std::to_string(n),
                 Write(Record.At(0)), {File});
            FP.Step(i + 1);
        }
        FP.End();
    }

    // Each file's state from what the exports did to it; the combined file is no better than the three
    // it holds.
    void Settle() {
        for (size_t f = 0; f < FileCount; ++f) {
            const TFileTrack& t = FTrack[f];
            FResult.Files[f].State = !t.Made    ? TFileState::NotWritten
                                     : t.Failed ? TFileState::Incomplete
                                     : t.Logged ? TFileState::Logged
                                                : TFileState::Whole;
        }
        TFileState& combined = FResult.Files[CombinedFile].State;
        if (combined == TFileState::NotWritten) return;
        for (size_t f : {VoucherFile, LedgerFile, PersonFile}) {
            const TFileState held = FResult.Files[f].State;
            if (held == TFileState::Incomplete || held == TFileState::NotWritten) combined = TFileState::Incomplete;
            else if (held == TFileState::Logged && combined == TFileState::Whole) combined = TFileState::Logged;
        }
    }

    TModule& FModule;
    const TKVOExports& FE;
    const TNightAudit& FA;
    TDailyLogWatch& FLog;
    TProgress& FP;
    TFileTrack FTrack[FileCount];
    std::vector<std::string> FLines;  // the daily-log lines of the last export called
    TRunResult FResult;
};

}  // namespace

TRunResult RunNightAudit(TModule& Module, const TKVOExports& Exports, const TNightAudit& Audit, TDailyLogWatch& Log,
                         TProgress& Progress) {
    return TRun(Module, Exports, Audit, Log, Progress).Run();
}

}  // namespace KvoHost
