// What the drawing helpers paint on: a painter over a window's device context, the form that hands
// one out, and a bitmap's size. The module has no windows of its own; a host (or a test, which records
// the calls) supplies the form and its painter.
#pragma once

#include "platform/rtl/String.h"
#include "platform/ui/Graphics.h"

#include <memory>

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

// A top-level window: its size, its caption and a painter over its whole area, frame and caption
// bar included. Without a window behind it the painter paints nothing.
class TForm {
public:
    virtual ~TForm() = default;

    int GetWidth() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    int GetHeight() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }

    // A painter on the window's whole-window device context.
    virtual std::unique_ptr<TPainter> GetWindowPainter();

private:
    int FWidth = 0;
    int FHeight = 0;
    String FCaption;
};

// An image's size; the helpers that place bitmaps need no more of it.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int AWidth, int AHeight) : FWidth(AWidth), FHeight(AHeight) {}
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetSize(int AWidth, int AHeight) {
        FWidth = AWidth;
        FHeight = AHeight;
    }

private:
    int FWidth = 0;
    int FHeight = 0;
};
