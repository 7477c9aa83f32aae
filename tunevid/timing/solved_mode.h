// What a solver returns: one mode and what the scan policies need to know of
// how it was solved.
#pragma once

#include <cstdint>

#include "timing/mode_timing.h"

struct SolvedMode {
    ModeTiming timing;
    std::uint32_t given;  // the solved request's fixed clocks (GIVEN_* bits)
    bool interlace;       // a frame of two fields, as the solver built it
    // Each line of the picture asked for is drawn this many times: 2 is a
    // doublescan mode (the vertical values list the lines once); above 2
    // the vertical values hold every line drawn.
    std::uint32_t line_repeat = 1;
    // Each frame of the picture is shown this many times: the mode runs at
    // that multiple of the refresh asked for.
    std::uint32_t frame_repeat = 1;
    std::uint32_t h_step = 8;  // the horizontal rounding step it was solved with, pixels
};
