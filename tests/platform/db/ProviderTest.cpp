// The provider and its SQL resolver on the embedded database: a client filled from a query, its
// changes written one statement per row, all or nothing.
#include "common/TargetSkips.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Provider.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each test edits a client's in-memory rows, applies them through the provider and then compares
// the table itself with expected text. The fixture chains a connection, a query, a provider and a
// client over a fresh database file, and collects every reconcile error while answering it with a
// settable action. Opening the client pulls the rows and the update flags through that chain;
// ApplyUpdates sends the logged changes back the other way. Flags, update mode and handlers that a
// test replaces must therefore be in place before the step that reads them. One test skips the
// database and checks the generated SQL directly.
class Provider : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_EMBEDDED_DATABASE();
        static int n = 0;
        // The process id separates test programs running side by side, the counter separates tests
        // within one process, so no test opens a file that another one left or still uses.
        File = fs::temp_directory_path() /
               ("velmora-provider-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".db");
        Connection.SetDriverName(u"SQLite");
        Connection.GetParams().Add(u"Database=" + Utf8ToString(File.string()));
        Connection.GetParams().Add(u"Create=1");
        Connection.Open();
        Connection.ExecuteDirect(
            u"CREATE TABLE Customer (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name varchar(20), Amount money)");
        // The rows get the ids 1, 2 and 3 in this order, and the tests address them by these
        // numbers. Bo's NULL amount is there on purpose, to show NULL being read and matched.
        Connection.ExecuteDirect(
            u"INSERT INTO Customer (Name, Amount) VALUES ('Anna', 10.5), ('Bo', NULL), ('Carl', 7)");
        Query.SetSQLConnection(&Connection);
        Query.GetSQL().SetText(u"SELECT * FROM Customer ORDER BY Id");
        // As the table-bound queries do: the key identifies the row and is never written.
        Query.AfterOpen = [](TDataSet* d) {
            for (int i = 0; i < d->FieldCount(); ++i) {
                TField& f = d->Fields(i);
                f.SetProviderFlags(SameText(f.GetFieldName(), u"Id") ? TProviderFlags{pfInWhere, pfInKey}
                                                                     : TProviderFlags{pfInUpdate});
            }
        };
        Prov.SetDataSet(&Query);
        Prov.SetUpdateMode(upWhereKeyOnly);
        Prov.OnGetTableName = [](TObject*, TDataSet*, String& Name) { Name = u"Customer"; };
        Client.SetProvider(&Prov);
        Client.OnReconcileError = [this](TClientDataSet*, EReconcileError& E, TUpdateKind Kind,
                                         TReconcileAction& Action) {
            Errors.push_back(E.Message() + u" | " + E.Context + u" | " + IntToStr(Kind));
            Action = ReconcileAnswer;
        };
    }
    void TearDown() override {
        // A skipped SetUp returns before the file is named or the connection opened, so there is
        // nothing to close or delete.
        if (IsSkipped()) return;
        Client.Close();
        Connection.Close();
        // Closing comes first so that the database lets go of its files. The two suffixes are
        // SQLite's write-ahead log and shared-memory files; fs::remove merely returns false when
        // one does not exist.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(File.string() + suffix);
    }
    // The table's rows as "Id:Name:Amount" lines.
    std::vector<String> Table() {
        TSQLQuery q(nullptr);
        q.SetSQLConnection(&Connection);
        q.GetSQL().SetText(u"SELECT Id, Name, Amount FROM Customer ORDER BY Id");
        q.Open();
        std::vector<String> out;
        for (; !q.Eof(); q.Next())
            out.push_back(q.Fields(0).GetAsString() + u":" + q.Fields(1).GetAsString() + u":" +
                          q.Fields(2).GetAsString());
        return out;
    }
    // The change stays in the client's log until ApplyUpdates. A failed ASSERT_TRUE leaves only
    // this helper, not the calling test, which then carries on without the edit.
    void EditName(int Id, const String& Name) {
        ASSERT_TRUE(Client.Locate(u"Id", Variant(Id), {}));
        Client.Edit();
        Client.FieldByName(u"Name").SetAsString(Name);
        Client.Post();
    }

    fs::path File;
    // Declared from the connection up to the client because members are destroyed in reverse: the
    // client goes before its provider, the provider before its query, the query before the
    // connection.
    TSQLConnection Connection{nullptr};
    TSQLQuery Query{nullptr};
    TDataSetProvider Prov{nullptr};
    TClientDataSet Client{nullptr};
    std::vector<String> Errors;
    // The handler reads this when an error occurs, so a test can change the answer at any point
    // before ApplyUpdates.
    TReconcileAction ReconcileAnswer = raCancel;
};

