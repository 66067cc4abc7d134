// The cash-register journal: the statement's eleven parts and their lists, run on the embedded hotel
// database over a small fixture of sales, billed folios and drawer openings, with the period's bounds.
#include "domain/DomainFixture.h"
#include "domain/cash/CashBoxFX.h"
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Row is the one place that inserts; Fixture, Sale and Opening call it with rows tied together by
// fixed keys: hotel 100, user 7, ware 30 in group 3, cash box 5, bill 900. Changing a key means
// changing it in each of these and in the expected values. A test calls Fixture itself, because
// the first one examines only the SQL text and needs no rows.
class CashBoxJournalTest : public DomainTest {
protected:
    // Inserts a row with the given columns; every other NOT NULL column without a default gets 0.
    void Row(const String& Table, const std::map<String, Variant>& Values) {
        // The three grow together in add, so the nth question mark stands for the nth column and
        // takes the nth value.
        String columns, marks;
        std::vector<Variant> params;
        const auto add = [&](const String& Column, const Variant& Value) {
            columns += (columns.empty() ? u"" : u", ") + Column;
            marks += marks.empty() ? u"?" : u", ?";
            params.push_back(Value);
        };
        // The given values go in first, in the map's key order; the loop after them only fills
        // gaps.
        for (const auto& [column, value] : Values) add(column, value);
        // A table that the definition lacks gives null here, and the insert then carries the given
        // columns alone.
        const TTableDef* def = VelmoraDef->GetTableByName(Table);
        for (int i = 0; def != nullptr && i < def->Count(); ++i) {
            const TAttribute& a = *def->Items(i);
            bool given = false;
            // The comparison ignores case, so a caller may write UserIdNumber for UserIDNumber
            // without the column being added a second time, which the INSERT would not accept.
            for (const auto& v : Values) given = given || SameText(v.first, a.FieldName);
            // Auto-increment columns are left out so that the database numbers the row itself; a 0
            // here would become the key.
            if (!given && a.Original && a.Required && a.DataType != ftAutoInc) add(a.FieldName, Variant(0));
        }
        // Table and column names become part of the statement's text, while the values travel as
        // parameters.
        Exec(u"INSERT INTO " + Table + u" (" + columns + u") VALUES (" + marks + u")", params);
    }
    void Fixture() {
        // CustomerNumber 100 is what the other rows hold as HotelCustomerNumber or
        // FK_CustomerHotel, and LastName is what the journal must return as HotelName.
        Row(u"Customer", {{u"CustomerNumber", Variant(100)},
                          {u"CustomerTypeNumber", Variant(7)},
                          {u"HotelNumber", Variant(1)},
                          {u"LastName", Variant(u"Hotel One")}});
        // The sales, the invoice and the openings all carry user 7, so each listed line has to
        // show ANNA.
        Row(u"Personel", {{u"UserIDNumber", Variant(7)},
                          {u"UserIDCode", Variant(u"ANNA")},
                          {u"DateOfPassword", Variant(u"2026-01-01")}});
        Row(u"WareGroups", {{u"WareGroupNumber", Variant(3)}, {u"Text", Variant(u"Drinks")}});
        Row(u"Ware", {{u"WareNumber", Variant(30)}, {u"WareGroupNumber", Variant(3)}, {u"WareName", Variant(u"Beer")}});
        // Opening refers to this key twice, as the number 5 in FK_CashBox and as the text "5" in
        // Key1.
        Row(u"CashBox", {{u"PK_CashBox", Variant(5)},
                         {u"Name", Variant(u"Bar")},
                         {u"CashRegisterMarking", Variant(u"REG5")},
                         {u"FK_CustomerHotel", Variant(100)}});
        // Folio 1 has no bill; folio 2 is billed (bill 900).
        for (int folio : {1, 2})
            Row(u"Folios", {{u"FolioNumber", Variant(folio)},
                            {u"HotelCustomerNumber", Variant(100)},
                            {u"ReferenceNumber", Variant(50)},
                            {u"GuestNumber", Variant(1)}});
        // Bill 900 is what joins folio 2 to the invoice below and to the sale made with 900 as its
        // bill.
        Row(u"FolioBillXTab",
            {{u"FolioNumber", Variant(2)}, {u"BillNumber", Variant(900)}, {u"HotelCustomerNumber", Variant(100)}});
        // The invoice number differs from the bill number on purpose of the lookup: the receipt is
        // found by 4000 and must then show 900.
        Row(u"Invoices", {{u"BillNumber", Variant(900)},
                          {u"HotelCustomerNumber", Variant(100)},
                          {u"InvoiceNumber", Variant(4000)},
                          {u"UserIdNumber", Variant(7)},
                          {u"DateTimeStamp", Variant(u"2026-03-10 12:00:00.000")}});
        // Midnight is the first instant of 10 March and belongs to that day, so the lower bound is
        // inclusive.
        Sale(1, u"2026-03-10 00:00:00.000", 0);
        Sale(2, u"2026-03-10 23:59:59.997", 900);  // the day's last instant: in
        Sale(1, u"2026-03-11 00:00:00.000", 0);    // the next day's first: out
        for (const char16_t* when :
             {u"2026-03-10 08:00:00.000", u"2026-03-10 09:00:00.000", u"2026-03-10 10:00:00.000"})
            Opening(when);
    }
    // When is a Variant so that a test can stamp the sale by text or by a date-time value.
    void Sale(int Folio, const Variant& When, int Bill) {
        // A Bill of 0 leaves InvoiceBillNumber NULL, which marks a sale not yet billed; 900 is
        // stored as it is.
        Row(u"Transactions", {{u"FolioNumber", Variant(Folio)},
                              {u"HotelCustomerNumber", Variant(100)},
                              {u"DateStamp", When},
                              {u"ShowOnBillFlag", Variant(1)},
                              {u"UserIDNumber", Variant(7)},
                              {u"WareNumber", Variant(30)},
                              {u"Pieces", Variant(2)},
                              {u"PriceOverwrite", Variant(25.0)},
                              {u"VATValue", Variant(25)},
                              {u"FK_DepartmentNumber", Variant(1)},
                              {u"InvoiceBillNumber", Bill > 0 ? Variant(Bill) : Null()},
                              {u"Payment", Variant(0)}});
    }
    void Opening(const String& When) {
        Row(u"Audit_Log_Transactions", {{u"Table_Name", Variant(u"CashBox")},
                                        {u"Modified_Date", Variant(When)},
                                        {u"FK_UserIdNumber", Variant(7)},
                                        {u"FK_CashBox", Variant(5)}});
        // The detail row needs the number the database gave the header row above, so it is read
        // back with MAX straight after that insert. Another header inserted in between would take
        // the detail row instead.
        Row(u"Audit_Log_Data",
            {{u"Audit_Log_Transaction_Id", One(u"SELECT MAX(Audit_Log_Transaction_Id) FROM Audit_Log_Transactions")},
             {u"Col_Name", Variant(u"OpenCount")},
             {u"Key1", Variant(u"5")},
             {u"New_Value", Variant(u"1")}});
    }
    // Gives midnight at the start of a day in March 2026; a time of day can be added to it.
    static TDateTime Day(int D) { return EncodeDate(2026, 3, static_cast<uint16_t>(D)); }
};

