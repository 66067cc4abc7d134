// The customer's name for the person file. Name formatting by layout belongs to the string helpers;
// until they are part of the library a person line cannot be written.
#include "export/KVOCompact.h"
#include "foundation/SystemTL.h"

namespace KVOCompact {

String FormatPersonName(const String&, const String&) {
    throw EVelmoraException(u"KVOCompact", u"FormatPersonName", u"name formatting is not available");
}

}  // namespace KVOCompact
