// The system procedures of the embedded database (see SqliteSystemProcedures.h). They read the
// catalogue views and the tables' definitions through the session that calls them.
#include "platform/db/sqlite/SqliteSystemProcedures.h"

#include "platform/db/ServerErrors.h"
#include "platform/db/sqlite/SqliteBackend.h"
#include "platform/db/sqlite/SqliteRename.h"
#include "platform/db/sqlite/SqliteSchemaCatalog.h"

namespace {

// Answers the four procedures with plain functions that take the calling session and the named
// arguments and hand back a TDbResult, or throw an EDbError where the call cannot be met.
// FindSqliteSystemProcedure at the end is the way in: it pairs a name with its function and
// parameter list. Two of them, sp_pkeys and sp_helptext, query the catalogue views; sp_fkeys
// parses the CREATE TABLE texts instead, and sp_rename only checks its arguments and passes a
// request on. Arguments are looked up by name without letter case, and one that is absent reads as
// Null here.
Variant Arg(const std::vector<TSqliteProcArg>& Args, StringView Name) {
    for (const auto& a : Args)
        if (SameText(a.Name, Name)) return a.Value;
    return Null();
}

// Absent, Null and empty text all come back as the empty string, so callers test empty() for "not
// given". A procedure that must tell absent from Null uses FindArg.
String TextArg(const std::vector<TSqliteProcArg>& Args, StringView Name) {
    const Variant v = Arg(Args, Name);
    return v.IsNull() ? String() : VarToStr(v);
}

// The database's name as the server's catalogue gives it: the file's name without folder and extension.
String DatabaseName(TDbBackend& Session) {
    // Asks SQLite for the path behind "main". A database without a file has an empty path there,
    // and the name is then empty too.
    const TDbResult r = Session.Execute(u"SELECT file FROM pragma_database_list WHERE name = 'main'");
    String file = r.Sets.empty() || r.Sets[0].Rows.empty() ? String() : VarToStr(r.Sets[0].Rows[0][0]);
    // Both separators count, so C:\data\shop.db and /data/shop.db both leave shop.db.
    const size_t slash = file.find_last_of(u"/\\");
    if (slash != String::npos) file.erase(0, slash + 1);
    const size_t dot = file.rfind(u'.');
    // Only the last extension goes: shop.old.db becomes shop.old. A dot in first place is part of
    // the name, so .db stays whole rather than turning into an empty name.
    if (dot != String::npos && dot > 0) file.resize(dot);
    return file;
}

// Tags the value as a smallint, to agree with the ftSmallint columns it is put into.
Variant SmallInt(int V) { return Variant::FromInteger(V, varSmallint); }

// sp_pkeys @table_name [, @table_owner] [, @table_qualifier]
TDbResult PrimaryKeys(TDbBackend& Session, std::vector<TSqliteProcArg>& Args) {
    TDbResultSet set;
    set.Columns = {{u"TABLE_QUALIFIER", ftWideString, 128},
                   {u"TABLE_OWNER", ftWideString, 128},
                   {u"TABLE_NAME", ftWideString, 128},
                   {u"COLUMN_NAME", ftWideString, 128},
                   {u"KEY_SEQ", ftSmallint},
                   {u"PK_NAME", ftWideString, 128}};
    const String table = TextArg(Args, u"table_name");
    const String owner = TextArg(Args, u"table_owner");
    // Every object here belongs to dbo. Another owner is no error: the answer has its columns and
    // no rows, which is why they are set up before this test.
    if (!owner.empty() && !SameText(owner, u"dbo")) return TDbResult{{std::move(set)}, 0};
    // The key is found as an object of type PK whose parent is the table, then through the index
    // of the same name to its columns. Ordering by keyno gives the order of the key, which may
    // differ from the order of the columns in the table.
    const TDbResult keys = Session.Execute(u"SELECT o.name, c.name, k.keyno, pk.name FROM sysobjects o"
                                           u" JOIN sysobjects pk ON pk.parent_obj = o.id AND pk.xtype = 'PK'"
                                           u" JOIN sysindexes i ON i.id = o.id AND i.name = pk.name AND i.indid > 0"
                                           u" JOIN sysindexkeys k ON k.id = i.id AND k.indid = i.indid"
                                           u" JOIN syscolumns c ON c.id = o.id AND c.colid = k.colid"
                                           u" WHERE o.name = ? AND o.xtype = 'U' ORDER BY k.keyno",
                                           {Variant(table)});
    const String qualifier = DatabaseName(Session);
    for (const TDbRow& row : keys.Sets.at(0).Rows)
        set.Rows.push_back({Variant(qualifier), Variant(u"dbo"), row[0], row[1], SmallInt(row[2].AsInteger()), row[3]});
    return TDbResult{{std::move(set)}, 0};
}

// A table's name beside the constraints parsed from its CREATE TABLE text, so that sp_fkeys can
// look at both ends of a key without parsing again.
struct TTableDefinition {
    String Name;
    std::vector<TTableConstraint> Constraints;
};

std::vector<TTableDefinition> TableDefinitions(TDbBackend& Session) {
    // Leaves out SQLite's own tables and those with the prefix tsql_, which the rebuilding of a
    // table also uses for its temporary copy. The prefixes are compared with substr because _ in a
    // LIKE pattern stands for any character.
    const TDbResult r =
        Session.Execute(u"SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND substr(name, 1, 7) <> 'sqlite_'"
                        u" AND substr(name, 1, 5) <> 'tsql_' ORDER BY rowid");
    std::vector<TTableDefinition> tables;
    for (const TDbRow& row : r.Sets.at(0).Rows) {
        const String name = VarToStr(row[0]);
        tables.push_back({name, TableConstraints(name, VarToStr(row[1]))});
    }
    return tables;
}

// The pointer leads into Tables, so it holds only while that vector lives unchanged; null when no
// table has the name.
const TTableDefinition* FindTable(const std::vector<TTableDefinition>& Tables, StringView Name) {
    for (const auto& t : Tables)
        if (SameText(t.Name, Name)) return &t;
    return nullptr;
}

// sp_fkeys [@pktable_name] [, @pktable_owner] ... [, @fktable_name] [, @fktable_owner] ...
TDbResult ForeignKeys(TDbBackend& Session, std::vector<TSqliteProcArg>& Args) {
    // The columns are complete before any argument is judged, as the early return for a foreign
    // owner hands them back without rows.
    TDbResultSet set;
    for (const char16_t* name : {u"PKTABLE_QUALIFIER", u"PKTABLE_OWNER", u"PKTABLE_NAME", u"PKCOLUMN_NAME",
                                 u"FKTABLE_QUALIFIER", u"FKTABLE_OWNER", u"FKTABLE_NAME", u"FKCOLUMN_NAME"})
        set.Columns.push_back({name, ftWideString, 128});
    set.Columns.push_back({u"KEY_SEQ", ftSmallint});
    set.Columns.push_back({u"UPDATE_RULE", ftSmallint});
    set.Columns.push_back({u"DELETE_RULE", ftSmallint});
    set.Columns.push_back({u"FK_NAME", ftWideString, 128});
    set.Columns.push_back({u"PK_NAME", ftWideString, 128});
    set.Columns.push_back({u"DEFERRABILITY", ftSmallint});
    const String pkTable = TextArg(Args, u"pktable_name"), fkTable = TextArg(Args, u"fktable_name");
    // Either table alone is enough: pktable_name lists the keys onto a table, fktable_name the
    // keys it holds, and both together the keys between the two.
    if (pkTable.empty() && fkTable.empty())
        throw EDbError(u"No value given for parameters '@pktable_name', '@fktable_name'.",
                       ServerError::ParameterValueMissing, u"42000", false);
    for (const char16_t* owner : {u"pktable_owner", u"fktable_owner"}) {
        const String o = TextArg(Args, owner);
        if (!o.empty() && !SameText(o, u"dbo")) return TDbResult{{std::move(set)}, 0};
    }
    const String qualifier = DatabaseName(Session);
    // All tables are parsed, not just the one asked for: a key is written in the referencing
    // table, while its target's name and columns come from the referenced one.
    const auto tables = TableDefinitions(Session);
    for (const auto& table : tables) {
        if (!fkTable.empty() && !SameText(table.Name, fkTable)) continue;
        for (const auto& fk : table.Constraints) {
            if (fk.XType != u"F" || (!pkTable.empty() && !SameText(fk.RefTable, pkTable))) continue;
            const TTableDefinition* referenced = FindTable(tables, fk.RefTable);
            if (!referenced) continue;  // a key onto a table that is not there binds nothing
            // The referenced key: the columns named, or the referenced table's primary key.
            const TTableConstraint* key = nullptr;
            for (const auto& c : referenced->Constraints) {
                if (c.XType != u"PK" && c.XType != u"UQ") continue;
                // With no columns named, only the primary key will do. Otherwise the counts must
                // agree first, which also keeps the index below within RefColumns; then the names
                // are compared place by place, so REFERENCES p (a, b) finds UNIQUE (a, b) but not
                // UNIQUE (a).
                bool same = fk.RefColumns.empty() ? c.XType == u"PK" : c.Columns.size() == fk.RefColumns.size();
                for (size_t i = 0; same && !fk.RefColumns.empty() && i < c.Columns.size(); ++i)
                    same = SameText(c.Columns[i], fk.RefColumns[i]);
                if (same) {
                    key = &c;
                    break;
                }
            }
            // Without named columns and without a primary key this list is empty, and the loop
            // below gives no row. With named columns that match no key the rows still come, their
            // PK_NAME Null.
            const std::vector<String>& refColumns = fk.RefColumns.empty() && key ? key->Columns : fk.RefColumns;
            // One row for each column pair, numbered from 1: a key (x, y) onto (a, b) gives x with
            // a as 1 and y with b as 2. The shorter list ends the loop.
            for (size_t i = 0; i < fk.Columns.size() && i < refColumns.size(); ++i)
                set.Rows.push_back({Variant(qualifier), Variant(u"dbo"), Variant(referenced->Name),
                                    Variant(refColumns[i]), Variant(qualifier), Variant(u"dbo"), Variant(table.Name),
                                    Variant(fk.Columns[i]), SmallInt(static_cast<int>(i + 1)),
                                    SmallInt(fk.UpdateCascade ? 0 : 1), SmallInt(fk.DeleteCascade ? 0 : 1),
                                    Variant(fk.Name), key ? Variant(key->Name) : Null(), SmallInt(7)});
        }
    }
    return TDbResult{{std::move(set)}, 0};
}

// sp_helptext @objname: the text of a default or check constraint, one line per row.
TDbResult HelpText(TDbBackend& Session, std::vector<TSqliteProcArg>& Args) {
    const String name = TextArg(Args, u"objname");
    // The LEFT JOIN keeps an object that has no text, so that no row at all means there is no such
    // object, and the type can decide the rest.
    const TDbResult r =
        Session.Execute(u"SELECT o.xtype, c.text FROM sysobjects o LEFT JOIN syscomments c ON c.id = o.id"
                        u" WHERE o.id = object_id(?)",
                        {Variant(name)});
    if (r.Sets.at(0).Rows.empty())
        throw EDbError(u"The object '" + name + u"' does not exist in database '" + DatabaseName(Session) +
                           u"' or is invalid for this operation.",
                       ServerError::ObjectNotInDatabase, u"42000", false);
    const String xtype = Trim(VarToStr(r.Sets[0].Rows[0][0]));
    // These kinds exist but carry no text, which is the server's own error; the kinds left after
    // this test are refused as unsupported instead.
    if (xtype == u"U" || xtype == u"PK" || xtype == u"UQ" || xtype == u"F")
        throw EDbError(u"There is no text for object '" + name + u"'.", ServerError::NoObjectText, u"42000", false);
    if (xtype != u"D" && xtype != u"C")
        throw EDbError(u"The embedded database does not support sp_helptext of " + name +
                           u": it keeps no text of the server's kind for it.",
                       0, u"42000", false);
    TDbResultSet set;
    set.Columns = {{u"Text", ftWideString, 255}};
    set.Rows.push_back({r.Sets[0].Rows[0][1]});
    return TDbResult{{std::move(set)}, 0};
}

// Null when the argument was not passed at all, which Arg cannot tell from one passed as Null. The
// pointer leads into Args.
const TSqliteProcArg* FindArg(const std::vector<TSqliteProcArg>& Args, StringView Name) {
    for (const auto& a : Args)
        if (SameText(a.Name, Name)) return &a;
    return nullptr;
}

// sp_rename @objname, @newname [, @objtype]: a table, a column or an index (see SqliteRename.h).
TDbResult Rename(TDbBackend& Session, std::vector<TSqliteProcArg>& Args) {
    // The renaming needs the SQLite handle and BeginWrite, which the general TDbBackend reference
    // does not offer here.
    auto* sqlite = dynamic_cast<TSqliteBackend*>(&Session);
    if (!sqlite) throw EDbError(u"sp_rename runs on the embedded database only.", 0, u"42000", false);
    // Both arguments are checked for being there and not Null before the request is built, because
    // TextArg would turn either case into an empty name.
    for (const char16_t* name : {u"objname", u"newname"}) {
        const TSqliteProcArg* a = FindArg(Args, name);
        if (!a)
            throw EDbError(u"Procedure or function 'sp_rename' expects parameter '@" + String(name) +
                               u"', which was not supplied.",
                           ServerError::ParameterNotSupplied, u"42000", false);
        if (a->Value.IsNull())
            throw EDbError(u"Error: The input parameter '" + String(name) + u"' is not allowed to be null.",
                           ServerError::NullParameter, u"42000", false);
    }
    TRenameRequest request;
    request.ObjName = TextArg(Args, u"objname");
    request.NewName = TextArg(Args, u"newname");
    const Variant type = Arg(Args, u"objtype");
    // Kept as the caller wrote it, for messages; the trimmed upper-case copy below is what is
    // compared, so ' column ' is taken as COLUMN.
    request.TypeText = type.IsNull() ? String(u"(null)") : VarToStr(type);
    const String kind = UpperCase(Trim(type.IsNull() ? String() : VarToStr(type)));
    // No type, Null and blanks all mean an object, the same as an explicit OBJECT.
    if (kind.empty() || kind == u"OBJECT") request.Kind = TRenameKind::Object;
    else if (kind == u"COLUMN") request.Kind = TRenameKind::Column;
    else if (kind == u"INDEX") request.Kind = TRenameKind::Index;
    else if (kind == u"DATABASE" || kind == u"STATISTICS" || kind == u"USERDATATYPE")
        throw EDbError(u"The embedded database does not support sp_rename of the type " + kind + u".", 0, u"42000",
                       false);
    else
        throw EDbError(u"Error: Explicit @objtype '" + request.TypeText + u"' is unrecognized.",
                       ServerError::UnknownObjectType, u"42000", false);
    request.Database = DatabaseName(Session);
    // BeginWrite goes along as a callback, so RenameSqliteObject settles when it is called. The
    // lambda holds a plain pointer to the session.
    RenameSqliteObject(sqlite->Handle(), request, [sqlite] { sqlite->BeginWrite(); });
    return TDbResult{};
}

}  // namespace

