// The run for sizes named on the command line: their VBE modes, in order.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "cli/monitor.h"
#include "cli/option_value_parsers.h"
#include "output/mode_writer.h"

// Returns the error line of the first bad size; the sizes before it have
// been written.
std::optional<std::string> explicit_size_run(ModeWriter& writer, const Monitor& monitor,
                                             std::span<const std::string> sizes);

// What one size came to.
struct SizeOutcome {
    // A line of it inside the monitor's bounds: written (or written before,
    // under its name), or named by the geometry that cannot take it.
    bool shown = false;
    std::optional<std::string> why = {};  // why the monitor cannot show it
};

// The modes of one size, written, the suffix after their names (a range
// monitor's solve makes its own). Neither shown nor refused: it solved no
// mode, as a size may with one fixed clock.
SizeOutcome solve_size(ModeWriter& writer, const Monitor& monitor, const DisplaySize& size,
                       const std::string& suffix);