TEST_F(CashBoxJournalTest, TheStatementHasElevenPartsAndTheListsOnlyWhereTheyBelong) {
    // CreateSQL builds the statement without opening anything, so the text can be checked on its
    // own.
    TCashBoxFX q(nullptr);
    q.SelectForJournalReport(Day(10), Day(12), u"", u"", u"", u"", u"");
    q.CreateSQL();
    const String sql = q.GetSQL().GetText();
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test for the prefix.
    EXPECT_EQ(sql.rfind(u"/*TCashBoxFX.SelectForJournalReport*/\r\n/*Cash Incomplete Sales*/SELECT \r\n", 0), 0u);
    size_t unions = 0;
    for (size_t at = sql.find(u"\r\n\r\nUNION\r\n\r\n"); at != String::npos;
         at = sql.find(u"\r\n\r\nUNION\r\n\r\n", at + 1))
        ++unions;
    // Ten separators stand between eleven parts.
    EXPECT_EQ(unions, 10u);
    // An empty list must leave its filter out altogether, since IN with nothing in the brackets is
    // not valid SQL.
    for (const char16_t* list : {u"C.CustomerNumber IN (", u"P.UserIDNumber IN (", u"W.WareNumber IN (",
                                 u"I.FkDepartment IN (", u"FK_CustomerHotel IN (", u"HotelCustomerNumber IN ("})
        EXPECT_EQ(sql.find(list), String::npos) << U8(list);
    // Day(12) is a midnight, yet the period has to reach the end of that day, so the upper bound
    // becomes 23:59:59:997.
    EXPECT_NE(
        sql.find(u"BETWEEN CONVERT(DATETIME, '20260310 00:00:00:000') AND CONVERT(DATETIME, '20260312 23:59:59:997')"),
        String::npos);
    EXPECT_NE(sql.find(u"/*Cash Drawer Opening*/SELECT "), String::npos);
    // 91 is the length of the expected text with its line break; a change to the sort columns
    // changes both.
    EXPECT_EQ(sql.substr(sql.size() - 91),
              u"ORDER BY LineDate, FolioNumber, BillNumber, Waregroup, TextOverwrite, CashRegisterMarking\r\n");

    TCashBoxFX lists(nullptr);
    // After the two days come the hotels, departments, users, ware groups and wares. The blank in
    // "30, 31" is dropped on the way into the statement.
    lists.SelectForJournalReport(Day(10), Day(10), u"100", u"1,2", u"7", u"3", u"30, 31");
    lists.CreateSQL();
    const String l = lists.GetSQL().GetText();
    // Users restrict parts 0, 1, 2 and 10; departments 0 to 2; ware groups part 0; wares parts 0 and 2.
    const auto count = [&l](const String& What) {
        size_t n = 0;
        for (size_t at = l.find(What); at != String::npos; at = l.find(What, at + 1)) ++n;
        return n;
    };
    // The column is spelled in two ways across the parts and the search respects case, so both
    // spellings are added up.
    EXPECT_EQ(count(u"P.UserIDNumber IN (7)") + count(u"P.UserIdNumber IN (7)"), 4u);
    EXPECT_EQ(count(u"T.FK_DepartmentNumber IN (1,2)") + count(u"I.FkDepartment IN (1,2)"), 3u);
    EXPECT_EQ(count(u"WG.WareGroupNumber IN (3)"), 1u);
    EXPECT_EQ(count(u"W.WareNumber IN (30,31)"), 2u);
    // The hotel list is the only one of the five that reaches all eleven parts.
    EXPECT_EQ(count(u"IN (100)"), 11u);

    // The lists are written into the SQL text, so anything but numbers and commas has to be
    // refused already at selection. Each text is tried as the first and as the last list.
    for (const char16_t* bad : {u"1) OR (1=1", u"7;DELETE Personel", u"'x'"}) {
        TCashBoxFX refused(nullptr);
        EXPECT_THROW(refused.SelectForJournalReport(Day(10), Day(10), bad, u"", u"", u"", u""), EVelmoraException)
            << U8(bad);
        EXPECT_THROW(refused.SelectForJournalReport(Day(10), Day(10), u"", u"", u"", u"", bad), EVelmoraException)
            << U8(bad);
    }
}

