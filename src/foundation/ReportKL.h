// Report constants: report, delivery, file-format, trigger and period names (resource texts).
#pragma once

#include "platform/rtl/String.h"

#include <array>

const std::array<String, 19>& ReportNames();
const std::array<String, 5>& ReportDeliveryNames();
const std::array<String, 6>& ReportFileFormatNames();
const std::array<String, 4>& ReportTriggerNames();
const std::array<String, 13>& PeriodNames();

namespace ReportKL {
void Initialization();
void Finalization();
}  // namespace ReportKL
