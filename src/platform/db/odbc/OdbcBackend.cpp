// The ODBC backend's session and statements (see OdbcBackend.h): connecting, running a text or a
// prepared statement and reading all its results, transactions. Texts go to the driver as UTF-16 (SQLWCHAR).
#include "platform/db/odbc/OdbcBackend.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/odbc/OdbcInternal.h"

#include <algorithm>

using namespace Odbc;

namespace {

// A value that could be read as more than one value goes in braces, a closing brace doubled, so the
// driver reads it whole; plain values stay as they are (not every driver strips braces).
String Escape(const String& V) {
    // A space at either end also asks for braces, since a driver may trim it from a bare value. An
    // empty value is not plain either and comes out as {}.
    bool plain = !V.empty() && V.front() != u' ' && V.back() != u' ';
    for (Char c : V)
        if (c == u';' || c == u'{' || c == u'}' || c == u'=' || c == u'\'' || c == u'"') plain = false;
    if (plain) return V;
    String out = u"{";
    // For example, p;w}x becomes {p;w}}x}: the semicolon no longer ends the value, and the doubled
    // brace is read as one.
    for (Char c : V) {
        out += c;
        if (c == u'}') out += u'}';
    }
    return out + u"}";
}

}  // namespace

// A statement that keeps its handle between runs. It registers itself with its session, which
// frees the handle on closing but keeps the object listed, so that a run after reopening prepares
// again. If the session is destroyed first, the object is detached and a later run raises an
// error.
class TOdbcBackend::TPrepared : public TDbStatement {
public:
    TPrepared(TOdbcBackend& Session, StringView Sql) : FSession(&Session), FSql(Sql), FText(PositionalSql(Sql)) {
        Session.FPrepared.push_back(this);
    }
    ~TPrepared() override {
        // The handle goes first, then the session's list drops this pointer; otherwise a later
        // Close would call Free on a destroyed object. A detached statement has no list to leave.
        Free();
        if (FSession) {
            auto& list = FSession->FPrepared;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    }
    TPrepared(const TPrepared&) = delete;
    TPrepared& operator=(const TPrepared&) = delete;

    TDbResult Execute(const std::vector<Variant>& Params) override {
        if (!FSession) throw EDbError(u"The session is not connected.", 0, u"08003", true);
        TOdbcBackend& session = *FSession;
        session.RequireOpen();
        session.FLastStatement = FSql;
        // Prepared on the first run, and again after Close has freed the handle. FH is set once
        // the prepare has succeeded, so a failed one is tried anew by the next run.
        if (!FH) {
            SQLHSTMT h = SQL_NULL_HSTMT;
            Check(SQLAllocHandle(SQL_HANDLE_STMT, session.FDbc, &h), SQL_HANDLE_DBC, session.FDbc);
            const SQLRETURN rc = SQLPrepareW(h, W(FText), static_cast<SQLINTEGER>(FText.size()));
            if (!SQL_SUCCEEDED(rc)) {
                // The diagnostics belong to the handle and must be read before it is freed.
                TDiag d = Diagnostics(SQL_HANDLE_STMT, h);
                SQLFreeHandle(SQL_HANDLE_STMT, h);
                if (d.Lost) session.FLost = true;
                throw EDbError(std::move(d.Message), d.Native, std::move(d.State), d.Lost);
            }
            FH = h;
        }
        // The values are bound for this run only: the handle lets go of them before the buffers go.
        std::vector<TBound> bound(Params.size());
        // Declared after the buffers and therefore destroyed before them, also when Bind or Run
        // throws. Closing the cursor keeps the prepared statement, so the handle can be executed
        // again.
        struct TRunEnd {
            SQLHSTMT H;
            ~TRunEnd() {
                SQLFreeStmt(H, SQL_CLOSE);
                SQLFreeStmt(H, SQL_RESET_PARAMS);
            }
        } end{FH};
        // Markers count from 1, values from 0. The vector has its full size before the first bind,
        // because growing it would move buffers whose addresses the driver holds.
        for (size_t i = 0; i < Params.size(); ++i) Bind(FH, static_cast<SQLUSMALLINT>(i + 1), Params[i], bound[i]);
        return session.Run(FH, nullptr);
    }
    // Before the session disconnects.
    void Free() noexcept {
        if (FH) SQLFreeHandle(SQL_HANDLE_STMT, FH);
        // The null handle makes a second call do nothing and tells Execute to prepare again.
        FH = SQL_NULL_HSTMT;
    }
    void Detach() noexcept {
        Free();
        FSession = nullptr;
    }

private:
    TOdbcBackend* FSession;
    String FSql;
    String FText;
    SQLHSTMT FH = SQL_NULL_HSTMT;
};

TOdbcBackend::TOdbcBackend() = default;
TOdbcBackend::~TOdbcBackend() {
    // Close frees the statement handles while their connection still exists. Detach then clears
    // the back pointers, so a statement that outlives the session does not reach into it from its
    // destructor.
    Close();
    for (TPrepared* p : std::vector<TPrepared*>(FPrepared)) p->Detach();
}

String TOdbcBackend::ConnectionString(const TDbParams& Params) {
    struct Key {
        const char16_t* Param;
        const char16_t* Odbc;
    };
    // Keys are written in this order. DSN stands before DRIVER, and ODBC goes by whichever of the
    // two comes first. A HostName of db1 and a Database of shop give SERVER=db1;DATABASE=shop.
    static const Key keys[] = {{u"DSN", u"DSN"},           {u"OdbcDriver", u"DRIVER"}, {u"HostName", u"SERVER"},
                               {u"Database", u"DATABASE"}, {u"User_Name", u"UID"},     {u"Password", u"PWD"}};
    String out;
    for (const auto& k : keys) {
        const String v = DbParam(Params, k.Param);
        if (v.empty()) continue;
        if (!out.empty()) out += u';';
        out += String(k.Odbc) + u"=" + Escape(v);
    }
    return out;
}

// Names are lost here and values go by position: "a = :x or b = :x" becomes "a = ? or b = ?", so
// the caller supplies two values, in marker order, even for a repeated name.
String TOdbcBackend::PositionalSql(StringView Sql) {
    String out;
    for (const auto& t : TokenizeSql(Sql)) out += t.Kind == TSqlTokenKind::Param ? String(u"?") : t.Text;
    return out;
}

void TOdbcBackend::RequireOpen() const {
    if (!FDbc) throw EDbError(u"The session is not connected.", 0, u"08003", true);
}

void TOdbcBackend::Open(const TDbParams& Params) {
    Close();
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        throw EDbError(u"The ODBC driver manager cannot be started.", 0, u"HY001", false);
    // The version must be declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        TDiag d = Diagnostics(SQL_HANDLE_ENV, env);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw EDbError(d.Message, d.Native, d.State, false);
    }
    String cs = ConnectionString(Params);
    SQLWCHAR outText[1024];
    SQLSMALLINT outLen = 0;
    // Without prompting, an incomplete connection string fails instead of opening a dialog. The
    // completed string the driver returns is not used.
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, W(cs), static_cast<SQLSMALLINT>(cs.size()), outText, 1024,
                                           &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The message is read first, then the handles go, connection before environment. The
        // members are still null, so Connected keeps answering false after a failed open.
        TDiag d = Diagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        throw EDbError(d.Message, d.Native, d.State, false);
    }
    FEnv = env;
    FDbc = dbc;
    FInTransaction = false;
    FLost = false;
    FSpid = 0;
}

