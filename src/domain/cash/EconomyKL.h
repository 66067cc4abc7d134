// The display names of the accounting side's enumerations, indexed from 0. Constant tables only:
// nothing to start or release.
#pragma once

#include <array>

// Turns an enumeration value into its display text by position, so the order of the entries
// carries the meaning of each table. The tables are built at compile time and do not refer to each
// other. The three reference mode tables differ in length and wording, so an index made for one
// must not be used on another. A new name belongs at the end, since one put in between would shift
// the names after it. In the payment kinds, for example, index 3 is Cash and index 9 is Cash+.
inline constexpr std::array<const char16_t*, 21> PaymentKindNames{u"NotDefined",
                                                                  u"Ledger",
                                                                  u"Voucher",
                                                                  u"Cash",
                                                                  u"CreditCard",
                                                                  u"Transfer",
                                                                  u"Currency",
                                                                  u"Other",
                                                                  u"SMS",
                                                                  u"Cash+",
                                                                  u"Checkin deposit",
                                                                  u"Wanted deposit",
                                                                  u"Received deposit",
                                                                  u"Expenses",
                                                                  u"Creditor",
                                                                  u"Gift Cert. Redeem",
                                                                  u"Gift Cert. Cancel",
                                                                  u"Gift Cert. Issue",
                                                                  u"Velmora Payment Card",
                                                                  u"Acc. Receivable",
                                                                  u"No credit"};
inline constexpr std::array<const char16_t*, 5> CustomerKindNames{u"NotDefined", u"Guest", u"Company", u"Agent",
                                                                  u"Agency"};
// Valid indexes are 0 to 3; index 3 stands for both numbers together.
inline constexpr std::array<const char16_t*, 4> ReferenceModeNames{u"None", u"PhoneNumber", u"CustomerNumber",
                                                                   u"Phone- and customerNumber"};
// Index 4, Customer name, has no counterpart in the four-entry table.
inline constexpr std::array<const char16_t*, 5> ReferenceModeNames5{u"None", u"Phone", u"Customer",
                                                                    u"Phone and customer", u"Customer name"};
// Voucher takes index 4 and moves Customer name to 5, so this table and the five-entry one agree
// only up to index 3.
inline constexpr std::array<const char16_t*, 6> ReferenceModeNames6{
    u"None", u"Phone", u"Customer", u"Phone and customer", u"Voucher", u"Customer name"};
inline constexpr std::array<const char16_t*, 2> AmountKindNames{u"Money", u"%"};
// Index 0 is a real country, so a zero value shows as Denmark and not as undefined.
inline constexpr std::array<const char16_t*, 2> CountryVersionNames{u"Denmark", u"Norway"};
