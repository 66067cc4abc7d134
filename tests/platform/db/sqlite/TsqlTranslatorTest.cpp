#include "platform/db/sqlite/TsqlTranslator.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char16_t* TSql;
    const char16_t* Sqlite;
};

// One row per rewrite (and per form of it); the texts are the library's own statement shapes.
const Case kStatements[] = {
    // tokens kept whole, comments dropped
    {u"/*TSQLQuery.SetSPID*/SELECT 'a -- b', [x y] FROM t", u"SELECT 'a -- b', [x y] FROM t"},
    {u"SELECT 'it''s /* no */ comment' -- trailing", u"SELECT 'it''s /* no */ comment'"},
    {u"SELECT N'Zürich'", u"SELECT 'Zürich'"},
    // parameters numbered by occurrence
    {u"SELECT * FROM T WHERE A = :A AND B = ':B' AND C = :A", u"SELECT * FROM T WHERE A = ?1 AND B = ':B' AND C = ?2"},
    {u"SELECT * FROM T WHERE A = ?", u"SELECT * FROM T WHERE A = ?1"},
    // schema prefix
    {u"SELECT * FROM dbo.Customer", u"SELECT * FROM Customer"},
    {u"SELECT dbo.Customer.Email FROM [dbo].[Customer]", u"SELECT Customer.Email FROM [Customer]"},
    // table hints
    {u"/*TCustomerFX.CreateSQL*/ SELECT * FROM dbo.Customer WITH (NOLOCK) ", u"SELECT * FROM Customer"},
    {u"SELECT * FROM dbo.Accounts WITH (UPDLOCK,ROWLOCK) WHERE A=1", u"SELECT * FROM Accounts WHERE A = 1"},
    {u"SELECT * FROM T WITH (READPAST,READCOMMITTED,UPDLOCK,ROWLOCK) ", u"SELECT * FROM T"},
    {u"SELECT * FROM T (NOLOCK) JOIN U ( NOLOCK ) ON T.A=U.A", u"SELECT * FROM T JOIN U ON T.A = U.A"},
    {u"INSERT INTO dbo.T WITH (ROWLOCK) (B,A) VALUES (:B,:A)", u"INSERT INTO T (B, A) VALUES (?1, ?2)"},
    {u"/*X.ExecSQLBuild*/ DELETE FROM dbo.T WITH (ROWLOCK) WHERE A=:A", u"DELETE FROM T WHERE A = ?1"},
    {u"/*X.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.T SET A=:A\r\n,B=:B\r\nWHERE dbo.T.K=:K\r\nOPTION (FAST 5)\r\n",
     u"UPDATE T SET A = ?1, B = ?2 WHERE T.K = ?3"},
    {u"/*X.SelectCount*/ SELECT COUNT(*) FROM T WITH (NOLOCK) \r\nWHERE  NOT dbo.T.E IS NULL\r\n AND dbo.T.K NOT IN (:K)",
     u"SELECT COUNT(*) FROM T WHERE NOT T.E IS NULL AND T.K NOT IN (?1)"},
    // DELETE without FROM
    {u"DELETE PersonnelLogInfo WHERE SPID = 5", u"DELETE FROM PersonnelLogInfo WHERE SPID = 5"},
    // UPDATE and DELETE naming their target again in FROM: the target's item leaves the list (its ON
    // goes to WHERE), or the rows go by their rowid
    {u"UPDATE T SET A = U.B FROM T JOIN U ON U.K = T.K", u"UPDATE T SET A = U.B FROM U WHERE (U.K = T.K)"},
    {u"UPDATE X SET X.A = U.B, C = 1 FROM dbo.T X WITH (NOLOCK) INNER JOIN U ON U.K = X.K WHERE U.D > 0",
     u"UPDATE T AS X SET A = U.B, C = 1 FROM U WHERE (U.K = X.K) AND (U.D > 0)"},
    {u"UPDATE T SET A = 1 FROM U JOIN T ON T.K = U.K LEFT JOIN V ON V.K = U.K WHERE V.K IS NULL",
     u"UPDATE T SET A = 1 FROM U LEFT JOIN V ON V.K = U.K WHERE (T.K = U.K) AND (V.K IS NULL)"},
    {u"UPDATE T SET A = 1 FROM U, T AS X WHERE X.K = U.K", u"UPDATE T SET A = 1 FROM U, T AS X WHERE X.K = U.K"},
    {u"UPDATE T SET A = 0 FROM T WHERE K = 3", u"UPDATE T SET A = 0 WHERE (K = 3)"},
    {u"UPDATE T SET A = U.B FROM U WHERE U.K = T.K", u"UPDATE T SET A = U.B FROM U WHERE U.K = T.K"},
    // a subquery used as a value has one row at most, a second is the server's error
    {u"UPDATE T SET A = (SELECT B FROM U WHERE U.K = T.K)",
     u"UPDATE T SET A = (SELECT CASE WHEN COUNT(*) > 1 THEN tsql_raise(512, 'Subquery returned more than 1 "
     u"value. This is not permitted when the subquery follows =, !=, <, <= , >, >= or when the subquery is "
     u"used as an expression.') ELSE MAX([tsql_value]) END FROM (SELECT B AS tsql_value FROM U WHERE U.K = "
     u"T.K))"},
    {u"DELETE T FROM T JOIN U ON U.K = T.K WHERE U.B = 7",
     u"DELETE FROM T WHERE rowid IN (SELECT T.rowid FROM T JOIN U ON U.K = T.K WHERE U.B = 7)"},
    {u"DELETE X FROM T X LEFT JOIN U ON U.K = X.K WHERE U.K IS NULL",
     u"DELETE FROM T WHERE rowid IN (SELECT X.rowid FROM T X LEFT JOIN U ON U.K = X.K WHERE U.K IS NULL)"},
    {u"DELETE FROM T FROM U WHERE U.K = T.K",
     u"DELETE FROM T WHERE rowid IN (SELECT T.rowid FROM T, U WHERE U.K = T.K)"},
    // LEFT and RIGHT are functions, not joins
    {u"SELECT LEFT(Name, 2), RIGHT(Code + 'x', 1) FROM T LEFT JOIN U ON U.K = T.K",
     u"SELECT tsql_left(Name, 2), tsql_right(tsql_plus(Code, 'x'), 1) FROM T LEFT JOIN U ON U.K = T.K"},
    // OPTION (FAST n)
    {u"SELECT * FROM T\r\nORDER BY A\r\nOPTION (FAST 10)", u"SELECT * FROM T ORDER BY A"},
    // TOP
    {u"SELECT TOP 1 A FROM T ORDER BY A", u"SELECT A FROM T ORDER BY A LIMIT 1"},
    {u"SELECT DISTINCT TOP (5) A FROM T", u"SELECT DISTINCT A FROM T LIMIT (5)"},
    {u"SELECT A FROM T WHERE B IN (SELECT TOP 2 B FROM U) AND C=1",
     u"SELECT A FROM T WHERE B IN (SELECT B FROM U LIMIT 2) AND C = 1"},
    // functions
    {u"SELECT ISNULL(A, 0) FROM T WHERE IsNull(T.E, :E) = :E",
     u"SELECT IFNULL(A, 0) FROM T WHERE IFNULL(T.E, ?1) = ?2"},
    {u"/*TSQLQuery.GetServerDateTime*/ SELECT getdate()", u"SELECT strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')"},
    {u"SELECT SPACE(3)", u"SELECT printf('%*s', 3, '')"},
    {u"SELECT CHARINDEX('2000', @V)", u"SELECT tsql_charindex('2000', @V)"},
    {u"SELECT CHARINDEX('b', A, 3), REPLACE(A, 'b', 'c') FROM T",
     u"SELECT tsql_charindex('b', A, 3), tsql_replace(A, 'b', 'c') FROM T"},
    {u"SELECT LEN(A) FROM T", u"SELECT length(rtrim(A, ' ')) FROM T"},
    // server variables
    {u"SELECT @@spid", u"SELECT tsql_spid()"},
    {u"SELECT @@TRANCOUNT, @@Identity, @@rowcount, @@ERROR, @@version",
     u"SELECT tsql_trancount(), tsql_identity(), tsql_rowcount(), tsql_error(), tsql_version()"},
    {u"SELECT XACT_STATE()", u"SELECT tsql_xact_state()"},
    // CONVERT and CAST
    {u"SELECT CONVERT(varchar(10), D, 104) FROM T", u"SELECT substr(tsql_varchar(D, 104), 1, 10) FROM T"},
    {u"SELECT CONVERT(varchar, D, 112)", u"SELECT tsql_varchar(D, 112)"},
    // a text becomes a number only when it is one, as the server converts it (tsql_cast)
    {u"SELECT CONVERT(int, '12')", u"SELECT tsql_cast('12', 'int', 'varchar(2)')"},
    // dates are read by tsql_datetime, which fails naming a text it cannot read
    {u"SELECT CONVERT(datetime, '20260102', 112)", u"SELECT tsql_datetime('20260102', 112)"},
    {u"SELECT * FROM T WHERE D BETWEEN CONVERT(DATETIME, '20250101 00:00:00:000') AND CONVERT(DATETIME, :To)",
     u"SELECT * FROM T WHERE D BETWEEN tsql_datetime('20250101 00:00:00:000', NULL) AND tsql_datetime(?1, NULL)"},
    {u"SELECT CAST(D AS datetime), CONVERT(date, D, 104)",
     u"SELECT tsql_datetime(D, NULL), date(tsql_datetime(D, 104, 'date'))"},
    // a text type without a length is 30 characters long
    {u"SELECT (CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName FROM Customer",
     u"SELECT ((tsql_plus(tsql_plus(substr(tsql_varchar(IFNULL(Customer.FirstName, '')), 1, 30), ' '), "
     u"substr(tsql_varchar(IFNULL(Customer.LastName, '')), 1, 30)))) COLLATE TSQL AS FullName FROM Customer"},
    {u"SELECT CONVERT(CHAR(8), T.DateStamp, 112) AS GroupDate FROM T",
     u"SELECT (substr(tsql_varchar(T.DateStamp, 112), 1, 8)) COLLATE TSQL AS GroupDate FROM T"},
    // DATEADD, DATEDIFF and DATEPART take the date part as a word and give it to the session's functions by its full
    // name
    {u"SELECT DATEADD(day, 1, D), DATEADD(mm, -1, :D), DATEDIFF(wk, A, B), DATEPART(dw, getdate()) FROM T",
     u"SELECT tsql_dateadd('day', 1, D), tsql_dateadd('month', - 1, ?1), tsql_datediff('week', A, B), "
     u"tsql_datepart('weekday', strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')) FROM T"},
    {u"SELECT DATEADD(dd, DATEDIFF(dd, 0, T.DateStamp), 0) AS Day FROM T WHERE DATEPART(yy, T.DateStamp) = 2025",
     u"SELECT tsql_dateadd('day', tsql_datediff('day', 0, T.DateStamp), 0) AS Day FROM T WHERE tsql_datepart('year', T.DateStamp) = 2025"},
    {u"SELECT CONVERT(CHAR(8), DATEADD(d, -1, CONVERT(DATETIME, :Day)), 112)",
     u"SELECT substr(tsql_varchar(tsql_dateadd('day', - 1, tsql_datetime(?1, NULL)), 112), 1, 8)"},
    // bit: 0 or 1, a Boolean column
    {u"SELECT CAST(0 AS Bit) AS Selected, PK_Department FROM Departments",
     u"SELECT tsql_bit(0) AS Selected, PK_Department FROM Departments"},
    {u"SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH (NOLOCK)",
     u"SELECT *, tsql_bit(0) AS PerHotel FROM HotelSetup"},
    {u"SELECT CAST(A AS varchar(5)) FROM T", u"SELECT substr(tsql_varchar(A), 1, 5) FROM T"},
    {u"SELECT CAST(A AS decimal(19,4))", u"SELECT CAST(A AS NUMERIC)"},
    // the text of a value of a known type is written by that type
    {u"SELECT CAST(CAST(A AS int) AS varchar)", u"SELECT tsql_cast(CAST(A AS INTEGER), 'varchar(30)', 'int')"},
    // + becomes the T-SQL addition, which joins texts
    {u"SELECT 'a' + B + 'c' FROM T", u"SELECT tsql_plus(tsql_plus('a', B), 'c') FROM T"},
    {u"SELECT A + 1 AS X, B - 2 * C + D y FROM T", u"SELECT tsql_plus(A, 1) AS X, tsql_plus(B - 2 * C, D) y FROM T"},
    {u"SELECT -A + B", u"SELECT tsql_plus(- A, B)"},
    {u"SELECT UPPER(A + B) FROM T WHERE X = Y + 1", u"SELECT UPPER(tsql_plus(A, B)) FROM T WHERE X = tsql_plus(Y, 1)"},
    {u"SELECT CASE WHEN A = 1 THEN B + C ELSE D END FROM T",
     u"SELECT CASE WHEN A = 1 THEN tsql_plus(B, C) ELSE D END FROM T"},
    {u"SELECT T.A + ' ' + T.B FROM T", u"SELECT tsql_plus(tsql_plus(T.A, ' '), T.B) FROM T"},
    {u"UPDATE T SET A = A + 1 WHERE B = 2", u"UPDATE T SET A = tsql_plus(A, 1) WHERE B = 2"},
    {u"SELECT A - 1 FROM T", u"SELECT A - 1 FROM T"},
    // + after a parenthesised operand is the operator, also right after SELECT or DISTINCT
    {u"SELECT (SELECT COUNT(*) FROM A) + (SELECT COUNT(*) FROM B) NUMBER",
     u"SELECT tsql_check(tsql_plus((SELECT COUNT(*) FROM A), (SELECT COUNT(*) FROM B)), 'int') NUMBER"},
    {u"SELECT DISTINCT (A) + B FROM T", u"SELECT DISTINCT tsql_plus((A), B) FROM T"},
    {u"SELECT LEFT(A, 2) + 'x' FROM T LEFT JOIN U ON T.A = U.A",
     u"SELECT tsql_plus(tsql_left(A, 2), 'x') FROM T LEFT JOIN U ON T.A = U.A"},
    // 'Alias' = expression names a column
    {u"SELECT\r\n'UserIdCode' = CASE\r\n    WHEN UserTypeNumber = 3 THEN 'Night''s'\r\n    ELSE UserIdCode\r\n  END, *\r\nFROM Personel",
     u"SELECT (CASE WHEN UserTypeNumber = 3 THEN 'Night''s' ELSE UserIdCode END) COLLATE TSQL AS "
     u"\"UserIdCode\", * FROM Personel"},
    {u"SELECT [Full Name] = A + B, C = 1 FROM T WHERE A = B",
     u"SELECT tsql_plus(A, B) AS \"Full Name\", 1 AS \"C\" FROM T WHERE A = B"},
    {u"SELECT A FROM T WHERE B IN (SELECT 'x' = B FROM U)", u"SELECT A FROM T WHERE B IN (SELECT B AS \"x\" FROM U)"},
    // UPPER and LOWER are the session's own functions (every letter changes case)
    {u"SELECT * FROM Personel WHERE UPPER(Personel.UserIDCode) = 'ÅSE'",
     u"SELECT * FROM Personel WHERE UPPER(Personel.UserIDCode) = 'ÅSE'"},
    // new tables compare texts as the hotel database does
    {u"CREATE TABLE dbo.T (A int NOT NULL, B varchar(40) NULL, C text, D char(2) COLLATE NOCASE)",
     u"CREATE TABLE T (A int NOT NULL, B varchar(40) COLLATE TSQL NULL, C text COLLATE TSQL, D char(2) COLLATE NOCASE)"},
    // the catalogue views are the session's own views: only the hints go (and the line breaks)
    {u"SELECT DISTINCT SysColumns.Name FROM SysColumns WITH(NOLOCK) INNER JOIN SysObjects WITH(NOLOCK) ON "
     u"SysColumns.ID = SysObjects.ID WHERE SysObjects.Name = 'Customer' AND SysColumns.Name = 'Name1'",
     u"SELECT DISTINCT SysColumns.Name FROM SysColumns INNER JOIN SysObjects ON SysColumns.ID = SysObjects.ID "
     u"WHERE SysObjects.Name = 'Customer' AND SysColumns.Name = 'Name1'"},
    {u"SELECT COUNT(*) FROM sysobjects WITH(NOLOCK)\r\nWHERE sysobjects.Name = 'X'\r\nAND sysobjects.xType = 'p'",
     u"SELECT COUNT(*) FROM sysobjects WHERE sysobjects.Name = 'X' AND sysobjects.xType = 'p'"},
    // the catalogue's functions are the session's own; user_name of the database's users
    {u"SELECT * FROM sysobjects WHERE id = object_id(N'[ScriptsOnce]')",
     u"SELECT * FROM sysobjects WHERE id = tsql_object_id('[ScriptsOnce]')"},
    {u"SELECT OBJECTPROPERTY(object_id(:Name), 'CnstIsDisabled')",
     u"SELECT tsql_objectproperty(tsql_object_id(?1), 'CnstIsDisabled')"},
    {u"SELECT COUNT(*) FROM T WHERE OBJECTPROPERTY(id, N'IsPrimaryKey') = 1",
     u"SELECT COUNT(*) FROM T WHERE tsql_objectproperty(id, 'IsPrimaryKey') = 1"},
    {u"SELECT COLUMNPROPERTY(SC.ID, SC.name,'IsIdentity') AS IsIdentity FROM syscolumns SC",
     u"SELECT tsql_columnproperty(SC.ID, SC.name, 'IsIdentity') AS IsIdentity FROM syscolumns SC"},
    {u"SELECT ISNULL(IndexPROPERTY(i.id, i.name, 'IsUnique'), 0), indexkey_property(i.id, i.indid, 1, 'IsDescending') FROM sysindexes i",
     u"SELECT IFNULL(tsql_indexproperty(i.id, i.name, 'IsUnique'), 0), tsql_indexkey_property(i.id, i.indid, 1, 'IsDescending') FROM sysindexes i"},
    {u"SELECT user_name(SO.uid), user_name() FROM SysObjects SO",
     u"SELECT (CASE SO.uid WHEN 0 THEN 'public' WHEN 1 THEN 'dbo' WHEN 2 THEN 'guest' WHEN 3 THEN 'INFORMATION_SCHEMA' WHEN 4 THEN 'sys' END), "
     u"'dbo' FROM SysObjects SO"},
    {u"SELECT SO.Name FROM dbo.SysObjects SO INNER JOIN dbo.SysUsers SU on SO.uid = SU.uid",
     u"SELECT SO.Name FROM SysObjects SO INNER JOIN SysUsers SU on SO.uid = SU.uid"},
    // the information schema's columns and the descriptions are views of the session
    {u"SELECT INFORMATION_SCHEMA.COLUMNS.column_name FROM information_schema.columns WHERE INFORMATION_SCHEMA.COLUMNS.Table_name = 'T'",
     u"SELECT tsql_information_schema_columns.column_name FROM tsql_information_schema_columns "
     u"WHERE tsql_information_schema_columns.Table_name = 'T'"},
    {u"SELECT XP.Value FROM T LEFT JOIN sys.extended_properties XP ON XP.major_id = T.id",
     u"SELECT XP.Value FROM T LEFT JOIN tsql_extended_properties XP ON XP.major_id = T.id"},
    // the server's collations: letter case ignored, or every character counting
    {u"CREATE TABLE [ScriptsOnce] (\r\n\t\t[FileName] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL ,\r\n"
     u"\t\t[Done] [datetime] NOT NULL\r\n\t) ON [PRIMARY]",
     u"CREATE TABLE [ScriptsOnce] ([FileName] varchar(50) COLLATE TSQL NOT NULL, [Done] datetime NOT NULL)"},
    {u"CREATE TABLE T (A varchar(5) COLLATE Latin1_General_CI_AS, B char(2) COLLATE Latin1_General_CS_AS, C nvarchar(9) COLLATE "
     u"Latin1_General_BIN2, D text COLLATE SQL_Latin1_General_CP1_CS_AS)",
     u"CREATE TABLE T (A varchar(5) COLLATE TSQL, B char(2) COLLATE TSQL_BIN, C nvarchar(9) COLLATE TSQL_BIN, D text COLLATE TSQL_BIN)"},
    {u"SELECT * FROM T WHERE A = B COLLATE Latin1_General_BIN", u"SELECT * FROM T WHERE A = B COLLATE TSQL_BIN"},
    // the schema statements of the schema maintenance
    {u"CREATE TABLE dbo.[Guest] (\r\n[Id] int NOT NULL,\r\n[Name] varchar (40) NULL,\r\n"
     u"CONSTRAINT PK_Guest PRIMARY KEY NONCLUSTERED (Id)) ON [Primary]",
     u"CREATE TABLE [Guest] ([Id] int NOT NULL, [Name] varchar(40) COLLATE TSQL NULL, CONSTRAINT PK_Guest PRIMARY KEY(Id))"},
    {u"ALTER TABLE Guest ADD [Code] varchar (10) NOT NULL DEFAULT ('x') WITH VALUES ",
     u"ALTER TABLE Guest ADD [Code] varchar(10) COLLATE TSQL NOT NULL DEFAULT 'x'"},
    {u"ALTER TABLE Guest ADD [Rate] int NULL DEFAULT ((-1)) WITH VALUES ",
     u"ALTER TABLE Guest ADD [Rate] int NULL DEFAULT - 1"},
    {u"ALTER TABLE Guest ADD [Tmp_Name] varchar (60) NULL",
     u"ALTER TABLE Guest ADD [Tmp_Name] varchar(60) COLLATE TSQL NULL"},
    {u"ALTER TABLE Guest DROP COLUMN [Name]", u"ALTER TABLE Guest DROP COLUMN [Name]"},
    {u"CREATE UNIQUE NONCLUSTERED INDEX IX_Guest ON Guest (Code DESC,Name) ON [Primary]",
     u"CREATE UNIQUE INDEX IX_Guest ON Guest(Code DESC, Name)"},
    {u"DROP INDEX [Guest].[IX_Guest] ", u"DROP INDEX [IX_Guest]"},
};

