// The client data set of the extended query on the embedded hotel database: its events, the apply
// with every failure branch (the change log always intact, nothing half written, passwords never
// shown), the row operations, and the query's column access, relations, maxima and identity
// through the open client. Faults come from the failing, dropping backend of the session tests.
#include "database/DataComponents.h"

#include "catalog/EmbeddedSchema.h"
#include "database/FaultBackend.h"
#include "foundation/SystemTL.h"
#include "platform/db/sqlite/SqliteBackend.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using sessions::Fault;
using sessions::Probe;
using sessions::TFault;
using sessions::TFaultBackend;

// The fixture inserts Alpha, Beta and Gamma into this table in that order, so they hold the keys
// 1, 2 and 3. Row numbers, key values and the first new server id, 4, all rest on that order.
const char16_t* const FtpTable = u"ReportAutomationFTPSetting";
const char16_t* const FtpKey = u"PK_ReportAutomationFTPSettingId";

// A table-bound query over the catalog's FTP settings of report automation (a password column, an
// identity key, a relation to the automations that use a setting); it records its client's messages.
class TFtpFX : public TExtQuery {
    VELMORA_CLASS(TFtpFX, TExtQuery)
public:
    explicit TFtpFX(TComponent* AOwner, TXState* AState = nullptr, const String& ATable = FtpTable)
        : TExtQuery(AOwner, AState, StaticClass()) {
        // The definition is looked up by name in the catalog, so the same class also serves the
        // tests that bind ReportAutomation or Card.
        SetTableDef(GetCatalogDatabaseDef()->GetTableByName(ATable));
    }
    // Messages are kept in order of arrival, which is what the event tests compare. The check on
    // Data runs for every message, so a message that carries another data set than the query's own
    // client fails in any test.
    void ClientUpdate(TzqObserver*, int32_t Msg, TObject* Data) override {
        Messages.push_back(Msg);
        EXPECT_EQ(Data, GetClient());
    }
    std::vector<int32_t> Messages;
};

class BasicClient : public sessions::SessionTest {
protected:
    // The backend is registered before the base SetUp because the connection string names it. The
    // fault is shared by all tests of the program, so it is reset here and none is left over from
    // an earlier test.
    void SetUp() override {
        RegisterDbBackend(u"ExtTestSQLite", [] { return std::make_unique<TFaultBackend>(); });
        Fault() = TFault();
        SessionTest::SetUp();
        // The base class may skip the test; then no schema and no session are made, and TearDown
        // leaves State alone in the same way.
        if (IsSkipped()) return;
        {
            // The rows are written through a plain SQLite backend, past the sessions and the fault
            // injection. The block closes over it, so this connection is gone before the session
            // under test is made.
            TSqliteBackend db;
            db.Open({{u"Database", File}});
            EmbeddedSchema::CreateSchema(db, *GetCatalogDatabaseDef());
            // Gamma has no password on purpose: it shows how an empty value comes out in the
            // lists, as in "alpha-pw,beta-pw,".
            db.Execute(u"INSERT INTO ReportAutomationFTPSetting (Name, Password) VALUES ('Alpha', 'alpha-pw'), "
                       u"('Beta', 'beta-pw'), ('Gamma', NULL)");
            // The three automations point to the FTP settings 1, none and 2. The middle one gives
            // the relation and look-up tests their null key, and no automation uses Gamma.
            db.Execute(
                u"INSERT INTO ReportAutomation (Active, AllowOverwriteExisting, BasedOnReport, DateType, ExportType, "
                u"FK_DSLUserIdNumber, FK_RecurringPatternId, FK_ReportAutomationFTPSetting, Name, ScheduleType) "
                u"VALUES (1, 0, 1, 1, 1, 1, 1, 1, 'Daily', 1), (1, 0, 1, 1, 1, 1, 1, NULL, 'Never', 1), "
                u"(1, 0, 1, 1, 1, 1, 1, 2, 'Weekly', 1)");
        }
        State = Named(u"BasicClientTest", false);
    }
    void TearDown() override {
        if (IsSkipped()) return SessionTest::TearDown();
        // The session is dropped before the base class takes down what it was built on.
        TXState::Drop(State, false);
        SessionTest::TearDown();
    }
    // The Backend entry is the name registered in SetUp; through it the sessions of this fixture
    // run on the backend that can fail and drop.
    String ConnectionString() const override {
        return u"HostName=localhost;Database=" + File + u";Backend=ExtTestSQLite";
    }
    // Counts over a query of its own, so the answer is what the database holds and not what a
    // client has in memory. It asks through State even when the case under test ran on another
    // session. Where goes into the SQL text unchanged.
    int ServerCount(const String& Where) {
        TBaseQuery q(nullptr, State);
        q.GetSQL().SetText(u"SELECT COUNT(*) FROM ReportAutomationFTPSetting WHERE " + Where);
        q.Open();
        return q.Fields(0).GetAsInteger();
    }
    TXState* State = nullptr;
};

