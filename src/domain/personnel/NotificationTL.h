// The notifications of the suite's programs: what happened (a login, a logout, a user change, a failed
// login, and the events the interactive programs send each other) and the set of them a subscriber
// wants to hear of.
#pragma once

#include "platform/rtl/EnumSet.h"

#include <cstdint>

enum TNotificationType : std::uint8_t {
    ntLogin,
    ntLogout,
    ntUserChange,
    ntLoginFailed,
    ntLanguageChanged,
    ntNightAuditStarted,
    ntCardReadStart,
    ntCardReadCancel,
    ntCardReadDone,
    ntCardReadError,
    ntProjectChange,
    ntProjectChangeFolioOnly,
    ntProjectChangeEntireApplication,
    ntProjectChangeCancel,
};

using TNotificationSet = TEnumSet<TNotificationType, ntProjectChangeCancel>;
static_assert(sizeof(TNotificationSet) == 2);
