// What SQL Server's catalogue says about a schema, read from the embedded database's own schema: the
// server's name, type code and length of a declared column type, the constraints that a table's
// definition holds (primary key, unique, foreign key, default, check) with the names SQL Server
// would list, and the SQL functions through which the catalogue views and the translated
// statements ask for them (object_id, OBJECTPROPERTY, COLUMNPROPERTY, INDEXPROPERTY,
// INDEXKEY_PROPERTY). The views themselves are SqliteCatalogViews.
//
// Object numbers: a table or view is its row number in the schema table; a default is
// 1300000000 + 1024 * its table + its column's position (0-based); the other constraints are
// 1250000000 + 256 * their table + their place among the table's constraints. Column ids are the
// server's (SqliteColumnIds.h).
//
// Implemented in SqliteSchemaCatalog.cpp (the types and the catalogue's rows),
// SqliteTableConstraints.cpp (the constraints of a table's definition and their changes) and
// SqliteSchemaFunctions.cpp (the SQL functions); what they share is SqliteSchemaInternal.h.
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

struct TServerType {
    String Name;       // "varchar", "int", ...
    int XType = 0;     // systypes.xtype
    int Length = 0;    // syscolumns.length: bytes (a text of n characters: n, or 2n for a national text; -1 for max)
    int CharMax = -2;  // information_schema.columns CHARACTER_MAXIMUM_LENGTH; -2 for a type without one (NULL)
};

// The server's type of a column declared with Declared (the embedded schema's or a CREATE TABLE's
// text); False for a type the server has no name for.
bool ServerTypeOf(StringView Declared, TServerType& Out);
// The rows of the server's systypes as an SQL VALUES list: "('image', 34, 16), ('text', 35, 16), ...".
std::string ServerTypeRowsSql();

struct TTableConstraint {
    String Name;
    String XType;                 // "PK", "UQ", "F", "D", "C"
    std::vector<String> Columns;  // the key's columns; for "D" the column
    String RefTable;              // "F": the referenced table and its columns
    std::vector<String> RefColumns;
    bool DeleteCascade = false, UpdateCascade = false;
    String Text;                // "D": the default expression; "C": the condition
    bool TableLevel = false;    // a definition of its own, not part of a column's
    size_t Begin = 0, End = 0;  // its tokens (blanks and comments left out) in the definition
};

// The constraints of a table's definition (its CREATE TABLE text) in their order; those written
// without a name get "PK_<table>", "UQ_<table>_<n>", "FK_<table>_<n>", "DF_<table>_<column>",
// "CK_<table>_<n>".
std::vector<TTableConstraint> TableConstraints(StringView Table, StringView CreateSql);

// A change of a table's constraints: adding the constraint Clause (SQLite's text, "CONSTRAINT n ...")
// to the table, or to the definition of Column; or dropping the constraint Name.
struct TTableChange {
    bool Add = false;
    String Name;
    String Clause;
    String Column;
};

// The definition CreateSql of Table changed by Change, for a table named NewName; raises EDbError
// with the server's message for a column or constraint that is not there, or a second default.
String ChangedTableDefinition(StringView Table, StringView CreateSql, StringView NewName, const TTableChange& Change);

// Makes Table again with its definition changed (SQLite cannot change a table's constraints in
// place): a new table of the changed definition takes the rows, indexes and triggers, and the
// numbers of an identity column go on where they were. All or nothing.
void ChangeSqliteTableConstraints(sqlite3* Db, StringView Table, const TTableChange& Change);

// A default's text as the server keeps it (SqliteExpressionTexts.h): a number in two pairs of
// parentheses ("((0))"), any other expression in one ("('x')", "(getdate())").
String ServerDefaultText(StringView Expression);

inline constexpr int64_t FirstConstraintId = 1250000000;
inline constexpr int64_t FirstDefaultId = 1300000000;

// The rows of the schema's objects (tables "U", views "V", triggers "TR" and the constraints, with
// their parent table), of the columns of tables and views, of the indexes and of their keys, for
// the catalogue's virtual tables.
struct TSchemaObjectRow {
    int64_t Id;
    String Name;
    String XType;
    int64_t Parent;
    String Text;  // a default's or check's text as the server keeps it
};
struct TSchemaColumnRow {
    int64_t Id = 0;  // the table or view
    String Table;
    String Name;
    int ColId = 0;  // from 1
    bool Nullable = false;
    bool HasType = false;  // the server has a name for the declared type (Type)
    TServerType Type;
    int64_t Default = 0;  // the default's object, 0 for none
    String DefaultText;   // as the server keeps it
    bool Identity = false;
    bool Computed = false;  // a computed column: Type is its expression's, ComputedText its text as the server keeps it
    String ComputedText;
};
struct TSchemaIndexRow {
    int64_t Id;  // the table
    int IndId;   // 0: the table without a clustered index; 1: the clustered one; 2..: the others
    String Name;
    bool Unique;
    bool Clustered;
};
struct TSchemaIndexKeyRow {
    int64_t Id;
    int IndId;
    int ColId;
    int KeyNo;
    bool Descending;
};
struct TSchemaCatalog {
    std::vector<TSchemaObjectRow> Objects;
    std::vector<TSchemaColumnRow> Columns;
    std::vector<TSchemaIndexRow> Indexes;
    std::vector<TSchemaIndexKeyRow> Keys;
};

// The parts of the catalogue of a session's database as it is now: objects (from the tables'
// definitions), columns, indexes with their keys (each from the database's pragmas).
inline constexpr unsigned SchemaObjects = 1, SchemaColumns = 2, SchemaIndexes = 4;
TSchemaCatalog ReadSqliteSchemaCatalog(sqlite3* Db, unsigned Parts);

// Whether the embedded database answers a property of OBJECTPROPERTY (Kind 0), COLUMNPROPERTY (1),
// INDEXPROPERTY (2) or INDEXKEY_PROPERTY (3).
bool IsServedObjectProperty(StringView Name, int Kind);

// Registers tsql_server_type, tsql_object_id, tsql_objectproperty, tsql_columnproperty,
// tsql_indexproperty and tsql_indexkey_property on a session; an SQLite result code.
int RegisterSqliteSchemaFunctions(sqlite3* Db);
