// Existence checks in the server's catalogue. The statements carry no sender comment; the names they
// quote are the program's own identifiers (constants, names of the catalog).
#include "database/StoredProcCL.h"

#include "database/DataComponents.h"
#include "database/SQLTL.h"

namespace StoredProcCL {

// Answers yes-or-no questions about the catalogue by counting rows: each check builds a SELECT
// COUNT(*) around its names and leaves running it and judging the count to CountAboveZero.
bool CountAboveZero(TXState* AState, std::initializer_list<String> ALines) {
    TExtSQLQuery query(nullptr, AState);
    for (const String& line : ALines) query.GetSQL().Add(line);
    query.Open();
    // Eof is tested first, so the field is read only when there is a row.
    return !query.Eof() && query.Fields(0).GetAsInteger() > 0;
}

}  // namespace StoredProcCL

bool TStoredProcCL::StoredProcExists(TXState* AState, const String& AStoredProcName) {
    // No object has an empty name, so the answer is known without asking the server.
    if (AStoredProcName.empty()) return false;
    return StoredProcCL::CountAboveZero(AState,
                                        {u"SELECT COUNT(*) FROM sysobjects WITH(NOLOCK)",
                                         u"WHERE sysobjects.Name = '" + SQLQuotedTextBody(AStoredProcName) + u"'",
                                         u"AND sysobjects.xType = 'p'"});
}

bool TStoredProcCL::CheckIfParameterExists(TXState* AState, const String& AStoredProcName,
                                           const String& AParameterName) {
    if (AStoredProcName.empty() || AParameterName.empty()) return false;
    // The catalogue stores parameter names with their "@", so it is added here: "Id" is looked up
    // as "@Id". The join on Id keeps same-named parameters of other procedures out of the count.
    return StoredProcCL::CountAboveZero(AState,
                                        {u"SELECT COUNT(*) FROM syscolumns WITH(NOLOCK)",
                                         u"INNER JOIN sysobjects WITH(NOLOCK) ON syscolumns.Id = sysobjects.Id",
                                         u"  AND sysobjects.Name = '" + SQLQuotedTextBody(AStoredProcName) + u"'",
                                         u"  AND syscolumns.Name = '@" + SQLQuotedTextBody(AParameterName) + u"'"});
}
