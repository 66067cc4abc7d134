// The ODBC backend (see OdbcBackend.h). Texts go to the driver as UTF-16 (SQLWCHAR).
#include "platform/db/odbc/OdbcBackend.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/SqlLexer.h"
#include "platform/rtl/DateTime.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters are UTF-16 code units");

namespace {

SQLWCHAR* W(String& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

bool IsLostState(const String& State) {
    return State == u"08S01" || State == u"08003" || State == u"08007" || State == u"08001" || State == u"HYT01";
}

struct TDiag {
    String Message;
    String State;
    int Native = 0;
    bool Lost = false;
};

// Every diagnostic record of a handle, joined by line ends; the first one's state and code.
TDiag Diagnostics(SQLSMALLINT Type, SQLHANDLE Handle) {
    TDiag d;
    for (SQLSMALLINT rec = 1;; ++rec) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024];
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRecW(Type, Handle, rec, state, &native, text, 1024, &len);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        const String st(reinterpret_cast<const char16_t*>(state), 5);
        const String msg(reinterpret_cast<const char16_t*>(text), std::min<int>(len, 1023));
        if (rec == 1) {
            d.State = st;
            d.Native = native;
        }
        if (IsLostState(st)) d.Lost = true;
        if (!d.Message.empty()) d.Message += u"\r\n";
        d.Message += msg;
    }
    if (d.Message.empty()) d.Message = u"The ODBC call failed without a diagnostic.";
    return d;
}

[[noreturn]] void Raise(SQLSMALLINT Type, SQLHANDLE Handle) {
    TDiag d = Diagnostics(Type, Handle);
    throw EDbError(std::move(d.Message), d.Native, std::move(d.State), d.Lost);
}

void Check(SQLRETURN Rc, SQLSMALLINT Type, SQLHANDLE Handle) {
    if (Rc == SQL_SUCCESS || Rc == SQL_SUCCESS_WITH_INFO || Rc == SQL_NO_DATA) return;
    Raise(Type, Handle);
}

// A value that could be read as more than one value goes in braces, a closing brace doubled, so the
// driver reads it whole; plain values stay as they are (not every driver strips braces).
String Escape(const String& V) {
    bool plain = !V.empty() && V.front() != u' ' && V.back() != u' ';
    for (Char c : V)
        if (c == u';' || c == u'{' || c == u'}' || c == u'=' || c == u'\'' || c == u'"') plain = false;
    if (plain) return V;
    String out = u"{";
    for (Char c : V) {
        out += c;
        if (c == u'}') out += u'}';
    }
    return out + u"}";
}

TFieldType OdbcFieldType(SQLSMALLINT Type, SQLULEN Size, SQLSMALLINT Digits) {
    switch (Type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR: return Size == 0 || Size > 8000 ? ftMemo : ftString;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR: return ftMemo;
        case SQL_SMALLINT: return ftSmallint;
        case SQL_TINYINT: return ftByte;
        case SQL_INTEGER: return ftInteger;
        case SQL_BIGINT: return ftLargeint;
        case SQL_BIT: return ftBoolean;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE: return ftFloat;
        case SQL_DECIMAL:
        case SQL_NUMERIC: return Digits <= 4 && Size <= 19 ? ftBCD : ftFMTBcd;
        case SQL_TYPE_DATE: return ftDate;
        case SQL_TYPE_TIME: return ftTime;
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATETIME: return ftDateTime;
        case SQL_BINARY: return ftBytes;
        case SQL_VARBINARY: return ftVarBytes;
        case SQL_LONGVARBINARY: return ftBlob;
        case SQL_GUID: return ftGuid;
        default: return ftString;
    }
}

// Reads a text or binary column in pieces; false for NULL.
bool ReadLong(SQLHSTMT St, SQLUSMALLINT Col, SQLSMALLINT CType, String& Out) {
    Out.clear();
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(St, Col, CType, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) return true;
        Check(rc, SQL_HANDLE_STMT, St);
        if (ind == SQL_NULL_DATA) return false;
        const size_t terminator = CType == SQL_C_WCHAR ? 2 : 0;
        size_t got = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > sizeof buf - terminator) ? sizeof buf - terminator
                                                                                                   : static_cast<size_t>(ind);
        if (CType == SQL_C_WCHAR) {
            got -= got % 2;
            Out.append(reinterpret_cast<const char16_t*>(buf), got / 2);
        } else {
            for (size_t i = 0; i < got; ++i) Out.push_back(static_cast<unsigned char>(buf[i]));
        }
        if (rc == SQL_SUCCESS) return true;
    }
}

