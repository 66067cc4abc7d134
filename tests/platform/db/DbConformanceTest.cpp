// One suite for every database backend: types, NULLs, parameters, result sets, rows affected,
// transactions and errors. Lanes: the embedded database; ODBC through unixODBC and the SQLite ODBC
// driver (registered in a private odbcinst.ini); SQL Server when VELMORA_TEST_MSSQL holds an ODBC
// connection string's parameters (Name=Value;... with OdbcDriver, HostName, Database, User_Name,
// Password).
#include "common/TargetSkips.h"
#include "platform/db/DbBackend.h"
#include "platform/os/System.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

fs::path TempDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("velmora-conformance-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// The SQLite ODBC driver, registered for this process only, and the folder its database files go to
// as the driver names it. Where the test command registers a driver itself (the Windows programs under
// Wine, whose driver runs on the host side), VELMORA_TEST_ODBC_SQLITE names it and
// VELMORA_TEST_ODBC_SQLITE_DIR gives that folder's host path.
struct TOdbcDriver {
    std::string Name, Folder;
};

std::optional<TOdbcDriver> RegisterSqliteOdbcDriver() {
    const char* given = std::getenv("VELMORA_TEST_ODBC_SQLITE");
    const char* folder = std::getenv("VELMORA_TEST_ODBC_SQLITE_DIR");
    if (given && *given && folder && *folder) return TOdbcDriver{given, folder};
    const char* const candidates[] = {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                                      "/usr/lib/odbc/libsqlite3odbc.so", "/usr/local/lib/libsqlite3odbc.so"};
    for (const char* c : candidates) {
        if (!fs::exists(c)) continue;
        std::ofstream(TempDir() / "odbcinst.ini") << "[VelmoraTestSQLite3]\nDriver=" << c << "\n";
        std::ofstream(TempDir() / "odbc.ini") << "";
        OsSystem::SetEnv(u"ODBCSYSINI", Utf8ToString(TempDir().string()));
        OsSystem::SetEnv(u"ODBCINI", Utf8ToString((TempDir() / "odbc.ini").string()));
        return TOdbcDriver{"VelmoraTestSQLite3", TempDir().string()};
    }
    return std::nullopt;
}

TDbParams ParseParams(const std::string& Text) {
    TDbParams out;
    const String s = Utf8ToString(Text);
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(u';', start);
        if (end == String::npos) end = s.size();
        const String pair = s.substr(start, end - start);
        const size_t eq = pair.find(u'=');
        if (eq != String::npos) out.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

// A lane's backend, not yet open, and the parameters that open it on a fresh database of the given
// file name. A lane that cannot run here skips the test (or fails it, where it must run) and leaves
// the backend unset.
struct TLaneSession {
    std::unique_ptr<TDbBackend> Db;
    TDbParams Params;
};
using TOpenLane = void (*)(const std::string& FileName, TLaneSession& Session);

void OpenEmbedded(const std::string& FileName, TLaneSession& Session) {
    SKIP_WITHOUT_EMBEDDED_DATABASE();
    Session.Db = CreateDbBackend(u"SQLite");
    Session.Params = {{u"Database", Utf8ToString((TempDir() / FileName).string())}, {u"Create", u"1"}};
}

void OpenOdbcSqlite(const std::string& FileName, TLaneSession& Session) {
    const auto driver = RegisterSqliteOdbcDriver();
    if (!driver) GTEST_FAIL() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    Session.Db = CreateDbBackend(u"ODBC");
    Session.Params = {{u"OdbcDriver", Utf8ToString(driver->Name)},
                      {u"Database", Utf8ToString(driver->Folder + "/" + FileName)}};
}

void OpenSqlServer(const std::string&, TLaneSession& Session) {
    const char* cs = std::getenv("VELMORA_TEST_MSSQL");
    if (!cs || !*cs) GTEST_SKIP() << "SQL Server lane skipped: VELMORA_TEST_MSSQL is not set";
    Session.Db = CreateDbBackend(u"ODBC");
    Session.Params = ParseParams(cs);
}

struct TLane {
    const char* Name;
    TOpenLane Open;
    bool MultipleResultSets;   // a batch of two SELECTs gives two sets
    bool FullDiagnostics;      // decimals described with scale, constraint errors with SQLSTATE 23xxx
    const char16_t* BlobType;  // the column type of a long binary value
};

class DbConformance : public ::testing::TestWithParam<TLane> {
protected:
    void SetUp() override {
        static int counter = 0;
        TLaneSession lane;
        GetParam().Open("conf" + std::to_string(++counter) + ".db", lane);
        if (!lane.Db) return;
        Db = std::move(lane.Db);
        Params = std::move(lane.Params);
        Db->Open(Params);
        Db->Execute(u"DROP TABLE IF EXISTS conf_t");
        Db->Execute(
            u"CREATE TABLE conf_t (id int NOT NULL PRIMARY KEY, name varchar(40) NULL, amount decimal(19,4) NULL, "
            u"ratio float NULL, born datetime NULL, flag bit NULL)");
    }
    void TearDown() override {
        if (Db && Db->Connected()) {
            if (Db->InTransaction()) Db->Rollback();
            Db->Execute(u"DROP TABLE conf_t");
            Db->Close();
        }
    }

    int64_t Count() {
        const TDbResult r = Db->Execute(u"SELECT COUNT(*) FROM conf_t");
        return r.Sets.at(0).Rows.at(0).at(0).AsInt64();
    }

    std::unique_ptr<TDbBackend> Db;
    TDbParams Params;
};

TEST_P(DbConformance, TypesRoundTripThroughParameters) {
    TDateTime born;
    ASSERT_TRUE(TryEncodeDate(1984, 2, 29, born));
    born += EncodeTime(13, 45, 7, 250);
    const auto r = Db->Execute(u"INSERT INTO conf_t (id, name, amount, ratio, born, flag) VALUES (?, ?, ?, ?, ?, ?)",
                               {Variant(1), Variant(u"Müller"), Variant(Currency::FromRaw(123456789)), Variant(0.25),
                                Variant::FromDateTime(born), Variant(true)});
    EXPECT_EQ(r.RowsAffected, 1);
    const auto sel = Db->Execute(u"SELECT id, name, amount, ratio, born, flag FROM conf_t");
    ASSERT_EQ(sel.Sets.size(), 1u);
    const auto& set = sel.Sets[0];
    ASSERT_EQ(set.Columns.size(), 6u);
    EXPECT_EQ(set.Columns[0].Name, u"id");
    EXPECT_EQ(set.Columns[0].DataType, ftInteger);
    EXPECT_EQ(set.Columns[1].DataType, ftString);
    EXPECT_EQ(set.Columns[1].Size, 40);
    if (GetParam().FullDiagnostics) {
        EXPECT_EQ(set.Columns[2].DataType, ftFMTBcd);
        EXPECT_EQ(set.Columns[2].Precision, 19);
        EXPECT_EQ(set.Columns[2].Scale, 4);
    }
    EXPECT_EQ(set.Columns[3].DataType, ftFloat);
    EXPECT_EQ(set.Columns[4].DataType, ftDateTime);
    ASSERT_EQ(set.Rows.size(), 1u);
    const auto& row = set.Rows[0];
    EXPECT_EQ(row[0].AsInteger(), 1);
    EXPECT_EQ(row[1].AsString(), u"Müller");
    EXPECT_EQ(row[2].AsCurrency().Value, 123456789);
    EXPECT_DOUBLE_EQ(row[3].AsDouble(), 0.25);
    EXPECT_NEAR(row[4].AsDateTime(), born, 1.0 / 86400000);
    EXPECT_TRUE(row[5].AsBoolean());
}

TEST_P(DbConformance, NullsAreKeptApartFromEmptyValues) {
    Db->Execute(u"INSERT INTO conf_t (id, name, amount, ratio, born, flag) VALUES (?, ?, ?, ?, ?, ?)",
                {Variant(1), Null(), Null(), Null(), Null(), Null()});
    Db->Execute(u"INSERT INTO conf_t (id, name) VALUES (?, ?)", {Variant(2), Variant(u"")});
    const auto set = Db->Execute(u"SELECT name, amount, ratio, born, flag FROM conf_t ORDER BY id").Sets.at(0);
    for (const auto& v : set.Rows[0]) EXPECT_TRUE(v.IsNull());
    EXPECT_FALSE(set.Rows[1][0].IsNull());
    EXPECT_EQ(set.Rows[1][0].AsString(), u"");
    EXPECT_EQ(Db->Execute(u"SELECT id FROM conf_t WHERE name IS NULL").Sets.at(0).Rows.size(), 1u);
}

TEST_P(DbConformance, NamedParametersBindInOrderOfOccurrence) {
    Db->Execute(u"INSERT INTO conf_t (id, name) VALUES (:id, :name)", {Variant(7), Variant(u"a ':x' b")});
    // A marker inside a quoted text, a bracketed name or a comment is no parameter.
    const auto set = Db->Execute(u"SELECT name /* :not */ FROM conf_t WHERE id = :id AND name <> ':id' AND id < :limit",
                                 {Variant(7), Variant(100)})
                         .Sets.at(0);
    ASSERT_EQ(set.Rows.size(), 1u);
    EXPECT_EQ(set.Rows[0][0].AsString(), u"a ':x' b");
}

TEST_P(DbConformance, RowsAffectedCountsTheWrittenRows) {
    for (int i = 1; i <= 3; ++i)
        Db->Execute(u"INSERT INTO conf_t (id, ratio) VALUES (?, ?)", {Variant(i), Variant(i * 1.0)});
    EXPECT_EQ(Db->Execute(u"UPDATE conf_t SET name = 'x' WHERE id >= 2").RowsAffected, 2);
    EXPECT_EQ(Db->Execute(u"DELETE FROM conf_t WHERE id = 99").RowsAffected, 0);
    EXPECT_EQ(Db->Execute(u"SELECT * FROM conf_t").RowsAffected, 0);
    EXPECT_EQ(Db->Execute(u"DELETE FROM conf_t").RowsAffected, 3);
}

TEST_P(DbConformance, SeveralResultSetsComeInOrder) {
    if (!GetParam().MultipleResultSets) GTEST_SKIP() << "this driver runs one statement per call";
    Db->Execute(u"INSERT INTO conf_t (id, name) VALUES (1, 'one')");
    const auto r = Db->Execute(u"SELECT id FROM conf_t; SELECT name, id FROM conf_t");
    ASSERT_EQ(r.Sets.size(), 2u);
    EXPECT_EQ(r.Sets[0].Columns.size(), 1u);
    EXPECT_EQ(r.Sets[1].Columns[0].Name, u"name");
    EXPECT_EQ(r.Sets[1].Rows.at(0)[0].AsString(), u"one");
}

TEST_P(DbConformance, ColumnsOfAnEmptyResultAreDescribed) {
    const auto r = Db->Execute(u"SELECT id, name FROM conf_t WHERE 1 = 0");
    ASSERT_EQ(r.Sets.size(), 1u);
    EXPECT_EQ(r.Sets[0].Columns.size(), 2u);
    EXPECT_TRUE(r.Sets[0].Rows.empty());
}

TEST_P(DbConformance, ACursorReadsTheFirstResultRowByRow) {
    for (int i = 1; i <= 3; ++i)
        Db->Execute(u"INSERT INTO conf_t (id, name) VALUES (?, ?)", {Variant(i), Variant(u"n" + IntToStr(i))});
    auto cursor = Db->OpenCursor(u"SELECT id, name FROM conf_t WHERE id >= ? ORDER BY id", {Variant(2)});
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->Columns().size(), 2u);
    EXPECT_EQ(cursor->Columns()[1].Name, u"name");
    EXPECT_EQ(cursor->Columns()[1].DataType, ftString);
    std::vector<String> names;
    for (TDbRow row; cursor->Next(row);) names.push_back(row.at(0).AsString() + u":" + row.at(1).AsString());
    EXPECT_EQ(names, (std::vector<String>{u"2:n2", u"3:n3"}));
    TDbRow row;
    EXPECT_FALSE(cursor->Next(row));
    cursor.reset();
    // A text without a result runs and answers no cursor; an error comes with the open.
    EXPECT_EQ(Db->OpenCursor(u"DELETE FROM conf_t WHERE id = 1"), nullptr);
    EXPECT_EQ(Count(), 2);
    EXPECT_THROW(Db->OpenCursor(u"SELECT * FROM conf_missing"), EDbError);
    EXPECT_EQ(Db->Execute(u"SELECT 1").Sets.at(0).Rows.at(0).at(0).AsInteger(), 1);
}

TEST_P(DbConformance, TransactionsCommitAndRollBack) {
    EXPECT_FALSE(Db->InTransaction());
    Db->StartTransaction();
    EXPECT_TRUE(Db->InTransaction());
    Db->Execute(u"INSERT INTO conf_t (id) VALUES (1)");
    Db->Rollback();
    EXPECT_FALSE(Db->InTransaction());
    EXPECT_EQ(Count(), 0);

    Db->StartTransaction();
    Db->Execute(u"INSERT INTO conf_t (id) VALUES (2)");
    Db->Commit();
    EXPECT_EQ(Count(), 1);
    // After the commit the session writes outside a transaction again: a second session sees it.
    Db->Execute(u"INSERT INTO conf_t (id) VALUES (3)");
    auto other = CreateDbBackend(Db->BackendName());
    other->Open(Params);
    EXPECT_EQ(other->Execute(u"SELECT COUNT(*) FROM conf_t").Sets.at(0).Rows.at(0).at(0).AsInt64(), 2);
    other->Close();
    EXPECT_THROW(Db->Commit(), EDbError);
}

TEST_P(DbConformance, ErrorsCarryTheMessageAndLeaveTheSessionUsable) {
    try {
        Db->Execute(u"SELECT * FROM conf_missing");
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_NE(Pos(u"conf_missing", e.Message()), 0) << U8(e.Message());
        EXPECT_FALSE(e.SqlState.empty());
        EXPECT_FALSE(e.ConnectionLost);
    }
    Db->Execute(u"INSERT INTO conf_t (id) VALUES (1)");
    try {
        Db->Execute(u"INSERT INTO conf_t (id) VALUES (1)");
        FAIL() << "no error";
    } catch (const EDbError& e) {
        if (GetParam().FullDiagnostics) {
            EXPECT_EQ(Copy(e.SqlState, 1, 2), u"23") << U8(e.SqlState) << " " << U8(e.Message());
        }
        EXPECT_NE(Pos(u"conf_t", e.Message()), 0) << U8(e.Message());
    }
    EXPECT_TRUE(Db->IsAlive());
    EXPECT_EQ(Count(), 1);
}

TEST_P(DbConformance, AClosedSessionIsNotAliveAndRefusesWork) {
    Db->Close();
    EXPECT_FALSE(Db->Connected());
    EXPECT_FALSE(Db->IsAlive());
    try {
        Db->Execute(u"SELECT 1");
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_TRUE(e.ConnectionLost);
    }
    Db->Open(Params);
    EXPECT_TRUE(Db->IsAlive());
}

// Blob parameters go as bytes: every byte value, and a blob longer than SQL Server's longest
// varbinary(n), come back exactly; an empty blob stays apart from NULL.
TEST_P(DbConformance, BlobParametersRoundTripByteForByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    std::string large(100 * 1024, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7919 + i / 256) & 0xFF);
    Db->Execute(u"DROP TABLE IF EXISTS conf_b");
    Db->Execute(u"CREATE TABLE conf_b (id int NOT NULL PRIMARY KEY, data " + String(GetParam().BlobType) + u" NULL)");
    const std::string* values[] = {&all, &large};
    for (int id = 1; id <= 2; ++id)
        EXPECT_EQ(Db->Execute(u"INSERT INTO conf_b (id, data) VALUES (?, ?)",
                              {Variant(id), Variant::FromBytes(*values[id - 1])})
                      .RowsAffected,
                  1);
    Db->Execute(u"INSERT INTO conf_b (id, data) VALUES (?, ?)", {Variant(3), Variant::FromBytes(std::string())});
    // Written again through an UPDATE, reversed.
    const std::string reversed(all.rbegin(), all.rend());
    Db->Execute(u"UPDATE conf_b SET data = ? WHERE id = ?", {Variant::FromBytes(reversed), Variant(1)});
    const auto set = Db->Execute(u"SELECT data FROM conf_b ORDER BY id").Sets.at(0);
    ASSERT_EQ(set.Rows.size(), 3u);
    const std::string expected[] = {reversed, large, std::string()};
    for (size_t r = 0; r < 3; ++r) {
        const Variant& v = set.Rows[r][0];
        ASSERT_FALSE(v.IsNull()) << "row " << r + 1;
        const String text = v.AsString();  // read back as a text of one code unit per byte
        ASSERT_EQ(text.size(), expected[r].size()) << "row " << r + 1;
        size_t differ = 0;
        while (differ < text.size() && text[differ] == static_cast<unsigned char>(expected[r][differ])) ++differ;
        EXPECT_EQ(differ, text.size()) << "row " << r + 1 << " differs at byte " << differ;
    }
    Db->Execute(u"DROP TABLE conf_b");
}

