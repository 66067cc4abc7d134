// The rounding-difference posting of the voucher footer: the one atDiff account of the hotel database
// fills the voucher record for the line that brings the file's rounded total back to zero. This is
// the only part of the export that reaches the database.
#pragma once

#include <cstdint>

namespace KVOCompact {

// Fills the record that PRecord points to with the atDiff account and the amount -Total; true when
// the difference line is to be written. Failures of the statement and of the account's fields are
// logged here and give false; a session or query that cannot be made raises to the footer.
bool PrepareDifferenceLine(void** PRecord, int64_t Total);

namespace DifferenceTexts {
inline constexpr const char16_t* SessionName = u"NightAuditConnection";
inline constexpr const char16_t* SelectLine = u"SELECT * FROM Accounts ( NOLOCK ) WHERE AccountType = :atDiff";
inline constexpr const char16_t* DeletedLine = u" AND MarkAsDeleted = \"0\"";
inline constexpr const char16_t* NoAccount =
    u"Error : Cannot post decimal differences due to lack of an account of type \"atDiff\".";
inline constexpr const char16_t* FillFailed = u"Error : Cannot Initiate Account Info from end module. - ";
inline constexpr const char16_t* OpenFailed = u"Error : Cannot initiate DiffAccountInfo. Reason - ";
}  // namespace DifferenceTexts

}  // namespace KVOCompact
