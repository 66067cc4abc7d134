// The embedded database answering as the server does where SQLite's own rules differ: named
// transactions, texts equal but for trailing blanks in joins, groups and sets, char(n) values read
// padded to their length.
#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class ServerRules : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        File = fs::temp_directory_path() /
               ("velmora-rules-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".db");
        S.Open({{u"Database", Utf8ToString(File.string())}, {u"Create", u"1"}});
        S.Execute(u"CREATE TABLE Account (Id int NOT NULL PRIMARY KEY, Amount int NULL)");
        S.Execute(u"INSERT INTO Account (Id, Amount) VALUES (1, 0), (2, 0)");
    }
    void TearDown() override {
        S.Close();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
    Variant One(StringView Sql) { return S.Execute(Sql).Sets.at(0).Rows.at(0).at(0); }
    // The rows of a query, each its values joined by "|" (NULL as "NULL").
    std::vector<String> Lines(StringView Sql) {
        std::vector<String> out;
        const TDbResult result = S.Execute(Sql);
        for (const TDbRow& row : result.Sets.at(0).Rows) {
            String line;
            for (size_t i = 0; i < row.size(); ++i)
                line += (i ? u"|" : u"") + (row[i].IsNull() ? String(u"NULL") : row[i].AsString());
            out.push_back(line);
        }
        return out;
    }

    // A query with the server's rows (as Lines gives them).
    struct TQuery {
        const char16_t* Sql;
        std::vector<String> Rows;
    };
    template <size_t N> void ExpectRows(const TQuery (&Cases)[N]) {
        for (const TQuery& c : Cases) EXPECT_EQ(Lines(c.Sql), c.Rows) << U8(c.Sql);
    }

    fs::path File;
    TSqliteBackend S;
};

// Each case runs its batch, then its last statement alone (which may fail with the server's error),
// and reads @@TRANCOUNT and the sum of what the transaction wrote as the session sees them.
TEST_F(ServerRules, NamedTransactionsRollBackWhollyByTheOutermostName) {
    struct Case {
        const char16_t* Batch;
        const char16_t* Last;
        int Error;  // the server's error of Last, 0 for none
        int TranCount;
        int Written;  // SUM(Amount) after Last
    };
    const Case cases[] = {
        {u"BEGIN TRANSACTION t UPDATE Account SET Amount = 1 WHERE Id = 1", u"ROLLBACK TRANSACTION t", 0, 0, 0},
        {u"BEGIN TRAN t; UPDATE Account SET Amount = 1 WHERE Id = 1", u"COMMIT TRAN t", 0, 0, 1},
        // COMMIT's name is not looked at.
        {u"BEGIN TRAN t; UPDATE Account SET Amount = 1 WHERE Id = 1", u"COMMIT TRANSACTION other", 0, 0, 1},
        {u"BEGIN TRAN [my tran]; UPDATE Account SET Amount = 1", u"ROLLBACK TRAN [my tran]", 0, 0, 0},
        // Nested: the outermost's name rolls back all; an inner one's is no name the server knows.
        {u"BEGIN TRAN t; BEGIN TRAN u; UPDATE Account SET Amount = 1", u"ROLLBACK TRAN t", 0, 0, 0},
        {u"BEGIN TRAN t; BEGIN TRAN u; UPDATE Account SET Amount = 1", u"ROLLBACK TRAN u", ServerError::NoSuchSavepoint,
         2, 2},
        // Transaction names count letter case.
        {u"BEGIN TRAN t; UPDATE Account SET Amount = 1", u"ROLLBACK TRAN T", ServerError::NoSuchSavepoint, 1, 2},
        {u"BEGIN TRAN; UPDATE Account SET Amount = 1", u"ROLLBACK TRAN t", ServerError::NoSuchSavepoint, 1, 2},
        // Before the first write, and with savepoints made since.
        {u"BEGIN TRAN t", u"ROLLBACK TRAN t", 0, 0, 0},
        {u"BEGIN TRAN t; UPDATE Account SET Amount = 1 WHERE Id = 1; SAVE TRAN s; UPDATE Account SET Amount = 1",
         u"ROLLBACK TRAN t", 0, 0, 0},
        {u"BEGIN TRAN t; UPDATE Account SET Amount = 1 WHERE Id = 1; SAVE TRAN s; UPDATE Account SET Amount = 1",
         u"ROLLBACK TRAN s", 0, 1, 1},
        // Savepoint names count letter case too, which SQLite's own savepoints do not.
        {u"BEGIN TRAN; SAVE TRAN a; UPDATE Account SET Amount = 1 WHERE Id = 1; SAVE TRAN A; "
         u"UPDATE Account SET Amount = 1 WHERE Id = 2",
         u"ROLLBACK TRAN a", 0, 1, 0},
        {u"BEGIN TRAN; SAVE TRAN a; UPDATE Account SET Amount = 1 WHERE Id = 1; SAVE TRAN A; "
         u"UPDATE Account SET Amount = 1 WHERE Id = 2",
         u"ROLLBACK TRAN A", 0, 1, 1},
        // Of two savepoints of one name the latest.
        {u"BEGIN TRAN; SAVE TRAN a; UPDATE Account SET Amount = 1 WHERE Id = 1; SAVE TRAN a; "
         u"UPDATE Account SET Amount = 1 WHERE Id = 2",
         u"ROLLBACK TRAN a", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(String(c.Batch) + u" / " + c.Last));
        S.Execute(c.Batch);
        int error = 0;
        try {
            S.Execute(c.Last);
        } catch (const EDbError& e) {
            error = e.NativeCode;
            EXPECT_EQ(e.Message(), u"Cannot roll back " + String(c.Last).substr(14) +
                                       u". No transaction or savepoint of that name was found.");
        }
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(One(u"SELECT @@TRANCOUNT").AsInteger(), c.TranCount);
        EXPECT_EQ(One(u"SELECT SUM(Amount) FROM Account").AsInteger(), c.Written);
        if (S.InTransaction()) S.Rollback();
        S.Execute(u"UPDATE Account SET Amount = 0");
    }
}

