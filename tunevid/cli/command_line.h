#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "output/mode_writer.h"
#include "timing/mode_request.h"

// What the options describe: the monitor, the name prefix, and where the
// sizes begin. The writer's limits and flags are set on the writer itself.
struct CommandLine {
    ModeRequest request;
    std::string prefix = "test";
    bool horz_set = false;
    bool vert_set = false;
    std::optional<std::size_t> first_size;
};

// Walks the options of args (args[0] is the program name) into command_line
// and writer, then checks that the description can be solved. Returns the
// error line of the first bad argument, or nothing.
std::optional<std::string> read_command_line(const std::vector<std::string>& args, CommandLine& command_line,
                                             ModeWriter& writer);
