// The embedded hotel database made from the schema catalog: every table of the catalog with every
// column, its key, its identity column and the hotel database's comparison rules on texts, plus the
// two tables of the hotel database that the catalog does not describe. The velmora-db tool and the
// test fixtures make their databases with the same code, so both always match the catalog.
//
// Mapping of a catalog column to the embedded database:
// - types: ftString n -> varchar(n) (unlimited: varchar without a size, read back as a memo), ftMemo -> text, ftBlob ->
// image,
//   ftInteger -> int, ftSmallint -> smallint, ftByte -> tinyint, ftBoolean -> bit, ftFMTBcd ->
//   decimal(19,4), ftFloat -> float, ftTimeStamp -> datetime, ftCurrency -> money; each text column
//   carries COLLATE TSQL (letter case and trailing blanks do not count);
// - Required -> NOT NULL; the KeyField columns, in their order, are the primary key;
// - the identity (ftAutoInc) column is the table's row number, INTEGER PRIMARY KEY AUTOINCREMENT,
//   so that @@Identity reads it. Where the catalog's key is not that column alone, the key becomes a
//   UNIQUE constraint over its columns (the identity is unique on its own anyway).
#pragma once

#include "database/DataClasses.h"
#include "platform/db/DbBackend.h"

#include <memory>
#include <vector>

namespace EmbeddedSchema {

// The hotel database's tables outside the catalog: Country (PK_Country, FK_OldCountry, CountryName,
// FK_LogDeleted) and CountryCurrencyXTab (FK_Country, FK_Currency), which the currency-history
// statements join.
std::unique_ptr<TDatabaseDef> CreateOutsideTableDefs();

// The embedded database's type of a column; raises EVelmoraException for a type it has no mapping for.
String ColumnType(const TTableDef& ADef, const TAttribute& AColumn);

// Whether an attribute is a column of its table (not a look-up or relation).
bool IsColumn(const TAttribute& AAttribute);

// The CREATE TABLE statement of one definition.
String CreateTableStatement(const TTableDef& ADef);

// The statements of the whole schema: every table of ACatalog in its order, then the outside tables.
std::vector<String> SchemaStatements(const TDatabaseDef& ACatalog);

// Creates the schema on an open session of an empty database, in one transaction.
void CreateSchema(TDbBackend& ASession, const TDatabaseDef& ACatalog);

// Runs a seed text: T-SQL batches separated by lines that hold only GO, each through the session's
// translator, all in one transaction. A failing batch rolls everything back and raises
// EVelmoraException naming ASourceName, the batch's first line and the database's message.
void LoadSeed(TDbBackend& ASession, const String& AText, const String& ASourceName);

// Opens a session of the embedded database on AFileName (made when ACreate).
std::unique_ptr<TDbBackend> OpenDatabase(const String& AFileName, bool ACreate);

// Makes a new embedded hotel database in AFileName with the schema of ACatalog. An existing file is
// refused (EVelmoraException) unless AReplace, which deletes it (and its journal files) first.
void CreateDatabaseFile(const String& AFileName, const TDatabaseDef& ACatalog, bool AReplace);

}  // namespace EmbeddedSchema
