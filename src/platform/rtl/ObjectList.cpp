// The object list's index error, worded as the run-time library's lists word it.
#include "platform/rtl/ObjectList.h"

void RaiseListIndexError(int Index) { throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")"); }
