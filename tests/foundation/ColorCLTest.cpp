// State colours, contrast, shades, hexadecimal texts and the caption bar painted through a recording
// painter.
#include "foundation/ColorCL.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A TColor holds its bytes as blue, green, red from the high end down: 0x0040C0FF is red FF, green
// C0, blue 40, the same colour HexadecimalTexts expects as FFC040. Departure and out of house
// share one colour on purpose of this table, so a state cannot be told back from its colour.
// States without a name of their own, such as dotFree and dotNotSalable, give the text with the
// question mark rather than an exception.
TEST(ColorCLTest, StateColoursAndNames) {
    EXPECT_EQ(TColorCL::ResCol(dotDeparture), 0x0040C0FF);
    EXPECT_EQ(TColorCL::ResCol(dotOutOfHouse), 0x0040C0FF);
    EXPECT_EQ(TColorCL::ResCol(dotOutOfOrder), 0x00FFBB19);
    EXPECT_EQ(TColorCL::ResCol(dotNotSalable), 0x00577AB9);
    EXPECT_EQ(TColorCL::ResCol(dotOutForService), 0x00800000);
    EXPECT_EQ(TColorCL::ResColFG(dotOutOfOrder), clBlack);
    EXPECT_EQ(TColorCL::ResColFG(dotInhouse), clWhite);
    EXPECT_EQ(TColorCL::ResColFG(dotNotSalable), clWhite);
    EXPECT_EQ(TColorCL::DotToString(dotFree), u"dotUnknown!?");
    EXPECT_EQ(TColorCL::DotToString(dotNotSalable), u"dotUnknown!?");
    EXPECT_EQ(TColorCL::DotToString(dotMarkingOOO), u"dotMarking/OOO");
    EXPECT_EQ(TColorCL::DotToString(dotWaitinglist), u"dotWaitinglist");
    EXPECT_EQ(TColorCL::ReservationStatusToColor(rsNoShow), clBlue);
    EXPECT_EQ(TColorCL::ReservationStatusToColor(rsOutOfHouse), TColorCL::ResCol(dotOutOfHouse));
    EXPECT_EQ(TColorCL::ReservationStatusToColor(rsCancelled), clBlack);
}

// The sum of the three channels decides: black text from 384 upwards, white below. The cases stand
// on both sides of that bound, 128 * 3 = 384 and 128 + 127 + 128 = 383, and 0 + 255 + 129 shows
// that the channels are added without weights.
TEST(ColorCLTest, ContrastTurnsAtASumOf384) {
    struct Case {
        TColor color;
        TColor text;
    } cases[] = {
        {0x0000FFFF, clBlack},          // yellow, 510
        {0x00800000, clWhite},          // navy, 128
        {RGB(128, 128, 128), clBlack},  // exactly 384
        {RGB(128, 127, 128), clWhite},  // 383
        {RGB(0, 255, 129), clBlack},    // 384 spread unevenly
        {clWindow, clBlack},            // system colours are resolved: white here
        {clBtnText, clWhite},           // black
    };
    for (const Case& c : cases) EXPECT_EQ(TColorCL::GetContrastingColor(c.color), c.text) << std::hex << c.color;
}

// Each channel is worked on alone. Darker takes away its rounded share and Lighter adds the
// rounded share of what is left up to 255. For 10, 100, 201 at 25 percent, Darker takes 2.5 -> 3,
// 25 and 50.25 -> 50, giving 7, 75, 151; Lighter adds 61.25 -> 61, 38.75 -> 39 and 13.5 -> 14,
// giving 71, 139, 215.
TEST(ColorCLTest, DarkerAndLighterRoundHalvesAwayAndClampThePercent) {
    struct Case {
        TColor color;
        int percent;
        TColor darker;
        TColor lighter;
    } cases[] = {
        {clWhite, 50, RGB(127, 127, 127), clWhite},  // 127.5 taken away rounds to 128
        {clBlack, 100, clBlack, clWhite},
        {RGB(10, 100, 201), 25, RGB(7, 75, 151), RGB(71, 139, 215)},
        {RGB(10, 100, 201), 0, RGB(10, 100, 201), RGB(10, 100, 201)},
        // Outside 0..100 the percent is held to its bounds instead of spilling into the next byte.
        {clWhite, 150, clBlack, clWhite},
        {RGB(10, 100, 201), -40, RGB(10, 100, 201), RGB(10, 100, 201)},
        {RGB(10, 100, 201), 1000, clBlack, clWhite},
        {clBtnFace, 100, clBlack, clWhite},  // system colour resolved, high byte gone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TColorCL::Darker(c.color, c.percent), c.darker)
            << std::hex << c.color << " " << std::dec << c.percent;
        EXPECT_EQ(TColorCL::Lighter(c.color, c.percent), c.lighter)
            << std::hex << c.color << " " << std::dec << c.percent;
    }
    // Even at 0 percent the result is a plain RGB value, so it must be compared with the resolved
    // colour and not with clBtnFace itself.
    EXPECT_EQ(TColorCL::Darker(clBtnFace, 0), ColorToRGB(clBtnFace));
}