// A decimal's text as exact ten-thousandths.
Currency DecimalText(const String& s) {
    int64_t units = 0, frac = 0;
    int fracDigits = 0;
    bool neg = false, point = false;
    for (Char c : s) {
        if (c == u'-') neg = true;
        else if (c == u'.' || c == u',') point = true;
        else if (c >= u'0' && c <= u'9') {
            if (!point) units = units * 10 + (c - u'0');
            else if (fracDigits < 4) {
                frac = frac * 10 + (c - u'0');
                ++fracDigits;
            }
        }
    }
    while (fracDigits++ < 4) frac *= 10;
    const int64_t raw = units * Currency::Scale + frac;
    return Currency::FromRaw(neg ? -raw : raw);
}

Variant ReadValue(SQLHSTMT St, SQLUSMALLINT Col, TFieldType Type, SQLSMALLINT Scale) {
    SQLLEN ind = 0;
    switch (Type) {
        case ftSmallint:
        case ftByte:
        case ftInteger:
        case ftLargeint:
        case ftBoolean: {
            SQLBIGINT v = 0;
            Check(SQLGetData(St, Col, SQL_C_SBIGINT, &v, 0, &ind), SQL_HANDLE_STMT, St);
            if (ind == SQL_NULL_DATA) return Null();
            if (Type == ftBoolean) return Variant(v != 0);
            if (Type == ftSmallint) return Variant::FromInteger(v, varSmallint);
            if (Type == ftByte) return Variant::FromInteger(v, varByte);
            if (Type == ftInteger) return Variant(static_cast<int>(v));
            return Variant(static_cast<int64_t>(v));
        }
        case ftFloat: {
            double v = 0;
            Check(SQLGetData(St, Col, SQL_C_DOUBLE, &v, 0, &ind), SQL_HANDLE_STMT, St);
            if (ind == SQL_NULL_DATA) return Null();
            return Variant(v);
        }
        case ftBCD:
        case ftFMTBcd: {
            // As text, so the decimal digits arrive exactly.
            String s;
            if (!ReadLong(St, Col, SQL_C_WCHAR, s)) return Null();
            if (Type == ftBCD) return Variant(DecimalText(s));
            return Variant(std::stod(U8(s)));
        }
        case ftDate:
        case ftTime:
        case ftDateTime: {
            SQL_TIMESTAMP_STRUCT ts{};
            Check(SQLGetData(St, Col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_HANDLE_STMT, St);
            if (ind == SQL_NULL_DATA) return Null();
            TDateTime date = 0, time = 0;
            if (ts.year != 0 && !TryEncodeDate(ts.year, ts.month, ts.day, date)) date = 0;
            TryEncodeTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000), time);
            return Variant::FromDateTime(ComposeDateTime(date, time));
        }
        case ftBytes:
        case ftVarBytes:
        case ftBlob: {
            String s;
            if (!ReadLong(St, Col, SQL_C_BINARY, s)) return Null();
            return Variant(std::move(s));
        }
        default: {
            String s;
            if (!ReadLong(St, Col, SQL_C_WCHAR, s)) return Null();
            return Variant(std::move(s));
        }
    }
    (void)Scale;
}

SQL_TIMESTAMP_STRUCT Timestamp(TDateTime V) {
    int y, m, d, h, n, s, z;
    DecodeDateTime(V, y, m, d, h, n, s, z);
    return {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(m), static_cast<SQLUSMALLINT>(d),
            static_cast<SQLUSMALLINT>(h), static_cast<SQLUSMALLINT>(n), static_cast<SQLUSMALLINT>(s),
            static_cast<SQLUINTEGER>(z) * 1000000u};
}

// The bound form of one parameter; lives until the statement has run.
struct TBound {
    SQLBIGINT Int = 0;
    double Dbl = 0;
    SQL_TIMESTAMP_STRUCT Ts{};
    String Text;
    SQLLEN Ind = 0;
};

