// The values of the embedded database's result columns: the field type of each column, its values as
// Variants of that type, and the texts the database keeps dates in ("yyyy-mm-dd hh:nn:ss.zzz").
#pragma once

#include "platform/db/DbBackend.h"
#include "platform/db/sqlite/TsqlTranslator.h"

#include <map>

struct sqlite3;
struct sqlite3_stmt;

// A UTF-16 text as SQLite hands it out (Bytes long; none for a null pointer).
String FromSqlite16(const void* Text, int Bytes);

// A date as the database stores it, rounded to the millisecond; raises for a value outside the calendar.
String DateTimeToDbText(TDateTime V);

// The columns of a statement's result. The type comes from Types, the server's type of each column
// as the translator has typed it (TTsqlStep::ColumnTypes), else from the declared type of a table
// column; an expression the translator could not type has its value's kind in the row the
// statement stands on (HaveRow), else it is a text. PadTo, where given, receives for each column the
// length its texts are read padded to with blanks (ReadSqliteValue): n for a column of type char(n)
// or nchar(n), whose values the server gives padded, 0 for the others.
std::vector<TDbColumn> DescribeSqliteColumns(sqlite3_stmt* St, bool HaveRow, const std::vector<String>* Types = nullptr,
                                             std::vector<int>* PadTo = nullptr);

// The last date a column held in the form the database stores it, with its value: the rows a query
// reads one after another often hold the same date (a day's postings), whose text is then worked out
// once. One for each date column of a result; Set once it holds a date.
struct TSqliteDateMemo {
    unsigned char Text[23] = {};
    TDateTime Value = 0;
    bool Set = false;
};

// The value of a column of the row the statement stands on, as a field of Type holds it (Null for
// NULL), written over Into; a text takes the room of the text Into held. Memo, where given, is the
// column's: a date read as the date before it takes the value worked out then. A text shorter than
// PadTo characters (the column's, from DescribeSqliteColumns) is filled up with blanks.
void ReadSqliteValue(sqlite3_stmt* St, int Col, TFieldType Type, Variant& Into, TSqliteDateMemo* Memo = nullptr,
                     int PadTo = 0);

// The version of the schemas of Db, the database's and the session's temporary one: SQLite's schema
// cookies, which every change of a schema by this or another connection raises, read through
// statements kept for them. -1 when they cannot be read.
class TSqliteSchemaVersion {
public:
    TSqliteSchemaVersion() = default;
    TSqliteSchemaVersion(const TSqliteSchemaVersion&) = delete;
    TSqliteSchemaVersion& operator=(const TSqliteSchemaVersion&) = delete;
    ~TSqliteSchemaVersion() { Close(); }

    int64_t Read(sqlite3* Db);
    // Finalizes the statements; before the connection closes.
    void Close() noexcept;

private:
    sqlite3_stmt* FMain = nullptr;
    sqlite3_stmt* FTemp = nullptr;
};

// The columns of the tables of a session's database with their declared types, in their order, as
// the translator asks for them (TTsqlTableColumns); none for a table the database does not hold.
// What it has read is kept while the schema stays as it is.
class TSqliteTableColumns {
public:
    TSqliteTableColumns() = default;
    TSqliteTableColumns(const TSqliteTableColumns&) = delete;
    TSqliteTableColumns& operator=(const TSqliteTableColumns&) = delete;
    ~TSqliteTableColumns() { Close(); }

    // The list stays valid until Close (a change of the schema reads it again in place).
    const std::vector<TTsqlColumn>& Columns(sqlite3* Db, const String& Table);
    // Forgets what it has read, while no list it has handed out is in use: what it read inside a
    // transaction that changed the schema, whose version a later change may reach with another schema.
    void Forget() noexcept { FTables.clear(); }
    // Finalizes its statements and forgets what it has read; before the session closes.
    void Close() noexcept;

private:
    TSqliteSchemaVersion FVersion;
    sqlite3_stmt* FQuery = nullptr;  // the columns of a table
    struct TTable {
        int64_t Schema = -1;  // the schema's version the columns were read at
        std::vector<TTsqlColumn> Columns;
    };
    std::map<String, TTable> FTables;          // by upper-case name
    const std::vector<TTsqlColumn> FUnread{};  // the answer when the database cannot be asked
};
