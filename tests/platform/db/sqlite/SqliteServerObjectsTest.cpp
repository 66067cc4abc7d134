// The registry of server-object stand-ins under several threads: registering, replacing, looking up
// and removing stand-ins while sessions open (taking the functions) and read the catalogue views
// (listing the procedures). The sanitizers of the test build see any access the lock does not cover.
#include "common/TempFolder.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/db/sqlite/SqliteServerObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Four writer threads each cycle through registering, finding, listing and removing one procedure
// and one function, while a fifth thread repeatedly opens a session on a shared database file and
// queries sysobjects. Problems inside the threads go into one atomic counter, which is checked
// after all of them are joined. A last lookup of each procedure name confirms that none stayed
// registered.
class SqliteServerObjects : public TempFolderTest {};

TEST_F(SqliteServerObjects, SeveralThreadsRegisterLookUpAndRemoveStandIns) {
    const TDbParams params = {{u"Database", Root() + u"/objects.db"}, {u"Create", u"1"}};
    TSqliteBackend first;
    first.Open(params);  // the file is made before the threads share it
    constexpr int kThreads = 4, kRounds = 150, kSessions = 15;
    std::atomic<int> failures{0};
    auto none = [](TDbBackend&, const std::vector<TSqliteProcArg>&) { return TDbResult{}; };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Names are unique to a thread, so no other writer can remove or replace them and each
            // lookup below has one right answer.
            const String proc = u"spThreads" + IntToStr(t), fn = u"fnThreads" + IntToStr(t);
            for (int i = 0; i < kRounds; ++i) {
                RegisterSqliteProcedure(proc, none, {{u"Round", ftInteger}});
                RegisterSqliteFunction(fn, 1, [i](const std::vector<Variant>&) { return Variant(i); });
                TSqliteProcedureEntry entry;
                if (!FindSqliteProcedureEntry(proc, entry) || entry.Params.size() != 1) ++failures;
                bool listed = false;
                for (const auto& p : SqliteProcedures()) listed = listed || SameText(p.Name, proc);
                // This loop can only clear the flag: the procedure must have been listed and no
                // listed function may have an empty name.
                for (const auto& f : SqliteFunctions()) listed = listed && !f.Name.empty();
                if (!listed) ++failures;
                // Removing on odd rounds only makes both paths run: round 0 registers anew, round
                // 1 replaces that entry and then removes it.
                if (i % 2 == 1) {
                    UnregisterSqliteProcedure(proc);
                    UnregisterSqliteFunction(fn);
                    if (FindSqliteProcedureEntry(proc, entry)) ++failures;
                }
            }
            UnregisterSqliteProcedure(proc);
            UnregisterSqliteFunction(fn);
        });
    threads.emplace_back([&] {
        for (int i = 0; i < kSessions; ++i) {
            try {
                TSqliteBackend s;
                s.Open(params);
                if (s.Execute(u"SELECT COUNT(*) FROM sysobjects WHERE xtype = 'P'")
                        .Sets.at(0)
                        .Rows.at(0)
                        .at(0)
                        .AsInteger() < 0)
                    ++failures;
                s.Close();
            } catch (...) {
                // An exception leaving a thread's function would end the whole process, so it is
                // counted instead.
                ++failures;
            }
        }
    });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        TSqliteProcedureEntry entry;
        EXPECT_FALSE(FindSqliteProcedureEntry(u"spThreads" + IntToStr(t), entry));
    }
    first.Close();
}

}  // namespace
