// The translations a session of the embedded database keeps: a kept plan answers as a fresh
// translation does, a change of the schema (by the session, another session or another connection,
// rolled back or not) is seen by the next run of the same text, the values' kinds key the plan, a
// cursor reads its statement undisturbed, and the number kept stays within its bound.
#include "common/TempFolder.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kept_plans {

// A result as a test compares it: each column's field type and each value's text.
std::string ResultText(const TDbResult& R) {
    std::string out;
    for (const TDbResultSet& set : R.Sets) {
        out += "{";
        for (const TDbColumn& c : set.Columns) out += U8(c.Name) + ":" + std::to_string(c.DataType) + " ";
        for (const TDbRow& row : set.Rows) {
            out += "[";
            for (const Variant& v : row) out += (v.IsNull() ? std::string("NULL") : U8(v.AsString())) + "|";
            out += "]";
        }
        out += "}";
    }
    return out + " rows affected " + std::to_string(R.RowsAffected);
}

// What a text run with values answers: its result, or its error.
std::string Answer(TSqliteBackend& Session, StringView Sql, const std::vector<Variant>& Params = {}) {
    try {
        return ResultText(Session.Execute(Sql, Params));
    } catch (const EDbError& e) {
        return "error " + std::to_string(e.NativeCode) + ": " + U8(e.Message());
    }
}

// The insert whose translation reads the column's type: a text written into a datetime column
// is converted to the database's form of a date, into a varchar column it stays as written.
const char16_t* const kInsert = u"INSERT INTO T (Id, D) VALUES (:Id, :D)";
const char16_t* const kDateTable = u"CREATE TABLE T (Id int NOT NULL PRIMARY KEY, D datetime NULL)";
const char16_t* const kTextTable = u"CREATE TABLE T (Id int NOT NULL PRIMARY KEY, D varchar(30) NULL)";
const char16_t* const kStoredAsDate = u"2023-07-01 00:00:00.000";
const char16_t* const kStoredAsText = u"20230701";

