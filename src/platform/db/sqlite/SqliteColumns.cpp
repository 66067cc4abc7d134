// The values of the embedded database's result columns (see SqliteColumns.h).
#include "platform/db/sqlite/SqliteColumns.h"

#include "platform/db/sqlite/tsql/TsqlTypes.h"
#include "platform/rtl/DateTime.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

String FromSqlite16(const void* Text, int Bytes) {
    if (!Text) return String();
    return String(static_cast<const char16_t*>(Text), static_cast<size_t>(Bytes) / 2);
}

namespace {

String Two(int V) { return String(1, Char(u'0' + V / 10)) + Char(u'0' + V % 10); }

}  // namespace

// ---- dates: stored as "yyyy-mm-dd hh:nn:ss.zzz" ----------------------------------------------

String DateTimeToDbText(TDateTime V) {
    int y, m, d, h, n, s, z;
    DecodeDateTime(V, y, m, d, h, n, s, z);
    String out = IntToStr(y);
    while (out.size() < 4) out.insert(out.begin(), u'0');
    out += u"-" + Two(m) + u"-" + Two(d) + u" " + Two(h) + u":" + Two(n) + u":" + Two(s) + u".";
    out += Char(u'0' + z / 100);
    out += Two(z % 100);
    return out;
}

namespace {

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
        if (!Digits(s, 0, 4, y) || !Digits(s, 5, 2, m) || !Digits(s, 8, 2, d) || !TryEncodeDate(y, m, d, date))
            return false;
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
    Out = ComposeDateTime(date, time);
    return true;
}

// ---- column types --------------------------------------------------------------------------

struct TDeclared {
    TFieldType Type = ftUnknown;
    int Size = 0, Precision = 0, Scale = 0;
    bool Fixed = false;  // a text of the fixed length Size: char(n), nchar(n)
};

// The field of a server type ("varchar(40)", "decimal(19,4)", "datetime" ...: the translator's types
// read it), or of a type name SQLite has of its own (INTEGER, BLOB, CLOB, BOOLEAN ...).
TDeclared ParseDeclared(StringView Decl) {
    TDeclared d;
    if (Decl.empty()) return d;
    String name;
    for (const Char c : Decl) {
        if (c == u'(') break;
        if (c != u'[' && c != u']') name += c;
    }
    name = UpperCase(Trim(name));
    const bool sized = Decl.find(u'(') != StringView::npos;
    const TTsqlType t = name == u"TIMESTAMP" ? TTsqlType{} : TsqlTypeOf(Decl);
    using B = TTsqlBase;
    switch (t.Base) {
    case B::Char:
    case B::NChar:
        d.Type = ftString;
        d.Size = t.Length;
        d.Fixed = true;
        return d;
    case B::Varchar:
    case B::NVarchar:
        // without a length (or of max) a text of any length
        d.Type = !sized || t.Length == TTsqlType::MaxLength ? ftMemo : ftString;
        d.Size = d.Type == ftString ? t.Length : 0;
        return d;
    case B::Text:
    case B::NText: d.Type = ftMemo; return d;
    case B::Int: d.Type = ftInteger; return d;
    case B::SmallInt: d.Type = ftSmallint; return d;
    case B::TinyInt: d.Type = ftByte; return d;
    case B::BigInt: d.Type = ftLargeint; return d;
    case B::Bit: d.Type = ftBoolean; return d;
    case B::Real:
    case B::Float: d.Type = ftFloat; return d;
    case B::Money:
    case B::SmallMoney:
        d.Type = ftCurrency;
        d.Precision = 19;
        d.Scale = 4;
        return d;
    case B::Decimal:
        d.Precision = t.Precision;
        d.Scale = t.Scale;
        d.Type = d.Scale <= 4 && d.Precision <= 18 ? ftBCD : ftFMTBcd;
        return d;
    case B::SmallDateTime:
    case B::DateTime:
    case B::DateTime2: d.Type = ftDateTime; return d;
    case B::Date: d.Type = ftDate; return d;
    case B::Time: d.Type = ftTime; return d;
    case B::Binary:
        d.Type = ftBytes;
        d.Size = sized ? t.Length : 0;
        return d;
    case B::VarBinary:
        d.Type = sized && t.Length != TTsqlType::MaxLength ? ftVarBytes : ftBlob;
        d.Size = d.Type == ftVarBytes ? t.Length : 0;
        return d;
    case B::Image: d.Type = ftBlob; return d;
    case B::UniqueIdentifier:
        d.Type = ftGuid;
        d.Size = 38;
        return d;
    default: break;
    }
    // SQLite's own names
    auto is = [&](std::initializer_list<const char16_t*> names) {
        for (const char16_t* n : names)
            if (name == n) return true;
        return false;
    };
    if (is({u"TIMESTAMP"})) d.Type = ftDateTime;
    else if (is({u"CLOB", u"MEMO"})) d.Type = ftMemo;
    else if (is({u"MEDIUMINT"})) d.Type = ftInteger;
    else if (is({u"INT8"})) d.Type = ftLargeint;
    else if (is({u"IDENTITY", u"AUTOINC", u"AUTOINCREMENT"})) d.Type = ftAutoInc;
    else if (is({u"BOOLEAN"})) d.Type = ftBoolean;
    else if (is({u"BLOB"})) d.Type = ftBlob;
    else if (is({u"GUID"})) {
        d.Type = ftGuid;
        d.Size = 38;
    } else d.Type = ftString;
    return d;
}

