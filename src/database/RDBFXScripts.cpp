// Update scripts of TMSSQLRDBFX: a script run in batches split at "GO" lines under the guarded
// execution, the table ScriptsOnce of the scripts that must run once, database options and the
// disconnection of other sessions (see RDBFX.h).
#include "database/DBProcess.h"
#include "database/RDBFXGuard.h"
#include "database/SQLTL.h"
#include "foundation/FileLogEntries.h"
#include "platform/rtl/DateTime.h"

namespace {

// Applies a script batch by batch, remembers names of applied scripts in a table and changes
// settings of the session or its database. Each batch is cut from a working copy, executed and
// followed by a transaction check, so a detected rollback stops the run before the next batch.
// MakeScriptList reads the stored names into a string list, and SaveScriptList writes back those
// entries of a list that carry a leading colon. Statements run on the caller's TXState, except the
// creation of ScriptsOnce, which has a state of its own.
TLogger* Logger() { return GetFileLogger(); }

// The index of the first line that reads "GO" (letter case and surrounding blanks aside), or -1.
int SeparatorOf(const TStringList& ALines) {
    // The whole trimmed line must be the word: "  go " separates, while "GO 5" or "GO -- next"
    // stays part of the batch.
    for (int i = 0; i < ALines.Count(); ++i) {
        const String line = Trim(ALines[i]);
        if (line.size() == 2 && SameText(line, u"GO")) return i;
    }
    return -1;
}

// With the check enabled, a transaction count of 0 becomes an exception, so the server's silent
// rollback takes the same error path as a failed statement.
void CheckScriptTransaction(TXState* AState) {
    if (GetTransactionCheckEnabled() && AState->TransactionCount() == 0)
        throw Exception(u"TransactionCount check: transaction rolled back by sql server without raising exception!");
}

// The separator goes in only once there is text, so "a" and "b" with "\r\n" give "a\r\nb", with
// nothing before the first or after the last line.
String Lines(std::initializer_list<const char16_t*> ALines, const String& ASeparator) {
    String text;
    for (const char16_t* line : ALines) {
        if (!text.empty()) text += ASeparator;
        text += line;
    }
    return text;
}

}  // namespace

// ---- scripts -------------------------------------------------------------------------------------

bool TMSSQLRDBFX::ExecFileScript(TDialogEvent& ADialogEvent, TXState* AState, const TStrings& Script,
                                 const String& AFileName) {
    if (Script.Count() == 0) return false;
    bool ran = false;  // a batch ran before a failure
    // This and batch live outside the guarded body so that LogError can still read them after the
    // body has thrown. A failing Execute assigns nothing, so the logged count is that of the last
    // batch that succeeded, or 0.
    int64_t rowsAffected = 0;
    String batch;
    RDBFX::TGuardedRun run;
    run.Question = u"Exception by Executing File Script '" + AFileName + u"'";
    run.UnaskedResult = [&ran] { return ran; };
    run.LogError = [&](const String& EMsg) {
        LogParams(Logger(), letError, u"TMSSQLRDBFX.ExecFileScript Exception", u"xdResult;FileName;EMsg;SQL",
                  {rowsAffected, AFileName, EMsg, batch});
    };
    // The last argument calls this method again with the untouched Script, so a repeat begins at
    // the first batch, not at the one that failed.
    return RDBFX::Guarded(
        ADialogEvent, AState, run,
        [&] {
            // Batches are deleted from this copy as they run; Script itself must stay whole for a
            // repeat.
            TStringList rest;
            rest.Assign(&Script);
            for (bool done = false; !done;) {
                // For the lines A, GO, B the first pass finds index 1, runs A and removes two
                // lines; the second finds -1, runs B and ends the loop.
                const int separator = SeparatorOf(rest);
                if (separator >= 0) {
                    TStringList lines;
                    for (int i = 0; i < separator; ++i) lines.Add(rest[i]);
                    // One line more is deleted than was copied: GO is a separator for client
                    // tools, not T-SQL, and must not reach the server.
                    for (int i = 0; i <= separator; ++i) rest.Delete(0);
                    batch = lines.GetText();
                    rowsAffected = AState->Execute(batch);
                    // Set only after Execute has returned, so a failure in the very first batch
                    // leaves it false.
                    ran = true;
                } else {
                    done = true;
                    // A script that ends with GO leaves nothing or only blank lines here, which
                    // are not sent.
                    if (!Trim(rest.GetText()).empty()) {
                        batch = rest.GetText();
                        rowsAffected = AState->Execute(batch);
                        ran = true;
                    }
                }
                // Checked after every pass: if one batch lost the transaction, the following ones
                // would otherwise run outside it and could not be rolled back together.
                CheckScriptTransaction(AState);
            }
            return ran;
        },
        [&] { return ExecFileScript(ADialogEvent, AState, Script, AFileName); });
}

