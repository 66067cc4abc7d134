// The parts of the ODBC backend (OdbcBackend.h) shared by its files: the diagnostics of a handle
// (OdbcDiagnostics.cpp) and the binding and reading of values (OdbcValues.cpp). The session and the
// execution of statements are OdbcBackend.cpp, the procedure calls OdbcProcedures.cpp. Internal to the
// backend.
#pragma once

#include "platform/db/odbc/OdbcBackend.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters are UTF-16 code units");

namespace Odbc {

inline SQLWCHAR* W(String& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

// A statement handle, freed when it goes.
struct TStmt {
    SQLHSTMT H = SQL_NULL_HSTMT;
    ~TStmt() {
        if (H) SQLFreeHandle(SQL_HANDLE_STMT, H);
    }
};

// ---- diagnostics (OdbcDiagnostics.cpp) -------------------------------------------------------

// The states of a connection that is gone.
bool IsLostState(const String& State);

struct TDiag {
    String Message;
    String State;
    int Native = 0;
    bool Lost = false;
};

// Every diagnostic record of a handle, joined by line ends; the first one's state and code.
TDiag Diagnostics(SQLSMALLINT Type, SQLHANDLE Handle);
[[noreturn]] void Raise(SQLSMALLINT Type, SQLHANDLE Handle);
// Raises the handle's diagnostics unless Rc is a success or SQL_NO_DATA.
void Check(SQLRETURN Rc, SQLSMALLINT Type, SQLHANDLE Handle);

// ---- values (OdbcValues.cpp) -----------------------------------------------------------------

// The field type of a column or parameter of the driver's type.
TFieldType OdbcFieldType(SQLSMALLINT Type, SQLULEN Size, SQLSMALLINT Digits);
// Reads a text or binary column in pieces; false for NULL.
bool ReadLong(SQLHSTMT St, SQLUSMALLINT Col, SQLSMALLINT CType, String& Out);
// A decimal's text as exact ten-thousandths.
Currency DecimalText(const String& s);
// A column of the current row, read as the field type says; Null for NULL.
Variant ReadValue(SQLHSTMT St, SQLUSMALLINT Col, TFieldType Type, SQLSMALLINT Scale);
// A date and time as the driver's timestamp, to the millisecond.
SQL_TIMESTAMP_STRUCT Timestamp(TDateTime V);

// The bound form of one parameter; lives until the statement has run.
struct TBound {
    SQLBIGINT Int = 0;
    double Dbl = 0;
    SQL_TIMESTAMP_STRUCT Ts{};
    String Text;
    SQLLEN Ind = 0;
};

// Binds V as input parameter Index of St through B.
void Bind(SQLHSTMT St, SQLUSMALLINT Index, const Variant& V, TBound& B);

}  // namespace Odbc
