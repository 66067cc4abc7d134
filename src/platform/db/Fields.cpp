// Fields and field definitions (see Fields.h).
#include "platform/db/Fields.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/DateTime.h"

#include <algorithm>

namespace {

// How a field type keeps its values.
enum class TValueKind { Text, Integer, LargeInt, Float, Money, Boolean, DateTime, Date, Time, Blob, Other };

// Conversions, typed reads and display widths all branch on this kind, so moving a type to another
// group changes them together. The binary types are sorted out first, which is why the switch
// doesn't name them; a type found nowhere becomes Other, and Convert stores its values unchanged.
TValueKind KindOf(TFieldType T) {
    if (IsBinaryFieldType(T)) return TValueKind::Blob;
    switch (T) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob: return TValueKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte: return TValueKind::Integer;
    case ftLargeint:
    // An unsigned 32-bit value can reach 4294967295, more than a signed int holds, so ftLongWord
    // is kept with the 64-bit integers.
    case ftLongWord: return TValueKind::LargeInt;
    case ftFloat:
    case ftSingle:
    case ftExtended: return TValueKind::Float;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return TValueKind::Money;
    case ftBoolean: return TValueKind::Boolean;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp: return TValueKind::DateTime;
    case ftDate: return TValueKind::Date;
    case ftTime: return TValueKind::Time;
    default: return TValueKind::Other;
    }
}

// Gives the variant type with which Convert tags an integer, so that the stored value keeps the
// field's own width. ftInteger and ftAutoInc take the default.
TVarType IntegerKind(TFieldType T) {
    switch (T) {
    case ftSmallint: return varSmallint;
    case ftWord: return varWord;
    case ftShortint: return varShortInt;
    case ftByte: return varByte;
    default: return varInteger;
    }
}

// The platform's reading of a text as a Boolean: its first letter.
bool TextToBoolean(const String& S, bool& Value) {
    // Blanks around the text are ignored and the rest after the first character isn't looked at: "
    // yes" gives true, "0.5" gives false. A blank text or another first character returns false
    // and leaves Value unset, so callers must test the result before using it.
    const String t = Trim(S);
    if (t.empty()) return false;
    switch (t[0]) {
    case u'T':
    case u't':
    case u'Y':
    case u'y':
    case u'1': Value = true; return true;
    case u'F':
    case u'f':
    case u'N':
    case u'n':
    case u'0': Value = false; return true;
    default: return false;
    }
}

}  // namespace

// ---- definitions --------------------------------------------------------------------------------

TFieldDef& TFieldDefs::Items(int Index) {
    if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return FItems[static_cast<size_t>(Index)];
}

// The cast is harmless because the other overload changes nothing itself; it only checks the range
// and hands out the element.
const TFieldDef& TFieldDefs::Items(int Index) const { return const_cast<TFieldDefs*>(this)->Items(Index); }

TFieldDef& TFieldDefs::Add(const String& Name, TFieldType DataType, int Size, bool Required) {
    return Add(TFieldDef(Name, DataType, Size, Required));
}

TFieldDef& TFieldDefs::Add(const TFieldDef& Def) {
    // IndexOf ignores letter case, so "ID" and "id" count as duplicates.
    if (IndexOf(Def.Name) >= 0) throw EDatabaseError(u"Duplicate field name '" + Def.Name + u"'");
    FItems.push_back(Def);
    // The number is taken after the push, so the first definition gets 1. A FieldNo that came with
    // Def is overwritten. The returned reference points into the vector and may become invalid
    // with the next Add.
    FItems.back().FieldNo = Count();
    return FItems.back();
}

int TFieldDefs::IndexOf(StringView Name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i].Name, Name)) return static_cast<int>(i);
    return -1;
}

TFieldDef& TFieldDefs::Find(StringView Name) {
    const int i = IndexOf(Name);
    if (i < 0) throw EDatabaseError(u"Field '" + String(Name) + u"' not found");
    return FItems[static_cast<size_t>(i)];
}

void TFieldDefs::Update() {
    // Without a data set there is nothing to read from, and the call does nothing.
    if (FDataSet) FDataSet->UpdateFieldDefs();
}

// ---- fields -------------------------------------------------------------------------------------

TField::TField(TFieldType ADataType, int ASize) : TComponent(nullptr), FDataType(ADataType), FSize(ASize) {}

