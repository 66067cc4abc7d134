/*
 * Exercises the variant value type: its Empty and Null states, conversions between numbers, text,
 * Booleans, dates and currency, comparison across types, and arrays of variants and of bytes. Most
 * tests build a value, convert or compare it and check either the result or the exception class,
 * in places with its message. Text forms of fractions and dates depend on the global
 * FormatSettings, so a test that changes them has to put them back for the ones that follow.
 */
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <functional>

TEST(Variant, EmptyAndNullAreDifferentStates) {
    // A default-constructed variant is Empty; Null has to be asked for.
    const Variant e, n = Null();
    EXPECT_TRUE(VarIsEmpty(e));
    EXPECT_FALSE(VarIsNull(e));
    EXPECT_TRUE(VarIsNull(n));
    EXPECT_FALSE(VarIsEmpty(n));
    EXPECT_TRUE(VarIsClear(e) && VarIsClear(n));
    // Empty reads as zero values; Null raises on every conversion except VarToStr.
    EXPECT_EQ(e.AsInteger(), 0);
    EXPECT_EQ(e.AsString(), u"");
    EXPECT_FALSE(e.AsBoolean());
    EXPECT_EQ(VarToStr(n), u"");
    EXPECT_EQ(VarToStrDef(n, u"-"), u"-");
    // The default replaces Null only. Empty has a text of its own, the empty string, and that is
    // what comes back.
    EXPECT_EQ(VarToStrDef(e, u"-"), u"");
    const std::function<void()> nullConversions[] = {
        [&] { n.AsInteger(); }, [&] { n.AsInt64(); },  [&] { n.AsDouble(); },   [&] { n.AsCurrency(); },
        [&] { n.AsBoolean(); }, [&] { n.AsString(); }, [&] { n.AsDateTime(); },
    };
    for (const auto& f : nullConversions) EXPECT_THROW(f(), EVariantTypeCastError);
    try {
        n.AsInteger();
    } catch (const EVariantError& ex) {
        EXPECT_EQ(ex.Message(), u"Could not convert variant of type (Null) into type (Integer)");
    }
}

TEST(Variant, TextConvertsToNumbersOnlyWhenItIsOne) {
    EXPECT_EQ(Variant(u"12").AsInteger(), 12);
    EXPECT_EQ(Variant(u"-7").AsInt64(), -7);
    EXPECT_EQ(Variant(u"$1F").AsInteger(), 31);
    EXPECT_DOUBLE_EQ(Variant(u"1.5").AsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Variant(u"1e3").AsDouble(), 1000);
    // Currency counts ten-thousandths, so 12.3456 has the raw value 123456.
    EXPECT_EQ(Variant(u"12.3456").AsCurrency(), Currency::FromRaw(123456));
    // Text with a fraction is refused for an integer, although a floating value is rounded. The
    // last entry is a proper number but too large for 32 bits.
    for (const char16_t* bad : {u"x", u"", u"1.5", u"12a", u"99999999999"}) {
        EXPECT_THROW(Variant(bad).AsInteger(), EVariantError) << U8(bad);
    }
    EXPECT_THROW(Variant(u"x").AsDouble(), EVariantError);
    try {
        Variant(u"x").AsInteger();
    } catch (const EVariantError& ex) {
        EXPECT_EQ(ex.Message(), u"Could not convert variant of type (UnicodeString) into type (Integer)");
    }
}

TEST(Variant, BooleanIsMinusOneAndTrueAsText) {
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant(false).AsInteger(), 0);
    EXPECT_EQ(VarToStr(true), u"True");
    EXPECT_EQ(VarToStr(false), u"False");
    EXPECT_TRUE(Variant(u"true").AsBoolean());
    EXPECT_FALSE(Variant(u"FALSE").AsBoolean());
    // Text that is a number is judged by its value, so 12 is true without being one of the Boolean
    // words.
    EXPECT_TRUE(Variant(u"12").AsBoolean());
    EXPECT_FALSE(Variant(0).AsBoolean());
    EXPECT_TRUE(Variant(2.5).AsBoolean());
    EXPECT_THROW(Variant(u"x").AsBoolean(), EVariantTypeCastError);
}

