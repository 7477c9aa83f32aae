// Programs a test runs: to their end (run_child), or started, worked with
// while they run and stopped (Child, for a server or an emulator). Either
// way no shell, standard input from /dev/null (unless given), a process group of its own,
// and a child that gets SIGTERM should the thread that started it end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// Variables set on top of this process's environment; nullopt removes one.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

struct ChildOptions {
    EnvironmentChanges env = {};
    // Where standard input comes from (a pipe or terminal the test holds the
    // other end of); /dev/null at -1.
    int in_fd = -1;
    // Where standard output and error go; captured into out and err at -1.
    int out_fd = -1;
    int err_fd = -1;
    // The child's working directory; this process's when empty.
    std::filesystem::path directory = {};
    // run_child's deadline: past it the child and everything it started get
    // SIGKILL; zero: no limit. A Child is given its deadlines as it is waited on.
    std::chrono::milliseconds timeout{0};
};

// A started program, stopped at the latest when this object goes. What it
// writes to a pipe is read only while it is waited on or stopped: give a
// child that prints much an out_fd of its own.
class Child {
public:
    // argv[0] is searched in PATH when it has no slash.
    explicit Child(const std::vector<std::string>& argv, const ChildOptions& options = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // False when it could not be started; start_error() says why.
    bool started() const { return pid_ > 0; }
    const std::string& start_error() const { return start_error_; }
    pid_t pid() const { return pid_; }
    // Shell-style status (128 + signal when a signal ended it), once reaped.
    const std::optional<int>& status() const { return status_; }
    // What it wrote to the pipes so far.
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

    // Until it has ended and its pipes are closed, at most `timeout` (zero:
    // no limit); its status, or nullopt when it still runs at the deadline.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Until `condition` holds (true), the child ends or `timeout` passes
    // (false); the condition is tried every millisecond.
    bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
    // SIGTERM to the child, and once it ends or `grace` passes (at once
    // when zero), SIGKILL to its whole process group; then it is reaped.
    // Its status; a second call gives the same.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    bool exited() const;
    void read_pipes(int poll_ms);
    void close_pipes();
    int reap();

    pid_t pid_ = -1;
    int out_pipe_ = -1;
    int err_pipe_ = -1;
    std::string out_;
    std::string err_;
    std::string start_error_;
    std::optional<int> status_;
};

struct ChildResult {
    // Exit status; 128 + signal when a signal ended it; -1 when it could not
    // be started (the reason is then in err).
    int status = -1;
    bool timed_out = false;  // killed at the deadline
    std::string out;
    std::string err;
};

// Runs argv to its end or options.timeout, whichever comes first.
ChildResult run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});

// This process's environment as "NAME=value" entries, with `changes` made.
std::vector<std::string> environment_with(const EnvironmentChanges& changes);

// Text for a failure message: the command line and everything it printed.
std::string describe(const std::vector<std::string>& argv, const ChildResult& result);

}  // namespace test_support
