// fork and exec, with a close-on-exec pipe that carries errno back when
// exec fails; SIGCHLD and the ending signals come through the signal pipe.
#include "display/command_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

using Clock = std::chrono::steady_clock;

// Exit code 3 stays 3; a program ended by SIGTERM, signal 15, gives 143.
int shell_status(int status)
{
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The child's side: the program, or errno on the pipe and status 127.
[[noreturn]] void exec_child(const std::vector<std::string>& command, int error_pipe)
{
    // Done before exec, since a blocked or ignored signal stays that way in the program execvp
    // loads.
    SignalPipe::reset_in_child();
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Saved at once, because write may change errno.
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(error_pipe, &error, sizeof error);
    // Not exit: the exit handlers and stream buffers copied from the parent must not run or be
    // flushed in the child.
    _exit(127);
}

// errno of a failed exec, 0 once the program runs.
int exec_error(int error_pipe)
{
    int error = 0;
    ssize_t n;
    // Blocks until the child writes its errno or a successful exec closes the pipe, which reads as
    // zero bytes.
    while ((n = read(error_pipe, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == sizeof error ? error : 0;
}

// Until the child ends: its status. A signal for this run is passed on.
int wait_for(pid_t child, SignalPipe& signals, int& ending_signal)
{
    bool passed_on = false;
    Clock::time_point kill_at{};
    for (;;) {
        int status = 0;
        // WNOHANG leaves the sleeping to poll. A child that ends between the two calls is not
        // missed, as its SIGCHLD is then waiting in the signal pipe.
        const pid_t reaped = waitpid(child, &status, WNOHANG);
        if (reaped == child)
            return shell_status(status);
        if (reaped < 0 && errno != EINTR)
            return 1;
        int timeout = -1;
        if (passed_on) {
            // Rounded up, so 0.4 ms left waits 1 ms more and SIGKILL is not sent early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(kill_at - Clock::now()).count();
            if (left <= 0) {
                kill(child, SIGKILL);
                // Cleared so that SIGKILL goes out once and poll then waits without a limit for
                // the child's end.
                passed_on = false;
                continue;
            }
            timeout = static_cast<int>(left);
        }
        pollfd fd{signals.fd(), POLLIN, 0};
        if (poll(&fd, 1, timeout) > 0)
            for (const int signal : signals.take())
                if (is_ending_signal(signal) && !ending_signal) {
                    // Only the first ending signal gets here; later ones are neither passed on nor
                    // do they extend the grace.
                    ending_signal = signal;
                    kill(child, signal);
                    passed_on = true;
                    kill_at = Clock::now() + COMMAND_GRACE;
                }
    }
}

}  // namespace

int run_in_mode(LiveDisplay& display, const ShownMode& mode, const std::vector<std::string>& command,
                SignalPipe& signals, std::ostream& err)
{
    if (const auto refused = display.show(mode, false)) {
        err << "Mode not set: " << mode.name << ": " << *refused << std::endl;
        return 1;
    }
    int ending_signal = 0;
    int status = 1;
    // A signal may have come while the mode was being set; the program is then not started and the
    // mode goes straight back.
    for (const int signal : signals.take())
        if (is_ending_signal(signal) && !ending_signal)
            ending_signal = signal;
    const auto lent = ending_signal ? std::nullopt : display.lend();
    if (lent)
        err << display.name() << ": " << *lent << std::endl;
    int error_pipe[2] = {-1, -1};
    if (!ending_signal && !lent && pipe2(error_pipe, O_CLOEXEC) == 0) {
        // What this process buffered must not be written twice.
        std::cout.flush();
        err.flush();
        const pid_t child = fork();
        if (child == 0)
            exec_child(command, error_pipe[1]);
        // The parent's own write end has to go, or the read in exec_error would never see the pipe
        // close.
        close(error_pipe[1]);
        if (child < 0) {
            err << "Cannot start " << command.front() << ": fork: " << std::strerror(errno) << std::endl;
        } else if (const int error = exec_error(error_pipe[0])) {
            // The child whose exec failed still has to be reaped; its status is dropped in favour
            // of the 127 below.
            wait_for(child, signals, ending_signal);
            err << "Cannot run " << command.front() << ": " << std::strerror(error) << std::endl;
            status = 127;
        } else {
            status = wait_for(child, signals, ending_signal);
        }
        close(error_pipe[0]);
    } else if (!ending_signal && !lent) {
        err << "Cannot start " << command.front() << ": pipe: " << std::strerror(errno) << std::endl;
    }
    // Ahead of restore, which on KMS can set a mode only as DRM master.
    if (!lent)
        if (const auto error = display.take_back())
            err << display.name() << ": " << *error << std::endl;
    if (const auto error = display.restore()) {
        err << "The previous mode not set back: " << *error << std::endl;
        if (!ending_signal)
            status = 1;
    }
    // The signal outranks the program's status: SIGINT, signal 2, gives 130.
    return ending_signal ? 128 + ending_signal : status;
}
