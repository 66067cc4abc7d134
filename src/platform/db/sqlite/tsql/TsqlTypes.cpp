// The types of SQL Server for the translator (see TsqlTypes.h): precedence, the widening where two
// types meet, and the result types of arithmetic and aggregates as the server's documentation gives
// them (precision and scale of decimal results at most 38 digits, the scale cut back to keep the
// integral part).
#include "platform/db/sqlite/tsql/TsqlTypes.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using B = TTsqlBase;

// One spelling of a type and the base it stands for; TsqlTypeOf reads the pairs from name to base,
// NameOf from base to name.
struct TName {
    const char16_t* Name;
    TTsqlBase Base;
};

// Names must be lower case, since TsqlTypeOf lowers the written name before comparing. Several
// names may share a base. Where NameOf has no line of its own for a base, the first entry with
// that base is the name written back.
constexpr TName kNames[] = {
    {u"bit", B::Bit},
    {u"tinyint", B::TinyInt},
    {u"smallint", B::SmallInt},
    {u"int", B::Int},
    {u"integer", B::Int},
    {u"bigint", B::BigInt},
    {u"decimal", B::Decimal},
    {u"numeric", B::Decimal},
    {u"dec", B::Decimal},
    {u"smallmoney", B::SmallMoney},
    {u"money", B::Money},
    {u"real", B::Real},
    {u"float", B::Float},
    {u"char", B::Char},
    {u"character", B::Char},
    {u"varchar", B::Varchar},
    {u"nchar", B::NChar},
    {u"nvarchar", B::NVarchar},
    {u"sysname", B::NVarchar},
    {u"text", B::Text},
    {u"ntext", B::NText},
    {u"date", B::Date},
    {u"time", B::Time},
    {u"smalldatetime", B::SmallDateTime},
    {u"datetime", B::DateTime},
    {u"datetime2", B::DateTime2},
    {u"uniqueidentifier", B::UniqueIdentifier},
    {u"binary", B::Binary},
    {u"varbinary", B::VarBinary},
    {u"image", B::Image},
    {u"timestamp", B::Binary},
    {u"rowversion", B::Binary},
};

// The bases tested first have more than one name in kNames, so their answer doesn't hang on the
// table's order. Unknown and Null are not in the table and give an empty name.
const char16_t* NameOf(TTsqlBase Base) {
    if (Base == B::Decimal) return u"decimal";
    if (Base == B::Int) return u"int";
    if (Base == B::Char) return u"char";
    if (Base == B::NVarchar) return u"nvarchar";
    if (Base == B::Binary) return u"binary";
    for (const auto& n : kNames)
        if (n.Base == Base) return n.Name;
    return u"";
}

bool IsNameChar(Char C) {
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_';
}

bool IsUnicode(TTsqlBase Base) { return Base == B::NChar || Base == B::NVarchar || Base == B::NText; }

// The numbers in parentheses after a type name; false for anything but digits, commas and "max".
bool ReadArguments(StringView S, size_t Open, std::vector<int>& Args, bool& Max) {
    // Open is the index of the "(", so reading starts one past it.
    int v = 0;
    bool any = false;
    for (size_t i = Open + 1; i < S.size(); ++i) {
        const Char c = S[i];
        if (c >= u'0' && c <= u'9') {
            // Tested before the multiplication, so v reaches at most 1000009 and cannot overflow
            // int however many digits are written.
            if (v > 100000) return false;
            v = v * 10 + (c - u'0');
            any = true;
        } else if (c == u',' || c == u')') {
            // A place without a number is refused, so "()" and "(,2)" fail, while "(max)" passes
            // with Max set and nothing added to Args.
            if (!any && !Max) return false;
            if (any) Args.push_back(v);
            v = 0;
            any = false;
            // Reading stops at the ")"; whatever follows it, such as "identity" after "decimal(19,
            // 4)", is not looked at.
            if (c == u')') return true;
        } else if (c == u' ') {
            continue;
        } else if (SameText(String(S.substr(i, 3)), u"max")) {
            Max = true;
            // Together with the loop's own step this passes the three letters of "max".
            i += 2;
        } else {
            return false;
        }
    }
    // The text ended before a ")" was found.
    return false;
}

