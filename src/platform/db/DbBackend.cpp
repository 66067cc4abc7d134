// The backend registry and the parameter helpers of the data-access platform.
#include "platform/db/DbBackend.h"

#include <map>

// Each backend's registration and the release of its tables; the embedded backend is not part of
// every build (DbBackend_*.cpp).
void RegisterBuiltInDbBackends();
void ReleaseBuiltInDbBackends();

namespace {

struct TRegistry {
    // A list with one entry per name, letter case ignored; RegisterDbBackend keeps it so by
    // replacing the factory of a name it finds.
    std::vector<std::pair<String, TDbBackendFactory>> Items;
    bool BuiltInsDone = false;
};

TRegistry* TheRegistry = nullptr;  // freed by ReleaseDbBackends, after the last session is gone

TRegistry& Registry() {
    if (!TheRegistry) TheRegistry = new TRegistry();
    TRegistry* registry = TheRegistry;
    if (!registry->BuiltInsDone) {
        // The flag is set before the call because a registration made through RegisterDbBackend
        // enters Registry() again; with the flag still false that would recurse without end.
        registry->BuiltInsDone = true;
        RegisterBuiltInDbBackends();
    }
    return *registry;
}

}  // namespace

// The first entry of that name wins, letter case ignored. Default applies only when the name is
// absent: an entry with an empty value gives the empty text.
String DbParam(const TDbParams& Params, StringView Name, const String& Default) {
    for (const auto& [n, v] : Params)
        if (SameText(n, Name)) return v;
    return Default;
}

// A closing bracket inside the name is doubled so that it does not end the quoted name early: a]b
// becomes [a]]b].
String DbBracketedName(StringView Name) {
    String out = u"[";
    for (Char c : Name) {
        out += c;
        if (c == u']') out += u']';
    }
    return out + u"]";
}

// Joins the entries as name=value with semicolons between them; the value of Password or PWD, in
// any letter case, becomes five stars.
String DbParamsText(const TDbParams& Params) {
    String out;
    for (const auto& [n, v] : Params) {
        if (!out.empty()) out += u';';
        out += n + u"=" + (SameText(n, u"Password") || SameText(n, u"PWD") ? String(u"*****") : v);
    }
    return out;
}

// ---- cursors -------------------------------------------------------------------------------------

TDbResultCursor::TDbResultCursor(TDbResultSet Set) : FRows(std::move(Set.Rows)) { FColumns = std::move(Set.Columns); }

// Each row is moved out, so it can be read only once. At the end the rows are freed, and with the
// list empty every further call answers false too.
bool TDbResultCursor::Next(TDbRow& Row) {
    if (FAt >= FRows.size()) {
        FRows.clear();
        return false;
    }
    Row = std::move(FRows[FAt++]);
    return true;
}

// Only the first result set is kept; any others are dropped with Result. A statement that gave no
// set yields nullptr, which the caller has to test for.
std::unique_ptr<TDbCursor> FirstResultCursor(TDbResult Result) {
    if (Result.Sets.empty()) return nullptr;
    return std::make_unique<TDbResultCursor>(std::move(Result.Sets.front()));
}

// Runs the statement to its end first, so the rows are all in memory before the first Next.
std::unique_ptr<TDbCursor> TDbBackend::OpenCursor(StringView Sql, const std::vector<Variant>& Params) {
    return FirstResultCursor(Execute(Sql, Params));
}

namespace {

// A prepared text that runs through the backend's Execute each time.
class TTextStatement final : public TDbStatement {
public:
    TTextStatement(TDbBackend& ABackend, StringView ASql) : FBackend(ABackend), FSql(ASql) {}
    TDbResult Execute(const std::vector<Variant>& Params) override { return FBackend.Execute(FSql, Params); }

private:
    // Held by reference: the backend must outlive the statements it prepared.
    TDbBackend& FBackend;
    String FSql;
};

}  // namespace

std::unique_ptr<TDbStatement> TDbBackend::Prepare(StringView Sql) {
    return std::make_unique<TTextStatement>(*this, Sql);
}

// ---- stored procedures as a T-SQL batch ------------------------------------------------------------

namespace {

// A parameter name goes into the text as "@Name": letters, digits and _ # $ only.
String CheckedParamName(const String& Name) {
    // One leading @ is dropped, so "@Id" and "Id" both give "Id", while "@" alone ends up empty
    // and is refused. Characters above 0x7F pass the check as well.
    String name = !Name.empty() && Name[0] == u'@' ? Name.substr(1) : Name;
    bool good = !name.empty();
    for (Char c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
              c == u'#' || c == u'$' || c > 0x7F))
            good = false;
    if (!good) throw EDatabaseError(u"The procedure parameter name \"" + Name + u"\" is not valid.");
    return name;
}

// The type an @Out variable is declared with; kinds not listed fall back to NVARCHAR(4000).
const char16_t* SqlTypeName(TFieldType Type) {
    switch (Type) {
    case ftSmallint: return u"SMALLINT";
    case ftInteger:
    case ftWord:
    case ftAutoInc: return u"INT";
    case ftByte: return u"TINYINT";
    case ftLargeint: return u"BIGINT";
    case ftBoolean: return u"BIT";
    case ftFloat: return u"FLOAT";
    case ftCurrency:
    case ftBCD: return u"DECIMAL(19,4)";
    case ftFMTBcd: return u"DECIMAL(38,10)";
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return u"DATETIME";
    case ftMemo:
    case ftWideMemo: return u"NVARCHAR(MAX)";
    case ftBytes:
    case ftVarBytes:
    case ftBlob: return u"VARBINARY(MAX)";
    case ftGuid: return u"UNIQUEIDENTIFIER";
    case ftUnknown: return u"SQL_VARIANT";
    default: return u"NVARCHAR(4000)";
    }
}

}  // namespace

