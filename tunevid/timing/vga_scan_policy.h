// The VGA scan policy: VGA lines are never interlaced and never get a doubled
// clock; the only decision is doublescan, from the upper frame-rate limit.
#pragma once

#include <optional>

#include "timing/scan_limits.h"
#include "timing/scan_line.h"
#include "timing/solved_mode.h"

// Nothing for an interlaced mode, or for one that cannot be stated.
std::optional<ScanLine> vga_scan_line(const SolvedMode& mode, const ScanLimits& limits, SyncRule sync);
