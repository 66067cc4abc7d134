// System colours and metrics, with the answers tests set.
#include "platform/ui/Graphics.h"

// Answers colour and metric queries from the platform's functions, except that a metric forced to
// zero or more wins until a negative value is set.
TColor SystemColorValue(int Index);           // Graphics_posix.cpp / Graphics_win32.cpp
int SystemMetricValue(TSystemMetric Metric);  // likewise

namespace {
int GForcedMetric[smCaptionHeight + 1] = {-1, -1, -1};
}

TColor ColorToRGB(TColor Color) {
    if (Color >= 0) return Color;
    // cl3DLight is 0xFF000016, negative as an int32_t, and gives index 22.
    const int index = Color & 0xFF;
    return index < SystemColorCount ? SystemColorValue(index) : clBlack;
}

int SystemMetric(TSystemMetric Metric) {
    const int forced = GForcedMetric[Metric];
    return forced >= 0 ? forced : SystemMetricValue(Metric);
}

void SetSystemMetric(TSystemMetric Metric, int Value) { GForcedMetric[Metric] = Value >= 0 ? Value : -1; }
