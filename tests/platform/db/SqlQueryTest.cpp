// The query and connection components on the embedded database.
#include "common/TargetSkips.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Drives a query component against a small SQLite file made new for each test: SetUp creates table
// T with the rows (1, 'one'), (2, 'two') and (3, NULL), and TearDown closes the connection and
// deletes the file. A typical test attaches a local query to the shared Connection, sets the SQL
// text, fills the parameters found in it, then calls Open or ExecSQL and checks fields, cursor,
// events or errors. The expected counts and values rest on those three rows, so changing them
// breaks tests throughout. Queries are locals of the test body and are gone before TearDown closes
// the connection.
class SqlQuery : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_EMBEDDED_DATABASE();
        // The process id separates test programs running at once, the counter separates the tests
        // within one.
        static int n = 0;
        File = fs::temp_directory_path() /
               ("velmora-query-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".db");
        Connection.SetDriverName(u"SQLite");
        Connection.GetParams().Add(u"Database=" + Utf8ToString(File.string()));
        // Without this, opening a database file that does not exist yet fails.
        Connection.GetParams().Add(u"Create=1");
        Connection.Open();
        Connection.ExecuteDirect(u"CREATE TABLE T (A int, B varchar(20))");
        Connection.ExecuteDirect(u"INSERT INTO T VALUES (1, 'one'), (2, 'two'), (3, NULL)");
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp. File is then still empty, and the loop below
        // would try to remove "-wal" and "-shm" in the current directory.
        if (IsSkipped()) return;
        // Must come before the removal, so that SQLite has let go of the file. The two suffixes
        // are its write-ahead-log side files; removing one that is not there is no error.
        Connection.Close();
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
    fs::path File;
    TSQLConnection Connection{nullptr};
};

TEST_F(SqlQuery, ParametersAreFoundOutsideQuotesBracketsAndComments) {
    TSQLQuery q(nullptr);
    // Each colon on this line is inside brackets, quotes or a comment. The "--" comment ends with
    // the line, so the parameters on the next one still count: :A and :a are one parameter under
    // its first spelling, :B the second. No connection is needed for this.
    q.GetSQL().Add(u"SELECT [a:b], ':c' /* :d */ FROM T -- :e");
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
    // Low = 2 leaves out row 1, so the cursor starts on A = 2 and has just one more row, the one
    // whose B is NULL.
    q.ParamByName(u"Low").SetAsInteger(2);
    q.Open();
    ASSERT_TRUE(q.GetActive());
    EXPECT_EQ(q.FieldCount(), 2);
    // Field names are found without regard to letter case.
    EXPECT_EQ(q.FieldByName(u"b").GetDataType(), ftString);
    EXPECT_EQ(q.FieldByName(u"A").GetAsInteger(), 2);
    EXPECT_EQ(q.Fields(1).GetAsString(), u"two");
    q.First();  // still at the start
    q.Next();
    EXPECT_EQ(q.FieldByName(u"A").GetAsInteger(), 3);
    EXPECT_TRUE(q.FieldByName(u"B").IsNull());
    EXPECT_EQ(q.FieldByName(u"B").GetAsString(), u"");
    // First is accepted only while the cursor has not left the first row; here it stands on the
    // second, and a row passed cannot be reached again.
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
    // The new text keeps X = 1 and adds Y without a value. The condition becomes A = 1 OR A = 3 OR
    // A + 1 = 1. Were the third place given Y's 3 by mistake, row 2 would match as well and the
    // count would be 3.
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
    // A has its value but B was never set, and one parameter without a value is enough to refuse
    // the statement.
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    q.ParamByName(u"B").Clear();  // NULL is a value
    EXPECT_EQ(q.ExecSQL(), 2);
    EXPECT_EQ(q.GetRowsAffected(), 2);
    q.GetParams().Clear();  // an emptied list is refused as well, never read past
    // The text still holds :B and :A while the list has no entries for them.
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    q.GetSQL().SetText(u"DELETE FROM T");
    EXPECT_THROW(q.Open(), EDatabaseError);  // no cursor
}

