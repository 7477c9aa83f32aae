// The line of a fixed-frequency monitor: a width at a line rate, its front
// porch, sync and back porch placed pixel by pixel.
#pragma once

#include <cstdint>
#include <optional>

#include "timing/axis_solvers.h"
#include "timing/monitor_range.h"

// How long a porch or sync lasts, as a multiple of the range's duration.
constexpr double PORCH_SHORTEST = 0.9;
constexpr double PORCH_LONGEST = 1.2;

// `width` pixels in a line at `line_rate` (Hz): the total nearest to what
// the range's durations leave for the width, such that the front porch,
// the sync and the back porch each last PORCH_SHORTEST to PORCH_LONGEST
// times the range's. Nothing where no total near it places all three.
std::optional<AxisTiming> fit_line(const MonitorRange& range, std::uint32_t width, double line_rate);
