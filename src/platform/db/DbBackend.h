// The data-access platform: one small interface that every database backend fills (the embedded
// SQLite database, SQL Server through ODBC), after the backends of a thin database access library.
// A session opens with Name=Value parameters, runs texts with positional parameters and returns
// result sets and the rows affected; errors carry what the recovery logic above needs.
#pragma once

#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Name=Value connection parameters in their order.
using TDbParams = std::vector<std::pair<String, String>>;

// The value of Name (compared without letter case), or Default.
String DbParam(const TDbParams& Params, StringView Name, const String& Default = String());

// A name in brackets, a closing bracket doubled, so the server reads it as one name whatever it holds.
String DbBracketedName(StringView Name);

// A parameter list as one text with every Password value masked, for messages and logs.
String DbParamsText(const TDbParams& Params);

struct TDbColumn {
    String Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;       // characters of a text, bytes of a binary column; 0 when not fixed
    int Precision = 0;  // digits of a decimal
    int Scale = 0;      // decimals of a decimal
};

using TDbRow = std::vector<Variant>;

struct TDbResultSet {
    std::vector<TDbColumn> Columns;
    std::vector<TDbRow> Rows;
};

struct TDbResult {
    std::vector<TDbResultSet> Sets;  // one per statement of the batch that returned columns
    int64_t RowsAffected = 0;        // rows that the INSERT, UPDATE and DELETE statements touched
};

// The first result of a text, read one row at a time. A backend that can keeps its statement open
// and reads each row when it is asked for, so that a long result is never held whole; the others
// (and every text a backend cannot read that way) answer the rows of a result read whole.
class TDbCursor {
public:
    virtual ~TDbCursor() = default;
    const std::vector<TDbColumn>& Columns() const { return FColumns; }
    // Reads the next row into Row (its values replaced, its room reused); false after the last row.
    // A row the backend cannot read raises its error; the cursor is at its end afterwards.
    virtual bool Next(TDbRow& Row) = 0;

protected:
    std::vector<TDbColumn> FColumns;
};

// A cursor over a result that was read whole.
class TDbResultCursor : public TDbCursor {
public:
    explicit TDbResultCursor(TDbResultSet Set);
    bool Next(TDbRow& Row) override;

private:
    std::vector<TDbRow> FRows;
    size_t FAt = 0;
};

// The first result of a run as a cursor; nullptr when it has none.
std::unique_ptr<TDbCursor> FirstResultCursor(TDbResult Result);

// A text prepared once and run many times, each run with its own parameter values: the statement is
// translated and handed to the database once, each run only binds the values and executes it. It
// must not outlive the backend that prepared it; once that session has closed, a run raises the
// session's not-connected error.
class TDbStatement {
public:
    virtual ~TDbStatement() = default;
    // Runs the text with Params bound in order of occurrence of its markers, as Execute does.
    virtual TDbResult Execute(const std::vector<Variant>& Params) = 0;
};

// A failed database call. The message is the server's (or driver's) full text; NativeCode and
// SqlState say what failed; ConnectionLost tells that the session no longer answers.
class EDbError : public EDatabaseError {
    VELMORA_CLASS(EDbError, EDatabaseError)
public:
    EDbError(String Msg, int ANativeCode, String ASqlState, bool AConnectionLost)
        : EDatabaseError(std::move(Msg)), NativeCode(ANativeCode), SqlState(std::move(ASqlState)),
          ConnectionLost(AConnectionLost) {}
    int NativeCode;
    String SqlState;
    bool ConnectionLost;
};

// The direction of a stored-procedure parameter; pdResult is the procedure's return status.
enum TDbParamDirection : std::uint8_t { pdInput, pdOutput, pdInputOutput, pdResult };

// A parameter of a stored-procedure call. Name has no "@". Value goes in (Empty or Null: NULL) and,
// for every direction but pdInput, holds what came back after the call.
struct TDbProcParam {
    String Name;
    TDbParamDirection Direction = pdInput;
    TFieldType DataType = ftUnknown;
    Variant Value;
};

class TDbBackend {
public:
    virtual ~TDbBackend() = default;

    virtual String BackendName() const = 0;
    virtual void Open(const TDbParams& Params) = 0;
    // Closes the session; an open transaction is rolled back. Never raises.
    virtual void Close() noexcept = 0;
    virtual bool Connected() const = 0;
    // Whether the session still answers the server (false when closed).
    virtual bool IsAlive() = 0;

    // Runs a text. Parameter markers are "?" or ":name", bound in order of occurrence to Params.
    virtual TDbResult Execute(StringView Sql, const std::vector<Variant>& Params = {}) = 0;
    // Runs a text as Execute does and answers its first result as a cursor; nullptr when the text
    // returns no result. Here the result is read whole through Execute.
    virtual std::unique_ptr<TDbCursor> OpenCursor(StringView Sql, const std::vector<Variant>& Params = {});

    // Prepares a text for many runs (see TDbStatement); errors in the text may show at once or at the
    // first run. Here each run is a run of Execute with the text.
    virtual std::unique_ptr<TDbStatement> Prepare(StringView Sql);

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() = 0;

    // The parameters of a stored procedure as the server describes them, in their order (the return
    // status first where the server reports one); empty for a procedure it does not know. None here.
    virtual std::vector<TDbProcParam> ProcedureParams(StringView Schema, StringView Name);
    // Calls a stored procedure with Params (by name; the return status and the outputs are read back
    // into them) and returns its result sets. Here as one T-SQL batch through Execute: the outputs
    // in variables, read by a last SELECT that is not part of the result. Schema may be empty.
    virtual TDbResult ExecuteProcedure(StringView Schema, StringView Name, std::vector<TDbProcParam>& Params);

    // The server's number of this session (0 when unknown).
    virtual int64_t SessionId() = 0;
    // The text of the last statement sent.
    virtual String LastStatement() const = 0;
};

using TDbBackendFactory = std::function<std::unique_ptr<TDbBackend>()>;

// Backends by name ("SQLite", "ODBC"; letter case does not count). Each backend registers itself
// through its registration function, which CreateDbBackend calls on first use; tests add wrappers.
void RegisterDbBackend(const String& Name, TDbBackendFactory Factory);
std::unique_ptr<TDbBackend> CreateDbBackend(StringView Name);
bool DbBackendExists(StringView Name);
// Frees the registry and the backends' own process-wide tables (the module's unload); the next
// request sets the built-in backends up again.
void ReleaseDbBackends();
