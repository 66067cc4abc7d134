// The statements that the library's schema inspection and hotel domain modules send, as they send
// them, run once each on an embedded hotel database with a few rows: each is either served with the
// answer SQL Server would give on the same rows, or refused with an error that names what the
// embedded database lacks. Nothing runs with a changed meaning.
#include "common/HotelDatabase.h"

#include <gtest/gtest.h>

namespace {

// Sends a long list of Transact-SQL statements, one after the other, through a single database
// session and compares what comes back with a table of expectations. The fixture first fills the
// hotel tables with a few rows whose numbers the expectations rely on. The table then holds, per
// statement, the text, its parameters and either the awaited rows and first value or a fragment of
// the awaited error. One test walks that table from top to bottom. Session and data are shared by
// the whole walk, so an entry sees what earlier entries inserted, updated, created or dropped, and
// the order of entries is part of the expectations.
class TsqlStatementProbe : public HotelDatabaseTest {
protected:
    // GoogleTest runs this before the test body. The fixture has a single test, so the rows are
    // written once for the whole walk through the table and are not restored between entries. An
    // entry that changes a row changes it for the entries after it as well.
    void SetUp() override {
        // The base call has to come first: the seed goes through Session, which this class never
        // sets itself and takes over from its base.
        HotelDatabaseTest::SetUp();
        // A skip requested inside the base SetUp returns from that function only, so control would
        // come back here and go on to use Session. Asking IsSkipped() ends this SetUp too, and
        // GoogleTest then leaves out the test body.
        if (IsSkipped()) return;
        // The order of the inserts matters because Departments, HotelSetup, HotelSetupValue and
        // LogVelmora are filled without naming their number columns, while later seed rows and
        // expectations count on 1, 2 and so on in the order of insertion. Department 'A' becomes 1
        // and 'B' becomes 2, so the pair (1, 2) in PersonelDepartmentsXtab puts user 1 into 'B',
        // and the probe that looks up 'B' awaits 2. A row put in front of these would shift the
        // numbers and break the links as well as the expectations. New rows belong at the end of
        // their table's list.
        const char16_t* const seed[] = {
            // a hotel (customer 100, hotel 1), three guests (10 linked to 11, 12 a contact person of 10), a company
            u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, OnlineBookingAllowed, PaymentAtCheckin, PDFConversion, "
            u"ProvisionPostOnGuest, FIRSTNAME, LASTNAME, HotelNumber, LocalHotel, MARKASDELETED, SalesManNumber, "
            u"PHONENUMBER, CELLPHONENUMBER, ZipCodeOverwrite, CityOverWrite, ADDRESS1) VALUES "
            u"(100, 7, 0, 0, 0, 0, NULL, 'Hotel One', 1, 0, 0, NULL, NULL, NULL, '1000', 'Town', 'Main Street 1'), "
            u"(10, 1, 0, 0, 0, 0, 'Ann', 'Lee', 0, 0, 0, 1, '555-1', '555-2', '2000', 'Ville', 'Road 2'), "
            u"(11, 1, 0, 0, 0, 0, 'Bob', 'Ray', 0, 0, 0, 2, NULL, NULL, NULL, NULL, NULL), "
            u"(12, 8, 0, 0, 0, 0, 'Cy', 'Dee', 0, 0, 1, NULL, NULL, NULL, NULL, NULL, NULL), "
            u"(13, 2, 0, 0, 0, 0, 'Ignored', 'Firm Ltd', 0, 0, 0, 1, NULL, NULL, NULL, NULL, NULL)",
            u"INSERT INTO CustomerLinks (CustomerNumber, CustomerLinkNumber, LinkTypeNumber) VALUES (10, 11, 0), (10, 12, 1), (13, 10, 0)",
            u"INSERT INTO MailAddresses (CustomerNumber, MailAddress, MailAddressType) VALUES (10, 'ann@example.org', 0), (10, 'x@example.org', 1)",
            u"INSERT INTO Personel (UserIDNumber, UserIDCode, UserTypeNumber, FirstName, LastName, PASSWD, PasswordExpireAfter, "
            u"DateOfPassword, ActivePerson, MarkAsDeleted, FK_HallNumber) VALUES "
            u"(1, 'åse', 1, 'Åse', 'Berg', 'pw', 0, '2026-01-01 00:00:00.000', 1, 0, 5), "
            u"(2, 'NIGHT', 3, 'Night', 'Audit', 'pw', 0, '2026-01-01 00:00:00.000', 1, 0, NULL), "
            u"(3, 'HOTEL1', 7, 'Hotel', 'User', 'pw', 0, '2026-01-01 00:00:00.000', 1, 0, NULL)",
            u"INSERT INTO Departments (DepartmentNumber, Name, HotelNumber, MarkAsDeleted) VALUES ('A', 'Front', 1, 0), ('B', 'Bar', 1, 1)",
            u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES (1, 1), (2, 1), (3, 1), (1, 2)",
            u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue, LabelName, UserGroup) VALUES ('hsA', 'global', 'A', 2), ('hsB', '', NULL, 1)",
            u"INSERT INTO HotelSetupValue (KeyValue) VALUES ('hotel one')",
            u"INSERT INTO HotelSetupValueXTab (HotelSetupNumber, CustomerNumber, FK_ValueNumber) VALUES (1, 100, 1)",
            u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('2026-02-03 10:00:00.000', 1, 'changed')",
            u"INSERT INTO HotelSetupLog (HotelSetupNumber, CustomerNumber, LogNumber, OldKeyValue) VALUES (1, 100, 1, 'old')",
            u"INSERT INTO System (Number, SYSTEMDATE) VALUES (1, '20260203')",
            u"INSERT INTO ErrorLog (Date, Note, State, LogFile, ScreenDump) VALUES ('2026-02-03 10:00:00.000', 'a', 1, '', ''), "
            u"('2026-02-01 10:00:00.000', 'b', 1, '', ''), ('2026-02-02 10:00:00.000', 'c', 2, '', '')",
            u"INSERT INTO Terminals (Name, NightAuditRunning, TerminateAll) VALUES ('T1', 0, 0), ('T2', 1, 0)",
            u"INSERT INTO IdentityInvoice (DbTableName, FkDepartment, HotelCustomerNumber, IdentityField) VALUES "
            u"('BILLIDENTITY', -1, 100, 17), ('INVOICEIDENTITY', -1, -1, 5)",
            u"INSERT INTO IdentityFields (ChangeDate, DBTableName, FkDepartment, HotelCustomerNumber, IdentityField) VALUES "
            u"('2026-01-01 00:00:00.000', 'RESERVATIONIDENTITY', -1, 1, 40), ('2026-01-01 00:00:00.000', 'PROJECTCODEIDENTITY', -1, -1, 3), "
            u"('2026-01-01 00:00:00.000', 'GIFTCERTIFICATEIDENTITY', -1, 100, 9)",
            u"INSERT INTO ProjectCodes (PK_ProjectCode, Name, Number, Color, Period) VALUES (1, 'Spring', 'P1', 255, 0)",
            u"INSERT INTO PersonnelLogInfo (FK_UserIdNumber, pid, ProgramPart, spid, TerminalName) VALUES (1, 77, 1, 51, 'PC1')",
            u"INSERT INTO PersonelAccess (UserIdNumber, AreaNumber, AreaFunctionNumber, Access) VALUES (1, 2, 5, 1), (1, 2, 9, 1)",
        };
        // The statements run in the order of the array, so a row exists before another one refers
        // to its number. Nothing is caught here: if a seed statement throws, GoogleTest reports
        // the failure of SetUp and does not run the test body, so the probes are not judged on
        // half-filled tables.
        for (const char16_t* s : seed) Session->Execute(s);
    }
};

// One statement with its expectation. An entry takes one of three forms, and the test decides
// between them in this order: Refused set means that an error is awaited, otherwise a negative
// Rows means a statement without a result set, otherwise the first result set is compared. The
// entries are filled by position in braces, so the order of the fields is part of how the table is
// written. Two neighbouring fields have the same pointer type, First and Refused, and the compiler
// would accept them swapped.
struct TProbe {
    // The text is kept with its line breaks, leading comments and uneven spacing, because these
    // matter to whoever parses it. The SelectDefaultUISettingUserId probe has a "--" comment in
    // the middle of its joins that ends at the following \r\n. Were the line breaks folded into
    // blanks, the comment would swallow the join to Departments and the whole WHERE clause.
    String Sql;
    // Values are given by occurrence in the text, not by distinct name. The constraint test uses
    // :Name once and :ConstraintType three times, so its entries pass four values, for example
    // 'PK_x', 1, 1, 1. Whoever adds a marker to a statement has to add a value at the matching
    // place, even when the name already appears earlier. A statement without markers has an empty
    // list.
    std::vector<Variant> Params;
    // Zero and -1 are different expectations. Zero awaits a result set that holds no rows, as for
    // the SELECT * from ScriptsOnce, whereas -1 awaits no result set at all, as for the
    // conditional CREATE TABLE just before it. In a refused entry the number is filler and is not
    // read.
    int Rows;                 // rows of the first result set; -1: a statement without rows
    // A null pointer and an empty text are not the same here. With nullptr the value is not
    // compared, which suits results that differ from run to run, such as getdate(). With u"" the
    // value is compared and has to read as empty, which is how a NULL comes out of VarToStr: the
    // BonusPaymentNumber of customer 10 is never seeded, so its probe awaits u"". The pointer is
    // kept as it is when an entry is copied, so it has to point to a literal or to something that
    // lives equally long.
    const char16_t* First;    // the first row's first value as text (without rows: the rows affected), or nullptr
    // A fragment is enough, so the rest of the error text may change freely, but it should be
    // specific enough not to turn up in an unrelated error. Refusal belongs to the single
    // statement and not to the procedure it calls: sp_helptext for GetNextNumber has to be
    // refused, while sp_helptext for the default DF_ProbeTable_Code, further down, has to be
    // served with ('x').
    const char16_t* Refused;  // a refused statement: a text its error holds; nullptr: served
};

