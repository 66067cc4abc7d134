// The stand-ins of the hotel database's server objects on the embedded database, called as the
// library's statements call them.
#include "common/HotelDatabase.h"

#include "platform/db/sqlite/SqliteServerObjects.h"

#include <gtest/gtest.h>

namespace {

// Sends T-SQL text through the session of a freshly made hotel database and checks procedures and
// functions by their answers, by what they leave in the tables and by the errors they raise.
// Series and Customer put the rows in place that a call needs, Next sends the number call as a
// statement, and One reads back a single value. Calls build on each other within a test, because a
// series that has advanced changes what the next call answers, so their order matters. Between
// tests nothing carries over, as the database file is made anew each time.
class ServerObjects : public HotelDatabaseTest {
protected:
    // Value is the number the next call will hand out, not the last one used. A Hotel or
    // Department of -1 makes the row the one that serves without a hotel or department of its own.
    // The parameters take the hotel first while both statements bind the department first, so keep
    // the two orders apart when changing either.
    void Series(const char16_t* Table, const char16_t* Name, int Hotel, int Department, int Value) {
        const String table = Table;
        // Bill series have a table of their own. The other branch also fills ChangeDate with a day
        // in 2014, far from the default date of Next, so that a test can see the date being moved.
        if (table == u"IdentityInvoice")
            Session->Execute(
                u"INSERT INTO IdentityInvoice (DbTableName, FkDepartment, HotelCustomerNumber, IdentityField) "
                u"VALUES (?, ?, ?, ?)",
                {Variant(Name), Variant(Department), Variant(Hotel), Variant(Value)});
        else
            Session->Execute(u"INSERT INTO IdentityFields (ChangeDate, DBTableName, FkDepartment, HotelCustomerNumber, "
                             u"IdentityField) VALUES ('2014-01-01 00:00:00.000', ?, ?, ?, ?)",
                             {Variant(Name), Variant(Department), Variant(Hotel), Variant(Value)});
    }
    // The statement form of the call, as the identity query sends it with the hotel and department.
    int Next(const char16_t* Name, int Increase, int Hotel, int Department = -1, const char16_t* Date = u"20260215") {
        // The values bind in the order in which the named markers appear in the text. @Identity is
        // a variable of the batch and takes no value: the procedure fills it through OUTPUT, and
        // the closing SELECT turns it into the one row that One reads.
        return One(u"/*TIdentityFX.GetNextNumber*/DECLARE @Identity INT\r\n"
                   u"EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT\r\n"
                   u", :HotelCustomerNumber\r\n, :LoginPkDepartment\r\n, :AChangeDate\r\nSELECT @Identity",
                   {Variant(Name), Variant(Increase), Variant(Hotel), Variant(Department), Variant(Date)})
            .AsInteger();
    }
    // A null LastName is stored as NULL, which is what makes a customer invalid for
    // DeleteInvalidCustomers. MarkAsDeleted and HotelNumber together decide whether
    // DeleteOldCustomers takes the row.
    void Customer(int Number, const char16_t* LastName, int MarkAsDeleted = 0, int HotelNumber = 0) {
        Session->Execute(
            u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, OnlineBookingAllowed, PaymentAtCheckin, "
            u"PDFConversion, ProvisionPostOnGuest, LASTNAME, MARKASDELETED, HotelNumber) "
            u"VALUES (?, 1, 0, 0, 0, 0, ?, ?, ?)",
            {Variant(Number), LastName ? Variant(LastName) : Null(), Variant(MarkAsDeleted), Variant(HotelNumber)});
    }
};

TEST_F(ServerObjects, GetNextNumberAdvancesTheSharedAndPerHotelSeries) {
    Series(u"IdentityFields", u"PROJECTCODEIDENTITY", -1, -1, 1);
    Series(u"IdentityFields", u"RESERVATIONIDENTITY", 7, -1, 500);
    Series(u"IdentityFields", u"RESERVATIONIDENTITY", 8, -1, 900);
    EXPECT_EQ(Next(u"PROJECTCODEIDENTITY ", 1, -1), 1);  // the name is trimmed; a new series hands out its start
    EXPECT_EQ(Next(u"PROJECTCODEIDENTITY", 1, -1), 2);
    // The increase counts after the number is handed out: the stored 3 is answered and 3 + 5 = 8
    // is stored, which the next call gets. That call spells the name in lower case and still
    // reaches the same row.
    EXPECT_EQ(Next(u"PROJECTCODEIDENTITY", 5, -1), 3);
    EXPECT_EQ(Next(u"projectcodeidentity", 1, -1), 8);
    // Two hotels share the name but not the counter: hotel 7 goes from 500 to 501 although hotel 8
    // drew a number in between.
    EXPECT_EQ(Next(u"RESERVATIONIDENTITY", 1, 7), 500);
    EXPECT_EQ(Next(u"RESERVATIONIDENTITY", 1, 8), 900);
    EXPECT_EQ(Next(u"RESERVATIONIDENTITY", 1, 7), 501);
    // One draw of 900 with an increase of 1 leaves 901, the next free number, in the table.
    EXPECT_EQ(One(u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'RESERVATIONIDENTITY' AND "
                  u"HotelCustomerNumber = 8")
                  .AsInteger(),
              901);
    // Each draw stamps the row with the date it was given. Style 112 writes the date as yyyymmdd,
    // so the time of day plays no part in the comparison.
    EXPECT_EQ(
        VarToStr(One(u"SELECT CONVERT(varchar(8), ChangeDate, 112) FROM IdentityFields WHERE HotelCustomerNumber = 7")),
        u"20260215");
}

TEST_F(ServerObjects, GetNextNumberFindsBillSeriesAndDepartmentSeries) {
    // The call names no table, so the series has to be found by its name alone although its rows
    // stand in IdentityInvoice.
    Series(u"IdentityInvoice", u"BILLIDENTITY", 7, -1, 100);
    Series(u"IdentityInvoice", u"BILLIDENTITY", 7, 3, 3000);
    EXPECT_EQ(Next(u"BILLIDENTITY", 1, 7), 100);
    // The department's own series wins over the hotel's and leaves it alone: the hotel's row still
    // stands at 101 afterwards, which is what department 12 then gets.
    EXPECT_EQ(Next(u"BILLIDENTITY", 1, 7, 3), 3000);
    EXPECT_EQ(Next(u"BILLIDENTITY", 1, 7, 12), 101);  // a department without a series of its own
    // By name, as the stored-procedure component passes it, with the output by name as well.
    const Variant n =
        One(u"DECLARE @n INT\nEXEC GetNextNumber @TableName = :t, @Increase = 1, @HotelCustomerNumber = 7, "
            u"@AChangeDate = '20260215', @Identity = @n OUTPUT\nSELECT @n",
            {Variant(u"BILLIDENTITY")});
    // The call leaves the department out and so draws from the hotel's series, the third draw
    // after 100 and 101. Department 3 has taken nothing from it.
    EXPECT_EQ(n.AsInteger(), 102);
}

TEST_F(ServerObjects, GetNextNumberOfAMissingSeriesFailsAndAdvancesNothing) {
    Series(u"IdentityFields", u"GIFTCERTIFICATEIDENTITY", 7, -1, 10);
    // A plain EXPECT_THROW would not show the error number and text, so the exception is caught
    // here, and FAIL reports a call that returns normally.
    try {
        Next(u"GIFTCERTIFICATEIDENTITY", 1, 9);
        FAIL();
    } catch (const EDbError& e) {
        // SQL Server gives 50000 to an error raised with a message text instead of a registered
        // number, and callers see the same number here.
        EXPECT_EQ(e.NativeCode, 50000);
        // Pos counts from 1 and answers 0 when nothing is found, so any other value means that the
        // message names the series.
        EXPECT_NE(Pos(u"GIFTCERTIFICATEIDENTITY", e.Message()), 0) << U8(e.Message());
    }
    // The only row belongs to hotel 7. It still holds 10, so the call for hotel 9 neither borrowed
    // another hotel's series nor made a new one.
    EXPECT_EQ(One(u"SELECT IdentityField FROM IdentityFields").AsInteger(), 10);
    EXPECT_THROW(One(u"DECLARE @n INT EXEC GetNextNumber 'X', 1, @n OUTPUT, -1, -1, '20260215', 99 SELECT @n"),
                 EDbError);
}

TEST_F(ServerObjects, IsHotelInHotelListAnswersOneForAListedHotel) {
    // Hotel and List are pasted into the statement as SQL text. That is why the lists bring their
    // own quotes and why NULL here is the keyword and not a word in a string.
    const struct {
        const char16_t* Hotel;
        const char16_t* List;
        int Expected;
    } cases[] = {
        {u"3", u"'1,3,12'", 1}, {u"12", u"'1,3,12'", 1}, {u"1", u"'1'", 1},   {u"2", u"'1,3,12'", 0},
        {u"1", u"'12'", 0},     {u"3", u"' 1 , 3 '", 1}, {u"3", u"''", 0},    {u"3", u"'a,3x,,'", 0},
        {u"NULL", u"'1'", 0},   {u"1", u"NULL", 0},      {u"-1", u"'-1'", 1},
    };
    // Entries count as whole numbers, so 1 is not found in '12'. Blanks around an entry are
    // ignored, and entries that are empty or no number, such as 3x, match nothing and raise no
    // error.
    for (const auto& c : cases) {
        // A comparison with NULL is not true, so the CASE gives 0 for a NULL answer as well as for
        // a 0. The two NULL rows of the table therefore only require that the answer is not 1.
        const String sql =
            u"SELECT CASE WHEN dbo.IsHotelInHotelList(" + String(c.Hotel) + u"," + c.List + u" )=1 THEN 1 ELSE 0 END";
        EXPECT_EQ(One(sql).AsInteger(), c.Expected) << U8(sql);
    }
}

TEST_F(ServerObjects, CustomerGeographicsJoinsTheAreasOfACustomer) {
    Customer(5, u"Hansen");
    Customer(6, u"Jensen");
    // Jylland is inserted first and becomes number 1, but its sort number is 2. The expected text
    // starts with Fyn, so the insert order does not decide.
    Session->Execute(u"INSERT INTO Geographic (Text, SortNumber) VALUES ('Jylland', 2), ('Fyn', 1)");
    Session->Execute(u"INSERT INTO CustomerGeographic (CustomerNumber, GeographicNumber) VALUES (5, 1), (5, 2)");
    const auto r = Session->Execute(u"SELECT DISTINCT Customer.*, dbo.CustomerGeographics(Customer.CustomerNumber) AS "
                                    u"CustomerGeographics FROM dbo.Customer WITH (NOLOCK) ORDER BY CustomerNumber");
    const auto& set = r.Sets.at(0);
    // Customer.* puts all the table's columns in front, so the position of the computed column
    // depends on the schema and is looked up by name. The assertion after the loop stops the test
    // before a missing column is used as an index.
    size_t col = 0;
    while (col < set.Columns.size() && set.Columns[col].Name != u"CustomerGeographics") ++col;
    ASSERT_LT(col, set.Columns.size());
    EXPECT_EQ(set.Rows.at(0).at(col).AsString(), u"Fyn, Jylland");
    // The rows come by customer number, so this is customer 6, who has no areas and gets NULL
    // instead of an empty text.
    EXPECT_TRUE(set.Rows.at(1).at(col).IsNull());
}

TEST_F(ServerObjects, GetTaxAmountAndGetFieldValueByDataType) {
    Session->Execute(
        u"INSERT INTO Transactions (AccountNumber, ChargedWithCard, CurrencyNumber, DateStamp, Debit, FolioNumber, "
        u"GlobalTransactionNumber, MovedDeleted, OriginalGlobalTransactionNumber, Payment, Pieces, PriceOverwrite, "
        u"RealDateTimeforTransaction, ShowOnBillFlag, TextOverwrite, FK_DepartmentNumber, HotelCustomerNumber, "
        u"UserIDNumber, WareNumber, VATValue) VALUES (1, 0, 1, getdate(), 1, 1, 1, 0, 1, 0, 2, 62.5, getdate(), "
        u"1, 'Room', 1, 1, 1, 1, 25)");
    // @@Identity gives the last number made on this session, so it has to be read before anything
    // else is inserted.
    const int transaction = One(u"SELECT @@Identity").AsInteger();
    EXPECT_EQ(One(u"SELECT dbo.GetTaxAmount(?)", {Variant(transaction)}).AsDouble(), 25.0);
    // A transaction number that does not exist answers NULL, not a tax of 0.
    EXPECT_TRUE(One(u"SELECT dbo.GetTaxAmount(999)").IsNull());

    // The function knows a table by its object id. The name is found in lower case although the
    // table is called Transactions.
    const Variant id = One(u"SELECT id FROM sysobjects WHERE name = 'transactions'");
    const struct {
        const char16_t* Column;
        const char16_t* Value;
        const char16_t* Expected;  // as text; nullptr for NULL
    } cases[] = {
        {u"PriceOverwrite", u"62.5", u"62.5"},
        {u"Pieces", u"3", u"3"},
        {u"pieces", u" 4 ", u"4"},
        {u"Pieces", u"x", nullptr},
        {u"TextOverwrite", u"Room", u"Room"},
        {u"NoSuchColumn", u"1", nullptr},
    };
    for (const auto& c : cases) {
        // The value goes in as text and comes back converted to the type of the named column: ' 4
        // ' becomes 4 for Pieces, while x cannot be converted and gives NULL. A CAST to VARCHAR
        // without a length keeps 30 characters, enough for these values.
        const Variant v = One(u"SELECT dbo.GetFieldValueByDataType(?, ?, CAST(? AS VARCHAR))",
                              {id, Variant(c.Column), Variant(c.Value)});
        if (!c.Expected) {
            EXPECT_TRUE(v.IsNull()) << U8(c.Column);
        } else {
            EXPECT_EQ(VarToStr(v), c.Expected) << U8(c.Column);
        }
    }
    // No table has the id -5, so the function answers NULL and ISNULL makes it 0. Had the text
    // been converted, the answer would be 3.
    EXPECT_EQ(One(u"SELECT ISNULL(dbo.GetFieldValueByDataType(-5, 'Pieces', '3'), 0)").AsInteger(), 0);
}

TEST_F(ServerObjects, DeleteProceduresReturnTheirRowAndSpareHotels) {
    Customer(1, u"Old", 1);
    Customer(2, nullptr);
    Customer(3, u"Kept");
    Customer(4, u"Hotel marked", 1, 5);  // a hotel's own row is never deleted
    // Both customers about to be deleted have attachment links, so the test can see that the
    // procedures take the links along.
    Session->Execute(
        u"INSERT INTO CustomerAttachmentXTab (AttachmentNumber, CustomerNumber) VALUES (10, 1), (11, 1), (12, 2)");
    auto r = Session->Execute(u"EXEC DeleteOldCustomers :DeletedFrom", {Variant(3)});
    ASSERT_EQ(r.Sets.size(), 1u);
    EXPECT_EQ(r.Sets[0].Columns.at(2).Name, u"TimeSpent");
    EXPECT_EQ(r.Sets[0].Rows.at(0).at(0).AsInteger(), 1);
    EXPECT_EQ(r.Sets[0].Rows.at(0).at(1).AsInteger(), 3);
    // The duration differs from run to run, so only its type is checked: it comes as a date value,
    // not as a number.
    EXPECT_EQ(r.Sets[0].Rows.at(0).at(2).VarType(), varDate);
    r = Session->Execute(u"EXEC dbo.DeleteInvalidCustomers");
    // The first column is the number of deleted customers: one row goes, customer 2, whose last
    // name is NULL.
    EXPECT_EQ(r.Sets.at(0).Rows.at(0).at(0).AsInteger(), 1);
    // Customers 3 and 4 remain, the second of them although it is marked as deleted.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer").AsInteger(), 2);
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM CustomerAttachmentXTab").AsInteger(), 0);
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM sysobjects WHERE name = 'deleteinvalidcustomers' AND xtype = 'P'").AsInteger(),
              1);
}

