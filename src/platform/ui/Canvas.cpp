// The painter of windows that do not exist, and bitmaps loaded from linked pictures.
#include "platform/ui/Canvas.h"

namespace {

class TNullPainter final : public TPainter {
public:
    void FillRect(const TRect&, TColor) override {}
    void WriteText(int, int, const String&, TColor) override {}
};

}  // namespace

std::unique_ptr<TPainter> NullPainter() { return std::make_unique<TNullPainter>(); }

TColor TBitmap::GetPixel(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight || FPixels.empty()) return clNone;
    // Rows lie one after another: in a picture 4 wide, (1, 2) is pixel 2 * 4 + 1 = 9.
    return FPixels[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)];
}

void TBitmap::LoadFromResource(const TBitmapResource& Resource) {
    FWidth = Resource.Width;
    FHeight = Resource.Height;
    // The depth follows from the palette's size alone: 16 colours give pf4bit, 17 give pf8bit.
    FPixelFormat = Resource.PaletteSize <= 2 ? pf1bit : Resource.PaletteSize <= 16 ? pf4bit : pf8bit;
    const size_t n = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
    // Filled with clNone first, since an index at or past PaletteSize is skipped below and its
    // pixel keeps this value.
    FPixels.assign(n, clNone);
    for (size_t i = 0; i < n; ++i) {
        const int index = Resource.Pixels[i];
        if (index < Resource.PaletteSize) FPixels[i] = Resource.Palette[index];
    }
}
