// The person line: 41 fields, the customer's name in the customer constants' default layout.
#include "export/KVOCompact.h"
#include "export/KVOLine.h"
#include "foundation/CustomerKL.h"
#include "foundation/StringCL.h"

namespace KVOCompact {

bool WriteCustomerLine(void* Record) {
    return Guarded(Texts::WriteCustomerLine, [&] {
        TInvoiceRecord rec(Record);
        TExportLine line(rec);
        line.Short(KVO_INV_CUSTOMER_NUMBER, 10);
        line.Empty();
        line.Ascii("1");
        line.Empty();
        line.Text(TString::FormatFullName(DefaultNameFormat, rec.GetFirstName(), rec.GetLastName(), String()), 30);
        line.Short(KVO_INV_PERSON_TEXT6, 30);
        line.Short(KVO_INV_PERSON_TEXT7, 30);
        line.Short(KVO_INV_PERSON_TEXT8, 30);
        line.ShortPair(KVO_INV_PERSON_TEXT9A, KVO_INV_PERSON_TEXT9B, 30);
        line.Short(KVO_INV_PERSON_TEXT10, 20);
        line.Empty();
        line.Short(KVO_INV_PERSON_TEXT12, 20);
        line.Short(KVO_INV_PERSON_TEXT13, 20);
        for (int i = 14; i <= 32; ++i) line.Empty();
        line.Short(KVO_INV_PERSON_TEXT33);
        for (int i = 34; i <= 41; ++i) line.Empty();
        line.EndLine();
        OpenFiles::Get(rec.CustomerFile()).Write(line.Bytes());
    });
}

}  // namespace KVOCompact
