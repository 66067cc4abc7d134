// The plain query with its reconnect rule, the stored procedure bound to a pooled session with its
// reconnection and parameter trace, and the thread that runs a procedure while its lock is traced
// (see DataComponents.h).
#include "database/DataComponents.h"

#include "foundation/SystemTL.h"

namespace {

const char16_t* const kReadOnlyStateTitle = u"ReadOnlyState";

bool IsReadOnlyDefault(TXState* State) { return State && State->GetTitle() == kReadOnlyStateTitle; }

// Whether the session has a transaction open; a session that cannot tell has none.
bool HadTransaction(TXState* State) {
    try {
        return State->InTransaction();
    } catch (const Exception&) {
        return false;
    }
}

String BrokenText(const String& Message) { return u"Broken connection (Command failed)\r" + Message; }

}  // namespace

// ---- TExtSQLQuery --------------------------------------------------------------------------------

void TExtSQLQuery::SetActive(bool Value) {
    try {
        TBaseQuery::SetActive(Value);
    } catch (const Exception& E) {
        TXState* state = GetState();
        if (E.Message().find(u"Lock request") != String::npos || !state || IsReadOnlyDefault(state)) throw;
        const bool transactionLost = HadTransaction(state);
        state->Reconnect();
        if (transactionLost) throw EBrokenConnectionException(ClassName(), u"SetActive", BrokenText(E.Message()));
        throw;
    }
}
