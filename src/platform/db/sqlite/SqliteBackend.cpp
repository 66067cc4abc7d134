// The embedded database backend (see SqliteBackend.h).
#include "platform/db/sqlite/SqliteBackend.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteBackendInternal.h"
#include "platform/db/sqlite/SqliteTypedValues.h"
#include "platform/db/sqlite/SqliteColumnIds.h"
#include "platform/db/sqlite/SqliteColumns.h"
#include "platform/db/sqlite/SqliteSchemaCatalog.h"
#include "platform/db/sqlite/SqliteServerObjects.h"
#include "platform/db/sqlite/SqliteSystemProcedures.h"
#include "platform/db/sqlite/SqliteTsqlFunctions.h"
#include "platform/db/sqlite/TsqlTranslator.h"
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

using namespace SqliteBackendInternal;

namespace {

// Session numbers start where SQL Server's user sessions do.
std::atomic<int64_t> NextSpid{51};

// Live sessions by number, for DBCC INPUTBUFFER of another session.
// The lock is constant-initialised and has nothing to free; the table is made under it on first use
// and kept until ReleaseSqliteSessionTable.
std::mutex TheSessionsLock;
std::map<int64_t, TSqliteBackend*>* TheSessions = nullptr;

std::mutex& SessionsLock() { return TheSessionsLock; }
// With the lock held.
std::map<int64_t, TSqliteBackend*>& Sessions() {
    if (!TheSessions) TheSessions = new std::map<int64_t, TSqliteBackend*>();
    return *TheSessions;
}

const char16_t* const kLockTimeoutText = u"Lock request time out period exceeded.";

// A write that cannot wait for the lock (see TSqliteBackend::FirstStep), worded as SQL Server words
// the conflict that only running the transaction again resolves.
String ConflictText(int64_t Spid) {
    return u"Transaction (Process ID " + IntToStr(Spid) +
           u") was deadlocked on lock resources with another process and has been chosen as the deadlock victim. "
           u"Rerun the transaction.";
}

bool IsBusy(int Rc) { return (Rc & 0xFF) == SQLITE_BUSY; }

// The length of at most Max bytes of a UTF-8 text that ends at a character's boundary.
size_t Utf8Prefix(const char* Text, size_t Max) {
    const size_t n = std::strlen(Text);
    if (n <= Max) return n;
    while (Max > 0 && (static_cast<unsigned char>(Text[Max]) & 0xC0) == 0x80) --Max;
    return Max;
}

// A transaction's or savepoint's name as the server tells it from others: by its first 32
// characters, letter case counting.
String TranName(const String& Name) { return Name.substr(0, 32); }

// The SQLite savepoint of the transaction's savepoint At (0 the oldest): named by its place, so that
// SQLite (which matches savepoint names without letter case) finds exactly the one the server would.
std::string SqliteSavepoint(size_t At) { return "tsql_savepoint_" + std::to_string(At); }

// The optimisations that pass over a join's rows by a hash of their bytes (a Bloom filter before an
// automatic index, and the same pushed down into a subquery) and so drop rows that a collation calls
// equal with other bytes: the database's texts are equal with or without trailing blanks. SQLite's
// own flags (its sqliteInt.h), for SQLITE_TESTCTRL_OPTIMIZATIONS, which turns off those set.
constexpr unsigned kBloomFilter = 0x00080000;
constexpr unsigned kBloomPulldown = 0x00100000;

void DisableByteFilters(sqlite3* Db) {
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, Db, kBloomFilter | kBloomPulldown);
}

// The error number the library reads for an SQLite result code: the server's number of an error that
// one of the session's functions raised as the server does (SqliteTypedValues.h), else the code.
int NativeErrorOf(int Rc) {
    const int server = ServerErrorOfResult(Rc);
    return server ? server : Rc;
}

String SqlStateOf(int Rc) {
    switch (Rc & 0xFF) {
    case SQLITE_CONSTRAINT: return u"23000";
    case SQLITE_ERROR: return u"42000";
    case SQLITE_MISMATCH: return u"22018";
    case SQLITE_TOOBIG: return u"22001";
    case SQLITE_CANTOPEN: return u"08001";
    default: return u"HY000";
    }
}

// The SQLSTATE the server gives with an error a T-SQL function raises: a date text, a value out of
// its type's range, or another data error.
String SqlStateOfServerError(int Number) {
    switch (Number) {
    case ServerError::DateTimeText:
    case ServerError::SmallDateTimeText: return u"22007";
    case ServerError::DateTimeOutOfRange:
    case ServerError::DateAddOverflow: return u"22008";
    case ServerError::ArithmeticOverflow: return u"22003";
    default: return u"22000";
    }
}

// Conversions to bit come back as Boolean fields, as from SQL Server: the columns that Columns
// names (see TTsqlStep::BooleanColumns) among those of the result become Boolean.
std::vector<bool> BooleanColumnsOf(std::vector<TDbColumn>& Result, const std::vector<int>& Columns) {
    const int count = static_cast<int>(Result.size());
    std::vector<bool> marked(Result.size(), false);
    for (int c : Columns) {
        const int at = c >= 0 ? c : count + c;
        if (at < 0 || at >= count) continue;
        Result[static_cast<size_t>(at)].DataType = ftBoolean;
        marked[static_cast<size_t>(at)] = true;
    }
    return marked;
}

// The value of a Boolean column from the integer the database holds for a bit.
void MakeBoolean(Variant& Value) {
    if (!Value.IsNull()) Value.AssignBoolean(Value.AsInt64() != 0);
}

