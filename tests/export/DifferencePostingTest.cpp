// The voucher footer's rounding-difference line from the atDiff account of a real embedded hotel
// database (the catalog's schema), reached through the pool's reserved session.
#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "database/SessionFixture.h"
#include "export/ExportFixture.h"
#include "export/KVODifference.h"
#include "foundation/FileLog.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace KVOCompact;

// The atDiff account a test stores, with defaults for the plain case. Variants are used where a
// test needs NULL or text of the wrong type in a column. A designated initialiser changes one
// field and leaves the others: {.ExportAccountNumber = Null()} still has department 130, project
// 12 and code DIFF.
struct TAccount {
    Variant ExportAccountNumber = Variant(String(u"8990"));
    Variant ExportDepartmentNumber = Variant(130);
    Variant ExportProjectCodeNumber = Variant(12);
    String Code = u"DIFF";
    String MarkAsDeleted = u"0";
    int AccountType = 7;
};

// Tests fill the tables through Db, a direct connection, while the footer reads them through the
// pool, whose connection string names the TestSQLite backend. A session cut in the pool therefore
// leaves Db working. Amounts are in ten-thousandths: 12345 is 1.2345, is written as 1.23 and adds
// 12300 to the running total.
class DifferencePostingTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        SKIP_WITHOUT_EMBEDDED_DATABASE();
        RegisterDbBackend(u"TestSQLite", [] { return std::make_unique<sessions::TWrapBackend>(); });
        File = Root() + u"/hotel.db";
        EmbeddedSchema::CreateDatabaseFile(File, *VelmoraDef, false);
        Db = EmbeddedSchema::OpenDatabase(File, false);
        // Sent searches the probe's statements, so those left by an earlier test must go before
        // the footer runs.
        sessions::Probe() = sessions::TProbe();
        UseDatabase(u"HostName=localhost;Database=" + File + u";Backend=TestSQLite");
        FPreviousBox = SetMessageBoxHandler([this](const String& Text, const String&, unsigned) {
            Boxes.push_back(Text);
            return 1;
        });
        Voucher.Write<uint8_t>(KVO_DEPARTMENT_MODE, 0);
        PRec = VoucherBytes();
    }
    void TearDown() override {
        // gtest runs TearDown after a skipped SetUp too; Db is then still null and FPreviousBox
        // unset, so only the base class is torn down.
        if (IsSkipped()) return ExportTest::TearDown();
        SetMessageBoxHandler(FPreviousBox);
        GetStateCollection()->Clear();
        Db->Close();
        Db.reset();
        ExportTest::TearDown();
    }
    // Clears the pool before naming the database, so that no session made for the former
    // connection string serves the next footer. The test without a database calls this a second
    // time after SetUp.
    static void UseDatabase(const String& ConnectionString) {
        GetStateCollection()->Clear();
        GetStateCollection()->Init(ptNormal, String(), ConnectionString);
    }
    void AddAccount(int Number, const TAccount& A) {
        // A code longer than the column's 10 characters and a project code that is no number are refused
        // by the columns' types, as on the server; the export meets them only in a database filled
        // elsewhere, so they are put in past the conversion, as such a database holds them.
        const bool longCode = A.Code.size() > 10, textProject = A.ExportProjectCodeNumber.IsStr();
        // For a value the column would refuse, the row first gets an empty code or a NULL project
        // code, and SetUntyped then puts the real one in.
        Db->Execute(u"INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, "
                    u"ExportDepartmentNumber, ExportProjectCodeNumber, MarkAsDeleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {Variant(Number), Variant(String(u"\u00d6resavrundning")), Variant(A.AccountType),
                     Variant(longCode ? String() : A.Code), A.ExportAccountNumber, A.ExportDepartmentNumber,
                     textProject ? Null() : A.ExportProjectCodeNumber, Variant(A.MarkAsDeleted)});
        if (longCode) SetUntyped(Number, "Code", A.Code);
        if (textProject) SetUntyped(Number, "ExportProjectCodeNumber", A.ExportProjectCodeNumber.AsString());
    }
    // Writes through the raw SQLite handle, past the backend's column types. The column name is
    // joined into the statement because SQL parameters can stand only for values; the text and the
    // account number are bound. A text such as P-12 stays text even in an integer column, since
    // SQLite converts only what reads as a number.
    void SetUntyped(int Number, const char* Column, const String& Text) {
        sqlite3* raw = dynamic_cast<TSqliteBackend&>(*Db).Handle();
        const std::string sql = std::string("UPDATE Accounts SET ") + Column + " = ?1 WHERE AccountNumber = ?2";
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr), SQLITE_OK);
        const std::string text = U8(Text);
        sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, Number);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    // A voucher file with lines of these amounts and the footer; the footer's result.
    bool Export(std::initializer_list<int64_t> Amounts) {
        // EXPECT rather than ASSERT here, because ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(KVOCompact::SetBookKeepingVars(&PRec));
        EXPECT_TRUE(KVOCompact::OpenBookKeepingFile(PRec));
        EXPECT_TRUE(KVOCompact::WriteBookKeepingHeader(PRec));
        for (int64_t a : Amounts) {
            Voucher.SetAmount(a);
            Voucher.SetAccountText(u"Logi");
            EXPECT_TRUE(KVOCompact::WriteBookKeepingLine(PRec));
        }
        return KVOCompact::WriteBookKeepingFooter(&PRec);
    }
    // The voucher file's lines after the header, in ANSI bytes; the file is closed first.
    std::vector<std::string> Lines() {
        EXPECT_TRUE(KVOCompact::CloseBookKeepingFile(PRec));
        const std::string text = ReadBytes(OutFile(VoucherSuffix));
        std::vector<std::string> lines;
        // Starts after the header's line end. Only text closed by CR LF counts as a line, so one
        // voucher line without a difference line gives size 1.
        size_t start = text.find("\r\n") + 2;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    // Fields 7 to 14 of a voucher line (the fields before them carry the clock).
    static std::string Tail(const std::string& Line) {
        size_t at = 0;
        // Each turn moves past one separator, so after six turns at stands on field 7, the account
        // text. Then follow the amount (8), the second amount (9), the export account (10), the
        // department (11) and the code (12).
        for (int i = 0; i < 6; ++i) at = Line.find("; ", at) + 2;
        return Line.substr(at);
    }
    bool Logged(const char16_t* Text) const { return LogText().find(U8(Text)) != std::string::npos; }
    bool Sent(const char* Text) const {
        for (const String& s : sessions::Probe().Statements)
            if (U8(s).find(Text) != std::string::npos) return true;
        return false;
    }

    String File;
    std::unique_ptr<TDbBackend> Db;
    std::vector<String> Boxes;
    void* PRec = nullptr;

private:
    TMessageBoxHandler FPreviousBox;
};

