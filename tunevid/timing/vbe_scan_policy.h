// The VBE scan policy: whether a solved mode goes out interlaced, doublescan
// or doublescan at twice its pixel clock, and the doubled alternatives that
// follow it, decided from the limits.
#pragma once

#include <vector>

#include "timing/scan_limits.h"
#include "timing/scan_line.h"
#include "timing/solved_mode.h"

// Up to three lines, in the order they are printed: the mode as decided,
// then twice the clock over twice the lines, then twice the pixels. A line
// that cannot be stated is left out; the others still follow.
std::vector<ScanLine> vbe_scan_lines(const SolvedMode& mode, const ScanLimits& limits, SyncRule sync);