void MarkBooleanColumns(TDbResultSet& Set, const std::vector<int>& Columns) {
    if (Columns.empty()) return;
    const std::vector<bool> marked = BooleanColumnsOf(Set.Columns, Columns);
    for (auto& row : Set.Rows)
        for (size_t c = 0; c < marked.size(); ++c)
            if (marked[c]) MakeBoolean(row[c]);
}

}  // namespace

namespace SqliteBackendInternal {

EDbError TooFewValues(int Markers, size_t Values) {
    return EDbError(u"The statement has " + IntToStr(Markers) + u" parameters, but " + IntToStr(Values) +
                        u" values were given.",
                    0, u"07002", false);
}

// The stand-in EXEC Name calls (a registered one first, then a system procedure), copied into Entry.
const TSqliteProcedureEntry* FindProcedure(const String& Name, TSqliteProcedureEntry& Entry) {
    if (FindSqliteProcedureEntry(Name, Entry) || FindSqliteSystemProcedure(Name, Entry)) return &Entry;
    throw EDbError(u"Could not find stored procedure '" + Name + u"'.", ServerError::ProcedureNotFound, u"42000",
                   false);
}

}  // namespace SqliteBackendInternal

struct TSqliteBackend::TBatch {
    const std::vector<Variant>& Params;
    std::map<String, Variant> Variables;  // by name in upper case, with "@"
    TDbResult Result;
    // The server's types of the result columns of the statement run now (TTsqlStep::ColumnTypes).
    const std::vector<String>* ColumnTypes = nullptr;
    // The plan that keeps the statements of the steps, when the session keeps it.
    TSqliteKeptPlan* Kept = nullptr;
};

namespace {

// The result types of a step with a parameter shown as it is ("?N") typed by the value bound to it:
// a date-time, a text (never read as a date), a Boolean; the others as the database reads them.
std::vector<String> BoundColumnTypes(const std::vector<String>& Types, const std::vector<Variant>& Params) {
    std::vector<String> out = Types;
    for (String& type : out) {
        if (type.empty() || type[0] != u'?') continue;
        int n = 0;
        const Variant* v = TryStrToInt(type.substr(1), n) && n >= 1 && static_cast<size_t>(n) <= Params.size()
                               ? &Params[static_cast<size_t>(n - 1)]
                               : nullptr;
        type.clear();
        if (!v) continue;
        if (v->VarType() == varDate) type = u"datetime";
        else if (v->VarType() == varUString) type = TsqlTextValueType;
        else if (v->VarType() == varBoolean) type = u"bit";
    }
    return out;
}

bool HasBoundColumnTypes(const std::vector<String>& Types) {
    for (const String& type : Types)
        if (!type.empty() && type[0] == u'?') return true;
    return false;
}

// The statement of a step for one run: the one its kept plan holds, taken out while it runs, else
// none (to be compiled for the run); handed back to the plan after the run, or finalized without one.
class TStepStatement {
public:
    TStepStatement(TSqliteKeptPlan* Plan, const TTsqlStep& Step)
        : St(Plan ? Plan->Take(Step) : nullptr), plan(Plan), step(Step) {}
    ~TStepStatement() {
        if (plan) plan->Give(step, St);
        else sqlite3_finalize(St);
    }
    TStepStatement(const TStepStatement&) = delete;
    TStepStatement& operator=(const TStepStatement&) = delete;
    // For a cursor that reads it and hands it back itself.
    sqlite3_stmt* Release() { return std::exchange(St, nullptr); }

    sqlite3_stmt* St;

private:
    TSqliteKeptPlan* plan;
    const TTsqlStep& step;
};

// The result types of the statement run now, for as long as it runs.
class TColumnTypesScope {
public:
    // Slot: the batch's ColumnTypes.
    TColumnTypesScope(const std::vector<String>*& Slot, const std::vector<Variant>& Params,
                      const std::vector<String>& Types)
        : slot(Slot) {
        if (HasBoundColumnTypes(Types)) {
            bound = BoundColumnTypes(Types, Params);
            slot = &bound;
        } else {
            slot = &Types;
        }
    }
    ~TColumnTypesScope() { slot = nullptr; }
    TColumnTypesScope(const TColumnTypesScope&) = delete;
    TColumnTypesScope& operator=(const TColumnTypesScope&) = delete;

private:
    const std::vector<String>*& slot;
    std::vector<String> bound;
};

}  // namespace

// A result read from its statement as the rows are asked for, while the statement stays open. The
// statement runs in the session's snapshot of the database from its first step on, so the rows are
// those it would have read all at once. Before the session runs anything else, the rows left are read
// into memory and the statement closed (Settle): nothing else ever finds it open, and the session's
// server variables (@@ROWCOUNT, @@ERROR) are set as by a statement read whole. A statement of a kept
// plan goes back to the plan when it closes (while the plan is still kept), else it is finalized.
class TSqliteBackend::TCursor : public TDbCursor {
public:
    TCursor(TSqliteBackend& Session, sqlite3_stmt* St, const std::shared_ptr<TSqliteKeptPlan>& Kept,
            const TTsqlStep& Step)
        : FSession(&Session), FSt(St), FKept(Kept), FStep(&Step) {
        Session.FCursors.push_back(this);
    }
    ~TCursor() override;
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;

    // Steps to the first row and describes the columns by it; raises as the statement read whole does.
    void Start(const std::vector<int>& BooleanColumns, const std::vector<String>& ColumnTypes);
    bool Next(TDbRow& Row) override;
    // Reads the rows left into memory and closes the statement. An error met is raised by the read
    // that comes to it, after the rows before it. Not while the statement steps (a function of its
    // own calls the session).
    void Settle();
    // The session closes.
    void Detach() noexcept { FSession = nullptr; }

private:
    int Step();
    // The end of a step: true on a row; at the end or on an error the statement is closed.
    bool Stepped(int Rc);
    void Read(TDbRow& Row);
    void Close() noexcept;

