// The system procedures of SQL Server that the embedded database answers from its own schema, as
// the server answers them on the same schema: sp_pkeys (the primary key's columns), sp_fkeys (the
// foreign keys of a table or onto it), sp_helptext (the text of a default or check; a table has
// none) and sp_rename (a table, column or index, SqliteRename.h). Unlike the stand-ins of SqliteServerObjects they
// belong to no database, so the catalogue views do not list them; EXEC finds them when no stand-in of the name is
// registered.
#pragma once

#include "platform/db/sqlite/SqliteServerObjects.h"

// The system procedure Name (letter case does not count) into Entry; false when there is none.
bool FindSqliteSystemProcedure(StringView Name, TSqliteProcedureEntry& Entry);
