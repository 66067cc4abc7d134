// The embedded database backend (see SqliteBackend.h).
#include "platform/db/sqlite/SqliteBackend.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteCatalogViews.h"
#include "platform/db/sqlite/SqliteColumns.h"
#include "platform/db/sqlite/SqliteSchemaCatalog.h"
#include "platform/db/sqlite/SqliteServerObjects.h"
#include "platform/db/sqlite/SqliteSystemProcedures.h"
#include "platform/db/sqlite/SqliteTsqlFunctions.h"
#include "platform/db/sqlite/TsqlTranslator.h"
#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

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

// A savepoint's name as one quoted SQLite name, its double quotes doubled, whatever it holds.
std::string SavepointName(const String& Name) {
    std::string quoted = "\"";
    for (char c : U8(Name)) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// A text bound as UTF-16 is converted by SQLite to the database's encoding (UTF-8 unless the file
// says otherwise) at every step. A text of characters below U+D800 goes as UTF-8, which SQLite
// stores and converts back exactly; one with a surrogate or a character above goes as it is, so
// what SQLite makes of lone surrogates and of U+FFFE and U+FFFF stays what it was.
int BindText(sqlite3_stmt* St, int Index, StringView S) {
    thread_local std::string utf8;
    if (utf8.size() < S.size() * 3) utf8.resize(S.size() * 3);
    char* out = utf8.data();
    for (const char16_t c : S) {
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0xD800) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            return sqlite3_bind_text16(St, Index, S.data(), static_cast<int>(S.size() * 2), SQLITE_TRANSIENT);
        }
    }
    return sqlite3_bind_text(St, Index, utf8.data(), static_cast<int>(out - utf8.data()), SQLITE_TRANSIENT);
}

int BindValue(sqlite3_stmt* St, int Index, const Variant& V) {
    switch (V.VarType()) {
        case varEmpty:
        case varNull: return sqlite3_bind_null(St, Index);
        case varBoolean: return sqlite3_bind_int(St, Index, V.AsBoolean() ? 1 : 0);
        case varDouble: return sqlite3_bind_double(St, Index, V.AsDouble());
        case varCurrency: {
            const Currency c = V.AsCurrency();
            if (c.Value % Currency::Scale == 0) return sqlite3_bind_int64(St, Index, c.Value / Currency::Scale);
            return sqlite3_bind_double(St, Index, c.ToDouble());
        }
        case varDate: return BindText(St, Index, DateTimeToDbText(V.AsDateTime()));
        case varUString: return BindText(St, Index, V.StrView());
        case varArray | varByte: {
            // data() is never null, so an empty blob stays an empty blob, not NULL.
            const std::string& b = V.AsBytes();
            return sqlite3_bind_blob64(St, Index, b.data(), b.size(), SQLITE_TRANSIENT);
        }
        default:
            if (V.IsOrdinal()) return sqlite3_bind_int64(St, Index, V.AsInt64());
            throw EDbError(u"A parameter of type " + VarTypeAsText(V.VarType()) + u" cannot be sent to the database.", 0,
                           u"07006", false);
    }
}

// ---- comparison rules ----------------------------------------------------------------------

size_t WithoutTrailingBlanks(const char16_t* s, size_t n) {
    while (n > 0 && s[n - 1] == u' ') --n;
    return n;
}

