// A program run in the mode: the mode shown, the program started with this
// process's standard streams, and the previous mode back when it ends or
// when a signal ends this run.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/signal_pipe.h"

// A signal that ends this run is passed on to the program, which has this
// long to end before SIGKILL: the mode can be set back only once it has
// let go of the display.
constexpr std::chrono::seconds COMMAND_GRACE{5};

// The program's status (128 + its signal when one ended it, 127 when it
// cannot be started), or 128 + the signal that ended this run; 1 when the
// mode cannot be set.
int run_in_mode(LiveDisplay& display, const ShownMode& mode, const std::vector<std::string>& command,
                SignalPipe& signals, std::ostream& err);
