// The stored-procedure component on the embedded database, against a stand-in procedure: the
// parameters the server describes, outputs and the return status brought back, the result as a
// data set, and the texts that reach the server.
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlStoredProc.h"
#include "platform/db/sqlite/SqliteServerObjects.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// spScale Factor, Amount OUTPUT, Note: Amount := Amount * Factor; one row (Factor, Note) back;
// the arguments as the stand-in received them are kept.
std::vector<TSqliteProcArg>& Received() {
    static auto* args = new std::vector<TSqliteProcArg>();
    return *args;
}

TDbResult Scale(TDbBackend&, std::vector<TSqliteProcArg>& Args) {
    Received() = Args;
    Variant factor, note;
    TSqliteProcArg* amount = nullptr;
    for (auto& a : Args) {
        if (SameText(a.Name, u"Factor")) factor = a.Value;
        if (SameText(a.Name, u"Note")) note = a.Value;
        if (SameText(a.Name, u"Amount")) amount = &a;
    }
    if (amount && !amount->Value.IsNull() && !factor.IsNull())
        amount->Value = Variant(amount->Value.AsInteger() * factor.AsInteger());
    TDbResult r;
    r.Sets.push_back({{{u"Factor", ftInteger}, {u"Note", ftString, 20}}, {{factor, note}}});
    return r;
}

class SqlStoredProc : public ::testing::Test {
protected:
    void SetUp() override {
        static int n = 0;
        File = fs::temp_directory_path() /
               ("velmora-proc-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".db");
        RegisterSqliteProcedure(u"spScale", Scale,
                                {{u"Factor", ftInteger}, {u"Amount", ftInteger, true}, {u"Note", ftString}});
        Connection.SetDriverName(u"SQLite");
        Connection.GetParams().Add(u"Database=" + Utf8ToString(File.string()));
        Connection.GetParams().Add(u"Create=1");
        Connection.Open();
    }
    void TearDown() override {
        Connection.Close();
        UnregisterSqliteProcedure(u"spScale");
        Received().clear();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
    fs::path File;
    TSQLConnection Connection{nullptr};
};

TEST_F(SqlStoredProc, ReadsTheParametersTheServerDescribesWithTheirDirections) {
    TSQLStoredProc p(nullptr);
    p.SetSQLConnection(&Connection);
    p.SetStoredProcName(u"spScale");
    struct Case {
        const char16_t* Name;
        TParamType Type;
        TFieldType DataType;
    };
    const Case expected[] = {{u"RETURN_VALUE", ptResult, ftInteger},
                             {u"Factor", ptInput, ftInteger},
                             {u"Amount", ptInputOutput, ftInteger},
                             {u"Note", ptInput, ftString}};
    ASSERT_EQ(p.GetParams().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.GetParams()[i].GetName(), expected[i].Name);
        EXPECT_EQ(p.GetParams()[i].GetParamType(), expected[i].Type) << i;
        EXPECT_EQ(p.GetParams()[i].GetDataType(), expected[i].DataType) << i;
    }
    // A procedure the server does not know describes nothing; its call fails naming it.
    TSQLStoredProc missing(nullptr);
    missing.SetSQLConnection(&Connection);
    missing.SetStoredProcName(u"spMissing");
    EXPECT_EQ(missing.GetParams().Count(), 0);
    try {
        missing.ExecProc();
        FAIL() << "no exception";
    } catch (const EDbError& e) {
        EXPECT_NE(e.Message().find(u"spMissing"), String::npos) << U8(e.Message());
    }
}

TEST_F(SqlStoredProc, ExecProcBringsBackTheOutputsAndTheReturnStatus) {
    TSQLStoredProc p(nullptr);
    p.SetStoredProcName(u"spScale");  // no connection yet: read when it is set, values kept
    p.GetParams().CreateParam(ftInteger, u"Factor", ptInput).SetAsInteger(3);
    p.SetSchemaName(u"dbo");
    p.SetSQLConnection(&Connection);
    EXPECT_EQ(p.ParamByName(u"Factor").GetAsInteger(), 3);
    p.ParamByName(u"Amount").SetAsInteger(14);
    p.ExecProc();
    EXPECT_EQ(p.ParamByName(u"Amount").GetAsInteger(), 42);
    EXPECT_EQ(p.ParamByName(u"RETURN_VALUE").GetAsInteger(), 0);
    EXPECT_TRUE(p.ParamByName(u"Note").IsNull());
    // By name, the output as the caller gave it; the input never set is left out, so that the
    // procedure's own default applies, and one set to NULL goes in as NULL.
    ASSERT_EQ(Received().size(), 2u);
    EXPECT_EQ(Received()[0].Name, u"Factor");
    EXPECT_FALSE(Received()[0].Output);
    EXPECT_EQ(Received()[1].Value.AsInteger(), 14);
    EXPECT_TRUE(Received()[1].Output);
    EXPECT_NE(Connection.Backend().LastStatement().find(u"EXEC @Out0 = [dbo].[spScale] @Factor = :p2"), String::npos)
        << U8(Connection.Backend().LastStatement());
    EXPECT_EQ(Connection.Backend().LastStatement().find(u"@Note"), String::npos)
        << U8(Connection.Backend().LastStatement());
    p.ParamByName(u"Note").Clear();
    p.ExecProc();
    ASSERT_EQ(Received().size(), 3u);
    EXPECT_EQ(Received()[2].Name, u"Note");
    EXPECT_TRUE(Received()[2].Value.IsNull());
    // An output that was never given a value goes in as NULL.
    p.ParamByName(u"Amount").Clear();
    p.ExecProc();
    EXPECT_TRUE(p.ParamByName(u"Amount").IsNull());
}

TEST_F(SqlStoredProc, OpenedItIsADataSetOverTheFirstResult) {
    TSQLStoredProc p(nullptr);
    p.SetSQLConnection(&Connection);
    p.SetStoredProcName(u"spScale");
    p.ParamByName(u"Factor").SetAsInteger(2);
    p.ParamByName(u"Note").SetAsString(u"it's");
    p.ParamByName(u"Amount").SetAsInteger(5);
    p.Open();
    ASSERT_FALSE(p.Eof());
    EXPECT_EQ(p.FieldByName(u"Factor").GetAsInteger(), 2);
    EXPECT_EQ(p.FieldByName(u"Note").GetAsString(), u"it's");
    EXPECT_EQ(p.ParamByName(u"Amount").GetAsInteger(), 10);
    p.Next();
    EXPECT_TRUE(p.Eof());  // the outputs' own row is not part of the result
}

TEST_F(SqlStoredProc, NamesCannotChangeTheCall) {
    TSQLStoredProc p(nullptr);
    p.SetSQLConnection(&Connection);
    p.SetStoredProcName(u"spScale] @Factor = 1; DELETE FROM x --");
    try {
        p.ExecProc();
        FAIL() << "no exception";
    } catch (const EDbError& e) {
        EXPECT_NE(e.Message().find(u"Could not find stored procedure 'spScale] @Factor = 1; DELETE FROM x --'"),
                  String::npos)
            << U8(e.Message());
    }
    TSQLStoredProc q(nullptr);
    q.SetSQLConnection(&Connection);
    q.SetStoredProcName(u"spScale");
    q.GetParams().CreateParam(ftInteger, u"Factor = 1; --", ptInput).SetAsInteger(1);
    EXPECT_THROW(q.ExecProc(), EDatabaseError);
    EXPECT_TRUE(Received().empty());
}

}  // namespace