TEST_F(Provider, FillsAClientAndWritesEveryKindOfChange) {
    Client.Open();
    EXPECT_FALSE(Query.GetActive());  // read whole and closed again
    ASSERT_EQ(Client.GetRecordCount(), 3);
    // Currency keeps four decimals in an integer: 10.5 * 10000 = 105000.
    EXPECT_EQ(Client.FieldByName(u"Amount").GetAsCurrency(), Currency::FromRaw(105000));
    // The flags set in the query's AfterOpen have travelled to the client's own field.
    EXPECT_EQ(Client.FieldByName(u"Id").GetProviderFlags(), (TProviderFlags{pfInWhere, pfInKey}));
    EditName(1, u"Anne");
    ASSERT_TRUE(Client.Locate(u"Id", Variant(2), {}));
    Client.Delete();
    Client.Append();
    Client.FieldByName(u"Id").SetAsInteger(-1);  // a temporary id: the database numbers the row
    Client.FieldByName(u"Name").SetAsString(u"Dora");
    Client.Post();
    EXPECT_EQ(Client.GetChangeCount(), 3);
    EXPECT_EQ(Client.ApplyUpdates(0), 0);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Client.GetChangeCount(), 0);
    EXPECT_FALSE(Connection.InTransaction());
    // AUTOINCREMENT has handed out 1 to 3, so Dora becomes 4. The temporary -1 never reaches the
    // table because Id lacks pfInUpdate.
    EXPECT_EQ(Table(), (std::vector<String>{u"1:Anne:10.5", u"3:Carl:7", u"4:Dora:"}));
    EXPECT_EQ(Client.ApplyUpdates(0), 0);  // nothing left to send
}

TEST_F(Provider, AnInternalCalculatedColumnStaysInTheClientAndIsNeverWritten) {
    auto label = std::make_unique<TStringField>(20);
    label->SetFieldName(u"Label");
    label->SetFieldKind(fkInternalCalc);
    // The field has to be added before Open, which then creates the columns read from the query
    // beside it.
    Client.AddField(std::move(label));
    Client.OnCalcFields = [](TDataSet* d) {
        d->FieldByName(u"Label").SetAsString(d->FieldByName(u"Name").GetAsString() + u"!");
    };
    Client.Open();
    ASSERT_EQ(Client.FieldCount(), 4);  // the three columns read, then the kept one
    EditName(1, u"Anne");
    Client.Append();
    Client.FieldByName(u"Id").SetAsInteger(-1);
    Client.FieldByName(u"Name").SetAsString(u"Dora");
    Client.Post();
    ASSERT_TRUE(Client.Locate(u"Id", Variant(3), {}));
    Client.Edit();
    Client.Post();  // only the kept column is worked out again: nothing to write for this row
    EXPECT_EQ(Client.ApplyUpdates(0), 0);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(Table(), (std::vector<String>{u"1:Anne:10.5", u"2:Bo:", u"3:Carl:7", u"4:Dora:"}));
    std::vector<String> labels;
    for (Client.First(); !Client.Eof(); Client.Next()) labels.push_back(Client.FieldByName(u"Label").GetAsString());
    // Bo's label is empty because that row was never posted: the value is stored at Post, not
    // worked out when the row is read. Carl's row was posted without an edit and still got its
    // label.
    EXPECT_EQ(labels, (std::vector<String>{u"Anne!", u"", u"Carl!", u"Dora!"}));
}

