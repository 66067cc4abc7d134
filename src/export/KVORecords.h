// The host's exchange records as typed accessors over its bytes, and the module's table of open export
// files that a record's FileState area names. Fields are read and written with memcpy at the fixed
// offsets of KVOCompact.h; nothing here casts host memory to a structure.
#pragma once

#include <KVOCompact.h>
#include "platform/os/FileSystem.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace KVOCompact {

// The bytes of one record. A null address raises EAccessViolation, as touching it would.
class TKVORecord {
public:
    explicit TKVORecord(void* Address);

    template <class T> T Read(size_t Offset) const {
        T v;
        std::memcpy(&v, FBytes + Offset, sizeof v);
        return v;
    }
    template <class T> void Write(size_t Offset, T Value) { std::memcpy(FBytes + Offset, &Value, sizeof Value); }
    // A ShortString: the length byte, then the characters in the ANSI code page.
    String ReadShortString(size_t Offset) const;
    // Cut to 255 characters (and 255 bytes).
    void WriteShortString(size_t Offset, const String& Value);
    uint8_t* At(size_t Offset) const { return FBytes + Offset; }

    Char GetDecimalSeparator() const { return Read<uint16_t>(KVO_DECIMAL_SEPARATOR); }
    String GetFieldTerminator() const { return ReadShortString(KVO_FIELD_TERMINATOR); }
    void SetFieldTerminator(const String& Value) { WriteShortString(KVO_FIELD_TERMINATOR, Value); }
    void SetDecimalSeparator(Char V) { Write<uint16_t>(KVO_DECIMAL_SEPARATOR, V); }
    String GetExportFolder() const { return ReadShortString(KVO_EXPORT_FOLDER); }
    void SetExportFolder(const String& V) { WriteShortString(KVO_EXPORT_FOLDER, V); }
    TDateTime GetExportDate() const { return Read<double>(KVO_EXPORT_DATE); }
    void SetExportDate(TDateTime V) { Write<double>(KVO_EXPORT_DATE, V); }

private:
    uint8_t* FBytes;
};

class TBookKeepingRecord : public TKVORecord {
public:
    using TKVORecord::TKVORecord;
    uint8_t GetDepartmentMode() const { return Read<uint8_t>(KVO_DEPARTMENT_MODE); }
    void SetDepartmentMode(uint8_t V) { Write(KVO_DEPARTMENT_MODE, V); }
    bool GetAddSecondAmount() const { return Read<uint8_t>(KVO_ADD_SECOND_AMOUNT) != 0; }
    void SetAddSecondAmount(bool V) { Write<uint8_t>(KVO_ADD_SECOND_AMOUNT, V ? 1 : 0); }
    double GetRates(int Index) const { return Read<double>(KVO_RATES + 8 * static_cast<size_t>(Index)); }
    void SetRates(int Index, double V) { Write(KVO_RATES + 8 * static_cast<size_t>(Index), V); }
    int32_t GetProjectCode() const { return Read<int32_t>(KVO_BK_PROJECT_CODE); }
    void SetProjectCode(int32_t V) { Write(KVO_BK_PROJECT_CODE, V); }
    String GetAccountNumber() const { return ReadShortString(KVO_BK_ACCOUNT_NUMBER); }
    void SetAccountNumber(const String& V) { WriteShortString(KVO_BK_ACCOUNT_NUMBER, V); }
    String GetExportAccountNumber() const { return ReadShortString(KVO_BK_EXPORT_ACCOUNT_NUMBER); }
    void SetExportAccountNumber(const String& V) { WriteShortString(KVO_BK_EXPORT_ACCOUNT_NUMBER, V); }
    String GetAccountText() const { return ReadShortString(KVO_BK_ACCOUNT_TEXT); }
    void SetAccountText(const String& V) { WriteShortString(KVO_BK_ACCOUNT_TEXT, V); }
    String GetDepartment() const { return ReadShortString(KVO_BK_DEPARTMENT); }
    void SetDepartment(const String& V) { WriteShortString(KVO_BK_DEPARTMENT, V); }
    String GetExportDepartment() const { return ReadShortString(KVO_BK_EXPORT_DEPARTMENT); }
    void SetExportDepartment(const String& V) { WriteShortString(KVO_BK_EXPORT_DEPARTMENT, V); }
    int32_t GetRateIndex() const { return Read<int32_t>(KVO_BK_RATE_INDEX); }
    void SetRateIndex(int32_t V) { Write(KVO_BK_RATE_INDEX, V); }
    String GetCode() const { return ReadShortString(KVO_BK_CODE); }
    void SetCode(const String& V) { WriteShortString(KVO_BK_CODE, V); }
    int64_t GetAmount() const { return Read<int64_t>(KVO_BK_AMOUNT); }
    void SetAmount(int64_t V) { Write(KVO_BK_AMOUNT, V); }
    int64_t GetSecondAmount() const { return Read<int64_t>(KVO_BK_SECOND_AMOUNT); }
    void SetSecondAmount(int64_t V) { Write(KVO_BK_SECOND_AMOUNT, V); }
    TDateTime GetVoucherDate() const { return Read<double>(KVO_BK_VOUCHER_DATE); }
    void SetVoucherDate(TDateTime V) { Write<double>(KVO_BK_VOUCHER_DATE, V); }
    uint8_t* BookKeepingFile() const { return At(KVO_BK_BOOKKEEPING_FILE); }
};

