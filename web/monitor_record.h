// The monitor a command line describes, for the page's range chart: null
// for a command line tunevid refuses or one that asks for the help text,
// else {prefix, hard, ranges: [bounds as the limit options narrow them],
// limits: bounds of the limits alone}.
#pragma once

#include <emscripten/val.h>

#include <string>
#include <vector>

// args: as tunevid_main takes them, the program's name first.
emscripten::val monitor_record(const std::vector<std::string>& args);