class KeptPlans : public TempFolderTest {
protected:
    TDbParams Database(const String& Name = u"kept.db") {
        return {{u"Database", Root() + u"/" + Name}, {u"Create", u"1"}};
    }
    // The text D holds in the row Id, read past the backend's translations.
    static String Stored(TSqliteBackend& Session, int Id) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(Session.Handle(), "SELECT D FROM T WHERE Id = ?", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, Id);
        String out = u"<no row>";
        if (sqlite3_step(st) == SQLITE_ROW)
            out = Utf8ToString(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
    static void Insert(TSqliteBackend& Session, int Id) {
        Session.Execute(kInsert, {Variant(Id), Variant(String(kStoredAsText))});
    }
};

// Each case runs the insert before and after a change of the table T from a datetime column to a
// text column (or back), as a text and as a prepared statement; what the second run stores shows
// which translation it ran.
TEST_F(KeptPlans, AChangeOfTheSchemaIsSeenByTheNextRun) {
    struct TChangeCase {
        const char* Name;
        std::function<void(TSqliteBackend& Session, const TDbParams& Params)> Change;
        const char16_t* After;  // what the second insert stores
    };
    const auto remake = [](TSqliteBackend& S, const char16_t* Table) {
        S.Execute(u"DROP TABLE T");
        S.Execute(Table);
    };
    const std::vector<TChangeCase> cases = {
        {"by the session", [&](TSqliteBackend& S, const TDbParams&) { remake(S, kTextTable); }, kStoredAsText},
        {"by the session in one batch",
         [&](TSqliteBackend& S, const TDbParams&) { S.Execute(String(u"DROP TABLE T\r\n") + kTextTable); },
         kStoredAsText},
        {"by another session",
         [&](TSqliteBackend&, const TDbParams& P) {
             TSqliteBackend other;
             other.Open(P);
             remake(other, kTextTable);
         },
         kStoredAsText},
        {"by another connection past the backend",
         [&](TSqliteBackend&, const TDbParams& P) {
             sqlite3* raw = nullptr;
             sqlite3_open(U8(P[0].second).c_str(), &raw);
             sqlite3_exec(raw, "ALTER TABLE T RENAME TO Old; CREATE TABLE T (Id int PRIMARY KEY, D varchar(30))",
                          nullptr, nullptr, nullptr);
             sqlite3_close(raw);
         },
         kStoredAsText},
        // The transaction's own change is seen inside it and gone after its rollback; the schema's
        // version it reached is then reached again by another session's change to another schema.
        {"in a transaction rolled back, then by another session",
         [&](TSqliteBackend& S, const TDbParams& P) {
             S.StartTransaction();
             remake(S, kTextTable);
             Insert(S, 10);
             EXPECT_EQ(Stored(S, 10), kStoredAsText);
             S.Rollback();
             TSqliteBackend other;
             other.Open(P);
             remake(other, kDateTable);
         },
         kStoredAsDate},
        {"in a transaction rolled back, run again after",
         [&](TSqliteBackend& S, const TDbParams&) {
             S.StartTransaction();
             remake(S, kTextTable);
             Insert(S, 10);
             S.Rollback();
             Insert(S, 11);
             EXPECT_EQ(Stored(S, 11), kStoredAsDate);
         },
         kStoredAsDate},
        {"in a transaction committed",
         [&](TSqliteBackend& S, const TDbParams&) {
             S.StartTransaction();
             remake(S, kTextTable);
             Insert(S, 10);
             S.Commit();
         },
         kStoredAsText},
        {"in a transaction rolled back to a savepoint",
         [&](TSqliteBackend& S, const TDbParams&) {
             S.Execute(u"BEGIN TRAN");
             S.Execute(u"INSERT INTO T (Id) VALUES (20)");
             S.Execute(u"SAVE TRAN s");
             remake(S, kTextTable);
             Insert(S, 21);
             S.Execute(u"ROLLBACK TRAN s");
             S.Execute(u"COMMIT");
         },
         kStoredAsDate},
        {"made again as it was", [&](TSqliteBackend& S, const TDbParams&) { remake(S, kDateTable); }, kStoredAsDate},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDbParams params = Database(u"change-" + IntToStr(++n) + u".db");
        TSqliteBackend session;
        session.Open(params);
        session.Execute(kDateTable);
        Insert(session, 1);
        EXPECT_EQ(Stored(session, 1), kStoredAsDate);
        const std::unique_ptr<TDbStatement> prepared = session.Prepare(kInsert);
        prepared->Execute({Variant(3), Variant(String(kStoredAsText))});
        EXPECT_EQ(Stored(session, 3), kStoredAsDate);
        c.Change(session, params);
        Insert(session, 2);
        EXPECT_EQ(Stored(session, 2), c.After);
        prepared->Execute({Variant(4), Variant(String(kStoredAsText))});
        EXPECT_EQ(Stored(session, 4), c.After) << "the prepared statement";
        session.Close();
    }
}

// Two sessions whose databases hold T with other types run the same text in turns: each translates
// it by its own schema.
TEST_F(KeptPlans, SessionsOnOtherSchemasDoNotShareAPlan) {
    TSqliteBackend dates, texts;
    dates.Open(Database(u"dates.db"));
    texts.Open(Database(u"texts.db"));
    dates.Execute(kDateTable);
    texts.Execute(kTextTable);
    for (int id = 1; id <= 3; ++id) {
        Insert(dates, id);
        Insert(texts, id);
        EXPECT_EQ(Stored(dates, id), kStoredAsDate);
        EXPECT_EQ(Stored(texts, id), kStoredAsText);
    }
}

// The same texts with values of other kinds in turns, in a session that keeps its translations and in
// one that keeps none: the answers are the same, and each text is translated once for each list of
// kinds of its values.
TEST_F(KeptPlans, ValuesOfOtherKindsAnswerAsFreshTranslations) {
    const Variant date = Variant::FromDateTime(EncodeDate(2023, 7, 1) + EncodeTime(10, 0, 0, 0));
    struct TRunCase {
        const char16_t* Sql;
        std::vector<Variant> Params;
    };
    const std::vector<TRunCase> runs = {
        {u"SELECT :p", {Variant(7)}},
        {u"SELECT :p", {Variant(u"2023-07-01 10:00:00")}},
        {u"SELECT :p", {date}},
        {u"SELECT :p", {Variant(true)}},
        {u"SELECT :p", {Null()}},
        {u"SELECT :p", {Variant(7)}},
        {u"SELECT Id FROM T WHERE D = :d ORDER BY Id", {date}},
        {u"SELECT Id FROM T WHERE D = :d ORDER BY Id", {Variant(u"20230701 10:00")}},
        {u"SELECT Id FROM T WHERE D = :d ORDER BY Id", {date}},
        {u"SELECT Id FROM T WHERE Id = :i", {Variant(u"2")}},
        {u"SELECT Id FROM T WHERE Id = :i", {Variant(2)}},
        {u"SELECT Id FROM T WHERE Id = :i", {Variant(u"x")}},
        {u"SELECT COUNT(*) FROM T WHERE Id > :a AND Id < :b", {Variant(0), Variant(9)}},
        {u"SELECT COUNT(*) FROM T WHERE Id > :a AND Id < :b", {Variant(0)}},
        {u"SELECT COUNT(*) FROM T WHERE Id > :a AND Id < :b", {Variant(u"1"), Variant(9.5)}},
    };
    TSqliteBackend kept, fresh;
    fresh.SetKeptPlans(0);
    kept.Open(Database());
    fresh.Open(Database());
    kept.Execute(kDateTable);
    kept.Execute(u"INSERT INTO T (Id, D) VALUES (1, '20230701 10:00'), (2, '20230702'), (3, NULL)");
    const int64_t before = kept.Translations();
    for (const auto& r : runs) {
        SCOPED_TRACE(U8(r.Sql) + " with " + std::to_string(r.Params.size()) + " values");
        EXPECT_EQ(Answer(kept, r.Sql, r.Params), Answer(fresh, r.Sql, r.Params));
    }
    // Three runs repeat a text with the kinds of an earlier one; a text with too few values is
    // refused, not kept.
    EXPECT_EQ(kept.Translations() - before, static_cast<int64_t>(runs.size()) - 3);
}

// A cursor reads its rows from a kept statement while the same text runs again with other values:
// neither run disturbs the other's rows.
TEST_F(KeptPlans, ACursorKeepsItsStatementWhileTheTextRunsAgain) {
    TSqliteBackend session;
    session.Open(Database());
    session.Execute(u"CREATE TABLE N (Id int NOT NULL PRIMARY KEY, K int NOT NULL)");
    session.Execute(u"INSERT INTO N (Id, K) VALUES (1, 1), (2, 2), (3, 1), (4, 2), (5, 1)");
    const char16_t* const text = u"SELECT Id FROM N WHERE K = :k ORDER BY Id";
    const auto ids = [](TDbCursor& C, int Max) {
        std::vector<int> out;
        TDbRow row;
        while (static_cast<int>(out.size()) < Max && C.Next(row)) out.push_back(row.at(0).AsInteger());
        return out;
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto odd = session.OpenCursor(text, {Variant(1)});
        ASSERT_TRUE(odd);
        EXPECT_EQ(ids(*odd, 1), std::vector<int>({1}));
        auto even = session.OpenCursor(text, {Variant(2)});
        ASSERT_TRUE(even);
        EXPECT_EQ(ids(*even, 1), std::vector<int>({2}));
        EXPECT_EQ(Answer(session, text, {Variant(1)}), Answer(session, text, {Variant(1)}));
        EXPECT_EQ(ids(*odd, 9), std::vector<int>({3, 5}));
        EXPECT_EQ(ids(*even, 9), std::vector<int>({4}));
    }
    // A cursor left open when the session closes, and one that outlives the plan it came from.
    auto open = session.OpenCursor(text, {Variant(1)});
    session.SetKeptPlans(0);
    auto other = session.OpenCursor(text, {Variant(2)});
    EXPECT_EQ(ids(*other, 9), std::vector<int>({2, 4}));
    session.Close();
    EXPECT_EQ(ids(*open, 9), std::vector<int>({1, 3, 5}));
}

// A run of distinct texts keeps no more plans than the bound, the least recently used going first;
// with none kept, every run translates.
TEST_F(KeptPlans, TheLeastRecentlyUsedGoBeyondTheBound) {
    TSqliteBackend session;
    session.SetKeptPlans(3);
    session.Open(Database());
    const auto text = [](int N) { return u"SELECT " + IntToStr(N); };
    const auto translations = [&](std::initializer_list<int> Texts) {
        const int64_t before = session.Translations();
        for (int n : Texts) EXPECT_EQ(Answer(session, text(n)), Answer(session, text(n)));
        return session.Translations() - before;
    };
    EXPECT_EQ(translations({1, 2, 3}), 3);
    EXPECT_EQ(translations({1, 2, 3}), 0);
    EXPECT_EQ(translations({4}), 1);     // 1 goes
    EXPECT_EQ(translations({2, 3}), 0);  // 3, 2 and 4 kept, 4 the least recently used
    EXPECT_EQ(translations({1}), 1);     // 4 goes
    EXPECT_EQ(translations({3, 2, 1}), 0);
    for (int n = 10; n < 200; ++n) Answer(session, text(n));
    EXPECT_EQ(session.KeptPlans(), 3u);
    session.SetKeptPlans(0);
    EXPECT_EQ(session.KeptPlans(), 0u);
    EXPECT_EQ(translations({1, 1}), 4);
}

}  // namespace kept_plans
