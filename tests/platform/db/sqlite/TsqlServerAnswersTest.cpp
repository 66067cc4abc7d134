// The embedded database against SQL Server's own answers: a table of statements per rule of the server
// (the types of results, date-time comparisons, the text forms of dates, what is stored and how it is
// rounded, CONVERT's styles, named transactions, trailing blanks, numbers, the collation, the server's
// UPDATE and DELETE forms and its errors), each run on a fresh database in its own session, with the
// rows or the error the server gives: once in a session that keeps no translation, and twice in a
// session that keeps them, so that a kept translation answers as a fresh one does. The rows the
// embedded database does not answer as the server yet are listed by name: each of them must still
// differ, every other row must give the server's answer.
#include "common/TempFolder.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/db/sqlite/SqliteColumns.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace server_answers {

// What a result column is, as far as a program reading it cares: a text never reads as a date.
enum class TKind { Unchecked, Text, DateTime, Date, Integer, Decimal, Float, Bit };

// An answer is either rows or an error. When Error is not 0, RunOnce looks at Error and Message
// alone and leaves Rows and Kind unread. Value, Rows, Error and Refused fill the members by
// position, so a member moved or put in between changes what those helpers set.
struct TAnswer {
    // Each cell is the text that ValueText is expected to produce for it, so a number is written
    // "45106.75" and a date-time "2023-07-01 10:00:00.000". Rows and cells are compared in order.
    // An empty list means that the last result has no rows, or that the batch gives no result at
    // all.
    std::vector<std::vector<const char16_t*>> Rows;  // the rows of the batch's last result; nullptr: NULL
    // May also hold kRefusal, in which case RunOnce leaves the number out of the comparison and
    // goes by the message.
    int Error = 0;                                   // the server's native error number, or 0
    // Must be set whenever Error is not 0, because RunOnce then converts it to a string without a
    // test for nullptr. Ending the text early leaves the rest of the message unjudged, as "The
    // conversion of " does for error 296.
    const char16_t* Message = nullptr;               // the start of the server's message
    // Unchecked turns the comparison of kinds off. Columns after the first are compared by their
    // texts alone, so a case that cares about a kind has to select that value first.
    TKind Kind = TKind::Unchecked;                   // the first result column's kind
};

// One row of a table. The tables fill it by position, and Params comes last with a default so that
// a case without parameters can leave it out.
struct TCase {
    // Identifies the case in failure messages and in the list of known differences. It has to be
    // unique within the table given to Check, which reports a second use of the same Id.
    const char* Id;
    const char16_t* Setup;  // a batch run first in the same session (an error of it is the row's answer), or nullptr
    // May hold several statements. The result sets before the last one are ignored, so a batch can
    // write first and end with the SELECT that shows what was written.
    String Sql;
    TAnswer Answer;
    // Bound to the :p or ? markers of Sql, in the order they stand: "OFFSET ? ROWS FETCH FIRST ?
    // ROW ONLY" takes 2 and then 5. Setup is run without them, which is why a case that writes a
    // parameter has its INSERT and its SELECT together in Sql.
    std::vector<Variant> Params = {};
};

// One row of one column, the commonest answer. A nullptr V stands for a NULL in that row, which is
// not the same as no rows: "money1.null" expects one row with a NULL in it.
TAnswer Value(const char16_t* V, TKind Kind = TKind::Unchecked) { return {{{V}}, 0, nullptr, Kind}; }
// Sets the rows alone; Error stays 0 and Kind stays Unchecked, so the result's type is not judged.
TAnswer Rows(std::vector<std::vector<const char16_t*>> R) { return {std::move(R)}; }
// A single column's values, one row each.
TAnswer Column(std::initializer_list<const char16_t*> Values) {
    // Starts from the defaults, so the kind is not checked. Each value becomes a row of one cell,
    // and Column({u"1", u"2"}) expects two rows, 1 and then 2, in that order.
    TAnswer a;
    for (const char16_t* v : Values) a.Rows.push_back({v});
    return a;
}
// Rows stays empty and Kind Unchecked. Start has to match from the first character of the message
// but may stop anywhere after it.
TAnswer Error(int Number, const char16_t* Start) { return {{}, Number, Start}; }
// The embedded database's refusal of a construct it does not serve (no number of the server's).
constexpr int kRefusal = -1;
// Stores kRefusal as the number, so RunOnce accepts whatever native code the backend raises and
// decides by the message. Start should therefore name the refused construct, otherwise another
// refusal could pass for it.
TAnswer Refused(const char16_t* Start) { return {{}, kRefusal, Start}; }

Variant At(int Y, int M, int D, int H, int N, int S, int Ms) {
    return Variant::FromDateTime(EncodeDate(Y, M, D) + EncodeTime(H, N, S, Ms));
}

// The tables every row starts from, created with the server's types.
const char16_t* const kTables[] = {
    u"CREATE TABLE Stamps (Id int NOT NULL PRIMARY KEY, Stamp datetime NULL, Day date NULL, Small smalldatetime NULL, "
    u"Label varchar(30) NULL)",
    u"INSERT INTO Stamps (Id, Stamp, Day, Small, Label) VALUES "
    u"(1, '20230701 10:00', '20230701', '20230701 10:00', '2023-07-01 10:00:00'), "
    u"(2, '20230702', '20230702', '20230702', 'second'), "
    u"(3, '20230630 23:59:59.997', '20230630', '20230630 23:59', NULL)",
    u"CREATE TABLE Codes (Id int NOT NULL PRIMARY KEY, Code varchar(10) NULL, Fixed char(5) NULL, Name varchar(20) NULL)",
    u"INSERT INTO Codes (Id, Code, Fixed, Name) VALUES (1, '10', 'ab', 'Ann'), (2, '9', 'abc', 'bob'), (3, 'ab ', 'x', NULL)",
    u"CREATE TABLE Numbers (Id int NOT NULL PRIMARY KEY, N int NULL, S smallint NULL, T tinyint NULL, B bit NULL, "
    u"Amount decimal(8,2) NULL, Price money NULL, F float NULL)",
    u"INSERT INTO Numbers (Id, N, S, T, B, Amount, Price, F) VALUES (1, 2147483647, 32767, 255, 1, 12.50, 3.5, 0.5), "
    u"(2, 7, 2, 1, 0, 1.25, 2.125, 2), (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
    u"CREATE TABLE Pairs (C char(5) NULL, V varchar(10) NULL)",
    u"INSERT INTO Pairs (C, V) VALUES ('ab', 'ab  '), ('abc', 'abc')",
    u"CREATE TABLE Texts (V varchar(10) NULL)",
    u"INSERT INTO Texts (V) VALUES ('10'), ('9'), (' 3')",
};

// Folds the field types into the kinds the tables name. Widths are not told apart: a smallint, an
// int and a bigint column are all Integer, and char, varchar and their wide forms are all Text, so
// these differences have to be tested through values or errors.
TKind KindOf(TFieldType T) {
    switch (T) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo: return TKind::Text;
    case ftDateTime:
    // smalldatetime results are expected under this kind too: "3.last-smalldatetime" asks for
    // DateTime. Date keeps a kind of its own, since ValueText also writes such a column
    // differently.
    case ftTimeStamp: return TKind::DateTime;
    case ftDate: return TKind::Date;
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftByte:
    case ftWord:
    case ftShortint:
    case ftAutoInc: return TKind::Integer;
    case ftBCD:
    case ftFMTBcd:
    // Money belongs here as well as decimal: "const.money" expects $1.50 to come back as Decimal,
    // which a Float column would not satisfy.
    case ftCurrency: return TKind::Decimal;
    case ftFloat:
    case ftExtended: return TKind::Float;
    case ftBoolean: return TKind::Bit;
    // An unlisted field type counts as Unchecked. That does not excuse it: where a case names a
    // kind, Unchecked is unequal to it and RunOnce reports a difference.
    default: return TKind::Unchecked;
    }
}

// Serves the failure text only; nothing is compared by these names. Unchecked gives "?", which
// shows up when the result has no column or its type has no kind here.
const char* KindName(TKind K) {
    switch (K) {
    case TKind::Text: return "text";
    case TKind::DateTime: return "datetime";
    case TKind::Date: return "date";
    case TKind::Integer: return "integer";
    case TKind::Decimal: return "decimal";
    case TKind::Float: return "float";
    case TKind::Bit: return "bit";
    default: return "?";
    }
}

// A value as a test reads it: a date-time as the database keeps it ("yyyy-mm-dd hh:nn:ss.zzz"), a date
// column's value as "yyyy-mm-dd", a bit as 1 or 0, numbers with a point.
std::string ValueText(const Variant& V, TFieldType Column) {
    // Tested before the type, so a NULL in a column of any type gives the same word that RunOnce
    // writes for a nullptr in the expected rows.
    if (V.IsNull()) return "NULL";
    switch (V.VarType()) {
    case varDate: {
        std::string s;
        // The conversion can raise for a value that is no calendar date. Catching it here turns
        // the failure into a cell text, so the case is reported with both answers instead of
        // ending the whole table's run.
        try {
            s = U8(DateTimeToDbText(V.AsDateTime()));
        } catch (const std::exception& e) {
            return std::string("<") + e.what() + ">";  // a number read as a date outside the calendar
        }
        // The variant is a date-time for both column types, so the column's type decides the form.
        // From "2023-07-01 00:00:00.000" the first ten characters are "2023-07-01". A datetime
        // column keeps its time even at midnight, so a date returned as a datetime shows in the
        // text as well as in the kind.
        return Column == ftDate ? s.substr(0, 10) : s;
    }
    case varBoolean: return V.AsBoolean() ? "1" : "0";
    case varDouble: {
        // With %.15g the longest text is a sign, 15 digits, a point and an exponent such as e-308,
        // 22 characters in all, so 40 bytes hold it with its terminator.
        char buffer[40];
        // Fifteen significant digits hide the last bits of a binary fraction: 0.1 + 0.2 prints as
        // 0.3, where 17 digits would print 0.30000000000000004. Trailing zeros go too, so 45107.0
        // is expected as "45107". More digits here would make expected texts depend on rounding
        // noise.
        std::snprintf(buffer, sizeof buffer, "%.15g", V.AsDouble());
        return buffer;
    }
    // The point is passed explicitly so that the text agrees with the tables, which write their
    // numbers with a point.
    case varCurrency: return U8(CurrToStr(V.AsCurrency(), u'.'));
    // Integers and texts end here. Texts are not trimmed, so the blanks of a char(5) value reach
    // the comparison: 'ab' in Pairs.C has to come out as "ab" and three blanks.
    default: return U8(V.AsString());
    }
}

// Writes rows for a failure message, for example "[1|0][2|1]" for two rows of two columns. Cells
// are not escaped, so a "|" inside a value looks like a separator; RunOnce therefore compares the
// nested vectors and uses this text for display.
std::string RowsText(const std::vector<std::vector<std::string>>& Rows) {
    std::string out;
    for (const auto& row : Rows) {
        out += "[";
        // The separator goes before each cell except the first, so a row of one cell prints as
        // "[3]".
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i];
        out += "]";
    }
    // An empty string would leave a gap in the message. A row without cells still prints as "[]"
    // and is so told apart from no rows.
    return out.empty() ? "no rows" : out;
}

// The server's answer and the embedded database's, as texts; they differ when the texts do (a message
// is compared by its start).
struct TOutcome {
    // Holds both answers, and is filled whether or not they agree; Check prints it when a case
    // that is not on the list differs.
    std::string Text;
    // The verdict Check goes by. It is also true when the expected error did not come, when an
    // error came that was not expected, and when the rows agree but the first column's kind does
    // not.
    bool Differs = false;
};

// How a row is run: in a session that keeps no translation, and twice in one session that keeps
// them, the second run from what the first kept (the tables put back between the two).
enum class TRunMode { Unkept, KeptTwice };

// TempFolderTest supplies the folder, through Root(), in which Run puts its database files. Each
// test hands one table and its list to Check, which calls Run per mode; Run prepares the session
// and RunOnce executes the case and judges it. None of the state of a session outlives a call of
// Run.
class TsqlServerAnswers : public TempFolderTest {
protected:
    // Runs each case on a database of its own, each way a row runs (TRunMode), and checks every run
    // against the list of rows known to differ.
    void Check(const std::vector<TCase>& Cases, const std::set<std::string>& KnownDifferences) {
        // Collects the Ids as the loop passes them, for two purposes: finding an Id used twice,
        // and finding, after the loop, a listed name that no case has.
        std::set<std::string> ids;
        for (const auto& c : Cases) {
            // insert() reports false in its second member when the Id is already there. EXPECT
            // rather than ASSERT lets the remaining cases run, so one failure does not hide
            // others.
            EXPECT_TRUE(ids.insert(c.Id).second) << "two rows named " << c.Id;
            const bool known = KnownDifferences.count(c.Id) != 0;
            // Each case gives three outcomes: one from the session that keeps nothing and two from
            // the session that keeps translations. The modes use separate databases, so a change
            // made by one cannot reach the other.
            for (const TRunMode mode : {TRunMode::Unkept, TRunMode::KeptTwice}) {
                const std::vector<TOutcome> runs = Run(c, mode);
                for (size_t i = 0; i < runs.size(); ++i) {
                    // Tells the three runs apart in the trace. A difference in the last one alone
                    // points at what was kept, since the statement, the parameters and the
                    // restored rows are the same as in the run before it.
                    const char* how = mode == TRunMode::Unkept ? "no translation kept"
                                      : i == 0                 ? "first run, translations kept"
                                                               : "run again from the translations kept";
                    // Attached to failures raised while this iteration lasts, so the messages
                    // below need not repeat the statement or the way it was run.
                    SCOPED_TRACE(std::string(c.Id) + " (" + how + "): " + U8(c.Sql));
                    // A listed case has to differ in all three runs. One that gives the server's
                    // answer in even one of them fails here, so a list entry cannot outlast the
                    // difference it records, nor cover a difference that appears in one mode only.
                    if (known && !runs[i].Differs)
                        ADD_FAILURE() << c.Id << " now answers as the server: remove it from the list";
                    // Differs covers rows, errors and kinds alike, so the text of the outcome is
                    // printed to show which of them it was.
                    if (!known && runs[i].Differs)
                        ADD_FAILURE() << c.Id << " differs from the server: " << runs[i].Text;
                }
            }
        }
        // Checked after the loop because ids is complete only then. Without it a renamed or
        // deleted case would leave its name in the list unnoticed, and a misspelt name would
        // excuse nothing without saying why.
        for (const auto& id : KnownDifferences) EXPECT_TRUE(ids.count(id)) << id << " is not a row of the table";
    }

private:
    // SQLite's schema cookie of the session's database, read past the backend.
    static int64_t SchemaCookie(TSqliteBackend& Db) {
        // Stays nullptr if the statement cannot be prepared. sqlite3_step then returns an error
        // code instead of SQLITE_ROW, the function gives -1, and sqlite3_finalize accepts the null
        // pointer without doing anything.
        sqlite3_stmt* st = nullptr;
        // SQLite changes this number whenever the schema changes, for instance on CREATE, ALTER or
        // DROP, and leaves it alone when rows change. Going through the handle keeps the backend's
        // translation out of it, so reading the number adds nothing to what the session keeps. The
        // -1 makes SQLite read the text up to its terminator.
        sqlite3_prepare_v2(Db.Handle(), "PRAGMA schema_version", -1, &st, nullptr);
        const int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        // Done before returning so that the open statement does not hold its read of the database
        // or get in the way of closing it.
        sqlite3_finalize(st);
        return v;
    }

    // The tables put back as kTables makes them, in the same session: their rows again where the
    // schema is still the one Cookie names, else every table made again.
    static void Restore(TSqliteBackend& Db, int64_t Cookie) {
        // A case may end inside a transaction: "6.savepoint-keeps-open" stops with @@TRANCOUNT at
        // 1. Rolling back first undoes its uncommitted changes and keeps the statements below from
        // becoming part of that transaction.
        if (Db.InTransaction()) Db.Rollback();
        // An equal number means the case created, altered and dropped nothing that lasted, so it
        // is enough to put the rows back. The tables are then not made anew, and the second run
        // meets the same schema as the first, which is what gives the kept translations a chance
        // to be used.
        if (SchemaCookie(Db) == Cookie) {
            // These names have to match the tables kTables creates. A table added there but not
            // here would keep its rows, and the INSERT statements repeated below would then double
            // them or run into its primary key.
            for (const char16_t* table : {u"Stamps", u"Codes", u"Numbers", u"Pairs", u"Texts"})
                Db.Execute(u"DELETE FROM " + String(table));
            // rfind with position 0 can match only at the start, so this picks the entries that
            // begin with INSERT and passes over CREATE TABLE. It relies on each entry of kTables
            // being a single statement of one sort or the other.
            for (const char16_t* s : kTables)
                if (String(s).rfind(u"INSERT", 0) == 0) Db.Execute(s);
            return;
        }
        // Reads the names from the catalogue instead of a fixed list, because a case may have
        // created a table of its own, such as Dflt or Log, which the second run's Setup would
        // otherwise find already there.
        const TDbResult tables = Db.Execute(u"SELECT name FROM sysobjects WHERE xtype = 'U'");
        // The result was fetched whole before the loop, so dropping tables does not disturb the
        // reading of their names. The brackets keep a name that is also a keyword from being read
        // as one.
        for (const auto& row : tables.Sets.at(0).Rows) Db.Execute(u"DROP TABLE [" + row.at(0).AsString() + u"]");
        // Both the CREATE and the INSERT entries run here, in the order of the array, since each
        // table has to exist before its rows are inserted.
        for (const char16_t* s : kTables) Db.Execute(s);
    }

    // Returns one outcome for Unkept and two for KeptTwice, in the order they ran; Check names the
    // runs by that index. What a case itself raises is caught in RunOnce, while an exception from
    // opening, from kTables or from Restore leaves this function and fails the test.
    std::vector<TOutcome> Run(const TCase& C, TRunMode Mode) {
        // Numbers the database files over all calls in the process, so runs within one test, which
        // share the folder Root() names, do not open each other's file.
        static int n = 0;
        TSqliteBackend db;
        // Set before Open and before the first statement, so that even the statements that create
        // the tables leave nothing behind for the case to use.
        if (Mode == TRunMode::Unkept) db.SetKeptPlans(0);
        db.Open({{u"Database", Root() + u"/answers-" + IntToStr(++n) + u".db"}, {u"Create", u"1"}});
        for (const char16_t* s : kTables) db.Execute(s);
        // Taken after the tables are made and before the case runs. Read any earlier it would
        // never match again, and Restore would rebuild the tables each time.
        const int64_t tables = SchemaCookie(db);
        std::vector<TOutcome> out{RunOnce(db, C)};
        if (Mode == TRunMode::KeptTwice) {
            // Gives the second run the same starting rows. Without it a case that inserts Id 9
            // would fail the second time on the primary key, not on anything a kept translation
            // did.
            Restore(db, tables);
            out.push_back(RunOnce(db, C));
        }
        // Closed before the outcomes are returned, so the file is no longer in use when the next
        // run begins or the test's folder is cleaned up.
        db.Close();
        return out;
    }