// ---- scripts applied once ------------------------------------------------------------------------

void TMSSQLRDBFX::MakeScriptList(TXState* AState, TStringList* AStringList) {
    // A plain query without the reconnect rule: a missing table is no broken session, and the
    // caller's transaction must survive the question.
    TBaseQuery query(nullptr, AState);
    query.GetSQL().SetText(u"  Select *  from ScriptsOnce  WITH (NOLOCK)");
    try {
        query.Open();
    } catch (const Exception&) {
        // Any Exception from the first Open leads here, not just a missing table, hence the "if
        // not exists" in the statement. A failure of the second Open is not caught and reaches the
        // caller.
        TStateScope once(TExtSQLQuery::StaticClass()->ClassName() + u".MakeScriptList (Once)", {});
        once.State()->Execute(
            Lines({u"if not exists (select * from sysobjects where id = object_id(N'[ScriptsOnce]')) ", u"begin",
                   u"  CREATE TABLE [ScriptsOnce] (",
                   u"\t\t[FileName] [varchar] (50) COLLATE SQL_Latin1_General_CP1_CI_AS NOT NULL ,",
                   u"\t\t[Done] [datetime] NOT NULL", u"\t) ON [PRIMARY]", u"end"},
                  u"\r\n"));
        once.HandBack();
        query.Open();
    }
    // Cleared only once a query is open, so a failure leaves the caller's list as it was.
    AStringList->Clear();
    for (; !query.Eof(); query.Next()) AStringList->Add(query.FieldByName(u"FileName").GetAsString());
}

void TMSSQLRDBFX::SaveScriptDoneOnce(TXState* AState, const String& AFileName) {
    // The date is sent as yyyymmdd, which SQL Server reads the same under any language or date
    // format setting; Done therefore holds midnight of that day.
    AState->Execute(u"insert into  ScriptsOnce(FileName, Done) Values('" + SQLQuotedTextBody(AFileName) + u"', '" +
                    FormatDateTime(u"yyyymmdd", Date()) + u"')");
    CheckTransaction(AState, u"SaveScriptList", AFileName);
}

void TMSSQLRDBFX::SaveScriptList(TXState* AState, const TStringList* AStringList) {
    for (int i = 0; i < AStringList->Count(); ++i) {
        const String& entry = (*AStringList)[i];
        // ":a.sql" is stored as "a.sql", while "a.sql" is skipped. MakeScriptList returns names
        // without the colon it strips here, so a name read from the table is not inserted a second
        // time unless it is marked again.
        if (!entry.empty() && entry[0] == u':') SaveScriptDoneOnce(AState, entry.substr(1));
    }
}

// ---- database options and connections ------------------------------------------------------------

void TMSSQLRDBFX::UpdateSetOptions(TXState* AState) {
    // These are the settings SQL Server demands for work on indexed views and indexes on computed
    // columns. They hold for the session, not for the database.
    AState->Execute(u"SET ANSI_NULLS ON SET ANSI_PADDING ON SET ANSI_WARNINGS ON SET ARITHABORT ON SET "
                    u"CONCAT_NULL_YIELDS_NULL ON SET QUOTED_IDENTIFIER ON SET NUMERIC_ROUNDABORT OFF");
}

