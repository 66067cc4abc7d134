// What the drawing helpers paint on: points and rectangles, a painter over a window's device context
// and bitmaps. The module has no windows of its own; a host (or a test, which records the calls)
// supplies the form (platform/ui/Forms.h) and its painter.
#pragma once

#include "platform/rtl/String.h"
#include "platform/ui/Graphics.h"

#include <cstdint>
#include <memory>
#include <vector>

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and top inside, right and bottom outside, as the system's rectangles.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Paints on one device context; destroying the painter releases the context.
class TPainter {
public:
    virtual ~TPainter() = default;
    virtual void FillRect(const TRect& ARect, TColor AColor) = 0;
    // Writes AText with its top-left corner at (X, Y) in ATextColor, leaving the background as it is.
    virtual void WriteText(int X, int Y, const String& AText, TColor ATextColor) = 0;
};

// A painter that paints nothing, for windows that do not exist.
std::unique_ptr<TPainter> NullPainter();

// A control's drawing surface for owner-drawn items: the brush colour that FillRect fills with, the
// font colour and size that TextOut writes with, over a painter that the host (or a test) supplies.
class TCanvas {
public:
    class TBrush {
    public:
        TColor GetColor() const { return FColor; }
        void SetColor(TColor Value) { FColor = Value; }

    private:
        TColor FColor = clWhite;
    };
    class TFont {
    public:
        TColor GetColor() const { return FColor; }
        void SetColor(TColor Value) { FColor = Value; }
        int GetSize() const { return FSize; }
        void SetSize(int Value) { FSize = Value; }

    private:
        TColor FColor = clBlack;
        int FSize = 8;
    };

    TCanvas() : FPainter(NullPainter()) {}
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return FFont; }
    // The painter the canvas paints through; none given: one that paints nothing.
    void SetPainter(std::unique_ptr<TPainter> APainter) { FPainter = APainter ? std::move(APainter) : NullPainter(); }
    void FillRect(const TRect& ARect) { FPainter->FillRect(ARect, FBrush.GetColor()); }
    void TextOut(int X, int Y, const String& AText) { FPainter->WriteText(X, Y, AText, FFont.GetColor()); }

private:
    TBrush FBrush;
    TFont FFont;
    std::unique_ptr<TPainter> FPainter;
};

// A picture linked into the program under a name: its size, a palette of at most 256 colours and one
// palette index per pixel, row by row from the top.
struct TBitmapResource {
    const char16_t* Name;
    int Width;
    int Height;
    const TColor* Palette;
    int PaletteSize;
    const uint8_t* Pixels;  // Width * Height indexes into Palette
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };

// An image: its size, the colour depth it was stored with and its pixels (kept as colours). A bitmap
// made by size alone has no pixels; the helpers that place bitmaps need no more.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int AWidth, int AHeight) : FWidth(AWidth), FHeight(AHeight) {}
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetSize(int AWidth, int AHeight) {
        FWidth = AWidth;
        FHeight = AHeight;
        FPixels.clear();
    }
    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    // The colour at (X, Y), clNone outside the picture or where it has no pixels.
    TColor GetPixel(int X, int Y) const;
    // Takes size, depth and pixels from the linked picture.
    void LoadFromResource(const TBitmapResource& Resource);

private:
    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    std::vector<TColor> FPixels;
};
