// The plain-data form of a table definition's Add calls, and the definition that makes itself from it.
// The generated definitions keep their texts in one constant pool per file (each text ended by a null
// character) and their property texts and Add rows as positions in it: constant data without a single
// address, which the module's loader has nothing to fix up in. A definition holds only its table name
// until its attributes or texts are first wanted (TTableDef::DeferAttributes); then it makes them in
// row order.
#pragma once

#include "database/DataClasses.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Which overload of TTableDef::Add a row goes through.
enum class TCatalogAdd : std::uint8_t {
    Main,      // columns, look-ups and relations
    Currency,  // currency columns: IsCurrency True, Precision 10
};

// One Add call; the texts are positions in the file's pool.
struct TCatalogRow {
    TCatalogAdd Kind;
    TFieldType DataType;
    bool Required;
    bool Visible;
    bool KeyField;
    bool Credential;  // the column holds a credential (TAttribute::Credential)
    int Size;
    std::uint32_t FieldName;
    std::uint32_t KeyNames;
    std::uint32_t FKeyNames;
    std::uint32_t FTableName;
    std::uint32_t ResultField;
};

// Where one definition's data lie.
struct TCatalogTable {
    const char16_t* Pool;
    std::uint32_t Name;          // the table name, in the pool
    const std::uint32_t* Texts;  // the property texts, in the pool
    int TextCount;
    const TCatalogRow* Rows;
    int RowCount;
};

// One Add call per row, in row order; SortNumber and GroupNumber are 0 throughout the catalog.
void AddCatalogRows(TTableDef& ADef, const char16_t* APool, const TCatalogRow* ARows, int ACount);

// A definition of the catalog: the table name at once, the attributes and the property texts on first use.
class TCatalogTableDef : public TTableDef {
public:
    TCatalogTableDef(bool AValue, const TCatalogTable& ATable);
    ~TCatalogTableDef() override;

    // The name of the first attribute that AName names (letter case ignored), read from the rows, so
    // that naming a column makes nothing; false when the definition has no such attribute.
    bool FindAttributeName(StringView AName, String& AFound) const;
    bool IsCredentialName(const String& AFieldName) const override;

protected:
    // The property text at Index.
    const String& PropertyText(int Index) const {
        EnsureMade();
        return FTexts[static_cast<std::size_t>(Index)];
    }

private:
    void MakeAttributes() override;

    TCatalogTable FTable;
    std::unique_ptr<String[]> FTexts;
};