// The database is the session's own as the server names it (DB_NAME()), quoted as an identifier
// where it becomes part of a statement: the name a connection was given never enters the text.
void TMSSQLRDBFX::UpdateCompatibilityMode(TXState* AState) {
    // SUBSTRING starts at 0, one before the first character, so the length up to the dot drops the
    // dot: "10.50" gives CHARINDEX 3 and the text "10". Major 10 asks for level 100; a database at
    // 90 is raised, one at 100 or above is left alone. ALTER DATABASE accepts no variable as name,
    // hence the text run by EXEC.
    AState->Execute(Lines(
        {u"DECLARE @s NVARCHAR(400), @DbName SYSNAME, @Major INT, @CbLevelCur INT, @CbLevelNew INT",
         u"SET @DbName = DB_NAME()",
         u"SELECT @s = CONVERT(VARCHAR, SERVERPROPERTY('ProductVersion'))",
         u"SELECT @Major = CAST(SUBSTRING(@s, 0, CHARINDEX('.', @s)) AS INT)",
         u"IF @Major <= 8 --MSSQL2000",
         u"SET @CbLevelNew = 80",
         u"ELSE IF @Major = 9 --MSSQL2005",
         u"SET @CbLevelNew = 90",
         u"ELSE --MSSQL2008 and newer",
         u"SET @CbLevelNew = 100",
         u"SELECT @CbLevelCur = compatibility_level",
         u"FROM master.sys.databases WITH (NOLOCK)",
         u"WHERE name = @DbName",
         u"--PRINT @DbName",
         u"--PRINT @CbLevelCur",
         u"--PRINT @CbLevelNew",
         u"IF @CbLevelCur < @CbLevelNew",
         u"BEGIN",
         u"SET @s = N'ALTER DATABASE ' + QUOTENAME(@DbName) + N' SET COMPATIBILITY_LEVEL = ' + CONVERT(NVARCHAR, @CbLevelNew)",
         u"EXEC(@s)",
         u"--  PRINT @s",
         u"END"},
        u"\r"));
}

void TMSSQLRDBFX::UpdateSingleMode(TXState* AState, bool Value) {
    // Without a termination clause, SET SINGLE_USER waits until the other connections to the
    // database are gone. QUOTENAME brackets the name and doubles a closing bracket, so a]b becomes
    // [a]]b].
    AState->Execute(Lines({u"DECLARE @s NVARCHAR(400), @DbName SYSNAME", u"SET @DbName = DB_NAME()",
                           Value ? u"SET @s = N'ALTER DATABASE ' + QUOTENAME(@DbName) + N' SET SINGLE_USER'"
                                 : u"SET @s = N'ALTER DATABASE ' + QUOTENAME(@DbName) + N' SET MULTI_USER'",
                           u"EXEC(@s)"},
                          u"\r"));
}

void TMSSQLRDBFX::DisconnectDbAllSessions(TXState* AState, const String& ADatabaseName) {
    // The try surrounds the whole loop: the first Exception ends it, the remaining sessions stay
    // connected, and the caller learns of it only through the log.
    try {
        TDbProcess process(nullptr, AState);
        process.SelectAllConnections(ADatabaseName);
        process.Open();
        for (; !process.Eof(); process.Next()) {
            const int spid = process.FieldByName(u"spid").GetAsInteger();
            LogParams(Logger(), letInfo, u"TDbProcess.DisconnectDbAllSessions Killing", u"spid", {spid});
            // KILL takes no variable, so the number is written into the text; it was read as an
            // integer and can add nothing but digits.
            AState->Execute(u"Kill " + IntToStr(spid));
            LogParams(Logger(), letInfo, u"TDbProcess.DisconnectDbAllSessions Killed", u"spid", {spid});
        }
    } catch (const Exception& E) {
        // A failure while logging must not replace the swallowed error with a new one for the
        // caller.
        try {
            LogParams(Logger(), letError, u"TMSSQLRDBFX.DisconnectDbAllSessions Exception", u"EMsg", {E.Message()});
        } catch (...) {
        }
    }
}
