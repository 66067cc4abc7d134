// Short statements on the embedded database, as the domain modules run them again and again with other
// values: a look-up of a 200-row table and an UPDATE of one row by its key, each 5,000 times through
// the backend, against raw sqlite3 preparing, binding, stepping and finalizing SQLite's form of the
// same statement every time (the values read into the C++ types the fields give). Each is a comparison
// of BenchSupport.h: measurement and baseline interleaved in this process, the median of the pair ratios.
#include "BenchSupport.h"
#include "platform/db/sqlite/SqliteBackend.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kAccounts = 200;
constexpr int kAccountTypes = 20;
constexpr int kRuns = 5000;

// Table Accounts of kAccounts rows, kAccountTypes types, every tenth row marked deleted, a money and a datetime column;
// the session and the raw connection both open on it, in the write-ahead-log mode the session keeps.
struct TAccounts {
    fs::path File = fs::temp_directory_path() / ("velmora-bench-short-" + std::to_string(::getpid()) + ".db");
    TSqliteBackend Session;
    sqlite3* Raw = nullptr;

    TAccounts() {
        sqlite3* db = nullptr;
        sqlite3_open(File.string().c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE Accounts (AccountNumber int NOT NULL PRIMARY KEY, AccountText varchar(50), "
                     "AccountType int, Code varchar(10), ExportAccountNumber varchar(20), MarkAsDeleted char(1), "
                     "Balance money, Changed datetime);"
                     "CREATE INDEX AccountsByType ON Accounts (AccountType);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Accounts VALUES (?, ?, ?, ?, ?, ?, ?, '2025-01-31 10:15:00.000')", -1, &st,
                           nullptr);
        for (int i = 0; i < kAccounts; ++i) {
            const std::string text = "Account " + std::to_string(i), code = "C" + std::to_string(i);
            const std::string exported = std::to_string(3000 + i);
            sqlite3_bind_int(st, 1, 3000 + i);
            sqlite3_bind_text(st, 2, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 3, i % kAccountTypes);
            sqlite3_bind_text(st, 4, code.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, exported.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 6, i % 10 == 9 ? "1" : "0", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 7, i * 12.5);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        Session.Open({{u"Database", Utf8ToString(File.string())}});
        sqlite3_open(File.string().c_str(), &Raw);
        sqlite3_exec(Raw, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    ~TAccounts() {
        sqlite3_close(Raw);
        Session.Close();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
};

// The rows of an account type through the backend, each value read as its field gives it.
bool BackendLookUps(TSqliteBackend& Session, int& Round) {
    int64_t sum = 0;
    for (int i = 0; i < kRuns; ++i) {
        const TDbResult r = Session.Execute(u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = ? AND "
                                            u"MarkAsDeleted = '0'",
                                            {Variant(Round++ % kAccountTypes)});
        if (r.Sets.empty()) return false;
        for (const TDbRow& row : r.Sets[0].Rows) {
            sum += row[0].AsInteger() + row[2].AsInteger();
            for (size_t c : {1, 3, 4, 5}) sum += static_cast<int64_t>(row[c].AsString().size());
            sum += row[6].AsCurrency().Value / 10000 + static_cast<int64_t>(row[7].AsDateTime());
        }
    }
    benchmark::DoNotOptimize(sum);
    return sum > 0;
}

bool RawLookUps(sqlite3* Raw, int& Round) {
    int64_t sum = 0;
    for (int i = 0; i < kRuns; ++i) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(Raw, "SELECT * FROM Accounts WHERE AccountType = ? AND MarkAsDeleted = '0'", -1, &st,
                               nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_int(st, 1, Round++ % kAccountTypes);
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int(st, 0) + sqlite3_column_int(st, 2);
            for (int c : {1, 3, 4, 5}) sum += static_cast<int64_t>(RawString(st, c).size());
            sum += RawCurrency(st, 6) / 10000 + static_cast<int64_t>(RawDateTime(st, 7));
        }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(sum);
    return sum > 0;
}

void BM_ShortLookUpVsRawSqlite(benchmark::State& state) {
    TAccounts db;
    int measured = 0, baseline = 0;
    bench::Compare(state, bench::CpuTimed([&] { return BackendLookUps(db.Session, measured); }),
                   bench::CpuTimed([&] { return RawLookUps(db.Raw, baseline); }));
    state.counters["runs"] = kRuns;
}
BENCHMARK(BM_ShortLookUpVsRawSqlite)->Apply(bench::AsComparison);

// One row's text changed by its key, each in a transaction of its own.
bool BackendUpdates(TSqliteBackend& Session, int& Round) {
    for (int i = 0; i < kRuns; ++i, ++Round) {
        const TDbResult r =
            Session.Execute(u"UPDATE Accounts SET AccountText = :Text WHERE AccountNumber = :Number",
                            {Variant(u"Backend " + IntToStr(Round)), Variant(3000 + Round % kAccounts)});
        if (r.RowsAffected != 1) return false;
    }
    return true;
}

bool RawUpdates(sqlite3* Raw, int& Round) {
    for (int i = 0; i < kRuns; ++i, ++Round) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(Raw, "UPDATE Accounts SET AccountText = ? WHERE AccountNumber = ?", -1, &st, nullptr) !=
            SQLITE_OK)
            return false;
        const String text = u"Raw " + IntToStr(Round);
        sqlite3_bind_text16(st, 1, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, 3000 + Round % kAccounts);
        const bool ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(Raw) == 1;
        sqlite3_finalize(st);
        if (!ok) return false;
    }
    return true;
}

void BM_ShortUpdateVsRawSqlite(benchmark::State& state) {
    TAccounts db;
    int measured = 0, baseline = 0;
    bench::Compare(state, bench::CpuTimed([&] { return BackendUpdates(db.Session, measured); }),
                   bench::CpuTimed([&] { return RawUpdates(db.Raw, baseline); }));
    state.counters["runs"] = kRuns;
}
BENCHMARK(BM_ShortUpdateVsRawSqlite)->Apply(bench::AsComparison);

}  // namespace

int main(int argc, char** argv) { return bench::RunAll(&argc, argv); }
