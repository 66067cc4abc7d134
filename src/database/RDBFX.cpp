// The read side of TMSSQLRDBFX: catalogue statements, the shared queries the process keeps, the
// server's version; and the module's switches and shut-down (see RDBFX.h).
#include "database/RDBFX.h"

#include "database/SQLTL.h"
#include "foundation/FileLogEntries.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Provider.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

namespace {

// One shared query of the module, made with the session of the first call.
struct TSharedQuery {
    std::unique_ptr<TMSSQLRDBFX> Query;
};

// The statistics list with the client data set that keeps its rows.
struct TSharedStatistics {
    // Members are destroyed in reverse order: the rows first, then the provider that reads from
    // the query, then the query. Another order would free a source while its consumer still points
    // to it.
    std::unique_ptr<TMSSQLRDBFX> Query;
    std::unique_ptr<TDataSetProvider> Provider;
    std::unique_ptr<TClientDataSet> Rows;
};

// Each slot belongs to one parameterless Select method. Shared runs the method only while the slot
// is empty, so passing a filled slot with a different method would still return the first
// statement.
TUnitState<TSharedQuery> GPrimaryKey;
TUnitState<TSharedQuery> GForeignKey;
TUnitState<TSharedQuery> GDefaultConstraint;
TUnitState<TSharedQuery> GConstraintIsDisabled;
TUnitState<TSharedQuery> GConstraintIsForReplication;
TUnitState<TSharedStatistics> GStatistics;

bool GTransactionCheckEnabled = true;
bool GIgnoreAllErrors = false;

// The shared query, made and prepared by Select on first use.
TMSSQLRDBFX& Shared(TUnitState<TSharedQuery>& Slot, TXState* AState, void (TMSSQLRDBFX::*Select)()) {
    if (!Slot.Assigned()) {
        auto shared = std::make_unique<TSharedQuery>();
        shared->Query = std::make_unique<TMSSQLRDBFX>(nullptr, AState);
        (shared->Query.get()->*Select)();
        // Select must have built the statement before this. The slot is filled only after both
        // steps succeed, so a failure frees the half-made query and the next call starts anew.
        shared->Query->Prepare();
        Slot.Set(std::move(shared));
    }
    return *Slot.GetMutable(nullptr).Query;
}

// Closing comes first because the previous lookup may still be open. The caller gets a pointer to
// the shared query, must not free it, and loses its rows when the next lookup of the same kind
// reopens it.
TMSSQLRDBFX* Reopened(TMSSQLRDBFX& Query, const String& AParamName, const String& AValue) {
    Query.Close();
    Query.ParamByName(AParamName).SetAsString(AValue);
    Query.Open();
    return &Query;
}

// The first column of the reopened constraint-property query; Null stays Null.
Variant ConstraintProperty(TUnitState<TSharedQuery>& Slot, TXState* AState, void (TMSSQLRDBFX::*Select)(),
                           const String& AName) {
    TMSSQLRDBFX* query = Reopened(Shared(Slot, AState, Select), u"Name", AName);
    if (query->Eof()) return Null();
    return query->Fields(0).GetValue();
}

const char16_t* const kDefaultConstraintHead[] = {
    u"/*TMSSQLRDBFX.SelectDefaultConstraint*/ SELECT INFORMATION_SCHEMA.COLUMNS.column_default,",
    u"INFORMATION_SCHEMA.COLUMNS.column_name,INFORMATION_SCHEMA.COLUMNS.Table_name,sysobjects.name as DefaultConstraintName",
    u"FROM information_schema.columns inner join syscolumns  WITH (NOLOCK) on",
    u"object_id(INFORMATION_SCHEMA.COLUMNS.table_name) =syscolumns.id",
    u"INNER JOIN sysobjects  WITH (NOLOCK) on sysobjects.id=syscolumns.cdefault"};
// Starts with AND because it continues something: the WHERE part in the overload with a table
// name, the last join's ON clause in the one with a parameter.
const char16_t* const kDefaultConstraintCondition =
    u"AND column_default is not null and INFORMATION_SCHEMA.COLUMNS.column_name = syscolumns.name";

}  // namespace

// ---- module switches and state -------------------------------------------------------------------

