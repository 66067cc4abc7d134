/* KVOCompact: the C interface of the accounting export module for host programs.
 *
 * The host fills an exchange record in its own memory and calls the exports in this order:
 *   vouchers:  SetBookKeepingVars, OpenBookKeepingFile, WriteBookKeepingHeader, WriteBookKeepingLine
 *              (once per line), WriteBookKeepingFooter, CloseBookKeepingFile;
 *   invoices:  SetInvoiceVars, OpenInvoiceFile, WriteInvoiceHeader, WriteInvoiceLine (once per entry),
 *              WriteInvoiceFooter, CloseInvoiceFile;
 *   customers: OpenCustomerFile, WriteCustomerHeader, WriteCustomerLine (once per person),
 *              WriteCustomerFooter, CloseCustomerFile (which also builds the combined file).
 * Every export but GetDecSep returns 1 for done and 0 for failed; a failure is written to the daily log
 * "Logs/YYYYMMDD.<program>.Txt" under the current folder.
 *
 * Records are little-endian byte areas at the offsets below. ShortStrings are 256 bytes (a length byte,
 * then up to 255 characters in the machine's ANSI code page); amounts are 64-bit integers scaled by
 * 10,000; dates are doubles counting days since 1899-12-30. A FileState area (730 bytes) belongs to the
 * module from Open to Close: the host must not touch or move it.
 *
 * On 32-bit Windows the exports are __stdcall, undecorated, with the ordinals 4 to 21 noted below.
 */
#ifndef KVOCOMPACT_H
#define KVOCOMPACT_H

#include <stdint.h>

#if defined(_WIN32)
#define KVO_CALL __stdcall
#else
#define KVO_CALL
#endif

#ifndef KVO_API
#if defined(_WIN32)
#define KVO_API __declspec(dllimport)
#else
#define KVO_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char KVOBool; /* 1 done, 0 failed; only the low byte of the result register counts */

enum {
    KVO_SHORTSTRING_SIZE = 256,
    KVO_FILESTATE_SIZE = 730,

    /* Common head of both records. */
    KVO_DECIMAL_SEPARATOR = 12,   /* 16-bit character */
    KVO_FIELD_TERMINATOR = 14,    /* ShortString */
    KVO_DEPARTMENT_MODE = 270,    /* byte, voucher record */
    KVO_EXPORT_FOLDER = 3855,     /* ShortString */
    KVO_ADD_SECOND_AMOUNT = 4111, /* byte (Boolean), voucher record */
    KVO_RATES = 4160,             /* 6 doubles, voucher record */
    KVO_EXPORT_DATE = 4488,       /* double (date) */

    /* Voucher record (TBookKeepingRecord). */
    KVO_BK_PROJECT_CODE = 4792,          /* int32 */
    KVO_BK_ACCOUNT_NUMBER = 4796,        /* ShortString */
    KVO_BK_EXPORT_ACCOUNT_NUMBER = 5052, /* ShortString, field 10 */
    KVO_BK_ACCOUNT_TEXT = 5308,          /* ShortString, field 7 */
    KVO_BK_DEPARTMENT = 5564,            /* ShortString */
    KVO_BK_EXPORT_DEPARTMENT = 5820,     /* ShortString, field 11 */
    KVO_BK_RATE_INDEX = 6076,            /* int32, field 13 */
    KVO_BK_CODE = 6080,                  /* ShortString, field 12 */
    KVO_BK_AMOUNT = 6336,                /* int64 x 10,000, field 8 */
    KVO_BK_SECOND_AMOUNT = 6344,         /* int64 x 10,000 */
    KVO_BK_VOUCHER_DATE = 6360,          /* double (date), field 3 */
    KVO_BK_BOOKKEEPING_FILE = 6408,      /* FileState */
    KVO_BOOKKEEPING_RECORD_SIZE = 7138,

    /* Invoice and customer record (TInvoiceRecord). */
    KVO_INV_LEDGER_FLAG = 4792,     /* byte */
    KVO_INV_LEDGER_NUMBER16 = 4816, /* int32 */
    KVO_INV_LEDGER_NUMBER3 = 4820,  /* int32 */
    KVO_INV_AMOUNT = 4824,          /* int64 x 10,000 */
    KVO_INV_LEDGER_TEXT14 = 5096,   /* ShortString */
    KVO_INV_LEDGER_TEXT15 = 6120,   /* ShortString */
    KVO_INV_DAY_OFFSET = 6408,      /* int32 */
    KVO_INV_INVOICE_DATE = 6432,    /* double (date) */
    KVO_INV_FIRST_NAME = 7464,      /* ShortString */
    KVO_INV_LAST_NAME = 7720,
    KVO_INV_PERSON_TEXT6 = 7976,
    KVO_INV_PERSON_TEXT7 = 8232,
    KVO_INV_PERSON_TEXT8 = 8488,
    KVO_INV_PERSON_TEXT9A = 8744,
    KVO_INV_PERSON_TEXT9B = 9000,
    KVO_INV_PERSON_TEXT10 = 9256,
    KVO_INV_PERSON_TEXT12 = 9512,
    KVO_INV_CUSTOMER_NUMBER = 9768,
    KVO_INV_PERSON_TEXT13 = 10024,
    KVO_INV_PERSON_TEXT33 = 10280,
    KVO_INV_INVOICE_FILE = 14948,  /* FileState */
    KVO_INV_CUSTOMER_FILE = 16412, /* FileState */
    KVO_INVOICE_RECORD_SIZE = 17142
};

/* Set-up: the argument is the address of a variable holding the record's address; Unused is not read. */
KVO_API KVOBool KVO_CALL SetBookKeepingVars(void** Rec, int32_t Unused); /* ordinal 21 */
KVO_API KVOBool KVO_CALL OpenBookKeepingFile(void* Rec);                 /* 20 */
KVO_API KVOBool KVO_CALL WriteBookKeepingHeader(void* Rec);              /* 19 */
KVO_API KVOBool KVO_CALL WriteBookKeepingLine(void* Rec);                /* 18 */
KVO_API KVOBool KVO_CALL WriteBookKeepingFooter(void** Rec);             /* 17 */
KVO_API KVOBool KVO_CALL CloseBookKeepingFile(void* Rec);                /* 16 */
/* "." for ",", "," for every other character. */
KVO_API uint16_t KVO_CALL GetDecSep(uint16_t C);                     /* 15 */
KVO_API KVOBool KVO_CALL SetInvoiceVars(void** Rec, int32_t Unused); /* 14 */
KVO_API KVOBool KVO_CALL OpenInvoiceFile(void* Rec);                 /* 13 */
KVO_API KVOBool KVO_CALL WriteInvoiceHeader(void* Rec);              /* 12 */
KVO_API KVOBool KVO_CALL WriteInvoiceLine(void* Rec);                /* 11 */
KVO_API KVOBool KVO_CALL WriteInvoiceFooter(const void* Unused);     /* 10, always 1 */
KVO_API KVOBool KVO_CALL CloseInvoiceFile(void* Rec);                /* 9 */
KVO_API KVOBool KVO_CALL OpenCustomerFile(void* Rec);                /* 8 */
KVO_API KVOBool KVO_CALL WriteCustomerHeader(void* Rec);             /* 7 */
KVO_API KVOBool KVO_CALL WriteCustomerLine(void* Rec);               /* 6 */
KVO_API KVOBool KVO_CALL WriteCustomerFooter(const void* Unused);    /* 5, always 1 */
KVO_API KVOBool KVO_CALL CloseCustomerFile(void* Rec);               /* 4 */

#ifdef __cplusplus
}
#endif

#endif