int CompareTsql(void*, int Bytes1, const void* S1, int Bytes2, const void* S2) {
    const auto* a = static_cast<const char16_t*>(S1);
    const auto* b = static_cast<const char16_t*>(S2);
    const size_t na = WithoutTrailingBlanks(a, Bytes1 / 2), nb = WithoutTrailingBlanks(b, Bytes2 / 2);
    UErrorCode err = U_ZERO_ERROR;
    const int r = u_strCaseCompare(a, static_cast<int32_t>(na), b, static_cast<int32_t>(nb), U_FOLD_CASE_DEFAULT, &err);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CompareTsqlBinary(void*, int Bytes1, const void* S1, int Bytes2, const void* S2) {
    const auto* a = static_cast<const char16_t*>(S1);
    const auto* b = static_cast<const char16_t*>(S2);
    const StringView x(a, WithoutTrailingBlanks(a, Bytes1 / 2)), y(b, WithoutTrailingBlanks(b, Bytes2 / 2));
    const int r = x.compare(y);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

Char Fold(Char c) { return static_cast<Char>(u_foldCase(c, U_FOLD_CASE_DEFAULT)); }

// T-SQL LIKE: % any run, _ one character, [abc], [a-z], [^abc], an escape character; letter case
// does not count.
bool LikeMatch(StringView P, StringView S, Char Escape) {
    size_t p = 0, s = 0, starP = StringView::npos, starS = 0;
    auto classEnd = [&](size_t at) {
        size_t j = at + 1;
        if (j < P.size() && P[j] == u'^') ++j;
        if (j < P.size() && P[j] == u']') ++j;
        while (j < P.size() && P[j] != u']') ++j;
        return j;  // index of ']' or P.size()
    };
    auto matchOne = [&](size_t& at, Char c, bool& ok) {
        // Returns whether P[at] is a single-character element; advances at past it.
        if (Escape && P[at] == Escape && at + 1 < P.size()) {
            ok = Fold(P[at + 1]) == Fold(c);
            at += 2;
            return;
        }
        if (P[at] == u'_') {
            ok = true;
            ++at;
            return;
        }
        if (P[at] == u'[') {
            const size_t end = classEnd(at);
            if (end < P.size()) {
                size_t j = at + 1;
                bool negate = false;
                if (P[j] == u'^') {
                    negate = true;
                    ++j;
                }
                bool hit = false;
                const Char fc = Fold(c);
                for (; j < end; ++j) {
                    if (j + 2 < end && P[j + 1] == u'-') {
                        if (fc >= Fold(P[j]) && fc <= Fold(P[j + 2])) hit = true;
                        j += 2;
                    } else if (Fold(P[j]) == fc) {
                        hit = true;
                    }
                }
                ok = hit != negate;
                at = end + 1;
                return;
            }
        }
        ok = Fold(P[at]) == Fold(c);
        ++at;
    };
    while (s < S.size()) {
        if (p < P.size() && P[p] == u'%' && !(Escape && P[p] == Escape)) {
            starP = ++p;
            starS = s;
            continue;
        }
        if (p < P.size()) {
            size_t next = p;
            bool ok = false;
            matchOne(next, S[s], ok);
            if (ok) {
                p = next;
                ++s;
                continue;
            }
        }
        if (starP == StringView::npos) return false;
        p = starP;
        s = ++starS;
    }
    while (p < P.size() && P[p] == u'%') ++p;
    return p == P.size();
}

String ValueText16(sqlite3_value* V) { return FromSqlite16(sqlite3_value_text16(V), sqlite3_value_bytes16(V)); }

void LikeFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL || sqlite3_value_type(Argv[1]) == SQLITE_NULL) return sqlite3_result_null(Ctx);
    Char escape = 0;
    if (Argc == 3) {
        const String e = ValueText16(Argv[2]);
        if (e.size() != 1) return sqlite3_result_error(Ctx, "The ESCAPE clause takes one character.", -1);
        escape = e[0];
    }
    sqlite3_result_int(Ctx, LikeMatch(ValueText16(Argv[0]), ValueText16(Argv[1]), escape) ? 1 : 0);
}

// ---- server variables and T-SQL + ------------------------------------------------------------

TSqliteBackend& Session(sqlite3_context* Ctx) { return *static_cast<TSqliteBackend*>(sqlite3_user_data(Ctx)); }

void SpidFunction(sqlite3_context* Ctx, int, sqlite3_value**) { sqlite3_result_int64(Ctx, Session(Ctx).SessionId()); }
void TranCountFunction(sqlite3_context* Ctx, int, sqlite3_value**) { sqlite3_result_int(Ctx, Session(Ctx).TranCount()); }
void XactStateFunction(sqlite3_context* Ctx, int, sqlite3_value**) { sqlite3_result_int(Ctx, Session(Ctx).XactState()); }
void RowCountFunction(sqlite3_context* Ctx, int, sqlite3_value**) { sqlite3_result_int64(Ctx, Session(Ctx).LastRowCount()); }
void ErrorFunction(sqlite3_context* Ctx, int, sqlite3_value**) { sqlite3_result_int(Ctx, Session(Ctx).LastError()); }
void IdentityFunction(sqlite3_context* Ctx, int, sqlite3_value**) {
    const int64_t id = sqlite3_last_insert_rowid(Session(Ctx).Handle());
    if (id == 0) return sqlite3_result_null(Ctx);
    sqlite3_result_int64(Ctx, id);
}
void VersionFunction(sqlite3_context* Ctx, int, sqlite3_value**) {
    const std::string v = std::string("Velmora embedded database on SQLite ") + sqlite3_libversion();
    sqlite3_result_text(Ctx, v.c_str(), -1, SQLITE_TRANSIENT);
}

