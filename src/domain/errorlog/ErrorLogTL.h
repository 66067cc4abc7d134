// The states of a stored crash report: a report starts pending and is marked sent once mailed.
#pragma once

#include "platform/rtl/EnumSet.h"

enum TErrorLogState { eltNone, eltPending, eltSendt };
using TErrorLogStateSet = TEnumSet<TErrorLogState, eltSendt>;