bool GetTransactionCheckEnabled() { return GTransactionCheckEnabled; }
void SetTransactionCheckEnabled(bool Value) { GTransactionCheckEnabled = Value; }
bool GetIgnoreAllErrors() { return GIgnoreAllErrors; }
void SetIgnoreAllErrors(bool Value) { GIgnoreAllErrors = Value; }

VELMORA_STARTUP_CODE void RDBFX::Initialization() {
    GTransactionCheckEnabled = true;
    GIgnoreAllErrors = false;
}

// Frees in the reverse order of the declarations. Pointers handed out by the shared lookups and by
// IndexStatistic are invalid afterwards.
void RDBFX::Finalization() {
    GStatistics.Reset();
    GConstraintIsForReplication.Reset();
    GConstraintIsDisabled.Reset();
    GDefaultConstraint.Reset();
    GForeignKey.Reset();
    GPrimaryKey.Reset();
}

// ---- catalogue statements ------------------------------------------------------------------------

void TMSSQLRDBFX::SetStatement(std::initializer_list<String> ASelect, std::initializer_list<String> AWhere,
                               const String& AOrderBy) {
    // Clearing first lets one object carry several statements in turn. Lines given in AWhere begin
    // with AND and rely on what precedes them in the WHERE part; a statement that brings its own
    // WHERE, or is a procedure call, comes entirely in ASelect.
    ClearSQL(false);
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    for (const String& line : ASelect) select.Add(line);
    select.EndUpdate();
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    for (const String& line : AWhere) where.Add(line);
    where.EndUpdate();
    SetOrderBySQL(AOrderBy);
}

void TMSSQLRDBFX::SelectTableColumnList(const String& AMSSQLServerVersion) {
    // The place of the column descriptions depends on the server: a version text containing "2000"
    // selects sysProperties, while "2008 R2" selects sys.extended_properties. Both joins use the
    // alias XP, so the select list fits either, and both are LEFT JOINs, so a column without a
    // description stays in the list with Null.
    const String properties =
        Pos(u"2000", AMSSQLServerVersion) > 0
            ? u"  LEFT JOIN sysProperties XP  WITH (NOLOCK) on XP.id = SC.id and XP.smallId = SC.colorder AND XP.Name = "
              u"'MS_Description'"
            : u"  LEFT JOIN sys.extended_properties XP  WITH (NOLOCK) ON XP.major_id = SO.id and XP.minor_id = SC.colid "
              u"AND XP.Name = 'MS_Description'";
    // The type sysname is excluded because it shares its xtype with nvarchar; the join on xtype
    // would otherwise return each nvarchar column twice.
    SetStatement(
        {u"/*" + ClassName() + u".SelectTableColumnList*/SELECT SO.name AS nameTable",
         u", SO.ID AS idTable, user_name(SO.uid) as ownerTable", u", ST.name AS Type, SC.colid AS Id, SC.name As Name",
         u", SC.length, ST.length AS lengthDefault, SC.isnullable AS AllowNull", u", SC.IsComputed",
         u", COLUMNPROPERTY(SC.ID, SC.name,'IsIdentity') AS IsIdentity", u", SCM.text AS Text",
         u", XP.Value AS Description", u"FROM syscolumns SC  WITH (NOLOCK)",
         u"  INNER JOIN systypes ST  WITH (NOLOCK) ON SC.xtype = ST.xtype AND ST.Name <> 'sysname'",
         u"  INNER JOIN sysobjects SO  WITH (NOLOCK) ON SC.id = SO.id",
         u"  LEFT JOIN SysComments SCM  WITH (NOLOCK) ON SO.id = SCM.id AND SC.colid = SCM.number", properties},
        {u"AND (SO.parent_obj = 0)", u"AND OBJECTPROPERTY(SO.id,'IsUserTable') = 1",
         u"AND NOT SO.name LIKE 'dtproperties'", u"AND NOT SO.name LIKE 'sysdiagrams'"},
        u"ORDER BY nameTable");
}

