// The run for a game list (/games): each game's raster as a size of its
// own, solved for the monitor and named by the game; what the monitor
// cannot show is named, and a count ends the run.
#pragma once

#include <optional>
#include <string>

#include "cli/command_line.h"
#include "output/mode_writer.h"

struct GamesRun {
    std::optional<std::string> error = {};  // the list could not be read, or is none
    // "18520 games: 16348 modes, 2172 not shown, 5175 machines without one
    // raster screen"
    std::string summary = {};
};

// A game is a machine with exactly one raster screen; the others are only
// counted. standard_input is read for the list "-".
GamesRun games_run(ModeWriter& writer, const CommandLine& command_line, int standard_input);
