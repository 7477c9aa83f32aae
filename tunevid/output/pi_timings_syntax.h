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

// What the readers cannot take: a negative porch, what a kernel mode cannot
// hold (the vertical total as a reader rebuilds it), a clock past the
// 32-bit integer a reader takes it into. (Doublescan, which the numbers
// have no flag for, never reaches them: the writer draws its lines twice.)
std::optional<std::string> refuse_for_pi_numbers(const ModeLine& line);

void write_hdmi_timings(std::ostream& out, const ModeLine& line, std::int32_t number);
void write_dpi_timings(std::ostream& out, const ModeLine& line, std::int32_t number);
void write_retroarch(std::ostream& out, const ModeLine& line, std::int32_t number);
