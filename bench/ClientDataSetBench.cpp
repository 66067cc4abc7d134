// The client data set: Locate on an indexed field of 100,000 rows against the linear scan of the
// same rows without the index; ApplyUpdates of 10,000 changed rows on the embedded database against
// a raw loop of the same UPDATE statements in one transaction. The counter "ratio" is the measured
// time / the baseline, both taken in the same run.
#include "platform/db/ClientDataSet.h"
#include "platform/db/Provider.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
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

double Locates(TClientDataSet& C) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kLocates; ++i) benchmark::DoNotOptimize(C.Locate(u"Id", Variant((i * 48271) % kRows), {}));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_LocateIndexedAgainstLinear(benchmark::State& state) {
    TClientDataSet indexed(nullptr), linear(nullptr);
    Fill(indexed, kRows);
    Fill(linear, kRows);
    indexed.SetIndexFieldNames(u"Id");
    double fast = 0, slow = 0;
    for (auto _ : state) {
        fast += Locates(indexed);
        slow += Locates(linear);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["indexed_ms"] = fast / n;
    state.counters["linear_ms"] = slow / n;
    state.counters["ratio"] = slow > 0 ? fast / slow : 0;
}
BENCHMARK(BM_LocateIndexedAgainstLinear)->Unit(benchmark::kMillisecond)->Iterations(3);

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
        // The baseline: the same statements through the query component in one transaction.
        db.Connection.StartTransaction();
        TSQLQuery u(nullptr);
        u.SetSQLConnection(&db.Connection);
        u.GetSQL().SetText(u"UPDATE T SET Name = :Name WHERE Id = :OLD_Id");
        for (int i = 0; i < kChanges; ++i) {
            u.ParamByName(u"Name").SetAsString(u"Raw " + IntToStr(i));
            u.ParamByName(u"OLD_Id").SetAsInteger(i);
            u.ExecSQL();
        }
        db.Connection.Commit();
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

BENCHMARK_MAIN();