// A name is the outermost transaction's only while it runs: the next transaction has its own.
TEST_F(ServerRules, ATransactionsNameEndsWithIt) {
    S.Execute(u"BEGIN TRAN first; COMMIT TRAN first");
    S.Execute(u"BEGIN TRAN; UPDATE Account SET Amount = 1");
    EXPECT_THROW(S.Execute(u"ROLLBACK TRAN first"), EDbError);
    EXPECT_EQ(One(u"SELECT @@TRANCOUNT").AsInteger(), 1);
    S.Execute(u"ROLLBACK");
    EXPECT_EQ(One(u"SELECT SUM(Amount) FROM Account").AsInteger(), 0);
}

// Texts that differ only in trailing blanks (and letter case) are one value to every road a
// statement may take: joins through SQLite's automatic indexes, groups, DISTINCT, sets and IN.
TEST_F(ServerRules, TextsEqualButForTrailingBlanksMeetEverywhere) {
    S.Execute(u"CREATE TABLE Code (C char(5) NULL, V varchar(10) NULL)");
    S.Execute(u"INSERT INTO Code (C, V) VALUES ('ab', 'ab  '), ('abc', 'abc'), ('AB', 'Ab')");
    S.Execute(u"CREATE TABLE Other (K varchar(10) NULL)");
    S.Execute(u"INSERT INTO Other (K) VALUES ('ab '), ('abc  ')");
    const TQuery cases[] = {
        {u"SELECT COUNT(*) FROM Code A JOIN Code B ON A.V = B.C", {u"5"}},
        {u"SELECT COUNT(*) FROM Code A JOIN Other B ON A.V = B.K", {u"3"}},
        {u"SELECT COUNT(*) FROM Other B JOIN Code A ON B.K = A.C", {u"3"}},
        {u"SELECT COUNT(*) FROM Code A LEFT JOIN Other B ON A.V = B.K WHERE B.K IS NULL", {u"0"}},
        {u"SELECT COUNT(*) FROM Code A WHERE EXISTS (SELECT 1 FROM Other B WHERE B.K = A.V)", {u"3"}},
        {u"SELECT COUNT(*) FROM Code WHERE V IN (SELECT K FROM Other)", {u"3"}},
        {u"SELECT COUNT(*) FROM Code WHERE V IN ('AB', 'x')", {u"2"}},
        {u"SELECT COUNT(*) FROM Code WHERE C IN ('ab   ')", {u"2"}},
        {u"SELECT COUNT(*) FROM (SELECT DISTINCT V FROM Code) X", {u"2"}},
        {u"SELECT COUNT(DISTINCT V) FROM Code", {u"2"}},
        {u"SELECT COUNT(*) FROM Code GROUP BY C ORDER BY COUNT(*)", {u"1", u"2"}},
        {u"SELECT COUNT(*) FROM (SELECT V FROM Code UNION SELECT K FROM Other) X", {u"2"}},
        {u"SELECT COUNT(*) FROM (SELECT V FROM Code INTERSECT SELECT K FROM Other) X", {u"2"}},
        {u"SELECT COUNT(*) FROM (SELECT V FROM Code EXCEPT SELECT K FROM Other) X", {u"0"}},
    };
    ExpectRows(cases);
    // SQLite's own collation that ignores trailing blanks is met the same way.
    S.Execute(u"CREATE TABLE P (C char(5) COLLATE RTRIM, V varchar(10) COLLATE RTRIM)");
    S.Execute(u"INSERT INTO P VALUES ('ab', 'ab  '), ('abc', 'abc')");
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM P A JOIN P B ON A.V = B.C").AsInteger(), 2);
}