// Each statement of Cases is one plain SQLite statement, the one the case names.
template <size_t N> void ExpectRewrites(const Case (&Cases)[N], const TTsqlTableColumns& Columns = nullptr) {
    for (const auto& c : Cases) {
        const auto plan = TranslateTsql(c.TSql, Columns);
        ASSERT_EQ(plan.Steps.size(), 1u) << U8(c.TSql);
        EXPECT_EQ(plan.Steps[0].Kind, TTsqlStepKind::Sql) << U8(c.TSql);
        EXPECT_EQ(U8(plan.Steps[0].Sql), U8(c.Sqlite)) << U8(c.TSql);
    }
}

TEST(TsqlTranslator, RewritesEachConstructOfTheTable) { ExpectRewrites(kStatements); }

// Constructs that the embedded database cannot serve fail naming them.
// The message with which the translator refuses a batch (a failure of the test when it is accepted).
String RefusalOf(StringView Batch) {
    try {
        TranslateTsql(Batch);
        ADD_FAILURE() << "accepted: " << U8(Batch);
    } catch (const ETsqlUnsupported& e) {
        return e.Message();
    }
    return String();
}

TEST(TsqlTranslator, RefusesWhatItCannotServeNamingTheConstruct) {
    const struct {
        const char16_t* TSql;
        const char16_t* Named;
    } cases[] = {
        {u"SELECT spid FROM master..sysprocesses WITH (NOLOCK)", u"master..sysprocesses"},
        {u"SELECT name FROM master.dbo.sysdatabases", u"master..sysdatabases"},
        {u"SELECT * FROM T WITH (TABLOCKX)", u"TABLOCKX"},
        {u"SELECT * FROM T OPTION (MAXDOP 1)", u"MAXDOP 1"},
        {u"SELECT @@servername", u"@@servername"},
        {u"SELECT TOP 10 PERCENT A FROM T", u"PERCENT"},
        {u"SET XACT_ABORT ON", u"SET XACT_ABORT ON"},
        {u"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", u"SERIALIZABLE"},
        {u"SELECT CONVERT(varchar, D, 999)", u"style 999"},
        {u"SELECT CONVERT(datetime, D, 999)", u"style 999"},
        {u"WHILE 1 = 1 SELECT 1", u"WHILE"},
        {u"DBCC CHECKDB", u"DBCC CHECKDB"},
        {u"SELECT DATEADD(microsecond, 1, D) FROM T", u"DATEADD with the date part microsecond"},
        {u"SELECT DATEPART(iso_week, D) FROM T", u"DATEPART with the date part iso_week"},
        {u"SELECT DATEDIFF(ns, A, B) FROM T", u"DATEDIFF with the date part ns"},
        {u"SELECT DATEPART('day', D) FROM T", u"DATEPART with the date part 'day'"},
        {u"SELECT DATEADD(day, D) FROM T", u"DATEADD with 2 arguments"},
        {u"SELECT OBJECTPROPERTY(id, 'IsMSShipped') FROM sysobjects", u"OBJECTPROPERTY 'IsMSShipped'"},
        {u"SELECT OBJECTPROPERTY(id, @p) FROM sysobjects", u"OBJECTPROPERTY with a property"},
        {u"SELECT object_id('T', 'U')", u"OBJECT_ID with 2 arguments"},
        {u"SELECT * FROM INFORMATION_SCHEMA.TABLES", u"INFORMATION_SCHEMA.TABLES"},
        {u"SELECT * FROM sys.objects", u"sys.objects"},
        {u"CREATE TABLE T (A varchar(5) COLLATE Latin1_General_CI_AI)", u"Latin1_General_CI_AI"},
        {u"CREATE TABLE T (A varchar(5) COLLATE Klingon_100)", u"the collation Klingon_100"},
        {u"CREATE TABLE T ([Id] int IDENTITY (1, 1) NOT NULL)", u"IDENTITY"},
        {u"CREATE TABLE T (A int) ON [DATA]", u"the file group DATA"},
        {u"CREATE CLUSTERED INDEX IX ON T (A)", u"CLUSTERED"},
        {u"CREATE INDEX IX ON T (A) WITH FILLFACTOR = 80", u"WITH FILLFACTOR"},
        {u"ALTER TABLE T ADD [B] int NULL DEFAULT (0)", u"without WITH VALUES"},
        {u"ALTER TABLE T ADD B int NULL, C int NULL", u"several columns"},
        {u"UPDATE T SET A = U.B FROM T LEFT JOIN U ON U.K = T.K", u"UPDATE ... FROM with its target outer-joined"},
        {u"UPDATE X SET A = 1 FROM U RIGHT JOIN T X ON X.K = U.K", u"UPDATE ... FROM with its target outer-joined"},
        {u"SELECT LEFT(Name) FROM T", u"LEFT with 1 argument"},
    };
    for (const auto& c : cases) {
        const String refusal = RefusalOf(c.TSql);
        EXPECT_NE(Pos(c.Named, refusal), 0) << U8(refusal);
    }
}

