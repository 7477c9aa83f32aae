// The integer timings of one mode and its pixel clock: what every solver
// returns and every syntax prints.
#pragma once

#include <cstdint>

// Counted from the first visible pixel or line.
struct ModeTiming {
    double pixel_clock;  // Hz
    std::uint32_t h_display;
    std::uint32_t h_sync_start;
    std::uint32_t h_sync_end;
    std::uint32_t h_total;
    std::uint32_t v_display;
    std::uint32_t v_sync_start;
    std::uint32_t v_sync_end;
    std::uint32_t v_total;
};

// Line rate and frame rate of a timing, in Hz. The product of the totals is
// formed in floating point, so no count overflows.
inline double line_rate(const ModeTiming& timing)
{
    return timing.pixel_clock / timing.h_total;
}

inline double frame_rate(const ModeTiming& timing)
{
    return timing.pixel_clock / (static_cast<double>(timing.h_total) * static_cast<double>(timing.v_total));
}