TEST_F(ServerObjects, CopyAttachmentsLinksTheOldCustomersAttachmentsToTheNewOne) {
    // Attachment 11 is linked to both customers beforehand, so the copy meets a link that already
    // exists.
    Session->Execute(
        u"INSERT INTO CustomerAttachmentXTab (AttachmentNumber, CustomerNumber) VALUES (10, 1), (11, 1), (11, 2)");
    const auto r = Session->Execute(u"EXEC CopyAttachments @OldCustomerNumber = :o, @NewCustomerNumber = :n",
                                    {Variant(1), Variant(2)});
    EXPECT_TRUE(r.Sets.empty());
    // Customer 2 ends with 10 and 11. A copy that did not look for existing links would leave
    // three rows.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM CustomerAttachmentXTab WHERE CustomerNumber = 2").AsInteger(), 2);
    // The links are copied, not moved: the old customer keeps both.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM CustomerAttachmentXTab WHERE CustomerNumber = 1").AsInteger(), 2);
}

// The job checks read sp_help_job's job_id and current_execution_status. A database without jobs
// answers no rows, with the columns.
TEST_F(ServerObjects, HelpJobListsTheJobsTheDatabaseKeeps) {
    auto r = Session->Execute(u"EXEC sp_help_job");
    ASSERT_EQ(r.Sets.size(), 1u);
    EXPECT_TRUE(r.Sets[0].Rows.empty());
    ASSERT_EQ(r.Sets[0].Columns.size(), 4u);
    EXPECT_EQ(r.Sets[0].Columns[0].Name, u"job_id");
    EXPECT_EQ(r.Sets[0].Columns[0].DataType, ftGuid);
    EXPECT_EQ(r.Sets[0].Columns[3].Name, u"current_execution_status");

    // A new hotel database has no jobs table, so it must be created before jobs can be inserted.
    Session->Execute(SqliteJobsTableSql);
    Session->Execute(
        u"INSERT INTO tsql_jobs (job_id, name, current_execution_status) VALUES "
        u"('6f9619ff-8b86-d011-b42d-00c04fc964ff', 'Night audit', 1), ('{0A1B2C3D-0000-0000-0000-000000000001}', 'Backup', 4)");
    // As the stored-procedure component calls it: every parameter by name, the unset ones NULL.
    r = Session->Execute(u"DECLARE @Out0 INT\r\nEXEC @Out0 = [dbo].[sp_help_job] @job_id = :a, @job_name = :b",
                         {Null(), Null()});
    // NULL for both parameters filters nothing, so both jobs are listed. Taking the return value
    // into @Out0 does not push the job list out of the first place among the sets.
    ASSERT_EQ(r.Sets.at(0).Rows.size(), 2u);
    // The ids were stored in two spellings, bare in lower case and braced in upper case. Both are
    // answered braced and in upper case, and Backup comes first although it was inserted last.
    EXPECT_EQ(r.Sets[0].Rows[0][0].AsString(), u"{0A1B2C3D-0000-0000-0000-000000000001}");
    EXPECT_EQ(r.Sets[0].Rows[0][3].AsInteger(), 4);
    EXPECT_EQ(r.Sets[0].Rows[1][0].AsString(), u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    EXPECT_EQ(r.Sets[0].Rows[1][1].AsString(), u"Night audit");
    EXPECT_EQ(r.Sets[0].Rows[1][3].AsInteger(), 1);
    // The id is given without braces and in upper case, unlike the stored text, and still selects
    // its job.
    r = Session->Execute(u"EXEC sp_help_job @job_id = '6F9619FF-8B86-D011-B42D-00C04FC964FF'");
    ASSERT_EQ(r.Sets.at(0).Rows.size(), 1u);
    EXPECT_EQ(r.Sets[0].Rows[0][1].AsString(), u"Night audit");
    EXPECT_TRUE(Session->Execute(u"EXEC sp_help_job @job_name = 'Missing'").Sets.at(0).Rows.empty());
    // The backend's own table is none of the hotel database's objects.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM sysobjects WHERE name = 'tsql_jobs'").AsInteger(), 0);
}

// sp_help_job is a procedure of the server agent's database: the hotel database's list of its
// procedures (as SelectObjects reads it) and its existence checks leave it out, the hotel
// database's own procedures stay in.
TEST_F(ServerObjects, HelpJobIsNoObjectOfTheHotelDatabase) {
    const String procedures =
        u"SELECT SO.Name FROM dbo.SysObjects SO WITH (NOLOCK) INNER JOIN dbo.SysUsers SU WITH (NOLOCK) "
        u"on SO.uid = SU.uid and SU.name = 'dbo' WHERE SO.status>=0 and (SO.XType = 'P') ORDER BY SO.Name";
    const TDbResult listed = Session->Execute(procedures);
    std::vector<String> names;
    for (const auto& row : listed.Sets.at(0).Rows) names.push_back(row.at(0).AsString());
    // The comparison covers the whole list in name order, so a procedure added to the hotel
    // database has to be entered here too.
    EXPECT_EQ(names, (std::vector<String>{u"CopyAttachments", u"DeleteInvalidCustomers", u"DeleteOldCustomers",
                                          u"GetNextNumber"}));
    EXPECT_TRUE(One(u"SELECT object_id('sp_help_job')").IsNull());
    // On SQL Server syscolumns also lists the parameters of procedures, so the parameter must stay
    // hidden together with its procedure.
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM syscolumns WHERE name = '@job_id'").AsInteger(), 0);
    // Being hidden from the catalog does not stop the call: it still runs and answers its one set.
    EXPECT_EQ(Session->Execute(u"EXEC sp_help_job").Sets.size(), 1u);
}

}  // namespace
