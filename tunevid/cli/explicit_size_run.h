// The run for sizes named on the command line: their VBE modes, in order.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "cli/monitor.h"
#include "output/mode_writer.h"

// Returns the error line of the first bad size; the sizes before it have
// been written.
std::optional<std::string> explicit_size_run(ModeWriter& writer, const Monitor& monitor,
                                             std::span<const std::string> sizes);
