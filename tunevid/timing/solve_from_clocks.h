// Modes nobody asked the size of: the fixed clocks fix the period of one
// axis, its format gives the display, and the other axis follows from a 4:3
// picture.
#pragma once

#include <vector>

#include "timing/mode_request.h"
#include "timing/solved_mode.h"

// None, one, or, where the line and frame clocks are fixed, the progressive
// mode and its interlaced companion (the same line rate, twice the visible
// lines in a frame of twice the lines plus one).
std::vector<SolvedMode> solve_from_clocks(const ModeRequest& request);
