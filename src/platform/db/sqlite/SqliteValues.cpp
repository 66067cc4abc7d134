// The values between the library and SQLite in the embedded database backend: a parameter's value
// bound to a statement, and the values an SQL function of the session takes and gives back.
#include "platform/db/sqlite/SqliteBackendInternal.h"

#include "platform/db/sqlite/SqliteColumns.h"

#include <string>

namespace {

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

}  // namespace

namespace SqliteBackendInternal {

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

String ValueText16(sqlite3_value* V) { return FromSqlite16(sqlite3_value_text16(V), sqlite3_value_bytes16(V)); }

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

}  // namespace SqliteBackendInternal
