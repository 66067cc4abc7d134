// Building and opening a 10,000-row query through the extended query (the statement built from the
// table definition with a condition, the T-SQL translated, the rows read through the fields) against a
// raw sqlite3 loop over the same rows and columns, both in the same run. Prints the ratio at the end.
#include "BenchSupport.h"
#include "database/DataComponents.h"
#include "database/PoolableState.h"
#include "export/Startup.h"
#include "platform/os/Paths.h"

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 10000;

const fs::path Dir = fs::temp_directory_path() / ("velmora-bench-ext-" + std::to_string(::getpid()));
const fs::path File = Dir / "hotel.db";

struct TCustomerDef : TTableDef {
    TCustomerDef() {
        SetTableName(u"Customer");
        Add(u"CustomerNumber", ftInteger, 4, true, false, true, 0, 0, u"", u"", u"", u"");
        Add(u"Name1", ftString, 40, false, true, false, 0, 0, u"", u"", u"", u"");
        Add(u"Amount", ftCurrency, 4, false, true, false, 0, 0, u"", u"", u"", u"");
        Add(u"Born", ftTimeStamp, 8, false, true, false, 0, 0, u"", u"", u"", u"");
    }
};

void BM_ExtQueryOpen(benchmark::State& state) {
    TXState* session = TXState::Get(u"Bench");
    const TCustomerDef def;
    TExtQuery q(nullptr, session);
    for (auto _ : state) {
        q.SetTableDef(&def);
        q.GetTableDef()->SetOperatorExt(u"CustomerNumber", {oiwGreaterThan});
        q.GetTableDef()->SetValues(u"CustomerNumber", 0);
        q.SQLChanged();
        q.Open();
        int64_t sum = 0;
        TField& number = q.Fields(0);
        TField& name = q.Fields(1);
        TField& amount = q.Fields(2);
        TField& born = q.Fields(3);
        for (; !q.Eof(); q.Next()) {
            sum += number.GetAsInteger();
            sum += static_cast<int64_t>(name.GetAsString().size());
            sum += amount.GetAsCurrency().Value / 10000;
            sum += static_cast<int64_t>(born.GetAsDateTime());
        }
        benchmark::DoNotOptimize(sum);
        q.Reset();
    }
    state.counters["rows"] = kRows;
    TXState::Drop(session, false);
}
BENCHMARK(BM_ExtQueryOpen)->Unit(benchmark::kMillisecond);

// The baseline: the same rows and columns straight from sqlite3.
void BM_RawSqliteLoop(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(File.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM Customer WHERE Customer.CustomerNumber > ?", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, 0);
        int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int(st, 0);
            sum += sqlite3_column_bytes16(st, 1);
            sum += static_cast<int64_t>(sqlite3_column_double(st, 2));
            sum += sqlite3_column_bytes(st, 3);
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_RawSqliteLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    fs::create_directories(Dir);
    SetCurrentDir(Utf8ToString(Dir.string()));
    MakeCustomerDatabase(File.string(), kRows);
    Startup::Initialize();
    GetStateCollection()->Init(ptNormal, String(),
                               u"HostName=localhost;Database=" + Utf8ToString(File.string()) + u";Backend=SQLite");
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ExtQueryOpen", "BM_RawSqliteLoop");
    GetStateCollection()->Clear();
    Startup::Finalize();
    fs::remove_all(Dir);
    return 0;
}