    // Runs Setup and Sql once and turns whatever happens into an outcome instead of an exception.
    // There are four ways out: a database error, any other exception, an answer where an error was
    // expected, and rows to be compared.
    TOutcome RunOnce(TSqliteBackend& Db, const TCase& C) {
        const TAnswer& want = C.Answer;
        // The expected rows in the form ValueText gives the actual ones, so that the two can be
        // compared directly. For an expected error this stays empty and is not used.
        std::vector<std::vector<std::string>> wanted;
        for (const auto& row : want.Rows) {
            wanted.emplace_back();
            for (const char16_t* v : row) wanted.back().push_back(v ? U8(v) : "NULL");
        }
        // The server's side of the message, made before the case runs because each way out below
        // needs it. Integer overflow, for instance, reads "error 8115: Arithmetic overflow error
        // ...", the closing dots showing that only a start is known.
        const std::string server =
            want.Error ? "error " + std::to_string(want.Error) + ": " + U8(want.Message) + "..." : RowsText(wanted);
        TDbResult r;
        try {
            // Inside the try block, so an error here is judged just like one from Sql, which then
            // does not run. "15.nothing-runs" depends on this: its undeclared variable stands in
            // Setup.
            if (C.Setup) Db.Execute(C.Setup);
            r = Db.Execute(C.Sql, C.Params);
        } catch (const EDbError& e) {
            // A refusal is known by its text.
            const bool number = want.Error == kRefusal || want.Error == e.NativeCode;
            // Three things must hold: an error was expected, its number agrees or is waived, and
            // the message begins with the expected text. Pos counts from 1, so 1 means "at the
            // very start"; a text found further on does not count. Where rows were expected
            // want.Error is 0, and any database error is a difference.
            const bool same = want.Error && number && Pos(String(want.Message), e.Message()) == 1;
            return {"the server gives " + server + "; here error " + std::to_string(e.NativeCode) + ": " +
                        U8(e.Message()),
                    !same};
        } catch (const std::exception& e) {
            // Anything but a database error is a fault of the backend, never the server's answer.
            return {"the server gives " + server + "; here " + e.what(), true};
        }
        // Reached when the batch ran through although an error was expected. The rows it gave are
        // not looked at, since no rows could be right here.
        if (want.Error) return {"the server gives " + server + "; here it answers", true};
        std::vector<std::vector<std::string>> got;
        TKind kind = TKind::Unchecked;
        // A batch without a result set leaves got empty and kind Unchecked. It then counts as "no
        // rows" and differs from any case that expects a row or names a kind.
        if (!r.Sets.empty()) {
            // The last set is the batch's answer. In "17.rowcount-select" the first SELECT returns
            // three Ids, but the set judged is the one from SELECT @@ROWCOUNT.
            const TDbResultSet& set = r.Sets.back();
            // Taken from the column's declared type and not from a value, so it is known even when
            // the result has no rows or its first value is NULL.
            if (!set.Columns.empty()) kind = KindOf(set.Columns[0].DataType);
            for (const auto& row : set.Rows) {
                got.emplace_back();
                // The column count is tested for each cell, so a row with more cells than
                // described columns is still written out, its extra cells without a column type,
                // instead of reading past the end of Columns.
                for (size_t i = 0; i < row.size(); ++i)
                    got.back().push_back(
                        ValueText(row[i], i < set.Columns.size() ? set.Columns[i].DataType : ftUnknown));
            }
        }
        // Kept apart from the comparison of rows because the texts can agree while the types do
        // not: a varchar '2023-07-01 10:00:00.000' and a datetime print alike.
        const bool kindDiffers = want.Kind != TKind::Unchecked && kind != want.Kind;
        std::string text = "the server gives " + server + "; here " + RowsText(got);
        if (kindDiffers) text += std::string(" (a ") + KindName(kind) + " column, not " + KindName(want.Kind) + ")";
        // The comparison is exact: the number of rows, their order, the number of cells and each
        // text. A query that returns several rows therefore needs a defined order, usually by
        // ORDER BY, for its answer to be repeatable.
        return {text, got != wanted || kindDiffers};
    }
};

// ---- 1. A result column's type is its expression's ----

std::vector<TCase> ResultTypeCases() {
    const TKind text = TKind::Text;
    // The varchar value of Stamps row 1, chosen because it looks like a date-time. An embedded
    // database that guessed types from the look of values would return it as a date; the cases
    // pass it through MAX, ISNULL, CASE, a variable, a parameter and more, and expect a text each
    // time.
    const char16_t* const label = u"2023-07-01 10:00:00";
    // The cases come in two groups: date-like texts that must stay Text, then real date-times,
    // dates and a count that must keep their own kinds. In "1.min-union" the texts are '2023-07-01
    // 10:00:00', 'second', a NULL and '2023-07-01 09:00:00'; MIN skips the NULL and takes the
    // 09:00 text. "1.dateadd-date" expects a Date, because adding a day to a date column does not
    // make it a datetime.
    return {
        {"1.column", nullptr, u"SELECT Label FROM Stamps WHERE Id = 1", Value(label, text)},
        {"1.max", nullptr, u"SELECT MAX(Label) FROM Stamps WHERE Id = 1", Value(label, text)},
        {"1.min-union", nullptr,
         u"SELECT MIN(X.L) FROM (SELECT Label AS L FROM Stamps UNION ALL SELECT '2023-07-01 09:00:00') X",
         Value(u"2023-07-01 09:00:00", text)},
        {"1.isnull", nullptr, u"SELECT ISNULL(Label, '') FROM Stamps WHERE Id = 1", Value(label, text)},
        {"1.coalesce", nullptr, u"SELECT COALESCE(NULL, Label) FROM Stamps WHERE Id = 1", Value(label, text)},
        {"1.plus-empty", nullptr, u"SELECT Label + '' FROM Stamps WHERE Id = 1", Value(label, text)},
        {"1.convert-120", nullptr, u"SELECT CONVERT(varchar(19), Stamp, 120) FROM Stamps WHERE Id = 1",
         Value(label, text)},
        {"1.convert-121", nullptr, u"SELECT CONVERT(varchar(23), Stamp, 121) FROM Stamps WHERE Id = 1",
         Value(u"2023-07-01 10:00:00.000", text)},
        {"1.literal", nullptr, u"SELECT '2023-07-01 10:00:00'", Value(label, text)},
        {"1.literal-ms", nullptr, u"SELECT 'x', '2023-07-01 10:00:00.500'", Rows({{u"x", u"2023-07-01 10:00:00.500"}})},
        {"1.derived", nullptr, u"SELECT X.L FROM (SELECT Label AS L FROM Stamps WHERE Id = 1) X", Value(label, text)},
        {"1.cte", nullptr, u"WITH C AS (SELECT Label FROM Stamps) SELECT Label FROM C WHERE Label LIKE '2023%'",
         Value(label, text)},
        {"1.variable", nullptr, u"DECLARE @v varchar(30)\r\nSET @v = '2023-07-01 10:00:00'\r\nSELECT @v",
         Value(label, text)},
        {"1.case", nullptr, u"SELECT CASE WHEN Id = 1 THEN Label ELSE 'x' END FROM Stamps WHERE Id = 1",
         Value(label, text)},
        {"1.parameter", nullptr, u"SELECT :p", Value(label, text), {Variant(label)}},
        {"1.substring", nullptr, u"SELECT SUBSTRING(Label, 1, 19) FROM Stamps WHERE Id = 1", Value(label, text)},
        {"1.upper", nullptr, u"SELECT UPPER(Label) FROM Stamps WHERE Id = 1", Value(label, text)},
        {"1.cast-varchar", nullptr, u"SELECT CAST('2023-07-01' AS varchar(10)) + ' 10:00:00'", Value(label, text)},
        {"1.number-text", nullptr, u"SELECT ISNULL(Code, '') + Name FROM Codes WHERE Id = 1", Value(u"10Ann", text)},
        {"1.datetime-column", nullptr, u"SELECT Stamp FROM Stamps WHERE Id = 1",
         Value(u"2023-07-01 10:00:00.000", TKind::DateTime)},
        {"1.max-datetime", nullptr, u"SELECT MAX(Stamp) FROM Stamps",
         Value(u"2023-07-02 00:00:00.000", TKind::DateTime)},
        {"1.convert-datetime", nullptr, u"SELECT CONVERT(datetime, Label) FROM Stamps WHERE Id = 1",
         Value(u"2023-07-01 10:00:00.000", TKind::DateTime)},
        {"1.dateadd-date", nullptr, u"SELECT DATEADD(day, 1, Day) FROM Stamps WHERE Id = 1",
         Value(u"2023-07-02", TKind::Date)},
        {"1.cast-date", nullptr, u"SELECT CAST(Stamp AS date) FROM Stamps WHERE Id = 1",
         Value(u"2023-07-01", TKind::Date)},
        {"1.count", nullptr, u"SELECT COUNT(*) FROM Stamps", Value(u"3", TKind::Integer)},
    };
}

// Empty, so each case of the table has to give the server's answer in all three runs. A case that
// does not yet do so is entered by its Id, and the entry must go again as soon as the answers
// agree. The lists of the other tables work in the same way.
const std::set<std::string> kKnownDifferences1 = {};

TEST_F(TsqlServerAnswers, AResultColumnHasItsExpressionsType) { Check(ResultTypeCases(), kKnownDifferences1); }

// ---- 2. Comparisons whose date-time side is not a plain table column ----

std::vector<TCase> DateComparisonCases() {
    // Row 1 is 1 July 10:00, row 2 is 2 July 00:00 and row 3 is 30 June 23:59:59.997, so Stamp >=
    // '20230701' finds two rows. The literal has to become a date-time first. Compared as
    // characters, "2023-06-30" and "2023-07-01" would both lie below '20230701', because '-' sorts
    // before '0' at the fifth place, and the count would be 0.
    return {
        {"2.derived", nullptr, u"SELECT COUNT(*) FROM (SELECT Stamp FROM Stamps) X WHERE X.Stamp >= '20230701'",
         Value(u"2")},
        {"2.table-beside-derived", nullptr,
         u"SELECT S.Id FROM Stamps S JOIN (SELECT Id FROM Codes) X ON X.Id = S.Id WHERE S.Stamp < '20230701'",
         Value(u"3")},
        {"2.cte", nullptr,
         u"WITH C AS (SELECT Id, Stamp FROM Stamps) SELECT Id FROM C WHERE Stamp BETWEEN '20230701' AND '20230701 23:59:59'",
         Value(u"1")},
        {"2.derived-isnull", nullptr,
         u"SELECT X.Id FROM (SELECT Id, ISNULL(Stamp, 0) AS St FROM Stamps) X WHERE X.St < '20230701'", Value(u"3")},
        {"2.variable", nullptr,
         u"DECLARE @d datetime\r\nSET @d = '20230701'\r\nSELECT COUNT(*) FROM Stamps WHERE Stamp >= @d", Value(u"2")},
        {"2.variable-literal", nullptr,
         u"DECLARE @d datetime\r\nSET @d = '20230701'\r\nSELECT CASE WHEN @d = '2023-07-01 00:00:00.000' THEN 1 ELSE 0 END",
         Value(u"1")},
        {"2.date-variable", nullptr, u"DECLARE @d date\r\nSET @d = '20230702'\r\nSELECT Id FROM Stamps WHERE Day = @d",
         Value(u"2")},
        {"2.variable-from-select", nullptr,
         u"DECLARE @d datetime\r\nSELECT @d = MAX(Stamp) FROM Stamps\r\n"
         u"SELECT CASE WHEN @d > '20230701 23:00' THEN 1 ELSE 0 END",
         Value(u"1")},
        {"2.isnull", nullptr, u"SELECT Id FROM Stamps WHERE ISNULL(Stamp, '19000101') > '20230701 12:00'", Value(u"2")},
        {"2.coalesce", nullptr, u"SELECT Id FROM Stamps WHERE COALESCE(Stamp, Small) < '20230701'", Value(u"3")},
        {"2.case", nullptr,
         u"SELECT Id FROM Stamps WHERE CASE WHEN Id = 3 THEN Stamp ELSE DATEADD(day, 10, Stamp) END < '20230701'",
         Value(u"3")},
        {"2.dateadd-date", nullptr, u"SELECT Id FROM Stamps WHERE DATEADD(day, 1, Day) = '20230702'", Value(u"1")},
        {"2.dateadd-text", nullptr, u"SELECT Id FROM Stamps WHERE Day > DATEADD(day, -1, '20230701') ORDER BY Id",
         Column({u"1", u"2"})},
        {"2.cast-date", nullptr, u"SELECT COUNT(*) FROM Stamps WHERE CAST(Stamp AS date) = '20230701'", Value(u"1")},
        {"2.like-default-form", nullptr, u"SELECT Id FROM Stamps WHERE Stamp LIKE 'Jul  1 2023%'", Value(u"1")},
        {"2.like-time", nullptr, u"SELECT Id FROM Stamps WHERE Stamp LIKE '%10:00AM'", Value(u"1")},
        {"2.plus-one", nullptr, u"SELECT Id FROM Stamps WHERE Stamp + 1 > '20230702 12:00'", Value(u"2")},
        {"2.minus-one", nullptr, u"SELECT Id FROM Stamps WHERE Stamp - 1 < '20230630'", Value(u"3")},
        {"2.plus-one-value", nullptr, u"SELECT Stamp + 1 FROM Stamps WHERE Id = 3", Value(u"2023-07-01 23:59:59.997")},
        {"2.simple-case", nullptr,
         u"SELECT CASE Stamp WHEN '20230702' THEN 'two' ELSE 'other' END FROM Stamps ORDER BY Id",
         Column({u"other", u"two", u"other"})},
        {"2.in-list", nullptr, u"SELECT Id FROM Stamps WHERE Stamp IN ('20230702', '20230701 10:00') ORDER BY Id",
         Column({u"1", u"2"})},
        {"2.parameter-derived",
         nullptr,
         u"SELECT COUNT(*) FROM (SELECT Stamp FROM Stamps) X WHERE X.Stamp < :p",
         Value(u"1"),
         {Variant(u"20230701")}},
        {"2.subquery-text", nullptr, u"SELECT Id FROM Stamps WHERE Stamp > (SELECT '20230701 09:00') ORDER BY Id",
         Column({u"1", u"2"})},
        {"2.subquery-max", nullptr, u"SELECT Id FROM Stamps WHERE Stamp = (SELECT MAX(Stamp) FROM Stamps)",
         Value(u"2")},
        {"2.smalldatetime-text", nullptr, u"SELECT Id FROM Stamps WHERE Small = '20230701 10:00:20'", Value(u"1")},
        {"2.date-parts", nullptr, u"SELECT YEAR(Stamp), MONTH('20230702'), DAY(Day) FROM Stamps WHERE Id = 1",
         Rows({{u"2023", u"7", u"1"}})},
        {"2.number-as-days", nullptr, u"SELECT Id FROM Stamps WHERE Stamp > 45106.5", Value(u"2")},
        {"2.text-functions-of-dates", nullptr, u"SELECT LEFT(Stamp, 6), LEN(Stamp) FROM Stamps WHERE Id = 1",
         Rows({{u"Jul  1", u"19"}})},
        {"2.number-into-date", nullptr, u"INSERT INTO Stamps (Id, Day) VALUES (9, 45106)",
         Error(206, u"Operand type clash: int is incompatible with date")},
        {"2.number-cast-to-date", nullptr, u"SELECT CAST(45106 AS date)",
         Error(529, u"Explicit conversion from data type int to date is not allowed.")},
        {"2.number-against-date", nullptr, u"SELECT Id FROM Stamps WHERE Day = 45107",
         Error(206, u"Operand type clash: int is incompatible with date")},
    };
}

const std::set<std::string> kKnownDifferences2 = {};

// A datetime also meets numbers, as days. 45106 is 1 July 2023, so Stamp > 45106.5 means after
// noon that day and finds row 2 alone; Stamp + 1 > '20230702 12:00' also leaves row 2, moved to 3
// July. A date column refuses such numbers with error 206. "2.smalldatetime-text" matches 10:00
// because the literal's 20 seconds are rounded off when it becomes a smalldatetime.
TEST_F(TsqlServerAnswers, ADateTimeComparedFromAnyExpression) { Check(DateComparisonCases(), kKnownDifferences2); }

// A CHECK constraint compares by its columns' types as a query's condition does (SQLite alone would
// compare a datetime column with a text by the column's affinity, and let every date pass).
TEST_F(TsqlServerAnswers, ACheckConstraintComparesByTheColumnsTypes) {
    // Needs constraints that the shared tables do not have, so it opens a database of its own and
    // does not go through Check. It runs once, with the backend's default keeping of translations.
    TSqliteBackend db;
    db.Open({{u"Database", Root() + u"/checked.db"}, {u"Create", u"1"}});
    // One check is written on a column and one as a named table constraint, and each compares a
    // typed column with a quoted literal. Both columns allow NULL, and a check whose result is
    // unknown passes, so an insert can leave out the column it is not testing.
    db.Execute(u"CREATE TABLE Checked (Id int NOT NULL, D datetime NULL CHECK (D > '20230101'), "
               u"N int NULL, CONSTRAINT CK_Checked_N CHECK (N > '5'))");
    // Satisfies both checks: 1 June 2023 is after 1 January 2023, and 7 is above 5. It shows that
    // the constraints do not simply refuse everything, and it is the one row that the final count
    // should find.
    EXPECT_NO_THROW(db.Execute(u"INSERT INTO Checked (Id, D, N) VALUES (1, '20230601', 7)"));
    // 31 December 2022 lies before the limit. N is left NULL, so its check cannot be the one that
    // refuses the row.
    EXPECT_THROW(db.Execute(u"INSERT INTO Checked (Id, D) VALUES (2, '20221231')"), EDbError);
    // The value is computed, 10 - 7 = 3, and 3 is not above 5. D is left NULL here, so the named
    // constraint on N is what refuses the row.
    EXPECT_THROW(db.Execute(u"INSERT INTO Checked (Id, N) VALUES (3, 10 - 7)"), EDbError);
    // Adds a check to a table that already has a row. That row gets NULL in the new column, which
    // passes, so the ALTER succeeds; the next line then shows that the added check compares as
    // dates too.
    db.Execute(u"ALTER TABLE Checked ADD Stamp datetime NULL CHECK (Stamp < '20300101')");
    EXPECT_THROW(db.Execute(u"INSERT INTO Checked (Id, Stamp) VALUES (4, '20310101')"), EDbError);
    // Three of the four inserts were refused and must have left nothing behind, so the count is 1.
    // EXPECT_THROW alone would not notice a row that was stored before the error came.
    EXPECT_EQ(db.Execute(u"SELECT COUNT(*) FROM Checked").Sets.back().Rows.at(0).at(0).AsInteger(), 1);
    db.Close();
}

// ---- 3. The texts the server reads as dates (us_english, DATEFORMAT mdy) ----

