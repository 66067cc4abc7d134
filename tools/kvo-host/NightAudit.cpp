// Reading the night-audit batch and filling the exchange records from it. Each kind of item has one
// table of its fields (JSON name, kind, record setter); checking an item and filling a record are the
// same walk over that table, so what is checked is exactly what is written.
#include "NightAudit.h"

#include "platform/text/AnsiCodePage.h"

#include <cstdint>
#include <limits>
#include <variant>

namespace KvoHost {

using KVOCompact::TBookKeepingRecord;
using KVOCompact::TInvoiceRecord;
using nlohmann::json;

// Field names and limits here repeat the tables and checks below as plain text; nothing ties them
// together, so a change to one needs the same change in the other.
const char* const BatchLayoutHelp = R"(The batch is one JSON object:
  "ExportFolder"     text, folder of the export files (created when missing); --out replaces it
  "ExportDate"       "YYYY-MM-DD", begins every export file name (required)
  "DecimalSeparator" one character written in place of the decimal separator in amounts ("." when left out)
  "DepartmentMode"   0..255, department of the rounding-difference line (2: "110", 3: the account's code, else "1")
  "AddSecondAmount"  true: a voucher's amount is Amount + SecondAmount
  "Rates"            up to 6 numbers, the table that a voucher's RateIndex picks from
  "Vouchers"         voucher lines, each an object of
                       "VoucherDate" (date, ExportDate when left out), "AccountText", "ExportAccountNumber",
                       "ExportDepartment", "Code" (texts), "Amount", "SecondAmount" (amounts), "RateIndex" (integer)
  "LedgerEntries"    ledger entries (invoices), each an object of
                       "CustomerNumber" (text), "LedgerNumber3", "LedgerNumber16", "DayOffset" (integers),
                       "InvoiceDate" (date, ExportDate when left out), "Amount", "LedgerText14", "LedgerText15"
  "Persons"          persons (customers), each an object of
                       "CustomerNumber", "FirstName", "LastName", "PersonText6", "PersonText7", "PersonText8",
                       "PersonText9A", "PersonText9B", "PersonText10", "PersonText12", "PersonText13", "PersonText33"
Amounts are texts with up to four decimals and a point ("-1234.5", "0.0050") or JSON numbers; texts
are written in the machine's ANSI code page; a field left out is empty or 0. Unknown fields are errors.
)";

namespace {

// One field of an item: its JSON name and the record setter that takes its value. A date setter's
// default is the batch's ExportDate; the others default to empty or 0.
template <class TRecord> struct TField {
    const char* Name;
    // The setter's parameter type also selects the parser in FillItem: String a text, int32_t a
    // whole number, int64_t an amount, TDateTime a date. A plain 64-bit count put in a table would
    // therefore be read as an amount and scaled by 10,000.
    std::variant<void (TRecord::*)(const String&), void (TRecord::*)(int32_t), void (TRecord::*)(int64_t),
                 void (TRecord::*)(TDateTime)>
        Set;
};

// Adding a line here makes a field known, checked and written at once. FillItem calls the setters
// in this order, whatever the order in the JSON.
const TField<TBookKeepingRecord> VoucherFields[] = {
    {"VoucherDate", &TBookKeepingRecord::SetVoucherDate},
    {"AccountText", &TBookKeepingRecord::SetAccountText},
    {"ExportAccountNumber", &TBookKeepingRecord::SetExportAccountNumber},
    {"ExportDepartment", &TBookKeepingRecord::SetExportDepartment},
    {"Code", &TBookKeepingRecord::SetCode},
    {"Amount", &TBookKeepingRecord::SetAmount},
    {"SecondAmount", &TBookKeepingRecord::SetSecondAmount},
    {"RateIndex", &TBookKeepingRecord::SetRateIndex},
};

// Ledger entries and persons fill the same record type through separate tables, so a person's
// field in a ledger entry is refused as unknown, and filling one kind does not call the setters of
// the other, CustomerNumber apart.
const TField<TInvoiceRecord> LedgerFields[] = {
    {"CustomerNumber", &TInvoiceRecord::SetCustomerNumber}, {"LedgerNumber3", &TInvoiceRecord::SetLedgerNumber3},
    {"LedgerNumber16", &TInvoiceRecord::SetLedgerNumber16}, {"InvoiceDate", &TInvoiceRecord::SetInvoiceDate},
    {"DayOffset", &TInvoiceRecord::SetDayOffset},           {"Amount", &TInvoiceRecord::SetAmount},
    {"LedgerText14", &TInvoiceRecord::SetLedgerText14},     {"LedgerText15", &TInvoiceRecord::SetLedgerText15},
};

const TField<TInvoiceRecord> PersonFields[] = {
    {"CustomerNumber", &TInvoiceRecord::SetCustomerNumber},
    {"FirstName", &TInvoiceRecord::SetFirstName},
    {"LastName", &TInvoiceRecord::SetLastName},
    {"PersonText6", &TInvoiceRecord::SetPersonText6},
    {"PersonText7", &TInvoiceRecord::SetPersonText7},
    {"PersonText8", &TInvoiceRecord::SetPersonText8},
    {"PersonText9A", &TInvoiceRecord::SetPersonText9A},
    {"PersonText9B", &TInvoiceRecord::SetPersonText9B},
    {"PersonText10", &TInvoiceRecord::SetPersonText10},
    {"PersonText12", &TInvoiceRecord::SetPersonText12},
    {"PersonText13", &TInvoiceRecord::SetPersonText13},
    {"PersonText33", &TInvoiceRecord::SetPersonText33},
};

// A JSON number is refused, not converted, so an account number must be quoted and keeps its
// leading zeros.
String ParseText(const json& Value) {
    if (!Value.is_string()) throw EBatchError("not a text");
    return Utf8ToString(Value.get_ref<const std::string&>());
}

int64_t ParseInteger(const json& Value, int64_t Min, int64_t Max) {
    if (!Value.is_number_integer()) throw EBatchError("not a whole number");
    // Tested before the signed read below, which would turn a number above the int64_t range
    // negative: 18446744073709551615 would become -1 and pass a range that begins below zero. Max
    // must not be negative for this comparison to hold.
    if (Value.is_number_unsigned() && Value.get<uint64_t>() > static_cast<uint64_t>(Max))
        throw EBatchError("out of range " + std::to_string(Min) + ".." + std::to_string(Max));
    const int64_t v = Value.get<int64_t>();
    if (v < Min || v > Max) throw EBatchError("out of range " + std::to_string(Min) + ".." + std::to_string(Max));
    return v;
}

// Runs Fn, putting Where before the message of a batch error it raises.
template <class F> auto At(const std::string& Where, F&& Fn) {
    try {
        return Fn();
    } catch (const EBatchError& e) {
        throw EBatchError(Where + ": " + e.what());
    }
}

template <class TRecord, size_t N>
void FillItem(const TField<TRecord> (&Fields)[N], const TNightAudit& Audit, const json& Item, TRecord& Record) {
    if (!Item.is_object()) throw EBatchError("not an object");
    // Names are checked before a setter runs, so a misspelt field leaves the record untouched and
    // is not taken for one left out.
    for (auto it = Item.begin(); it != Item.end(); ++it) {
        bool known = false;
        for (const auto& f : Fields) known = known || it.key() == f.Name;
        if (!known) throw EBatchError("unknown field \"" + it.key() + "\"");
    }
    // Walks the table and not the item, so a field left out is set to its default. A record used
    // for several items thus carries nothing over from the one before.
    for (const auto& f : Fields) {
        const auto found = Item.find(f.Name);
        // A JSON null counts as a field left out.
        const json* value = found == Item.end() || found->is_null() ? nullptr : &*found;
        At(f.Name, [&] {
            std::visit(
                [&](auto Set) {
                    using TSet = decltype(Set);
                    // The choice is made at compile time because each setter accepts just one kind
                    // of value; the last branch takes the date setters.
                    if constexpr (std::is_same_v<TSet, void (TRecord::*)(const String&)>)
                        (Record.*Set)(value ? ParseText(*value) : String());
                    else if constexpr (std::is_same_v<TSet, void (TRecord::*)(int32_t)>)
                        (Record.*Set)(value ? static_cast<int32_t>(ParseInteger(*value, INT32_MIN, INT32_MAX)) : 0);
                    else if constexpr (std::is_same_v<TSet, void (TRecord::*)(int64_t)>)
                        (Record.*Set)(value ? ParseAmount(*value) : 0);
                    else (Record.*Set)(value ? ParseDate(*value) : Audit.ExportDate);
                },
                f.Set);
        });
    }
}

// Checks every item of a list by filling a scratch record with it.
template <class TRecord, size_t N>
void CheckItems(const char* List, const TField<TRecord> (&Fields)[N], const TNightAudit& Audit,
                const std::vector<json>& Items, size_t RecordSize) {
    // The record works on this buffer, so the buffer is declared first and outlives it. RecordSize
    // must be the size that belongs to TRecord. What is written here is dropped; the check lies in
    // the parsers' exceptions.
    std::vector<uint8_t> scratch(RecordSize, 0);
    TRecord record(scratch.data());
    for (size_t i = 0; i < Items.size(); ++i)
        At(std::string(List) + "[" + std::to_string(i) + "]", [&] { FillItem(Fields, Audit, Items[i], record); });
}

// A missing or null list gives no items. The items are copied as JSON and not looked at here;
// CheckItems does that.
std::vector<json> ReadList(const json& Batch, const char* Name) {
    const auto it = Batch.find(Name);
    if (it == Batch.end() || it->is_null()) return {};
    if (!it->is_array()) throw EBatchError(std::string(Name) + ": not a list");
    return std::vector<json>(it->begin(), it->end());
}

// Sets the fields that voucher and invoice records share, through their common base.
void FillHead(const TNightAudit& Audit, KVOCompact::TKVORecord& Record) {
    Record.SetDecimalSeparator(Audit.DecimalSeparator);
    Record.SetExportFolder(Audit.ExportFolder);
    Record.SetExportDate(Audit.ExportDate);
}

}  // namespace

// Gives the amount in ten-thousandths, counted in integers so that no decimal is rounded.
// "-1234.5" is read as 12345 with one decimal, multiplied by 10 three times to 12345000 and
// negated; "0.0050" gives 50.
int64_t ParseAmount(const json& Value) {
    std::string text;
    if (Value.is_number_integer()) {
        text = Value.dump();
    } else if (Value.is_number_float()) {
        text = Value.dump();  // the shortest text that reads back as the same number
        // Very small and very large numbers are dumped with an exponent, 0.00001 as "1e-05", which
        // the digit loop cannot read.
        if (text.find_first_of("eE") != std::string::npos)
            throw EBatchError("not an amount with up to four decimals: " + text);
    } else if (Value.is_string()) {
        text = Value.get<std::string>();
    } else {
        throw EBatchError("not an amount");
    }
    const auto bad = [&] { return EBatchError("not an amount with up to four decimals: \"" + text + "\""); };
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    int64_t v = 0;
    int digits = 0, decimals = -1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Only the first point is taken here; a second one falls through to the character test and
        // is refused.
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        // With four decimals already read, one more digit is refused even when it is a zero.
        if (c < '0' || c > '9' || decimals == 4) throw bad();
        // Tests before multiplying, since signed overflow is undefined: v * 10 + digit fits
        // exactly when v is at most (Max - digit) / 10.
        if (v > (Max - (c - '0')) / 10) throw EBatchError("amount too large: \"" + text + "\"");
        v = v * 10 + (c - '0');
        ++digits;
        if (decimals >= 0) ++decimals;
    }
    // Refuses an empty text, a lone sign and a point with no digit after it, such as "5."; ".5"
    // passes and gives 5000.
    if (digits == 0 || decimals == 0) throw bad();
    // Pads to four decimals: a whole number is multiplied by 10 four times, "1.25" twice, giving
    // 12500.
    for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d) {
        if (v > Max / 10) throw EBatchError("amount too large: \"" + text + "\"");
        v *= 10;
    }
    // v is at most Max, so its negative always fits.
    return negative ? -v : v;
}

