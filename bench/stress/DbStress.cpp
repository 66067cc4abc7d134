// Several programs on one embedded hotel database, as the suite runs them on one machine: each worker
// process starts the library, logs a user in and out, writes its own and shared settings, draws
// identity numbers, counts cash-drawer openings, adds cards and takes them back; the first one also
// posts voucher footers. One more process is killed inside a transaction. Afterwards the database is
// checked: numbers distinct without gaps, counts equal to the calls told success, the killed work
// absent, no setting stored twice, integrity_check ok.
//
//   db_stress [--seconds S] [--programs 2,4,8] [--folder F]
//
// Prints per run the operations a second, the calls that failed (and how many of them came back
// before the lock time-out could have passed) and the checks; exits 1 when a check fails.
#include "catalog/EmbeddedSchema.h"
#include "catalog/VelmoraFX.h"
#include "database/BaseX.h"
#include "database/PoolableState.h"
#include "domain/cash/CardFX.h"
#include "domain/cash/CashBoxFX.h"
#include "domain/cash/PersonnelCardXTabFX.h"
#include "domain/personnel/LoginSMX.h"
#include "domain/series/IdentityFX.h"
#include "domain/settings/HotelSetupKL.h"
#include "domain/settings/HotelSetupTX.h"
#include "export/KVOCompact.h"
#include "export/KVODifference.h"
#include "export/Startup.h"
#include "platform/db/sqlite/SqliteBackend.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The seed's SQL spells this 100 out in Customer, CashBox and IdentityFields, so a change here
// needs the same change there.
constexpr int HotelCustomer = 100;
// The seed binds this as the start of the series and the checks count from it: after 5 draws the
// numbers must be 1 to 5 and the series must stand at 6.
constexpr int FirstNumber = 1;
constexpr int SharedKeys = 120;             // settings every worker writes, in the same order
// The shared ordinals run from 300 to 419, so they stay apart from the workers' own settings for
// up to 100 workers (index 99 writes 299).
constexpr int FirstSharedSetting = 300;     // their ordinals
constexpr int FirstOwnSetting = 200;        // worker i writes ordinal 200 + i
constexpr double LockTimeoutSeconds = 2.0;  // the library's session default
// Must not begin with W, because the check on card rows takes every CardString LIKE 'W%' for a
// worker's card.
const char* const VictimCard = "KILLED-IN-TRANSACTION";

// The values index the arrays of TTally and OpNames and are written as numbers into the workers'
// files. A new operation goes before opCount and needs its name at the same place in OpNames.
enum TOp {
    opLogin,
    opOwnSetting,
    opSharedSetting,
    opIdentity,
    opCashBox,
    opCardAdd,
    opCardTakeBack,
    opFooter,
    opCount
};
const char* const OpNames[opCount] = {"login",    "own setting", "shared setting", "identity",
                                      "cash box", "card add",    "card take-back", "footer"};

// Each worker process fills its own tally, which reaches Run as a text file and is summed there. A
// failure counted in FastFailed is counted in Failed as well.
struct TTally {
    long Ok[opCount] = {};
    long Failed[opCount] = {};
    long FastFailed[opCount] = {};  // failed before a lock time-out could have passed
    std::map<std::string, long> Messages;
};

String ConnectionString(const fs::path& File) {
    return u"HostName=localhost;Database=" + Utf8ToString(File.string()) + u";Backend=SQLite";
}

