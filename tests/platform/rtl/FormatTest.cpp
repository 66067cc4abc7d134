/*
 * Checks the text formatter through tables that pair a pattern and its arguments with a text or an
 * expected error. Successful cases are compared as UTF-8, so a mismatch prints readably. Error
 * cases must raise EConvertError with the pattern quoted in the message. The remaining tests cover
 * the limits on width and precision, the separators and currency layout from the settings, and an
 * argument list that outlives the strings put into it.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char16_t* Pattern;
    // The list only refers to its elements. They live as long as the local table initialised with
    // them, so a case must not be copied out of its test. Directives take the arguments in turn,
    // and an index moves that position: "%1:s %s %0:s %s" with a, b, c gives "b c a b".
    std::initializer_list<TVarRec> Args;
    // Null in the tables where an error is expected; those loops never read it.
    const char16_t* Expected;
};

}  // namespace

// With the plain system-wide settings of the Linux build.
TEST(Format, DirectivesGiveTheRunTimeLibrarysText) {
    // For integers the precision is a minimum number of digits, so "%.3d" turns -5 into "-005",
    // while a leading zero in the width still pads with spaces. Unsigned and hex output follow the
    // argument's size: -1 gives 4294967295 as an int and 18446744073709551615 as an int64_t. For
    // "%e" the precision counts all significant digits, so "%.3e" gives "1.23E+003". A "%f" result
    // that rounds to zero loses its minus sign.
    const FormatCase cases[] = {
        {u"%d", {-5}, u"-5"},
        {u"%.3d", {-5}, u"-005"},
        {u"%5d|", {-5}, u"   -5|"},
        {u"%-5d|", {-5}, u"-5   |"},
        {u"%*d", {6, 42}, u"    42"},
        {u"%-*d|", {6, 42}, u"42    |"},
        {u"%05d", {3}, u"    3"},
        {u"%d", {int64_t(9223372036854775807)}, u"9223372036854775807"},
        {u"%u", {-1}, u"4294967295"},
        {u"%u", {int64_t(-1)}, u"18446744073709551615"},
        {u"%x", {255}, u"FF"},
        {u"%X", {255}, u"FF"},
        {u"%4.4x", {255}, u"00FF"},
        {u"%x", {-1}, u"FFFFFFFF"},
        {u"%x", {int64_t(-1)}, u"FFFFFFFFFFFFFFFF"},
        {u"%e", {1.5}, u"1.50000000000000E+000"},
        {u"%.3e", {1234.5678}, u"1.23E+003"},
        {u"%e", {0.0}, u"0.00000000000000E+000"},
        {u"%10.2e", {3.14159}, u"  3.1E+000"},
        {u"%e", {-1e-300}, u"-1.00000000000000E-300"},
        {u"%f", {1.005}, u"1.01"},
        {u"%.2f", {2.675}, u"2.68"},
        {u"%.0f", {0.5}, u"1"},
        {u"%.0f", {2.5}, u"3"},
        {u"%.0f", {-2.5}, u"-3"},
        {u"%f", {-0.001}, u"0.00"},
        {u"%.1f", {0.25}, u"0.3"},
        {u"%.3f", {1e20}, u"100000000000000000000.000"},
        {u"%.*f", {3, 1.5}, u"1.500"},
        {u"%*.*f", {8, 3, 1.5}, u"   1.500"},
        {u"%.4f", {Currency::FromRaw(12345000)}, u"1234.5000"},
        {u"%.2f", {Currency::FromRaw(-5)}, u"0.00"},
        {u"%g", {1.5}, u"1.5"},
        {u"%g", {1.0 / 3}, u"0.333333333333333"},
        {u"%g", {1e15}, u"1E15"},
        {u"%g", {999999999999999.0}, u"999999999999999"},
        {u"%g", {123456789012345678.0}, u"1.23456789012346E17"},
        {u"%g", {0.0001}, u"0.0001"},
        {u"%g", {0.00001}, u"0.00001"},
        {u"%g", {0.000001}, u"1E-6"},
        {u"%g", {0.0}, u"0"},
        {u"%g", {100.0}, u"100"},
        {u"%.3g", {1234.5}, u"1.23E3"},
        {u"%.2g", {150.0}, u"1.5E2"},
        {u"%n", {1234567.891}, u"1,234,567.89"},
        {u"%.0n", {1234567.5}, u"1,234,568"},
        {u"%n", {-1234.5}, u"-1,234.50"},
        {u"%n", {12.0}, u"12.00"},
        {u"%m", {Currency::FromRaw(12345000)}, u"1,234.50$"},
        {u"%m", {-1234.5}, u"-1,234.50$"},
        {u"%.0m", {Currency::FromRaw(12345000)}, u"1,235$"},
        {u"%s", {u"abc"}, u"abc"},
        {u"%.2s", {u"abc"}, u"ab"},
        {u"%5s|", {u"ab"}, u"   ab|"},
        {u"%-5s|", {u"ab"}, u"ab   |"},
        {u"%s", {u'x'}, u"x"},
        {u"%s", {Variant(12)}, u"12"},
        {u"%0:s %0:s %s", {u"a", u"b"}, u"a a b"},
        {u"%1:s %s %0:s %s", {u"a", u"b", u"c"}, u"b c a b"},
        {u"%%", {}, u"%"},
        {u"100%% sure", {}, u"100% sure"},
        {u"%p", {nullptr}, sizeof(void*) == 8 ? u"0000000000000000" : u"00000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U8(Format(c.Pattern, c.Args, TFormatSettings())), U8(c.Expected)) << U8(c.Pattern);
    }
}

TEST(Format, MismatchedOrMissingArgumentsRaiseNamingThePattern) {
    // Arguments are not converted to suit a directive: an integer is refused for "%f" as well as
    // for "%s", and a width taken by "*" must be an integer. An index past the end and a lone
    // percent sign at the end are errors too.
    const FormatCase cases[] = {
        {u"%s", {}, nullptr},         {u"%d", {u"a"}, nullptr}, {u"%s", {1}, nullptr},    {u"%f", {1}, nullptr},
        {u"%d", {1.5}, nullptr},      {u"%z", {1}, nullptr},    {u"%d %d", {1}, nullptr}, {u"%3:s", {u"a"}, nullptr},
        {u"%", {}, nullptr},          {u"100%", {}, nullptr},   {u"%s", {true}, nullptr}, {u"%p", {1}, nullptr},
        {u"%*d", {u"x", 1}, nullptr}, {u"%x", {1.0}, nullptr},
    };
    for (const auto& c : cases) {
        try {
            Format(c.Pattern, c.Args);
            // Records the failure without leaving the loop, so the remaining patterns are still
            // tried.
            ADD_FAILURE() << "no error for " << U8(c.Pattern);
        } catch (const EConvertError& e) {
            EXPECT_NE(e.Message().find(String(u"'") + c.Pattern + u"'"), String::npos) << U8(e.Message());
        }
    }
}

// A width or precision above a million is refused the same whether the pattern writes it or an argument
// gives it: either would have the text padded out to gigabytes.
TEST(Format, WidthsAndPrecisionsAboveAMillionRaiseWrittenOrTaken) {
    // 1000001 is the first value above the limit, tried as width and as precision, both written in
    // the pattern and taken from an argument.
    const FormatCase refused[] = {
        {u"%1000001d", {1}, nullptr},        {u"%*d", {825307441, 1}, nullptr},
        {u"%*d", {1000001, 1}, nullptr},     {u"%.1000001d", {1}, nullptr},
        {u"%.*d", {1000001, 1}, nullptr},    {u"%.*f", {1000001, 1.5}, nullptr},
        {u"%-*s", {1000001, u"a"}, nullptr}, {u"%*.*s", {1, 1000001, u"a"}, nullptr},
    };
    for (const auto& c : refused) {
        try {
            Format(c.Pattern, c.Args);
            ADD_FAILURE() << "no error for " << U8(c.Pattern);
        } catch (const EConvertError& e) {
            // The whole message is compared, so both ways of giving the number must fail with the
            // same text.
            EXPECT_EQ(e.Message(), String(u"Format '") + c.Pattern + u"' invalid or incompatible with argument");
        }
    }
    // A million itself is taken from either.
    EXPECT_EQ(Format(u"%1000000d", {1}).size(), 1000000u);
    EXPECT_EQ(Format(u"%*d", {1000000, 1}).size(), 1000000u);
    // The precision fills up with digits instead of spaces, but the length is the same.
    EXPECT_EQ(Format(u"%.*d", {1000000, 1}).size(), 1000000u);
}

TEST(Format, SettingsGiveSeparatorsAndCurrencyLayout) {
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.CurrencyString = u"kr";
    // Format 3 puts the currency after the amount with a space between. Negative amounts have
    // their own setting, where 8 gives the same layout with a leading minus.
    s.CurrencyFormat = 3;
    s.NegCurrFormat = 8;
    // The calls below pass a pointer and a count, so each test takes its own slice: the first four
    // values, then the fifth, then the sixth.
    const TVarRec args[] = {1234.5, 1234.5, 1234.5, 1234.5, -1234.5, 0.5};
    EXPECT_EQ(Format(u"%n|%m|%f|%g", args, 4, s), u"1.234,50|1.234,50 kr|1234,50|1234,5");
    EXPECT_EQ(Format(u"%m", args + 4, 1, s), u"-1.234,50 kr");
    // With no decimals 0.5 rounds away from zero to 1.
    EXPECT_EQ(Format(u"%.0m", args + 5, 1, s), u"1 kr");
}

TEST(Format, ValueListOwnsItsTexts) {
    TVarRecArray args;
    {
        // The string is gone before Format runs, so the list must hold its own copy of the text.
        String t = u"temporary";
        args.push_back(t);
    }
    args.push_back(7);
    EXPECT_EQ(Format(u"%s=%d", args), u"temporary=7");
}
