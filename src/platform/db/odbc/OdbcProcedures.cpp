// The procedure calls of the ODBC backend (see OdbcBackend.h): the parameters the driver describes and
// the call escape, each parameter bound in its direction and the outputs read back.
#include "platform/db/odbc/OdbcInternal.h"

#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <string>

using namespace Odbc;

namespace {

// The bound form of a procedure parameter: a buffer the driver may write back into.
struct TProcBound {
    // KindOf picks which one of Int, Dbl, Ts and Text is in use. Ind is the length or NULL
    // indicator, sent with the value and overwritten by the driver for outputs; it starts as NULL.
    SQLBIGINT Int = 0;
    double Dbl = 0;
    SQL_TIMESTAMP_STRUCT Ts{};
    std::vector<char16_t> Text;
    SQLLEN Ind = SQL_NULL_DATA;
};

// BindProc and ReadProc both choose by this kind, so a value is read back from the same buffer it
// was bound to.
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
    // Types not listed travel as text.
    default: return pkText;
    }
}

// Meant for the pkInt types. The rest of them, ftWord among them, go as a 32-bit integer, wide
// enough for 65535, which a signed SQL_SMALLINT cannot hold.
SQLSMALLINT SqlTypeOf(TFieldType T) {
    switch (T) {
    case ftSmallint: return SQL_SMALLINT;
    case ftByte: return SQL_TINYINT;
    case ftBoolean: return SQL_BIT;
    case ftLargeint: return SQL_BIGINT;
    default: return SQL_INTEGER;
    }
}

// Capacity of a text parameter in UTF-16 units, in both directions; a longer input is cut to it.
constexpr size_t kProcTextChars = 4000;