// The server keeps a char(n) value padded to n: it reads so however it was written, also from a
// derived table and from the catalogue's own char(2) columns; other texts keep their blanks as
// written.
TEST_F(ServerRules, CharValuesReadPaddedToTheirLength) {
    S.Execute(u"CREATE TABLE Fixed (Id int NOT NULL, C char(5) NULL, N nchar(3) NULL, V varchar(5) NULL, W char NULL)");
    S.Execute(u"INSERT INTO Fixed (Id, C, N, V, W) VALUES (1, 'ab', N'é', 'ab ', 'x'), (2, '', '', '', ''), "
              u"(3, NULL, NULL, NULL, NULL), (4, 'abcde', 'abc', 'abcde', 'y')");
    const TQuery cases[] = {
        {u"SELECT C, N, V, W FROM Fixed WHERE Id = 1", {u"ab   |é  |ab |x"}},
        {u"SELECT C, N, V, W FROM Fixed WHERE Id = 2", {u"     |   ||" + String(u" ")}},
        {u"SELECT C, N, V, W FROM Fixed WHERE Id = 3", {u"NULL|NULL|NULL|NULL"}},
        {u"SELECT C, N, V, W FROM Fixed WHERE Id = 4", {u"abcde|abc|abcde|y"}},
        {u"SELECT X.C FROM (SELECT C FROM Fixed WHERE Id = 1) X", {u"ab   "}},
        {u"SELECT C FROM Fixed WHERE C = 'ab' AND Id = 1", {u"ab   "}},
        {u"SELECT xtype FROM sysobjects WHERE name = 'Fixed'", {u"U "}},
        {u"SELECT COUNT(*) FROM sysobjects WHERE name = 'fixed' AND xtype = 'u'", {u"1"}},
    };
    ExpectRows(cases);
    // A cursor reads them so too.
    auto cursor = S.OpenCursor(u"SELECT C FROM Fixed WHERE Id = 1", {});
    TDbRow row;
    ASSERT_TRUE(cursor->Next(row));
    EXPECT_EQ(row.at(0).AsString(), u"ab   ");
}

}  // namespace

