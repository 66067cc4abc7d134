// The voucher file and the module state of the KVO export.
#include "export/KVOCompact.h"
#include "export/KVODifference.h"
#include "export/KVOLine.h"

#include "foundation/FileLog.h"
#include "foundation/SystemTL.h"
#include "platform/os/FileSystem.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ExtendedMath.h"
#include "platform/rtl/FloatFormat.h"

#include <cmath>
#include <exception>

namespace KVOCompact {

namespace {

int64_t RunningTotal = 0;
TDifferencePosting* DifferencePosting = nullptr;

constexpr int VoucherLineDelayMs = 750;
constexpr int UnloadDelayMs = 125;
// The export files are handed to the system in blocks of this size, the block the combined file is
// copied in: a night audit writes thousands of lines, and handing a block to the system costs more
// than building the lines that fill a small one.
constexpr size_t ExportFileBlockSize = MergeBlockSize;

}  // namespace

int64_t GetRunningTotal() { return RunningTotal; }
void SetRunningTotal(int64_t Value) { RunningTotal = Value; }

TDifferencePosting* SetDifferencePosting(TDifferencePosting* Posting) {
    TDifferencePosting* previous = DifferencePosting;
    DifferencePosting = Posting;
    return previous;
}

String CurrentExceptionMessage() {
    try {
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return Utf8ToString(e.what());
    } catch (...) {
        return u"Unknown exception";
    }
}

void LogFailure(const char16_t* Text, const String& Message) noexcept {
    try {
        WriteLog(u"Error : " + String(Text) + u" - " + Message);
    } catch (...) {
    }
}

String ExportFileName(const TKVORecord& Record, const String& Suffix) {
    return Record.GetExportFolder() + u"\\" + FormatDateTime(u"yyyymmdd", Record.GetExportDate()) + Suffix;
}

String BookKeepingFileName(const TKVORecord& Record) {
    return ExportFileName(Record, u" Redovisning fr\u00e5n Velmora till KVO.Txt");
}

void CreateExportFile(const TKVORecord& Record, const String& FileName, uint8_t* FileState) {
    const String folder = Record.GetExportFolder();
    // A folder that cannot be made shows in the file's own failure below.
    if (!Trim(folder).empty()) ForceDirectories(folder);
    auto writer = std::make_unique<TFileWriter>();
    writer->Open(FileName, TFileWriter::TMode::Create, ExportFileBlockSize);
    OpenFiles::Attach(FileState, std::move(writer));
}

void CloseExportFile(uint8_t* FileState) {
    std::unique_ptr<TFileWriter> writer = OpenFiles::Detach(FileState);
    writer->Close();
}

String FormatAmount(const TKVORecord& Record, int64_t Amount) {
    const String formatted = FormatFloat(u"0.00", static_cast<double>(Amount) / 10000.0);
    return ReplaceDecimalSeparator(formatted, FormatSettings.DecimalSeparator, Record.GetDecimalSeparator());
}

double GetRate(const TBookKeepingRecord& Record, int Index) {
    if (Index < 0 || Index > 5) return 0.0;
    return Record.GetRates(Index);
}

String ReplaceDecimalSeparator(const String& Text, Char From, Char To) {
    String out = Text;
    for (Char& c : out)
        if (c == From) c = To;
    return out;
}

int64_t RoundVoucherAmountExtended(int64_t Amount) {
    // Every step is an extended operation rounded to nearest, ties to even. The decimal tie of an
    // amount ending in 50 is decided by the binary value of x * 100, as the books have always had it.
    // The steps stay in the unit's registers, which hold the extended format itself, so each result is
    // the one an extended variable would hold; the scope's statements keep them inside it.
    TExtendedPrecisionScope precision;
    const long double x = static_cast<long double>(Amount) / 10000.0L;
    // rintl rounds as nearbyintl does (to nearest, ties to even, the mode in force); it only leaves the
    // inexact flag set, which nothing reads, and spares saving and restoring the floating-point state.
    const long double y = std::rintl(x * 100.0L);
    const long double z = y * 0.01L;
    return ExtendedToInt64(z * 10000.0L);
}

int64_t RoundVoucherAmount(int64_t Amount) {
    // Away from a decimal tie the extended steps err by far less than the hundredth that separates the
    // amount / 100 from the nearest half, so they round it to the nearest whole hundred as integers do;
    // the last steps give back y * 100 exactly while it stays below 2^61. Ties (and the amounts beyond
    // that bound) take the extended steps themselves.
    constexpr int64_t Bound = 1000000000000000000;  // 1e18
    const int64_t rest = Amount % 100;
    if (rest == 50 || rest == -50 || Amount <= -Bound || Amount >= Bound) return RoundVoucherAmountExtended(Amount);
    const int64_t whole = Amount - rest;
    if (rest > 50) return whole + 100;
    if (rest < -50) return whole - 100;
    return whole;
}

Char GetDecSep(Char C) { return C == u',' ? u'.' : u','; }

bool SetBookKeepingVars(void** PRecord) {
    return Guarded(Texts::SetBookKeepingVars, [&] {
        if (!PRecord) throw EAccessViolation(u"Access violation: the record pointer is nil");
        TBookKeepingRecord rec(*PRecord);
        rec.SetFieldTerminator(u"; ");
        RunningTotal = 0;
    });
}

bool OpenBookKeepingFile(void* Record) {
    return Guarded(Texts::OpenBookKeepingFile, [&] {
        TBookKeepingRecord rec(Record);
        CreateExportFile(rec, BookKeepingFileName(rec), rec.BookKeepingFile());
    });
}

bool WriteBookKeepingHeader(void* Record) {
    return Guarded(Texts::WriteBookKeepingHeader, [&] {
        TBookKeepingRecord rec(Record);
        WriteText(rec.BookKeepingFile(), u"@VOUCHER\r\n");
    });
}

bool WriteBookKeepingLine(void* Record) {
    return Guarded(Texts::WriteBookKeepingLine, [&] {
        TBookKeepingRecord rec(Record);
        Delay(VoucherLineDelayMs);
        TExportLine line(rec, OpenFiles::Get(rec.BookKeepingFile()));
        // Rounded before the fields ahead of it, so that the unit's long computation runs while they are
        // put together; the amount counts only once they are written.
        int64_t amount = rec.GetAmount();
        if (rec.GetAddSecondAmount())
            amount = static_cast<int64_t>(static_cast<uint64_t>(amount) + static_cast<uint64_t>(rec.GetSecondAmount()));
        const int64_t rounded = RoundVoucherAmount(amount);
        char* p = line.Begin();
        try {
            p = line.Stamp(p, Now());
            p = line.Ascii(p, "1");
            p = line.Date(p, rec.GetVoucherDate());
            p = line.Date(p, Now());
            p = line.Ascii(p, "#000");
            p = line.Ascii(p, "#000");
            p = line.Short(p, KVO_BK_ACCOUNT_TEXT, 30);
            RunningTotal = static_cast<int64_t>(static_cast<uint64_t>(RunningTotal) + static_cast<uint64_t>(rounded));

            p = line.Amount(p, rounded);
            p = line.Ascii(p, "0.00");
            p = line.Short(p, KVO_BK_EXPORT_ACCOUNT_NUMBER, 6);
            p = line.Short(p, KVO_BK_EXPORT_DEPARTMENT, 10);
            p = line.Short(p, KVO_BK_CODE, 10);
            p = line.Float(p, GetRate(rec, rec.GetRateIndex()));
            p = line.Ascii(p, "VelmoraAut");
            p = line.EndLine(p);
        } catch (...) {
            // The fields before the failure stay in the file, without a line end.
            line.Finish(p);
            throw;
        }
        line.Finish(p);
    });
}

bool WriteBookKeepingFooter(void** PRecord) {
    return Guarded(Texts::WriteBookKeepingFooter, [&] {
        if (RunningTotal == 0) return;
        const bool prepared = DifferencePosting ? DifferencePosting->PrepareDifferenceLine(PRecord, RunningTotal)
                                                : PrepareDifferenceLine(PRecord, RunningTotal);
        // The line writer logs its own failure; the footer is done either way.
        if (prepared && PRecord) WriteBookKeepingLine(*PRecord);
    });
}

bool CloseBookKeepingFile(void* Record) {
    return Guarded(Texts::CloseBookKeepingFile, [&] {
        TBookKeepingRecord rec(Record);
        CloseExportFile(rec.BookKeepingFile());
    });
}

void Initialization() {}

void Finalization() {
    Delay(UnloadDelayMs);
    OpenFiles::Clear();
    DifferencePosting = nullptr;
}

}  // namespace KVOCompact
