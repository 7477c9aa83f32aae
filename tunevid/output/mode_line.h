#pragma once

#include <cstdint>
#include <string>

#include "timing/mode_timing.h"

// How the writer states its lines. The driver syntax is the numbered or the
// internal vbeline/vgaline form (the internal flags choose); the others carry
// the same lines to today's consumers.
enum class LineSyntax : std::uint8_t {
    driver,    // tunevidN = NAME vbeline(0 ...) # H ... / "NAME vbeline(0 ...)", /* ... */
    modeline,  // Modeline "NAME" CLOCK H1 H2 H3 H4 V1 V2 V3 V4 SYNC [Interlace|DoubleScan] # H ...
    xrandr,    // xrandr --newmode "NAME" CLOCK ... SYNC [Interlace|DoubleScan] # H ...
    edid,      // nothing printed: the lines are collected for the EDID writer
};

// One line as the writer has decided it, after the scan policy, the limits
// and the duplicate check: what every syntax prints or encodes.
struct ModeLine {
    std::string name;
    const char* opening;  // the driver syntax's " vbeline(0 ", " vgaline(13 ", ...
    ModeTiming timing;    // the clock as printed: doubled where the policy doubled it
    bool interlaced;      // vertical values of the whole frame; v_rate is the field rate
    bool doublescan;      // vertical values before doubling; v_rate is the frame rate shown
    bool hsync_positive;
    bool vsync_positive;
    double h_rate;  // Hz
    double v_rate;  // Hz
};