TEST_F(BasicClient, EventsAreAnnouncedAfterTheHandlersAndBeforeCancelFirst) {
    TFtpFX q(nullptr, State);
    TBasicClient* c = q.GetClient();
    std::vector<int32_t>& seen = q.Messages;
    // Handlers write negative numbers, so that the order against the messages shows.
    c->BeforeCancel = [&](TDataSet*) { seen.push_back(-10); };
    c->AfterCancel = [&](TDataSet*) { seen.push_back(-1); };
    c->BeforePost = [&](TDataSet*) { seen.push_back(-16); };
    c->AfterPost = [&](TDataSet*) { seen.push_back(-7); };
    using V = std::vector<int32_t>;

    c->Open();
    // Opening may announce more than these two messages, so only the first two are compared; the
    // size check keeps the iterators inside the vector.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(V(seen.begin(), seen.begin() + 2), (V{cmBeforeOpen, cmAfterOpen}));
    EXPECT_TRUE(q.GetActiveExt());

    seen.clear();
    c->Edit();
    c->Cancel();
    // For a cancel the message cmBeforeCancel comes before the handler's -10, while afterwards the
    // handler's -1 comes before cmAfterCancel. This is the exception the test is named for.
    EXPECT_EQ(seen, (V{cmBeforeEdit, cmAfterEdit, cmBeforeCancel, -10, -1, cmAfterCancel}));

    seen.clear();
    c->Edit();
    c->FieldByName(u"Host").SetAsString(u"ftp.example");
    c->Post();
    // A post has the handler first on both sides: -16 before cmBeforePost and -7 before
    // cmAfterPost. Compare the cancel above, where the first pair is the other way round.
    EXPECT_EQ(seen, (V{cmBeforeEdit, cmAfterEdit, -16, cmBeforePost, -7, cmAfterPost}));

    seen.clear();
    c->Next();
    EXPECT_EQ(seen, (V{cmBeforeScroll, cmAfterScroll}));

    seen.clear();
    c->Close();
    EXPECT_EQ(seen, (V{cmBeforeClose, cmAfterClose}));
    EXPECT_FALSE(q.GetActiveExt());
}

TEST_F(BasicClient, NewRowsGetTemporaryIdsAndTheApplyWritesThemWithServerIds) {
    TFtpFX q(nullptr, State);
    q.GetClient()->Open();
    EXPECT_EQ(q.GetDataSet(), q.GetClient());
    for (const char16_t* name : {u"Delta", u"Epsilon"}) {
        q.Append();
        q.SetAsString(u"Name", name);
        q.Post();
    }
    q.GetClient()->Last();
    // Temporary keys count down from -1 in the order of appending: Delta got -1 and Epsilon, the
    // last row, -2. Being negative, they cannot meet a key the server has given.
    EXPECT_EQ(q.GetAsInteger(FtpKey), -2);
    q.GetClient()->Prior();
    EXPECT_EQ(q.GetAsInteger(FtpKey), -1);
    EXPECT_TRUE(q.GetModified());

    // Starts at a value the call does not give here, so that the check shows the call has written
    // it.
    int errors = -1;
    EXPECT_TRUE(q.GetClient()->ExtApplyUpdates(errors));
    EXPECT_EQ(errors, 2);  // the number of changes sent
    EXPECT_FALSE(q.GetModified());
    // The seeded rows end at key 3, so a key above 3 proves that the server gave the id and the
    // temporary -1 and -2 were not written.
    EXPECT_EQ(ServerCount(u"Name IN ('Delta', 'Epsilon') AND PK_ReportAutomationFTPSettingId > 3"), 2);
}

TEST_F(BasicClient, ApplyWithoutChangesAnswersTrueAndNoErrors) {
    TFtpFX q(nullptr, State);
    q.GetClient()->Open();
    // Set to -1 so that the 0 below must come from the call, also when there is nothing to send.
    int errors = -1;
    EXPECT_TRUE(q.GetClient()->ExtApplyUpdates(errors));
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(q.GetClient()->ExtApplyUpdates());
    EXPECT_EQ(q.GetClient()->ApplyUpdates(-1), 0);
}

