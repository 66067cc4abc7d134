// SQL Server's compatibility views sysobjects and syscolumns on the embedded database, so that the
// library's existence checks (does this table have that column, does that procedure exist, does it
// take this parameter) run unchanged there.
//
// Each session gets temporary views, made when it opens. They read the database's own schema
// (tables "U", views "V", triggers "TR" with their table as parent_obj; the columns of tables and
// views) and the registry of server-object stand-ins through two read-only tables made by this unit
// (procedures "P" with their parameters, named "@" + name as on the server; scalar functions "FN").
// So the views always show the schema and the registry as they are at the moment of the query. Names
// and type codes compare as the hotel database's texts do: letter case and trailing blanks do not
// count ("xType = 'p'" finds a procedure).
//
// The same holds the rest of the server's catalogue that the schema classes read, from the schema
// as it is (SqliteSchemaCatalog.h): the constraints in sysobjects (PK, UQ, F, D, C, their table as
// parent_obj), the columns' server types and lengths and their defaults (cdefault), systypes,
// sysusers (dbo and the server's fixed users), sysindexes and sysindexkeys, syscomments (the text of
// defaults, checks and computed columns), INFORMATION_SCHEMA.COLUMNS and sys.extended_properties (empty: the embedded
// database has no descriptions); the translator names the last two tsql_information_schema_columns
// and tsql_extended_properties.
//
// Columns: sysobjects (id, name, xtype, type, uid, parent_obj, status); syscolumns (id, name, colid,
// colorder, isnullable, xtype, length, iscomputed, cdefault). Object numbers of the schema are its row
// numbers, column ids the server's (SqliteColumnIds.h); stand-ins are numbered from 1000000001
// (procedures) and 1500000001 (functions) in their order of registration, and those of the server's
// own databases (TSqliteObjectScope::Server) are not listed.
#pragma once

struct sqlite3;

// Registers the stand-in registry's tables on a session; an SQLite result code.
int RegisterSqliteCatalogTables(sqlite3* Db);

// The statements (one text, separated by ";") that make the views on a session, after the
// tables above, the TSQL collations and the schema functions are registered.
const char* SqliteCatalogViewsSql();
