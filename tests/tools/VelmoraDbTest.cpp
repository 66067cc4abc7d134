// The velmora-db program as users run it: its help, the database it makes, seeding, and its refusals.
#include "catalog/EmbeddedSchema.h"
#include "common/RunCommand.h"
#include "common/TempFolder.h"
#include "platform/crypto/PasswordHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sys/wait.h>

namespace {

// Runs the velmora-db program through the shell in a fresh folder and checks it by exit status,
// printed text and the files it leaves. A test writes its seed or password files with Write, calls
// Run, then reads Output, which the next Run overwrites. Count opens the finished database through
// EmbeddedSchema, so a result is read back from the file itself and not taken from the tool's own
// words.
class VelmoraDb : public TempFolderTest {
protected:
    // Runs the tool in the test's folder; its exit status, with standard output and error in Output.
    int Run(const std::string& Args) {
        // Args goes to the shell unquoted, so a test can pass quoted words or a redirection such
        // as "< password.txt". The cd makes the relative names in Args resolve in the test's
        // folder, where Write puts its files.
        return RunCommand(std::string("cd '") + Folder.string() + "' && '" VELMORA_DB_PATH "' " + Args + " 2>&1",
                          Output);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next Run starts.
    void Write(const char* Name, const std::string& Text) { std::ofstream(Folder / Name, std::ios::binary) << Text; }
    int64_t Count(const char* File, const char16_t* Sql) {
        // The at() calls throw on a query that gives no set, row or column, so Sql must yield a
        // number in its first cell.
        auto s = EmbeddedSchema::OpenDatabase(Root() + u"/" + Utf8ToString(File), false);
        return s->Execute(Sql).Sets.at(0).Rows.at(0).at(0).AsInt64();
    }
    std::string Output;
};

TEST_F(VelmoraDb, HelpSaysHowToCreateSeedAndReplace) {
    EXPECT_EQ(Run("--help"), 0);
    for (const char* text :
         {"velmora-db create FILE [--seed SEEDFILE] [--replace]", "GO", "--replace",
          "Exit status: 0 done; 1 the database could not be made or seeded (an existing FILE is left"})
        EXPECT_NE(Output.find(text), std::string::npos) << text;
}

TEST_F(VelmoraDb, CreatesTheWholeSchemaAndLoadsASeed) {
    // One seed covers three forms of input: a UTF-8 byte order mark before the first statement, CR
    // LF line ends, and a last batch with no GO after it.
    Write("seed.sql", "\xEF\xBB\xBFINSERT INTO Departments (DepartmentNumber, Name) VALUES ('1', 'Reception')\r\nGO\r\n"
                      "INSERT INTO Country (FK_OldCountry, CountryName) VALUES (45, 'Danmark')\r\n");
    ASSERT_EQ(Run("create hotel.db --seed seed.sql"), 0) << Output;
    // sqlite_sequence is SQLite's own bookkeeping table. The prefix is compared with substr
    // because an underscore in LIKE matches any character. The expected figure has to change with
    // the number of tables in the schema.
    EXPECT_EQ(Count("hotel.db",
                    u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                    u"AND substr(name, 1, 5) <> 'tsql_'"),
              319);
    // The seed spells the name 'Reception'; SQLite's default comparison with 'RECEPTION' is
    // case-sensitive and would count 0.
    EXPECT_EQ(Count("hotel.db", u"SELECT COUNT(*) FROM Departments WHERE Name = 'RECEPTION'"), 1);
    EXPECT_EQ(Count("hotel.db", u"SELECT COUNT(*) FROM Country"), 1);
}

TEST_F(VelmoraDb, RefusesAnExistingFileUnlessToldToReplaceIt) {
    Write("seed.sql", "INSERT INTO Departments (DepartmentNumber, Name) VALUES ('1', 'Reception')\n");
    ASSERT_EQ(Run("create hotel.db --seed seed.sql"), 0) << Output;
    EXPECT_EQ(Run("create hotel.db"), 1);
    EXPECT_NE(Output.find("exists already"), std::string::npos) << Output;
    EXPECT_EQ(Count("hotel.db", u"SELECT COUNT(*) FROM Departments"), 1);
    // No seed is given this time, so the count falls from 1 to 0 only if the old rows went with
    // the old file.
    ASSERT_EQ(Run("create hotel.db --replace"), 0) << Output;
    EXPECT_EQ(Count("hotel.db", u"SELECT COUNT(*) FROM Departments"), 0);
}

// A create that fails, with --replace or without, leaves the database that was there byte for byte and
// nothing beside it.
TEST_F(VelmoraDb, AFailedCreateLeavesTheExistingDatabaseAsItWas) {
    Write("seed.sql", "INSERT INTO Departments (DepartmentNumber, Name) VALUES ('1', 'Reception')\n");
    Write("bad.sql",
          "INSERT INTO Departments (DepartmentNumber, Name) VALUES ('2', 'R')\nGO\nINSERT INTO Nope VALUES (1)\n");
    ASSERT_EQ(Run("create hotel.db --seed seed.sql"), 0) << Output;
    const std::string before = ReadBytes(Folder / "hotel.db");
    // Each call reads the folder anew. A set makes the comparison independent of the order in
    // which directory_iterator gives the names.
    const auto entries = [&] {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(Folder)) names.insert(e.path().filename().string());
        return names;
    };
    // Taken once the seeds and hotel.db exist, so a temporary or journal file left by a failed
    // create shows up as an extra name.
    const std::set<std::string> files = entries();
    const struct {
        const char* Args;
        const char* Says;
    } cases[] = {
        {"create hotel.db --seed bad.sql --replace", "bad.sql, the batch from line 3: no such table: Nope"},
        {"create hotel.db --replace --seed missing.sql", "the seed file missing.sql does not exist"},
        {"create hotel.db --seed seed.sql", "hotel.db exists already; it is left as it is (--replace makes it anew)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.Args), 1) << c.Args;
        EXPECT_NE(Output.find(c.Says), std::string::npos) << c.Args << ": " << Output;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print the bytes of both databases on
        // a failure.
        EXPECT_TRUE(ReadBytes(Folder / "hotel.db") == before) << c.Args << ": the database changed";
        EXPECT_EQ(entries(), files) << c.Args;
    }
    EXPECT_EQ(Count("hotel.db", u"SELECT COUNT(*) FROM Departments"), 1);

    // A folder of that name is not replaced, and nothing is made beside it.
    std::filesystem::create_directory(Folder / "taken.db");
    EXPECT_EQ(Run("create taken.db --replace"), 1);
    EXPECT_NE(Output.find("taken.db is a folder; give the name of the database file to make"), std::string::npos)
        << Output;
    EXPECT_TRUE(std::filesystem::is_directory(Folder / "taken.db"));
    std::set<std::string> withFolder = files;
    withFolder.insert("taken.db");
    EXPECT_EQ(entries(), withFolder);
}

TEST_F(VelmoraDb, HashPasswordPrintsTheSaltedHashOfThePasswordInCapitals) {
    ASSERT_EQ(Run("hash-password < /dev/null"), 1);
    EXPECT_NE(Output.find("no password on standard input"), std::string::npos) << Output;
    // Mixed case and a CR LF end: the match with GEHEIM-42 below holds only if the line end is
    // dropped and the letters are capitalised before hashing.
    Write("password.txt", "Geheim-42\r\n");
    ASSERT_EQ(Run("hash-password < password.txt"), 0) << Output;
    ASSERT_FALSE(Output.empty());
    const std::string hash = Output.substr(0, Output.find('\n'));
    EXPECT_EQ(hash.rfind("pbkdf2-sha256$600000$", 0), 0u) << Output;
    EXPECT_EQ(Output.find("Geheim"), std::string::npos);
    // A salted hash has no fixed text to compare with, so the printed line is checked through
    // PasswordHash, the counterpart that verifies it.
    EXPECT_TRUE(PasswordHash::Matches(u"GEHEIM-42", Utf8ToString(hash)));
    EXPECT_EQ(Run("hash-password extra"), 2);
}

TEST_F(VelmoraDb, BadInputFailsClearlyAndLeavesNoFile) {
    // Status 2 stands for a command line that is refused, status 1 for a well-formed command whose
    // files cannot be used.
    const struct {
        const char* Args;
        int Status;
        const char* Says;
    } cases[] = {
        {"", 2, "no command given"},
        {"drop hotel.db", 2, "unknown command 'drop'"},
        {"create", 2, "create needs the database file"},
        {"create a.db b.db", 2, "more than one database file"},
        {"create hotel.db --seed", 2, "--seed needs a file name"},
        {"create hotel.db --force", 2, "unknown option '--force'"},
        {"create hotel.db --seed missing.sql", 1, "the seed file missing.sql does not exist"},
        {"create hotel.db --seed bad.sql", 1, "bad.sql, the batch from line 3: no such table: Nope"},
        {"create no/such/folder/hotel.db", 1, "hotel.db"},
        {"create sub", 1,
         "velmora-db: sub is a folder; give the name of the database file to make (sub/hotel.db, say)"},
        {"create hotel.db --seed sub", 1, "velmora-db: the seed file sub is a folder; give the seed file itself"},
        {"create hotel.db --seed empty.sql", 1,
         "velmora-db: the seed file empty.sql holds no statement (it is empty, or only blank lines, GO and comments); "
         "no database was made"},
    };
    std::filesystem::create_directory(Folder / "sub");
    // Not an empty file: it has a byte order mark, a comment, a GO and blanks, yet no statement to
    // run.
    Write("empty.sql", "\xEF\xBB\xBF\r\n-- no rows yet\r\nGO\r\n  \r\n");
    Write("bad.sql",
          "INSERT INTO Departments (DepartmentNumber, Name) VALUES ('1', 'R')\nGO\nINSERT INTO Nope VALUES (1)\n");
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.Args), c.Status) << c.Args;
        EXPECT_NE(Output.find(c.Says), std::string::npos) << c.Args << ": " << Output;
        // Checked after each case, so a leftover is reported with the arguments that made it.
        EXPECT_FALSE(std::filesystem::exists(Folder / "hotel.db")) << c.Args;
    }
}

}  // namespace