// Every way an apply can fail. The client holds an edit of Alpha (sent first) and a new row with
// a password; a failure leaves neither on the server and both in the change log.
TEST_F(BasicClient, AFailedApplyRaisesWithItsTextAndKeepsEveryChange) {
    // The states a session can be in when the apply starts: alive with a failing INSERT, dropped
    // inside a transaction, dropped outside one, read-only, and dropped while reconnecting is
    // forbidden. Only the drop outside a transaction is survived, by a reconnect that nobody
    // notices.
    enum TSession { sAlive, sDeadInTransaction, sDeadNoTransaction, sReadOnly, sReconnectRefused };
    struct Case {
        TSession Session;
        bool Raises;
        bool Broken;  // EBrokenConnectionException
        // Parts the message must contain; they are searched one by one, so the text between them
        // is free.
        std::vector<String> Holds;
    };
    // The server's text quotes the password. The expected message cuts the last 17 characters,
    // which are the 14 of epsilon-secret, two brackets and the full stop, and puts the masked form
    // in their place.
    const String dup = u"Violation of UNIQUE KEY constraint. The duplicate key value is (epsilon-secret).";
    // A session once allowed to reconnect keeps the permission: the refusal comes first.
    const Case cases[] = {
        {sReconnectRefused, true, true, {u"Reconnect not allowed while NightAudit or Webupdate is running."}},
        {sAlive,
         true,
         false,
         {u"TBasicClient.ApplyUpdates: " + dup.substr(0, dup.size() - 17) + u"(*****).",
          u"\rReportAutomationFTPSetting params: ", u"\rLast SQL: ",
          u"\rTExtQuery.SQL (may be incorrect SQL): /*TFtpFX.CreateSQL*/ SELECT * FROM dbo.ReportAutomationFTPSetting WITH (NOLOCK) "}},
        {sDeadInTransaction,
         true,
         true,
         {u"TBasicClient.ApplyUpdates: Broken connection (Command failed)\rTBasicClient.ApplyUpdates: Communication link failure"}},
        {sDeadNoTransaction, false, false, {}},
        {sReadOnly, true, false, {u"TFtpFX(TBasicClient).ApplyUpdates on ReadOnly state not permited!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Session));
        // Only the transaction case gets a session of its own. The refused, the alive and the
        // reconnecting case share State, so each must leave it connected and its rows as they were
        // for the next.
        TXState* s = c.Session == sDeadInTransaction ? TXState::Get(u"BasicClientTran", nullptr, true)
                     : c.Session == sReadOnly        ? TXState::GetDefaultState()
                                                     : State;
        {
            // The inner block ends the life of the query and its client before the transaction
            // session is dropped further down.
            TFtpFX q(nullptr, s);
            TBasicClient* client = q.GetClient();
            client->Open();
            client->Edit();
            client->FieldByName(u"Host").SetAsString(u"changed.example");
            client->Post();
            client->Append();
            client->FieldByName(u"Name").SetAsString(u"Epsilon");
            client->FieldByName(u"Password").SetAsString(u"epsilon-secret");
            client->Post();
            // Two changes are the ground for the later checks: the edit of Alpha and the new row
            // Epsilon. Without both, the test could not tell a half-written apply from a refused
            // one.
            ASSERT_EQ(client->GetChangeCount(), 2);

            // The permission is a shared switch, so it is set for each case and set back to true
            // after the apply.
            AllowReconnect = c.Session != sReconnectRefused;
            // The fault strikes one time, at the INSERT. The UPDATE of Alpha has gone out before
            // it, so finding no changed.example on the server afterwards proves that the update
            // was rolled back too.
            if (c.Session == sAlive) Fault() = TFault{u"INSERT INTO", dup, false, 1};
            // The drop comes after the rows are loaded and edited, so it is the apply that first
            // meets the dead connection.
            if (c.Session == sDeadInTransaction || c.Session == sDeadNoTransaction || c.Session == sReconnectRefused)
                BackendOf(s).Drop();
            // An empty message stands for a call that did not raise; the check on Raises depends
            // on that.
            String message;
            bool broken = false;
            int result = -1;
            try {
                // The limit of 5 is above the two changes sent, and the failing cases must raise
                // all the same.
                result = client->ApplyUpdates(5);
            } catch (const EBrokenConnectionException& e) {
                // Handlers are tried in order, so the broken connection has to stand before the
                // general exception for the flag to be set.
                broken = true;
                message = e.Message();
            } catch (const Exception& e) {
                message = e.Message();
            }
            EXPECT_EQ(!message.empty(), c.Raises) << U8(message);
            EXPECT_EQ(broken, c.Broken) << U8(message);
            for (const String& part : c.Holds)
                EXPECT_NE(message.find(part), String::npos) << U8(part) << "\n" << U8(message);
            // Asked in every case, whatever the error, since each of them holds the password in
            // its change log.
            EXPECT_EQ(message.find(u"epsilon-secret"), String::npos) << U8(message);
            if (c.Session == sAlive) {
                // The last SQL is read before the session runs anything else: never the test whether
                // it is alive, nor the question for its process id.
                const size_t from = message.find(u"\rLast SQL: ");
                const size_t to = message.find(u"\rTExtQuery.SQL");
                // Both marks must be there and in this order before substr takes the piece between
                // them.
                ASSERT_TRUE(from != String::npos && to != String::npos && from < to) << U8(message);
                EXPECT_EQ(message.substr(from, to - from).find(u"@@"), String::npos) << U8(message);
            }
            // The checks below need a living session, and ServerCount runs through State, which
            // the refused case has left dead.
            AllowReconnect = true;
            if (c.Session == sReconnectRefused) {
                // Forbidden to reconnect, the apply must leave the session dead. It is then
                // revived by hand, because the next case works on the same State.
                EXPECT_FALSE(s->IsAlive());
                s->Reconnect();
            }
            EXPECT_TRUE(s->IsAlive());
            if (c.Raises) {
                // After a failure both changes are still in the client, ready for another apply,
                // and the server has neither the new row nor the changed host.
                EXPECT_EQ(client->GetChangeCount(), 2);
                EXPECT_EQ(ServerCount(u"Name = 'Epsilon' OR Host = 'changed.example'"), 0);
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(client->GetChangeCount(), 0);
                // The one success counts two rows: Alpha with the changed host and the new
                // Epsilon.
                EXPECT_EQ(ServerCount(u"Name = 'Epsilon' OR Host = 'changed.example'"), 2);
                // The rows are put back because the read-only case follows and expects a count of
                // 0 for the same condition.
                TBaseQuery undo(nullptr, State);
                undo.GetSQL().SetText(u"DELETE FROM ReportAutomationFTPSetting WHERE Name = 'Epsilon'");
                undo.ExecSQL();
                undo.GetSQL().SetText(u"UPDATE ReportAutomationFTPSetting SET Host = NULL");
                undo.ExecSQL();
            }
        }
        if (c.Session == sDeadInTransaction) {
            // The session was opened with a transaction; once the connection is lost it must no
            // longer claim to be in one.
            EXPECT_FALSE(s->InTransaction());
        }
        if (c.Session == sDeadInTransaction) TXState::Drop(s, false);
    }
}

// A query whose rows say by their data which values are credentials: here every changed Host.
class THostSecretFX : public TFtpFX {
public:
    using TFtpFX::TFtpFX;
    // A row's new values stand at the same index as the packet's columns, so the position of Host
    // picks the value from each row. For the row in the test below the result is the single text
    // host-4711, which the error text must then mask.
    std::vector<String> CredentialValues(const TDeltaPacket& ADelta) const override {
        std::vector<String> out;
        for (size_t c = 0; c < ADelta.Columns.size(); ++c)
            if (ADelta.Columns[c].Def.Name == u"Host")
                for (const TDeltaRow& row : ADelta.Rows) out.push_back(VarToStr(row.NewValues.at(c)));
        return out;
    }
};

TEST_F(BasicClient, AFailedApplyMasksTheValuesTheQueryNamesAsCredentials) {
    THostSecretFX q(nullptr, State);
    TBasicClient* client = q.GetClient();
    client->Open();
    client->Append();
    client->FieldByName(u"Name").SetAsString(u"Zeta");
    client->FieldByName(u"Host").SetAsString(u"host-4711");
    client->Post();
    // The message quotes a plain and a named value side by side: Zeta has to stay readable while
    // host-4711 turns into the mask.
    Fault() = TFault{u"INSERT INTO", u"The duplicate key value is (Zeta, host-4711).", false, 1};
    try {
        client->ApplyUpdates(0);
        // ADD_FAILURE lets the test run on, where FAIL would return at once and skip the reset of
        // the fault below.
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(u"(Zeta, *****)"), String::npos) << U8(e.Message());
    }
    Fault() = TFault();
}

// The catalog's credential mark masks a value wherever a text shows what a query assigns or a client
// sends: the login card's code as much as a password, while a plain column keeps its value.
TEST_F(BasicClient, TextsOfFailedWritesAndOpensMaskTheCatalogsCredentialColumns) {
    // Host is the counter-example: it is not marked in the catalog, so its value must appear,
    // which shows that the masking is by column and not of every value.
    const struct {
        const char16_t* Table;
        const char16_t* Column;
        bool Masked;
    } cases[] = {{u"Card", u"CardString", true},
                 {FtpTable, u"Password", true},
                 {FtpTable, u"UserName", true},
                 {FtpTable, u"Host", false}};
    const String value = u"value-7788";
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(String(c.Table) + u"." + c.Column));
        // What the text must show in place of the value: the mask for a marked column, the value
        // itself for Host.
        const String shown = c.Masked ? String(PasswordMask) : value;
        {
            TFtpFX q(nullptr, State, c.Table);
            TBasicClient* client = q.GetClient();
            client->Open();
            client->Append();
            client->FieldByName(c.Column).SetAsString(value);
            if (String(c.Table) == u"Card") client->FieldByName(u"LogNumber").SetAsInteger(1);
            else client->FieldByName(u"Name").SetAsString(u"Zeta");
            client->Post();
            // The first half tests a write: the value comes back inside the server's own message,
            // not in text the client has put together.
            Fault() = TFault{u"INSERT INTO", u"The duplicate key value is (" + value + u").", false, 1};
            try {
                client->ApplyUpdates(0);
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_NE(e.Message().find(u"(" + shown + u")"), String::npos) << U8(e.Message());
                if (c.Masked) {
                    EXPECT_EQ(e.Message().find(value), String::npos) << U8(e.Message());
                }
            }
            Fault() = TFault();
        }
        {
            // The second half tests an open: here the value is a condition set on the table
            // definition, and the message lists it as column, equals sign, value and semicolon,
            // such as Host=value-7788; for the plain column.
            TFtpFX q(nullptr, State, c.Table);
            q.GetTableDef()->SetValues(c.Column, Variant(value));
            // The fault strikes once, so a reconnect with a second try could succeed; forbidding
            // it makes the open raise.
            AllowReconnect = false;
            Fault() = TFault{u"SELECT", u"General network error", true, 1};
            try {
                q.Open();
                ADD_FAILURE() << "no exception";
            } catch (const Exception& e) {
                EXPECT_NE(e.Message().find(String(c.Column) + u"=" + shown + u";"), String::npos) << U8(e.Message());
                if (c.Masked) {
                    EXPECT_EQ(e.Message().find(value), String::npos) << U8(e.Message());
                }
            }
            Fault() = TFault();
            AllowReconnect = true;
            // All cases share State, so a session lost by the failed open is connected again
            // before the next one starts.
            if (!State->IsAlive()) State->Reconnect();
        }
    }
}