// Workers find their rows by arithmetic, not by lookup: worker i is user 10 + i and opens the box
// with key i + 1. That relies on the keys of CashBox being given out from 1 in the order of
// insertion.
void Seed(TDbBackend& Db, int Workers) {
    const auto run = [&](const char16_t* Sql, const std::vector<Variant>& P = {}) { Db.Execute(Sql, P); };
    run(u"INSERT INTO System (Number, SYSTEMDATE) VALUES (1, '20260301')");
    run(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, HotelNumber, LastName, OnlineBookingAllowed, "
        u"PaymentAtCheckin, PDFConversion, ProvisionPostOnGuest) VALUES (100, 7, 1, 'Grand', 0, 0, 0, 0)");
    run(u"INSERT INTO Departments (DepartmentNumber, HotelNumber, Name, MarkAsDeleted, Autocharge, UseQuickLogin) "
        u"VALUES ('1', 1, 'Reception', 0, 0, 0)");
    // The loop includes Workers itself. For a largest run of 8, main passes 9 and 10 users and
    // boxes are made: boxes 1 to 8 for the workers, 9 for the victim.
    for (int w = 0; w <= Workers; ++w) {
        run(u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, PASSWD, PasswordExpireAfter, "
            u"UserTypeNumber, UserGroup, DateOfPassword, ActivePerson, MarkAsDeleted, LanguageIDPrefered, "
            u"EnableTimeRegistration) VALUES (?, ?, 'First', 'Last', 'Pw', 0, 0, 4, '2026-02-20 00:00:00.000', 1, 0, 2, 0)",
            {Variant(10 + w), Variant(u"USER" + IntToStr(w))});
        run(u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES (?, 1)", {Variant(10 + w)});
        run(u"INSERT INTO CashBox (Name, FK_Department, CashRegisterMarking, OpenCount, Amount, FK_CustomerHotel) "
            u"VALUES (?, 1, '', 0, 0, 100)",
            {Variant(u"Box" + IntToStr(w))});
    }
    run(u"INSERT INTO IdentityFields (DBTableName, HotelCustomerNumber, IdentityField, FkDepartment, ChangeDate) "
        u"VALUES ('RESERVATIONIDENTITY', 100, ?, -1, '2026-03-01 00:00:00.000')",
        {Variant(FirstNumber)});
    run(u"INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, "
        u"ExportDepartmentNumber, ExportProjectCodeNumber, MarkAsDeleted) VALUES (9000, 'Diff', 7, 'DIFF', '8990', 130, 12, '0')");
}

// Body on a session of the pool named Name (in a transaction with Transaction), committed when it
// returns, rolled back when it raises.
template <typename TBody> bool OnSession(const char16_t* Name, bool Transaction, TBody&& Body) {
    TXState* state = TXState::Get(Name, nullptr, Transaction);
    bool result = false;
    try {
        // A false answer is not an exception: the session is still dropped with true, and the
        // false is handed to the caller.
        result = Body(state);
    } catch (...) {
        TXState::Drop(state, false);
        throw;
    }
    // Stands outside the try, so an exception raised here goes straight to the caller and the
    // state is not dropped a second time.
    TXState::Drop(state, true);
    return result;
}

// A failure's text without the values that differ from call to call.
std::string Shortened(const String& Message) {
    std::string text = U8(Message);
    // Failures are grouped by their text; with the parameters left in, the same failure would make
    // a new entry for each set of values.
    const size_t params = text.find("params:");
    if (params != std::string::npos) text.resize(params);
    return text.substr(0, 120);
}

// The work of one program; writes its tally and the numbers it drew to Out.
int Worker(const fs::path& File, int Index, double Seconds, const fs::path& Out) {
    // Run forks the workers before it starts the library in its own process, so each worker starts
    // it here and opens sessions that no other process shares.
    Startup::Initialize();
    GetStateCollection()->Init(ptNormal, String(), ConnectionString(File));
    TTally tally;
    std::vector<int> numbers;
    const int user = 10 + Index;
    const String userName = u"USER" + IntToStr(Index);
    const int box = Index + 1;
    int cardSerial = 0, sharedAt = 0, round = 0;
    std::vector<uint8_t> voucher(KVO_BOOKKEEPING_RECORD_SIZE + 64, 0);

    // Runs one operation and files its outcome under Op. True comes back only when Body answered
    // true; a false answer and a caught exception both count as failed, with their text, and go on
    // to the timing below.
    const auto call = [&](TOp Op, auto&& Body) {
        const auto started = Clock::now();
        try {
            if (Body()) {
                ++tally.Ok[Op];
                return true;
            }
            ++tally.Failed[Op];
            ++tally.Messages[std::string(OpNames[Op]) + ": told failure"];
        } catch (const Exception& E) {
            ++tally.Failed[Op];
            ++tally.Messages[std::string(OpNames[Op]) + ": " + Shortened(E.Message())];
        } catch (const std::exception& E) {
            ++tally.Failed[Op];
            ++tally.Messages[std::string(OpNames[Op]) + ": " + E.what()];
        }
        const double took = std::chrono::duration<double>(Clock::now() - started).count();
        // The limit is 1.9 s, a little under the time-out, so that a wait that ended slightly
        // early still counts as a wait. A failure after 0.3 s counts as at once, one after 1.95 s
        // does not.
        if (took < LockTimeoutSeconds * 0.95) ++tally.FastFailed[Op];
        return false;
    };

    const auto deadline = Clock::now() + std::chrono::duration<double>(Seconds);
    // The time is looked at only between rounds, so a round once begun is finished and a worker
    // can run past its seconds by that much.
    while (Clock::now() < deadline) {
        ++round;
        call(opLogin, [&] { return GetLoginSMX()->Login(afExecBooking, userName, u"Pw", 1, 1, 0, false) == erNone; });
        call(opOwnSetting, [&] {
            return THotelSetupTX::SetSetting(static_cast<TSetting>(FirstOwnSetting + Index), IntToStr(round), 0,
                                             String(), String());
        });
        call(opSharedSetting, [&] {
            // Every worker starts at 300 and moves on by one at each call, failed or not, so the
            // workers meet on the same keys. The 120th call writes 419 and the 121st is back at
            // 300.
            const auto setting = static_cast<TSetting>(FirstSharedSetting + sharedAt++ % SharedKeys);
            return THotelSetupTX::SetSetting(setting, IntToStr(Index) + u"." + IntToStr(round), 0, String(), String());
        });
        call(opIdentity, [&] {
            // When GetNext raises, nothing is appended, so the list holds only numbers that were
            // really handed out. The checks for gaps and duplicates rest on that.
            numbers.push_back(TIdentityFX::GetNext(idtReservation, 1, HotelCustomer, -1, 0, nullptr));
            return true;
        });
        call(opCashBox,
             [&] { return OnSession(u"CashBox", false, [&](TXState* S) { return TCashBoxFX::LogOpenTray(S, box); }); });
        int card = 0;
        const bool added = call(opCardAdd, [&] {
            return OnSession(u"CardAdd", true, [&](TXState* S) {
                // The serial moves on with each attempt, so a card text such as W0-7 is not used
                // again after a rolled-back add. The card number is kept outside the lambda for
                // the take-back.
                card = TCardFX::CardAdd(S, u"W" + IntToStr(Index) + u"-" + IntToStr(++cardSerial), 1);
                TPersonnelCardXTabFX::PersonnelCardAdd(S, user, card, 1);
                return true;
            });
        });
        // Without a successful add, card is either still 0 or names a row that was rolled back, so
        // there is nothing to take back.
        if (added)
            call(opCardTakeBack, [&] {
                return OnSession(u"CardTakeBack", true, [&](TXState* S) {
                    TPersonnelCardXTabFX::PersonnelCardDelete(S, user, card, 2);
                    return true;
                });
            });
        // Only the first worker posts footers, and it alone decides the check that every footer
        // was posted.
        if (Index == 0)
            call(opFooter, [&] {
                void* record = voucher.data();
                return KVOCompact::PrepareDifferenceLine(&record, 1);
            });
        // Not run through call, so it appears in no figure. Its effect is checked at the end, when
        // PersonnelLogInfo must be empty.
        GetLoginSMX()->Logout(false);
    }
    std::ofstream out(Out);
    // One record a line, led by its kind, as Run reads it back: "op 3 120 2 0" means 120 identity
    // draws succeeded and 2 failed, none of them at once.
    for (int op = 0; op < opCount; ++op)
        out << "op " << op << ' ' << tally.Ok[op] << ' ' << tally.Failed[op] << ' ' << tally.FastFailed[op] << '\n';
    for (const auto& [text, n] : tally.Messages) out << "msg " << n << ' ' << text << '\n';
    for (int n : numbers) out << "num " << n << '\n';
    // Closed before the library shuts down, so the figures are complete even if the shut-down
    // fails; such a failure shows in the worker's exit status.
    out.close();
    GetStateCollection()->Clear();
    Startup::Finalize();
    return 0;
}

// Begins a transaction that adds a card and counts a drawer opening, says so on Ready and waits to be
// killed.
int Victim(const fs::path& File, int Box, int Ready) {
    Startup::Initialize();
    GetStateCollection()->Init(ptNormal, String(), ConnectionString(File));
    // Tried again until both writes are in (a time-out rolls back and begins anew).
    for (;;) {
        // Each attempt takes a new state, because the one before was dropped with its rollback.
        // The break leaves the loop with the transaction still open.
        TXState* state = TXState::Get(u"Victim", nullptr, true);
        try {
            TCardFX::CardAdd(state, Utf8ToString(VictimCard), 1);
            TCashBoxFX::LogOpenTray(state, Box);
            break;
        } catch (const Exception&) {
            TXState::Drop(state, false);
        }
    }
    const char c = 'r';
    // The byte tells Run that both writes are made and uncommitted. If it cannot be sent, the
    // process ends and Run sees the pipe close without it.
    if (::write(Ready, &c, 1) != 1) return 1;
    // Pause returns after a handled signal, hence the loop: the transaction must stay open until
    // the kill.
    for (;;) ::pause();
}

struct TCheck {
    std::string What;
    bool Ok;
};

// For queries that give one number. A result without a set, row or column raises from at(), which
// ends the run's process abnormally and so counts as a failed run in main.
int64_t Int(TDbBackend& Db, StringView Sql) { return Db.Execute(Sql).Sets.at(0).Rows.at(0).at(0).AsInt64(); }

// PRAGMA integrity_check on the session's own connection, where the texts' collation is installed.
bool IntegrityOk(TDbBackend& Db) {
    auto* sqlite = dynamic_cast<TSqliteBackend*>(&Db);
    if (!sqlite) return false;
    std::string result;
    // The callback is called once for each row and appends its text. A sound database gives the
    // single row "ok"; any further row, or an error that leaves the text empty, makes the
    // comparison below fail.
    sqlite3_exec(
        sqlite->Handle(), "PRAGMA integrity_check",
        [](void* Out, int, char** Values, char**) {
            *static_cast<std::string*>(Out) += Values[0] ? Values[0] : "";
            return 0;
        },
        &result, nullptr);
    return result == "ok";
}

// One run of Programs workers; prints its figures and answers whether every check held.
bool Run(const fs::path& Folder, const fs::path& Template, int Programs, double Seconds) {
    const fs::path dir = Folder / ("run-" + std::to_string(Programs));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "hotel.db";
    // Every run starts from an untouched copy of the seeded file, so its counts begin at zero
    // whatever earlier runs did.
    fs::copy_file(Template, file);
    // A forked child inherits unflushed output and could print it a second time.
    std::fflush(nullptr);

    std::vector<pid_t> workers;
    const auto started = Clock::now();
    for (int i = 0; i < Programs; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            fs::current_path(dir);
            ::_exit(Worker(file, i, Seconds, dir / ("worker-" + std::to_string(i) + ".txt")));
        }
        workers.push_back(pid);
    }
    // The victim starts with the others and is killed inside its transaction a second later.
    int pipeFds[2];
    // Made after the workers are forked, so that none of them holds a copy of the write end and
    // keeps the pipe open.
    if (::pipe(pipeFds) != 0) return false;
    const pid_t victim = ::fork();
    if (victim == 0) {
        ::close(pipeFds[0]);
        fs::current_path(dir);
        ::_exit(Victim(file, Programs + 1, pipeFds[1]));
    }
    ::close(pipeFds[1]);
    char c = 0;
    // Waits until the victim's writes are in. With this process's write end closed, a victim that
    // dies early gives an end of file instead of a wait without end. The second that follows keeps
    // the transaction open for less than the 2 s lock time-out.
    const bool victimReady = ::read(pipeFds[0], &c, 1) == 1;
    ::close(pipeFds[0]);
    ::sleep(1);
    ::kill(victim, SIGKILL);
    ::waitpid(victim, nullptr, 0);
    bool workersOk = true;
    for (pid_t pid : workers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Every worker is waited for, even after one has failed, since their files are read next
        // and the database is checked after that.
        workersOk = workersOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Covers the workers' start and shut-down too, so the calls a second come out somewhat lower
    // than within the loop alone.
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

    TTally total;
    std::vector<int> numbers;
    long boxOk = 0;
    for (int i = 0; i < Programs; ++i) {
        // A worker that left no file adds nothing to the sums; its exit status has already been
        // noted.
        std::ifstream in(dir / ("worker-" + std::to_string(i) + ".txt"));
        std::string kind;
        while (in >> kind) {
            if (kind == "op") {
                int op;
                long ok, failed, fast;
                in >> op >> ok >> failed >> fast;
                total.Ok[op] += ok;
                total.Failed[op] += failed;
                total.FastFailed[op] += fast;
                if (op == opCashBox) boxOk += ok;
            } else if (kind == "msg") {
                long n;
                std::string text;
                in >> n;
                // The text keeps the space that follows the number, which is why the print format
                // below has none after its x.
                std::getline(in, text);
                total.Messages[text] += n;
            } else if (kind == "num") {
                int n;
                in >> n;
                numbers.push_back(n);
            }
        }
    }

    std::vector<TCheck> checks;
    checks.push_back({"every worker ended normally", workersOk});
    checks.push_back({"the victim was killed inside its transaction", victimReady});
    {
        // The library is started in this process only now, when all the children have been forked
        // and have ended.
        Startup::Initialize();
        auto db = EmbeddedSchema::OpenDatabase(Utf8ToString(file.string()), false);
        const std::set<int> distinct(numbers.begin(), numbers.end());
        // Distinct numbers fill the range when the first is 1 and the last equals their count. 1,
        // 2, 4 fails, since three numbers should end at 3. No draws at all also passes.
        const bool noGaps =
            distinct.empty() || (*distinct.begin() == FirstNumber &&
                                 *distinct.rbegin() == FirstNumber + static_cast<int>(distinct.size()) - 1);
        const int64_t next =
            Int(*db, u"SELECT IdentityField FROM IdentityFields WHERE DBTableName = 'RESERVATIONIDENTITY'");
        checks.push_back({"identity numbers distinct (" + std::to_string(numbers.size()) + " drawn)",
                          distinct.size() == numbers.size()});
        // The stored value is checked as well, because a number used up by a call that reported
        // failure may leave the series too far on without a visible gap.
        checks.push_back({"identity numbers without gaps, the series stands after the last",
                          noGaps && next == FirstNumber + static_cast<int64_t>(numbers.size())});
        // Only boxes 1 to Programs are summed; the next one is the victim's and has its own check.
        checks.push_back(
            {"cash-box counts equal the increments told success",
             Int(*db, u"SELECT SUM(OpenCount) FROM CashBox WHERE PK_CashBox <= " + IntToStr(Programs)) == boxOk});
        checks.push_back({"card rows equal the adds told success",
                          Int(*db, u"SELECT COUNT(*) FROM Card WHERE CardString LIKE 'W%'") == total.Ok[opCardAdd]});
        // With 100 adds and 97 take-backs told success, 3 rows must still have no LogNumberDelete.
        checks.push_back({"cards held equal adds less take-backs told success",
                          Int(*db, u"SELECT COUNT(*) FROM PersonnelCardXTab WHERE LogNumberDelete IS NULL") ==
                              total.Ok[opCardAdd] - total.Ok[opCardTakeBack]});
        // Both of the victim's writes are looked for, so a transaction that survived by half fails
        // too.
        checks.push_back(
            {"the killed transaction is wholly absent",
             Int(*db, u"SELECT COUNT(*) FROM Card WHERE CardString = '" + Utf8ToString(VictimCard) + u"'") == 0 &&
                 Int(*db, u"SELECT OpenCount FROM CashBox WHERE PK_CashBox = " + IntToStr(Programs + 1)) == 0});
        checks.push_back(
            {"login-information rows made and removed", Int(*db, u"SELECT COUNT(*) FROM PersonnelLogInfo") == 0});
        // Several workers may write the same shared key for the first time at once; two rows with
        // one SEARCHKEY would mean that each inserted its own.
        checks.push_back({"no setting stored twice",
                          Int(*db, u"SELECT COUNT(*) FROM (SELECT SEARCHKEY FROM HotelSetup GROUP BY SEARCHKEY "
                                   u"HAVING COUNT(*) > 1) AS doubled") == 0});
        checks.push_back({"integrity_check ok", IntegrityOk(*db)});
        // Footers are held to a stricter rule than the other operations, whose failures are
        // reported but do not fail the run as long as the counts agree.
        if (total.Ok[opFooter] + total.Failed[opFooter] > 0)
            checks.push_back({"every footer posted", total.Failed[opFooter] == 0});
        db->Close();
    }

    long ok = 0, failed = 0, fast = 0;
    for (int op = 0; op < opCount; ++op) {
        ok += total.Ok[op];
        failed += total.Failed[op];
        fast += total.FastFailed[op];
    }
    std::printf("\n%d programs, %.1f s: %ld calls, %.0f a second, %ld failed (%.2f%%), %ld of them at once\n", Programs,
                elapsed, ok + failed, (ok + failed) / elapsed, failed,
                ok + failed ? 100.0 * failed / (ok + failed) : 0.0, fast);
    for (int op = 0; op < opCount; ++op) {
        const long n = total.Ok[op] + total.Failed[op];
        // Leaves out operations that were not called and keeps the percentage from dividing by
        // zero.
        if (n == 0) continue;
        std::printf("  %-15s %7ld calls %6ld failed (%5.1f%%) %6ld at once\n", OpNames[op], n, total.Failed[op],
                    100.0 * total.Failed[op] / n, total.FastFailed[op]);
    }
    for (const auto& [text, n] : total.Messages) std::printf("  %6ld x%s\n", n, text.c_str());
    bool all = true;
    for (const TCheck& c : checks) {
        std::printf("  [%s] %s\n", c.Ok ? "ok" : "FAILED", c.What.c_str());
        all = all && c.Ok;
    }
    // Needed because the caller leaves with _exit, which does not flush stdio; without it the
    // figures could be lost when the output goes to a file or pipe.
    std::fflush(stdout);
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    std::vector<int> programs{2, 4, 8};
    fs::path folder = fs::temp_directory_path() / ("velmora-db-stress-" + std::to_string(::getpid()));
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--seconds") seconds = std::stod(value);
        else if (name == "--folder") folder = value;
        else if (name == "--programs") {
            programs.clear();
            std::stringstream list(value);
            // "2,4,8" gives three runs in that order, in place of the defaults cleared above.
            for (std::string n; std::getline(list, n, ',');) programs.push_back(std::stoi(n));
        } else {
            std::fprintf(stderr, "usage: %s [--seconds S] [--programs 2,4,8] [--folder F]\n", argv[0]);
            return 2;
        }
    }
    fs::create_directories(folder);
    const fs::path templ = folder / "template.db";
    // One template serves all runs, so it is seeded for the largest; smaller runs leave the
    // surplus users and boxes unused.
    const int most = *std::max_element(programs.begin(), programs.end());
    // The schema and the seed are made in a process of their own: no session crosses a fork.
    const pid_t maker = ::fork();
    if (maker == 0) {
        Startup::Initialize();
        // A folder given with --folder may still hold the template of an earlier call.
        fs::remove(templ);
        EmbeddedSchema::CreateDatabaseFile(Utf8ToString(templ.string()), *VelmoraDef, false);
        auto db = EmbeddedSchema::OpenDatabase(Utf8ToString(templ.string()), false);
        Seed(*db, most + 1);
        // The file must be closed before this process ends, because each run copies it as a plain
        // file.
        db->Close();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(maker, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the hotel database could not be made in %s\n", folder.string().c_str());
        return 1;
    }
    bool all = true;
    for (int n : programs) {
        // Each run checks in a process of its own, so the next run's workers fork from a clean parent.
        const pid_t run = ::fork();
        // The answer crosses the process boundary as an exit status: 0 when every check held, 1
        // otherwise.
        if (run == 0) ::_exit(Run(folder, templ, n, seconds) ? 0 : 1);
        ::waitpid(run, &status, 0);
        // A run that crashed counts as failed too, and the remaining runs are still made.
        all = all && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The folder is left in place, with each run's database and worker files, so that a failed
    // check can be looked into.
    std::printf("\n%s (files in %s)\n", all ? "every check held" : "A CHECK FAILED", folder.string().c_str());
    return all ? 0 : 1;
}
