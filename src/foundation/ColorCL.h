// TColorCL: the colours of the room plan's and the reservations' states, readable text colours,
// darker and lighter shades, hexadecimal colour texts, and painting a form's caption bar.
#pragma once

#include "foundation/BaseCL.h"
#include "foundation/ReservationTL.h"
#include "foundation/SystemTL.h"
#include "platform/rtl/String.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"

class TColorCL : public TBaseCL {
    VELMORA_CLASS(TColorCL, TBaseCL)
public:
    // The room plan's background colour of a state, and the text colour that goes with it.
    static TColor ResCol(TDot Dot);
    static TColor ResColFG(TDot Dot);
    static String DotToString(TDot Dot);
    static TColor ReservationStatusToColor(TReservationStatus aStatus);

    // White on a dark colour (red + green + blue below 384), black otherwise; system colours are
    // resolved first.
    static TColor GetContrastingColor(TColor Color);
    // Each component reduced by Percent per cent of itself (Darker) or raised by Percent per cent of
    // its distance to 255 (Lighter), rounded half away from zero. Percent is held to 0..100, so a
    // component never leaves its byte.
    static TColor Darker(TColor Color, int Percent);
    static TColor Lighter(TColor Color, int Percent);

    // "RRGGBB" in upper case, from the value as it is (a system colour is not resolved).
    static String TColorToHex(TColor Color);
    // Exactly six characters from 0-9 and A-F.
    static bool HexToTColorConvertable(const String& sColor);
    // The colour of "RRGGBB"; a pair that is no hexadecimal number raises EConvertError.
    static TColor HexToTColor(const String& sColor);

    // Where the bitmap's top-left corner goes to centre it in ARect (never left of or above 0).
    static TPoint CenterBitmap(const TBitmap& ABitmap, const TRect& ARect);
    // Fills the form's caption bar with AColor and writes the caption over it in the contrasting
    // colour.
    static void DrawCaptionColor(TForm& AForm, TColor AColor);
};

namespace ColorCL {
// Reads the window-frame metrics that DrawCaptionColor paints by.
void Initialization();
void Finalization();
}  // namespace ColorCL