    TSqliteBackend* FSession;
    sqlite3_stmt* FSt;
    std::weak_ptr<TSqliteKeptPlan> FKept;  // the plan the statement goes back to
    const TTsqlStep* FStep;                // its step in that plan
    std::vector<TFieldType> FTypes;        // as each column is read
    std::vector<size_t> FBooleanAt;        // the columns converted to bit
    std::vector<TSqliteDateMemo> FDates;   // the last date of each column
    std::vector<int> FPads;                // the length each column's texts are padded to
    bool FOnRow = false;                   // the statement stands on a row not read yet
    bool FStepping = false;
    int64_t FRows = 0;
    std::deque<TDbRow> FAhead;  // rows read by Settle
    std::exception_ptr FError;  // the error Settle met
};

// A text of one statement, translated once, its SQLite statement prepared at the first run and kept
// for the next ones, both made again when the schema's version has changed since (CommittedSchema). Each run does what
// Execute does with the text: the open cursors settled, the statement recorded, the values counted, the UPDLOCK tables
// locked, the values bound, the rows read whole. When the session closes the SQLite statement goes; a run on the
// reopened session prepares it again.
class TSqliteBackend::TPrepared : public TDbStatement {
public:
    TPrepared(TSqliteBackend& Session, String Text, TTsqlPlan Plan, int64_t Schema)
        : FSession(&Session), FText(std::move(Text)), FStep(std::move(Plan.Steps[0])), FParamCount(Plan.ParamCount),
          FSchema(Schema) {
        Session.FPrepared.push_back(this);
    }
    ~TPrepared() override {
        Finalize();
        if (FSession) {
            auto& list = FSession->FPrepared;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    }
    TPrepared(const TPrepared&) = delete;
    TPrepared& operator=(const TPrepared&) = delete;

    TDbResult Execute(const std::vector<Variant>& Params) override;
    void Finalize() noexcept {
        sqlite3_finalize(FSt);
        FSt = nullptr;
    }
    // The session is freed.
    void Detach() noexcept {
        Finalize();
        FSession = nullptr;
    }

private:
    TSqliteBackend* FSession;
    String FText;
    TTsqlStep FStep;
    int FParamCount;
    int64_t FSchema;  // the schema's version FStep was translated at
    sqlite3_stmt* FSt = nullptr;
};

TDbResult TSqliteBackend::TPrepared::Execute(const std::vector<Variant>& Params) {
    if (!FSession) throw EDbError(u"The session is not connected to the embedded database.", 0, u"08003", true);
    TSqliteBackend& session = *FSession;
    session.RequireOpen();
    session.SettleCursors();
    session.FLastStatement = FText;
    const int64_t schema = session.CommittedSchema();
    if (schema < 0 || schema != FSchema) {
        TTsqlPlan plan = session.TranslateOrRefuse(FText);
        // A text of one statement stays one whatever the schema holds.
        if (plan.Steps.size() != 1 || plan.Steps[0].Kind != TTsqlStepKind::Sql) return session.Execute(FText, Params);
        Finalize();
        FStep = std::move(plan.Steps[0]);
        FParamCount = plan.ParamCount;
        FSchema = schema;
    }
    if (FParamCount > static_cast<int>(Params.size())) throw TooFewValues(FParamCount, Params.size());
    if (!FStep.LockTables.empty()) session.LockForUpdate(FStep.LockTables);
    if (!FSt) session.CompileSql(FStep.Sql, FSt, true);
    TBatch batch{Params, {}, {}};
    const TColumnTypesScope types(batch.ColumnTypes, Params, FStep.ColumnTypes);
    TDbResultSet set;
    try {
        session.BindParams(FSt, batch);
        session.RunPrepared(FSt, batch, &set, true);
    } catch (...) {
        sqlite3_reset(FSt);
        sqlite3_clear_bindings(FSt);
        throw;
    }
    sqlite3_reset(FSt);
    sqlite3_clear_bindings(FSt);
    MarkBooleanColumns(set, FStep.BooleanColumns);
    if (!set.Columns.empty()) batch.Result.Sets.push_back(std::move(set));
    return std::move(batch.Result);
}

TSqliteBackend::TCursor::~TCursor() {
    // A statement left before its end still runs to it, as it did when every result was read whole:
    // the functions it calls are called for every row, and @@ROWCOUNT counts them all.
    if (FSt && !FStepping) {
        int rc;
        while ((rc = Step()) == SQLITE_ROW) ++FRows;
        if (FSession) {
            FSession->FLastError = rc == SQLITE_DONE            ? 0
                                   : (rc & 0xFF) == SQLITE_BUSY ? ServerError::LockTimeOut
                                                                : NativeErrorOf(rc);
            if (rc == SQLITE_DONE) FSession->FLastRowCount = FRows;
        }
    }
    Close();
}

void TSqliteBackend::TCursor::Close() noexcept {
    if (FSt) {
        if (const auto kept = FKept.lock()) kept->Give(*FStep, FSt);
        else sqlite3_finalize(FSt);
    }
    FSt = nullptr;
    FOnRow = false;
    if (!FSession) return;
    auto& cursors = FSession->FCursors;
    cursors.erase(std::remove(cursors.begin(), cursors.end(), this), cursors.end());
    FSession = nullptr;
}

int TSqliteBackend::TCursor::Step() {
    FStepping = true;
    const int rc = sqlite3_step(FSt);
    FStepping = false;
    return rc;
}

bool TSqliteBackend::TCursor::Stepped(int Rc) {
    if (Rc == SQLITE_ROW) {
        ++FRows;
        return true;
    }
    if (!FSession) {
        Close();
        if (Rc == SQLITE_DONE) return false;
        throw EDbError(Utf8ToString(sqlite3_errstr(Rc)), Rc, SqlStateOf(Rc), true);
    }
    TSqliteBackend& session = *FSession;
    if (Rc == SQLITE_DONE) {
        session.FLastError = 0;
        session.FLastRowCount = FRows;
        Close();
        return false;
    }
    session.FLastError = (Rc & 0xFF) == SQLITE_BUSY ? ServerError::LockTimeOut : NativeErrorOf(Rc);
    try {
        session.Fail(Rc);
    } catch (...) {
        Close();
        throw;
    }
}

void TSqliteBackend::TCursor::Start(const std::vector<int>& BooleanColumns, const std::vector<String>& ColumnTypes) {
    const int rc = Step();
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        FColumns = DescribeSqliteColumns(FSt, rc == SQLITE_ROW, &ColumnTypes, &FPads);
        for (const TDbColumn& c : FColumns) FTypes.push_back(c.DataType);
        FDates.resize(FTypes.size());
        const std::vector<bool> marked = BooleanColumnsOf(FColumns, BooleanColumns);
        for (size_t c = 0; c < marked.size(); ++c)
            if (marked[c]) FBooleanAt.push_back(c);
    }
    FOnRow = Stepped(rc);
}

