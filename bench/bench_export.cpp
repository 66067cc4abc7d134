// Export lines against a plain buffered writer of the same bytes, and the merge against a plain copy.
// The clock is a manual one, so the voucher line's 750 ms wait costs nothing; what is measured is the
// formatting, rounding, conversion and file work. Prints each ratio to its baseline at the end.
#include "BenchSupport.h"
#include "export/KVOCompact.h"
#include "export/Startup.h"
#include "platform/os/Clock.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

namespace {

const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "velmora-bench";

struct TRecords {
    std::vector<uint8_t> Voucher = std::vector<uint8_t>(KVO_BOOKKEEPING_RECORD_SIZE, 0);
    std::vector<uint8_t> Invoice = std::vector<uint8_t>(KVO_INVOICE_RECORD_SIZE, 0);
    TRecords() {
        for (auto* bytes : {&Voucher, &Invoice}) {
            KVOCompact::TKVORecord r(bytes->data());
            r.Write<uint16_t>(KVO_DECIMAL_SEPARATOR, u'.');
            r.WriteShortString(KVO_EXPORT_FOLDER, Utf8ToString(Dir.string()));
            r.Write<double>(KVO_EXPORT_DATE, 42004.0);
        }
        KVOCompact::TBookKeepingRecord v(Voucher.data());
        v.SetAccountText(u"Logis och frukost");
        v.SetExportAccountNumber(u"3010");
        v.SetAmount(123456789);
        KVOCompact::TInvoiceRecord i(Invoice.data());
        i.WriteShortString(KVO_INV_CUSTOMER_NUMBER, u"K1000");
        i.Write<int64_t>(KVO_INV_AMOUNT, 12350);
        i.WriteShortString(KVO_INV_LEDGER_TEXT14, u"Invoice 4711");
    }
};

void BM_VoucherLines(benchmark::State& state) {
    TManualClock clock(42004.5);
    TClockScope scope(clock);
    TRecords r;
    void* p = r.Voucher.data();
    KVOCompact::SetBookKeepingVars(&p);
    KVOCompact::OpenBookKeepingFile(p);
    for (auto _ : state) KVOCompact::WriteBookKeepingLine(p);
    KVOCompact::CloseBookKeepingFile(p);
}
BENCHMARK(BM_VoucherLines);

void BM_LedgerLines(benchmark::State& state) {
    TRecords r;
    void* p = r.Invoice.data();
    KVOCompact::SetInvoiceVars(&p);
    KVOCompact::OpenInvoiceFile(p);
    for (auto _ : state) KVOCompact::WriteInvoiceLine(p);
    KVOCompact::CloseInvoiceFile(p);
}
BENCHMARK(BM_LedgerLines);

// The baselines: the same bytes per line through the plain buffered writer.
void PlainLines(benchmark::State& state, const std::string& line) {
    TFileWriter w;
    w.Open(Utf8ToString((Dir / "plain.txt").string()), TFileWriter::TMode::Create);
    for (auto _ : state) w.Write(line);
    w.Close();
}
void BM_PlainVoucherLines(benchmark::State& state) {
    PlainLines(state, "20141231120000000; 1; 18991230; 20141231; #000; #000; Logis och frukost; 12345.70; 0.00; 3010; ; ; 0; VelmoraAut; \r\n");
}
BENCHMARK(BM_PlainVoucherLines);
void BM_PlainLedgerLines(benchmark::State& state) {
    PlainLines(state, "1; K1000; 0; ; ; 18991230; 18991230; 2; ; 1.24; ; ; ; Invoice 4711; ; 0; ; ; \r\n");
}
BENCHMARK(BM_PlainLedgerLines);

// The merge of three files of 2,000 lines each against copying the same bytes once.
void MakeSources(TRecords& r) {
    for (const String& name : {KVOCompact::PersonFileName(KVOCompact::TKVORecord(r.Invoice.data())),
                               KVOCompact::LedgerFileName(KVOCompact::TKVORecord(r.Invoice.data())),
                               KVOCompact::BookKeepingFileName(KVOCompact::TKVORecord(r.Invoice.data()))}) {
        TFileWriter w;
        w.Open(name, TFileWriter::TMode::Create);
        for (int i = 0; i < 2000; ++i) w.Write("1; K1000; 0; ; ; 20141231; 20141231; 2; ; 1.24; ; ; ; Invoice 4711; ; 0; ; ; \r\n");
        w.Close();
    }
}
void BM_Merge(benchmark::State& state) {
    TRecords r;
    MakeSources(r);
    for (auto _ : state) KVOCompact::MergeExportFiles(r.Invoice.data());
}
BENCHMARK(BM_Merge);
void BM_PlainCopy(benchmark::State& state) {
    TRecords r;
    MakeSources(r);
    const KVOCompact::TKVORecord rec(r.Invoice.data());
    for (auto _ : state) {
        TFileWriter out;
        out.Open(Utf8ToString((Dir / "copy.txt").string()), TFileWriter::TMode::Create);
        for (const String& name : {KVOCompact::PersonFileName(rec), KVOCompact::LedgerFileName(rec),
                                   KVOCompact::BookKeepingFileName(rec)})
            out.Write(ReadFileBytes(name));
        out.Close();
    }
}
BENCHMARK(BM_PlainCopy);

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::create_directories(Dir);
    SetCurrentDir(Utf8ToString(Dir.string()));
    Startup::Initialize();
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_VoucherLines", "BM_PlainVoucherLines");
    reporter.PrintRatio("BM_LedgerLines", "BM_PlainLedgerLines");
    reporter.PrintRatio("BM_Merge", "BM_PlainCopy");
    TManualClock shutdown(42004.5);
    TClockScope scope(shutdown);
    Startup::Finalize();
    std::filesystem::remove_all(Dir);
    return 0;
}
