// The pieces every text syntax shares: numbers in the stream's general
// notation, the clock and the eight timings, the sync and scan words, and
// the rate comment.
#pragma once

#include <ostream>
#include <string>

#include "output/mode_line.h"

// General notation, 6 significant digits: the stream's own default, set
// again before every number in case a caller left it fixed or scientific.
void write_general(std::ostream& out, double value);
std::string general_text(double value);

enum class ScanWords : std::uint8_t {
    driver,  // " interlaced", " doublescan"
    x,       // " Interlace", " DoubleScan"
};

// "CLOCK H1 H2 H3 H4 V1 V2 V3 V4 ±hsync ±vsync[ SCAN]", the clock in MHz.
void write_timing_text(std::ostream& out, const ModeLine& line, ScanWords words);

// "H RATE [Hz], V RATE [Hz]", then the geometry that made the line, so that
// a line pasted into a file says how to make it again.
void write_rates(std::ostream& out, const ModeLine& line);

// The rates alone, for a comment that says more before the geometry.
void write_rate_values(std::ostream& out, const ModeLine& line);
