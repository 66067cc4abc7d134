// The plain-data form of a table definition's Add calls. The generated constructors keep their
// property texts and Add rows in constant arrays and hand them to these two helpers, which set the
// texts and make the calls in row order.
#pragma once

#include "database/DataClasses.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Which overload of TTableDef::Add a row goes through.
enum class TCatalogAdd : std::uint8_t {
    Main,       // columns, look-ups and relations
    Currency,   // currency columns: IsCurrency True, Precision 10
};

struct TCatalogRow {
    TCatalogAdd Kind;
    const char16_t* FieldName;
    TFieldType DataType;
    int Size;
    bool Required;
    bool Visible;
    bool KeyField;
    const char16_t* KeyNames;
    const char16_t* FKeyNames;
    const char16_t* FTableName;
    const char16_t* ResultField;
};

// One Add call per row, in row order; SortNumber and GroupNumber are 0 throughout the catalog.
void AddCatalogRows(TTableDef& ADef, std::span<const TCatalogRow> ARows);

// Sets each property's field to its text; the array sizes must agree.
template <std::size_t N>
void SetCatalogTexts(String (&AFields)[N], const char16_t* const (&ATexts)[N]) {
    for (std::size_t i = 0; i < N; ++i) AFields[i] = ATexts[i];
}
