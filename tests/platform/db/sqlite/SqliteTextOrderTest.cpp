// The order of texts under the hotel database's collation on a real embedded database: words with
// accents, letter case, blanks, hyphens and the letters ß and æ sorted and compared as varchar and as
// nvarchar with the server's answers (ORDER BY, < and BETWEEN, MIN and MAX, LIKE's ranges, a ranking
// window, GROUP BY, the index look-ups), and a database whose indexes were built in the order of an
// earlier version, which must find every row by its index once opened.
#include "common/TempFolder.h"
#include "platform/db/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <string>
#include <thread>
#include <vector>

namespace text_order {

// Each word twice: as varchar (V) and as nvarchar (N), each column with an index of its own.
const char16_t* const kWords[] = {
    u"Berg", u"Åberg",     u"Olsson", u"Östlund", u"Zetterlund", u"adam", u"co-op", u"coat",
    u"coop", u"ÖSTLUND  ", u"Strauß", u"Strauss", u"Strausz",    u"Ærø",  u"Aero",
};

std::string Joined(const TDbResult& R) {
    std::string out;
    if (R.Sets.empty()) return "no result";
    for (const auto& row : R.Sets.back().Rows) {
        if (!out.empty()) out += ",";
        out += row.at(0).IsNull() ? "NULL" : U8(row.at(0).AsString());
    }
    return out;
}

class SqliteTextOrder : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        Db.Open({{u"Database", Root() + u"/words.db"}, {u"Create", u"1"}});
        Db.Execute(u"CREATE TABLE W (Id int NOT NULL PRIMARY KEY, V varchar(30) NULL, N nvarchar(30) NULL)");
        Db.Execute(u"CREATE INDEX IX_W_V ON W (V)");
        Db.Execute(u"CREATE INDEX IX_W_N ON W (N)");
        int id = 0;
        for (const char16_t* w : kWords)
            Db.Execute(u"INSERT INTO W (Id, V, N) VALUES (:i, :v, :n)", {Variant(++id), Variant(w), Variant(w)});
    }
    void TearDown() override {
        Db.Close();
        TempFolderTest::TearDown();
    }
    TSqliteBackend Db;
};

struct TCase {
    const char16_t* Sql;
    const char* Answer;  // the values of the first column, comma-separated
};

