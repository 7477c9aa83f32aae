// What the porch syntaxes share (the Raspberry Pi's timing numbers and
// MiSTer's video_mode): a line's porches, the lines they cannot state, and
// the comment that names each mode.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "output/mode_line.h"

// Front porch, sync and back porch of each axis. Signed: a sync that starts
// inside the picture or ends past the total shows as a negative porch.
struct Porches {
    std::int64_t h_front, h_sync, h_back;
    std::int64_t v_front, v_sync, v_back;
};

Porches line_porches(const ModeTiming& timing);

// A porch is a count: a reader takes a negative one for a huge count or
// none at all.
std::optional<std::string> refuse_negative_porch(const Porches& porches);

// "doublescan, which CONSUMER has no flag for", or nothing.
std::optional<std::string> no_doublescan(const ModeLine& line, const char* consumer);

// "LEAD NAME: H RATE [Hz], V RATE [Hz][, interlaced][ GEOMETRY]" on a line
// of its own, before the mode's line: lead is the consumer's comment start.
void write_name_comment(std::ostream& out, const char* lead, const ModeLine& line);
