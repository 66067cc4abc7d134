// Export lines against a plain buffered writer of the same bytes, the merge against a plain 64 KiB
// read/write copy of the same three files, and the CPU a voucher line's real wait costs against a bare
// loop of the same 75 sleeps of 10 ms. For the lines the wait is hooked out: the clock moves a second
// at each reading, so the voucher line's wait ends after its first round; what is measured is the
// formatting, rounding, conversion and file work.
// Each row is a comparison of BenchSupport.h: the export's side and its baseline interleaved in this
// process, the median of the pair ratios (printed at the end when run alone; scripts/bench reads them).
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

const std::filesystem::path Dir =
    std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));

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

// A clock that moves on by a second whenever it is read and never sleeps. Its time of day, which only
// the wait reads, is a count of its own (as the system clock's is its own reading): the hook that ends
// the wait costs next to nothing, so that what is measured is the line.
class TJumpingClock final : public TClock {
public:
    TDateTime Now() override { return FNow += 1.0 / 86400.0; }
    uint32_t TimeOfDayMs() override { return FMs = (FMs + 1000) % 86400000; }
    void Sleep(uint32_t) override {}

private:
    TDateTime FNow = 42004.5;
    uint32_t FMs = 43200000;
};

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

std::string Native(const String& Name) {
    std::string s = StringToUtf8(Name);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// The export's lines of one kind against its baseline: the same bytes per line through the plain
// buffered writer. Open and Close are the export's calls for the file of Record, named FileName. Each
// sample of either side writes into a file begun afresh (the one before closed, deleted and opened
// anew, untimed), so that the page cache holds one sample's bytes: a file that grows by hundreds of
// megabytes in a run has the system writing it back meanwhile, which blurred the figures run to run.
void LinesAgainstPlain(benchmark::State& state, void* Record, bool (*Open)(void*), bool (*Write)(void*),
                       bool (*Close)(void*), const String& FileName, const std::string& Line) {
    const std::string exported = Native(FileName);
    const String plain = Utf8ToString((Dir / "plain.txt").string());
    TFileWriter w;
    w.Open(plain, TFileWriter::TMode::Create);
    Open(Record);
    bench::Compare(state,
                   bench::CpuTimedAfter(
                       [&] {
                           Close(Record);
                           std::filesystem::remove(exported);
                           Open(Record);
                       },
                       [&] { return Write(Record); }),
                   bench::CpuTimedAfter(
                       [&] {
                           w.Close();
                           std::filesystem::remove(Native(plain));
                           w.Open(plain, TFileWriter::TMode::Create);
                       },
                       [&] { w.Write(Line); }));
    Close(Record);
    w.Close();
}

void BM_VoucherLinesVsPlain(benchmark::State& state) {
    TJumpingClock clock;
    TClockScope scope(clock);
    TRecords r;
    void* p = r.Voucher.data();
    KVOCompact::SetBookKeepingVars(&p);
    LinesAgainstPlain(state, p, KVOCompact::OpenBookKeepingFile, KVOCompact::WriteBookKeepingLine,
                      KVOCompact::CloseBookKeepingFile, KVOCompact::BookKeepingFileName(KVOCompact::TKVORecord(p)),
                      (*SampleLines)["voucher"]);
}
BENCHMARK(BM_VoucherLinesVsPlain)->Apply(bench::AsComparison);

void BM_LedgerLinesVsPlain(benchmark::State& state) {
    TRecords r;
    void* p = r.Invoice.data();
    KVOCompact::SetInvoiceVars(&p);
    LinesAgainstPlain(state, p, KVOCompact::OpenInvoiceFile, KVOCompact::WriteInvoiceLine, KVOCompact::CloseInvoiceFile,
                      KVOCompact::LedgerFileName(KVOCompact::TKVORecord(p)), (*SampleLines)["ledger"]);
}
BENCHMARK(BM_LedgerLinesVsPlain)->Apply(bench::AsComparison);

// Closing the person file merges; only the file is wanted here.
bool ClosePersonFileAlone(void* Record) {
    KVOCompact::OpenFiles::Detach(KVOCompact::TInvoiceRecord(Record).CustomerFile())->Close();
    return true;
}

void BM_PersonLinesVsPlain(benchmark::State& state) {
    TRecords r;
    void* p = r.Invoice.data();
    KVOCompact::SetInvoiceVars(&p);
    LinesAgainstPlain(state, p, KVOCompact::OpenCustomerFile, KVOCompact::WriteCustomerLine, ClosePersonFileAlone,
                      KVOCompact::PersonFileName(KVOCompact::TKVORecord(p)), (*SampleLines)["person"]);
}
BENCHMARK(BM_PersonLinesVsPlain)->Apply(bench::AsComparison);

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

bool PlainCopy64K(const std::string (&Names)[3], const std::string& Target, std::vector<char>& Buffer) {
    bool ok = true;
    const int out = ::open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (const std::string& name : Names) {
        const int in = ::open(name.c_str(), O_RDONLY);
        ssize_t n;
        while ((n = ::read(in, Buffer.data(), Buffer.size())) > 0)
            if (::write(out, Buffer.data(), static_cast<size_t>(n)) != n) ok = false;
        ::close(in);
    }
    ::close(out);
    return ok;
}

void BM_MergeVsPlainCopy64K(benchmark::State& state) {
    TRecords r;
    MakeSources(r);
    const KVOCompact::TKVORecord rec(r.Invoice.data());
    const std::string names[] = {Native(KVOCompact::PersonFileName(rec)), Native(KVOCompact::LedgerFileName(rec)),
                                 Native(KVOCompact::BookKeepingFileName(rec))};
    const std::string target = (Dir / "copy.txt").string();
    std::vector<char> buffer(65536);
    bench::Compare(state, bench::CpuTimed([&] { return KVOCompact::MergeExportFiles(r.Invoice.data()); }),
                   bench::CpuTimed([&] { return PlainCopy64K(names, target, buffer); }));
}
BENCHMARK(BM_MergeVsPlainCopy64K)->Apply(bench::AsComparison);

// The wait on the real clock: a voucher line's CPU time against the CPU time of 75 sleeps of 10 ms.
// A line waits 0.75 s, so a sample is one line and there are fewer pairs.
void BM_VoucherLineRealWaitVsSleeps(benchmark::State& state) {
    TRecords r;
    void* p = r.Voucher.data();
    KVOCompact::SetBookKeepingVars(&p);
    KVOCompact::OpenBookKeepingFile(p);
    bench::Compare(state, bench::CpuTimed([&] { return KVOCompact::WriteBookKeepingLine(p); }), bench::CpuTimed([] {
                       for (int i = 0; i < 75; ++i) {
                           timespec req{0, 10000000L};
                           while (nanosleep(&req, &req) != 0) {
                           }
                       }
                   }),
                   bench::TOptions{9, 0});
    KVOCompact::CloseBookKeepingFile(p);
}
BENCHMARK(BM_VoucherLineRealWaitVsSleeps)->Apply(bench::AsComparison);

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::create_directories(Dir);
    SetCurrentDir(Utf8ToString(Dir.string()));
    Startup::Initialize();
    MakeSamples();
    bench::RunAll(&argc, argv);
    delete SampleLines;
    TManualClock shutdown(42004.5);
    TClockScope scope(shutdown);
    Startup::Finalize();
    std::filesystem::remove_all(Dir);
    return 0;
}
