// Customer constants: status and search-field names, titles, export field names, the grid
// columns and the name layout.
#pragma once

#include "foundation/SystemTL.h"
#include "platform/rtl/String.h"

#include <array>
#include <functional>

// The name layout for TString::FormatFullName: last name, comma, blank, first name.
inline constexpr const char16_t* DefaultNameFormat = u"L, F";

inline constexpr std::array<const char16_t*, 7> CustomerTitles{u"Hr.", u"Fru", u"Frk.", u"Mr.",
                                                               u"Mrs.", u"Ms.", u"Miss"};
inline constexpr std::array<const char16_t*, 16> CustomerExportFieldNames{
    u"Customer Nr.", u"FirstName", u"LastName", u"Full name", u"Title",   u"Address 1", u"Address 2", u"Address 3",
    u"Country code", u"Country name", u"Zipcode", u"City",  u"Phone", u"Email",     u"WebSite",   u"[Blank]"};

inline constexpr int CustomerColumnCount = 39;

// Resource tables.
const std::array<String, 6>& CustomerStatusNames();
const std::array<String, 12>& CustomerSearchFieldNames();

// The customer grid's columns. A row whose database column comes from the schema catalog has an
// empty FieldName until FillCustomerColumnFieldNames has run; the fixed rows have theirs at once.
const std::array<TColumnProperty, CustomerColumnCount>& CustomerColumns();

// Where a catalog row takes its FieldName: the table and the column of the catalog's definitions
// (row 17 names MailAddresses.MailAddress although its key names the Customer table). Empty for the
// fixed rows.
struct TCustomerColumnSource {
    const char16_t* Table;
    const char16_t* Column;
};
const TCustomerColumnSource& CustomerColumnSource(int Row);   // Row 0..38

// Gives the text of a column's property in the catalog's table definition
// (Resolve(u"Customer", u"ADDRESS1") is "ADDRESS1").
using TCustomerColumnResolver = std::function<String(const String& Table, const String& Column)>;
// The catalog's start-up, which comes before this unit's, sets the resolver; this unit's start-up
// then fills the rows with it. Null removes it.
void SetCustomerColumnResolver(TCustomerColumnResolver Resolve);
// Fills FieldName of every catalog row, in row order, with Resolve.
void FillCustomerColumnFieldNames(const TCustomerColumnResolver& Resolve);

namespace CustomerKL {
// Loads the resource texts and the captions, then fills the catalog rows' FieldName through the
// resolver when one is set (they stay empty otherwise).
void Initialization();
void Finalization();
}  // namespace CustomerKL
