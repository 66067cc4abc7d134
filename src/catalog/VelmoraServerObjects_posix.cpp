// Stand-ins for the hotel database's server objects on the embedded database (see
// VelmoraServerObjects.h). They work through the session that calls them, in the embedded
// database's own SQL where T-SQL has no equivalent (UPDATE ... RETURNING).
#include "catalog/VelmoraServerObjects.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteServerObjects.h"
#include "platform/os/Clock.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StartupCode.h"

#include <cmath>

namespace VelmoraServerObjects {

namespace {

// Gives the first row of the first result set, or null when there is no set or no row. The pointer
// points into AResult, so the result must outlive it; callers keep it in a local variable.
const TDbRow* FirstRow(const TDbResult& AResult) {
    if (AResult.Sets.empty() || AResult.Sets[0].Rows.empty()) return nullptr;
    return &AResult.Sets[0].Rows[0];
}

// An argument that was not passed comes back as NULL, exactly like one passed as NULL. A
// misspelled name therefore raises no error here; it has to match the name in the parameter list
// registered in Initialization.
Variant Arg(const std::vector<TSqliteProcArg>& AArgs, StringView AName) {
    for (const auto& a : AArgs)
        if (SameText(a.Name, AName)) return a.Value;
    return Null();
}

// Returns a pointer into the vector so that the procedure can write its output value in place;
// null when the call has no such argument.
TSqliteProcArg* OutputArg(std::vector<TSqliteProcArg>& AArgs, StringView AName) {
    for (auto& a : AArgs)
        if (SameText(a.Name, AName)) return &a;
    return nullptr;
}

// The default stands in for a missing, NULL or empty argument only. An explicit 0 is kept, so
// Increase 0 is not turned into 1.
int IntArg(const std::vector<TSqliteProcArg>& AArgs, StringView AName, int ADefault) {
    const Variant v = Arg(AArgs, AName);
    return v.IsNull() || v.IsEmpty() ? ADefault : static_cast<int>(v.AsInt64());
}

[[noreturn]] void Raise(const String& AMessage) { throw EDbError(AMessage, ServerError::UserRaised, u"42000", false); }

// Runs AWork in a transaction of its own unless the caller has one open.
template <class TWork> auto InTransaction(TDbBackend& ASession, TWork AWork) {
    // Inside a caller's transaction the work simply joins it: nothing is committed here, and after
    // an exception the rollback is left to the caller.
    if (ASession.InTransaction()) return AWork();
    ASession.StartTransaction();
    try {
        auto result = AWork();
        ASession.Commit();
        return result;
    } catch (...) {
        // The failure may already have ended the transaction, so its state is asked again before
        // rolling back; the original exception then goes on to the caller.
        if (ASession.InTransaction()) ASession.Rollback();
        throw;
    }
}

// ---- GetNextNumber ----------------------------------------------------------------------------

// "yyyymmdd" as the embedded database's date-time text; the current date when it is no date.
String ChangeDateText(const Variant& AChangeDate) {
    const String s = VarToStr(AChangeDate);
    int y = 0, m = 0, d = 0;
    TDateTime date;
    // "20240305" becomes "2024-03-05 00:00:00.000". TryEncodeDate also turns down eight digits
    // that form no real date, such as "20240231", which then falls through to today's date.
    if (s.size() == 8 && TryStrToInt(s.substr(0, 4), y) && TryStrToInt(s.substr(4, 2), m) &&
        TryStrToInt(s.substr(6, 2), d) && TryEncodeDate(y, m, d, date))
        return s.substr(0, 4) + u"-" + s.substr(4, 2) + u"-" + s.substr(6, 2) + u" 00:00:00.000";
    return FormatDateTime(u"yyyy-mm-dd 00:00:00.000", Clock().Now());
}

// Tries each candidate table and department in turn until an UPDATE hits a row, then reads that
// row back. The increase and the reading share one transaction, so no other session can take the
// same numbers in between.
TDbResult GetNextNumber(TDbBackend& ASession, std::vector<TSqliteProcArg>& AArgs) {
    const String name = Trim(VarToStr(Arg(AArgs, u"TableName")));
    const int increase = IntArg(AArgs, u"Increase", 1);
    const int hotel = IntArg(AArgs, u"HotelCustomerNumber", -1);
    const int department = IntArg(AArgs, u"LoginPkDepartment", -1);
    const String changeDate = ChangeDateText(Arg(AArgs, u"AChangeDate"));
    struct TSeriesTable {
        const char16_t* Table;
        const char16_t* NameColumn;
        bool HasChangeDate;
    };
    // The order of this list is the order of the search. The table comes before the department:
    // INVOICEIDENTITY with department 5 tries IdentityInvoice for 5, IdentityInvoice for -1, then
    // IdentityFields for 5 and for -1. A row without a department in IdentityInvoice thus wins
    // over a department's row in IdentityFields.
    std::vector<TSeriesTable> tables;
    if (SameText(name, u"BILLIDENTITY") || SameText(name, u"INVOICEIDENTITY"))
        tables.push_back({u"IdentityInvoice", u"DbTableName", false});
    tables.push_back({u"IdentityFields", u"DBTableName", true});
    std::vector<int> departments;
    // Zero and negative departments add no entry of their own, so such a call searches only the
    // shared rows, those with -1.
    if (department > 0) departments.push_back(department);
    departments.push_back(-1);

    const Variant identity = InTransaction(ASession, [&]() -> Variant {
        for (const auto& t : tables)
            for (int dep : departments) {
                const String table = t.Table;
                // The series' row: the first that the name, the hotel and the department find. The
                // update takes the write lock, so the row read after it is the one it counted on.
                const String row = u" WHERE rowid = (SELECT TOP 1 rowid FROM " + table + u" WHERE " + t.NameColumn +
                                   u" = ? AND HotelCustomerNumber = ? AND FkDepartment = ?)";
                const std::vector<Variant> key{Variant(name), Variant(hotel), Variant(dep)};
                // The values must follow the question marks of the statement: the increase, the
                // change date if the table has one, then the three key values. The SELECT below
                // reuses row and key unchanged, so both statements address the same row.
                std::vector<Variant> params{Variant(increase)};
                if (t.HasChangeDate) params.push_back(Variant(changeDate));
                params.insert(params.end(), key.begin(), key.end());
                const String update = u"UPDATE " + table + u" SET IdentityField = IdentityField + ?" +
                                      (t.HasChangeDate ? u", ChangeDate = ?" : u"") + row;
                // No row counted means that this series does not exist, and the next candidate is
                // tried. Nothing has been changed up to then.
                if (ASession.Execute(update, params).RowsAffected == 0) continue;
                const TDbResult r = ASession.Execute(u"SELECT IdentityField FROM " + table + row, key);
                // The row already holds the advanced value, so the increase is taken off again.
                // With IdentityField 57 and Increase 3 the row now holds 60 and the caller gets
                // 57, leaving 57 to 59 for its use.
                if (const TDbRow* found = FirstRow(r))
                    return Variant(static_cast<int>(found->at(0).AsInt64() - increase));
            }
        // Reached when no candidate gave a row. The exception leaves through InTransaction, which
        // rolls back a transaction it opened itself.
        Raise(u"GetNextNumber: there is no number series " + name + u" for hotel customer " + IntToStr(hotel) + u".");
    });
    // A call without the Identity argument still advances the series; the number is just not
    // handed back.
    if (TSqliteProcArg* out = OutputArg(AArgs, u"Identity")) out->Value = identity;
    return {};
}

// ---- deleting customers -----------------------------------------------------------------------

// Customers that are not a hotel's own row and match ACondition, with their links.
TDbResult DeleteCustomers(TDbBackend& ASession, const String& ACondition) {
    const TDateTime started = Clock().Now();
    // ACondition becomes part of the SQL text, so it must be fixed text from this unit and never a
    // caller's value. The brackets keep an OR inside it from bypassing the two hotel checks, where
    // NULL counts as "not a hotel".
    const String which = u"SELECT CustomerNumber FROM Customer WHERE (" + ACondition +
                         u") AND ISNULL(HotelNumber, 0) <= 0 AND ISNULL(LocalHotel, 0) = 0";
    const auto counts = InTransaction(ASession, [&] {
        int64_t total = 0;
        // The links have to go before the customers: the subquery picks its numbers from Customer,
        // and once those rows are deleted it would find none and leave the links behind.
        for (const char16_t* link : {u"CustomerGeographic", u"CustomerAttachmentXTab"})
            total += ASession.Execute(u"DELETE FROM " + String(link) + u" WHERE CustomerNumber IN (" + which + u")")
                         .RowsAffected;
        const int64_t deleted =
            ASession.Execute(u"DELETE FROM Customer WHERE CustomerNumber IN (" + which + u")").RowsAffected;
        // Two customers with three area links and one attachment link give the pair 2 and 6.
        return std::pair<int64_t, int64_t>(deleted, total + deleted);
    });
    TDbResultSet set;
    set.Columns = {{u"Deleted", ftInteger}, {u"TotalRowsAffected", ftInteger}, {u"TimeSpent", ftDateTime}};
    // The values stand in the order of the columns above. A clock set back during the run would
    // make the time negative, so it is held at 0.
    set.Rows.push_back({Variant(static_cast<int>(counts.first)), Variant(static_cast<int>(counts.second)),
                        Variant::FromDateTime(std::max(0.0, Clock().Now() - started))});
    TDbResult result;
    result.Sets.push_back(std::move(set));
    return result;
}

// A NULL mark counts as 0, so customers that were never marked are kept.
TDbResult DeleteOldCustomers(TDbBackend& ASession, std::vector<TSqliteProcArg>&) {
    return DeleteCustomers(ASession, u"ISNULL(MARKASDELETED, 0) <> 0");
}

// Both names must be missing; a customer with just one of them is kept.
TDbResult DeleteInvalidCustomers(TDbBackend& ASession, std::vector<TSqliteProcArg>&) {
    return DeleteCustomers(ASession, u"ISNULL(LASTNAME, '') = '' AND ISNULL(FIRSTNAME, '') = ''");
}

TDbResult CopyAttachments(TDbBackend& ASession, std::vector<TSqliteProcArg>& AArgs) {
    const Variant from = Arg(AArgs, u"OldCustomerNumber"), to = Arg(AArgs, u"NewCustomerNumber");
    if (from.IsNull() || to.IsNull()) Raise(u"CopyAttachments: OldCustomerNumber and NewCustomerNumber are needed.");
    // The parameters are bound as new, old, new: the number to insert, the source customer and the
    // customer whose existing links are left out. Copying a customer to itself therefore inserts
    // nothing.
    ASession.Execute(
        u"INSERT INTO CustomerAttachmentXTab (AttachmentNumber, CustomerNumber) SELECT AttachmentNumber, ? "
        u"FROM CustomerAttachmentXTab WHERE CustomerNumber = ? AND AttachmentNumber NOT IN "
        u"(SELECT AttachmentNumber FROM CustomerAttachmentXTab WHERE CustomerNumber = ?)",
        {to, from, to});
    return {};
}

// ---- scalar functions -------------------------------------------------------------------------

Variant CustomerGeographics(TDbBackend& ASession, const std::vector<Variant>& AArgs) {
    if (AArgs[0].IsNull()) return Null();
    // Sorting by text after the sort number keeps the order stable when areas share a number.
    const TDbResult r = ASession.Execute(u"SELECT G.Text FROM CustomerGeographic CG INNER JOIN Geographic G ON "
                                         u"G.GeographicNumber = CG.GeographicNumber WHERE CG.CustomerNumber = ? "
                                         u"ORDER BY G.SortNumber, G.Text",
                                         {AArgs[0]});
    if (r.Sets.empty() || r.Sets[0].Rows.empty()) return Null();
    String text;
    for (const auto& row : r.Sets[0].Rows) text += (text.empty() ? u"" : u", ") + VarToStr(row[0]);
    return Variant(text);
}

// Compares whole numbers instead of searching the text, so hotel 1 is not found in "12,21", while
// "07" does match hotel 7.
Variant IsHotelInHotelList(const std::vector<Variant>& AArgs) {
    if (AArgs[0].IsNull() || AArgs[1].IsNull()) return Variant(0);
    int64_t hotel = 0;
    if (!TryStrToInt64(Trim(VarToStr(AArgs[0])), hotel)) return Variant(0);
    const String list = VarToStr(AArgs[1]);
    size_t at = 0;
    // For hotel 7 and "12, 7" the first piece is "12"; at then becomes 3 and the piece " 7",
    // trimmed, matches. The bound includes the size itself, so an empty list or a trailing comma
    // gives one empty piece, which is no number and is skipped.
    while (at <= list.size()) {
        size_t end = list.find(u',', at);
        if (end == String::npos) end = list.size();
        int64_t n = 0;
        if (TryStrToInt64(Trim(list.substr(at, end - at)), n) && n == hotel) return Variant(1);
        at = end + 1;
    }
    return Variant(0);
}

Variant GetTaxAmount(TDbBackend& ASession, const std::vector<Variant>& AArgs) {
    if (AArgs[0].IsNull()) return Null();
    const TDbResult r = ASession.Execute(
        u"SELECT Pieces, PriceOverwrite, VATValue FROM Transactions WHERE TransactionNumber = ?", {AArgs[0]});
    const TDbRow* row = FirstRow(r);
    if (!row) return Null();
    const double pieces = row->at(0).IsNull() ? 0 : row->at(0).AsDouble();
    const double price = row->at(1).IsNull() ? 0 : row->at(1).AsDouble();
    const double vat = row->at(2).IsNull() ? 0 : row->at(2).AsDouble();
    // At -100 the divisor below would be zero, and beyond that negative, so no tax can be worked
    // out.
    if (vat <= -100) return Null();
    const double tax = pieces * price * vat / (100 + vat);
    // The raw value counts ten-thousandths. 1 piece at 10.00 with 19 % gives 1.5966; times 100 and
    // rounded that is 160 cents, times 100 again is raw 16000, or 1.60. Halves round away from
    // zero, so a refund mirrors its charge.
    return Variant(Currency::FromRaw(static_cast<int64_t>(std::llround(tax * 100)) * 100));
}

Variant GetFieldValueByDataType(TDbBackend& ASession, const std::vector<Variant>& AArgs) {
    if (AArgs[0].IsNull() || AArgs[1].IsNull() || AArgs[2].IsNull()) return Null();
    // Goes from the object id to the table's name and from there to the declared type of its
    // column. Only user tables (xtype U) count, and the letter case of the column name is ignored.
    const TDbResult r = ASession.Execute(
        u"SELECT p.type FROM sysobjects o, pragma_table_info(o.name) p WHERE o.id = ? AND o.xtype = 'U' "
        u"AND p.name = ? COLLATE NOCASE",
        {AArgs[0], Variant(Trim(VarToStr(AArgs[1])))});
    const TDbRow* row = FirstRow(r);
    if (!row) return Null();
    const String type = UpperCase(VarToStr(row->at(0)));
    const String value = Trim(VarToStr(AArgs[2]));
    // Only the beginning is compared because a declared type may carry a size, as in
    // DECIMAL(19,4).
    auto starts = [&](const char16_t* prefix) { return type.rfind(prefix, 0) == 0; };
    if (starts(u"INT") || starts(u"SMALLINT") || starts(u"TINYINT") || starts(u"BIGINT") || starts(u"BIT")) {
        int64_t n = 0;
        // Text that is no whole number gives NULL, even for a BIT column: "1" converts, "True"
        // does not.
        return TryStrToInt64(value, n) ? Variant(n) : Null();
    }
    if (starts(u"MONEY") || starts(u"DECIMAL") || starts(u"NUMERIC") || starts(u"FLOAT") || starts(u"REAL")) {
        // Audited numbers are written with a point for decimals, as the server's text of them.
        Currency c;
        return TryStrToCurr(value, c, TFormatSettings::Invariant()) ? Variant(c) : Null();
    }
    // The original text is returned, not the trimmed copy, so blanks around it survive.
    return Variant(VarToStr(AArgs[2]));
}

// ---- the server agent's jobs ------------------------------------------------------------------

// A job id as the server writes it: in braces, upper case.
String BracedJobId(const String& AId) {
    // "ab-1" and "{ab-1}" both become "{AB-1}", so ids written in different ways can be compared
    // as texts.
    String id = Trim(AId);
    if (!id.empty() && id.front() == u'{') id.erase(0, 1);
    if (!id.empty() && id.back() == u'}') id.pop_back();
    return u"{" + UpperCase(id) + u"}";
}

// sp_help_job [@job_id] [, @job_name]: one row per job (all of them without arguments), from the
// jobs table of the embedded database; none when it has no such table.
TDbResult HelpJob(TDbBackend& ASession, std::vector<TSqliteProcArg>& AArgs) {
    TDbResultSet set;
    set.Columns = {{u"job_id", ftGuid, 38},
                   {u"name", ftString, 128},
                   {u"enabled", ftByte},
                   {u"current_execution_status", ftInteger}};
    const Variant id = Arg(AArgs, u"job_id"), name = Arg(AArgs, u"job_name");
    // Looks for the table first, since selecting from a missing table would be an error instead of
    // an empty answer.
    const TDbResult table = ASession.Execute(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?",
                                             {Variant(String(SqliteJobsTable))});
    if (FirstRow(table) && FirstRow(table)->at(0).AsInteger() > 0) {
        const TDbResult jobs = ASession.Execute(u"SELECT job_id, name, enabled, current_execution_status FROM " +
                                                String(SqliteJobsTable) + u" ORDER BY name");
        for (const TDbRow& row : jobs.Sets.at(0).Rows) {
            const String jobId = BracedJobId(VarToStr(row[0]));
            // Both sides go through BracedJobId, so the caller's way of writing the id does not
            // matter. When id and name are both given, a job must match both; an empty argument
            // filters nothing.
            if (!id.IsNull() && !id.IsEmpty() && jobId != BracedJobId(VarToStr(id))) continue;
            if (!name.IsNull() && !name.IsEmpty() && !SameText(VarToStr(row[1]), VarToStr(name))) continue;
            set.Rows.push_back({Variant(jobId), row[1], Variant::FromInteger(row[2].AsInteger(), varByte),
                                Variant(static_cast<int>(row[3].AsInt64()))});
        }
    }
    TDbResult result;
    result.Sets.push_back(std::move(set));
    return result;
}

}  // namespace

// The parameter lists fix the order for calls by position, and their names are the ones Arg and
// OutputArg look up. The true on Identity marks it as output. The number after each function name
// is its argument count, which the functions rely on when they index AArgs without checking its
// size.
VELMORA_STARTUP_CODE void Initialization() {
    RegisterSqliteProcedure(u"GetNextNumber", GetNextNumber,
                            {{u"TableName", ftString},
                             {u"Increase", ftInteger},
                             {u"Identity", ftInteger, true},
                             {u"HotelCustomerNumber", ftInteger},
                             {u"LoginPkDepartment", ftInteger},
                             {u"AChangeDate", ftString}});
    RegisterSqliteProcedure(u"DeleteOldCustomers", DeleteOldCustomers, {{u"DeletedFrom", ftInteger}});
    RegisterSqliteProcedure(u"DeleteInvalidCustomers", DeleteInvalidCustomers);
    RegisterSqliteProcedure(u"CopyAttachments", CopyAttachments,
                            {{u"OldCustomerNumber", ftInteger}, {u"NewCustomerNumber", ftInteger}});
    // A procedure of the server agent's database: called by name, never listed as the hotel database's.
    RegisterSqliteProcedure(u"sp_help_job", HelpJob, {{u"job_id", ftGuid}, {u"job_name", ftString}},
                            TSqliteObjectScope::Server);
    RegisterSqliteFunction(u"CustomerGeographics", 1, TSqliteSessionFunction(CustomerGeographics));
    RegisterSqliteFunction(u"IsHotelInHotelList", 2, TSqliteScalarFunction(IsHotelInHotelList));
    RegisterSqliteFunction(u"GetTaxAmount", 1, TSqliteSessionFunction(GetTaxAmount));
    RegisterSqliteFunction(u"GetFieldValueByDataType", 3, TSqliteSessionFunction(GetFieldValueByDataType));
}

// Repeats the names registered above, so an object added there needs its name here too.
void Finalization() {
    for (const char16_t* p :
         {u"GetNextNumber", u"DeleteOldCustomers", u"DeleteInvalidCustomers", u"CopyAttachments", u"sp_help_job"})
        UnregisterSqliteProcedure(p);
    for (const char16_t* f :
         {u"CustomerGeographics", u"IsHotelInHotelList", u"GetTaxAmount", u"GetFieldValueByDataType"})
        UnregisterSqliteFunction(f);
}

}  // namespace VelmoraServerObjects
