// The translations a session keeps (see SqlitePlanCache.h).
#include "platform/db/sqlite/SqlitePlanCache.h"

#include <sqlite3.h>

#include <functional>
#include <string_view>

// Remembers translated plans together with their prepared statements, so that a repeated text can
// skip both steps. A caller asks Find first and, on null, translates and hands the plan to Keep;
// both move the entry to the front of FOrder, and SetCapacity drops entries from its back. FIndex
// holds iterators into FOrder, which splicing leaves valid, so the two must gain and lose entries
// together. While running a step, the caller owns the statement that Take gave it, until Give puts
// it back.
TSqlitePlanKey::TSqlitePlanKey(StringView Sql, const std::vector<Variant>& Params) : Text(Sql) {
    Types.reserve(Params.size());
    for (const Variant& v : Params) Types.push_back(v.VarType());
}

size_t TSqlitePlanKeyHash::operator()(const TSqlitePlanKey& Key) const noexcept {
    size_t h = std::hash<StringView>()(Key.Text);
    // The order of the types counts: from a text hash of 7, the types 1 and 2 give (7 * 31 + 1) *
    // 31 + 2 = 6760.
    for (TVarType t : Key.Types) h = h * 31 + t;
    return h;
}

TSqliteKeptPlan::~TSqliteKeptPlan() {
    // A statement still taken out has left a null here, on which sqlite3_finalize does nothing.
    for (auto& kept : FStatements) sqlite3_finalize(kept.second);
}

sqlite3_stmt* TSqliteKeptPlan::Take(const TTsqlStep& Step) noexcept {
    // Steps are told apart by address, so Step must be the very object inside this plan, not a
    // copy.
    for (auto& kept : FStatements)
        if (kept.first == &Step) return std::exchange(kept.second, nullptr);
    return nullptr;
}

void TSqliteKeptPlan::Give(const TTsqlStep& Step, sqlite3_stmt* St) noexcept {
    if (!St) return;
    sqlite3_reset(St);
    sqlite3_clear_bindings(St);
    for (auto& kept : FStatements)
        if (kept.first == &Step) {
            if (kept.second) sqlite3_finalize(St);
            else kept.second = St;
            return;
        }
    FStatements.emplace_back(&Step, St);
}

std::shared_ptr<TSqliteKeptPlan> TSqlitePlanCache::Find(const TSqlitePlanKey& Key, int64_t Schema) {
    if (Schema != FSchema) {
        Clear();
        FSchema = Schema;
        return nullptr;
    }
    const auto it = FIndex.find(Key);
    if (it == FIndex.end()) return nullptr;
    FOrder.splice(FOrder.begin(), FOrder, it->second);
    return it->second->second;
}

std::shared_ptr<TSqliteKeptPlan> TSqlitePlanCache::Keep(TSqlitePlanKey Key, TTsqlPlan Plan, int64_t Schema) {
    auto kept = std::make_shared<TSqliteKeptPlan>(std::move(Plan));
    if (FCapacity == 0) return kept;
    if (Schema != FSchema) {
        Clear();
        FSchema = Schema;
    }
    const auto it = FIndex.find(Key);
    if (it != FIndex.end()) {
        it->second->second = kept;
        FOrder.splice(FOrder.begin(), FOrder, it->second);
        return kept;
    }
    FOrder.emplace_front(std::move(Key), kept);
    FIndex.emplace(FOrder.front().first, FOrder.begin());
    SetCapacity(FCapacity);
    return kept;
}

void TSqlitePlanCache::Clear() noexcept {
    FIndex.clear();
    FOrder.clear();
}

void TSqlitePlanCache::SetCapacity(size_t Count) {
    FCapacity = Count;
    while (FOrder.size() > FCapacity) {
        // The index entry goes first, since its key is read from the list entry that pop_back
        // destroys.
        FIndex.erase(FOrder.back().first);
        FOrder.pop_back();
    }
}
