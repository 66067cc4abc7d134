// Export lines against a plain buffered writer of the same bytes, the merge against a plain 64 KiB
// read/write copy of the same three files, and the CPU a voucher line's real wait costs against a bare
// loop of the same 75 sleeps of 10 ms. For the lines the wait is hooked out: the clock moves a second
// at each reading, so the voucher line's wait ends after its first round; what is measured is the
// formatting, rounding, conversion and file work.
// scripts/bench runs this with repetitions and compares the medians; run alone it prints the ratios of
// one run at the end.
#include "BenchSupport.h"
#include "export/KVOCompact.h"
#include "export/Startup.h"
#include "platform/os/Clock.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Paths.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

namespace {

const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));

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
        v.SetExportDepartment(u"Hotell");
        v.SetCode(u"L1");
        v.SetRates(1, 12.0);
        v.SetRateIndex(1);
        v.SetVoucherDate(42003.0);
        v.SetAmount(123456789);
        KVOCompact::TInvoiceRecord i(Invoice.data());
        i.SetCustomerNumber(u"K1000");
        i.SetAmount(12350);
        i.SetLedgerNumber3(4711);
        i.SetLedgerNumber16(2);
        i.SetDayOffset(30);
        i.SetInvoiceDate(42003.0);
        i.SetLedgerText14(u"Invoice 4711");
        i.SetFirstName(u"Anna");
        i.SetLastName(u"Berg");
        i.SetPersonText6(u"Storgatan 1");
        i.SetPersonText8(u"Stockholm");
        i.SetPersonText9A(u"111 22");
        i.SetPersonText9B(u"Stockholm");
        i.SetPersonText10(u"SE");
        i.SetPersonText12(u"08-123 456");
        i.SetPersonText33(u"anna.berg@example.com");
    }
};

// A clock that moves on by a second whenever it is read and never sleeps.
class TJumpingClock final : public TClock {
public:
    TDateTime Now() override { return FNow += 1.0 / 86400.0; }
    void Sleep(uint32_t) override {}

private:
    TDateTime FNow = 42004.5;
};

using TWrite = bool (*)(void*);

void Lines(benchmark::State& state, void* record, TWrite write) {
    for (auto _ : state)
        if (!write(record)) state.SkipWithError("the line was not written");
}

// Voucher lines on whichever clock is in place.
void VoucherLines(benchmark::State& state) {
    TRecords r;
    void* p = r.Voucher.data();
    KVOCompact::SetBookKeepingVars(&p);
    KVOCompact::OpenBookKeepingFile(p);
    Lines(state, p, KVOCompact::WriteBookKeepingLine);
    KVOCompact::CloseBookKeepingFile(p);
}

void BM_VoucherLines(benchmark::State& state) {
    TJumpingClock clock;
    TClockScope scope(clock);
    VoucherLines(state);
}
BENCHMARK(BM_VoucherLines);

void BM_LedgerLines(benchmark::State& state) {
    TRecords r;
    void* p = r.Invoice.data();
    KVOCompact::SetInvoiceVars(&p);
    KVOCompact::OpenInvoiceFile(p);
    Lines(state, p, KVOCompact::WriteInvoiceLine);
    KVOCompact::CloseInvoiceFile(p);
}
BENCHMARK(BM_LedgerLines);

void BM_PersonLines(benchmark::State& state) {
    TRecords r;
    void* p = r.Invoice.data();
    KVOCompact::SetInvoiceVars(&p);
    KVOCompact::OpenCustomerFile(p);
    Lines(state, p, KVOCompact::WriteCustomerLine);
    // Closing the person file merges; only the file is wanted here.
    KVOCompact::OpenFiles::Detach(KVOCompact::TInvoiceRecord(p).CustomerFile())->Close();
}
BENCHMARK(BM_PersonLines);

std::map<std::string, std::string>* SampleLines = nullptr;

std::string LineOf(const String& FileName) { return ReadFileBytes(FileName); }

// The samples: each kind of line written once by the export, its bytes kept for the baselines.
void MakeSamples() {
    SampleLines = new std::map<std::string, std::string>();
    TManualClock clock(42004.5);
    TClockScope scope(clock);
    TRecords r;
    void* v = r.Voucher.data();
    KVOCompact::SetBookKeepingVars(&v);
    KVOCompact::OpenBookKeepingFile(v);
    KVOCompact::WriteBookKeepingLine(v);
    KVOCompact::CloseBookKeepingFile(v);
    (*SampleLines)["voucher"] = LineOf(KVOCompact::BookKeepingFileName(KVOCompact::TKVORecord(v)));
    void* i = r.Invoice.data();
    KVOCompact::SetInvoiceVars(&i);
    KVOCompact::OpenInvoiceFile(i);
    KVOCompact::WriteInvoiceLine(i);
    KVOCompact::CloseInvoiceFile(i);
    (*SampleLines)["ledger"] = LineOf(KVOCompact::LedgerFileName(KVOCompact::TKVORecord(i)));
    KVOCompact::OpenCustomerFile(i);
    KVOCompact::WriteCustomerLine(i);
    KVOCompact::OpenFiles::Detach(KVOCompact::TInvoiceRecord(i).CustomerFile())->Close();
    (*SampleLines)["person"] = LineOf(KVOCompact::PersonFileName(KVOCompact::TKVORecord(i)));
}

