// Fuzzing of the eighteen exports as a careless or hostile host drives them: random calls in any order
// (double opens and closes, writes on closed files, the customer exports before the invoice ones), on
// records whose bytes are random, whose FileState areas are scribbled over or carry keys forged or
// copied from another record, with NaN, infinite and out-of-range dates and rates, and with a
// difference posting that fills the line, declines or raises. The waits run on a manual clock.
//
// Besides the sanitizers the harness checks the failure rule of the exports: an export that fails
// writes exactly one daily-log line, one that succeeds writes none (the footer excepted, whose own
// difference line logs its failure and leaves the footer done). A breach aborts the run.
#include "export/KVOCompact.h"
#include "export/Startup.h"
#include "platform/os/Clock.h"
#include "platform/rtl/Exceptions.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
namespace K = KVOCompact;

namespace {

constexpr TDateTime ClockStart = 42004.0 + 7.0 / 24;  // 2014-12-31 07:00

TManualClock* TheClock = nullptr;
fs::path WorkFolder;

// Relative folders only: whatever the input, files stay inside the work folder.
const char* const Folders[] = {"out", "out\\deep", "out/other", "  out", "x"};

enum class TPostingMode { Fill, Decline, Raise };

struct TFuzzPosting final : K::TDifferencePosting {
    TPostingMode Mode = TPostingMode::Fill;
    bool PrepareDifferenceLine(void** PRecord, int64_t Total) override {
        if (Mode == TPostingMode::Raise) throw EDatabaseError(u"the account cannot be read");
        if (Mode == TPostingMode::Decline || !PRecord || !*PRecord) return false;
        K::TBookKeepingRecord rec(*PRecord);
        rec.SetAmount(static_cast<int64_t>(0 - static_cast<uint64_t>(Total)));
        rec.SetAddSecondAmount(false);
        rec.SetAccountText(u"Diff");
        return true;
    }
};

TFuzzPosting* Posting = nullptr;

// The daily log, read on from where the last look ended: the number of lines added since. Its file
// name holds no blank, as the export files of a folder would.
struct TLogWatch {
    fs::path File;
    uintmax_t Seen = 0;

