// A program a test runs to its end: no shell, standard input from
// /dev/null, what it prints kept, its status as the shell would give it.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Variables set on top of this process's environment; nullopt removes one.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct ChildOptions {
    EnvironmentChanges env = {};
    // Where standard output and error go; captured into out and err at -1.
    int out_fd = -1;
    int err_fd = -1;
    // The child's working directory; this process's when empty.
    std::filesystem::path directory = {};
    // Past it the child and everything it started get SIGKILL; zero: no limit.
    std::chrono::milliseconds timeout{0};
};

struct ChildResult {
    // Exit status; 128 + signal when a signal ended it; -1 when it could not
    // be started (the reason is then in err).
    int status = -1;
    bool timed_out = false;  // killed at the deadline
    std::string out;
    std::string err;
};

// argv[0] is searched in PATH when it has no slash.
ChildResult run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});

// This process's environment as "NAME=value" entries, with `changes` made.
std::vector<std::string> environment_with(const EnvironmentChanges& changes);

// Text for a failure message: the command line and everything it printed.
std::string describe(const std::vector<std::string>& argv, const ChildResult& result);

}  // namespace test_support
