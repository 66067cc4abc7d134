// What the benchmark programs share.
//
// A comparison measures one thing against its baseline in the same process, interleaved: after a
// calibration and a warm-up, samples of the two sides alternate (A B A B ...), each pair gives the ratio
// of the two times per unit of work, and the result is the median of those ratios with their quartiles
// and extremes as the spread. Interleaving makes both sides see the same machine: a neighbour that
// starts compiling slows both halves of a pair, not one side of the whole run.
//
// Each comparison is one Google Benchmark run of one iteration; the figures are its counters:
//   ratio        median of measured/baseline over the pairs (a cost: lower is better)
//   ratio_p25, ratio_p75, ratio_min, ratio_max   the spread of the pair ratios
//   measured_s, baseline_s   the median seconds of one unit of work of each side
//   pairs        the number of pairs measured
// scripts/bench reads them from the JSON output. Extra flags, taken before Google Benchmark's own:
//   --pairs=N          pairs per comparison (default 21, odd so that the median is one pair's ratio)
//   --min-sample-ms=N  a sample repeats its unit of work until it lasts this long (default 40)
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bench {

// CPU seconds of the calling thread: a busy machine blurs it less than the wall clock.
inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One side of a comparison: does its unit of work Count times and returns the seconds that count
// (negative when the work failed). A side times itself, so that set-up it needs for each unit can be
// left out of the figure.
using TSide = std::function<double(int64_t Count)>;

// A side whose whole unit of work is timed on this thread's CPU clock, Prepare run untimed before each
// sample.
template <class TPrepare, class TWork> TSide CpuTimedAfter(TPrepare Prepare, TWork Work) {
    return [Prepare, Work](int64_t Count) mutable {
        Prepare();
        const double t0 = ThreadCpuSeconds();
        for (int64_t i = 0; i < Count; ++i)
            if constexpr (std::is_same_v<decltype(Work()), bool>) {
                if (!Work()) return -1.0;
            } else {
                Work();
            }
        return ThreadCpuSeconds() - t0;
    };
}

// A side whose whole unit of work is timed on this thread's CPU clock.
template <class TWork> TSide CpuTimed(TWork Work) {
    return CpuTimedAfter([] {}, std::move(Work));
}

// Adds up the CPU time of the timed stretches of a side's work.
class TCpuStopwatch {
public:
    void Start() { FStart = ThreadCpuSeconds(); }
    void Stop() { FTotal += ThreadCpuSeconds() - FStart; }
    double Total() const { return FTotal; }

private:
    double FStart = 0;
    double FTotal = 0;
};

struct TOptions {
    int Pairs = 0;            // 0: the --pairs default
    double MinSampleMs = -1;  // negative: the --min-sample-ms default; 0: one unit per sample
};

inline TOptions& Defaults() {
    static TOptions d{21, 40};
    return d;
}

// Takes --pairs= and --min-sample-ms= out of the arguments, then hands the rest to Google Benchmark.
inline void Initialize(int* argc, char** argv) {
    int out = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--pairs=", 8) == 0) Defaults().Pairs = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--min-sample-ms=", 16) == 0) Defaults().MinSampleMs = std::atof(argv[i] + 16);
        else argv[out++] = argv[i];
    }
    *argc = out;
    benchmark::Initialize(argc, argv);
}

// Value at fraction Q of the sorted values, interpolated between neighbours.
inline double Quantile(std::vector<double> Values, double Q) {
    std::sort(Values.begin(), Values.end());
    const double pos = Q * static_cast<double>(Values.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    const size_t hi = std::min(lo + 1, Values.size() - 1);
    return Values[lo] + (Values[hi] - Values[lo]) * (pos - static_cast<double>(lo));
}

namespace detail {

// How many units make a sample of at least MinSeconds; the runs spent finding out warm the side up.
inline int64_t Calibrate(const TSide& Side, double MinSeconds) {
    int64_t count = 1;
    if (MinSeconds <= 0) return Side(1) < 0 ? -1 : 1;
    for (;;) {
        const double t = Side(count);
        if (t < 0) return -1;
        if (t >= MinSeconds) return count;
        const double grow = t > 0 ? MinSeconds / t * 1.2 : 10.0;
        count = static_cast<int64_t>(std::ceil(static_cast<double>(count) * std::clamp(grow, 1.5, 100.0)));
    }
}

}  // namespace detail

// Runs Measured against Baseline as described above and reports the counters on State.
inline void Compare(benchmark::State& State, const TSide& Measured, const TSide& Baseline, TOptions Options = {}) {
    const int pairs = Options.Pairs > 0 ? Options.Pairs : Defaults().Pairs;
    const double minSeconds = (Options.MinSampleMs >= 0 ? Options.MinSampleMs : Defaults().MinSampleMs) / 1000.0;
    for (auto _ : State) {
        const int64_t nA = detail::Calibrate(Measured, minSeconds);
        const int64_t nB = detail::Calibrate(Baseline, minSeconds);
        if (nA < 0 || nB < 0 || Measured(nA) < 0 || Baseline(nB) < 0) {  // the last two: one warm pair
            State.SkipWithError("a side failed");
            return;
        }
        std::vector<double> ratios, perA, perB;
        for (int i = 0; i < pairs; ++i) {
            const double a = Measured(nA) / static_cast<double>(nA);
            const double b = Baseline(nB) / static_cast<double>(nB);
            if (a < 0 || b < 0) {
                State.SkipWithError("a side failed");
                return;
            }
            perA.push_back(a);
            perB.push_back(b);
            ratios.push_back(b > 0 ? a / b : 0);
        }
        State.SetIterationTime(Quantile(perA, 0.5) * static_cast<double>(nA));
        State.counters["ratio"] = Quantile(ratios, 0.5);
        State.counters["ratio_p25"] = Quantile(ratios, 0.25);
        State.counters["ratio_p75"] = Quantile(ratios, 0.75);
        State.counters["ratio_min"] = Quantile(ratios, 0);
        State.counters["ratio_max"] = Quantile(ratios, 1);
        State.counters["measured_s"] = Quantile(perA, 0.5);
        State.counters["baseline_s"] = Quantile(perB, 0.5);
        State.counters["pairs"] = pairs;
    }
}

// The settings a comparison's registration needs: one iteration (the pairs are inside it), its time
// the measured side's median sample.
inline void AsComparison(benchmark::internal::Benchmark* B) {
    B->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Prints each comparison's ratio and spread after the usual table, for a program run by hand.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& r : Runs)
            if (r.counters.count("ratio")) Lines.push_back(r);
        ConsoleReporter::ReportRuns(Runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Run& r : Lines) {
            auto c = [&](const char* n) { return static_cast<double>(r.counters.at(n)); };
            std::printf(
                "%s: measured/baseline %.4g (quartiles %.4g..%.4g, range %.4g..%.4g, %g pairs), baseline/measured %.4g\n",
                r.benchmark_name().c_str(), c("ratio"), c("ratio_p25"), c("ratio_p75"), c("ratio_min"), c("ratio_max"),
                c("pairs"), c("ratio") > 0 ? 1 / c("ratio") : 0.0);
        }
    }

private:
    std::vector<Run> Lines;
};

