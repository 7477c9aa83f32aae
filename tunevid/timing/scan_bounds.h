// Hard bounds of a fixed-frequency monitor: the line and frame rates it can
// take, and how many lines it shows progressive and interlaced. A mode
// outside them can damage such a monitor, so none is ever printed.
#pragma once

#include <cstdint>
#include <limits>

#include "timing/scan_line.h"

struct ScanBounds {
    double h_min = 0;  // line rate, Hz
    double h_max = std::numeric_limits<double>::infinity();
    double v_min = 0;  // frame rate, or field rate of an interlaced mode, Hz
    double v_max = std::numeric_limits<double>::infinity();
    // Lines drawn: the display, twice it for doublescan. An interlaced
    // window of 0 to 0 takes no interlaced mode.
    std::uint32_t progressive_min = 0;
    std::uint32_t progressive_max = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t interlaced_min = 0;
    std::uint32_t interlaced_max = std::numeric_limits<std::uint32_t>::max();
    // How far, as a fraction, a frame rate may lie past v_min and v_max:
    // monitor tables round their frame rates, and a refresh asked within
    // this of a bound is taken as inside.
    double frame_rate_tolerance = 0;
};

inline bool line_rate_within(const ScanBounds& b, double h_rate)
{
    return h_rate >= b.h_min && h_rate <= b.h_max;
}

inline bool frame_rate_within(const ScanBounds& b, double v_rate)
{
    return v_rate >= b.v_min * (1 - b.frame_rate_tolerance) && v_rate <= b.v_max * (1 + b.frame_rate_tolerance);
}

inline bool lines_within(const ScanBounds& b, std::uint64_t lines, bool interlaced)
{
    if (interlaced)
        return b.interlaced_max != 0 && lines >= b.interlaced_min && lines <= b.interlaced_max;
    return lines >= b.progressive_min && lines <= b.progressive_max;
}

// The line as the monitor sees it: its line rate, the rate its pictures
// come at, and the lines it draws.
inline bool within(const ScanBounds& b, const ScanLine& line)
{
    const std::uint64_t drawn = static_cast<std::uint64_t>(line.timing.v_display) * (line.doublescan ? 2 : 1);
    return line_rate_within(b, line.h_rate) && frame_rate_within(b, line.v_rate) &&
           lines_within(b, drawn, line.interlaced);
}
