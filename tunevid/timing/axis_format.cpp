// Construction and normalisation of axis formats.
#include "timing/axis_format.h"

// The arguments may be in any common unit, such as microseconds or pixels, because only their
// ratios survive.
AxisFormat::AxisFormat(double active_part, double front_part, double sync_part, double back_part)
    : active(active_part), front(front_part), sync(sync_part), back(back_part)
{
    normalise();
}

AxisFormat AxisFormat::from_spans(double active, double sync, double sync_and_back, double total)
{
    // Spans 80, 10, 15 and 100 give a front and a back porch of 5 each.
    return AxisFormat(active, (total - sync_and_back) - active, sync, sync_and_back - sync);
}

void AxisFormat::normalise()
{
    // The sum is taken before the first division, which already changes active.
    const double sum = ((active + front) + sync) + back;
    active /= sum;
    front /= sum;
    sync /= sum;
    back /= sum;
}
