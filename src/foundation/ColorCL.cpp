// The hotel system's state colours and the colour conversions.
#include "foundation/ColorCL.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StartupCode.h"

#include <algorithm>

namespace {

// Read at start-up; until then (a tool, a test) they are read on first use.
struct TFrameMetrics {
    int FrameWidth = 0;
    int FrameHeight = 0;
    int CaptionHeight = 0;
};
TFrameMetrics GMetrics;
// Tells whether GMetrics holds read values; zeros alone could not, since they are also its initial
// state.
bool GMetricsRead = false;

const TFrameMetrics& Metrics() {
    if (!GMetricsRead) ColorCL::Initialization();
    return GMetrics;
}

// Component * Percent / 100, rounded half away from zero (both are never negative here).
int PercentOf(int Component, int Percent) { return (Component * Percent * 2 + 100) / 200; }

}  // namespace

VELMORA_STARTUP_CODE void ColorCL::Initialization() {
    GMetrics.FrameWidth = SystemMetric(smFrameWidth);
    GMetrics.FrameHeight = SystemMetric(smFrameHeight);
    GMetrics.CaptionHeight = SystemMetric(smCaptionHeight);
    // Set after the three readings, so Metrics does not read them again on its next call.
    GMetricsRead = true;
}

// Clears just the flag: the old numbers stay in GMetrics, and the next call of Metrics reads them
// anew.
void ColorCL::Finalization() { GMetricsRead = false; }

// The values hold blue, green and red from the high byte down: 0x000000FF is pure red, and
// 0x0040C0FF is red 255, green 192, blue 64.
TColor TColorCL::ResCol(TDot Dot) {
    switch (Dot) {
    case dotFree: return 0x00000000;
    case dotDeparture:
    case dotOutOfHouse: return 0x0040C0FF;
    case dotTentative: return 0x00008000;
    case dotWaitinglist:
    case dotDayroom: return 0x00848284;
    case dotProvisional: return 0x0040FF40;
    case dotConfirmed: return 0x0000FFFF;
    case dotGuaranteed: return 0x00C000C0;
    case dotInhouse: return 0x000000FF;
    case dotOutOfOrder: return 0x00FFBB19;
    case dotLinkedHall: return 0x00808080;
    case dotNotSalable: return 0x00577AB9;
    case dotMarking:
    case dotMarkingOOO:
    case dotOutForService: return 0x00800000;
    }
    return 0x00000000;
}

// Goes by state, not by computing contrast from ResCol, so a changed background there needs a look
// here. A state not listed gets white text.
TColor TColorCL::ResColFG(TDot Dot) {
    switch (Dot) {
    case dotFree:
    case dotDeparture:
    case dotProvisional:
    case dotConfirmed:
    case dotOutOfOrder:
    case dotOutOfHouse: return clBlack;
    default: return clWhite;
    }
}

// The text cannot be turned back into a state in every case: dotMarking and dotMarkingOOO share
// one, and the default covers several values.
String TColorCL::DotToString(TDot Dot) {
    switch (Dot) {
    case dotDeparture: return u"dotDeparture";
    case dotTentative: return u"dotTentative";
    case dotWaitinglist: return u"dotWaitinglist";
    case dotProvisional: return u"dotProvisional";
    case dotDayroom: return u"dotDayroom";
    case dotConfirmed: return u"dotConfirmed";
    case dotGuaranteed: return u"dotGuaranteed";
    case dotInhouse: return u"dotInhouse";
    case dotOutOfOrder: return u"dotOutOfOrder";
    case dotLinkedHall: return u"dotLinkedHall";
    case dotOutOfHouse: return u"dotOutOfHouse";
    case dotMarking:
    case dotMarkingOOO: return u"dotMarking/OOO";
    default: return u"dotUnknown!?";
    }
}

// States that the room plan also has carry the same values as in ResCol, so change both together.
// rsNoShow and rsCancelled are the reservation's own.
TColor TColorCL::ReservationStatusToColor(TReservationStatus aStatus) {
    switch (aStatus) {
    case rsConfirmed: return 0x0000FFFF;
    case rsProvisional: return 0x0040FF40;
    case rsGuaranteed: return 0x00C000C0;
    case rsWaitinglist: return 0x00848284;
    case rsTentative: return 0x00008000;
    case rsInhouse: return 0x000000FF;
    case rsOutOfHouse: return 0x0040C0FF;
    case rsNoShow: return 0x00FF0000;
    case rsCancelled: return 0x00000000;
    }
    return 0x00000000;
}

