// The EDID encoder: lines as detailed timing descriptors, and the EDID 1.4
// base block that carries them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/mode_line.h"

// One mode in the fields of an EDID detailed timing descriptor. Interlaced
// modes hold the values of one field; the frame is two fields and the half
// line between them.
struct DetailedTiming {
    std::uint16_t clock_10khz;
    std::uint16_t h_active;
    std::uint16_t h_blank;
    std::uint16_t h_front;
    std::uint16_t h_sync;
    std::uint16_t v_active;
    std::uint16_t v_blank;
    std::uint16_t v_front;
    std::uint16_t v_sync;
    bool interlaced;
    bool hsync_positive;
    bool vsync_positive;
};

// The descriptor a line becomes, or nothing when a descriptor cannot state
// it: doublescan (no flag for it), a value past its field, what readers take
// for invalid data (a clock below 10 MHz, a zero porch or sync width), or
// rates past the range limits' fields (1 to 510 Hz and kHz).
std::optional<DetailedTiming> detailed_timing(const ModeLine& line);

// Line rate and frame (or field) rate of a descriptor as a reader computes
// them from its own fields, in Hz.
double dtd_line_rate(const DetailedTiming& timing);
double dtd_frame_rate(const DetailedTiming& timing);

// What the EDID says of the monitor besides its modes. The ranges are the
// description's; the modes carried widen them. A bound that is not finite
// says nothing.
struct EdidMonitor {
    std::string name;       // cut to 13 characters
    double frame_rate_min;  // Hz
    double frame_rate_max;  // Hz
    std::optional<double> line_rate;  // Hz, when the description fixes it
};

// Two of the base block's four descriptors hold the range limits and the
// monitor name; the other two hold modes.
constexpr std::size_t EDID_MAX_MODES = 2;

using EdidBlock = std::array<std::uint8_t, 128>;

// The EDID 1.4 base block of the modes, the first preferred; modes past
// EDID_MAX_MODES are not carried.
EdidBlock edid_block(const std::vector<DetailedTiming>& modes, const EdidMonitor& monitor);