String Repeat(StringView Part, int Times) {
    String out;
    for (int i = 0; i < Times; ++i) out += Part;
    return out;
}

// Nesting up to the limit translates as any shallow statement does, each level as one level would;
// deeper fails naming the limit (however deep: the translator's recursion never gets there).
TEST(TsqlTranslator, NestingUpToTheLimitTranslatesAndDeeperIsRefused) {
    struct Shape {
        String Open, Inner, Close;           // a statement Open*n Inner Close*n
        String SqlOpen, SqlInner, SqlClose;  // and its translation
    };
    const Shape shapes[] = {
        {u"(", u"1", u")", u"(", u"1", u")"},
        {u"CONVERT(int, ", u"1", u")", u"CAST(", u"1", u" AS INTEGER)"},
        {u"'a' + (", u"'b'", u")", u"tsql_plus('a', (", u"'b'", u"))"},
        {u"ISNULL(", u"A", u", 0)", u"IFNULL(", u"A", u", 0)"},
        {u"LEN(", u"A", u")", u"length(rtrim(", u"A", u", ' '))"},
        {u"CHARINDEX('x', ", u"A", u")", u"tsql_charindex('x', ", u"A", u")"},
        {u"OBJECT_ID(", u"A", u")", u"tsql_object_id(", u"A", u")"},
        {u"DATEADD(dd, 1, ", u"A", u")", u"tsql_dateadd('day', 1, ", u"A", u")"},
        {u"CAST(", u"A", u" AS bit)", u"tsql_bit(", u"A", u")"},
        {u"CASE WHEN A = 1 THEN ", u"'x'", u" END", u"CASE WHEN A = 1 THEN ", u"'x'", u" END"},
        {u"(CASE WHEN A = 1 THEN ", u"'x'", u" END)", u"(CASE WHEN A = 1 THEN ", u"'x'", u" END)"},
    };
    for (const auto& s : shapes) {
        for (int depth : {1, 2, 100}) {
            const int n = s.Open.find(u'(') != String::npos && s.Open.find(u"CASE") != String::npos ? depth / 2 : depth;
            const String tsql = u"SELECT " + Repeat(s.Open, n) + s.Inner + Repeat(s.Close, n);
            EXPECT_EQ(TranslateTsqlStatement(tsql),
                      u"SELECT " + Repeat(s.SqlOpen, n) + s.SqlInner + Repeat(s.SqlClose, n))
                << U8(s.Open) << " " << depth;
        }
        for (int depth : {101, 10000}) {
            const int n =
                s.Open.find(u'(') != String::npos && s.Open.find(u"CASE") != String::npos ? (depth + 1) / 2 : depth;
            const String tsql = u"SELECT " + Repeat(s.Open, n) + s.Inner + Repeat(s.Close, n);
            try {
                TranslateTsql(tsql);
                ADD_FAILURE() << U8(s.Open) << " " << depth << " deep was accepted";
            } catch (const ETsqlUnsupported& e) {
                EXPECT_EQ(e.Message(),
                          u"The embedded database does not support expressions nested deeper than 100 levels.");
            }
        }
    }
    // Unclosed parentheses count as they open.
    EXPECT_THROW(TranslateTsql(Repeat(u"SELECT (", 100000)), ETsqlUnsupported);
    // IF and BEGIN ... END nest as deep.
    EXPECT_EQ(TranslateTsql(Repeat(u"IF 1 = 1 ", 63) + u"SELECT 1").Steps.size(), 1u);
    EXPECT_EQ(TranslateTsql(Repeat(u"BEGIN ", 63) + u"SELECT 1" + Repeat(u" END", 63)).Steps.size(), 1u);
    for (const String& batch :
         {Repeat(u"IF 1 = 1 ", 64) + u"SELECT 1", Repeat(u"BEGIN ", 64) + u"SELECT 1" + Repeat(u" END", 64),
          Repeat(u"IF 1 = 1 BEGIN ", 10000) + u"SELECT 1"}) {
        try {
            TranslateTsql(batch);
            ADD_FAILURE() << "accepted: " << U8(batch.substr(0, 30));
        } catch (const ETsqlUnsupported& e) {
            EXPECT_EQ(e.Message(), u"The embedded database does not support statements nested deeper than 64 levels.");
        }
    }
}