std::vector<TCase> DateTextCases() {
    const TKind dt = TKind::DateTime;
    // With month first, '07/01/2023' is 1 July whether the separator is a slash, a dash or a dot.
    // Digits alone are read by their number: eight as yyyymmdd, six as yymmdd, four as a year.
    // Two-digit years split at 50, so 49 gives 2049 and 50 gives 1950. After the seconds, ':500'
    // counts thousandths while '.5' is a fraction, and both mean 500 ms.
    return {
        {"3.slashes", nullptr, u"SELECT CAST('07/01/2023' AS datetime)", Value(u"2023-07-01 00:00:00.000", dt)},
        {"3.dashes", nullptr, u"SELECT CAST('07-01-2023' AS datetime)", Value(u"2023-07-01 00:00:00.000", dt)},
        {"3.dots", nullptr, u"SELECT CAST('07.01.2023' AS datetime)", Value(u"2023-07-01 00:00:00.000", dt)},
        {"3.two-digit-2049", nullptr, u"SELECT CAST('07/01/49' AS datetime)", Value(u"2049-07-01 00:00:00.000", dt)},
        {"3.two-digit-1950", nullptr, u"SELECT CAST('07/01/50' AS datetime)", Value(u"1950-07-01 00:00:00.000", dt)},
        {"3.year-alone", nullptr, u"SELECT CAST('2023' AS datetime)", Value(u"2023-01-01 00:00:00.000", dt)},
        {"3.yymmdd", nullptr, u"SELECT CAST('230701' AS datetime)", Value(u"2023-07-01 00:00:00.000", dt)},
        {"3.pm", nullptr, u"SELECT CAST('07/01/2023 10:30 PM' AS datetime)", Value(u"2023-07-01 22:30:00.000", dt)},
        {"3.midnight-am", nullptr, u"SELECT CAST('20230701 12:00AM' AS datetime)",
         Value(u"2023-07-01 00:00:00.000", dt)},
        {"3.noon-pm", nullptr, u"SELECT CAST('2023-07-01 12:15 PM' AS datetime)",
         Value(u"2023-07-01 12:15:00.000", dt)},
        {"3.month-name", nullptr, u"SELECT CAST('July 1, 2023' AS datetime)", Value(u"2023-07-01 00:00:00.000", dt)},
        {"3.day-month-name", nullptr, u"SELECT CAST('1 Jul 2023' AS datetime)", Value(u"2023-07-01 00:00:00.000", dt)},
        {"3.default-form", nullptr, u"SELECT CAST('Jul  1 2023 10:00AM' AS datetime)",
         Value(u"2023-07-01 10:00:00.000", dt)},
        {"3.colon-milliseconds", nullptr, u"SELECT CAST('2023-07-01 10:00:00:500' AS datetime)",
         Value(u"2023-07-01 10:00:00.500", dt)},
        {"3.tenths", nullptr, u"SELECT CAST('2023-07-01 10:00:00.5' AS datetime)",
         Value(u"2023-07-01 10:00:00.500", dt)},
        {"3.iso-t", nullptr, u"SELECT CAST('2023-07-01T10:00:00' AS datetime)", Value(u"2023-07-01 10:00:00.000", dt)},
        {"3.date-type", nullptr, u"SELECT CAST('07/01/2023' AS date)", Value(u"2023-07-01", TKind::Date)},
        {"3.variable", nullptr, u"DECLARE @d datetime\r\nSET @d = '07/04/2023 3:15 PM'\r\nSELECT @d",
         Value(u"2023-07-04 15:15:00.000", dt)},
        {"3.insert", nullptr,
         u"INSERT INTO Stamps (Id, Stamp) VALUES (9, '12/31/1999 11:59:59 PM')\r\nSELECT Stamp FROM Stamps WHERE Id = 9",
         Value(u"1999-12-31 23:59:59.000", dt)},
        {"3.compared", nullptr, u"SELECT COUNT(*) FROM Stamps WHERE Stamp >= '07/01/2023'", Value(u"2")},
        {"3.compared-month-name", nullptr, u"SELECT Id FROM Stamps WHERE Day = 'Jul 2 2023'", Value(u"2")},
        {"3.dateadd", nullptr, u"SELECT DATEADD(day, 1, '12/31/2023')", Value(u"2024-01-01 00:00:00.000", dt)},
        {"3.first-datetime", nullptr, u"SELECT CAST('17530101' AS datetime)", Value(u"1753-01-01 00:00:00.000", dt)},
        {"3.last-smalldatetime", nullptr, u"SELECT CAST('2079-06-06 23:59' AS smalldatetime)",
         Value(u"2079-06-06 23:59:00.000", dt)},
        {"3.before-1753", nullptr, u"SELECT CAST('17521231' AS datetime)",
         Error(242,
               u"The conversion of a varchar data type to a datetime data type resulted in an out-of-range value")},
        {"3.no-such-day", nullptr, u"SELECT CAST('20230230' AS datetime)",
         Error(242,
               u"The conversion of a varchar data type to a datetime data type resulted in an out-of-range value")},
        {"3.smalldatetime-after-2079", nullptr, u"SELECT CAST('20790607' AS smalldatetime)",
         Error(296, u"The conversion of ")},
        {"3.smalldatetime-before-1900", nullptr, u"SELECT CAST('18991231' AS smalldatetime)",
         Error(296, u"The conversion of ")},
        {"3.four-fraction-digits", nullptr, u"SELECT CAST('2023-07-01 10:00:00.1234' AS datetime)",
         Error(241, u"Conversion failed when converting date and/or time from character string")},
        {"3.not-a-date", nullptr, u"SELECT CAST('abc' AS datetime)",
         Error(241, u"Conversion failed when converting date and/or time from character string")},
        {"3.not-a-smalldatetime", nullptr, u"SELECT CAST('abc' AS smalldatetime)",
         Error(295, u"Conversion failed when converting character string to smalldatetime data type")},
    };
}

const std::set<std::string> kKnownDifferences3 = {};

// The errors separate a text that cannot be read from one that can but lies out of range. For
// datetime these are 241 ('abc', or four digits of fraction) and 242 (30 February, or a day before
// 1753). For smalldatetime they are 295 and 296, and its range runs from 1900 to 6 June 2079, so
// '20790607' is one day too late.
TEST_F(TsqlServerAnswers, TheTextsTheServerReadsAsDates) { Check(DateTextCases(), kKnownDifferences3); }

// ---- 4. What is stored: datetime to 1/300 s, smalldatetime to the minute, defaults as dates ----

std::vector<TCase> StoredDateCases() {
    // Id 9 is not used in the starting rows, so whatever this reads was written by the case
    // itself. If the insert did not take place the result has no rows, which differs from the
    // expected value.
    const char16_t* const read9 = u"SELECT Stamp FROM Stamps WHERE Id = 9";
    // A datetime counts 1/300 s, so milliseconds end in 0, 3 or 7. 999 ms is 299.7 ticks, rounded
    // to 300, the next second. 998 ms is 299.4, rounded to 299, which is 996.67 ms and shown as
    // .997. 994 ms is 298.2, giving 298 and .993. 5 ms is 1.5, giving 2 and .007. Near midnight
    // the carry goes on into the next day.
    return {
        {"4.text-999", u"INSERT INTO Stamps (Id, Stamp) VALUES (9, '2023-07-01 10:00:00.999')", read9,
         Value(u"2023-07-01 10:00:01.000")},
        {"4.text-998", u"INSERT INTO Stamps (Id, Stamp) VALUES (9, '2023-07-01 10:00:00.998')", read9,
         Value(u"2023-07-01 10:00:00.997")},
        {"4.text-994", u"INSERT INTO Stamps (Id, Stamp) VALUES (9, '2023-07-01 10:00:00.994')", read9,
         Value(u"2023-07-01 10:00:00.993")},
        {"4.text-991", u"INSERT INTO Stamps (Id, Stamp) VALUES (9, '2023-07-01 10:00:00.991')", read9,
         Value(u"2023-07-01 10:00:00.990")},
        {"4.text-002", u"INSERT INTO Stamps (Id, Stamp) VALUES (9, '2023-07-01 10:00:00.002')", read9,
         Value(u"2023-07-01 10:00:00.003")},
        {"4.day-end", u"INSERT INTO Stamps (Id, Stamp) VALUES (9, '2023-07-01 23:59:59.999')", read9,
         Value(u"2023-07-02 00:00:00.000")},
        {"4.parameter-date",
         nullptr,
         u"INSERT INTO Stamps (Id, Stamp) VALUES (9, :p)\r\nSELECT Stamp FROM Stamps WHERE Id = 9",
         Value(u"2023-07-01 10:00:00.997"),
         {At(2023, 7, 1, 10, 0, 0, 998)}},
        {"4.parameter-text",
         nullptr,
         u"INSERT INTO Stamps (Id, Stamp) VALUES (9, :p)\r\nSELECT Stamp FROM Stamps WHERE Id = 9",
         Value(u"2023-07-01 10:00:00.993"),
         {Variant(u"2023-07-01 10:00:00.994")}},
        {"4.journal-day", u"INSERT INTO Stamps (Id, Stamp) VALUES (9, '20230701 23:59:59.998')",
         u"SELECT COUNT(*) FROM Stamps WHERE Stamp BETWEEN CONVERT(DATETIME, '20230701 00:00:00:000') "
         u"AND CONVERT(DATETIME, '20230701 23:59:59:997')",
         Value(u"2")},
        {"4.insert-select", u"INSERT INTO Stamps (Id, Stamp) SELECT 9, '2023-07-01 10:00:00.996'", read9,
         Value(u"2023-07-01 10:00:00.997")},
        {"4.update", u"UPDATE Stamps SET Stamp = '2023-07-01 10:00:00.995' WHERE Id = 1",
         u"SELECT Stamp FROM Stamps WHERE Id = 1", Value(u"2023-07-01 10:00:00.997")},
        {"4.stored-then-compared", u"INSERT INTO Stamps (Id, Stamp) VALUES (9, '2023-07-01 10:00:00.999')",
         u"SELECT Id FROM Stamps WHERE Stamp = '20230701 10:00:01'", Value(u"9")},
        {"4.dateadd-ms", u"UPDATE Stamps SET Stamp = DATEADD(ms, 2, Stamp) WHERE Id = 1",
         u"SELECT Stamp FROM Stamps WHERE Id = 1", Value(u"2023-07-01 10:00:00.003")},
        {"4.cast", nullptr, u"SELECT CAST('2023-07-01 10:00:00.005' AS datetime)", Value(u"2023-07-01 10:00:00.007")},
        {"4.variable", nullptr, u"DECLARE @d datetime\r\nSET @d = '2023-07-01 10:00:00.001'\r\nSELECT @d",
         Value(u"2023-07-01 10:00:00.000")},
        {"4.small-down", u"UPDATE Stamps SET Small = '2023-07-01 10:00:29' WHERE Id = 1",
         u"SELECT Small FROM Stamps WHERE Id = 1", Value(u"2023-07-01 10:00:00.000")},
        {"4.small-up", u"UPDATE Stamps SET Small = '2023-07-01 10:59:45' WHERE Id = 1",
         u"SELECT Small FROM Stamps WHERE Id = 1", Value(u"2023-07-01 11:00:00.000")},
        {"4.small-next-day", u"INSERT INTO Stamps (Id, Small) VALUES (9, '2023-07-01 23:59:30')",
         u"SELECT Small FROM Stamps WHERE Id = 9", Value(u"2023-07-02 00:00:00.000")},
        {"4.small-variable", nullptr, u"DECLARE @s smalldatetime\r\nSET @s = '2023-07-01 10:00:30'\r\nSELECT @s",
         Value(u"2023-07-01 10:01:00.000")},
        {"4.default-text",
         u"CREATE TABLE Dflt (Id int NOT NULL, Stamp datetime NULL DEFAULT '20230701')\r\n"
         u"INSERT INTO Dflt (Id) VALUES (1)",
         u"SELECT Stamp FROM Dflt", Value(u"2023-07-01 00:00:00.000", TKind::DateTime)},
        {"4.default-zero",
         u"CREATE TABLE Dflt (Id int NOT NULL, Stamp datetime NULL DEFAULT 0)\r\n"
         u"INSERT INTO Dflt (Id) VALUES (1)",
         u"SELECT Stamp FROM Dflt", Value(u"1900-01-01 00:00:00.000", TKind::DateTime)},
        {"4.default-date",
         u"CREATE TABLE Dflt (Id int NOT NULL, Day date NULL DEFAULT '20230701')\r\n"
         u"INSERT INTO Dflt (Id) VALUES (1)",
         u"SELECT Day FROM Dflt", Value(u"2023-07-01", TKind::Date)},
        {"4.add-with-values", u"ALTER TABLE Codes ADD Made datetime NULL DEFAULT (0) WITH VALUES",
         u"SELECT Made FROM Codes WHERE Id = 1", Value(u"1900-01-01 00:00:00.000", TKind::DateTime)},
        {"4.default-constraint",
         u"ALTER TABLE Stamps ADD CONSTRAINT DF_Stamps_Small DEFAULT ('20230701 10:00:40') FOR Small\r\n"
         u"INSERT INTO Stamps (Id) VALUES (9)",
         u"SELECT Small FROM Stamps WHERE Id = 9", Value(u"2023-07-01 10:01:00.000", TKind::DateTime)},
    };
}

const std::set<std::string> kKnownDifferences4 = {};

// smalldatetime rounds to the minute at 30 seconds: 10:00:29 becomes 10:00, 10:00:30 becomes 10:01
// and 23:59:30 becomes the next day. Defaults pass through the column's type as well: 0 is stored
// as 1900-01-01, and '20230701 10:00:40' on a smalldatetime as 10:01. "4.journal-day" counts two
// rows because .998 is stored as .997, the very end of the BETWEEN range.
TEST_F(TsqlServerAnswers, DateTimesAreStoredAsTheServerRoundsThem) { Check(StoredDateCases(), kKnownDifferences4); }

// ---- 5. CONVERT's styles: each style's exact text ----

std::vector<TCase> ConvertStyleCases() {
    // Put in front of a SELECT, it makes one batch in which @d is declared, set and converted. The
    // value separates the styles: day 4 and month 7 show the order, the single digits show the
    // padding, and hour 14 shows a 12-hour or 24-hour clock. Its 123 ms survive the rounding: 36.9
    // ticks become 37, which is 123.33 ms.
    const String d = u"DECLARE @d datetime\r\nSET @d = '2023-07-04 14:05:09.123'\r\n";
    const TKind text = TKind::Text;
    // Styles below 100 write a two-digit year: 1 gives 07/04/23 where 101 gives 07/04/2023. Style
    // 0 is the exception and equals 100. That form pads the day and the hour to two places with
    // blanks, hence the double blanks in "Jul  4 2023  2:05PM". Style 126 drops the fraction when
    // it is zero, as "5.style-126-whole-second" shows.
    return {
        {"5.style-0", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 0)", Value(u"Jul  4 2023  2:05PM", text)},
        {"5.style-100", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 100)", Value(u"Jul  4 2023  2:05PM", text)},
        {"5.style-1", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 1)", Value(u"07/04/23", text)},
        {"5.style-3", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 3)", Value(u"04/07/23", text)},
        {"5.style-101", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 101)", Value(u"07/04/2023", text)},
        {"5.style-102", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 102)", Value(u"2023.07.04", text)},
        {"5.style-103", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 103)", Value(u"04/07/2023", text)},
        {"5.style-104", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 104)", Value(u"04.07.2023", text)},
        {"5.style-105", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 105)", Value(u"04-07-2023", text)},
        {"5.style-106", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 106)", Value(u"04 Jul 2023", text)},
        {"5.style-107", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 107)", Value(u"Jul 04, 2023", text)},
        {"5.style-108", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 108)", Value(u"14:05:09", text)},
        {"5.style-109", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 109)",
         Value(u"Jul  4 2023  2:05:09:123PM", text)},
        {"5.style-110", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 110)", Value(u"07-04-2023", text)},
        {"5.style-111", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 111)", Value(u"2023/07/04", text)},
        {"5.style-112", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 112)", Value(u"20230704", text)},
        {"5.style-113", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 113)", Value(u"04 Jul 2023 14:05:09:123", text)},
        {"5.style-114", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 114)", Value(u"14:05:09:123", text)},
        {"5.style-120", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 120)", Value(u"2023-07-04 14:05:09", text)},
        {"5.style-121", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 121)", Value(u"2023-07-04 14:05:09.123", text)},
        {"5.style-126", nullptr, d + u"SELECT CONVERT(varchar(30), @d, 126)", Value(u"2023-07-04T14:05:09.123", text)},
        {"5.style-126-whole-second", nullptr, u"SELECT CONVERT(varchar(30), Stamp, 126) FROM Stamps WHERE Id = 1",
         Value(u"2023-07-01T10:00:00", text)},
        {"5.style-100-noon", nullptr, u"SELECT CONVERT(varchar(30), CAST('2023-07-01 12:30' AS datetime), 100)",
         Value(u"Jul  1 2023 12:30PM", text)},
        {"5.style-100-midnight", nullptr, u"SELECT CONVERT(varchar(20), Stamp, 100) FROM Stamps WHERE Id = 2",
         Value(u"Jul  2 2023 12:00AM", text)},
        {"5.cast-date", nullptr, u"SELECT CAST(Day AS varchar(10)) FROM Stamps WHERE Id = 1",
         Value(u"2023-07-01", text)},
        {"5.cast-datetime", nullptr, u"SELECT CAST(Stamp AS varchar(30)) FROM Stamps WHERE Id = 1",
         Value(u"Jul  1 2023 10:00AM", text)},
        {"5.cut-to-length", nullptr, u"SELECT CONVERT(varchar(10), Stamp, 120) FROM Stamps WHERE Id = 1",
         Value(u"2023-07-01", text)},
        {"5.date-style-103", nullptr, u"SELECT CONVERT(varchar(10), Day, 103) FROM Stamps WHERE Id = 1",
         Value(u"01/07/2023", text)},
        {"5.smalldatetime-120", nullptr, u"SELECT CONVERT(varchar(19), Small, 120) FROM Stamps WHERE Id = 1",
         Value(u"2023-07-01 10:00:00", text)},
        {"5.joined", nullptr, u"SELECT 'Day ' + CONVERT(varchar(10), Stamp, 104) FROM Stamps WHERE Id = 1",
         Value(u"Day 01.07.2023", text)},
        {"5.read-style-103", nullptr, u"SELECT CONVERT(datetime, '04/07/2023', 103)",
         Value(u"2023-07-04 00:00:00.000", TKind::DateTime)},
        {"5.read-style-104", nullptr, u"SELECT CONVERT(datetime, '04.07.2023', 104)",
         Value(u"2023-07-04 00:00:00.000", TKind::DateTime)},
    };
}

const std::set<std::string> kKnownDifferences5 = {};

// The target's length cuts the text, so varchar(10) in style 120 leaves just the date. Two cases
// go the other way and read by style: '04/07/2023' in style 103 is 4 July, though the month-first
// reading of a plain CAST would make it 7 April. On the 12-hour clock midnight is written 12:00AM
// and 12:30 at noon 12:30PM.
TEST_F(TsqlServerAnswers, ConvertWritesEachStylesText) { Check(ConvertStyleCases(), kKnownDifferences5); }

// ---- 6. Named transactions ----

