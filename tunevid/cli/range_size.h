// A size on a fixed-frequency monitor: the way of its ranges that shows it
// best, at the refresh asked for, or a multiple of it, inside that range.
#pragma once

#include <optional>
#include <string>

#include "cli/monitor.h"
#include "cli/option_value_parsers.h"
#include "cli/write_solved.h"
#include "output/mode_writer.h"

// The refresh a size gets when none is asked for or fixed, else, where no
// range shows it at that refresh or a multiple, the one nearest to it that a
// range allows.
constexpr double PREFERRED_REFRESH = 60;

// The monitor's own request and limits for one range: its formats, a line
// clock at its lowest line rate, its polarities, its bounds (narrowed by the
// limit options) as hard limits.
Monitor range_monitor(const Monitor& monitor, const MonitorRange& range);

// Writes the mode and returns nothing, or returns why no range can show the
// size. The refresh is the size's own, else a fixed frame clock (both met,
// or the size refused), else PREFERRED_REFRESH.
std::optional<std::string> solve_range_size(ModeWriter& writer, const Monitor& monitor, const DisplaySize& size);
