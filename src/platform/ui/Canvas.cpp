// A form without a window behind it hands out a painter that paints nothing.
#include "platform/ui/Canvas.h"

namespace {

class TNullPainter final : public TPainter {
public:
    void FillRect(const TRect&, TColor) override {}
    void WriteText(int, int, const String&, TColor) override {}
};

}  // namespace

std::unique_ptr<TPainter> TForm::GetWindowPainter() { return std::make_unique<TNullPainter>(); }
