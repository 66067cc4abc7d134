// The backends of the Windows build: ODBC only.
#include "platform/db/DbBackend.h"
#include "platform/db/odbc/OdbcBackend.h"

void RegisterBuiltInDbBackends() {
    RegisterDbBackend(u"ODBC", [] { return std::make_unique<TOdbcBackend>(); });
}

void ReleaseBuiltInDbBackends() {}
