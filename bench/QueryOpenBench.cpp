// Opening and reading a 100,000-row query through the query component, against a raw sqlite3 loop
// over the same rows, interleaved in the same run (BenchSupport.h).
#include "BenchSupport.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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

// The baseline: the same rows and columns read straight from sqlite3 into the same C++ types the
// fields give (int, UTF-16 string, currency, date-time), the connection opened for the pass as the
// query's is.
int64_t RawLoop(const std::string& File) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT CustomerNumber, Name1, Amount, Born FROM Customer", -1, &st, nullptr);
    const int64_t sum = RawCustomerRows(st);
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
    return FieldCustomerRows(q);
}

void BM_QueryOpenVsRawLoop(benchmark::State& state) {
    TFixture fixture;
    const String file = Utf8ToString(fixture.File.string());
    const std::string raw = fixture.File.string();
    bench::Compare(state, bench::CpuTimed([&] { benchmark::DoNotOptimize(QueryLoop(file)); }),
                   bench::CpuTimed([&] { benchmark::DoNotOptimize(RawLoop(raw)); }));
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_QueryOpenVsRawLoop)->Apply(bench::AsComparison);

}  // namespace

int main(int argc, char** argv) { return bench::RunAll(&argc, argv); }
