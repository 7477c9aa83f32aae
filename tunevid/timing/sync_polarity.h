// The sync polarities of a line, chosen from the lines it draws.
#pragma once

#include <cstdint>

enum class SyncRule : std::uint8_t {
    negative,  // both negative, whatever the mode
    vga,       // a VGA monitor tells 350, 400 and 480 line modes apart by them
    // Fixed by the monitor, whatever the mode.
    hsync_positive,
    vsync_positive,
    both_positive,
};

SyncRule fixed_sync(bool hsync_positive, bool vsync_positive);

struct SyncPolarity {
    bool hsync_positive;
    bool vsync_positive;
};

// lines: the scan lines drawn, twice the display for a doublescan line.
SyncPolarity sync_polarity(SyncRule rule, std::uint32_t lines);
