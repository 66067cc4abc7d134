// The person file: its name, the open, the header, the lines (41 fields, the customer's name in the
// customer constants' default layout) and the close, after which the combined file is built.
#include "export/KVOCompact.h"
#include "export/KVOLine.h"
#include "foundation/CustomerKL.h"
#include "foundation/StringCL.h"

namespace KVOCompact {

String PersonFileName(const TKVORecord& Record) {
    return ExportFileName(Record, u" Kunder fr\u00e5n Velmora till KVO.Txt");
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

namespace {

// The customer's name as FormatFullName lays it out in the default layout: the last name, then ", " and
// the first name when there is one, trimmed. Names in plain ASCII are put together as bytes.
static_assert(StringView(DefaultNameFormat) == u"L, F", "the byte path below follows the layout \"L, F\"");

char* FullName(TExportLine& Line, char* P, const TInvoiceRecord& Record, size_t MaxChars) {
    if (Line.IsAsciiShort(KVO_INV_FIRST_NAME) && Line.IsAsciiShort(KVO_INV_LAST_NAME))
        return Line.TrimmedJoin(P, KVO_INV_LAST_NAME, ", ", KVO_INV_FIRST_NAME, MaxChars);
    return Line.Text(
        P, TString::FormatFullName(DefaultNameFormat, Record.GetFirstName(), Record.GetLastName(), String()), MaxChars);
}

}  // namespace

bool WriteCustomerLine(void* Record) {
    return Guarded(Texts::WriteCustomerLine, [&] {
        TInvoiceRecord rec(Record);
        TExportLine line(rec, OpenFiles::Get(rec.CustomerFile()));
        char* p = line.Begin();
        p = line.Short(p, KVO_INV_CUSTOMER_NUMBER, 10);
        p = line.Empty(p);
        p = line.Ascii(p, "1");
        p = line.Empty(p);
        p = FullName(line, p, rec, 30);
        p = line.Short(p, KVO_INV_PERSON_TEXT6, 30);
        p = line.Short(p, KVO_INV_PERSON_TEXT7, 30);
        p = line.Short(p, KVO_INV_PERSON_TEXT8, 30);
        p = line.ShortPair(p, KVO_INV_PERSON_TEXT9A, KVO_INV_PERSON_TEXT9B, 30);
        p = line.Short(p, KVO_INV_PERSON_TEXT10, 20);
        p = line.Empty(p);
        p = line.Short(p, KVO_INV_PERSON_TEXT12, 20);
        p = line.Short(p, KVO_INV_PERSON_TEXT13, 20);
        p = line.Empties(p, 32 - 14 + 1);  // fields 14 to 32
        p = line.Short(p, KVO_INV_PERSON_TEXT33);
        p = line.Empties(p, 41 - 34 + 1);  // fields 34 to 41
        p = line.EndLine(p);
        line.Finish(p);
    });
}

bool CloseCustomerFile(void* Record) {
    const bool closed = Guarded(Texts::CloseCustomerFile, [&] {
        TInvoiceRecord rec(Record);
        CloseExportFile(rec.CustomerFile());
    });
    return closed && MergeExportFiles(Record);
}

}  // namespace KVOCompact