// Callers pass the precision and scale of the full result and leave the 38 digit limit to this
// function.
TTsqlType Reduced(int Precision, int Scale) {
    // A result beyond 38 digits keeps its integral part and gives up scale, down to 6 places.
    if (Precision > 38) {
        // With 25 integral digits, (45,20) becomes (38,13). With 57 of them, (77,20) becomes
        // (38,6): from 32 integral digits on, the scale is held to 6, which leaves 32 places
        // before the point.
        const int integral = Precision - Scale;
        if (integral < 32) Scale = std::min(Scale, 38 - integral);
        else if (Scale > 6) Scale = 6;
        Precision = 38;
    }
    return TsqlType(B::Decimal, 0, Precision, std::max(Scale, 0));
}

}  // namespace

bool TTsqlType::IsText() const {
    return Base == B::Char || Base == B::Varchar || Base == B::NChar || Base == B::NVarchar || Base == B::Text ||
           Base == B::NText;
}
bool TTsqlType::IsInteger() const {
    return Base == B::TinyInt || Base == B::SmallInt || Base == B::Int || Base == B::BigInt;
}
// Bit is not among these, so TsqlArithmetic turns a bit into an int before it asks IsNumeric.
bool TTsqlType::IsExactNumeric() const { return IsInteger() || Base == B::Decimal || IsMoney(); }
bool TTsqlType::IsNumeric() const { return IsExactNumeric() || Base == B::Real || Base == B::Float; }
bool TTsqlType::IsDateTimeKind() const {
    return Base == B::DateTime || Base == B::SmallDateTime || Base == B::DateTime2;
}
bool TTsqlType::IsDateKind() const { return IsDateTimeKind() || Base == B::Date; }

TTsqlType TsqlTypeOf(StringView Written) {
    // A type name may stand in brackets or quotes: [varchar](40).
    String text;
    for (const Char c : Written)
        if (c != u'[' && c != u']' && c != u'"') text += c;
    const StringView Declared = text;
    size_t b = 0;
    while (b < Declared.size() && Declared[b] == u' ') ++b;
    size_t e = b;
    while (e < Declared.size() && IsNameChar(Declared[e])) ++e;
    // The name ends at the first character that is not a letter, digit or underscore, so
    // "varchar(40)" and "int identity" give "varchar" and "int".
    String name = LowerCase(String(Declared.substr(b, e - b)));
    // "double precision", "character varying", "national character varying" ...
    if (name == u"double") name = u"float";
    TTsqlType t;
    for (const auto& n : kNames)
        if (name == n.Name) t.Base = n.Base;
    // Leaves before the arguments are read, as they mean nothing without a base.
    if (t.Base == B::Unknown) return t;
    size_t open = e;
    while (open < Declared.size() && Declared[open] == u' ') ++open;
    std::vector<int> args;
    bool max = false;
    // Only a parenthesis straight after the name, blanks aside, holds arguments. In "int
    // identity(1,1)" the next character is the "i" of identity, so those numbers are not taken for
    // a length. Arguments that cannot be read make the whole type Unknown.
    if (open < Declared.size() && Declared[open] == u'(' && !ReadArguments(Declared, open, args, max))
        return TTsqlType{};
    // sysname is an nvarchar of fixed length, so its 128 is put in as if it had been written.
    if (name == u"sysname") args = {128};
    switch (t.Base) {
    case B::Char:
    case B::Varchar:
    case B::NChar:
    case B::NVarchar:
    case B::Binary:
    // No length written means 1: "varchar" alone is varchar(1). args[0] exists when parentheses
    // were written without max, because ReadArguments refuses empty ones.
    case B::VarBinary: t.Length = max ? TTsqlType::MaxLength : args.empty() ? 1 : args[0]; break;
    case B::Text:
    case B::NText:
    case B::Image: t.Length = TTsqlType::MaxLength; break;
    case B::Decimal:
        // The server has no decimal beyond 38 digits, nor one of more places than digits.
        t.Precision = args.empty() ? 18 : args[0];
        // "decimal(5)" has no places, and "decimal" alone is decimal(18,0).
        t.Scale = args.size() > 1 ? args[1] : 0;
        if (t.Precision < 1 || t.Precision > 38 || t.Scale > t.Precision || args.size() > 2) return TTsqlType{};
        break;
    case B::Float:
        // float(1) to float(24) is real.
        if (!args.empty() && args[0] <= 24) t.Base = B::Real;
        break;
    case B::DateTime2:
    case B::Time:
        // places of a second: seven unless written
        t.Scale = args.empty() ? 7 : std::clamp(args[0], 0, 7);
        break;
    default: break;
    }
    return t;
}