TDateTime ParseDate(const json& Value) {
    if (!Value.is_string()) throw EBatchError("not a date \"YYYY-MM-DD\"");
    const std::string& s = Value.get_ref<const std::string&>();
    const auto bad = [&] { return EBatchError("not a date \"YYYY-MM-DD\": \"" + s + "\""); };
    // The fixed length and places of the dashes make leading zeros necessary: "2024-1-5" is
    // refused.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') throw bad();
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9') throw bad();
    TDateTime d;
    // The characters are known to be digits by now, so stoi cannot throw; whether the day exists
    // in the calendar is left to TryEncodeDate.
    if (!TryEncodeDate(std::stoi(s.substr(0, 4)), std::stoi(s.substr(5, 2)), std::stoi(s.substr(8, 2)), d)) throw bad();
    return d;
}

// Reads the batch-wide fields, then tries every item, and returns only when all have passed. The
// items stay JSON in the result and are parsed again when the Fill functions write them to real
// records.
TNightAudit ReadNightAudit(const std::string& JsonText) {
    json batch;
    if (JsonText.find_first_not_of(" \t\r\n") == std::string::npos)
        throw EBatchError("empty, not a batch (a JSON object; see --help)");
    try {
        batch = json::parse(JsonText);
    } catch (const json::parse_error& e) {
        // The library's text begins with its own name and number, which say nothing to the operator.
        std::string why = e.what();
        const size_t at = why.find("parse error at ");
        why = at == std::string::npos ? why : why.substr(at + 11);
        throw EBatchError("not valid JSON" + why);
    }
    if (!batch.is_object()) throw EBatchError("the batch is not a JSON object");
    static const char* const Known[] = {"ExportFolder",   "ExportDate",      "DecimalSeparator",
                                        "DepartmentMode", "AddSecondAmount", "Rates",
                                        "Vouchers",       "LedgerEntries",   "Persons"};
    for (auto it = batch.begin(); it != batch.end(); ++it) {
        bool known = false;
        for (const char* k : Known) known = known || it.key() == k;
        if (!known) throw EBatchError("unknown field \"" + it.key() + "\"");
    }

    TNightAudit audit;
    if (!batch.contains("ExportDate")) throw EBatchError("ExportDate: missing");
    // Read before the lists, because an item without a date of its own takes this one, already
    // during the check.
    audit.ExportDate = At("ExportDate", [&] { return ParseDate(batch["ExportDate"]); });
    // May be left out here; CheckExportFolder is the separate test of the folder. Unlike a list or
    // an item's field, a null in one of these batch-wide fields is an error, as contains finds it
    // and the parser refuses it.
    if (batch.contains("ExportFolder"))
        audit.ExportFolder = At("ExportFolder", [&] { return ParseText(batch["ExportFolder"]); });
    if (batch.contains("DecimalSeparator")) {
        audit.DecimalSeparator = At("DecimalSeparator", [&] {
            const String s = ParseText(batch["DecimalSeparator"]);
            // Counts UTF-16 units, so a character outside the basic plane, being two, is refused
            // as well.
            if (s.size() != 1) throw EBatchError("not one character");
            return s[0];
        });
    }
    if (batch.contains("DepartmentMode"))
        audit.DepartmentMode =
            At("DepartmentMode", [&] { return static_cast<uint8_t>(ParseInteger(batch["DepartmentMode"], 0, 255)); });
    if (batch.contains("AddSecondAmount")) {
        audit.AddSecondAmount = At("AddSecondAmount", [&] {
            if (!batch["AddSecondAmount"].is_boolean()) throw EBatchError("not true or false");
            return batch["AddSecondAmount"].get<bool>();
        });
    }
    if (batch.contains("Rates")) {
        At("Rates", [&] {
            const json& rates = batch["Rates"];
            // The limit guards the array written below, which FillVoucherHead reads as six
            // entries. A shorter list leaves the remaining entries at their starting values.
            if (!rates.is_array() || rates.size() > 6) throw EBatchError("not a list of up to 6 numbers");
            for (size_t i = 0; i < rates.size(); ++i) {
                if (!rates[i].is_number()) throw EBatchError("entry " + std::to_string(i) + " is not a number");
                audit.Rates[i] = rates[i].get<double>();
            }
        });
    }
    audit.Vouchers = ReadList(batch, "Vouchers");
    audit.LedgerEntries = ReadList(batch, "LedgerEntries");
    audit.Persons = ReadList(batch, "Persons");
    // Each list is paired with its own table and record size; ledger entries and persons share the
    // invoice size.
    CheckItems("Vouchers", VoucherFields, audit, audit.Vouchers, KVO_BOOKKEEPING_RECORD_SIZE);
    CheckItems("LedgerEntries", LedgerFields, audit, audit.LedgerEntries, KVO_INVOICE_RECORD_SIZE);
    CheckItems("Persons", PersonFields, audit, audit.Persons, KVO_INVOICE_RECORD_SIZE);
    return audit;
}