// Yields one row per key column, so an index over three columns gives three rows. The order is by
// table and key position, not by index, so rows of several indexes of a table can be interleaved
// and a reader must group them by index name. Indexes and statistics share sysindexes; the
// IsStatistics test keeps the indexes here and the statistics in SelectIndexColumnStatisticList.
void TMSSQLRDBFX::SelectIndexColumnList() {
    SetStatement(
        {u"/*TRDBFX.SelectIndexColumnList*/ SELECT sysobjects.name AS nameTable, syscolumns.name AS nameColumn,",
         u"sysindexes.name, indexkey_property(Sysindexes.id,SysIndexes.Indid,SysIndexKeys.Keyno,'IsDescending') as "
         u"Descending,",
         u"sysindexes.OrigFillFactor AS fillFactorIndex,",
         u"(CASE WHEN sysindexes.indid = 1 THEN 1 ELSE 0 END) AS clusteredIndex,",
         u"ISNULL(IndexPROPERTY(sysindexes.id,sysindexes.name,'IsUnique'), 0) AS IsUnique,",
         u"(OBJECTPROPERTY(object_id(sysindexes.name), 'IsConstraint')) AS IsConstraint,", u"sysindexkeys.*",
         u"FROM sysindexkeys  WITH (NOLOCK)",
         u"INNER JOIN sysindexes  WITH (NOLOCK) ON sysindexkeys.id = sysindexes.id and sysindexkeys.indid = "
         u"sysindexes.indid",
         u"INNER JOIN sysobjects  WITH (NOLOCK) ON sysobjects.id = sysindexkeys.id",
         u"INNER JOIN syscolumns  WITH (NOLOCK) ON sysobjects.id = syscolumns.id AND syscolumns.colid = "
         u"sysindexkeys.colid"},
        {u"AND (sysobjects.parent_obj = 0)", u"AND OBJECTPROPERTY(sysobjects.id,'IsUserTable') = 1",
         u"AND NOT sysindexes.name LIKE '_WA%'", u"AND NOT sysobjects.name LIKE 'dtproperties'",
         u"AND NOT sysobjects.name LIKE 'sysdiagrams'",
         u"AND INDEXPROPERTY(sysobjects.id, sysindexes.Name,'IsStatistics') = 0"},
        u"ORDER BY sysobjects.name, sysindexkeys.keyno");
}

void TMSSQLRDBFX::SelectIndexColumnStatisticList() {
    SetStatement({u"/*TRDBFX.SelectStatisticIndexColumnList*/ SELECT sysobjects.name AS nameTable",
                  u", syscolumns.name AS nameColumn, sysindexes.name", u"FROM sysindexkeys  WITH (NOLOCK)",
                  u"INNER JOIN  sysindexes  WITH (NOLOCK) ON sysindexkeys.id = sysindexes.id and sysindexkeys.indid = "
                  u"sysindexes.indid",
                  u"INNER JOIN sysobjects  WITH (NOLOCK) ON sysobjects.id = sysindexkeys.id",
                  u"INNER JOIN syscolumns  WITH (NOLOCK) ON sysobjects.id = syscolumns.id AND syscolumns.colid = "
                  u"sysindexkeys.colid",
                  u"WHERE (sysobjects.parent_obj = 0)", u"AND OBJECTPROPERTY(sysobjects.id,'IsUserTable') = 1",
                  u"AND NOT sysindexes.name LIKE '_WA%'",
                  u"AND INDEXPROPERTY(sysobjects.id, sysindexes.Name,'IsStatistics') > 0",
                  u"ORDER BY sysobjects.name, sysindexkeys.keyno"});
}

void TMSSQLRDBFX::SelectTableList() {
    SetStatement({u"/*TMSSQLRDBFX.SelectTableList*/ SELECT Sysobjects.name as Name,user_name(sysobjects.uid) as "
                  u"Tableowner FROM SysObjects WITH (NOLOCK)"},
                 {u"AND OBJECTPROPERTY(sysobjects.id,'IsUserTable') = 1 and not Sysobjects.name LIKE 'dtproperties'",
                  u"  AND NOT Sysobjects.name LIKE 'zzz%' AND NOT Sysobjects.name = 'sysdiagrams'"},
                 u"ORDER BY Name");
}

