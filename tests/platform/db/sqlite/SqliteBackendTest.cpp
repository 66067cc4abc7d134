// The embedded database's own behaviour beyond the conformance suite: SQL Server's comparison rules,
// lock time-outs worded as the server words them, savepoint batches, server variables, stand-ins.
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/db/sqlite/SqliteServerObjects.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <sqlite3.h>

namespace {

namespace fs = std::filesystem;

class SqliteBackend : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        File = fs::temp_directory_path() /
               ("velmora-sqlite-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".db");
        Params = {{u"Database", Utf8ToString(File.string())}, {u"Create", u"1"}};
        A.Open(Params);
        A.Execute(
            u"CREATE TABLE dbo.Customer (CustomerNumber int NOT NULL PRIMARY KEY, Name1 varchar(40) NULL, Amount money NULL)");
        A.Execute(
            u"INSERT INTO dbo.Customer WITH (ROWLOCK) (CustomerNumber, Name1) VALUES (1, 'Müller'), (2, 'meier  '), (3, NULL)");
    }
    void TearDown() override {
        A.Close();
        B.Close();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
    Variant One(StringView Sql, const std::vector<Variant>& P = {}) {
        return A.Execute(Sql, P).Sets.at(0).Rows.at(0).at(0);
    }
    // The first values of the rows a cursor has left.
    static std::vector<int> Numbers(TDbCursor& Cursor) {
        std::vector<int> out;
        for (TDbRow row; Cursor.Next(row);) out.push_back(row.at(0).AsInteger());
        return out;
    }

    fs::path File;
    TDbParams Params;
    TSqliteBackend A, B;
};

TEST_F(SqliteBackend, TextsCompareWithoutLetterCaseOrTrailingBlanks) {
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE Name1 = 'MÜLLER'").AsInteger(), 1);
    EXPECT_EQ(One(u"SELECT CustomerNumber FROM Customer WHERE Name1 = 'Meier'").AsInteger(), 2);
    EXPECT_EQ(One(u"SELECT Name1 FROM Customer ORDER BY Name1 DESC").AsString(), u"Müller");
}

TEST_F(SqliteBackend, LikeFollowsTsqlPatterns) {
    const struct {
        const char16_t* Pattern;
        int Matches;
    } cases[] = {{u"m%", 2},         {u"_eier%", 1}, {u"[mx]ü%", 1}, {u"[^m]%", 0},
                 {u"[a-m]eier%", 1}, {u"%LL%", 1},   {u"%", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE Name1 LIKE :p", {Variant(c.Pattern)}).AsInteger(),
                  c.Matches)
            << U8(c.Pattern);
    EXPECT_EQ(One(u"SELECT CASE WHEN '5%' LIKE '5!%' ESCAPE '!' THEN 1 ELSE 0 END").AsInteger(), 1);
}

TEST_F(SqliteBackend, PlusJoinsTextsAndAddsNumbers) {
    EXPECT_EQ(One(u"SELECT Name1 + ', ' + 'x' FROM Customer WHERE CustomerNumber = 1").AsString(), u"Müller, x");
    EXPECT_EQ(One(u"SELECT CustomerNumber + 1 FROM Customer WHERE CustomerNumber = 1").AsInteger(), 2);
    EXPECT_TRUE(One(u"SELECT Name1 + 'x' FROM Customer WHERE CustomerNumber = 3").IsNull());
    EXPECT_EQ(One(u"SELECT '1' + 2").AsInteger(), 3);
    EXPECT_THROW(One(u"SELECT 'abc' + 2"), EDbError);
}

TEST_F(SqliteBackend, ABusyDatabaseAfterTheLockTimeOutReadsAsOnTheServer) {
    B.Open(Params);
    A.StartTransaction();
    A.Execute(u"UPDATE Customer SET Name1 = 'x' WHERE CustomerNumber = 1");
    // Readers never wait.
    EXPECT_EQ(B.Execute(u"SELECT Name1 FROM dbo.Customer WITH (NOLOCK) WHERE CustomerNumber = 1")
                  .Sets[0]
                  .Rows[0][0]
                  .AsString(),
              u"Müller");
    B.Execute(u"SET LOCK_TIMEOUT 0");
    EXPECT_EQ(B.LockTimeout(), 0);
    try {
        B.Execute(u"UPDATE Customer SET Name1 = 'y' WHERE CustomerNumber = 2");
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"Lock request time out period exceeded.");
        EXPECT_EQ(e.NativeCode, 1222);
    }
    EXPECT_EQ(B.Execute(u"SELECT @@ERROR").Sets[0].Rows[0][0].AsInteger(), 1222);
    EXPECT_EQ(B.Execute(u"SELECT @@ERROR").Sets[0].Rows[0][0].AsInteger(), 0);
    A.Commit();
    EXPECT_EQ(B.Execute(u"UPDATE Customer SET Name1 = 'y' WHERE CustomerNumber = 2").RowsAffected, 1);
    B.Execute(u"SET LOCK_TIMEOUT -1");
    EXPECT_EQ(B.LockTimeout(), -1);
}

// A transaction that has read and then writes, while another session wrote meanwhile: it waits for the
// lock and writes on the latest state, as a write waits for SQL Server's row locks.
TEST_F(SqliteBackend, ATransactionThatReadWritesAfterAnotherSessionCommitted) {
    const String read = u"SELECT Name1 FROM Customer WHERE CustomerNumber = 2";
    const struct Case {
        const char* Name;
        const char16_t* Write;  // the first write of the transaction, after its read
    } cases[] = {
        {"plain update", u"UPDATE Customer SET Amount = 5 WHERE CustomerNumber = 1"},
        {"update lock", u"SELECT Amount FROM Customer WITH (UPDLOCK) WHERE CustomerNumber = 1"},
        {"insert", u"INSERT INTO Customer (CustomerNumber, Amount) VALUES (9, 5)"},
    };
    B.Open(Params);
    for (const Case& c : cases) {
        A.StartTransaction();
        EXPECT_EQ(One(read).AsString(), u"meier  ") << c.Name;
        B.Execute(u"UPDATE Customer SET Name1 = 'changed' WHERE CustomerNumber = 2");
        EXPECT_NO_THROW(A.Execute(c.Write)) << c.Name;
        // The write began the transaction again: it reads what the other session committed.
        EXPECT_EQ(One(read).AsString(), u"changed") << c.Name;
        A.Commit();
        B.Execute(u"UPDATE Customer SET Name1 = 'meier  ' WHERE CustomerNumber = 2");
    }
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE Amount = 5").AsInteger(), 2);
}

TEST_F(SqliteBackend, TheFirstWriteOfATransactionThatReadWaitsForTheLockAnotherHolds) {
    B.Open(Params);
    A.StartTransaction();
    One(u"SELECT COUNT(*) FROM Customer");
    B.StartTransaction();
    B.Execute(u"UPDATE Customer SET Amount = 1 WHERE CustomerNumber = 2");
    // A waits (for ever, as a new session does) until B ends, whenever its write comes.
    String failed;
    std::thread writer([&] {
        try {
            A.Execute(u"UPDATE Customer SET Amount = Amount + 1 WHERE CustomerNumber = 2");
        } catch (const EDbError& e) {
            failed = e.Message();
        }
    });
    B.Commit();
    writer.join();
    EXPECT_EQ(failed, u"");
    A.Commit();
    EXPECT_EQ(One(u"SELECT Amount FROM Customer WHERE CustomerNumber = 2").AsInteger(), 2);
}

TEST_F(SqliteBackend, ARealLockTimeOutLeavesTheTransactionGoingOn) {
    B.Open(Params);
    A.Execute(u"SET LOCK_TIMEOUT 0");
    A.StartTransaction();
    A.Execute(u"SAVE TRANSACTION Level0");
    One(u"SELECT COUNT(*) FROM Customer");
    B.StartTransaction();
    B.Execute(u"UPDATE Customer SET Amount = 1 WHERE CustomerNumber = 2");
    try {
        A.Execute(u"UPDATE Customer SET Amount = 7 WHERE CustomerNumber = 1");
        FAIL() << "no time-out";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.NativeCode, 1222);
        EXPECT_EQ(e.Message(), u"Lock request time out period exceeded.");
    }
    EXPECT_TRUE(A.InTransaction());
    EXPECT_EQ(One(u"SELECT XACT_STATE()").AsInteger(), 1);
    B.Commit();
    A.Execute(u"UPDATE Customer SET Amount = 7 WHERE CustomerNumber = 1");
    A.Execute(u"UPDATE Customer SET Amount = 8 WHERE CustomerNumber = 3");
    // Its savepoint came through the waits: going back to it undoes both writes.
    A.Execute(u"ROLLBACK TRANSACTION Level0");
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE Amount IN (7, 8)").AsInteger(), 0);
    A.Execute(u"UPDATE Customer SET Amount = 7 WHERE CustomerNumber = 1");
    A.Commit();
    EXPECT_EQ(One(u"SELECT SUM(Amount) FROM Customer").AsInteger(), 8);
}