void Bind(SQLHSTMT St, SQLUSMALLINT Index, const Variant& V, TBound& B) {
    SQLRETURN rc;
    switch (V.VarType()) {
        case varEmpty:
        case varNull:
            B.Ind = SQL_NULL_DATA;
            rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &B.Ind);
            break;
        case varDouble:
            B.Dbl = V.AsDouble();
            rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &B.Dbl, 0, nullptr);
            break;
        case varCurrency:
            B.Text = CurrToStr(V.AsCurrency());
            B.Ind = static_cast<SQLLEN>(B.Text.size() * 2);
            rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_DECIMAL, 19, 4, B.Text.data(), B.Ind, &B.Ind);
            break;
        case varDate: {
            B.Ts = Timestamp(V.AsDateTime());
            rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &B.Ts, 0, nullptr);
            break;
        }
        case varUString:
            B.Text = V.AsString();
            B.Ind = static_cast<SQLLEN>(B.Text.size() * 2);
            rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  B.Text.empty() ? 1 : B.Text.size(), 0, B.Text.data(), B.Ind, &B.Ind);
            break;
        case varArray | varByte: {
            // The bytes stay in the caller's value, which outlives the statement. Past 8000 bytes
            // (SQL Server's longest varbinary(n)) they go as a long binary value.
            const std::string& bytes = V.AsBytes();
            B.Ind = static_cast<SQLLEN>(bytes.size());
            rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_BINARY, bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY,
                                  bytes.empty() ? 1 : bytes.size(), 0, const_cast<char*>(bytes.data()), B.Ind, &B.Ind);
            break;
        }
        default:
            if (!V.IsOrdinal())
                throw EDbError(u"A parameter of type " + VarTypeAsText(V.VarType()) + u" cannot be sent to the database.", 0,
                               u"07006", false);
            B.Int = V.AsInt64();
            if (V.VarType() == varBoolean) B.Int = V.AsBoolean() ? 1 : 0;
            rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &B.Int, 0, nullptr);
            break;
    }
    Check(rc, SQL_HANDLE_STMT, St);
}

struct TStmt {
    SQLHSTMT H = SQL_NULL_HSTMT;
    ~TStmt() {
        if (H) SQLFreeHandle(SQL_HANDLE_STMT, H);
    }
};

}  // namespace