TEST_F(SqlQuery, ClosingOrFreeingTheConnectionReachesItsQueries) {
    TSQLQuery q(nullptr);
    {
        // The inner block ends this connection's life while q lives on, so its destructor has to
        // detach the query; otherwise q would keep a dangling pointer.
        TSQLConnection other(nullptr);
        other.SetDriverName(u"SQLite");
        // No Create entry is needed, as SetUp has already made the file.
        other.GetParams().Add(u"Database=" + Utf8ToString(File.string()));
        q.SetSQLConnection(&other);
        q.GetSQL().SetText(u"SELECT * FROM T");
        q.Open();
        other.Close();
        EXPECT_FALSE(q.GetActive());
        q.Open();  // opens the connection again
        EXPECT_TRUE(other.GetConnected());
    }
    EXPECT_EQ(q.GetSQLConnection(), nullptr);
    EXPECT_FALSE(q.GetActive());
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST_F(SqlQuery, DuplicateColumnNamesGetTheFirstFreeNumber) {
    // The real column MarkAsDeleted_1 occupies the number that a renamed duplicate would take
    // first.
    Connection.ExecuteDirect(u"CREATE TABLE D (MarkAsDeleted int, MarkAsDeleted_1 int)");
    Connection.ExecuteDirect(u"INSERT INTO D VALUES (7, 8)");
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    q.GetSQL().SetText(
        u"SELECT d.MarkAsDeleted, t.A AS MarkAsDeleted, d.MarkAsDeleted_1, t.A AS markasdeleted FROM D d, T t WHERE t.A = 2");
    q.Open();
    std::vector<String> names;
    for (int i = 0; i < q.FieldCount(); ++i) names.push_back(q.Fields(i).GetFieldName());
    // The second column cannot become _1, because the third column really has that name even
    // though it comes later, so it gets _2. The fourth is a duplicate despite its letter case; _1
    // and _2 are taken, so it gets _3 and keeps its own spelling.
    EXPECT_EQ(names,
              (std::vector<String>{u"MarkAsDeleted", u"MarkAsDeleted_2", u"MarkAsDeleted_1", u"markasdeleted_3"}));
    EXPECT_EQ(q.FieldByName(u"MarkAsDeleted_2").GetAsInteger(), 2);
    EXPECT_EQ(q.FieldByName(u"MarkAsDeleted_1").GetAsInteger(), 8);
}

TEST_F(SqlQuery, FieldsReadTheirTypesAndNullAsTheEmptyValue) {
    Connection.ExecuteDirect(u"CREATE TABLE V (M money, F float, D datetime, B bit, L bigint, S varchar(10))");
    Connection.ExecuteDirect(u"INSERT INTO V VALUES (1234.5678, 0.1, '2024-02-29 13:45:07', 1, 5000000000, '42')");
    // A second row of NULLs, read through the same fields as the first.
    Connection.ExecuteDirect(u"INSERT INTO V VALUES (NULL, NULL, NULL, NULL, NULL, NULL)");
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    q.GetSQL().SetText(u"SELECT * FROM V");
    q.Open();
    // The raw value counts ten-thousandths: 1234.5678 is 12345678.
    EXPECT_EQ(q.FieldByName(u"M").GetAsCurrency(), Currency::FromRaw(12345678));
    EXPECT_STREQ(q.FieldByName(u"M").ClassName() == u"TCurrencyField" ? "ok" : "no", "ok");
    EXPECT_DOUBLE_EQ(q.FieldByName(u"F").GetAsFloat(), 0.1);
    EXPECT_EQ(q.FieldByName(u"D").GetAsDateTime(), EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 7, 0));
    EXPECT_TRUE(q.FieldByName(u"B").GetAsBoolean());
    EXPECT_EQ(q.FieldByName(u"B").GetAsString(), u"True");
    // Larger than 32 bits can hold, so a detour through a plain integer would show.
    EXPECT_EQ(q.FieldByName(u"L").GetAsLargeInt(), 5000000000LL);
    // The text is converted only for this read; GetValue on the next line still gives the text
    // '42'.
    EXPECT_EQ(q.FieldByName(u"S").GetAsInteger(), 42);
    EXPECT_TRUE(q.FieldByName(u"S").GetValue() == Variant(u"42"));
    q.Next();
    for (int i = 0; i < q.FieldCount(); ++i) {
        TField& f = q.Fields(i);
        // Only IsNull and GetValue tell a NULL from a real 0, False or empty text; the typed
        // getters below give the same for both.
        EXPECT_TRUE(f.IsNull()) << U8(f.GetFieldName());
        EXPECT_TRUE(f.GetValue().IsNull());
        EXPECT_EQ(f.GetAsString(), u"");
        EXPECT_EQ(f.GetAsInteger(), 0);
        EXPECT_EQ(f.GetAsCurrency(), Currency());
        EXPECT_FALSE(f.GetAsBoolean());
    }
    EXPECT_THROW(q.FieldByName(u"S").SetAsString(u"x"), EDatabaseError);  // not in edit mode
}