// A statement prepared once and run for row after row inside one transaction: each run writes its
// own values (a NULL after a value and a value after a NULL), counts its rows, and a failed run
// leaves the statement and the session usable for the next one.
TEST_P(DbConformance, APreparedStatementRunsForEachRowWithItsOwnValues) {
    auto insert = Db->Prepare(u"INSERT INTO conf_t (id, name, amount) VALUES (:id, :name, :amount)");
    Db->StartTransaction();
    const Variant values[][3] = {{Variant(1), Variant(u"one"), Variant(Currency::FromRaw(15000))},
                                 {Variant(2), Null(), Null()},
                                 {Variant(3), Variant(u"three"), Variant(Currency::FromRaw(-20000))}};
    for (const auto& v : values) EXPECT_EQ(insert->Execute({v[0], v[1], v[2]}).RowsAffected, 1);
    EXPECT_THROW(insert->Execute({Variant(1), Variant(u"again"), Null()}), EDbError);  // the key is taken
    EXPECT_EQ(insert->Execute({Variant(4), Variant(u"four"), Null()}).RowsAffected, 1);
    auto update = Db->Prepare(u"UPDATE conf_t SET name = ? WHERE id = ?");
    EXPECT_EQ(update->Execute({Variant(u"TWO"), Variant(2)}).RowsAffected, 1);
    EXPECT_EQ(update->Execute({Null(), Variant(3)}).RowsAffected, 1);
    EXPECT_EQ(update->Execute({Variant(u"none"), Variant(99)}).RowsAffected, 0);
    Db->Commit();
    const auto set = Db->Execute(u"SELECT id, name, amount FROM conf_t ORDER BY id").Sets.at(0);
    std::vector<String> rows;
    for (const auto& r : set.Rows) rows.push_back(VarToStr(r[0]) + u":" + VarToStr(r[1]) + u":" + VarToStr(r[2]));
    EXPECT_EQ(rows, (std::vector<String>{u"1:one:1.5", u"2:TWO:", u"3::-2", u"4:four:"}));
    // A prepared query answers its rows as Execute does.
    auto select = Db->Prepare(u"SELECT name FROM conf_t WHERE id = ?");
    EXPECT_EQ(select->Execute({Variant(4)}).Sets.at(0).Rows.at(0).at(0).AsString(), u"four");
    EXPECT_TRUE(select->Execute({Variant(99)}).Sets.at(0).Rows.empty());
}