class TOdbcBackend::TPrepared : public TDbStatement {
public:
    TPrepared(TOdbcBackend& Session, StringView Sql) : FSession(&Session), FSql(Sql), FText(PositionalSql(Sql)) {
        Session.FPrepared.push_back(this);
    }
    ~TPrepared() override {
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
        if (!FH) {
            SQLHSTMT h = SQL_NULL_HSTMT;
            Check(SQLAllocHandle(SQL_HANDLE_STMT, session.FDbc, &h), SQL_HANDLE_DBC, session.FDbc);
            const SQLRETURN rc = SQLPrepareW(h, W(FText), static_cast<SQLINTEGER>(FText.size()));
            if (!SQL_SUCCEEDED(rc)) {
                TDiag d = Diagnostics(SQL_HANDLE_STMT, h);
                SQLFreeHandle(SQL_HANDLE_STMT, h);
                if (d.Lost) session.FLost = true;
                throw EDbError(std::move(d.Message), d.Native, std::move(d.State), d.Lost);
            }
            FH = h;
        }
        // The values are bound for this run only: the handle lets go of them before the buffers go.
        std::vector<TBound> bound(Params.size());
        struct TRunEnd {
            SQLHSTMT H;
            ~TRunEnd() {
                SQLFreeStmt(H, SQL_CLOSE);
                SQLFreeStmt(H, SQL_RESET_PARAMS);
            }
        } end{FH};
        for (size_t i = 0; i < Params.size(); ++i) Bind(FH, static_cast<SQLUSMALLINT>(i + 1), Params[i], bound[i]);
        return session.Run(FH, nullptr);
    }
    // Before the session disconnects.
    void Free() noexcept {
        if (FH) SQLFreeHandle(SQL_HANDLE_STMT, FH);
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
    Close();
    for (TPrepared* p : std::vector<TPrepared*>(FPrepared)) p->Detach();
}

String TOdbcBackend::ConnectionString(const TDbParams& Params) {
    struct Key {
        const char16_t* Param;
        const char16_t* Odbc;
    };
    static const Key keys[] = {{u"DSN", u"DSN"},          {u"OdbcDriver", u"DRIVER"}, {u"HostName", u"SERVER"},
                               {u"Database", u"DATABASE"}, {u"User_Name", u"UID"},   {u"Password", u"PWD"}};
    String out;
    for (const auto& k : keys) {
        const String v = DbParam(Params, k.Param);
        if (v.empty()) continue;
        if (!out.empty()) out += u';';
        out += String(k.Odbc) + u"=" + Escape(v);
    }
    return out;
}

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
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, W(cs), static_cast<SQLSMALLINT>(cs.size()), outText, 1024, &outLen,
                                           SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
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
    for (TPrepared* p : FPrepared) p->Free();
    if (FDbc) {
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
    if (SQL_SUCCEEDED(SQLGetConnectAttr(FDbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE) return false;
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

TDbResult TOdbcBackend::Run(void* Statement, String* Text) {
    struct {
        SQLHSTMT H;
    } st{static_cast<SQLHSTMT>(Statement)};
    TDbResult result;
    try {
        SQLRETURN rc = Text ? SQLExecDirectW(st.H, W(*Text), static_cast<SQLINTEGER>(Text->size())) : SQLExecute(st.H);
        if (rc == SQL_NO_DATA) rc = SQL_SUCCESS;
        Check(rc, SQL_HANDLE_STMT, st.H);
        // Every result of the batch is read, so no result is left pending on the connection.
        for (;;) {
            SQLSMALLINT cols = 0;
            Check(SQLNumResultCols(st.H, &cols), SQL_HANDLE_STMT, st.H);
            if (cols > 0) {
                TDbResultSet set;
                std::vector<SQLSMALLINT> scales(cols);
                for (SQLUSMALLINT c = 1; c <= cols; ++c) {
                    SQLWCHAR name[256];
                    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
                    SQLULEN size = 0;
                    Check(SQLDescribeColW(st.H, c, name, 256, &nameLen, &type, &size, &digits, &nullable), SQL_HANDLE_STMT, st.H);
                    TDbColumn col;
                    col.Name.assign(reinterpret_cast<const char16_t*>(name), std::min<int>(nameLen, 255));
                    col.DataType = OdbcFieldType(type, size, digits);
                    if (col.DataType == ftBCD || col.DataType == ftFMTBcd) {
                        col.Precision = static_cast<int>(size);
                        col.Scale = digits;
                    } else if (col.DataType == ftString || col.DataType == ftBytes || col.DataType == ftVarBytes) {
                        col.Size = static_cast<int>(size);
                    }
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
                if (SQL_SUCCEEDED(SQLRowCount(st.H, &count)) && count > 0) result.RowsAffected += count;
            }
            rc = SQLMoreResults(st.H);
            if (rc == SQL_NO_DATA) break;
            Check(rc, SQL_HANDLE_STMT, st.H);
        }
    } catch (const EDbError& e) {
        if (e.ConnectionLost) FLost = true;
        throw;
    }
    return result;
}

namespace {

// The bound form of a procedure parameter: a buffer the driver may write back into.
struct TProcBound {
    SQLBIGINT Int = 0;
    double Dbl = 0;
    SQL_TIMESTAMP_STRUCT Ts{};
    std::vector<char16_t> Text;
    SQLLEN Ind = SQL_NULL_DATA;
};

enum TProcKind { pkInt, pkFloat, pkDate, pkDecimal, pkText };

TProcKind KindOf(TFieldType T) {
    switch (T) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftByte:
        case ftAutoInc:
        case ftLargeint:
        case ftBoolean: return pkInt;
        case ftFloat: return pkFloat;
        case ftDate:
        case ftTime:
        case ftDateTime:
        case ftTimeStamp: return pkDate;
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd: return pkDecimal;
        default: return pkText;
    }
}

SQLSMALLINT SqlTypeOf(TFieldType T) {
    switch (T) {
        case ftSmallint: return SQL_SMALLINT;
        case ftByte: return SQL_TINYINT;
        case ftBoolean: return SQL_BIT;
        case ftLargeint: return SQL_BIGINT;
        default: return SQL_INTEGER;
    }
}

constexpr size_t kProcTextChars = 4000;

void BindProc(SQLHSTMT St, SQLUSMALLINT Index, const TDbProcParam& P, TProcBound& B) {
    const SQLSMALLINT io = P.Direction == pdInput ? SQL_PARAM_INPUT
                           : P.Direction == pdInputOutput ? SQL_PARAM_INPUT_OUTPUT
                                                          : SQL_PARAM_OUTPUT;
    const bool hasValue = P.Direction != pdOutput && P.Direction != pdResult && !P.Value.IsEmpty() && !P.Value.IsNull();
    const TFieldType type = P.Direction == pdResult ? ftInteger : P.DataType;
    B.Ind = hasValue ? 0 : SQL_NULL_DATA;
    SQLRETURN rc;
    switch (KindOf(type)) {
        case pkInt:
            if (hasValue) B.Int = P.Value.VarType() == varBoolean ? (P.Value.AsBoolean() ? 1 : 0) : P.Value.AsInt64();
            rc = SQLBindParameter(St, Index, io, SQL_C_SBIGINT, SqlTypeOf(type), 19, 0, &B.Int, 0, &B.Ind);
            break;
        case pkFloat:
            if (hasValue) B.Dbl = P.Value.AsDouble();
            rc = SQLBindParameter(St, Index, io, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &B.Dbl, 0, &B.Ind);
            break;
        case pkDate: {
            if (hasValue) B.Ts = Timestamp(P.Value.AsDateTime());
            rc = SQLBindParameter(St, Index, io, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &B.Ts, sizeof B.Ts, &B.Ind);
            break;
        }
        case pkDecimal:
        case pkText: {
            const bool decimal = KindOf(type) == pkDecimal;
            String value = hasValue ? (decimal && P.Value.VarType() == varCurrency ? CurrToStr(P.Value.AsCurrency())
                                                                                   : VarToStr(P.Value))
                                    : String();
            if (value.size() > kProcTextChars) value.resize(kProcTextChars);
            B.Text.assign(kProcTextChars + 1, u'\0');
            std::copy(value.begin(), value.end(), B.Text.begin());
            if (hasValue) B.Ind = static_cast<SQLLEN>(value.size() * 2);
            rc = SQLBindParameter(St, Index, io, SQL_C_WCHAR, decimal ? SQL_DECIMAL : SQL_WVARCHAR,
                                  decimal ? (type == ftFMTBcd ? 38 : 19) : kProcTextChars,
                                  decimal ? (type == ftFMTBcd ? 10 : 4) : 0, B.Text.data(),
                                  static_cast<SQLLEN>(B.Text.size() * 2), &B.Ind);
            break;
        }
    }
    Check(rc, SQL_HANDLE_STMT, St);
}

Variant ReadProc(const TDbProcParam& P, const TProcBound& B) {
    if (B.Ind == SQL_NULL_DATA) return Null();
    const TFieldType type = P.Direction == pdResult ? ftInteger : P.DataType;
    switch (KindOf(type)) {
        case pkInt:
            if (type == ftBoolean) return Variant(B.Int != 0);
            if (type == ftLargeint) return Variant(static_cast<int64_t>(B.Int));
            return Variant(static_cast<int>(B.Int));
        case pkFloat: return Variant(B.Dbl);
        case pkDate: {
            TDateTime date = 0, time = 0;
            if (B.Ts.year != 0 && !TryEncodeDate(B.Ts.year, B.Ts.month, B.Ts.day, date)) date = 0;
            TryEncodeTime(B.Ts.hour, B.Ts.minute, B.Ts.second, static_cast<int>(B.Ts.fraction / 1000000), time);
            return Variant::FromDateTime(ComposeDateTime(date, time));
        }
        default: {
            size_t chars = 0;
            while (chars < B.Text.size() && B.Text[chars] != u'\0') ++chars;
            String text(B.Text.data(), chars);
            if (KindOf(type) == pkDecimal) {
                if (type != ftFMTBcd) return Variant(DecimalText(text));
                return Variant(std::stod(U8(text)));
            }
            return Variant(std::move(text));
        }
    }
}

}  // namespace

std::vector<TDbProcParam> TOdbcBackend::ProcedureParams(StringView Schema, StringView Name) {
    RequireOpen();
    TStmt st;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &st.H), SQL_HANDLE_DBC, FDbc);
    String schema(Schema), name(Name);
    std::vector<TDbProcParam> params;
    try {
        Check(SQLProcedureColumnsW(st.H, nullptr, 0, schema.empty() ? nullptr : W(schema), static_cast<SQLSMALLINT>(schema.size()),
                                   W(name), static_cast<SQLSMALLINT>(name.size()), nullptr, 0),
              SQL_HANDLE_STMT, st.H);
        SQLRETURN rc;
        while ((rc = SQLFetch(st.H)) != SQL_NO_DATA) {
            Check(rc, SQL_HANDLE_STMT, st.H);
            String column;
            ReadLong(st.H, 4, SQL_C_WCHAR, column);
            SQLSMALLINT kind = 0, dataType = 0, digits = 0;
            SQLINTEGER size = 0;
            SQLLEN ind = 0;
            Check(SQLGetData(st.H, 5, SQL_C_SSHORT, &kind, 0, &ind), SQL_HANDLE_STMT, st.H);
            Check(SQLGetData(st.H, 6, SQL_C_SSHORT, &dataType, 0, &ind), SQL_HANDLE_STMT, st.H);
            Check(SQLGetData(st.H, 8, SQL_C_SLONG, &size, 0, &ind), SQL_HANDLE_STMT, st.H);
            Check(SQLGetData(st.H, 10, SQL_C_SSHORT, &digits, 0, &ind), SQL_HANDLE_STMT, st.H);
            TDbProcParam p;
            switch (kind) {
                case SQL_PARAM_INPUT: p.Direction = pdInput; break;
                case SQL_PARAM_INPUT_OUTPUT: p.Direction = pdInputOutput; break;
                case SQL_PARAM_OUTPUT: p.Direction = pdOutput; break;
                case SQL_RETURN_VALUE: p.Direction = pdResult; break;
                default: continue;  // result columns and unknown kinds are no parameters
            }
            p.Name = !column.empty() && column[0] == u'@' ? column.substr(1) : column;
            p.DataType = OdbcFieldType(dataType, static_cast<SQLULEN>(size), digits);
            params.push_back(std::move(p));
        }
    } catch (const EDbError& e) {
        if (e.ConnectionLost) FLost = true;
        throw;
    }
    return params;
}

TDbResult TOdbcBackend::ExecuteProcedure(StringView Schema, StringView Name, std::vector<TDbProcParam>& Params) {
    RequireOpen();
    // The return status, when there is one, takes the first marker.
    std::vector<size_t> order;
    for (size_t i = 0; i < Params.size(); ++i)
        if (Params[i].Direction == pdResult) order.insert(order.begin(), i);
        else order.push_back(i);
    const bool status = !order.empty() && Params[order[0]].Direction == pdResult;
    String text = status ? u"{? = call " : u"{call ";
    if (!Schema.empty()) text += DbBracketedName(Schema) + u".";
    text += DbBracketedName(Name);
    // An input the caller never set keeps its place empty, so that the procedure's own default
    // applies; empty places at the end are left off.
    const auto sent = [&](size_t k) { return Params[order[k]].Direction != pdInput || !Params[order[k]].Value.IsEmpty(); };
    const size_t first = status ? 1 : 0;
    size_t last = order.size();
    while (last > first && !sent(last - 1)) --last;
    std::vector<size_t> bind;   // the places in order that get a marker
    if (status) bind.push_back(0);
    if (last > first) {
        text += u"(";
        for (size_t k = first; k < last; ++k) {
            if (k > first) text += u", ";
            if (!sent(k)) continue;
            text += u"?";
            bind.push_back(k);
        }
        text += u")";
    }
    text += u"}";
    FLastStatement = text;
    TStmt st;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &st.H), SQL_HANDLE_DBC, FDbc);
    std::vector<TProcBound> bound(bind.size());
    for (size_t m = 0; m < bind.size(); ++m) BindProc(st.H, static_cast<SQLUSMALLINT>(m + 1), Params[order[bind[m]]], bound[m]);
    TDbResult result = Run(st.H, &text);
    // Output values are complete once every result has been read (Run drains them all).
    for (size_t m = 0; m < bind.size(); ++m) {
        TDbProcParam& p = Params[order[bind[m]]];
        if (p.Direction != pdInput) p.Value = ReadProc(p, bound[m]);
    }
    return result;
}

void TOdbcBackend::StartTransaction() {
    RequireOpen();
    if (FInTransaction) return;
    Check(SQLSetConnectAttrW(FDbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0), SQL_HANDLE_DBC, FDbc);
    FInTransaction = true;
}

void TOdbcBackend::EndTransaction(bool Commit) {
    RequireOpen();
    if (!FInTransaction)
        throw EDbError(Commit ? u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."
                              : u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.",
                       Commit ? ServerError::CommitWithoutTransaction : ServerError::RollbackWithoutTransaction, u"25000", false);
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FDbc, Commit ? SQL_COMMIT : SQL_ROLLBACK);
    TDiag failure;
    const bool failed = !SQL_SUCCEEDED(rc);
    if (failed) {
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
    if (FSpid != 0 || !FDbc) return FSpid;
    try {
        const TDbResult r = Execute(u"SELECT @@SPID");
        if (!r.Sets.empty() && !r.Sets[0].Rows.empty() && !r.Sets[0].Rows[0][0].IsNull()) FSpid = r.Sets[0].Rows[0][0].AsInt64();
    } catch (const EDbError&) {
        FSpid = 0;
    }
    return FSpid;
}