void TSqliteBackend::TCursor::Read(TDbRow& Row) {
    FOnRow = false;
    Row.resize(FTypes.size());
    try {
        for (size_t c = 0; c < FTypes.size(); ++c)
            ReadSqliteValue(FSt, static_cast<int>(c), FTypes[c], Row[c], &FDates[c], FPads[c]);
        for (size_t c : FBooleanAt) MakeBoolean(Row[c]);
    } catch (...) {
        Close();
        throw;
    }
}

bool TSqliteBackend::TCursor::Next(TDbRow& Row) {
    if (!FAhead.empty()) {
        Row = std::move(FAhead.front());
        FAhead.pop_front();
        return true;
    }
    if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
    if (!FSt || (!FOnRow && !Stepped(Step()))) return false;
    Read(Row);
    return true;
}

void TSqliteBackend::TCursor::Settle() {
    if (!FSt || FStepping) return;
    try {
        while (FOnRow || Stepped(Step())) {
            TDbRow row;
            Read(row);
            FAhead.push_back(std::move(row));
        }
    } catch (...) {
        FError = std::current_exception();
    }
}

TSqliteBackend::~TSqliteBackend() {
    Close();
    for (TPrepared* p : std::vector<TPrepared*>(FPrepared)) p->Detach();
}

void TSqliteBackend::SettleCursors() {
    if (FCursors.empty()) return;
    // Settling one may call the session (a function of its statement) and so settle others first.
    for (TCursor* c : std::vector<TCursor*>(FCursors)) c->Settle();
}

void TSqliteBackend::Fail(int Rc) const {
    const int primary = Rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw EDbError(kLockTimeoutText, ServerError::LockTimeOut, u"HYT00", false);
    String msg = FDb ? Utf8ToString(sqlite3_errmsg(FDb)) : Utf8ToString(sqlite3_errstr(Rc));
    // SQLite's parser and its expression trees take fewer levels than a statement may nest.
    if (msg.rfind(u"parser stack overflow", 0) == 0 || msg.rfind(u"Expression tree is too large", 0) == 0)
        throw EDbError(u"The embedded database does not support expressions nested this deep.", 0, u"42000", false);
    // A name that names nothing, as the server words it (a name in double quotes among them).
    const auto named = [&](const char16_t* Start) {
        const String start = Start;
        return msg.rfind(start, 0) == 0 ? msg.substr(start.size()) : String();
    };
    if (const String column = named(u"no such column: "); !column.empty() && column.find(u'.') == String::npos)
        throw EDbError(u"Invalid column name '" + column + u"'.", ServerError::InvalidColumnName, u"42S22", false);
    // An error a T-SQL function raised carries the server's number and SQLSTATE.
    const int native = NativeErrorOf(Rc);
    throw EDbError(std::move(msg), native, native != Rc ? SqlStateOfServerError(native) : SqlStateOf(Rc), false);
}

void TSqliteBackend::RequireOpen() const {
    if (!FDb) throw EDbError(u"The session is not connected to the embedded database.", 0, u"08003", true);
}

void TSqliteBackend::Exec(const char* Sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(FDb, Sql, nullptr, nullptr, &err);
    sqlite3_free(err);
    if (rc != SQLITE_OK) Fail(rc);
}

