// /switch: the size solved as a printing run solves it (its hard bounds
// and refusals included), then its first line handed to whatever sets
// modes, in place of a syntax.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "output/mode_line.h"
#include "timing/geometry.h"

struct SwitchRequest {
    ModeLine line;      // the size's first line, the one a printing run prints first
    Geometry geometry;  // the command line's /shift and /hsize
    std::string output;                // /output: the X output or KMS connector; empty: the first connected
    std::vector<std::string> command;  // after --; empty: the test screen
    // The size's first line at another geometry, or nothing and why.
    std::function<std::optional<ModeLine>(const Geometry& geometry, std::string& why)> resolve;
    // The run printed at a geometry, as tunevid prints it with that /shift
    // and /hsize given; its status.
    std::function<int(const Geometry& geometry)> print;
};

// What sets the mode and runs the program or the test screen; its status.
// The program's own (cli/switch_on_display.cpp); none where no mode can be
// set (Windows, the page, the tests and the fuzzer that run in-process).
using ModeSwitcher = int (*)(const SwitchRequest& request, std::ostream& err);
extern const ModeSwitcher program_mode_switcher;

// The run's status. `print` prints a command line as a run without /switch
// would (the Enter of the test screen).
int switch_run(const CommandLine& command_line, std::ostream& err, bool out_is_terminal, ModeSwitcher switcher,
               const std::function<int(const CommandLine&)>& print);

// The monitor at another geometry, its /shift and /hsize texts as the
// comment of a printed line names them ("16,1", "1.01"); the monitor as
// given when the geometry is its own.
Monitor with_geometry(const Monitor& monitor, const Geometry& geometry);