// The driver keeps the addresses inside B until the statement has run and writes outputs there, so
// B must neither move nor go before then.
void BindProc(SQLHSTMT St, SQLUSMALLINT Index, const TDbProcParam& P, TProcBound& B) {
    const SQLSMALLINT io = P.Direction == pdInput         ? SQL_PARAM_INPUT
                           : P.Direction == pdInputOutput ? SQL_PARAM_INPUT_OUTPUT
                                                          : SQL_PARAM_OUTPUT;
    // An unset or Null value is sent as NULL. Pure outputs and the return status ignore a value
    // left from an earlier run.
    const bool hasValue = P.Direction != pdOutput && P.Direction != pdResult && !P.Value.IsEmpty() && !P.Value.IsNull();
    // The return status is an integer whatever type the parameter carries; ReadProc applies the
    // same rule.
    const TFieldType type = P.Direction == pdResult ? ftInteger : P.DataType;
    B.Ind = hasValue ? 0 : SQL_NULL_DATA;
    SQLRETURN rc = SQL_ERROR;  // set by the bind of each kind below
    switch (KindOf(type)) {
    case pkInt:
        // A boolean is sent as exactly 1 or 0.
        if (hasValue) B.Int = P.Value.VarType() == varBoolean ? (P.Value.AsBoolean() ? 1 : 0) : P.Value.AsInt64();
        rc = SQLBindParameter(St, Index, io, SQL_C_SBIGINT, SqlTypeOf(type), 19, 0, &B.Int, 0, &B.Ind);
        break;
    case pkFloat:
        if (hasValue) B.Dbl = P.Value.AsDouble();
        rc = SQLBindParameter(St, Index, io, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &B.Dbl, 0, &B.Ind);
        break;
    case pkDate: {
        if (hasValue) B.Ts = Timestamp(P.Value.AsDateTime());
        // 23 is the length of a timestamp written with milliseconds: 10 for the date, 1 for the
        // space, 8 for the time, 1 for the point and 3 digits.
        rc = SQLBindParameter(St, Index, io, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &B.Ts, sizeof B.Ts,
                              &B.Ind);
        break;
    }
    case pkDecimal:
    case pkText: {
        const bool decimal = KindOf(type) == pkDecimal;
        String value = hasValue ? (decimal && P.Value.VarType() == varCurrency ? CurrToStr(P.Value.AsCurrency())
                                                                               : VarToStr(P.Value))
                                : String();
        if (value.size() > kProcTextChars) value.resize(kProcTextChars);
        // The buffer has its full size even for a short input, because the driver may write a
        // longer output into it. The extra unit holds the terminator.
        B.Text.assign(kProcTextChars + 1, u'\0');
        std::copy(value.begin(), value.end(), B.Text.begin());
        // Lengths are in bytes here: "abc" gives 6.
        if (hasValue) B.Ind = static_cast<SQLLEN>(value.size() * 2);
        // Decimals travel as text, so they do not pass through a double on the way in. ftFMTBcd is
        // declared with 38 digits, 10 of them decimals, the others with 19 and 4.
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
    // Also the result when the driver wrote nothing to an output, as its indicator was bound as
    // NULL.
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
        // The fraction is in nanoseconds, so 123000000 becomes 123 milliseconds. A year of 0 or an
        // invalid date leaves the date part at 0.
        TryEncodeTime(B.Ts.hour, B.Ts.minute, B.Ts.second, static_cast<int>(B.Ts.fraction / 1000000), time);
        return Variant::FromDateTime(ComposeDateTime(date, time));
    }
    default: {
        // The text ends at the first zero. If "abcdef" was sent and "xy" came back, the terminator
        // after "xy" hides the rest of the old input.
        size_t chars = 0;
        while (chars < B.Text.size() && B.Text[chars] != u'\0') ++chars;
        String text(B.Text.data(), chars);
        if (KindOf(type) == pkDecimal) {
            // Currency and BCD values come back as exact ten-thousandths, ftFMTBcd as a double.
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
        // An empty schema is passed as null, which leaves the search open to every schema.
        Check(SQLProcedureColumnsW(st.H, nullptr, 0, schema.empty() ? nullptr : W(schema),
                                   static_cast<SQLSMALLINT>(schema.size()), W(name),
                                   static_cast<SQLSMALLINT>(name.size()), nullptr, 0),
              SQL_HANDLE_STMT, st.H);
        SQLRETURN rc;
        while ((rc = SQLFetch(st.H)) != SQL_NO_DATA) {
            Check(rc, SQL_HANDLE_STMT, st.H);
            String column;
            // Columns are read from left to right, as many drivers require of SQLGetData: name,
            // kind, type, size and digits. A NULL size or digits leaves the variable at its
            // initial 0.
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

// With a = 5, b unset, an output c, d unset and a return status, the text is {? = call
// [dbo].[p](?, , ?)}: b keeps an empty place and d is dropped. Three markers are bound, for the
// status, a and c. If the run throws, the parameters keep their old values.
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
    const auto sent = [&](size_t k) {
        // Unset differs from Null: a Null input is sent as NULL and overrides the procedure's
        // default. Parameters of other directions get a marker even when unset.
        return Params[order[k]].Direction != pdInput || !Params[order[k]].Value.IsEmpty();
    };
    const size_t first = status ? 1 : 0;
    size_t last = order.size();
    while (last > first && !sent(last - 1)) --last;
    std::vector<size_t> bind;  // the places in order that get a marker
    if (status) bind.push_back(0);
    // With nothing left to send, the parentheses are left out as well.
    if (last > first) {
        text += u"(";
        for (size_t k = first; k < last; ++k) {
            // The comma comes before the skip, so an omitted input still holds its position.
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
    // Sized once before binding, since the driver keeps pointers into the elements.
    std::vector<TProcBound> bound(bind.size());
    for (size_t m = 0; m < bind.size(); ++m)
        BindProc(st.H, static_cast<SQLUSMALLINT>(m + 1), Params[order[bind[m]]], bound[m]);
    TDbResult result = Run(st.H, &text);
    // Output values are complete once every result has been read (Run drains them all).
    for (size_t m = 0; m < bind.size(); ++m) {
        // The way back from marker to parameter: bind gives the place in order, and order the
        // index in Params.
        TDbProcParam& p = Params[order[bind[m]]];
        if (p.Direction != pdInput) p.Value = ReadProc(p, bound[m]);
    }
    return result;
}
