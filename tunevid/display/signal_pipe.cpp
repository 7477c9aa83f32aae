// A self-pipe: the handler only writes the signal's number, non-blocking
// (a full pipe has enough of them already).
#include "display/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace {

// The order matters: saved_[i] holds the previous action of HANDLED[i], and the assertion ties the
// count to that array's size.
constexpr int HANDLED[] = {SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE};
// At file scope because a handler is given no object; so only one SignalPipe can be served at a
// time.
int write_fd = -1;
static_assert(std::size(HANDLED) == 5);

void on_signal(int signal)
{
    // write() may change errno while the interrupted code has yet to read it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(write_fd, &byte, 1);
    errno = saved;
}

}  // namespace

SignalPipe::SignalPipe()
{
    int fds[2];
    // Non-blocking at both ends: the read end needs it too, since take() reads until the empty
    // pipe makes read() fail.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    read_fd_ = fds[0];
    write_fd = fds[1];
    for (std::size_t i = 0; i < std::size(HANDLED); ++i) {
        struct sigaction action = {};
        action.sa_handler = HANDLED[i] == SIGPIPE ? SIG_IGN : on_signal;
        action.sa_flags = HANDLED[i] == SIGCHLD ? SA_RESTART | SA_NOCLDSTOP : SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(HANDLED[i], &action, &saved_[i]);
    }
}

SignalPipe::~SignalPipe()
{
    if (read_fd_ < 0)
        return;
    // The old actions return before the descriptors close, so no handler writes to a closed one.
    for (std::size_t i = 0; i < std::size(HANDLED); ++i)
        sigaction(HANDLED[i], &saved_[i], nullptr);
    close(write_fd);
    close(read_fd_);
    write_fd = -1;
}

std::vector<int> SignalPipe::take()
{
    std::vector<int> signals;
    unsigned char bytes[64];
    for (ssize_t n; (n = read(read_fd_, bytes, sizeof bytes)) > 0;)
        signals.insert(signals.end(), bytes, bytes + n);
    return signals;
}

void SignalPipe::reset_in_child()
{
    // An ignored SIGPIPE and the signal mask would both survive exec, unlike handlers.
    for (const int signal : HANDLED)
        std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool is_ending_signal(int signal)
{
    return signal == SIGINT || signal == SIGTERM || signal == SIGHUP;
}
