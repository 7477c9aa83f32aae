// Totals tried outward from the nominal one; for each, every part at its
// nearest pixel count inside its window, the back porch taking the rest.
#include "timing/line_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Totals tried on each side of the nominal one: enough for the back porch
// to reach its window when the others round away from theirs.
constexpr int TRIES = 128;

struct Window {
    double low, high;  // pixels
};

// The pixel counts that last PORCH_SHORTEST to PORCH_LONGEST times
// `pixels` (a duration in pixels of this line).
Window window(double pixels)
{
    return Window{std::ceil(PORCH_SHORTEST * pixels - 1e-9), std::floor(PORCH_LONGEST * pixels + 1e-9)};
}

bool holds(Window w, double count)
{
    return count >= w.low && count <= w.high;
}

// The count of the window nearest to `pixels`; nothing when it is empty.
std::optional<double> nearest_in(Window w, double pixels)
{
    if (w.low > w.high)
        return std::nullopt;
    return std::clamp(std::floor(pixels + 0.5), w.low, w.high);
}

std::optional<AxisTiming> place(const MonitorRange& r, std::uint32_t width, double line_us, double total)
{
    if (!(total > width) || total > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    const double per_us = total / line_us;  // pixels a microsecond
    const double front = r.h_front * per_us;
    const double sync = r.h_sync * per_us;
    Window sync_window = window(sync);
    sync_window.low = std::max(1.0, sync_window.low);  // a sync of no pixel is none
    const auto f = nearest_in(window(front), front);
    const auto s = nearest_in(sync_window, sync);
    if (!f || !s || !holds(window(r.h_back * per_us), (total - width - *f) - *s))
        return std::nullopt;
    const auto sync_start = static_cast<std::uint32_t>(width + *f);
    return AxisTiming{width, sync_start, sync_start + static_cast<std::uint32_t>(*s), static_cast<std::uint32_t>(total)};
}

}  // namespace

std::optional<AxisTiming> fit_line(const MonitorRange& r, std::uint32_t width, double line_rate)
{
    const double line_us = 1e6 / line_rate;
    const double visible_us = line_us - ((r.h_front + r.h_sync) + r.h_back);
    if (!(visible_us > 0) || !std::isfinite(line_us))
        return std::nullopt;
    const double nominal = std::floor(width * line_us / visible_us + 0.5);
    for (int i = 0; i <= 2 * TRIES; ++i) {
        const double offset = (i + 1) / 2 * (i % 2 ? 1.0 : -1.0);
        if (const auto line = place(r, width, line_us, nominal + offset))
            return line;
    }
    return std::nullopt;
}
