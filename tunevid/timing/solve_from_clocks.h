#pragma once

#include <string>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

// A mode nobody asked the size of: the fixed clocks fix the period of one
// axis, its format gives the display, and the other axis follows from a 4:3
// picture.
void solve_from_clocks(ModeWriter& writer, const ModeRequest& request, const std::string& prefix);