TEST_F(Provider, TheResolverWritesOneStatementPerRow) {
    TDeltaPacket d;
    // The four columns differ in their flags so that each rule shows: a key that is matched but
    // not written, a plain column, a memo, and a column that is matched but not written. The value
    // lists of each row below follow this column order.
    d.Columns = {TPacketColumn{TFieldDef(u"Id", ftAutoInc, 0, false), {pfInWhere, pfInKey}},
                 TPacketColumn{TFieldDef(u"Name", ftString, 20, false), {pfInUpdate, pfInWhere}},
                 TPacketColumn{TFieldDef(u"Memo", ftMemo, 0, false), {pfInUpdate, pfInWhere}},
                 TPacketColumn{TFieldDef(u"Shown", ftString, 20, false), {pfInWhere}}};
    const Variant n = Null();
    // Params counts the bound values. An IS NULL condition binds none, so it can be lower than the
    // number of columns named in the SQL.
    struct Case {
        TUpdateMode Mode;
        TDeltaRow Row;
        const char16_t* SQL;
        size_t Params;
    };
    // A row holds its kind, the original values and the new values. In the first case Name goes
    // from a to b and Shown from NULL to x; Shown lacks pfInUpdate, so only Name is set, giving
    // two parameters with the key. When Shown alone changes, the SQL is empty: there is nothing to
    // write. The upWhereAll case leaves Memo out of the condition although it has pfInWhere and a
    // value. The upWhereChanged case matches the key and the old Name, so it binds the new name,
    // the old id and the old name: three.
    const std::vector<Case> cases = {
        {upWhereKeyOnly,
         {ukModify, {Variant(5), Variant(u"a"), n, n}, {Variant(5), Variant(u"b"), n, Variant(u"x")}},
         u"UPDATE Customer SET Name = :Name WHERE Id = :OLD_Id",
         2},
        {upWhereKeyOnly,
         {ukModify, {Variant(5), Variant(u"a"), n, n}, {Variant(5), Variant(u"a"), n, Variant(u"x")}},
         u"",
         0},
        {upWhereKeyOnly,
         {ukInsert, {n, n, n, n}, {Variant(-1), Variant(u"b"), n, Variant(u"x")}},
         u"INSERT INTO Customer (Name) VALUES (:Name)",
         1},
        {upWhereKeyOnly,
         {ukDelete, {Variant(5), Variant(u"a"), n, n}, {Variant(5), Variant(u"a"), n, n}},
         u"DELETE FROM Customer WHERE Id = :OLD_Id",
         1},
        {upWhereKeyOnly,
         {ukDelete, {n, Variant(u"a"), n, n}, {n, Variant(u"a"), n, n}},
         u"DELETE FROM Customer WHERE Id IS NULL",
         0},
        {upWhereAll,
         {ukDelete, {Variant(5), Variant(u"a"), Variant(u"m"), n}, {}},
         u"DELETE FROM Customer WHERE Id = :OLD_Id AND Name = :OLD_Name AND Shown IS NULL",
         2},
        {upWhereChanged,
         {ukModify, {Variant(5), Variant(u"a"), n, n}, {Variant(5), Variant(u"b"), n, n}},
         u"UPDATE Customer SET Name = :Name WHERE Id = :OLD_Id AND Name = :OLD_Name",
         3},
    };
    for (const auto& c : cases) {
        const TResolverStatement st = TSQLResolver::Statement(u"Customer", c.Mode, d, c.Row);
        EXPECT_EQ(st.SQL, c.SQL);
        EXPECT_EQ(st.Params.size(), c.Params) << U8(c.SQL);
    }
    // With no column marked for the key or the condition, a row cannot be identified. The resolver
    // throws instead of returning an UPDATE that would hit the whole table.
    TDeltaPacket nokey = d;
    for (auto& col : nokey.Columns) col.ProviderFlags = {pfInUpdate};
    EXPECT_THROW(TSQLResolver::Statement(u"Customer", upWhereKeyOnly, nokey, cases[0].Row), EReconcileError);
}

// A blob column is written as bytes, inserted or changed, and reads back byte for byte.
TEST_F(Provider, ABlobColumnIsWrittenAsBytes) {
    Connection.ExecuteDirect(u"ALTER TABLE Customer ADD Photo image");
    String bytes;
    // Holds each byte value once, from 255 down to 0, one per character. The first 128 are all
    // above 127, so storing them as UTF-8 text would change them, and the zero at the end would
    // expose a cut at a terminator. The counter must be wider than 8 bits to reach 256.
    for (Char c = 0; c < 256; ++c) bytes.push_back(static_cast<Char>(255 - c));
    Client.Open();
    ASSERT_EQ(Client.FieldByName(u"Photo").GetDataType(), ftBlob);
    ASSERT_TRUE(Client.Locate(u"Id", Variant(1), {}));
    Client.Edit();
    Client.FieldByName(u"Photo").SetValue(Variant(bytes));
    Client.Post();
    Client.Append();
    Client.FieldByName(u"Id").SetAsInteger(-1);
    Client.FieldByName(u"Photo").SetValue(Variant(bytes.substr(0, 128)));
    Client.Post();
    EXPECT_EQ(Client.ApplyUpdates(0), 0);
    EXPECT_TRUE(Errors.empty());
    TSQLQuery q(nullptr);
    q.SetSQLConnection(&Connection);
    // In SQLite typeof gives the storage class of the value itself, whatever the column was
    // declared as, so text written by mistake would show up as "text".
    q.GetSQL().SetText(u"SELECT Id, typeof(Photo), Photo FROM Customer WHERE Photo IS NOT NULL ORDER BY Id");
    q.Open();
    std::vector<String> rows;
    for (; !q.Eof(); q.Next()) {
        rows.push_back(q.Fields(0).GetAsString() + u":" + q.Fields(1).GetAsString());
        EXPECT_TRUE(q.Fields(2).GetValue() == Variant(q.Fields(0).GetAsInteger() == 1 ? bytes : bytes.substr(0, 128)));
    }
    EXPECT_EQ(rows, (std::vector<String>{u"1:blob", u"4:blob"}));
}

