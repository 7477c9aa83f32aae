// The Raspberry Pi's 17 timing numbers: config.txt's hdmi_timings= and
// dpi_timings= lines, and retroarch.cfg's crt_switch_timings, which
// RetroArch's KMS driver reads the same way. An interlaced line states the
// frame's height and each field's porches.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "output/mode_line.h"

// What the readers cannot take: a negative porch, a width, height or total
// past a kernel mode's 16 bits (the vertical total as a reader rebuilds it),
// a clock below the 1 kHz a kernel mode counts in or past the 32-bit integer
// a reader takes it into; then doublescan, which the numbers have no flag
// for. The two differ only in the file they name.
std::optional<std::string> refuse_for_pi(const ModeLine& line);
std::optional<std::string> refuse_for_retroarch(const ModeLine& line);

void write_hdmi_timings(std::ostream& out, const ModeLine& line, std::int32_t number);
void write_dpi_timings(std::ostream& out, const ModeLine& line, std::int32_t number);
void write_retroarch(std::ostream& out, const ModeLine& line, std::int32_t number);
