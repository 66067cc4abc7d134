// Grid-column tables whose database column names come from the schema catalog. The tables' rows
// name their columns by the catalog's definitions, but the catalog sits above this layer; so the
// catalog's start-up sets a resolver here, and the tables' start-ups, which come after it, fill their
// names through it.
#pragma once

#include "foundation/SystemTL.h"
#include "platform/rtl/String.h"

#include <functional>
#include <span>

// Gives the text of a column's property in the catalog's table definition
// (Resolve(u"Customer", u"ADDRESS1") is "ADDRESS1"); raises when the catalog has no such column.
using TCatalogColumnResolver = std::function<String(const String& Table, const String& Column)>;

// Sets the resolver; null removes it.
void SetCatalogColumnResolver(TCatalogColumnResolver Resolve);
// The resolver, or nullptr while none is set.
const TCatalogColumnResolver* CatalogColumnResolver();

// Where a row takes its FieldName from: a table and a column of the catalog, or no table for a row
// with a fixed name.
struct TCatalogColumnSource {
    const char16_t* Table;
    const char16_t* Column;
};

// One row of a column table as the program writes it.
struct TCatalogColumnRow {
    const char16_t* Field;
    TCatalogColumnSource Source;
    const char16_t* FixedFieldName;  // for a row without a catalog source
    const char16_t* Caption;         // English; the resource text CaptionKey + "." + row index replaces it
    int32_t Width;
    TSortOrder SortOrder = sortNone;
};

// The columns of Rows: fixed names set, catalog names empty, captions from the resources.
void BuildCatalogColumns(std::span<const TCatalogColumnRow> Rows, StringView CaptionKey,
                         std::span<TColumnProperty> Columns);
// Loads the captions again from the resources; the other fields stay.
void ReloadCatalogColumnCaptions(std::span<const TCatalogColumnRow> Rows, StringView CaptionKey,
                                 std::span<TColumnProperty> Columns);
// Fills FieldName of every row with a catalog source, in row order, with Resolve.
void FillCatalogColumnFieldNames(std::span<const TCatalogColumnRow> Rows, std::span<TColumnProperty> Columns,
                                 const TCatalogColumnResolver& Resolve);
