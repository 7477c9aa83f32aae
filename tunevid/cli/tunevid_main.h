// The whole program as a function: the same entry for the console program,
// the tests and the browser page.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/switch_run.h"

// The whole program, callable in-process: args[0] is the program name.
// Returns the exit status. An error writes its one line to err (after
// flushing out) and nothing follows it, as if the process had ended there.
// out_is_terminal says whether out reaches a terminal, where /edid refuses
// to write. switcher sets the mode of /switch; without one /switch ends
// with an error once the size is solved. standard_input is the file
// descriptor a game list "-" is read from (-1: none).
int tunevid_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool out_is_terminal = false, ModeSwitcher switcher = nullptr, int standard_input = -1);