bool TryNumber(sqlite3_value* V, double& D, bool& IsInt, int64_t& I) {
    const int type = sqlite3_value_numeric_type(V);
    if (type == SQLITE_INTEGER) {
        IsInt = true;
        I = sqlite3_value_int64(V);
        D = static_cast<double>(I);
        return true;
    }
    if (type == SQLITE_FLOAT) {
        IsInt = false;
        D = sqlite3_value_double(V);
        return true;
    }
    return false;
}

// SQL Server's +: Null gives Null, two texts are joined, anything else is added as numbers (a text
// that is no number fails as on the server).
void PlusFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
    const int ta = sqlite3_value_type(Argv[0]), tb = sqlite3_value_type(Argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(Ctx);
    if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        String s = ValueText16(Argv[0]) + ValueText16(Argv[1]);
        return sqlite3_result_text16(Ctx, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
    }
    double da, db;
    bool ia, ib;
    int64_t xa = 0, xb = 0;
    for (int k = 0; k < 2; ++k) {
        const bool ok = k == 0 ? TryNumber(Argv[0], da, ia, xa) : TryNumber(Argv[1], db, ib, xb);
        if (!ok) {
            const std::string text = reinterpret_cast<const char*>(sqlite3_value_text(Argv[k]));
            const std::string msg = "Conversion failed when converting the varchar value '" + text + "' to data type int.";
            return sqlite3_result_error(Ctx, msg.c_str(), -1);
        }
    }
    if (ia && ib) return sqlite3_result_int64(Ctx, xa + xb);
    sqlite3_result_double(Ctx, da + db);
}

Variant ValueToVariant(sqlite3_value* V) {
    switch (sqlite3_value_type(V)) {
        case SQLITE_NULL: return Null();
        case SQLITE_INTEGER: return Variant(static_cast<int64_t>(sqlite3_value_int64(V)));
        case SQLITE_FLOAT: return Variant(sqlite3_value_double(V));
        default: return Variant(ValueText16(V));
    }
}