void TOdbcBackend::Close() noexcept {
    // Statement handles go before SQLDisconnect, which would free them itself and leave the
    // statements holding dead handles.
    for (TPrepared* p : FPrepared) p->Free();
    if (FDbc) {
        // ODBC refuses to disconnect while a transaction is open, so unfinished work is rolled
        // back first.
        if (FInTransaction) SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
        SQLDisconnect(FDbc);
        SQLFreeHandle(SQL_HANDLE_DBC, FDbc);
        FDbc = nullptr;
    }
    if (FEnv) {
        SQLFreeHandle(SQL_HANDLE_ENV, FEnv);
        FEnv = nullptr;
    }
    FInTransaction = false;
    FSpid = 0;
}

bool TOdbcBackend::IsAlive() {
    if (!FDbc || FLost) return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    // A driver that cannot answer this attribute counts as alive; only a definite "dead" or an
    // earlier loss noted in FLost gives false.
    if (SQL_SUCCEEDED(SQLGetConnectAttr(FDbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE)
        return false;
    return true;
}

TDbResult TOdbcBackend::Execute(StringView Sql, const std::vector<Variant>& Params) {
    RequireOpen();
    FLastStatement = String(Sql);
    String text = PositionalSql(Sql);
    TStmt st;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &st.H), SQL_HANDLE_DBC, FDbc);
    std::vector<TBound> bound(Params.size());
    for (size_t i = 0; i < Params.size(); ++i) Bind(st.H, static_cast<SQLUSMALLINT>(i + 1), Params[i], bound[i]);
    return Run(st.H, &text);
}

std::unique_ptr<TDbStatement> TOdbcBackend::Prepare(StringView Sql) {
    RequireOpen();
    return std::make_unique<TPrepared>(*this, Sql);
}

