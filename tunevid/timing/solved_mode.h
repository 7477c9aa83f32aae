// What a solver returns: one mode and what the scan policies need to know of
// how it was solved.
#pragma once

#include <cstdint>

#include "timing/mode_timing.h"

struct SolvedMode {
    ModeTiming timing;
    std::uint32_t given;  // the solved request's fixed clocks (GIVEN_* bits)
    bool interlace;       // a frame of two fields, as the solver built it
};
