// System colours and frame metrics as the Windows desktop has them now.
#include "platform/ui/Graphics.h"

#include <windows.h>

TColor SystemColorValue(int Index) { return static_cast<TColor>(GetSysColor(Index)); }

int SystemMetricValue(TSystemMetric Metric) {
    switch (Metric) {
    case smFrameWidth: return GetSystemMetrics(SM_CXFRAME);
    case smFrameHeight: return GetSystemMetrics(SM_CYFRAME);
    case smCaptionHeight: return GetSystemMetrics(SM_CYCAPTION);
    }
    return 0;
}