// A text the database refuses fails when it runs, with the database's message, as through Execute;
// a statement whose session closed refuses to run and runs again once the session is open again; one
// that outlives its backend refuses to run and can still be freed.
TEST_P(DbConformance, APreparedStatementFailsAsExecuteDoesAndFollowsItsSession) {
    std::unique_ptr<TDbStatement> missing;
    try {
        missing = Db->Prepare(u"UPDATE conf_missing SET name = ? WHERE id = ?");
        missing->Execute({Variant(u"x"), Variant(1)});
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_NE(Pos(u"conf_missing", e.Message()), 0) << U8(e.Message());
        EXPECT_FALSE(e.ConnectionLost);
    }
    auto insert = Db->Prepare(u"INSERT INTO conf_t (id) VALUES (?)");
    insert->Execute({Variant(1)});
    Db->Close();
    try {
        insert->Execute({Variant(2)});
        FAIL() << "no error";
    } catch (const EDbError& e) {
        EXPECT_TRUE(e.ConnectionLost);
    }
    Db->Open(Params);
    EXPECT_EQ(insert->Execute({Variant(2)}).RowsAffected, 1);
    EXPECT_EQ(Count(), 2);
    Db->Execute(u"DROP TABLE conf_t");
    Db.reset();
    EXPECT_THROW(insert->Execute({Variant(3)}), EDbError);
    insert.reset();
    missing.reset();
}

