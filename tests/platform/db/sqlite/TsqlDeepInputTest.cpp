// Statements nested or chained far deeper than any program writes them, read by the embedded
// database on a thread with a 1 MB stack (the Windows default of the thread that loads the module):
// each ends in an answer or a refusal that names the bound, never in a crash.
#include "common/TempFolder.h"
#include "platform/db/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

namespace deep_input {

String Repeat(StringView Part, int Times) {
    String out;
    out.reserve(Part.size() * static_cast<size_t>(Times));
    for (int i = 0; i < Times; ++i) out += Part;
    return out;
}

// Runs Work on a thread of its own whose stack is Bytes long, and waits for it.
void OnStackOf(size_t Bytes, const std::function<void()>& Work) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, Bytes), 0);
    pthread_t thread;
    auto run = [](void* W) -> void* {
        (*static_cast<const std::function<void()>*>(W))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&Work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

constexpr size_t OneMegabyte = 1024 * 1024;

struct TDeepCase {
    const char* Name;
    String Sql;
    const char16_t* Answer;  // the first value of the answer, or nullptr for the refusal
    const char16_t* Refusal = u"The embedded database does not support expressions nested deeper than 300 levels.";
};

class TsqlDeepInput : public TempFolderTest {};

TEST_F(TsqlDeepInput, EveryDepthEndsInAnAnswerOrARefusalOnAOneMegabyteStack) {
    const int n = 100000;
    const String expressions = u"The embedded database does not support expressions nested deeper than 100 levels.";
    // as deep as the reading takes them, SQLite's parser does not
    const char16_t* const nested = u"The embedded database does not support expressions nested this deep.";
    const String statements = u"The embedded database does not support statements nested deeper than 64 levels.";
    const std::vector<TDeepCase> cases = {
        // "--" begins a comment: no expression follows
        {"minus", u"SELECT " + Repeat(u"-", n) + u"1", nullptr,
         u"The embedded database does not support a statement that ends after 'SELECT'."},
        {"minus-spaced", u"SELECT " + Repeat(u"- ", n) + u"1", nullptr},
        {"tilde", u"SELECT " + Repeat(u"~", n) + u"1", nullptr},
        {"not", u"SELECT 1 WHERE " + Repeat(u"NOT ", n) + u"1 = 1", nullptr},
        {"not-exists", u"SELECT 1 WHERE " + Repeat(u"NOT ", n) + u"EXISTS (SELECT 1)", nullptr},
        {"plus-chain", u"SELECT " + Repeat(u"1 + ", n) + u"1", nullptr},
        {"text-chain", u"SELECT " + Repeat(u"'a' + ", n) + u"'b'", nullptr},
        {"times-chain", u"SELECT 1" + Repeat(u" * 1", n), nullptr},
        {"minus-and-parentheses", u"SELECT " + Repeat(u"-(", 100) + Repeat(u"- ", n) + u"1" + Repeat(u")", 100),
         nullptr},
        {"parentheses-at-the-bound", u"SELECT " + Repeat(u"-(", 100) + u"1" + Repeat(u")", 100), nullptr, nested},
        {"case-at-the-bound", u"SELECT " + Repeat(u"CASE WHEN 1 = 1 THEN ", 100) + u"1" + Repeat(u" END", 100), nullptr,
         nested},
        {"calls-at-the-bound", u"SELECT " + Repeat(u"ABS(", 100) + u"1" + Repeat(u")", 100), nullptr, nested},
        {"parentheses", u"SELECT " + Repeat(u"(", n) + u"1" + Repeat(u")", n), nullptr, expressions.c_str()},
        {"case", u"SELECT " + Repeat(u"CASE WHEN 1 = 1 THEN ", n) + u"1" + Repeat(u" END", n), nullptr,
         expressions.c_str()},
        {"subqueries", u"SELECT " + Repeat(u"(SELECT ", n) + u"1" + Repeat(u")", n), nullptr, expressions.c_str()},
        {"in-lists", u"SELECT 1 WHERE 1 IN (" + Repeat(u"1 IN (", n) + u"1" + Repeat(u")", n + 1), nullptr,
         expressions.c_str()},
        {"if", Repeat(u"IF 1 = 1 ", n) + u"SELECT 1", nullptr, statements.c_str()},
        {"begin", Repeat(u"BEGIN ", n) + u"SELECT 1" + Repeat(u" END", n), nullptr, statements.c_str()},
        // as deep as the bounds let them, they answer
        {"minus-within", u"SELECT " + Repeat(u"- ", 20) + u"1", u"1"},
        {"not-within", u"SELECT 7 WHERE " + Repeat(u"NOT ", 21) + u"1 = 2", u"7"},
        {"plus-within", u"SELECT " + Repeat(u"1 + ", 10) + u"1", u"11"},
        {"minus-past-sqlite", u"SELECT " + Repeat(u"- ", 250) + u"1", nullptr, nested},
        {"plus-past-sqlite", u"SELECT " + Repeat(u"1 + ", 250) + u"1", nullptr, nested},
        {"case-within", u"SELECT " + Repeat(u"CASE WHEN 1 = 1 THEN ", 10) + u"5" + Repeat(u" END", 10), u"5"},
        {"subqueries-within", u"SELECT " + Repeat(u"(SELECT ", 10) + u"3" + Repeat(u")", 10), u"3"},
        {"if-within", Repeat(u"IF 1 = 1 ", 63) + u"SELECT 4", u"4"},
        {"begin-within", Repeat(u"BEGIN ", 63) + u"SELECT 6" + Repeat(u" END", 63), u"6"},
    };
    TSqliteBackend db;
    db.Open({{u"Database", Root() + u"/deep.db"}, {u"Create", u"1"}});
    for (const TDeepCase& c : cases) {
        SCOPED_TRACE(c.Name);
        String outcome;
        OnStackOf(OneMegabyte, [&] {
            try {
                const TDbResult r = db.Execute(c.Sql);
                outcome = r.Sets.empty() || r.Sets.back().Rows.empty() ? String(u"no rows")
                                                                       : r.Sets.back().Rows[0][0].AsString();
            } catch (const EDbError& e) {
                outcome = e.Message();
            }
        });
        EXPECT_EQ(U8(outcome), U8(c.Answer ? c.Answer : c.Refusal));
    }
}

}  // namespace deep_input