TDeclared ParseDeclared(const char* Decl) { return Decl ? ParseDeclared(Utf8ToString(Decl)) : TDeclared{}; }

bool LooksLikeDateTime(StringView s) {
    TDateTime dummy;
    return s.size() >= 19 && s.size() <= 23 && s[10] == u' ' && TryDbTextToDateTime(s, dummy);
}

// Whether N bytes are plain ASCII, read eight at a time.
bool IsAscii(const unsigned char* P, int N) {
    uint64_t any = 0;
    int i = 0;
    for (; i + 8 <= N; i += 8) {
        uint64_t word;
        std::memcpy(&word, P + i, 8);
        any |= word;
    }
    for (; i < N; ++i) any |= P[i];
    return (any & 0x8080808080808080ULL) == 0;
}

// N bytes as as many code units, written over Into in the room it has.
void Widen(const unsigned char* P, int N, String& Into) {
    Into.resize(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) Into[static_cast<size_t>(i)] = P[i];
}

// A text column's value, written over Into (whose room it takes). Plain ASCII (nearly every value) is
// widened from the stored UTF-8 as it stands, which spares SQLite its own UTF-16 copy; anything else
// goes through SQLite's conversion.
void ColumnText(sqlite3_value* V, String& Into) {
    const auto* p = sqlite3_value_text(V);
    const int n = sqlite3_value_bytes(V);
    if (IsAscii(p, n)) {
        Widen(p, n, Into);
        return;
    }
    const auto* wide = static_cast<const char16_t*>(sqlite3_value_text16(V));
    Into.assign(wide, static_cast<size_t>(sqlite3_value_bytes16(V)) / 2);
}

// An integer as an Integer where it fits, else as an Int64.
void AssignInteger(Variant& Into, int64_t V) {
    Into.AssignInteger(V, V >= INT32_MIN && V <= INT32_MAX ? varInteger : varInt64);
}

// The form the database stores a date in, "yyyy-mm-dd hh:nn:ss.zzz", read straight from its bytes as
// TryDbTextToDateTime reads it; false for a text of any other form.
bool TryStoredDateTime(const unsigned char* P, int N, TDateTime& Out) {
    if (N != 23 || P[4] != '-' || P[7] != '-' || P[10] != ' ' || P[13] != ':' || P[16] != ':' || P[19] != '.')
        return false;
    bool good = true;
    auto number = [&](int At, int Count) {
        int v = 0;
        for (int i = At; i < At + Count; ++i) {
            const unsigned digit = static_cast<unsigned>(P[i]) - '0';
            good &= digit <= 9;  // no branch per digit: a stored date nearly always reads
            v = v * 10 + static_cast<int>(digit);
        }
        return v;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2), h = number(11, 2), n = number(14, 2),
              s = number(17, 2), ms = number(20, 3);
    TDateTime date, time;
    if (!good || !TryEncodeDate(y, m, d, date) || !TryEncodeTime(h, n, s, ms, time)) return false;
    Out = ComposeDateTime(date, time);
    return true;
}