// Shared by direct texts, prepared statements and procedure calls. The parameters must already be
// bound, and their buffers must outlive this call. An error in a later result throws away the sets
// already read.
TDbResult TOdbcBackend::Run(void* Statement, String* Text) {
    struct {
        SQLHSTMT H;
    } st{static_cast<SQLHSTMT>(Statement)};
    TDbResult result;
    try {
        SQLRETURN rc = Text ? SQLExecDirectW(st.H, W(*Text), static_cast<SQLINTEGER>(Text->size())) : SQLExecute(st.H);
        // Under ODBC 3 an UPDATE or DELETE that touches no row answers SQL_NO_DATA, which is no
        // error.
        if (rc == SQL_NO_DATA) rc = SQL_SUCCESS;
        Check(rc, SQL_HANDLE_STMT, st.H);
        // Every result of the batch is read, so no result is left pending on the connection.
        for (;;) {
            // No columns means a statement that returned no rows to read, such as an UPDATE; its
            // row count is taken instead.
            SQLSMALLINT cols = 0;
            Check(SQLNumResultCols(st.H, &cols), SQL_HANDLE_STMT, st.H);
            if (cols > 0) {
                TDbResultSet set;
                std::vector<SQLSMALLINT> scales(cols);
                for (SQLUSMALLINT c = 1; c <= cols; ++c) {
                    SQLWCHAR name[256];
                    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
                    SQLULEN size = 0;
                    Check(SQLDescribeColW(st.H, c, name, 256, &nameLen, &type, &size, &digits, &nullable),
                          SQL_HANDLE_STMT, st.H);
                    TDbColumn col;
                    // The driver reports the full name length even when it had to cut the name, so
                    // the length is limited to the 255 characters that fit beside the terminator.
                    col.Name.assign(reinterpret_cast<const char16_t*>(name), std::min<int>(nameLen, 255));
                    col.DataType = OdbcFieldType(type, size, digits);
                    if (col.DataType == ftBCD || col.DataType == ftFMTBcd) {
                        col.Precision = static_cast<int>(size);
                        col.Scale = digits;
                    } else if (col.DataType == ftString || col.DataType == ftBytes || col.DataType == ftVarBytes) {
                        col.Size = static_cast<int>(size);
                    }
                    // Kept apart from the column, whose Scale is filled for decimals only, while
                    // ReadValue is given the digits for every type.
                    scales[c - 1] = digits;
                    set.Columns.push_back(std::move(col));
                }
                while ((rc = SQLFetch(st.H)) != SQL_NO_DATA) {
                    Check(rc, SQL_HANDLE_STMT, st.H);
                    TDbRow row;
                    row.reserve(cols);
                    for (SQLUSMALLINT c = 1; c <= cols; ++c)
                        row.push_back(ReadValue(st.H, c, set.Columns[c - 1].DataType, scales[c - 1]));
                    set.Rows.push_back(std::move(row));
                }
                result.Sets.push_back(std::move(set));
            } else {
                SQLLEN count = 0;
                // Counts add up over the batch: an UPDATE of 3 rows and a DELETE of 2 give 5.
                // Drivers report -1 for an unknown count, which is left out.
                if (SQL_SUCCEEDED(SQLRowCount(st.H, &count)) && count > 0) result.RowsAffected += count;
            }
            // An error in a later statement of the batch can surface here, after earlier results
            // were read without trouble.
            rc = SQLMoreResults(st.H);
            if (rc == SQL_NO_DATA) break;
            Check(rc, SQL_HANDLE_STMT, st.H);
        }
    } catch (const EDbError& e) {
        // The mark stays until the next successful Open and makes IsAlive answer false without
        // asking the driver.
        if (e.ConnectionLost) FLost = true;
        throw;
    }
    return result;
}

void TOdbcBackend::StartTransaction() {
    RequireOpen();
    // Starts do not nest: a second one changes nothing, and a single Commit or Rollback ends the
    // transaction.
    if (FInTransaction) return;
    // ODBC has no call to begin a transaction. With autocommit off, the next statement opens one.
    Check(SQLSetConnectAttrW(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, FDbc);
    FInTransaction = true;
}

void TOdbcBackend::EndTransaction(bool Commit) {
    RequireOpen();
    if (!FInTransaction)
        throw EDbError(Commit ? u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."
                              : u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                       Commit ? ServerError::CommitWithoutTransaction : ServerError::RollbackWithoutTransaction,
                       u"25000", false);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, Commit ? SQL_COMMIT : SQL_ROLLBACK);
    TDiag failure;
    const bool failed = !SQL_SUCCEEDED(rc);
    if (failed) {
        // Read before the rollback below, since the next call on the same handle replaces its
        // diagnostics.
        failure = Diagnostics(SQL_HANDLE_DBC, FDbc);
        // Switching autocommit back on commits what is still open: a failed end is rolled back first,
        // so the writes of a failed commit or rollback are never committed on the way.
        SQLEndTran(SQL_HANDLE_DBC, FDbc, SQL_ROLLBACK);
    }
    // Back to autocommit in every case, so no later write stays in an open transaction.
    FInTransaction = false;
    SQLSetConnectAttrW(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (failed) {
        if (failure.Lost) FLost = true;
        throw EDbError(failure.Message, failure.Native, failure.State, failure.Lost);
    }
}

void TOdbcBackend::Commit() { EndTransaction(true); }
void TOdbcBackend::Rollback() { EndTransaction(false); }

int64_t TOdbcBackend::SessionId() {
    // The number is cached until Open or Close resets it; 0 means not known, and the next call
    // asks again.
    if (FSpid != 0 || !FDbc) return FSpid;
    try {
        // A source that does not know @@SPID raises an error, which ends as 0 rather than reaching
        // the caller.
        const TDbResult r = Execute(u"SELECT @@SPID");
        if (!r.Sets.empty() && !r.Sets[0].Rows.empty() && !r.Sets[0].Rows[0][0].IsNull())
            FSpid = r.Sets[0].Rows[0][0].AsInt64();
    } catch (const EDbError&) {
        FSpid = 0;
    }
    return FSpid;
}
