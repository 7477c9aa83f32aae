// The ten built-in monitors.
#include "cli/presets.h"

#include <array>

namespace {

// The Atari formats were measured as spans (active, sync, sync plus back,
// total, in microseconds); their porches are the differences of those spans
// taken in double precision, kept here as the exact results.
const std::array<Preset, 10> table = {{
    {"atari_standard", AxisFormat(46.9, 4.800000000000004, 4.7, 7.2),
     AxisFormat(15.3, 0.1999999999999993, 0.2, 1.0), 15720, 0, false, 0, "standard"},
    {"atari_extended", AxisFormat(48.0, 0.7000000000000028, 3.9, 8.0),
     AxisFormat(17.4, 0.3000000000000007, 0.2, 1.0), 16500, 0, false, 0, "extended"},
    {"atari_medium", AxisFormat(32.0, 0.7999999999999972, 4.0, 3.2),
     AxisFormat(15.4, 0.09999999999999964, 0.2, 1.0), 25000, 0, false, 0, "medium"},
    {"vga", AxisFormat(640, 16, 96, 48), AxisFormat(480, 10, 2, 33), 31469, 0, true, 0, "pc_31.5"},
    {"atari_vga", AxisFormat(25.6, 0.3999999999999986, 4.0, 1.7000000000000002),
     AxisFormat(12.2, 1.0000000000000018, 0.2, 0.9000000000000001), 31550, 0, true, 0, "atari_vga"},
    {"hp_vga", AxisFormat(25.17, 0.94, 3.77, 1.89), AxisFormat(15.25, 0.35, 0.06, 1.02), 31476, 0, true, 0,
     "hp_vga"},
    {"pal", AxisFormat(52, 1.65, 4.7, 5.65), AxisFormat(288.5, 3, 3, 18), 15625, 50, false, 0, "pal"},
    {"ntsc", AxisFormat(52.6, 1.5, 4.7, 4.7), AxisFormat(242.5, 3, 3, 14), 15734, 59.94, false, 0, "ntsc"},
    {"svga60", AxisFormat(640, 16, 96, 48), AxisFormat(480, 10, 2, 33), 0, 60, false, 30000, "pc_mult60"},
    {"svga57", AxisFormat(640, 16, 96, 48), AxisFormat(480, 10, 2, 33), 0, 57, false, 30000, "pc_mult57"},
}};

}  // namespace

std::span<const Preset> presets()
{
    return table;
}