// A date column stored as text, written over Into: read in place when it is short plain ASCII (a stored
// date is), with no text made unless it does not read as a date.
void ColumnDateText(sqlite3_value* V, Variant& Into, TSqliteDateMemo* Memo) {
    const auto* p = sqlite3_value_text(V);
    const int n = sqlite3_value_bytes(V);
    constexpr int kStored = sizeof(TSqliteDateMemo::Text);
    if (Memo && Memo->Set && n == kStored && std::memcmp(p, Memo->Text, kStored) == 0)
        return Into.AssignDateTime(Memo->Value);
    if (TDateTime stored; TryStoredDateTime(p, n, stored)) {
        if (Memo) {
            std::memcpy(Memo->Text, p, kStored);
            Memo->Value = stored;
            Memo->Set = true;
        }
        return Into.AssignDateTime(stored);
    }
    if (n <= 40 && IsAscii(p, n)) {
        Char buffer[40];
        for (int i = 0; i < n; ++i) buffer[i] = p[i];
        const StringView text(buffer, static_cast<size_t>(n));
        TDateTime dt;
        if (TryDbTextToDateTime(text, dt)) return Into.AssignDateTime(dt);
        Into.ResetToString().assign(text);
        return;
    }
    TDateTime dt;
    String s = FromSqlite16(sqlite3_value_text16(V), sqlite3_value_bytes16(V));
    if (TryDbTextToDateTime(s, dt)) return Into.AssignDateTime(dt);
    Into.ResetToString() = std::move(s);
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

}  // namespace

void ReadSqliteValue(sqlite3_stmt* St, int Col, TFieldType Type, Variant& Into, TSqliteDateMemo* Memo, int PadTo) {
    // The column's value object answers without the statement's checks on every call (one session is
    // used by one thread at a time).
    sqlite3_value* const value = sqlite3_column_value(St, Col);
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL) return Into.AssignNull();
    switch (Type) {
    case ftBoolean: return Into.AssignBoolean(sqlite3_value_int64(value) != 0);
    case ftSmallint: return Into.AssignInteger(sqlite3_value_int64(value), varSmallint);
    case ftByte: return Into.AssignInteger(sqlite3_value_int64(value), varByte);
    case ftWord: return Into.AssignInteger(sqlite3_value_int64(value), varWord);
    case ftInteger:
    case ftAutoInc:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return AssignInteger(Into, sqlite3_value_int64(value));
        break;
    case ftLargeint:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return Into.AssignInteger(sqlite3_value_int64(value), varInt64);
        break;
    case ftFloat:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return Into.AssignDouble(sqlite3_value_double(value));
        break;
    case ftCurrency:
    case ftBCD:
        if (storage == SQLITE_INTEGER)
            return Into.AssignCurrency(Currency::FromRaw(sqlite3_value_int64(value) * Currency::Scale));
        if (storage == SQLITE_FLOAT) return Into.AssignCurrency(Currency::FromDouble(sqlite3_value_double(value)));
        break;
    case ftFMTBcd:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) return Into.AssignDouble(sqlite3_value_double(value));
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        if (storage == SQLITE_TEXT) return ColumnDateText(value, Into, Memo);
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            return Into.AssignDateTime(sqlite3_value_double(value));
        break;
    default: break;
    }
    switch (storage) {
    case SQLITE_INTEGER: return AssignInteger(Into, sqlite3_value_int64(value));
    case SQLITE_FLOAT: return Into.AssignDouble(sqlite3_value_double(value));
    case SQLITE_BLOB: {
        // Bytes as a text of one code unit per byte.
        const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(value));
        const int n = sqlite3_value_bytes(value);
        Widen(p, n, Into.ResetToString());
        return;
    }
    default: {
        String& text = Into.ResetToString();
        ColumnText(value, text);
        if (text.size() < static_cast<size_t>(PadTo)) text.resize(static_cast<size_t>(PadTo), u' ');
        return;
    }
    }
}

