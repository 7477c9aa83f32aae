// Standard input as the test screen reads it: a terminal raw (each key as
// it is pressed, no echo), set back as it was however the screen ends.
#pragma once

#include <termios.h>

class TerminalInput {
public:
    explicit TerminalInput(int fd);
    ~TerminalInput();
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    bool terminal() const { return terminal_; }

private:
    int fd_;
    bool terminal_ = false;
    termios saved_{};
};
