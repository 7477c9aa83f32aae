// Doublescan above the highest frame rate; nothing else.
#include "timing/vga_scan_policy.h"

std::optional<ScanLine> vga_scan_line(const SolvedMode& mode, const ScanLimits& limits, SyncRule sync)
{
    if (mode.interlace)
        return std::nullopt;
    return scan_line(mode.timing, false, frame_rate(mode.timing) > limits.vert_clock_max, sync);
}
