// What the benchmark programs share: a reporter that keeps each run's time so that a program can print
// its ratios to the baselines at the end, and a table of customers in a fresh SQLite file.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints "a / b = ratio" when both ran.
    void PrintRatio(const char* A, const char* B) {
        if (Times.count(A) && Times.count(B) && Times[B] > 0) std::printf("%s / %s = %.2f\n", A, B, Times[A] / Times[B]);
    }
    std::map<std::string, double> Times;
};

// Table Customer (CustomerNumber, Name1, Amount, Born) with Rows rows, numbered from 1.
inline void MakeCustomerDatabase(const std::string& File, int Rows) {
    sqlite3* db = nullptr;
    sqlite3_open(File.c_str(), &db);
    sqlite3_exec(db,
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
