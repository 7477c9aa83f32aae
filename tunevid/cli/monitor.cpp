// The hard bounds of a monitor, from its ranges and its limits.
#include "cli/monitor.h"

#include <algorithm>
#include <limits>

ScanBounds limit_bounds(const Monitor& monitor)
{
    ScanBounds b;
    b.h_min = monitor.limits.horz_clock_min;
    // Without a highest line rate the upper bound is infinite, so it excludes no finite rate.
    b.h_max = monitor.horz_clock_max.value_or(std::numeric_limits<double>::infinity());
    b.v_min = monitor.limits.vert_clock_min;
    b.v_max = monitor.limits.vert_clock_max;
    return b;
}

Monitor with_hard_limits(const Monitor& monitor)
{
    Monitor m = monitor;
    // A range monitor comes back as an unchanged copy, since one set of bounds could not stand for
    // several ranges.
    if (has_hard_bounds(monitor) && monitor.ranges.empty())
        m.limits.hard = limit_bounds(monitor);
    return m;
}

std::vector<ScanBounds> hard_bounds(const Monitor& monitor)
{
    std::vector<ScanBounds> bounds;
    for (const MonitorRange& range : monitor.ranges)
        bounds.push_back(range_bounds(monitor, range));
    // Still empty here means there were no ranges, as each range adds one entry.
    if (bounds.empty() && has_hard_bounds(monitor))
        bounds.push_back(limit_bounds(monitor));
    return bounds;
}

ScanBounds range_bounds(const Monitor& monitor, const MonitorRange& range)
{
    ScanBounds b = range.bounds;
    // The overlap of both intervals: 15000-16000 with a lowest rate of 15500 becomes 15500-16000.
    // Line count windows stay the range's own.
    b.h_min = std::max(b.h_min, monitor.narrowed.h_min);
    b.h_max = std::min(b.h_max, monitor.narrowed.h_max);
    b.v_min = std::max(b.v_min, monitor.narrowed.v_min);
    b.v_max = std::min(b.v_max, monitor.narrowed.v_max);
    return b;
}
