// The X syntaxes: xorg.conf Modeline entries and xrandr commands.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "output/line_syntax.h"
#include "output/mode_line.h"

// X counts sizes and totals in 16 bits, and a clock in whole kHz (Modeline)
// and 32-bit Hz (RandR): a line past them is refused. So a clock that is
// printed is between 0.0005 and 4294.97 MHz, never in exponent form.
std::optional<std::string> refuse_for_x(const ModeLine& line);

// RandR's largest clock, in Hz: no X mode has a line or frame rate past it.
constexpr double X_CLOCK_MAX = 4294967295.0;

void write_modeline(std::ostream& out, const ModeLine& line, std::int32_t number);
void write_xrandr(std::ostream& out, const ModeLine& line, std::int32_t number);

// xrandr with an output (/output NAME): a script that can run again, which
// adds every mode to the output and ends with the switch to the first one
// as a comment.
extern const OutputScript XRANDR_OUTPUT_SCRIPT;
