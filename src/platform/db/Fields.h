// Fields and field definitions of the data sets. A field definition (TFieldDef) describes one column
// of a data set's rows; a field (TField) is the typed access to one column of the current row, or a
// value the data set works out per row (calculated fields, look-ups). One field class per field type,
// as the platform has them; the conversions live in TField and depend on the type, so the classes
// mainly carry their names.
#pragma once

#include "platform/db/FieldTypes.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <vector>

class TDataSet;

enum TFieldKind : std::uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// How the provider writes a field back: in the SET and column lists, in the WHERE clause, as a key.
enum TProviderFlag : std::uint8_t { pfInUpdate, pfInWhere, pfInKey, pfHidden };
using TProviderFlags = TEnumSet<TProviderFlag, pfHidden>;

// ---- field definitions ------------------------------------------------------------------------

class TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(String AName, TFieldType ADataType, int ASize, bool ARequired)
        : Name(std::move(AName)), DataType(ADataType), Size(ASize), Required(ARequired) {}

    const String& GetName() const { return Name; }
    TFieldType GetDataType() const { return DataType; }
    int GetSize() const { return Size; }
    int GetPrecision() const { return Precision; }
    bool GetRequired() const { return Required; }
    int GetFieldNo() const { return FieldNo; }

    String Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    int Scale = 0;
    bool Required = false;
    bool ReadOnly = false;
    int FieldNo = 0;  // 1-based position among the definitions
    // A column that the data set keeps for an internal calculated field of the same name: no data
    // field is made for it, and it is never written back to the database.
    bool InternalCalcField = false;
};

class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet* ADataSet) : FDataSet(ADataSet) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    TFieldDef& Items(int Index);
    const TFieldDef& Items(int Index) const;
    TFieldDef& operator[](int Index) { return Items(Index); }
    const TFieldDef& operator[](int Index) const { return Items(Index); }
    TFieldDef& Add(const String& Name, TFieldType DataType, int Size = 0, bool Required = false);
    TFieldDef& Add(const TFieldDef& Def);
    // Letter case does not count; -1 when absent.
    int IndexOf(StringView Name) const;
    // Raises EDatabaseError "Field 'X' not found".
    TFieldDef& Find(StringView Name);
    void Clear() {
        FItems.clear();
        FUpdated = false;
    }
    // Reads the definitions from the data set without opening it.
    void Update();
    bool GetUpdated() const { return FUpdated; }
    void SetUpdated(bool Value) { FUpdated = Value; }
    const std::vector<TFieldDef>& List() const { return FItems; }

private:
    TDataSet* FDataSet;
    std::vector<TFieldDef> FItems;
    bool FUpdated = false;
};

// ---- fields -----------------------------------------------------------------------------------

class TField : public TComponent {
    VELMORA_CLASS(TField, TComponent)
public:
    explicit TField(TFieldType ADataType = ftUnknown, int ASize = 0);
    ~TField() override;

