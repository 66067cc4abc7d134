// Assignment between persistent objects.
#include "platform/rtl/Persistent.h"

// Assign leaves the copying to the source's AssignTo, whose base version raises, so a copy needs
// an override on either side.
void TPersistent::Assign(const TPersistent* Source) {
    if (Source != nullptr) {
        Source->AssignTo(this);
        return;
    }
    throw EConvertError(u"Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* Dest) const {
    throw EConvertError(u"Cannot assign a " + ClassName() + u" to a " + Dest->ClassName());
}