// A long chain of + folds from the left, each + its own tsql_plus, a - among them kept; a chain
// deeper than the reading's bound is refused by name, however long.
TEST(TsqlTranslator, LongPlusChainsFoldFromTheLeft) {
    EXPECT_EQ(TranslateTsqlStatement(u"SELECT A + B - C + 'x' FROM T"),
              u"SELECT tsql_plus(tsql_plus(A, B) - C, 'x') FROM T");
    const int n = 250;
    EXPECT_EQ(TranslateTsqlStatement(u"SELECT " + Repeat(u"A + ", n) + u"1 FROM T"),
              u"SELECT " + Repeat(u"tsql_plus(", n) + u"A" + Repeat(u", A)", n - 1) + u", 1) FROM T");
    for (const int deep : {301, 20000})
        EXPECT_EQ(RefusalOf(u"SELECT " + Repeat(u"A + ", deep) + u"1 FROM T"),
                  u"The embedded database does not support expressions nested deeper than 300 levels.");
}

// A statement of thousands of rewrites of one kind is each of them rewritten as it is alone.
TEST(TsqlTranslator, ManyRewritesInOneStatementAreEachRewrittenAsAlone) {
    struct Shape {
        String Head, Part, Separator, Tail;  // Head Part (Separator Part)* Tail
        String SqlHead, SqlPart, SqlTail;    // and its translation, the separator kept
    };
    const Shape shapes[] = {
        {u"SELECT 1 FROM ", u"dbo.T", u", ", u"", u"SELECT 1 FROM ", u"T", u""},
        {u"SELECT * FROM ", u"T WITH (NOLOCK)", u", ", u" WHERE A = 1", u"SELECT * FROM ", u"T", u" WHERE A = 1"},
        {u"SELECT * FROM T", u" OPTION (FAST 1)", u"", u"", u"SELECT * FROM T", u"", u""},
        {u"SELECT A FROM T WHERE ", u"B IN (SELECT TOP 1 B FROM U)", u" AND ", u" ORDER BY A",
         u"SELECT A FROM T WHERE ", u"B IN (SELECT B FROM U LIMIT 1)", u" ORDER BY A"},
        {u"SELECT TOP 2 ", u"[x y] = A", u", ", u" FROM T", u"SELECT ", u"A AS \"x y\"", u" FROM T LIMIT 2"},
    };
    const int n = 4000;
    for (const auto& s : shapes)
        EXPECT_EQ(TranslateTsqlStatement(s.Head + s.Part + Repeat(s.Separator + s.Part, n - 1) + s.Tail),
                  s.SqlHead + s.SqlPart + Repeat(s.Separator + s.SqlPart, n - 1) + s.SqlTail)
            << U8(s.Part);
}

