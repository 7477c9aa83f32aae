// The limits the scan policies keep a mode in, by interlacing, doublescan and
// doubled clocks. The monitor description sets them; they are only ever
// compared.
#pragma once

struct ScanLimits {
    double pixel_clock_min = 3000000.0;  // Hz
    double horz_clock_min = 0.0;         // Hz
    double vert_clock_max = 112.0;       // Hz
    double vert_clock_min = 43.0;        // Hz
};
