// The limits the scan policies keep a mode in, by interlacing, doublescan and
// doubled clocks. The monitor description sets them; they are only ever
// compared.
#pragma once

#include <optional>

#include "timing/scan_bounds.h"

struct ScanLimits {
    double pixel_clock_min = 3000000.0;  // Hz
    double horz_clock_min = 0.0;         // Hz
    double vert_clock_max = 112.0;       // Hz
    double vert_clock_min = 43.0;        // Hz
    // A monitor with hard bounds: the policies interlace, doublescan and
    // double clocks only where the result stays inside them.
    std::optional<ScanBounds> hard;
};