// A write from inside a statement of the session, after another session committed while that
// statement steps, cannot take the lock: the conflict is told as one that running the transaction
// again resolves, not as a time-out that never happened.
TEST_F(SqliteBackend, AConflictThatCannotWaitIsNoTimeOut) {
    RegisterSqliteFunction(
        u"fnTestCountWrite", 1, TSqliteSessionFunction([this](TDbBackend& s, const std::vector<Variant>& a) {
            if (a.at(0).AsInteger() == 1) A.Execute(u"UPDATE Customer SET Name1 = 'changed' WHERE CustomerNumber = 2");
            return Variant(
                s.Execute(u"UPDATE Customer SET Amount = 1 WHERE CustomerNumber = ?", {a.at(0)}).RowsAffected);
        }));
    B.Open(Params);  // the function is installed on sessions opened from now on
    B.StartTransaction();
    B.Execute(u"SELECT COUNT(*) FROM Customer");
    try {
        B.Execute(u"SELECT dbo.fnTestCountWrite(CustomerNumber) FROM Customer ORDER BY CustomerNumber");
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_EQ(Pos(u"Lock request time out", e.Message()), 0) << U8(e.Message());
        EXPECT_NE(Pos(u"deadlock victim. Rerun the transaction.", e.Message()), 0) << U8(e.Message());
    }
    B.Rollback();
}