// Throws when the folder is blank, has characters the code page lacks, or is too long for the
// records. The messages begin in mid-sentence, so the caller has to put the subject before them.
void CheckExportFolder(const String& Folder) {
    if (Trim(Folder).empty()) throw EBatchError("missing or blank (the files would go to the root folder)");
    std::string unwritable;
    for (size_t i = 0; i < Folder.size(); ++i) {
        // A character outside the basic plane is two code units, and the code page has neither.
        const size_t n = i + 1 < Folder.size() && Folder[i] >= 0xD800 && Folder[i] < 0xDC00 ? 2 : 1;
        const String c = Folder.substr(i, n);
        // Steps over the second unit of a pair; the loop adds the other step.
        i += n - 1;
        // A character is writable when it comes back unchanged from the code page. Each one that
        // is not is listed once, however often it occurs.
        if (AnsiToString(StringToAnsi(c)) != c && unwritable.find(StringToUtf8(c)) == std::string::npos)
            unwritable += StringToUtf8(c);
    }
    if (!unwritable.empty())
        throw EBatchError("holds characters that the ANSI code page (" + StringToUtf8(GetAnsiCodePage()) +
                          ") cannot write, so the export files could not be named: \"" + unwritable + "\" in " +
                          StringToUtf8(Folder));
    // Counts bytes after conversion, because a character can take two in some code pages: 128 such
    // characters make 256 and are refused.
    const size_t bytes = StringToAnsi(Folder).size();
    if (bytes > 255)
        throw EBatchError("is " + std::to_string(bytes) +
                          " characters long in the ANSI code page; the export's "
                          "records hold at most 255: " +
                          StringToUtf8(Folder));
}

