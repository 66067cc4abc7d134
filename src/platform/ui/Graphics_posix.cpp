// Without a Windows display the system colours and frame metrics are those of the standard Windows
// theme at 96 dots per inch, so that colours and layouts come out as on a default desktop.
#include "platform/ui/Graphics.h"

namespace {

constexpr TColor DefaultSystemColors[SystemColorCount] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240)};

}  // namespace

TColor SystemColorValue(int Index) { return DefaultSystemColors[Index]; }

int SystemMetricValue(TSystemMetric Metric) {
    switch (Metric) {
    case smFrameWidth:
    case smFrameHeight: return 4;
    case smCaptionHeight: return 23;
    }
    return 0;
}