namespace {

// UPDATE and DELETE that name their target again in FROM, by its name or its alias, change the rows
// the server changes; LEFT and RIGHT are the server's functions.
TEST_F(ServerRules, UpdateAndDeleteThroughAJoinWithTheirTarget) {
    S.Execute(u"CREATE TABLE Rate (Id int NOT NULL PRIMARY KEY, AccountId int NULL, Val int NULL)");
    struct Case {
        const char16_t* Statement;
        int64_t Affected;
        std::vector<String> Rows;  // SELECT Id, Amount FROM Account afterwards
    };
    const Case cases[] = {
        {u"UPDATE Account SET Amount = Rate.Val FROM Account JOIN Rate ON Rate.AccountId = Account.Id",
         1,
         {u"1|5", u"2|0"}},
        {u"UPDATE A SET A.Amount = Amount + R.Val FROM dbo.Account A WITH (NOLOCK) INNER JOIN Rate R "
         u"ON R.AccountId = A.Id WHERE R.Val > 1",
         1,
         {u"1|5", u"2|0"}},
        {u"UPDATE Account SET Amount = 9 FROM Rate JOIN Account ON Account.Id = Rate.AccountId", 1, {u"1|9", u"2|0"}},
        {u"UPDATE Account SET Amount = 9 FROM Account WHERE Id = 2", 1, {u"1|0", u"2|9"}},
        {u"DELETE Account FROM Account JOIN Rate ON Rate.AccountId = Account.Id", 1, {u"2|0"}},
        {u"DELETE A FROM Account A LEFT JOIN Rate R ON R.AccountId = A.Id WHERE R.Id IS NULL", 1, {u"1|0"}},
        {u"DELETE FROM Account FROM Rate WHERE Rate.AccountId = Account.Id", 1, {u"2|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.Statement));
        S.Execute(u"DELETE FROM Account; INSERT INTO Account (Id, Amount) VALUES (1, 0), (2, 0)");
        S.Execute(u"DELETE FROM Rate; INSERT INTO Rate (Id, AccountId, Val) VALUES (10, 1, 5), (11, 3, 7)");
        EXPECT_EQ(S.Execute(c.Statement).RowsAffected, c.Affected);
        EXPECT_EQ(Lines(u"SELECT Id, Amount FROM Account ORDER BY Id"), c.Rows);
    }
}

TEST_F(ServerRules, LeftAndRightAreTheServersFunctions) {
    S.Execute(u"CREATE TABLE Word (W varchar(10) NULL)");
    S.Execute(u"INSERT INTO Word (W) VALUES ('abc ')");
    const TQuery cases[] = {
        {u"SELECT LEFT('abcdef', 2), RIGHT('abcdef', 2)", {u"ab|ef"}},
        {u"SELECT LEFT('abc', 0) + '|', RIGHT('abc', 0) + '|'", {u"|||"}},
        {u"SELECT LEFT('abc', 9), RIGHT('abc', 9)", {u"abc|abc"}},
        {u"SELECT LEFT(W, 3), RIGHT(W, 2) + '|' FROM Word", {u"abc|c |"}},
        {u"SELECT LEFT(12345, 2), RIGHT(12345, 2)", {u"12|45"}},
        {u"SELECT LEFT(NULL, 2), RIGHT('abc', NULL)", {u"NULL|NULL"}},
        {u"SELECT COUNT(*) FROM Word A LEFT JOIN Word B ON LEFT(B.W, 1) = RIGHT(A.W, 1)", {u"1"}},
    };
    ExpectRows(cases);
    for (const char16_t* sql : {u"SELECT LEFT('abc', -1)", u"SELECT RIGHT(W, -2) FROM Word"}) {
        try {
            S.Execute(sql);
            ADD_FAILURE() << "no error: " << U8(sql);
        } catch (const EDbError& e) {
            EXPECT_EQ(e.NativeCode, ServerError::InvalidLength) << U8(sql);
            EXPECT_NE(Pos(u"Invalid length parameter passed to the", e.Message()), 0) << U8(e.Message());
        }
    }
}

}  // namespace
