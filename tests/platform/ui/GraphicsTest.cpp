// System colours resolve through the table; frame metrics take the answer tests set.
#include "platform/ui/Graphics.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphicsTest, ColorToRGBResolvesSystemColoursOnly) {
#ifndef _WIN32                                 // Windows: the system's theme gives these
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);  // the standard theme on a machine without a desktop
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
#endif
    EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack);  // no such system colour
    EXPECT_EQ(ColorToRGB(0x00123456), 0x00123456);
    EXPECT_EQ(ColorToRGB(clNone), clNone);
    EXPECT_EQ(RedOf(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GreenOf(RGB(1, 2, 3)), 2);
    EXPECT_EQ(BlueOf(RGB(1, 2, 3)), 3);
}

TEST(GraphicsTest, SystemMetricTakesTheSetAnswerUntilReset) {
    const int system = SystemMetric(smCaptionHeight);
    SetSystemMetric(smCaptionHeight, 31);
    EXPECT_EQ(SystemMetric(smCaptionHeight), 31);
    EXPECT_EQ(SystemMetric(smFrameWidth), 4);
    SetSystemMetric(smCaptionHeight, -1);
    EXPECT_EQ(SystemMetric(smCaptionHeight), system);
}

}  // namespace