// The baselines: the same bytes per line through the plain buffered writer.
void PlainLines(benchmark::State& state, const std::string& line) {
    TFileWriter w;
    w.Open(Utf8ToString((Dir / "plain.txt").string()), TFileWriter::TMode::Create);
    for (auto _ : state) w.Write(line);
    w.Close();
}
void BM_PlainVoucherLines(benchmark::State& state) { PlainLines(state, (*SampleLines)["voucher"]); }
BENCHMARK(BM_PlainVoucherLines);
void BM_PlainLedgerLines(benchmark::State& state) { PlainLines(state, (*SampleLines)["ledger"]); }
BENCHMARK(BM_PlainLedgerLines);
void BM_PlainPersonLines(benchmark::State& state) { PlainLines(state, (*SampleLines)["person"]); }
BENCHMARK(BM_PlainPersonLines);

// The merge of three files of 200,000 lines each against a plain 64 KiB read/write copy of them.
constexpr int kMergeLines = 200000;

void MakeSources(TRecords& r) {
    const KVOCompact::TKVORecord rec(r.Invoice.data());
    const std::pair<String, std::string> sources[] = {
        {KVOCompact::PersonFileName(rec), (*SampleLines)["person"]},
        {KVOCompact::LedgerFileName(rec), (*SampleLines)["ledger"]},
        {KVOCompact::BookKeepingFileName(rec), (*SampleLines)["voucher"]},
    };
    for (const auto& [name, line] : sources) {
        TFileWriter w;
        w.Open(name, TFileWriter::TMode::Create, 65536);
        for (int i = 0; i < kMergeLines; ++i) w.Write(line);
        w.Close();
    }
}

void BM_Merge(benchmark::State& state) {
    TRecords r;
    MakeSources(r);
    for (auto _ : state)
        if (!KVOCompact::MergeExportFiles(r.Invoice.data())) state.SkipWithError("merge failed");
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond);

std::string Native(const String& Name) {
    std::string s = StringToUtf8(Name);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

void BM_PlainCopy64K(benchmark::State& state) {
    TRecords r;
    MakeSources(r);
    const KVOCompact::TKVORecord rec(r.Invoice.data());
    const std::string names[] = {Native(KVOCompact::PersonFileName(rec)), Native(KVOCompact::LedgerFileName(rec)),
                                 Native(KVOCompact::BookKeepingFileName(rec))};
    const std::string target = (Dir / "copy.txt").string();
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (const std::string& name : names) {
            const int in = ::open(name.c_str(), O_RDONLY);
            ssize_t n;
            while ((n = ::read(in, buffer.data(), buffer.size())) > 0)
                if (::write(out, buffer.data(), static_cast<size_t>(n)) != n) state.SkipWithError("write failed");
            ::close(in);
        }
        ::close(out);
    }
}
BENCHMARK(BM_PlainCopy64K)->Unit(benchmark::kMillisecond);

// The wait on the real clock: a voucher line's CPU time against the CPU time of 75 sleeps of 10 ms.
void BM_VoucherLineRealWait(benchmark::State& state) { VoucherLines(state); }
BENCHMARK(BM_VoucherLineRealWait)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_BareSleeps(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < 75; ++i) {
            timespec req{0, 10000000L};
            while (nanosleep(&req, &req) != 0) {
            }
        }
}
BENCHMARK(BM_BareSleeps)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::create_directories(Dir);
    SetCurrentDir(Utf8ToString(Dir.string()));
    Startup::Initialize();
    MakeSamples();
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_VoucherLines", "BM_PlainVoucherLines");
    reporter.PrintRatio("BM_LedgerLines", "BM_PlainLedgerLines");
    reporter.PrintRatio("BM_PersonLines", "BM_PlainPersonLines");
    reporter.PrintRatio("BM_Merge", "BM_PlainCopy64K");
    delete SampleLines;
    TManualClock shutdown(42004.5);
    TClockScope scope(shutdown);
    Startup::Finalize();
    std::filesystem::remove_all(Dir);
    return 0;
}
