// The backends of the Linux build: the embedded database and ODBC.
#include "platform/db/DbBackend.h"
#include "platform/db/odbc/OdbcBackend.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/db/sqlite/SqliteServerObjects.h"

void RegisterBuiltInDbBackends() {
    RegisterDbBackend(u"SQLite", [] { return std::make_unique<TSqliteBackend>(); });
    RegisterDbBackend(u"ODBC", [] { return std::make_unique<TOdbcBackend>(); });
}

void ReleaseBuiltInDbBackends() {
    ReleaseSqliteServerObjects();
    ReleaseSqliteSessionTable();
}
