#pragma once

#include <cstdint>

// The integer timings of one mode, counted from the first visible pixel or
// line, and its pixel clock: what a solver hands to the writer.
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
