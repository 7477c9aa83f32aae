// Super-resolution: a line drawn with many more pixels at the same line and
// frame rates, for graphics cards whose lowest pixel clock is above what a
// 15 kHz mode needs. The monitor sees the same signal.
#pragma once

#include <cstdint>
#include <optional>

#include "timing/rounding_step.h"
#include "timing/scan_line.h"

// The widths such cards take, smallest first.
constexpr std::uint32_t SUPER_WIDTHS[] = {1920, 2560, 3840};

// The line at `width` pixels: the same line time, its porches and sync as
// long as before (scaled, each to the nearest multiple of the step), the
// pixel clock scaled so that the line rate stays exactly as it was; the
// vertical values untouched. Nothing when a value would not fit 32 bits.
std::optional<ScanLine> super_resolution(const ScanLine& line, std::uint32_t width, RoundingStep step);
