// The X syntaxes: xorg.conf Modeline entries and xrandr commands.
#pragma once

#include <ostream>

#include "output/mode_line.h"

void write_modeline(std::ostream& out, const ModeLine& line, std::int32_t number);
void write_xrandr(std::ostream& out, const ModeLine& line, std::int32_t number);
