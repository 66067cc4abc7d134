// Opening and reading a 100,000-row query through the query component, against a raw sqlite3 loop
// over the same rows, both in the same run. Prints the ratio at the end.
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

TFixture* Fixture = nullptr;

void BM_QueryOpen(benchmark::State& state) {
    const String file = Utf8ToString(Fixture->File.string());
    for (auto _ : state) benchmark::DoNotOptimize(QueryLoop(file));
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_QueryOpen)->Unit(benchmark::kMillisecond);

void BM_RawSqliteLoop(benchmark::State& state) {
    const std::string file = Fixture->File.string();
    for (auto _ : state) benchmark::DoNotOptimize(RawLoop(file));
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RawSqliteLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Fixture = new TFixture();
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_QueryOpen", "BM_RawSqliteLoop");
    delete Fixture;
    return 0;
}