// The text runs red, green, blue while the number runs the other way, so both conversions swap the
// outer bytes: 19BBFF becomes 0x00FFBB19. HexToTColor raises on a bad digit or a short text;
// HexToTColorConvertable answers beforehand and is strict, taking exactly six digits with capital
// letters, so FF00aa is refused.
TEST(ColorCLTest, HexadecimalTexts) {
    EXPECT_EQ(TColorCL::TColorToHex(0x0040C0FF), u"FFC040");
    EXPECT_EQ(TColorCL::TColorToHex(clBtnFace), u"0F0000");  // taken as it is, not resolved
    EXPECT_EQ(TColorCL::HexToTColor(u"FF0000"), clRed);
    EXPECT_EQ(TColorCL::HexToTColor(u"19BBFF"), 0x00FFBB19);
    EXPECT_THROW(TColorCL::HexToTColor(u"FF00G0"), EConvertError);
    EXPECT_THROW(TColorCL::HexToTColor(u"FF00"), EConvertError);
    struct Case {
        const char16_t* text;
        bool convertable;
    } cases[] = {{u"FF00AA", true},   {u"FF00aa", false}, {u"FF00A", false},
                 {u"FF00AA0", false}, {u"", false},       {u"0123G9", false}};
    for (const Case& c : cases) EXPECT_EQ(TColorCL::HexToTColorConvertable(c.text), c.convertable) << U8(c.text);
}

// Half the spare room goes before the bitmap: 5 + (40 - 10) / 2 = 20 and 7 + (100 - 20) / 2 = 47.
// A bitmap of 100 in a width of 20 would start at -40, and is held at 0 instead.
TEST(ColorCLTest, CenterBitmapKeepsTheCornerInside) {
    EXPECT_EQ(TColorCL::CenterBitmap(TBitmap(10, 20), TRect{5, 7, 45, 107}), (TPoint{20, 47}));
    EXPECT_EQ(TColorCL::CenterBitmap(TBitmap(100, 100), TRect{0, 0, 20, 30}), (TPoint{0, 0}));
}

// One record per painter call, told apart by What; members a call has no value for stay empty or
// 0.
struct TPaintCall {
    String What;
    TRect Rect;
    String Text;
    TColor Color;
};

// Writes into a list it does not own, because the painter is gone by the time the test looks at
// the calls. The list must outlive the painter.
class TRecordingPainter : public TPainter {
public:
    explicit TRecordingPainter(std::vector<TPaintCall>& ACalls) : FCalls(ACalls) {}
    // Recording the destruction lets the test see when the painter was given back, in order with
    // the drawing calls.
    ~TRecordingPainter() override { FCalls.push_back({u"release", {}, {}, 0}); }
    void FillRect(const TRect& ARect, TColor AColor) override { FCalls.push_back({u"fill", ARect, {}, AColor}); }
    void WriteText(int X, int Y, const String& AText, TColor ATextColor) override {
        // A text has only a starting point, so X and Y go into Left and Top and the other two
        // edges stay 0.
        FCalls.push_back({u"text", TRect{X, Y, 0, 0}, AText, ATextColor});
    }

private:
    std::vector<TPaintCall>& FCalls;
};

class TRecordingForm : public TForm {
public:
    // The caller owns the painter and ends its life; the form keeps just the list.
    std::unique_ptr<TPainter> GetWindowPainter() override { return std::make_unique<TRecordingPainter>(Calls); }
    std::vector<TPaintCall> Calls;
};

TEST(ColorCLTest, DrawCaptionColorFillsTheBarAndWritesInTheContrastingColour) {
    SetSystemMetric(smFrameWidth, 5);
    SetSystemMetric(smFrameHeight, 3);
    SetSystemMetric(smCaptionHeight, 20);
    // Runs after the metrics are set and before the drawing, so that what it takes from them is
    // the test's 5, 3 and 20.
    ColorCL::Initialization();
    TRecordingForm form;
    form.SetWidth(400);
    form.SetCaption(u"Folio 17");
    TColorCL::DrawCaptionColor(form, 0x0000FFFF);
    // The metrics are process-wide, so they are put back before the first ASSERT, which would
    // leave the test on failure and skip the clean-up.
    SetSystemMetric(smFrameWidth, -1);
    SetSystemMetric(smFrameHeight, -1);
    SetSystemMetric(smCaptionHeight, -1);
    ColorCL::Initialization();
    ASSERT_EQ(form.Calls.size(), 3u);
    EXPECT_EQ(form.Calls[0].What, u"fill");
    // With these metrics the right edge is 400 - 6 - 20 + 2 = 376, as 5 / 2 is cut to 2, and the
    // bottom edge is 3 + 20 - 1 = 22.
    EXPECT_EQ(form.Calls[0].Rect, (TRect{5, 3, 400 - 2 * 3 - 20 + 5 / 2, 3 + 20 - 1}));
    EXPECT_EQ(form.Calls[0].Color, 0x0000FFFF);
    EXPECT_EQ(form.Calls[1].What, u"text");
    // The text starts 4 to the right of the bar's corner and 2 below it.
    EXPECT_EQ(form.Calls[1].Rect.Left, 9);
    EXPECT_EQ(form.Calls[1].Rect.Top, 5);
    EXPECT_EQ(form.Calls[1].Text, u"Folio 17");
    EXPECT_EQ(form.Calls[1].Color, clBlack);
    EXPECT_EQ(form.Calls[2].What, u"release");
}

}  // namespace
