// The frame a fixed-frequency monitor shows a picture's lines in: its total
// and its vertical porches, the range's durations at the refresh the frame
// runs at, at a line rate inside the range.
#pragma once

#include <cstdint>
#include <optional>

#include "timing/axis_solvers.h"
#include "timing/monitor_range.h"

enum class FrameScan : std::uint8_t {
    progressive,
    doublescan,  // each line drawn twice; the values list it once
    interlaced,  // two fields; the values list the whole frame, the refresh is the field rate
};

struct FrameFit {
    AxisTiming vertical;  // as the values list the lines
    double line_rate;     // Hz, of the lines the monitor draws
    double refresh;       // frame rate, field rate when interlaced, Hz
};

enum class FrameFailure : std::uint8_t {
    none,
    refresh_outside,     // the refresh is outside the range's frame rates
    line_rate_too_high,  // the fewest lines that hold the picture need a line rate above the range's
    no_whole_frame,      // no whole number of lines meets the refresh at a line rate the range takes
    blanking_fills,      // at the refresh the vertical blanking alone lasts the whole frame
    past_32_bits,        // the frame would need more lines than 32 bits count
};

struct FrameFitResult {
    std::optional<FrameFit> fit;
    FrameFailure failure = FrameFailure::none;
    // Without a fit: the line rate of the fewest lines that hold the picture
    // at the refresh (0 where no such frame is).
    double needed_line_rate = 0;
};

// How near the asked refresh a frame comes, as a fraction of it.
constexpr double REFRESH_PRECISION = 100e-6;

// `lines` visible lines (as the values list them) at `refresh`, within
// REFRESH_PRECISION, inside `bounds` (the range's, narrowed by the limits).
// The frame has the fewest lines whose blanking, to the nearest line, lasts
// the range's front porch, sync and back porch at that rate, or more where
// the line rate must reach the range's lowest; the lines beyond the
// blanking go in equal halves to the two porches. Where the line rate
// leaves no room for that blanking, it may be shorter, none of the three
// shorter than 0.9 times the range's. An interlaced frame has an odd total.
// Without a fit, the line rate named is that of the shortest blanking.
FrameFitResult fit_frame(const MonitorRange& range, const ScanBounds& bounds, std::uint32_t lines, FrameScan scan,
                         double refresh);

// The refresh nearest `refresh` at which the range (inside its frame rates
// as published) shows `lines` so; 0 where there is none.
double nearest_refresh(const MonitorRange& range, const ScanBounds& bounds, std::uint32_t lines, FrameScan scan,
                       double refresh);
