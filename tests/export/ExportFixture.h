// Exchange records in test memory and the folder the export files go to.
#pragma once

#include "common/TempFolder.h"
#include "export/KVOCompact.h"

#include <vector>

// Gives the tests a voucher record and an invoice record in plain byte buffers, with known values
// set before each test. Voucher and Invoice are views on those buffers, while VoucherBytes and
// InvoiceBytes hand the same memory to the export functions, so what a test writes through a view
// is what an export call reads. Both records get the same export folder and date, which OutFile
// repeats to find the result.
class ExportTest : public TempFolderTest {
protected:
    // The 0xCC fill makes a field that nobody has set hold odd values instead of a harmless 0.
    ExportTest() : FVoucher(KVO_BOOKKEEPING_RECORD_SIZE + 64, 0xCC), FInvoice(KVO_INVOICE_RECORD_SIZE + 64, 0xCC) {}

    void SetUp() override {
        TempFolderTest::SetUp();
        for (auto* rec :
             {static_cast<KVOCompact::TKVORecord*>(&Voucher), static_cast<KVOCompact::TKVORecord*>(&Invoice)}) {
            rec->Write<uint16_t>(KVO_DECIMAL_SEPARATOR, u'.');
            rec->WriteShortString(KVO_EXPORT_FOLDER, Root() + u"\\out");
            rec->Write<double>(KVO_EXPORT_DATE, EncodeDate(2014, 12, 31));
            rec->WriteShortString(KVO_FIELD_TERMINATOR, u"");
        }
        // The FileState areas start as the host leaves them: whatever bytes.
        Voucher.Write<uint8_t>(KVO_ADD_SECOND_AMOUNT, 0);
        Voucher.Write<int32_t>(KVO_BK_RATE_INDEX, 0);
        for (int i = 0; i < 6; ++i) Voucher.Write<double>(KVO_RATES + 8 * i, 0.0);
        Voucher.Write<double>(KVO_BK_VOUCHER_DATE, EncodeDate(2014, 12, 30));
        for (size_t off : {KVO_BK_ACCOUNT_TEXT, KVO_BK_EXPORT_ACCOUNT_NUMBER, KVO_BK_EXPORT_DEPARTMENT, KVO_BK_CODE})
            Voucher.WriteShortString(off, u"");
        Voucher.SetAmount(0);
        Voucher.SetSecondAmount(0);
        // Works only while the texts from FIRST_NAME to PERSON_TEXT33 lie back to back at equal
        // size.
        for (size_t off = KVO_INV_FIRST_NAME; off <= KVO_INV_PERSON_TEXT33; off += KVO_SHORTSTRING_SIZE)
            Invoice.WriteShortString(off, u"");
        Invoice.WriteShortString(KVO_INV_LEDGER_TEXT14, u"");
        Invoice.WriteShortString(KVO_INV_LEDGER_TEXT15, u"");
        Invoice.Write<int32_t>(KVO_INV_LEDGER_NUMBER3, 0);
        Invoice.Write<int32_t>(KVO_INV_LEDGER_NUMBER16, 0);
        Invoice.Write<int32_t>(KVO_INV_DAY_OFFSET, 0);
        Invoice.Write<int64_t>(KVO_INV_AMOUNT, 0);
        Invoice.Write<double>(KVO_INV_INVOICE_DATE, EncodeDate(2014, 1, 15));
    }

    // How often what occurs in s.
    static int Count(const std::string& s, const std::string& what) {
        int n = 0;
        // Matches do not overlap, so "aaa" holds "aa" once; what must not be empty, as the search
        // moves on by its length.
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
        return n;
    }

    void* VoucherBytes() { return FVoucher.data(); }
    void* InvoiceBytes() { return FInvoice.data(); }
    std::filesystem::path OutFile(const char* suffix) const {
        // The date is the one SetUp stores; a test that changes it gets files this path does not
        // name.
        return Folder / "out" / Utf8Path(std::string("20141231") + suffix);
    }

    static constexpr const char* VoucherSuffix = " Redovisning fr\xc3\xa5n Velmora till KVO.Txt";
    static constexpr const char* LedgerSuffix = " Fakturor fr\xc3\xa5n Velmora till KVO.Txt";
    static constexpr const char* PersonSuffix = " Kunder fr\xc3\xa5n Velmora till KVO.Txt";
    static constexpr const char* CombinedSuffix =
        " Sammanst\xc3\xa4lld \xc3\x96verf\xc3\xb6ring fr\xc3\xa5n Velmora till KVO.Txt";

private:
    // Declared before the views below, since members are initialised in this order and the views
    // take data(). Resizing a buffer later could leave its view on freed memory.
    std::vector<uint8_t> FVoucher, FInvoice;

protected:
    KVOCompact::TBookKeepingRecord Voucher{FVoucher.data()};
    KVOCompact::TInvoiceRecord Invoice{FInvoice.data()};
};
