// The cash-register journal: one statement that unites eleven parts, one per cash-box event in event
// order. Sales come from the folio, transaction and invoice tables; the other events from the
// database's audit log. Every part delivers the same columns, ordered by date. The caller's lists
// reach the statement only as the whole numbers read from them; the period only as dates.
#include "domain/cash/CashBoxFX.h"

#include "foundation/DateTimeKL.h"
#include "foundation/IntegerListCL.h"
#include "platform/rtl/DateTime.h"

#include <vector>

namespace {

using TLines = std::vector<String>;

// Collects the statement line by line. The bounds and lists must be filled before Columns and
// Sources run, because both lists and period are written into the text at that moment. An empty
// list means no restriction.
struct TJournal {
    String From, To;  // the period's bounds, quoted
    String Hotels, Departments, Users, WareGroups, Wares;
    TLines Lines;

    void Add(const String& ALine) { Lines.push_back(ALine); }
    void Add(std::initializer_list<String> ALines) { Lines.insert(Lines.end(), ALines); }
    // "<AHead><list>)" when the list is not empty.
    void In(const String& AHead, const String& AList) {
        // SQL does not accept an empty IN (), so an empty list adds no line at all. The head
        // brings the opening parenthesis: "  AND C.CustomerNumber IN (" with "3,7" ends as IN
        // (3,7). The line continues the ON or WHERE clause added just before it, so the place of
        // the call decides what is filtered.
        if (!AList.empty()) Add(AHead + AList + u")");
    }
    // BETWEEN includes both ends, which is why the upper bound has to be the last moment of the
    // final day.
    String Between() const { return u"BETWEEN CONVERT(DATETIME, " + From + u") AND CONVERT(DATETIME, " + To + u")"; }

