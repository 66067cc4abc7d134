// The statements of the error log (see ErrorLogFX.h): the reports not yet mailed, oldest first, their
// count, and the reports of the chosen states.
#include "domain/errorlog/ErrorLogFX.h"

// Builds the statements that read the error log by replacing the query's select and where lists;
// the caller of a Select method opens the query afterwards. The unmailed rows and their count
// share one builder, so both use the same state filter. GetNotMailedErrorLogCount closes and opens
// the query itself and leaves it open on the count, so rows selected before are gone.
void TErrorLogFX::SetupNotMailedErrorLogSQL(bool ASelectRows, int AMaxCount) {
    String columns;
    // An AMaxCount of 50 gives "TOP 50 ErrorLog.*"; 0 or less sets no limit.
    if (ASelectRows) columns = AMaxCount > 0 ? u"TOP " + IntToStr(AMaxCount) + u" ErrorLog.*" : String(u" ErrorLog.*");
    else columns = u"Count(*) AS LogCount";
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"/*TErrorLogFX.SetupNotMailedErrorLogSQL*/SELECT " + columns + u" FROM ErrorLog" + GetTableHintSQL());
    select.EndUpdate();
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    where.Add(u"AND State = " + IntToStr(static_cast<int>(eltPending)));
    where.EndUpdate();
    // The count is a single row and cannot be ordered by Date, so an order left by an earlier row
    // selection is cleared.
    SetOrderBySQL(ASelectRows ? String(u"ORDER BY Date") : String());
}

void TErrorLogFX::SelectNotMailedErrorLogs(int AMaxCount) { SetupNotMailedErrorLogSQL(true, AMaxCount); }

int TErrorLogFX::GetNotMailedErrorLogCount() {
    Close();
    SetupNotMailedErrorLogSQL(false, 0);
    Open();
    return FieldByName(u"LogCount").GetAsInteger();
}

void TErrorLogFX::SelectErrorLogs(TErrorLogStateSet AErrorLogState) {
    String list;
    // The states are tried in enum order: a set of eltPending and eltSendt gives "1,2".
    for (TErrorLogState state : {eltNone, eltPending, eltSendt})
        if (AErrorLogState.Contains(state)) list += (list.empty() ? u"" : u",") + IntToStr(static_cast<int>(state));
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"/*TErrorLogFX.SelectErrorLogs*/SELECT ErrorLogNumber, Date, Note, State ");
    select.Add(u"FROM ErrorLog " + GetTableHintSQL());
    select.EndUpdate();
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    where.Add(u"AND State IN(" + list + u")");
    where.EndUpdate();
}
