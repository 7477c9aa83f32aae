// The built-in monitor descriptions the preset options apply.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "timing/axis_format.h"

// A built-in monitor description. Clocks of 0 are not fixed by the preset.
struct Preset {
    std::string_view name;
    AxisFormat horz;
    AxisFormat vert;
    double horz_clock;  // Hz
    double vert_clock;  // Hz
    bool sync_vga;
    double horz_clock_min;  // Hz, 0 when the preset leaves the limit alone
    std::string_view prefix;
};

std::span<const Preset> presets();
