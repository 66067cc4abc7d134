// TMSSQLRDBFX: SQL Server's catalogue read and the schema changed through the extended query. The
// read side builds the catalogue statements (tables, columns, indexes, statistics, keys, defaults,
// constraints, programmable objects, triggers), keeps six queries shared by the whole process, reads
// the server's version and the server agent's jobs. The changing side builds and runs the statements
// that create and drop tables, columns, constraints and indexes and switch triggers; every failure is
// put to a question callback whose answer decides what happens next. Update scripts are run in
// batches split at "GO" lines, scripts that must run once are remembered in table ScriptsOnce, and
// database options and other sessions are handled on a given session.
//
// The names pasted into these statements are identifiers of the program's schema definition and of
// the server's catalogue. Where a name stands inside a quoted text, its single quotes are doubled.
//
// Implemented in RDBFX.cpp (the catalogue read), RDBFXSchema.cpp (the schema changes, with the guarded
// execution of RDBFXGuard.h) and RDBFXScripts.cpp (update scripts, database options, other sessions).
#pragma once

#include "database/DataComponents.h"
#include "foundation/StringsCL.h"
#include "foundation/SystemTL.h"

#include <cstdint>

class TDataSet;

enum TConstraintType : std::uint8_t { ctFKey, ctPKey, ctDefault, ctIndex, ctUnique };

class TMSSQLRDBFX : public TExtQuery {
    VELMORA_CLASS(TMSSQLRDBFX, TExtQuery)
public:
    explicit TMSSQLRDBFX(TComponent* AOwner, TXState* AState = nullptr, TClass AClass = StaticClass())
        : TExtQuery(AOwner, AState, AClass) {}

    // ---- catalogue statements: each sets the select, where and order-by parts; opening is the
    // caller's. The parameter forms build the statement at once so that the parameters exist. ----
    void SelectTableColumnList(const String& AMSSQLServerVersion);
    void SelectIndexColumnList();
    void SelectIndexColumnStatisticList();
    void SelectTableList();
    void SelectDefaultConstraint(const String& ATableName);
    void SelectDefaultConstraint();  // :TableName
    void SelectPkey(const String& ATableName);
    void SelectPkey();  // :TableName
    void SelectFkey(const String& ATableName);
    void SelectFkey();  // :TableName
    void SelectConstraintIsDisabled(const String& AName);
    void SelectConstraintIsDisabled();  // :Name
    void SelectConstraintIsForReplication(const String& AName);
    void SelectConstraintIsForReplication();  // :Name
    // Whether a constraint of a type exists: :Name and :ConstraintType (a TConstraintType ordinal).
    void DeleteConstraintSQL();
    // Functions, views, procedures and triggers of the set, in that order, each by name. An empty set
    // gives an empty condition, which the server rejects.
    void SelectObjects(TDbObjectTypeSet ADbObjectTypeSet);
    void SelectTriggers();
    void SelectObjectText();  // :Name

    // ---- the shared queries: made on first use with that call's session, which they keep for the
    // life of the process; the module owns them ----
    // The shared key or default query, reopened for the table.
    static TMSSQLRDBFX* GetPrimaryKey(const String& ATableName, TXState* AState);
    static TMSSQLRDBFX* GetForeignKey(const String& ATableName, TXState* AState);
    static TMSSQLRDBFX* GetDefaultConstraint(const String& ATableName, TXState* AState);
    static bool GetConstraintIsDisabled(const String& AName, TXState* AState);
    // True when the server says the constraint is not "not for replication" (0 or null).
    static bool GetConstraintIsForReplication(const String& AName, TXState* AState);
    // The statistics list, read once for the process: a client data set over the shared query.
    static TDataSet* IndexStatistic(TXState* AState);

    // The product's year and release mark that follow "SQL Server " in the version text, else the
    // whole text; empty without a row. No session: the default session.
    static String GetMSSQLVersion(TXState* AState);

    // ---- the server agent's jobs (sp_help_job) ----
    // Whether the agent lists the job: its "job_id" equals the id written in braces, letter case
    // included.
    static bool IsSQLJobExisting(const String& ASQLJobID, TXState* AState);
    // Whether the job's current execution status is other than idle (4); a missing job or a
    // failure (logged) answers False.
    static bool IsSQLJobRunning(const String& AJobID, TXState* AState);

