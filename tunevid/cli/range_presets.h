// The built-in fixed-frequency monitors: each a list of ranges, the first
// that can show a size being the one used.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "timing/monitor_range.h"

struct RangePreset {
    std::string_view name;  // the option, and the prefix of its mode names
    std::string_view description;
    std::vector<std::string_view> ranges;  // as /range takes them
};

std::span<const RangePreset> range_presets();

// The ranges of a preset, read as /range reads them.
std::vector<MonitorRange> preset_ranges(const RangePreset& preset);