void ResultVariant(sqlite3_context* Ctx, const Variant& V) {
    switch (V.VarType()) {
        case varEmpty:
        case varNull: return sqlite3_result_null(Ctx);
        case varDouble:
        case varCurrency: return sqlite3_result_double(Ctx, V.AsDouble());
        case varDate: {
            const String s = DateTimeToDbText(V.AsDateTime());
            return sqlite3_result_text16(Ctx, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        }
        case varUString: {
            const String& s = V.AsString();
            return sqlite3_result_text16(Ctx, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        }
        default: return sqlite3_result_int64(Ctx, V.AsInt64());
    }
}

// A stand-in function as one session holds it: its own copy, so the registry may change meanwhile.
struct TStandInBinding {
    TSqliteBackend* Session;
    TSqliteSessionFunction Function;
};

void StandInFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
    const auto* binding = static_cast<const TStandInBinding*>(sqlite3_user_data(Ctx));
    std::vector<Variant> args;
    for (int i = 0; i < Argc; ++i) args.push_back(ValueToVariant(Argv[i]));
    try {
        ResultVariant(Ctx, binding->Function(*binding->Session, args));
    } catch (const Exception& e) {
        const std::string msg = U8(e.Message());
        sqlite3_result_error(Ctx, msg.c_str(), -1);
    }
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

EDbError TooFewValues(int Markers, size_t Values) {
    return EDbError(u"The statement has " + IntToStr(Markers) + u" parameters, but " + IntToStr(Values) + u" values were given.", 0,
                    u"07002", false);
}

struct TStatement {
    sqlite3_stmt* St = nullptr;
    ~TStatement() { sqlite3_finalize(St); }
};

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

struct TSqliteBackend::TBatch {
    const std::vector<Variant>& Params;
    std::map<String, Variant> Variables;  // by name in upper case, with "@"
    TDbResult Result;
};

// A result read from its statement as the rows are asked for, while the statement stays open. The
// statement runs in the session's snapshot of the database from its first step on, so the rows are
// those it would have read all at once. Before the session runs anything else, the rows left are read
// into memory and the statement closed (Settle): nothing else ever finds it open, and the session's
// server variables (@@ROWCOUNT, @@ERROR) are set as by a statement read whole.
class TSqliteBackend::TCursor : public TDbCursor {
public:
    TCursor(TSqliteBackend& Session, sqlite3_stmt* St) : FSession(&Session), FSt(St) { Session.FCursors.push_back(this); }
    ~TCursor() override;
    TCursor(const TCursor&) = delete;
    TCursor& operator=(const TCursor&) = delete;

    // Steps to the first row and describes the columns by it; raises as the statement read whole does.
    void Start(const std::vector<int>& BooleanColumns);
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
    std::vector<TFieldType> FTypes;  // as each column is read
    std::vector<size_t> FBooleanAt;  // the columns converted to bit
    std::vector<TSqliteDateMemo> FDates;  // the last date of each column
    bool FOnRow = false;             // the statement stands on a row not read yet
    bool FStepping = false;
    int64_t FRows = 0;
    std::deque<TDbRow> FAhead;       // rows read by Settle
    std::exception_ptr FError;       // the error Settle met
};

// A text of one statement, translated once, its SQLite statement prepared at the first run and kept
// for the next ones. Each run does what Execute does with the text: the open cursors settled, the
// statement recorded, the values counted, the UPDLOCK tables locked, the values bound, the rows
// read whole. When the session closes the SQLite statement goes; a run on the reopened session
// prepares it again.
class TSqliteBackend::TPrepared : public TDbStatement {
public:
    TPrepared(TSqliteBackend& Session, String Text, TTsqlPlan Plan)
        : FSession(&Session), FText(std::move(Text)), FStep(std::move(Plan.Steps[0])), FParamCount(Plan.ParamCount) {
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
    sqlite3_stmt* FSt = nullptr;
};

TDbResult TSqliteBackend::TPrepared::Execute(const std::vector<Variant>& Params) {
    if (!FSession) throw EDbError(u"The session is not connected to the embedded database.", 0, u"08003", true);
    TSqliteBackend& session = *FSession;
    session.RequireOpen();
    session.SettleCursors();
    session.FLastStatement = FText;
    if (FParamCount > static_cast<int>(Params.size())) throw TooFewValues(FParamCount, Params.size());
    if (!FStep.LockTables.empty()) session.LockForUpdate(FStep.LockTables);
    if (!FSt) session.CompileSql(FStep.Sql, FSt);
    TBatch batch{Params, {}, {}};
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
            FSession->FLastError = rc == SQLITE_DONE ? 0 : (rc & 0xFF) == SQLITE_BUSY ? ServerError::LockTimeOut : rc;
            if (rc == SQLITE_DONE) FSession->FLastRowCount = FRows;
        }
    }
    Close();
}

void TSqliteBackend::TCursor::Close() noexcept {
    if (FSt) sqlite3_finalize(FSt);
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
    session.FLastError = (Rc & 0xFF) == SQLITE_BUSY ? ServerError::LockTimeOut : Rc;
    try {
        session.Fail(Rc);
    } catch (...) {
        Close();
        throw;
    }
}

void TSqliteBackend::TCursor::Start(const std::vector<int>& BooleanColumns) {
    const int rc = Step();
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        FColumns = DescribeSqliteColumns(FSt, rc == SQLITE_ROW);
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
        for (size_t c = 0; c < FTypes.size(); ++c) ReadSqliteValue(FSt, static_cast<int>(c), FTypes[c], Row[c], &FDates[c]);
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
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw EDbError(kLockTimeoutText, ServerError::LockTimeOut, u"HYT00", false);
    String msg = FDb ? Utf8ToString(sqlite3_errmsg(FDb)) : Utf8ToString(sqlite3_errstr(Rc));
    throw EDbError(std::move(msg), Rc, SqlStateOf(Rc), false);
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
    if (file.empty()) throw EDbError(u"The embedded database needs the parameter Database (its file).", 0, u"08001", false);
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
    } catch (...) {
        Close();
        throw;
    }
    FTranCount = 0;
    FLastRowCount = 0;
    FLastError = 0;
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
    {
        std::lock_guard lock(SessionsLock());
        Sessions().erase(FSpid);
    }
    if (!sqlite3_get_autocommit(FDb)) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    FTableColumns.Close();
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    FTranCount = 0;
    FSavepoints.clear();
    FSpid = 0;
}