TEST(Variant, NumbersRoundToEvenAndShowInTheGeneralForm) {
    // An exact half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Currency follows
    // the same rule, but -2.5001 is past the half and gives -3.
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(-2.5).AsInteger(), -2);
    EXPECT_EQ(Variant(Currency::FromRaw(25000)).AsInteger(), 2);
    EXPECT_EQ(Variant(Currency::FromRaw(35000)).AsInteger(), 4);
    EXPECT_EQ(Variant(Currency::FromRaw(-25001)).AsInteger(), -3);
    EXPECT_THROW(Variant(1e20).AsInteger(), EVariantOverflowError);
    // 2 to the power of 40 is held exactly as a 64-bit value; it overflows only when a 32-bit
    // integer is asked for.
    EXPECT_THROW(Variant(int64_t(1) << 40).AsInteger(), EVariantOverflowError);
    EXPECT_EQ(Variant(int64_t(1234567890123)).AsString(), u"1234567890123");
    EXPECT_EQ(VarToStr(0.1), u"0.1");
    EXPECT_EQ(VarToStr(2.5), u"2.5");
    EXPECT_EQ(VarToStr(1e20), u"1E20");
    EXPECT_EQ(VarToStr(Currency::FromRaw(123456)), u"12.3456");
    EXPECT_EQ(VarToStr(Currency::FromRaw(-25000)), u"-2.5");
    const volatile double asDouble = Variant(Currency::FromRaw(123456)).AsDouble();  // a double, not a wider register
    EXPECT_EQ(asDouble, 12.3456);
    EXPECT_EQ(Variant(0.145).AsCurrency(), Currency::FromRaw(1450));
    // The requested width is kept as the variant's type, even though 7 would fit in others.
    EXPECT_EQ(Variant::FromInteger(7, varSmallint).VarType(), varSmallint);
    EXPECT_EQ(Variant::FromInteger(7, varSmallint).AsString(), u"7");
}

TEST(Variant, ComparisonRules) {
    struct Case {
        Variant A, B;
        int Expected;  // -1 A < B, 0 equal, 1 A > B
    };
    // Empty sorts before Null, and Null before the values tried here. Text against a number
    // compares as a number, so 10 is above 9, though as text it would come first. Text against
    // text heeds letter case. True counts as -1, which makes it equal to -1 and less than 1. The
    // last pair differs by one just above 2 to the power of 53, where doubles can no longer tell
    // them apart, so integers must be compared as integers.
    const Case cases[] = {
        {Null(), Null(), 0},
        {Null(), 1, -1},
        {1, Null(), 1},
        {Variant(), Variant(), 0},
        {Variant(), 0, -1},
        {Variant(), Null(), -1},
        {Variant(), u"", -1},
        {u"10", 10, 0},
        {u"10", 9, 1},
        {u"a", u"b", -1},
        {u"abc", u"ABC", 1},
        {true, -1, 0},
        {true, 1, -1},
        {1.5, 1, 1},
        {2.0, 2, 0},
        {Currency::FromRaw(15000), 1.5, 0},
        {Currency::FromRaw(20000), 2, 0},
        {int64_t(9007199254740993), int64_t(9007199254740992), 1},
    };
    for (const auto& c : cases) {
        // Built from the less-than and equality operators only, so greater-than is checked by
        // itself two lines on.
        const int got = c.A < c.B ? -1 : (c.A == c.B ? 0 : 1);
        EXPECT_EQ(got, c.Expected) << U8(VarToStr(c.A)) << " vs " << U8(VarToStr(c.B));
        EXPECT_EQ(c.A > c.B, c.Expected > 0);
    }
    // Comparing with a number converts the text first, so text that is no number raises instead of
    // counting as unequal.
    EXPECT_THROW((void)(Variant(u"abc") == Variant(1)), EVariantError);
}