std::vector<TDbColumn> DescribeSqliteColumns(sqlite3_stmt* St, bool HaveRow, const std::vector<String>* Types,
                                             std::vector<int>* PadTo) {
    const int columns = sqlite3_column_count(St);
    std::vector<TDbColumn> out;
    out.reserve(static_cast<size_t>(columns));
    if (PadTo) PadTo->assign(static_cast<size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) {
        const auto at = static_cast<size_t>(c);
        const bool typed = Types && at < Types->size() && !(*Types)[at].empty();
        TDeclared declared;
        if (typed && (*Types)[at] == TsqlTextValueType) declared.Type = ftString;
        else declared = typed ? ParseDeclared(StringView((*Types)[at])) : ParseDeclared(sqlite3_column_decltype(St, c));
        if (PadTo && declared.Fixed && declared.Type == ftString) (*PadTo)[at] = declared.Size;
        if (declared.Type == ftUnknown) declared.Type = HaveRow ? TypeOfValue(St, c) : ftString;
        const auto* name = static_cast<const char16_t*>(sqlite3_column_name16(St, c));
        out.push_back({FromSqlite16(name, static_cast<int>(std::char_traits<char16_t>::length(name) * 2)),
                       declared.Type, declared.Size, declared.Precision, declared.Scale});
    }
    return out;
}

namespace {

bool Prepare(sqlite3* Db, const char* Sql, sqlite3_stmt*& St) {
    if (St) return true;
    if (sqlite3_prepare_v3(Db, Sql, -1, SQLITE_PREPARE_PERSISTENT, &St, nullptr) == SQLITE_OK) return true;
    sqlite3_finalize(std::exchange(St, nullptr));
    return false;
}

int64_t ReadCookie(sqlite3_stmt* St) {
    const int64_t v = sqlite3_step(St) == SQLITE_ROW ? sqlite3_column_int64(St, 0) : -1;
    sqlite3_reset(St);
    return v;
}

}  // namespace

int64_t TSqliteSchemaVersion::Read(sqlite3* Db) {
    if (!Prepare(Db, "PRAGMA schema_version", FMain) || !Prepare(Db, "PRAGMA temp.schema_version", FTemp)) return -1;
    const int64_t main = ReadCookie(FMain);
    const int64_t temp = main < 0 ? -1 : ReadCookie(FTemp);
    if (temp < 0) return -1;
    // The database's cookie is a 32-bit counter; the temporary schema's, which only this session
    // changes, stays far below 2^31: one number tells the pairs apart.
    return static_cast<int64_t>((static_cast<uint64_t>(main) & 0xFFFFFFFFu) << 31 |
                                (static_cast<uint64_t>(temp) & 0x7FFFFFFFu));
}

void TSqliteSchemaVersion::Close() noexcept {
    sqlite3_finalize(std::exchange(FMain, nullptr));
    sqlite3_finalize(std::exchange(FTemp, nullptr));
}

const std::vector<TTsqlColumn>& TSqliteTableColumns::Columns(sqlite3* Db, const String& Table) {
    if (!Prepare(Db, "SELECT name, type FROM pragma_table_info(?1)", FQuery)) return FUnread;
    const int64_t schema = FVersion.Read(Db);
    if (schema < 0) return FUnread;
    // A table's entry is read again in place when the schema has changed since, so that a list
    // handed out earlier stays a valid list.
    TTable& entry = FTables[UpperCase(Table)];
    if (entry.Schema == schema) return entry.Columns;
    std::vector<TTsqlColumn> columns;
    if (sqlite3_bind_text16(FQuery, 1, Table.data(), static_cast<int>(Table.size() * 2), SQLITE_TRANSIENT) == SQLITE_OK)
        while (sqlite3_step(FQuery) == SQLITE_ROW)
            columns.push_back({FromSqlite16(sqlite3_column_text16(FQuery, 0), sqlite3_column_bytes16(FQuery, 0)),
                               FromSqlite16(sqlite3_column_text16(FQuery, 1), sqlite3_column_bytes16(FQuery, 1))});
    sqlite3_reset(FQuery);
    sqlite3_clear_bindings(FQuery);
    entry.Columns = std::move(columns);
    entry.Schema = schema;
    return entry.Columns;
}

void TSqliteTableColumns::Close() noexcept {
    FVersion.Close();
    sqlite3_finalize(std::exchange(FQuery, nullptr));
    FTables.clear();
}