TEST_F(SqliteTextOrder, WordsSortAndCompareInTheServersOrder) {
    const TCase cases[] = {
        // varchar: character by character, an accented letter after its base letter and before the
        // next, hyphens among the symbols before the letters, ß a letter after s.
        {u"SELECT V FROM W ORDER BY V, Id",
         "adam,Aero,Åberg,Ærø,Berg,co-op,coat,coop,Olsson,Östlund,ÖSTLUND  ,Strauss,Strausz,Strauß,Zetterlund"},
        {u"SELECT V FROM W ORDER BY V DESC, Id", "Zetterlund,Strauß,Strausz,Strauss,Östlund,ÖSTLUND  ,Olsson,coop,"
                                                 "coat,co-op,Berg,Ærø,Åberg,Aero,adam"},
        // nvarchar: letters first across the whole text, accents after, ß as ss and æ as ae, the
        // hyphen counted only between texts otherwise equal.
        {u"SELECT N FROM W ORDER BY N, Id",
         "Åberg,adam,Aero,Ærø,Berg,coat,coop,co-op,Olsson,Östlund,ÖSTLUND  ,Strauß,Strauss,Strausz,Zetterlund"},
        {u"SELECT COUNT(*) FROM W WHERE V < 'B'", "4"},
        {u"SELECT COUNT(*) FROM W WHERE N < N'B'", "4"},
        {u"SELECT V FROM W WHERE V > 'O' AND V < 'P' ORDER BY Id", "Olsson,Östlund,ÖSTLUND  "},
        {u"SELECT V FROM W WHERE V BETWEEN 'A' AND 'BERG' ORDER BY V, Id", "adam,Aero,Åberg,Ærø,Berg"},
        {u"SELECT N FROM W WHERE N BETWEEN N'ab' AND N'ad' ORDER BY N", "Åberg"},
        {u"SELECT MIN(V) FROM W", "adam"},
        {u"SELECT MIN(N) FROM W", "Åberg"},
        {u"SELECT MAX(V) FROM W WHERE V < 'T'", "Strauß"},
        {u"SELECT MAX(N) FROM W WHERE N < N'T'", "Strausz"},
        {u"SELECT MAX(X.T) FROM (SELECT 'Åberg' AS T UNION ALL SELECT 'Zetterlund' UNION ALL SELECT 'Berg') X",
         "Zetterlund"},
        {u"SELECT COUNT(*) FROM W WHERE V LIKE '[a-c]%'", "8"},
        {u"SELECT COUNT(*) FROM W WHERE N LIKE N'[a-c]%'", "8"},
        {u"SELECT V FROM W WHERE V LIKE '[n-p]%' ORDER BY Id", "Olsson,Östlund,ÖSTLUND  "},
        {u"SELECT V FROM W WHERE V LIKE 'ö%' ORDER BY Id", "Östlund,ÖSTLUND  "},
        {u"SELECT V FROM W WHERE V LIKE 'O%'", "Olsson"},
        {u"SELECT X.R FROM (SELECT Id, RANK() OVER (ORDER BY V) AS R FROM W) X WHERE X.Id IN (2, 10) ORDER BY X.Id",
         "3,10"},
        {u"SELECT X.R FROM (SELECT Id, RANK() OVER (ORDER BY N) AS R FROM W) X WHERE X.Id IN (2, 12) ORDER BY X.Id",
         "1,12"},
        {u"SELECT COUNT(*) FROM (SELECT V FROM W GROUP BY V) X", "14"},
        {u"SELECT COUNT(*) FROM (SELECT N FROM W GROUP BY N) X", "13"},
        {u"SELECT Id FROM W WHERE V = 'östlund' ORDER BY Id", "4,10"},
        {u"SELECT Id FROM W WHERE N = N'STRAUSS' ORDER BY Id", "11,12"},
        {u"SELECT Id FROM W WHERE V = 'STRAUSS' ORDER BY Id", "12"},
        // A varchar column meeting a national text compares in the national order.
        {u"SELECT Id FROM W WHERE V = N'STRAUSS' ORDER BY Id", "11,12"},
        {u"SELECT Id FROM W WHERE N'STRAUSS' = V ORDER BY Id", "11,12"},
        {u"SELECT Id FROM W WHERE V < N'ad' ORDER BY Id", "2"},
        {u"SELECT Id FROM W WHERE V IN (N'STRAUSS', N'Berg') ORDER BY Id", "1,11,12"},
        {u"SELECT Id FROM W WHERE V IN ('STRAUSS', 'Berg') ORDER BY Id", "1,12"},
        {u"SELECT Id FROM W WHERE V = 'Aerø'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.Sql));
        EXPECT_EQ(Joined(Db.Execute(c.Sql)), c.Answer);
    }
}

TEST_F(SqliteTextOrder, TwoValuesCompareByTheirType) {
    struct TCompare {
        const char16_t* Condition;
        bool Holds;
    };
    const TCompare cases[] = {
        {u"'Åberg' < 'Berg'", true},
        {u"'ä' < 'b'", true},
        {u"'o' < 'ö'", true},
        {u"'ö' < 'p'", true},
        {u"'Ö' = 'O'", false},
        {u"'Berg  ' = 'BERG'", true},
        {u"'adam' < 'Åberg'", true},
        {u"N'Åberg' < N'adam'", true},
        {u"'co-op' < 'coat'", true},
        {u"N'coop' < N'co-op'", true},
        {u"N'co-op' < N'cork'", true},
        {u"N'coat' < N'co-op'", true},
        {u"'Strauß' = 'Strauss'", false},
        {u"N'Strauß' = N'Strauss'", true},
        {u"'æ' = 'ae'", false},
        {u"N'Æ' = N'ae'", true},
        {u"N'Öl' = N'öl '", true},
        {u"'s' < 'ß' AND 'ß' < 't'", true},
        {u"'ø' > 'ö' AND 'ø' < 'p'", true},
        {u"'þ' > 'z'", true},
        {u"'é' BETWEEN 'e' AND 'f'", true},
        {u"'Ö' LIKE '[o-p]'", true},
        {u"'Ö' LIKE '[o]'", false},
        {u"N'Æ' LIKE N'[a-b]'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.Condition));
        EXPECT_EQ(Joined(Db.Execute(String(u"SELECT CASE WHEN ") + c.Condition + u" THEN 1 ELSE 0 END")),
                  c.Holds ? "1" : "0");
    }
}

// The comparison of the versions before the order had one: case-folded code points.
int OldOrder(void*, int Bytes1, const void* S1, int Bytes2, const void* S2) {
    auto trimmed = [](const void* S, int Bytes) {
        const auto* s = static_cast<const UChar*>(S);
        int32_t n = Bytes / 2;
        while (n > 0 && s[n - 1] == u' ') --n;
        return n;
    };
    UErrorCode err = U_ZERO_ERROR;
    const int r = u_strCaseCompare(static_cast<const UChar*>(S1), trimmed(S1, Bytes1), static_cast<const UChar*>(S2),
                                   trimmed(S2, Bytes2), U_FOLD_CASE_DEFAULT, &err);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// The words a unique index of the old order took for another: Östlund in capitals, and Strauß, which
// it read as Strauss.
bool OneWithAnother(const char16_t* Word) { return String(Word) == u"ÖSTLUND  " || String(Word) == u"Strauß"; }

TEST_F(SqliteTextOrder, ADatabaseIndexedInTheOldOrderFindsEveryRowByItsIndex) {
    const std::string file = U8(Root()) + "/old.db";
    {
        sqlite3* old = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &old), SQLITE_OK);
        sqlite3_create_collation(old, "TSQL", SQLITE_UTF16, nullptr, OldOrder);
        ASSERT_EQ(
            sqlite3_exec(old,
                         "PRAGMA journal_mode=WAL; CREATE TABLE Guest (Id int NOT NULL PRIMARY KEY, Name varchar(30) "
                         "COLLATE TSQL NULL); CREATE UNIQUE INDEX IX_Guest_Name ON Guest (Name)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        int id = 0;
        for (const char16_t* w : kWords) {
            if (OneWithAnother(w)) continue;
            const std::string sql = "INSERT INTO Guest VALUES (" + std::to_string(++id) + ", '" + U8(w) + "')";
            ASSERT_EQ(sqlite3_exec(old, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        }
        sqlite3_close(old);
    }
    // Several sessions open it at once; one rebuilds its index, every one finds every row by it.
    std::vector<std::string> failures(4);
    std::vector<std::thread> sessions;
    for (size_t s = 0; s < failures.size(); ++s)
        sessions.emplace_back([&, s] {
            try {
                TSqliteBackend db;
                db.Open({{u"Database", Utf8ToString(file)}});
                int id = 0;
                for (const char16_t* w : kWords) {
                    if (OneWithAnother(w)) continue;
                    const std::string got =
                        Joined(db.Execute(u"SELECT Id FROM Guest WHERE Name = :n", {Variant(UpperCase(w))}));
                    if (got != std::to_string(++id)) failures[s] += U8(w) + " found " + got + "; ";
                }
                const std::string range =
                    Joined(db.Execute(u"SELECT Name FROM Guest WHERE Name >= 'A' AND Name < 'C' ORDER BY Name"));
                if (range != "adam,Aero,Åberg,Ærø,Berg") failures[s] += "A to C gives " + range + "; ";
            } catch (const std::exception& e) {
                failures[s] += e.what();
            }
        });
    for (auto& t : sessions) t.join();
    for (const auto& f : failures) EXPECT_EQ(f, "");
    // The order is recorded, so that the next session finds the indexes in its order.
    sqlite3* done = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &done), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(done, "PRAGMA user_version", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_NE(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(done);
}

}  // namespace text_order
