// One line as a scan policy decides it: the timing as it goes out (its clock
// doubled where the policy doubled it), how it is scanned, its polarities and
// the rates it shows. What every syntax prints or encodes.
#pragma once

#include <optional>

#include "timing/mode_timing.h"
#include "timing/sync_polarity.h"

struct ScanLine {
    ModeTiming timing;
    bool interlaced;  // vertical values of the whole frame; v_rate is the field rate
    bool doublescan;  // vertical values before doubling; v_rate is the frame rate shown
    bool hsync_positive;
    bool vsync_positive;
    double h_rate;  // Hz
    double v_rate;  // Hz
};

// The line of a timing scanned so, or nothing when it cannot be stated in
// finite rates and 32-bit counts (a total of 0, a clock or rate that is not
// finite, a doubled line count past 32 bits).
std::optional<ScanLine> scan_line(const ModeTiming& timing, bool interlaced, bool doublescan, SyncRule sync);
