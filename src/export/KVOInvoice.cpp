// The ledger file, the person file's open and close, and the combined transfer file.
#include "export/KVOCompact.h"
#include "export/KVOLine.h"

#include "foundation/FileLog.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiCodePage.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace KVOCompact {

String LedgerFileName(const TKVORecord& Record) {
    return ExportFileName(Record, u" Fakturor fr\u00e5n Velmora till KVO.Txt");
}

String PersonFileName(const TKVORecord& Record) {
    return ExportFileName(Record, u" Kunder fr\u00e5n Velmora till KVO.Txt");
}

String CombinedFileName(const TKVORecord& Record) {
    return ExportFileName(Record, u" Sammanst\u00e4lld \u00d6verf\u00f6ring fr\u00e5n Velmora till KVO.Txt");
}

bool SetInvoiceVars(void** PRecord) {
    return Guarded(Texts::SetInvoiceVars, [&] {
        if (!PRecord) throw EAccessViolation(u"Access violation: the record pointer is nil");
        TInvoiceRecord rec(*PRecord);
        rec.SetFieldTerminator(u"; ");
        rec.SetLedgerFlag(0);
    });
}

bool OpenInvoiceFile(void* Record) {
    return Guarded(Texts::OpenInvoiceFile, [&] {
        TInvoiceRecord rec(Record);
        CreateExportFile(rec, LedgerFileName(rec), rec.InvoiceFile());
    });
}

bool WriteInvoiceHeader(void* Record) {
    return Guarded(Texts::WriteInvoiceHeader, [&] {
        TInvoiceRecord rec(Record);
        WriteText(rec.InvoiceFile(), u"@LEDGER\r\n");
    });
}

bool WriteInvoiceLine(void* Record) {
    return Guarded(Texts::WriteInvoiceLine, [&] {
        TInvoiceRecord rec(Record);
        const TDateTime invoiceDate = rec.GetInvoiceDate();
        TExportLine line(rec, OpenFiles::Get(rec.InvoiceFile()));
        char* p = line.Begin();
        p = line.Ascii(p, "1");
        p = line.Short(p, KVO_INV_CUSTOMER_NUMBER, 10);
        p = line.Integer(p, rec.GetLedgerNumber3());
        p = line.Empties(p, 2);
        p = line.Date(p, invoiceDate);
        p = line.Date(p, AddDate(rec.GetDayOffset(), invoiceDate));
        p = line.Ascii(p, "2");
        p = line.Empty(p);
        p = line.Amount(p, rec.GetAmount());
        p = line.Empties(p, 3);
        p = line.Short(p, KVO_INV_LEDGER_TEXT14);
        p = line.Short(p, KVO_INV_LEDGER_TEXT15);
        p = line.Integer(p, rec.GetLedgerNumber16());
        p = line.Empties(p, 2);
        p = line.EndLine(p);
        line.Finish(p);
    });
}

bool CloseInvoiceFile(void* Record) {
    return Guarded(Texts::CloseInvoiceFile, [&] {
        TInvoiceRecord rec(Record);
        CloseExportFile(rec.InvoiceFile());
    });
}

bool OpenCustomerFile(void* Record) {
    return Guarded(Texts::OpenCustomerFile, [&] {
        TInvoiceRecord rec(Record);
        CreateExportFile(rec, PersonFileName(rec), rec.CustomerFile());
    });
}

bool WriteCustomerHeader(void* Record) {
    return Guarded(Texts::WriteCustomerHeader, [&] {
        TInvoiceRecord rec(Record);
        WriteText(rec.CustomerFile(), u"@PERSON\r\n");
    });
}

bool CloseCustomerFile(void* Record) {
    const bool closed = Guarded(Texts::CloseCustomerFile, [&] {
        TInvoiceRecord rec(Record);
        CloseExportFile(rec.CustomerFile());
    });
    return closed && MergeExportFiles(Record);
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
