// One axis of a timing with every value doubled: the display, both sync
// edges and the total.
#pragma once

#include <cstdint>
#include <limits>

// False, and nothing changed, when a doubled value would not fit 32 bits.
inline bool double_axis(std::uint32_t& display, std::uint32_t& sync_start, std::uint32_t& sync_end,
                        std::uint32_t& total)
{
    constexpr std::uint32_t half = std::numeric_limits<std::uint32_t>::max() / 2;
    if (display > half || sync_start > half || sync_end > half || total > half)
        return false;
    display *= 2;
    sync_start *= 2;
    sync_end *= 2;
    total *= 2;
    return true;
}
