// The client data set: Locate on an indexed field of 10,000 and 100,000 rows against a plain scan of
// the same values; opening, editing and posting 30,000 rows against 10,000 (the cost must grow with the
// rows, no faster); ApplyUpdates of 10,000 changed rows on the embedded database against a raw sqlite3
// loop of one prepared UPDATE in one transaction. Each is a comparison of BenchSupport.h: measurement
// and baseline interleaved in this process, the median of the pair ratios.
#include "BenchSupport.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Provider.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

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

// Locates of values spread over the rows against the same values as the data set holds them, scanned
// from the start for each key. The unit of work is one key, the keys taken in turn from the same
// sequence on both sides.
void BM_Locate(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TClientDataSet c(nullptr);
    Fill(c, rows);
    c.SetIndexFieldNames(u"Id");
    std::vector<Variant> values;
    for (int i = 0; i < rows; ++i) values.push_back(Variant((i * 7919) % rows));
    int locate = 0, scan = 0;
    auto key = [rows](int& At) { return Variant((At++ % kLocates) * 48271 % rows); };
    bench::Compare(state, bench::CpuTimed([&] { benchmark::DoNotOptimize(c.Locate(u"Id", key(locate), {})); }),
                   bench::CpuTimed([&] {
                       const Variant k = key(scan);
                       size_t i = 0;
                       while (i < values.size() && !(values[i] == k)) ++i;
                       benchmark::DoNotOptimize(i);
                   }));
}
BENCHMARK(BM_Locate)->Arg(10000)->Arg(100000)->Apply(bench::AsComparison);

// Open (rows given to the data set), then edit and post every row.
void EditAndPost(int Rows) {
    TClientDataSet c(nullptr);
    Fill(c, Rows);
    TField& name = c.FieldByName(u"Name");
    for (c.First(); !c.Eof(); c.Next()) {
        c.Edit();
        name.SetAsString(u"Posted");
        c.Post();
    }
}

// 30,000 rows against 10,000: the cost must grow with the rows, no faster.
void BM_EditAndPost30kVs10k(benchmark::State& state) {
    bench::Compare(state, bench::CpuTimed([] { EditAndPost(30000); }), bench::CpuTimed([] { EditAndPost(10000); }));
}
BENCHMARK(BM_EditAndPost30kVs10k)->Apply(bench::AsComparison);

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

// The baseline: one prepared UPDATE, bound and stepped for each row, in one transaction.
double RawUpdates(sqlite3* raw, int Round) {
    const double t0 = bench::ThreadCpuSeconds();
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE T SET Name = ? WHERE Id = ?", -1, &st, nullptr);
    bool ok = true;
    for (int i = 0; i < kChanges; ++i) {
        const std::string name = "Raw " + std::to_string(Round) + " " + std::to_string(i);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, i);
        ok = sqlite3_step(st) == SQLITE_DONE && ok;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    const double t = bench::ThreadCpuSeconds() - t0;
    return ok ? t : -1;
}

// ApplyUpdates of 10,000 rows edited in the client data set; only the apply is timed, not the open,
// the edits or the posts before it.
double ApplyUpdates(TDatabase& db, int Round) {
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
        c.FieldByName(u"Name").SetAsString(u"Apply " + IntToStr(Round) + u" " + c.FieldByName(u"Id").GetAsString());
        c.Post();
    }
    const double t0 = bench::ThreadCpuSeconds();
    const bool ok = c.ApplyUpdates(0) == 0;
    const double t = bench::ThreadCpuSeconds() - t0;
    return ok ? t : -1;
}

void BM_ApplyUpdatesVsRawLoop(benchmark::State& state) {
    TDatabase db;
    sqlite3* raw = nullptr;
    sqlite3_open(db.File.string().c_str(), &raw);
    int round = 0;
    auto repeat = [&](auto Once) {
        return [&, Once](int64_t Count) {
            double total = 0;
            for (int64_t i = 0; i < Count; ++i) {
                const double t = Once(++round);
                if (t < 0) return -1.0;
                total += t;
            }
            return total;
        };
    };
    bench::Compare(state, repeat([&](int r) { return ApplyUpdates(db, r); }),
                   repeat([&](int r) { return RawUpdates(raw, r); }));
    sqlite3_close(raw);
    state.counters["changes"] = kChanges;
}
BENCHMARK(BM_ApplyUpdatesVsRawLoop)->Apply(bench::AsComparison);

}  // namespace

int main(int argc, char** argv) { return bench::RunAll(&argc, argv); }