TEST_F(BasicClient, AReconciledErrorIsKeptQuietWhenNotReRaised) {
    TFtpFX q(nullptr, State);
    TBasicClient* client = q.GetClient();
    // With re-raising off, the caller learns of the failure only from the returned error count.
    client->SetReRaiseReconcileError(false);
    client->Open();
    client->Edit();
    client->FieldByName(u"Host").SetAsString(u"changed.example");
    client->Post();
    Fault() = TFault{u"UPDATE", u"Row refused", false, 1};
    // One row is refused: the answer is 1 and the edit stays in the change log. The fault is used
    // up by then, so the second apply sends the same edit again and answers 0.
    EXPECT_EQ(client->ApplyUpdates(0), 1);
    EXPECT_EQ(client->GetChangeCount(), 1);
    EXPECT_EQ(client->ApplyUpdates(0), 0);
    EXPECT_EQ(ServerCount(u"Host = 'changed.example'"), 1);
}

TEST_F(BasicClient, LocateByRecNoMovesOrRaisesWithTheRowAndTheCount) {
    TFtpFX q(nullptr, State);
    TBasicClient* client = q.GetClient();
    client->Open();
    // Row numbers start at 1, so 2 is Beta. The second argument is a text of the caller that turns
    // up in the error message, as the case with row 7 shows.
    EXPECT_TRUE(client->LocateByRecNo(2, u"Test"));
    EXPECT_EQ(q.GetAsString(u"Name"), u"Beta");
    try {
        client->LocateByRecNo(7, u"Test");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  u"TBasicClient.LocateByRecNo: Test: Unable to find 7 RecId in TFtpFX dataset with 3 records.\r"
                  u"(Filtered: 0 Filter= \"\")\r\rRecord not found");
    }
}

