// The translations a session of the embedded database keeps (see SqliteBackend.h): the plan of a text,
// kept under what its translation depends on, with the SQLite statements of its steps kept prepared
// for the next run. A short look-up run again and again then costs its SQLite work, not a
// translation and a compilation each time.
//
// A translation reads the text, the kinds of the values bound and the tables of the schema it names
// (through TTsqlTableColumns). The key holds the first two; every kept plan belongs to one version of
// the schema, and a plan asked for at another version is not found (the cache forgets all it keeps
// when the version it is asked at changes). Bounded: it keeps at most Capacity plans, the least
// recently used going first.
#pragma once

#include "platform/db/sqlite/TsqlTranslator.h"
#include "platform/rtl/Variant.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// What a translation depends on besides the schema: the text and the kind of each value bound.
struct TSqlitePlanKey {
    String Text;
    std::vector<TVarType> Types;

    TSqlitePlanKey() = default;
    TSqlitePlanKey(StringView Sql, const std::vector<Variant>& Params);
    bool operator==(const TSqlitePlanKey&) const = default;
};

struct TSqlitePlanKeyHash {
    size_t operator()(const TSqlitePlanKey& Key) const noexcept;
};

// A kept plan and the SQLite statements of its steps. Whoever runs the plan holds it (shared), so that
// its steps stay valid while they run whatever the cache drops meanwhile; a statement is taken out
// while it runs or a cursor reads it, so that nothing else resets it under its reader.
class TSqliteKeptPlan {
public:
    explicit TSqliteKeptPlan(TTsqlPlan Plan) : FPlan(std::move(Plan)) {}
    ~TSqliteKeptPlan();
    TSqliteKeptPlan(const TSqliteKeptPlan&) = delete;
    TSqliteKeptPlan& operator=(const TSqliteKeptPlan&) = delete;

    const TTsqlPlan& Plan() const { return FPlan; }
    // The statement kept for Step, taken out; null when none is kept for it (or it is taken).
    sqlite3_stmt* Take(const TTsqlStep& Step) noexcept;
    // Hands St, a statement of Step, back: reset with its values cleared and kept, or finalized when
    // another is kept for Step by now.
    void Give(const TTsqlStep& Step, sqlite3_stmt* St) noexcept;

private:
    TTsqlPlan FPlan;
    std::vector<std::pair<const TTsqlStep*, sqlite3_stmt*>> FStatements;
};

class TSqlitePlanCache {
public:
    static constexpr size_t DefaultCapacity = 128;

    TSqlitePlanCache() = default;
    TSqlitePlanCache(const TSqlitePlanCache&) = delete;
    TSqlitePlanCache& operator=(const TSqlitePlanCache&) = delete;

    // The plan kept for Key at the schema's version Schema, made the most recently used; null when
    // none is kept. Asked at another version than before, it forgets every plan first.
    std::shared_ptr<TSqliteKeptPlan> Find(const TSqlitePlanKey& Key, int64_t Schema);
    // Keeps Plan for Key at Schema (in place of one kept before), the least recently used plan going
    // when the cache is full; with a capacity of 0 the plan is handed back, not kept.
    std::shared_ptr<TSqliteKeptPlan> Keep(TSqlitePlanKey Key, TTsqlPlan Plan, int64_t Schema);
    // Forgets every plan; their statements are finalized as soon as no run holds them.
    void Clear() noexcept;

    size_t Capacity() const { return FCapacity; }
    // The most plans kept from now on (0: none); the least recently used go down to it.
    void SetCapacity(size_t Count);
    size_t Size() const { return FOrder.size(); }

private:
    using TEntry = std::pair<TSqlitePlanKey, std::shared_ptr<TSqliteKeptPlan>>;
    size_t FCapacity = DefaultCapacity;
    int64_t FSchema = -1;      // the version of the schema the plans kept belong to
    std::list<TEntry> FOrder;  // the most recently used first
    std::unordered_map<TSqlitePlanKey, std::list<TEntry>::iterator, TSqlitePlanKeyHash> FIndex;
};