TEST_F(Provider, AFailedApplyUndoesEveryRowAndKeepsTheChangeLog) {
    Client.Open();
    EditName(1, u"Anne");
    EditName(2, u"Bob");
    Connection.ExecuteDirect(u"DELETE FROM Customer WHERE Id = 2");  // gone behind the client's back
    // The argument is the number of failed rows tolerated. With 0, the one failure undoes row 1 as
    // well.
    EXPECT_EQ(Client.ApplyUpdates(0), 1);
    ASSERT_EQ(Errors.size(), 1u);
    // An UPDATE that matches no row is no error to the database; it is reported here as a changed
    // record. The trailing 0 is the update kind, a modification.
    EXPECT_EQ(Errors[0],
              String(TSQLResolver::RecordChangedText) + u" | UPDATE Customer SET Name = :Name WHERE Id = :OLD_Id | 0");
    EXPECT_EQ(Client.GetChangeCount(), 2);  // the answer raCancel does not drop a change of an undone apply
    EXPECT_EQ(Table(), (std::vector<String>{u"1:Anna:10.5", u"3:Carl:7"}));  // row 1 was written, then undone
    EXPECT_FALSE(Connection.InTransaction());

    // Without a limit the good rows stay written; raCancel undoes the failed row's change.
    Errors.clear();
    EXPECT_EQ(Client.ApplyUpdates(-1), 1);
    EXPECT_EQ(Table(), (std::vector<String>{u"1:Anne:10.5", u"3:Carl:7"}));
    EXPECT_EQ(Client.GetChangeCount(), 0);
    // The client still holds row 2, which the database no longer has, and cancelling put its
    // original name back.
    ASSERT_TRUE(Client.Locate(u"Id", Variant(2), {}));
    EXPECT_EQ(Client.FieldByName(u"Name").GetAsString(), u"Bo");
}

// Rows of several statement shapes in one apply, a failing row among those of one shape: every other
// row writes its own values, a NULL after a value among them.
TEST_F(Provider, RowsOfSeveralShapesInOneApplyEachWriteTheirOwnValues) {
    Connection.ExecuteDirect(u"INSERT INTO Customer (Name, Amount) VALUES ('Dora', 1), ('Emil', 2)");
    // Makes one row fail on a constraint in the middle of the apply, unlike a row that is simply
    // gone.
    Connection.ExecuteDirect(u"CREATE UNIQUE INDEX CustomerName ON Customer (Name)");
    Client.Open();
    EditName(1, u"Anne");
    ASSERT_TRUE(Client.Locate(u"Id", Variant(2), {}));
    Client.Edit();
    Client.FieldByName(u"Amount").SetAsCurrency(3);
    Client.Post();
    EditName(3, u"Anne");  // the name is row 1's once that row is written
    ASSERT_TRUE(Client.Locate(u"Id", Variant(4), {}));
    Client.Edit();
    // Row 4 has the same statement shape as rows 1 and 3 but writes NULL. A name left over from an
    // earlier row would show in the table as "Anne" or trip the unique index.
    Client.FieldByName(u"Name").Clear();
    Client.Post();
    ASSERT_TRUE(Client.Locate(u"Id", Variant(5), {}));
    Client.Edit();
    Client.FieldByName(u"Name").SetAsString(u"Eva");
    Client.FieldByName(u"Amount").SetAsCurrency(4);
    Client.Post();
    ReconcileAnswer = raSkip;
    EXPECT_EQ(Client.ApplyUpdates(-1), 1);
    ASSERT_EQ(Errors.size(), 1u);
    // Pos counts from 1 and returns 0 when the text is absent. Only a part is looked for because
    // the wording of the message belongs to the database.
    EXPECT_NE(Pos(u"UNIQUE", Errors[0]), 0) << U8(Errors[0]);
    EXPECT_NE(Pos(u" | UPDATE Customer SET Name = :Name WHERE Id = :OLD_Id | 0", Errors[0]), 0) << U8(Errors[0]);
    EXPECT_EQ(Table(), (std::vector<String>{u"1:Anne:10.5", u"2:Bo:3", u"3:Carl:7", u"4::1", u"5:Eva:4"}));
}

