// One run over the three export kinds.
#include "NightAuditRun.h"

#include "export/KVOCompact.h"
#include "foundation/FileLog.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/text/AnsiCodePage.h"

#include <fstream>
#include <system_error>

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

namespace {

// The lines that the module adds to its daily log (the host's name under the current folder's "Logs").
class TDailyLogWatch {
public:
    TDailyLogWatch() : FName(CurrentName()), FSeen(Size(FName)) {}

    std::vector<std::string> NewLines() {
        std::vector<std::string> lines;
        const String name = CurrentName();
        if (name != FName) {  // past midnight: the rest of yesterday's file, then today's
            ReadFrom(FName, FSeen, lines);
            FName = name;
            FSeen = 0;
        }
        FSeen = ReadFrom(FName, FSeen, lines);
        return lines;
    }

private:
    static String CurrentName() {
        return GetCurrentDir() + u"\\Logs\\" + FormatDateTime(u"yyyymmdd", Clock().Now()) + u"." +
               ExtractExeBaseName(HostProgramPath()) + u".Txt";
    }
    static uintmax_t Size(const String& Name) {
        std::error_code ec;
        const uintmax_t n = std::filesystem::file_size(NativePath(Name), ec);
        return ec ? 0 : n;
    }
    // Adds the lines after byte From and gives the size read up to.
    static uintmax_t ReadFrom(const String& Name, uintmax_t From, std::vector<std::string>& Lines) {
        const uintmax_t size = Size(Name);
        if (size <= From) return size < From ? size : From;
        std::ifstream in(NativePath(Name), std::ios::binary);
        in.seekg(static_cast<std::streamoff>(From));
        std::string bytes(static_cast<size_t>(size - From), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Lines.push_back(StringToUtf8(AnsiToString(line)));
            start = end + 1;
        }
        return From + bytes.size();
    }

    String FName;
    uintmax_t FSeen;
};

class TRun {
public:
    TRun(const TKVOExports& E, const TNightAudit& A, TProgress& P) : FE(E), FA(A), FP(P) {}

    TRunResult Run() {
        Vouchers();
        InvoicesAndCustomers();
        return std::move(FResult);
    }

private:
    // Reports a false result and every daily-log line the call added; true when the export was done.
    bool Done(const char* Export, const std::string& What, KVOBool Result) {
        const bool ok = Result != 0;
        const std::vector<std::string> lines = FLog.NewLines();
        if (!ok) {
            ++FResult.Failed;
            FP.Message(stderr, std::string("FAILED ") + Export + (What.empty() ? "" : " (" + What + ")"));
            if (lines.empty()) FP.Message(stderr, "  daily log: (no line written)");
        }
        for (const std::string& l : lines) FP.Message(stderr, "  daily log: " + l);
        return ok;
    }
    void Skipped(const std::string& What) { FP.Message(stderr, "  skipped: " + What + " (the file is not open)"); }

    void Vouchers() {
        std::vector<uint8_t> bytes(KVO_BOOKKEEPING_RECORD_SIZE, 0);
        TBookKeepingRecord record(bytes.data());
        FillVoucherHead(FA, record);
        void* p = bytes.data();
        FResult.Files.push_back(KVOCompact::BookKeepingFileName(record));
        Done("SetBookKeepingVars", "", FE.SetBookKeepingVars(&p, 0));
        if (!Done("OpenBookKeepingFile", "", FE.OpenBookKeepingFile(p))) {
            Skipped("the voucher header, lines, footer and close");
            return;
        }
        Done("WriteBookKeepingHeader", "", FE.WriteBookKeepingHeader(p));
        const size_t n = FA.Vouchers.size();
        FP.Begin("voucher lines", n, 750);
        for (size_t i = 0; i < n; ++i) {
            FillVoucherLine(FA, FA.Vouchers[i], record);
            Done("WriteBookKeepingLine", "voucher line " + std::to_string(i + 1) + " of " + std::to_string(n),
                 FE.WriteBookKeepingLine(p));
            FP.Step(i + 1);
        }
        FP.End();
        Done("WriteBookKeepingFooter", "rounding difference", FE.WriteBookKeepingFooter(&p));
        Done("CloseBookKeepingFile", "", FE.CloseBookKeepingFile(p));
    }

    void InvoicesAndCustomers() {
        std::vector<uint8_t> bytes(KVO_INVOICE_RECORD_SIZE, 0);
        TInvoiceRecord record(bytes.data());
        FillInvoiceHead(FA, record);
        void* p = bytes.data();
        FResult.Files.push_back(KVOCompact::LedgerFileName(record));
        FResult.Files.push_back(KVOCompact::PersonFileName(record));
        FResult.Files.push_back(KVOCompact::CombinedFileName(record));
        Done("SetInvoiceVars", "", FE.SetInvoiceVars(&p, 0));
        if (!Done("OpenInvoiceFile", "", FE.OpenInvoiceFile(p))) {
            Skipped("the ledger header, lines, footer and close");
        } else {
            Done("WriteInvoiceHeader", "", FE.WriteInvoiceHeader(p));
            Lines("ledger entries", FA.LedgerEntries, "ledger entry", "WriteInvoiceLine", FE.WriteInvoiceLine, record,
                  FillLedgerEntry);
            Done("WriteInvoiceFooter", "", FE.WriteInvoiceFooter(p));
            Done("CloseInvoiceFile", "", FE.CloseInvoiceFile(p));
        }
        if (!Done("OpenCustomerFile", "", FE.OpenCustomerFile(p))) {
            Skipped("the person header, lines, footer, close and the combined file");
            return;
        }
        Done("WriteCustomerHeader", "", FE.WriteCustomerHeader(p));
        Lines("persons", FA.Persons, "person", "WriteCustomerLine", FE.WriteCustomerLine, record, FillPerson);
        Done("WriteCustomerFooter", "", FE.WriteCustomerFooter(p));
        Done("CloseCustomerFile", "and the combined file", FE.CloseCustomerFile(p));
    }

    template <class TFn, class TFill>
    void Lines(const char* Stage, const std::vector<nlohmann::json>& Items, const char* Item, const char* Export,
               TFn Write, TInvoiceRecord& Record, TFill Fill) {
        const size_t n = Items.size();
        FP.Begin(Stage, n, 0);
        for (size_t i = 0; i < n; ++i) {
            Fill(FA, Items[i], Record);
            Done(Export, std::string(Item) + " " + std::to_string(i + 1) + " of " + std::to_string(n),
                 Write(Record.At(0)));
            FP.Step(i + 1);
        }
        FP.End();
    }

    const TKVOExports& FE;
    const TNightAudit& FA;
    TProgress& FP;
    TDailyLogWatch FLog;
    TRunResult FResult;
};

}  // namespace

TRunResult RunNightAudit(const TKVOExports& Exports, const TNightAudit& Audit, TProgress& Progress) {
    return TRun(Exports, Audit, Progress).Run();
}

}  // namespace KvoHost
