// The SQL Server vocabulary tables: every text in its place, so a lookup by enumeration or index
// reads the server's own word.
#include "database/SQLTL.h"

#include "platform/rtl/String.h"

#include <gtest/gtest.h>

namespace {

// N is deduced from the table's own type, so one helper serves tables of different lengths. Name
// only labels the failure messages.
template <size_t N>
void ExpectTable(const std::array<const char16_t*, N>& Table, std::initializer_list<const char16_t*> Expected,
                 const char* Name) {
    // The lengths must match before the loop, which indexes Table by the position in Expected and
    // would read past its end if Expected were longer. A failed ASSERT returns from this helper
    // only, so the calling test still goes on to its next table.
    ASSERT_EQ(Expected.size(), N) << Name;
    size_t i = 0;
    for (const char16_t* e : Expected) {
        // Both sides are wrapped in String to compare the characters; bare pointers would be
        // compared by address.
        EXPECT_EQ(String(Table[i]), String(e)) << Name << "[" << i << "]";
        ++i;
    }
}

}  // namespace

TEST(SQLTL, ObjectTypeCodesFollowTheEnumeration) {
    struct Case {
        TSQLObjectType Type;
        const char16_t* Code;
    };
    // Row order is free here, because each row carries the enumeration value used as the index.
    const Case cases[] = {
        {sotCHECKConstraint, u"C"},
        {sotDEFAULTConstraint, u"D"},
        {sotFOREIGNKEYConstraint, u"F"},
        {sotLog, u"L"},
        {sotStoredProcedure, u"P"},
        {sotPRIMARYKEYConstraint, u"PK"},
        {sotReplicationFilterStoredProcedure, u"RF"},
        {sotSystemTable, u"S"},
        {sotTrigger, u"TR"},
        {sotUserTable, u"U"},
        {sotUNIQUEConstraint, u"UQ"},
        {sotView, u"V"},
        {sotExtendedStoredProcedure, u"X"},
    };
    // The loop below walks only these rows, so a changed SQLObjectTypeCount stops the build until
    // the list has the same length.
    static_assert(std::size(cases) == SQLObjectTypeCount);
    for (const Case& c : cases) EXPECT_EQ(String(SQLObjectTypeCodes[c.Type]), String(c.Code)) << c.Type;
}

TEST(SQLTL, JobStatusAndConstraintKindTexts) {
    // Position is the meaning: "Idle" must sit at index 4, so swapping two texts fails even though
    // the set of words is unchanged.
    ExpectTable(SQLJobExecutionStatusNames,
                {u"Only for search params", u"Executing", u"Waiting for thread", u"Between retries", u"Idle",
                 u"Suspended", u"Not used", u"Performing completion actions"},
                "SQLJobExecutionStatusNames");
    ExpectTable(SQLConstraintKindNames, {u"Primary Key", u"Foreign Key", u"Default", u"Relationships"},
                "SQLConstraintKindNames");
}

// Three parallel arrays share one index. Row 1, for example, demands "Bit", "ftBoolean" and
// "Boolean" at index 1 of each, so a shift in a single array shows up. Unlike the object type
// cases, the rows must stay in table order.
TEST(SQLTL, DataTypeRowsMapToFieldAndValueTypes) {
    struct Row {
        const char16_t* Name;
        const char16_t* FieldType;
        const char16_t* ValueType;
    };
    const Row rows[] = {
        {u"Binary", u"sdtBinary", u"?Binary?"},
        {u"Bit", u"ftBoolean", u"Boolean"},
        {u"Char", u"ftString", u"string"},
        {u"DateTime", u"ftTimeStamp", u"DateTime"},
        {u"Decimal", u"ftFloat", u"Real"},
        {u"Float", u"ftFloat", u"Real"},
        {u"Image", u"ftBlob", u"TBlobField"},
        {u"Int", u"ftInteger", u"Integer"},
        {u"Money", u"ftFMTBcd", u"Currency"},
        {u"Nchar", u"sdtNchar", u"?Nchar?"},
        {u"NText", u"sdtNtext", u"?Ntext?"},
        {u"Numeric", u"sdtNumeric", u"?Numeric?"},
        {u"NVarchar", u"ftString", u"string"},
        {u"Real", u"ftFloat", u"Real"},
        {u"SmallDateTime", u"ftTimeStamp", u"DateTime"},
        {u"SmallInt", u"ftSmallInt", u"Integer"},
        {u"SmallMoney", u"?smallmoney?", u"Currency"},
        {u"Text", u"ftMemo", u"string"},
        {u"TimeStamp", u"sdtTimeStamp", u"?TimeStamp?"},
        {u"TinyInt", u"ftByte", u"Integer"},
        {u"uniqueidentifier", u"ftAutoInc", u"Integer"},
        {u"VarBinary", u"sdtvarBinary", u"?varBinary?"},
        {u"Varchar", u"ftString", u"string"},
        {u"None", u"ftUnknown", u"?Unknown?"},
    };
    // Equal counts keep rows[i] in bounds below, where the loop runs to SQLDataTypeCount.
    static_assert(std::size(rows) == SQLDataTypeCount);
    for (size_t i = 0; i < SQLDataTypeCount; ++i) {
        EXPECT_EQ(String(SQLDataTypeNames[i]), String(rows[i].Name)) << i;
        EXPECT_EQ(String(SQLDataTypeFieldTypeNames[i]), String(rows[i].FieldType)) << i;
        EXPECT_EQ(String(SQLDataTypeValueTypeNames[i]), String(rows[i].ValueType)) << i;
    }
}

TEST(SQLTL, QuotedTextBodyDoublesQuotesOnly) {
    EXPECT_EQ(SQLQuotedTextBody(u"DeleteInvalidCustomers"), u"DeleteInvalidCustomers");
    EXPECT_EQ(SQLQuotedTextBody(u""), u"");
    // Each quote is doubled on its own, even when two already stand together: one becomes two and
    // the closing pair becomes four, so 5 characters grow to 8. No enclosing quotes are added.
    EXPECT_EQ(SQLQuotedTextBody(u"a'b''"), u"a''b''''");
}
