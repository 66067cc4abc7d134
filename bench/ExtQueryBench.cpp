// Building and opening a 10,000-row query through the extended query (the statement built from the
// table definition with a condition, the T-SQL translated, the rows read through the fields) against a
// raw sqlite3 loop over the same rows and columns, interleaved in the same run (BenchSupport.h).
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

// One open and read of the extended query: the statement rebuilt from the table definition and its
// condition, translated, run, every row read through the fields.
int64_t ExtQueryPass(TExtQuery& q, const TCustomerDef& def) {
    q.SetTableDef(&def);
    q.GetTableDef()->SetOperatorExt(u"CustomerNumber", {oiwGreaterThan});
    q.GetTableDef()->SetValues(u"CustomerNumber", 0);
    q.SQLChanged();
    q.Open();
    const int64_t sum = FieldCustomerRows(q);
    q.Reset();
    return sum;
}

// The baseline: the same statement prepared and stepped straight through sqlite3, the same columns
// read into the same C++ types the fields give (int, UTF-16 string, currency, date-time).
int64_t RawPass(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Customer WHERE Customer.CustomerNumber > ?", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, 0);
    const int64_t sum = RawCustomerRows(st);
    sqlite3_finalize(st);
    return sum;
}

void BM_ExtQueryVsRawLoop(benchmark::State& state) {
    TXState* session = TXState::Get(u"Bench");
    const TCustomerDef def;
    TExtQuery q(nullptr, session);
    sqlite3* db = nullptr;
    sqlite3_open_v2(File.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    bench::Compare(state, bench::CpuTimed([&] { benchmark::DoNotOptimize(ExtQueryPass(q, def)); }),
                   bench::CpuTimed([&] { benchmark::DoNotOptimize(RawPass(db)); }));
    sqlite3_close(db);
    state.counters["rows"] = kRows;
    TXState::Drop(session, false);
}
BENCHMARK(BM_ExtQueryVsRawLoop)->Apply(bench::AsComparison);

}  // namespace

int main(int argc, char** argv) {
    fs::create_directories(Dir);
    SetCurrentDir(Utf8ToString(Dir.string()));
    MakeCustomerDatabase(File.string(), kRows);
    Startup::Initialize();
    GetStateCollection()->Init(ptNormal, String(),
                               u"HostName=localhost;Database=" + Utf8ToString(File.string()) + u";Backend=SQLite");
    bench::RunAll(&argc, argv);
    GetStateCollection()->Clear();
    Startup::Finalize();
    fs::remove_all(Dir);
    return 0;
}