// Rows changing the same columns are of different shapes when their originals differ in what is
// NULL: each is found by its own condition, "= :OLD_" or "IS NULL".
TEST_F(Provider, AnOriginalNullMakesARowOfItsOwnShape) {
    // Replaces the fixture's handler before the client opens, since the flags are taken over then.
    // Name and Amount now take part in the condition.
    Query.AfterOpen = [](TDataSet* d) {
        d->FieldByName(u"Id").SetProviderFlags({pfInWhere, pfInKey});
        d->FieldByName(u"Name").SetProviderFlags({pfInUpdate, pfInWhere});
        d->FieldByName(u"Amount").SetProviderFlags({pfInWhere});
    };
    Prov.SetUpdateMode(upWhereAll);
    Connection.ExecuteDirect(u"INSERT INTO Customer (Name, Amount) VALUES ('Dora', NULL), (NULL, 3)");
    Client.Open();
    // The conditions fall into three shapes: rows 1 and 3 compare all values, rows 2 and 4 need
    // Amount IS NULL, row 5 needs Name IS NULL. In SQL "= NULL" is never true, so a row sent with
    // the wrong shape would match nothing and be reported as an error.
    for (int id = 1; id <= 5; ++id) EditName(id, u"N" + IntToStr(id));
    EXPECT_EQ(Client.ApplyUpdates(0), 0);
    EXPECT_TRUE(Errors.empty()) << U8(Errors.empty() ? String() : Errors[0]);
    EXPECT_EQ(Table(), (std::vector<String>{u"1:N1:10.5", u"2:N2:", u"3:N3:7", u"4:N4:", u"5:N5:3"}));
}

TEST_F(Provider, InsideTheCallersTransactionAnApplyUsesASavepoint) {
    Client.Open();
    // The client was filled before this, so it still has row 3 after the caller deletes it and
    // knows nothing of Eve.
    Connection.StartTransaction();
    Connection.ExecuteDirect(u"INSERT INTO Customer (Name) VALUES ('Eve')");
    Connection.ExecuteDirect(u"DELETE FROM Customer WHERE Id = 3");
    EditName(1, u"Anne");
    EditName(3, u"Carla");  // the caller deleted it: this update fails
    ReconcileAnswer = raSkip;
    EXPECT_EQ(Client.ApplyUpdates(0), 1);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Client.GetChangeCount(), 2);
    EXPECT_TRUE(Connection.InTransaction());  // the caller's transaction goes on, with its own work
    EXPECT_EQ(Table(), (std::vector<String>{u"1:Anna:10.5", u"2:Bo:", u"4:Eve:"}));
    // The failed apply left both changes in the log; without dropping them, the edit of row 3
    // would fail the next apply too.
    Client.CancelUpdates();
    EditName(1, u"Anne");
    EXPECT_EQ(Client.ApplyUpdates(0), 0);
    EXPECT_EQ(Table(), (std::vector<String>{u"1:Anne:10.5", u"2:Bo:", u"4:Eve:"}));
    Connection.Rollback();  // the caller decides: the apply goes with its transaction
    EXPECT_EQ(Table(), (std::vector<String>{u"1:Anna:10.5", u"2:Bo:", u"3:Carl:7"}));
}

TEST_F(Provider, AClientNeedsAProviderAndATableName) {
    TClientDataSet lonely(nullptr);
    EXPECT_THROW(lonely.Open(), EDatabaseError);
    // The missing table name does not matter for opening, only for writing: the apply counts it as
    // one failed row and keeps the change, it does not throw.
    Prov.OnGetTableName = nullptr;
    Client.Open();
    EditName(1, u"Anne");
    EXPECT_EQ(Client.ApplyUpdates(0), 1);
    EXPECT_EQ(Client.GetChangeCount(), 1);
    // Found by name among the owner's components as well.
    TComponent owner(nullptr);
    // Both components get the same owner and the provider its name before Open, which is when the
    // client needs to find it. Sharing Query with the fixture's provider works because the query
    // is closed again after each read.
    auto* p = new TDataSetProvider(&owner);
    p->SetName(u"Provider1");
    p->SetDataSet(&Query);
    auto* c = new TClientDataSet(&owner);
    c->SetProviderName(u"Provider1");
    c->Open();
    EXPECT_EQ(c->GetRecordCount(), 3);
}

}  // namespace
