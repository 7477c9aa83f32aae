// Keys without line editing or echo, CR as it comes. Ctrl-C still sends
// SIGINT, which sets the previous mode back like any other way out; an exit
// from deep inside a library (Xlib's on a lost connection) still gets the
// terminal back through atexit.
#include "display/terminal_input.h"

#include <unistd.h>

#include <cstdlib>

namespace {

int saved_fd = -1;
termios saved_mode;

void restore_at_exit()
{
    if (saved_fd >= 0)
        tcsetattr(saved_fd, TCSAFLUSH, &saved_mode);
}

}  // namespace

TerminalInput::TerminalInput(int fd) : fd_(fd)
{
    if (!isatty(fd) || tcgetattr(fd, &saved_) != 0)
        return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminal_ = true;
    static bool registered = false;
    if (!registered)
        registered = std::atexit(restore_at_exit) == 0;
    saved_fd = fd;
    saved_mode = saved_;
    tcsetattr(fd, TCSANOW, &raw);  // keys typed ahead stay
}

TerminalInput::~TerminalInput()
{
    if (!terminal_)
        return;
    tcsetattr(fd_, TCSAFLUSH, &saved_);
    saved_fd = -1;
}
