// The monitor the command line describes: its formats and fixed clocks, the
// limits the scan policies keep its modes in, its sync rule, and the prefix
// every mode name begins with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "timing/geometry.h"
#include "timing/mode_request.h"
#include "timing/monitor_range.h"
#include "timing/scan_limits.h"
#include "timing/sync_polarity.h"

struct Monitor {
    ModeRequest request;
    ScanLimits limits;
    SyncRule sync = SyncRule::negative;
    std::string prefix = "test";
    // A fixed-frequency monitor: its ranges, the first that can show a size
    // being used. Each brings its own formats, polarities and bounds.
    std::vector<MonitorRange> ranges;
    std::optional<double> horz_clock_max;  // Hz; given, it makes the limits hard
    // The bounds the limit options gave, which narrow every range.
    ScanBounds narrowed;
    // The graphics card's side: VBE modes drawn this many pixels wide (0:
    // the smallest of SUPER_WIDTHS that clears the lowest pixel clock), at
    // the same rates. Then the lowest pixel clock chooses the width and no
    // longer doubles anything.
    std::optional<std::uint32_t> super_width;
    // /shift and /hsize: applied to every solved line before any syntax.
    Geometry geometry;
    // Their values as given, for the comment after the rates; empty when
    // not given.
    std::string shift_text;  // "16,-2"
    std::string hsize_text;  // "1.03"
};

// Whether no mode outside the monitor's bounds may be printed: a range
// monitor, or one with a highest line rate.
inline bool has_hard_bounds(const Monitor& monitor)
{
    return !monitor.ranges.empty() || monitor.horz_clock_max;
}

// The bounds of a monitor without ranges but with a highest line rate: its
// limits, all of them hard.
ScanBounds limit_bounds(const Monitor& monitor);

// The monitor as a run solves for it: where a highest line rate makes its
// limits hard, they are its scan policy's hard bounds too. (A range
// monitor's bounds are set range by range.)
Monitor with_hard_limits(const Monitor& monitor);

// A range's bounds narrowed by the limit options.
ScanBounds range_bounds(const Monitor& monitor, const MonitorRange& range);

// The hard bounds of a monitor that has them: each range's, narrowed, or
// the limit bounds of a monitor with a highest line rate. None otherwise.
std::vector<ScanBounds> hard_bounds(const Monitor& monitor);