// Initialize, run what the arguments select, print the ratios: a benchmark program's main after its set-up.
inline int RunAll(int* argc, char** argv) {
    Initialize(argc, argv);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}

}  // namespace bench

// What the raw sqlite3 baselines read a column into: the C++ types the fields hand out.
// A text as the UTF-16 string a string field gives.
inline String RawString(sqlite3_stmt* St, int Col) {
    const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(St, Col));
    return p ? String(p, static_cast<size_t>(sqlite3_column_bytes16(St, Col)) / 2) : String();
}
// A money column as the currency a currency field gives.
inline int64_t RawCurrency(sqlite3_stmt* St, int Col) {
    return Currency::FromDouble(sqlite3_column_double(St, Col)).Value;
}
// A date kept as "yyyy-mm-dd hh:nn:ss.zzz" as the date-time a date-time field gives.
inline TDateTime RawDateTime(sqlite3_stmt* St, int Col) {
    const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(St, Col));
    const int n = sqlite3_column_bytes(St, Col);
    if (!s || n < 19) return 0;
    auto num = [s](int At, int Len) {
        int v = 0;
        for (int i = 0; i < Len; ++i) v = v * 10 + (s[At + i] - '0');
        return v;
    };
    return EncodeDate(num(0, 4), num(5, 2), num(8, 2)) +
           EncodeTime(num(11, 2), num(14, 2), num(17, 2), n >= 23 ? num(20, 3) : 0);
}

// Steps a statement over (CustomerNumber, Name1, Amount, Born) to its end, each column read into the
// type a field gives; a sum of what was read, so that nothing is left out.
inline int64_t RawCustomerRows(sqlite3_stmt* St) {
    int64_t sum = 0;
    while (sqlite3_step(St) == SQLITE_ROW) {
        sum += sqlite3_column_int(St, 0);
        sum += static_cast<int64_t>(RawString(St, 1).size());
        sum += RawCurrency(St, 2) / 10000;
        sum += static_cast<int64_t>(RawDateTime(St, 3));
    }
    return sum;
}

// The same through an open data set's fields, from its current row to its end.
template <class TQuery> int64_t FieldCustomerRows(TQuery& Q) {
    int64_t sum = 0;
    auto& number = Q.Fields(0);
    auto& name = Q.Fields(1);
    auto& amount = Q.Fields(2);
    auto& born = Q.Fields(3);
    for (; !Q.Eof(); Q.Next()) {
        sum += number.GetAsInteger();
        sum += static_cast<int64_t>(name.GetAsString().size());
        sum += amount.GetAsCurrency().Value / 10000;
        sum += static_cast<int64_t>(born.GetAsDateTime());
    }
    return sum;
}

// Table Customer (CustomerNumber, Name1, Amount, Born) with Rows rows, numbered from 1.
inline void MakeCustomerDatabase(const std::string& File, int Rows) {
    sqlite3* db = nullptr;
    sqlite3_open(File.c_str(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE Customer (CustomerNumber int PRIMARY KEY, Name1 varchar(40), Amount money, Born datetime);"
        "BEGIN;",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Customer VALUES (?, ?, ?, '1984-02-29 13:45:07.250')", -1, &st, nullptr);
    for (int i = 1; i <= Rows; ++i) {
        const std::string name = "Customer " + std::to_string(i);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, i * 1.25);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
