// Sessions over the real embedded database: a fresh database file per test, the program's session
// pool pointed at it through a connection string, and a backend that wraps the real one to record
// the statements sent and to inject the faults the recovery paths handle (a connection that drops,
// a commit or rollback the database refuses). The pool's sessions are freed after each test.
#pragma once

#include "common/TargetSkips.h"
#include "common/TempFolder.h"
#include "database/BaseX.h"
#include "database/DbAdaptDBX.h"
#include "database/PoolableState.h"
#include "foundation/VelmoraBroadcaster.h"
#include "platform/db/SqlConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sessions {

// What the wrapped sessions did, and the faults to inject next.
struct TProbe {
    std::vector<String> Statements;
    int Opens = 0;
    bool FailNextCommit = false;
    bool FailNextRollback = false;
    // Answers, in turn, to statements that read the server's process list (which the embedded
    // database has not).
    std::vector<TDbResultSet> ProcessList;
    // Answers, each once and in turn, to the first statements that hold their text (catalogue views
    // and system procedures the embedded database has not).
    std::vector<std::pair<String, TDbResultSet>> Answers;
    // Called with each statement before it runs: what another program does in that instant.
    std::function<void(StringView)> BeforeExecute;
};

inline TProbe& Probe() {
    static TProbe* probe = new TProbe();
    return *probe;
}

// Guards the statement record while a second thread runs statements (a stored-procedure trace).
inline std::mutex& ProbeLock() {
    static std::mutex* lock = new std::mutex();
    return *lock;
}

class TWrapBackend : public TDbBackend {
public:
    String BackendName() const override { return u"TestSQLite"; }
    void Open(const TDbParams& Params) override {
        ++Probe().Opens;
        FDropped = false;
        FInner->Open(Params);
    }
    void Close() noexcept override {
        FDropped = false;
        FInner->Close();
    }
    // A dropped connection still looks open, as a broken network link does.
    bool Connected() const override { return FDropped || FInner->Connected(); }
    bool IsAlive() override { return !FDropped && FInner->IsAlive(); }
    TDbResult Execute(StringView Sql, const std::vector<Variant>& Params = {}) override {
        {
            std::lock_guard<std::mutex> guard(ProbeLock());
            Probe().Statements.emplace_back(Sql);
        }
        Lost();
        if (Probe().BeforeExecute) Probe().BeforeExecute(Sql);
        auto& answers = Probe().ProcessList;
        if (!answers.empty() && Sql.find(u"master..sysprocesses") != StringView::npos) {
            TDbResult r;
            r.Sets.push_back(std::move(answers.front()));
            answers.erase(answers.begin());
            return r;
        }
        auto& canned = Probe().Answers;
        for (auto it = canned.begin(); it != canned.end(); ++it)
            if (Sql.find(it->first) != StringView::npos) {
                TDbResult r;
                r.Sets.push_back(std::move(it->second));
                canned.erase(it);
                return r;
            }
        return FInner->Execute(Sql, Params);
    }
    void StartTransaction() override {
        Lost();
        FInner->StartTransaction();
    }
    void Commit() override {
        Lost();
        if (Probe().FailNextCommit) {
            Probe().FailNextCommit = false;
            throw EDbError(u"The commit was refused.", 3902, u"25000", false);
        }
        FInner->Commit();
    }
    void Rollback() override {
        Lost();
        if (Probe().FailNextRollback) {
            Probe().FailNextRollback = false;
            throw EDbError(u"The rollback was refused.", 0, u"25000", false);
        }
        FInner->Rollback();
    }
    bool InTransaction() override { return FDropped || FInner->InTransaction(); }
    int64_t SessionId() override { return FInner->SessionId(); }
    // A procedure call itself goes through Execute above (the batch form), so it can fail there.
    std::vector<TDbProcParam> ProcedureParams(StringView Schema, StringView Name) override {
        Lost();
        return FInner->ProcedureParams(Schema, Name);
    }
    String LastStatement() const override { return FInner->LastStatement(); }

    // Closes the real connection underneath; every later call fails as a lost link.
    void Drop() {
        FInner->Close();
        FDropped = true;
    }

private:
    void Lost() const {
        if (FDropped) throw EDbError(u"Communication link failure", 0, u"08S01", true);
    }
    std::unique_ptr<TDbBackend> FInner = CreateDbBackend(u"SQLite");
    bool FDropped = false;
};

class SessionTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        SKIP_WITHOUT_EMBEDDED_DATABASE();
        RegisterDbBackend(u"TestSQLite", [] { return std::make_unique<TWrapBackend>(); });
        File = Root() + u"/Hotel.db";
        {
            const auto db = CreateDbBackend(u"SQLite");
            db->Open({{u"Database", File}, {u"Create", u"1"}});
            db->Execute(u"CREATE TABLE Guest (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name varchar(40))");
        }
        Probe() = TProbe();
        Pool()->Init(ptNormal, String(), ConnectionString());
        Notes = GetBroadcaster()->CreateAttached([this](TzqObserver*, int32_t Msg, TObject* Data) {
            Messages.push_back(Msg);
            // The test decides, after the program's own observers.
            if (Msg == msgStateReconnect) static_cast<TDbState*>(Data)->SetReconnectAllowed(AllowReconnect);
        });
    }
    void TearDown() override {
        Notes.reset();
        Pool()->Clear();
        TempFolderTest::TearDown();
    }

    virtual String ConnectionString() const { return u"HostName=localhost;Database=" + File + u";Backend=TestSQLite"; }
    // The wrapped backend under a session.
    static TWrapBackend& BackendOf(TXState* State) {
        return dynamic_cast<TWrapBackend&>(State->GetSQLConnection()->Backend());
    }
    static TStateCollection* Pool() { return GetStateCollection(); }
    static TXState* Named(const String& Name, bool Reserved) { return TXState::Get(Name, nullptr, false, Reserved); }
    // The statements sent since the last call (a query's text without the line break that ends it).
    std::vector<String> Sent() {
        std::vector<String> out = std::move(Probe().Statements);
        Probe().Statements.clear();
        for (String& s : out)
            if (s.size() >= 2 && s.compare(s.size() - 2, 2, u"\r\n") == 0) s.resize(s.size() - 2);
        return out;
    }
    int Count(int32_t Msg) const {
        int n = 0;
        for (int32_t m : Messages) n += m == Msg;
        return n;
    }
    int Rows(TXState* State) {
        TBaseQuery q(nullptr, State);
        q.GetSQL().SetText(u"SELECT COUNT(*) FROM Guest");
        q.Open();
        return q.Fields(0).GetAsInteger();
    }

    String File;
    std::vector<int32_t> Messages;
    bool AllowReconnect = true;
    std::unique_ptr<TzqObserver> Notes;
};

}  // namespace sessions