TEST_F(CashBoxJournalTest, TheDaysSalesAndTheLatestDrawerOpeningAreListed) {
    Fixture();
    TCashBoxFX q(nullptr);
    q.SelectForJournalReport(Day(10), Day(10), u"", u"", u"", u"", u"");
    TBasicClient* c = q.GetClient();
    c->Open();
    // Indexing a map creates a missing entry as 0, so an event without rows reads as 0 below.
    std::map<int, int> perEvent;
    for (c->First(); !c->Eof(); c->Next()) {
        ++perEvent[c->FieldByName(u"CBE").GetAsInteger()];
        EXPECT_EQ(c->FieldByName(u"UserIDCode").GetAsString(), u"ANNA");
        EXPECT_EQ(c->FieldByName(u"GroupDate").GetAsString(), u"20260310");
    }
    EXPECT_EQ(perEvent[0], 1);  // the sale on the folio without bill
    // The sale on the billed folio, at the day's last instant, and the receipt of its bill.
    EXPECT_EQ(perEvent[1], 2);
    EXPECT_EQ(perEvent[2], 0);  // nothing paid at the register
    EXPECT_EQ(perEvent[3], 1);  // three openings: the latest one
    // Two rows have event 1, so the transaction number is needed to pick the receipt. The checks
    // after it read the current row, hence ASSERT.
    ASSERT_TRUE(c->Locate(u"CBE;TransactionNumber", VarArrayOf({Variant(1), Variant(4000)}), TLocateOptions{}));
    EXPECT_EQ(c->FieldByName(u"BillNumber").GetAsInteger(), 900);
    EXPECT_EQ(c->FieldByName(u"FolioNumber").GetAsString(), u"2");
    ASSERT_TRUE(c->Locate(u"CBE", Variant(3), TLocateOptions{}));
    EXPECT_EQ(c->FieldByName(u"TextOverwrite").GetAsString(), u"Cash Drawer Opening");
    EXPECT_EQ(c->FieldByName(u"CashRegisterMarking").GetAsString(), u"REG5");
    EXPECT_EQ(c->FieldByName(u"HotelName").GetAsString(), u"Hotel One");

    TCashBoxFX nextDay(nullptr);
    nextDay.SelectForJournalReport(Day(11), Day(11), u"100", u"", u"", u"", u"");
    nextDay.GetClient()->Open();
    EXPECT_EQ(nextDay.GetClient()->GetRecordCount(), 1);  // only the next day's first sale; no opening
    EXPECT_EQ(nextDay.GetClient()->FieldByName(u"CBE").GetAsInteger(), 0);
}

