// One range of a fixed-frequency monitor, in the form monitor tables publish
// them: its hard bounds, its porch and sync durations, its sync polarities.
#pragma once

#include "timing/axis_format.h"
#include "timing/scan_bounds.h"

struct MonitorRange {
    ScanBounds bounds;
    double h_front, h_sync, h_back;  // µs
    double v_front, v_sync, v_back;  // ms
    bool hsync_positive;
    bool vsync_positive;
};

// The durations as proportions of the range's shortest line and frame (at
// its highest rates): at every rate it takes, porches and syncs then last at
// least as long as the monitor needs.
AxisFormat range_horizontal_format(const MonitorRange& range);
AxisFormat range_vertical_format(const MonitorRange& range);

// Monitor tables round the frame rates they publish: a refresh this
// fraction past a range's bound is taken as inside it.
constexpr double RANGE_FRAME_RATE_TOLERANCE = 0.002;
