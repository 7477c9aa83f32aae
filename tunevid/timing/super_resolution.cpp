// The horizontal values scaled and rounded; the clock from the kept line rate.
#include "timing/super_resolution.h"

// Works on a copy, so whatever is not set here carries over, while the horizontal values stretch
// by new width over old display, 8 times for 320 to 2560.
std::optional<ScanLine> super_resolution(const ScanLine& line, std::uint32_t width, RoundingStep step)
{
    const ModeTiming& t = line.timing;
    if (t.h_display == 0)
        return std::nullopt;
    const double scale = static_cast<double>(width) / t.h_display;
    const auto sync_start = step.nearest_multiple(t.h_sync_start * scale);
    const auto sync_end = step.nearest_multiple(t.h_sync_end * scale);
    const auto total = step.nearest_multiple(t.h_total * scale);
    if (!sync_start || !sync_end || !total || *total == 0)
        return std::nullopt;
    ScanLine wide = line;
    wide.timing.h_display = width;
    wide.timing.h_sync_start = *sync_start;
    wide.timing.h_sync_end = *sync_end;
    wide.timing.h_total = *total;
    // Taken from the rounded total, not the scale, so rounding cannot shift the line rate: 15625
    // times 2400 gives 37500000.
    wide.timing.pixel_clock = line.h_rate * *total;
    return wide;
}