// Length is compared with MaxLength first because that marker is -1 and must not be written as a
// number. Types outside the listed cases are written by their base name alone.
String TsqlTypeName(const TTsqlType& T) {
    String name = NameOf(T.Base);
    switch (T.Base) {
    case B::Char:
    case B::Varchar:
    case B::NChar:
    case B::NVarchar:
    case B::Binary:
    case B::VarBinary:
        return name + u"(" + (T.Length == TTsqlType::MaxLength ? String(u"max") : IntToStr(T.Length)) + u")";
    case B::Decimal: return name + u"(" + IntToStr(T.Precision) + u"," + IntToStr(T.Scale) + u")";
    default: return name;
    }
}

// The precision is the count of digits in the type's largest value: 255 needs 3, 32767 needs 5,
// 2147483647 needs 10. Types without an entry come back unchanged, so callers make sure both sides
// are numeric before using the result as a decimal.
TTsqlType AsDecimal(const TTsqlType& T) {
    switch (T.Base) {
    case B::Bit: return TsqlType(B::Decimal, 0, 1, 0);
    case B::TinyInt: return TsqlType(B::Decimal, 0, 3, 0);
    case B::SmallInt: return TsqlType(B::Decimal, 0, 5, 0);
    case B::Int: return TsqlType(B::Decimal, 0, 10, 0);
    case B::BigInt: return TsqlType(B::Decimal, 0, 19, 0);
    case B::SmallMoney: return TsqlType(B::Decimal, 0, 10, 4);
    case B::Money: return TsqlType(B::Decimal, 0, 19, 4);
    default: return T;
    }
}

// The rank is the place in this list plus one, not the order of TTsqlBase, which differs. Unknown
// and Null are not listed and rank 0, below all others.
int TsqlPrecedence(TTsqlBase Base) {
    // From the lowest: binary, varbinary, char, varchar, nchar, nvarchar, uniqueidentifier, image,
    // text, ntext, bit, tinyint ... datetime2.
    static constexpr TTsqlBase order[] = {
        B::Binary, B::VarBinary,     B::Char,     B::Varchar,  B::NChar,   B::NVarchar, B::UniqueIdentifier,
        B::Image,  B::Text,          B::NText,    B::Bit,      B::TinyInt, B::SmallInt, B::Int,
        B::BigInt, B::SmallMoney,    B::Money,    B::Decimal,  B::Real,    B::Float,    B::Time,
        B::Date,   B::SmallDateTime, B::DateTime, B::DateTime2};
    for (size_t i = 0; i < std::size(order); ++i)
        if (order[i] == Base) return static_cast<int>(i) + 1;
    return 0;
}

// The parameter B hides the alias B only where it stands alone: before "::" the language looks up
// types and namespaces, so B::Decimal is still the enumerator.
TTsqlType TsqlDominant(const TTsqlType& A, const TTsqlType& B) {
    // NULL is settled before the test of Known(), which is false for it too; otherwise NULL
    // against an int would be Unknown. Two NULLs stay Null.
    if (A.Base == TTsqlBase::Null) return B;
    if (B.Base == TTsqlBase::Null) return A;
    if (!A.Known() || !B.Known()) return TTsqlType{};
    if (A.IsText() && B.IsText()) {
        // The longer of two texts, Unicode when either is.
        TTsqlType t = TsqlPrecedence(A.Base) >= TsqlPrecedence(B.Base) ? A : B;
        // MaxLength is -1, so std::max would choose 40 over (max); it has to be tested first.
        if (A.Length == TTsqlType::MaxLength || B.Length == TTsqlType::MaxLength) t.Length = TTsqlType::MaxLength;
        else t.Length = std::max(A.Length, B.Length);
        // Fixed length is kept only when both sides have the same base: char(5) with char(8) is
        // char(8), but char(5) with nchar(3) is nvarchar(5).
        if ((t.Base == B::Char || t.Base == B::NChar) && A.Base != B.Base)
            t.Base = IsUnicode(A.Base) || IsUnicode(B.Base) ? B::NVarchar : B::Varchar;
        return t;
    }
    if (A.Base == B::Decimal || B.Base == B::Decimal) {
        if ((A.Base == B::Decimal || A.IsExactNumeric()) && (B.Base == B::Decimal || B.IsExactNumeric())) {
            const TTsqlType a = AsDecimal(A), b = AsDecimal(B);
            // Integral digits and places are widened separately. For decimal(5,2) and int, taken
            // as (10,0), the scale is 2 and the integral part max(3, 10) = 10, giving
            // decimal(12,2).
            const int scale = std::max(a.Scale, b.Scale);
            return Reduced(std::max(a.Precision - a.Scale, b.Precision - b.Scale) + scale, scale);
        }
    }
    // Also reached by a decimal against a type that is not exact numeric: with float, the float
    // wins by rank.
    return TsqlPrecedence(A.Base) >= TsqlPrecedence(B.Base) ? A : B;
}