// READ COMMITTED: a transaction that has not written sees at each statement what other sessions
// committed before it; once it has written it holds the write lock until it ends.
TEST_F(SqliteBackend, ATransactionSeesTheLatestCommitsUntilItWrites) {
    B.Open(Params);
    B.StartTransaction();
    EXPECT_EQ(B.Execute(u"SELECT COUNT(*) FROM Customer").Sets.at(0).Rows.at(0).at(0).AsInteger(), 3);
    A.Execute(u"INSERT INTO Customer (CustomerNumber, Name1) VALUES (4, 'Berg')");
    A.Execute(u"CREATE TABLE Later (Id int NOT NULL)");
    A.Execute(u"INSERT INTO Later (Id) VALUES (1)");
    EXPECT_EQ(B.Execute(u"SELECT COUNT(*) FROM Customer").Sets.at(0).Rows.at(0).at(0).AsInteger(), 4);
    EXPECT_EQ(B.Execute(u"SELECT COUNT(*) FROM Later").Sets.at(0).Rows.at(0).at(0).AsInteger(), 1);
    EXPECT_EQ(B.Execute(u"SELECT @@trancount, XACT_STATE()").Sets.at(0).Rows.at(0).at(1).AsInteger(), 1);
    B.Execute(u"UPDATE Customer SET Amount = 1 WHERE CustomerNumber = 4");
    A.Execute(u"SET LOCK_TIMEOUT 0");
    try {
        A.Execute(u"INSERT INTO Later (Id) VALUES (2)");
        FAIL() << "the writer's lock was not held";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.NativeCode, 1222);
    }
    EXPECT_EQ(B.Execute(u"SELECT COUNT(*) FROM Later").Sets.at(0).Rows.at(0).at(0).AsInteger(), 1);
    B.Commit();
    A.Execute(u"INSERT INTO Later (Id) VALUES (2)");
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE Amount = 1").AsInteger(), 1);
}

// Before its first write a transaction has nothing to undo: its savepoints are noted and made with
// the write lock, and ending it leaves nothing behind.
TEST_F(SqliteBackend, ATransactionThatOnlyReadKeepsItsSavepointsAndEnds) {
    B.Open(Params);
    A.StartTransaction();
    A.Execute(u"SAVE TRANSACTION First");
    One(u"SELECT COUNT(*) FROM Customer");
    A.Execute(u"SAVE TRANSACTION Second");
    A.Execute(u"ROLLBACK TRANSACTION Second");  // nothing written since
    A.Execute(u"UPDATE Customer SET Amount = 2 WHERE CustomerNumber = 1");
    A.Execute(u"ROLLBACK TRANSACTION First");
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE Amount = 2").AsInteger(), 0);
    EXPECT_TRUE(A.InTransaction());
    A.Commit();
    A.StartTransaction();
    try {
        A.Execute(u"ROLLBACK TRANSACTION Missing");
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"Cannot roll back Missing. No transaction or savepoint of that name was found.");
    }
    A.Rollback();
    EXPECT_EQ(One(u"SELECT @@trancount").AsInteger(), 0);
    // Nothing of the transactions holds the lock: another session writes at once.
    B.Execute(u"SET LOCK_TIMEOUT 0");
    EXPECT_EQ(B.Execute(u"UPDATE Customer SET Amount = 3 WHERE CustomerNumber = 1").RowsAffected, 1);
}

// A batch holding what the embedded database cannot serve is refused before its first statement
// runs, outside a transaction and inside one; a failure that depends on the data comes after the
// statements before it, as on the server.
TEST_F(SqliteBackend, ABatchItCannotServeWhollyRunsNothingOfIt) {
    const struct Case {
        const char16_t* Batch;
        const char16_t* Error;  // a text of the error
    } cases[] = {
        {u"INSERT INTO Customer (CustomerNumber) VALUES (7); EXEC spNotThere 1",
         u"Could not find stored procedure 'spNotThere'."},
        {u"DELETE FROM Customer BEGIN UPDATE Customer SET Amount = 1 EXECUTE dbo.spNotThere END",
         u"Could not find stored procedure 'spNotThere'."},
        {u"UPDATE Customer SET Amount = 5; SELECT nosuchfunction(Amount) FROM Customer",
         u"no such function: nosuchfunction"},
        {u"DELETE FROM Customer; DROP STATISTICS Customer.ST_Name",
         u"The embedded database does not support DROP STATISTICS."},
        {u"UPDATE Customer SET Amount = 5 SELECT @Undeclared", u"Must declare the scalar variable \"@Undeclared\"."},
    };
    for (bool inTransaction : {false, true}) {
        if (inTransaction) A.StartTransaction();
        for (const Case& c : cases) {
            SCOPED_TRACE(U8(c.Batch));
            try {
                A.Execute(c.Batch);
                ADD_FAILURE() << "served";
            } catch (const EDbError& e) {
                EXPECT_NE(Pos(c.Error, e.Message()), 0) << U8(e.Message());
            }
            EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE Amount IS NULL").AsInteger(), 3);
        }
        if (inTransaction) {
            EXPECT_EQ(One(u"SELECT XACT_STATE()").AsInteger(), 1);
            A.Commit();
        }
    }
    // A statement under IF runs as the data decide, and only then meets what it lacks.
    EXPECT_NO_THROW(A.Execute(
        u"IF 1 = 0 EXEC spNotThere IF 1 = 0 DROP FUNCTION fnNotThere UPDATE Customer SET Amount = 4 WHERE 1 = 0"));
    // What the batch makes itself is there for its later statements.
    EXPECT_EQ(A.Execute(u"CREATE TABLE Made (Id int NOT NULL); ALTER TABLE Made ADD Note varchar(10) NULL; "
                        u"INSERT INTO Made (Id, Note) VALUES (1, 'x'); SELECT COUNT(*) FROM Made WHERE Note = 'x'")
                  .Sets.at(0)
                  .Rows.at(0)
                  .at(0)
                  .AsInteger(),
              1);
    // A key violation: the statement before it stays done.
    EXPECT_THROW(
        A.Execute(
            u"INSERT INTO Customer (CustomerNumber) VALUES (8); INSERT INTO Customer (CustomerNumber) VALUES (1)"),
        EDbError);
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer WHERE CustomerNumber = 8").AsInteger(), 1);
}