// Entry is written only on a match and keeps what it held when the answer is false. The parameter
// names, without @, are the ones the procedures look up, so a change to one has to be made in both
// places.
bool FindSqliteSystemProcedure(StringView Name, TSqliteProcedureEntry& Entry) {
    if (SameText(Name, u"sp_pkeys")) {
        Entry = {u"sp_pkeys",
                 PrimaryKeys,
                 {{u"table_name", ftWideString}, {u"table_owner", ftWideString}, {u"table_qualifier", ftWideString}}};
    } else if (SameText(Name, u"sp_fkeys")) {
        Entry = {u"sp_fkeys",
                 ForeignKeys,
                 {{u"pktable_name", ftWideString},
                  {u"pktable_owner", ftWideString},
                  {u"pktable_qualifier", ftWideString},
                  {u"fktable_name", ftWideString},
                  {u"fktable_owner", ftWideString},
                  {u"fktable_qualifier", ftWideString}}};
    } else if (SameText(Name, u"sp_helptext")) {
        Entry = {u"sp_helptext", HelpText, {{u"objname", ftWideString}, {u"columnname", ftWideString}}};
    } else if (SameText(Name, u"sp_rename")) {
        Entry = {
            u"sp_rename", Rename, {{u"objname", ftWideString}, {u"newname", ftWideString}, {u"objtype", ftWideString}}};
    } else {
        return false;
    }
    return true;
}