    const String& GetFieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    const String& GetFullName() const { return FFieldName; }
    TFieldType GetDataType() const { return FDataType; }
    int GetSize() const { return FSize; }
    void SetSize(int Value);
    int GetPrecision() const { return FPrecision; }
    void SetPrecision(int Value) { FPrecision = Value; }
    // Shown as money (BCD and float fields).
    bool GetCurrency() const { return FCurrency; }
    void SetCurrency(bool Value) { FCurrency = Value; }
    TFieldKind GetFieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value);
    bool GetCalculated() const { return FFieldKind == fkCalculated || FFieldKind == fkInternalCalc; }
    bool GetLookup() const { return FFieldKind == fkLookup; }
    // 1-based column of a data field, -1 for the others (0 while the data set is closed).
    int GetFieldNo() const { return FFieldNo; }
    // Position among the data set's fields.
    int GetIndex() const;
    TDataSet* GetDataSet() const { return FDataSet; }
    bool GetIsBlob() const;

    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetRequired() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    // The label defaults to the field name, the width to the size of a text or a type's usual width.
    String GetDisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const String& Value) { FDisplayLabel = Value; }
    String GetDisplayName() const { return GetDisplayLabel(); }
    int GetDisplayWidth() const;
    void SetDisplayWidth(int Value) { FDisplayWidth = Value; }
    // Whether a user may write the field now: a data field that is not read-only in a data set that
    // may change its rows. Calculated and look-up fields answer False (the data set itself writes a
    // calculated field while it works it out); a field class that lets users write one overrides it.
    virtual bool GetCanModify() const;
    TProviderFlags GetProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags Value) { FProviderFlags = Value; }

    // Look-ups: the value of LookupResultField in the row of LookupDataSet whose LookupKeyFields
    // equal this data set's KeyFields (";" between names, paired by position).
    TDataSet* GetLookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    const String& GetLookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const String& Value) { FLookupKeyFields = Value; }
    const String& GetLookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const String& Value) { FLookupResultField = Value; }
    const String& GetKeyFields() const { return FKeyFields; }
    void SetKeyFields(const String& Value) { FKeyFields = Value; }

    // The value of the current row; Null when the column is NULL or there is no row.
    Variant GetValue() const;
    // Raises unless the data set is in edit or insert state and GetCanModify holds (calculated
    // fields: also while the data set works them out); the value is converted to the field's type
    // first.
    void SetValue(const Variant& Value);
    Variant GetAsVariant() const { return GetValue(); }
    void SetAsVariant(const Variant& Value) { SetValue(Value); }
    // The value the row had when it was read (the client data set's change log keeps it).
    Variant GetOldValue() const;
    bool IsNull() const;
    bool GetIsNull() const { return IsNull(); }
    void Clear() { SetValue(Null()); }

    // Typed access. NULL reads as "", 0, False or the date 0, as the platform's fields read it.
    virtual String GetAsString() const;
    virtual void SetAsString(const String& Value);
    virtual int GetAsInteger() const;
    virtual void SetAsInteger(int Value);
    virtual int64_t GetAsLargeInt() const;
    virtual void SetAsLargeInt(int64_t Value);
    virtual double GetAsFloat() const;
    virtual void SetAsFloat(double Value);
    virtual Currency GetAsCurrency() const;
    virtual void SetAsCurrency(Currency Value);
    virtual bool GetAsBoolean() const;
    virtual void SetAsBoolean(bool Value);
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsDateTime(TDateTime Value);
    // The platform's text of a Boolean field.
    static constexpr const char16_t* TrueText = u"True";
    static constexpr const char16_t* FalseText = u"False";

    // A value of any kind in the form this field stores (a text for a text field, an integer for
    // an integer field, ...); Null and Empty give Null. Raises EConvertError on a text that does
    // not read as the field's type.
    Variant Convert(const Variant& Value) const;

private:
    friend class TDataSet;
    friend class TFields;
    [[noreturn]] void TypeError(const char16_t* TypeName) const;
    // Where the value lives: fkData for a column of the rows (an internal calculated field the
    // data set keeps a column for included), else the kind.
    TFieldKind StoredKind() const { return FFieldKind == fkInternalCalc && FFieldNo > 0 ? fkData : FFieldKind; }
    // The stored value without copying where the data set holds it.
    const Variant& ReadValue(Variant& Temp) const;
    // Convert applied to the stored value: the value the data set has at hand where it has one
    // (TDataSet::HeldFieldValue), else ReadValue's.
    template <class F> auto WithValue(F Convert) const;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    String FFieldName;
    TFieldType FDataType;
    int FSize;
    int FPrecision = 0;
    bool FCurrency = false;
    TFieldKind FFieldKind = fkData;
    int FFieldNo = 0;
    int FCalcSlot = -1;
    TDataSet* FDataSet = nullptr;
    bool FReadOnly = false;
    bool FRequired = false;
    bool FVisible = true;
    bool FDefault = false;  // made by the data set from its definitions, freed when it closes
    String FDisplayLabel;
    int FDisplayWidth = 0;
    TProviderFlags FProviderFlags{pfInUpdate, pfInWhere};
    TDataSet* FLookupDataSet = nullptr;  // not owned; follows its free notification
    String FLookupKeyFields;
    String FLookupResultField;
    String FKeyFields;
};

// The field classes. Each stores values of its type; the names are those the platform gives them.
#define VELMORA_FIELD_CLASS(Cls, Parent, Type)                                                                         \
    class Cls : public Parent {                                                                                        \
        VELMORA_CLASS(Cls, Parent)                                                                                     \
    public:                                                                                                            \
        explicit Cls(int ASize = 0) : Parent(Type, ASize) {}                                                           \
                                                                                                                       \
    protected:                                                                                                         \
        Cls(TFieldType AType, int ASize) : Parent(AType, ASize) {}                                                     \
    };

class TFieldBase : public TField {
    VELMORA_CLASS(TFieldBase, TField)
protected:
    TFieldBase(TFieldType AType, int ASize) : TField(AType, ASize) {}
};