// A datetime counts 1/300 s, so a sale stamped in the last two milliseconds of a day is stored as
// the day's last instant (.998 is .997) or as the next day's midnight (.999), as on the server: each
// sale is in exactly one day's journal, stamped by a text or by a date-time value.
TEST_F(CashBoxJournalTest, ASaleInTheLastMillisecondsOfADayIsInOneDaysJournal) {
    Fixture();
    // In 1/300 s, .998 is 299.4 and rounds to 299, still the same day; .999 is 299.7 and rounds to
    // 300, a full second, which is the next midnight.
    Sale(1, Variant(u"2026-03-12 23:59:59.998"), 0);
    Sale(1, Variant(u"2026-03-13 23:59:59.999"), 0);
    Sale(1, Variant::FromDateTime(Day(15) + EncodeTime(23, 59, 59, 998)), 0);
    Sale(1, Variant::FromDateTime(Day(16) + EncodeTime(23, 59, 59, 999)), 0);
    // The four sales add up to four over these days: the one stamped on the 13th counts on the
    // 14th, the one on the 16th counts on the 17th. The fixture's own rows lie on 10 and 11 March
    // and stay out.
    const struct { int Day, Sales; } days[] = {{12, 1}, {13, 0}, {14, 1}, {15, 1}, {16, 0}, {17, 1}};
    for (const auto& d : days) {
        TCashBoxFX q(nullptr);
        q.SelectForJournalReport(Day(d.Day), Day(d.Day), u"", u"", u"", u"", u"");
        TBasicClient* c = q.GetClient();
        c->Open();
        int sales = 0;
        // Only event 0, the sales on a folio without bill, is counted; all four sales are on folio
        // 1.
        for (c->First(); !c->Eof(); c->Next()) sales += c->FieldByName(u"CBE").GetAsInteger() == 0 ? 1 : 0;
        EXPECT_EQ(sales, d.Sales) << "2026-03-" << d.Day;
    }
}

}  // namespace