    void Columns(int N);
    void Sources(int N);
    void AuditOfIdentity(const String& AAlias, const String& ASeries);
    void ReportTail();
};

bool OneOf(int N, std::initializer_list<int> Parts) {
    for (int p : Parts)
        if (p == N) return true;
    return false;
}

// Writes the select list of part N, from 0 to 10. A UNION matches columns by position, so each
// part must deliver the same 20 columns in the same order; a column added to one branch needs a
// counterpart, or NULL, in the others. The aliases used here (T, I, F, AT, d, d1) must be joined
// by Sources for the same N.
void TJournal::Columns(int N) {
    const String text = CashBoxEventTexts[static_cast<size_t>(N)];
    const String cbe = IntToStr(N);
    // The date comes from the sale, the invoice or the audit entry. Style 112 gives eight digits,
    // year first and without the time, so all lines of one day share a GroupDate.
    if (N == 0) Add(u"T.DateStamp AS LineDate, CONVERT(CHAR(8), T.DateStamp, 112) AS GroupDate");
    else if (N <= 2) Add(u"I.DateTimeStamp AS LineDate, CONVERT(CHAR(8), I.DateTimeStamp, 112) AS GroupDate");
    else Add(u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate");

    if (OneOf(N, {0, 10})) Add(u", T.Pieces");
    else if (OneOf(N, {1, 2})) Add(u", 1 AS Pieces");
    else Add(u", NULL AS Pieces");

    // For sales the sign follows the pieces alone: -2 pieces at 5 give -5, and 2 pieces at -5 give
    // 5. Price changes (5 and 6) put the old price here, and a petty cash change (4) puts the new
    // amount here.
    if (N == 0)
        Add(u", CASE WHEN T.Pieces < 0 THEN ABS(T.PriceOverwrite) * -1 ELSE ABS(T.PriceOverwrite) END AS PriceOverwrite");
    else if (OneOf(N, {5, 6}))
        Add(u", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.Old_Value AS VARCHAR)), 0) AS PriceOverwrite");
    else if (N == 4) Add(u", CAST(d.New_Value AS MONEY) AS PriceOverwrite");
    else Add(u", NULL AS PriceOverwrite");

    // Invoice numbers need no alias here, since a UNION takes its column names from the first
    // part, where this position is called TransactionNumber.
    if (N == 0) Add(u", T.TransactionNumber");
    else if (OneOf(N, {1, 2, 10})) Add(u", I.InvoiceNumber");
    else Add(u", NULL AS TransactionNumber");

    if (N == 0) {
        Add(u", dbo.GetTaxAmount(T.TransactionNumber) AS Tax, T.VatValue AS TaxPercent, T.TextOverwrite");
        // CBE is the event number of the line. A sale from part 0 carries 0 while its folio has no
        // bill and 1 once a bill is joined; the other parts write their own number.
        Add(u", WG.Text AS Waregroup, CASE WHEN I.BillNumber IS NULL THEN 0 ELSE 1 END AS CBE");
    } else if (OneOf(N, {5, 6})) {
        // For price changes the Tax column carries the new price, beside the old one in
        // PriceOverwrite.
        Add(u", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.New_Value AS VARCHAR)), 0) AS Tax, NULL AS TaxPercent");
        // The changed item is named in the two text columns: the ware and its group for part 5,
        // the room type and the product for part 6.
        Add(N == 5 ? u", W.WareName AS TextOverwrite, WG.Text AS Waregroup"
                   : u", RT.Type AS TextOverwrite, PR.ProductName AS Waregroup");
        Add(u", " + cbe + u" AS CBE");
    } else {
        // The event text is placed between single quotes as it is, so an entry of
        // CashBoxEventTexts must not contain an apostrophe.
        Add(u", NULL AS Tax, NULL AS TaxPercent, '" + text + u"' AS TextOverwrite, NULL AS Waregroup, " + cbe +
            u" AS CBE");
    }

    // FolioNumber is converted to text because the parts put different things there: a folio
    // number, a ware group's sort number or, in part 6, the date of the price. Part 5 uses both
    // columns for sort numbers, so that the final ORDER BY lists wares by group and then by ware.
    // Parts 7 and 9 show the report number from the audit entry as BillNumber.
    if (N == 0) Add(u", I.BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, T.FolioNumber) AS FolioNumber");
    else if (OneOf(N, {1, 2, 10}))
        Add(u", I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber");
    else if (OneOf(N, {3, 4, 8})) Add(u", NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber");
    else if (N == 5)
        Add(u", W.SortNumber AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, WG.SortNumber) AS FolioNumber");
    else if (N == 6)
        Add(u", NULL AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, PP.DateStamp) AS FolioNumber");
    else Add(u", d1.New_Value AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber");

    // Part 6 uses the marking column for the name of the price column that changed. The last
    // branch reads CashBox by its full name, so parts 0, 3, 4, 7, 8 and 9 must join that table
    // without an alias.
    if (OneOf(N, {1, 2, 10})) Add(u", I.CashRegisterMarking, I.ManufactIdFCU");
    else if (N == 5) Add(u", ''  AS CashRegisterMarking, '' AS ManufactIdFCU");
    else if (N == 6) Add(u", D.Col_Name AS CashRegisterMarking, '' AS ManufactIdFCU");
    else Add(u", CashBox.CashRegisterMarking, '' AS ManufactIdFCU");

    if (OneOf(N, {0, 1, 2, 10})) Add(u", F.ReferenceNumber, F.GuestNumber");
    else Add(u", NULL AS ReferenceNumber, NULL AS GuestNumber");

    // Parts 5 and 6 join no Customer row in their outer FROM, so they have no hotel to show.
    if (OneOf(N, {5, 6})) Add(u", NULL AS CustomerNumber, NULL AS HotelName");
    else Add(u", C.CustomerNumber, C.LastName AS HotelName");

    // This column has no NULL variant, so Sources has to join Personel in all eleven parts.
    Add(u", P.UserIDCode");
}

// The audited changes of one identity series in the period, under the data alias AAlias.
void TJournal::AuditOfIdentity(const String& AAlias, const String& ASeries) {
    // The alias matters to Columns, which reads the report number from d1. Parts 7 and 8 therefore
    // pass d1, while part 9 passes d and keeps d1 for the print that was copied.
    Add({u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
         u"INNER JOIN Audit_Log_Data " + AAlias + u" WITH (NOLOCK) ON " + AAlias +
             u".Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
         u"  AND AT.Table_Name = 'IdentityFields'", u"  AND " + AAlias + u".Col_Name = 'IdentityField'",
         u"  AND AT.Modified_Date " + Between(), u"  AND " + AAlias + u".Key1 = '" + ASeries + u"'"});
}

// The user, cash box and hotel of a report print.
void TJournal::ReportTail() {
    // The hotel is reached through the cash box, so an audit entry without a cash box drops out at
    // the inner join to Customer, even though CashBox itself is joined as outer.
    Add({u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
         u"LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox",
         u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel"});
    In(u"  AND C.CustomerNumber IN (", Hotels);
}

// Writes the FROM clause, the joins and the filters of part N, under the aliases that Columns has
// already used for the same N. In inner joins a filter in the ON clause works like one in WHERE,
// so several parts restrict their rows there.
void TJournal::Sources(int N) {
    const String payments = CashBoxPaymentKindsCSV;
    // Shared by parts 1 and 2. Bills are matched by number and hotel together, so equal bill
    // numbers of two hotels are not mixed up.
    const TLines billFolio{u"INNER JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.BillNumber = I.BillNumber",
                           u"  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber",
                           u"INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FBX.FolioNumber",
                           u"  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber"};
    switch (N) {
    case 0:
        // The RIGHT JOIN keeps folios that have no table. The bill and the invoice are outer joins
        // too, so a sale not yet billed stays in, with the NULL BillNumber that Columns turns into
        // CBE 0.
        Add({u"FROM FolioRestResTableChairsXTab FRTCX WITH (NOLOCK)",
             u"RIGHT JOIN Folios F WITH (NOLOCK) ON FRTCX.FolioNumber = F.FolioNumber",
             u"LEFT JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.FolioNumber = F.FolioNumber",
             u"  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber",
             u"LEFT JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = FBX.BillNumber",
             u"  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber",
             u"INNER JOIN Transactions T WITH (NOLOCK) ON F.FolioNumber = T.FolioNumber", u"  AND T.ShowOnBillFlag = 1",
             u"  AND T.DateStamp " + Between()});
        // This line extends the ON clause of the Transactions join. Part 0 has no WHERE, so each
        // of its filters must directly follow the inner join it belongs to.
        In(u"  AND T.FK_DepartmentNumber IN (", Departments);
        Add(u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = T.HotelCustomerNumber");
        In(u"  AND C.CustomerNumber IN (", Hotels);
        Add(u"INNER JOIN Personel P WITH (NOLOCK) ON T.UserIDNumber = P.UserIDNumber");
        In(u"  AND P.UserIDNumber IN (", Users);
        Add({u"LEFT JOIN Departments D WITH (NOLOCK) ON T.FK_DepartmentNumber = D.PK_Department",
             u"INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber"});
        In(u"  AND W.WareNumber IN (", Wares);
        Add(u"INNER JOIN WareGroups WG WITH (NOLOCK) ON WG.WareGroupNumber = W.WareGroupNumber");
        In(u"  AND WG.WareGroupNumber IN (", WareGroups);
        // These joins are outer so that a sale without a conference room or cash box still
        // appears, with a NULL marking.
        Add({u"LEFT JOIN ConferenceRooms CR WITH (NOLOCK) ON CR.ConferenceRoomNumber = FRTCX.TableNumber",
             u"LEFT JOIN TransactionsRelation WITH (NOLOCK) ON TransactionsRelation.FK_TransactionNumber = T.TransactionNumber",
             u"LEFT JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = TransactionsRelation.FK_CashBox"});
        break;
    case 1:
        Add(u"FROM Invoices I WITH (NOLOCK)");
        Lines.insert(Lines.end(), billFolio.begin(), billFolio.end());
        Add(u"INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber");
        In(u"  AND P.UserIDNumber IN (", Users);
        // Customer is an outer join here, so the hotel filter below goes to WHERE and tests the
        // invoice; in the ON clause it would only blank the hotel's name.
        Add({u"LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber",
             u"WHERE F.FolioNumber IN (SELECT FolioNumber FROM Transactions WITH (NOLOCK) WHERE Transactions.ShowOnBillFlag = 1 "
             u"AND Transactions.Payment = 0)",
             u"  AND I.DateTimeStamp " + Between()});
        In(u"AND I.HotelCustomerNumber IN (", Hotels);
        In(u"AND I.FkDepartment IN (", Departments);
        // Leaves out receipts that have a transaction with a payment kind above 0 or a ware of
        // type 4. A receipt paid by kind 3 is thus dropped here and picked up by part 2; one whose
        // only payment is of kind 5 appears in neither.
        Add({u"AND I.BillNumber NOT IN (", u"  SELECT DISTINCT Invoices.BillNumber", u"  FROM Invoices WITH (NOLOCK)",
             u"  INNER JOIN Transactions WITH (NOLOCK) ON Invoices.BillNumber = Transactions.InvoiceBillNumber",
             u"    AND Transactions.ShowOnBillFlag = 1",
             u"  INNER JOIN Ware WITH (NOLOCK) ON Transactions.WareNumber = Ware.WareNumber",
             u"  WHERE (Transactions.Payment > 0 OR Ware.Type = 4)", u"  AND Invoices.DateTimeStamp " + Between(),
             u")"});
        break;
    case 2:
        Add(u"FROM Invoices I WITH (NOLOCK)");
        Lines.insert(Lines.end(), billFolio.begin(), billFolio.end());
        // This join gives one row per matching payment, but no column of T is selected in part 2.
        // A receipt settled with two such payments gives two equal rows, which the UNION folds
        // into one.
        Add({u"INNER JOIN Transactions T WITH (NOLOCK) ON I.BillNumber = T.InvoiceBillNumber",
             u"  AND T.HotelCustomerNumber = I.HotelCustomerNumber", u"  AND T.ShowOnBillFlag = 1",
             u"  AND T.Payment IN (" + payments + u")",
             u"INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber"});
        In(u"  AND W.WareNumber IN (", Wares);
        Add({u"INNER JOIN WareGroups WG WITH (NOLOCK) ON W.WareGroupNumber = WG.WareGroupNumber",
             u"INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber"});
        In(u"  AND P.UserIDNumber IN (", Users);
        // The period is tested on the date of the payment, while the line shows the date of the
        // invoice.
        Add({u"LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber",
             u"WHERE T.DateStamp " + Between()});
        In(u"AND I.HotelCustomerNumber IN (", Hotels);
        In(u"AND I.FkDepartment IN (", Departments);
        Add(String());
        break;
    case 3:
    case 4: {
        // Both parts read the audit log of CashBox and differ in the audited column: the drawer
        // counter for 3, the amount for 4.
        const String column = N == 3 ? u"OpenCount" : u"Amount";
        Add({u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
             u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
             u"  AND AT.Table_Name = 'CashBox'", u"  AND d.Col_Name = '" + column + u"'",
             u"INNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox"});
        In(u"  AND CashBox.FK_CustomerHotel IN (", Hotels);
        // The subselect keeps only the highest transaction id per audited key within the period.
        // If one cash box has the entries 10, 14 and 19, only 19 gives a line. The outer query
        // needs no date test of its own, because the ids are already bounded.
        Add({u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel",
             u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
             u"WHERE AT.Audit_Log_Transaction_Id IN (", u"  SELECT MAX(t.Audit_Log_Transaction_Id)"});
        if (N == 3)
            Add({u"  FROM Audit_Log_Transactions T WITH (NOLOCK)",
                 u"    INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id",
                 u"      AND t.Table_Name = 'CashBox' AND d.Col_Name = 'OpenCount'"});
        else
            Add({u"  FROM Audit_Log_Transactions t WITH (NOLOCK)",
                 u"  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id",
                 u"  AND t.Table_Name = 'CashBox'", u"  AND d.Col_Name = 'Amount'"});
        Add({u"  WHERE t.Modified_Date " + Between(), u"  GROUP BY d.Key1", u")"});
        break;
    }
    case 5:
        Add({u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
             u"  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
             u"    AND AT.Table_Name = 'Ware' AND d.Col_Name = 'Price'",
             u"  INNER JOIN Ware W WITH (NOLOCK) ON W.WareNumber = d.Key1"});
        // A ware is tied to a hotel only through its departments, so the filter is a whole
        // subselect, left out entirely when no hotel is given. Its C is local to the subselect and
        // cannot be used by Columns.
        if (!Hotels.empty())
            Add({u"    AND W.WareNumber IN (", u"    SELECT W1.WareNumber FROM Ware W1 WITH (NOLOCK)",
                 u"      INNER JOIN WareDepartmentsXtab WDX WITH (NOLOCK) ON W.WareNumber = WDX.WareNumber",
                 u"      INNER JOIN Departments DEP WITH (NOLOCK) ON DEP.PK_Department = WDX.FK_Department",
                 u"      INNER JOIN Customer C WITH (NOLOCK) ON C.HotelNumber = DEP.HotelNumber",
                 u"    WHERE C.CustomerNumber IN (" + Hotels + u")", u" \t )"});
        Add({u"  INNER JOIN Waregroups WG WITH (NOLOCK) ON W.WaregroupNumber = WG.WaregroupNumber",
             u"  INNER JOIN Personel p  WITH (NOLOCK) ON p.UserIdNumber = AT.FK_UserIdNumber",
             u"  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox",
             u"WHERE AT.Modified_Date " + Between()});
        break;
    case 6:
        // A product price is identified by three audit keys: product, date and room type. The LIKE
        // pattern takes in each column with Price in its name, so one transaction that changes two
        // of them gives two lines.
        Add({u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
             u"  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
             u"    AND AT.Table_Name = 'ProductPrice' AND D.Col_Name LIKE '%Price%'",
             u"  INNER JOIN ProductPrice PP WITH (NOLOCK) ON PP.ProductNumber = d.Key1",
             u"    AND PP.DateStamp = d.Key2 AND PP.RoomTypeNumber = d.Key3",
             u"  INNER JOIN Products PR WITH (NOLOCK) ON PR.ProductNumber = PP.ProductNumber"});
        // Products are linked to hotels by their own table, so the whole subselect is added or
        // left out with the list.
        if (!Hotels.empty())
            Add({u"    AND PR.ProductNumber IN (",
                 u"    SELECT PHX.ProductNumber FROM ProductHotelXtab PHX WITH (NOLOCK)",
                 u"    WHERE PHX.HotelCustomerNumber IN (" + Hotels + u")", u"\t)"});
        Add({u"  LEFT JOIN RoomTypes RT WITH (NOLOCK) ON RT.RoomTypeNumber = PP.RoomTypeNumber",
             u"  INNER JOIN Personel P  WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
             u"  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox",
             u"WHERE AT.Modified_Date " + Between()});
        break;
    case 7:
    case 8:
        // The two kinds of report draw their numbers from separate identity series, and the series
        // name is what tells the events apart in the log.
        AuditOfIdentity(u"d1", N == 7 ? u"CASHBOXREPORTPRINTIDENTITY" : u"CASHBOXXREPORTPRINTIDENTITY");
        ReportTail();
        break;
    case 9:
        AuditOfIdentity(u"d", u"CASHBOXREPORTPRINTCOPYIDENTITY");
        // The link table leads from the audit entry of the copy (Id2) to that of the original
        // print (Id1). The date and user come from the copy, the report number from the original.
        // Only the copy is bound to the period, so a copy of an older report is still listed.
        Add({u"INNER JOIN Audit_Log_TransactionAudit_Log_TransactionXTab Xtab WITH (NOLOCK) ON "
             u"Xtab.FKAudit_Log_Transaction_Id2 = AT.Audit_Log_Transaction_Id",
             u"INNER JOIN Audit_Log_Transactions t1 WITH (NOLOCK) ON t1.Audit_Log_Transaction_Id = xtab.FKAudit_Log_Transaction_Id1",
             u"INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = t1.Audit_Log_Transaction_Id",
             u"  AND t1.Table_Name = 'IdentityFields'", u"  AND d1.Col_Name = 'IdentityField'",
             u"  AND d1.Key1 = 'CASHBOXREPORTPRINTIDENTITY'"});
        ReportTail();
        break;
    default:
        // Part 10, the receipt copies: a change of CopyPrinted is traced to its invoice by bill
        // number, hotel and department, the three audit keys.
        Add({u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
             u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
             u"  AND AT.Table_Name = 'Invoices'", u"  AND d.Col_Name = 'CopyPrinted'",
             u"INNER JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = d.Key1", u"  AND I.HotelCustomerNumber = d.Key2",
             u"  AND I.FkDepartment = d.Key3"});
        In(u"  AND I.HotelCustomerNumber IN (", Hotels);
        Add({u"INNER JOIN FolioBillXTab WITH (NOLOCK) ON FolioBillXTab.BillNumber = I.BillNumber",
             u"INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FolioBillXTab.FolioNumber",
             u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = FolioBillXTab.HotelCustomerNumber",
             u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber"});
        In(u"  AND P.UserIdNumber IN (", Users);
        // Restricts the copies to invoices with a payment made at a cash register, the same
        // payment kinds as in part 2.
        Add({u"INNER JOIN Transactions T WITH (NOLOCK) ON I.BillNumber = T.InvoiceBillNumber",
             u"  AND T.HotelCustomerNumber = I.HotelCustomerNumber", u"  AND T.ShowOnBillFlag = 1",
             u"  AND T.Payment IN (" + payments + u")",
             u"LEFT OUTER JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox",
             u"WHERE AT.Modified_Date " + Between()});
        break;
    }
}

}  // namespace

void TCashBoxFX::SelectForJournalReport(TDateTime AFromDate, TDateTime AToDate, const String& AHotelNumberCSV,
                                        const String& ADepartmentCSV, const String& AUserIdNumberCSV,
                                        const String& AWareGroupCSV, const String& AWareCSV) {
    TJournal j;
    // Every list is read before anything changes: a list that is not all whole numbers leaves the
    // query as it was.
    const String method = u"SelectForJournalReport";
    // The lists go into the statement as text, not as parameters, so they must come from this
    // number reader and never straight from the arguments.
    j.Hotels = TIntegerListCL::CSV(AHotelNumberCSV, ClassName(), method);
    j.Departments = TIntegerListCL::CSV(ADepartmentCSV, ClassName(), method);
    j.Users = TIntegerListCL::CSV(AUserIdNumberCSV, ClassName(), method);
    j.WareGroups = TIntegerListCL::CSV(AWareGroupCSV, ClassName(), method);
    j.Wares = TIntegerListCL::CSV(AWareCSV, ClassName(), method);
    j.From = u"'" + FormatDateTime(SortableDateFormat, AFromDate) + u" 00:00:00:000'";
    // The last day counts in full. SQL Server's DATETIME moves in steps of about 3 milliseconds,
    // and 997 is the last one before midnight; 999 would round up into the next day.
    j.To = u"'" + FormatDateTime(SortableDateFormat, AToDate) + u" 23:59:59:997'";

    for (int n = 0; n < CashBoxEventCount; ++n) {
        // The UNION stands between parts only, so eleven parts need ten. It also removes equal
        // rows, on which part 2 relies; UNION ALL would list a receipt once per payment.
        if (n == 0) j.Add(u"/*" + StatementClassName() + u".SelectForJournalReport*/");
        else j.Add({String(), u"UNION", String()});
        j.Add(u"/*" + String(CashBoxEventTexts[static_cast<size_t>(n)]) + u"*/SELECT ");
        // Both calls must get the same n, and the select list has to come before its FROM clause.
        j.Columns(n);
        j.Sources(n);
    }
    // One ORDER BY sorts the whole union and must follow the last part. It can use only the column
    // names given by part 0.
    j.Add(u"ORDER BY LineDate, FolioNumber, BillNumber, Waregroup, TextOverwrite, CashRegisterMarking");

    // The finished lines replace any earlier select text. The query is not opened here; that is
    // left to the caller.
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    for (const String& line : j.Lines) select.Add(line);
    select.EndUpdate();
}
