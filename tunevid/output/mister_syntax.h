// MiSTer.ini's custom video mode: video_mode=hact,hfp,hs,hbp,vact,vfp,vs,vbp,
// the clock in whole kHz, then the polarities as MiSTer.ini documents them
// (+hsync or -hsync, +vsync or -vsync).
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "output/mode_line.h"

// What MiSTer cannot take: a negative porch, a value past the 12 bits its
// video registers hold, a clock that rounds to 0 kHz (no clock its PLL can
// make) or past the 32 bits it reads the kHz into; then interlace, which a
// custom mode does not have. (Doublescan never reaches it: the writer draws
// its lines twice.)
std::optional<std::string> refuse_for_mister(const ModeLine& line);

void write_mister(std::ostream& out, const ModeLine& line, std::int32_t number);
