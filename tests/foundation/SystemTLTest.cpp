/*
 * Checks how the exception classes build their message: class and method become a "Class.Method: "
 * prefix, and the constructors that take arguments run the pattern through the formatter. An empty
 * argument list skips formatting, and arguments that do not fit raise EConvertError in place of
 * the exception asked for.
 */
#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

TEST(SystemTL, MessageBeginsWithClassAndMethod) {
    EXPECT_EQ(EVelmoraException(u"TA", u"Run", u"n=5").Message(), u"TA.Run: n=5");
    EXPECT_EQ(EVelmoraException(u"TA", u"", u"text").Message(), u"TA.: text");
    EXPECT_EQ(EBrokenConnectionException(u"TDbState", u"Open", u"lost").Message(), u"TDbState.Open: lost");
    EXPECT_EQ(EBrokenConnectionException(u"TA", u"B", u"lost").ClassName(), u"EBrokenConnectionException");
}

TEST(SystemTL, CreateFmtFormatsTheWholePattern) {
    EXPECT_EQ(EVelmoraException(u"TA", u"Run", u"n=%d", {5}).Message(), u"TA.Run: n=5");
    EXPECT_EQ(EVelmoraException::CreateFmt(u"TA", u"Run", u"%s of %d", {u"x", 3}).Message(), u"TA.Run: x of 3");
    EXPECT_EQ(EBrokenConnectionException(u"TA", u"Run", u"%.2f%%", {2.5}).Message(), u"TA.Run: 2.50%");
}

TEST(SystemTL, CreateFmtWithoutArgumentsKeepsPercentSigns) {
    EXPECT_EQ(EVelmoraException(u"TA", u"Run", u"100% done, %s left", TVarRecArray{}).Message(),
              u"TA.Run: 100% done, %s left");
}

TEST(SystemTL, CreateFmtWithMismatchedArgumentsRaisesAClearError) {
    try {
        EVelmoraException(u"TA", u"Run", u"n=%d", {u"five"});
        FAIL();
    } catch (const EConvertError& e) {
        // The quoted pattern already has the prefix, so class and method are joined on before the
        // formatter reads it.
        EXPECT_EQ(e.Message(), u"Format 'TA.Run: n=%d' invalid or incompatible with argument");
    }
    EXPECT_THROW(EVelmoraException(u"TA", u"Run", u"%s and %s", {u"one"}), EConvertError);
}
