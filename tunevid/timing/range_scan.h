// A picture on a fixed-frequency monitor: which of its ranges shows it and
// how. Progressive at its own lines beats its lines drawn k times (twice by
// doublescan), which beats interlaced; among equals the first range wins.
// A range whose frame rates do not hold the refresh shows it at the
// smallest multiple they do hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "timing/frame_fit.h"
#include "timing/monitor_range.h"
#include "timing/solved_mode.h"

struct RangePicture {
    std::uint32_t width;
    std::uint32_t height;
    double refresh;  // Hz
    // The refresh was asked for: met, or the picture refused. Otherwise,
    // where none shows it at the refresh, the first way at the refresh
    // nearest to it that it allows.
    bool exact;
    bool interlaced;  // asked interlaced: shown so, or refused
};

// One way a range can show the picture.
struct RangeScan {
    std::size_t range;  // its index in the monitor's ranges
    FrameScan scan;
    std::uint32_t line_repeat;   // every line drawn this many times: 2 by doublescan, above in the values
    std::uint32_t lines;         // visible lines as the values list them
    std::uint32_t frame_repeat;  // the refresh shown is this many times the one asked (0: none is in the range)
};

// Why a way failed: its frame did not fit, or (with a frame) no line of the
// width places its porches.
struct RangeAttempt {
    RangeScan how;
    double refresh;  // tried: the one asked times frame_repeat
    FrameFitResult frame;
};

struct RangeChoice {
    std::optional<SolvedMode> mode;  // line and frame clock given, interlace and repeats set, 1-pixel steps
    RangeScan how;
    // With no mode: the first way that failed, or none when no line window
    // takes the lines, and the refresh nearest the one asked at which some
    // way shows the picture (0: none does).
    std::optional<RangeAttempt> refused;
    double nearest_refresh = 0;
};

// `ranges` carry the bounds to keep to (narrowed by the limits).
RangeChoice choose_range_scan(std::span<const MonitorRange> ranges, const RangePicture& picture);
