#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "output/mode_writer.h"

// The /edid run: the sizes args[first_size..] solved as for the text
// syntaxes, and the lines the writer collected written to out as one EDID.
// Returns the error line, and then nothing has been written.
std::optional<std::string> edid_run(ModeWriter& writer, const CommandLine& command_line,
                                    const std::vector<std::string>& args, std::ostream& out, bool out_is_terminal);
