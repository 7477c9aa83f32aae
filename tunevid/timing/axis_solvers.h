// The axis solvers: the four integers of one scan axis from a format and a
// size or a period, each rounded to its step.
#pragma once

#include <cstdint>
#include <optional>

#include "timing/axis_format.h"
#include "timing/rounding_step.h"

// The four integers of one scan axis, counted from the first visible unit.
struct AxisTiming {
    std::uint32_t display;
    std::uint32_t sync_start;
    std::uint32_t sync_end;
    std::uint32_t total;
};

// Each solver is empty (or reports AxisFit::out_of_range) when a value it has
// to round lies outside what 32 bits can count: no mode is built from it.

// The period fixes everything: display and sync follow from its proportions.
std::optional<AxisTiming> axis_from_total(const AxisFormat& format, RoundingStep display_step,
                                          RoundingStep timing_step, std::uint32_t total);

// The display fills the visible proportion; the period follows from it.
std::optional<AxisTiming> axis_from_display(const AxisFormat& format, RoundingStep display_step,
                                            RoundingStep timing_step, std::uint32_t display);

enum class AxisFit { fits, too_large, out_of_range };

// A display inside a fixed period, centred: the sync pulse keeps its width and
// the unused visible span goes in equal halves to the two porches. Display and
// total are stored in out before the fit test; sync start and end only when
// the display fits.
AxisFit axis_from_display_and_total(const AxisFormat& format, RoundingStep display_step,
                                    RoundingStep timing_step, AxisTiming& out,
                                    std::uint32_t display, std::uint32_t total);

#include "timing/mode_timing.h"

// Both axes and the pixel clock as one mode.
inline ModeTiming make_timing(double pixel_clock, const AxisTiming& h, const AxisTiming& v)
{
    return ModeTiming{pixel_clock, h.display, h.sync_start, h.sync_end, h.total,
                      v.display, v.sync_start, v.sync_end, v.total};
}
