// The query and connection components on the embedded database.
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh database file with table T of three rows, the last with a NULL in B; the
// connection is opened here and closed in TearDown.
class SqlQuery : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and this counter keep file names apart between test programs running at
        // once and between tests in one run.
        static int n = 0;
        File = fs::temp_directory_path() / ("velmora-query-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".db");
        Connection.SetDriverName(u"SQLite");
        Connection.GetParams().Add(u"Database=" + Utf8ToString(File.string()));
        Connection.GetParams().Add(u"Create=1");
        Connection.Open();
        Connection.ExecuteDirect(u"CREATE TABLE T (A int, B varchar(20))");
        Connection.ExecuteDirect(u"INSERT INTO T VALUES (1, 'one'), (2, 'two'), (3, NULL)");
    }
    void TearDown() override {
        Connection.Close();
        // SQLite may leave write-ahead log files beside the database; fs::remove just returns
        // false for one that is not there.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
    fs::path File;
    TSQLConnection Connection{nullptr};
};

TEST_F(SqlQuery, ParametersAreFoundOutsideQuotesBracketsAndComments) {
    TSQLQuery q(nullptr);
    q.GetSQL().Add(u"SELECT [a:b], ':c' /* :d */ FROM T -- :e");
    // The comment opened by two dashes ends with the first line, so :A on this line counts; :a is
    // the same parameter, and the first spelling is kept.
    q.GetSQL().Add(u"WHERE A = :A OR A = :a OR B = :B");
    ASSERT_EQ(q.GetParams().Count(), 2);
    EXPECT_EQ(q.GetParams()[0].GetName(), u"A");
    EXPECT_EQ(q.GetParams()[1].GetName(), u"B");
    EXPECT_THROW(q.ParamByName(u"c"), EDatabaseError);
}

TEST_F(SqlQuery, OpensAndReadsForward) {
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    q.GetSQL().SetText(u"SELECT A, B FROM T WHERE A >= :Low ORDER BY A");
    q.ParamByName(u"Low").SetAsInteger(2);
    q.Open();
    ASSERT_TRUE(q.GetActive());
    EXPECT_EQ(q.FieldCount(), 2);
    EXPECT_EQ(q.FieldByName(u"b").GetDataType(), ftString);
    EXPECT_EQ(q.FieldByName(u"A").GetAsInteger(), 2);
    EXPECT_EQ(q.Fields(1).GetAsString(), u"two");
    // The cursor only moves forward: First is accepted while the first row is current and raises
    // once Next has left it.
    q.First();  // still at the start
    q.Next();
    EXPECT_EQ(q.FieldByName(u"A").GetAsInteger(), 3);
    EXPECT_TRUE(q.FieldByName(u"B").IsNull());
    EXPECT_EQ(q.FieldByName(u"B").GetAsString(), u"");
    EXPECT_THROW(q.First(), EDatabaseError);
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.FieldByName(u"C"), EDatabaseError);
    q.Close();
    EXPECT_FALSE(q.GetActive());
}

TEST_F(SqlQuery, ValuesAreKeptByNameWhenTheTextChangesAndBoundAtEachPlace) {
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    q.GetSQL().SetText(u"SELECT COUNT(*) FROM T WHERE A = :X");
    q.ParamByName(u"X").SetAsInteger(1);
    // The new text keeps the value 1 of X, which is bound at two places: A = 1 finds row 1, A = 3
    // finds row 3 and A + 1 = 1 finds none.
    q.GetSQL().SetText(u"SELECT COUNT(*) FROM T WHERE A = :X OR A = :Y OR A + 1 = :X");
    q.ParamByName(u"Y").SetAsInteger(3);
    q.Open();
    EXPECT_EQ(q.Fields(0).GetAsInteger(), 2);  // rows 1 and 3; the second X reads 1 as well
}

TEST_F(SqlQuery, ExecSqlCountsRowsAndRefusesParametersWithoutValue) {
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    q.GetSQL().SetText(u"UPDATE T SET B = :B WHERE A < :A");
    q.ParamByName(u"A").SetAsInteger(3);
    // B has no value yet, which differs from NULL, so the statement is refused.
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    q.ParamByName(u"B").Clear();  // NULL is a value
    // Rows 1 and 2 have A below 3.
    EXPECT_EQ(q.ExecSQL(), 2);
    EXPECT_EQ(q.GetRowsAffected(), 2);
    q.GetSQL().SetText(u"DELETE FROM T");
    EXPECT_THROW(q.Open(), EDatabaseError);  // no cursor
}

TEST_F(SqlQuery, ClosingOrFreeingTheConnectionReachesItsQueries) {
    TSQLQuery q(nullptr);
    {
        TSQLConnection other(nullptr);
        other.SetDriverName(u"SQLite");
        other.GetParams().Add(u"Database=" + Utf8ToString(File.string()));
        q.SetSQLConnection(&other);
        q.GetSQL().SetText(u"SELECT * FROM T");
        q.Open();
        // Closing the connection closes its open query too, yet the query keeps its link and can
        // reopen both.
        other.Close();
        EXPECT_FALSE(q.GetActive());
        q.Open();  // opens the connection again
        EXPECT_TRUE(other.GetConnected());
    }
    // The destroyed connection has cleared the query's pointer, so Open raises instead of reaching
    // freed memory.
    EXPECT_EQ(q.GetSQLConnection(), nullptr);
    EXPECT_FALSE(q.GetActive());
    EXPECT_THROW(q.Open(), EDatabaseError);
}

}  // namespace
