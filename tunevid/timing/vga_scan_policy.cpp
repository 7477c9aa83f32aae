// Doublescan above the highest frame rate; nothing else.
#include "timing/vga_scan_policy.h"

// Turns away interlaced modes, then has scan_line build the line, doublescan or not.
std::optional<ScanLine> vga_scan_line(const SolvedMode& mode, const ScanLimits& limits, SyncRule sync)
{
    if (mode.interlace)
        return std::nullopt;
    const double frame = frame_rate(mode.timing);
    // Doublescan halves the frame rate, so hard bounds must admit 60 for 120.
    const bool halved_ok = !limits.hard || frame_rate_within(*limits.hard, frame / 2);
    return scan_line(mode.timing, false, frame > limits.vert_clock_max && halved_ok, sync);
}