// A TOP whose count holds a TOP, or a statement with a TOP that no count follows or parentheses that
// do not pair, is rewritten TOP by TOP, each LIMIT read by the TOPs after it: thousands of TOPs so
// rewritten give what a few give.
TEST(TsqlTranslator, TopsRewrittenOneByOneAreAsInAShortStatement) {
    const String sub = u"(SELECT TOP 1 A FROM T)", limited = u"(SELECT A FROM T LIMIT 1)";
    const int n = 4000;
    EXPECT_EQ(TranslateTsqlStatement(u"SELECT TOP " + sub + u" " + sub + Repeat(u", " + sub, n - 1) + u" FROM T"),
              u"SELECT " + limited + Repeat(u", " + limited, n - 1) + u" FROM T LIMIT " + limited);
    // TOP after TOP is no T-SQL: the reading refuses it, however many follow.
    EXPECT_EQ(RefusalOf(u"SELECT TOP " + sub + Repeat(u" TOP 1", n) + u" A FROM T"),
              u"The embedded database does not support the syntax near 'TOP'.");
    const struct {
        String TSql;
        const char16_t* Message;
    } refused[] = {
        {u"SELECT" + Repeat(u" TOP 1", n) + u" A FROM T TOP", u"the syntax near 'TOP'"},
        {u"SELECT " + sub + Repeat(u", " + sub, n - 1) + u" FROM T TOP", u"the syntax near 'TOP'"},
        {u"SELECT TOP 1 A FROM T UNION SELECT TOP " + sub + u" A FROM T", u"TOP in a SELECT joined by UNION"},
        {u"SELECT" + Repeat(u" TOP 1", n) + u" A FROM T WHERE A IN (SELECT TOP 1", u"the syntax near 'TOP'"},
        {u"SELECT TOP 1 A FROM T WHERE A IN (SELECT TOP 1", u"an unclosed parenthesis"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(RefusalOf(c.TSql), u"The embedded database does not support " + String(c.Message) + u".")
            << U8(c.TSql.substr(c.TSql.size() - 40));
}

// A statement with several faults names the one the rewrites meet first: the functions and the
// catalogue from the left, the outer call before its arguments and the arguments in the order the
// replacement holds them; the conversions from the right, an inner one before the outer, whose
// type is read as the inner one rewrote it.
TEST(TsqlTranslator, TheFirstFaultMetIsNamed) {
    const struct {
        const char16_t* TSql;
        const char16_t* Message;
    } cases[] = {
        {u"SELECT CONVERT(varchar, A, 998), CONVERT(varchar, B, 999)", u"CONVERT with style 999"},
        {u"SELECT CONVERT(varchar, CONVERT(datetime, A, 999), 998)", u"CONVERT to a date with style 999"},
        // a conversion to what is no type is named as written
        {u"SELECT CONVERT(CONVERT(int, A), B)", u"a conversion to CONVERT(int, A)"},
        {u"SELECT CAST(A AS CAST(B AS bit)), CONVERT(int, B, CONVERT(int, C))", u"a conversion to CAST(B AS bit)"},
        {u"SELECT CAST(A AS CAST(B AS bit))", u"a conversion to CAST(B AS bit)"},
        // CHARINDEX keeps the order of its arguments: the first is met first
        {u"SELECT CHARINDEX(SPACE(1, 2), LEN(1, 2))", u"SPACE with 2 arguments"},
        {u"SELECT LEN(ISNULL(A), 1), SPACE()", u"LEN with 2 arguments"},
        {u"SELECT ISNULL(A, GETDATE(1)), SPACE()", u"GETDATE with 1 arguments"},
        {u"SELECT OBJECT_ID(USER_NAME(1, 2), 3)", u"OBJECT_ID with 2 arguments"},
        {u"SELECT USER_NAME(OBJECT_ID(1, 2)), OBJECT_ID()", u"OBJECT_ID with 2 arguments"},
        {u"SELECT DATEADD(day, DATEDIFF(ns, A, B), DATEPART(xx, C))", u"DATEDIFF with the date part ns"},
        {u"SELECT @@spid, @@servername, CONVERT(int, A, 1)", u"@@servername"},
        {u"SELECT LEN(A, B), CONVERT(int, A, 1)", u"LEN with 2 arguments"},
        {u"SELECT LEN(A", u"an unclosed parenthesis"},
        {u"SELECT (A + B) + 1, ((C + D)", u"an unclosed parenthesis"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefusalOf(c.TSql), u"The embedded database does not support " + String(c.Message) + u".")
            << U8(c.TSql);
}

// Many rewritten calls in one statement translate each as one alone does (and in time that grows
// with their number, not its square).
TEST(TsqlTranslator, ManyRewrittenCallsInOneStatementTranslateEach) {
    const Case calls[] = {
        {u"CONVERT(int, A)", u"CAST(A AS INTEGER)"},
        {u"CAST(A AS varchar(5))", u"substr(tsql_varchar(A), 1, 5)"},
        {u"ISNULL(A, 0)", u"IFNULL(A, 0)"},
        {u"LEN(A)", u"length(rtrim(A, ' '))"},
        {u"CHARINDEX('x', A)", u"tsql_charindex('x', A)"},
        {u"REPLACE(A, 'x', 'y')", u"tsql_replace(A, 'x', 'y')"},
        {u"GETDATE()", u"strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')"},
        {u"@@spid", u"tsql_spid()"},
        {u"OBJECT_ID('T')", u"tsql_object_id('T')"},
        {u"USER_NAME()", u"'dbo'"},
        {u"DATEADD(dd, 1, A)", u"tsql_dateadd('day', 1, A)"},
        {u"INFORMATION_SCHEMA.COLUMNS", u"tsql_information_schema_columns"},
        {u"(A + B) - C + 'x' y", u"tsql_plus((tsql_plus(A, B)) - C, 'x') y"},
    };
    const int n = 4000;
    for (const auto& c : calls) {
        const String one = TranslateTsqlStatement(String(u"SELECT ") + c.TSql);
        ASSERT_EQ(one, String(u"SELECT ") + c.Sqlite);
        EXPECT_EQ(TranslateTsqlStatement(u"SELECT " + Repeat(String(c.TSql) + u", ", n) + u"1"),
                  u"SELECT " + Repeat(String(c.Sqlite) + u", ", n) + u"1")
            << U8(c.TSql);
    }
}

// The step tells the backend what the text alone cannot: the result columns that are bits, and
// the tables read for update.
TEST(TsqlTranslator, StepsCarryBooleanColumnsAndUpdateLocks) {
    const struct {
        const char16_t* TSql;
        std::vector<int> Booleans;
    } cases[] = {
        {u"SELECT CAST(0 AS Bit) AS Selected, PK_Department FROM Departments", {0}},
        {u"SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup", {-1}},
        {u"SELECT CONVERT(BIT, A) B, *, C, CAST(D AS BIT) FROM T", {0, -1}},
        {u"SELECT T.*, CONVERT(BIT, A) AS B, U.* FROM T, U", {}},
        {u"SELECT CONVERT(BIT, A) + 1 AS B FROM T", {}},
        {u"SELECT A FROM T WHERE CONVERT(BIT, A) = 1", {}},
    };
    for (const auto& c : cases) {
        const auto plan = TranslateTsql(c.TSql);
        ASSERT_EQ(plan.Steps.size(), 1u);
        EXPECT_EQ(plan.Steps[0].BooleanColumns, c.Booleans) << U8(c.TSql);
    }
    const auto lock = TranslateTsql(u"/*THotelSetupFX.CreateSQL*/ SELECT * FROM dbo.HotelSetup WITH (UPDLOCK,ROWLOCK) "
                                    u"WHERE SEARCHKEY = :SEARCHKEY");
    EXPECT_EQ(lock.Steps.at(0).LockTables, (std::vector<String>{u"HotelSetup"}));
    EXPECT_EQ(
        TranslateTsql(u"SELECT * FROM [HotelSetup] AS H WITH (READCOMMITTED,UPDLOCK,ROWLOCK)").Steps[0].LockTables,
        (std::vector<String>{u"HotelSetup"}));
    EXPECT_TRUE(TranslateTsql(u"SELECT * FROM HotelSetup H WITH (NOLOCK)").Steps[0].LockTables.empty());
}

TEST(TsqlTranslator, EveryDatePartNameAndAbbreviationIsThePart) {
    const struct {
        std::vector<String> Names;
        const char16_t* Part;
    } cases[] = {
        {{u"year", u"yy", u"yyyy", u"YEAR"}, u"year"}, {{u"quarter", u"qq", u"q"}, u"quarter"},
        {{u"month", u"mm", u"m", u"Month"}, u"month"}, {{u"dayofyear", u"dy", u"y"}, u"dayofyear"},
        {{u"day", u"dd", u"d", u"DD"}, u"day"},        {{u"week", u"wk", u"ww"}, u"week"},
        {{u"weekday", u"dw", u"w"}, u"weekday"},       {{u"hour", u"hh"}, u"hour"},
        {{u"minute", u"mi", u"n"}, u"minute"},         {{u"second", u"ss", u"s"}, u"second"},
        {{u"millisecond", u"ms"}, u"millisecond"},
    };
    for (const auto& c : cases) {
        const String part = c.Part;
        for (const String& n : c.Names) {
            EXPECT_EQ(TranslateTsql(u"SELECT DATEPART(" + n + u", D) FROM T").Steps.at(0).Sql,
                      u"SELECT tsql_datepart('" + part + u"', D) FROM T")
                << U8(n);
            EXPECT_EQ(
                TranslateTsql(u"SELECT DATEADD(" + n + u", 2, D), DATEDIFF(" + n + u", A, B) FROM T").Steps.at(0).Sql,
                u"SELECT tsql_dateadd('" + part + u"', 2, D), tsql_datediff('" + part + u"', A, B) FROM T")
                << U8(n);
        }
    }
}

// The tables of a database as the backend tells the translator their columns.
const std::vector<TTsqlColumn>& DatabaseColumns(const String& Table) {
    static const std::pair<const char16_t*, std::vector<TTsqlColumn>> tables[] = {
        {u"Log", {{u"Number", u"int"}, {u"Stamp", u"datetime"}, {u"Text", u"varchar(40)"}, {u"Day", u"date"}}},
        {u"ScriptsOnce", {{u"FileName", u"[varchar]"}, {u"Done", u"[datetime]"}}},
        {u"E",
         {{u"Id", u"int"},
          {u"Date", u"datetime"},
          {u"Day", u"smalldatetime"},
          {u"Only", u"date"},
          {u"Name", u"varchar(20)"}}},
        {u"U", {{u"Stamp", u"[datetime]"}, {u"Date", u"varchar(8)"}}},
        {u"CashBox", {{u"Id", u"int"}, {u"MarkAsDeleted", u"datetime"}}},
        {u"Num",
         {{u"Amount", u"decimal(8, 2)"},
          {u"Small", u"tinyint"},
          {u"Flag", u"bit"},
          {u"Code", u"char(5)"},
          {u"Name", u"varchar(3)"},
          {u"Note", u"varchar"},
          {u"Memo", u"text"},
          {u"Id", u"INTEGER"}}},
    };
    static const std::vector<TTsqlColumn> none;
    for (const auto& [name, columns] : tables)
        if (SameText(Table, name)) return columns;
    return none;
}

// What is written into a column (a date-time, a number, a text of a length) is converted by the
// column's type, as the server does;
// the database tells the translator a table's columns, and a batch that makes or changes a table
// tells it the columns the statements after it write into.
TEST(TsqlTranslator, ValuesWrittenIntoDateTimeColumnsAreConverted) {
    const TTsqlTableColumns database = DatabaseColumns;
    const Case cases[] = {
        {u"INSERT INTO Log (Number, Stamp, Text) VALUES (1, '20250104', '20250104'), (2, :Stamp, :Text)",
         u"INSERT INTO Log (Number, Stamp, Text) VALUES (1, tsql_store('20250104', 'datetime', 'varchar(8)'), '20250104'), "
         u"(2, tsql_store(?1, 'datetime', ''), tsql_store(?2, 'varchar(40)', ''))"},
        {u"INSERT INTO dbo.Log WITH (ROWLOCK) VALUES (1, getdate(), 'x', '2025-01-04T10:00:00')",
         u"INSERT INTO Log VALUES (1, tsql_store(strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), 'datetime', 'datetime'), "
         u"'x', tsql_store('2025-01-04T10:00:00', 'date', 'varchar(19)'))"},
        {u"INSERT INTO Log ([Stamp], Number) VALUES (NULL, 1), (CONVERT(DATETIME, '20250104'), 2), (DATEADD(dd, 1, :S), 3)",
         u"INSERT INTO Log ([Stamp], Number) VALUES (NULL, 1), (tsql_store(tsql_datetime('20250104', NULL), 'datetime', "
         u"'datetime'), 2), (tsql_store(tsql_dateadd('day', 1, ?1), 'datetime', 'datetime'), 3)"},
        // a row of another length is the database's to refuse
        {u"INSERT INTO Log VALUES (1, '20250104')", u"INSERT INTO Log VALUES (1, '20250104')"},
        {u"INSERT INTO Log (Number, Stamp) SELECT N, D FROM U WHERE N > :N UNION SELECT 0, '20250104'",
         u"INSERT INTO Log (Number, Stamp) WITH tsql_source(c1, c2) AS (SELECT N, D FROM U WHERE N > ?1 UNION SELECT 0, "
         u"'20250104') SELECT tsql_store(c1, 'int', ''), tsql_store(c2, 'datetime', '') FROM tsql_source"},
        {u"INSERT INTO Log SELECT * FROM U",
         u"INSERT INTO Log WITH tsql_source(c1, c2, c3, c4) AS (SELECT * FROM U) SELECT tsql_store(c1, 'int', 'datetime'), "
         u"tsql_store(c2, 'datetime', 'varchar(8)'), tsql_store(c3, 'varchar(40)', ''), tsql_store(c4, 'date', '') FROM "
         u"tsql_source"},
        {u"WITH src (D) AS (SELECT '20250104') INSERT INTO Log (Stamp) SELECT D FROM src",
         u"WITH src(D) AS (SELECT ('20250104') COLLATE TSQL) INSERT INTO Log (Stamp) WITH tsql_source(c1) AS "
         u"(SELECT D FROM src) SELECT tsql_store(c1, 'datetime', 'varchar(8)') FROM tsql_source"},
        {u"UPDATE dbo.Log SET Text = 'a', Stamp = '20250105 09:15:00', Day = :Day WHERE Stamp < '20250101'",
         u"UPDATE Log SET Text = 'a', Stamp = tsql_store('20250105 09:15:00', 'datetime', 'varchar(17)'), Day = "
         u"tsql_store(?1, 'date', '') WHERE Stamp < tsql_datetime_column('20250101')"},
        {u"UPDATE Log SET Stamp = CASE WHEN Number = 1 THEN :A ELSE Stamp END",
         u"UPDATE Log SET Stamp = tsql_store(CASE WHEN Number = 1 THEN tsql_datetime_column(?1) ELSE Stamp END, 'datetime', "
         u"'datetime')"},
        {u"insert into  ScriptsOnce(FileName, Done) Values('a.sql', '20260203')",
         u"insert into ScriptsOnce (FileName, Done) Values ('a.sql', tsql_store('20260203', 'datetime', 'varchar(8)'))"},
        // tables the database does not hold, and columns of other types, are written as they are
        {u"INSERT INTO Other (Stamp) VALUES ('20250104')", u"INSERT INTO Other (Stamp) VALUES ('20250104')"},
        {u"UPDATE Log SET Number = 20250104, Text = '20250104'",
         u"UPDATE Log SET Number = 20250104, Text = '20250104'"},
        // every column whose type SQLite would not keep as the server does: an integer literal in the
        // range and a text literal within the length stay as written
        {u"INSERT INTO Num (Amount, Small, Flag, Code, Name) VALUES (1.005, 300, 2, 'ab', 'abcd')",
         u"INSERT INTO Num (Amount, Small, Flag, Code, Name) VALUES (tsql_store(1.005, 'decimal(8,2)', "
         u"'decimal(4,3)'), tsql_store(300, 'tinyint', 'int'), tsql_store(2, 'bit', 'int'), tsql_store('ab', 'char(5)', "
         u"'varchar(2)'), tsql_store('abcd', 'varchar(3)', 'varchar(4)'))"},
        {u"INSERT INTO Num (Small, Name, Note, Memo, Id) VALUES (25, 'a''b', :A, :B, :C)",
         u"INSERT INTO Num (Small, Name, Note, Memo, Id) VALUES (25, 'a''b', ?1, ?2, ?3)"},
        {u"UPDATE Num SET Small = Small + 1, Amount = Amount / 3, Name = NULL",
         u"UPDATE Num SET Small = tsql_store(tsql_check(tsql_plus(Small, 1), 'int'), 'tinyint', 'int'), Amount = "
         u"tsql_store(tsql_div(Amount, 3, 'decimal(12,6)'), 'decimal(8,2)', 'decimal(12,6)'), Name = NULL"},
    };
    ExpectRewrites(cases, database);

    // Without the database's columns nothing is converted.
    EXPECT_EQ(TranslateTsql(u"INSERT INTO Log (Stamp) VALUES ('20250104')").Steps.at(0).Sql,
              u"INSERT INTO Log (Stamp) VALUES ('20250104')");

    const auto batch = TranslateTsql(
        u"if not exists (select * from sysobjects where name = 'New') begin\r\n  CREATE TABLE [New] (\r\n"
        u"\t\t[FileName] [varchar] (50) NOT NULL ,\r\n\t\t[Done] [datetime] NOT NULL, PRIMARY KEY (FileName)\r\n\t)\r\nend\r\n"
        u"INSERT INTO New (FileName, Done) VALUES ('a', '20260203')\r\n"
        u"ALTER TABLE Other ADD Stamp datetime NULL\r\nUPDATE Other SET Stamp = '20260203'\r\n"
        u"DROP TABLE Log\r\nCREATE TABLE Log (Stamp varchar(8))\r\nINSERT INTO Log (Stamp) VALUES ('20260203')",
        database);
    ASSERT_EQ(batch.Steps.size(), 7u);
    EXPECT_EQ(batch.Steps[1].Sql,
              u"INSERT INTO New (FileName, Done) VALUES ('a', tsql_store('20260203', 'datetime', 'varchar(8)'))");
    EXPECT_EQ(batch.Steps[3].Sql, u"UPDATE Other SET Stamp = tsql_store('20260203', 'datetime', 'varchar(8)')");
    EXPECT_EQ(batch.Steps[6].Sql, u"INSERT INTO Log (Stamp) VALUES ('20260203')");
}

// Where a date-time meets a text, a number, a parameter or a variable, the other side is converted
// to the date-time (a date to a date-time among them); a column's side stays as it is, and what is
// not known to be a date-time, or is not one plain term, is left alone.
TEST(TsqlTranslator, ValuesComparedWithDateTimesAreConverted) {
    const TTsqlTableColumns database = DatabaseColumns;
    const Case cases[] = {
        {u"SELECT COUNT(*) FROM E WHERE Date = '20250104' AND Day <> 45659 OR '20250104' > [Date]",
         u"SELECT COUNT(*) FROM E WHERE Date = tsql_datetime_column('20250104') AND Day <> tsql_datetime_column(45659, 'smalldatetime') OR "
         u"tsql_datetime_column('20250104') > [Date]"},
        {u"SELECT * FROM dbo.E x WITH (NOLOCK) WHERE x.Date BETWEEN :A AND '20250104' AND NOT x.Day NOT IN ('20250104', ?, NULL)",
         u"SELECT * FROM E x WHERE x.Date BETWEEN tsql_datetime_column(?1) AND tsql_datetime_column('20250104') AND NOT x.Day NOT "
         u"IN (tsql_datetime_column('20250104', 'smalldatetime'), tsql_datetime_column(?2, 'smalldatetime'), NULL)"},
        {u"SELECT Id FROM E WHERE Only < '20250105 10:00' OR Only = Date OR (Date >= -1.5)",
         u"SELECT Id FROM E WHERE Only < date(tsql_datetime_column('20250105 10:00')) OR tsql_datetime_column(Only) = Date OR "
         u"(Date >= tsql_datetime_column(- 1.5))"},
        // ISNULL's replacement takes the type of the date-time it stands in for
        {u"SELECT COUNT(*) FROM dbo.CashBox WITH (NOLOCK) WHERE 1=1 AND ISNULL(MarkAsDeleted, 0) = 0",
         u"SELECT COUNT(*) FROM CashBox WHERE 1 = 1 AND IFNULL(MarkAsDeleted, tsql_datetime_column(0)) = tsql_datetime_column(0)"},
        {u"SELECT ISNULL(c.MarkAsDeleted, '') FROM CashBox c",
         u"SELECT IFNULL(c.MarkAsDeleted, tsql_datetime_column('')) FROM CashBox c"},
        // the values of DATEADD, CONVERT, GETDATE(), MIN and MAX
        {u"SELECT CASE WHEN DATEADD(hour, 1, Date) > '20250103 12:00' THEN 1 END, GETDATE() - 1 FROM E WHERE GETDATE() > :D",
         u"SELECT CASE WHEN tsql_dateadd('hour', 1, Date) > tsql_datetime_column('20250103 12:00') THEN 1 END, "
         u"tsql_dateadd('day', - (1), strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')) FROM E WHERE "
         u"strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') > "
         u"tsql_datetime_column(?1)"},
        {u"SELECT Id FROM E WHERE CONVERT(date, Date) = '20250103' OR CONVERT(DATETIME, Name) < 0",
         u"SELECT Id FROM E WHERE date(tsql_datetime(Date, NULL, 'date')) = date(tsql_datetime_column('20250103')) OR "
         u"tsql_datetime(Name, NULL) < tsql_datetime_column(0)"},
        {u"SELECT Id, MAX(Date) FROM E GROUP BY Id HAVING MAX(Date) >= @From AND MIN(Only) < '20250105'",
         u"SELECT Id, MAX(Date) FROM E GROUP BY Id HAVING MAX(Date) >= tsql_datetime_column(@From) AND MIN(Only) < "
         u"date(tsql_datetime_column('20250105'))"},
        // a text column or a text joined with + meets a date-time as a text does
        {u"SELECT * FROM E JOIN U ON U.Date = E.Date",
         u"SELECT * FROM E JOIN U ON tsql_datetime_column(U.Date) = E.Date"},
        {u"SELECT * FROM E WHERE Date = '20250104' + ' 10:00'",
         u"SELECT * FROM E WHERE Date = tsql_datetime_column(tsql_plus('20250104', ' 10:00'))"},
        {u"DELETE FROM E WHERE Date < '20250101'", u"DELETE FROM E WHERE Date < tsql_datetime_column('20250101')"},
        {u"UPDATE E SET Name = 'x', Id = CASE WHEN Date = '20250104' THEN 1 ELSE Id END WHERE Day > '2025-01-04T10:00:00'",
         u"UPDATE E SET Name = 'x', Id = CASE WHEN Date = tsql_datetime_column('20250104') THEN 1 ELSE Id END WHERE Day > "
         u"tsql_datetime_column('2025-01-04T10:00:00', 'smalldatetime')"},
        {u"SELECT * FROM E WHERE Date > (SELECT MAX(Stamp) FROM U WHERE Stamp < '20250101')",
         u"SELECT * FROM E WHERE Date > (SELECT MAX(Stamp) FROM U WHERE Stamp < tsql_datetime_column('20250101'))"},
        {u"SELECT * FROM E WHERE (SELECT MIN(Only) FROM E) < '20250104' OR Date = (SELECT TOP 1 Name FROM E)",
         u"SELECT * FROM E WHERE (SELECT MIN(Only) FROM E) < date(tsql_datetime_column('20250104')) OR Date = "
         u"tsql_datetime_column((SELECT Name FROM E LIMIT 1))"},
        // LIKE matches a date-time's default text form; a date-time plus or minus a number is days later or
        // earlier
        {u"SELECT * FROM E, U WHERE E.Date = U.Stamp AND E.Day <= Stamp AND Id = 1 AND Name = '20250104' AND E.Date LIKE '2025%'",
         u"SELECT * FROM E, U WHERE E.Date = U.Stamp AND E.Day <= Stamp AND Id = 1 AND Name = '20250104' AND "
         u"tsql_varchar(E.Date) LIKE '2025%'"},
        {u"SELECT * FROM E WHERE Date + 1 > '20250104' AND Date IS NOT NULL",
         u"SELECT * FROM E WHERE tsql_dateadd('day', 1, Date) > tsql_datetime_column('20250104') AND Date IS NOT NULL"},
        // left as they are: columns of tables the database does not hold or whose name several tables
        // give, other types
        {u"SELECT * FROM T WHERE T.Date = '20250104' AND D = 0",
         u"SELECT * FROM T WHERE T.Date = '20250104' AND D = 0"},
        {u"SELECT * FROM E, U WHERE Date = '20250104'", u"SELECT * FROM E, U WHERE Date = '20250104'"},
        {u"SELECT * FROM (SELECT Id AS Date FROM E) X WHERE Date = 0 AND X.Date = 0",
         u"SELECT * FROM (SELECT Id AS Date FROM E) X WHERE Date = 0 AND X.Date = 0"},
        // subqueries are typed as any other value
        {u"SELECT * FROM E WHERE Date IN (SELECT Stamp FROM U) AND (SELECT MAX(Stamp) FROM U) > Date AND (SELECT Date - 1 FROM E) > 0",
         u"SELECT * FROM E WHERE Date IN (SELECT Stamp FROM U) AND (SELECT MAX(Stamp) FROM U) > Date AND "
         u"(SELECT CASE WHEN COUNT(*) > 1 THEN tsql_raise(512, 'Subquery returned more than 1 value. This is "
         u"not permitted when the subquery follows =, !=, <, <= , >, >= or when the subquery is used as an "
         u"expression.') ELSE MAX([tsql_value]) END FROM (SELECT tsql_dateadd('day', - (1), Date) AS "
         u"tsql_value FROM E)) > tsql_datetime_column(0)"},
        // ISNULL is of the type of its first value: a date, its date-time replacement cut to the day
        {u"SELECT * FROM E WHERE '20250104' = ISNULL(Only, Date) AND ISNULL(Only, Date) = '20250104'",
         u"SELECT * FROM E WHERE date(tsql_datetime_column('20250104')) = IFNULL(Only, date(Date)) AND "
         u"IFNULL(Only, date(Date)) = date(tsql_datetime_column('20250104'))"},
        {u"SELECT * FROM E WHERE COALESCE(Date, CASE WHEN '20250104' = ISNULL(Only, Date) THEN Date END) = '20250105'",
         u"SELECT * FROM E WHERE COALESCE(Date, CASE WHEN date(tsql_datetime_column('20250104')) = IFNULL(Only, "
         u"date(Date)) THEN Date END) = tsql_datetime_column('20250105')"},
    };
    ExpectRewrites(cases, database);
    // What is no expression is refused, never converted around.
    EXPECT_EQ(RefusalOf(u"SELECT * FROM E WHERE GETDATE() IN (FROM E, '20250104') AND Date = '20250105'"),
              u"The embedded database does not support the syntax near 'FROM'.");
    EXPECT_THROW(TranslateTsql(u"SELECT * FROM E WHERE Date = ('20250104'", database), ETsqlUnsupported);

    // An IF's condition, and a table the batch makes before it reads it.
    const auto batch =
        TranslateTsql(u"CREATE TABLE New (Done datetime)\r\nIF EXISTS (SELECT * FROM New WHERE Done >= '20260203') "
                      u"SELECT 1",
                      database);
    ASSERT_EQ(batch.Steps.size(), 2u);
    EXPECT_EQ(batch.Steps[1].Sql,
              u"SELECT CASE WHEN EXISTS (SELECT * FROM New WHERE Done >= tsql_datetime_column('20260203')) "
              u"THEN 1 ELSE 0 END");
}

// A statement of many comparisons or values, or of comparisons nested deep, is converted as a short
// one.
TEST(TsqlTranslator, LongAndDeepStatementsAreConvertedAsShortOnes) {
    const TTsqlTableColumns database = DatabaseColumns;
    const int n = 16000;
    EXPECT_EQ(TranslateTsql(u"INSERT INTO Log (Text, Stamp) VALUES ('a', :S)" + Repeat(u", ('a', '2')", n), database)
                  .Steps.at(0)
                  .Sql,
              u"INSERT INTO Log (Text, Stamp) VALUES ('a', tsql_store(?1, 'datetime', ''))" +
                  Repeat(u", ('a', tsql_store('2', 'datetime', 'varchar(1)'))", n));
    EXPECT_EQ(
        TranslateTsql(u"UPDATE Log SET Number = 1" + Repeat(u", Stamp = '1', Day = '2'", n), database).Steps.at(0).Sql,
        u"UPDATE Log SET Number = 1" +
            Repeat(u", Stamp = tsql_store('1', 'datetime', 'varchar(1)'), Day = tsql_store('2', 'date', 'varchar(1)')",
                   n));
    const auto flat =
        TranslateTsql(u"SELECT * FROM E WHERE Id = 1" + Repeat(u" AND Date BETWEEN '1' AND Only", n), database);
    EXPECT_EQ(flat.Steps.at(0).Sql,
              u"SELECT * FROM E WHERE Id = 1" +
                  Repeat(u" AND Date BETWEEN tsql_datetime_column('1') AND tsql_datetime_column(Only)", n));
    const int depth = 100;
    const auto deep = TranslateTsql(u"SELECT * FROM E WHERE " + Repeat(u"ISNULL(", depth) + u"Only" +
                                        Repeat(u", Date)", depth) + u" = '20260203'",
                                    database);
    // each ISNULL of a date is a date, its date-time replacement cut to the day
    EXPECT_EQ(deep.Steps.at(0).Sql, u"SELECT * FROM E WHERE " + Repeat(u"IFNULL(", depth) + u"Only" +
                                        Repeat(u", date(Date))", depth) + u" = date(tsql_datetime_column('20260203'))");
}

// A statement whose parentheses and CASE ... END cross, or whose CASE ... END holds a part of an
// UPDATE's SET list, is no T-SQL: it is refused by name, alone as among thousands of comparisons,
// never converted around.
TEST(TsqlTranslator, LongStatementsWithCrossingCaseAreRefusedAsShortOnes) {
    const TTsqlTableColumns database = DatabaseColumns;
    struct Shape {
        const char16_t* Head;
        const char16_t* Middle;
        const char16_t* Refusal;
    };
    const Shape shapes[] = {
        {u"SELECT Id FROM E WHERE Id = 0", u" AND CASE (Id END)", u"the syntax near 'END'"},
        {u"SELECT Id FROM E WHERE Id = 0", u" AND Date = CASE WHEN Id = 1 THEN (Id END)", u"the syntax near 'END'"},
        {u"SELECT Id FROM E WHERE Id = 0", u" AND ((CASE WHEN Date = '1' THEN Id) END)", u"the syntax near ')'"},
        {u"SELECT Id FROM E WHERE Id = 0", u" AND (CASE WHEN Date = '1' THEN Id)", u"the syntax near ')'"},
        {u"UPDATE E SET Id = 1 AND Date = CASE WHEN Id = 1 THEN '2' , Date = '3' END WHERE Id = 0", u"",
         u"the syntax near ','"},
        {u"UPDATE E SET Id = 1 AND Date = CASE WHEN Id = 1 THEN '2' FROM E END , Date = '3' WHERE Id = 0", u"",
         u"the syntax near 'FROM'"},
    };
    const String comparison = u" AND Date = '2020-01-01'";
    for (const Shape& s : shapes)
        for (const int n : {1, 16000}) {
            const String batch = s.Head + Repeat(comparison, n) + s.Middle + Repeat(comparison, n / 1000 + 1);
            try {
                TranslateTsql(batch, database);
                ADD_FAILURE() << "accepted: " << U8(s.Head) << U8(s.Middle) << " " << n;
            } catch (const ETsqlUnsupported& e) {
                EXPECT_EQ(e.Message(), u"The embedded database does not support " + String(s.Refusal) + u".")
                    << U8(s.Head) << U8(s.Middle) << " " << n;
            }
        }
}

TEST(TsqlTranslator, SessionOptionsBecomeBackendSteps) {
    auto plan =
        TranslateTsql(u"/*TVSQLConnection.SetConnectionDefaults*/SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
    ASSERT_EQ(plan.Steps.size(), 1u);
    EXPECT_EQ(plan.Steps[0].Kind, TTsqlStepKind::SetIsolation);
    EXPECT_EQ(plan.Steps[0].Names[0], u"READ UNCOMMITTED");

    plan = TranslateTsql(u"/*TVSQLConnection.SetConnectionDefaults*/SET LOCK_TIMEOUT 2000");
    ASSERT_EQ(plan.Steps[0].Kind, TTsqlStepKind::SetLockTimeout);
    EXPECT_EQ(plan.Steps[0].Number, 2000);
    EXPECT_EQ(TranslateTsql(u"SET LOCK_TIMEOUT -1").Steps[0].Number, -1);
    EXPECT_EQ(TranslateTsql(u"SET NOCOUNT ON").Steps[0].Kind, TTsqlStepKind::SetNoCount);
}

TEST(TsqlTranslator, SavepointBatchIsAConditionalSave) {
    const auto plan =
        TranslateTsql(u"/*TVDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0");
    ASSERT_EQ(plan.Steps.size(), 1u);
    const auto& s = plan.Steps[0];
    EXPECT_EQ(s.Kind, TTsqlStepKind::If);
    EXPECT_EQ(s.Sql, u"SELECT CASE WHEN (SELECT tsql_trancount()) >= 1 THEN 1 ELSE 0 END");
    ASSERT_EQ(s.Then.size(), 1u);
    EXPECT_EQ(s.Then[0].Kind, TTsqlStepKind::SaveTran);
    EXPECT_EQ(s.Then[0].Names[0], u"Level0");
    EXPECT_TRUE(s.Else.empty());
}

TEST(TsqlTranslator, RollbackBatchKeepsItsStructure) {
    const String batch =
        u"/* TVDbxNestedTransaction.Rollback*/\rDECLARE @Version varchar(255), @Pos int\rSELECT @Version = @@version\r"
        u"SET @Pos = CHARINDEX('2000', @Version)\rIF @Pos = 0\rBEGIN\r"
        u"  IF (@@trancount >= 1) AND (XACT_STATE() <> -1) ROLLBACK TRANSACTION Level1\rEND\rELSE\r"
        u"  IF @@trancount >= 1 ROLLBACK TRANSACTION Level1";
    const auto plan = TranslateTsql(batch);
    ASSERT_EQ(plan.Steps.size(), 4u);
    EXPECT_EQ(plan.Steps[0].Kind, TTsqlStepKind::Declare);
    EXPECT_EQ(plan.Steps[0].Names, (std::vector<String>{u"@Version", u"@Pos"}));
    EXPECT_EQ(plan.Steps[1].Kind, TTsqlStepKind::Assign);
    EXPECT_EQ(plan.Steps[1].Sql, u"SELECT tsql_cast(tsql_version(), 'varchar(255)', 'nvarchar(128)')");
    EXPECT_EQ(plan.Steps[2].Sql, u"SELECT tsql_charindex('2000', @Version)");
    const auto& cond = plan.Steps[3];
    EXPECT_EQ(cond.Kind, TTsqlStepKind::If);
    ASSERT_EQ(cond.Then.size(), 1u);
    EXPECT_EQ(cond.Then[0].Kind, TTsqlStepKind::Block);
    EXPECT_EQ(cond.Then[0].Then[0].Sql,
              u"SELECT CASE WHEN (tsql_trancount() >= 1) AND (tsql_xact_state() <> - 1) THEN 1 ELSE 0 END");
    EXPECT_EQ(cond.Then[0].Then[0].Then[0].Kind, TTsqlStepKind::RollbackTran);
    EXPECT_EQ(cond.Then[0].Then[0].Then[0].Names[0], u"Level1");
    ASSERT_EQ(cond.Else.size(), 1u);
    EXPECT_EQ(cond.Else[0].Then[0].Kind, TTsqlStepKind::RollbackTran);
}

TEST(TsqlTranslator, SplitsBatchesAtStatementKeywords) {
    const auto plan = TranslateTsql(
        u"INSERT INTO T (A) SELECT A FROM U WHERE B = :B\nUPDATE T SET A = 1 WHERE A IN (SELECT A FROM U)\n"
        u"SELECT A FROM T UNION ALL SELECT A FROM U; BEGIN TRAN COMMIT TRAN");
    ASSERT_EQ(plan.Steps.size(), 5u);
    EXPECT_EQ(plan.Steps[0].Sql, u"INSERT INTO T (A) SELECT A FROM U WHERE B = ?1");
    EXPECT_EQ(plan.Steps[1].Sql, u"UPDATE T SET A = 1 WHERE A IN (SELECT A FROM U)");
    EXPECT_EQ(plan.Steps[2].Sql, u"SELECT A FROM T UNION ALL SELECT A FROM U");
    EXPECT_EQ(plan.Steps[3].Kind, TTsqlStepKind::BeginTran);
    EXPECT_EQ(plan.Steps[4].Kind, TTsqlStepKind::CommitTran);
    EXPECT_EQ(plan.ParamCount, 1);
    // Common table expressions and the INSERT ... SELECT or UPDATE ... SET they are for are one statement.
    for (const char16_t* one :
         {u"WITH s (A) AS (SELECT 1) INSERT INTO T (A) SELECT A FROM s",
          u"WITH s (A) AS (SELECT 1) UPDATE T SET A = (SELECT A FROM s) WHERE A IN (SELECT A FROM s)"})
        EXPECT_EQ(TranslateTsql(one).Steps.size(), 1u) << U8(one);
}

TEST(TsqlTranslator, DbccInputBufferAndExec) {
    auto plan = TranslateTsql(u"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (57)");
    ASSERT_EQ(plan.Steps[0].Kind, TTsqlStepKind::InputBuffer);
    EXPECT_EQ(plan.Steps[0].Sql, u"SELECT 57");

    plan = TranslateTsql(u"EXEC dbo.spNext :Kind, @Count = 2");
    ASSERT_EQ(plan.Steps[0].Kind, TTsqlStepKind::Exec);
    EXPECT_EQ(plan.Steps[0].Names, (std::vector<String>{u"spNext", u"", u"Count"}));
    EXPECT_EQ(plan.Steps[0].Sql, u"SELECT ?1, 2");
    EXPECT_EQ(plan.Steps[0].Outputs, (std::vector<String>{u"", u""}));

    plan = TranslateTsql(u"DECLARE @Identity INT\r\nEXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT\r\n"
                         u", -1, -1\r\n, :AChangeDate\r\nSELECT @Identity");
    ASSERT_EQ(plan.Steps.size(), 3u);
    EXPECT_EQ(plan.Steps[1].Names, (std::vector<String>{u"GetNextNumber", u"", u"", u"", u"", u"", u""}));
    EXPECT_EQ(plan.Steps[1].Outputs, (std::vector<String>{u"", u"", u"@Identity", u"", u"", u""}));
    EXPECT_EQ(plan.Steps[1].Sql, u"SELECT :p1, :p2, @Identity, - 1, - 1, :p3");
    plan = TranslateTsql(u"EXEC p @Result = @r OUT");
    EXPECT_EQ(plan.Steps[0].Names, (std::vector<String>{u"p", u"Result"}));
    EXPECT_EQ(plan.Steps[0].Outputs, (std::vector<String>{u"@r"}));
    EXPECT_THROW(TranslateTsql(u"EXEC p 5 OUTPUT"), ETsqlUnsupported);
    plan = TranslateTsql(u"EXEC @Status = [dbo].[p] @A = :a");
    EXPECT_EQ(plan.Steps[0].ReturnInto, u"@Status");
    EXPECT_EQ(plan.Steps[0].Names, (std::vector<String>{u"p", u"A"}));
    // Markers beside variables are named, so that SQLite cannot make a variable and a marker one.
    EXPECT_EQ(TranslateTsql(u"SET @n = @m + :a").Steps.at(0).Sql, u"SELECT tsql_plus(@m, :p1)");
}

}  // namespace

namespace long_statements {

// What the translator makes of one select item, or one condition, alone: the text between the
// fixed head and tail of the statement around it, with its BooleanColumns and parameters.
struct TAlone {
    String Sql;
    bool Boolean = false;
    int Params = 0;
};

// Each piece between Head and Tail translated alone.
// Placeholder: a piece that translates as it is written, where a piece stands (a value or a condition).
std::vector<TAlone> TranslateAlone(const String& Head, const std::vector<const char16_t*>& Pieces, const String& Tail,
                                   const String& Placeholder = u"1") {
    const String frame = TranslateTsql(Head + Placeholder + Tail, DatabaseColumns).Steps.at(0).Sql;
    const size_t one = frame.find(u" " + Placeholder + u" ");
    EXPECT_NE(one, String::npos);
    const String before = frame.substr(0, one + 1), after = frame.substr(one + 1 + Placeholder.size());
    std::vector<TAlone> out;
    for (const char16_t* piece : Pieces) {
        const TTsqlPlan plan = TranslateTsql(Head + piece + Tail, DatabaseColumns);
        const String& sql = plan.Steps.at(0).Sql;
        EXPECT_EQ(sql.substr(0, before.size()), before) << U8(piece);
        EXPECT_EQ(sql.substr(sql.size() - after.size()), after) << U8(piece);
        out.push_back({sql.substr(before.size(), sql.size() - before.size() - after.size()),
                       !plan.Steps[0].BooleanColumns.empty(), plan.ParamCount});
    }
    return out;
}

// The parameter markers of a piece translated alone (?1 ...) as they are numbered after First - 1
// markers of the pieces before it.
String Renumbered(const String& Sql, int First) {
    String out;
    for (size_t i = 0; i < Sql.size(); ++i) {
        out += Sql[i];
        if (Sql[i] != u'?') continue;
        int n = 0;
        for (; i + 1 < Sql.size() && Sql[i + 1] >= u'0' && Sql[i + 1] <= u'9'; ++i) n = n * 10 + (Sql[i + 1] - u'0');
        out += IntToStr(First + n - 1);
    }
    return out;
}

// Where two long texts part, with some text around it: what a failure shows instead of both whole.
std::string Parting(const String& Got, const String& Expected) {
    size_t at = 0;
    while (at < Got.size() && at < Expected.size() && Got[at] == Expected[at]) ++at;
    const size_t from = at > 80 ? at - 80 : 0;
    return "at " + std::to_string(at) + ": got ..." + U8(Got.substr(from, 160)) + "\nexpected ..." +
           U8(Expected.substr(from, 160));
}

}  // namespace long_statements

// A statement of thousands of rewritten calls translates as its parts do alone, each in its place:
// no rewrite is lost, doubled or moved when the statement is long.
TEST(TsqlTranslator, ThousandsOfRewritesInOneStatementEachTranslateAsAlone) {
    using namespace long_statements;
    const std::vector<const char16_t*> items = {
        u"CONVERT(int, Name)",
        u"CAST(Id AS varchar(10))",
        u"CONVERT(varchar(10), Date, 104)",
        u"ISNULL(Name, N'x')",
        u"COALESCE(Id, 0)",
        u"LEN(Name)",
        u"CHARINDEX('a', Name)",
        u"GETDATE()",
        u"DATEADD(dd, 1, Date)",
        u"DATEDIFF(mi, Date, Day)",
        u"Name + 'x' + Name",
        u"OBJECT_ID('E')",
        u"(SELECT TOP 1 Id FROM E)",
        u"CONVERT(bit, Id)",
        u"Total = SPACE(2)",
        u"@@spid",
        u"dbo.E.Id",
        u"DATEPART(weekday, Only)",
    };
    const std::vector<const char16_t*> conditions = {
        u"Date = '20260203'",
        u"Day < '2026-02-03 10:00'",
        u"Date BETWEEN :From AND '20261231'",
        u"Only IN ('20260101', ?, NULL)",
        u"NOT Day > 45000",
        u"ISNULL(Date, '19000101') <> '20260203'",
        u"'20260203' >= [Date]",
        u"Id = 1",
    };
    constexpr int count = 1200;
    const std::vector<TAlone> itemsAlone = TranslateAlone(u"SELECT ", items, u" FROM dbo.E WITH (NOLOCK)");
    const std::vector<TAlone> conditionsAlone =
        TranslateAlone(u"SELECT Id FROM E WHERE Id = 0 AND ", conditions, u" AND Id = 0", u"1 = 1");

    String select = u"SELECT ";
    String expected = u"SELECT ";
    std::vector<int> booleans;
    for (int i = 0; i < count; ++i) {
        const TAlone& alone = itemsAlone[i % items.size()];
        select += (i ? u", " : u"") + String(items[i % items.size()]);
        expected += (i ? u", " : u"") + alone.Sql;
        if (alone.Boolean) booleans.push_back(i);
    }
    const TTsqlPlan selected = TranslateTsql(select + u" FROM dbo.E WITH (NOLOCK)", DatabaseColumns);
    ASSERT_EQ(selected.Steps.size(), 1u);
    expected += u" FROM E";
    EXPECT_TRUE(selected.Steps[0].Sql == expected) << Parting(selected.Steps[0].Sql, expected);
    EXPECT_EQ(selected.Steps[0].BooleanColumns, booleans);

    String where = u"SELECT Id FROM E WHERE ";
    expected = u"SELECT Id FROM E WHERE ";
    int params = 0;
    for (int i = 0; i < count; ++i) {
        const TAlone& alone = conditionsAlone[i % conditions.size()];
        where += (i ? u" AND " : u"") + String(conditions[i % conditions.size()]);
        expected += (i ? u" AND " : u"") + Renumbered(alone.Sql, params + 1);
        params += alone.Params;
    }
    const TTsqlPlan compared = TranslateTsql(where, DatabaseColumns);
    ASSERT_EQ(compared.Steps.size(), 1u);
    EXPECT_TRUE(compared.Steps[0].Sql == expected) << Parting(compared.Steps[0].Sql, expected);
    EXPECT_EQ(compared.ParamCount, params);
}