TEST_F(BasicClient, RowOperationsOfTheClient) {
    TFtpFX q(nullptr, State);
    TBasicClient* client = q.GetClient();
    // On a closed client the list is empty and nothing is raised.
    EXPECT_EQ(client->GetValuesAsCSV(u"Name"), u"");
    client->Open();
    EXPECT_EQ(client->GetValuesAsCSV(u"Name"), u"Alpha,Beta,Gamma");

    TBasicClient copy(nullptr);
    client->SetRecNo(2);
    // The copy takes all three rows, passwords included, and the source must still stand on row 2
    // afterwards.
    copy.Assign(client);
    EXPECT_EQ(client->GetRecNo(), 2);
    EXPECT_EQ(copy.GetRecordCount(), 3);
    // The comma at the end belongs to Gamma: a null value gives an empty entry, so the entries
    // still match the rows.
    EXPECT_EQ(copy.GetValuesAsCSV(u"Password"), u"alpha-pw,beta-pw,");

    int disabled = 0;
    // Adds one for each deletion that finds the controls disabled. The sum of 3 for three rows
    // shows they were disabled during every one, not just the first.
    client->AfterDelete = [&](TDataSet* D) { disabled += D->ControlsDisabled(); };
    client->DeleteAll();
    EXPECT_EQ(disabled, 3);
    EXPECT_FALSE(client->ControlsDisabled());
    EXPECT_EQ(client->GetValuesAsCSV(u"Name"), u"");
    // The rows are gone from the client only; the deletions wait in the change log for an apply.
    EXPECT_TRUE(client->UpdatesPending());
}

