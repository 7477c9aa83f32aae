// The frame a fixed-frequency monitor can show a height in: its total, its
// line rate and its refresh, chosen inside the monitor's bounds.
#pragma once

#include <cstdint>
#include <optional>

#include "timing/scan_bounds.h"

struct FrameFit {
    std::uint32_t frame_total;  // lines; two fields and the half line between them when interlaced
    bool interlaced;
    double line_rate;  // Hz
    double refresh;    // frame rate, field rate when interlaced, Hz
};

struct FrameFitResult {
    std::optional<FrameFit> fit;
    bool lines_outside = false;  // no window of the bounds takes the lines
    // Where no fit was found but the lines are taken: the line rate the
    // refresh asked for would need, and the nearest refresh the bounds allow
    // (0 when none).
    double needed_line_rate = 0;
    double nearest_refresh = 0;
    // The lines taken, but no frame that holds them fits 32 bits: no line
    // rate can be named.
    bool frame_past_32_bits = false;
};

// How near an asked refresh a mode must come.
constexpr double REFRESH_TOLERANCE = 0.002;

// `lines` visible lines (the rounded display) in a frame whose visible part
// is `active` of it: progressive where the progressive window takes them,
// else interlaced where the interlaced one does. With `exact`, the refresh
// is met to within REFRESH_TOLERANCE or not at all; without, the refresh the
// bounds allow nearest to it is taken. Of frames equally near, the one with
// the fewest lines wins.
FrameFitResult fit_frame(const ScanBounds& bounds, double active, std::uint32_t lines, double refresh, bool exact);