// Sets what holds for the whole batch. FillVoucherLine does not touch these fields, so a record
// needs both calls to be complete.
void FillVoucherHead(const TNightAudit& Audit, TBookKeepingRecord& Record) {
    FillHead(Audit, Record);
    Record.SetDepartmentMode(Audit.DepartmentMode);
    Record.SetAddSecondAmount(Audit.AddSecondAmount);
    for (int i = 0; i < 6; ++i) Record.SetRates(i, Audit.Rates[i]);
}

// Throws the same errors as the check in ReadNightAudit, but without the list name and index,
// which CheckItems adds.
void FillVoucherLine(const TNightAudit& Audit, const json& Item, TBookKeepingRecord& Record) {
    FillItem(VoucherFields, Audit, Item, Record);
}

// Invoice records have no batch-wide fields beyond the shared ones; ledger entries and persons
// both build on this head.
void FillInvoiceHead(const TNightAudit& Audit, TInvoiceRecord& Record) { FillHead(Audit, Record); }

void FillLedgerEntry(const TNightAudit& Audit, const json& Item, TInvoiceRecord& Record) {
    FillItem(LedgerFields, Audit, Item, Record);
}

void FillPerson(const TNightAudit& Audit, const json& Item, TInvoiceRecord& Record) {
    FillItem(PersonFields, Audit, Item, Record);
}

}  // namespace KvoHost
