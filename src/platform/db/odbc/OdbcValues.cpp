// The values of the ODBC backend (see OdbcInternal.h): the field types of the driver's types, columns
// read into variants (long texts in pieces, decimals exactly) and variants bound as parameters.
#include "platform/db/odbc/OdbcInternal.h"

#include "platform/rtl/DateTime.h"

#include <string>

namespace Odbc {

// Size and Digits are the column's size and decimal digits as the driver describes them. They
// matter only for short texts and decimals; a type not listed falls back to ftString, which
// ReadValue fetches as wide text.
TFieldType OdbcFieldType(SQLSMALLINT Type, SQLULEN Size, SQLSMALLINT Digits) {
    switch (Type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    // The limit is inclusive: a size of 8000 is still ftString, while 8001, or 0 for no stated
    // length, gives ftMemo.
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
    // Both limits must hold: decimal(19,4) gives ftBCD, but decimal(19,5) and decimal(20,4) give
    // ftFMTBcd. ReadValue turns the first into a Currency and the second into a double.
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
    // Cleared first, since the pieces are appended and a NULL must leave no earlier text behind.
    Out.clear();
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(St, Col, CType, buf, sizeof buf, &ind);
        // Tested before Check because it marks the end of a value whose pieces have all been
        // fetched, not an error.
        if (rc == SQL_NO_DATA) return true;
        Check(rc, SQL_HANDLE_STMT, St);
        if (ind == SQL_NULL_DATA) return false;
        // The driver ends each piece of wide text with a two-byte zero, so a full buffer carries
        // 8190 bytes of text; binary pieces have no terminator and use all 8192.
        const size_t terminator = CType == SQL_C_WCHAR ? 2 : 0;
        // ind is the length left before this call, not the bytes put into buf. A wide text of
        // 20000 bytes reports 20000, 11810 and 3620, giving pieces of 8190, 8190 and 3620.
        // SQL_NO_TOTAL is negative, so it must be tested before the cast to size_t.
        size_t got = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > sizeof buf - terminator)
                         ? sizeof buf - terminator
                         : static_cast<size_t>(ind);
        if (CType == SQL_C_WCHAR) {
            got -= got % 2;
            Out.append(reinterpret_cast<const char16_t*>(buf), got / 2);
        } else {
            // Each byte becomes one character from 0 to 255; without the unsigned cast, 0xFF could
            // be sign-extended to 0xFFFF.
            for (size_t i = 0; i < got; ++i) Out.push_back(static_cast<unsigned char>(buf[i]));
        }
        // A truncated piece returns SQL_SUCCESS_WITH_INFO instead, and the loop fetches the next
        // one.
        if (rc == SQL_SUCCESS) return true;
    }
}

// A decimal's text as exact ten-thousandths.
Currency DecimalText(const String& s) {
    // For "-12.345", units ends as 12 and frac as 345 with three digits, which is padded to 3450;
    // raw is then 123450, and the sign is applied last.
    int64_t units = 0, frac = 0;
    int fracDigits = 0;
    bool neg = false, point = false;
    for (Char c : s) {
        if (c == u'-') neg = true;
        else if (c == u'.' || c == u',') point = true;
        else if (c >= u'0' && c <= u'9') {
            // Decimals past the fourth are dropped, not rounded: 1.23456 gives 12345
            // ten-thousandths.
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
        // Every integer type is fetched as 64 bits and narrowed afterwards to the variant type of
        // its field.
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
        // Year 0 or a date that cannot be encoded leaves the date part at 0, so the time of day
        // still comes through.
        if (ts.year != 0 && !TryEncodeDate(ts.year, ts.month, ts.day, date)) date = 0;
        // The fraction is in nanoseconds: 123000000 becomes 123 milliseconds, and anything finer
        // is cut off.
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
    // Milliseconds go back to nanoseconds, the reverse of the division in ReadValue.
    return {static_cast<SQLSMALLINT>(y),           static_cast<SQLUSMALLINT>(m), static_cast<SQLUSMALLINT>(d),
            static_cast<SQLUSMALLINT>(h),          static_cast<SQLUSMALLINT>(n), static_cast<SQLUSMALLINT>(s),
            static_cast<SQLUINTEGER>(z) * 1000000u};
}

// SQLBindParameter keeps addresses and the driver reads them at execution, so B must stay in place
// and unchanged until then, and each parameter of a statement needs its own.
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
        // Sent as decimal text, so the four decimals do not pass through a binary floating-point
        // number.
        B.Text = CurrToStr(V.AsCurrency());
        B.Ind = static_cast<SQLLEN>(B.Text.size() * 2);
        rc =
            SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_DECIMAL, 19, 4, B.Text.data(), B.Ind, &B.Ind);
        break;
    case varDate: {
        B.Ts = Timestamp(V.AsDateTime());
        rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &B.Ts, 0,
                              nullptr);
        break;
    }
    case varUString:
        B.Text = V.AsString();
        // The indicator counts bytes, two for each UTF-16 unit: "abc" gives 6.
        B.Ind = static_cast<SQLLEN>(B.Text.size() * 2);
        // An empty text is declared with column size 1, as a size of 0 may be refused; the
        // indicator of 0 still makes the value empty.
        rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, B.Text.empty() ? 1 : B.Text.size(),
                              0, B.Text.data(), B.Ind, &B.Ind);
        break;
    case varArray | varByte: {
        // The bytes stay in the caller's value, which outlives the statement. Past 8000 bytes
        // (SQL Server's longest varbinary(n)) they go as a long binary value.
        const std::string& bytes = V.AsBytes();
        B.Ind = static_cast<SQLLEN>(bytes.size());
        rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_BINARY,
                              bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY, bytes.empty() ? 1 : bytes.size(),
                              0, const_cast<char*>(bytes.data()), B.Ind, &B.Ind);
        break;
    }
    default:
        // Only ordinal values may go on to the 64-bit binding below; other types are refused
        // before anything is bound.
        if (!V.IsOrdinal())
            throw EDbError(u"A parameter of type " + VarTypeAsText(V.VarType()) + u" cannot be sent to the database.",
                           0, u"07006", false);
        B.Int = V.AsInt64();
        // True is sent as 1 whatever integer AsInt64 gives for it.
        if (V.VarType() == varBoolean) B.Int = V.AsBoolean() ? 1 : 0;
        rc = SQLBindParameter(St, Index, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &B.Int, 0, nullptr);
        break;
    }
    Check(rc, SQL_HANDLE_STMT, St);
}

}  // namespace Odbc
