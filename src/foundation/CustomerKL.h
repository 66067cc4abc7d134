// Customer constants: status and search-field names, titles, export field names, the grid
// columns and the name layout.
#pragma once

#include "foundation/CatalogColumns.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/String.h"

#include <array>

// The name layout for TString::FormatFullName: last name, comma, blank, first name.
inline constexpr const char16_t* DefaultNameFormat = u"L, F";

inline constexpr std::array<const char16_t*, 7> CustomerTitles{u"Hr.",  u"Fru", u"Frk.", u"Mr.",
                                                               u"Mrs.", u"Ms.", u"Miss"};
inline constexpr std::array<const char16_t*, 16> CustomerExportFieldNames{
    u"Customer Nr.", u"FirstName",    u"LastName", u"Full name", u"Title", u"Address 1", u"Address 2", u"Address 3",
    u"Country code", u"Country name", u"Zipcode",  u"City",      u"Phone", u"Email",     u"WebSite",   u"[Blank]"};

inline constexpr int CustomerColumnCount = 39;

// Resource tables.
const std::array<String, 6>& CustomerStatusNames();
const std::array<String, 12>& CustomerSearchFieldNames();

// The customer grid's columns. A row whose database column comes from the schema catalog has an
// empty FieldName until it is named through the catalog's resolver (the first call after a start-up
// that found one, from any thread, or FillCustomerColumnFieldNames); the fixed rows have theirs at once.
const std::array<TColumnProperty, CustomerColumnCount>& CustomerColumns();

// Where a catalog row takes its FieldName: the table and the column of the catalog's definitions
// (row 17 names MailAddresses.MailAddress although its key names the Customer table). No table for
// the fixed rows.
const TCatalogColumnSource& CustomerColumnSource(int Row);  // Row 0..38

// Fills FieldName of every catalog row, in row order, with Resolve.
void FillCustomerColumnFieldNames(const TCatalogColumnResolver& Resolve);

namespace CustomerKL {
// Loads the resource texts and the captions and keeps the catalog's resolver when one is set, through
// which the first use fills the catalog rows' FieldName (they stay empty otherwise).
void Initialization();
void Finalization();
}  // namespace CustomerKL