TTsqlType TsqlArithmetic(Char Op, const TTsqlType& A, const TTsqlType& B) {
    if (A.Base == TTsqlBase::Null || B.Base == TTsqlBase::Null) {
        // A NULL operand takes the other's type, so NULL + decimal(5,2) is typed as two
        // decimal(5,2), giving (6,2). The recursion goes one level, as the other side is not NULL.
        const TTsqlType& other = A.Base == TTsqlBase::Null ? B : A;
        return other.Base == TTsqlBase::Null ? TsqlType(B::Int) : TsqlArithmetic(Op, other, other);
    }
    if (!A.Known() || !B.Known()) return TTsqlType{};
    // Must come before texts are turned into numbers below, or joining two texts would end as
    // Unknown.
    if (Op == u'+' && A.IsText() && B.IsText()) {
        TTsqlType t = TsqlDominant(A, B);
        if (t.Base == B::Char) t.Base = B::Varchar;
        if (t.Base == B::NChar) t.Base = B::NVarchar;
        // The cap is in characters, half as many for the Unicode types: varchar(5000) +
        // varchar(5000) is varchar(8000), not 10000.
        const int cap = IsUnicode(t.Base) ? 4000 : 8000;
        if (A.Length == TTsqlType::MaxLength || B.Length == TTsqlType::MaxLength) t.Length = TTsqlType::MaxLength;
        else t.Length = std::min(A.Length + B.Length, cap);
        return t;
    }
    // A text meets a number: the text becomes the number; bit counts as an integer here.
    const TTsqlType a = A.IsText() ? B : A.Base == B::Bit ? TsqlType(B::Int) : A;
    const TTsqlType b = B.IsText() ? A : B.Base == B::Bit ? TsqlType(B::Int) : B;
    // Two texts under an operator other than + also end here, since each was replaced by the other
    // and neither is numeric.
    if (!a.IsNumeric() || !b.IsNumeric()) return TTsqlType{};
    // The tests run from the highest precedence down: float, real, decimal, money, integers. Each
    // may rely on the earlier kinds being gone, so AsDecimal below meets only exact numerics.
    if (a.Base == B::Float || b.Base == B::Float) return TsqlType(B::Float);
    if (a.Base == B::Real || b.Base == B::Real) return TsqlType(B::Real);
    if (a.Base == B::Decimal || b.Base == B::Decimal) {
        const TTsqlType x = AsDecimal(a), y = AsDecimal(b);
        const int p1 = x.Precision, s1 = x.Scale, p2 = y.Precision, s2 = y.Scale;
        switch (Op) {
        case u'+':
        case u'-': {
            // The extra digit is for the carry: decimal(5,2) + decimal(4,1) has scale 2 and 3 + 1
            // integral digits, so (6,2).
            const int s = std::max(s1, s2);
            return Reduced(s + std::max(p1 - s1, p2 - s2) + 1, s);
        }
        case u'*': return Reduced(p1 + p2 + 1, s1 + s2);
        case u'/': {
            // At least 6 places are kept. decimal(10,2) / decimal(5,0) has scale max(6, 2 + 5 + 1)
            // = 8 and precision 10 - 2 + 0 + 8 = 16.
            const int s = std::max(6, s1 + p2 + 1);
            return Reduced(p1 - s1 + s2 + s, s);
        }
        default: {
            // A remainder is smaller than the divisor and no larger than the dividend, so the
            // smaller integral part is enough: decimal(10,2) % decimal(5,1) is (6,2).
            const int s = std::max(s1, s2);
            return Reduced(std::min(p1 - s1, p2 - s2) + s, s);
        }
        }
    }
    if (a.IsMoney() || b.IsMoney())
        return TsqlType(a.Base == B::Money || b.Base == B::Money ? B::Money : B::SmallMoney);
    // Two integers: the larger type; tinyint and smallint meet as themselves.
    return TsqlPrecedence(a.Base) >= TsqlPrecedence(b.Base) ? a : b;
}