// A parameter of a binary type goes to the database as bytes, its text read one byte per code unit;
// any other text stays a text. A code unit that is no byte stops the statement before it runs.
TEST_F(SqlQuery, BlobParametersAreSentAsBytes) {
    Connection.ExecuteDirect(u"CREATE TABLE BL (Id int, Data image, Note image)");
    String bytes;
    // Every byte value once, including 0 and those from 128 up, which would be altered if the
    // value were sent as UTF-8 text. The loop ends because Char is wider than a byte.
    for (Char c = 0; c < 256; ++c) bytes.push_back(c);
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    q.GetSQL().SetText(u"INSERT INTO BL (Id, Data, Note) VALUES (:Id, :Data, :Note)");
    const TFieldType types[] = {ftBlob, ftGraphic, ftVarBytes};
    for (int i = 0; i < 3; ++i) {
        q.ParamByName(u"Id").SetAsInteger(i + 1);
        q.ParamByName(u"Data").SetDataType(types[i]);
        q.ParamByName(u"Data").SetValue(Variant(bytes));
        q.ParamByName(u"Note").SetValue(Variant(u"text"));  // typed by its value: a text
        EXPECT_EQ(q.ExecSQL(), 1);
    }
    q.ParamByName(u"Id").SetAsInteger(9);
    // Data still has the binary type set in the loop's last turn, so this text is read as bytes.
    // The euro sign is above 255 and is the third code unit, counted from 1.
    q.ParamByName(u"Data").SetValue(Variant(u"ab\u20ACc"));
    try {
        q.ExecSQL();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Blob parameter 'Data' holds a character that is no byte at position 3");
    }
    TSQLQuery r(nullptr);
    r.SetSQLConnection(&Connection);
    // typeof gives the class SQLite stored each value under, which shows how the parameter was
    // sent whatever the column's declared type.
    r.GetSQL().SetText(u"SELECT typeof(Data), typeof(Note), Data FROM BL ORDER BY Id");
    r.Open();
    int rows = 0;
    for (; !r.Eof(); r.Next(), ++rows) {
        EXPECT_EQ(r.Fields(0).GetAsString(), u"blob");
        EXPECT_EQ(r.Fields(1).GetAsString(), u"text");
        EXPECT_TRUE(r.Fields(2).GetValue() == Variant(bytes));
    }
    EXPECT_EQ(rows, 3);  // the refused row is not written
}

TEST_F(SqlQuery, IsADataSetThatReadsForwardOnly) {
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    q.GetSQL().SetText(u"SELECT A, B FROM T ORDER BY A");
    std::vector<std::string> events;
    // The handlers are set before Open so that the events of the open itself are recorded.
    q.BeforeOpen = [&](TDataSet*) { events.push_back("BeforeOpen"); };
    q.AfterOpen = [&](TDataSet* d) { events.push_back("AfterOpen " + std::to_string(d->GetRecordCount())); };
    q.BeforeScroll = [&](TDataSet*) { events.push_back("BeforeScroll"); };
    q.AfterScroll = [&](TDataSet* d) { events.push_back("AfterScroll " + std::to_string(d->RecNo())); };
    q.BeforeClose = [&](TDataSet*) { events.push_back("BeforeClose"); };
    q.AfterClose = [&](TDataSet*) { events.push_back("AfterClose"); };
    q.Open();
    EXPECT_EQ(q.GetState(), dsBrowse);
    q.Next();
    q.Next();
    q.Next();  // from the last row to the end
    EXPECT_TRUE(q.Eof());
    q.Next();                                          // at the end: no scroll
    EXPECT_EQ(q.FieldByName(u"A").GetAsInteger(), 3);  // the last row stays current
    EXPECT_THROW(q.Prior(), EDatabaseError);
    EXPECT_THROW(q.Last(), EDatabaseError);
    EXPECT_THROW(q.Locate(u"A", Variant(1), {}), EDatabaseError);
    EXPECT_THROW(q.Edit(), EDatabaseError);
    EXPECT_THROW(q.Insert(), EDatabaseError);
    q.Close();
    EXPECT_EQ(q.GetState(), dsInactive);
    // Open gives an AfterScroll without a BeforeScroll. Three calls of Next give a pair each; the
    // third reaches the end, so the record number stays 3. The fourth Next and the refused calls
    // add nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"BeforeOpen", "AfterOpen 3", "AfterScroll 1", "BeforeScroll",
                                                "AfterScroll 2", "BeforeScroll", "AfterScroll 3", "BeforeScroll",
                                                "AfterScroll 3", "BeforeClose", "AfterClose"}));
}

