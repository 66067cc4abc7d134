// The types of SQL Server as the embedded database's translator reasons with them: a base type with
// its length, precision and scale, the order of data type precedence, and the result types of
// operators, CASE and the aggregates. The typed reading of a statement (TsqlTypedReading.h) gives
// every expression one of these, and the conversions it writes follow from them.
#pragma once

#include "platform/rtl/String.h"

enum class TTsqlBase {
    Unknown,  // not known to the translator (a bound parameter, a column it cannot place)
    Null,     // the literal NULL: takes the type of what it meets
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Decimal,  // also numeric
    SmallMoney,
    Money,
    Real,
    Float,
    Char,
    Varchar,
    NChar,
    NVarchar,
    Text,
    NText,
    Date,
    Time,
    SmallDateTime,
    DateTime,
    DateTime2,
    UniqueIdentifier,
    Binary,
    VarBinary,
    Image,
};

struct TTsqlType {
    TTsqlBase Base = TTsqlBase::Unknown;
    int Length = 0;  // characters or bytes of the text and binary types; MaxLength for (max)
    int Precision = 0;
    int Scale = 0;

    static constexpr int MaxLength = -1;

    bool operator==(const TTsqlType& O) const {
        return Base == O.Base && Length == O.Length && Precision == O.Precision && Scale == O.Scale;
    }
    bool operator!=(const TTsqlType& O) const { return !(*this == O); }

    bool Known() const { return Base != TTsqlBase::Unknown && Base != TTsqlBase::Null; }
    bool IsText() const;
    bool IsInteger() const;       // bit is not counted: it is no operand of arithmetic
    bool IsExactNumeric() const;  // integers, decimal, money
    bool IsNumeric() const;       // with float and real
    bool IsDateTimeKind() const;  // datetime, smalldatetime, datetime2
    bool IsDateKind() const;      // the date-time kinds and date
    bool IsMoney() const { return Base == TTsqlBase::Money || Base == TTsqlBase::SmallMoney; }
};

// The type of a declared column or variable ("varchar(40)", "decimal(19, 4)", "datetime", "int
// identity"...); Unknown for a name the server does not have.
TTsqlType TsqlTypeOf(StringView Declared);
// The server's name of the type, lower case: "varchar(40)", "decimal(19,4)", "varchar(max)".
String TsqlTypeName(const TTsqlType& T);

inline TTsqlType TsqlType(TTsqlBase Base, int Length = 0, int Precision = 0, int Scale = 0) {
    return TTsqlType{Base, Length, Precision, Scale};
}
// A decimal of an integer type's digits (int is decimal(10,0)), of money's (19,4) ...; as it is for a decimal.
TTsqlType AsDecimal(const TTsqlType& T);

// The position in data type precedence: the higher wins where two types meet.
int TsqlPrecedence(TTsqlBase Base);
// The type that two values of A and B are brought to where they meet (a comparison, CASE, UNION):
// the one of higher precedence, its length, precision and scale widened to hold both. Unknown when
// either is.
TTsqlType TsqlDominant(const TTsqlType& A, const TTsqlType& B);
// The type of A Op B for Op one of + - * / % on two numbers (or + on two texts); Unknown when it
// is none the server has.
TTsqlType TsqlArithmetic(Char Op, const TTsqlType& A, const TTsqlType& B);
// The type of an aggregate (SUM, AVG, MIN, MAX, COUNT, COUNT_BIG) of a value of T.
TTsqlType TsqlAggregate(StringView Function, const TTsqlType& T);
// The type of a literal as the server types it: 12 int, 3000000000 decimal(10,0), 1.50 decimal(3,2),
// 1e3 float, 'abc' varchar(3), N'abc' nvarchar(3), 0x1F varbinary(1).
TTsqlType TsqlLiteralType(StringView Token, bool Text);