// The name becomes part of the text as a quoted literal, so it passes through SQLQuotedTextBody
// first; a bare apostrophe, as in Men's, would end the literal early.
void TMSSQLRDBFX::SelectDefaultConstraint(const String& ATableName) {
    SetStatement({kDefaultConstraintHead[0], kDefaultConstraintHead[1], kDefaultConstraintHead[2],
                  kDefaultConstraintHead[3], kDefaultConstraintHead[4]},
                 {kDefaultConstraintCondition,
                  u"AND INFORMATION_SCHEMA.COLUMNS.Table_name = '" + SQLQuotedTextBody(ATableName) + u"'"});
}

// Without AWhere the conditions extend the ON clause of the last INNER JOIN, which selects the
// same rows as a WHERE would. CreateSQL must follow, since Shared prepares the query next and
// Reopened looks up the parameter by name.
void TMSSQLRDBFX::SelectDefaultConstraint() {
    SetStatement({kDefaultConstraintHead[0], kDefaultConstraintHead[1], kDefaultConstraintHead[2],
                  kDefaultConstraintHead[3], kDefaultConstraintHead[4], kDefaultConstraintCondition,
                  u"AND INFORMATION_SCHEMA.COLUMNS.Table_name =:TableName"});
    CreateSQL();
}

void TMSSQLRDBFX::SelectPkey(const String& ATableName) {
    SetStatement({u"exec sp_pkeys '" + SQLQuotedTextBody(ATableName) + u"'"});
}

void TMSSQLRDBFX::SelectPkey() {
    SetStatement({u"exec sp_pkeys :TableName"});
    CreateSQL();
}

// The table is passed by name as @fktable_name, because the first positional parameter of sp_fkeys
// is the referenced table. The result is the keys that ATableName holds, not those pointing to it.
void TMSSQLRDBFX::SelectFkey(const String& ATableName) {
    SetStatement({u"exec sp_fkeys @fktable_name = '" + SQLQuotedTextBody(ATableName) + u"'"});
}

void TMSSQLRDBFX::SelectFkey() {
    SetStatement({u"exec sp_fkeys @fktable_name = :TableName"});
    CreateSQL();
}

void TMSSQLRDBFX::SelectConstraintIsDisabled(const String& AName) {
    SetStatement({u"/*TMSSQLRDBFX.SelectConstraintIsDisabled*/ SELECT OBJECTPROPERTY(object_id('" +
                  SQLQuotedTextBody(AName) + u"'), 'CnstIsDisabled')"});
}

void TMSSQLRDBFX::SelectConstraintIsDisabled() {
    SetStatement(
        {u"/*TMSSQLRDBFX.SelectConstraintIsDisabled*/ SELECT OBJECTPROPERTY(object_id(:Name), 'CnstIsDisabled')"});
    CreateSQL();
}

// The property asked for is the negative one: 1 means the constraint is not for replication, so a
// reader has to invert it, as GetConstraintIsForReplication does.
void TMSSQLRDBFX::SelectConstraintIsForReplication(const String& AName) {
    SetStatement({u"/*TMSSQLRDBFX.ConstraintIsForReplication*/ SELECT OBJECTPROPERTY(object_id('" +
                  SQLQuotedTextBody(AName) + u"'), 'CnstIsNotRepl')"});
}

void TMSSQLRDBFX::SelectConstraintIsForReplication() {
    SetStatement(
        {u"/*TMSSQLRDBFX.ConstraintIsForReplication*/ SELECT OBJECTPROPERTY(object_id(:Name), 'CnstIsNotRepl')"});
    CreateSQL();
}

// Deletes nothing: the count is 1 when the named object exists and is of the asked kind, otherwise
// 0. AND binds tighter than OR, so each line pairs one kind number with its own property test.
void TMSSQLRDBFX::DeleteConstraintSQL() {
    SetStatement({u"SELECT COUNT(*) from sysobjects  WITH (NOLOCK) where id = object_id( :Name ) AND (",
                  u":ConstraintType =" + IntToStr(ctPKey) + u" and OBJECTPROPERTY(id, N'IsPrimaryKey') = 1",
                  u"OR :ConstraintType =" + IntToStr(ctFKey) + u" and OBJECTPROPERTY(id, N'IsForeignKey') = 1",
                  u"OR :ConstraintType =" + IntToStr(ctDefault) + u" and OBJECTPROPERTY(id, N'IsDefaultCnst') = 1",
                  u")"});
}