TEST_F(SqlQuery, KeepsTheRowsOfItsOpenWhileTheSessionWritesOn) {
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    q.GetSQL().SetText(u"SELECT A FROM T ORDER BY A");
    q.Open();
    q.Next();
    // The delete goes through the same connection while the query is open, and the query must
    // still deliver all the rows it opened with.
    EXPECT_EQ(Connection.ExecuteDirect(u"DELETE FROM T"), 3);
    EXPECT_EQ(q.GetRecordCount(), 3);
    std::vector<int> seen;
    for (; !q.Eof(); q.Next()) seen.push_back(q.Fields(0).GetAsInteger());
    // The cursor stood on row 2 before the delete, so the loop starts there. Only opening again
    // runs the statement anew and finds the table empty.
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    q.Close();
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.GetRecordCount(), 0);
}

TEST_F(SqlQuery, ARowThatCannotBeReadEndsTheRowsThere) {
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    // In the order of the table, which SQLite reads as it goes (a sort would work every row out first).
    q.GetSQL().SetText(u"SELECT A, CASE WHEN A = 2 THEN B + 1 ELSE A END AS C FROM T");
    q.Open();
    EXPECT_EQ(q.FieldByName(u"C").GetAsInteger(), 1);
    // Row 2 computes 'two' + 1, which cannot be converted to a number. Open succeeded because only
    // the first row had been needed until then.
    EXPECT_THROW(q.Next(), EDbError);
    EXPECT_EQ(q.FieldByName(u"A").GetAsInteger(), 1);  // still on the row before
    EXPECT_FALSE(q.Eof());
    // After the error the query does not try the row again or skip to row 3: the next move reaches
    // the end, and the count stays at the one row read.
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.GetRecordCount(), 1);
}

TEST_F(SqlQuery, CalculatedFieldsAndFiltersWorkOnTheRowsRead) {
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    q.GetSQL().SetText(u"SELECT A, B FROM T ORDER BY A");
    auto calc = std::make_unique<TStringField>(20);
    calc->SetFieldName(u"Label");
    calc->SetFieldKind(fkCalculated);
    // The query takes ownership, so calc must not be used after this line.
    q.AddField(std::move(calc));
    // Label is computed from the row's own data fields; a NULL B reads as an empty text, which
    // makes row 3 "3:".
    q.OnCalcFields = [](TDataSet* d) {
        d->FieldByName(u"Label").SetAsString(d->FieldByName(u"A").GetAsString() + u":" +
                                             d->FieldByName(u"B").GetAsString());
    };
    // AND binds tighter than OR. Row 1 fails both sides (A > 1 is false, Label is "1:one"), row 2
    // passes the left side, and row 3 passes only through Label. The calculated field must
    // therefore be worked out before the filter looks at the row.
    q.SetFilter(u"B IS NOT NULL AND A > 1 OR Label = '3:'");
    q.SetFiltered(true);
    q.Open();
    ASSERT_EQ(q.FieldCount(), 3);       // the data fields first, then the calculated one
    EXPECT_TRUE(q.GetDefaultFields());  // a calculated field alone does not stop the data fields
    std::vector<String> seen;
    for (; !q.Eof(); q.Next()) seen.push_back(q.FieldByName(u"Label").GetAsString());
    EXPECT_EQ(seen, (std::vector<String>{u"2:two", u"3:"}));
    q.Close();
    EXPECT_EQ(q.FieldCount(), 1);  // the default fields go with the close
}