// The blanks on both sides belong to the value. The pieces around it often end and begin directly
// with a word, as in "FROM dbo.Customer" followed by "LEFT OUTER JOIN", and without the blanks the
// names and keywords would run together into another statement.
const char16_t* const H = u" WITH (NOLOCK) ";  // the extended query's default table hint

// Joins pieces of statement text into one String. It is needed wherever H stands between literals:
// the compiler joins neighbouring literals by itself, but H is a pointer variable, and two
// pointers cannot be added with +. The brace list turns literals and H alike into String elements.
// An empty list gives an empty text.
String S(std::initializer_list<String> Parts) {
    String s;
    // The pieces are appended in list order with nothing put between them, so each blank or line
    // break the statement needs has to be inside a piece. "FROM Personel", H and "\r\nWHERE"
    // become "FROM Personel WITH (NOLOCK) \r\nWHERE".
    for (const auto& p : Parts) s += p;
    return s;
}

// Builds the table anew on each call and returns it by value. The expectations are worked out by
// hand from the seed rows, so a changed seed row has to be followed through here. As an example,
// the five customers have the SalesManNumber values NULL, 1, 2, NULL and 1. The probe with "Not
// SalesManNumber in (1)" awaits a count of 1, which is customer 11, and not 3: a comparison with
// NULL gives unknown, NOT leaves it unknown, and WHERE keeps true rows only.
std::vector<TProbe> Probes() {
    // The schema maintenance's test whether a constraint of a type exists.
    const String constraintOfType =
        u"SELECT COUNT(*) from sysobjects  WITH (NOLOCK) where id = object_id( :Name ) AND (\r\n"
        u":ConstraintType =1 and OBJECTPROPERTY(id, N'IsPrimaryKey') = 1\r\nOR :ConstraintType =0 and OBJECTPROPERTY(id, N'IsForeignKey') = 1\r\n"
        u"OR :ConstraintType =2 and OBJECTPROPERTY(id, N'IsDefaultCnst') = 1\r\n)";
    // The schema entries form a chain. ProbeTable is created, gains the column Code, an index, a
    // default and a primary key, and loses index, default and key again before Code is dropped,
    // because SQL Server refuses to drop a column that an index or constraint still uses. The
    // count of objects below the table is then 1, the unnamed default of Name. The catalogue
    // probes stand ahead of the chain, so their row counts 2567, 532 and 319 do not contain
    // ProbeTable. These three follow the hotel schema and have to be adjusted when its tables,
    // columns or indexes change.
    return {
        // ---- schema inspection (SQL Server's catalogue) ----
        {u"/*TMSSQLRDBFX.SelectTableColumnList*/SELECT SO.name AS nameTable\r\n, SO.ID AS idTable, user_name(SO.uid) as ownerTable\r\n"
         u", ST.name AS Type, SC.colid AS Id, SC.name As Name\r\n, SC.length, ST.length AS lengthDefault, SC.isnullable AS AllowNull\r\n"
         u", SC.IsComputed\r\n, COLUMNPROPERTY(SC.ID, SC.name,'IsIdentity') AS IsIdentity\r\n, SCM.text AS Text\r\n, XP.Value AS Description\r\n"
         u"FROM syscolumns SC  WITH (NOLOCK)\r\n  INNER JOIN systypes ST  WITH (NOLOCK) ON SC.xtype = ST.xtype AND ST.Name <> 'sysname'\r\n"
         u"  INNER JOIN sysobjects SO  WITH (NOLOCK) ON SC.id = SO.id\r\n  LEFT JOIN SysComments SCM  WITH (NOLOCK) ON SO.id = SCM.id AND SC.colid = SCM.number\r\n"
         u"  LEFT JOIN sys.extended_properties XP  WITH (NOLOCK) ON XP.major_id = SO.id and XP.minor_id = SC.colid AND XP.Name = 'MS_Description'\r\n"
         u"WHERE (SO.parent_obj = 0)\r\nAND OBJECTPROPERTY(SO.id,'IsUserTable') = 1\r\nAND NOT SO.name LIKE 'dtproperties'\r\n"
         u"AND NOT SO.name LIKE 'sysdiagrams'\r\nORDER BY nameTable",
         {},
         2567,
         u"AccountDaily",
         nullptr},
        {u"/*TRDBFX.SelectIndexColumnList*/ SELECT sysobjects.name AS nameTable, syscolumns.name AS nameColumn,\r\n"
         u"sysindexes.name, indexkey_property(Sysindexes.id,SysIndexes.Indid,SysIndexKeys.Keyno,'IsDescending') as Descending,\r\n"
         u"sysindexes.OrigFillFactor AS fillFactorIndex,\r\n(CASE WHEN sysindexes.indid = 1 THEN 1 ELSE 0 END) AS clusteredIndex,\r\n"
         u"ISNULL(IndexPROPERTY(sysindexes.id,sysindexes.name,'IsUnique'), 0) AS IsUnique,\r\n"
         u"(OBJECTPROPERTY(object_id(sysindexes.name), 'IsConstraint')) AS IsConstraint,\r\nsysindexkeys.*\r\nFROM sysindexkeys  WITH (NOLOCK)\r\n"
         u"INNER JOIN sysindexes  WITH (NOLOCK) ON sysindexkeys.id = sysindexes.id and sysindexkeys.indid = sysindexes.indid\r\n"
         u"INNER JOIN sysobjects  WITH (NOLOCK) ON sysobjects.id = sysindexkeys.id\r\n"
         u"INNER JOIN syscolumns  WITH (NOLOCK) ON sysobjects.id = syscolumns.id AND syscolumns.colid = sysindexkeys.colid\r\n"
         u"WHERE (sysobjects.parent_obj = 0)\r\nAND OBJECTPROPERTY(sysobjects.id,'IsUserTable') = 1\r\nAND NOT sysindexes.name LIKE '_WA%'\r\n"
         u"AND NOT sysobjects.name LIKE 'dtproperties'\r\nAND NOT sysobjects.name LIKE 'sysdiagrams'\r\n"
         u"AND INDEXPROPERTY(sysobjects.id, sysindexes.Name,'IsStatistics') = 0\r\nORDER BY sysobjects.name, sysindexkeys.keyno",
         {},
         532,
         u"AccountDaily",
         nullptr},
        {u"/*TMSSQLRDBFX.SelectTableList*/ SELECT Sysobjects.name as Name,user_name(sysobjects.uid) as Tableowner FROM SysObjects WITH (NOLOCK)\r\n"
         u"WHERE OBJECTPROPERTY(sysobjects.id,'IsUserTable') = 1 and not Sysobjects.name LIKE 'dtproperties'\r\n"
         u"  AND NOT Sysobjects.name LIKE 'zzz%' AND NOT Sysobjects.name = 'sysdiagrams'\r\nORDER BY Name",
         {},
         319,
         u"AccountDaily",
         nullptr},
        {u"/*TMSSQLRDBFX.SelectDefaultConstraint*/ SELECT INFORMATION_SCHEMA.COLUMNS.column_default,\r\n"
         u"INFORMATION_SCHEMA.COLUMNS.column_name,INFORMATION_SCHEMA.COLUMNS.Table_name,sysobjects.name as DefaultConstraintName\r\n"
         u"FROM information_schema.columns inner join syscolumns  WITH (NOLOCK) on\r\nobject_id(INFORMATION_SCHEMA.COLUMNS.table_name) =syscolumns.id\r\n"
         u"INNER JOIN sysobjects  WITH (NOLOCK) on sysobjects.id=syscolumns.cdefault\r\n"
         u"AND column_default is not null and INFORMATION_SCHEMA.COLUMNS.column_name = syscolumns.name\r\n"
         u"AND INFORMATION_SCHEMA.COLUMNS.Table_name =:TableName",
         {Variant(u"Customer")},
         0,
         nullptr,
         nullptr},
        {u"exec sp_pkeys :TableName", {Variant(u"Customer")}, 1, u"hotel", nullptr},
        {u"exec sp_fkeys @fktable_name = 'Customer'", {}, 0, nullptr, nullptr},
        {u"/*TMSSQLRDBFX.SelectConstraintIsDisabled*/ SELECT OBJECTPROPERTY(object_id(:Name), 'CnstIsDisabled')",
         {Variant(u"PK_x")},
         1,
         u"",
         nullptr},
        {constraintOfType, {Variant(u"PK_x"), Variant(1), Variant(1), Variant(1)}, 1, u"0", nullptr},
        {u"SELECT (CASE WHEN SO.XTYPE = 'V' THEN 2  WHEN SO.XTYPE = 'FN' OR SO.XTYPE = 'TF' THEN 1  WHEN SO.XType = 'P' THEN 3  ELSE 4 END) AS MyXType, "
         u"SO.XType, SO.Name FROM dbo.SysObjects SO WITH (NOLOCK) INNER JOIN dbo.SysUsers SU WITH (NOLOCK) on SO.uid = SU.uid and SU.name = 'dbo' "
         // (the procedures and functions registered differ from test to test: the views and triggers of the schema)
         u"WHERE SO.status>=0 and (SO.XType = 'V' OR SO.XType = 'TR') ORDER BY MyXType, SO.Name",
         {},
         0,
         nullptr,
         nullptr},
        {u"SELECT DISTINCT sysobjects.name FROM sysobjects WHERE sysobjects.type in ('TR')", {}, 0, nullptr, nullptr},
        {u"EXEC sp_helptext :Name", {Variant(u"GetNextNumber")}, 0, nullptr, u"sp_helptext"},
        {u"SELECT @@version", {}, 1, nullptr, nullptr},
        {u"DECLARE @Out0 INT\r\nEXEC @Out0 = [dbo].[sp_help_job] @job_id = :p1, @job_name = :p2",
         {Null(), Null()},
         0,
         nullptr,
         nullptr},

        // ---- schema maintenance and update scripts, in the order they change the schema ----
        {u"if not exists (select * from sysobjects where id = object_id(N'[ScriptsOnce]')) \r\nbegin\r\n  CREATE TABLE [ScriptsOnce] (\r\n"
         u"\t\t[FileName] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL ,\r\n\t\t[Done] [datetime] NOT NULL\r\n\t) ON [PRIMARY]\r\nend",
         {},
         -1,
         nullptr,
         nullptr},
        {u"  Select *  from ScriptsOnce  WITH (NOLOCK) ", {}, 0, nullptr, nullptr},
        {u"SELECT COUNT(*) FROM ScriptsOnce WHERE FileName = 'ROOMS.SQL  '", {}, 1, u"0", nullptr},
        {u"SELECT COUNT(*) FROM SysObjects WITH (NOLOCK) WHERE Name = 'ScriptsOnce' AND xtype = 'U'",
         {},
         1,
         u"1",
         nullptr},
        {u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = object_id(N'Missing') and OBJECTPROPERTY(id, N'IsProcedure') = 1) "
         u"DROP PROCEDURE [dbo].[Missing]",
         {},
         -1,
         nullptr,
         nullptr},
        {u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = object_id(N'Missing') and xtype in (N'FN', N'IF', N'TF')) "
         u"DROP FUNCTION [dbo].[Missing]",
         {},
         -1,
         nullptr,
         nullptr},
        {u"IF EXISTS (SELECT * FROM dbo.sysobjects WHERE id = object_id(N'Missing') and OBJECTPROPERTY(id, N'IsView') = 1) "
         u"DROP VIEW [dbo].[Missing]",
         {},
         -1,
         nullptr,
         nullptr},
        {u"CREATE TABLE dbo.[ProbeTable] (\r\n[Id] int NOT NULL,\r\n[Name] varchar (40) NULL DEFAULT ('anon')) ON [Primary]",
         {},
         -1,
         nullptr,
         nullptr},
        {u"ALTER TABLE ProbeTable ADD [Code] varchar (10) NULL", {}, -1, nullptr, nullptr},
        {u"CREATE NONCLUSTERED INDEX IX_ProbeTable ON ProbeTable (Code DESC) ON [Primary]", {}, -1, nullptr, nullptr},
        {u"ALTER TABLE ProbeTable WITH NOCHECK ADD CONSTRAINT DF_ProbeTable_Code DEFAULT ('x') FOR Code",
         {},
         -1,
         nullptr,
         nullptr},
        {u"ALTER TABLE ProbeTable WITH NOCHECK ADD CONSTRAINT PK_ProbeTable PRIMARY KEY  NONCLUSTERED (Id)",
         {},
         -1,
         nullptr,
         nullptr},
        {constraintOfType, {Variant(u"PK_ProbeTable"), Variant(1), Variant(1), Variant(1)}, 1, u"1", nullptr},
        {u"exec sp_pkeys 'ProbeTable'", {}, 1, u"hotel", nullptr},
        {u"EXEC sp_helptext :Name", {Variant(u"DF_ProbeTable_Code")}, 1, u"('x')", nullptr},
        {u"IF OBJECTPROPERTY(object_id('IX_ProbeTable'), N'IsConstraint') = 1  ALTER TABLE [ProbeTable] DROP CONSTRAINT [IX_ProbeTable]  "
         u"ELSE DROP INDEX [ProbeTable].[IX_ProbeTable] ",
         {},
         -1,
         nullptr,
         nullptr},
        {u"IF OBJECTPROPERTY(object_id('DF_ProbeTable_Code'), N'IsConstraint') = 1  ALTER TABLE [ProbeTable] DROP CONSTRAINT "
         u"[DF_ProbeTable_Code]  ELSE DROP INDEX [ProbeTable].[DF_ProbeTable_Code] ",
         {},
         -1,
         nullptr,
         nullptr},
        {u"IF EXISTS (select TOP 1 id from sysobjects  WITH (NOLOCK) where id = object_id('PK_ProbeTable'))BEGIN IF "
         u"OBJECTPROPERTY(object_id('PK_ProbeTable'), N'IsConstraint') = 1  ALTER TABLE [ProbeTable] DROP CONSTRAINT [PK_ProbeTable] END "
         u"ELSE DROP INDEX [ProbeTable].[PK_ProbeTable] ",
         {},
         -1,
         nullptr,
         nullptr},
        {u"ALTER TABLE ProbeTable DROP COLUMN [Code]", {}, -1, nullptr, nullptr},
        {u"SELECT COUNT(*) FROM sysobjects WHERE parent_obj = object_id('ProbeTable')", {}, 1, u"1", nullptr},
        {u"DROP TABLE [dbo].[ProbeTable]", {}, -1, nullptr, nullptr},
        // The hotel database has no table Guest: the server's answer to the column change's rename.
        {u"EXEC Sp_rename 'Guest.Tmp_Name','Name','COLUMN'", {}, 0, nullptr, u"the claimed @objtype (COLUMN) is wrong"},
        {u"SET ANSI_NULLS ON SET ANSI_PADDING ON SET ANSI_WARNINGS ON SET ARITHABORT ON SET CONCAT_NULL_YIELDS_NULL ON SET "
         u"QUOTED_IDENTIFIER ON SET NUMERIC_ROUNDABORT OFF",
         {},
         0,
         nullptr,
         u"ANSI_NULLS"},
        {u"EXEC ('ALTER DATABASE hotel SET SINGLE_USER')", {}, 0, nullptr, u"EXEC of"},

        // ---- settings store ----
        {u"/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH (NOLOCK)\r\n"
         u"WHERE NOT (LabelName is NULL) AND (LabelName <> '')\r\nAND ((UserGroup = 2) OR (UserGroup = 3) OR (UserGroup = 4))",
         {},
         1,
         u"1",
         nullptr},
        {u"/*THotelSetupFX.GetSystemDateTime*/ SELECT getdate()", {}, 1, nullptr, nullptr},
        {u"/*THotelSetupValueFX.GetValue*/SELECT KeyValue FROM HotelSetup  WITH (NOLOCK) WHERE HotelSetUpNumber=1",
         {},
         1,
         u"global",
         nullptr},
        {u"/*THotelSetupValueFX.GetValue*/SELECT KeyValue FROM HotelSetupValue  WITH (NOLOCK) INNER JOIN HotelSetupValueXTab  WITH (NOLOCK) "
         u"ON PK_ValueNumber=FK_ValueNumber AND HotelSetupNumber=1 AND CustomerNumber=100",
         {},
         1,
         u"hotel one",
         nullptr},
        {u"/*THotelSetupValueFX.GetValueNumber*/SELECT PK_ValueNumber FROM HotelSetupValue  WITH (NOLOCK) INNER JOIN HotelSetupValueXTab  WITH (NOLOCK) "
         u"ON PK_ValueNumber=FK_ValueNumber AND HotelSetupNumber=1 AND CustomerNumber=101",
         {},
         0,
         nullptr,
         nullptr},
        {u"/*THotelSetupFX.SelectForHotelSearchDetail*/SELECT HotelSetupValue.KeyValue, Customer.LastName, HotelSetup.HotelSetupNumber\r\n"
         u"FROM HotelSetupValueXTab WITH (NOLOCK)\r\nINNER JOIN HotelSetupValue WITH (NOLOCK) ON HotelSetupValue.PK_ValueNumber = HotelSetupValueXTab.FK_ValueNumber\r\n"
         u"INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupValueXTab.HotelSetupNumber\r\n"
         u"INNER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupValueXTab.CustomerNumber\r\nORDER BY Customer.HotelNumber",
         {},
         1,
         u"hotel one",
         nullptr},
        {u"/*THotelSetupLogFX.SelectForHotelSearchLog*/SELECT LogVelmora.DateStamp, Personel.UserIdCode, LogVelmora.Text, Customer.LastName, "
         u"HotelSetup.HotelSetupNumber\r\nFROM LogVelmora  WITH (NOLOCK)\r\nINNER JOIN HotelSetupLog  WITH (NOLOCK) ON HotelSetupLog.LogNumber = LogVelmora.LogNumber\r\n"
         u"INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupLog.HotelSetupNumber\r\n"
         u"INNER JOIN Personel WITH (NOLOCK) ON Personel.UserIdNumber = LogVelmora.UserIdNumber\r\n"
         u"LEFT OUTER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupLog.CustomerNumber",
         {},
         1,
         nullptr,
         nullptr},
        {u"/*THotelSetupFX.CreateSQL*/ SELECT * FROM dbo.HotelSetup WITH (UPDLOCK,ROWLOCK) \r\nWHERE SEARCHKEY = :SEARCHKEY",
         {Variant(u"HSA")},
         1,
         u"1",
         nullptr},
        {u"/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.System WITH (NOLOCK) ", {}, 1, u"1", nullptr},
        {u"DELETE FROM HotelSetup_DefaultValues", {}, -1, nullptr, nullptr},

        // ---- customers ----
        {S({u"SELECT DISTINCT Customer.*, dbo.CustomerGeographics(Customer.CustomerNumber) AS CustomerGeographics FROM dbo.Customer",
            H, u"LEFT OUTER JOIN dbo.CustomerGeographic", H,
            u"ON Customer.CustomerNumber=CustomerGeographic.CustomerNumber\r\n"
            u"WHERE GeographicNumber IN (1,2)"}),
         {},
         0,
         nullptr,
         nullptr},
        {S({u"/*TCustomerFX.SelectWithHotelsChecked*/ SELECT HotelNumber, CustomerNumber, LastName AS Name,\r\n"
            u"CASE WHEN dbo.IsHotelInHotelList(HotelNumber,'1,2' )=1 THEN 1 ELSE 0 END AS Checked FROM dbo.Customer",
            H,
            u"\r\nWHERE (HotelNumber>0 OR LocalHotel=1)\r\nAND ISNULL(Customer.MarkAsDeleted, 0) = 0\r\nORDER By Customer.HotelNumber"}),
         {},
         1,
         u"1",
         nullptr},
        {S({u"/*TCustomerFX.SelectLink*/ SELECT Customer.CustomerNumber, (CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + "
            u"CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName FROM dbo.Customer",
            H, u"INNER JOIN dbo.CustomerLinks", H,
            u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber\r\nWHERE CustomerLinks.CustomerNumber=10\r\nAND CustomerLinks.LinkTypeNumber=0\r\n"
            u"ORDER BY Customer.LastName"}),
         {},
         1,
         u"11",
         nullptr},
        {u"SELECT \r\n  CASE WHEN CustomerLinks.CustomerNumber = 10 THEN 1 ELSE 0 END UPLINK, \r\n"
         u"  RTRIM(LTRIM(CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, ISNULL(Customer.LastName, '')))) FullName, \r\n"
         u"  Customer.CustomerTypeNumber, \r\n  Customer.CustomerNumber, \r\n  Customer.Address1, \r\n  Customer.ZipCodeOverWrite, \r\n"
         u"  Customer.CityOverWrite \r\nFROM CustomerLinks WITH (NOLOCK) \r\n"
         u"  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber \r\n"
         u"WHERE CustomerLinks.LinkTypeNumber = 0 \r\n  AND CustomerLinks.CustomerNumber = 10\r\n  AND Customer.MarkAsDeleted = 0 \r\n"
         u"UNION SELECT \r\n  CASE WHEN CustomerLinks.CustomerNumber = 10 THEN 1 ELSE 0 END UPLINK, \r\n"
         u"  RTRIM(LTRIM(CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, ISNULL(Customer.LastName, '')))) FullName, \r\n"
         u"  Customer.CustomerTypeNumber, \r\n  Customer.CustomerNumber, \r\n  Customer.Address1, \r\n  Customer.ZipCodeOverWrite, \r\n"
         u"  Customer.CityOverWrite \r\nFROM CustomerLinks WITH (NOLOCK) \r\n"
         u"  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber \r\n"
         u"WHERE CustomerLinks.LinkTypeNumber = 0 \r\n  AND CustomerLinks.CustomerLinkNumber = 10\r\n  AND Customer.MarkAsDeleted = 0 \r\n"
         u"ORDER BY Customer.CustomerNumber ",
         {},
         2,
         u"1",
         nullptr},
        {S({u"SELECT Customer.HotelNumber FROM dbo.Customer", H, u"\r\nWHERE IsNull(HotelNumber, -1) = 1"}),
         {},
         1,
         u"1",
         nullptr},
        {S({u"SELECT Customer.CustomerNumber, Customer.PhoneNumber, Customer.FaxNumber, MailAddresses.MailAddress, "
            u"(LTRIM(IsNull(FirstName,'')+' '+IsNull(LastName,''))) AS FullName, Customer.FirstName, Customer.LastName, Customer.CustomerTypeNumber, "
            u"Customer.Title, Customer.CellPhoneNumber,MarkAsDeleted FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) \r\n"
            u" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND\r\n    MailAddresses.MailAddressType = 0\r\n  JOIN dbo.CustomerLinks",
            H,
            u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber\r\nAND CustomerLinks.CustomerNumber=10\r\nAND CustomerLinks.LinkTypeNumber=1\r\n"
            u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0"}),
         {},
         0,
         nullptr,
         nullptr},
        {S({u"SELECT Customer.*, MailAddresses.MailAddress  FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) \r\n"
            u" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND\r\n    MailAddresses.MailAddressType = 0\r\n  JOIN dbo.CustomerLinks",
            H,
            u"ON CustomerLinks.CustomerNumber=Customer.CustomerNumber\r\nAND CustomerLinks.CustomerLinkNumber=11\r\nAND CustomerLinks.LinkTypeNumber=0\r\n"
            u"AND Customer.CustomerTypeNumber=1"}),
         {},
         1,
         nullptr,
         nullptr},
        {S({u"SELECT Customer.*, Rooms.Number, Rooms.RoomNumber AS RoomNumberKey FROM dbo.Customer ", H,
            u"\r\nINNER JOIN dbo.Rooms ", H,
            u" ON Rooms.CustomerNumber = Customer.CustomerNumber\r\nWHERE Rooms.Number IN (101,102)\r\nAND Rooms.HotelNumber = 0\r\n"
            u"AND OwnerSettlementType > 0\r\nORDER BY Rooms.Number"}),
         {},
         0,
         nullptr,
         nullptr},
        {S({u"Select count(CustomerNumber) as CustomerCount from dbo.Customer ", H,
            u"\r\nWHERE Not SalesManNumber in (1)"}),
         {},
         1,
         u"1",
         nullptr},
        {S({u"Select BonusPaymentNumber FROM Customer", H, u"\r\nWHERE Customer.CustomerNumber = :CustomerNumber"}),
         {Variant(10)},
         1,
         u"",
         nullptr},
        {u"SELECT Customer.Customernumber, Customer.CustomerTypeNumber, RTRIM(LTRIM(ISNULL(Customer.FirstName, '') + ' '+ Customer.LastName)) AS FullName, \r\n"
         u"  Customer.PhoneNumber, Customer.Address1, Customer.Address2, Customer.Address3, \r\n"
         u"  RTRIM(LTRIM(Customer.ZipCodeOverwrite + ' '+ Customer.CityOverWrite)) AS PostBy, \r\n  Customer.PhoneNumber, MailAddresses.MailAddress EMail \r\n"
         u"FROM Customer  WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) \r\n ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND\r\n"
         u"    MailAddresses.MailAddressType = 0\r\nWHERE Customer.CustomerNumber = 10",
         {},
         1,
         u"10",
         nullptr},
        {S({u"SELECT TOP 1 CustomerNumber, LastName, HotelNumber from dbo.Customer", H, u" WHERE HotelNumber = 1"}),
         {},
         1,
         u"100",
         nullptr},
        {u"SELECT HotelNumber\r\nFROM Customer WITH (NOLOCK)\r\nWHERE LastName = :pLastName\r\nAND CustomerTypeNumber = 7",
         {Variant(u"HOTEL ONE ")},
         1,
         u"1",
         nullptr},
        {u"SELECT COUNT(*)\r\nFROM Attachment WITH (NOLOCK)\r\nINNER JOIN CustomerAttachmentXTab WITH (NOLOCK) ON Attachment.AttachmentNumber = "
         u"CustomerAttachmentXTab.AttachmentNumber\r\nWHERE CustomerAttachmentXTab.CustomerNumber = :pCustomerNumber\r\n  AND Attachment.FileGroup = :pFileGroup",
         {Variant(10), Variant(7)},
         1,
         u"0",
         nullptr},
        {u"SELECT \r\n (SELECT COUNT (*) \r\n  FROM CustomerLinks WITH (NOLOCK) \r\n    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = "
         u"CustomerLinks.CustomerLinkNumber \r\n  WHERE CustomerLinks.LinkTypeNumber = 0 \r\n    AND CustomerLinks.CustomerNumber = 10\r\n"
         u"    AND Customer.MarkAsDeleted = 0) + \r\n (SELECT COUNT (*) \r\n  FROM CustomerLinks WITH (NOLOCK) \r\n"
         u"    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber \r\n  WHERE CustomerLinks.LinkTypeNumber = 0 \r\n"
         u"    AND CustomerLinks.CustomerLinkNumber = 10\r\n    AND Customer.MarkAsDeleted = 0) NUMBER ",
         {},
         1,
         u"2",
         nullptr},
        {u"SELECT ReservationAddress.Cell, ReservationAddress.Phone FROM Reservations WITH (NOLOCK) INNER JOIN ReservationAddressXTab WITH (NOLOCK) ON "
         u"(Reservations.ReferenceNumber = ReservationAddressXTab.ReferenceNumber) AND (Reservations.GuestNumber = ReservationAddressXTab.GuestNumber) "
         u"INNER JOIN ReservationAddress WITH (NOLOCK) ON ReservationAddress.AddressNumber = ReservationAddressXTab.AddressNumber WHERE "
         u"(Reservations.ReferenceNumber = 5) AND (Reservations.GuestNumber = 1) AND (ReservationAddressXTab.AddressTypeNumber = 1)",
         {},
         0,
         nullptr,
         nullptr},
        {u"SELECT COUNT(*) FROM sysobjects WITH(NOLOCK)\r\nWHERE sysobjects.Name = 'DeleteInvalidCustomers'\r\nAND sysobjects.xType = 'p'",
         {},
         1,
         u"1",
         nullptr},
        {u"EXEC dbo.DeleteInvalidCustomers", {}, 1, u"0", nullptr},

        // ---- countries ----
        {S({u"/*TCountryFX.SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries  ", H,
            u"\r\nWHERE MarkAsDeleted=0\r\nAND CountryNumber IN (-1)\r\nORDER BY CountryName"}),
         {},
         0,
         nullptr,
         nullptr},
        {S({u"/*TCountryFX.SelectPayments*/SELECT * FROM Countries", H,
            u"\r\nINNER JOIN Ware WITH (NOLOCK) ON Countries.CountryNumber=Ware.CountryNumber AND Ware.CountryNumber>0\r\n"
            u"INNER JOIN WareGroups WITH (NOLOCK) ON Ware.WareGroupNumber=WareGroups.WareGroupNumber AND WareGroups.Payment=1/*wgtPayment*/"}),
         {},
         0,
         nullptr,
         nullptr},
        {S({u"/*TCountryFX.SelectDefaultCountries*/SELECT CountryNumber, CountryName FROM Countries  ", H,
            u"\r\nWHERE MarkAsDeleted = 0\r\nAND CountryCode IN ('GB','D','I')\r\nORDER BY CountryName"}),
         {},
         0,
         nullptr,
         nullptr},
        {u"/*TCountryFX.GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK)"
         u" INNER JOIN CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency and DateStamp<=:DateStamp"
         u" INNER JOIN Country WITH (NOLOCK)on PK_Country = CountryCurrencyXTab.FK_Currency and FK_OldCountry=:CountryNumber ORDER BY FK_Log DESC",
         {Variant::FromDateTime(46000), Variant(45)},
         0,
         nullptr,
         nullptr},

        // ---- error log ----
        {S({u"/*TErrorLogFX.SetupNotMailedErrorLogSQL*/SELECT TOP 10 ErrorLog.* FROM ErrorLog", H,
            u"\r\nWHERE State = 1\r\nORDER BY Date"}),
         {},
         2,
         nullptr,
         nullptr},
        {S({u"/*TErrorLogFX.SetupNotMailedErrorLogSQL*/SELECT Count(*) AS LogCount FROM ErrorLog", H,
            u"\r\nWHERE State = 1"}),
         {},
         1,
         u"2",
         nullptr},
        {S({u"/*TErrorLogFX.SelectErrorLogs*/SELECT ErrorLogNumber, Date, Note, State \r\nFROM ErrorLog ", H,
            u"\r\nWHERE State IN(1,2)"}),
         {},
         3,
         nullptr,
         nullptr},

        // ---- personnel and access rights ----
        {S({u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.* FROM Personel", H,
            u"\r\nLEFT OUTER JOIN PersonelDepartmentsXtab", H,
            u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber\r\nLEFT OUTER JOIN Departments", H,
            u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department\r\nWHERE Isnull(Personel.ActivePerson,1) = 1\r\n"
            u"AND IsNull(Personel.MarkAsDeleted,0) = 0\r\nAND IsNull(Departments.MarkAsDeleted,0) = 0\r\nAND Departments.HotelNumber = 1\r\n"
            u"AND UPPER(Personel.UserIDCode) = 'ÅSE'"}),
         {},
         1,
         u"1",
         nullptr},
        {S({u"/*TPersonnelFX.SelectPersonelForLogin*/SELECT Personel.*, Departments.* FROM Personel", H,
            u"\r\nINNER JOIN PersonelDepartmentsXtab", H,
            u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber\r\nINNER JOIN Departments", H,
            u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department\r\nWHERE Isnull(Personel.ActivePerson,1) = 1\r\n"
            u"AND IsNull(Personel.MarkAsDeleted,0) = 0\r\nAND IsNull(Departments.MarkAsDeleted,0) = 0\r\nAND UserTypeNumber IN (1,2)\r\n"
            u"ORDER BY Personel.UserIdCode"}),
         {},
         1,
         u"1",
         nullptr},
        {S({u"/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel", H,
            u"\r\nINNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = Personel.UserIdNumber\r\n"
            u"INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = :PK_Department AND Departments.PK_Department = "
            u"PersonelDepartmentsXTab.FK_Department\r\nORDER BY Personel.UserIdCode"}),
         {Variant(1)},
         3,
         nullptr,
         nullptr},
        {S({u"/*TPersonnelFX.SelectDefaultUISettingUserId*/SELECT DISTINCT Personel.UserIdNumber FROM Personel", H,
            u"\r\nINNER JOIN PersonelDepartmentsXtab ", H,
            u" ON PersonelDepartmentsXtab.UserIdNumber = Personel.UserIdNumber --AND Personel.UserIdNUmber = 1\r\nINNER JOIN Departments ",
            H,
            u" ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department AND IsNull(HotelNumber, -1) = 1\r\nWHERE UserTypeNumber = 7\r\n"
            u"AND Isnull(Personel.ActivePerson,1) = 1\r\nAND IsNull(Personel.MarkAsDeleted,0) = 0\r\nAND IsNull(Departments.MarkAsDeleted,0) = 0"}),
         {},
         1,
         u"3",
         nullptr},
        {S({u"/*TPersonnelFX.SelectForReportAutomationSetup*/SELECT\r\n'UserIdCode' = CASE\r\n    WHEN UserTypeNumber = 3 THEN 'Night''s'\r\n"
            u"    WHEN UserTypeNumber = 4 THEN 'Day'\r\n    ELSE UserIdCode\r\n  END,\r\n'FirstName' = CASE\r\n    WHEN UserTypeNumber = 3 THEN 'Night''s'\r\n"
            u"    WHEN UserTypeNumber = 4 THEN 'Day'\r\n    ELSE UserIdCode\r\n  END,\r\n'LastName' = CASE\r\n    WHEN UserTypeNumber = 3 THEN 'Night''s'\r\n"
            u"    WHEN UserTypeNumber = 4 THEN 'Day'\r\n    ELSE UserIdCode\r\n  END, *\r\nFROM Personel",
            H, u"\r\nWHERE UserTypeNumber IN (3,4)"}),
         {},
         1,
         u"Night's",
         nullptr},
        {S({u"/*TPersonnelFX.SelectForSearch*/ SELECT DISTINCT Personel.* FROM dbo.Personel", H,
            u"\r\nINNER JOIN dbo.PersonelDepartmentsXtab WITH (NOLOCK) ON Personel.UserIDNumber=PersonelDepartmentsXtab.UserIDNumber AND UserTypeNumber=1\r\n"
            u"AND FirstName LIKE :FirstName\r\nINNER JOIN dbo.Departments WITH (NOLOCK) ON PK_Department=FK_Department AND HotelNumber IN (1)"}),
         {Variant(u"å%")},
         1,
         u"1",
         nullptr},
        {u"/*TExtSQLQuery.ExistsUserIDCode*/\r\nSELECT COUNT(*) FROM Personel WITH (NOLOCK)\r\nWHERE UserIDNumber = :pUserIDNumber",
         {Variant(2)},
         1,
         u"1",
         nullptr},
        {u"/*TExtSQLQuery.GetPersonnelFullname*/\r\nSELECT FirstName, LastName FROM PERSONEL WITH (NOLOCK)\r\nWHERE FK_HallNumber = :pFK_HallNumber",
         {Variant(5)},
         1,
         u"Åse",
         nullptr},
        {S({u"/*TPersonelAccessFX.SelectMaxAreaFunctionNumber*/SELECT Max(AreaFunctionNumber) AS MaxAreaNumber FROM PersonelAccess",
            H, u"\r\nWHERE AreaNumber=2\r\nAND UserIDNumber=1"}),
         {},
         1,
         u"9",
         nullptr},

        {S({u"/*TPersonelFX.SelectPersonelByHotel*/\r\nSELECT DISTINCT Personel.* FROM Personel ", H,
            u"\r\n  INNER JOIN PersonelDepartmentsXtab", H,
            u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber\r\n  INNER JOIN Departments", H,
            u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department\r\n  AND Departments.HotelNumber =1\r\nORDER BY Personel.UserIdCode"}),
         {},
         3,
         nullptr,
         nullptr},
        {S({u"/*TPersonelFX.SelectPersonelByDepartment*/\r\nSELECT DISTINCT Personel.* FROM Personel", H,
            u"\r\n  INNER JOIN PersonelDepartmentsXtab pd", H,
            u"ON pd.UserIDNumber = Personel.UserIDNumber\r\n  INNER JOIN Departments d  WITH (NOLOCK) ON d.PK_Department = pd.FK_Department\r\n"
            u"    AND d.PK_Department IN (2)\r\nORDER BY Personel.UserIdCode"}),
         {},
         1,
         nullptr,
         nullptr},
        {S({u"/*TPersonelFX.SelectPersonelByPKDepartmentStr*/SELECT DISTINCT Personel.* FROM Personel", H,
            u"\r\nINNER JOIN PersonelDepartmentsXtab", H,
            u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber\r\nINNER JOIN Departments", H,
            u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department\r\nWHERE Departments.PK_Department IN (1,2)\r\n"
            u"AND ISNULL(ActivePerson,1) = 1\r\nAND UserTypeNumber IN (1,3)\r\nORDER BY Personel.UserIdCode"}),
         {},
         2,
         nullptr,
         nullptr},
        {u"/*TPersonnelFX.SelectPersonelByCategoryGroup*/SELECT DISTINCT Personel.* FROM Personel  WITH (NOLOCK)\r\n"
         u"INNER JOIN CategoryGroupPersonnelXTab cgp  WITH (NOLOCK) ON cgp.FK_UserIDNumber = Personel.UserIDNumber\r\n"
         u"  AND cgp.FK_CategoryGroupNumber IN (1,2)\r\nORDER BY Personel.UserIdCode",
         {},
         0,
         nullptr,
         nullptr},
        {u"/*TPersonnelFX.SelectUserForLetter*/\r\nSELECT Personel.*, Titles.* \r\nFROM Personel WITH (NOLOCK) \r\n"
         u"  LEFT JOIN Titles WITH (NOLOCK) ON Titles.UserIdNumber = Personel.UserIdNumber \r\nWHERE Personel.UserIdNumber = 1",
         {},
         1,
         nullptr,
         nullptr},
        {u"/*TExtSQLQuery.GetPersonnelFullnameFromConferenceTypeNumber*/\r\nSELECT FirstName, LastName FROM Personel WITH (NOLOCK)\r\n"
         u"INNER JOIN CONFERENCEROOMS WITH (NOLOCK) ON CONFERENCEROOMS.ConferenceRoomNumber = PERSONEL.FK_HallNumber\r\n"
         u"WHERE CONFERENCEROOMS.ConferenceRoomTypeNumber = :pConferenceRoomTypeNumber",
         {Variant(3)},
         0,
         nullptr,
         nullptr},

        // ---- departments ----
        {S({u"SELECT TOP 1 * FROM Departments", H, u"\r\nORDER BY Departments.DepartmentNumber DESC"}),
         {},
         1,
         nullptr,
         nullptr},
        {S({u"/*TDepartmentFX.SelectWithChecked*/SELECT CAST(0 AS Bit) AS Selected, PK_Department,\r\nDepartmentNumber, Name, Customer.LastName AS HotelName\r\n"
            u"FROM Departments WITH (NOLOCK)\r\nINNER JOIN Customer WITH (NOLOCK) ON Customer.HotelNumber = Departments.HotelNumber\r\n"
            u"  AND ISNULL(Customer.MarkAsDeleted, 0) = 0\r\n  AND Customer.CustomerTypeNUmber = 7\r\nWHERE Departments.HotelNumber IN (1)"}),
         {},
         2,
         u"False",
         nullptr},
        {u"SELECT Count(*) FROM Departments WITH (NOLOCK)\r\nWHERE Departmentnumber = :pDepartmentnumber AND ((HotelNumber = :pHotelNumber) OR (HotelNumber IS NULL))",
         {Variant(u"a"), Variant(1)},
         1,
         u"1",
         nullptr},
        {u"/*TDepartmentFX.GetHotelNumbersFromUserIDNumber*/DECLARE @UserIdNumber INT SET @UserIdNumber = :UserIDNumber\r\n"
         u"SELECT DISTINCT C.HotelNumber FROM Personel P WITH (NOLOCK) INNER JOIN PersonelDepartmentsXTab PDX WITH (NOLOCK) ON PDX.UserIDNumber = P.UserIDNumber "
         u"AND (@UserIdNumber = 0 OR P.UserIdNumber = @UserIdNumber)INNER JOIN Departments D WITH (NOLOCK) ON D.PK_Department = PDX.FK_Department "
         u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerTypeNumber = 7 AND  C.HotelNumber = D.HotelNumber",
         {Variant(1)},
         1,
         u"1",
         nullptr},

        {S({u"SELECT * FROM Departments", H,
            u"\r\nINNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON Departments.PK_Department = "
            u"PersonelDepartmentsXTab.FK_Department\r\nAND PersonelDepartmentsXTab.UserIDNumber = 1\r\nWHERE IsNull(Departments.MarkAsDeleted, 0) = 0"}),
         {},
         1,
         nullptr,
         nullptr},
        {S({u"/*TDepartmentFX.CreateSQL*/ SELECT * FROM dbo.Departments", H,
            u"\r\nWHERE PK_Department IN (SELECT FK_Department FROM PersonelDepartmentsxtab WITH (NOLOCK) WHERE UserIdNumber=2)"}),
         {},
         1,
         nullptr,
         nullptr},
        {S({u"SELECT CAST(0 AS BIT) AS Checked, Departments.*, CustomerNumber, Customer.LastName AS HotelName FROM Departments",
            H, u"\r\n  LEFT JOIN Customer", H,
            u" ON Departments.HotelNumber = Customer.HotelNumber\r\nWHERE IsNull(Departments.MarkAsDeleted, 0) = 0\r\n"
            u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0\r\n AND (\r\nDepartments.HotelNumber =1\r\n OR \r\nDepartments.HotelNumber =-1\r\n)\r\n"
            u"AND (Customer.HotelNumber>0 OR Customer.LocalHotel=1)"}),
         {},
         1,
         u"False",
         nullptr},
        {u"/*TDepartmentFX.PKDepartmentStrList*/ SELECT PK_Department FROM Departments WITH (NOLOCK)\r\n"
         u"WHERE DepartmentNumber = :pDepartmentNumber AND HotelNumber = :pHotelNumber",
         {Variant(u"B"), Variant(1)},
         1,
         u"2",
         nullptr},
        {u"SELECT D.DepartmentNumber FROM Departments D  WITH (NOLOCK)\r\nINNER JOIN PersonelDepartmentsXtab PDX ON PDX.FK_Department = D.PK_Department\r\n"
         u"INNER JOIN Personel P ON P.UserIDNumber = PDX.UserIDNumber\r\nWHERE P.UserIDNumber = 1\r\nAND IsNull(D.MarkAsDeleted, 0) = 0",
         {},
         1,
         u"A",
         nullptr},

        // ---- cards, cash boxes, log-in rows, terminals ----
        {S({u"/*TCashBoxFX.SelectForEditList*/ SELECT PK_CashBox, Name, Amount FROM Cashbox", H,
            u"\r\nWHERE Name <> 'System' AND NOT "
            u"CashRegisterMarking IS NULL AND MArkAsDeleted IS NULL"}),
         {},
         0,
         nullptr,
         nullptr},
        {S({u"/*TPersonnelCardXTabFX.OpenByPrimaryKey*/SELECT PCX.*,P.UserIDCode,P.Passwd,Card.CardString,CT.Type FROM Personel P",
            H, u"\r\nINNER JOIN PersonnelCardXTab PCX", H,
            u"ON P.UserIDNumber=PCX.UserIDNumber AND PCX.LogNumberDelete IS NULL\r\nINNER JOIN Card", H,
            u"ON PCX.FK_Card=Card.PK_Card\r\nINNER JOIN CardTypeXTab CTX", H,
            u"ON Card.PK_Card=CTX.FK_Card\r\nINNER JOIN CardType CT", H,
            u"ON CTX.FK_CardType=CT.PK_CardType AND CT.Enabled=1\r\nWHERE ((1=2)\r\nOR (P.UserIDNumber = 1)\r\n)"}),
         {},
         0,
         nullptr,
         nullptr},
        {u"/*TCashBoxPersonelXTabFX.DeleteForPersonel*/DELETE CashBoxPersonelXTab WHERE FK_Personel = 1",
         {},
         -1,
         nullptr,
         nullptr},
        {u"/*TCashBoxPersonelXTabFX.SelectWithCashboxInfo*/\r\nselect CPX.*, CB.Name, CB.Amount\r\nfrom dbo.CashBoxPersonelXTab CPX with (NOLOCK)\r\n"
         u"  inner join dbo.CashBox CB with (NOLOCK) on CPX.FK_Cashbox = CB.PK_Cashbox\r\nWHERE CPX.FK_Personel = :FK_Personel",
         {Variant(1)},
         0,
         nullptr,
         nullptr},
        {u"/*TTerminalFX.GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals  WITH (NOLOCK) WHERE NightAuditRunning>0",
         {},
         1,
         u"1",
         nullptr},
        {u"/*TExtSQLQuery.GetTerminateAll*/SELECT COUNT (*) FROM Terminals  WITH (NOLOCK) WHERE TerminateAll>0",
         {},
         1,
         u"0",
         nullptr},

        // ---- number series and project codes ----
        {u"/*TIdentityFX.GetNextNumber*/DECLARE @Identity INT\r\nEXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT\r\n, -1, -1\r\n"
         u", :AChangeDate\r\nSELECT @Identity",
         {Variant(u"PROJECTCODEIDENTITY"), Variant(1), Variant(u"20260203")},
         1,
         u"3",
         nullptr},
        {u"/*TIdentityFX.SelectIdentity*/SELECT IdentityInvoice.DBTableName,\r\n  IdentityInvoice.IdentityField,\r\n"
         u"  CASE WHEN IdentityInvoice.HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS LastName,\r\n  Customer.HotelNumber,\r\n"
         u"  IdentityInvoice.HotelCustomerNumber\r\nFROM IdentityInvoice  WITH (NOLOCK)\r\n"
         u"INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityInvoice.HotelCustomerNumber\r\n  AND Customer.CustomerTypeNumber = 7\r\n"
         u"  AND ISNULL(Customer.HotelNumber, 0) >= 0\r\nWHERE ((DBTableName = 'BILLIDENTITY') OR (DBTableName = 'INVOICEIDENTITY'))\r\nUNION\r\n"
         u"SELECT IdentityFields.DBTableName,\r\n  IdentityFields.IdentityField,\r\n"
         u"  CASE WHEN IdentityFields.HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS LastName,\r\n  Customer.HotelNumber,\r\n"
         u"  IdentityFields.HotelCustomerNumber\r\nFROM IdentityFields  WITH (NOLOCK)\r\n"
         u"INNER JOIN Customer  WITH (NOLOCK) ON Customer.HotelNumber = IdentityFields.HotelCustomerNumber\r\n  AND Customer.CustomerTypeNumber = 7\r\n"
         u"  AND ISNULL(Customer.HotelNumber, 0) >= 0\r\nWHERE ((DBTableName = 'CANCELLATIONIDENTITY') OR (DBTableName = 'RESERVATIONIDENTITY'))\r\nUNION\r\n"
         u"SELECT IdentityFields.DBTableName,\r\n  IdentityFields.IdentityField,\r\n"
         u"  CASE WHEN IdentityFields.HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS LastName,\r\n  Customer.HotelNumber,\r\n"
         u"  IdentityFields.HotelCustomerNumber\r\nFROM IdentityFields  WITH (NOLOCK)\r\n"
         u"INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityFields.HotelCustomerNumber\r\n  AND Customer.CustomerTypeNumber = 7\r\n"
         u"  AND ISNULL(Customer.HotelNumber, 0) >= 0\r\nWHERE DBTableName = 'GIFTCERTIFICATEIDENTITY'\r\nORDER BY DBTableName, HotelCustomerNumber",
         {},
         3,
         u"BILLIDENTITY",
         nullptr},
        {S({u"/*TProjectCodesFX.GetActiveProject)*/\r\n SELECT PK_ProjectCode\r\n   ,Name\r\n   ,Number\r\n   ,Color\r\n FROM ProjectCodes",
            H}),
         {},
         1,
         u"1",
         nullptr},

        // ---- login service ----
        {u"UPDATE PersonnelLogInfo SET FK_UserIdNumber = 2\r\nWHERE pid = 77\r\nAND TerminalName = 'pc1'\r\nAND FK_UserIdNumber = 1",
         {},
         -1,
         u"1",
         nullptr},
        {u"DELETE PersonnelLogInfo\r\nWHERE pid = 77\r\nAND TerminalName = 'PC1 '", {}, -1, u"1", nullptr},
        {u"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo", {}, -1, u"0", nullptr},

        // ---- dates: written as texts, read back by their parts ----
        {u"INSERT INTO LogVelmora (DateStamp, UserIdNumber, Text) VALUES ('20260204', 1, 'day')",
         {},
         -1,
         u"1",
         nullptr},
        {u"SELECT CONVERT(CHAR(8), DateStamp, 112) FROM LogVelmora WITH (NOLOCK) WHERE Text = 'day'",
         {},
         1,
         u"20260204",
         nullptr},
        {u"UPDATE LogVelmora SET DateStamp = :DateStamp WHERE Text = 'day'",
         {Variant(u"20260204 06:30:00")},
         -1,
         u"1",
         nullptr},
        {u"SELECT DATEPART(dw, DateStamp) FROM LogVelmora WITH (NOLOCK) WHERE Text = 'day'", {}, 1, u"4", nullptr},
        {u"SELECT DATEPART(hh, DateStamp) * 100 + DATEPART(mi, DateStamp) FROM LogVelmora WITH (NOLOCK) WHERE Text = 'day'",
         {},
         1,
         u"630",
         nullptr},
        {u"SELECT DATEDIFF(dd, DateStamp, DATEADD(mm, 1, DateStamp)) FROM LogVelmora WITH (NOLOCK) WHERE Text = 'day'",
         {},
         1,
         u"28",
         nullptr},
        {u"SELECT COUNT(*) FROM ErrorLog WITH (NOLOCK) WHERE Date >= DATEADD(day, -1, CONVERT(DATETIME, '20260203'))",
         {},
         1,
         u"2",
         nullptr},
        {u"SELECT DATEDIFF(wk, '20260201', Date) FROM ErrorLog WITH (NOLOCK) ORDER BY Date", {}, 3, u"0", nullptr},
        {u"INSERT INTO ErrorLog (Date, Note, State, LogFile, ScreenDump) SELECT '20260204 08:00', Note, 3, '', '' FROM ErrorLog "
         u"WHERE Note = 'a'",
         {},
         -1,
         u"1",
         nullptr},
        {u"SELECT CONVERT(VARCHAR(10), Date, 104) FROM ErrorLog WITH (NOLOCK) WHERE State = 3",
         {},
         1,
         u"04.02.2026",
         nullptr},
        {u"SELECT DATEADD(microsecond, 1, Date) FROM ErrorLog", {}, 0, nullptr, u"microsecond"},

        // ---- cash-register journal: two of its parts, as the union joins them ----
        {u"/*TCashRegisterJournalFX.SelectForJournalReport*/\r\n/*Sales*/SELECT \r\nT.DateStamp AS LineDate, CONVERT(CHAR(8), T.DateStamp, 112) AS GroupDate\r\n"
         u", CASE WHEN T.Pieces < 0 THEN ABS(T.PriceOverwrite) * -1 ELSE ABS(T.PriceOverwrite) END AS PriceOverwrite\r\n"
         u", I.BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, T.FolioNumber) AS FolioNumber\r\n"
         u"FROM FolioRestResTableChairsXTab FRTCX WITH (NOLOCK)\r\nINNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FRTCX.FolioNumber\r\n"
         u"LEFT JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.FolioNumber = F.FolioNumber\r\n"
         u"  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber\r\nLEFT JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = FBX.BillNumber\r\n"
         u"  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber\r\nINNER JOIN Transactions T WITH (NOLOCK) ON F.FolioNumber = T.FolioNumber\r\n"
         u"  AND T.ShowOnBillFlag = 1\r\n  AND T.DateStamp BETWEEN CONVERT(DATETIME, '20260201 00:00:00:000') AND CONVERT(DATETIME, '20260228 23:59:59:997')\r\n"
         u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = T.HotelCustomerNumber\r\n"
         u"INNER JOIN Personel P WITH (NOLOCK) ON T.UserIDNumber = P.UserIDNumber\r\n"
         u"\r\nUNION\r\n\r\n/*Cash Drawer Opening*/SELECT \r\nAT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate\r\n"
         u", NULL AS PriceOverwrite\r\n, NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber\r\n"
         u"FROM Audit_Log_Transactions AT WITH (NOLOCK)\r\n"
         u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id\r\n  AND AT.Table_Name = 'CashBox'\r\n"
         u"  AND d.Col_Name = 'OpenCount'\r\nINNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox\r\n"
         u"WHERE AT.Audit_Log_Transaction_Id IN (\r\n  SELECT MAX(t.Audit_Log_Transaction_Id)\r\n  FROM Audit_Log_Transactions T WITH (NOLOCK)\r\n"
         u"    INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id\r\n"
         u"      AND t.Table_Name = 'CashBox' AND d.Col_Name = 'OpenCount'\r\n"
         u"  WHERE t.Modified_Date BETWEEN CONVERT(DATETIME, '20260201 00:00:00:000') AND CONVERT(DATETIME, '20260228 23:59:59:997')\r\n"
         u"  GROUP BY d.Key1\r\n)\r\nORDER BY LineDate, FolioNumber, BillNumber",
         {},
         0,
         nullptr,
         nullptr},
    };
}

// One test holds the complete walk, since entries build on each other and could not run alone or
// in another order. Several expectations go beyond what SQLite does by itself. Its built-in LIKE
// and upper() fold ASCII letters only, yet the pattern 'å%' has to find 'Åse', and UPPER of 'åse'
// has to equal 'ÅSE'. Likewise the parameter 'HOTEL ONE ' has to find 'Hotel One', because the
// awaited comparison ignores case and trailing blanks.
TEST_F(TsqlStatementProbe, EveryStatementIsServedWithItsAnswerOrRefusedByName) {
    // The vector returned by Probes() is kept alive by the range-for until the loop ends, so the
    // reference p stays valid. The order of the walk is the order of the table, and it matters:
    // the update of PersonnelLogInfo moves the one seeded row from user 1 to user 2 and reports 1,
    // the delete for terminal 'PC1 ' then removes it and reports 1, and the delete without a
    // condition finds nothing left and reports 0.
    for (const auto& p : Probes()) {
        // Adds the statement text to the failures reported in this pass of the loop. The trace is
        // taken back at the end of the pass, also when it is left by continue, so a message names
        // the statement it belongs to and not the ones before it. Without it a failure would show
        // only a line of this loop, which is the same for the whole table.
        SCOPED_TRACE(U8(p.Sql));
        // Declared outside the try block because the checks after it read the result. It is a new
        // object in each pass, so no result set or row count is carried over from the statement
        // before.
        TDbResult r;
        // The block covers the execution alone. An exception of another type than EDbError is not
        // taken for a refusal: it leaves the loop, and GoogleTest, unless told not to catch
        // exceptions, reports it as a failure of the test, with the remaining entries not run.
        try {
            // A served statement takes effect here, before its result is checked, and a check that
            // fails afterwards does not undo it. One broken entry can therefore bring down later
            // ones that rely on its rows or tables, so the first reported failure is the one to
            // look at first.
            r = Session->Execute(p.Sql, p.Params);
        } catch (const EDbError& e) {
            // Pos gives the place of the fragment counted from 1, and 0 when it does not occur, so
            // "not 0" means that the error holds the fragment somewhere. Both sides are put in
            // upper case first, so that the spelling of a keyword in the table need not match that
            // of the error. On a mismatch the complete error is printed. Where no refusal was
            // awaited, the error itself is the failure. GoogleTest writes its macros so that they
            // may stand in an if/else without braces.
            if (p.Refused) EXPECT_NE(Pos(UpperCase(p.Refused), UpperCase(e.Message())), 0) << U8(e.Message());
            else ADD_FAILURE() << "refused: " << U8(e.Message());
            // After an error there is no result to look at, as r was never assigned. Going on
            // would report an awaited refusal as "served" further down, and an unawaited one would
            // reach the ASSERT on an empty list of result sets, which ends the test. With
            // continue, one refused statement leaves the rest of the table to be checked.
            continue;
        }
        // Reached only when Execute returned without an error. For an entry that awaits a refusal
        // this is itself the failure, whatever the result holds: a statement that runs although
        // the table says it cannot be served may have run with a changed meaning.
        if (p.Refused) {
            // ADD_FAILURE records the failure without leaving the test body, so the entries after
            // this one are still checked. When a feature is added to the embedded database, its
            // refused entries fail here and have to be given their real rows and first value.
            ADD_FAILURE() << "served, expected a refusal naming " << U8(p.Refused);
            // Rows and First of a refused entry are filler, 0 and nullptr, so comparing them would
            // add failures that say nothing.
            continue;
        }
        // The sign alone chooses the branch. Statements that change data or schema take it and are
        // judged by the number of rows affected instead of by returned rows.
        if (p.Rows < 0) {
            // Even an empty result set counts as a failure here. A client that opens a result
            // where the server sends none would otherwise behave differently on the embedded
            // database. This is also the whole check for entries without a First, such as CREATE
            // TABLE or the DROP statements, apart from their having run without an error. Whether
            // they had their effect shows in later entries: the constraint test awaits 1 for
            // PK_ProbeTable after the ALTER that adds it, where 'PK_x' gave 0.
            EXPECT_TRUE(r.Sets.empty());
            // Schema statements leave First at nullptr, since a number of affected rows has no
            // meaning for them. Some deletes do the same, for example the one on
            // CashBoxPersonelXTab, and their count is then not checked.
            if (p.First) {
                // First is a text even when it stands for a number, so the count is turned into
                // text before the comparison. The insert that copies error log rows with Note 'a'
                // awaits "1": the seed has one such row, and the copy, dated 4 February with State
                // 3, is what the next entry reads back as "04.02.2026".
                EXPECT_EQ(U8(IntToStr(r.RowsAffected)), U8(p.First));
            }
            // Skips the row checks, which begin by demanding a result set and would fail for a
            // statement that rightly has none.
            continue;
        }
        // ASSERT is used here instead of EXPECT because the next lines read Sets[0], which does
        // not exist in an empty list. It leaves the test body at once, so a statement that returns
        // no result set where one is awaited also ends the walk, and the entries after it are not
        // run.
        ASSERT_FALSE(r.Sets.empty());
        // Only the first result set is looked at. The cast brings the unsigned size to the type of
        // Rows, so that the comparison does not mix signed and unsigned numbers. The count is
        // often what proves a join or DISTINCT right: user 1 belongs to departments 1 and 2 and
        // user 2 to department 1, so the probe for departments 1 and 2 with user types 1 and 3
        // joins three rows, and DISTINCT has to fold them to the awaited 2.
        EXPECT_EQ(static_cast<int>(r.Sets[0].Rows.size()), p.Rows);
        // The row count above is an EXPECT and does not stop, so the set may still be empty here
        // when rows were awaited. Without the second condition Rows[0] would be read beyond the
        // end. The wrong count has been reported by then, so leaving out the value hides nothing.
        if (p.First && !r.Sets[0].Rows.empty()) {
            // Compares one cell, the first column of the first row, as text. With several rows
            // First is therefore useful only if the order is fixed or the value is the same in the
            // rows: the week difference is sorted by Date and starts with 1 February 2026, giving
            // "0". The entries on the 'day' row show the derivation: it is set to 4 February 2026,
            // 06:30, a Wednesday, which is day 4 counted from Sunday. The time reads 6 * 100 + 30
            // = 630, and one month later is 28 days away.
            EXPECT_EQ(U8(VarToStr(r.Sets[0].Rows[0][0])), U8(p.First));
        }
    }
}

}  // namespace