VELMORA_FIELD_CLASS(TStringField, TFieldBase, ftString)
VELMORA_FIELD_CLASS(TWideStringField, TStringField, ftWideString)
VELMORA_FIELD_CLASS(TGuidField, TStringField, ftGuid)
VELMORA_FIELD_CLASS(TNumericField, TFieldBase, ftUnknown)
VELMORA_FIELD_CLASS(TIntegerField, TNumericField, ftInteger)
VELMORA_FIELD_CLASS(TSmallintField, TIntegerField, ftSmallint)
VELMORA_FIELD_CLASS(TShortintField, TIntegerField, ftShortint)
VELMORA_FIELD_CLASS(TByteField, TIntegerField, ftByte)
VELMORA_FIELD_CLASS(TWordField, TIntegerField, ftWord)
VELMORA_FIELD_CLASS(TLongWordField, TIntegerField, ftLongWord)
VELMORA_FIELD_CLASS(TAutoIncField, TIntegerField, ftAutoInc)
VELMORA_FIELD_CLASS(TLargeintField, TNumericField, ftLargeint)
VELMORA_FIELD_CLASS(TFloatField, TNumericField, ftFloat)
VELMORA_FIELD_CLASS(TCurrencyField, TFloatField, ftCurrency)
VELMORA_FIELD_CLASS(TSingleField, TNumericField, ftSingle)
VELMORA_FIELD_CLASS(TExtendedField, TNumericField, ftExtended)
VELMORA_FIELD_CLASS(TBCDField, TNumericField, ftBCD)
VELMORA_FIELD_CLASS(TFMTBCDField, TNumericField, ftFMTBcd)
VELMORA_FIELD_CLASS(TBooleanField, TFieldBase, ftBoolean)
VELMORA_FIELD_CLASS(TDateTimeField, TFieldBase, ftDateTime)
VELMORA_FIELD_CLASS(TDateField, TDateTimeField, ftDate)
VELMORA_FIELD_CLASS(TTimeField, TDateTimeField, ftTime)
VELMORA_FIELD_CLASS(TSQLTimeStampField, TFieldBase, ftTimeStamp)
VELMORA_FIELD_CLASS(TBinaryField, TFieldBase, ftUnknown)
VELMORA_FIELD_CLASS(TBytesField, TBinaryField, ftBytes)
VELMORA_FIELD_CLASS(TVarBytesField, TBytesField, ftVarBytes)
VELMORA_FIELD_CLASS(TBlobField, TFieldBase, ftBlob)
VELMORA_FIELD_CLASS(TMemoField, TBlobField, ftMemo)
VELMORA_FIELD_CLASS(TWideMemoField, TBlobField, ftWideMemo)
VELMORA_FIELD_CLASS(TGraphicField, TBlobField, ftGraphic)
VELMORA_FIELD_CLASS(TVariantField, TFieldBase, ftVariant)
VELMORA_FIELD_CLASS(TObjectField, TFieldBase, ftUnknown)
VELMORA_FIELD_CLASS(TADTField, TObjectField, ftADT)
VELMORA_FIELD_CLASS(TArrayField, TObjectField, ftArray)
VELMORA_FIELD_CLASS(TDataSetField, TObjectField, ftDataSet)
VELMORA_FIELD_CLASS(TReferenceField, TDataSetField, ftReference)
VELMORA_FIELD_CLASS(TInterfaceField, TFieldBase, ftInterface)
VELMORA_FIELD_CLASS(TIDispatchField, TInterfaceField, ftIDispatch)

#undef VELMORA_FIELD_CLASS

// A new field of the class the platform uses for DataType (ftAutoInc: TAutoIncField); EDatabaseError
// for a type without a field class.
std::unique_ptr<TField> NewField(TFieldType DataType, int Size = 0);

// The fields of a data set, in order; it owns them.
class TFields {
public:
    explicit TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}
    ~TFields();

    int Count() const { return static_cast<int>(FItems.size()); }
    TField& Items(int Index) const;
    TField& operator[](int Index) const { return Items(Index); }
    // Letter case does not count.
    TField* FindField(StringView Name) const;
    int IndexOf(const TField* Field) const;
    TField& Add(std::unique_ptr<TField> Field);
    std::unique_ptr<TField> Remove(TField* Field);
    void Clear();
    // Counts the changes to the list and to its fields' names, for what a data set keeps of it.
    unsigned Version() const { return FVersion; }
    void Changed() { ++FVersion; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    friend class TDataSet;
    TDataSet* FDataSet;
    std::vector<std::unique_ptr<TField>> FItems;
    unsigned FVersion = 1;
};
