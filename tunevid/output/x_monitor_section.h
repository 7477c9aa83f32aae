// The xorg.conf Monitor section of an output (/modeline with /output NAME):
// without it, a monitor with no EDID gets Xorg's default sync ranges
// (31.5-48 kHz, 50-70 Hz), which refuse every 15 kHz mode.
#pragma once

#include "output/line_syntax.h"

// Identifier (the monitor's name), the Modeline entries, HorizSync and
// VertRefresh (the monitor's hard bounds, each range's window, else the
// hull of the modes written), the first mode preferred; then, as a
// comment, the Device section's line that gives the output this section.
extern const OutputScript MONITOR_SECTION_SCRIPT;
