// A range's formats from its durations.
#include "timing/monitor_range.h"

AxisFormat range_horizontal_format(const MonitorRange& r)
{
    // The shortest line in microseconds, the unit of the horizontal durations: 15750 Hz gives
    // about 63.49, and what they leave is visible.
    const double line_us = 1e6 / r.bounds.h_max;
    return AxisFormat(line_us - ((r.h_front + r.h_sync) + r.h_back), r.h_front, r.h_sync, r.h_back);
}

AxisFormat range_vertical_format(const MonitorRange& r)
{
    // Milliseconds here, to match the vertical durations.
    const double frame_ms = 1e3 / r.bounds.v_max;
    return AxisFormat(frame_ms - ((r.v_front + r.v_sync) + r.v_back), r.v_front, r.v_sync, r.v_back);
}
