// The data-set field types. The order is the run-time library's: field-type sets are bit-sets over
// these ordinals and stored definitions carry the ordinal, so new types only ever go at the end.
#pragma once

#include "platform/rtl/String.h"

#include <cstdint>

enum TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle,
};

// One past the last type: the size of a table indexed by field type.
inline constexpr int FieldTypeCount = ftSingle + 1;

static_assert(ftTimeStamp == 36 && ftFMTBcd == 37 && ftByte == 44, "field-type ordinals are fixed");

// The type's enumeration name as the run-time library spells it ("ftInteger").
String FieldTypeName(TFieldType Type);

// Whether a value of the type is bytes (blobs, graphics, binary columns) rather than text; such a
// value travels as a text of one code unit per byte and goes to the database as a byte array.
bool IsBinaryFieldType(TFieldType Type);
