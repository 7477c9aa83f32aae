// poll() with the nearer of the safety deadline and a pending ESC's wait as
// its timeout, both on the monotonic clock.
#include "display/screen_loop.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "display/terminal_input.h"

namespace {

using Clock = TestScreen::Clock;

// The cap keeps the count within an int. A wait cut short by it costs only one more turn of the
// loop, which works out the time left again.
int milliseconds_until(Clock::time_point when, Clock::time_point now)
{
    if (when <= now)
        return 0;
    // Rounded up: 0.4 ms left gives 1. Rounded down it would give 0, and the loop would spin until
    // the moment came.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<decltype(left)>(left, 60000));
}

}  // namespace

ScreenEnding run_test_screen(TestScreen& screen, LiveDisplay& display, SignalPipe& signals, int input)
{
    // Made before the mode is set, so that its destructor puts the terminal back on every return
    // below.
    const TerminalInput terminal(input);
    if (const auto ended = screen.start(Clock::now()))
        return *ended;
    Clock::time_point escape_until{};
    for (;;) {
        Clock::time_point now = Clock::now();
        if (const auto ended = screen.tick(now))
            return *ended;
        const bool escape = terminal.terminal() && screen.in_sequence();
        if (escape && now >= escape_until)
            if (const auto ended = screen.pause(now))
                return *ended;
        // Xlib may hold events it has read already: they come first.
        for (const Key key : display.read_input())
            if (const auto ended = screen.key(key, now))
                return *ended;
        const Clock::time_point wake = escape ? std::min(screen.deadline(), escape_until) : screen.deadline();
        // The display's descriptor only wakes the loop; its events are taken by read_input() on
        // the next turn.
        pollfd fds[] = {{signals.fd(), POLLIN, 0}, {input, POLLIN, 0}, {display.input_fd(), POLLIN, 0}};
        if (poll(fds, 3, milliseconds_until(wake, now)) < 0) {
            // A handler that cut the wait short has already written to the pipe, so the next
            // poll() finds it readable.
            if (errno == EINTR)
                continue;
            return screen.input_ended();
        }
        now = Clock::now();
        // Signals come before input: an ending signal wins over an Enter that arrived with it.
        // SIGCHLD is drained and passed over.
        if (fds[0].revents)
            for (const int signal : signals.take())
                if (is_ending_signal(signal))
                    return screen.signalled(signal);
        if (fds[1].revents) {
            unsigned char bytes[64];
            // From a pipe or file one byte is taken at a time, so what follows the ending key
            // stays unread.
            const ssize_t n = read(input, bytes, terminal.terminal() ? sizeof bytes : 1);
            if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN)))
                return screen.input_ended();
            for (ssize_t i = 0; i < n; ++i)
                if (const auto ended = screen.byte(bytes[i], now))
                    return *ended;
            escape_until = now + ESCAPE_WAIT;
        }
    }
}
