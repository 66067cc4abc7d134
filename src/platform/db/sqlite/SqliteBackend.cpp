// The embedded database backend (see SqliteBackend.h).
#include "platform/db/sqlite/SqliteBackend.h"

#include "platform/db/sqlite/SqliteCatalogViews.h"
#include "platform/db/sqlite/SqliteServerObjects.h"
#include "platform/db/sqlite/SqliteTsqlFunctions.h"
#include "platform/db/sqlite/TsqlTranslator.h"
#include "platform/rtl/DateTime.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>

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

String FromSqlite16(const void* Text, int Bytes) {
    if (!Text) return String();
    return String(static_cast<const char16_t*>(Text), static_cast<size_t>(Bytes) / 2);
}

// ---- dates: stored as "yyyy-mm-dd hh:nn:ss.zzz" ----------------------------------------------

String Two(int V) { return String(1, Char(u'0' + V / 10)) + Char(u'0' + V % 10); }

// A savepoint's name as one quoted SQLite name, its double quotes doubled, whatever it holds.
std::string SavepointName(const String& Name) {
    std::string quoted = "\"";
    for (char c : U8(Name)) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

String DateTimeToDbText(TDateTime V) {
    FloatToDateTime(V);  // a value outside the calendar names no date
    // Round to the millisecond first, so 23:59:59.9996 becomes the next day.
    const double ms = std::round(V * 86400000.0);
    const double days = std::floor(ms / 86400000.0);
    int64_t rest = static_cast<int64_t>(ms - days * 86400000.0);
    int y, m, d;
    DecodeDate(days, y, m, d);
    const int h = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    const int n = static_cast<int>(rest / 60000);
    rest %= 60000;
    const int s = static_cast<int>(rest / 1000);
    const int z = static_cast<int>(rest % 1000);
    String out = IntToStr(y);
    while (out.size() < 4) out.insert(out.begin(), u'0');
    out += u"-" + Two(m) + u"-" + Two(d) + u" " + Two(h) + u":" + Two(n) + u":" + Two(s) + u".";
    out += Char(u'0' + z / 100);
    out += Two(z % 100);
    return out;
}

bool Digits(StringView s, size_t At, size_t Count, int& Out) {
    if (At + Count > s.size()) return false;
    Out = 0;
    for (size_t i = At; i < At + Count; ++i) {
        if (s[i] < u'0' || s[i] > u'9') return false;
        Out = Out * 10 + (s[i] - u'0');
    }
    return true;
}

// "yyyy-mm-dd", optionally followed by " hh:nn[:ss[.z...]]" (or "T" for the blank), or "hh:nn[:ss[.z]]".
bool TryDbTextToDateTime(StringView s, TDateTime& Out) {
    int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0, ms = 0;
    size_t i = 0;
    TDateTime date = 0;
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
        if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, m) || !Digits(s, 8, 2, d) || !TryEncodeDate(y, m, d, date)) return false;
        i = 10;
        if (i == s.size()) {
            Out = date;
            return true;
        }
        if (s[i] != u' ' && s[i] != u'T') return false;
        ++i;
    }
    if (!Digits(s, i, 2, h) || i + 2 >= s.size() || s[i + 2] != u':' || !Digits(s, i + 3, 2, n)) return false;
    i += 5;
    if (i < s.size()) {
        if (s[i] != u':' || !Digits(s, i + 1, 2, sec)) return false;
        i += 3;
        if (i < s.size()) {
            if (s[i] != u'.') return false;
            ++i;
            int scale = 100;
            for (; i < s.size(); ++i) {
                if (s[i] < u'0' || s[i] > u'9') return false;
                ms += (s[i] - u'0') * scale;
                scale /= 10;
            }
        }
    }
    TDateTime time;
    if (!TryEncodeTime(h, n, sec, ms, time)) return false;
    Out = date + time;
    return true;
}

// ---- column types --------------------------------------------------------------------------

struct TDeclared {
    TFieldType Type = ftUnknown;
    int Size = 0, Precision = 0, Scale = 0;
};

