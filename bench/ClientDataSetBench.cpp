// The client data set: Locate on an indexed field of 10,000 and 100,000 rows against a plain scan of
// the same values; opening, editing and posting 10,000 and 30,000 rows (the cost must grow with the
// rows, no faster); ApplyUpdates of 10,000 changed rows on the embedded database against a raw sqlite3
// loop of the same UPDATE statements in one transaction. Each measurement and its baseline run in the
// same program; scripts/bench compares their medians.
#include "BenchSupport.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Provider.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kLocates = 2000;
constexpr int kChanges = 10000;

void Fill(TClientDataSet& C, int Rows) {
    C.GetFieldDefs().Add(u"Id", ftInteger);
    C.GetFieldDefs().Add(u"Name", ftString, 40);
    TDataPacket p;
    for (const TFieldDef& d : C.GetFieldDefs().List()) p.Columns.push_back(TPacketColumn{d, {pfInUpdate, pfInWhere}});
    for (int i = 0; i < Rows; ++i) p.Rows.push_back({Variant((i * 7919) % Rows), Variant(u"Customer " + IntToStr(i))});
    C.SetData(p);
}

// Locates of values spread over the rows.
void BM_LocateIndexed(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TClientDataSet c(nullptr);
    Fill(c, rows);
    c.SetIndexFieldNames(u"Id");
    for (auto _ : state)
        for (int i = 0; i < kLocates; ++i)
            benchmark::DoNotOptimize(c.Locate(u"Id", Variant((i * 48271) % rows), {}));
}
BENCHMARK(BM_LocateIndexed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Baseline: the same values as the data set holds them, scanned from the start for each key.
void BM_PlainScan(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::vector<Variant> values;
    for (int i = 0; i < rows; ++i) values.push_back(Variant((i * 7919) % rows));
    for (auto _ : state)
        for (int i = 0; i < kLocates; ++i) {
            const Variant key((i * 48271) % rows);
            size_t k = 0;
            while (k < values.size() && !(values[k] == key)) ++k;
            benchmark::DoNotOptimize(k);
        }
}
BENCHMARK(BM_PlainScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Open (rows given to the data set), then edit and post every row.
void BM_EditAndPost(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TClientDataSet c(nullptr);
        Fill(c, rows);
        TField& name = c.FieldByName(u"Name");
        for (c.First(); !c.Eof(); c.Next()) {
            c.Edit();
            name.SetAsString(u"Posted");
            c.Post();
        }
    }
}
BENCHMARK(BM_EditAndPost)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

struct TDatabase {
    fs::path File = fs::temp_directory_path() / ("velmora-bench-cds-" + std::to_string(::getpid()) + ".db");
    TSQLConnection Connection{nullptr};
    TDatabase() {
        Connection.SetDriverName(u"SQLite");
        Connection.GetParams().Add(u"Database=" + Utf8ToString(File.string()));
        Connection.GetParams().Add(u"Create=1");
        Connection.Open();
        Connection.ExecuteDirect(u"CREATE TABLE T (Id int PRIMARY KEY, Name varchar(40))");
        Connection.StartTransaction();
        for (int i = 0; i < kChanges; ++i)
            Connection.ExecuteDirect(u"INSERT INTO T VALUES (" + IntToStr(i) + u", 'Name " + IntToStr(i) + u"')");
        Connection.Commit();
    }
    ~TDatabase() {
        Connection.Close();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
};

void RawUpdates(const std::string& File, int Round) {
    sqlite3* raw = nullptr;
    sqlite3_open(File.c_str(), &raw);
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE T SET Name = ? WHERE Id = ?", -1, &st, nullptr);
    for (int i = 0; i < kChanges; ++i) {
        const std::string name = "Raw " + std::to_string(Round) + " " + std::to_string(i);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, i);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

void BM_ApplyUpdatesAgainstRawLoop(benchmark::State& state) {
    TDatabase db;
    double apply = 0, raw = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        TSQLQuery q(nullptr);
        q.SetSQLConnection(&db.Connection);
        q.GetSQL().SetText(u"SELECT * FROM T");
        q.AfterOpen = [](TDataSet* d) {
            d->FieldByName(u"Id").SetProviderFlags({pfInWhere, pfInKey});
            d->FieldByName(u"Name").SetProviderFlags({pfInUpdate});
        };
        TDataSetProvider p(nullptr);
        p.SetDataSet(&q);
        p.SetUpdateMode(upWhereKeyOnly);
        p.OnGetTableName = [](TObject*, TDataSet*, String& Name) { Name = u"T"; };
        TClientDataSet c(nullptr);
        c.SetProvider(&p);
        c.Open();
        for (c.First(); !c.Eof(); c.Next()) {
            c.Edit();
            c.FieldByName(u"Name").SetAsString(u"Apply " + IntToStr(round) + u" " + c.FieldByName(u"Id").GetAsString());
            c.Post();
        }
        auto t0 = std::chrono::steady_clock::now();
        if (c.ApplyUpdates(0) != 0) state.SkipWithError("apply failed");
        auto t1 = std::chrono::steady_clock::now();
        // The baseline: the same statements straight through sqlite3 in one transaction.
        RawUpdates(db.File.string(), round);
        auto t2 = std::chrono::steady_clock::now();
        apply += std::chrono::duration<double, std::milli>(t1 - t0).count();
        raw += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["apply_ms"] = apply / n;
    state.counters["raw_ms"] = raw / n;
    state.counters["ratio"] = raw > 0 ? apply / raw : 0;
    state.counters["changes"] = kChanges;
}
BENCHMARK(BM_ApplyUpdatesAgainstRawLoop)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_LocateIndexed/10000", "BM_PlainScan/10000");
    reporter.PrintRatio("BM_LocateIndexed/100000", "BM_PlainScan/100000");
    reporter.PrintRatio("BM_EditAndPost/30000", "BM_EditAndPost/10000");
    return 0;
}
