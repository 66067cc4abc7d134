// Opening and reading a 100,000-row query through the query component, against a raw sqlite3 loop
// over the same rows; the counter "ratio" is query time / raw time, both measured in the same run.
#include "BenchSupport.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;

struct TFixture {
    fs::path File = fs::temp_directory_path() / ("velmora-bench-query-" + std::to_string(::getpid()) + ".db");
    TFixture() { MakeCustomerDatabase(File.string(), kRows); }
    ~TFixture() {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
};

// The baseline: the same rows and columns read straight from sqlite3.
int64_t RawLoop(const std::string& File) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT CustomerNumber, Name1, Amount, Born FROM Customer", -1, &st, nullptr);
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int(st, 0);
        sum += sqlite3_column_bytes16(st, 1);
        sum += static_cast<int64_t>(sqlite3_column_double(st, 2));
        sum += sqlite3_column_bytes(st, 3);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum;
}

int64_t QueryLoop(const String& File) {
    TSQLConnection connection(nullptr);
    connection.SetDriverName(u"SQLite");
    connection.GetParams().Add(u"Database=" + File);
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&connection);
    q.GetSQL().SetText(u"SELECT CustomerNumber, Name1, Amount, Born FROM dbo.Customer WITH (NOLOCK)");
    q.Open();
    int64_t sum = 0;
    TSQLField& number = q.Fields(0);
    TSQLField& name = q.Fields(1);
    TSQLField& amount = q.Fields(2);
    TSQLField& born = q.Fields(3);
    while (!q.Eof()) {
        sum += number.GetAsInteger();
        sum += name.GetAsString().size();
        sum += amount.GetAsCurrency().Value / 10000;
        sum += static_cast<int64_t>(born.GetAsDateTime());
        q.Next();
    }
    return sum;
}

void BM_QueryOpenAgainstRawSqlite(benchmark::State& state) {
    TFixture fixture;
    const std::string file = fixture.File.string();
    const String wfile = Utf8ToString(file);
    double raw = 0, query = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(RawLoop(file));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(QueryLoop(wfile));
        auto t2 = std::chrono::steady_clock::now();
        raw += std::chrono::duration<double, std::milli>(t1 - t0).count();
        query += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = raw / n;
    state.counters["query_ms"] = query / n;
    state.counters["ratio"] = raw > 0 ? query / raw : 0;
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_QueryOpenAgainstRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