// The declared type of a table column ("varchar(40)", "decimal(19,4)", "datetime" ...).
TDeclared ParseDeclared(const char* Decl) {
    TDeclared d;
    if (!Decl || !*Decl) return d;
    std::string s;
    for (const char* c = Decl; *c; ++c) s += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    std::string base = s.substr(0, s.find('('));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::vector<int> args;
    if (auto open = s.find('('); open != std::string::npos) {
        int v = 0;
        bool any = false;
        for (size_t i = open + 1; i < s.size() && s[i] != ')'; ++i) {
            if (std::isdigit(static_cast<unsigned char>(s[i]))) {
                v = v * 10 + (s[i] - '0');
                any = true;
            } else if (s[i] == ',') {
                args.push_back(v);
                v = 0;
                any = false;
            }
        }
        if (any) args.push_back(v);
    }
    auto is = [&](std::initializer_list<const char*> names) {
        for (auto* n : names)
            if (base == n) return true;
        return false;
    };
    if (is({"VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "CHARACTER", "VARYING CHARACTER", "NATIVE CHARACTER"})) {
        d.Type = ftString;
        d.Size = args.empty() ? 0 : args[0];
        if (d.Size == 0 && base.find("VAR") != std::string::npos) d.Type = ftMemo;
    } else if (is({"TEXT", "NTEXT", "CLOB", "MEMO"})) d.Type = ftMemo;
    else if (is({"INT", "INTEGER", "MEDIUMINT"})) d.Type = ftInteger;
    else if (is({"SMALLINT"})) d.Type = ftSmallint;
    else if (is({"TINYINT"})) d.Type = ftByte;
    else if (is({"BIGINT", "INT8"})) d.Type = ftLargeint;
    else if (is({"IDENTITY", "AUTOINC", "AUTOINCREMENT"})) d.Type = ftAutoInc;
    else if (is({"BIT", "BOOLEAN"})) d.Type = ftBoolean;
    else if (is({"FLOAT", "REAL", "DOUBLE", "DOUBLE PRECISION"})) d.Type = ftFloat;
    else if (is({"MONEY", "SMALLMONEY"})) {
        d.Type = ftCurrency;
        d.Precision = 19;
        d.Scale = 4;
    } else if (is({"DECIMAL", "NUMERIC"})) {
        d.Precision = args.size() > 0 ? args[0] : 18;
        d.Scale = args.size() > 1 ? args[1] : 0;
        d.Type = d.Scale <= 4 && d.Precision <= 18 ? ftBCD : ftFMTBcd;
    } else if (is({"DATETIME", "SMALLDATETIME", "DATETIME2", "TIMESTAMP"})) d.Type = ftDateTime;
    else if (is({"DATE"})) d.Type = ftDate;
    else if (is({"TIME"})) d.Type = ftTime;
    else if (is({"BLOB", "IMAGE", "VARBINARY", "BINARY"})) {
        d.Type = base == "BINARY" ? ftBytes : base == "VARBINARY" && !args.empty() ? ftVarBytes : ftBlob;
        d.Size = args.empty() ? 0 : args[0];
    } else if (is({"UNIQUEIDENTIFIER", "GUID"})) {
        d.Type = ftGuid;
        d.Size = 38;
    } else d.Type = ftString;
    return d;
}

bool LooksLikeDateTime(StringView s) {
    TDateTime dummy;
    return s.size() >= 19 && s.size() <= 23 && s[10] == u' ' && TryDbTextToDateTime(s, dummy);
}

// A text column's value. Plain ASCII (nearly every value) is widened from the stored UTF-8 as it
// stands, which spares SQLite its own UTF-16 copy; anything else goes through SQLite's conversion.
String ColumnText(sqlite3_stmt* St, int Col) {
    const auto* p = sqlite3_column_text(St, Col);
    const int n = sqlite3_column_bytes(St, Col);
    unsigned char any = 0;
    for (int i = 0; i < n; ++i) any |= p[i];
    if (any < 0x80) return String(p, p + n);
    return FromSqlite16(sqlite3_column_text16(St, Col), sqlite3_column_bytes16(St, Col));
}

// A date column stored as text: read in place when it is short plain ASCII (a stored date is), with no
// text made unless it does not read as a date.
Variant ColumnDateText(sqlite3_stmt* St, int Col) {
    const auto* p = sqlite3_column_text(St, Col);
    const int n = sqlite3_column_bytes(St, Col);
    Char buffer[40];
    unsigned char any = 0;
    for (int i = 0; i < n && i < 40; ++i) any |= p[i];
    if (n <= 40 && any < 0x80) {
        for (int i = 0; i < n; ++i) buffer[i] = p[i];
        const StringView text(buffer, static_cast<size_t>(n));
        TDateTime dt;
        if (TryDbTextToDateTime(text, dt)) return Variant::FromDateTime(dt);
        return Variant(String(text));
    }
    TDateTime dt;
    const String s = FromSqlite16(sqlite3_column_text16(St, Col), sqlite3_column_bytes16(St, Col));
    if (TryDbTextToDateTime(s, dt)) return Variant::FromDateTime(dt);
    return Variant(s);
}

// The type of an expression column, from its first value.
TFieldType TypeOfValue(sqlite3_stmt* St, int Col) {
    switch (sqlite3_column_type(St, Col)) {
        case SQLITE_INTEGER: {
            const int64_t v = sqlite3_column_int64(St, Col);
            return v >= INT32_MIN && v <= INT32_MAX ? ftInteger : ftLargeint;
        }
        case SQLITE_FLOAT: return ftFloat;
        case SQLITE_BLOB: return ftBlob;
        case SQLITE_TEXT: {
            const String s = FromSqlite16(sqlite3_column_text16(St, Col), sqlite3_column_bytes16(St, Col));
            return LooksLikeDateTime(s) ? ftDateTime : ftString;
        }
        default: return ftString;
    }
}

Variant ReadValue(sqlite3_stmt* St, int Col, TFieldType Type) {
    const int storage = sqlite3_column_type(St, Col);
    if (storage == SQLITE_NULL) return Null();
    switch (Type) {
        case ftBoolean: return Variant(sqlite3_column_int64(St, Col) != 0);
        case ftSmallint: return Variant::FromInteger(sqlite3_column_int64(St, Col), varSmallint);
        case ftByte: return Variant::FromInteger(sqlite3_column_int64(St, Col), varByte);
        case ftWord: return Variant::FromInteger(sqlite3_column_int64(St, Col), varWord);
        case ftInteger:
        case ftAutoInc:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
                const int64_t v = sqlite3_column_int64(St, Col);
                if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int>(v));
                return Variant(v);
            }
            break;
        case ftLargeint:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return Variant(static_cast<int64_t>(sqlite3_column_int64(St, Col)));
            break;
        case ftFloat:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return Variant(sqlite3_column_double(St, Col));
            break;
        case ftCurrency:
        case ftBCD:
            if (storage == SQLITE_INTEGER) return Variant(Currency::FromRaw(sqlite3_column_int64(St, Col) * Currency::Scale));
            if (storage == SQLITE_FLOAT) return Variant(Currency::FromDouble(sqlite3_column_double(St, Col)));
            break;
        case ftFMTBcd:
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return Variant(sqlite3_column_double(St, Col));
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            if (storage == SQLITE_TEXT) return ColumnDateText(St, Col);
            if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) return Variant::FromDateTime(sqlite3_column_double(St, Col));
            break;
        default: break;
    }
    switch (storage) {
        case SQLITE_INTEGER: {
            const int64_t v = sqlite3_column_int64(St, Col);
            if (v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<int>(v));
            return Variant(v);
        }
        case SQLITE_FLOAT: return Variant(sqlite3_column_double(St, Col));
        case SQLITE_BLOB: {
            // Bytes as a text of one code unit per byte.
            const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(St, Col));
            const int n = sqlite3_column_bytes(St, Col);
            String s;
            s.reserve(n);
            for (int i = 0; i < n; ++i) s.push_back(p[i]);
            return Variant(std::move(s));
        }
        default: return Variant(ColumnText(St, Col));
    }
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
        case varDate: {
            const String s = DateTimeToDbText(V.AsDateTime());
            return sqlite3_bind_text16(St, Index, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        }
        case varUString: {
            const String& s = V.AsString();
            return sqlite3_bind_text16(St, Index, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        }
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

struct TStatement {
    sqlite3_stmt* St = nullptr;
    ~TStatement() { sqlite3_finalize(St); }
};

// Conversions to bit come back as Boolean fields, as from SQL Server.
void MarkBooleanColumns(TDbResultSet& Set, const std::vector<int>& Columns) {
    const int count = static_cast<int>(Set.Columns.size());
    for (int c : Columns) {
        const int at = c >= 0 ? c : count + c;
        if (at < 0 || at >= count) continue;
        Set.Columns[at].DataType = ftBoolean;
        for (auto& row : Set.Rows)
            if (!row[at].IsNull()) row[at] = Variant(row[at].AsInt64() != 0);
    }
}

}  // namespace

struct TSqliteBackend::TBatch {
    const std::vector<Variant>& Params;
    std::map<String, Variant> Variables;  // by name in upper case, with "@"
    TDbResult Result;
};

TSqliteBackend::~TSqliteBackend() { Close(); }

void TSqliteBackend::Fail(int Rc) const {
    const int primary = Rc & 0xFF;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw EDbError(kLockTimeoutText, 1222, u"HYT00", false);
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
    try {
        sqlite3_extended_result_codes(FDb, 1);
        Exec("PRAGMA journal_mode=WAL");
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
    SetLockTimeout(-1);  // as a new SQL Server session: wait for ever
    FSpid = NextSpid++;
    std::lock_guard lock(SessionsLock());
    Sessions()[FSpid] = this;
}

void TSqliteBackend::Close() noexcept {
    if (!FDb) return;
    {
        std::lock_guard lock(SessionsLock());
        Sessions().erase(FSpid);
    }
    if (!sqlite3_get_autocommit(FDb)) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    FTranCount = 0;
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
    rc = RegisterSqliteTsqlFunctions(FDb);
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
    if (FTranCount == 0) Exec("BEGIN");
    ++FTranCount;
}

void TSqliteBackend::Commit() {
    RequireOpen();
    if (FTranCount == 0) throw EDbError(u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3902, u"25000", false);
    if (sqlite3_get_autocommit(FDb)) {
        FTranCount = 0;
        throw EDbError(u"The transaction was rolled back by the database and cannot be committed.", 3930, u"25000", false);
    }
    Exec("COMMIT");
    FTranCount = 0;
}

void TSqliteBackend::Rollback() {
    RequireOpen();
    if (FTranCount == 0) throw EDbError(u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3903, u"25000", false);
    FTranCount = 0;
    if (!sqlite3_get_autocommit(FDb)) Exec("ROLLBACK");
}

TDbResult TSqliteBackend::Execute(StringView Sql, const std::vector<Variant>& Params) {
    RequireOpen();
    FLastStatement = String(Sql);
    TTsqlPlan plan;
    try {
        plan = TranslateTsql(Sql);
    } catch (const ETsqlUnsupported& e) {
        FLastError = 0;
        throw EDbError(e.Message(), 0, u"42000", false);
    }
    if (plan.ParamCount > static_cast<int>(Params.size()))
        throw EDbError(u"The statement has " + IntToStr(plan.ParamCount) + u" parameters, but " + IntToStr(Params.size()) +
                           u" values were given.",
                       0, u"07002", false);
    TBatch batch{Params, {}, {}};
    RunSteps(plan.Steps, batch);
    return std::move(batch.Result);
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
                throw EDbError(u"The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3903, u"25000", false);
            Exec(("ROLLBACK TO " + SavepointName(Step.Names[0])).c_str());
            return;
        case TTsqlStepKind::SaveTran:
            if (FTranCount == 0)
                throw EDbError(u"The SAVE TRANSACTION request has no corresponding BEGIN TRANSACTION.", 628, u"25000", false);
            Exec(("SAVEPOINT " + SavepointName(Step.Names[0])).c_str());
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
            if (!found) throw EDbError(u"Invalid SPID " + VarToStr(spid) + u" specified.", 7940, u"42000", false);
            TDbResultSet set;
            set.Columns = {{u"EventType", ftString, 30}, {u"Parameters", ftSmallint}, {u"EventInfo", ftString, 4000}};
            set.Rows.push_back({Variant(u"Language Event"), Variant::FromInteger(0, varSmallint), Variant(text)});
            Batch.Result.Sets.push_back(std::move(set));
            return;
        }
        case TTsqlStepKind::Exec: {
            const TSqliteProcedureEntry* entry = FindSqliteProcedureEntry(Step.Names[0]);
            if (!entry)
                throw EDbError(u"Could not find stored procedure '" + Step.Names[0] + u"' on the embedded database.", 2812,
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
                                           8144, u"42000", false);
                        a.Name = entry->Params[i].Name;
                    }
                    args.push_back(std::move(a));
                }
            }
            const String statement = FLastStatement;  // the stand-in's own statements do not replace it
            TDbResult r = entry->Procedure(*this, args);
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
    if (rc == SQLITE_OK) rc = sqlite3_step(st.St);
    if (rc == SQLITE_DONE) return;
    const int primary = rc & 0xFF;
    FLastError = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? 1222 : rc;
    if (FLastError == 1222) Fail(rc);
    throw EDbError(u"The embedded database cannot lock " + Tables[0] + u" for update (UPDLOCK): " +
                       Utf8ToString(sqlite3_errmsg(FDb)),
                   rc, u"42000", false);
}