TField::~TField() {
    // Withdraws the registration made by SetLookupDataSet, so that the look-up data set doesn't
    // later notify a field that is gone.
    if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
}

void TField::SetFieldName(const String& Value) {
    if (FDataSet && FDataSet->GetActive()) throw EDatabaseError(u"Cannot perform this operation on an open dataset");
    FFieldName = Value;
    // A rename raises the list's version, since whatever a data set keeps by field name no longer
    // fits.
    if (FDataSet) FDataSet->GetFields().Changed();
}

void TField::SetSize(int Value) {
    if (FDataSet && FDataSet->GetActive()) throw EDatabaseError(u"Cannot perform this operation on an open dataset");
    FSize = Value;
}

void TField::SetFieldKind(TFieldKind Value) {
    if (FDataSet && FDataSet->GetActive()) throw EDatabaseError(u"Cannot perform this operation on an open dataset");
    FFieldKind = Value;
}

bool TField::GetCanModify() const {
    // The field's own conditions come first; the data set is asked last, and only once it is known
    // to exist. A field without a data set can't be modified.
    return FFieldKind == fkData && !FReadOnly && FDataSet != nullptr && FDataSet->GetCanModify();
}

int TField::GetIndex() const { return FDataSet ? FDataSet->GetFields().IndexOf(this) : -1; }

bool TField::GetIsBlob() const {
    // KindOf counts memos as text, so the two memo types have to be named here beside the binary
    // kinds.
    return KindOf(FDataType) == TValueKind::Blob || FDataType == ftMemo || FDataType == ftWideMemo;
}

int TField::GetDisplayWidth() const {
    // A width set explicitly wins over the type's usual one. Otherwise a text field of size 30 is
    // 30 wide, and one of size 0 falls back to 10.
    if (FDisplayWidth > 0) return FDisplayWidth;
    switch (KindOf(FDataType)) {
    case TValueKind::Text: return FSize > 0 ? FSize : 10;
    case TValueKind::Boolean: return 5;
    case TValueKind::Integer: return 10;
    case TValueKind::LargeInt: return 15;
    case TValueKind::DateTime: return 18;
    default: return 10;
    }
}

