// The ledger file, the person file's open and close, and the combined transfer file.
#include "export/KVOCompact.h"
#include "export/KVOLine.h"

#include "foundation/FileLog.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiCodePage.h"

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
        TExportLine line(rec);
        line.Ascii("1");
        line.Short(KVO_INV_CUSTOMER_NUMBER, 10);
        line.Integer(rec.GetLedgerNumber3());
        line.Empty();
        line.Empty();
        line.Date(invoiceDate);
        line.Date(AddDate(rec.GetDayOffset(), invoiceDate));
        line.Ascii("2");
        line.Empty();
        line.Amount(rec.GetAmount());
        line.Empty();
        line.Empty();
        line.Empty();
        line.Short(KVO_INV_LEDGER_TEXT14);
        line.Short(KVO_INV_LEDGER_TEXT15);
        line.Integer(rec.GetLedgerNumber16());
        line.Empty();
        line.Empty();
        line.EndLine();
        OpenFiles::Get(rec.InvoiceFile()).Write(line.Bytes());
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

void AppendFileLines(const String& SourceName, TFileWriter& Combined) {
    // Line by line, each line ended by CR LF. The files we wrote already end their lines so, which makes
    // a block its own copy; a bare LF gains its CR, and a last line without an end gains one (a CR that
    // ends the file is the start of it).
    TFileReader source;
    source.Open(SourceName);
    constexpr size_t BlockSize = 65536;
    std::unique_ptr<char[]> block(new char[BlockSize]);
    std::string expanded;
    char last = '\0';
    bool any = false;
    size_t n;
    while ((n = source.Read(block.get(), BlockSize)) > 0) {
        const char* p = block.get();
        const char* end = p + n;
        bool bare = p[0] == '\n' && last != '\r';
        for (const char* lf = p + 1; !bare && lf < end; ++lf) {
            lf = static_cast<const char*>(std::memchr(lf, '\n', static_cast<size_t>(end - lf)));
            if (!lf) break;
            bare = lf[-1] != '\r';
        }
        if (!bare) {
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
