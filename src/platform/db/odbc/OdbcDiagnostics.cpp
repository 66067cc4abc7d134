// The diagnostics of the ODBC backend (see OdbcInternal.h): every record of a handle joined into the
// error's message, the first record's state and native code, and whether the connection is gone.
#include "platform/db/odbc/OdbcInternal.h"

#include <algorithm>

namespace Odbc {

bool IsLostState(const String& State) {
    return State == u"08S01" || State == u"08003" || State == u"08007" || State == u"08001" || State == u"HYT01";
}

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

}  // namespace Odbc