    // ---- statement builders of the schema changes ----
    static String AddColumnSQL(const String& ANameTable, const String& AName, const String& AType,
                               const String& ADefaultValue, int ALength, int ALengthDefault, bool AllowNulls, bool Tmp,
                               bool IsIdentity, bool IsComputed, const String& AText);
    static String DeleteColumnSQL(const String& ANameTable, const String& AName);
    static String RenameObjectSQL(const String& OldName, const String& NewName, const String& ANameTable,
                                  const String& ObjectType);
    // The constraint or index of AConstraintDS's current row over the rows of ANestedDS; the key
    // helper gives a primary key's or unique constraint's clustering and fill factor, and its nested
    // data-set field ColumnIndex the column rows (Name, Descending) that mark descending columns.
    static String AddConstraintSQL(TConstraintType AType, const String& ANameTable, TDataSet* AConstraintDS,
                                   TDataSet* ANestedDS, TDataSet* ANestedHelper);
    // Appends the CREATE TABLE lines; the default rows it uses are deleted from ADConstraint.
    static void AddTableSQL(TStrings* SQL, const String& ANameTable, TDataSet* AColumn, TDataSet* ADConstraint);
    static String DeleteSPObjectSQL(const String& ANameObject);
    static String DeleteUDFObjectSQL(const String& ANameObject);
    static String DeleteViewObjectSQL(const String& ANameObject);
    static String EnableAllTriggersSQL(bool Enabled);
    // The text of a SQL data type with its length: none for the types without one, the half of it
    // for NVarchar (the definition counts bytes).
    static String TypeWithLength(const String& AType, int ALength);

    // ---- guarded schema changes: a failure is put to ADialogEvent (see the .cpp) ----
    static bool CreateTable(TDialogEvent& ADialogEvent, TXState* AState, TDataSet* TableDS, TDataSet* ColumnDS,
                            TDataSet* ADConstraint);
    static bool AddConstraint(TDialogEvent& ADialogEvent, TXState* AState, const String& ANameTable,
                              const String& AName, const String& ASQL);
    static bool DeleteConstraint(TDialogEvent& ADialogEvent, TXState* AState, const String& ANameTable,
                                 const String& AName, TConstraintType AType);
    static bool DeleteTable(TDialogEvent& ADialogEvent, TXState* AState, const String& AName);
    static bool DeleteColumn(TDialogEvent& ADialogEvent, TXState* AState, const String& ANameTable,
                             const String& AName);
    static bool UpdateColumn(TDialogEvent& ADialogEvent, TXState* AState, const String& ANameTable, TDataSet* AColumnDS,
                             TDataSet* OldColumnDS, TDataSet* ADConstraintDS, bool Add, bool& AllColumnsUseTmpTable);
    // Copies the current column row of AColumnDS into ColumnDS (in insert or edit) and posts it.
    static void UpdateColumn(TDataSet* ColumnDS, TDataSet* AColumnDS);
    static bool HandleTriggers(TDialogEvent& ADialogEvent, TXState* AState, bool Enabled);

    // ---- update scripts and database options ----
    // Runs the script in batches split at lines that read "GO".
    static bool ExecFileScript(TDialogEvent& ADialogEvent, TXState* AState, const TStrings& Script,
                               const String& AFileName);
    // The names of the scripts applied once; creates the table when it cannot be read.
    static void MakeScriptList(TXState* AState, TStringList* AStringList);
    static void SaveScriptDoneOnce(TXState* AState, const String& AFileName);
    // Records each entry that begins with ":", without it.
    static void SaveScriptList(TXState* AState, const TStringList* AStringList);
    static void UpdateSetOptions(TXState* AState);
    // Raises the database's compatibility level to the server's; never lowers it.
    static void UpdateCompatibilityMode(TXState* AState);
    static void UpdateSingleMode(TXState* AState, bool Value);
    // Ends every other process on the database; a failure ends the loop and is only logged.
    static void DisconnectDbAllSessions(TXState* AState, const String& ADatabaseName);

    // The rollback check after a schema statement: raises when the session has no transaction left.
    static void CheckTransaction(TXState* AState, const String& ALabel, const String& ADetail);

private:
    void SetStatement(std::initializer_list<String> ASelect, std::initializer_list<String> AWhere = {},
                      const String& AOrderBy = String());
};

// The module's switches: after each schema statement, verify that the session's transaction is still
// open; set by an "ignore all" answer, no failure is asked about any more.
bool GetTransactionCheckEnabled();
void SetTransactionCheckEnabled(bool Value);
bool GetIgnoreAllErrors();
void SetIgnoreAllErrors(bool Value);

namespace RDBFX {
// Sets the switches to their start values.
void Initialization();
// Frees the shared queries.
void Finalization();
}  // namespace RDBFX