TEST_F(DifferencePostingTest, TheDifferenceLineBalancesTheFileOnTheAtDiffAccount) {
    AddAccount(9999, TAccount());
    ASSERT_TRUE(Export({50, 50, -100}));  // rounded 0, 0 and -0.01
    EXPECT_EQ(GetRunningTotal(), 0);
    EXPECT_EQ(Voucher.GetAccountNumber(), u"9999");
    EXPECT_EQ(Voucher.GetProjectCode(), 12);
    EXPECT_EQ(Voucher.GetDepartment(), u"130");
    // The rounded lines add up to -100; the footer turns the sign and leaves the posted amount in
    // the record.
    EXPECT_EQ(Voucher.GetAmount(), 100);
    EXPECT_EQ(Voucher.GetSecondAmount(), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Tail(lines[3]), "\xd6resavrundning; 0.01; 0.00; 8990; 130; DIFF; 0; VelmoraAut; ");
    EXPECT_TRUE(Sent("SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = "));
    EXPECT_TRUE(Sent(" AND MarkAsDeleted = '0'"));
    EXPECT_EQ(LogText(), "");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(DifferencePostingTest, TwoFootersInOneLoadBothTakeTheSessionAndPost) {
    AddAccount(9999, TAccount());
    // 12345 is written as 1.23, so the line that balances it is -1.23; -12355 below is written as
    // -1.24 and gives 1.24. The second footer needs the reserved session again, so the first must
    // have returned it.
    ASSERT_TRUE(Export({12345}));
    EXPECT_EQ(Tail(Lines().back()), "\xd6resavrundning; -1.23; 0.00; 8990; 130; DIFF; 0; VelmoraAut; ");
    ASSERT_TRUE(Export({-12355}));
    EXPECT_EQ(Tail(Lines().back()), "\xd6resavrundning; 1.24; 0.00; 8990; 130; DIFF; 0; VelmoraAut; ");
    EXPECT_EQ(GetRunningTotal(), 0);
    // Handed back after each footer: the reserved session is free and outside a transaction.
    TXState* state = TXState::Get(DifferenceTexts::SessionName, nullptr, false, true);
    EXPECT_FALSE(state->InTransaction());
    TXState::Drop(state, false, false);
}

TEST_F(DifferencePostingTest, ADroppedNightAuditSessionReconnectsUnlessANightAuditIsMarkedOnATerminal) {
    AddAccount(9999, TAccount());
    ASSERT_TRUE(Export({12345}));  // the reserved session is made and handed back
    // Called for its close: the next Export opens the voucher file again.
    Lines();
    // Takes the reserved session out of the pool, cuts its connection and puts it back, so the
    // next footer gets a session that must reconnect. The cast to TWrapBackend throws if the
    // session runs on another backend.
    const auto dropReserved = [] {
        TXState* state = TXState::Get(DifferenceTexts::SessionName, nullptr, false, true);
        dynamic_cast<sessions::TWrapBackend&>(state->GetSQLConnection()->Backend()).Drop();
        TXState::Drop(state, false, false);
    };
    dropReserved();
    ASSERT_TRUE(Export({12345}));
    EXPECT_EQ(Tail(Lines().back()), "\xd6resavrundning; -1.23; 0.00; 8990; 130; DIFF; 0; VelmoraAut; ");
    EXPECT_EQ(LogText(), "");
    // With a night audit marked the reconnect is refused: no difference line, and the footer fails.
    Db->Execute(u"INSERT INTO Terminals (Name, NightAuditRunning) VALUES ('NIGHT', 1)");
    dropReserved();
    EXPECT_FALSE(Export({12345}));
    // Only the voucher line is there, and its 12300 stays in the running total because nothing
    // balanced it.
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(GetRunningTotal(), 12300);
    const std::string log = LogText();
    EXPECT_NE(log.find("Error \t: Cannot write KVO Compact Footer. - "), std::string::npos) << log;
    EXPECT_NE(log.find("Reconnect not allowed while NightAudit or Webupdate is running."), std::string::npos) << log;
    // The refused session went back to the pool closed; once the audit is over, the next footer posts.
    TXState* state = TXState::Get(DifferenceTexts::SessionName, nullptr, false, true);
    EXPECT_FALSE(state->GetSQLConnection()->GetConnected());
    TXState::Drop(state, false, false);
    Db->Execute(u"UPDATE Terminals SET NightAuditRunning = 0");
    // Removes the refused footer's error, so the empty log below speaks for the last export alone.
    std::filesystem::remove_all(Folder / "Logs");
    ASSERT_TRUE(Export({12345}));
    EXPECT_EQ(Tail(Lines().back()), "\xd6resavrundning; -1.23; 0.00; 8990; 130; DIFF; 0; VelmoraAut; ");
    EXPECT_EQ(LogText(), "");
}

// The result is read in two places, the file's fields and the record, and they can differ: with no
// department and mode 3 the file has DIFFERENCE, cut to 10 characters, while the record keeps
// DIFFERENCE12. A NULL export account falls back to the account number, but an empty one does not.
TEST_F(DifferencePostingTest, TheAccountsColumnsChooseFieldsTenToTwelveAndTheProjectCode) {
    const struct {
        const char* What;
        TAccount Account;
        uint8_t Mode;
        const char* Fields10To12;
        int32_t ProjectCode;
    } cases[] = {
        {"no export account: the account number", {.ExportAccountNumber = Null()}, 0, "9999; 130; DIFF", 12},
        {"an empty export account stays empty", {.ExportAccountNumber = Variant(String())}, 0, "; 130; DIFF", 12},
        {"export account cut to 6", {.ExportAccountNumber = Variant(String(u"12345678"))}, 0, "123456; 130; DIFF", 12},
        {"no department, mode 2", {.ExportDepartmentNumber = Null()}, 2, "8990; 110; DIFF", 12},
        {"no department, mode 3: the code cut to 10",
         {.ExportDepartmentNumber = Null(), .Code = u"DIFFERENCE12"},
         3,
         "8990; DIFFERENCE; DIFFERENCE",
         12},
        {"no department, mode 0", {.ExportDepartmentNumber = Null()}, 0, "8990; 1; DIFF", 12},
        {"no department, mode 5", {.ExportDepartmentNumber = Null()}, 5, "8990; 1; DIFF", 12},
        {"a project code that is no number",
         {.ExportProjectCodeNumber = Variant(String(u"P-12"))},
         0,
         "8990; 130; DIFF",
         0},
        {"no project code", {.ExportProjectCodeNumber = Null()}, 0, "8990; 130; DIFF", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The cases all use account 9999, so the row of the case before must go.
        Db->Execute(u"DELETE FROM Accounts");
        AddAccount(9999, c.Account);
        Voucher.Write<uint8_t>(KVO_DEPARTMENT_MODE, c.Mode);
        // A value no case expects, so the 12 or 0 checked below must come from this footer.
        Voucher.SetProjectCode(-1);
        ASSERT_TRUE(Export({12345}));
        EXPECT_EQ(Tail(Lines().back()),
                  std::string("\xd6resavrundning; -1.23; 0.00; ") + c.Fields10To12 + "; 0; VelmoraAut; ");
        EXPECT_EQ(Voucher.GetProjectCode(), c.ProjectCode);
        const bool noDepartment = c.Account.ExportDepartmentNumber.IsNull();
        EXPECT_EQ(Voucher.GetDepartment(), noDepartment ? c.Account.Code : String(u"130"));
    }
    EXPECT_EQ(LogText(), "");
}

// These failures leave the footer's result true and show no box, unlike a refused session, which
// makes it false. What tells of them is one log line and a running total that stays at 12300.
TEST_F(DifferencePostingTest, WithoutAUsableAccountOrStatementTheFooterLogsAndWritesNoLine) {
    const struct {
        const char* What;
        const char* Sql;  // run on the database first
        const char16_t* LogLine;
    } cases[] = {
        {"no account of type 7", "UPDATE Accounts SET AccountType = 6", DifferenceTexts::NoAccount},
        {"the type-7 account is deleted", "UPDATE Accounts SET MarkAsDeleted = '1'", DifferenceTexts::NoAccount},
        {"the table is missing", "DROP TABLE Accounts", u"Error : Cannot initiate DiffAccountInfo. Reason - "},
    };
    // The case that drops the table has to stay last: each turn starts by deleting from Accounts,
    // which would fail on a missing table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Db->Execute(u"DELETE FROM Accounts");
        AddAccount(9999, TAccount());
        Db->Execute(Utf8ToString(c.Sql));
        std::filesystem::remove_all(Folder / "Logs");
        EXPECT_TRUE(Export({12345}));
        EXPECT_EQ(GetRunningTotal(), 12300);
        EXPECT_EQ(Lines().size(), 1u);
        const std::string log = LogText();
        EXPECT_NE(log.find(U8(LogLineText(c.LogLine))), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_TRUE(Boxes.empty());
    }
}

// The rebuilt table has a row of type 7 but no Code column, so the query finds the account and the
// reading stops part way. The number, the text and the amount of -12300 are in the record by then
// and stay there, though no line is written and the footer still returns true.
TEST_F(DifferencePostingTest, AnAccountRowThatCannotBeReadIsShownAndLeavesTheFieldsStoredBeforeIt) {
    Db->Execute(u"DROP TABLE Accounts");
    Db->Execute(
        u"CREATE TABLE Accounts (AccountNumber int, AccountText varchar(50), AccountType smallint, MarkAsDeleted varchar(10))");
    Db->Execute(u"INSERT INTO Accounts VALUES (9999, 'Diff', 7, '0')");
    EXPECT_TRUE(Export({12345}));
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Voucher.GetAmount(), -12300);
    EXPECT_EQ(Voucher.GetAccountNumber(), u"9999");
    EXPECT_EQ(Voucher.GetAccountText(), u"Diff");
    ASSERT_EQ(Boxes.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(Boxes[0].rfind(DifferenceTexts::FillFailed, 0), 0u) << U8(Boxes[0]);
    EXPECT_NE(Pos(u"Code", Boxes[0]), 0) << U8(Boxes[0]);
    EXPECT_NE(LogText().find("Error \t: Cannot Initiate Account Info from end module. - "), std::string::npos)
        << LogText();
}

TEST_F(DifferencePostingTest, WithoutADatabaseTheFooterFails) {
    // SQLite can create a missing database file but not the missing folder it would lie in, so the
    // connection cannot open.
    UseDatabase(u"HostName=localhost;Database=" + Root() + u"/none/hotel.db;Backend=SQLite");
    EXPECT_FALSE(Export({12345}));
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_NE(LogText().find("Error \t: Cannot write KVO Compact Footer. - "), std::string::npos) << LogText();
    // A zero total never reaches the database.
    std::filesystem::remove_all(Folder / "Logs");
    // The two amounts cancel out, so the footer succeeds although the database still cannot be
    // reached.
    EXPECT_TRUE(Export({50, -50}));
    Lines();  // closes the file for the tests after
    EXPECT_EQ(LogText(), "");
}

}  // namespace