void TSqliteBackend::RegisterFunctions() {
    struct Fn {
        const char16_t* Name;
        int Args;
        void (*Call)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {{TsqlFunctions::Spid, 0, SpidFunction},         {TsqlFunctions::TranCount, 0, TranCountFunction},
                      {TsqlFunctions::Identity, 0, IdentityFunction}, {TsqlFunctions::RowCount, 0, RowCountFunction},
                      {TsqlFunctions::Error, 0, ErrorFunction},       {TsqlFunctions::Version, 0, VersionFunction},
                      {TsqlFunctions::XactState, 0, XactStateFunction}, {TsqlFunctions::Plus, 2, PlusFunction}};
    for (const auto& f : fns) {
        const int rc = sqlite3_create_function(FDb, U8(f.Name).c_str(), f.Args, SQLITE_UTF8, this, f.Call, nullptr, nullptr);
        if (rc != SQLITE_OK) Fail(rc);
    }
    for (int args : {2, 3}) {
        const int rc = sqlite3_create_function(FDb, "like", args, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                                               nullptr, nullptr);
        if (rc != SQLITE_OK) Fail(rc);
    }
    int rc = sqlite3_create_collation(FDb, U8(TsqlCollation).c_str(), SQLITE_UTF16, nullptr, CompareTsql);
    if (rc != SQLITE_OK) Fail(rc);
    rc = sqlite3_create_collation(FDb, U8(TsqlBinaryCollation).c_str(), SQLITE_UTF16, nullptr, CompareTsqlBinary);
    if (rc != SQLITE_OK) Fail(rc);
    rc = RegisterSqliteTsqlFunctions(FDb);
    if (rc != SQLITE_OK) Fail(rc);
    rc = RegisterSqliteSchemaFunctions(FDb);
    if (rc != SQLITE_OK) Fail(rc);
    for (const auto& f : SqliteFunctions()) {
        auto* binding = new TStandInBinding{this, f.Function};
        rc = sqlite3_create_function_v2(FDb, U8(f.Name).c_str(), f.ArgCount, SQLITE_UTF8, binding, StandInFunction, nullptr,
                                        nullptr, [](void* p) { delete static_cast<TStandInBinding*>(p); });
        if (rc != SQLITE_OK) Fail(rc);
    }
    rc = RegisterSqliteCatalogTables(FDb);
    if (rc != SQLITE_OK) Fail(rc);
    Exec(SqliteCatalogViewsSql());
}

void TSqliteBackend::SetLockTimeout(int Ms) {
    FLockTimeout = Ms < 0 ? -1 : Ms;
    sqlite3_busy_timeout(FDb, Ms < 0 ? INT_MAX : Ms);
}

int TSqliteBackend::XactState() const {
    if (FTranCount == 0) return 0;
    // The engine rolled the transaction back on its own (a failed write it cannot undo in part):
    // the transaction can only be rolled back, as SQL Server's doomed transactions.
    return FDb && sqlite3_get_autocommit(FDb) ? -1 : 1;
}

void TSqliteBackend::StartTransaction() {
    RequireOpen();
    SettleCursors();
    if (FTranCount == 0) {
        Exec("BEGIN");
        FSavepoints.clear();
    }
    ++FTranCount;
}

void TSqliteBackend::Commit() {
    RequireOpen();
    SettleCursors();
    if (FTranCount == 0) throw EDbError(u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", ServerError::CommitWithoutTransaction, u"25000", false);
    if (sqlite3_get_autocommit(FDb)) {
        FTranCount = 0;
        throw EDbError(u"The transaction was rolled back by the database and cannot be committed.", ServerError::UncommittableTransaction, u"25000", false);
    }
    Exec("COMMIT");
    FTranCount = 0;
    FSavepoints.clear();
}

void TSqliteBackend::Rollback() {
    RequireOpen();
    SettleCursors();
    if (FTranCount == 0) throw EDbError(u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", ServerError::RollbackWithoutTransaction, u"25000", false);
    FTranCount = 0;
    FSavepoints.clear();
    if (!sqlite3_get_autocommit(FDb)) Exec("ROLLBACK");
}

TTsqlPlan TSqliteBackend::Plan(StringView Sql, size_t ParamCount) {
    RequireOpen();
    SettleCursors();
    FLastStatement = String(Sql);
    TTsqlPlan plan;
    try {
        plan = TranslateTsql(Sql, [this](const String& Table) { return FTableColumns.Columns(FDb, Table); });
    } catch (const ETsqlUnsupported& e) {
        FLastError = 0;
        throw EDbError(e.Message(), 0, u"42000", false);
    }
    if (plan.ParamCount > static_cast<int>(ParamCount)) throw TooFewValues(plan.ParamCount, ParamCount);
    return plan;
}

TDbResult TSqliteBackend::Execute(StringView Sql, const std::vector<Variant>& Params) {
    const TTsqlPlan plan = Plan(Sql, Params.size());
    TBatch batch{Params, {}, {}};
    RunSteps(plan.Steps, batch);
    return std::move(batch.Result);
}

std::unique_ptr<TDbCursor> TSqliteBackend::OpenCursor(StringView Sql, const std::vector<Variant>& Params) {
    const TTsqlPlan plan = Plan(Sql, Params.size());
    TBatch batch{Params, {}, {}};
    // One statement is read as the rows are asked for, where readers never hold up the writers of
    // other sessions (a write-ahead log); a batch of several steps is run whole.
    if (!FWal || plan.Steps.size() != 1 || plan.Steps[0].Kind != TTsqlStepKind::Sql) {
        RunSteps(plan.Steps, batch);
        return FirstResultCursor(std::move(batch.Result));
    }
    const TTsqlStep& step = plan.Steps[0];
    if (!step.LockTables.empty()) LockForUpdate(step.LockTables);
    TStatement st;
    PrepareSql(step.Sql, batch, st.St);
    if (sqlite3_column_count(st.St) == 0) {
        RunPrepared(st.St, batch, nullptr, true);
        return nullptr;
    }
    auto cursor = std::make_unique<TCursor>(*this, std::exchange(st.St, nullptr));
    cursor->Start(step.BooleanColumns);
    return cursor;
}

std::unique_ptr<TDbStatement> TSqliteBackend::Prepare(StringView Sql) {
    RequireOpen();
    // A text the translator refuses, or a batch, runs through Execute, which reports and runs it as ever.
    TTsqlPlan plan;
    try {
        plan = TranslateTsql(Sql);
    } catch (const ETsqlUnsupported&) {
        return TDbBackend::Prepare(Sql);
    }
    if (plan.Steps.size() != 1 || plan.Steps[0].Kind != TTsqlStepKind::Sql) return TDbBackend::Prepare(Sql);
    return std::make_unique<TPrepared>(*this, String(Sql), std::move(plan));
}

std::vector<TDbProcParam> TSqliteBackend::ProcedureParams(StringView Schema, StringView Name) {
    std::vector<TDbProcParam> params;
    if (!Schema.empty() && !SameText(Schema, u"dbo")) return params;
    const TSqliteProcedureEntry* entry = FindSqliteProcedureEntry(Name);
    if (!entry) return params;
    params.push_back({u"RETURN_VALUE", pdResult, ftInteger, Variant()});
    for (const TSqliteProcParam& p : entry->Params)
        params.push_back({p.Name, p.Output ? pdInputOutput : pdInput, p.DataType, Variant()});
    return params;
}

void TSqliteBackend::RunSteps(const std::vector<TTsqlStep>& Steps, TBatch& Batch) {
    for (const auto& s : Steps) RunStep(s, Batch);
}

Variant TSqliteBackend::FirstValue(const String& Sql, TBatch& Batch, std::vector<Variant>* Row) {
    TDbResultSet set;
    RunSql(Sql, Batch, &set, false);
    if (Row) *Row = set.Rows.empty() ? std::vector<Variant>(set.Columns.size(), Null()) : set.Rows[0];
    return set.Rows.empty() || set.Rows[0].empty() ? Null() : set.Rows[0][0];
}

void TSqliteBackend::RunStep(const TTsqlStep& Step, TBatch& Batch) {
    switch (Step.Kind) {
        case TTsqlStepKind::Sql: {
            if (!Step.LockTables.empty()) LockForUpdate(Step.LockTables);
            TDbResultSet set;
            RunSql(Step.Sql, Batch, &set, true);
            MarkBooleanColumns(set, Step.BooleanColumns);
            if (!set.Columns.empty()) Batch.Result.Sets.push_back(std::move(set));
            return;
        }
        case TTsqlStepKind::Assign: {
            std::vector<Variant> row;
            FirstValue(Step.Sql, Batch, &row);
            for (size_t i = 0; i < Step.Names.size() && i < row.size(); ++i) Batch.Variables[UpperCase(Step.Names[i])] = row[i];
            return;
        }
        case TTsqlStepKind::Declare:
            for (const auto& n : Step.Names) Batch.Variables[UpperCase(n)] = Null();
            return;
        case TTsqlStepKind::If: {
            const Variant v = FirstValue(Step.Sql, Batch);
            RunSteps(!v.IsNull() && v.AsInt64() != 0 ? Step.Then : Step.Else, Batch);
            return;
        }
        case TTsqlStepKind::Block: RunSteps(Step.Then, Batch); return;
        case TTsqlStepKind::BeginTran: StartTransaction(); return;
        case TTsqlStepKind::CommitTran:
            if (FTranCount == 1) Commit();
            else if (FTranCount > 1) --FTranCount;
            else Commit();  // raises: no transaction
            return;
        case TTsqlStepKind::RollbackTran:
            if (Step.Names.empty()) return Rollback();
            if (FTranCount == 0)
                throw EDbError(u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", ServerError::RollbackWithoutTransaction, u"25000", false);
        {
            const std::string name = SavepointName(Step.Names[0]);
            Exec(("ROLLBACK TO " + name).c_str());
            // The savepoints made after it are gone; it stays.
            const auto it = std::find(FSavepoints.rbegin(), FSavepoints.rend(), name);
            if (it != FSavepoints.rend()) FSavepoints.erase(it.base(), FSavepoints.end());
            return;
        }
        case TTsqlStepKind::AlterConstraint:
            ChangeSqliteTableConstraints(FDb, Step.Names[0], TTableChange{Step.Number != 0, Step.Names[1], Step.Sql, Step.Names[2]});
            return;
        case TTsqlStepKind::SaveTran:
            if (FTranCount == 0)
                throw EDbError(u"The SAVE TRANSACTION request has no corresponding BEGIN TRANSACTION.", ServerError::SaveWithoutTransaction, u"25000", false);
            FSavepoints.push_back(SavepointName(Step.Names[0]));
            Exec(("SAVEPOINT " + FSavepoints.back()).c_str());
            return;
        case TTsqlStepKind::SetLockTimeout: SetLockTimeout(static_cast<int>(Step.Number)); return;
        case TTsqlStepKind::SetIsolation:
            // Readers see the last committed state and never wait, in every isolation level the
            // library asks for.
            return;
        case TTsqlStepKind::SetNoCount: FNoCount = Step.Number != 0; return;
        case TTsqlStepKind::InputBuffer: {
            const Variant spid = FirstValue(Step.Sql, Batch);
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
            if (!found) throw EDbError(u"Invalid SPID " + VarToStr(spid) + u" specified.", ServerError::InvalidSpid, u"42000", false);
            TDbResultSet set;
            set.Columns = {{u"EventType", ftString, 30}, {u"Parameters", ftSmallint}, {u"EventInfo", ftString, 4000}};
            set.Rows.push_back({Variant(u"Language Event"), Variant::FromInteger(0, varSmallint), Variant(text)});
            Batch.Result.Sets.push_back(std::move(set));
            return;
        }
        case TTsqlStepKind::Exec: {
            const TSqliteProcedureEntry* entry = FindSqliteProcedureEntry(Step.Names[0]);
            TSqliteProcedureEntry system;
            if (!entry && FindSqliteSystemProcedure(Step.Names[0], system)) entry = &system;
            if (!entry)
                throw EDbError(u"Could not find stored procedure '" + Step.Names[0] + u"' on the embedded database.", ServerError::ProcedureNotFound,
                               u"42000", false);
            std::vector<TSqliteProcArg> args;
            if (!Step.Sql.empty()) {
                std::vector<Variant> row;
                FirstValue(Step.Sql, Batch, &row);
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
            // The stand-in's own statements do not replace the call, also when it fails.
            const String statement = FLastStatement;
            TDbResult r;
            try {
                r = entry->Procedure(*this, args);
            } catch (...) {
                FLastStatement = statement;
                throw;
            }
            FLastStatement = statement;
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

void TSqliteBackend::LockForUpdate(const std::vector<String>& Tables) {
    if (FTranCount == 0 || sqlite3_txn_state(FDb, "main") == SQLITE_TXN_WRITE) return;
    // A write that changes nothing takes the write lock, held to the end of the transaction; a
    // second session waits for it for its lock time-out.
    String sql = u"DELETE FROM \"";
    for (Char c : Tables[0]) sql += c == u'"' ? String(u"\"\"") : String(1, c);
    sql += u"\" WHERE 0";
    TStatement st;
    int rc = sqlite3_prepare16_v2(FDb, sql.data(), static_cast<int>(sql.size() * 2), &st.St, nullptr);
    if (rc == SQLITE_OK) rc = FirstStep(st.St);
    if (rc == SQLITE_DONE) return;
    const int primary = rc & 0xFF;
    FLastError = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? ServerError::LockTimeOut : rc;
    if (FLastError == ServerError::LockTimeOut) Fail(rc);
    throw EDbError(u"The embedded database cannot lock " + Tables[0] + u" for update (UPDLOCK): " +
                       Utf8ToString(sqlite3_errmsg(FDb)),
                   rc, u"42000", false);
}

int TSqliteBackend::FirstStep(sqlite3_stmt* St) {
    const int rc = sqlite3_step(St);
    // A transaction that has read holds its snapshot: SQLite gives up at once, without waiting, when
    // its first write finds the write lock taken or the database changed since its reads.
    if (!IsBusy(rc) || FTranCount == 0 || sqlite3_stmt_readonly(St) || sqlite3_txn_state(FDb, nullptr) != SQLITE_TXN_READ)
        return rc;
    sqlite3_reset(St);
    if (!CanBeginAgain(St)) {
        FLastError = ServerError::Deadlock;
        throw EDbError(ConflictText(FSpid), ServerError::Deadlock, u"40001", false);
    }
    BeginAgainForWrite();
    return sqlite3_step(St);
}

bool TSqliteBackend::CanBeginAgain(sqlite3_stmt* St) const {
    for (sqlite3_stmt* s = sqlite3_next_stmt(FDb, nullptr); s; s = sqlite3_next_stmt(FDb, s))
        if (s != St && sqlite3_stmt_busy(s)) return false;
    return true;
}

void TSqliteBackend::BeginAgainForWrite() {
    const auto remakeSavepoints = [this] {
        for (const std::string& name : FSavepoints) Exec(("SAVEPOINT " + name).c_str());
    };
    Exec("ROLLBACK");
    const int rc = sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return remakeSavepoints();
    // The lock stayed taken past the time-out: the caller's transaction goes on as it was, without
    // the lock, and is told of the time-out.
    Exec("BEGIN");
    remakeSavepoints();
    FLastError = IsBusy(rc) ? ServerError::LockTimeOut : rc;
    Fail(rc);
}

void TSqliteBackend::RunSql(const String& Sql, TBatch& Batch, TDbResultSet* Into, bool CountChanges) {
    TStatement st;
    PrepareSql(Sql, Batch, st.St);
    RunPrepared(st.St, Batch, Into, CountChanges);
}

void TSqliteBackend::PrepareSql(const String& Sql, TBatch& Batch, sqlite3_stmt*& St) {
    CompileSql(Sql, St);
    BindParams(St, Batch);
}

void TSqliteBackend::CompileSql(const String& Sql, sqlite3_stmt*& St) {
    const int rc = sqlite3_prepare16_v2(FDb, Sql.data(), static_cast<int>(Sql.size() * 2), &St, nullptr);
    if (rc != SQLITE_OK) {
        FLastError = rc;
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
                throw EDbError(u"Must declare the scalar variable \"" + Utf8ToString(name) + u"\".", ServerError::UndeclaredVariable, u"42000", false);
            rc = BindValue(St, i, it->second);
        }
        if (rc != SQLITE_OK) Fail(rc);
    }
}

void TSqliteBackend::RunPrepared(sqlite3_stmt* St, TBatch& Batch, TDbResultSet* Into, bool CountChanges) {
    const int columns = sqlite3_column_count(St);
    std::vector<TSqliteDateMemo> dates(static_cast<size_t>(columns));
    int64_t rows = 0;
    bool described = false;
    auto describe = [&](bool HaveRow) {
        described = true;
        if (Into) Into->Columns = DescribeSqliteColumns(St, HaveRow);
    };
    for (int rc = FirstStep(St);; rc = sqlite3_step(St)) {
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) {
                FLastError = IsBusy(rc) ? ServerError::LockTimeOut : rc;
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
            ReadSqliteValue(St, c, Into->Columns[at].DataType, row[at], &dates[at]);
        }
        Into->Rows.push_back(std::move(row));
    }
    if (!described && columns > 0) describe(false);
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
