// The hotel database's order of texts, as the embedded database sorts and looks up by it (the
// collations TSQL of varchar columns and TSQL_N of nvarchar columns), against SQLite's own
// case-insensitive collation NOCASE doing the same work on the same rows of plain ASCII names,
// interleaved in the same run (BenchSupport.h).
#include "BenchSupport.h"
#include "platform/db/sqlite/SqliteBackendInternal.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kLookUps = 10000;

// A database in memory of kRows names in a scrambled order, each column with an index under one of
// the three collations.
struct TNames {
    sqlite3* Db = nullptr;
    TNames() {
        sqlite3_open(":memory:", &Db);
        sqlite3_create_collation(Db, "TSQL", SQLITE_UTF8, nullptr, SqliteBackendInternal::CompareVarcharText);
        sqlite3_create_collation(Db, "TSQL_N", SQLITE_UTF8, nullptr, SqliteBackendInternal::CompareNationalText);
        sqlite3_exec(
            Db,
            "CREATE TABLE Guest (Id int PRIMARY KEY, T varchar(40) COLLATE TSQL, N nvarchar(40) COLLATE TSQL_N, "
            "C varchar(40) COLLATE NOCASE);"
            "BEGIN;",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO Guest VALUES (?1, ?2, ?2, ?2)", -1, &st, nullptr);
        for (int i = 1; i <= kRows; ++i) {
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_text(st, 2, Name(i).c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(
            Db,
            "COMMIT; CREATE INDEX IX_T ON Guest (T); CREATE INDEX IX_N ON Guest (N); CREATE INDEX IX_C ON Guest (C)",
            nullptr, nullptr, nullptr);
    }
    ~TNames() { sqlite3_close(Db); }

    // Names of a hotel's guests: a common family name with a number, in mixed letter case.
    static std::string Name(int I) {
        static const char* const families[] = {"Berg", "olsson", "Zetterlund", "MEIER", "Mueller", "Smith"};
        const unsigned scrambled = static_cast<unsigned>(I) * 2654435761u % 1000003u;
        return std::string(families[scrambled % 6]) + " " + std::to_string(scrambled);
    }

    // Steps through every row of Sql; the count of rows.
    int64_t Rows(const char* Sql) const {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr);
        int64_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_bytes(st, 0);
        sqlite3_finalize(st);
        return n;
    }

    // kLookUps names looked up one by one by Sql.
    int64_t LookUps(const char* Sql) const {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr);
        int64_t n = 0;
        for (int i = 1; i <= kLookUps; ++i) {
            const std::string name = Name(i * 7);
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_int(st, 0);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        return n;
    }
};

// Sorting every row by Column (no index serves the sort) against the same under NOCASE.
void SortVsNocase(benchmark::State& state, const std::string& Column) {
    TNames names;
    const std::string sql = "SELECT " + Column + " FROM Guest NOT INDEXED ORDER BY " + Column;
    bench::Compare(
        state, bench::CpuTimed([&] { benchmark::DoNotOptimize(names.Rows(sql.c_str())); }),
        bench::CpuTimed([&] { benchmark::DoNotOptimize(names.Rows("SELECT C FROM Guest NOT INDEXED ORDER BY C")); }));
    state.counters["rows"] = kRows;
}

// Looking names up through the index of Column against the same under NOCASE.
void LookUpVsNocase(benchmark::State& state, const std::string& Column) {
    TNames names;
    const std::string sql = "SELECT Id FROM Guest WHERE " + Column + " = ?1";
    bench::Compare(
        state, bench::CpuTimed([&] { benchmark::DoNotOptimize(names.LookUps(sql.c_str())); }),
        bench::CpuTimed([&] { benchmark::DoNotOptimize(names.LookUps("SELECT Id FROM Guest WHERE C = ?1")); }));
    state.counters["look-ups"] = kLookUps;
}

void BM_SortByTextOrderVsNocase(benchmark::State& state) { SortVsNocase(state, "T"); }
void BM_LookUpByTextOrderVsNocase(benchmark::State& state) { LookUpVsNocase(state, "T"); }
void BM_SortByNationalOrderVsNocase(benchmark::State& state) { SortVsNocase(state, "N"); }
void BM_LookUpByNationalOrderVsNocase(benchmark::State& state) { LookUpVsNocase(state, "N"); }
BENCHMARK(BM_SortByTextOrderVsNocase)->Apply(bench::AsComparison);
BENCHMARK(BM_LookUpByTextOrderVsNocase)->Apply(bench::AsComparison);
BENCHMARK(BM_SortByNationalOrderVsNocase)->Apply(bench::AsComparison);
BENCHMARK(BM_LookUpByNationalOrderVsNocase)->Apply(bench::AsComparison);

}  // namespace

int main(int argc, char** argv) { return bench::RunAll(&argc, argv); }