// The fields read the row the cursor stands on, however often they are read and whatever happens in
// between: a move (and the scroll events, which see the row before and after it), a filter reading the
// rows at the open, a close (a field kept by hand reads as empty) and an open of another statement.
TEST_F(SqlQuery, FieldsReadTheCurrentRowAcrossMovesFiltersAndReopens) {
    Connection.ExecuteDirect(u"INSERT INTO T VALUES (4, 'four'), (5, 'five')");
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    auto a = std::make_unique<TIntegerField>();
    a->SetFieldName(u"A");
    // The reference stays usable while the query owns the field, across the closes and opens
    // below.
    TField& fa = q.AddField(std::move(a));
    auto b = std::make_unique<TStringField>(20);
    b->SetFieldName(u"B");
    TField& fb = q.AddField(std::move(b));
    std::vector<String> seen;
    q.BeforeScroll = [&](TDataSet*) { seen.push_back(u"before " + fa.GetAsString()); };
    q.AfterScroll = [&](TDataSet*) { seen.push_back(u"after " + fa.GetAsString() + u" " + fb.GetAsString()); };
    q.GetSQL().SetText(u"SELECT A, B FROM T ORDER BY A");
    q.Open();
    EXPECT_EQ(fa.GetAsInteger(), 1);
    EXPECT_EQ(fa.GetAsInteger(), 1);  // read again where it was found
    q.Next();
    EXPECT_EQ(fa.GetAsInteger(), 2);
    EXPECT_EQ(fb.GetAsString(), u"two");
    q.Next();
    EXPECT_TRUE(fb.IsNull());
    EXPECT_EQ(fa.GetValue(), Variant(3));
    // The opening scroll has no "before" entry. The last entry ends in a blank because B is NULL
    // in row 3.
    EXPECT_EQ(seen, (std::vector<String>{u"after 1 one", u"before 1", u"after 2 two", u"before 2", u"after 3 "}));

    q.Close();
    EXPECT_TRUE(fa.IsNull());
    EXPECT_EQ(fa.GetAsInteger(), 0);
    EXPECT_EQ(fb.GetAsString(), u"");

    // A filter reads each row through the same fields before the cursor stands on the first row shown.
    seen.clear();
    // Accepts the even numbers, so of the rows 1 to 5 only 2 and 4 are shown.
    q.OnFilterRecord = [&](TDataSet*, bool& accept) { accept = fa.GetAsInteger() % 2 == 0; };
    q.SetFiltered(true);
    q.Open();
    for (; !q.Eof(); q.Next()) seen.push_back(fb.GetAsString());
    EXPECT_EQ(fa.GetAsInteger(), 4);  // the last row shown stays current
    q.Close();
    q.SetFiltered(false);
    q.BeforeScroll = q.AfterScroll = nullptr;
    // Row 1 is rejected without a scroll event, so the first entry is already row 2. The move from
    // row 4 finds only the rejected row 5 and ends there, so the last "after" reads row 4 again.
    EXPECT_EQ(seen, (std::vector<String>{u"after 2 two", u"two", u"before 2", u"after 4 four", u"four", u"before 4",
                                         u"after 4 four"}));

    q.GetSQL().SetText(u"SELECT A, B FROM T WHERE A = 5");
    q.Open();
    EXPECT_EQ(fa.GetAsInteger(), 5);
    EXPECT_EQ(fb.GetAsString(), u"five");
    q.Next();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(fa.GetAsInteger(), 5);
    // No Close comes between: the query is still active at the end of the previous statement, and
    // the fields must not go on showing its row 5.
    q.GetSQL().SetText(u"SELECT A, B FROM T WHERE A > 5");
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(fa.IsNull());
    EXPECT_EQ(fb.GetAsString(), u"");

    // Enough rows that the room of the rows left is given back while the query reads on.
    for (int i = 6; i <= 200; ++i) Connection.ExecuteDirect(u"INSERT INTO T VALUES (" + IntToStr(i) + u", 'n')");
    q.GetSQL().SetText(u"SELECT A, B FROM T ORDER BY A");
    q.Open();
    // A runs from 1 to 200 without gaps, so the expected value is simply the position; a row
    // skipped, repeated or read from the wrong place shows at once.
    for (int expected = 1; !q.Eof(); ++expected, q.Next()) {
        ASSERT_EQ(fa.GetAsInteger(), expected);
        // The second read must find the same value as the first, without moving on.
        ASSERT_EQ(fa.GetAsInteger(), expected);
    }
    EXPECT_EQ(fa.GetAsInteger(), 200);
}

}  // namespace