TEST(Variant, ArraysAreValuesIndexedFromZero) {
    Variant a = VarArrayOf({1, u"two", Null()});
    ASSERT_TRUE(VarIsArray(a));
    EXPECT_EQ(VarArrayLowBound(a), 0);
    EXPECT_EQ(VarArrayHighBound(a), 2);
    EXPECT_EQ(a[1].AsString(), u"two");
    EXPECT_TRUE(VarIsNull(a[2]));
    // Copying gives b its own elements, so putting 5 into b leaves the 1 in a alone.
    Variant b = a;
    b.PutElement(0, 5);
    EXPECT_EQ(a[0].AsInteger(), 1);
    EXPECT_EQ(b[0].AsInteger(), 5);
    EXPECT_THROW(a[3], EVariantBadIndexError);
    EXPECT_THROW(Variant(1).ArrayHighBound(), EVariantError);
    EXPECT_THROW(a.AsInteger(), EVariantTypeCastError);
}

TEST(Variant, ByteArraysKeepTheirBytesAndConvertToNothingElse) {
    std::string all;
    // All 256 values are used, so a NUL that cut the text short or a byte above 127 that got
    // converted would show up.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    const Variant b = Variant::FromBytes(all);
    EXPECT_EQ(VarType(b), varArray | varByte);
    EXPECT_EQ(VarTypeAsText(VarType(b)), u"Array Byte");
    EXPECT_FALSE(VarIsClear(b));
    EXPECT_FALSE(VarIsStr(b));
    EXPECT_FALSE(VarIsArray(b));  // no array of variants: no elements to index
    EXPECT_EQ(b.AsBytes(), all);
    const Variant copy = b;
    EXPECT_EQ(copy.AsBytes(), all);
    EXPECT_TRUE(Variant::FromBytes(std::string_view()).AsBytes().empty());

    // Equal bytes are equal values; bytes compare unsigned; Empty and Null come first.
    EXPECT_TRUE(copy == b);
    EXPECT_TRUE(Variant::FromBytes("\x01") < Variant::FromBytes("\xFF"));
    EXPECT_TRUE(Variant::FromBytes("ab") < Variant::FromBytes("abc"));
    EXPECT_TRUE(Null() < b);
    EXPECT_FALSE(b == Null());
    // Bytes can be compared with bytes and tested against Null, but against text or an array of
    // variants the comparison raises, even when only equality is asked.
    EXPECT_THROW((void)(b == Variant(u"x")), EVariantError);
    EXPECT_THROW((void)(b == VarArrayOf({1})), EVariantError);

    // VarToStr is in the list because it raises here too, although it accepts Null.
    const std::function<void()> conversions[] = {
        [&] { b.AsInteger(); }, [&] { b.AsInt64(); },  [&] { b.AsDouble(); },   [&] { b.AsCurrency(); },
        [&] { b.AsBoolean(); }, [&] { b.AsString(); }, [&] { b.AsDateTime(); }, [&] { VarToStr(b); },
    };
    for (const auto& f : conversions) EXPECT_THROW(f(), EVariantTypeCastError);
    try {
        b.AsString();
    } catch (const EVariantError& ex) {
        EXPECT_EQ(ex.Message(), u"Could not convert variant of type (Array Byte) into type (UnicodeString)");
    }
    // The refusal works both ways: text is not taken as bytes, and Null does not pass for an empty
    // run of bytes.
    EXPECT_THROW(Variant(u"x").AsBytes(), EVariantTypeCastError);
    EXPECT_THROW(Null().AsBytes(), EVariantTypeCastError);
}

TEST(Variant, TextFormsFollowTheSystemWideSettings) {
    // The settings are global to the program, so the copy is needed to restore them before the
    // date checks below and the later tests.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    EXPECT_EQ(VarToStr(2.5), u"2,5");
    EXPECT_EQ(VarToStr(Currency::FromRaw(25000)), u"2,5");
    EXPECT_DOUBLE_EQ(Variant(u"1,25").AsDouble(), 1.25);
    // With the comma in force the point is not a separator any more, so this text is no number.
    EXPECT_THROW(Variant(u"1.25").AsDouble(), EVariantTypeCastError);
    FormatSettings = saved;
    const TDateTime d = EncodeDate(2020, 1, 2);
    EXPECT_EQ(VarToStr(Variant::FromDateTime(d)), FormatDateTime(u"c", d));
    EXPECT_EQ(VarToStr(Variant::FromDateTime(d + EncodeTime(3, 4, 5, 0))),
              FormatDateTime(u"c", d + EncodeTime(3, 4, 5, 0)));
    // A date converts to its whole days counted from 30 December 1899.
    EXPECT_EQ(Variant::FromDateTime(d).AsInteger(), 43832);
}

