// The KVO Compact export: voucher, ledger and person files written from the host's exchange records.
// Each export runs under one failure guard: an exception becomes a daily-log line
// "Error : <the export's text> - <message>" and the result false. The module's exported C functions
// (export/module) call these. Implemented in KVOCompact.cpp (the voucher file, the file names, the
// failure guard and the module state), KVOInvoice.cpp (the ledger file), KVOPerson.cpp (the person
// file) and KVOMerge.cpp (the combined file).
#pragma once

#include "export/KVORecords.h"
#include "platform/rtl/String.h"

#include <cstddef>
#include <cstdint>

namespace KVOCompact {

// The sum of the rounded voucher amounts since SetBookKeepingVars, scaled by 10,000.
int64_t GetRunningTotal();
void SetRunningTotal(int64_t Value);

// Fills the voucher record for the rounding-difference line in place of the database look-up
// (KVODifference.h), which the footer uses when none is set. False when no line is to be written; an
// exception reaches the footer's guard.
class TDifferencePosting {
public:
    virtual ~TDifferencePosting() = default;
    virtual bool PrepareDifferenceLine(void** PRecord, int64_t Total) = 0;
};
// Puts the posting in place (not owned) and returns the previous one; nullptr puts the database's back.
TDifferencePosting* SetDifferencePosting(TDifferencePosting* Posting);

// Vouchers.
bool SetBookKeepingVars(void** PRecord);
bool OpenBookKeepingFile(void* Record);
bool WriteBookKeepingHeader(void* Record);
bool WriteBookKeepingLine(void* Record);
bool WriteBookKeepingFooter(void** PRecord);
bool CloseBookKeepingFile(void* Record);
Char GetDecSep(Char C);

// Invoices (ledger file) and customers (person file, then the combined file).
bool SetInvoiceVars(void** PRecord);
bool OpenInvoiceFile(void* Record);
bool WriteInvoiceHeader(void* Record);
bool WriteInvoiceLine(void* Record);
bool CloseInvoiceFile(void* Record);
bool OpenCustomerFile(void* Record);
bool WriteCustomerHeader(void* Record);
bool WriteCustomerLine(void* Record);
bool CloseCustomerFile(void* Record);
// Builds the combined file from the person, ledger and voucher files of the record's folder and date.
bool MergeExportFiles(void* Record);
// Copies every line of the file SourceName to the end of Combined, each with CR LF, reading it in
// blocks of MergeBlockSize bytes (a quarter of the system calls a 64 KiB block takes).
constexpr size_t MergeBlockSize = 262144;
void AppendFileLines(const String& SourceName, TFileWriter& Combined);

// The file names for a record.
String ExportFileName(const TKVORecord& Record, const String& Suffix);
String LedgerFileName(const TKVORecord& Record);
String PersonFileName(const TKVORecord& Record);
String CombinedFileName(const TKVORecord& Record);
// The voucher file's name for a record.
String BookKeepingFileName(const TKVORecord& Record);
// Creates the export folder when one is named, then the file, replacing one of that name, and keeps it
// open in the FileState area; its bytes reach the file in blocks of 256 KiB and at the close.
void CreateExportFile(const TKVORecord& Record, const String& FileName, uint8_t* FileState);
// Writes out what is buffered and closes the area's file.
void CloseExportFile(uint8_t* FileState);
// Amount / 10000 as "0.00" with the record's decimal separator in place of the system's.
String FormatAmount(const TKVORecord& Record, int64_t Amount);
// Entry Index of Rates, 0.0 outside 0..5.
double GetRate(const TBookKeepingRecord& Record, int Index);
String ReplaceDecimalSeparator(const String& Text, Char From, Char To);
// A voucher amount rounded to whole hundredths in extended arithmetic (scaled by 10,000).
int64_t RoundVoucherAmount(int64_t Amount);
// The same by the extended steps alone, every amount; RoundVoucherAmount takes integer steps where they
// give its result.
int64_t RoundVoucherAmountExtended(int64_t Amount);

// Start-up and shut-down of the export unit.
void Initialization();
void Finalization();

// The error texts of the exports.
namespace Texts {
inline constexpr const char16_t* SetBookKeepingVars = u"Cannot set BookKeepingVars for KVO.";
inline constexpr const char16_t* OpenBookKeepingFile = u"Cannot create Bookkeeping Export File for KVO.";
inline constexpr const char16_t* WriteBookKeepingHeader = u"Cannot write KVO bookeeping header.";
inline constexpr const char16_t* WriteBookKeepingLine = u"Cannot write KVO bookkeeping line.";
inline constexpr const char16_t* WriteBookKeepingFooter = u"Cannot write KVO Compact Footer.";
inline constexpr const char16_t* CloseBookKeepingFile = u"Cannot close KVO Bookkeeping Export File.";
inline constexpr const char16_t* SetInvoiceVars = u"Cannot set InvoiceVars for KVO.";
inline constexpr const char16_t* OpenInvoiceFile = u"Cannot create Invoice Export File for KVO.";
inline constexpr const char16_t* WriteInvoiceHeader = u"Cannot write KVO invoice header.";
inline constexpr const char16_t* WriteInvoiceLine = u"Cannot write KVO Invoice Line.";
inline constexpr const char16_t* CloseInvoiceFile = u"Cannot close KVO Invoice Export File.";
inline constexpr const char16_t* OpenCustomerFile = u"Cannot create Customer Export File for KVO.";
inline constexpr const char16_t* WriteCustomerHeader = u"Cannot write KVO Customer header.";
inline constexpr const char16_t* WriteCustomerLine = u"Cannot write KVO Customer line.";
inline constexpr const char16_t* CloseCustomerFile = u"Cannot close KVO Customer Export File.";
inline constexpr const char16_t* MergeCustomerFiles = u"Cannot Merge KVO Customer Export Files.";
}  // namespace Texts

// Runs Body; an exception is logged as "Error : " + Text + " - " + its message and gives false.
template <class F> bool Guarded(const char16_t* Text, F&& Body) noexcept;
void LogFailure(const char16_t* Text, const String& Message) noexcept;
String CurrentExceptionMessage();

template <class F> bool Guarded(const char16_t* Text, F&& Body) noexcept {
    try {
        Body();
        return true;
    } catch (...) {
        String msg;
        try {
            msg = CurrentExceptionMessage();
        } catch (...) {
        }
        LogFailure(Text, msg);
        return false;
    }
}

}  // namespace KVOCompact
