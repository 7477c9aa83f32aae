// A doublescan line as the progressive line it is on the wire, for readers
// that have no doublescan flag: each line drawn twice is two lines of the
// signal, so the picture is drawn with its lines doubled.
#pragma once

#include <optional>

#include "timing/scan_line.h"

// Every vertical value doubled (display, sync start, sync end, total),
// doublescan off; the clock, the polarities (already those of the lines
// drawn) and the rates as they were. Nothing when a doubled value would not
// fit 32 bits.
std::optional<ScanLine> lines_drawn_twice(const ScanLine& line);