TTsqlType TsqlAggregate(StringView Function, const TTsqlType& T) {
    const String f = UpperCase(String(Function));
    // The counts don't depend on what is counted, so they are answered before the test of Known().
    if (f == u"COUNT") return TsqlType(B::Int);
    if (f == u"COUNT_BIG") return TsqlType(B::BigInt);
    if (f == u"MIN" || f == u"MAX") return T;
    if (!T.Known()) return TTsqlType{};
    if (f == u"SUM" || f == u"AVG") {
        switch (T.Base) {
        case B::TinyInt:
        case B::SmallInt:
        case B::Int: return TsqlType(B::Int);
        case B::BigInt: return TsqlType(B::BigInt);
        case B::SmallMoney:
        case B::Money: return TsqlType(B::Money);
        // A sum may grow to the full 38 digits. For decimal(10,2), SUM is (38,2) and AVG is
        // (38,6).
        case B::Decimal: return TsqlType(B::Decimal, 0, 38, f == u"AVG" ? std::max(T.Scale, 6) : T.Scale);
        case B::Real:
        case B::Float: return TsqlType(B::Float);
        default: return TTsqlType{};
        }
    }
    return TTsqlType{};
}

// Token is the literal as written, with its quotes and any N before them.
TTsqlType TsqlLiteralType(StringView Token, bool Text) {
    if (Text) {
        const bool national = !Token.empty() && (Token[0] == u'N' || Token[0] == u'n');
        // The characters between the quotes, a doubled quote read as one.
        int length = 0;
        const size_t from = national ? 2 : 1;
        for (size_t i = from; i + 1 < Token.size(); ++i) {
            // The second test keeps the closing quote from being read as half of a pair. 'it''s'
            // counts 4 characters.
            if (Token[i] == u'\'' && i + 2 < Token.size() && Token[i + 1] == u'\'') ++i;
            ++length;
        }
        // The empty text '' still gets length 1.
        return TsqlType(national ? B::NVarchar : B::Varchar, std::max(length, 1));
    }
    // Has to precede the loop below, where the E of 0x1E would be read as an exponent.
    if (Token.size() > 1 && Token[0] == u'0' && (Token[1] == u'x' || Token[1] == u'X'))
        return TsqlType(B::VarBinary, std::max<int>(static_cast<int>(Token.size() - 2) / 2, 1));
    int digits = 0, scale = 0;
    bool point = false;
    for (const Char c : Token) {
        if (c == u'e' || c == u'E') return TsqlType(B::Float);
        if (c == u'.') {
            point = true;
            continue;
        }
        ++digits;
        if (point) ++scale;
    }
    if (!point) {
        // An integer within int's range is an int; a longer one is a decimal of its digits.
        size_t first = 0;
        while (first + 1 < Token.size() && Token[first] == u'0') ++first;
        const StringView significant = Token.substr(first);
        // Both strings have ten digits here, so comparing them as text orders them as numbers.
        // Zeros in front were dropped first, leaving at least one digit: 0000000000012 is still an
        // int.
        if (significant.size() < 10 || (significant.size() == 10 && significant <= StringView(u"2147483647")))
            return TsqlType(B::Int);
        return TsqlType(B::Decimal, 0, std::min<int>(static_cast<int>(significant.size()), 38), 0);
    }
    // Digits on both sides of the point count towards the precision, a leading zero included: 0.5
    // is decimal(2,1) and .5 is decimal(1,1).
    return TsqlType(B::Decimal, 0, std::clamp(std::max(digits, scale), 1, 38), std::min(scale, 38));
}
