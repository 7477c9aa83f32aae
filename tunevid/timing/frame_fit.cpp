// The frame totals a height fits in, tried from the smallest up, each with
// the band of refreshes the line rate bounds give it.
#include "timing/frame_fit.h"

#include <algorithm>
#include <cmath>

namespace {

// Lines a frame of `total` carries per line-rate cycle: a field is half an
// interlaced frame.
double per_refresh(std::uint32_t total, bool interlaced)
{
    return interlaced ? total / 2.0 : total;
}

// The smallest total whose visible part holds the lines; odd when
// interlaced. 0 when none fits 32 bits.
std::uint32_t smallest_total(double active, std::uint32_t lines, bool interlaced)
{
    double t = std::ceil(lines / active);
    if (!(t < 4e9))
        return 0;
    auto total = static_cast<std::uint32_t>(t);
    while (lines > active * total)
        ++total;
    while (total > 1 && lines <= active * (total - 1))
        --total;
    if (interlaced && total % 2 == 0)
        ++total;
    return total;
}

std::optional<FrameFit> nearest(const ScanBounds& b, std::uint32_t first, bool interlaced, double refresh)
{
    const std::uint32_t step = interlaced ? 2 : 1;
    std::optional<FrameFit> best;
    double best_distance = 0;
    // Past this total even the lowest line rate the bounds take would need a
    // refresh below theirs.
    const double last = std::min(4e9, std::floor(2 * b.h_max / b.v_min) + 2);
    for (double t = first; t <= last; t += step) {
        const auto total = static_cast<std::uint32_t>(t);
        const double cycle = per_refresh(total, interlaced);
        const double low = std::max(b.v_min, b.h_min / cycle);
        const double high = std::min(b.v_max, b.h_max / cycle);
        if (low > high)
            continue;
        const double r = std::clamp(refresh, low, high);
        const double distance = std::fabs(r - refresh);
        if (!best || distance < best_distance) {
            best = FrameFit{total, interlaced, r * cycle, r};
            best_distance = distance;
        }
        if (distance == 0 || high < refresh)
            break;  // larger totals only move the band further down
    }
    return best;
}

}  // namespace

FrameFitResult fit_frame(const ScanBounds& b, double active, std::uint32_t lines, double refresh, bool exact)
{
    FrameFitResult result;
    result.lines_outside = true;
    for (bool interlaced : {false, true}) {
        if (!lines_within(b, lines, interlaced))
            continue;
        result.lines_outside = false;
        const std::uint32_t first = smallest_total(active, lines, interlaced);
        if (first == 0) {
            if (result.needed_line_rate == 0)
                result.frame_past_32_bits = true;
            continue;
        }
        const auto fit = std::isfinite(b.h_max) && b.v_min > 0 ? nearest(b, first, interlaced, refresh) : std::nullopt;
        if (fit && (!exact || std::fabs(fit->refresh - refresh) <= REFRESH_TOLERANCE * refresh)) {
            result.fit = fit;
            return result;
        }
        if (result.needed_line_rate == 0) {
            result.needed_line_rate = refresh * per_refresh(first, interlaced);
            result.nearest_refresh = fit ? fit->refresh : 0;
        }
    }
    return result;
}
