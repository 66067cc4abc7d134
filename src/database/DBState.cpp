// The session state (see DBState.h).
#include "database/DBState.h"

#include "database/DbUser.h"
#include "foundation/Poolable.h"
#include "foundation/VelmoraBroadcaster.h"

TDbState::TDbState(TComponent* AOwner) : TComponent(AOwner) {}

TDbState::~TDbState() = default;

// Only stores the flag; a bound TBaseQuery reads it when its session or connection is set.
void TDbState::SetWriteable(bool Value) { FWriteable = Value; }

void TDbState::Reconnect() { BroadcastNotify(msgStateReconnect, this); }

void TDbState::SetExplicitDefaults() {}

String TDbState::GetDatabaseName() { return FDbUser ? FDbUser->GetDatabaseName() : String(); }

String TDbState::GetServerName() { return FDbUser ? FDbUser->GetServerName() : String(); }

String TDbState::GetServiceParam(const String& SectionName, const String& KeyName, const String& DefaultValue) {
    if (!FDbUser || !FDbUser->GetSections()) return String();
    return FDbUser->GetSections()->ReadString(SectionName, KeyName, DefaultValue);
}

// A count of 0 is alive with no transaction open; only -1 means that the session could not be
// asked.
bool TDbState::IsAlive() { return TransactionCount() != -1; }

void TDbState::SetLockTimeOut(uint16_t Value) {
    FLockTimeOut = Value;
    // The server reads milliseconds, and 0 means not to wait at all. The 16-bit range ends at
    // 65535, about 65 seconds.
    Execute(u"/*" + ClassName() + u".SetLockTimeOut*/SET LOCK_TIMEOUT " + IntToStr(Value));
}

// TXState::Drop compares this name to recognise the shared default session.
String TDbState::GetTitle() const {
    if (!FPoolStateItem || !FPoolStateItem->GetPoolMeta()) return String();
    return FPoolStateItem->GetPoolMeta()->GetInstanceName();
}