TEST_F(BasicClient, ColumnAccessGoesToTheOpenClient) {
    TFtpFX q(nullptr, State);
    q.GetClient()->Open();
    ASSERT_TRUE(q.IsActive());
    EXPECT_EQ(q.GetAsString(u"Name"), u"Alpha");
    EXPECT_EQ(q.GetAsInteger(FtpKey), 1);
    EXPECT_FALSE(q.GetIsNull(u"Password"));
    EXPECT_EQ(q.GetOperator(u"Name"), TOperatorInWhereSet{oiwEquals});
    EXPECT_EQ(q.GetAsNULL(u"Name"), niwNone);
    // The column is called Password in the catalog, so names are matched without regard to case.
    EXPECT_TRUE(q.FieldExist(u"PASSWORD"));
    String csv;
    EXPECT_FALSE(q.GetDSFieldCSV(FtpKey, csv));
    // Three rows give four entries, a leading 1 and then the keys 1, 2 and 3, so the entries
    // cannot be taken for a row count. The text is filled although the call answers false.
    EXPECT_EQ(csv, u"(1,1,2,3)");
    EXPECT_EQ(q.GetMaxInt(FtpKey), 3);

    q.Edit();
    // While a row is being edited the answer is -1 instead of the maximum; an open client without
    // rows gives 0.
    EXPECT_EQ(q.GetMaxInt(FtpKey), -1);
    q.SetAsString(u"Host", u"ftp.example");
    q.SetAsBoolean(u"PassiveMode", true);
    q.Post();
    EXPECT_TRUE(q.GetModified());
    q.Delete();
    EXPECT_EQ(q.GetClient()->GetRecordCount(), 2);
    EXPECT_EQ(q.GetClient()->GetChangeCount(), 1);  // the edited row, now deleted

    // A filter on an open data set is refused, also for an existing column.
    for (const auto& set : std::vector<std::function<void()>>{[&] { q.SetAsNULL(u"Name", niwOR); },
                                                              [&] { q.SetOperator(u"Name", {oiwLIKE}); }}) {
        try {
            set();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(u" (ReportAutomationFTPSetting table, Name field does not exist."),
                      String::npos);
        }
    }

    q.GetClient()->Close();
    // While the client is open it is the data set of the query; after closing it the query is its
    // own data set again.
    EXPECT_EQ(q.GetDataSet(), &q);
}

TEST_F(BasicClient, MaximumOfAnEmptyClientIsZero) {
    TFtpFX q(nullptr, State);
    // smNone selects no row, so the client opens empty without touching the seeded data.
    q.SetSelectMode({smNone});
    q.GetClient()->Open();
    EXPECT_TRUE(q.GetClient()->IsEmpty());
    EXPECT_EQ(q.GetMaxInt(FtpKey), 0);
    EXPECT_EQ(q.GetClient()->GetValuesAsCSV(u"Name"), u"");
}

