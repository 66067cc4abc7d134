// The quoting of names placed between quotes in the helper statements.
#include "database/SQLTL.h"

String SQLQuotedTextBody(StringView AName) {
    String out;
    out.reserve(AName.size());
    for (Char c : AName) {
        out += c;
        if (c == u'\'') out += u'\'';
    }
    return out;
}