void TField::SetLookupDataSet(TDataSet* Value) {
    // Setting the same data set again returns early, which keeps the registration as it is. On a
    // real change the old data set is released before the new one is registered, so the field is
    // registered with the one it points to.
    if (Value == FLookupDataSet) return;
    if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = Value;
    if (FLookupDataSet) FLookupDataSet->FreeNotification(this);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The look-up data set is being destroyed; forgetting it here keeps the destructor and
    // SetLookupDataSet from calling into a freed object.
    if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

void TField::TypeError(const char16_t* TypeName) const {
    throw EDatabaseError(u"Field '" + GetDisplayName() + u"' cannot be accessed as type " + TypeName);
}

// The result may refer to Temp or to a value inside the data set, so the caller must keep Temp
// alive while using it and must not hold the reference across a change of the row.
const Variant& TField::ReadValue(Variant& Temp) const {
    if (!FDataSet) {
        Temp = Null();
        return Temp;
    }
    return FDataSet->FieldValue(*this, Temp);
}

// The typed getters read through here. A value the data set already holds is converted in place,
// without a copy; a null pointer from HeldFieldValue leads to ReadValue with a local as its room.
// The return type is deduced by value, so a result never refers to that local, and Convert must
// give the same type on both paths.
template <class F> auto TField::WithValue(F Convert) const {
    if (FDataSet)
        if (const Variant* held = FDataSet->HeldFieldValue(*this)) return Convert(*held);
    Variant t;
    return Convert(ReadValue(t));
}

Variant TField::GetValue() const {
    // Empty is turned into Null, so callers have a single form of "no value" to test for.
    return WithValue([](const Variant& v) -> Variant { return v.IsEmpty() ? Null() : v; });
}

void TField::SetValue(const Variant& Value) {
    if (!FDataSet) throw EDatabaseError(u"Field '" + GetDisplayName() + u"' has no dataset");
    // Conversion runs before the data set is called, so a text that doesn't fit the field's type
    // raises while the row is still untouched.
    FDataSet->SetFieldValue(*this, Convert(Value));
}

Variant TField::GetOldValue() const { return FDataSet ? FDataSet->OldFieldValue(*this) : Null(); }

bool TField::IsNull() const {
    return WithValue([](const Variant& v) -> bool { return v.IsNull() || v.IsEmpty(); });
}

// The result depends on the field's kind, not on the kind of V. Null and Empty are settled first,
// so the branches below can count on a real value.
Variant TField::Convert(const Variant& V) const {
    if (V.IsNull() || V.IsEmpty()) return Null();
    switch (KindOf(FDataType)) {
    case TValueKind::Text: return V.IsStr() ? V : Variant(V.AsString());
    case TValueKind::Integer:
        if (V.IsStr()) {
            int i;
            if (!TryStrToInt(V.AsString(), i))
                throw EConvertError(u"'" + V.AsString() + u"' is not a valid integer value");
            return Variant::FromInteger(i, IntegerKind(FDataType));
        }
        // A Boolean is mapped by hand so that True is stored as 1, independent of how the variant
        // itself turns True into a number.
        if (V.VarType() == varBoolean) return Variant::FromInteger(V.AsBoolean() ? 1 : 0, IntegerKind(FDataType));
        return Variant::FromInteger(V.AsInteger(), IntegerKind(FDataType));
    case TValueKind::LargeInt:
        if (V.IsStr()) return Variant(StrToInt64(V.AsString()));
        return Variant(V.AsInt64());
    case TValueKind::Float:
        if (V.IsStr()) {
            // A text that can't be read raises the variant's own error class; it is replaced by
            // EConvertError with the offending text. Values that aren't texts are converted
            // outside the try, so their errors pass through unchanged.
            try {
                return Variant(V.AsDouble());
            } catch (const EVariantError&) {
                throw EConvertError(u"'" + V.AsString() + u"' is not a valid floating point value");
            }
        }
        return Variant(V.AsDouble());
    case TValueKind::Money:
        if (V.IsStr()) {
            try {
                return Variant(V.AsCurrency());
            } catch (const EVariantError&) {
                throw EConvertError(u"'" + V.AsString() + u"' is not a valid BCD value");
            }
        }
        return Variant(V.AsCurrency());
    case TValueKind::Boolean:
        if (V.IsStr()) {
            bool b;
            if (!TextToBoolean(V.AsString(), b))
                throw EConvertError(u"'" + V.AsString() + u"' is not a valid boolean value");
            return Variant(b);
        }
        return Variant(V.AsBoolean());
    // All three kinds store a complete date-time. Convert doesn't cut off the time for a date
    // field or the date for a time field; GetAsString picks the part to show.
    case TValueKind::DateTime:
    case TValueKind::Date:
    case TValueKind::Time:
        if (V.IsStr()) {
            try {
                return Variant::FromDateTime(V.AsDateTime());
            } catch (const EVariantError&) {
                throw EConvertError(u"'" + V.AsString() + u"' is not a valid date and time");
            }
        }
        return Variant::FromDateTime(V.AsDateTime());
    // Blob and Other values are stored exactly as given, without a check of their type.
    default: return V;
    }
}

String TField::GetAsString() const {
    // The stored variant doesn't tell a date field from a date-time field, so the field's kind
    // chooses the format here.
    return WithValue([this](const Variant& v) -> String {
        if (v.IsNull() || v.IsEmpty()) return String();
        switch (KindOf(FDataType)) {
        case TValueKind::Date: return DateToStr(v.AsDateTime());
        case TValueKind::Time: return TimeToStr(v.AsDateTime());
        default: return v.AsString();
        }
    });
}

void TField::SetAsString(const String& Value) {
    const TValueKind k = KindOf(FDataType);
    // Blank text means "no value" for numbers, Booleans and dates: "  " put into an integer field
    // stores Null, where Convert would raise. Text, blob and other fields keep the blanks as data.
    if (k != TValueKind::Text && k != TValueKind::Blob && k != TValueKind::Other && Trim(Value).empty()) return Clear();
    SetValue(Variant(Value));
}

int TField::GetAsInteger() const {
    return WithValue([this](const Variant& v) -> int {
        // NULL is answered before the kind is checked, so a NULL date field reads as 0, while one
        // with a value raises the type error below.
        if (v.IsNull() || v.IsEmpty()) return 0;
        switch (KindOf(FDataType)) {
        case TValueKind::Boolean: return v.AsBoolean() ? 1 : 0;
        case TValueKind::Text:
        case TValueKind::Integer:
        case TValueKind::LargeInt:
        case TValueKind::Float:
        case TValueKind::Money:
        case TValueKind::Other:
            if (v.IsStr()) return StrToInt(v.AsString());
            return v.AsInteger();
        // Dates, times and blobs end here. TypeError never returns, which is why the lambda needs
        // no value after it.
        default: TypeError(u"Integer");
        }
    });
}

void TField::SetAsInteger(int Value) { SetValue(Variant(Value)); }

int64_t TField::GetAsLargeInt() const {
    return WithValue([this](const Variant& v) -> int64_t {
        if (v.IsNull() || v.IsEmpty()) return 0;
        // Only Boolean is decided by the field's kind; for the rest, the form of the stored value
        // chooses between parsing a text and reading a number.
        if (KindOf(FDataType) == TValueKind::Boolean) return v.AsBoolean() ? 1 : 0;
        if (v.IsStr()) return StrToInt64(v.AsString());
        return v.AsInt64();
    });
}

void TField::SetAsLargeInt(int64_t Value) { SetValue(Variant(Value)); }

double TField::GetAsFloat() const {
    return WithValue([this](const Variant& v) -> double {
        if (v.IsNull() || v.IsEmpty()) return 0;
        // The check follows the NULL test, so a NULL Boolean field reads as 0 and only one holding
        // a value raises.
        if (KindOf(FDataType) == TValueKind::Boolean) TypeError(u"Float");
        return v.AsDouble();
    });
}

void TField::SetAsFloat(double Value) { SetValue(Variant(Value)); }

Currency TField::GetAsCurrency() const {
    return WithValue([this](const Variant& v) -> Currency {
        if (v.IsNull() || v.IsEmpty()) return Currency();
        if (KindOf(FDataType) == TValueKind::Boolean) TypeError(u"Currency");
        return v.AsCurrency();
    });
}

void TField::SetAsCurrency(Currency Value) { SetValue(Variant(Value)); }

bool TField::GetAsBoolean() const {
    return WithValue([](const Variant& v) -> bool {
        if (v.IsNull() || v.IsEmpty()) return false;
        // Texts follow the first-letter rule of TextToBoolean: "No" reads as false, and "abc"
        // raises. Numbers are left to the variant's own conversion.
        if (v.IsStr()) {
            bool b;
            if (!TextToBoolean(v.AsString(), b))
                throw EConvertError(u"'" + v.AsString() + u"' is not a valid boolean value");
            return b;
        }
        return v.AsBoolean();
    });
}

void TField::SetAsBoolean(bool Value) {
    // A text field gets "True" or "False", whose first letters GetAsBoolean reads back as the same
    // value.
    if (KindOf(FDataType) == TValueKind::Text) return SetValue(Variant(String(Value ? TrueText : FalseText)));
    SetValue(Variant(Value));
}

TDateTime TField::GetAsDateTime() const {
    return WithValue([this](const Variant& v) -> TDateTime {
        if (v.IsNull() || v.IsEmpty()) return 0;
        if (KindOf(FDataType) == TValueKind::Boolean) TypeError(u"DateTime");
        return v.AsDateTime();
    });
}

void TField::SetAsDateTime(TDateTime Value) {
    if (KindOf(FDataType) == TValueKind::Text) return SetValue(Variant(Variant::FromDateTime(Value).AsString()));
    SetValue(Variant::FromDateTime(Value));
}

// Size reaches only the classes that are given it here and is dropped for the rest. A class's
// constructor sets its own data type, so types sharing a class lose their difference: a field made
// for ftFixedChar reports ftString, and one made for ftOraBlob reports ftBlob.
std::unique_ptr<TField> NewField(TFieldType DataType, int Size) {
    switch (DataType) {
    case ftString:
    case ftFixedChar: return std::make_unique<TStringField>(Size);
    case ftWideString:
    case ftFixedWideChar: return std::make_unique<TWideStringField>(Size);
    case ftGuid: return std::make_unique<TGuidField>(Size);
    case ftSmallint: return std::make_unique<TSmallintField>();
    case ftInteger: return std::make_unique<TIntegerField>();
    case ftWord: return std::make_unique<TWordField>();
    case ftShortint: return std::make_unique<TShortintField>();
    case ftByte: return std::make_unique<TByteField>();
    case ftLongWord: return std::make_unique<TLongWordField>();
    case ftAutoInc: return std::make_unique<TAutoIncField>();
    case ftLargeint: return std::make_unique<TLargeintField>();
    case ftFloat: return std::make_unique<TFloatField>();
    case ftCurrency: return std::make_unique<TCurrencyField>();
    case ftSingle: return std::make_unique<TSingleField>();
    case ftExtended: return std::make_unique<TExtendedField>();
    case ftBCD: return std::make_unique<TBCDField>(Size);
    case ftFMTBcd: return std::make_unique<TFMTBCDField>(Size);
    case ftBoolean: return std::make_unique<TBooleanField>();
    case ftDate: return std::make_unique<TDateField>();
    case ftTime: return std::make_unique<TTimeField>();
    case ftDateTime: return std::make_unique<TDateTimeField>();
    case ftTimeStamp: return std::make_unique<TSQLTimeStampField>();
    case ftBytes: return std::make_unique<TBytesField>(Size);
    case ftVarBytes: return std::make_unique<TVarBytesField>(Size);
    case ftBlob:
    case ftTypedBinary:
    case ftOraBlob: return std::make_unique<TBlobField>(Size);
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: return std::make_unique<TMemoField>(Size);
    case ftWideMemo: return std::make_unique<TWideMemoField>(Size);
    case ftGraphic: return std::make_unique<TGraphicField>(Size);
    case ftVariant: return std::make_unique<TVariantField>();
    case ftADT: return std::make_unique<TADTField>();
    case ftArray: return std::make_unique<TArrayField>();
    case ftDataSet: return std::make_unique<TDataSetField>();
    case ftReference: return std::make_unique<TReferenceField>();
    case ftInterface: return std::make_unique<TInterfaceField>();
    case ftIDispatch: return std::make_unique<TIDispatchField>();
    // KindOf knows some types that have no class here, ftOraTimeStamp and ftStream among them;
    // asking for such a field raises.
    default: throw EDatabaseError(u"No field class for the field type " + FieldTypeName(DataType));
    }
}

// ---- the list -----------------------------------------------------------------------------------

TFields::~TFields() { Clear(); }

TField& TFields::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return *FItems[static_cast<size_t>(Index)];
}