TColor TColorCL::GetContrastingColor(TColor Color) {
    const TColor c = ColorToRGB(Color);
    // The plain sum weighs the three components alike, and 384 is about half of the largest sum,
    // 765. Red 255, green 192, blue 64 gives 511 and so black text; pure red gives 255 and so
    // white.
    return RedOf(c) + GreenOf(c) + BlueOf(c) < 384 ? clWhite : clBlack;
}

TColor TColorCL::Darker(TColor Color, int Percent) {
    const int p = std::clamp(Percent, 0, 100);
    const TColor c = ColorToRGB(Color);
    // With 25 per cent a component of 200 loses (200 * 25 * 2 + 100) / 200 = 50 and becomes 150.
    // At 100 per cent it reaches 0.
    const auto down = [p](int v) { return v - PercentOf(v, p); };
    return RGB(down(RedOf(c)), down(GreenOf(c)), down(BlueOf(c)));
}

TColor TColorCL::Lighter(TColor Color, int Percent) {
    const int p = std::clamp(Percent, 0, 100);
    const TColor c = ColorToRGB(Color);
    // Works on the distance to 255: 200 at 25 per cent gains 14 (13.75 rounded) and becomes 214.
    // At 100 per cent each component reaches 255.
    const auto up = [p](int v) { return v + PercentOf(255 - v, p); };
    return RGB(up(RedOf(c)), up(GreenOf(c)), up(BlueOf(c)));
}

// Red comes first in the text though it is the lowest byte of the value: 0x0040C0FF gives
// "FFC040".
String TColorCL::TColorToHex(TColor Color) {
    return IntToHex(static_cast<uint64_t>(RedOf(Color)), 2) + IntToHex(static_cast<uint64_t>(GreenOf(Color)), 2) +
           IntToHex(static_cast<uint64_t>(BlueOf(Color)), 2);
}

bool TColorCL::HexToTColorConvertable(const String& sColor) {
    // The length is tested as well as the characters, since an empty text would pass all_of.
    // Lower-case letters fail.
    return sColor.size() == 6 && std::all_of(sColor.begin(), sColor.end(), [](Char c) {
               return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
           });
}

TColor TColorCL::HexToTColor(const String& sColor) {
    // Index counts from 1, and the leading $ makes StrToInt read the pair as hexadecimal. "FFC040"
    // gives 255, 192 and 64.
    const auto pair = [&sColor](int Index) {
        String hex(1, u'$');
        hex += Copy(sColor, Index, 2);
        return StrToInt(hex);
    };
    return RGB(pair(1), pair(3), pair(5));
}

TPoint TColorCL::CenterBitmap(const TBitmap& ABitmap, const TRect& ARect) {
    // Half the bitmap is taken from the middle of the rectangle: Left 10, Right 110 and a width of
    // 40 give 10 + 50 - 20 = 40. A bitmap wider than its rectangle can come out negative, which is
    // raised to 0.
    return TPoint{std::max(0, ARect.Left + (ARect.Right - ARect.Left) / 2 - ABitmap.GetWidth() / 2),
                  std::max(0, ARect.Top + (ARect.Bottom - ARect.Top) / 2 - ABitmap.GetHeight() / 2)};
}

void TColorCL::DrawCaptionColor(TForm& AForm, TColor AColor) {
    const TFrameMetrics& m = Metrics();
    const auto painter = AForm.GetWindowPainter();  // released when it goes out of scope
    // Without a painter the caption bar is left as it is.
    if (!painter) return;
    painter->FillRect(TRect{m.FrameWidth, m.FrameHeight,
                            AForm.GetWidth() - 2 * m.FrameHeight - m.CaptionHeight + m.FrameWidth / 2,
                            m.FrameHeight + m.CaptionHeight - 1},
                      AColor);
    // Written after the fill, which would otherwise cover it.
    painter->WriteText(m.FrameWidth + 4, m.FrameHeight + 2, AForm.GetCaption(), GetContrastingColor(AColor));
}
