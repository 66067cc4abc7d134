// sp_rename on the embedded database: a table (OBJECT or no type), a column ("T.C", COLUMN) or an
// index ("T.IX", INDEX) takes a new name, as the server renames it, with the server's errors for a
// name that finds nothing or a new name already taken. SQLite renames tables and columns itself; an
// index is made again under the new name (its columns, order, uniqueness and condition kept). Each
// rename is all or nothing. The object numbers stay: a table keeps its row in the schema table, a
// column its place. What the server renames that the embedded database keeps in other forms (a
// constraint, the index of a key, a view, a trigger) is refused by name.
#pragma once

#include "platform/rtl/String.h"

#include <functional>

struct sqlite3;

enum class TRenameKind { Object, Column, Index };

struct TRenameRequest {
    String ObjName;  // as sp_rename's @objname: "T", "dbo.T", "T.C", "[dbo].[T].[IX]"
    String NewName;  // the new name as it is written, brackets and all (as the server takes it)
    TRenameKind Kind = TRenameKind::Object;
    String TypeText;  // @objtype as the call gave it, "(null)" without one; for the messages
    String Database;  // the database's name, for the messages
};

// Renames what Request names. BeginWrite is called once the names are checked, before the first
// change (the session takes its write lock). Raises EDbError with the server's message and number.
void RenameSqliteObject(sqlite3* Db, const TRenameRequest& Request, const std::function<void()>& BeginWrite);
