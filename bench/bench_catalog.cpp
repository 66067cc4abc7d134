// The schema catalog: building the whole catalog object, copying one table's definition as a query
// does, and finding a table by name, each against a plain baseline in the same run (the same
// strings in plain structs, an exact-match scan). Prints each ratio to its baseline at the end.
#include "catalog/VelmoraFX.h"
#include "export/Startup.h"
#include "platform/os/Clock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The plain form of an attribute: the same texts and numbers, no list keeping and no name rules.
struct TPlainAttribute {
    String FieldName, KeyNames, FKeyNames, FTableName, ResultField;
    TFieldType DataType;
    int FieldSize;
    bool Required, Visible, KeyField;
};
using TPlainTable = std::vector<TPlainAttribute>;

TPlainTable Plain(const TTableDef& ADef) {
    TPlainTable t;
    for (int i = 0; i < ADef.Count(); ++i) {
        const TAttribute* a = ADef.Items(i);
        t.push_back({a->FieldName, a->KeyNames, a->FKeyNames, a->FTableName, a->ResultField, a->DataType, a->FieldSize,
                     a->Required, a->Visible, a->KeyField});
    }
    return t;
}

void BM_BuildCatalog(benchmark::State& state) {
    for (auto _ : state) {
        auto def = std::make_unique<TVelmoraDef>(true);
        benchmark::DoNotOptimize(def.get());
    }
}
BENCHMARK(BM_BuildCatalog)->Unit(benchmark::kMicrosecond);

// Baseline: the same 3,242 attributes' texts made into plain structs, one vector per table.
void BM_PlainCatalog(benchmark::State& state) {
    std::vector<TPlainTable> source;
    for (int i = 0; i < VelmoraDef->Count(); ++i) source.push_back(Plain(*VelmoraDef->Items(i)));
    for (auto _ : state) {
        std::vector<std::vector<std::unique_ptr<TPlainAttribute>>> tables;
        for (const TPlainTable& t : source) {
            auto& copy = tables.emplace_back();
            for (const TPlainAttribute& a : t) copy.push_back(std::make_unique<TPlainAttribute>(a));
        }
        benchmark::DoNotOptimize(tables.data());
    }
}
BENCHMARK(BM_PlainCatalog)->Unit(benchmark::kMicrosecond);

// A query's private copy of the largest definition: a new list and one copy Add per attribute.
void BM_CopyTableDef(benchmark::State& state) {
    const TTableDef& source = *VelmoraDef->Customer();
    for (auto _ : state) {
        TTableDef copy(true);
        copy.SetTableName(source.GetTableName());
        for (int i = 0; i < source.Count(); ++i) copy.Add(*source.Items(i), String());
        benchmark::DoNotOptimize(copy.Count());
    }
}
BENCHMARK(BM_CopyTableDef);

void BM_PlainCopyTable(benchmark::State& state) {
    const TPlainTable source = Plain(*VelmoraDef->Customer());
    for (auto _ : state) {
        std::vector<std::unique_ptr<TPlainAttribute>> copy;
        for (const TPlainAttribute& a : source) copy.push_back(std::make_unique<TPlainAttribute>(a));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_PlainCopyTable);

// Finding a table by name, spelled otherwise, near the end of the list.
void BM_TableByName(benchmark::State& state) {
    const String name = u"WAREWEEKDAYXTAB";
    for (auto _ : state) benchmark::DoNotOptimize(VelmoraDef->GetTableByName(name));
}
BENCHMARK(BM_TableByName);

// Baseline: the same walk comparing names exactly.
void BM_PlainTableScan(benchmark::State& state) {
    std::vector<String> names;
    for (int i = 0; i < VelmoraDef->Count(); ++i) names.push_back(VelmoraDef->Items(i)->GetTableName());
    const String name = u"wareweekdayxtab";
    for (auto _ : state) {
        const String* found = nullptr;
        for (const String& n : names)
            if (n == name) {
                found = &n;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainTableScan);

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv) {
    Startup::Initialize();
    benchmark::Initialize(&argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* a, const char* b) {
        if (reporter.Times.count(a) && reporter.Times.count(b) && reporter.Times[b] > 0)
            std::printf("%s / %s = %.2f\n", a, b, reporter.Times[a] / reporter.Times[b]);
    };
    ratio("BM_BuildCatalog", "BM_PlainCatalog");
    ratio("BM_CopyTableDef", "BM_PlainCopyTable");
    ratio("BM_TableByName", "BM_PlainTableScan");
    TManualClock shutdown(42004.5);
    TClockScope scope(shutdown);
    Startup::Finalize();
    return 0;
}