TEST(Variant, TextToDateTimeReadsTheSettingsForm) {
    const TDateTime d = EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 0);
    const String text = FormatDateTime(u"c", d);
    // The tolerance is in days, and 1e-9 of a day is about a tenth of a millisecond: enough for
    // rounding in the fraction, far too little to hide a wrong second.
    EXPECT_NEAR(Variant(text).AsDateTime(), d, 1e-9) << U8(text);
    EXPECT_THROW(Variant(u"no date").AsDateTime(), EVariantTypeCastError);
}

// A value set in place is the value built anew, whatever the value held before (a row's values are
// read over the values of the row before): the same type, the same comparisons and texts, and no
// text, array or bytes left over from before.
TEST(Variant, ValuesSetInPlaceAreTheValuesBuiltAnew) {
    // Set writes into a variant that already holds something, and Built is the same value made by
    // a constructor or factory for comparison.
    struct TCase {
        const char* Name;
        std::function<void(Variant&)> Set;
        Variant Built;
    };
    // The numbers suit their types: 2 to the power of 40 needs 64 bits, and 65535 fits a word only
    // if it is unsigned.
    const TCase cases[] = {
        {"Null", [](Variant& v) { v.AssignNull(); }, Null()},
        {"Integer", [](Variant& v) { v.AssignInteger(-7, varInteger); }, Variant(-7)},
        {"Int64", [](Variant& v) { v.AssignInteger(int64_t{1} << 40, varInt64); }, Variant(int64_t{1} << 40)},
        {"Smallint", [](Variant& v) { v.AssignInteger(300, varSmallint); }, Variant::FromInteger(300, varSmallint)},
        {"Word", [](Variant& v) { v.AssignInteger(65535, varWord); }, Variant::FromInteger(65535, varWord)},
        {"Boolean", [](Variant& v) { v.AssignBoolean(true); }, Variant(true)},
        {"False", [](Variant& v) { v.AssignBoolean(false); }, Variant(false)},
        {"Double", [](Variant& v) { v.AssignDouble(-2.5); }, Variant(-2.5)},
        {"Currency", [](Variant& v) { v.AssignCurrency(Currency::FromRaw(123456)); },
         Variant(Currency::FromRaw(123456))},
        {"Date", [](Variant& v) { v.AssignDateTime(-1.25); }, Variant::FromDateTime(-1.25)},
    };
    // The earlier contents include text, an array and bytes next to plain values, so that each
    // setter also has to replace contents of variable length. Ten setters over seven contents make
    // 70 combinations.
    const Variant before[] = {Variant(),
                              Null(),
                              Variant(u"a text longer than the short-string room"),
                              Variant(3.75),
                              Variant::ArrayOf({Variant(1), Variant(u"x")}),
                              Variant::FromBytes("\x01\x02"),
                              Variant::FromDateTime(45000.5)};
    for (const TCase& c : cases)
        for (const Variant& b : before) {
            SCOPED_TRACE(std::string(c.Name) + " over " + StringToUtf8(VarTypeAsText(b.VarType())));
            // A new copy for each pair, so that the setter meets the old content itself and not
            // the result of the setter before it.
            Variant v = b;
            c.Set(v);
            EXPECT_EQ(v.VarType(), c.Built.VarType());
            EXPECT_TRUE(v == c.Built);
            EXPECT_EQ(CompareVariants(v, c.Built), 0);
            EXPECT_EQ(VarToStr(v), VarToStr(c.Built));
            // The old text must really be gone, not just hidden behind the new type.
            EXPECT_TRUE(v.StrView().empty());
            EXPECT_FALSE(v.IsArray() || v.IsByteArray());
            // Copying once more shows that the value is whole: a type and content that did not
            // belong together could come apart here.
            const Variant copy = v;
            EXPECT_TRUE(copy == c.Built);
        }
}
