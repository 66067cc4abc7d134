// The person line: 41 fields, the customer's name in the customer constants' default layout.
#include "export/KVOCompact.h"
#include "foundation/CustomerKL.h"
#include "foundation/StringCL.h"

namespace KVOCompact {

bool WriteCustomerLine(void* Record) {
    return Guarded(Texts::WriteCustomerLine, [&] {
        TInvoiceRecord rec(Record);
        const String term = rec.GetFieldTerminator();
        String fields[41];
        fields[0] = Copy(rec.GetCustomerNumber(), 1, 10);
        fields[2] = u"1";
        fields[4] = Copy(TString::FormatFullName(DefaultNameFormat, rec.GetFirstName(), rec.GetLastName(), String()), 1, 30);
        fields[5] = Copy(rec.GetPersonText6(), 1, 30);
        fields[6] = Copy(rec.GetPersonText7(), 1, 30);
        fields[7] = Copy(rec.GetPersonText8(), 1, 30);
        fields[8] = Copy(rec.GetPersonText9A() + u" " + rec.GetPersonText9B(), 1, 30);
        fields[9] = Copy(rec.GetPersonText10(), 1, 20);
        fields[11] = Copy(rec.GetPersonText12(), 1, 20);
        fields[12] = Copy(rec.GetPersonText13(), 1, 20);
        fields[32] = rec.GetPersonText33();
        String line;
        for (const String& f : fields) line += f + term;
        WriteText(rec.CustomerFile(), line + u"\r\n");
    });
}

}  // namespace KVOCompact