TEST_F(BasicClient, ANullKeyLetsTheDetailSelectNothing) {
    TFtpFX master(nullptr, State, u"ReportAutomation");
    master.GetClient()->Open();  // rows with the setting 1, none, 2
    // The relation is asked for in capitals and must be found all the same.
    TExtQuery* detail = master.Relation(u"REPORTAUTOMATIONFTPSETTING");
    ASSERT_NE(detail, nullptr);
    detail->Open();
    EXPECT_FALSE(detail->GetSelectMode().Contains(smNone));
    EXPECT_EQ(detail->GetAsString(u"Name"), u"Alpha");

    master.GetClient()->Next();
    // The second automation has no FTP setting. The detail stays open but is switched to select
    // nothing, so it shows no row rather than keeping Alpha from the row before.
    EXPECT_TRUE(detail->GetSelectMode().Contains(smNone));
    EXPECT_TRUE(detail->GetActive());
    EXPECT_TRUE(detail->Eof());

    master.GetClient()->Next();
    // The switch must be taken back once the key has a value again, or the detail would stay empty
    // for the rest of the master's rows.
    EXPECT_FALSE(detail->GetSelectMode().Contains(smNone));
    EXPECT_EQ(detail->GetAsString(u"Name"), u"Beta");
}

TEST_F(BasicClient, AllRelatedPassesEveryKeyOfTheMasterClient) {
    TFtpFX master(nullptr, State);
    master.SetSelectMode({smParam, smAllRelated});
    master.GetClient()->Open();
    // The master stands in the middle so that the check below can show that collecting the keys of
    // all rows brings it back to row 2.
    master.GetClient()->SetRecNo(2);
    TExtQuery* detail = master.Relation(u"ReportAutomation");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(master.GetClient()->GetRecNo(), 2);
    EXPECT_TRUE(master.GetAutoSync());
    detail->Open();
    const String text = detail->GetSQL().GetText();
    // The detail's condition holds every key of the master client, not only the 2 of the current
    // row.
    EXPECT_NE(text.find(u" in (1,2,3)\r\n"), String::npos) << U8(text);
    int rows = 0;
    for (; !detail->Eof(); detail->Next()) ++rows;
    // Daily uses setting 1 and Weekly setting 2. Never has a null key, which no list of values
    // matches, so two of the three automations remain.
    EXPECT_EQ(rows, 2);
}

TEST_F(BasicClient, PendingChangesOfADetailClientAreAppliedBeforeItFollowsTheMaster) {
    TFtpFX master(nullptr, State, u"ReportAutomation");
    TFtpFX detail(nullptr, State);
    master.GetClient()->Open();
    // The query handed in becomes the detail, so the test can reach its client and pending edit
    // directly.
    master.Relation(u"REPORTAUTOMATIONFTPSETTING", &detail);
    detail.GetClient()->Open();
    EXPECT_EQ(detail.GetClient()->GetRecordCount(), 1);
    detail.Edit();
    detail.SetAsString(u"Host", u"detail.example");
    detail.Post();
    master.GetClient()->SetRecNo(3);  // setting 2
    // No apply was called here: moving the master sent the edit of Alpha. Otherwise reloading the
    // detail for setting 2 would have lost it.
    EXPECT_EQ(ServerCount(u"Host = 'detail.example' AND Name = 'Alpha'"), 1);
    EXPECT_EQ(detail.GetAsString(u"Name"), u"Beta");
    EXPECT_FALSE(detail.GetModified());
}

TEST_F(BasicClient, IdentityOnTheReadOnlySessionAsksThePlainQueryOnItsConnection) {
    TFtpFX q(nullptr);
    ASSERT_EQ(q.GetState(), TXState::GetDefaultState());
    // Sent hands out the statements since its last call and empties the list, so this call clears
    // away what came before GetIdentity.
    Sent();
    int id = -1;
    EXPECT_FALSE(q.GetIdentity(id));
    // The answer is false and the id is set to 0, so the -1 from before does not remain.
    EXPECT_EQ(id, 0);
    const auto sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), u"/*TSQLQuery.GetIdentity*/ SELECT @@Identity");
}

TEST_F(BasicClient, IdentityAppliesThePendingRowsFirst) {
    TFtpFX q(nullptr, State);
    q.GetClient()->Open();
    // The row is deliberately not posted: GetIdentity has to post and apply it before it can ask
    // for the id, which is 4 after the three seeded rows.
    q.Append();
    q.SetAsString(u"Name", u"Delta");
    int id = 0;
    EXPECT_TRUE(q.GetIdentity(id));
    EXPECT_EQ(id, 4);
    EXPECT_FALSE(q.GetModified());
}