// One kind can need several codes: otFunction with otView gives SO.XType = 'FN' OR SO.XType = 'TF'
// OR SO.XType = 'V'. The set must hold at least one of the tested kinds, since the conditions
// stand inside parentheses that may not be empty.
void TMSSQLRDBFX::SelectObjects(TDbObjectTypeSet ADbObjectTypeSet) {
    String conditions;
    const auto test = [&conditions](const char16_t* Code) {
        conditions += (conditions.empty() ? u"SO.XType = '" : u" OR SO.XType = '") + String(Code) + u"'";
    };
    if (ADbObjectTypeSet.Contains(otFunction)) {
        test(u"FN");
        test(u"TF");
    }
    if (ADbObjectTypeSet.Contains(otView)) test(u"V");
    if (ADbObjectTypeSet.Contains(otProcedure)) test(u"P");
    if (ADbObjectTypeSet.Contains(otTrigger)) test(u"TR");
    // MyXType drives the sort order: functions (1), views (2), procedures (3), then triggers (4),
    // each group by name. Only objects of the dbo user are listed.
    SetStatement({u"SELECT (CASE WHEN SO.XTYPE = 'V' THEN 2  WHEN SO.XTYPE = 'FN' OR SO.XTYPE = 'TF' THEN 1  WHEN "
                  u"SO.XType = 'P' THEN 3  ELSE 4 END) AS MyXType, SO.XType, SO.Name FROM dbo.SysObjects SO WITH "
                  u"(NOLOCK) INNER JOIN dbo.SysUsers SU WITH (NOLOCK) on SO.uid = SU.uid and SU.name = 'dbo' WHERE "
                  u"SO.status>=0 and (" +
                  conditions + u") " + u" ORDER BY MyXType, SO.Name"});
}

void TMSSQLRDBFX::SelectTriggers() {
    SetStatement({u"SELECT DISTINCT sysobjects.name FROM sysobjects WHERE sysobjects.type in ('TR')"});
}

// sp_helptext returns a definition spread over rows, so a reader has to join them in order to get
// the full text.
void TMSSQLRDBFX::SelectObjectText() {
    SetStatement({u"EXEC sp_helptext :Name"});
    CreateSQL();
}

// ---- shared queries ------------------------------------------------------------------------------

TMSSQLRDBFX* TMSSQLRDBFX::GetPrimaryKey(const String& ATableName, TXState* AState) {
    // Shared's Select type takes no arguments, so the address given here resolves to the
    // parameterless overload.
    return Reopened(Shared(GPrimaryKey, AState, &TMSSQLRDBFX::SelectPkey), u"TableName", ATableName);
}

TMSSQLRDBFX* TMSSQLRDBFX::GetForeignKey(const String& ATableName, TXState* AState) {
    return Reopened(Shared(GForeignKey, AState, &TMSSQLRDBFX::SelectFkey), u"TableName", ATableName);
}

TMSSQLRDBFX* TMSSQLRDBFX::GetDefaultConstraint(const String& ATableName, TXState* AState) {
    return Reopened(Shared(GDefaultConstraint, AState, &TMSSQLRDBFX::SelectDefaultConstraint), u"TableName",
                    ATableName);
}

bool TMSSQLRDBFX::GetConstraintIsDisabled(const String& AName, TXState* AState) {
    const Variant v =
        ConstraintProperty(GConstraintIsDisabled, AState, &TMSSQLRDBFX::SelectConstraintIsDisabled, AName);
    // Null, as for an unknown constraint, counts as not disabled.
    return !v.IsNull() && v.AsInteger() != 0;
}

bool TMSSQLRDBFX::GetConstraintIsForReplication(const String& AName, TXState* AState) {
    const Variant v =
        ConstraintProperty(GConstraintIsForReplication, AState, &TMSSQLRDBFX::SelectConstraintIsForReplication, AName);
    // Inverts the property: 1 gives false and 0 gives true. Null, as for an unknown constraint,
    // also gives true.
    return v.IsNull() || v.AsInteger() == 0;
}

