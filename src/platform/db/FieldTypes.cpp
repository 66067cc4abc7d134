// The field types' enumeration names.
#include "platform/db/FieldTypes.h"

namespace {

// FieldTypeName picks a name by ordinal, so the entries must stand in the exact order of the
// TFieldType enumerators, and a new type needs its name at the end of both. A name left out at the
// end still compiles, but leaves a null pointer in the last slot.
const char16_t* const FieldTypeNames[FieldTypeCount] = {
    u"ftUnknown",    u"ftString",          u"ftSmallint",      u"ftInteger",     u"ftWord",         u"ftBoolean",
    u"ftFloat",      u"ftCurrency",        u"ftBCD",           u"ftDate",        u"ftTime",         u"ftDateTime",
    u"ftBytes",      u"ftVarBytes",        u"ftAutoInc",       u"ftBlob",        u"ftMemo",         u"ftGraphic",
    u"ftFmtMemo",    u"ftParadoxOle",      u"ftDBaseOle",      u"ftTypedBinary", u"ftCursor",       u"ftFixedChar",
    u"ftWideString", u"ftLargeint",        u"ftADT",           u"ftArray",       u"ftReference",    u"ftDataSet",
    u"ftOraBlob",    u"ftOraClob",         u"ftVariant",       u"ftInterface",   u"ftIDispatch",    u"ftGuid",
    u"ftTimeStamp",  u"ftFMTBcd",          u"ftFixedWideChar", u"ftWideMemo",    u"ftOraTimeStamp", u"ftOraInterval",
    u"ftLongWord",   u"ftShortint",        u"ftByte",          u"ftExtended",    u"ftConnection",   u"ftParams",
    u"ftStream",     u"ftTimeStampOffset", u"ftObject",        u"ftSingle",
};

}  // namespace

String FieldTypeName(TFieldType Type) {
    const int i = static_cast<int>(Type);
    // An ordinal past the table, such as 60 cast from a number, gives "ft60" instead of reading
    // beyond the array.
    return i < FieldTypeCount ? String(FieldTypeNames[i]) : u"ft" + IntToStr(i);
}

// Memo types answer false because their values are text; KindOf in Fields.cpp relies on this
// split.
bool IsBinaryFieldType(TFieldType Type) {
    switch (Type) {
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftOraBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftStream: return true;
    default: return false;
    }
}
