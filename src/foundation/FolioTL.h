// Folio types.
#pragma once

#include "platform/rtl/EnumSet.h"

// FolioTypeNames is indexed by these values, so keep both in step.
enum TFolioType { ftNotDefined, ftSales, ftInvoice, ftRoom, ftHall, ftTable, ftMain };
using TFolioTypeSet = TEnumSet<TFolioType, ftMain>;