std::vector<TCase> NamedTransactionCases() {
    // Codes starts with three rows, so the final count tells what became of this insert: 4 if it
    // was kept, 3 if it was rolled back. The line break at the end separates it from the statement
    // joined after it.
    const char16_t* const insert9 = u"INSERT INTO Codes (Id, Code) VALUES (9, 'z')\r\n";
    const char16_t* const insert10 = u"INSERT INTO Codes (Id, Code) VALUES (10, 'y')\r\n";
    const char16_t* const count = u"SELECT COUNT(*) FROM Codes";
    // Joins the parts of a batch as they are and adds nothing between them, so a part that is
    // followed by another has to end in its own line break.
    const auto s = [](std::initializer_list<const char16_t*> Parts) {
        String out;
        for (const char16_t* p : Parts) out += p;
        return out;
    };
    // Savepoints and transactions share the ROLLBACK TRAN syntax. In "6.savepoint-in-named" Id 9
    // is inserted, s is set, Id 10 is inserted, the rollback to s removes Id 10 alone and the
    // commit keeps Id 9, so 3 + 1 = 4. Rolling back to a savepoint leaves the transaction open,
    // @@TRANCOUNT 1, while rolling back the outermost name ends it, @@TRANCOUNT 0.
    return {
        {"6.rollback-named", nullptr, s({u"BEGIN TRANSACTION t\r\n", insert9, u"ROLLBACK TRANSACTION t\r\n", count}),
         Value(u"3")},
        {"6.rollback-named-trancount", nullptr,
         s({u"BEGIN TRANSACTION t\r\n", insert9, u"ROLLBACK TRANSACTION t\r\nSELECT @@TRANCOUNT"}), Value(u"0")},
        {"6.commit-named", nullptr, s({u"BEGIN TRAN t\r\n", insert9, u"COMMIT TRAN t\r\n", count}), Value(u"4")},
        {"6.commit-other-name", nullptr, s({u"BEGIN TRAN t\r\n", insert9, u"COMMIT TRAN other\r\nSELECT @@TRANCOUNT"}),
         Value(u"0")},
        {"6.rollback-unnamed", nullptr, s({u"BEGIN TRAN t\r\n", insert9, u"ROLLBACK\r\n", count}), Value(u"3")},
        {"6.savepoint-in-named", nullptr,
         s({u"BEGIN TRAN t\r\n", insert9, u"SAVE TRAN s\r\n", insert10, u"ROLLBACK TRAN s\r\nCOMMIT TRAN t\r\n",
            count}),
         Value(u"4")},
        {"6.savepoint-keeps-open", nullptr,
         s({u"BEGIN TRAN t\r\n", insert9, u"SAVE TRAN s\r\n", insert10, u"ROLLBACK TRAN s\r\nSELECT @@TRANCOUNT"}),
         Value(u"1")},
        {"6.nested-rollback-outer", nullptr,
         s({u"BEGIN TRAN outer_t\r\nBEGIN TRAN inner_t\r\n", insert9, u"ROLLBACK TRAN outer_t\r\n", count}),
         Value(u"3")},
        {"6.nested-rollback-inner", nullptr,
         s({u"BEGIN TRAN outer_t\r\nBEGIN TRAN inner_t\r\n", insert9, u"ROLLBACK TRAN inner_t"}),
         Error(6401, u"Cannot roll back inner_t. No transaction or savepoint of that name was found.")},
        {"6.nested-commit-inner", nullptr, u"BEGIN TRAN t\r\nBEGIN TRAN u\r\nCOMMIT TRAN u\r\nSELECT @@TRANCOUNT",
         Value(u"1")},
        {"6.name-letter-case", nullptr, s({u"BEGIN TRAN t\r\n", insert9, u"ROLLBACK TRAN T"}),
         Error(6401, u"Cannot roll back T. No transaction or savepoint of that name was found.")},
        {"6.name-in-variable", nullptr,
         s({u"DECLARE @t varchar(20)\r\nSET @t = 'tx'\r\nBEGIN TRAN @t\r\n", insert9, u"ROLLBACK TRAN @t\r\n", count}),
         Value(u"3")},
        {"6.begun-before", u"BEGIN TRANSACTION t", s({insert9, u"ROLLBACK TRANSACTION t\r\n", count}), Value(u"3")},
        {"6.update-rolled-back", nullptr,
         u"BEGIN TRAN t\r\nUPDATE Codes SET Code = 'x' WHERE Id = 1\r\nROLLBACK TRAN t\r\nSELECT Code FROM Codes WHERE Id = 1",
         Value(u"10")},
        {"6.delete-rolled-back", nullptr, s({u"BEGIN TRAN t\r\nDELETE FROM Codes\r\nROLLBACK TRAN t\r\n", count}),
         Value(u"3")},
        {"6.after-rollback", nullptr, s({u"BEGIN TRAN t\r\n", insert9, u"ROLLBACK TRAN t\r\n", insert10, count}),
         Value(u"4")},
        {"6.without-transaction", nullptr, u"ROLLBACK TRANSACTION t",
         Error(3903, u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")},
    };
}

const std::set<std::string> kKnownDifferences6 = {};

// Nested transactions add to the count only. The outermost name can be rolled back; an inner one
// is unknown to ROLLBACK and gives 6401, though COMMIT TRAN of it takes the count from 2 to 1.
// Names are matched by letter case, so T does not find t. COMMIT does not check its name at all:
// "6.commit-other-name" ends with a count of 0.
TEST_F(TsqlServerAnswers, NamedTransactionsRollBackAndCommit) { Check(NamedTransactionCases(), kKnownDifferences6); }

// ---- 7. Trailing blanks: equal texts, joins, char(n) padded ----

std::vector<TCase> TrailingBlankCases() {
    // Pairs holds C as 'ab' and 'abc' padded to five, and V as 'ab' with two blanks and 'abc' with
    // none. Equality ignores blanks at the end, so each V meets its C and the joins count 2. In
    // "7.join-codes" Code 'ab ' of row 3 meets Fixed 'ab   ' of row 1, giving 3 and 1. LEN leaves
    // the blanks out (2), DATALENGTH counts them (5 for the char(5)), with two bytes per character
    // for N texts.
    return {
        {"7.join", nullptr, u"SELECT COUNT(*) FROM Pairs A JOIN Pairs B ON A.V = B.C", Value(u"2")},
        {"7.join-both", nullptr, u"SELECT COUNT(*) FROM Pairs A JOIN Pairs B ON A.C = B.V AND A.V = B.C", Value(u"2")},
        {"7.join-rows", nullptr, u"SELECT A.C, B.V FROM Pairs A JOIN Pairs B ON A.C = B.V ORDER BY A.C",
         Rows({{u"ab   ", u"ab  "}, {u"abc  ", u"abc"}})},
        {"7.join-codes", nullptr, u"SELECT A.Id, B.Id FROM Codes A JOIN Codes B ON A.Code = B.Fixed",
         Rows({{u"3", u"1"}})},
        {"7.join-derived", nullptr,
         u"SELECT COUNT(*) FROM Pairs A JOIN (SELECT RTRIM(V) + ' ' AS W FROM Pairs) B ON A.C = B.W", Value(u"2")},
        {"7.in-subquery", nullptr, u"SELECT COUNT(*) FROM Pairs WHERE C IN (SELECT V FROM Pairs)", Value(u"2")},
        {"7.exists", nullptr, u"SELECT COUNT(*) FROM Pairs A WHERE EXISTS (SELECT 1 FROM Pairs B WHERE B.V = A.C)",
         Value(u"2")},
        {"7.where", nullptr, u"SELECT COUNT(*) FROM Pairs WHERE V = 'ab'", Value(u"1")},
        {"7.parameter", nullptr, u"SELECT COUNT(*) FROM Pairs WHERE V = :p", Value(u"1"), {Variant(u"abc   ")}},
        {"7.distinct", nullptr, u"SELECT COUNT(DISTINCT V) FROM (SELECT V FROM Pairs UNION ALL SELECT 'ab') X",
         Value(u"2")},
        {"7.union", nullptr, u"SELECT COUNT(*) FROM (SELECT V FROM Pairs UNION SELECT C FROM Pairs) X", Value(u"2")},
        {"7.literals", nullptr, u"SELECT CASE WHEN 'ab' = 'ab   ' THEN 1 ELSE 0 END", Value(u"1")},
        {"7.char-padded", nullptr, u"SELECT C + '|' FROM Pairs ORDER BY C", Column({u"ab   |", u"abc  |"})},
        {"7.char-read", nullptr, u"SELECT C FROM Pairs WHERE V = 'abc'", Value(u"abc  ")},
        {"7.char-lengths", nullptr, u"SELECT LEN(C), DATALENGTH(C) FROM Pairs WHERE V = 'ab'", Rows({{u"2", u"5"}})},
        {"7.literal-lengths", nullptr,
         u"SELECT LEN('ab  '), DATALENGTH('ab  '), DATALENGTH(N'ab  '), DATALENGTH(V) FROM Pairs WHERE C = 'ab'",
         Rows({{u"2", u"4", u"8", u"4"}})},
        {"7.varchar-kept", nullptr, u"SELECT V + '|' FROM Pairs WHERE C = 'ab'", Value(u"ab  |")},
        {"7.char-variable", nullptr, u"DECLARE @c char(5)\r\nSET @c = 'ab'\r\nSELECT @c + '|'", Value(u"ab   |")},
        {"7.cast-char", nullptr, u"SELECT CAST('ab' AS char(5)) + '|'", Value(u"ab   |")},
        {"7.max-char", nullptr, u"SELECT MAX(C) + '|' FROM Pairs", Value(u"abc  |")},
        {"7.inserted-char", u"INSERT INTO Pairs (C, V) VALUES ('x', 'x')", u"SELECT C + '|' FROM Pairs WHERE V = 'x'",
         Value(u"x    |")},
        {"7.like-blanks", nullptr,
         u"SELECT CASE WHEN 'abc  ' LIKE 'abc' THEN 1 ELSE 0 END, CASE WHEN N'abc  ' LIKE N'abc' THEN 1 ELSE 0 END, "
         u"CASE WHEN N'abc ' LIKE N'abc_' THEN 1 ELSE 0 END",
         Rows({{u"1", u"0", u"1"}})},
        {"7.like-national-column", nullptr,
         u"SELECT COUNT(*) FROM Pairs WHERE CAST(V AS nvarchar(10)) NOT LIKE 'ab' AND V LIKE 'ab'", Value(u"1")},
        {"7.distinct-expression", u"INSERT INTO Pairs (C, V) VALUES ('X', 'AB')",
         u"SELECT COUNT(*) FROM (SELECT DISTINCT V + '' AS W FROM Pairs) X", Value(u"2")},
        {"7.group-expression", u"INSERT INTO Pairs (C, V) VALUES ('X', 'AB')",
         u"SELECT COUNT(*) FROM (SELECT V + '' AS W FROM Pairs GROUP BY V + '') X", Value(u"2")},
        {"7.count-distinct-expression", u"INSERT INTO Pairs (C, V) VALUES ('X', 'AB')",
         u"SELECT COUNT(DISTINCT UPPER(V)) FROM Pairs", Value(u"2")},
        {"7.union-expression", nullptr, u"SELECT COUNT(*) FROM (SELECT V + '' AS W FROM Pairs UNION SELECT 'ABC') X",
         Value(u"2")},
        {"7.xtype", nullptr, u"SELECT xtype FROM sysobjects WHERE name = 'Pairs'", Value(u"U ")},
    };
}

const std::set<std::string> kKnownDifferences7 = {};

// The rule has to hold for computed texts too. With 'AB' added, the values 'ab  ', 'abc' and 'AB'
// form two groups under DISTINCT and GROUP BY, as both blanks and letter case are ignored. LIKE
// treats the types differently: a varchar value may have extra blanks after the pattern's end,
// while for national texts they count, so N'abc  ' does not match N'abc', but N'abc ' matches
// N'abc_'.
TEST_F(TsqlServerAnswers, TextsEqualButForTrailingBlanks) { Check(TrailingBlankCases(), kKnownDifferences7); }

// ---- 8. Numbers by their types ----

std::vector<TCase> NumberCases() {
    // Written out to the full stop, so the type in the message is checked as well. It is expected
    // wherever int arithmetic leaves the range: N + 1 on 2147483647, the SUM of the column, and
    // the negation in "8.negation-overflow", where -N - 1 = -2147483648 still fits but its
    // opposite, 2147483648, does not.
    const char16_t* const intOverflow = u"Arithmetic overflow error converting expression to data type int.";
    // Shared by division by a literal zero, by a computed zero (Id - 2 for Id 2) and by the
    // remainder operator. SQLite itself answers NULL in these cases, so the error has to come from
    // the backend.
    const char16_t* const divideByZero = u"Divide by zero error encountered.";
    // Integer results stay integers. AVG(S) is (32767 + 2) / 2 = 16384.5, cut to 16384, with the
    // NULL row left out; -7 / 2 is cut toward zero to -3. SUM(N) is 2147483654, too large for int,
    // and succeeds once N is cast to bigint. In "8.window-frame" rows 2 and 3 hold 2 and NULL, so
    // both frames sum to 2.
    return {
        {"8.int-plus-overflow", nullptr, u"SELECT N + 1 FROM Numbers WHERE Id = 1", Error(8115, intOverflow)},
        {"8.literal-overflow", nullptr, u"SELECT 2147483647 + 1", Error(8115, intOverflow)},
        {"8.negation", nullptr, u"SELECT -N, -(-N - 1) FROM Numbers WHERE Id = 2", Rows({{u"-7", u"8"}})},
        {"8.negation-overflow", nullptr, u"SELECT -(-N - 1) FROM Numbers WHERE Id = 1", Error(8115, intOverflow)},
        {"8.sum-overflow", nullptr, u"SELECT SUM(N) FROM Numbers", Error(8115, intOverflow)},
        {"8.bit-text", nullptr, u"SELECT Id FROM Numbers WHERE B = 'true'", Value(u"1")},
        {"8.bit-no-text", nullptr, u"SELECT Id FROM Numbers WHERE B = 'yes'",
         Error(245, u"Conversion failed when converting the varchar value 'yes' to data type bit.")},
        {"8.text-functions-of-numbers", nullptr,
         u"SELECT LEN(Price), LEFT(Amount, 4), REPLACE(Amount, '.', ','), LEN(12.50) FROM Numbers WHERE Id = 2",
         Rows({{u"4", u"1.25", u"1,25", u"5"}})},
        {"8.sum-of-text", nullptr, u"SELECT SUM(V) FROM Pairs",
         Error(8117, u"Operand data type varchar is invalid for sum operator.")},
        {"8.window-frame-overflow", nullptr,
         u"SELECT SUM(N) OVER (ORDER BY Id ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) FROM Numbers",
         Error(8115, intOverflow)},
        {"8.window-avg", nullptr, u"SELECT AVG(S) OVER () FROM Numbers WHERE Id < 3", Column({u"16384", u"16384"})},
        {"8.window-frame", nullptr,
         u"SELECT SUM(S) OVER (ORDER BY Id ROWS 1 PRECEDING) FROM Numbers WHERE Id > 1 ORDER BY Id",
         Column({u"2", u"2"})},
        {"8.sum-bigint", nullptr, u"SELECT SUM(CAST(N AS bigint)) FROM Numbers", Value(u"2147483654")},
        {"8.avg-smallint", nullptr, u"SELECT AVG(S) FROM Numbers", Value(u"16384")},
        {"8.avg-derived", nullptr, u"SELECT AVG(X.V) FROM (SELECT 1 AS V UNION ALL SELECT 2) X", Value(u"1")},
        {"8.int-division", nullptr, u"SELECT -7 / 2", Value(u"-3")},
        {"8.divide-by-zero", nullptr, u"SELECT 1 / 0", Error(8134, divideByZero)},
        {"8.divide-by-column", nullptr, u"SELECT N / (Id - 2) FROM Numbers WHERE Id = 2", Error(8134, divideByZero)},
        {"8.modulo-zero", nullptr, u"SELECT 5 % 0", Error(8134, divideByZero)},
        {"8.decimal-divided", nullptr, u"SELECT CASE WHEN CAST(5 AS decimal(8,2)) / 2 = 2.5 THEN 1 ELSE 0 END",
         Value(u"1")},
        {"8.decimal-quotient-scale", nullptr, u"SELECT CAST(10 / 4.0 AS varchar(20))", Value(u"2.500000")},
        {"8.decimal-product-scale", nullptr,
         u"SELECT CAST(CAST(1.5 AS decimal(8,2)) * CAST(2 AS decimal(8,2)) AS varchar(30))", Value(u"3.0000")},
        {"8.decimal-sum-scale", nullptr, u"SELECT CAST(Amount + Amount AS varchar(20)) FROM Numbers WHERE Id = 1",
         Value(u"25.00")},
        {"8.decimal-text", nullptr, u"SELECT CAST(Amount AS varchar(20)) FROM Numbers WHERE Id = 1", Value(u"12.50")},
        {"8.decimal-to-int", nullptr, u"SELECT CAST(Amount AS int) FROM Numbers WHERE Id = 1", Value(u"12")},
        {"8.money-text", nullptr, u"SELECT CAST(Price AS varchar(20)) FROM Numbers WHERE Id = 1", Value(u"3.50")},
        {"8.money-style-2", nullptr, u"SELECT CONVERT(varchar(20), Price, 2) FROM Numbers WHERE Id = 2",
         Value(u"2.1250")},
        {"8.money-exact", nullptr, u"SELECT CONVERT(varchar(20), CAST(0.1 AS money) * 3, 2)", Value(u"0.3000")},
        {"8.money-sum-exact", u"UPDATE Numbers SET Price = 0.1",
         u"SELECT CASE WHEN SUM(Price) = 0.3 THEN 1 ELSE 0 END FROM Numbers", Value(u"1")},
        {"8.text-column-above", nullptr, u"SELECT COUNT(*) FROM Texts WHERE V > 2", Value(u"3")},
        {"8.text-column-above-9", nullptr, u"SELECT COUNT(*) FROM Texts WHERE V > 9", Value(u"1")},
        {"8.text-column-equal", nullptr, u"SELECT COUNT(*) FROM Texts WHERE V = 3", Value(u"1")},
        {"8.text-column-parameter", nullptr, u"SELECT COUNT(*) FROM Texts WHERE V > :p", Value(u"3"), {Variant(2)}},
        {"8.text-max", nullptr, u"SELECT MAX(V) FROM Texts", Value(u"9")},
        {"8.text-no-number", nullptr, u"SELECT COUNT(*) FROM Codes WHERE Code = 10",
         Error(245, u"Conversion failed when converting the varchar value 'ab")},
        {"8.cast-fraction-to-int", nullptr, u"SELECT CAST('7.5' AS int)",
         Error(245, u"Conversion failed when converting the varchar value '7.5' to data type int.")},
        {"8.cast-blanks-to-int", nullptr, u"SELECT CAST(' 12 ' AS int)", Value(u"12")},
        {"8.cast-text-to-decimal", nullptr, u"SELECT CAST('7.5' AS decimal(4,1))", Value(u"7.5")},
        {"8.cast-no-float", nullptr, u"SELECT CAST('abc' AS float)",
         Error(8114, u"Error converting data type varchar to float.")},
        {"8.float-text", nullptr, u"SELECT CAST(F AS varchar(20)) FROM Numbers WHERE Id = 1", Value(u"0.5")},
        {"8.float-text-six-digits", nullptr, u"SELECT CAST(CAST(123.456789 AS float) AS varchar(20))",
         Value(u"123.457")},
        {"8.float-text-exponent", nullptr, u"SELECT CAST(CAST(1234567 AS float) AS varchar(20))",
         Value(u"1.23457e+006")},
        {"8.int-text", nullptr, u"SELECT 'Total: ' + CAST(N AS varchar(12)) FROM Numbers WHERE Id = 2",
         Value(u"Total: 7")},
    };
}

const std::set<std::string> kKnownDifferences8 = {};

// A varchar column compared with a number is converted to it: of '10', '9' and ' 3', all three
// exceed 2, one exceeds 9 and one equals 3, yet MAX(V) compares texts and gives '9'. Text that is
// no number raises 245. A decimal product adds the scales, 2 + 2, hence 3.0000. A float written as
// text keeps six digits: 123.456789 gives 123.457 and 1234567 gives 1.23457e+006.
TEST_F(TsqlServerAnswers, NumbersByTheirTypes) { Check(NumberCases(), kKnownDifferences8); }

// ---- 9. What a column stores, by its type ----

std::vector<TCase> StoredValueCases() {
    // Stops before the end of the server's sentence; the number 8152 and this start are what is
    // compared.
    const char16_t* const truncated = u"String or binary data would be truncated";
    // Cast to varchar so that the stored scale is visible as text: 2.5 has to read as 2.50 from a
    // decimal(8,2) column, a difference that a comparison of plain numbers would not show.
    const char16_t* const amount9 = u"SELECT CAST(Amount AS varchar(20)) FROM Numbers WHERE Id = 9";
    // The starting bits are 1, 0 and NULL, which sum to 1. Any non-zero value is to be stored as
    // 1, so inserting 5, -1 or 'true', or updating row 2 to 7, has to give 2. A 5 stored as it is
    // would give 6.
    const char16_t* const bits = u"SELECT SUM(CAST(B AS int)) FROM Numbers";
    // Amount is decimal(8,2): 1.255 is rounded to 1.26 and 1.25 / 3 to 0.42. It has room for six
    // digits before the point, so 1234567.5 overflows. An int takes 7.9 as 7, by cutting. A
    // tinyint holds 0 to 255 and a smallint up to 32767, and beyond them error 220 names the
    // value, while int gives 8115.
    return {
        {"9.decimal-rounded", u"INSERT INTO Numbers (Id, Amount) VALUES (9, 1.255)", amount9, Value(u"1.26")},
        {"9.decimal-from-text", u"INSERT INTO Numbers (Id, Amount) VALUES (9, '3.14159')", amount9, Value(u"3.14")},
        {"9.decimal-update", u"UPDATE Numbers SET Amount = Amount / 3 WHERE Id = 2",
         u"SELECT CAST(Amount AS varchar(20)) FROM Numbers WHERE Id = 2", Value(u"0.42")},
        {"9.decimal-parameter",
         nullptr,
         u"INSERT INTO Numbers (Id, Amount) VALUES (9, :p)\r\nSELECT CAST(Amount AS varchar(20)) FROM Numbers WHERE Id = 9",
         Value(u"2.50"),
         {Variant(2.5)}},
        {"9.decimal-overflow", nullptr, u"INSERT INTO Numbers (Id, Amount) VALUES (9, 1234567.5)",
         Error(8115, u"Arithmetic overflow error converting numeric to data type numeric.")},
        {"9.int-overflow", nullptr, u"INSERT INTO Numbers (Id, N) VALUES (9, 2147483648)",
         Error(8115, u"Arithmetic overflow error converting ")},
        {"9.int-update-overflow", nullptr, u"UPDATE Numbers SET N = N + 1 WHERE Id = 1",
         Error(8115, u"Arithmetic overflow error converting expression to data type int.")},
        {"9.tinyint-above", nullptr, u"INSERT INTO Numbers (Id, T) VALUES (9, 300)",
         Error(220, u"Arithmetic overflow error for data type tinyint, value = 300.")},
        {"9.tinyint-negative", nullptr, u"INSERT INTO Numbers (Id, T) VALUES (9, -1)",
         Error(220, u"Arithmetic overflow error for data type tinyint, value = -1.")},
        {"9.smallint-above", nullptr, u"INSERT INTO Numbers (Id, S) VALUES (9, 40000)",
         Error(220, u"Arithmetic overflow error for data type smallint, value = 40000.")},
        {"9.int-from-decimal", u"INSERT INTO Numbers (Id, N) VALUES (9, 7.9)", u"SELECT N FROM Numbers WHERE Id = 9",
         Value(u"7")},
        {"9.int-from-text", u"INSERT INTO Numbers (Id, N) VALUES (9, '42')", u"SELECT N + 1 FROM Numbers WHERE Id = 9",
         Value(u"43")},
        {"9.int-from-no-number", nullptr, u"INSERT INTO Numbers (Id, N) VALUES (9, 'x')",
         Error(245, u"Conversion failed when converting the varchar value 'x' to data type int.")},
        {"9.bit-five", u"INSERT INTO Numbers (Id, B) VALUES (9, 5)", bits, Value(u"2")},
        {"9.bit-negative", u"INSERT INTO Numbers (Id, B) VALUES (9, -1)", bits, Value(u"2")},
        {"9.bit-true", u"INSERT INTO Numbers (Id, B) VALUES (9, 'true')", bits, Value(u"2")},
        {"9.bit-update", u"UPDATE Numbers SET B = 7 WHERE Id = 2", bits, Value(u"2")},
        {"9.bit-no-number", nullptr, u"INSERT INTO Numbers (Id, B) VALUES (9, 'abc')",
         Error(245, u"Conversion failed when converting the varchar value 'abc' to data type bit.")},
        {"9.varchar-longer", nullptr, u"INSERT INTO Codes (Id, Code) VALUES (9, '12345678901')",
         Error(8152, truncated)},
        {"9.char-longer", nullptr, u"INSERT INTO Codes (Id, Fixed) VALUES (9, 'abcdef')", Error(8152, truncated)},
        {"9.varchar-update-longer", nullptr, u"UPDATE Codes SET Name = Name + '12345678901234567890' WHERE Id = 1",
         Error(8152, truncated)},
        {"9.varchar-parameter-longer",
         nullptr,
         u"INSERT INTO Codes (Id, Code) VALUES (9, :p)",
         Error(8152, truncated),
         {Variant(u"abcdefghijkl")}},
        {"9.varchar-insert-select-longer", nullptr,
         u"INSERT INTO Codes (Id, Code) SELECT 9, Label FROM Stamps WHERE Id = 1", Error(8152, truncated)},
        {"9.variable-cut", nullptr, u"DECLARE @v varchar(3)\r\nSET @v = 'abcdef'\r\nSELECT @v", Value(u"abc")},
    };
}

const std::set<std::string> kKnownDifferences9 = {};

// Columns and variables treat a long text differently. An eleven-character text for varchar(10),
// or six for char(5), raises 8152 whether it comes from a literal, a parameter, an expression or a
// SELECT. A varchar(3) variable set to 'abcdef' is cut to 'abc' without an error.
TEST_F(TsqlServerAnswers, AColumnStoresWhatItsTypeHolds) { Check(StoredValueCases(), kKnownDifferences9); }

// ---- What is written, by the target's type, on every road into a column or variable ----

std::vector<TCase> StoreRoadCases() {
    const char16_t* const truncated = u"String or binary data would be truncated";
    // Row 1 starts with N = 2147483647, so a value such as 4 or 12 can only come from the case's
    // own UPDATE.
    const char16_t* const n1 = u"SELECT N FROM Numbers WHERE Id = 1";
    // Used by the INSERT cases, which write their row under the unused Id 9.
    const char16_t* const n9 = u"SELECT N FROM Numbers WHERE Id = 9";
    // For an integer target the source's type decides. Price 3.5 is money and gives 4, Amount
    // 12.50 is decimal and gives 12, and the float 0.5 + 0.9 = 1.4 gives 1.
    // "store.insert-select-union" stores 3.5 as 4 and 2.125 as 2, sum 6. In
    // "store.decimal-from-money" 2.125 * 1.005 = 2.135625 is rounded to 2.14.
    return {
        // money to an integer is rounded, a decimal or a float cut
        {"store.update-money", u"UPDATE Numbers SET N = Price WHERE Id = 1", n1, Value(u"4")},
        {"store.update-alias-money", u"UPDATE X SET N = Price FROM Numbers X WHERE X.Id = 1", n1, Value(u"4")},
        {"store.update-alias-qualified", u"UPDATE X SET X.N = X.Price FROM Numbers X WHERE X.Id = 1", n1, Value(u"4")},
        {"store.update-join-money",
         u"UPDATE X SET N = X.Price FROM Numbers X JOIN Codes C ON C.Id = X.Id WHERE C.Name = 'bob'",
         u"SELECT N FROM Numbers WHERE Id = 2", Value(u"2")},
        {"store.update-alias-decimal", u"UPDATE X SET N = Amount FROM Numbers X WHERE X.Id = 1", n1, Value(u"12")},
        {"store.update-alias-float", u"UPDATE X SET N = F + 0.9 FROM Numbers X WHERE X.Id = 1", n1, Value(u"1")},
        {"store.insert-select-money", u"INSERT INTO Numbers (Id, N) SELECT 9, Price FROM Numbers WHERE Id = 1", n9,
         Value(u"4")},
        {"store.insert-select-decimal", u"INSERT INTO Numbers (Id, N) SELECT 9, Amount FROM Numbers WHERE Id = 1", n9,
         Value(u"12")},
        {"store.insert-select-union",
         u"INSERT INTO Numbers (Id, N) SELECT 9, Price FROM Numbers WHERE Id = 1 "
         u"UNION ALL SELECT 10, Price FROM Numbers WHERE Id = 2",
         u"SELECT SUM(N) FROM Numbers WHERE Id >= 9", Value(u"6")},
        {"store.insert-values-money", u"INSERT INTO Numbers (Id, N) VALUES (9, CAST(2.5 AS money))", n9, Value(u"3")},
        {"store.insert-values-decimal-cut", u"INSERT INTO Numbers (Id, N) VALUES (9, -2.5)", n9, Value(u"-2")},
        {"store.decimal-from-money", u"UPDATE X SET Amount = Price * 1.005 FROM Numbers X WHERE X.Id = 2",
         u"SELECT CAST(Amount AS varchar(20)) FROM Numbers WHERE Id = 2", Value(u"2.14")},
        // a text too long for its column, a number beyond its range
        {"store.update-alias-truncated", nullptr,
         u"UPDATE X SET Name = 'abcdefghijklmnopqrstuvwxyz' FROM Codes X WHERE X.Id = 1", Error(8152, truncated)},
        {"store.update-join-truncated", nullptr,
         u"UPDATE C SET Code = S.Label FROM Codes C JOIN Stamps S ON S.Id = C.Id", Error(8152, truncated)},
        {"store.insert-select-star-truncated", nullptr,
         u"INSERT INTO Codes (Id, Code) SELECT * FROM (SELECT Id, Label FROM Stamps WHERE Id = 1) X",
         Error(8152, truncated)},
        {"store.update-alias-overflow", nullptr, u"UPDATE X SET T = N FROM Numbers X WHERE X.Id = 1",
         Error(220, u"Arithmetic overflow error for data type tinyint, value = 2147483647.")},
        {"store.insert-select-overflow", nullptr, u"INSERT INTO Numbers (Id, S) SELECT 9, N FROM Numbers WHERE Id = 1",
         Error(220, u"Arithmetic overflow error for data type smallint, value = 2147483647.")},
        {"store.fits-as-it-is", u"UPDATE X SET Name = Code FROM Codes X WHERE X.Id = 1",
         u"SELECT Name + '|' FROM Codes WHERE Id = 1", Value(u"10|")},
        {"store.char-padded", u"UPDATE X SET Fixed = Code FROM Codes X WHERE X.Id = 2",
         u"SELECT Fixed + '|' FROM Codes WHERE Id = 2", Value(u"9    |")},
        // a date-time written into a text column in its default form, a text into a date-time column
        {"store.datetime-into-varchar", u"INSERT INTO Codes (Id, Name) SELECT 9, Stamp FROM Stamps WHERE Id = 1",
         u"SELECT Name FROM Codes WHERE Id = 9", Value(u"Jul  1 2023 10:00AM")},
        {"store.text-into-smalldatetime", u"UPDATE X SET Small = '20230701 10:00:40' FROM Stamps X WHERE X.Id = 1",
         u"SELECT Small FROM Stamps WHERE Id = 1", Value(u"2023-07-01 10:01:00.000")},
        // the rows of VALUES are one table: a column's values meet by precedence first
        {"store.values-rows-precedence", nullptr, u"INSERT INTO Codes (Id, Name) VALUES (9, 1), (10, 'many')",
         Error(245, u"Conversion failed when converting the varchar value 'many' to data type int.")},
        {"store.values-rows-number-text", u"INSERT INTO Codes (Id, Name) VALUES (9, 1), (10, '02')",
         u"SELECT Name FROM Codes WHERE Id = 10", Value(u"2")},
        {"store.values-rows-decimal", u"INSERT INTO Numbers (Id, N) VALUES (9, 1), (10, 2.5)",
         u"SELECT N FROM Numbers WHERE Id = 10", Value(u"2")},
        // variables as SET and SELECT give them their values
        {"store.variable-select-money", nullptr,
         u"DECLARE @i int\r\nSELECT @i = Price FROM Numbers WHERE Id = 1\r\nSELECT @i", Value(u"4")},
        {"store.variable-set-money", nullptr,
         u"DECLARE @i int\r\nSET @i = (SELECT Price FROM Numbers WHERE Id = 1)\r\nSELECT @i", Value(u"4")},
        {"store.variable-set-decimal", nullptr, u"DECLARE @i int\r\nSET @i = 7.9\r\nSELECT @i", Value(u"7")},
    };
}

const std::set<std::string> kKnownDifferencesStores = {};

// The statements reach the column by different forms: UPDATE with an alias or a join, INSERT from
// VALUES or SELECT, and SET or SELECT into a variable. Several VALUES rows first agree on one type
// per column. With 1 in the first row '02' becomes the int 2 and is stored as '2' even though Name
// is a varchar, and 'many' fails with 245.
TEST_F(TsqlServerAnswers, AValueIsStoredByItsTargetsTypeOnEveryRoad) {
    Check(StoreRoadCases(), kKnownDifferencesStores);
}

// ---- The branches of UNION, EXCEPT and INTERSECT meet by data type precedence ----

std::vector<TCase> SetOperationTypeCases() {
    // Expected whichever branch the text stands in and whether the number is a literal or a
    // column, since an int outranks a varchar from either side.
    const char16_t* const many = u"Conversion failed when converting the varchar value 'many' to data type int.";
    // The common type is settled before rows are compared or added. 1 and '41' become ints, and
    // plus 1 they give 2 and 42. ' 2' becomes 2 and UNION drops it as a duplicate, leaving one
    // row. With SELECT * the branch's type comes from the table's column: 1 and the Texts values
    // 10, 9 and 3 add up to 23. Two varchar branches stay texts, so 'many' is fine there.
    return {
        {"setop.union-text-fails", nullptr, u"SELECT 1 UNION SELECT 'many'", Error(245, many)},
        {"setop.union-all-text-fails", nullptr, u"SELECT N FROM Numbers WHERE Id = 2 UNION ALL SELECT 'many'",
         Error(245, many)},
        {"setop.except-text-fails", nullptr, u"SELECT 'many' EXCEPT SELECT 1", Error(245, many)},
        {"setop.intersect-text-fails", nullptr, u"SELECT Id FROM Codes INTERSECT SELECT 'many'", Error(245, many)},
        {"setop.text-made-a-number", nullptr, u"SELECT X.V + 1 FROM (SELECT 1 AS V UNION ALL SELECT '41') X ORDER BY 1",
         Column({u"2", u"42"})},
        {"setop.union-numbers-equal", nullptr, u"SELECT COUNT(*) FROM (SELECT 2 AS V UNION SELECT ' 2') X",
         Value(u"1")},
        {"setop.text-column-made-a-number", nullptr,
         u"SELECT COUNT(*) FROM (SELECT Code FROM Codes WHERE Id = 1 UNION SELECT 10) X", Value(u"1")},
        {"setop.text-branches-stay-texts", nullptr,
         u"SELECT X.V FROM (SELECT Code AS V FROM Codes WHERE Id = 2 UNION ALL SELECT 'many') X ORDER BY X.V",
         Column({u"9", u"many"})},
        {"setop.star-branch", nullptr, u"SELECT SUM(X.V) FROM (SELECT 1 AS V UNION ALL SELECT * FROM Texts) X",
         Value(u"23")},
        {"setop.star-branch-fails", nullptr, u"SELECT * FROM Texts UNION SELECT Id FROM Codes UNION SELECT 'many'",
         Error(245, many)},
        {"setop.date-branch", nullptr,
         u"SELECT MAX(X.V) FROM (SELECT Stamp AS V FROM Stamps UNION ALL SELECT '20991231') X",
         Value(u"2099-12-31 00:00:00.000", TKind::DateTime)},
    };
}

const std::set<std::string> kKnownDifferencesSetOperations = {};

// A date-time outranks a text as an int does: in "setop.date-branch" '20991231' becomes a
// datetime, so MAX compares dates and the result column is a DateTime. The failing cases expect
// the error itself; rows given before the bad value would not count as an answer.
TEST_F(TsqlServerAnswers, TheBranchesOfASetOperationMeetInOneType) {
    Check(SetOperationTypeCases(), kKnownDifferencesSetOperations);
}

// ---- Constants as the server types them ----

std::vector<TCase> ConstantCases() {
    // A quotient's scale is the larger of 6 and s1 + p2 + 1, where an integer literal has as many
    // digits as are written. 1.5 / 4 gives 1 + 1 + 1 = 3, so 6 places: 0.375000. 1.50 / 12345
    // gives 2 + 5 + 1 = 8 places: 0.00012151. An int column counts as ten digits, so Amount / N
    // gives 2 + 10 + 1 = 13 places: 0.1785714285714.
    return {
        {"const.decimal-by-integer", nullptr, u"SELECT CAST(1.5 / 4 AS varchar(30))", Value(u"0.375000")},
        {"const.decimal-by-negative-integer", nullptr, u"SELECT CAST(1.5 / -4 AS varchar(30))", Value(u"-0.375000")},
        {"const.integer-by-decimal", nullptr, u"SELECT CAST(4 / 1.5 AS varchar(30))", Value(u"2.666667")},
        {"const.long-integer-by-decimal", nullptr, u"SELECT CAST(1.50 / 12345 AS varchar(30))", Value(u"0.00012151")},
        {"const.decimal-times-integer", nullptr, u"SELECT CAST(1.5 * 4 AS varchar(30))", Value(u"6.0")},
        {"const.decimal-plus-integer", nullptr, u"SELECT CAST(0.25 + 100 AS varchar(30))", Value(u"100.25")},
        {"const.integer-column-keeps-int", nullptr, u"SELECT CAST(Amount / N AS varchar(40)) FROM Numbers WHERE Id = 2",
         Value(u"0.1785714285714")},
        {"const.binary-length", nullptr, u"SELECT DATALENGTH(0x0A0B)", Value(u"2")},
        {"const.binary-odd-digits", nullptr, u"SELECT DATALENGTH(0x123)", Value(u"2")},
        {"const.binary-as-text", nullptr, u"SELECT CAST(0x414243 AS varchar(10))", Value(u"ABC")},
        {"const.binary-plus-number", nullptr, u"SELECT 0x0A + 1", Value(u"11")},
        {"const.binary-compared-with-number", nullptr, u"SELECT COUNT(*) FROM Numbers WHERE N = 0x07", Value(u"1")},
        // $ before a number is money: four places, money's arithmetic and conversions
        {"const.money", nullptr, u"SELECT $1.50", Value(u"1.5", TKind::Decimal)},
        {"const.money-four-places", nullptr, u"SELECT CAST($1.23456 AS varchar(20))", Value(u"1.23")},
        {"const.money-rounded", nullptr, u"SELECT CONVERT(varchar(20), $1.23456, 2)", Value(u"1.2346")},
        {"const.money-negative", nullptr, u"SELECT -$3.25 + 1", Value(u"-2.25")},
        {"const.money-to-int", nullptr, u"SELECT CAST($2.5 AS int)", Value(u"3")},
        {"const.money-stored-in-int", u"INSERT INTO Numbers (Id, N) VALUES (9, $3.5)",
         u"SELECT N FROM Numbers WHERE Id = 9", Value(u"4")},
        {"const.money-compared", nullptr, u"SELECT Id FROM Numbers WHERE Price = $3.50", Value(u"1")},
    };
}

const std::set<std::string> kKnownDifferencesConstants = {};

// Binary constants are measured in bytes, an odd digit count being filled up, so 0x123 has length
// 2. Next to a number they act as integers: 0x0A + 1 = 11. A $ constant is rounded to four places,
// $1.23456 to 1.2346, which style 2 shows while the default text has two places, 1.23. As money it
// is rounded when it becomes an int: $2.5 gives 3.
TEST_F(TsqlServerAnswers, ConstantsHaveTheServersTypes) { Check(ConstantCases(), kKnownDifferencesConstants); }

// ---- CONVERT of money to a text in style 1 ----

std::vector<TCase> MoneyStyleCases() {
    // Style 1 rounds to two places first and groups the digits afterwards: 999.996 becomes 1000.00
    // and only then gains its comma, 1,000.00. Grouping first would miss it. The sign stays in
    // front of the groups, as in -1,234.50. Style 0 has two places without commas and style 2 has
    // four.
    return {
        {"money1.thousands", nullptr, u"SELECT CONVERT(varchar(30), CAST(1234567.891 AS money), 1)",
         Value(u"1,234,567.89")},
        {"money1.negative", nullptr, u"SELECT CONVERT(varchar(30), CAST(-1234.5 AS money), 1)", Value(u"-1,234.50")},
        {"money1.below-thousand", nullptr, u"SELECT CONVERT(varchar(30), CAST(999.996 AS money), 1)",
         Value(u"1,000.00")},
        {"money1.small", nullptr, u"SELECT CONVERT(varchar(30), CAST(0.5 AS smallmoney), 1)", Value(u"0.50")},
        {"money1.column", nullptr, u"SELECT CONVERT(varchar(30), Price * 1000, 1) FROM Numbers WHERE Id = 2",
         Value(u"2,125.00")},
        {"money1.null", nullptr, u"SELECT CONVERT(varchar(30), Price, 1) FROM Numbers WHERE Id = 3", Value(nullptr)},
        {"money1.too-long", nullptr, u"SELECT CONVERT(varchar(5), CAST(123456 AS money), 1)",
         Error(8115, u"Arithmetic overflow error converting expression to data type varchar.")},
        {"money0.default", nullptr, u"SELECT CONVERT(varchar(30), CAST(1234567.891 AS money), 0)",
         Value(u"1234567.89")},
        {"money2.four-places", nullptr, u"SELECT CONVERT(varchar(30), CAST(1234.5 AS money), 2)", Value(u"1234.5000")},
    };
}

const std::set<std::string> kKnownDifferencesMoneyStyles = {};

// Money that does not fit the target is an error and is not cut as a text would be: 123456 in
// style 1 is "123,456.00", ten characters, so varchar(5) raises 8115. A NULL stays NULL through
// the conversion.
TEST_F(TsqlServerAnswers, MoneyConvertsToTextInItsStyles) { Check(MoneyStyleCases(), kKnownDifferencesMoneyStyles); }

// ---- Variables assigned by a SELECT: once for each row ----

std::vector<TCase> SelectAssignmentCases() {
    // The assignment runs per row, so the last row in the ORDER BY wins: of Ann and bob, ascending
    // Id leaves bob and descending leaves Ann. With no row the variable keeps its value, 'none' or
    // 5. An aggregate without GROUP BY gives one row even over nothing, so MAX(N) assigns NULL
    // instead of keeping 5.
    return {
        {"assign.no-row-keeps", nullptr,
         u"DECLARE @n varchar(20) = 'none'\r\nSELECT @n = Name FROM Codes WHERE Id = 42\r\nSELECT @n", Value(u"none")},
        {"assign.no-row-keeps-number", nullptr,
         u"DECLARE @n int = 5\r\nSELECT @n = N FROM Numbers WHERE Id = 42\r\nSELECT @n", Value(u"5")},
        {"assign.last-row", nullptr,
         u"DECLARE @n varchar(20)\r\nSELECT @n = Name FROM Codes WHERE Name IS NOT NULL ORDER BY Id\r\nSELECT @n",
         Value(u"bob")},
        {"assign.last-row-descending", nullptr,
         u"DECLARE @n varchar(20)\r\nSELECT @n = Name FROM Codes WHERE Name IS NOT NULL ORDER BY Id DESC\r\nSELECT @n",
         Value(u"Ann")},
        {"assign.two-variables-last-row", nullptr,
         u"DECLARE @a int, @b varchar(10)\r\nSELECT @a = Id, @b = Code FROM Codes ORDER BY Id\r\nSELECT @a, @b",
         Rows({{u"3", u"ab "}})},
        {"assign.rowcount", nullptr, u"DECLARE @a int\r\nSELECT @a = Id FROM Codes\r\nSELECT @@ROWCOUNT", Value(u"3")},
        {"assign.false-condition-keeps", nullptr, u"DECLARE @n int = 7\r\nSELECT @n = 1 WHERE 1 = 0\r\nSELECT @n",
         Value(u"7")},
        // SET of a subquery without rows is NULL, unlike SELECT
        {"assign.set-subquery-null", nullptr,
         u"DECLARE @n varchar(20) = 'none'\r\nSET @n = (SELECT Name FROM Codes WHERE Id = 42)\r\nSELECT @n",
         Value(nullptr)},
        {"assign.aggregate-of-no-rows", nullptr,
         u"DECLARE @n int = 5\r\nSELECT @n = MAX(N) FROM Numbers WHERE Id = 42\r\nSELECT @n", Value(nullptr)},
    };
}

const std::set<std::string> kKnownDifferencesAssign = {};

// The assigning SELECT has no result of its own to judge, so each batch ends by selecting the
// variable or @@ROWCOUNT. "assign.two-variables-last-row" expects 3 and 'ab ' with its blank, both
// from the same last row, which shows that the variables move together.
TEST_F(TsqlServerAnswers, ASelectAssignsForEachRow) { Check(SelectAssignmentCases(), kKnownDifferencesAssign); }

// ---- A conversion of a parameter, from the type of the value bound to it ----

std::vector<TCase> ParameterConversionCases() {
    // The statement's text does not tell the type of :p, so the conversion has to follow the bound
    // value. The number 3.7 cast to int is cut to 3, but the text '12.5' is an error, 245, since
    // it does not read as an integer. 1.236 becomes 1.24 in decimal(5,2), and 123.4 overflows
    // decimal(3,1), which has two places before the point.
    return {
        {"param.cast-decimal", nullptr, u"SELECT CAST(:p AS decimal(5,2))", Value(u"1.24"), {Variant(1.236)}},
        {"param.convert-decimal", nullptr, u"SELECT CONVERT(decimal(5,2), :p)", Value(u"1.24"), {Variant(1.236)}},
        {"param.cast-decimal-overflow",
         nullptr,
         u"SELECT CAST(:p AS decimal(3,1))",
         Error(8115, u"Arithmetic overflow error converting "),
         {Variant(123.4)}},
        {"param.cast-int-of-float", nullptr, u"SELECT CAST(:p AS int)", Value(u"3"), {Variant(3.7)}},
        {"param.cast-int-of-text",
         nullptr,
         u"SELECT CAST(:p AS int)",
         Error(245, u"Conversion failed when converting the "),
         {Variant(u"12.5")}},
        {"param.cast-int-of-text-number", nullptr, u"SELECT CAST(:p AS int) + 1", Value(u"13"), {Variant(u"12")}},
        {"param.cast-varchar-cut", nullptr, u"SELECT CAST(:p AS varchar(3))", Value(u"abc"), {Variant(u"abcdef")}},
        {"param.cast-money",
         nullptr,
         u"SELECT CAST(CAST(:p AS money) AS varchar(20))",
         Value(u"2.13"),
         {Variant(2.12555)}},
        {"param.cast-in-where",
         nullptr,
         u"SELECT Id FROM Numbers WHERE Amount = CAST(:p AS decimal(8,2))",
         Value(u"2"),
         {Variant(1.249)}},
    };
}

const std::set<std::string> kKnownDifferencesParam = {};

// In "param.cast-in-where" 1.249 is rounded to 1.25 before it is compared, and so finds Amount in
// row 2. The expected starts of the errors 245 and 8115 stop before the names of the types, so
// which type the backend names for a parameter is not judged.
TEST_F(TsqlServerAnswers, AParameterConvertsFromItsBoundValue) {
    Check(ParameterConversionCases(), kKnownDifferencesParam);
}

// ---- Date-times as numbers: days since 1900-01-01 ----

std::vector<TCase> DateTimeNumberCases() {
    // Casting to int rounds to the nearest day and does not cut: 1 July 2023 at 11:59 is 45106, at
    // 12:00 it is already 45107. Day 0 is 1 January 1900 and the day before it is -1. A float or
    // decimal keeps the time as a fraction, so 18:00 gives .75 and 06:00 gives .25.
    return {
        {"daynum.int-before-noon", nullptr, u"SELECT CAST(CAST('20230701 11:59' AS datetime) AS int)", Value(u"45106")},
        {"daynum.int-at-noon", nullptr, u"SELECT CAST(CAST('20230701 12:00' AS datetime) AS int)", Value(u"45107")},
        {"daynum.int-column", nullptr, u"SELECT CAST(Stamp AS int) FROM Stamps WHERE Id = 1", Value(u"45106")},
        {"daynum.int-first-day", nullptr, u"SELECT CAST(CAST('19000101' AS smalldatetime) AS int)", Value(u"0")},
        {"daynum.int-before-first-day", nullptr, u"SELECT CAST(CAST('18991231' AS datetime) AS int)", Value(u"-1")},
        {"daynum.float", nullptr, u"SELECT CAST(CAST('20230701 18:00' AS datetime) AS float)", Value(u"45106.75")},
        {"daynum.float-column", nullptr, u"SELECT CONVERT(float, Stamp) FROM Stamps WHERE Id = 2", Value(u"45107")},
        {"daynum.decimal", nullptr, u"SELECT CAST(CAST('20230701 06:00' AS datetime) AS decimal(10,2))",
         Value(u"45106.25")},
        {"daynum.date-refused", nullptr, u"SELECT CAST(Day AS int) FROM Stamps",
         Error(529, u"Explicit conversion from data type date to int is not allowed.")},
        {"daynum.datetime2-refused", nullptr, u"SELECT CAST(CAST('20230701' AS datetime2) AS float)",
         Error(529, u"Explicit conversion from data type datetime2 to float is not allowed.")},
        {"daynum.int-to-datetime", nullptr, u"SELECT CAST(45106 AS datetime)", Value(u"2023-07-01 00:00:00.000")},
        {"daynum.fraction-to-datetime", nullptr, u"SELECT CAST(45106.75 AS datetime)",
         Value(u"2023-07-01 18:00:00.000")},
        {"daynum.negative-to-datetime", nullptr, u"SELECT CONVERT(datetime, -1)", Value(u"1899-12-31 00:00:00.000")},
    };
}

const std::set<std::string> kKnownDifferencesDayNumbers = {};

// The conversions run in both directions: 45106.75 gives 1 July 2023 18:00, and -1 gives 31
// December 1899. Only the older types allow this. A date or a datetime2 raises 529 with both types
// in the message, so the backend has to know the column's type, not just its value.
TEST_F(TsqlServerAnswers, ADateTimeIsANumberOfDays) { Check(DateTimeNumberCases(), kKnownDifferencesDayNumbers); }

// ---- Date-times as texts: datetime2 and time at their scale, the names of DATENAME ----

std::vector<TCase> DateTimeTextCases() {
    // datetime2 and time without a stated scale have seven decimals, so .123 is written .1230000
    // and a whole second .0000000; a datetime has its own default form. The same text arises when
    // a time is stored in a varchar column. DATENAME gives texts even for numeric parts, which is
    // why "July" + ' ' + "2023" can be joined without a cast.
    return {
        {"dtext.datetime2", nullptr, u"SELECT CAST(CAST('2023-07-01 10:00:00.123' AS datetime2) AS varchar(40))",
         Value(u"2023-07-01 10:00:00.1230000")},
        {"dtext.datetime2-whole-second", nullptr, u"SELECT CONVERT(varchar(40), CAST('20230701 10:00' AS datetime2))",
         Value(u"2023-07-01 10:00:00.0000000")},
        {"dtext.time", nullptr, u"SELECT CAST(CAST('10:00:00.5' AS time) AS varchar(30))", Value(u"10:00:00.5000000")},
        {"dtext.time-stored-in-text", u"UPDATE Codes SET Name = CAST('23:59:59' AS time) WHERE Id = 1",
         u"SELECT Name FROM Codes WHERE Id = 1", Value(u"23:59:59.0000000")},
        {"dtext.date", nullptr, u"SELECT CAST(Day AS varchar(20)) FROM Stamps WHERE Id = 1", Value(u"2023-07-01")},
        {"dtext.datename-month", nullptr, u"SELECT DATENAME(month, Stamp) FROM Stamps WHERE Id = 1", Value(u"July")},
        {"dtext.datename-weekday", nullptr, u"SELECT DATENAME(weekday, '20230702')", Value(u"Sunday")},
        {"dtext.datename-abbreviations", nullptr, u"SELECT DATENAME(mm, '20231231'), DATENAME(dw, '20231231')",
         Rows({{u"December", u"Sunday"}})},
        {"dtext.datename-numbers", nullptr,
         u"SELECT DATENAME(year, Day), DATENAME(day, Day), DATENAME(quarter, Day), DATENAME(dayofyear, Day) "
         u"FROM Stamps WHERE Id = 1",
         Rows({{u"2023", u"1", u"3", u"182"}})},
        {"dtext.datename-joined", nullptr,
         u"SELECT DATENAME(month, Stamp) + ' ' + DATENAME(year, Stamp) FROM Stamps "
         u"WHERE Id = 2",
         Value(u"July 2023")},
        // a column named as a date part is still the part
        {"dtext.part-beside-column",
         u"CREATE TABLE Parts (d int, m int, Stamp datetime)\r\n"
         u"INSERT INTO Parts VALUES (5, 6, '20230701 10:00')",
         u"SELECT DATEPART(d, Stamp), DATEPART(m, Stamp), DATENAME(m, Stamp), d + m FROM Parts",
         Rows({{u"1", u"7", u"July", u"11"}})},
    };
}

const std::set<std::string> kKnownDifferencesDateTexts = {};

// "dtext.part-beside-column" has columns d = 5 and m = 6. As the first argument of DATEPART the
// letters are the day and the month, 1 and 7 for 1 July, while d + m in the same list reads the
// columns and gives 11. In "dtext.datename-numbers" 1 July is day 181 + 1 = 182 of 2023, in
// quarter 3.
TEST_F(TsqlServerAnswers, DateTimesBecomeTheServersTexts) { Check(DateTimeTextCases(), kKnownDifferencesDateTexts); }

// ---- 10. Texts under the database's collation (case-insensitive, accent-sensitive) everywhere ----

std::vector<TCase> CollationCases() {
    // Letter case is ignored also for accented letters, so N'é' equals N'É', which needs more than
    // folding ASCII; N'e' and N'é' stay different. Order follows letters and not codes: 'a' comes
    // before 'B', though its code is higher, so MAX of 'apple' and 'Banana' is 'Banana'. REPLACE,
    // CHARINDEX, NULLIF, IN and DISTINCT compare in the same way.
    return {
        {"10.literals-case", nullptr, u"SELECT CASE WHEN 'x' = 'X' THEN 1 ELSE 0 END", Value(u"1")},
        {"10.literals-accented-case", nullptr, u"SELECT CASE WHEN N'é' = N'É' THEN 1 ELSE 0 END", Value(u"1")},
        {"10.literals-accent", nullptr, u"SELECT CASE WHEN N'e' = N'é' THEN 1 ELSE 0 END", Value(u"0")},
        {"10.literals-order", nullptr, u"SELECT CASE WHEN 'a' < 'B' THEN 1 ELSE 0 END", Value(u"1")},
        {"10.expressions", nullptr,
         u"SELECT CASE WHEN LOWER(Name) = UPPER(Name) THEN 1 ELSE 0 END FROM Codes WHERE Id = 1", Value(u"1")},
        {"10.function-column", nullptr, u"SELECT COUNT(*) FROM Codes WHERE UPPER(Name) = 'ann'", Value(u"1")},
        {"10.parameter", nullptr, u"SELECT CASE WHEN :p = 'abc' THEN 1 ELSE 0 END", Value(u"1"), {Variant(u"ABC")}},
        {"10.in-list", nullptr, u"SELECT COUNT(*) FROM Codes WHERE Name IN ('ANN', 'BOB')", Value(u"2")},
        {"10.replace", nullptr, u"SELECT REPLACE('Hello World', 'WORLD', 'there')", Value(u"Hello there")},
        {"10.replace-column", nullptr, u"SELECT REPLACE(Name, 'N', 'x') FROM Codes WHERE Id = 1", Value(u"Axx")},
        {"10.charindex", nullptr, u"SELECT CHARINDEX('B', 'abc')", Value(u"2")},
        {"10.charindex-column", nullptr, u"SELECT CHARINDEX('N', Name) FROM Codes WHERE Id = 1", Value(u"2")},
        {"10.nullif", nullptr, u"SELECT NULLIF('abc', 'ABC')", Value(nullptr)},
        {"10.like-case", nullptr, u"SELECT CASE WHEN 'abc' LIKE 'ABC' THEN 1 ELSE 0 END", Value(u"1")},
        {"10.like-value-blanks", nullptr, u"SELECT CASE WHEN 'abc  ' LIKE 'abc' THEN 1 ELSE 0 END", Value(u"1")},
        {"10.like-pattern-blank", nullptr, u"SELECT CASE WHEN 'abc' LIKE 'abc ' THEN 1 ELSE 0 END", Value(u"0")},
        {"10.like-column-blanks", nullptr, u"SELECT COUNT(*) FROM Codes WHERE Code LIKE 'AB'", Value(u"1")},
        {"10.max", nullptr, u"SELECT MAX(X.V) FROM (SELECT 'apple' AS V UNION ALL SELECT 'Banana') X",
         Value(u"Banana")},
        {"10.order", nullptr, u"SELECT V FROM (SELECT 'b' AS V UNION ALL SELECT 'A' UNION ALL SELECT 'C') X ORDER BY V",
         Column({u"A", u"b", u"C"})},
        {"10.distinct", nullptr, u"SELECT COUNT(DISTINCT X.V) FROM (SELECT 'a' AS V UNION ALL SELECT 'A') X",
         Value(u"1")},
        {"10.isnull-length", nullptr, u"DECLARE @v varchar(3)\r\nSELECT ISNULL(@v, 'abcdef')", Value(u"abc")},
        {"10.isnull-char-length", nullptr, u"DECLARE @c char(2)\r\nSELECT ISNULL(@c, 'abcd')", Value(u"ab")},
        {"10.coalesce-length", nullptr, u"DECLARE @v varchar(3)\r\nSELECT COALESCE(@v, 'abcdef')", Value(u"abcdef")},
        {"10.isnull-column", nullptr, u"SELECT ISNULL(Name, 'none') FROM Codes WHERE Id = 3", Value(u"none")},
    };
}

const std::set<std::string> kKnownDifferences10 = {};

// Blanks at the end matter on one side of LIKE: 'abc  ' matches the pattern 'abc', but 'abc' does
// not match 'abc '. ISNULL takes the type of its first argument, so with a varchar(3) variable
// 'abcdef' is cut to 'abc'; COALESCE takes the longer length and returns it whole. Both behaviours
// stand here because they depend on the text's type.
TEST_F(TsqlServerAnswers, TextsCompareUnderTheCollationEverywhere) { Check(CollationCases(), kKnownDifferences10); }

// ---- 11. The server's UPDATE ... FROM and DELETE ... FROM, LEFT and RIGHT, and what is not T-SQL ----

std::vector<TCase> StatementFormCases() {
    // Error 512's opening sentence. It is expected for a subquery used as a value in a select
    // list, in a comparison and in SET, whenever it finds more than one row; "11.subquery-one-row"
    // shows that a single row is accepted.
    const char16_t* const notOne = u"Subquery returned more than 1 value.";
    // Setup changes the rows and Sql reads what is left. Numbers.N is NULL in row 3 only, so
    // "11.delete-from-join" leaves Ids 1 and 2; Stamps.Day is 2 July in row 2 only, so
    // "11.delete-alias" leaves 1 and 3. The target may be the table's name or an alias from the
    // FROM clause, and the other tables only choose rows or supply values, such as 'n' + '7'.
    return {
        {"11.update-from-join",
         u"UPDATE Codes SET Name = 'n' + CAST(Numbers.N AS varchar(12)) FROM Codes "
         u"JOIN Numbers ON Numbers.Id = Codes.Id WHERE Codes.Id = 2",
         u"SELECT Name FROM Codes WHERE Id = 2", Value(u"n7")},
        {"11.update-alias",
         u"UPDATE C SET Name = 'z' FROM Codes C JOIN Stamps S ON S.Id = C.Id WHERE S.Stamp < '20230701'",
         u"SELECT Id FROM Codes WHERE Name = 'z'", Value(u"3")},
        {"11.update-join-condition",
         u"UPDATE Codes SET Name = 'y' FROM Codes INNER JOIN Stamps ON Stamps.Id = Codes.Id "
         u"AND Stamps.Label IS NULL",
         u"SELECT Id FROM Codes WHERE Name = 'y'", Value(u"3")},
        {"11.update-derived",
         u"UPDATE Codes SET Name = X.M FROM Codes JOIN (SELECT Id, 'm' + Code AS M FROM Codes) X "
         u"ON X.Id = Codes.Id WHERE Codes.Id = 1",
         u"SELECT Name FROM Codes WHERE Id = 1", Value(u"m10")},
        {"11.update-alias-only", u"UPDATE C SET C.Name = 'q' FROM Codes AS C WHERE C.Id = 1",
         u"SELECT Name FROM Codes WHERE Id = 1", Value(u"q")},
        {"11.update-from-rows", nullptr,
         u"UPDATE Codes SET Name = 'w' FROM Codes JOIN Numbers ON Numbers.Id = Codes.Id WHERE Numbers.N IS NOT NULL\r\n"
         u"SELECT Id FROM Codes WHERE Name = 'w' ORDER BY Id",
         Column({u"1", u"2"})},
        {"11.delete-from-join",
         u"DELETE Codes FROM Codes JOIN Numbers ON Numbers.Id = Codes.Id WHERE Numbers.N IS NULL",
         u"SELECT Id FROM Codes ORDER BY Id", Column({u"1", u"2"})},
        {"11.delete-alias", u"DELETE C FROM Codes C JOIN Stamps S ON S.Id = C.Id WHERE S.Day = '20230702'",
         u"SELECT Id FROM Codes ORDER BY Id", Column({u"1", u"3"})},
        {"11.delete-from-from",
         u"DELETE FROM Codes FROM Codes INNER JOIN Numbers ON Numbers.Id = Codes.Id WHERE Numbers.B = 1",
         u"SELECT Id FROM Codes ORDER BY Id", Column({u"2", u"3"})},
        {"11.left", nullptr, u"SELECT LEFT(Name, 2) FROM Codes WHERE Id = 1", Value(u"An")},
        {"11.left-longer", nullptr, u"SELECT LEFT('abc', 10)", Value(u"abc")},
        {"11.left-number", nullptr, u"SELECT LEFT(12345, 2)", Value(u"12")},
        {"11.left-date-text", nullptr, u"SELECT LEFT(Label, 10) FROM Stamps WHERE Id = 1",
         Value(u"2023-07-01", TKind::Text)},
        {"11.right", nullptr, u"SELECT RIGHT('abcdef', 3)", Value(u"def")},
        {"11.right-column", nullptr, u"SELECT RIGHT(Code, 1) FROM Codes WHERE Id = 1", Value(u"0")},
        {"11.right-char", nullptr, u"SELECT RIGHT(Fixed, 3) + '|' FROM Codes WHERE Id = 1", Value(u"   |")},
        {"11.subquery-one-row", nullptr, u"SELECT (SELECT Name FROM Codes WHERE Id = 1)", Value(u"Ann")},
        {"11.subquery-rows", nullptr, u"SELECT (SELECT Id FROM Codes)", Error(512, notOne)},
        {"11.subquery-compared", nullptr, u"SELECT Id FROM Stamps WHERE Id = (SELECT Id FROM Codes WHERE Id > 1)",
         Error(512, notOne)},
        {"11.subquery-set", nullptr, u"DECLARE @i int\r\nSET @i = (SELECT Id FROM Codes)\r\nSELECT @i",
         Error(512, notOne)},
        {"11.ungrouped", nullptr, u"SELECT Id, COUNT(*) FROM Codes",
         Error(8120,
               u"Column 'Codes.Id' is invalid in the select list because it is not contained in either an aggregate "
               u"function or the GROUP BY clause.")},
        {"11.ungrouped-by-other", nullptr, u"SELECT Code, COUNT(*) FROM Codes GROUP BY Name",
         Error(8120, u"Column 'Codes.Code' is invalid in the select list")},
        {"11.ungrouped-alias", nullptr, u"SELECT C.Name, MAX(C.Id) FROM Codes C", Error(8120, u"Column '")},
    };
}

const std::set<std::string> kKnownDifferences11 = {};

// RIGHT works on the padded value, so of 'ab' in a char(5) the last three characters are blanks.
// LEFT of a number works on its text: 12345 gives '12'. A plain column beside an aggregate raises
// 8120 with the table's name before the column's; SQLite would pick a value from some row and go
// on without an error.
TEST_F(TsqlServerAnswers, TheServersStatementFormsAndErrors) { Check(StatementFormCases(), kKnownDifferences11); }

// ---- 12. What the reading reads answers as the server; what it does not is refused by name ----

std::vector<TCase> ReadOrRefusedCases() {
    // OFFSET skips after sorting: Ids 1, 2, 3 with OFFSET 1 and FETCH 1 give 2, and descending
    // with OFFSET 2 give 1. Asking for five rows when one is left is no error. A double-quoted
    // name that matches no column must raise 207, because SQLite may otherwise read it as a text
    // and answer. A refusal under IF applies when the statement is reached: with 1 = 0 the batch
    // goes on to SELECT 1.
    return {
        {"12.offset-fetch", nullptr, u"SELECT Id FROM Codes ORDER BY Id OFFSET 1 ROWS FETCH NEXT 1 ROWS ONLY",
         Value(u"2")},
        {"12.offset", nullptr, u"SELECT Id FROM Codes ORDER BY Id DESC OFFSET 2 ROWS", Value(u"1")},
        {"12.offset-parameter",
         nullptr,
         u"SELECT Id FROM Codes ORDER BY Id OFFSET ? ROWS FETCH FIRST ? ROW ONLY",
         Value(u"3"),
         {Variant(2), Variant(5)}},
        {"12.derived-unnamed", nullptr, u"SELECT * FROM (SELECT Id FROM Codes)",
         Error(102, u"Incorrect syntax near ')'.")},
        {"12.derived-unnamed-where", nullptr, u"SELECT * FROM (SELECT Id FROM Codes) WHERE Id = 1",
         Error(102, u"Incorrect syntax near the keyword 'WHERE'.")},
        {"12.insert-default-values", u"CREATE TABLE D (Id int NULL DEFAULT 5)",
         u"INSERT INTO D DEFAULT VALUES\r\nSELECT Id FROM D", Value(u"5")},
        // with QUOTED_IDENTIFIER ON a name in double quotes is a name, never a text
        {"12.quoted-name", nullptr, u"SELECT \"Label\" FROM Stamps WHERE Id = 2", Value(u"second")},
        {"12.quoted-name-missing", nullptr, u"SELECT \"Lable\" FROM Stamps",
         Error(207, u"Invalid column name 'Lable'.")},
        {"12.quoted-name-in-where", nullptr, u"SELECT Id FROM Stamps WHERE \"Nothing\" = 'x'",
         Error(207, u"Invalid column name 'Nothing'.")},
        {"12.default-in-values", nullptr, u"INSERT INTO Codes (Id, Name) VALUES (8, DEFAULT)",
         Refused(u"The embedded database does not support DEFAULT in a VALUES list.")},
        {"12.view", nullptr, u"CREATE VIEW v AS SELECT 1 AS one",
         Refused(u"The embedded database does not support CREATE VIEW.")},
        {"12.procedure", nullptr, u"CREATE PROCEDURE p AS SELECT 1",
         Refused(u"The embedded database does not support CREATE PROCEDURE.")},
        {"12.alter-view", nullptr, u"ALTER VIEW v AS SELECT 1 AS one",
         Refused(u"The embedded database does not support ALTER VIEW.")},
        {"12.drop-view-under-if", nullptr, u"IF 1 = 1 DROP VIEW v",
         Refused(u"The embedded database does not support DROP VIEW.")},
        {"12.drop-view-not-run", nullptr, u"IF 1 = 0 DROP VIEW v\r\nSELECT 1", Value(u"1")},
        {"12.alter-column", nullptr, u"ALTER TABLE Codes ALTER COLUMN Name varchar(40) NULL",
         Refused(u"The embedded database does not support ALTER TABLE ... ALTER COLUMN.")},
        {"12.temporary-table", nullptr, u"CREATE TABLE #t (Id int)",
         Refused(u"The embedded database does not support temporary tables (#t).")},
        {"12.temporary-table-read", nullptr, u"SELECT * FROM ##t",
         Refused(u"The embedded database does not support temporary tables (##t).")},
        {"12.select-into", nullptr, u"SELECT Id INTO Copy FROM Codes",
         Refused(u"The embedded database does not support SELECT ... INTO.")},
        {"12.group-by-all", nullptr, u"SELECT Name, COUNT(*) FROM Codes GROUP BY ALL Name",
         Refused(u"The embedded database does not support GROUP BY ALL.")},
        {"12.rollup", nullptr, u"SELECT Name, COUNT(*) FROM Codes GROUP BY ROLLUP (Name)",
         Refused(u"The embedded database does not support GROUP BY ROLLUP.")},
        {"12.cube", nullptr, u"SELECT Name, COUNT(*) FROM Codes GROUP BY CUBE (Name)",
         Refused(u"The embedded database does not support GROUP BY CUBE.")},
        {"12.with-rollup", nullptr, u"SELECT Name, COUNT(*) FROM Codes GROUP BY Name WITH ROLLUP",
         Refused(u"The embedded database does not support GROUP BY ... WITH ROLLUP.")},
        {"12.money-literal-exponent", nullptr, u"SELECT $1e3",
         Refused(u"The embedded database does not support money literals ($1e3).")},
        {"12.output", nullptr, u"INSERT INTO Codes (Id) OUTPUT inserted.Id VALUES (9)",
         Refused(u"The embedded database does not support the OUTPUT clause.")},
        {"12.output-delete", nullptr, u"DELETE FROM Codes OUTPUT deleted.Id WHERE Id = 1",
         Refused(u"The embedded database does not support the OUTPUT clause.")},
        {"12.openjson", nullptr, u"SELECT * FROM OPENJSON('[1]')",
         Refused(u"The embedded database does not support the table function OPENJSON.")},
        {"12.for-xml", nullptr, u"SELECT Id FROM Codes FOR XML PATH",
         Refused(u"The embedded database does not support FOR XML.")},
        {"12.for-json", nullptr, u"SELECT Id FROM Codes FOR JSON AUTO",
         Refused(u"The embedded database does not support FOR JSON.")},
        {"12.tablesample", nullptr, u"SELECT Id FROM Codes TABLESAMPLE (10 PERCENT)",
         Refused(u"The embedded database does not support TABLESAMPLE.")},
        {"12.system-time", nullptr, u"SELECT Id FROM Codes FOR SYSTEM_TIME AS OF '20230101'",
         Refused(u"The embedded database does not support FOR SYSTEM_TIME.")},
        {"12.join-hint", nullptr, u"SELECT C.Id FROM Codes C INNER LOOP JOIN Numbers N ON N.Id = C.Id",
         Refused(u"The embedded database does not support the join hint LOOP.")},
        {"12.join-hint-hash", nullptr, u"SELECT C.Id FROM Codes C LEFT OUTER HASH JOIN Numbers N ON N.Id = C.Id",
         Refused(u"The embedded database does not support the join hint HASH.")},
        {"12.using", nullptr, u"SELECT Id FROM Codes JOIN Numbers USING (Id)",
         Refused(u"The embedded database does not support JOIN ... USING.")},
        {"12.incomplete", nullptr, u"SELECT Id FROM",
         Refused(u"The embedded database does not support a statement that ends after 'FROM'.")},
        {"12.unclosed", nullptr, u"SELECT (Id FROM Codes",
         Refused(u"The embedded database does not support the syntax near 'FROM'.")},
        {"12.stray-token", nullptr, u"SELECT Id FROM Codes #",
         Refused(u"The embedded database does not support the syntax near '#'.")},
        {"12.limit", nullptr, u"SELECT 1 WHERE 1 = 1 ORDER BY 1 LIMIT 1",
         Refused(u"The embedded database does not support the syntax near 'LIMIT'.")},
    };
}

const std::set<std::string> kKnownDifferences12 = {};

// A refusal has to name the construct, so the texts give the clause, hint, function or token.
// LIMIT is refused although SQLite knows it, because it is not T-SQL; passed through, it would
// make statements work here that the server rejects. These cases expect no server number, whereas
// those with Error, such as 102 for an unnamed derived table, do compare it.
TEST_F(TsqlServerAnswers, WhatTheReadingDoesNotReadIsRefusedByName) {
    Check(ReadOrRefusedCases(), kKnownDifferences12);
}

// ---- 13. The server's rules of a statement's form ----

std::vector<TCase> StatementRuleCases() {
    // The whole message of error 1033, used for a derived table, a subquery, a common table
    // expression and a UNION inside a derived table. The cases with TOP show the permitted form.
    const char16_t* const nested = u"The ORDER BY clause is invalid in views, inline functions, derived tables, "
                                   u"subqueries, and common table expressions, unless TOP, OFFSET or FOR XML is also "
                                   u"specified.";
    // Stops before the part that says near which token the server stopped, so the position is not
    // judged.
    const char16_t* const noCondition =
        u"An expression of non-boolean type specified in a context where a condition is expected";
    // An alias is unknown to WHERE, GROUP BY, HAVING, the rest of the select list and subqueries,
    // where SQLite would accept it in several of these places. If the alias is also a column's
    // name the column is meant: in "13.alias-named-as-a-column" Code = '10' tests the column and
    // returns Id 1. The alias of a derived table's column is a real name outside that table.
    return {
        // a select list's alias names a column in ORDER BY only
        {"13.alias-in-where", nullptr, u"SELECT Id AS X FROM Codes WHERE X = 1",
         Error(207, u"Invalid column name 'X'.")},
        {"13.alias-in-group-by", nullptr, u"SELECT Name AS N, COUNT(*) FROM Codes GROUP BY N",
         Error(207, u"Invalid column name 'N'.")},
        {"13.alias-in-having", nullptr, u"SELECT Name, COUNT(*) AS C FROM Codes GROUP BY Name HAVING C > 1",
         Error(207, u"Invalid column name 'C'.")},
        {"13.alias-in-select-list", nullptr, u"SELECT Id AS X, X + 1 FROM Codes",
         Error(207, u"Invalid column name 'X'.")},
        {"13.alias-in-subquery", nullptr,
         u"SELECT Id AS X FROM Codes WHERE EXISTS (SELECT 1 FROM Numbers WHERE Numbers.Id = X)",
         Error(207, u"Invalid column name 'X'.")},
        {"13.alias-in-order-by", nullptr, u"SELECT Id AS X FROM Codes ORDER BY X DESC", Column({u"3", u"2", u"1"})},
        {"13.alias-named-as-a-column", nullptr, u"SELECT Id AS Code FROM Codes WHERE Code = '10'", Value(u"1")},
        {"13.alias-of-derived-table", nullptr, u"SELECT X.C FROM (SELECT Id AS C FROM Codes) X WHERE C = 2",
         Value(u"2")},
        // ORDER BY in a nested query needs TOP
        {"13.order-derived", nullptr, u"SELECT X.Id FROM (SELECT Id FROM Codes ORDER BY Id) X", Error(1033, nested)},
        {"13.order-subquery", nullptr, u"SELECT Id FROM Codes WHERE Id IN (SELECT Id FROM Numbers ORDER BY Id)",
         Error(1033, nested)},
        {"13.order-cte", nullptr, u"WITH C AS (SELECT Id FROM Codes ORDER BY Id) SELECT Id FROM C",
         Error(1033, nested)},
        {"13.order-union-derived", nullptr,
         u"SELECT COUNT(*) FROM (SELECT Id FROM Codes UNION SELECT Id FROM Numbers ORDER BY Id) X",
         Error(1033, nested)},
        {"13.order-top-derived", nullptr,
         u"SELECT X.Id FROM (SELECT TOP 2 Id FROM Codes ORDER BY Id DESC) X ORDER BY X.Id", Column({u"2", u"3"})},
        {"13.order-top-subquery", nullptr, u"SELECT (SELECT TOP 1 Name FROM Codes ORDER BY Id DESC)", Value(nullptr)},
        // SUBSTRING counts from a start before the text, and a negative length is an error
        {"13.substring", nullptr, u"SELECT SUBSTRING(Name, 2, 2) FROM Codes WHERE Id = 1", Value(u"nn")},
        {"13.substring-negative-length", nullptr, u"SELECT SUBSTRING('abc', 1, -1)",
         Error(537, u"Invalid length parameter passed to the substring function.")},
        {"13.substring-negative-length-column", nullptr, u"SELECT SUBSTRING(Name, 1, Id - 2) FROM Codes",
         Error(537, u"Invalid length parameter passed to the substring function.")},
        {"13.substring-from-zero", nullptr, u"SELECT SUBSTRING('abc', 0, 2)", Value(u"a")},
        {"13.substring-before-start", nullptr, u"SELECT SUBSTRING('abcdef', -1, 4)", Value(u"ab")},
        {"13.substring-past-end", nullptr, u"SELECT SUBSTRING('abc', 5, 2)", Value(u"")},
        {"13.substring-zero-length", nullptr, u"SELECT SUBSTRING('abc', 2, 0)", Value(u"")},
        {"13.substring-null", nullptr, u"SELECT SUBSTRING(Name, 1, 2) FROM Codes WHERE Id = 3", Value(nullptr)},
        // WHEN of a searched CASE is a condition
        {"13.case-when-value", nullptr, u"SELECT CASE WHEN Id THEN 1 ELSE 0 END FROM Codes", Error(4145, noCondition)},
        {"13.case-when-column", nullptr, u"SELECT CASE WHEN B THEN 'y' END FROM Numbers", Error(4145, noCondition)},
        {"13.case-when-condition", nullptr, u"SELECT CASE WHEN Id > 1 THEN 'b' ELSE 'a' END FROM Codes ORDER BY Id",
         Column({u"a", u"b", u"b"})},
        {"13.case-simple", nullptr, u"SELECT CASE Id WHEN 2 THEN 'two' ELSE 'other' END FROM Codes ORDER BY Id",
         Column({u"other", u"two", u"other"})},
    };
}

const std::set<std::string> kKnownDifferences13 = {};

// SUBSTRING counts positions from 1 and spends its length on those before the text. From 0 for 2
// covers positions 0 and 1 and gives 'a'; from -1 for 4 covers -1 to 2 and gives 'ab'. SQLite's
// own substr counts a negative start from the end. In the column case Id - 2 is -1 for Id 1, which
// raises 537.
TEST_F(TsqlServerAnswers, TheServersRulesOfAStatementsForm) { Check(StatementRuleCases(), kKnownDifferences13); }

// ---- 14. No Boolean values: a condition is no value, a value no condition ----

std::vector<TCase> BooleanCases() {
    const char16_t* const noCondition =
        u"An expression of non-boolean type specified in a context where a condition is expected";
    // The error depends on where the mistake shows. TRUE and FALSE are read as column names, 207,
    // spelt as the statement has them. A value where a condition belongs is 4145, also in
    // parentheses, after NOT or AND, in ON, HAVING and UPDATE. A condition where a value belongs
    // is a syntax error at its operator: 102 for a sign such as '>', 156 for a keyword such as IS
    // or NOT.
    return {
        {"14.true", nullptr, u"SELECT TRUE", Error(207, u"Invalid column name 'TRUE'.")},
        {"14.false-compared", nullptr, u"SELECT Id FROM Numbers WHERE B = FALSE",
         Error(207, u"Invalid column name 'FALSE'.")},
        {"14.true-stored", nullptr, u"INSERT INTO Numbers (Id, B) VALUES (4, true)",
         Error(207, u"Invalid column name 'true'.")},
        {"14.where-column", nullptr, u"SELECT Id FROM Numbers WHERE B", Error(4145, noCondition)},
        {"14.where-not-column", nullptr, u"SELECT Id FROM Numbers WHERE NOT Id", Error(4145, noCondition)},
        {"14.where-and-column", nullptr, u"SELECT Id FROM Numbers WHERE B = 1 AND N", Error(4145, noCondition)},
        {"14.where-number", nullptr, u"SELECT Id FROM Numbers WHERE 1", Error(4145, noCondition)},
        {"14.where-parenthesised-value", nullptr, u"SELECT Id FROM Numbers WHERE (B)", Error(4145, noCondition)},
        {"14.on-column", nullptr, u"SELECT Codes.Id FROM Codes JOIN Numbers ON Numbers.B", Error(4145, noCondition)},
        {"14.having-aggregate", nullptr, u"SELECT B FROM Numbers GROUP BY B HAVING COUNT(*)", Error(4145, noCondition)},
        {"14.update-where-column", nullptr, u"UPDATE Numbers SET N = 0 WHERE B", Error(4145, noCondition)},
        {"14.comparison-as-value", nullptr, u"SELECT Id > 1 FROM Numbers", Error(102, u"Incorrect syntax near '>'.")},
        {"14.comparison-in-parentheses", nullptr, u"SELECT (Id = 1) FROM Numbers",
         Error(102, u"Incorrect syntax near '='.")},
        {"14.is-null-as-value", nullptr, u"SELECT N IS NULL FROM Numbers",
         Error(156, u"Incorrect syntax near the keyword 'IS'.")},
        {"14.not-as-value", nullptr, u"SELECT NOT B FROM Numbers",
         Error(156, u"Incorrect syntax near the keyword 'NOT'.")},
        {"14.comparison-as-argument", nullptr, u"SELECT ISNULL(Id = 1, 0) FROM Numbers",
         Error(102, u"Incorrect syntax near '='.")},
        {"14.comparison-stored", nullptr, u"UPDATE Numbers SET B = Id > 1", Error(102, u"Incorrect syntax near '>'.")},
        {"14.join-using", nullptr, u"SELECT * FROM Codes A JOIN Numbers B USING (Id)",
         Refused(u"The embedded database does not support JOIN ... USING.")},
        {"14.join-using-no-alias", nullptr, u"SELECT * FROM Codes JOIN Numbers USING (Id)",
         Refused(u"The embedded database does not support JOIN ... USING.")},
        {"14.where-parenthesised-condition", nullptr, u"SELECT Id FROM Numbers WHERE (B = 1) AND NOT (N IS NULL)",
         Value(u"1")},
        {"14.bit-compared", nullptr, u"SELECT Id FROM Numbers WHERE B = 0", Value(u"2")},
        {"14.iif-condition", nullptr, u"SELECT IIF(Id > 1, 'b', 'a') FROM Numbers ORDER BY Id",
         Column({u"a", u"b", u"b"})},
        {"14.iif-value", nullptr, u"SELECT IIF(B, 'b', 'a') FROM Numbers", Error(4145, noCondition)},
    };
}

const std::set<std::string> kKnownDifferences14 = {};

// A few cases show what stays allowed, so that the rule is not drawn too wide: parentheses around
// a real condition, NOT before one, a bit compared with 0 or 1, and IIF with a condition, which
// gives a, b, b for Ids 1 to 3. SQLite would accept most of the refused forms, as it treats a
// comparison as the number 0 or 1.
TEST_F(TsqlServerAnswers, NoBooleanValues) { Check(BooleanCases(), kKnownDifferences14); }

// ---- 15. A variable is declared before it is used ----

std::vector<TCase> VariableCases() {
    // The server puts the name in double quotes here, where most of the other messages use single
    // ones, and shows it with its @.
    const char16_t* const nowhere = u"Must declare the scalar variable \"@nowhere\".";
    // Declarations are checked for the whole batch before any of it runs. A SET under IF 1 = 0 is
    // therefore still an error, unlike an unsupported statement in the same place, and a DECLARE
    // further down does not help a use above it. In "15.nothing-runs" the error is raised by Setup
    // and is the case's answer.
    return {
        {"15.set", nullptr, u"SET @nowhere = 5", Error(137, nowhere)},
        {"15.read", nullptr, u"SELECT @nowhere", Error(137, nowhere)},
        {"15.select-assign", nullptr, u"SELECT @nowhere = Name FROM Codes WHERE Id = 1", Error(137, nowhere)},
        {"15.declared-later", nullptr, u"SET @nowhere = 1\r\nDECLARE @nowhere int\r\nSELECT @nowhere",
         Error(137, nowhere)},
        {"15.set-under-if", nullptr, u"IF 1 = 0 SET @nowhere = 1\r\nSELECT 1", Error(137, nowhere)},
        {"15.nothing-runs", u"DECLARE @v int\r\nUPDATE Codes SET Name = 'x'\r\nSET @nowhere = 1",
         u"SELECT COUNT(*) FROM Codes WHERE Name = 'x'", Error(137, nowhere)},
        {"15.declared", nullptr, u"DECLARE @v int\r\nSET @v = 5\r\nSELECT @v", Value(u"5")},
        {"15.declared-with-value", nullptr, u"DECLARE @v int = 3\r\nSELECT @v + 1", Value(u"4")},
        {"15.declared-in-other-letters", nullptr,
         u"DECLARE @Name varchar(20)\r\nSELECT @NAME = Name FROM Codes "
         u"WHERE Id = 2\r\nSELECT @name",
         Value(u"bob")},
    };
}

const std::set<std::string> kKnownDifferences15 = {};

// Variable names ignore letter case: @Name is declared, @NAME assigned and @name read, and all
// three are one variable, which ends as 'bob'. The accepted cases also show a DECLARE with a
// value, 3, being read back by an expression as 4.
TEST_F(TsqlServerAnswers, AVariableIsDeclaredBeforeItIsUsed) { Check(VariableCases(), kKnownDifferences15); }

// ---- 16. A recursive common table expression stops at its recursion limit ----

std::vector<TCase> RecursionCases() {
    // An unfinished statement: each case adds the limit, the closing bracket and the outer query.
    // With n < L the rows run from 1 to L, the first from the starting SELECT and the other L - 1
    // from one recursion each, so the number of recursions is one less than the number of rows.
    const char16_t* const count = u"WITH C (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM C WHERE n < ";
    // The default limit is 100 recursions: n < 101 needs exactly 100 and gives 101 rows, n < 150
    // needs 149 and fails with 530. With MAXRECURSION 10 the bound 11 just passes and 12 does not,
    // while 0 lifts the limit, so 1000 is reached. A recursion that never runs dry has to end with
    // this error as well instead of running on.
    return {
        {"16.hundred-levels", nullptr, count + String(u"101) SELECT COUNT(*) FROM C"), Value(u"101")},
        {"16.past-hundred", nullptr, count + String(u"150) SELECT COUNT(*) FROM C"),
         Error(530, u"The statement terminated. The maximum recursion 100 has been exhausted before statement "
                    u"completion.")},
        {"16.option-higher", nullptr, count + String(u"150) SELECT COUNT(*) FROM C OPTION (MAXRECURSION 200)"),
         Value(u"150")},
        {"16.option-lower", nullptr, count + String(u"12) SELECT COUNT(*) FROM C OPTION (MAXRECURSION 10)"),
         Error(530, u"The statement terminated. The maximum recursion 10 has been exhausted")},
        {"16.option-just-enough", nullptr, count + String(u"11) SELECT COUNT(*) FROM C OPTION (MAXRECURSION 10)"),
         Value(u"11")},
        {"16.option-none", nullptr, count + String(u"1000) SELECT MAX(n) FROM C OPTION (MAXRECURSION 0)"),
         Value(u"1000")},
        {"16.endless", nullptr, u"WITH C (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM C) SELECT n FROM C",
         Error(530, u"The statement terminated. The maximum recursion 100 has been exhausted")},
        {"16.endless-in-a-join", nullptr,
         u"WITH C (Id, Depth) AS (SELECT Id, 0 FROM Codes UNION ALL SELECT C.Id, C.Depth + 1 FROM C JOIN Codes K "
         u"ON K.Id = C.Id) SELECT COUNT(*) FROM C",
         Error(530, u"The statement terminated. The maximum recursion 100 has been exhausted")},
        // the columns are the query's own
        {"16.columns", nullptr, count + String(u"3) SELECT * FROM C"), Column({u"1", u"2", u"3"})},
        {"16.columns-named-by-the-query", nullptr,
         u"WITH C AS (SELECT 1 AS n UNION ALL SELECT n + 1 FROM C WHERE n < 3) SELECT * FROM C",
         Column({u"1", u"2", u"3"})},
        {"16.tree", nullptr,
         u"WITH C (Id, Depth) AS (SELECT Id, 0 FROM Codes WHERE Id = 1 UNION ALL SELECT K.Id, C.Depth + 1 FROM C "
         u"JOIN Codes K ON K.Id = C.Id + 1) SELECT Id, Depth FROM C ORDER BY Id",
         Rows({{u"1", u"0"}, {u"2", u"1"}, {u"3", u"2"}})},
        {"16.two-references", nullptr, count + String(u"3) SELECT COUNT(*) FROM C A JOIN C B ON B.n >= A.n"),
         Value(u"6")},
        {"16.union", nullptr, u"WITH C (n) AS (SELECT 1 UNION SELECT n + 1 FROM C WHERE n < 3) SELECT n FROM C",
         Error(252, u"Recursive common table expression 'C' does not contain a top-level UNION ALL operator.")},
        {"16.option-too-high", nullptr, count + String(u"3) SELECT n FROM C OPTION (MAXRECURSION 40000)"),
         Error(310, u"The value 40000 specified for the MAXRECURSION option exceeds the allowed maximum of 32767.")},
        {"16.not-recursive", nullptr,
         u"WITH C AS (SELECT Id FROM Codes) SELECT COUNT(*) FROM C OPTION (MAXRECURSION 1)", Value(u"3")},
    };
}

const std::set<std::string> kKnownDifferences16 = {};

// In "16.endless-in-a-join" each level finds the same three Ids again, so no level is empty and
// the limit ends it. In "16.tree" each step joins the next Id, giving depths 0, 1 and 2. Two
// references see the same rows: pairs with B.n >= A.n over 1 to 3 are 3 + 2 + 1 = 6. For a query
// that does not recurse MAXRECURSION has no effect.
TEST_F(TsqlServerAnswers, ARecursionStopsAtItsLimit) { Check(RecursionCases(), kKnownDifferences16); }

// ---- 17. @@IDENTITY, SCOPE_IDENTITY() and @@ROWCOUNT as the session keeps them ----

std::vector<TCase> SessionValueCases() {
    // The embedded schema gives a table its identity column as SQLite's AUTOINCREMENT key.
    const char16_t* const log = u"CREATE TABLE Log (Id INTEGER PRIMARY KEY AUTOINCREMENT, Text varchar(10) NULL)";
    // Each INSERT sets the identity anew: into a table without an identity column, or with no
    // rows, it becomes NULL, while UPDATE and DELETE leave it. A rollback does not give numbers
    // back: 1 and 2 are used and rolled back, and the next row gets 3. SQLite keeps its counter in
    // an ordinary table that a rollback restores, so plain AUTOINCREMENT would hand out 1 again.
    return {
        {"17.identity-none", nullptr, u"SELECT @@IDENTITY, SCOPE_IDENTITY()", Rows({{nullptr, nullptr}})},
        {"17.identity-rows", log, u"INSERT INTO Log (Text) VALUES ('a'), ('b')\r\nSELECT @@IDENTITY, SCOPE_IDENTITY()",
         Rows({{u"2", u"2"}})},
        {"17.identity-insert-select", log,
         u"INSERT INTO Log (Text) SELECT Name FROM Codes\r\nSELECT @@IDENTITY, SCOPE_IDENTITY()", Rows({{u"3", u"3"}})},
        {"17.table-without-identity", log,
         u"INSERT INTO Log (Text) VALUES ('a')\r\nINSERT INTO Codes (Id) VALUES (4)\r\nSELECT @@IDENTITY, "
         u"SCOPE_IDENTITY()",
         Rows({{nullptr, nullptr}})},
        {"17.insert-of-no-rows", log,
         u"INSERT INTO Log (Text) VALUES ('a')\r\nINSERT INTO Log (Text) SELECT Name FROM Codes WHERE Id > 9\r\n"
         u"SELECT @@IDENTITY",
         Value(nullptr)},
        {"17.update-keeps", log,
         u"INSERT INTO Log (Text) VALUES ('a')\r\nUPDATE Codes SET Name = 'x'\r\nDELETE FROM Log\r\nSELECT @@IDENTITY",
         Value(u"1")},
        {"17.rolled-back-identity-stays", log,
         u"BEGIN TRANSACTION\r\nINSERT INTO Log (Text) VALUES ('a')\r\nROLLBACK\r\nSELECT @@IDENTITY", Value(u"1")},
        {"17.rolled-back-identity-not-given-again", log,
         u"BEGIN TRANSACTION\r\nINSERT INTO Log (Text) VALUES ('a'), ('b')\r\nROLLBACK\r\n"
         u"INSERT INTO Log (Text) VALUES ('c')\r\nSELECT Id, Text FROM Log",
         Rows({{u"3", u"c"}})},
        {"17.savepoint-identity-not-given-again", log,
         u"BEGIN TRANSACTION\r\nINSERT INTO Log (Text) VALUES ('a')\r\nSAVE TRANSACTION s\r\n"
         u"INSERT INTO Log (Text) VALUES ('b')\r\nROLLBACK TRANSACTION s\r\nINSERT INTO Log (Text) VALUES ('c')\r\n"
         u"COMMIT\r\nSELECT Id, Text FROM Log ORDER BY Id",
         Rows({{u"1", u"a"}, {u"3", u"c"}})},
        {"17.first-rows-rolled-back", log,
         u"BEGIN TRANSACTION\r\nINSERT INTO Log (Text) VALUES ('a')\r\nROLLBACK\r\nSELECT @@IDENTITY\r\n"
         u"INSERT INTO Log (Text) VALUES ('b')\r\nSELECT @@IDENTITY",
         Value(u"2")},
        {"17.rowcount-update", nullptr, u"UPDATE Codes SET Name = 'x' WHERE Id > 1\r\nSELECT @@ROWCOUNT", Value(u"2")},
        {"17.rowcount-select", nullptr, u"SELECT Id FROM Codes\r\nSELECT @@ROWCOUNT", Value(u"3")},
        {"17.rowcount-begin-transaction", nullptr,
         u"UPDATE Codes SET Name = 'x'\r\nBEGIN TRANSACTION\r\nSELECT @@ROWCOUNT", Value(u"0")},
        {"17.rowcount-commit", nullptr,
         u"BEGIN TRANSACTION\r\nUPDATE Codes SET Name = 'x'\r\nCOMMIT\r\nSELECT @@ROWCOUNT", Value(u"0")},
        {"17.rowcount-set-option", nullptr, u"UPDATE Codes SET Name = 'x'\r\nSET NOCOUNT ON\r\nSELECT @@ROWCOUNT",
         Value(u"0")},
        {"17.rowcount-set-lock-timeout", nullptr,
         u"UPDATE Codes SET Name = 'x'\r\nSET LOCK_TIMEOUT 1000\r\nSELECT @@ROWCOUNT", Value(u"0")},
        {"17.rowcount-set-variable", nullptr,
         u"DECLARE @v int\r\nUPDATE Codes SET Name = 'x'\r\nSET @v = 7\r\nSELECT @@ROWCOUNT", Value(u"1")},
        {"17.rowcount-select-variable", nullptr, u"DECLARE @v int\r\nSELECT @v = Id FROM Codes\r\nSELECT @@ROWCOUNT",
         Value(u"3")},
    };
}

const std::set<std::string> kKnownDifferences17 = {};

// Almost any statement sets @@ROWCOUNT, so the cases put one between the UPDATE of three rows and
// the reading. BEGIN TRANSACTION, COMMIT and SET of an option make it 0 and SET of a variable
// makes it 1; none may leave the 3 standing. A SELECT that only assigns counts the rows it went
// through, here 3.
TEST_F(TsqlServerAnswers, TheSessionsIdentityAndRowCount) { Check(SessionValueCases(), kKnownDifferences17); }

// ---- 18. The catalogue's char(n) columns read padded as a table's ----

std::vector<TCase> CatalogueTextCases() {
    // xtype and type are char(2), so a user table's 'U' reads as 'U' and a blank: '[' + xtype +
    // ']' is "[U ]", LEN gives 1 and DATALENGTH gives 2. Comparing with 'U' still matches, by the
    // rule on blanks at the end. 'PK' fills both places and gets no blank, so "PK|" shows that the
    // padding goes by length.
    return {
        {"18.xtype", nullptr, u"SELECT xtype FROM sysobjects WHERE name = 'Codes'", Value(u"U ")},
        {"18.xtype-joined", nullptr, u"SELECT '[' + xtype + ']' FROM sysobjects WHERE name = 'Codes'", Value(u"[U ]")},
        {"18.type-joined", nullptr, u"SELECT type + '|' FROM sysobjects WHERE name = 'Codes'", Value(u"U |")},
        {"18.xtype-length", nullptr, u"SELECT LEN(xtype), DATALENGTH(xtype) FROM sysobjects WHERE name = 'Codes'",
         Rows({{u"1", u"2"}})},
        {"18.xtype-compared", nullptr, u"SELECT name FROM sysobjects WHERE xtype = 'U' AND name = 'Codes'",
         Value(u"Codes")},
        {"18.xtype-of-key", nullptr,
         u"SELECT xtype + '|' FROM sysobjects WHERE parent_obj = OBJECT_ID('Codes') AND xtype = 'PK'", Value(u"PK|")},
    };
}

const std::set<std::string> kKnownDifferences18 = {};

TEST_F(TsqlServerAnswers, CatalogueTextsReadPaddedAsATablesDo) { Check(CatalogueTextCases(), kKnownDifferences18); }

}  // namespace server_answers
