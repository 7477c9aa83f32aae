// What the unit tests share to run the whole program in this process and
// read what it printed.
#pragma once

#include <string>
#include <vector>

namespace tunevid_tests {

struct InProcessRun {
    std::string out;
    std::string err;
    int status;
};

// tunevid_main on args (without the program name), its streams in memory.
InProcessRun run_in_process(const std::vector<std::string>& args);

// The text's lines, without their newlines.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace tunevid_tests