TField* TFields::FindField(StringView Name) const {
    for (const auto& f : FItems)
        if (SameText(f->GetFieldName(), Name)) return f.get();
    // The pointer is borrowed from the list and is valid until the field is removed or the list
    // cleared; an unknown name gives nullptr, not an error.
    return nullptr;
}

int TFields::IndexOf(const TField* Field) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == Field) return static_cast<int>(i);
    return -1;
}

TField& TFields::Add(std::unique_ptr<TField> Field) {
    // The checks come before the list is touched. If one raises, the list and its version stay as
    // they were, and the field is freed, because the parameter already owns it.
    if (!Field) throw EDatabaseError(u"No field to add");
    if (Field->FFieldName.empty()) throw EDatabaseError(u"Field name missing");
    if (FindField(Field->FFieldName)) throw EDatabaseError(u"Duplicate field name '" + Field->FFieldName + u"'");
    Field->FDataSet = FDataSet;
    FItems.push_back(std::move(Field));
    Changed();
    // Fields are held by pointer, so this reference stays good when the vector grows, unlike the
    // one from TFieldDefs::Add.
    return *FItems.back();
}

// Hands ownership back to the caller; a field that isn't in this list gives nullptr and changes
// nothing.
std::unique_ptr<TField> TFields::Remove(TField* Field) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        if (it->get() != Field) continue;
        // The pointer is moved out before the erase, which would otherwise destroy the field.
        std::unique_ptr<TField> out = std::move(*it);
        FItems.erase(it);
        Changed();
        // Once detached, the field reads as Null, has index -1 and refuses SetValue.
        out->FDataSet = nullptr;
        return out;
    }
    return nullptr;
}

void TFields::Clear() {
    // Fields go last first, so a look-up never outlives the fields it reads.
    while (!FItems.empty()) FItems.pop_back();
    // The version rises even if the list was empty, so an unchanged version proves an unchanged
    // list, but a new one doesn't prove a change.
    Changed();
}
