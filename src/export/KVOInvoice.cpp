// The ledger file: its name, the record's settings, the open, the header, the lines and the close.
#include "export/KVOCompact.h"
#include "export/KVOLine.h"

#include "foundation/FileLog.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiCodePage.h"

#include <cstdint>

namespace KVOCompact {

// Writes the ledger file in steps: settings, open, header, a call per invoice line, close. The
// terminator and the open file's state live in the caller's record, so one record has to pass
// through the steps in that order. A step that throws is logged and returns false.
String LedgerFileName(const TKVORecord& Record) {
    return ExportFileName(Record, u" Fakturor fr\u00e5n Velmora till KVO.Txt");
}

bool SetInvoiceVars(void** PRecord) {
    return Guarded(Texts::SetInvoiceVars, [&] {
        if (!PRecord) throw EAccessViolation(u"Access violation: the record pointer is nil");
        TInvoiceRecord rec(*PRecord);
        // Must be stored before the first line, because the line builder reads the terminator
        // once, on construction.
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
        // Built in the file's buffer; an exception before Finish leaves the line uncommitted.
        TExportLine line(rec, OpenFiles::Get(rec.InvoiceFile()));
        char* p = line.Begin();
        p = line.Ascii(p, "1");
        p = line.Short(p, KVO_INV_CUSTOMER_NUMBER, 10);
        p = line.Integer(p, rec.GetLedgerNumber3());
        // Fields are known by position, so unused ones still need their terminators.
        p = line.Empties(p, 2);
        p = line.Date(p, invoiceDate);
        p = line.Date(p, AddDate(rec.GetDayOffset(), invoiceDate));
        p = line.Ascii(p, "2");
        p = line.Empty(p);
        // Scaled by 10,000 and rounded to hundredths: 12345678 gives 1234, the record's separator,
        // then 57.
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

}  // namespace KVOCompact