// Reads the list once and serves the same rows until Finalization, so index changes made later do
// not appear and a later AState is ignored. Callers share one data set with its current row, so
// each must position it for itself and must not free it.
TDataSet* TMSSQLRDBFX::IndexStatistic(TXState* AState) {
    if (!GStatistics.Assigned()) {
        auto shared = std::make_unique<TSharedStatistics>();
        shared->Query = std::make_unique<TMSSQLRDBFX>(nullptr, AState);
        shared->Query->SelectIndexColumnStatisticList();
        shared->Provider = std::make_unique<TDataSetProvider>(nullptr);
        shared->Provider->SetDataSet(shared->Query.get());
        shared->Rows = std::make_unique<TClientDataSet>(nullptr);
        shared->Rows->SetProvider(shared->Provider.get());
        shared->Rows->Open();  // a failure leaves no shared list behind: the next call asks again
        GStatistics.Set(std::move(shared));
    }
    return GStatistics.GetMutable(nullptr).Rows.get();
}

// ---- server version ------------------------------------------------------------------------------

String TMSSQLRDBFX::GetMSSQLVersion(TXState* AState) {
    TExtSQLQuery query(nullptr, AState);
    query.GetSQL().SetText(u"SELECT @@version");
    query.Open();
    if (query.Eof()) return String();
    const String text = query.Fields(0).GetAsString();
    const String mark = u"SQL Server ";
    const int at = Pos(mark, text);
    // Pos counts from 1 and gives 0 for no match; the whole text is then returned, so callers
    // cannot count on a short result.
    if (at == 0) return text;
    // In "Microsoft SQL Server 2008 R2 (SP1)" the mark starts at 11 and is 11 characters long, so
    // copying starts at 22 and its seven characters are "2008 R2".
    return Copy(text, at + static_cast<int>(mark.size()), 7);
}

// ---- the server agent's jobs ----------------------------------------------------------------------

namespace {

// Moves to the agent's row of the job whose braced id is ABracedId; false at the end of the list.
// Each row compared is logged under ALogMethod when it is given.
bool FindJob(TExtStoredProc& AProc, const String& ABracedId, const String& ALogMethod) {
    AProc.Open();
    for (; !AProc.Eof(); AProc.Next()) {
        const String jobId = AProc.FieldByName(u"job_id").GetAsString();
        if (!ALogMethod.empty()) LogStrings(GetFileLogger(), letInfo, ALogMethod, u"Compare with SQL jobid: " + jobId);
        // Leaves the procedure open on the matching row, from which the callers read further
        // fields. The comparison is exact, so letter case counts.
        if (jobId == ABracedId) return true;
    }
    return false;
}

}  // namespace

bool TMSSQLRDBFX::IsSQLJobExisting(const String& ASQLJobID, TXState* AState) {
    // The braces give the id the form of the job_id field, so the caller passes it without them.
    const String braced = u"{" + ASQLJobID + u"}";
    LogStrings(GetFileLogger(), letInfo, u"TMSSQLRDBFX.IsSQLJobExisting", u"Searching for SQL jobid: " + braced);
    const String method = u"TExtStoredProc.IsSQLJobExisting";
    TExtStoredProc proc(nullptr, u"sp_help_job", AState, false);
    if (FindJob(proc, braced, method)) {
        LogStrings(GetFileLogger(), letInfo, method,
                   u"Match Found SQL jobid: " + proc.FieldByName(u"job_id").GetAsString() + u" matches " + braced);
        return true;
    }
    LogStrings(GetFileLogger(), letInfo, method, u"NO MATCH found for SQL jobid: " + braced);
    return false;
}

bool TMSSQLRDBFX::IsSQLJobRunning(const String& AJobID, TXState* AState) {
    try {
        TExtStoredProc proc(nullptr, u"sp_help_job", AState, false);
        if (!FindJob(proc, u"{" + AJobID + u"}", String())) return false;
        // Any status but 4 counts as running: 1 gives true, 4 gives false.
        return proc.FieldByName(u"current_execution_status").GetAsInteger() != 4;
    } catch (const Exception& E) {
        // False therefore means a job not found, a status of 4 or a failed call; only the failed
        // call leaves an error in the log. IsSQLJobExisting lets such a failure reach its caller
        // instead.
        LogStrings(GetFileLogger(), letError, u"TExtStoredProc.IsSQLJobRunning", E.Message());
        return false;
    }
}