void TSqliteBackend::Open(const TDbParams& Params) {
    Close();
    const String file = DbParam(Params, u"Database");
    if (file.empty())
        throw EDbError(u"The embedded database needs the parameter Database (its file).", 0, u"08001", false);
    const String create = DbParam(Params, u"Create");
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create == u"1" || SameText(create, u"True")) flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(U8(file).c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        String msg = u"Cannot open the embedded database " + file + u": " +
                     Utf8ToString(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw EDbError(std::move(msg), rc, u"08001", false);
    }
    FDb = db;
    // Before anything else on the connection: every later step (the log mode, the functions, the
    // views) waits for a lock another session holds, as a new SQL Server session waits for ever.
    SetLockTimeout(-1);
    try {
        sqlite3_extended_result_codes(FDb, 1);
        // A name in double quotes is a name (the server's QUOTED_IDENTIFIER ON): one that names
        // nothing is an error, never taken for a text.
        sqlite3_db_config(FDb, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(FDb, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        DisableByteFilters(FDb);
        // A database that cannot keep a write-ahead log (one in memory) stays in the mode it has.
        FWal = false;
        char* err = nullptr;
        const int walRc = sqlite3_exec(
            FDb, "PRAGMA journal_mode=WAL",
            [](void* Wal, int, char** Values, char**) {
                *static_cast<bool*>(Wal) = Values[0] && sqlite3_stricmp(Values[0], "wal") == 0;
                return 0;
            },
            &FWal, &err);
        sqlite3_free(err);
        if (walRc != SQLITE_OK) Fail(walRc);
        Exec("PRAGMA synchronous=NORMAL");
        RegisterFunctions();
        String reason;
        if (const int orderRc = SettleTextOrder(FDb, reason); orderRc != SQLITE_OK) {
            if ((orderRc & 0xFF) == SQLITE_BUSY || (orderRc & 0xFF) == SQLITE_LOCKED) Fail(orderRc);
            throw EDbError(u"Cannot rebuild the indexes of the embedded database " + file +
                               u" in the order of its texts: " + reason,
                           orderRc, u"HY000", false);
        }
    } catch (...) {
        Close();
        throw;
    }
    FTranCount = 0;
    FWriting = false;
    FWriteSchema = -1;
    FColumnsUncommitted = false;
    FLastRowCount = 0;
    FLastError = 0;
    FIdentity.reset();
    FScopeIdentity.reset();
    FNoCount = false;
    FSavepoints.clear();
    FSpid = NextSpid++;
    std::lock_guard lock(SessionsLock());
    Sessions()[FSpid] = this;
}

void TSqliteBackend::Close() noexcept {
    if (!FDb) return;
    SettleCursors();
    for (TCursor* c : FCursors) c->Detach();  // still stepping: the statement closes the session itself
    FCursors.clear();
    for (TPrepared* p : FPrepared) p->Finalize();
    FPlans.Clear();
    FSchema.Close();
    {
        std::lock_guard lock(SessionsLock());
        Sessions().erase(FSpid);
    }
    if (!sqlite3_get_autocommit(FDb)) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    FTableColumns.Close();
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    FTranCount = 0;
    FWriting = false;
    FSavepoints.clear();
    FSpid = 0;
}

void TSqliteBackend::SetLockTimeout(int Ms) {
    FLockTimeout = Ms < 0 ? -1 : Ms;
    sqlite3_busy_timeout(FDb, Ms < 0 ? INT_MAX : Ms);
}

int TSqliteBackend::XactState() const {
    if (FTranCount == 0) return 0;
    // The engine rolled the transaction back on its own (a failed write it cannot undo in part):
    // the transaction can only be rolled back, as SQL Server's doomed transactions.
    return FWriting && FDb && sqlite3_get_autocommit(FDb) ? -1 : 1;
}

// SQLite's transaction begins with the first write (BeginWrite): until then each statement reads
// the latest commits.
void TSqliteBackend::StartTransaction() {
    RequireOpen();
    SettleCursors();
    if (FTranCount == 0) {
        FSavepoints.clear();
        FTranName.clear();
        FWriting = false;
    }
    ++FTranCount;
}

void TSqliteBackend::Commit() {
    RequireOpen();
    SettleCursors();
    if (FTranCount == 0)
        throw EDbError(u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                       ServerError::CommitWithoutTransaction, u"25000", false);
    if (FWriting && sqlite3_get_autocommit(FDb)) {
        FTranCount = 0;
        FWriting = false;
        throw EDbError(u"The transaction was rolled back by the database and cannot be committed.",
                       ServerError::UncommittableTransaction, u"25000", false);
    }
    if (FWriting) Exec("COMMIT");
    FTranCount = 0;
    FWriting = false;
    FSavepoints.clear();
}

void TSqliteBackend::Rollback() {
    RequireOpen();
    SettleCursors();
    if (FTranCount == 0)
        throw EDbError(u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                       ServerError::RollbackWithoutTransaction, u"25000", false);
    FTranCount = 0;
    FSavepoints.clear();
    const bool writing = std::exchange(FWriting, false);
    if (writing && !sqlite3_get_autocommit(FDb)) {
        const auto seeds = IdentitySeeds();
        Exec("ROLLBACK");
        KeepIdentitySeeds(seeds);
    }
}

TDbResult TSqliteBackend::Execute(StringView Sql, const std::vector<Variant>& Params) {
    const std::shared_ptr<TSqliteKeptPlan> kept = Plan(Sql, Params);
    TBatch batch{Params, {}, {}, {}, kept.get()};
    RunSteps(kept->Plan().Steps, batch);
    return std::move(batch.Result);
}

std::unique_ptr<TDbCursor> TSqliteBackend::OpenCursor(StringView Sql, const std::vector<Variant>& Params) {
    const std::shared_ptr<TSqliteKeptPlan> kept = Plan(Sql, Params);
    const TTsqlPlan& plan = kept->Plan();
    TBatch batch{Params, {}, {}, {}, kept.get()};
    // One statement is read as the rows are asked for, where readers never hold up the writers of
    // other sessions (a write-ahead log); a batch of several steps is run whole.
    if (!FWal || plan.Steps.size() != 1 || plan.Steps[0].Kind != TTsqlStepKind::Sql) {
        RunSteps(plan.Steps, batch);
        return FirstResultCursor(std::move(batch.Result));
    }
    const TTsqlStep& step = plan.Steps[0];
    if (!step.LockTables.empty()) LockForUpdate(step.LockTables);
    TStepStatement st(kept.get(), step);
    if (!st.St) CompileSql(step.Sql, st.St, true);
    BindParams(st.St, batch);
    if (!sqlite3_stmt_readonly(st.St)) BeginWrite();
    if (sqlite3_column_count(st.St) == 0) {
        RunPrepared(st.St, batch, nullptr, true);
        return nullptr;
    }
    auto cursor = std::make_unique<TCursor>(*this, st.Release(), kept, step);
    cursor->Start(step.BooleanColumns, HasBoundColumnTypes(step.ColumnTypes)
                                           ? BoundColumnTypes(step.ColumnTypes, batch.Params)
                                           : step.ColumnTypes);
    return cursor;
}

std::unique_ptr<TDbStatement> TSqliteBackend::Prepare(StringView Sql) {
    RequireOpen();
    // A text the translator refuses, or a batch, runs through Execute, which reports and runs it as ever.
    const int64_t schema = CommittedSchema();
    TTsqlPlan plan;
    try {
        plan = Translate(Sql);
    } catch (const ETsqlUnsupported&) {
        return TDbBackend::Prepare(Sql);
    }
    if (plan.Steps.size() != 1 || plan.Steps[0].Kind != TTsqlStepKind::Sql) return TDbBackend::Prepare(Sql);
    return std::make_unique<TPrepared>(*this, String(Sql), std::move(plan), schema);
}

std::vector<TDbProcParam> TSqliteBackend::ProcedureParams(StringView Schema, StringView Name) {
    std::vector<TDbProcParam> params;
    if (!Schema.empty() && !SameText(Schema, u"dbo")) return params;
    TSqliteProcedureEntry entry;
    if (!FindSqliteProcedureEntry(Name, entry)) return params;
    params.push_back({u"RETURN_VALUE", pdResult, ftInteger, Variant()});
    for (const TSqliteProcParam& p : entry.Params)
        params.push_back({p.Name, p.Output ? pdInputOutput : pdInput, p.DataType, Variant()});
    return params;
}

void TSqliteBackend::RunSteps(const std::vector<TTsqlStep>& Steps, TBatch& Batch) {
    for (const auto& s : Steps) RunStep(s, Batch);
}

Variant TSqliteBackend::FirstValue(const TTsqlStep& Step, TBatch& Batch, std::vector<Variant>* Row) {
    TDbResultSet set;
    RunSql(Step, Batch, &set, false);
    if (Row) *Row = set.Rows.empty() ? std::vector<Variant>(set.Columns.size(), Null()) : set.Rows[0];
    return set.Rows.empty() || set.Rows[0].empty() ? Null() : set.Rows[0][0];
}

void TSqliteBackend::RunStep(const TTsqlStep& Step, TBatch& Batch) {
    switch (Step.Kind) {
    case TTsqlStepKind::Sql: {
        if (!Step.LockTables.empty()) LockForUpdate(Step.LockTables);
        TDbResultSet set;
        {
            const TColumnTypesScope types(Batch.ColumnTypes, Batch.Params, Step.ColumnTypes);
            RunSql(Step, Batch, &set, true);
        }
        MarkBooleanColumns(set, Step.BooleanColumns);
        if (!set.Columns.empty()) Batch.Result.Sets.push_back(std::move(set));
        return;
    }
    case TTsqlStepKind::Assign: {
        // SELECT @v = x FROM ... assigns once for each row: the variables hold the last row's values,
        // and keep the ones they had where no row comes (SET @v = ... always gives one row).
        TDbResultSet set;
        {
            const TColumnTypesScope types(Batch.ColumnTypes, Batch.Params, Step.ColumnTypes);
            RunSql(Step, Batch, &set, false);
        }
        if (set.Rows.empty()) return;
        const std::vector<Variant>& row = set.Rows.back();
        for (size_t i = 0; i < Step.Names.size() && i < row.size(); ++i)
            Batch.Variables[UpperCase(Step.Names[i])] = row[i];
        return;
    }
    case TTsqlStepKind::Declare:
        for (const auto& n : Step.Names) Batch.Variables[UpperCase(n)] = Null();
        return;
    case TTsqlStepKind::If: {
        const Variant v = FirstValue(Step, Batch);
        RunSteps(!v.IsNull() && v.AsInt64() != 0 ? Step.Then : Step.Else, Batch);
        return;
    }
    case TTsqlStepKind::Block: RunSteps(Step.Then, Batch); return;
    case TTsqlStepKind::BeginTran: {
        // Only the outermost transaction's name counts: a nested BEGIN TRAN's is not kept.
        const bool outermost = FTranCount == 0;
        StartTransaction();
        FLastRowCount = 0;
        if (outermost && !Step.Names.empty()) FTranName = TranName(Step.Names[0]);
        return;
    }
    case TTsqlStepKind::CommitTran:
        if (FTranCount == 1) Commit();
        else if (FTranCount > 1) --FTranCount;
        else Commit();  // raises: no transaction
        FLastRowCount = 0;
        return;
    case TTsqlStepKind::RollbackTran: {
        if (Step.Names.empty()) return Rollback();
        if (FTranCount == 0)
            throw EDbError(u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                           ServerError::RollbackWithoutTransaction, u"25000", false);
        // The latest savepoint of the name, else the whole transaction by the outermost's name.
        const String name = TranName(Step.Names[0]);
        const auto it = std::find(FSavepoints.rbegin(), FSavepoints.rend(), name);
        if (it == FSavepoints.rend()) {
            if (!FTranName.empty() && name == FTranName) return Rollback();
            throw EDbError(u"Cannot roll back " + Step.Names[0] +
                               u". No transaction or savepoint of that name was found.",
                           ServerError::NoSuchSavepoint, u"25000", false);
        }
        // The savepoints made after it are gone; it stays. Before the first write nothing was
        // written since it.
        const size_t at = static_cast<size_t>(FSavepoints.rend() - it) - 1;
        if (FWriting) {
            const auto seeds = IdentitySeeds();
            Exec(("ROLLBACK TO " + SqliteSavepoint(at)).c_str());
            KeepIdentitySeeds(seeds);
        }
        FSavepoints.resize(at + 1);
        return;
    }
    case TTsqlStepKind::AlterConstraint:
        BeginWrite();
        ChangeSqliteTableConstraints(FDb, Step.Names[0],
                                     TTableChange{Step.Number != 0, Step.Names[1], Step.Sql, Step.Names[2]});
        return;
    case TTsqlStepKind::SaveTran:
        if (FTranCount == 0)
            throw EDbError(u"The SAVE TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                           ServerError::SaveWithoutTransaction, u"25000", false);
        FSavepoints.push_back(TranName(Step.Names[0]));
        // Before the first write the savepoint is only noted: BeginWrite makes it.
        if (FWriting) Exec(("SAVEPOINT " + SqliteSavepoint(FSavepoints.size() - 1)).c_str());
        return;
    // SET of an option leaves no rows counted.
    case TTsqlStepKind::SetLockTimeout:
        SetLockTimeout(static_cast<int>(Step.Number));
        FLastRowCount = 0;
        return;
    case TTsqlStepKind::SetIsolation:
        // Readers see the last committed state and never wait, in every isolation level the
        // library asks for.
        FLastRowCount = 0;
        return;
    case TTsqlStepKind::SetNoCount:
        FNoCount = Step.Number != 0;
        FLastRowCount = 0;
        return;
    case TTsqlStepKind::InputBuffer: {
        const Variant spid = FirstValue(Step, Batch);
        String text;
        bool found = false;
        {
            std::lock_guard lock(SessionsLock());
            auto it = Sessions().find(spid.IsNull() ? 0 : spid.AsInt64());
            if (it != Sessions().end()) {
                found = true;
                text = it->second == this ? FLastStatement : it->second->LastStatement();
            }
        }
        if (!found)
            throw EDbError(u"Invalid SPID " + VarToStr(spid) + u" specified.", ServerError::InvalidSpid, u"42000",
                           false);
        TDbResultSet set;
        set.Columns = {{u"EventType", ftString, 30}, {u"Parameters", ftSmallint}, {u"EventInfo", ftString, 4000}};
        set.Rows.push_back({Variant(u"Language Event"), Variant::FromInteger(0, varSmallint), Variant(text)});
        Batch.Result.Sets.push_back(std::move(set));
        return;
    }
    case TTsqlStepKind::Exec: {
        TSqliteProcedureEntry system;
        const TSqliteProcedureEntry* entry = FindProcedure(Step.Names[0], system);
        std::vector<TSqliteProcArg> args;
        if (!Step.Sql.empty()) {
            std::vector<Variant> row;
            FirstValue(Step, Batch, &row);
            for (size_t i = 0; i < row.size(); ++i) {
                TSqliteProcArg a{Step.Names[i + 1], row[i], i < Step.Outputs.size() && !Step.Outputs[i].empty()};
                if (a.Name.empty() && !entry->Params.empty()) {
                    if (i >= entry->Params.size())
                        throw EDbError(u"Procedure or function " + entry->Name + u" has too many arguments specified.",
                                       ServerError::TooManyArguments, u"42000", false);
                    a.Name = entry->Params[i].Name;
                }
                args.push_back(std::move(a));
            }
        }
        // The stand-in's own statements do not replace the call, also when it fails, nor the
        // identity value of the batch's own scope.
        const String statement = FLastStatement;
        const std::optional<int64_t> scopeIdentity = FScopeIdentity;
        TDbResult r;
        try {
            r = entry->Procedure(*this, args);
        } catch (...) {
            FLastStatement = statement;
            FScopeIdentity = scopeIdentity;
            throw;
        }
        FLastStatement = statement;
        FScopeIdentity = scopeIdentity;
        for (size_t i = 0; i < args.size() && i < Step.Outputs.size(); ++i)
            if (!Step.Outputs[i].empty()) Batch.Variables[UpperCase(Step.Outputs[i])] = args[i].Value;
        // A stand-in that returns ends normally: status 0, as a procedure without RETURN.
        if (!Step.ReturnInto.empty()) Batch.Variables[UpperCase(Step.ReturnInto)] = Variant(0);
        for (auto& set : r.Sets) Batch.Result.Sets.push_back(std::move(set));
        Batch.Result.RowsAffected += r.RowsAffected;
        return;
    }
    }
}

void TSqliteBackend::LockForUpdate(const std::vector<String>&) {
    // The write lock, held to the end of the transaction: a second session's UPDLOCK waits for it
    // for its lock time-out.
    BeginWrite();
}

void TSqliteBackend::BeginWrite() {
    if (FTranCount == 0 || FWriting) return;
    const int rc = sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // A statement of the session still stepping keeps its snapshot: when another session has
        // committed since, the lock cannot be taken however long it waits. That conflict is told as
        // one that only running the transaction again resolves, not as a time-out.
        if (IsBusy(rc) && OtherStatementOpen(nullptr)) {
            FLastError = ServerError::Deadlock;
            throw EDbError(ConflictText(FSpid), ServerError::Deadlock, u"40001", false);
        }
        FLastError = IsBusy(rc) ? ServerError::LockTimeOut : NativeErrorOf(rc);
        Fail(rc);
    }
    FWriting = true;
    // What is translated after the transaction changes the schema is not kept (KeepingSchema).
    FWriteSchema = FSchema.Read(FDb);
    for (size_t i = 0; i < FSavepoints.size(); ++i) Exec(("SAVEPOINT " + SqliteSavepoint(i)).c_str());
}

int TSqliteBackend::FirstStep(sqlite3_stmt* St) {
    if (FTranCount > 0 && !FWriting && !sqlite3_stmt_readonly(St)) BeginWrite();
    return sqlite3_step(St);
}

bool TSqliteBackend::OtherStatementOpen(sqlite3_stmt* St) const {
    for (sqlite3_stmt* s = sqlite3_next_stmt(FDb, nullptr); s; s = sqlite3_next_stmt(FDb, s))
        if (s != St && sqlite3_stmt_busy(s)) return true;
    return false;
}

void TSqliteBackend::RunSql(const TTsqlStep& Step, TBatch& Batch, TDbResultSet* Into, bool CountChanges) {
    TStepStatement st(Batch.Kept, Step);
    if (!st.St) CompileSql(Step.Sql, st.St, Batch.Kept != nullptr);
    BindParams(st.St, Batch);
    RunPrepared(st.St, Batch, Into, CountChanges);
}

void TSqliteBackend::CompileSql(const String& Sql, sqlite3_stmt*& St, bool Persistent) {
    const int rc = sqlite3_prepare16_v3(FDb, Sql.data(), static_cast<int>(Sql.size() * 2),
                                        Persistent ? SQLITE_PREPARE_PERSISTENT : 0, &St, nullptr);
    if (rc != SQLITE_OK) {
        FLastError = NativeErrorOf(rc);
        Fail(rc);
    }
}

void TSqliteBackend::BindParams(sqlite3_stmt* St, TBatch& Batch) {
    int rc = SQLITE_OK;
    const int count = sqlite3_bind_parameter_count(St);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(St, i);
        if (!name) continue;
        if (name[0] == '?' || (name[0] == ':' && name[1] == 'p')) {
            const size_t k = static_cast<size_t>(std::atoi(name + (name[0] == '?' ? 1 : 2)));
            if (k >= 1 && k <= Batch.Params.size()) rc = BindValue(St, i, Batch.Params[k - 1]);
        } else if (name[0] == '@') {
            auto it = Batch.Variables.find(UpperCase(Utf8ToString(name)));
            if (it == Batch.Variables.end())
                throw EDbError(u"Must declare the scalar variable \"" + Utf8ToString(name) + u"\".",
                               ServerError::UndeclaredVariable, u"42000", false);
            rc = BindValue(St, i, it->second);
        }
        if (rc != SQLITE_OK) Fail(rc);
    }
}

void TSqliteBackend::RunPrepared(sqlite3_stmt* St, TBatch& Batch, TDbResultSet* Into, bool CountChanges) {
    const char* sql = sqlite3_sql(St);
    if (!TSqliteColumnIdChange::Concerns(sql)) return RunStatement(St, Batch, Into, CountChanges);
    TSqliteColumnIdChange ids(Utf8ToString(std::string_view(sql).substr(0, Utf8Prefix(sql, 4000))));
    if (!ids.Active()) return RunStatement(St, Batch, Into, CountChanges);
    // A statement that makes, changes or drops a table: the column ids the database keeps change
    // with it, in one transaction, so that no session sees the table without its ids.
    const bool own = FTranCount == 0 && sqlite3_get_autocommit(FDb);
    if (own) {
        const int rc = sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            FLastError = IsBusy(rc) ? ServerError::LockTimeOut : NativeErrorOf(rc);
            Fail(rc);
        }
    }
    try {
        ids.Before(FDb);
        RunStatement(St, Batch, Into, CountChanges);
        ids.Apply();
        if (own) Exec("COMMIT");
    } catch (...) {
        if (own && !sqlite3_get_autocommit(FDb)) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void TSqliteBackend::RunStatement(sqlite3_stmt* St, TBatch& Batch, TDbResultSet* Into, bool CountChanges) {
    const int columns = sqlite3_column_count(St);
    std::vector<TSqliteDateMemo> dates(static_cast<size_t>(columns));
    std::vector<int> pads;
    int64_t rows = 0;
    bool described = false;
    auto describe = [&](bool HaveRow) {
        described = true;
        if (Into) Into->Columns = DescribeSqliteColumns(St, HaveRow, Batch.ColumnTypes, &pads);
    };
    BeginValues();
    for (int rc = FirstStep(St);; rc = sqlite3_step(St)) {
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) {
                FLastError = IsBusy(rc) ? ServerError::LockTimeOut : NativeErrorOf(rc);
                Fail(rc);
            }
            break;
        }
        if (!described) describe(true);
        ++rows;
        if (!Into) continue;
        TDbRow row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            const size_t at = static_cast<size_t>(c);
            ReadSqliteValue(St, c, Into->Columns[at].DataType, row[at], &dates[at], pads[at]);
        }
        Into->Rows.push_back(std::move(row));
    }
    if (!described && columns > 0) describe(false);
    EndValues(St);
    FLastError = 0;
    if (columns > 0) {
        FLastRowCount = rows;
    } else {
        const bool isDml = !sqlite3_stmt_readonly(St);
        FLastRowCount = isDml ? sqlite3_changes(FDb) : 0;
        if (CountChanges && isDml) Batch.Result.RowsAffected += FLastRowCount;
    }
}

void ReleaseSqliteSessionTable() {
    std::lock_guard lock(SessionsLock());
    // A session still open keeps the table: it removes itself from it when closed.
    if (TheSessions && !TheSessions->empty()) return;
    delete TheSessions;
    TheSessions = nullptr;
}
