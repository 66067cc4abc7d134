// The process-list query (see DBProcess.h).
#include "database/DBProcess.h"

#include "platform/os/Clock.h"

void TDbProcess::SetLines(std::initializer_list<String> Lines) {
    TStringList& sql = GetSQL();
    // The update bracket groups the clearing and the added lines into one change of the SQL text.
    sql.BeginUpdate();
    sql.Clear();
    for (const String& line : Lines) sql.Add(line);
    sql.EndUpdate();
}

void TDbProcess::SelectErrorStatus() {
    SetLines({u"/*" + ClassName() + u".SelectErrorStatus*/SELECT @@ERROR, @@SPID"});
}

int TDbProcess::GetErrorStatus(TXState* AState) {
    // The query stays bound to AState afterwards. A failure here or in the next call reaches the
    // caller, because only opening and reading are guarded.
    SetState(AState);
    SelectErrorStatus();
    int result = 0;
    try {
        Open();
        if (!Eof()) {
            FError = Fields(0).GetAsInteger();
            FSPId = Fields(1).GetAsInteger();
            result = FError;
        }
    } catch (const Exception&) {
        // FError keeps its earlier value here, and without a row both fields do.
        FSPId = -1;
        result = -1;
    }
    Close();
    return result;
}

void TDbProcess::SelectProcessInfo(int SPId) {
    // The inner select finds who blocks SPId, the outer one describes that process: if 57 waits
    // for 52, asking for 57 gives the row of 52. No row means that nothing blocks it.
    SetLines(
        {u"/*" + ClassName() +
             u".SelectProcessInfo*/SELECT spid, LTRIM(RTRIM(hostprocess)) AS hpid, LTRIM(RTRIM(hostname)) AS Terminal",
         u", LTRIM(RTRIM((select name from master..sysdatabases  WITH (NOLOCK) where dbid = master..sysprocesses.dbid))) as DatabaseName",
         u", LTRIM(RTRIM(program_name)) AS Program", u"from master..sysprocesses  WITH (NOLOCK)", u"where spid in (",
         u"select blocked", u"from master..sysprocesses  WITH (NOLOCK)",
         u"where blocked <> 0 and spid = " + IntToStr(SPId) + u")"});
}

int TDbProcess::TraceProcessInfo(int SPId) {
    SelectProcessInfo(SPId);
    for (int opens = 1; opens <= 10; ++opens) {
        Open();
        // A row at the third open gives 7. One at the tenth gives 0, the same as no row at all,
        // and only Eof tells these apart.
        if (!Eof()) return 10 - opens;
        // The tenth result is neither closed nor followed by a pause, so the pauses add up to at
        // most 9 x 200 ms = 1.8 s.
        if (opens < 10) {
            Close();
            Clock().Sleep(200);
        }
    }
    return 0;
}

void TDbProcess::SelectConnections(const String& Operation, const String& ADatabaseName, const String& Filter) {
    // Filter goes into the text as it stands, so callers pass only fixed text or integers; the
    // database name travels as a parameter.
    SetLines({u"/*" + ClassName() + u"." + Operation + u"*/SELECT p.spid, p.program_name, d.name AS DatabaseName",
              u"FROM master..sysprocesses p WITH (NOLOCK)",
              u"JOIN master..sysdatabases d WITH (NOLOCK) ON d.dbid = p.dbid", u"WHERE d.name = :DatabaseName",
              Filter});
    // The parameter exists only once the SQL text is set, hence this order.
    ParamByName(u"DatabaseName").SetAsString(ADatabaseName);
}

void TDbProcess::SelectVelmoraConnections(const String& ADatabaseName) {
    SelectConnections(u"SelectVelmoraConnections", ADatabaseName,
                      u"AND (p.program_name LIKE '%Reception%' OR p.program_name LIKE '%Cashier%'"
                      u" OR p.program_name LIKE '%HotelSetup%' OR p.program_name LIKE '%Management%'"
                      u" OR p.program_name LIKE '%Marketing%' OR p.program_name LIKE '%Reports%')");
}

void TDbProcess::SelectAllConnections(const String& ADatabaseName) {
    // The session's number is the server's own integer, never outside text.
    SelectConnections(u"SelectAllConnections", ADatabaseName,
                      u"AND p.spid <> " + IntToStr(GetState() ? GetState()->GetSPID() : 0));
}
