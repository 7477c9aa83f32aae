// The signals that end a run with a mode set (SIGINT, SIGTERM, SIGHUP) and
// a child's end (SIGCHLD), turned into bytes on a pipe: one poll loop waits
// for them beside its input, and the mode is set back on the way out
// instead of being left on the monitor by a killed process.
#pragma once

#include <csignal>
#include <vector>

class SignalPipe {
public:
    // The handlers are in place from here on, SIGPIPE ignored (a closed
    // standard error must not end the process with the mode set).
    SignalPipe();
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    // False when no pipe could be made (errno says why): nothing is handled.
    bool ok() const { return read_fd_ >= 0; }
    int fd() const { return read_fd_; }
    // The signals that came since the last call, in order.
    std::vector<int> take();

    // In a child between fork and exec: every disposition and the mask as a
    // program expects them.
    static void reset_in_child();

private:
    int read_fd_ = -1;
    struct sigaction saved_[5] = {};  // one for each signal handled
};

// SIGINT, SIGTERM, SIGHUP: each ends the run with status 128 + its number.
bool is_ending_signal(int signal);
