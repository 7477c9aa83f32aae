// A timing as one scanned line: rates, polarities and what can be stated.
#include "timing/scan_line.h"

#include <cmath>
#include <limits>

std::optional<ScanLine> scan_line(const ModeTiming& timing, bool interlaced, bool doublescan, SyncRule sync)
{
    // Widened before doubling, so a count past 32 bits is caught below instead of wrapping.
    const std::uint64_t lines = static_cast<std::uint64_t>(timing.v_display) * (doublescan ? 2 : 1);
    double v_rate = frame_rate(timing);
    // Two fields make one frame, so 30 frames a second become a v_rate of 60.
    if (interlaced)
        v_rate *= 2;
    // Each line is scanned twice, so a frame takes twice the time its undoubled total suggests.
    if (doublescan)
        v_rate /= 2;
    const double h_rate = line_rate(timing);
    // A total of 0 has made the rates infinite or NaN by now; nothing uses them before this test.
    if (timing.h_total == 0 || timing.v_total == 0 || !std::isfinite(timing.pixel_clock) || !std::isfinite(h_rate) ||
        !std::isfinite(v_rate) || lines > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    const SyncPolarity polarity = sync_polarity(sync, static_cast<std::uint32_t>(lines));
    return ScanLine{timing, interlaced, doublescan, polarity.hsync_positive, polarity.vsync_positive, h_rate, v_rate};
}