class TInvoiceRecord : public TKVORecord {
public:
    using TKVORecord::TKVORecord;
    void SetLedgerFlag(uint8_t V) { Write(KVO_INV_LEDGER_FLAG, V); }
    int32_t GetLedgerNumber16() const { return Read<int32_t>(KVO_INV_LEDGER_NUMBER16); }
    void SetLedgerNumber16(int32_t V) { Write<int32_t>(KVO_INV_LEDGER_NUMBER16, V); }
    int32_t GetLedgerNumber3() const { return Read<int32_t>(KVO_INV_LEDGER_NUMBER3); }
    void SetLedgerNumber3(int32_t V) { Write<int32_t>(KVO_INV_LEDGER_NUMBER3, V); }
    int64_t GetAmount() const { return Read<int64_t>(KVO_INV_AMOUNT); }
    void SetAmount(int64_t V) { Write<int64_t>(KVO_INV_AMOUNT, V); }
    String GetLedgerText14() const { return ReadShortString(KVO_INV_LEDGER_TEXT14); }
    void SetLedgerText14(const String& V) { WriteShortString(KVO_INV_LEDGER_TEXT14, V); }
    String GetLedgerText15() const { return ReadShortString(KVO_INV_LEDGER_TEXT15); }
    void SetLedgerText15(const String& V) { WriteShortString(KVO_INV_LEDGER_TEXT15, V); }
    int32_t GetDayOffset() const { return Read<int32_t>(KVO_INV_DAY_OFFSET); }
    void SetDayOffset(int32_t V) { Write<int32_t>(KVO_INV_DAY_OFFSET, V); }
    TDateTime GetInvoiceDate() const { return Read<double>(KVO_INV_INVOICE_DATE); }
    void SetInvoiceDate(TDateTime V) { Write<double>(KVO_INV_INVOICE_DATE, V); }
    String GetFirstName() const { return ReadShortString(KVO_INV_FIRST_NAME); }
    void SetFirstName(const String& V) { WriteShortString(KVO_INV_FIRST_NAME, V); }
    String GetLastName() const { return ReadShortString(KVO_INV_LAST_NAME); }
    void SetLastName(const String& V) { WriteShortString(KVO_INV_LAST_NAME, V); }
    String GetPersonText6() const { return ReadShortString(KVO_INV_PERSON_TEXT6); }
    void SetPersonText6(const String& V) { WriteShortString(KVO_INV_PERSON_TEXT6, V); }
    String GetPersonText7() const { return ReadShortString(KVO_INV_PERSON_TEXT7); }
    void SetPersonText7(const String& V) { WriteShortString(KVO_INV_PERSON_TEXT7, V); }
    String GetPersonText8() const { return ReadShortString(KVO_INV_PERSON_TEXT8); }
    void SetPersonText8(const String& V) { WriteShortString(KVO_INV_PERSON_TEXT8, V); }
    String GetPersonText9A() const { return ReadShortString(KVO_INV_PERSON_TEXT9A); }
    void SetPersonText9A(const String& V) { WriteShortString(KVO_INV_PERSON_TEXT9A, V); }
    String GetPersonText9B() const { return ReadShortString(KVO_INV_PERSON_TEXT9B); }
    void SetPersonText9B(const String& V) { WriteShortString(KVO_INV_PERSON_TEXT9B, V); }
    String GetPersonText10() const { return ReadShortString(KVO_INV_PERSON_TEXT10); }
    void SetPersonText10(const String& V) { WriteShortString(KVO_INV_PERSON_TEXT10, V); }
    String GetPersonText12() const { return ReadShortString(KVO_INV_PERSON_TEXT12); }
    void SetPersonText12(const String& V) { WriteShortString(KVO_INV_PERSON_TEXT12, V); }
    String GetCustomerNumber() const { return ReadShortString(KVO_INV_CUSTOMER_NUMBER); }
    void SetCustomerNumber(const String& V) { WriteShortString(KVO_INV_CUSTOMER_NUMBER, V); }
    String GetPersonText13() const { return ReadShortString(KVO_INV_PERSON_TEXT13); }
    void SetPersonText13(const String& V) { WriteShortString(KVO_INV_PERSON_TEXT13, V); }
    String GetPersonText33() const { return ReadShortString(KVO_INV_PERSON_TEXT33); }
    void SetPersonText33(const String& V) { WriteShortString(KVO_INV_PERSON_TEXT33, V); }
    uint8_t* InvoiceFile() const { return At(KVO_INV_INVOICE_FILE); }
    uint8_t* CustomerFile() const { return At(KVO_INV_CUSTOMER_FILE); }
};

// The open export files. A FileState area holds a small key (magic, slot, generation) into this table;
// a key that names no open file (never opened, closed, copied from elsewhere, overwritten) is refused.
namespace OpenFiles {
// Keeps Writer as the file of the area; an area that still names an open file has that file closed first.
void Attach(uint8_t* FileState, std::unique_ptr<TFileWriter> Writer);
// The area's open file; raises EInOutError "File not open" when it names none.
TFileWriter& Get(const uint8_t* FileState);
// Takes the area's file out of the table and clears the area's key; raises as Get.
std::unique_ptr<TFileWriter> Detach(uint8_t* FileState);
// Files open now.
size_t Count();
// Drops every entry without flushing (the module's unload; files the host never closed).
void Clear();
}  // namespace OpenFiles

// Writes Text in the ANSI code page to the area's open file.
void WriteText(const uint8_t* FileState, const String& Text);

}  // namespace KVOCompact
