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

// The two forms an EDID takes. The standard's: interlaced descriptors hold
// one field, clocks start at 10 MHz, and the base block is all there is, as
// every reader of the standard expects. The Linux kernel's: an interlaced
// descriptor holds the whole frame (the kernel reads it so for every size
// but seven CEA ones, and doubles a field only where the descriptor's height
// is half of one of those: whole frames are never doubled), any clock the
// field can state, and CTA-861 extension blocks for modes past the base
// block's two.
enum class EdidForm : std::uint8_t {
    standard,
    kernel,
};

// One mode in the fields of an EDID detailed timing descriptor.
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
    bool frame_values;  // interlaced, and the vertical values are the frame's
};

struct DescriptorResult {
    std::optional<DetailedTiming> dtd;
    std::string why;  // when there is none: why, and what to do
};

// The descriptor a line becomes in the form, or why a descriptor cannot
// state it: doublescan (no flag for it), a value past its field, what
// readers take for invalid data (a zero porch or sync width; in the
// standard's form a clock below 10 MHz; in the kernel's a mode the kernel
// ignores, under 64 pixels or lines), or rates past the range limits' fields
// (1 to 510 Hz and kHz).
DescriptorResult detailed_timing(const ModeLine& line, EdidForm form);

// Line rate and frame (field) rate of a descriptor, in Hz, as a reader of
// its form computes them from its fields.
double dtd_line_rate(const DetailedTiming& timing);
double dtd_frame_rate(const DetailedTiming& timing);

// What the EDID says of the monitor besides its modes.
struct EdidMonitor {
    std::string name;  // cut to 13 characters
};

// Two of the base block's four descriptors hold the range limits and the
// monitor name; the other two hold modes. A CTA-861 extension block without
// data blocks holds six more.
constexpr std::size_t EDID_BASE_MODES = 2;
constexpr std::size_t EDID_EXTENSION_MODES = 6;
constexpr std::size_t EDID_MAX_EXTENSIONS = 255;

using EdidBlock = std::array<std::uint8_t, 128>;

// The EDID 1.4 base block of the modes, the first preferred, and, for the
// modes past the base block's, as many extension blocks as they need. The
// range limits cover every mode carried. The caller keeps to the limits
// above.
std::vector<EdidBlock> edid_blocks(const std::vector<DetailedTiming>& modes, const EdidMonitor& monitor);