std::vector<TDbProcParam> TDbBackend::ProcedureParams(StringView, StringView) { return {}; }

// The first loop declares a variable for each parameter that is not a plain input, the second
// builds the argument list. With a result, an input A and an integer output B, the text ends as
// EXEC @Out0 = [dbo].[Name] @A = :p1, @B = @Out2 OUTPUT, then SELECT @Out0, @Out2.
TDbResult TDbBackend::ExecuteProcedure(StringView Schema, StringView Name, std::vector<TDbProcParam>& Params) {
    // DECLARE @Out1 INT ... SET @Out1 = :p ... EXEC @Out0 = [dbo].[Name] @A = :p, @B = @Out1 OUTPUT
    // SELECT @Out0, @Out1
    String declare, assign, call, read;
    std::vector<Variant> values;
    std::vector<size_t> outputs;
    String status;
    for (size_t i = 0; i < Params.size(); ++i) {
        TDbProcParam& p = Params[i];
        if (p.Direction == pdInput) continue;
        // The number is the position in Params, not a running count, so the second loop can form
        // the same name from the position alone.
        const String var = u"@Out" + IntToStr(static_cast<int>(i));
        declare += (declare.empty() ? u"DECLARE " : u", ") + var + u" " + SqlTypeName(p.DataType);
        // Without a SET the variable keeps the NULL that T-SQL gives a declared variable, so an
        // empty or Null value goes in as NULL.
        if (p.Direction == pdInputOutput && !p.Value.IsEmpty() && !p.Value.IsNull()) {
            // The marker number is taken before the value is added, so :p1 stands for values[0].
            // The SET lines come before EXEC in the text, and their values are likewise added
            // first.
            assign += u"SET " + var + u" = :p" + IntToStr(static_cast<int>(values.size() + 1)) + u"\r\n";
            values.push_back(p.Value);
        }
        if (p.Direction == pdResult) status = var;
        read += (read.empty() ? u"SELECT " : u", ") + var;
        outputs.push_back(i);
    }
    for (const TDbProcParam& p : Params) {
        // An input the caller never set is left out, so that the procedure's own default applies.
        if (p.Direction == pdResult || (p.Direction == pdInput && p.Value.IsEmpty())) continue;
        const String name = CheckedParamName(p.Name);
        call += (call.empty() ? u" " : u", ") + (u"@" + name) + u" = ";
        if (p.Direction == pdInput) {
            call += u":p" + IntToStr(static_cast<int>(values.size() + 1));
            values.push_back(p.Value);
        } else {
            // The position comes from the element's address, so p must stay a reference into
            // Params.
            call += u"@Out" + IntToStr(static_cast<int>(&p - Params.data())) + u" OUTPUT";
        }
    }
    String text;
    if (!declare.empty()) text += declare + u"\r\n" + assign;
    text += u"EXEC " + (status.empty() ? String() : status + u" = ") +
            (Schema.empty() ? String() : DbBracketedName(Schema) + u".") + DbBracketedName(Name) + call;
    // The SELECT goes last so that its row is in the last result set, whatever sets the procedure
    // itself returns.
    if (!read.empty()) text += u"\r\n" + read;
    TDbResult result = Execute(text, values);
    if (!outputs.empty()) {
        if (result.Sets.empty() || result.Sets.back().Rows.empty())
            throw EDatabaseError(u"The call of " + String(Name) + u" returned no output values.");
        // Copied, because pop_back destroys the set the row belongs to. Removing that set leaves
        // the caller only the procedure's own results.
        const TDbRow row = result.Sets.back().Rows[0];
        result.Sets.pop_back();
        // The columns follow the order in which outputs was filled, so column k belongs to
        // parameter outputs[k].
        for (size_t k = 0; k < outputs.size() && k < row.size(); ++k) Params[outputs[k]].Value = row[k];
    }
    return result;
}

// Registry() runs the built-in registration before the search, so a later registration under the
// same name replaces the factory.
void RegisterDbBackend(const String& Name, TDbBackendFactory Factory) {
    auto& items = Registry().Items;
    for (auto& item : items)
        if (SameText(item.first, Name)) {
            item.second = std::move(Factory);
            return;
        }
    items.emplace_back(Name, std::move(Factory));
}

bool DbBackendExists(StringView Name) {
    for (const auto& item : Registry().Items)
        if (SameText(item.first, Name)) return true;
    return false;
}

// Each call runs the factory, and the caller owns what it returns. An unknown name raises instead
// of giving nullptr; DbBackendExists tests a name without creating anything.
std::unique_ptr<TDbBackend> CreateDbBackend(StringView Name) {
    for (const auto& item : Registry().Items)
        if (SameText(item.first, Name)) return item.second();
    throw EDatabaseError(u"No database backend named \"" + String(Name) + u"\" is available.");
}

void ReleaseDbBackends() {
    ReleaseBuiltInDbBackends();
    delete TheRegistry;
    // Cleared so that a later call builds a fresh registry and registers the built-in backends
    // again, instead of using freed memory.
    TheRegistry = nullptr;
}