void TSqliteBackend::RunSql(const String& Sql, TBatch& Batch, TDbResultSet* Into, bool CountChanges) {
    TStatement st;
    int rc = sqlite3_prepare16_v2(FDb, Sql.data(), static_cast<int>(Sql.size() * 2), &st.St, nullptr);
    if (rc != SQLITE_OK) {
        FLastError = rc;
        Fail(rc);
    }
    const int count = sqlite3_bind_parameter_count(st.St);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(st.St, i);
        if (!name) continue;
        if (name[0] == '?' || (name[0] == ':' && name[1] == 'p')) {
            const size_t k = static_cast<size_t>(std::atoi(name + (name[0] == '?' ? 1 : 2)));
            if (k >= 1 && k <= Batch.Params.size()) rc = BindValue(st.St, i, Batch.Params[k - 1]);
        } else if (name[0] == '@') {
            auto it = Batch.Variables.find(UpperCase(Utf8ToString(name)));
            if (it == Batch.Variables.end())
                throw EDbError(u"Must declare the scalar variable \"" + Utf8ToString(name) + u"\".", 137, u"42000", false);
            rc = BindValue(st.St, i, it->second);
        }
        if (rc != SQLITE_OK) Fail(rc);
    }
    const int columns = sqlite3_column_count(st.St);
    std::vector<TDeclared> declared(columns);
    int64_t rows = 0;
    bool described = false;
    auto describe = [&](bool HaveRow) {
        described = true;
        if (!Into) return;
        for (int c = 0; c < columns; ++c) {
            declared[c] = ParseDeclared(sqlite3_column_decltype(st.St, c));
            if (declared[c].Type == ftUnknown) declared[c].Type = HaveRow ? TypeOfValue(st.St, c) : ftString;
            Into->Columns.push_back({FromSqlite16(sqlite3_column_name16(st.St, c),
                                                  static_cast<int>(std::char_traits<char16_t>::length(
                                                      static_cast<const char16_t*>(sqlite3_column_name16(st.St, c))) * 2)),
                                     declared[c].Type, declared[c].Size, declared[c].Precision, declared[c].Scale});
        }
    };
    while ((rc = sqlite3_step(st.St)) == SQLITE_ROW) {
        if (!described) describe(true);
        ++rows;
        if (!Into) continue;
        TDbRow row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) row.push_back(ReadValue(st.St, c, declared[c].Type));
        Into->Rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        FLastError = (rc & 0xFF) == SQLITE_BUSY ? 1222 : rc;
        Fail(rc);
    }
    if (!described && columns > 0) describe(false);
    FLastError = 0;
    if (columns > 0) {
        FLastRowCount = rows;
    } else {
        const bool isDml = !sqlite3_stmt_readonly(st.St);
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