// A session opened while another program holds the database locked waits for it from its first step.
TEST_F(SqliteBackend, ASessionOpeningWhileTheDatabaseIsLockedWaits) {
    A.Close();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(File.string().c_str(), &holder), SQLITE_OK);
    // Not yet in write-ahead-log mode: the holder's lock keeps every other connection out.
    ASSERT_EQ(sqlite3_exec(holder, "CREATE TABLE t (a int); BEGIN EXCLUSIVE; INSERT INTO t VALUES (1)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::atomic<bool> opening{false};
    std::exception_ptr failed;
    std::thread opener([&] {
        opening = true;
        try {
            B.Open(Params);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    while (!opening) std::this_thread::yield();
    // Gives the opener the chance to meet the lock; it must wait whether it does or not.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    opener.join();
    sqlite3_close(holder);
    EXPECT_FALSE(failed);
    ASSERT_TRUE(B.Connected());
    EXPECT_EQ(B.Execute(u"SELECT COUNT(*) FROM t").Sets.at(0).Rows.at(0).at(0).AsInteger(), 1);
}

TEST_F(SqliteBackend, SavepointBatchesOfTheNestedTransaction) {
    const String save = u"/*TVDbxNestedTransaction.BeginTran*/IF (SELECT @@trancount) >= 1 Save Transaction Level0";
    const String rollback =
        u"/* TVDbxNestedTransaction.Rollback*/\rDECLARE @Version varchar(255), @Pos int\rSELECT @Version = @@version\r"
        u"SET @Pos = CHARINDEX('2000', @Version)\rIF @Pos = 0\rBEGIN\r"
        u"  IF (@@trancount >= 1) AND (XACT_STATE() <> -1) ROLLBACK TRANSACTION Level0\rEND\rELSE\r"
        u"  IF @@trancount >= 1 ROLLBACK TRANSACTION Level0";
    A.Execute(save);  // outside a transaction: nothing to save, no error
    A.StartTransaction();
    EXPECT_EQ(One(u"SELECT @@trancount").AsInteger(), 1);
    EXPECT_EQ(One(u"SELECT XACT_STATE()").AsInteger(), 1);
    A.Execute(u"UPDATE Customer SET Name1 = 'before' WHERE CustomerNumber = 1");
    A.Execute(save);
    A.Execute(u"UPDATE Customer SET Name1 = 'after' WHERE CustomerNumber = 1");
    A.Execute(rollback);
    EXPECT_TRUE(A.InTransaction());
    EXPECT_EQ(One(u"SELECT Name1 FROM Customer WHERE CustomerNumber = 1").AsString(), u"before");
    A.Commit();
    EXPECT_EQ(One(u"SELECT @@trancount").AsInteger(), 0);
    EXPECT_THROW(A.Execute(u"SAVE TRANSACTION Level0"), EDbError);
}

TEST_F(SqliteBackend, ASavepointNameWithQuotesStaysOneName) {
    // Bracketed and quoted names may hold double quotes; they name the savepoint and run nothing.
    const String names[] = {u"[x\"; DELETE FROM Customer; --]", u"\"y\"\"; DROP TABLE Customer; --\"", u"[\"]"};
    A.StartTransaction();
    for (const String& name : names) {
        A.Execute(u"SAVE TRANSACTION " + name);
        A.Execute(u"UPDATE Customer SET Name1 = 'changed' WHERE CustomerNumber = 1");
        A.Execute(u"ROLLBACK TRANSACTION " + name);
        EXPECT_EQ(One(u"SELECT Name1 FROM Customer WHERE CustomerNumber = 1").AsString(), u"Müller") << U8(name);
        EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer").AsInteger(), 3) << U8(name);
    }
    A.Commit();
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer").AsInteger(), 3);
}

TEST_F(SqliteBackend, ServerVariablesAndTheLastStatementOfASession) {
    B.Open(Params);
    EXPECT_NE(A.SessionId(), B.SessionId());
    EXPECT_EQ(One(u"SELECT @@spid").AsInt64(), A.SessionId());
    EXPECT_TRUE(B.Execute(u"SELECT @@Identity").Sets[0].Rows[0][0].IsNull());
    // The embedded schema gives a table its identity column as SQLite's AUTOINCREMENT key.
    A.Execute(u"CREATE TABLE Log (LogNumber INTEGER PRIMARY KEY AUTOINCREMENT, Text varchar(10))");
    A.Execute(u"INSERT INTO Log (Text) VALUES ('a'), ('b')");
    EXPECT_EQ(One(u"SELECT @@Identity").AsInteger(), 2);
    A.Execute(u"UPDATE Customer SET Amount = 1 WHERE CustomerNumber < 3");
    EXPECT_EQ(One(u"SELECT @@rowcount").AsInteger(), 2);
    EXPECT_EQ(Pos(u"2000", One(u"SELECT @@version").AsString()), 0);

    B.Execute(u"/*X.Y*/ SELECT 1");
    const auto r = A.Execute(u"/*DataComponents.GetLastSQL*/DBCC INPUTBUFFER (" + IntToStr(B.SessionId()) + u")");
    EXPECT_EQ(r.Sets.at(0).Columns.at(2).Name, u"EventInfo");
    EXPECT_EQ(r.Sets[0].Rows.at(0).at(2).AsString(), u"/*X.Y*/ SELECT 1");
    EXPECT_THROW(A.Execute(u"DBCC INPUTBUFFER (9999)"), EDbError);
}

TEST_F(SqliteBackend, DatesAndTheServerClock) {
    const Variant now = One(u"/*TSQLQuery.GetServerDateTime*/ SELECT getdate()");
    EXPECT_EQ(now.VarType(), varDate);
    EXPECT_GT(now.AsDateTime(), 40000.0);
    EXPECT_EQ(One(u"SELECT CONVERT(varchar(10), CONVERT(datetime, '20260215', 112), 104)").AsString(), u"15.02.2026");
}

TEST_F(SqliteBackend, DateTextsReadAsDatesOrStayTexts) {
    A.Execute(u"CREATE TABLE D (N int, At datetime)");
    const TDateTime leapDay = EncodeDate(1984, 2, 29);
    const struct {
        const char16_t* Text;
        TDateTime Date;  // 0: no date, which the server refuses to write and reads as a text
    } cases[] = {
        {u"1984-02-29 13:45:07.250", leapDay + EncodeTime(13, 45, 7, 250)},  // as the database stores a date
        {u"1984-02-29 13:45:07.25", leapDay + EncodeTime(13, 45, 7, 250)},
        {u"1984-02-29T13:45:07.250", leapDay + EncodeTime(13, 45, 7, 250)},
        {u"1984-02-29 23:59:59.999", leapDay + 1},  // a datetime counts 1/300 s: .999 is the next second
        {u"1984-02-29", leapDay},
        {u"1985-02-29 13:45:07.250", 0},
        {u"1984-02-29 24:00:00.000", 0},
        {u"1984-02-29 13:45:07.2x0", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        if (c.Date == 0) {
            try {
                A.Execute(u"INSERT INTO D VALUES (?, ?)", {Variant(n), Variant(c.Text)});
                ADD_FAILURE() << "written: " << U8(c.Text);
            } catch (const EDbError& e) {
                // a day the month does not have is out of range, anything else no date
                EXPECT_TRUE(
                    e.Message() == u"Conversion failed when converting date and/or time from character string." ||
                    e.Message() == u"The conversion of a varchar data type to a datetime data type resulted in an "
                                   u"out-of-range value.")
                    << U8(e.Message());
            }
            EXPECT_EQ(One(u"SELECT COUNT(*) FROM D WHERE N = ?", {Variant(n)}).AsInteger(), 0);
            // A text that a file holds from elsewhere reads as it is.
            const std::string raw = "INSERT INTO D VALUES (" + std::to_string(n) + ", '" + U8(c.Text) + "')";
            ASSERT_EQ(sqlite3_exec(A.Handle(), raw.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            A.Execute(u"INSERT INTO D VALUES (?, ?)", {Variant(n), Variant(c.Text)});
        }
        const Variant v = One(u"SELECT At FROM D WHERE N = ?", {Variant(n)});
        if (c.Date == 0) {
            EXPECT_EQ(v.AsString(), c.Text);
            EXPECT_TRUE(v.IsStr()) << U8(c.Text);
        } else {
            EXPECT_EQ(v.VarType(), varDate) << U8(c.Text);
            EXPECT_EQ(v.AsDateTime(), c.Date) << U8(c.Text);
        }
    }
}

// Rows read one after another give each date the value it has read alone, whatever the rows before
// held: the same date again (also after a NULL, a text or another date), a date one character apart,
// dates before 1899, a shorter form, and texts of the stored length that are no date.
TEST_F(SqliteBackend, EachRowsDateReadsAsItDoesAlone) {
    A.Execute(u"CREATE TABLE D (N int, At datetime)");
    const char* texts[] = {"1984-02-29 13:45:07.250", "1984-02-29 13:45:07.250", nullptr,
                           "1984-02-29 13:45:07.250", "1984-02-29 13:45:07.251", "2984-02-29 13:45:07.250",
                           "1899-12-29 06:00:00.000", "1899-12-29 06:00:00.000", "1984-02-29",
                           "1984-02-29 13:45:07.250", "1985-02-29 13:45:07.250", "1985-02-29 13:45:07.250",
                           "1984-02-29 13:45:07.250", "1984-02-29 13:45:07.2x0", "1984-02-29 13:45:07.250",
                           "0001-01-01 00:00:00.000", "9999-12-31 23:59:59.999"};
    const int count = static_cast<int>(std::size(texts));
    for (int n = 0; n < count; ++n) {
        // As a file may hold them: written past the server's checks.
        const std::string value = texts[n] ? "'" + std::string(texts[n]) + "'" : "NULL";
        const std::string sql = "INSERT INTO D VALUES (" + std::to_string(n) + ", " + value + ")";
        ASSERT_EQ(sqlite3_exec(A.Handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    std::vector<Variant> alone;
    for (int n = 0; n < count; ++n) alone.push_back(One(u"SELECT At FROM D WHERE N = ?", {Variant(n)}));
    EXPECT_EQ(alone[0].VarType(), varDate);
    EXPECT_EQ(alone[6].AsDateTime(), -1.25);
    EXPECT_TRUE(alone[10].IsStr());
    EXPECT_TRUE(alone[13].IsStr());

    const auto same = [&](const std::vector<Variant>& Read, const char* How) {
        ASSERT_EQ(Read.size(), alone.size()) << How;
        for (int n = 0; n < count; ++n) {
            SCOPED_TRACE(std::string(How) + " row " + std::to_string(n));
            EXPECT_EQ(Read[n].VarType(), alone[n].VarType());
            if (alone[n].VarType() == varDate) EXPECT_EQ(Read[n].AsDateTime(), alone[n].AsDateTime());
            else EXPECT_EQ(VarToStr(Read[n]), VarToStr(alone[n]));
        }
    };
    std::vector<Variant> read;
    auto cursor = A.OpenCursor(u"SELECT At FROM D ORDER BY N");
    for (TDbRow row; cursor->Next(row);) read.push_back(row.at(0));
    same(read, "cursor");
    read.clear();
    const TDbResult whole = A.Execute(u"SELECT At FROM D ORDER BY N");
    for (const TDbRow& row : whole.Sets.at(0).Rows) read.push_back(row.at(0));
    same(read, "whole result");
}

// A date before 1899-12-30 is a negative number whose fraction counts away from zero (-1.25 is
// 1899-12-29 06:00): it is stored as that day and time and reads back as the same number.
TEST_F(SqliteBackend, DatesBeforeTheEpochKeepTheirDayAndTime) {
    A.Execute(u"CREATE TABLE D (N int, At datetime)");
    const struct {
        TDateTime Value;
        const char* Stored;
    } cases[] = {
        {-1.25, "1899-12-29 06:00:00.000"},
        {-2.75, "1899-12-28 18:00:00.000"},
        {-1.0, "1899-12-29 00:00:00.000"},
        {-0.9999999999, "1899-12-29 00:00:00.000"},  // rounds to the next whole day, away from zero
        {1.25, "1899-12-31 06:00:00.000"},
        {EncodeDate(1753, 1, 1) - EncodeTime(13, 45, 7, 250), "1753-01-01 13:45:07.250"},
    };
    int n = 0;
    for (const auto& c : cases) {
        A.Execute(u"INSERT INTO D VALUES (?, ?)", {Variant(++n), Variant::FromDateTime(c.Value)});
        sqlite3_stmt* raw = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(A.Handle(), ("SELECT At FROM D WHERE N = " + std::to_string(n)).c_str(), -1, &raw,
                                     nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)), c.Stored);
        sqlite3_finalize(raw);
        const TDateTime back = One(u"SELECT At FROM D WHERE N = ?", {Variant(n)}).AsDateTime();
        EXPECT_NEAR(back, c.Value, 1e-8) << c.Stored;
    }
}

// A session converts what it writes into date-time columns by the columns the table has now, also
// after another session has changed the table.
TEST_F(SqliteBackend, DateTimeColumnsAreThoseTheTableHasNow) {
    B.Open(Params);
    A.Execute(u"CREATE TABLE L (N int, At varchar(8))");
    A.Execute(u"INSERT INTO L (N, At) VALUES (1, '20250104')");
    B.Execute(u"DROP TABLE L");
    B.Execute(u"CREATE TABLE L (N int)");
    B.Execute(u"ALTER TABLE L ADD At datetime NULL");
    A.Execute(u"INSERT INTO L (N, At) VALUES (2, '20250105')");
    A.Execute(u"INSERT INTO L VALUES (3, '20250106 10:00')");
    auto rows = A.Execute(u"SELECT At FROM L ORDER BY N").Sets.at(0).Rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].AsDateTime(), EncodeDate(2025, 1, 5));
    EXPECT_EQ(rows[1][0].AsDateTime(), EncodeDate(2025, 1, 6) + EncodeTime(10, 0, 0, 0));
    B.Execute(u"DROP TABLE L");
    B.Execute(u"CREATE TABLE L (N int, At varchar(8))");
    A.Execute(u"UPDATE L SET At = '20250104'");
    A.Execute(u"INSERT INTO L (N, At) VALUES (4, '20250107')");
    EXPECT_EQ(One(u"SELECT At FROM L").AsString(), u"20250107");
}

// Text parameters are stored as the database's UTF-8, through Execute and a prepared statement
// alike, whichever way the value reaches SQLite: characters of one to four bytes, the edges of
// each range, an empty text (a text, not NULL).
TEST_F(SqliteBackend, TextParametersAreStoredAsTheirUtf8) {
    A.Execute(u"CREATE TABLE T8 (N int, S nvarchar(40))");
    const struct {
        const char16_t* Text;
        const char16_t* Hex;
    } cases[] = {
        {u"Anna", u"416E6E61"},
        {u"", u""},
        {u"M\u00FCller \u007F\u0080", u"4DC3BC6C6C6572207FC280"},
        {u"\u20AC 5 \u07FF\u0800\uD7FF", u"E282AC203520DFBFE0A080ED9FBF"},
        {u"\uE000\uFFFD x", u"EE8080EFBFBD2078"},
        {u"a\U0001F600", u"61F09F9880"},
    };
    auto insert = A.Prepare(u"INSERT INTO T8 VALUES (?, ?)");
    int n = 0;
    for (const auto& c : cases) {
        A.Execute(u"INSERT INTO T8 VALUES (?, ?)", {Variant(++n), Variant(c.Text)});
        insert->Execute({Variant(-n), Variant(c.Text)});
        for (int key : {n, -n}) {
            const auto row =
                A.Execute(u"SELECT typeof(S), hex(S), S FROM T8 WHERE N = ?", {Variant(key)}).Sets.at(0).Rows.at(0);
            EXPECT_EQ(row.at(0).AsString(), u"text") << U8(c.Text);
            EXPECT_EQ(row.at(1).AsString(), c.Hex) << U8(c.Text);
            EXPECT_EQ(row.at(2).AsString(), c.Text);
        }
    }
}

TEST_F(SqliteBackend, StandInsServeServerObjects) {
    RegisterSqliteFunction(u"fnTestDouble", 1,
                           [](const std::vector<Variant>& a) { return Variant(a[0].AsInt64() * 2); });
    RegisterSqliteProcedure(u"spTestCount", [](TDbBackend& s, const std::vector<TSqliteProcArg>& a) {
        EXPECT_EQ(a.at(0).Name, u"Min");
        return s.Execute(u"SELECT COUNT(*) AS N FROM Customer WHERE CustomerNumber >= ?", {a[0].Value});
    });
    B.Open(Params);  // functions join the sessions opened after their registration
    EXPECT_EQ(B.Execute(u"SELECT dbo.fnTestDouble(21)").Sets[0].Rows[0][0].AsInteger(), 42);
    const auto r = B.Execute(u"EXEC dbo.spTestCount @Min = :m", {Variant(2)});
    EXPECT_EQ(r.Sets.at(0).Rows.at(0).at(0).AsInteger(), 2);
    try {
        B.Execute(u"EXEC spMissing");
        FAIL();
    } catch (const EDbError& e) {
        EXPECT_NE(Pos(u"spMissing", e.Message()), 0);
    }
}

TEST_F(SqliteBackend, WhatItCannotServeFailsNamingIt) {
    try {
        A.Execute(u"SELECT spid FROM master..sysprocesses WITH (NOLOCK) WHERE blocked <> 0");
        FAIL();
    } catch (const EDbError& e) {
        EXPECT_NE(Pos(u"master..sysprocesses", e.Message()), 0) << U8(e.Message());
    }
    EXPECT_THROW(A.Execute(u"SELECT * FROM Customer WHERE CustomerNumber = ?"), EDbError);  // no value given
}

TEST_F(SqliteBackend, ACursorReadsItsSnapshotAndNeverHoldsUpAWrite) {
    B.Open(Params);
    B.Execute(u"SET LOCK_TIMEOUT 0");
    auto cursor = A.OpenCursor(u"SELECT CustomerNumber FROM Customer ORDER BY CustomerNumber");
    TDbRow row;
    ASSERT_TRUE(cursor->Next(row));
    EXPECT_EQ(row.at(0).AsInteger(), 1);
    // Another session writes past the open statement; the cursor reads on in the state of its start.
    EXPECT_EQ(B.Execute(u"DELETE FROM Customer WHERE CustomerNumber = 2").RowsAffected, 1);
    // The session's own write reads the rows left first: the statement is not open to stand in its way.
    A.Execute(u"INSERT INTO Customer (CustomerNumber) VALUES (4)");
    EXPECT_EQ(Numbers(*cursor), (std::vector<int>{2, 3}));
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer").AsInteger(), 3);
    // So do a transaction's start and end.
    cursor = A.OpenCursor(u"SELECT CustomerNumber FROM Customer ORDER BY CustomerNumber");
    A.StartTransaction();
    A.Execute(u"DELETE FROM Customer");
    A.Rollback();
    EXPECT_EQ(Numbers(*cursor), (std::vector<int>{1, 3, 4}));
}

TEST_F(SqliteBackend, ACursorCountsEveryRowForRowCount) {
    {
        // Left before its end, the statement still runs to it.
        auto cursor = A.OpenCursor(u"SELECT CustomerNumber FROM Customer");
        TDbRow row;
        ASSERT_TRUE(cursor->Next(row));
    }
    EXPECT_EQ(One(u"SELECT @@rowcount").AsInteger(), 3);
    auto cursor = A.OpenCursor(u"SELECT CustomerNumber FROM Customer WHERE CustomerNumber < 3");
    EXPECT_EQ(One(u"SELECT @@rowcount").AsInteger(), 2);
    EXPECT_EQ(Numbers(*cursor), (std::vector<int>{1, 2}));
}

TEST_F(SqliteBackend, ACursorRaisesTheErrorOfARowWithTheReadThatReachesIt) {
    EXPECT_THROW(A.OpenCursor(u"SELECT Name1 + 1 FROM Customer ORDER BY CustomerNumber"), EDbError);  // the first row
    const String sql =
        u"SELECT CASE WHEN CustomerNumber = 2 THEN Name1 + 1 ELSE CustomerNumber END FROM Customer ORDER BY CustomerNumber";
    for (bool readAhead : {false, true}) {
        auto cursor = A.OpenCursor(sql);
        TDbRow row;
        ASSERT_TRUE(cursor->Next(row));
        EXPECT_EQ(row.at(0).AsInteger(), 1);
        if (readAhead) {
            EXPECT_EQ(One(u"SELECT 7").AsInteger(), 7);  // meets the error and keeps it for the cursor
        }
        EXPECT_THROW(cursor->Next(row), EDbError) << readAhead;
        EXPECT_FALSE(cursor->Next(row));
    }
}

TEST_F(SqliteBackend, AFunctionOfAnOpenCursorMayCallItsSession) {
    RegisterSqliteFunction(u"fnTestCustomersUpTo", 1,
                           TSqliteSessionFunction([](TDbBackend& s, const std::vector<Variant>& a) {
                               return s.Execute(u"SELECT COUNT(*) FROM Customer WHERE CustomerNumber <= ?", {a.at(0)})
                                   .Sets.at(0)
                                   .Rows.at(0)
                                   .at(0);
                           }));
    B.Open(Params);
    auto cursor =
        B.OpenCursor(u"SELECT dbo.fnTestCustomersUpTo(CustomerNumber) FROM Customer ORDER BY CustomerNumber DESC");
    EXPECT_EQ(Numbers(*cursor), (std::vector<int>{3, 2, 1}));
}

TEST_F(SqliteBackend, ACursorOutlivesItsSession) {
    auto cursor = A.OpenCursor(u"SELECT CustomerNumber FROM Customer ORDER BY CustomerNumber");
    A.Close();
    EXPECT_EQ(Numbers(*cursor), (std::vector<int>{1, 2, 3}));
    {
        TSqliteBackend c;
        c.Open(Params);
        cursor = c.OpenCursor(u"SELECT CustomerNumber FROM Customer ORDER BY CustomerNumber DESC");
    }
    EXPECT_EQ(Numbers(*cursor), (std::vector<int>{3, 2, 1}));
}

// A batch nested past the translator's limit is the backend's usual error for a statement it cannot
// serve, naming the limit, and none of the batch runs.
TEST_F(SqliteBackend, ABatchNestedPastTheLimitFailsBeforeAnyOfItRuns) {
    const String deep = u"SELECT " + String(10000, u'(') + u"1" + String(10000, u')');
    try {
        A.Execute(u"DELETE FROM Customer; " + deep);
        ADD_FAILURE() << "the batch ran";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"The embedded database does not support expressions nested deeper than 100 levels.");
    }
    EXPECT_EQ(One(u"SELECT COUNT(*) FROM Customer").AsInteger(), 3);
    // SQLite's own parser takes fewer levels than the translator; deeper ones are refused by name.
    EXPECT_EQ(One(u"SELECT " + String(50, u'(') + u"7" + String(50, u')')).AsInteger(), 7);
    try {
        A.Execute(u"SELECT " + String(99, u'(') + u"7" + String(99, u')'));
        ADD_FAILURE() << "99 parentheses served";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.Message(), u"The embedded database does not support expressions nested this deep.");
    }
}

TEST_F(SqliteBackend, AMissingFileIsNotCreatedUnlessAsked) {
    TSqliteBackend c;
    EXPECT_THROW(c.Open({{u"Database", Utf8ToString((File.string() + ".missing"))}}), EDbError);
    EXPECT_FALSE(fs::exists(File.string() + ".missing"));
}

}  // namespace
