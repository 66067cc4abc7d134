// The ledger file, the person file's open and close, and the combined transfer file.
#include "export/KVOCompact.h"

#include "foundation/FileLog.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiCodePage.h"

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
        const String term = rec.GetFieldTerminator();
        const TDateTime invoiceDate = rec.GetInvoiceDate();
        const String fields[18] = {
            u"1",
            Copy(rec.GetCustomerNumber(), 1, 10),
            IntToStr(rec.GetLedgerNumber3()),
            String(),
            String(),
            FormatDateTime(u"yyyymmdd", invoiceDate),
            FormatDateTime(u"yyyymmdd", AddDate(rec.GetDayOffset(), invoiceDate)),
            u"2",
            String(),
            FormatAmount(rec, rec.GetAmount()),
            String(),
            String(),
            String(),
            rec.GetLedgerText14(),
            rec.GetLedgerText15(),
            IntToStr(rec.GetLedgerNumber16()),
            String(),
            String(),
        };
        String line;
        for (const String& f : fields) line += f + term;
        WriteText(rec.InvoiceFile(), line + u"\r\n");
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
    TFileReader source;
    source.Open(SourceName);
    std::string line;
    while (source.ReadLine(line)) {
        line += "\r\n";
        Combined.Write(line);
    }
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
