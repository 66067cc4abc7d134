// Folio types.
#pragma once

#include "platform/rtl/Set.h"

enum TFolioType { ftNotDefined, ftSales, ftInvoice, ftRoom, ftHall, ftTable, ftMain };
using TFolioTypeSet = TSet<TFolioType, ftMain + 1>;
