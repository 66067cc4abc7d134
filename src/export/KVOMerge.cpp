// The combined transfer file: the person, ledger and voucher files of a record's folder and date
// copied one after the other into one file, every line ended by CR LF.
#include "export/KVOCompact.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace KVOCompact {

String CombinedFileName(const TKVORecord& Record) {
    return ExportFileName(Record, u" Sammanst\u00e4lld \u00d6verf\u00f6ring fr\u00e5n Velmora till KVO.Txt");
}

namespace {

using TBytes16 = char __attribute__((vector_size(16)));

// Whether a block holds an LF without a CR before it; Before is the byte before the block ('\0' at
// the start of the file). Sixteen bytes and the sixteen before them are compared at a time, four such
// steps before each test, so that a block of lines costs one pass and no call per line.
bool HasBareLf(const char* Data, size_t Size, char Before) {
    if (Size == 0) return false;
    if (Data[0] == '\n' && Before != '\r') return true;
    TBytes16 lf, cr;
    std::memset(&lf, '\n', sizeof lf);
    std::memset(&cr, '\r', sizeof cr);
    size_t i = 1;
    for (; i + 64 <= Size; i += 64) {
        TBytes16 bare = {};
        for (size_t k = 0; k < 64; k += 16) {
            TBytes16 here, before;
            std::memcpy(&here, Data + i + k, sizeof here);
            std::memcpy(&before, Data + i + k - 1, sizeof before);
            bare |= (here == lf) & (before != cr);
        }
        uint64_t words[2];
        std::memcpy(words, &bare, sizeof words);
        if (words[0] | words[1]) return true;
    }
    for (; i < Size; ++i)
        if (Data[i] == '\n' && Data[i - 1] != '\r') return true;
    return false;
}

}  // namespace

void AppendFileLines(const String& SourceName, TFileWriter& Combined) {
    // Line by line, each line ended by CR LF. The files we wrote already end their lines so, which makes
    // a block its own copy; a bare LF gains its CR, and a last line without an end gains one (a CR that
    // ends the file is the start of it).
    TFileReader source;
    source.Open(SourceName);
    std::unique_ptr<char[]> block(new char[MergeBlockSize]);
    std::string expanded;
    char last = '\0';
    bool any = false;
    size_t n;
    while ((n = source.Read(block.get(), MergeBlockSize)) > 0) {
        const char* p = block.get();
        if (!HasBareLf(p, n, last)) {
            Combined.Write(std::string_view(p, n));
        } else {
            expanded.clear();
            char before = last;
            for (size_t i = 0; i < n; ++i) {
                if (p[i] == '\n' && before != '\r') expanded.push_back('\r');
                expanded.push_back(p[i]);
                before = p[i];
            }
            Combined.Write(expanded);
        }
        last = p[n - 1];
        any = true;
    }
    if (any && last != '\n') Combined.Write(last == '\r' ? std::string_view("\n") : std::string_view("\r\n"));
    source.Close();
}

bool MergeExportFiles(void* Record) {
    return Guarded(Texts::MergeCustomerFiles, [&] {
        TInvoiceRecord rec(Record);
        TFileWriter combined;
        combined.Open(CombinedFileName(rec), TFileWriter::TMode::Create);
        try {
            AppendFileLines(PersonFileName(rec), combined);
            AppendFileLines(LedgerFileName(rec), combined);
            AppendFileLines(BookKeepingFileName(rec), combined);
        } catch (...) {
            // What was copied stays in the combined file.
            try {
                combined.Close();
            } catch (...) {
            }
            throw;
        }
        combined.Close();
    });
}

}  // namespace KVOCompact