// The procedure calls of the backends: a procedure the database lacks has no parameters and its
// call fails with the database's error, the session staying usable.
TEST_P(DbConformance, AMissingProcedureIsDescribedByNothingAndItsCallFails) {
    EXPECT_TRUE(Db->ProcedureParams(u"dbo", u"spNoSuchProcedure").empty());
    std::vector<TDbProcParam> params{{u"Status", pdResult, ftInteger, Variant()},
                                     {u"A", pdInput, ftInteger, Variant(1)}};
    EXPECT_THROW(Db->ExecuteProcedure(u"dbo", u"spNoSuchProcedure", params), EDbError);
    EXPECT_EQ(Db->Execute(u"SELECT 1").Sets.at(0).Rows.at(0).at(0).AsInteger(), 1);
}

// An input never given a value is left out of the call, so that the procedure's own default applies:
// by name in the batch form, as an empty place in the ODBC call.
TEST_P(DbConformance, AnInputNeverSetIsLeftOutOfTheCall) {
    std::vector<TDbProcParam> params{{u"Status", pdResult, ftInteger, Variant()},
                                     {u"A", pdInput, ftInteger, Variant(1)},
                                     {u"B", pdInput, ftInteger, Variant()},
                                     {u"C", pdInput, ftInteger, Null()},
                                     {u"D", pdInput, ftInteger, Variant()}};
    EXPECT_THROW(Db->ExecuteProcedure(u"dbo", u"spNoSuchProcedure", params), EDbError);
    const String call = Db->LastStatement();
    if (Db->BackendName() == u"ODBC") {
        EXPECT_EQ(call, u"{? = call [dbo].[spNoSuchProcedure](?, , ?)}");
    } else {
        EXPECT_NE(call.find(u"[dbo].[spNoSuchProcedure] @A = :p1, @C = :p2"), String::npos) << U8(call);
        EXPECT_EQ(call.find(u"@B"), String::npos) << U8(call);
        EXPECT_EQ(call.find(u"@D"), String::npos) << U8(call);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DbConformance,
                         ::testing::Values(TLane{"sqlite", OpenEmbedded, true, true, u"image"},
                                           TLane{"odbc-sqlite", OpenOdbcSqlite, false, false, u"blob"},
                                           TLane{"mssql", OpenSqlServer, true, true, u"varbinary(max)"}),
                         [](const auto& info) {
                             std::string n = info.param.Name;
                             for (auto& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