    size_t NewLines() {
        std::error_code ec;
        if (File.empty())
            for (const auto& e : fs::directory_iterator(WorkFolder / "Logs", ec))
                if (e.path().filename().string().find(' ') == std::string::npos) File = e.path();
        if (File.empty()) return 0;
        const uintmax_t size = fs::file_size(File, ec);
        if (ec || size <= Seen) return 0;
        std::ifstream in(File, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(Seen));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Seen += text.size();
        size_t n = 0;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
        return n;
    }
};

TLogWatch* Log = nullptr;
int RunsSinceCleaning = 0;

[[noreturn]] void Breach(const char* what, int op, bool result, size_t lines) {
    std::fprintf(stderr, "export %d: %s (result %d, %zu new log lines)\n", op, what, result ? 1 : 0, lines);
    std::abort();
}

// The records of one run, each its exact size so that a read beyond it is caught.
struct TRecords {
    std::unique_ptr<uint8_t[]> Voucher[2], Invoice[2];
    TRecords() {
        for (auto& v : Voucher) v.reset(new uint8_t[KVO_BOOKKEEPING_RECORD_SIZE]());
        for (auto& i : Invoice) i.reset(new uint8_t[KVO_INVOICE_RECORD_SIZE]());
    }
};

double PickDate(FuzzedDataProvider& In) {
    static const double dates[] = {42004.0,
                                   41639.5,
                                   2958465.0,
                                   2958465.999,
                                   -693593.0,
                                   -693593.75,
                                   2958466.0,
                                   -693594.0,
                                   1e10,
                                   -1e300,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   -std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max()};
    if (In.ConsumeBool()) return In.PickValueInArray(dates);
    uint64_t bits = In.ConsumeIntegral<uint64_t>();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

int64_t PickAmount(FuzzedDataProvider& In) {
    static const int64_t amounts[] = {0, 50, 150, -150, 198350, 12350, INT64_MAX, INT64_MIN, INT64_MAX - 49, -1};
    return In.ConsumeBool() ? In.PickValueInArray(amounts) : In.ConsumeIntegral<int64_t>();
}

void PutShortString(uint8_t* Rec, size_t Offset, FuzzedDataProvider& In) {
    const std::string bytes = In.ConsumeRandomLengthString(300);
    Rec[Offset] =
        In.ConsumeBool() ? static_cast<uint8_t>(std::min<size_t>(bytes.size(), 255)) : In.ConsumeIntegral<uint8_t>();
    std::memcpy(Rec + Offset + 1, bytes.data(), std::min<size_t>(bytes.size(), 255));
}

void PutFolder(uint8_t* Rec, FuzzedDataProvider& In) {
    const char* folder = In.PickValueInArray(Folders);
    const size_t n = std::strlen(folder);
    Rec[KVO_EXPORT_FOLDER] = static_cast<uint8_t>(n);
    std::memcpy(Rec + KVO_EXPORT_FOLDER + 1, folder, n);
}

// A fresh record as the host sets one up: a safe folder, a sound date, the rest zero.
void Prepare(uint8_t* Rec, FuzzedDataProvider& In) {
    PutFolder(Rec, In);
    const double date = 42004.0;
    std::memcpy(Rec + KVO_EXPORT_DATE, &date, sizeof date);
}

// Changes bytes of a record; the export folder is kept to the safe ones.
void Mutate(uint8_t* Rec, size_t Size, bool IsVoucher, FuzzedDataProvider& In) {
    const size_t fileState = IsVoucher          ? KVO_BK_BOOKKEEPING_FILE
                             : In.ConsumeBool() ? KVO_INV_INVOICE_FILE
                                                : KVO_INV_CUSTOMER_FILE;
    switch (In.ConsumeIntegralInRange(0, 8)) {
    case 0: {  // a few random bytes anywhere but the folder
        size_t at = In.ConsumeIntegralInRange<size_t>(0, Size - 1);
        if (at >= KVO_EXPORT_FOLDER && at < KVO_EXPORT_FOLDER + KVO_SHORTSTRING_SIZE) at = 0;
        const size_t n = std::min<size_t>(In.ConsumeIntegralInRange<size_t>(1, 16), Size - at);
        for (size_t i = 0; i < n; ++i) Rec[at + i] = In.ConsumeIntegral<uint8_t>();
        break;
    }
    case 1: {  // a date
        const size_t at = IsVoucher ? (In.ConsumeBool() ? KVO_EXPORT_DATE : KVO_BK_VOUCHER_DATE)
                                    : (In.ConsumeBool() ? KVO_EXPORT_DATE : KVO_INV_INVOICE_DATE);
        const double d = PickDate(In);
        std::memcpy(Rec + at, &d, sizeof d);
        break;
    }
    case 2: {  // a rate, or the index that picks one
        if (In.ConsumeBool()) {
            const double r = PickDate(In);
            std::memcpy(Rec + KVO_RATES + 8 * In.ConsumeIntegralInRange(0, 5), &r, sizeof r);
        } else {
            const int32_t i = In.ConsumeIntegralInRange<int32_t>(-2, 8);
            std::memcpy(Rec + (IsVoucher ? KVO_BK_RATE_INDEX : KVO_INV_DAY_OFFSET), &i, sizeof i);
        }
        break;
    }
    case 3: {  // an amount, or the day offset
        const int64_t a = PickAmount(In);
        if (IsVoucher) std::memcpy(Rec + (In.ConsumeBool() ? KVO_BK_AMOUNT : KVO_BK_SECOND_AMOUNT), &a, sizeof a);
        else if (In.ConsumeBool()) std::memcpy(Rec + KVO_INV_AMOUNT, &a, sizeof a);
        else {
            const int32_t days = static_cast<int32_t>(a);
            std::memcpy(Rec + KVO_INV_DAY_OFFSET, &days, sizeof days);
        }
        Rec[KVO_ADD_SECOND_AMOUNT] = In.ConsumeIntegral<uint8_t>();
        break;
    }
    case 4: {  // a text field
        static const size_t voucherTexts[] = {
            KVO_FIELD_TERMINATOR,     KVO_BK_ACCOUNT_TEXT, KVO_BK_EXPORT_ACCOUNT_NUMBER,
            KVO_BK_EXPORT_DEPARTMENT, KVO_BK_CODE,         KVO_BK_ACCOUNT_NUMBER};
        static const size_t invoiceTexts[] = {KVO_FIELD_TERMINATOR,  KVO_INV_LEDGER_TEXT14,   KVO_INV_LEDGER_TEXT15,
                                              KVO_INV_FIRST_NAME,    KVO_INV_LAST_NAME,       KVO_INV_PERSON_TEXT9A,
                                              KVO_INV_PERSON_TEXT9B, KVO_INV_CUSTOMER_NUMBER, KVO_INV_PERSON_TEXT33};
        PutShortString(Rec, IsVoucher ? In.PickValueInArray(voucherTexts) : In.PickValueInArray(invoiceTexts), In);
        break;
    }
    case 5: PutFolder(Rec, In); break;
    case 6:  // the FileState area scribbled over
        for (size_t i = 0, n = In.ConsumeIntegralInRange<size_t>(1, KVO_FILESTATE_SIZE); i < n; ++i)
            Rec[fileState + In.ConsumeIntegralInRange<size_t>(0, KVO_FILESTATE_SIZE - 1)] =
                In.ConsumeIntegral<uint8_t>();
        break;
    case 7: {  // a forged key: the module's mark with a guessed slot and generation
        const uint32_t key[3] = {0x464F564Bu, In.ConsumeIntegralInRange<uint32_t>(0, 4),
                                 In.ConsumeIntegralInRange<uint32_t>(0, 8)};
        std::memcpy(Rec + fileState, key, sizeof key);
        break;
    }
    default: {  // the decimal separator
        const uint16_t c = In.ConsumeIntegral<uint16_t>();
        std::memcpy(Rec + KVO_DECIMAL_SEPARATOR, &c, sizeof c);
        break;
    }
    }
}

void CleanWorkFolder() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(WorkFolder, ec)) fs::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In memory where the system has such a folder: the runs make and remove many small files.
    std::string name = fs::is_directory("/dev/shm") ? "/dev/shm/kvo-fuzz-XXXXXX" : "/tmp/kvo-fuzz-XXXXXX";
    if (!mkdtemp(name.data())) std::abort();
    WorkFolder = name;
    TheClock = new TManualClock(ClockStart);  // never freed: the module's unload may still wait on it
    SetClock(TheClock);
    Startup::Initialize();
    Posting = new TFuzzPosting();
    Log = new TLogWatch();
    K::SetDifferencePosting(Posting);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(WorkFolder, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    // The daily log goes under the current folder. Moved into at the first run, not at start-up: the
    // fuzzer's own files (corpus, the logs of parallel jobs) stay where it was started.
    static const bool moved = chdir(WorkFolder.c_str()) == 0;
    if (!moved) std::abort();
    FuzzedDataProvider in(Data, Size);
    TheClock->Set(ClockStart);
    TRecords recs;
    for (auto& v : recs.Voucher) Prepare(v.get(), in);
    for (auto& i : recs.Invoice) Prepare(i.get(), in);
    int ops = 0;
    while (in.remaining_bytes() > 0 && ++ops <= 64) {
        const int op = in.ConsumeIntegralInRange(0, 21);
        if (op >= 18) {
            if (op == 21) {
                Posting->Mode = static_cast<TPostingMode>(in.ConsumeIntegralInRange(0, 2));
                continue;
            }
            const bool voucher = op == 18;
            const int which = in.ConsumeIntegralInRange(0, 1);
            if (op == 20) {  // a FileState area copied from another record, as a host that moves records
                uint8_t* from = in.ConsumeBool() ? recs.Voucher[which].get() + KVO_BK_BOOKKEEPING_FILE
                                                 : recs.Invoice[which].get() + KVO_INV_CUSTOMER_FILE;
                uint8_t* to = in.ConsumeBool() ? recs.Voucher[1 - which].get() + KVO_BK_BOOKKEEPING_FILE
                                               : recs.Invoice[1 - which].get() + KVO_INV_INVOICE_FILE;
                std::memcpy(to, from, KVO_FILESTATE_SIZE);
                continue;
            }
            uint8_t* rec = voucher ? recs.Voucher[which].get() : recs.Invoice[which].get();
            Mutate(rec, voucher ? KVO_BOOKKEEPING_RECORD_SIZE : KVO_INVOICE_RECORD_SIZE, voucher, in);
            continue;
        }
        // The record an export gets: either kind for the voucher exports (an invoice record is the
        // larger), an invoice record for the others, or none.
        void* rec = nullptr;
        const int pick = in.ConsumeIntegralInRange(0, 4);
        if (pick < 2) rec = op < 7 ? recs.Voucher[pick].get() : recs.Invoice[pick].get();
        else if (pick < 4) rec = recs.Invoice[pick - 2].get();
        void* holder = rec;
        void** pointer = in.ConsumeIntegralInRange(0, 7) == 0 ? nullptr : &holder;

        Log->NewLines();  // nothing is logged between calls; this only keeps the place
        bool result = true;
        switch (op) {
        case 0: result = K::SetBookKeepingVars(pointer); break;
        case 1: result = K::OpenBookKeepingFile(rec); break;
        case 2: result = K::WriteBookKeepingHeader(rec); break;
        case 3: result = K::WriteBookKeepingLine(rec); break;
        case 4: result = K::WriteBookKeepingFooter(pointer); break;
        case 5: result = K::CloseBookKeepingFile(rec); break;
        case 6: K::GetDecSep(in.ConsumeIntegral<uint16_t>()); break;
        case 7: result = K::SetInvoiceVars(pointer); break;
        case 8: result = K::OpenInvoiceFile(rec); break;
        case 9: result = K::WriteInvoiceHeader(rec); break;
        case 10: result = K::WriteInvoiceLine(rec); break;
        case 11: break;  // WriteInvoiceFooter: done whatever it is given
        case 12: result = K::CloseInvoiceFile(rec); break;
        case 13: result = K::OpenCustomerFile(rec); break;
        case 14: result = K::WriteCustomerHeader(rec); break;
        case 15: result = K::WriteCustomerLine(rec); break;
        case 16: break;  // WriteCustomerFooter
        case 17: result = K::CloseCustomerFile(rec); break;
        }
        const size_t lines = Log->NewLines();
        if (!result && lines != 1) Breach("a failure without exactly one log line", op, result, lines);
        if (result && lines > (op == 4 ? 1u : 0u)) Breach("a success with a log line", op, result, lines);
    }
    // Files the host never closed are dropped, as at unload. The few files the runs make (their names
    // come from a handful of folders and dates) are cleared away now and then.
    K::OpenFiles::Clear();
    if (++RunsSinceCleaning == 256) {
        RunsSinceCleaning = 0;
        CleanWorkFolder();
        *Log = TLogWatch();
    }
    return 0;
}