TEST_F(BasicClient, ReloadWithTheClientReturnsToTheKeyRow) {
    TFtpFX q(nullptr, State);
    // The first argument is the key to return to, and the reload opens the client. With key 0,
    // which no row has, the query ends on the first row.
    q.ReloadDataset(2, -1, true);
    EXPECT_EQ(q.GetDataSet(), q.GetClient());
    EXPECT_EQ(q.GetAsString(u"Name"), u"Beta");
    q.ReloadDataset(0, -1, false);
    EXPECT_EQ(q.GetAsString(u"Name"), u"Alpha");
}

TEST_F(BasicClient, FieldsMadeFromAttributesGoToTheClientAndAreAnnounced) {
    TFtpFX q(nullptr, State);
    q.SetSelectMode({smParam, smAuto});
    q.CreateCustomFields(true);
    ASSERT_TRUE(q.HasClient());
    // The fields belong to the client alone; the query itself must stay without any.
    EXPECT_EQ(q.FieldCount(), 0);
    EXPECT_NE(q.GetClient()->FindField(u"Password"), nullptr);
    EXPECT_EQ(q.GetClient()->FindField(u"ReportAutomation"), nullptr);  // a relation, no column
    EXPECT_EQ(q.Messages, (std::vector<int32_t>{cmFieldDefsMade}));
    q.GetClient()->Open();
    EXPECT_EQ(q.GetClient()->FieldByName(u"Password").GetAsString(), u"alpha-pw");
}

TEST_F(BasicClient, ALookUpFieldOfTheClientTakesItsSizeFromTheResultColumn) {
    TFtpFX q(nullptr, State, u"ReportAutomation");
    // Adds a look-up column that exists only in this definition: the automation's foreign key is
    // matched with the key of the FTP settings and gives their Name. Nothing here states the
    // length 50 that the field must get below.
    q.GetTableDef()->Add(u"FtpName", ftString, -666, false, true, false, 0, 0, u"FK_ReportAutomationFTPSetting", FtpKey,
                         FtpTable, u"Name");
    q.SetSelectMode({smParam, smAuto});
    q.GetClient()->Open();
    TField& f = q.GetClient()->FieldByName(u"FtpName");
    EXPECT_EQ(f.GetFieldKind(), fkLookup);
    EXPECT_EQ(f.GetSize(), 50);
    // The automations use the settings 1, none and 2, so the middle entry is empty.
    EXPECT_EQ(q.GetClient()->GetValuesAsCSV(u"FtpName"), u"Alpha,,Beta");
    EXPECT_EQ(q.FindField(u"FtpName"), nullptr);
    EXPECT_NE(q.GetLookupDataset(FtpTable), nullptr);
}

TEST_F(BasicClient, CreateFieldDefsMakesAFieldPerColumnAndAnnouncesOnce) {
    TFtpFX q(nullptr, State);
    TBasicClient* c = q.GetClient();
    c->CreateFieldDefs(true);
    EXPECT_EQ(q.Messages, (std::vector<int32_t>{cmFieldDefsMade}));
    // One field per column of the table; a column added to or removed from the catalog changes
    // this number.
    EXPECT_EQ(c->FieldCount(), 8);
    EXPECT_NE(c->FindField(u"Password"), nullptr);
    q.Messages.clear();
    c->Open();
    EXPECT_EQ(c->GetValuesAsCSV(u"Name"), u"Alpha,Beta,Gamma");
}

TEST_F(BasicClient, ANestedClientNeedsANamedQueryAndTheMastersDataSetField) {
    TFtpFX master(nullptr, State);
    TFtpFX q(nullptr, State);
    master.GetClient()->Open();
    q.GetClient()->SetMasterFX(&master);
    // The order of the cases follows the order of the checks: without a name the open stops at the
    // first one, and only a named query gets as far as the missing field of the master.
    const struct {
        const char16_t* Name;
        const char16_t* Message;
    } cases[] = {
        {u"", u"TDataSetFieldClient..SetActive: Client.Query doesn't have a component name."},
        {u"Nested", u"TDataSetFieldClient..SetActive: Master Client doesn't have a TDataSetField."},
    };
    for (const auto& c : cases) {
        q.SetName(c.Name);
        try {
            q.GetClient()->Open();
            ADD_FAILURE() << U8(c.Message);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // A refused open must leave the client closed, so the next case starts from the same
        // state.
        EXPECT_FALSE(q.GetClient()->GetActive());
    }
}

}  // namespace
