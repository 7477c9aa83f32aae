// Child processes for the consumer tests: clients run to completion with
// their output captured, each bounded in time.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace xorg_consumers {

struct ProcessResult {
    int status = -1;        // exit status; 128 + signal when killed by one
    bool timed_out = false; // killed at the deadline
    std::string out;
    std::string err;
};

// Runs argv (argv[0] searched in PATH when it has no slash) with stdin from
// /dev/null and the caller's environment, each "NAME=value" of `env` set on
// top of it. Killed with SIGKILL when it outlives `timeout`.
ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                          std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The environment of this process with the entries of `overrides` replacing
// those of the same name.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides);

// Text for a failure message: the command line and everything it printed.
std::string describe(const std::vector<std::string>& argv, const ProcessResult& result);

}  // namespace xorg_consumers
