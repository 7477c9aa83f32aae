// Every option of the command line as a record the page builds its form
// from: {name, argument: "none" | "value" | "width", kind: "preset" |
// "rangePreset" | "syntax" | "option", section, metavar, help}, a preset's
// clocks ({horz, vert, horzMin} in Hz, syncVga), a range preset's ranges.
#pragma once

#include <emscripten/val.h>

emscripten::val option_table();
