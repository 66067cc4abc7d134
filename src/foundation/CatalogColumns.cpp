// The resolver that the catalog sets, and building column tables from their rows.
#include "foundation/CatalogColumns.h"

#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/UnitState.h"

namespace {

// Empty until the catalog's start-up sets it and again after a null resolver.
TUnitState<TCatalogColumnResolver> GResolver;

// Index is the row's position in its table, so inserting or moving a row shifts the resource text
// that the rows after it get.
String CaptionOf(const TCatalogColumnRow& Row, StringView CaptionKey, size_t Index) {
    return LoadResString(CaptionKey, static_cast<int64_t>(Index), Row.Caption);
}

}  // namespace

void SetCatalogColumnResolver(TCatalogColumnResolver Resolve) {
    // An empty function clears the holder instead of being stored, so CatalogColumnResolver never
    // hands out a function whose call would throw std::bad_function_call.
    if (Resolve) GResolver.Set(std::make_unique<TCatalogColumnResolver>(std::move(Resolve)));
    else GResolver.Reset();
}

const TCatalogColumnResolver* CatalogColumnResolver() {
    return GResolver.Assigned() ? &GResolver.Get(nullptr) : nullptr;
}

void BuildCatalogColumns(std::span<const TCatalogColumnRow> Rows, StringView CaptionKey,
                         std::span<TColumnProperty> Columns) {
    for (size_t i = 0; i < Rows.size() && i < Columns.size(); ++i) {
        const TCatalogColumnRow& row = Rows[i];
        TColumnProperty& c = Columns[i];
        // Starts from defaults, so building into a used table leaves no old FieldName behind.
        c = TColumnProperty{};
        c.Field = row.Field;
        // A catalog row stays unnamed here until FillCatalogColumnFieldNames runs.
        if (row.Source.Table == nullptr && row.FixedFieldName != nullptr) c.FieldName = row.FixedFieldName;
        c.Caption = CaptionOf(row, CaptionKey, i);
        c.Width = row.Width;
        c.SortOrder = row.SortOrder;
    }
}

void ReloadCatalogColumnCaptions(std::span<const TCatalogColumnRow> Rows, StringView CaptionKey,
                                 std::span<TColumnProperty> Columns) {
    for (size_t i = 0; i < Rows.size() && i < Columns.size(); ++i)
        Columns[i].Caption = CaptionOf(Rows[i], CaptionKey, i);
}

void FillCatalogColumnFieldNames(std::span<const TCatalogColumnRow> Rows, std::span<TColumnProperty> Columns,
                                 const TCatalogColumnResolver& Resolve) {
    // Rows without a table are skipped, which keeps their fixed names. When Resolve raises, the
    // rows before that one are already named and the later ones are untouched.
    for (size_t i = 0; i < Rows.size() && i < Columns.size(); ++i)
        if (Rows[i].Source.Table != nullptr)
            Columns[i].FieldName = Resolve(Rows[i].Source.Table, Rows[i].Source.Column);
}
