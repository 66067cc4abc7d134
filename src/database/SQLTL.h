// SQL Server vocabulary as constant tables: the object kinds that sysobjects.xtype codes, the states
// of a server agent job, the data types with the field and value types that hold them, and the kinds
// of keys. The tables never change while the library is loaded.
#pragma once

#include "platform/rtl/String.h"

#include <array>

// The kinds of database object, in the order of SQLObjectTypeCodes.
enum TSQLObjectType {
    sotCHECKConstraint,
    sotDEFAULTConstraint,
    sotFOREIGNKEYConstraint,
    sotLog,
    sotStoredProcedure,
    sotPRIMARYKEYConstraint,
    sotReplicationFilterStoredProcedure,
    sotSystemTable,
    sotTrigger,
    sotUserTable,
    sotUNIQUEConstraint,
    sotView,
    sotExtendedStoredProcedure
};
inline constexpr int SQLObjectTypeCount = sotExtendedStoredProcedure + 1;

// The code that sysobjects.xtype holds for each kind of object.
inline constexpr std::array<const char16_t*, SQLObjectTypeCount> SQLObjectTypeCodes{
    u"C", u"D", u"F", u"L", u"P", u"PK", u"RF", u"S", u"TR", u"U", u"UQ", u"V", u"X"};

// Indexed by the execution status number of a server agent job.
inline constexpr std::array<const char16_t*, 8> SQLJobExecutionStatusNames{u"Only for search params",
                                                                           u"Executing",
                                                                           u"Waiting for thread",
                                                                           u"Between retries",
                                                                           u"Idle",
                                                                           u"Suspended",
                                                                           u"Not used",
                                                                           u"Performing completion actions"};

// The SQL Server data types; the last row stands for an unknown type. The two tables after it are
// parallel: the field type and the value type that hold a column of that type, or a marker ("sdt...",
// "?...?") where there is no mapping.
inline constexpr int SQLDataTypeCount = 24;

inline constexpr std::array<const char16_t*, SQLDataTypeCount> SQLDataTypeNames{
    u"Binary",        u"Bit",      u"Char",       u"DateTime", u"Decimal",   u"Float",    u"Image",
    u"Int",           u"Money",    u"Nchar",      u"NText",    u"Numeric",   u"NVarchar", u"Real",
    u"SmallDateTime", u"SmallInt", u"SmallMoney", u"Text",     u"TimeStamp", u"TinyInt",  u"uniqueidentifier",
    u"VarBinary",     u"Varchar",  u"None"};

inline constexpr std::array<const char16_t*, SQLDataTypeCount> SQLDataTypeFieldTypeNames{
    u"sdtBinary",    u"ftBoolean", u"ftString",    u"ftTimeStamp",  u"ftFloat",      u"ftFloat",
    u"ftBlob",       u"ftInteger", u"ftFMTBcd",    u"sdtNchar",     u"sdtNtext",     u"sdtNumeric",
    u"ftString",     u"ftFloat",   u"ftTimeStamp", u"ftSmallInt",   u"?smallmoney?", u"ftMemo",
    u"sdtTimeStamp", u"ftByte",    u"ftAutoInc",   u"sdtvarBinary", u"ftString",     u"ftUnknown"};

inline constexpr std::array<const char16_t*, SQLDataTypeCount> SQLDataTypeValueTypeNames{
    u"?Binary?", u"Boolean", u"string",      u"DateTime",  u"Real",    u"Real",        u"TBlobField", u"Integer",
    u"Currency", u"?Nchar?", u"?Ntext?",     u"?Numeric?", u"string",  u"Real",        u"DateTime",   u"Integer",
    u"Currency", u"string",  u"?TimeStamp?", u"Integer",   u"Integer", u"?varBinary?", u"string",     u"?Unknown?"};

inline constexpr std::array<const char16_t*, 4> SQLConstraintKindNames{u"Primary Key", u"Foreign Key", u"Default",
                                                                       u"Relationships"};

// A name as the body of a quoted text in a statement ('...'): each single quote doubled, so that no
// name can end the text early. Names of the catalog and the program's constants hold none and stay
// as they are.
String SQLQuotedTextBody(StringView AName);
